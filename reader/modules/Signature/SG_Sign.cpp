/*
 * Signs a signature field by saving the document with placeholders, digesting the written file and
 * patching the signature into it, then opens that file in place of the old document. Sign prepares
 * the value and calls SaveAs, whose callback OnSaving runs Serialize, SG_PatchFile and
 * SG_PatchObject; the object number and the reserved room kept in the signer tie these steps
 * together, and m_Error carries the reason of a failure out. SG_SignSnapshot has to be taken
 * before anything is prepared, so that Restore can undo a failed attempt. The last functions hand
 * out the temporary target files and remove them when their document closes.
 */
#include "Signature/SG_Sign.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "Signature/SG_Module.h"
#include "Signature/SG_Signature.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_openssl.h"
#include "framework/security/rf_seal.h"
#include "framework/security/rf_signature_value.h"
#include "framework/security/rf_signed_data.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"

// ------------------------------------------------------------ request

SG_VALUEPARAM::SG_VALUEPARAM() { SignTime.CurrentSystem(); }

// The style and both pictures belong to this object; the picture pointers that SetStyle puts into
// the style refer to the same two pictures.
SG_VALUEPARAM::~SG_VALUEPARAM() {
  delete pStyle;
  delete pReasonPic;
  delete pSealPic;
}

// SetReasonPicture has to run before this, because the style takes the reason picture and its
// resolution as they stand at this moment.
void SG_VALUEPARAM::SetStyle(const RF_SignatureStyle& style, const QImage& sealPicture) {
  delete pStyle;
  pStyle = new RF_SignatureStyle;
  // Copy comes first, so that the pointers set below replace whatever pictures the copied style
  // named.
  pStyle->Copy(&style);
  delete pSealPic;
  pSealPic = SG_DibFromImage(sealPicture);
  pStyle->pSealPic = pSealPic;
  pStyle->pReasonPic = pReasonPic;
  pStyle->fReasonDpiX = fReasonDpiX;
  pStyle->fReasonDpiY = fReasonDpiY;
}

void SG_VALUEPARAM::SetReasonPicture(const QImage& picture, float dpiX, float dpiY) {
  delete pReasonPic;
  pReasonPic = SG_DibFromImage(picture);
  fReasonDpiX = dpiX;
  fReasonDpiY = dpiY;
}

// The caller owns the result. It is null for a null image and when the bitmap cannot be created.
vx_dib* SG_DibFromImage(const QImage& source) {
  if (source.isNull()) return nullptr;
  QImage image = source.convertToFormat(QImage::Format_ARGB32);
  vx_dib* dib = new vx_dib();
  if (!dib->Create(image.width(), image.height(), VX_DIB_Argb, nullptr, image.bytesPerLine())) {
    delete dib;
    return nullptr;
  }
  // Copied row by row, and only the four bytes of each pixel, so padding at the end of a row is
  // left out.
  for (int y = 0; y < image.height(); ++y)
    memcpy(const_cast<uint8_t*>(dib->GetScanline(y)), image.constScanLine(y),
           static_cast<size_t>(image.width()) * 4);
  return dib;
}

QByteArray SG_CompactJson(const QVariantMap& map) {
  // QJsonObject keeps its keys sorted: byte order for these ASCII keys.
  return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

// ------------------------------------------------------------ patching

namespace {

// The 34 digits and their two parentheses reserve 36 characters. That is exactly the longest range
// written over them: "[0 ", three numbers of ten digits with two spaces between, and "]" make 3 +
// 32 + 1.
const char kByteRangePlaceholder[] = "1234567890123456789012345678901234";
const unsigned kByteRangeLength = sizeof(kByteRangePlaceholder) - 1;
// Room for the value dictionary's other entries beside Contents.
const unsigned kValueSlack = 65536;

// The first `token` in [from, end); end when absent.
unsigned Find(const unsigned char* buffer, unsigned from, unsigned end, const char* token) {
  unsigned length = static_cast<unsigned>(strlen(token));
  if (end < length) return end;
  // memcmp works on raw bytes, so zeros in the buffer do not end the search and no terminator is
  // needed.
  for (unsigned i = from; i + length <= end; ++i)
    if (memcmp(buffer + i, token, length) == 0) return i;
  return end;
}

// Empty unless a test has set it; Serialize then signs with the seal.
SG_RangeSigner& TestSigner() {
  static SG_RangeSigner signer;
  return signer;
}

// Null means that no server was set here and Serialize takes the one from the settings.
std::unique_ptr<RF_TimeStampServer>& StampServer() {
  static std::unique_ptr<RF_TimeStampServer> server;
  return server;
}

}  // namespace

// Works on a copy of the value object while `read` supplies the rest of the file. The order is
// fixed: the byte range is filled in first because the digest covers it, and Contents comes last
// because the digest leaves it out. After a failure the object may be half patched, so callers
// write it back only on success.
int SG_PatchObject(std::vector<unsigned char>* object, unsigned objStart, unsigned size,
                   unsigned estimate, const SG_ReadAt& read, unsigned chunk,
                   const SG_RangeSigner& signer, QString* error) {
  auto fail = [error](const char* why) {
    if (error) *error = QString::fromLatin1(why);
    return 0;
  };
  // objStart is tested against size before the subtraction, which therefore cannot wrap; comparing
  // with the remainder also avoids a sum that could overflow.
  if (!object || object->empty() || !size || objStart >= size || object->size() > size - objStart ||
      !estimate || !signer || !read || !chunk)
    return fail("nothing to patch");
  unsigned char* obj = object->data();
  const unsigned objLength = static_cast<unsigned>(object->size());
  unsigned key = Find(obj, 0, objLength, "/Contents");
  unsigned a = key < objLength ? Find(obj, key, objLength, "(") : objLength;
  if (a >= objLength) return fail("no Contents placeholder");
  // The whole placeholder must be there: the zeros and the closing
  // parenthesis, inside the object.
  if (a + estimate + 2 > objLength || obj[a + estimate + 1] != ')')
    return fail("the Contents placeholder is not whole");
  // Checking each zero makes sure that this is the reserved room and not some other string that
  // follows the key.
  for (unsigned i = a + 1; i <= a + estimate; ++i)
    if (obj[i] != '0') return fail("the Contents placeholder is not whole");
  // First byte after the closing parenthesis. With a = 100 and an estimate of 8 the zeros fill 101
  // to 108, the parenthesis is 109 and b is 110.
  unsigned b = a + estimate + 2;
  // The search goes on behind Contents, so the value must be written with Contents ahead of
  // ByteRange.
  key = Find(obj, b, objLength, "/ByteRange");
  unsigned r = key < objLength ? Find(obj, key, objLength, "(") : objLength;
  if (r >= objLength || r + kByteRangeLength + 2 > objLength ||
      memcmp(obj + r + 1, kByteRangePlaceholder, kByteRangeLength) != 0 ||
      obj[r + kByteRangeLength + 1] != ')')
    return fail("no ByteRange placeholder");
  // Offsets in the object become offsets in the file. With objStart 1000, a 100, b 110 and a file
  // of 5000 bytes, the first range ends at 1100, the second starts at 1110 and is 3890 long.
  const unsigned fileA = objStart + a, fileB = objStart + b;
  const unsigned c = size - fileB;
  char range[64];
  int n = snprintf(range, sizeof(range), "[%d %d %d %d]", 0, static_cast<int>(fileA),
                   static_cast<int>(fileB), static_cast<int>(c));
  if (n <= 0 || static_cast<unsigned>(n) > kByteRangeLength + 2)
    return fail("the byte range does not fit");
  memcpy(obj + r, range, static_cast<size_t>(n));
  // Spaces fill the rest up to where the parenthesis stood, so the object keeps its length and the
  // offsets in the file stay right. "[0 1100 1110 3890]" has 18 characters, which leaves 18
  // spaces.
  for (unsigned i = r + static_cast<unsigned>(n); i <= r + kByteRangeLength + 1; ++i) obj[i] = ' ';

  // The ranges are read a chunk at a time (a large file is never held
  // whole); the patched range stands in for the placeholder it replaces.
  // OpenSSL's SHA-256, the one signing uses anyway: faster than Qt's, and
  // no second implementation is paged in.
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> hash(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1)
    return fail("the digest cannot be made");
  {
    // Gone before the seal signs: the chunk never adds to signing's peak.
    std::vector<unsigned char> buffer(std::min(chunk, size));
    // Two half-open ranges, which together take in the whole file except the Contents string with
    // its delimiters.
    const unsigned from[2] = {0, fileB}, to[2] = {fileA, size};
    for (int i = 0; i < 2; ++i) {
      for (unsigned at = from[i]; at < to[i];) {
        unsigned length = std::min(static_cast<unsigned>(buffer.size()), to[i] - at);
        if (!read(at, buffer.data(), length)) return fail("the written file cannot be read");
        // The part of this chunk that overlaps the object comes from memory, since the file still
        // holds the placeholder range. For a chunk from 960 to 1024 and an object starting at
        // 1000, bytes 40 to 63 of the buffer are replaced by the object's first 24.
        unsigned lo = std::max(at, objStart), hi = std::min(at + length, objStart + objLength);
        if (lo < hi) memcpy(buffer.data() + (lo - at), obj + (lo - objStart), hi - lo);
        if (EVP_DigestUpdate(hash.get(), buffer.data(), length) != 1)
          return fail("the digest cannot be made");
        at += length;
      }
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned digestLength = 0;
  if (EVP_DigestFinal_ex(hash.get(), digest, &digestLength) != 1 || digestLength != 32)
    return fail("the digest cannot be made");
  hash.reset();
  std::string hex;
  if (!signer(digest, &hex) || hex.empty()) return fail("the seal did not sign");
  // A longer signature cannot be given more room now: growing the object would shift bytes that
  // the digest already covers.
  if (hex.size() > estimate) return fail("the signature is larger than the room reserved");
  // The text string becomes a hex string of the same length, and unused zeros stay as padding:
  // "A1B2" in a room of 8 reads <A1B20000>.
  obj[a] = '<';
  obj[a + estimate + 1] = '>';
  memcpy(obj + a + 1, hex.data(), hex.size());
  return 1;
}

int SG_PatchPlaceholders(unsigned char* buffer, unsigned size, unsigned objStart, unsigned objEnd,
                         unsigned estimate, const SG_RangeSigner& signer, QString* error) {
  if (!buffer || !size || objEnd > size || objStart >= objEnd) {
    if (error) *error = QString::fromLatin1("nothing to patch");
    return 0;
  }
  // Patching happens in a copy, so the caller's buffer is unchanged when it fails.
  std::vector<unsigned char> object(buffer + objStart, buffer + objEnd);
  SG_ReadAt read = [buffer](unsigned offset, unsigned char* out, unsigned length) {
    memcpy(out, buffer + offset, length);
    return 1;
  };
  if (!SG_PatchObject(&object, objStart, size, estimate, read, SG_HASH_CHUNK, signer, error))
    return 0;
  memcpy(buffer + objStart, object.data(), object.size());
  return 1;
}

// The file counterpart of SG_PatchPlaceholders: it loads only the object and lets SG_PatchObject
// read the rest through the descriptor. Nothing is written until the signature is complete.
int SG_PatchFile(const QString& path, unsigned objStart, unsigned objEnd, unsigned estimate,
                 const SG_RangeSigner& signer, QString* error, unsigned chunk) {
  auto fail = [error](const char* why) {
    if (error) *error = QString::fromLatin1(why);
    return 0;
  };
  int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return fail("the written file cannot be read");
  // Closes the descriptor on each way out, the early returns included.
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } closeOnReturn{fd};
  struct stat info;
  // The upper limit keeps each offset within a signed int, as the byte range is printed, and thus
  // within ten digits.
  if (::fstat(fd, &info) != 0 || info.st_size <= 0 || info.st_size > 0x7FFFFFFF)
    return fail("the written file cannot be read");
  const unsigned size = static_cast<unsigned>(info.st_size);
  if (objStart >= size || objEnd <= objStart) return fail("nothing to patch");
  // Serialize may pass an end beyond the file when it does not know the object's size.
  objEnd = std::min(objEnd, size);
  // pread may deliver less than asked or be interrupted, so it is repeated until the length is
  // complete. Reaching the end of the file early counts as a failure.
  auto read = [fd](unsigned offset, unsigned char* out, unsigned length) {
    while (length) {
      ssize_t got = ::pread(fd, out, length, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return 0;
      out += got;
      offset += static_cast<unsigned>(got);
      length -= static_cast<unsigned>(got);
    }
    return 1;
  };
  std::vector<unsigned char> object(objEnd - objStart);
  if (!read(objStart, object.data(), static_cast<unsigned>(object.size())))
    return fail("the written file cannot be read");
  // Cuts off what follows the object, so that no placeholder is looked for in the next one.
  // Without "endobj" in the window, Find returns its end and the whole window stays.
  unsigned end = Find(object.data(), 0, static_cast<unsigned>(object.size()), "endobj");
  object.resize(end);
  if (!SG_PatchObject(&object, objStart, size, estimate, read, chunk, signer, error)) return 0;
  // Only the value object changes: it is written back in place.
  const unsigned char* out = object.data();
  size_t left = object.size();
  off_t at = static_cast<off_t>(objStart);
  // Partial writes continue where they stopped. Length and offset are those of the object read
  // before, so no other byte of the file changes.
  while (left) {
    ssize_t put = ::pwrite(fd, out, left, at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return fail("the signed file cannot be written");
    out += put;
    at += put;
    left -= static_cast<size_t>(put);
  }
  // Success is reported only after the patched bytes have been flushed.
  if (::fsync(fd) != 0) return fail("the signed file cannot be flushed");
  return 1;
}

// ------------------------------------------------------------ snapshot

SG_SignSnapshot::SG_SignSnapshot(CRF_Document* doc, CSG_SignatureField* field)
    : m_pDoc(doc), m_pField(field) {
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  if (!pdfDoc) return;
  pdf_dictionary* root = pdfDoc->GetRoot();
  if (root) {
    // These document entries, like those of the widget below, are kept whether present or not, so
    // that Restore can also remove the ones signing adds.
    Keep(root, "Perms");
    if (pdf_dictionary* acroform = root->GetDict("AcroForm")) Keep(acroform, "SigFlags");
  }
  if (pdf_dictionary* info = pdfDoc->GetInfo()) {
    Keep(info, "RZBH");
    m_bHadInfo = 1;
  }
  if (field && field->GetWidgetDict()) {
    pdf_dictionary* widget = field->GetWidgetDict();
    for (const char* key : {"AP", "Rect", "F", "V"}) Keep(widget, key);
    pdf_form_field* formField = field->GetFormField();
    pdf_dictionary* fieldDict = formField ? formField->GetFieldDict() : nullptr;
    // Field and widget can be one merged dictionary; V is kept a second time only when they are
    // two.
    if (fieldDict && fieldDict != widget) Keep(fieldDict, "V");
  }
  // Every field's flags: the locks set read-only bits.
  if (CRF_InterForm* interForm = RF_GetInterForm(doc)) {
    if (pdf_interactive_form* form = interForm->GetPDFInterForm()) {
      for (int i = 0, n = form->CountFields(); i < n; ++i) {
        pdf_form_field* f = form->GetField(i);
        pdf_dictionary* dict = f ? f->GetFieldDict() : nullptr;
        // A missing Ff is read as 0, and Restore removes the key for 0, which means the same in
        // PDF.
        if (dict) m_FieldFlags.push_back({dict, dict->GetInteger("Ff", 0)});
      }
    }
  }
  // The count serves as a mark: records from this index on are the ones Restore takes out.
  m_nRecords = doc->GetModifyRecords().GetCount();
  m_bModified = doc->IsModified();
  m_dwPermissions = doc->GetPermissions();
}

// Releases only the clones that were never put back; Restore sets the pointer of each one it hands
// over to null.
SG_SignSnapshot::~SG_SignSnapshot() {
  for (entry& e : m_Entries)
    if (e.value) e.value->Release();
}

// Keeps a clone, since the original may be changed or released by signing. A null value records
// that the key was absent.
void SG_SignSnapshot::Keep(pdf_dictionary* dict, const char* key) {
  pdf_object* value = dict->GetElement(key);
  m_Entries.push_back({dict, key, value ? value->Clone() : nullptr});
}

void SG_SignSnapshot::Restore() {
  if (!m_pDoc) return;
  // The prepared value goes first (with what it added to the document);
  // then every kept entry takes its old value again.
  if (m_pField) {
    CSG_SignatureV* value = m_pField->GetSignatureIfAny();
    pdf_dictionary* widget = m_pField->GetWidgetDict();
    // Only a value that is not signed yet is cleared; a finished signature is left to stand.
    if (value && value->GetDictionary() && !value->IsSigned()) {
      // The appearance is put back from the snapshot: ClearValue must not
      // release the old one.
      if (widget) widget->RemoveAt("AP");
      m_pField->ClearValue(0);
    }
  }
  for (entry& e : m_Entries) {
    if (e.value) {
      e.dict->SetAt(e.key.c_str(), e.value);
      // The dictionary holds the clone from here on, so the entry must forget it or the destructor
      // would release it again.
      e.value = nullptr;
    } else {
      e.dict->RemoveAt(e.key.c_str());
    }
  }
  m_Entries.clear();
  // An Info dictionary the certification made keeps no number.
  pdf_dictionary* info = m_pDoc->GetPDFDocument()->GetInfo();
  if (!m_bHadInfo && info) info->RemoveAt("RZBH");
  for (auto& flags : m_FieldFlags) {
    if (flags.second)
      flags.first->SetAtInteger("Ff", flags.second);
    else
      flags.first->RemoveAt("Ff");
  }
  CRF_ModifyRecords& records = m_pDoc->GetModifyRecords();
  vx_array_tmpl<CRF_ModifyRecord*> added;
  // The added records are collected first and removed in one call, so that no index shifts during
  // the walk.
  for (int i = m_nRecords; i < records.GetCount(); ++i) added.Add(records.GetAt(i));
  if (added.GetSize()) records.RemoveRecords(added);
  m_pDoc->SetPermissions(m_dwPermissions);
  // Set after the steps above, so that a change they flag does not outlast the restored state.
  m_pDoc->SetModified(m_bModified, 1);
  if (m_pField) {
    if (CRF_Annot* annot = m_pField->GetDescWidget()) annot->ClearCachedAP();
    if (CSG_Signatures* signatures = m_pField->GetSignatures()) signatures->Update(m_pField);
  }
}

// ------------------------------------------------------------ signer

void CSG_SignatureSigner::SetRangeSignerForTests(SG_RangeSigner signer) {
  // Takes the place of the seal in later Serialize calls until an empty function is set.
  TestSigner() = std::move(signer);
}

void CSG_SignatureSigner::SetTimeStampServer(const RF_TimeStampServer* server) {
  // A copy is kept, so the caller's object need not live on; null goes back to the settings.
  StampServer().reset(server ? new RF_TimeStampServer(*server) : nullptr);
}

// The document is reached through the field's signature list and stays null without one, in which
// case Sign refuses with an error.
CSG_SignatureSigner::CSG_SignatureSigner(CSG_Module* module, CSG_SignatureField* field)
    : m_pModule(module), m_pField(field) {
  m_pDoc = field && field->GetSignatures() ? field->GetSignatures()->GetDocument() : nullptr;
}

int CSG_SignatureSigner::OnSaving(CRF_Document* doc, const wchar_t* path, void* pThis) {
  VX_ASSERT(nullptr != pThis);
  CSG_SignatureSigner* self = static_cast<CSG_SignatureSigner*>(pThis);
  // A save of some other document has nothing to sign here and is reported as a success.
  if (doc != self->m_pDoc) return 1;
  return self->Serialize(path);
}

// Finds the value object in the file just written and has it patched. Sign must have set m_nObjNum
// before. A seal is asked for even when a test signer does the work.
int CSG_SignatureSigner::Serialize(const wchar_t* path) {
  CSG_SignatureV* value = m_pField ? m_pField->GetSignatureIfAny() : nullptr;
  if (!path || !value || !m_nObjNum || !value->GetSignerSeal()) {
    m_Error = "nothing to sign";
    return 0;
  }
  unsigned objStart = 0, objEnd = 0;
  {
    // The parser reads the file where it needs to: a large file is never
    // loaded whole to find one object.
    pdf_parser parser;
    if (parser.StartParse(path) != PDFPARSE_ERROR_SUCCESS) {
      m_Error = "the written file does not parse";
      return 0;
    }
    // The value is written plainly at its own offset (never packed into an
    // object stream); anything else cannot be patched.
    int offset = parser.GetObjectOffset(m_nObjNum);
    int length = parser.GetObjectSize(m_nObjNum);
    if (parser.GetObjectType(m_nObjNum) != 1 || offset <= 0) {
      m_Error = "the signature value is not in the written file";
      return 0;
    }
    objStart = static_cast<unsigned>(offset);
    // The placeholders sit in the value's dictionary: the reserved room and
    // a little more is all that needs reading when the object's size is
    // not known.
    const unsigned most = m_cbEstimate + kValueSlack;
    // With an estimate of 20000, an object of 21000 bytes is read to its end, while one of unknown
    // size gets 20000 + 65536 = 85536 bytes. SG_PatchFile trims that to the file and to "endobj".
    objEnd =
        length > 0 ? objStart + std::min(static_cast<unsigned>(length), most) : objStart + most;
  }
  SG_RangeSigner signer = TestSigner();
  if (!signer) {
    CRF_Seal* seal = value->GetSignerSeal();
    CRF_App* app = CRF_App::Get();
    // A server set through SetTimeStampServer wins over the one in the settings; with neither, a
    // default-built one is passed.
    RF_TimeStampServer tsa = StampServer()              ? *StampServer()
                             : app && app->GetSetting() ? RF_time_stamp_server(app->GetSetting())
                                                        : RF_TimeStampServer();
    // The seal is only pointed to, while the server is copied into the function. The signed data
    // arrives in an allocated buffer, which is copied into `hex` and then freed.
    signer = [seal, tsa](const unsigned char* digest, std::string* hex) {
      unsigned char* out = nullptr;
      unsigned outLength = 0;
      RF_SignedDataSigner who = seal->GetSigner();
      if (!RF_SignedDataOverDigest(digest, who, tsa, out, outLength)) return 0;
      hex->assign(reinterpret_cast<const char*>(out), outLength);
      VX_FreeMemory(out);
      return 1;
    };
  }
  if (!SG_PatchFile(RF_VXWS2QString(path), objStart, objEnd, m_cbEstimate, signer, &m_Error))
    return 0;
  // Reached only once the file is patched, so after a failure the value remains as it was
  // prepared.
  value->EndSigning();
  if (CSG_Signatures* signatures = m_pField->GetSignatures()) signatures->Update(m_pField);
  return 1;
}

// Runs in four stages: prepare the value and its locks, add the modification records, save and
// sign through OnSaving, then reopen the result. On failure it returns 0 and leaves the prepared
// changes in the document; undoing them takes a snapshot made before the call.
int CSG_SignatureSigner::Sign(const wchar_t* target, const wchar_t* fieldName, pdf_datetime& time) {
  VX_ASSERT(nullptr != target);
  CSG_SignatureV* value = m_pField ? m_pField->GetSignature() : nullptr;
  pdf_dictionary* widgetDict = m_pField ? m_pField->GetWidgetDict() : nullptr;
  CRF_Annot* annot = m_pField ? m_pField->GetDescWidget() : nullptr;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  CRF_Document* doc = m_pDoc;
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  if (!value || !widgetDict || !widget || !pdfDoc || !reader) {
    m_Error = "the field is not placed";
    return 0;
  }
  pdf_dictionary* root = pdfDoc->GetRoot();
  pdf_dictionary* acroform = root ? root->GetDict("AcroForm") : nullptr;
  if (!acroform) {
    m_Error = "the document has no form";
    return 0;
  }
  VX_ASSERT(!value->IsSigned());
  VX_ASSERT(nullptr != value->GetSignerSeal());
  unsigned int flags = static_cast<unsigned int>(widgetDict->GetInteger("F", 0));
  VX_ASSERT((flags & 0x0004) == 0x0004);
  // In PDF annotation flags 0x04 is Print, which placing the field must have set, and 0x80 is
  // Locked.
  widgetDict->SetAtInteger("F", static_cast<int>(flags | 0x80));

  // Under this number Serialize finds the value in the saved file, and the signature is read back
  // from the reopened one.
  m_nObjNum = value->AttachToField();
  pdf_dictionary* dict = value->GetDictionary();
  SG_SIGNPARAM* param = value->GetSignParam();
  // A certification limits later changes through DocMDP; other signatures lock fields, the chosen
  // ones for nACP up to 0 and all of them above. Both happen before the save, so the signed bytes
  // contain them.
  if (param->bCertify) {
    value->SetDocMDP(param->nACP);
  } else {
    vx_objectarray_tmpl<vx_wstring> names;
    if (param->nACP <= 0)
      m_pField->LockFields(names);
    else
      m_pField->LockAllFields(names);
    m_pField->SetPrevReadOnlyFields(names);
  }
  dict->SetAtString("M", time.ToPDFDateTimeString());
  param->cbDataEstimate = m_cbEstimate;
  // SG_PatchObject expects exactly this run of m_cbEstimate zeros. Two hex digits make one byte,
  // so the room holds a signature of half that many bytes.
  dict->SetAt("Contents", new pdf_string(vx_string(std::string(m_cbEstimate, '0').c_str())));
  dict->SetAt("ByteRange", new pdf_string(vx_string(kByteRangePlaceholder)));

  // Bit 1 tells that signatures exist and bit 2 that the file should only be appended to; together
  // they make 3.
  acroform->SetAtInteger("SigFlags", 3);
  doc->SetModified(1, 1);

  // What the records and the page are told.
  vx_wstring widgetName = m_pField->GetTitle();
  // Names, signer and reason are read into locals now, because the payload is built after the old
  // document may be gone.
  pdf_form_field* formField = widget->GetFormField();
  vx_wstring altName = formField ? formField->GetAlternateName() : vx_wstring();
  vx_wstring userID = value->GetUserID(), userName = value->GetUserName();
  vx_wstring signer = value->GetSignerName();
  vx_string signDate = time.ToSystemDateTimeString();
  vx_wstring reason;
  value->GetReason(reason);
  vx_wstring lockFields = m_pField->GetLockedFields();
  int review = widget->IsReview();
  vx_string serial = value->GetSerialNumber();
  int fileAction = value->GetFileAction();
  int na = formField ? formField->IsFieldNA() : 0;
  int isVoid = formField ? formField->IsFieldVoid() : 0;
  int hw = formField ? formField->IsFieldValueHW() : 0;
  pdf_form_field* reviewed = widget->IsDirectiveReview() ? widget->GetDirectiveReview() : nullptr;
  vx_wstring reviewField = reviewed ? reviewed->GetFullName() : vx_wstring();
  QString reviewFields = widget->GetArbitraryReviewFields();
  // A plain signature in a fake field leaves no record; a review is recorded in either kind.
  if (review || !m_pField->IsFakeField()) {
    // A review records the reviewed values going from old to the reviewed
    // ones; a plain signature its signer.
    auto add = [&](const vx_wstring& name, const vx_wstring& alt, int isReview,
                   const vx_wstring& oldVal, int oldNA, int oldVoid, int oldHW,
                   const vx_wstring& newVal, int newNA, int newVoid, int newHW) {
      doc->AddDocumentSignatureModifyRecord(time, userID, userName, fileAction, 0, 1, name, alt,
                                            isReview, oldVal, oldNA, oldVoid, oldHW, newVal, newNA,
                                            newVoid, newHW, nullptr, widgetName, signer, signDate,
                                            lockFields, vx_string(), serial, vx_string());
    };
    pdf_array* list = widget->IsArbitraryReview() ? widget->GetArbitraryReview() : nullptr;
    // Three cases: one reviewed field gives a record from its present value to the reviewed one,
    // with NA and void alike on both sides; a list gives a record per usable entry; a plain
    // signature goes from an empty value to the signer.
    if (reviewed) {
      CRF_InterForm* interForm = RF_GetInterForm(doc);
      vx_string type;
      int oldHW = 0;
      vx_wstring oldVal =
          interForm ? interForm->GetFieldValue(reviewed, type, oldHW) : vx_wstring();
      vx_wstring newVal;
      value->GetReviewVal(newVal);
      int rNA = reviewed->IsFieldNA(), rVoid = reviewed->IsFieldVoid();
      add(reviewField, reviewed->GetAlternateName(), 1, oldVal, rNA, rVoid, oldHW, newVal, rNA,
          rVoid, 0);
    } else if (list) {
      for (int i = 0; i < list->GetCount(); i++) {
        pdf_dictionary* entry = list->GetDict(i);
        if (!entry) continue;
        add(entry->GetUnicodeText("Name"), entry->GetUnicodeText("AltName"), 1,
            entry->GetUnicodeText("OldVal"), 0, 0, entry->GetBoolean("OldHW") ? 1 : 0,
            entry->GetUnicodeText("ReviewVal"), 0, 0, 0);
      }
    } else {
      add(widgetName, altName, 0, vx_wstring(), na, isVoid, hw, signer, na, isVoid, hw);
    }
  }
  vx_wstring tabField = widget->GetTabField();

  // Read after the records were added, so the save gets the newest one.
  CRF_ModifyRecord* last = doc->GetModifyRecords().GetLastModifyRecord();
  // The file is digested and patched inside this call. A reason set by Serialize is kept, and the
  // general message is used only when there is none.
  if (!doc->SaveAs(param->bCertify, last, target, &CSG_SignatureSigner::OnSaving, this, 1)) {
    if (m_Error.isEmpty()) m_Error = "the document could not be saved";
    RF_Log(RF_LOG_READER, "Signing failed: %s", m_Error.toUtf8().constData());
    return 0;
  }

  // Saved: the open document gives way to the signed file.
  doc->SetFocusAnnot(nullptr);
  // With these flags cleared the old document can be closed without asking to save changes that
  // the signed file already holds.
  doc->SetModified(0, 1);
  doc->SetUploadNeeded(0);
  doc->m_bNoPromptOnClose = 1;
  vx_wstring sourceURL = doc->m_wsSourceURL;
  int sourceFlag = doc->m_bWebURL;
  vx_wstring surl = doc->m_wsSURL;
  vx_wstring uploadURL = doc->m_wsSURL;
  vx_wstring title = doc->m_wsTitle;
  CRF_Document* parent = doc->GetParentDocument();
  pdf_dictionary* fileDict = doc->GetFSDict();
  vx_wstring filePath = doc->GetFilePath();
  QStringList added = doc->GetAddedSignatureFields();
  // The signed file shows again as the user left it: page, zoom, turn.
  RF_LayoutScroll scroll;
  if (CRF_DocView* view = doc->GetCurrentDocView()) {
    scroll.m_Layout.m_nRotate = view->GetRotation();
    scroll.m_Layout.m_nFitMode = view->GetFitMode();
    scroll.m_Layout.m_nShowMode = view->GetShowMode();
    scroll.m_Layout.m_dbZoom = view->GetZoom();
    const vx_point at = view->GetCurrentScrollPos();
    scroll.m_nScrollX = at.x;
    scroll.m_nScrollY = at.y;
  }
  uint32_t objnum = m_nObjNum;

  CRF_Document* reopened = nullptr;
  // Decides how the result opens: as an attachment of its parent, from its source URL, or as a
  // local file under its old path. Only the last is written back to the user's file below.
  const bool localFile = !(parent && fileDict) && sourceURL.IsEmpty();
  if (parent && fileDict) {
    // UF is the Unicode file name of a PDF file specification; F is the fallback.
    vx_wstring name = fileDict->GetUnicodeText("UF");
    if (name.IsEmpty()) name = fileDict->GetUnicodeText("F");
    reopened = reader->OpenAttachment(parent, name, target, fileDict, doc);
  } else if (!sourceURL.IsEmpty()) {
    reopened = reader->openURLStream(target, sourceURL, sourceFlag, surl, uploadURL, title,
                                     vx_wstring(), scroll, doc);
  } else {
    vx_wstring base = RF_QString2VXWS(QFileInfo(RF_VXWS2QString(filePath.c_str())).fileName());
    reopened = reader->openURLStream(target, filePath, 0, base, vx_wstring(), title, vx_wstring(),
                                     scroll, doc);
  }
  // From here on the old document and this field may be gone.
  if (!reopened) {
    // The old document stays open, so it may prompt again. The file at `target` is already signed
    // at this point, although 0 is returned.
    doc->m_bNoPromptOnClose = 0;
    m_Error = "the signed file could not be opened";
    RF_Log(RF_LOG_READER, "Signing: the signed file could not be opened");
    return 0;
  }
  SG_TrackSignedFile(reopened, RF_VXWS2QString(target));
  CRF_Document* current = reader->GetCurrentDocument();
  // The signature is complete by now, so a missing current document only skips the follow-up steps
  // and still counts as success.
  if (!current) return 1;
  current->SetUploadNeeded(1);
  current->m_bNoPromptOnClose = 0;
  current->AddAddedSignatureFields(added);
  if (fieldName) current->AddAddedSignatureField(fieldName);
  // A local file holds its signature once signing ends: the signed
  // revision goes to the user's file now, so that nothing of the signing
  // waits for a save the person may never make. A file that cannot be
  // written keeps the signed copy waiting, as an unsaved change.
  if (localFile && current == reopened && !current->SaveRedirect2Direct(vx_wstring()))
    RF_Log(RF_LOG_READER, "Signing: the signed file could not be written to %s",
           RF_VXWS2QString(filePath.c_str()).toUtf8().constData());
  if (reader->m_bAutoSave) current->AddAutoSaveRecord();
  vx_string hex = current->GetSignature(objnum);
  if (!tabField.IsEmpty()) current->JumpAndFocusWidget(tabField, true);
  if (reader->m_bAutoSaveWhenSign && !uploadURL.IsEmpty()) {
    // The serial number is a query value of its own, never raw text.
    QUrl url(RF_VXWS2QString(uploadURL.c_str()));
    // Starts from the query the URL already has, so its items are kept: "id=7" becomes
    // "id=7&SerialNumber=..." with the value encoded.
    QUrlQuery query(url);
    query.addQueryItem("SerialNumber", QString::fromLatin1(serial.c_str()));
    url.setQuery(query);
    reader->SaveURL(RF_QString2VXWS(url.toString(QUrl::FullyEncoded)), 1, nullptr);
  }
  QVariantMap payload;
  payload["user_id"] = RF_VXWS2QString(userID.c_str());
  payload["user_name"] = RF_VXWS2QString(userName.c_str());
  payload["name"] = RF_VXWS2QString(widgetName.c_str());
  payload["reason"] = RF_VXWS2QString(reason.c_str());
  payload["review"] = review ? 1 : 0;
  payload["signer"] = RF_VXWS2QString(signer.c_str());
  payload["review_field"] = RF_VXWS2QString(reviewField.c_str());
  payload["review_fields"] = reviewFields;
  payload["sign_date"] = QString::fromUtf8(signDate.c_str());
  payload["lock_fields"] = RF_VXWS2QString(lockFields.c_str());
  payload["serial_number"] = QString::fromLatin1(serial.c_str());
  payload["signature"] = QString::fromLatin1(hex.c_str());
  reader->ExecFireFunc("signatureFinished", QStringList()
                                                << QString::fromUtf8(SG_CompactJson(payload)));
  return 1;
}

// ------------------------------------------------------------ private folder

namespace {

// Maps a document's serial to its temporary file; a serial is a plain number and does not dangle
// when the document is deleted.
std::map<quint64, QString>& SignedFiles() {
  static std::map<quint64, QString> files;
  return files;
}

}  // namespace

QString SG_PrivateSignFolder() {
  QString folder = QDir::tempPath() + "/lumivo-sign-" + QString::number(::getuid());
  QByteArray name = QFile::encodeName(folder);
  // An existing folder is accepted here and examined below. lstat looks at a link itself instead
  // of following it, and any group or other permission is refused: 0750 & 077 leaves 050. An empty
  // string reports failure.
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return QString();
  struct stat info;
  // Someone else's folder, a link or a folder others can enter is refused.
  if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
    return QString();
  return folder;
}

QString SG_NewSignTarget() {
  // A second try when another reader removed the emptied folder meanwhile.
  for (int attempt = 0; attempt < 2; ++attempt) {
    QString folder = SG_PrivateSignFolder();
    if (folder.isEmpty()) return QString();
    QString path = folder + "/" + QUuid::createUuid().toString(QUuid::Id128) + ".pdf";
    // O_EXCL makes the call fail if the name already exists, so the returned path is a new, empty
    // file that only its owner can read or write. SaveAs later writes to it.
    int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a vanished folder is worth the second try, which creates it again; other errors would
    // come back the same.
    if (errno != ENOENT) break;
  }
  return QString();
}

void SG_RemoveSignFile(const QString& path) {
  if (path.isEmpty()) return;
  QFile::remove(path);
  // rmdir refuses a folder that still has entries, so the temporary files of other open documents
  // keep it in place.
  QString folder = QFileInfo(path).absolutePath();
  // Only our own folder, and only when nothing else is left in it.
  if (folder == SG_PrivateSignFolder()) ::rmdir(QFile::encodeName(folder).constData());
}

void SG_TrackSignedFile(CRF_Document* doc, const QString& path) {
  // One path is kept for each serial, and a later call for the same document replaces it.
  if (doc) SignedFiles()[doc->GetSerial()] = path;
}

void SG_OnDocumentClosed(CRF_Document* doc) {
  if (!doc) return;
  auto it = SignedFiles().find(doc->GetSerial());
  if (it == SignedFiles().end()) return;
  // The path is copied out before erase, which destroys the entry it lives in.
  QString path = it->second;
  SignedFiles().erase(it);
  SG_RemoveSignFile(path);
}

// What verification adds to a signature value: its check, its last result,
// whether it may be cleared, its panel texts and its revision-attack check.
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_PDFVersion.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_SignatureHandler.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_signature_value.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_stream.h"

namespace {

// The value itself must not be null. The cast gives null when the value hangs on no field or on
// one of another class, so callers test the result.
CSG_SignatureField* FieldOf(const CSG_SignatureV* value) {
  return dynamic_cast<CSG_SignatureField*>(value->GetValueField());
}

// Walks from value to field to collection to document and gives null as soon as one link is
// missing.
CRF_Document* DocumentOf(const CSG_SignatureV* value) {
  CSG_SignatureField* field = FieldOf(value);
  CSG_Signatures* signatures = field ? field->GetSignatures() : nullptr;
  return signatures ? signatures->GetDocument() : nullptr;
}

// The revision-attack check reads the whole file: once per document and
// file length (a save appends), not once per signature.
int DocumentLeak(CRF_Document* doc, vxi_stream_reader* file) {
  // Keyed by the document's serial, with the file length stored beside the verdict. A document
  // checked at 5000 bytes and saved to 6200 misses on the length, is scanned again and has its
  // entry overwritten. Failed scans are kept too, so a negative verdict is also reused while the
  // length stays the same.
  static std::map<quint64, std::pair<int, int>> cache;
  int size = file ? file->GetSize() : 0;
  auto it = cache.find(doc->GetSerial());
  if (it != cache.end() && it->second.first == size) return it->second.second;
  int leak = CSG_ModifyDetector::LeakDetect(doc->GetPDFDocument());
  cache[doc->GetSerial()] = std::make_pair(size, leak);
  return leak;
}

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// These are the six white-space characters of PDF syntax, the null byte included.
bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0;
}

}  // namespace

// Fills `ranges` on full success; it is reset first, so a caller that gets 0 never sees ranges of
// an earlier value. The cheap tests of shape and bounds come before the reads, because the numbers
// come from the file and size the buffers below.
int SG_CheckByteRange(pdf_dictionary* value, vxi_stream_reader* file,
                      const std::vector<int>& revisionEnds, SG_SignedRanges& ranges) {
  ranges = SG_SignedRanges();
  pdf_array* array = value ? value->GetArray("ByteRange") : nullptr;
  if (!array || array->GetCount() != 4 || !file) return 0;
  long long r[4];
  for (int i = 0; i < 4; ++i) {
    pdf_object* element = array->GetElementValue(i);
    if (!element || element->GetType() != PDFOBJ_NUMBER ||
        !static_cast<pdf_number*>(element)->IsInteger())
      return 0;
    r[i] = element->GetInteger();
  }
  long long size = file->GetSize();
  // [0 a b c]: the first range from the start, the gap between, the second
  // to the end of a revision; checked against the file before anything is
  // read or allocated.
  if (r[0] != 0 || r[1] <= 0 || r[2] <= r[1] || r[3] < 0 || r[2] + r[3] > size) return 0;
  // The sums are made in long long, so two large int entries cannot wrap round and pass the size
  // test.
  long long end = r[2] + r[3];
  bool atRevisionEnd = false;
  for (int length : revisionEnds) {
    // A revision may end up to 16 bytes before the signed end if just white space lies between.
    // With a revision length of 1000 and a signed end of 1002, the two bytes at 1000 must be white
    // space, such as a line break. A revision that ends after the signed end never matches.
    if (length > end || end - length > 16) continue;
    std::vector<unsigned char> tail(static_cast<size_t>(end - length));
    if (!tail.empty() && !file->ReadAt(length, tail.data(), (int)tail.size())) continue;
    if (std::all_of(tail.begin(), tail.end(), [](unsigned char c) { return IsSpace(c); })) {
      atRevisionEnd = true;
      break;
    }
  }
  if (!atRevisionEnd) return 0;
  // The gap holds exactly this value's Contents, as a hexadecimal string.
  // White space between its digits is legal (a string broken into lines);
  // anything else in the gap is not this value's Contents. At most one
  // white-space byte a digit, so a gap cannot make a large read.
  vx_string contents = value->GetString("Contents");
  long long length = (long long)contents.GetLength();
  long long gap = r[2] - r[1];
  // Two bytes are the angle brackets and each byte of Contents takes two digits, to which as many
  // white-space bytes may be added. Contents of 100 bytes therefore need a gap of 202 to 402
  // bytes.
  if (gap < 2 + 2 * length || gap > 2 + 4 * length) return 0;
  std::vector<unsigned char> bytes(static_cast<size_t>(gap));
  if (!file->ReadAt((int)r[1], bytes.data(), (int)gap)) return 0;
  if (bytes.front() != '<' || bytes.back() != '>') return 0;
  const unsigned char* expected = reinterpret_cast<const unsigned char*>(contents.c_str());
  long long at = 0;
  int high = -1;
  for (long long i = 1; i + 1 < gap; ++i) {
    if (IsSpace(bytes[i])) continue;
    int digit = HexValue(bytes[i]);
    if (digit < 0) return 0;
    // Digits are joined in pairs: the first waits in `high`, the second completes a byte that is
    // compared with Contents at `at`. For the digits 3 and 0 the byte is 0x30. White space between
    // the two halves does not disturb the pair, as it is skipped before this point.
    if (high < 0) {
      high = digit;
      continue;
    }
    if (at >= length || ((high << 4) | digit) != expected[at]) return 0;
    ++at;
    high = -1;
  }
  // A last lone digit stands for its high half, as in any hex string.
  if (high >= 0 && (at >= length || (high << 4) != expected[at++])) return 0;
  // A gap that matches but stops early is refused as well: every byte of Contents must have been
  // seen.
  if (at != length) return 0;
  ranges.file = file;
  // The casts lose nothing, since both ranges lie within the file size, which is itself an int. [0
  // 1000 3000 500] becomes offsets 0 and 3000 with lengths 1000 and 500, leaving out the gap from
  // 1000 to 2999.
  ranges.offsets = {0, (int)r[2]};
  ranges.lengths = {(int)r[1], (int)r[3]};
  return 1;
}

// The order of the tests is the order of importance. A handler's own failure is returned as it is;
// then a forbidden change outranks a bad signer, and a bad signer outranks a bad seal. With check
// SG_CHECK_NOT_PERMITTED and certStatus -2 the result is SG_RESULT_ALTERED. The seal statuses 1
// and 3 count against the signature, while 0 and 2 let it pass.
int SG_ResultFromFindings(int handlerStatus, int check, int certStatus, int sealStatus) {
  if (handlerStatus != 0) return handlerStatus;
  switch (check) {
    case SG_CHECK_CANNOT:
      return SG_RESULT_FORMAT;
    case SG_CHECK_NOT_PERMITTED:
      return SG_RESULT_ALTERED;
    case SG_CHECK_UNCHANGED:
    case SG_CHECK_PERMITTED:
      if (certStatus != 0) return SG_RESULT_SIGNER;
      if (sealStatus == 1 || sealStatus == 3) return SG_RESULT_SEALMASK;
      return check == SG_CHECK_UNCHANGED ? SG_RESULT_VALID : SG_RESULT_PERMITTED;
    default:
      // Anything else is no verdict of "valid".
      return SG_RESULT_FORMAT;
  }
}

// Runs in stages, each of which can settle the result: find a handler, check the byte ranges, let
// the handler judge the signature, then look at what was written after it. The later stages rely
// on the earlier ones, so the order must stay.
int SG_Verify(CSG_SignatureV* value, CSG_Module* module, int onlineCheck) {
  VX_ASSERT(nullptr != module);
  // Dropped first, so that the value does not show an earlier verdict while this run is under way.
  value->SetLastCheckedResult(nullptr);
  CSG_SignatureField* field = FieldOf(value);
  CRF_Document* doc = DocumentOf(value);
  pdf_dictionary* dict = value->GetDictionary();
  vx_string subFilter = dict ? dict->GetString("SubFilter") : vx_string();
  CSG_SignatureHandler* handler = SG_GetHandlersMgr()->QueryHandler(subFilter.c_str());
  // No handler for the format means nothing was examined. This path returns before SetChecked(1),
  // and the time reads "Never" for the same reason.
  if (!handler || !handler->QueryFormat(subFilter.c_str())) {
    CSG_VerifyResult* result = new CSG_VerifyResult;
    result->m_nResult = SG_RESULT_UNKNOWN;
    result->m_CheckedTime = L"Never";
    value->SetLastCheckedResult(result);
    if (field) field->OnValueStateChanged();
    return SG_RESULT_UNKNOWN;
  }
  pdf_parser* parser = doc && doc->GetPDFDocument() ? doc->GetPDFDocument()->GetParser() : nullptr;
  vxi_stream_reader* file = parser ? parser->GetFileAccess() : nullptr;
  // The version manager's revision lengths are preferred; the parser is asked for them when there
  // is no manager. With neither, `ends` stays empty and SG_CheckByteRange refuses the value.
  CSG_PDFVersionMgr* versions = CSG_ModifyDetector::GetVersionMgr(doc);
  std::vector<int> ends;
  if (versions) {
    ends = versions->GetAllLengths();
  } else if (parser) {
    vx_array_tmpl<int> lengths;
    parser->GetLengthOfVersions(lengths);
    for (int i = 0; i < lengths.GetSize(); ++i) ends.push_back(lengths[i]);
  }
  SG_SignedRanges ranges;
  CSG_VerifyResult* result = nullptr;
  if (!SG_CheckByteRange(dict, file, ends, ranges)) {
    // Ranges that do not cover the file as a signature must are a format
    // error; nothing is read or digested.
    result = new CSG_VerifyResult;
    result->m_pHandler = handler;
    result->m_nResult = SG_RESULT_FORMAT;
    value->SetLastCheckedResult(result);
  } else {
    // Kept in a local because the handler gets a raw pointer into it, which must stay valid for
    // the whole call.
    vx_string contents = dict->GetString("Contents");
    int h = handler->Verify(field, value, reinterpret_cast<const unsigned char*>(contents.c_str()),
                            contents.GetLength(), ranges, onlineCheck, &result);
    value->SetLastCheckedResult(result);
    // Changes to the document are worth judging only once the signature itself holds. Otherwise
    // the handler's code stands as the result, and the permission level and change flags are not
    // filled in here.
    if (h == 0) {
      int leak = DocumentLeak(doc, file);
      CSG_ModifyDetector detector;
      // The comparison of revisions is left out when the leak check found something or failed.
      // SG_CHECK_UNCHANGED then just fills the argument, and the tests for 1 and for a negative
      // value below replace the code made from it.
      int check = leak == 0 ? detector.CheckVersion(doc, field) : SG_CHECK_UNCHANGED;
      result->m_nResult =
          SG_ResultFromFindings(0, check, result->m_nCertStatus, result->m_nSealMaskStatus);
      if (leak == 1) result->m_nResult = SG_RESULT_LEAK;
      if (leak < 0) result->m_nResult = SG_RESULT_FORMAT;
      VX_ASSERT(value->IsSigned());
      result->m_nDocMDP = value->GetAccessACP();
      result->m_nModifiedFlags = detector.GetModifiedFlags();
    } else {
      result->m_nResult = h;
    }
  }
  value->SetChecked(1);
  result->m_CheckedTime = vx_wstring::FromLocal(RF_GetSystemLocalDateTimeString().c_str());
  // Told last, when the code, the time and the checked mark are all in place for whoever reads the
  // value in response.
  if (field) field->OnValueStateChanged();
  return result->m_nResult;
}

CSG_VerifyResult* SG_GetLastCheckedResult(const CSG_SignatureV* value) {
  return value ? static_cast<CSG_VerifyResult*>(value->GetLastCheckedResult()) : nullptr;
}

// Combines the document's permissions, the reader's settings, the signer's identity and the
// signature's place in the file. A value that has not been verified cannot be cleared, because the
// signer is known from the last result.
int SG_CanClear(const CSG_SignatureV* value) {
  CSG_SignatureField* field = FieldOf(value);
  CRF_Document* doc = DocumentOf(value);
  CSG_VerifyResult* last = SG_GetLastCheckedResult(value);
  if (!field || !doc || !doc->CanFillSign() || !(doc->GetPermissions() & 0x100)) return 0;
  CRF_Reader* reader = CRF_Reader::From(doc->GetReader());
  if (!reader || reader->m_bDisableClearSignature) return 0;
  pdf_dictionary* fieldDict = field->GetValueFieldDict();
  if (!reader->HasSignPermission(PDF_GetFullName(fieldDict))) return 0;
  if (!last || !last->IsCurrentUserSigned(reader)) return 0;
  CSG_Signatures* signatures = field->GetSignatures();
  CSG_PDFVersionMgr* versions = CSG_ModifyDetector::GetVersionMgr(doc);
  if (!signatures || !versions || versions->GetVersionCount() == 0) return 0;
  // Only the newest signature of the document may go.
  for (int i = versions->GetVersionCount() - 1; i >= 0; --i) {
    CSG_SignatureField* signedField =
        signatures->FindSignedSignatureField(versions->GetVersionSignatureFieldObjNum(i));
    if (signedField) return signedField == field ? 1 : 0;
  }
  return 1;
}

QString SG_GetValidityTitleForPanel(const CSG_SignatureV* value) {
  CSG_VerifyResult* last = SG_GetLastCheckedResult(value);
  if (!last) return QString();
  int code = last->m_nResult;
  // The panel uses a short title here; GetReturnTitle would add the signer's name for a valid
  // signature.
  if (code == SG_RESULT_VALID || code == SG_RESULT_PERMITTED)
    return value->IsCertifiable() ? QObject::tr("Document certification is VALID")
                                  : QObject::tr("Signature is VALID");
  return last->GetReturnTitle(value->IsCertifiable());
}

void SG_GetValidityDetailForPanel(const CSG_SignatureV* value, QStringList& lines) {
  CSG_VerifyResult* last = SG_GetLastCheckedResult(value);
  if (!last) return;
  int certify = value->IsCertifiable();
  // Lines are appended and the list is not emptied first. A status without a text still adds its
  // empty string, so the four titles keep their places and the notes start at the fifth.
  lines << last->GetModifiedStatusTitle(certify) << last->GetSignerStatusTitle(certify)
        << last->GetSealMaskStatusTitle() << last->GetTimeStampTitle();
  lines << last->GetVerifierNotes();
}

// An unsigned value has no signed range, so the document as it stands is scanned and a failed scan
// counts as 0. For a signed value the check is confined to the bytes up to the end of its second
// range.
int SG_LeckDetect(CSG_SignatureV* value) {
  CRF_Document* doc = DocumentOf(value);
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  pdf_parser* parser = pdf ? pdf->GetParser() : nullptr;
  if (!value->IsSigned()) return parser ? (CSG_ModifyDetector::LeakDetect(pdf) == 1 ? 1 : 0) : 0;
  vxi_stream_reader* file = parser ? parser->GetFileAccess() : nullptr;
  pdf_array* range = value->GetByteRange();
  if (!file || !range || range->GetCount() != 4) return -1;
  long long a = range->GetInteger(1), b = range->GetInteger(2), c = range->GetInteger(3);
  if (range->GetInteger(0) != 0 || a <= 0 || b < a || c < 0 || b + c > file->GetSize()) return -1;
  vx_array_tmpl<uint32_t> numbers;
  vx_array_tmpl<int> offsets;
  // The gap should hold one hexadecimal string. If indirect objects can be parsed out of it, the
  // range was laid around more than Contents.
  parser->ParseIndirectObjectsAtRange(numbers, offsets, (int)a, (int)(b - a));
  if (numbers.GetSize() > 0) return -1;
  // Reads one unbroken block, gap included, so that the offsets inside the revision stay true. For
  // [0 1000 3000 500] that is the first 3500 bytes.
  std::vector<unsigned char> bytes(static_cast<size_t>(b + c));
  if (!file->ReadAt(0, bytes.data(), (int)(b + c))) return -1;
  return CSG_ModifyDetector::LeakDetect(bytes.data(), (unsigned int)bytes.size());
}

namespace {

std::set<uint32_t> PageNumbers(pdf_document* doc) {
  std::set<uint32_t> numbers;
  for (int i = 0; doc && i < doc->GetPageCount(); ++i) {
    pdf_dictionary* page = doc->GetPage(i);
    // A page without an object number cannot be followed across revisions and is left out.
    if (page && page->GetObjNum()) numbers.insert(page->GetObjNum());
  }
  return numbers;
}

// The document no longer stands on the signed revision's catalog and
// pages: a later update put another catalog or other pages in their place.
bool CatalogOrPagesReplaced(pdf_document* signedDoc, pdf_document* now) {
  if (!signedDoc || !now) return true;
  pdf_dictionary* signedRoot = signedDoc->GetRoot();
  pdf_dictionary* root = now->GetRoot();
  if (!signedRoot || !root || signedRoot->GetObjNum() != root->GetObjNum()) return true;
  std::set<uint32_t> current = PageNumbers(now);
  for (uint32_t n : PageNumbers(signedDoc))
    if (!current.count(n)) return true;
  return false;
}

}  // namespace

std::vector<SG_RemovedSignature> SG_FindRemovedSignatures(CSG_Signatures* signatures) {
  std::vector<SG_RemovedSignature> removed;
  CRF_Document* doc = signatures ? signatures->GetDocument() : nullptr;
  // A file of one revision had nothing written after any signature; its
  // revisions are not loaded for that.
  pdf_parser* parser = doc && doc->GetPDFDocument() ? doc->GetPDFDocument()->GetParser() : nullptr;
  pdf_dictionary* trailer = parser ? parser->GetTrailer() : nullptr;
  if (!trailer || !trailer->GetInteger("Prev")) return removed;
  CSG_PDFVersionMgr* versions = CSG_ModifyDetector::GetVersionMgr(doc);
  if (!versions || !doc->GetPDFDocument()) return removed;
  // Both the field and the value numbers are collected, so a signature whose value now sits in a
  // field with another object number still counts as present.
  std::set<uint32_t> present, presentValues;
  for (CSG_SignatureField* field : signatures->GetAllSignatures()) {
    pdf_dictionary* dict = field->GetValueFieldDict();
    if (dict && dict->GetObjNum()) present.insert(dict->GetObjNum());
    CSG_SignatureV* value = field->IsSigned() ? field->GetSignature() : nullptr;
    pdf_dictionary* valueDict = value ? value->GetDictionary() : nullptr;
    if (valueDict && valueDict->GetObjNum()) presentValues.insert(valueDict->GetObjNum());
  }
  // Revisions are walked upwards, which gives the oldest-first order of the list.
  for (int i = 0; i < versions->GetVersionCount(); ++i) {
    CSG_PDFVersion* version = versions->GetVersion(i);
    uint32_t fieldNum = version ? version->GetSignatureFieldObjNum() : 0;
    uint32_t valueNum = version ? version->GetSignatureValueObjNum() : 0;
    if (!fieldNum || present.count(fieldNum) || (valueNum && presentValues.count(valueNum)))
      continue;
    // The signed field still holding its signed value, which still covers
    // this revision, while the collection no longer counts it: a later
    // update retyped the field or widget (another /Subtype, no /FT) so
    // that it reads as no signature. The signed revision made it a
    // signature and that role stays. Clearing takes the value out.
    pdf_object* held = doc->GetPDFDocument()->GetIndirectObject(fieldNum);
    pdf_dictionary* heldValue = held && held->GetDict() ? held->GetDict()->GetDict("V") : nullptr;
    bool retyped = heldValue && heldValue->GetObjNum() == valueNum &&
                   heldValue->GetElementValue("Contents") &&
                   versions->GetVersionIndexOfValue(heldValue) == i;
    // A field dropped from the same catalog and pages is what clearing the
    // newest signature does; the other signatures' checks judge that.
    if (!retyped && !CatalogOrPagesReplaced(version->GetVersionDocument(), doc->GetPDFDocument()))
      continue;
    SG_RemovedSignature gone;
    gone.name = PDF_GetFullName(version->GetSignatureFieldDict());
    gone.fieldObjNum = fieldNum;
    gone.valueObjNum = version->GetSignatureValueObjNum();
    gone.revisionLength = version->GetLength();
    // The code is set directly, without SG_Verify, because the collection has no field left to
    // verify.
    gone.result = SG_RESULT_ALTERED;
    removed.push_back(gone);
  }
  return removed;
}

// Looks up the value's object number in the document of the revision it signed and reads the
// entries there. Without that revision the current dictionary is the source, and `changed` stays
// empty as there is nothing to compare with.
int SG_GetSignedValueInfo(const CSG_SignatureV* value, SG_SignedValueInfo& info) {
  info = SG_SignedValueInfo();
  pdf_dictionary* now = value ? value->GetDictionary() : nullptr;
  if (!now) return 0;
  CRF_Document* doc = DocumentOf(value);
  CSG_PDFVersionMgr* versions = CSG_ModifyDetector::GetVersionMgr(doc);
  CSG_PDFVersion* version =
      versions && value->IsSigned() ? versions->GetVersionOfValue(now) : nullptr;
  pdf_document* signedDoc = version ? version->GetVersionDocument() : nullptr;
  pdf_object* object =
      signedDoc && now->GetObjNum() ? signedDoc->GetIndirectObject(now->GetObjNum()) : nullptr;
  pdf_dictionary* signedDict = object ? object->GetDict() : nullptr;
  pdf_dictionary* source = signedDict ? signedDict : now;
  struct entry {
    const char* key;
    vx_wstring* out;
  } entries[] = {{"Reason", &info.reason},
                 {"Name", &info.name},
                 {"M", &info.time},
                 {"Location", &info.location},
                 {"ContactInfo", &info.contactInfo}};
  for (const entry& e : entries) {
    pdf_object* signedValue = source->GetElementValue(e.key);
    // An entry of another type leaves its text empty, yet it still takes part in the comparison
    // below.
    if (signedValue && signedValue->GetType() == PDFOBJ_STRING)
      *e.out = signedValue->GetUnicodeText();
    if (!signedDict) continue;
    pdf_object* current = now->GetElementValue(e.key);
    // An entry missing on both sides is the same; one added or removed later is not. Type and
    // string are compared only when both exist, so neither pointer is used while null.
    bool same = !signedValue == !current &&
                (!current || (current->GetType() == signedValue->GetType() &&
                              current->GetString() == signedValue->GetString()));
    if (!same) info.changed.push_back(e.key);
  }
  return signedDict ? 1 : 0;
}

namespace {

// The collection's step asks for the online check and drops the returned code; the result stays
// with the value for SG_GetLastCheckedResult.
void VerifyField(CSG_SignatureField* field, CSG_Module* module) {
  if (field && field->IsSigned()) SG_Verify(field->GetSignature(), module, 1);
}

}  // namespace

void SG_InstallVerification() { CSG_Signatures::SetVerifier(VerifyField); }

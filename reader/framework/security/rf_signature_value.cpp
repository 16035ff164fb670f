/*
 * Wraps the dictionary a PDF signature field holds under V, reading an existing one or filling a
 * placeholder for a new signature. The constructor picks between the two; AttachToField numbers
 * the dictionary and links it to the field, and RemoveValue takes the link away. Standard entries
 * sit in the dictionary itself, application entries in its Tabrix subdictionary and permission
 * rules in its Reference array. State for a signing run lives apart in m_pSignParam, from
 * GetSignParam to EndSigning, and while it exists it decides what IsCertifiable answers.
 */
#include "framework/security/rf_signature_value.h"

#include <openssl/objects.h>

#include <string.h>

#include <algorithm>
#include <memory>

#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_text.h"
#include "vx/vx_dib.h"

CSG_SignatureV::CSG_SignatureV(CSG_SignatureValueField* field) : m_pField(field) {
  VX_ASSERT(field);
  pdf_dictionary* fieldDict = field->GetValueFieldDict();
  m_pDictionary = fieldDict ? fieldDict->GetDict("V") : nullptr;
  if (m_pDictionary) return;
  // Belongs to this object until something attaches it. Contents and ByteRange are null, so
  // IsSigned answers no until a signer has put in a string and an array.
  m_pDictionary = new pdf_dictionary;
  m_pDictionary->SetAt("Contents", pdf_object::CreateNull());
  m_pDictionary->SetAt("ByteRange", pdf_object::CreateNull());
  m_pDictionary->SetAtName("Filter", "Adobe.PPKLite");
  m_pDictionary->SetAtName("SubFilter", "adbe.pkcs7.detached");
  m_pDictionary->SetAtName("Type", "Sig");
}

// Takes ownership of the result and deletes the former one; the comparison lets the same pointer
// be set again.
void CSG_SignatureV::SetLastCheckedResult(RF_SignatureCheckResult* result) {
  if (result != m_pLastCheckedResult) delete m_pLastCheckedResult;
  m_pLastCheckedResult = result;
}

CSG_SignatureV::~CSG_SignatureV() {
  delete m_pLastCheckedResult;
  // Only a dictionary that is still ours alone goes: one the field or the
  // document holds is theirs.
  if (m_pDictionary && !m_pDictionary->GetObjNum() && !m_pDictionary->GetContainer())
    m_pDictionary->Destroy();
  delete m_pSignParam;
}

// The dictionary needs an object number before V can refer to it, so it is registered first. Both
// steps are skipped when already done, so a repeated call just returns the number.
uint32_t CSG_SignatureV::AttachToField() {
  pdf_document* doc = m_pField->GetValueDocument();
  if (!m_pDictionary->GetObjNum()) doc->AddIndirectObject(m_pDictionary);
  pdf_dictionary* fieldDict = m_pField->GetValueFieldDict();
  if (fieldDict->GetDict("V") != m_pDictionary)
    fieldDict->SetAtReference("V", doc, m_pDictionary->GetObjNum());
  return m_pDictionary->GetObjNum();
}

void CSG_SignatureV::_SetInfo(const char* key, const wchar_t* text) {
  if (!text) {
    m_pDictionary->RemoveAt(key);
    return;
  }
  m_pDictionary->SetAtString(key, PDF_EncodeText(text));
}

int CSG_SignatureV::_GetInfo(const char* key, vx_wstring& out) const {
  out.Empty();
  pdf_object* value = m_pDictionary->GetElementValue(key);
  if (!value || value->GetType() != PDFOBJ_STRING) return 0;
  out = value->GetUnicodeText();
  return 1;
}

vx_wstring CSG_SignatureV::GetSignerName() const {
  vx_wstring name;
  _GetInfo("Name", name);
  return name;
}

pdf_datetime CSG_SignatureV::GetSignedTime() const {
  vx_wstring text;
  _GetInfo("M", text);
  pdf_datetime time;
  time.FromPDFDatetimeString(text.UTF8Encode());
  return time;
}

// Uses the first common name of the subject. Without a usable one it returns 0 before anything is
// changed, so the signer and the Name entry are set together or not at all.
int CSG_SignatureV::SetSigner(CRF_Seal* seal, X509* cert) {
  X509_NAME* subject = cert ? X509_get_subject_name(cert) : nullptr;
  int at = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
  if (at < 0) return 0;
  unsigned char* utf8 = nullptr;
  int length =
      ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
  // Negative means the conversion failed, zero an empty name. The buffer comes from OpenSSL and
  // has to go back through OPENSSL_free.
  if (length <= 0) {
    OPENSSL_free(utf8);
    return 0;
  }
  vx_wstring name = vx_wstring::FromUTF8(reinterpret_cast<const char*>(utf8), length);
  OPENSSL_free(utf8);
  if (name.IsEmpty()) return 0;
  GetSignParam()->pSigner = seal;
  _SetInfo("Name", name.c_str());
  return 1;
}

vx_string CSG_SignatureV::GetSignature() const {
  pdf_object* value = m_pDictionary->GetElementValue("Contents");
  if (!value || value->GetType() != PDFOBJ_STRING) return vx_string();
  vx_string bytes = value->GetString();
  static const char kDigits[] = "0123456789ABCDEF";
  vx_string hex;
  for (int i = 0; i < bytes.GetLength(); ++i) {
    // Each byte gives two digits, high half first: 0x3A becomes 3 and A. The whole string is
    // converted, with any zero bytes that pad it. Without unsigned char, bytes from 0x80 up could
    // index below the table.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

pdf_array* CSG_SignatureV::GetByteRange() const {
  return m_pDictionary ? m_pDictionary->GetArray("ByteRange") : nullptr;
}

// Checks form only: a non-empty string in Contents and an array in ByteRange. It says nothing
// about whether the signature verifies.
int CSG_SignatureV::IsSigned() const {
  pdf_object* contents = m_pDictionary->GetElementValue("Contents");
  return contents && contents->GetType() == PDFOBJ_STRING && !contents->GetString().IsEmpty() &&
         GetByteRange();
}

int CSG_SignatureV::GetHandlerName(vx_string& filter, vx_string& subfilter) const {
  if (!IsSigned()) return 0;
  filter = m_pDictionary->GetString("Filter");
  subfilter = m_pDictionary->GetString("SubFilter");
  return 1;
}

// With make false the result can be null and the caller must check it; with make true the
// subdictionary is created on first use and the signature dictionary takes it over.
pdf_dictionary* CSG_SignatureV::_Private(bool make) {
  pdf_dictionary* tabrix = m_pDictionary->GetDict("Tabrix");
  if (!tabrix && make) {
    tabrix = new pdf_dictionary;
    m_pDictionary->SetAt("Tabrix", tabrix);
  }
  return tabrix;
}

// Removes the subdictionary together with its last entry, so no empty one is left behind.
void CSG_SignatureV::_RemovePrivate(const char* key) {
  pdf_dictionary* tabrix = _Private(false);
  if (!tabrix) return;
  tabrix->RemoveAt(key);
  if (!tabrix->GetCount()) m_pDictionary->RemoveAt("Tabrix");
}

void CSG_SignatureV::_SetPrivateText(const char* key, const wchar_t* text) {
  if (!text) return _RemovePrivate(key);
  _Private(true)->SetAtString(key, PDF_EncodeText(text));
}

vx_wstring CSG_SignatureV::_GetPrivateText(const char* key) const {
  pdf_dictionary* tabrix = m_pDictionary->GetDict("Tabrix");
  return tabrix ? tabrix->GetUnicodeText(key) : vx_wstring();
}

// Unlike _GetPrivateText it tells a missing entry, 0, from an empty one, 1. On 0 the output is
// left unchanged.
int CSG_SignatureV::_GetPrivateOptional(const char* key, vx_wstring& out) const {
  pdf_dictionary* tabrix = m_pDictionary->GetDict("Tabrix");
  pdf_object* value = tabrix ? tabrix->GetElementValue(key) : nullptr;
  if (!value || value->GetType() != PDFOBJ_STRING) return 0;
  out = value->GetUnicodeText();
  return 1;
}

// Stores the bytes as they are, without the PDF_EncodeText step that the text entries go through.
void CSG_SignatureV::SetSerialNumber(const char* bytes) {
  if (!bytes) return _RemovePrivate("SerialNumber");
  _Private(true)->SetAtString("SerialNumber", vx_string(bytes));
}

void CSG_SignatureV::SetFileAction(int action) {
  _Private(true)->SetAtInteger("FileAction", action);
}

void CSG_SignatureV::SetOldHW(int handwriting) {
  _Private(true)->SetAtBoolean("OldHW", handwriting ? TRUE : FALSE);
}

vx_string CSG_SignatureV::GetSerialNumber() const {
  pdf_dictionary* tabrix = m_pDictionary->GetDict("Tabrix");
  return tabrix ? tabrix->GetString("SerialNumber") : vx_string();
}

int CSG_SignatureV::GetFileAction() const {
  pdf_dictionary* tabrix = m_pDictionary->GetDict("Tabrix");
  return tabrix ? tabrix->GetInteger("FileAction") : 0;
}

int CSG_SignatureV::GetOldHW() const {
  pdf_dictionary* tabrix = m_pDictionary->GetDict("Tabrix");
  return tabrix && tabrix->GetBoolean("OldHW") ? 1 : 0;
}

void CSG_SignatureV::RefDataRecordsAndModRecords() {
  pdf_dictionary* info = m_pField->GetValueDocument()->GetInfo();
  if (!info) return;
  for (const char* key : {"DataRecords", "ModRecords"}) {
    pdf_object* value = info->GetElement(key);
    // A clone, because the document information dictionary keeps its own element and one object
    // cannot belong to both.
    if (value) _Private(true)->SetAt(key, value->Clone(FALSE));
  }
}

void CSG_SignatureV::_SetPrivateStream(const char* key, pdf_stream* stream) {
  // Only a stream of the document's object table can be referenced.
  if (!stream || !stream->GetObjNum()) return;
  _Private(true)->SetAtReference(key, m_pField->GetValueDocument(), stream->GetObjNum());
}

pdf_stream* CSG_SignatureV::_GetPrivateStream(const char* key) const {
  pdf_dictionary* tabrix = m_pDictionary->GetDict("Tabrix");
  return tabrix ? tabrix->GetStream(key) : nullptr;
}

QImage CSG_SignatureV::LoadReasonPic() const {
  pdf_stream* stream = GetReasonStream();
  if (!stream) return QImage();
  // An image of its own: the picture is read once, for a dialog.
  pdf_image image(m_pField->GetValueDocument());
  image.LoadImageF(stream, FALSE);
  pdf_image_source* mask = nullptr;
  pdf_image_source* source = image.LoadDIBSource(&mask);
  // Both sources are released on each return from here on. The owners are declared after image, so
  // they are destroyed before it.
  std::unique_ptr<pdf_image_source> sourceOwner(source), maskOwner(mask);
  std::unique_ptr<vx_dib> bitmap(source ? source->Clone() : nullptr);
  if (!bitmap || !bitmap->GetWidth() || !bitmap->GetHeight()) return QImage();
  if (bitmap->GetFormat() != VX_DIB_Argb && !bitmap->ConvertFormat(VX_DIB_Argb)) return QImage();
  if (mask) {
    std::unique_ptr<vx_dib> alpha(mask->CloneConvert(VX_DIB_8bppMask));
    if (!alpha || !bitmap->MultiplyAlpha(alpha.get())) return QImage();
  }
  QImage picture(bitmap->GetWidth(), bitmap->GetHeight(), QImage::Format_ARGB32);
  if (picture.isNull()) return QImage();
  // Copied row by row, as the bitmap's pitch may be larger than the pixels need: at width 100 each
  // row takes 400 bytes, whatever the pitch.
  for (int y = 0; y < bitmap->GetHeight(); ++y)
    memcpy(picture.scanLine(y), bitmap->GetBuffer() + static_cast<size_t>(y) * bitmap->GetPitch(),
           static_cast<size_t>(bitmap->GetWidth()) * 4);
  return picture;
}

SG_SIGNPARAM* CSG_SignatureV::GetSignParam() {
  if (!m_pSignParam) m_pSignParam = new SG_SIGNPARAM;
  return m_pSignParam;
}

// Ends the signing state. IsCertifiable then answers from the dictionary again, and a later
// GetSignParam starts with a fresh object.
void CSG_SignatureV::EndSigning() {
  delete m_pSignParam;
  m_pSignParam = nullptr;
}

pdf_array* CSG_SignatureV::_References() {
  pdf_array* references = m_pDictionary->GetArray("Reference");
  if (!references) {
    references = new pdf_array;
    m_pDictionary->SetAt("Reference", references);
  }
  return references;
}

// Records the certification twice: as a DocMDP entry in the Reference array and as a pointer from
// the catalog's Perms. Each call appends another entry, so it is meant for one call per signature.
void CSG_SignatureV::SetDocMDP(int p) {
  pdf_dictionary* reference = new pdf_dictionary;
  reference->SetAtName("Type", "SigRef");
  reference->SetAtName("TransformMethod", "DocMDP");
  pdf_dictionary* params = new pdf_dictionary;
  params->SetAtInteger("P", p);
  params->SetAtName("Type", "TransformParams");
  params->SetAtName("V", "1.2");
  reference->SetAt("TransformParams", params);
  _References()->Add(reference);
  pdf_document* doc = m_pField->GetValueDocument();
  pdf_dictionary* root = doc->GetRoot();
  pdf_dictionary* perms = root->GetDict("Perms");
  if (!perms) {
    perms = new pdf_dictionary;
    root->SetAt("Perms", perms);
  }
  // Perms needs an object number to refer to. AttachToField later finds it set and only adds the
  // link from the field.
  if (!m_pDictionary->GetObjNum()) doc->AddIndirectObject(m_pDictionary);
  perms->SetAtReference("DocMDP", doc, m_pDictionary->GetObjNum());
}

// For Include and Exclude, fields receives an empty array that the caller fills with names; it
// belongs to the parameters and must not be freed. For All, fields is not written, so the caller
// should preset it to null.
void CSG_SignatureV::SetFieldMDP(SG_FieldCollectionType type, pdf_array** fields) {
  pdf_dictionary* reference = new pdf_dictionary;
  reference->SetAtName("Type", "SigRef");
  reference->SetAtName("TransformMethod", "FieldMDP");
  pdf_dictionary* params = new pdf_dictionary;
  const char* action = type == SG_FIELDS_INCLUDE   ? "Include"
                       : type == SG_FIELDS_EXCLUDE ? "Exclude"
                                                   : "All";
  params->SetAtName("Action", action);
  if (type == SG_FIELDS_INCLUDE || type == SG_FIELDS_EXCLUDE) {
    pdf_array* names = new pdf_array;
    params->SetAt("Fields", names);
    if (fields) *fields = names;
  }
  params->SetAtName("Type", "TransformParams");
  params->SetAtName("V", "1.2");
  pdf_document* doc = m_pField->GetValueDocument();
  uint32_t objnum = doc->AddIndirectObject(params);
  reference->SetAtReference("TransformParams", doc, objnum);
  _References()->Add(reference);
}

// This overload locks all fields and adds a P value; the other one selects fields by name.
void CSG_SignatureV::SetFieldMDP(int p) {
  pdf_dictionary* reference = new pdf_dictionary;
  reference->SetAtName("Type", "SigRef");
  reference->SetAtName("TransformMethod", "FieldMDP");
  pdf_dictionary* params = new pdf_dictionary;
  params->SetAtName("Action", "All");
  params->SetAtInteger("P", p);
  params->SetAtName("Type", "TransformParams");
  params->SetAtName("V", "1.2");
  pdf_document* doc = m_pField->GetValueDocument();
  reference->SetAtReference("TransformParams", doc, doc->AddIndirectObject(params));
  _References()->Add(reference);
}

// During signing the requested level decides: 1 to 3 certify, other values do not. Otherwise a
// DocMDP entry in the dictionary does.
int CSG_SignatureV::IsCertifiable() const {
  if (m_pSignParam) return m_pSignParam->nACP >= 1 && m_pSignParam->nACP <= 3;
  pdf_array* references = m_pDictionary->GetArray("Reference");
  for (int i = 0; references && i < references->GetCount(); ++i) {
    pdf_dictionary* reference = references->GetDict(i);
    if (reference && reference->GetString("TransformMethod") == "DocMDP") return 1;
  }
  return 0;
}

unsigned short CSG_SignatureV::GetAccessACP() const {
  int smallest = 3;
  bool any = false;
  pdf_array* references = m_pDictionary->GetArray("Reference");
  for (int i = 0; references && i < references->GetCount(); ++i) {
    pdf_dictionary* reference = references->GetDict(i);
    if (!reference || reference->GetString("TransformMethod") != "DocMDP") continue;
    pdf_dictionary* params = reference->GetDict("TransformParams");
    int p = params && params->KeyExist("P") ? params->GetInteger("P") : 2;
    // The strictest entry wins. With P 3 in one entry and no P in the next, which counts as 2, the
    // result is 2; without a DocMDP entry the starting 3 is returned.
    smallest = any ? std::min(smallest, p) : p;
    any = true;
  }
  return static_cast<unsigned short>(smallest);
}

void CSG_SignatureV::ResetChecked() {
  if (!m_bChecked) return;
  // Cleared before the field is told, so a nested call from the notification returns at once.
  m_bChecked = 0;
  VX_ASSERT(nullptr != m_pField);
  m_pField->OnValueStateChanged();
}

// Takes the signature out of the field and the document. Afterwards m_pDictionary is null, and
// methods that read it unchecked, such as IsSigned, must not be called.
void CSG_SignatureV::RemoveValue() {
  if (!m_pDictionary) return;
  pdf_dictionary* fieldDict = m_pField->GetValueFieldDict();
  pdf_document* doc = m_pField->GetValueDocument();
  // A value made here and never attached is only ours.
  if (!fieldDict || fieldDict->GetDict("V") != m_pDictionary) {
    if (!m_pDictionary->GetObjNum() && !m_pDictionary->GetContainer()) m_pDictionary->Destroy();
    m_pDictionary = nullptr;
    return;
  }
  // The number is read first, because removing V may destroy a dictionary stored directly in the
  // field. Perms and V are cleared before the object is released, so neither points at a released
  // object.
  uint32_t objnum = m_pDictionary->GetObjNum();
  pdf_dictionary* root = doc ? doc->GetRoot() : nullptr;
  pdf_dictionary* perms = root ? root->GetDict("Perms") : nullptr;
  if (perms && perms->GetDict("DocMDP") == m_pDictionary) {
    perms->RemoveAt("DocMDP");
    if (perms->GetCount() == 0) root->RemoveAt("Perms");
  }
  fieldDict->RemoveAt("V");
  if (objnum && doc) doc->ReleaseIndirectObject(objnum);
  m_pDictionary = nullptr;
}

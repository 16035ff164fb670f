// The value dictionary of a signature field (its "V"): the standard entries,
// the private "Tabrix" sub-dictionary, the signing parameters and the
// DocMDP and FieldMDP references that restrict later changes.
#ifndef RF_SIGNATURE_VALUE_H
#define RF_SIGNATURE_VALUE_H

#include <openssl/x509.h>

#include <QImage>

#include "pdf/pdf_datetime.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_string.h"

class pdf_document;
class CRF_Seal;

// What a verification found; the signature module's result derives from it.
class RF_SignatureCheckResult {
 public:
  virtual ~RF_SignatureCheckResult() {}
};

// What a signature value asks of its field: the field dictionary whose V
// it is, the document, and a word when its signed state may have changed.
// The signature module's field derives from it; alone it stands for a
// merged field/widget dictionary of a document.
class CSG_SignatureValueField {
 public:
  CSG_SignatureValueField(pdf_document* doc, pdf_dictionary* field)
      : m_pDoc(doc), m_pField(field) {}
  virtual ~CSG_SignatureValueField() {}
  virtual pdf_dictionary* GetValueFieldDict() const { return m_pField; }
  virtual pdf_document* GetValueDocument() const { return m_pDoc; }
  // The value became checked or unchecked, signed or unsigned.
  virtual void OnValueStateChanged() {}

 protected:
  pdf_document* m_pDoc;
  pdf_dictionary* m_pField;
};

// What a signing carries from the signing command to the written file.
struct SG_SIGNPARAM {
  CRF_Seal* pSigner = nullptr;
  unsigned int cbDataEstimate = 0;
  int nACP = -1;  // certification: DocMDP P; otherwise > 0 locks every field
  int bCertify = 0;
};

// Which fields a FieldMDP reference names.
enum SG_FieldCollectionType : int {
  SG_FIELDS_ALL = 1,
  SG_FIELDS_INCLUDE = 2,
  SG_FIELDS_EXCLUDE = 3
};

class CSG_SignatureV {
 public:
  // Takes the field's V dictionary; without one makes a new dictionary
  // (Contents and ByteRange null, Filter, SubFilter, Type) that is not yet
  // in the field.
  explicit CSG_SignatureV(CSG_SignatureValueField* field);
  ~CSG_SignatureV();
  CSG_SignatureV(const CSG_SignatureV&) = delete;
  CSG_SignatureV& operator=(const CSG_SignatureV&) = delete;

  pdf_dictionary* GetDictionary() const { return m_pDictionary; }
  // Puts the value into the field as an indirect object; its object number.
  uint32_t AttachToField();

  // ---- standard entries
  void SetReason(const wchar_t* text) { _SetInfo("Reason", text); }
  void SetLocation(const wchar_t* text) { _SetInfo("Location", text); }
  void SetContactInfo(const wchar_t* text) { _SetInfo("ContactInfo", text); }
  int GetReason(vx_wstring& out) const { return _GetInfo("Reason", out); }
  int GetLocation(vx_wstring& out) const { return _GetInfo("Location", out); }
  int GetContactInfo(vx_wstring& out) const { return _GetInfo("ContactInfo", out); }
  vx_wstring GetSignerName() const;
  pdf_datetime GetSignedTime() const;
  // Stores the seal and sets Name to the certificate's common name; 0 and
  // nothing changed when the certificate has none (a token or a page can
  // bring such a certificate).
  int SetSigner(CRF_Seal* seal, X509* cert);
  // Contents as upper-case hexadecimal; empty when absent.
  vx_string GetSignature() const;
  pdf_array* GetByteRange() const;
  // Contents a non-empty string and ByteRange an array.
  int IsSigned() const;
  // Filter and SubFilter; 0 on a value that is not signed.
  int GetHandlerName(vx_string& filter, vx_string& subfilter) const;

  // ---- the Tabrix sub-dictionary; a null text removes the key, and the
  // sub-dictionary with its last key
  void SetUserID(const wchar_t* text) { _SetPrivateText("UserID", text); }
  void SetUserName(const wchar_t* text) { _SetPrivateText("UserName", text); }
  void SetServer(const wchar_t* text) { _SetPrivateText("Server", text); }
  void SetHost(const wchar_t* text) { _SetPrivateText("Host", text); }
  void SetOS(const wchar_t* text) { _SetPrivateText("OS", text); }
  void SetAPP(const wchar_t* text) { _SetPrivateText("App", text); }
  void SetAPPVersion(const wchar_t* text) { _SetPrivateText("AppVer", text); }
  void SetSerialNumber(const char* bytes);
  void SetFileAction(int action);
  void SetOldHW(int handwriting);
  void SetOldVal(const wchar_t* text) { _SetPrivateText("OldVal", text ? text : L""); }
  void SetReviewVal(const wchar_t* text) { _SetPrivateText("ReviewVal", text ? text : L""); }
  void SetReviewText(const wchar_t* text) { _SetPrivateText("ReviewText", text ? text : L""); }
  vx_wstring GetUserID() const { return _GetPrivateText("UserID"); }
  vx_wstring GetUserName() const { return _GetPrivateText("UserName"); }
  vx_wstring GetServer() const { return _GetPrivateText("Server"); }
  vx_wstring GetHost() const { return _GetPrivateText("Host"); }
  vx_wstring GetOS() const { return _GetPrivateText("OS"); }
  vx_wstring GetAPP() const { return _GetPrivateText("App"); }
  vx_string GetSerialNumber() const;
  int GetFileAction() const;
  int GetOldHW() const;
  // 1 with the text; 0 and `out` untouched when absent.
  int GetOldVal(vx_wstring& out) const { return _GetPrivateOptional("OldVal", out); }
  int GetReviewVal(vx_wstring& out) const { return _GetPrivateOptional("ReviewVal", out); }
  int GetReviewText(vx_wstring& out) const { return _GetPrivateOptional("ReviewText", out); }
  // Copies the information dictionary's DataRecords and ModRecords.
  void RefDataRecordsAndModRecords();
  // The appearance's seal-mask and handwritten-reason image streams, as
  // references; the stream must already be an indirect object.
  void SetSealMaskStream(pdf_stream* stream) { _SetPrivateStream("SealMask", stream); }
  void SetReasonStream(pdf_stream* stream) { _SetPrivateStream("HWReason", stream); }
  pdf_stream* GetSealMaskStream() const { return _GetPrivateStream("SealMask"); }
  pdf_stream* GetReasonStream() const { return _GetPrivateStream("HWReason"); }
  // The handwritten reason as a 32-bit ARGB picture with its soft mask in
  // the alpha; a null image when there is none or it does not decode.
  QImage LoadReasonPic() const;

  // ---- signing parameters
  SG_SIGNPARAM* GetSignParam();
  void SetACP(int acp) { GetSignParam()->nACP = acp; }
  void SetCertify(int certify) { GetSignParam()->bCertify = certify; }
  CRF_Seal* GetSignerSeal() const { return m_pSignParam ? m_pSignParam->pSigner : nullptr; }
  void EndSigning();

  // ---- verification state
  int IsChecked() const { return m_bChecked; }
  void SetChecked(int checked) { m_bChecked = checked; }
  // Back to unchecked (the last result stays); the field hears of it.
  void ResetChecked();
  // Takes V out of the field, the catalog's Perms DocMDP when it is this
  // value (Perms too when left empty), and the value out of the document.
  // The object is empty afterwards; its field deletes it.
  void RemoveValue();

  // ---- the last verification's result (the signature module verifies);
  // owned: a new one deletes the old.
  RF_SignatureCheckResult* GetLastCheckedResult() const { return m_pLastCheckedResult; }
  void SetLastCheckedResult(RF_SignatureCheckResult* result);
  CSG_SignatureValueField* GetValueField() const { return m_pField; }

  // ---- certification and field locks
  void SetDocMDP(int p);
  // The FieldMDP parameters' Fields array (Include and Exclude) goes to
  // `fields` for the caller to fill.
  void SetFieldMDP(SG_FieldCollectionType type, pdf_array** fields);
  void SetFieldMDP(int p);
  int IsCertifiable() const;
  // The smallest DocMDP P (2 when a reference lacks it); 3 without one.
  unsigned short GetAccessACP() const;

 private:
  void _SetInfo(const char* key, const wchar_t* text);
  int _GetInfo(const char* key, vx_wstring& out) const;
  pdf_dictionary* _Private(bool make);
  void _RemovePrivate(const char* key);
  void _SetPrivateText(const char* key, const wchar_t* text);
  vx_wstring _GetPrivateText(const char* key) const;
  int _GetPrivateOptional(const char* key, vx_wstring& out) const;
  void _SetPrivateStream(const char* key, pdf_stream* stream);
  pdf_stream* _GetPrivateStream(const char* key) const;
  pdf_array* _References();

  CSG_SignatureValueField* m_pField;
  pdf_dictionary* m_pDictionary = nullptr;
  int m_bChecked = 0;
  SG_SIGNPARAM* m_pSignParam = nullptr;
  RF_SignatureCheckResult* m_pLastCheckedResult = nullptr;
};

#endif  // RF_SIGNATURE_VALUE_H

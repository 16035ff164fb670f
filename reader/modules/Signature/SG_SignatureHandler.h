// Signature handlers by SubFilter: the detached PKCS#7 handler that checks
// the signed bytes, the signer and the time stamp, the SHA-1 handler that
// recognises its format only, and the seal-mask check.
#ifndef SG_SIGNATUREHANDLER_H
#define SG_SIGNATUREHANDLER_H

#include <map>
#include <string>
#include <vector>

#include "vx/vx_array.h"
#include "vx/vx_string.h"

class CRF_Reader;
class CSG_SignatureField;
class CSG_SignatureV;
class CSG_VerifyResult;
class pdf_dictionary;
class pdf_stream;
class vx_dib;
class vxi_stream_reader;

// The signed bytes: ranges of a file, read in chunks as they are digested.
struct SG_SignedRanges {
  vxi_stream_reader* file = nullptr;
  std::vector<int> offsets;
  std::vector<int> lengths;
};

class CSG_SignatureHandler {
 public:
  virtual ~CSG_SignatureHandler() {}
  virtual int CanHandle(const pdf_dictionary* value) const;
  virtual vx_string GetName() const { return "Default"; }
  virtual int QueryFormat(const char*) { return 0; }
  // Makes the result (stored at `result`, which must not be null) and
  // returns the signature status: 0 valid, 1 not.
  virtual int Verify(CSG_SignatureField* field, CSG_SignatureV* value,
                     const unsigned char* contents, unsigned int contentsLength,
                     const SG_SignedRanges& ranges, int onlineCheck, CSG_VerifyResult** result);
  int CanClearSignature(CRF_Reader* reader, const CSG_VerifyResult* result) const;

 protected:
  int QueryOwnFormat(const char* subFilter) const;
  // The result with the value's recorded identity filled.
  CSG_VerifyResult* NewResult(CSG_SignatureV* value, CSG_VerifyResult** result);
};

class CSG_AdobePPKLiteHandler : public CSG_SignatureHandler {
 public:
  vx_string GetName() const override { return "adbe.pkcs7.detached"; }
  int QueryFormat(const char* subFilter) override { return QueryOwnFormat(subFilter); }
  int Verify(CSG_SignatureField* field, CSG_SignatureV* value, const unsigned char* contents,
             unsigned int contentsLength, const SG_SignedRanges& ranges, int onlineCheck,
             CSG_VerifyResult** result) override;
};

class CSG_SHA1Handler : public CSG_SignatureHandler {
 public:
  vx_string GetName() const override { return "adbe.pkcs7.sha1"; }
  int QueryFormat(const char* subFilter) override { return QueryOwnFormat(subFilter); }
  int Verify(CSG_SignatureField* field, CSG_SignatureV* value, const unsigned char* contents,
             unsigned int contentsLength, const SG_SignedRanges& ranges, int onlineCheck,
             CSG_VerifyResult** result) override;
};

class CSG_SignatureHandlersMgr {
 public:
  CSG_SignatureHandlersMgr() {}
  ~CSG_SignatureHandlersMgr();
  CSG_SignatureHandlersMgr(const CSG_SignatureHandlersMgr&) = delete;
  CSG_SignatureHandlersMgr& operator=(const CSG_SignatureHandlersMgr&) = delete;

  void InitDefaultHandler();
  CSG_SignatureHandler* RegisterHandler(const char* name, CSG_SignatureHandler* handler);
  void AddHandler(CSG_SignatureHandler* handler) { m_aHandlers.push_back(handler); }
  CSG_SignatureHandler* FindHandler(const pdf_dictionary* value) const;
  CSG_SignatureHandler* QueryHandler(const char* subFilter) const;

 private:
  std::map<std::string, CSG_SignatureHandler*> m_Handlers;
  std::vector<CSG_SignatureHandler*> m_aHandlers;
  CSG_SignatureHandler* m_pDefault = nullptr;
};

// The module's handler manager, made on first use.
CSG_SignatureHandlersMgr* SG_GetHandlersMgr();

// 2 when the appearance's one seal picture equals the mask, else 3.
int RF_VerifySealMask(CSG_SignatureField* field, CSG_SignatureV* value, vx_dib* sealMask);
// 1 when the signature has no visible widget.
int RF_IsInvisibleSignatureField(CSG_SignatureField* field);
void RF_EnumAllImagesInXObject(pdf_stream* form, vx_array_tmpl<pdf_stream*>& images);

#endif  // SG_SIGNATUREHANDLER_H

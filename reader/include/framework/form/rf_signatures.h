// What the form layer asks of a document's signatures: the signed
// signature fields, the fields each one locks and whether it verified
// valid. The signature module installs the provider; without it no field
// is locked by a signature and no review value stands in for a field's own.
#ifndef RF_SIGNATURES_H
#define RF_SIGNATURES_H

#include "vx/vx_string.h"

class CRF_Document;
class pdf_form_field;

class IRF_SignatureCollection {
 public:
  virtual ~IRF_SignatureCollection() {}
  virtual int CountSignedSignatures() = 0;
  virtual pdf_form_field* GetSignedSignatureField(int index) = 0;
  // Whether the signed signature at the index locks the field of that name.
  virtual bool IsFieldLocked(int index, const vx_wstring& fullName) = 0;
  // Whether the signature at the index verified valid: the signed bytes are
  // unchanged and the signer's certificate is trusted.
  virtual bool IsSignatureValid(int index) = 0;
};

// The document's collection (owned by the provider), or null.
typedef IRF_SignatureCollection* (*RF_SignatureCollectionProvider)(CRF_Document* document);
void RF_SetSignatureCollectionProvider(RF_SignatureCollectionProvider provider);
IRF_SignatureCollection* RF_GetSignatureCollection(CRF_Document* document);

#endif  // RF_SIGNATURES_H

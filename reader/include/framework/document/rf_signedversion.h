// A signed revision as the document model sees it. The revisions of a file
// are found and parsed by the signature module, which stands above the
// document model: the module's revision record implements IRF_SignedVersion
// and the module installs a provider through which a document opened on
// one revision finds that record again.
#ifndef RF_SIGNEDVERSION_H
#define RF_SIGNEDVERSION_H

#include <stdint.h>

class CRF_Document;

class IRF_SignedVersion {
 public:
  virtual ~IRF_SignedVersion() {}
  // The revision's end: the bytes of the file it is made of.
  virtual uint32_t GetRevisionLength() const = 0;
  // The signature field that closed the revision and its value; 0 when
  // unknown.
  virtual uint32_t GetSignatureFieldObjNum() const = 0;
  virtual uint32_t GetSignatureValueObjNum() const = 0;
};

class IRF_SignedVersionProvider {
 public:
  virtual ~IRF_SignedVersionProvider() {}
  // The signed revision of `document` closed by that signature field and
  // value; null when the document has none such (or no longer).
  virtual IRF_SignedVersion* FindSignedVersion(CRF_Document* document, uint32_t fieldObjNum,
                                               uint32_t valueObjNum) = 0;
};

// One provider for the process; null until the signature module installs
// one, and then documents answer no signed revision.
void RF_SetSignedVersionProvider(IRF_SignedVersionProvider* provider);
IRF_SignedVersionProvider* RF_GetSignedVersionProvider();

#endif  // RF_SIGNEDVERSION_H

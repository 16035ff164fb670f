// The detached CMS signed data that goes into a signature's Contents:
// SHA-256 over the signed byte ranges, the signer's certificate and chain,
// and an optional RFC 3161 time-stamp token as an unsigned attribute.
#ifndef RF_SIGNED_DATA_H
#define RF_SIGNED_DATA_H

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QByteArray>

#include <functional>

#include "framework/security/rf_openssl.h"

// Has a key that cannot leave its device (a PKCS#11 token with
// CKM_RSA_PKCS) sign a DER DigestInfo with PKCS#1 v1.5 padding; false when
// the device refuses.
using RF_RawSigner =
    std::function<bool(const unsigned char* digestInfo, unsigned length, QByteArray* signature)>;

// Who signs: the certificate, its further chain (may be null) and either
// a software key or, for an RSA key held elsewhere, a raw signer.
struct RF_SignedDataSigner {
  X509* cert = nullptr;
  STACK_OF(X509) * chain = nullptr;
  EVP_PKEY* key = nullptr;
  RF_RawSigner raw;
};

// The DigestInfo (SHA-256, parameters NULL) over a 32-byte digest: 51 bytes.
QByteArray RF_Sha256DigestInfo(const unsigned char digest[32]);

// Signs the ranges, taken in order as one message. With a time-stamp
// authority (non-empty url) the signature value is stamped; a stamp that
// cannot be had leaves the signature without one. On success gives 1 and a
// buffer from VX_AllocMemory (the caller frees it with VX_FreeMemory) of
// upper-case hexadecimal digits, no terminator, `outputLength` of them; on
// failure gives 0 and leaves both outputs untouched.
int RF_SignedData(const unsigned char** ranges, const unsigned* lengths, unsigned count,
                  const RF_SignedDataSigner& signer, const RF_TimeStampServer& tsa,
                  unsigned char*& output, unsigned& outputLength);
// The same over the SHA-256 digest of the message, for a caller that reads
// a large message in chunks.
int RF_SignedDataOverDigest(const unsigned char digest[32], const RF_SignedDataSigner& signer,
                            const RF_TimeStampServer& tsa, unsigned char*& output,
                            unsigned& outputLength);

#endif  // RF_SIGNED_DATA_H

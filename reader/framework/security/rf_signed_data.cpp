/*
 * Builds a detached PKCS#7 signed-data structure with one signer over a SHA-256 digest and returns
 * its DER encoding as uppercase hex text. RF_SignedData hashes the byte ranges and passes the
 * digest to RF_SignedDataOverDigest, where the signature comes either from the signer's raw
 * callback or from a private key through OpenSSL. The order of steps matters: the signed
 * attributes must be complete before the signature is made, and the optional time stamp, which
 * covers the signature value, is added after it.
 */
#include "framework/security/rf_signed_data.h"

#include <openssl/pkcs7.h>
#include <openssl/rsa.h>
#include <openssl/ts.h>

#include <QtDebug>

#include <memory>

#include "vx/vx_memory.h"

namespace {

struct Pkcs7Free {
  void operator()(PKCS7* p) const { PKCS7_free(p); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, Pkcs7Free>;

// DER prefix of a DigestInfo with AlgorithmIdentifier sha256 and NULL
// parameters, up to the OCTET STRING header of the 32-byte digest.
const unsigned char kSha256DigestInfoPrefix[] = {0x30, 0x31, 0x30, 0x0D, 0x06, 0x09, 0x60,
                                                 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02,
                                                 0x01, 0x05, 0x00, 0x04, 0x20};

// The ranges are hashed as one continuous stream, so where the boundaries between them fall does
// not change the result. A null range is accepted when its length is zero, and a count of zero
// gives the digest of empty input.
bool DigestRanges(const unsigned char** ranges, const unsigned* lengths, unsigned count,
                  unsigned char digest[32]) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  for (unsigned i = 0; ok && i < count; ++i) {
    if (!ranges[i] && lengths[i])
      ok = false;
    else if (lengths[i])
      ok = EVP_DigestUpdate(ctx, ranges[i], lengths[i]) == 1;
  }
  unsigned size = 0;
  ok = ok && EVP_DigestFinal_ex(ctx, digest, &size) == 1 && size == 32;
  // Reached on failure too; EVP_MD_CTX_free accepts the null left by a failed allocation.
  EVP_MD_CTX_free(ctx);
  return ok;
}

// Content type, signing time and message digest, in that order.
bool AddSignedAttributes(PKCS7_SIGNER_INFO* si, const unsigned char digest[32]) {
  if (PKCS7_add_signed_attribute(si, NID_pkcs9_contentType, V_ASN1_OBJECT,
                                 OBJ_nid2obj(NID_pkcs7_data)) != 1)
    return false;
  // A null time makes OpenSSL put in the current time.
  if (PKCS7_add0_attrib_signing_time(si, nullptr) != 1) return false;
  // The signature covers the attributes and not the document, so this attribute is what ties the
  // signature to the document's digest.
  return PKCS7_add1_attrib_digest(si, digest, 32) == 1;
}

bool AddCertsAndDetach(PKCS7* p7, const RF_SignedDataSigner& signer) {
  // The structure takes its own reference to each certificate, so the caller still owns the
  // certificate and the chain. The chain may be null.
  if (PKCS7_add_certificate(p7, signer.cert) != 1) return false;
  for (int i = 0; signer.chain && i < sk_X509_num(signer.chain); ++i)
    if (PKCS7_add_certificate(p7, sk_X509_value(signer.chain, i)) != 1) return false;
  // The empty content first: detaching then drops its octet string, so the
  // structure carries no content at all.
  return PKCS7_content_new(p7, NID_pkcs7_data) == 1 &&
         PKCS7_ctrl(p7, PKCS7_OP_SET_DETACHED_SIGNATURE, 1, nullptr) == 1;
}

// A signer info for a key held elsewhere: the signature is made by
// `raw` over the DigestInfo of the signed attributes.
PKCS7_SIGNER_INFO* SignWithRawSigner(PKCS7* p7, const RF_SignedDataSigner& signer,
                                     const unsigned char digest[32]) {
  // The raw signer receives a DigestInfo, the input of an RSA PKCS#1 v1.5 signature, so other key
  // types are refused. The key is borrowed from the certificate and must not be freed.
  EVP_PKEY* pub = X509_get0_pubkey(signer.cert);
  if (!pub || EVP_PKEY_get_base_id(pub) != EVP_PKEY_RSA) return nullptr;
  PKCS7_SIGNER_INFO* si = PKCS7_SIGNER_INFO_new();
  if (!si) return nullptr;
  // With no private key object at hand, the signer fields are filled in one by one. Version 1 goes
  // with naming the signer by issuer and serial number.
  bool ok = ASN1_INTEGER_set(si->version, 1) == 1 &&
            X509_NAME_set(&si->issuer_and_serial->issuer, X509_get_issuer_name(signer.cert)) == 1;
  if (ok) {
    // A new signer info already holds an empty serial, which would leak if it were simply
    // overwritten.
    ASN1_INTEGER_free(si->issuer_and_serial->serial);
    si->issuer_and_serial->serial = ASN1_INTEGER_dup(X509_get0_serialNumber(signer.cert));
    ok = si->issuer_and_serial->serial &&
         X509_ALGOR_set0(si->digest_alg, OBJ_nid2obj(NID_sha256), V_ASN1_NULL, nullptr) == 1 &&
         X509_ALGOR_set0(si->digest_enc_alg, OBJ_nid2obj(NID_rsaEncryption), V_ASN1_NULL,
                         nullptr) == 1;
  }
  // Adding the signer also lists its digest algorithm in the structure, so digest_alg has to be
  // set by now. Until this succeeds `si` belongs to this function and is freed here; the later
  // returns leave it to the owner of `p7`.
  if (!ok || PKCS7_add_signer(p7, si) != 1) {
    PKCS7_SIGNER_INFO_free(si);
    return nullptr;
  }
  // From here `p7` owns `si`.
  if (!AddSignedAttributes(si, digest)) return nullptr;
  unsigned char* attrs = nullptr;
  // PKCS7_ATTR_SIGN encodes the attributes as a plain SET, the form the signature must cover;
  // inside the structure they carry a context tag instead, and a hash over those bytes would not
  // verify.
  int attrsLength = ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(si->auth_attr), &attrs,
                                  ASN1_ITEM_rptr(PKCS7_ATTR_SIGN));
  if (attrsLength <= 0) return nullptr;
  unsigned char attrsDigest[32];
  unsigned size = 0;
  ok = EVP_Digest(attrs, attrsLength, attrsDigest, &size, EVP_sha256(), nullptr) == 1;
  OPENSSL_free(attrs);
  if (!ok) return nullptr;
  QByteArray info = RF_Sha256DigestInfo(attrsDigest);
  QByteArray signature;
  if (!signer.raw(reinterpret_cast<const unsigned char*>(info.constData()),
                  static_cast<unsigned>(info.size()), &signature) ||
      signature.isEmpty())
    return nullptr;
  if (ASN1_STRING_set(si->enc_digest, signature.constData(), signature.size()) != 1) return nullptr;
  return si;
}

PKCS7_SIGNER_INFO* SignWithKey(PKCS7* p7, const RF_SignedDataSigner& signer,
                               const unsigned char digest[32]) {
  // A key that does not belong to the certificate would give a signature the certificate cannot
  // verify.
  if (X509_check_private_key(signer.cert, signer.key) != 1) return nullptr;
  // This just prepares the signer; the signature itself is made by PKCS7_SIGNER_INFO_sign in
  // RF_SignedDataOverDigest, once the attributes are in.
  PKCS7_SIGNER_INFO* si = PKCS7_add_signature(p7, signer.cert, signer.key, EVP_sha256());
  if (!si || !AddSignedAttributes(si, digest)) return nullptr;
  return si;
}

// Adds the authority's token over the signature value; any failure leaves
// the signature without a stamp.
void AddTimeStamp(PKCS7_SIGNER_INFO* si, const RF_TimeStampServer& tsa) {
  const ASN1_OCTET_STRING* value = si->enc_digest;
  TS_REQ* request = RF_time_stamp_create_req(EVP_sha256(), ASN1_STRING_get0_data(value),
                                             ASN1_STRING_length(value));
  if (!request) return;
  TS_RESP* response =
      RF_time_stamp_get_response(tsa.url, tsa.user, tsa.password, request, tsa.allowPlainLogin);
  // The token is borrowed from the response, so it is encoded before the response is freed and is
  // not freed itself.
  PKCS7* token = response ? TS_RESP_get_token(response) : nullptr;
  unsigned char* der = nullptr;
  int length = token ? i2d_PKCS7(token, &der) : 0;
  if (length > 0) {
    // The DER of the token is already a complete SEQUENCE, so it is stored as such and not wrapped
    // in another string type.
    ASN1_STRING* sequence = ASN1_STRING_type_new(V_ASN1_SEQUENCE);
    if (sequence && ASN1_STRING_set(sequence, der, length) == 1 &&
        PKCS7_add_attribute(si, NID_id_smime_aa_timeStampToken, V_ASN1_SEQUENCE, sequence) == 1)
      sequence = nullptr;  // owned by the attribute now
    else
      qWarning() << "signed data: the time-stamp token could not be attached";
    ASN1_STRING_free(sequence);
  } else {
    qWarning() << "signed data: no time stamp from the authority";
  }
  OPENSSL_free(der);
  TS_RESP_free(response);
  TS_REQ_free(request);
}

}  // namespace

QByteArray RF_Sha256DigestInfo(const unsigned char digest[32]) {
  QByteArray info(reinterpret_cast<const char*>(kSha256DigestInfoPrefix),
                  sizeof kSha256DigestInfoPrefix);
  info.append(reinterpret_cast<const char*>(digest), 32);
  return info;
}

// Returns 1 on success and 0 on failure, leaving both outputs untouched on failure.
int RF_SignedData(const unsigned char** ranges, const unsigned* lengths, unsigned count,
                  const RF_SignedDataSigner& signer, const RF_TimeStampServer& tsa,
                  unsigned char*& output, unsigned& outputLength) {
  if (!signer.cert || (!signer.key && !signer.raw) || (count && (!ranges || !lengths))) return 0;
  unsigned char digest[32];
  if (!DigestRanges(ranges, lengths, count, digest)) return 0;
  return RF_SignedDataOverDigest(digest, signer, tsa, output, outputLength);
}

// When both a raw signer and a key are given, the raw signer is used. On success the caller takes
// over a VX_AllocMemory buffer of outputLength characters, with no terminating zero.
int RF_SignedDataOverDigest(const unsigned char digest[32], const RF_SignedDataSigner& signer,
                            const RF_TimeStampServer& tsa, unsigned char*& output,
                            unsigned& outputLength) {
  if (!digest || !signer.cert || (!signer.key && !signer.raw)) return 0;
  Pkcs7Ptr p7(PKCS7_new());
  if (!p7 || PKCS7_set_type(p7.get(), NID_pkcs7_signed) != 1) return 0;
  PKCS7_SIGNER_INFO* si = signer.raw ? SignWithRawSigner(p7.get(), signer, digest)
                                     : SignWithKey(p7.get(), signer, digest);
  if (!si || !AddCertsAndDetach(p7.get(), signer)) return 0;
  // The raw path has already stored its signature; signing here would need a private key.
  if (!signer.raw && PKCS7_SIGNER_INFO_sign(si) != 1) return 0;
  if (!tsa.url.isEmpty()) AddTimeStamp(si, tsa);
  unsigned char* der = nullptr;
  int length = i2d_PKCS7(p7.get(), &der);
  // The limit keeps the doubled length within a signed int: 0x3FFFFFFF bytes become 0x7FFFFFFE hex
  // digits.
  if (length <= 0 || length > 0x7FFFFFFF / 2) {
    OPENSSL_free(der);
    return 0;
  }
  unsigned char* hex = static_cast<unsigned char*>(VX_AllocMemory(2u * length));
  if (!hex) {
    OPENSSL_free(der);
    return 0;
  }
  static const char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < length; ++i) {
    // High half first: the byte 0x2F becomes "2" and then "F".
    hex[2 * i] = kDigits[der[i] >> 4];
    hex[2 * i + 1] = kDigits[der[i] & 15];
  }
  OPENSSL_free(der);
  output = hex;
  outputLength = 2u * length;
  return 1;
}

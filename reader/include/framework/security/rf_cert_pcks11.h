// X.509 certificates in the core library's types, and certificate stores
// with chain verification that folds in the revocation checks.
#ifndef RF_CERT_PCKS11_H
#define RF_CERT_PCKS11_H

#include <openssl/x509.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string>
#include <vector>

#include "framework/security/rf_seal_host.h"
#include "pdf/pdf_datetime.h"
#include "vx/vx_buffer.h"
#include "vx/vx_string.h"

class vx_dib;
class vx_dib_source;

// The text of an ASN.1 string as wide text; empty for null or a failed
// conversion.
vx_wstring ASN1_STRING_to_VXWS(const ASN1_STRING* text);
// A UTCTime or GeneralizedTime as a UTC date (zone 0), offsets applied.
// Anything malformed gives 1970-01-01 00:00:00 with `error` = 1.
pdf_datetime ASN1_TIME_get(const ASN1_TIME* time, int* error);
// Bytes as "%02x" pairs separated by one space.
vx_string RF_CertHexStringFromString(const vx_string& bytes);
vx_string RF_CertHexStringFromData(const vx_binary_buf& buffer);

class CRF_Cert {
 public:
  CRF_Cert() : m_bOwns(0), m_pX509(nullptr) {}
  // Looks at `x` without owning it.
  explicit CRF_Cert(X509* x) : m_bOwns(0), m_pX509(x) {}
  ~CRF_Cert();

  static CRF_Cert* CreateFromDER(const vx_wstring& path);
  static CRF_Cert* CreateFromPEM(const vx_wstring& path);
  static CRF_Cert* CreateFromDER(const uint8_t* bytes, int length);
  static CRF_Cert* CreateFromPEM(const uint8_t* bytes, int length);
  static CRF_Cert* CreateWith(X509* x, int own);

  // 1 on success; the object then owns the certificate (any certificate it
  // held before is released).
  int LoadDER(const vx_wstring& path);
  int LoadPEM(const vx_wstring& path);
  int LoadDER(const uint8_t* bytes, int length);
  int LoadPEM(const uint8_t* bytes, int length);
  int SaveDER(const vx_wstring& path) const;
  int SavePEM(const vx_wstring& path) const;

  X509* GetX509() const { return m_pX509; }
  // Hands the certificate to the caller.
  X509* Detach();

  int GetVersion() const;
  vx_string GetSerialNumber() const;
  pdf_datetime GetValidityNotBefore() const;
  pdf_datetime GetValidityNotAfter() const;
  unsigned int GetKeyUsage() const;
  vx_wstring GetKeyUsageString() const;
  vx_wstring GetExtendKeyUsageString() const;
  vx_wstring GetAuthorityInfo() const;
  vx_wstring GetCRLDistributionPoints() const;
  vx_string GetKeyID() const;
  vx_string GetAuthorityKeyID() const;

  vx_wstring GetSubjectCommonName() const { return NameEntry(0, NID_commonName); }
  vx_wstring GetSubjectEmail() const { return NameEntry(0, NID_pkcs9_emailAddress); }
  vx_wstring GetSubjectOrganizationName() const { return NameEntry(0, NID_organizationName); }
  vx_wstring GetSubjectOrganizationUnitName() const {
    return NameEntry(0, NID_organizationalUnitName);
  }
  vx_wstring GetSubjectCountryName() const { return NameEntry(0, NID_countryName); }
  vx_wstring GetSubjectStateOrProvinceName() const { return NameEntry(0, NID_stateOrProvinceName); }
  vx_wstring GetSubjectLocalityName() const { return NameEntry(0, NID_localityName); }
  vx_wstring GetIssuerCommonName() const { return NameEntry(1, NID_commonName); }
  vx_wstring GetIssuerEmail() const { return NameEntry(1, NID_pkcs9_emailAddress); }
  vx_wstring GetIssuerOrganizationName() const { return NameEntry(1, NID_organizationName); }
  vx_wstring GetIssuerOrganizationUnitName() const {
    return NameEntry(1, NID_organizationalUnitName);
  }
  vx_wstring GetIssuerCountryName() const { return NameEntry(1, NID_countryName); }
  vx_wstring GetIssuerStateOrProvinceName() const { return NameEntry(1, NID_stateOrProvinceName); }
  vx_wstring GetIssuerLocalityName() const { return NameEntry(1, NID_localityName); }
  vx_wstring GetSubject() const;
  vx_wstring GetIssuer() const;
  vx_wstring GetPolicies() const { return vx_wstring(); }
  vx_wstring GetBasicConstraints() const { return vx_wstring(); }

  void GetPublicKey(vx_binary_buf& buffer) const;
  vx_wstring GetSignatureAlgorithm() const;
  int GetSignature(vx_binary_buf& buffer) const;
  int GetCertData(vx_binary_buf& buffer) const;
  bool GetFingerPrint_SHA1(vx_binary_buf& buffer) const;

  vx_wstring GetSealMIME() const;
  vx_wstring GetUserID() const;
  vx_wstring GetUserIDCardType() const;
  vx_wstring GetUserIDCard() const;
  vx_wstring GetUserMobile() const;
  // The seal picture of the private extension; null when absent.
  QImage LoadSealPic() const;
  // The seal picture as a 32-bit bitmap with opaque white made
  // transparent; the caller deletes it. `dpiX`/`dpiY` get its resolution
  // (300 when the picture records none).
  vx_dib_source* LoadSealPic(float& dpiX, float& dpiY) const;
  vx_dib* LoadSealMask() const;

 private:
  CRF_Cert(const CRF_Cert&) = delete;
  CRF_Cert& operator=(const CRF_Cert&) = delete;
  void Adopt(X509* x);
  vx_wstring NameEntry(int issuer, int nid) const;
  vx_wstring PrintExtension(int nid) const;
  vx_string PrivateExtension(const char* oid, const char* name) const;

  int m_bOwns;
  X509* m_pX509;
};

// Certificate status codes of chain verification.
enum {
  RF_CERT_VALID = 0,
  RF_CERT_INVALID = -1,
  RF_CERT_IDENTITY_UNKNOWN = -2,
  RF_CERT_REVOKED = -3,
  RF_CERT_REVOCATION_UNKNOWN = -4,
  RF_CERT_NOT_TIME_VALID = -5,
};

// What a chain is verified for, and what the verification found.
enum {
  RF_CERT_PURPOSE_ANY = 0,
  RF_CERT_PURPOSE_DOCUMENT_SIGNING = 1,
  RF_CERT_PURPOSE_TIME_STAMPING = 2
};
// Revocation data a file carries for its signatures (the signer's
// revocation-information archival attribute, the CRLs of the signature's
// SignedData and of its time-stamp token, the document's /DSS): DER CRLs
// and OCSP responses. They join the store's and the network's data under
// the same rules (RF_StatusCovers).
struct RF_CarriedRevocation {
  std::vector<std::string> crls;
  std::vector<std::string> ocsps;
};
struct RF_CertCheck {
  // RF_CERT_PURPOSE_DOCUMENT_SIGNING: the certificate must allow signing
  // documents (key usage, when present, digitalSignature or
  // nonRepudiation; an extended key usage, when present, e-mail
  // protection, document signing or any purpose), and every key and
  // certificate signature of the chain must be as strong as OpenSSL's
  // security level 2 asks (RSA and DSA keys of 2048 bits or more, curves of
  // 224 bits or more, no SHA-1 or MD5 certificate signatures).
  // RF_CERT_PURPOSE_TIME_STAMPING: OpenSSL's time-stamp-signing purpose,
  // at the same security level.
  int purpose = RF_CERT_PURPOSE_ANY;
  // The file's own revocation data, or null.
  const RF_CarriedRevocation* carried = nullptr;
  // The certificate is itself trusted: its own purpose, key and validity
  // are judged, and its revocation where its issuer's data is known.
  int anchor = 0;
  // Out: OpenSSL's verification error that decided the status
  // (X509_V_OK when none) and the depth in the chain where it was found.
  int error = 0;
  int errorDepth = -1;
};

class CRF_CertStore {
 public:
  CRF_CertStore() : m_pStore(nullptr) {}
  ~CRF_CertStore();

  int Create();
  void Empty();
  // Loads "<application folder>/certs/cacert.pem"; the number of objects
  // in the store afterwards, 0 when the file cannot be loaded.
  int LoadMySystem();
  // Loads a PEM bundle from a file; the same result.
  int LoadFile(const QString& path);
  // Every certificate and CRL of a PEM bundle; 1 when it was read.
  int AddLookup(const QByteArray& pem);
  // The certificates and CRLs a PEM bundle holds; 0 for anything else
  // (plain text, a DER certificate, a broken block).
  static int CountPEMItems(const QByteArray& pem);
  int LoadFromCertStore(CRF_CertStore* other);
  int GetCertCount() const;
  X509* GetCert(int index) const;
  X509* GetFirst() const;
  int Add(X509* x);
  X509* AddDER(const uint8_t* bytes, int length);
  X509* AddPEM(const uint8_t* bytes, int length);
  // The store's certificate equal to `x` (whole encoding), or null.
  X509* Find(X509* x) const;
  // For display: the first certificate whose subject CN is `name`.
  X509* FindIssuer(const vx_wstring& name) const;
  void Remove(X509* x);
  X509* StringToCert(const vx_wstring& text) const;
  X509_STORE* GetStore() const { return m_pStore; }

  static bool CertCanTrust(IRF_CertHost* reader, X509* x);
  static bool IsSystemCert(IRF_CertHost* reader, X509* x);
  static X509* CertClone(X509* x);
  static bool CertOverdue(X509* x);
  static vx_wstring CertToString(X509* x);
  static vx_wstring GetCertName(X509* x, int withEmail);
  static vx_wstring GetCertDN(X509* x);
  // Verifies the chain of `x` with OpenSSL (now, or at `time` when given),
  // certificate policies included, and the revocation status of each of
  // its certificates but the anchor. Every source the mode allows is read
  // before a certificate counts as good: every CRL of the store and of the
  // file (`check.carried`) that covers the judged time (RF_CRL_is_current)
  // together with one from each certificate's distribution points, always
  // asked (else, for a certificate they do not tell, every cached one of
  // the issuer's name and key), OpenSSL choosing among them by issuer, key
  // and scope and judging their signature and critical extensions; for
  // what they do not tell, the file's OCSP answers; and, only with
  // `onlineCheck`, the OCSP responder of every certificate that names one,
  // whatever the others said (offline, no responder is asked for any
  // certificate). A revocation from any verified source wins: a CRL of
  // the pool, current or not, an OCSP answer of the file or the responder
  // that shows a certificate revoked by its issuer (at or before `time`
  // when given, a CRL entry from the earlier of its revocation and
  // invalidity dates; a hold excepted) makes it revoked. A certificate
  // whose key cannot sign safely (RF_KeyCanSign), anywhere in the chain,
  // makes it invalid. Any revoked certificate gives RF_CERT_REVOKED; any
  // whose status no fresh source gives RF_CERT_REVOCATION_UNKNOWN, never
  // valid. One of the status codes above.
  static int VerifyCert(X509_STORE* store, X509* x, STACK_OF(X509) * chain,
                        const pdf_datetime* time, int onlineCheck);
  // The same for the purpose and trust that `check` names, which also
  // receives what OpenSSL found.
  static int VerifyCert(X509_STORE* store, X509* x, STACK_OF(X509) * chain,
                        const pdf_datetime* time, int onlineCheck, RF_CertCheck& check);
  // A store of the trust anchors of `store` (no CRLs) set up with the rules
  // of one verdict for `purpose`: certificate policies processed, and the
  // security level of signers. Every chain a verdict checks (the signer's,
  // the time-stamp authority's, an OCSP responder's) is verified through
  // such a store. The caller frees it; null without `store`.
  static X509_STORE* NewVerdictStore(X509_STORE* store, int purpose);
  // The status code of an OpenSSL verification error.
  static int CertStatusFromVerifyError(int error);
  static bool CertStatusCanSign(int status);
  static QString CertStatusGetString(int status);

 private:
  CRF_CertStore(const CRF_CertStore&) = delete;
  CRF_CertStore& operator=(const CRF_CertStore&) = delete;
  X509_STORE* m_pStore;
};

#endif  // RF_CERT_PCKS11_H

// Revocation checks (CRL and OCSP) of a verified chain, and the RFC 3161
// time-stamp client. Every exchange is plain HTTP (the time stamp may use
// verified TLS), bounded in size and time.
#ifndef RF_OPENSSL_H
#define RF_OPENSSL_H

#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509.h>

#include <QString>

#include <string>
#include <vector>

#include "pdf/pdf_datetime.h"

// Limits of one exchange.
struct RF_ExchangeLimits {
  int timeoutSeconds = 10;
  size_t maxCRL = 16u << 20;
  size_t maxOCSP = 1u << 20;
  size_t maxTimeStamp = 1u << 20;
};
void RF_SetExchangeLimits(const RF_ExchangeLimits& limits);
RF_ExchangeLimits RF_GetExchangeLimits();

// Folder of downloaded CRLs: the one set (a tool's own), else
// "<per-user data folder>/crls"; empty, none is kept. It holds a file per
// issuer, key and scope, named by a digest of them.
void RF_SetCRLCacheDir(const QString& folder);
QString RF_CRL_cache_dir();

// How old a status may be and still tell what holds at the judged time:
// the setting "app.signature.revocation.maxage" of config.xml, in seconds
// (60 to 31622400), 7 days (604800) by default. RF_SetRevocationMaxAge
// overrides the setting (a tool's own; 0 goes back to it).
long RF_RevocationMaxAge();
void RF_SetRevocationMaxAge(long seconds);

// The one freshness rule for every revocation status, whatever its source
// (trust bundle, CRL cache, distribution point, responder, the file's
// archival attribute, a SignedData's own CRLs or /DSS): true when a status issued at thisUpdate,
// with nextUpdate when it has one, tells that a certificate was not
// revoked at `time` (now without one). Never when thisUpdate is missing,
// malformed or later than now, nor when nextUpdate is earlier than
// thisUpdate. With nextUpdate: `time` not past it (the window holds the
// time, or the status was issued after it: a revocation is never lifted
// but for a hold, which never counts). Without: issued at or after `time`
// less the maximum age. An OCSP answer must be that young in either case,
// as OCSP_check_validity with the maximum age asks of it. Five minutes of
// clock skew. A revocation a verified source states stands whatever its
// age: the rule is for "good" alone.
bool RF_StatusCovers(const ASN1_TIME* thisUpdate, const ASN1_TIME* nextUpdate,
                     const pdf_datetime* time, bool ocsp);

// A CRL that can prove a certificate good at `time` (now without one): its
// lastUpdate and nextUpdate pass RF_StatusCovers. Its signature and scope
// are for the chain verification to judge.
bool RF_CRL_is_current(const X509_CRL* crl, const pdf_datetime* time);
// True when a CRL entry counts at `time` (always without one): `time` at or
// after the earlier of its revocationDate and its invalidityDate, when it
// has one (the key was suspected compromised from then).
bool RF_CRL_entry_revoked_at(const X509_REVOKED* entry, const pdf_datetime* time);
// False for a key that cannot sign anything safely whatever its size: an
// RSA key whose public exponent is below 3 or even (with e = 1 anyone can
// "sign" by writing the padded digest itself).
bool RF_KeyCanSign(const EVP_PKEY* key);
// A current CRL of `issuer` from the distribution points of `subject`,
// kept in the CRL cache; null when no point answers with one.
X509_CRL* RF_CRL_download(X509* subject, X509* issuer, const pdf_datetime* time);
// Every cached CRL under the name of `issuer` that its key verifies and
// that is current (RF_CRL_is_current), of any scope, for the verification
// to choose from; an empty stack when there is none, null when it cannot
// be made. The caller frees the stack and its CRLs.
STACK_OF(X509_CRL) * RF_CRL_cached(X509* issuer, const pdf_datetime* time);
// `subject` against a CRL of `issuer`, from the store of `context` or
// downloaded from the subject's distribution points: 0 good (or revoked
// only after `time`), -4 revoked, -2 no usable CRL. A CRL that is not
// current at `time` (RF_CRL_is_current) is not usable: it proves nothing.
int RF_CRL_pair_status(X509_STORE_CTX* context, X509* subject, X509* issuer,
                       const pdf_datetime* time);
// Over every pair of the chain that `context` verified: -4 when a
// certificate is revoked, else -2 when a pair has no usable CRL, else 0.
int RF_CRL_status_verify(X509_STORE_CTX* context, const pdf_datetime* time);
// OCSP for `subject` issued by `issuer`, the response verified against the
// store and chain of `context`: 0 good (fresh by OCSP_check_validity with
// the maximum age and covering `time` by RF_StatusCovers; or revoked only
// after `time`), -4 revoked (not on hold), -3 no usable answer.
int RF_OCSP_cert_status(X509_STORE_CTX* context, X509* subject, X509* issuer,
                        const pdf_datetime* time);
// The same for the verified leaf.
int RF_OCSP_status_verify(X509_STORE_CTX* context, const pdf_datetime* time);

// True when the CRL, signed by `issuer`'s key under its name, lists
// `subject` as revoked at or before `time` (ever, without one); an entry
// on hold does not count. A revocation stands whatever newer list leaves
// it out.
bool RF_CRL_revokes(X509_CRL* crl, X509* subject, X509* issuer, const pdf_datetime* time);
// What DER OCSP responses carried in a file say of `subject` issued by
// `issuer`, each verified against `store` with `untrusted` helping to find
// the responder: -4 when one says revoked at or before `time` (ever,
// without one; not on hold), else 0 when one says good and covers `time`
// (now without one) by RF_StatusCovers, else -3.
int RF_OCSP_carried_status(const std::vector<std::string>& responses, X509* subject, X509* issuer,
                           STACK_OF(X509) * untrusted, X509_STORE* store, const pdf_datetime* time);

// True when `time` (or now) is later than nextUpdate.
bool TIME_STAMPED_CRL_expired(const ASN1_TIME* nextUpdate, const pdf_datetime* time);
// True when `time` (or now) is at or after the revocation time: a
// certificate revoked only after a signature was made still vouches for it.
bool TIME_STAMPED_OCSP_status_revoked(const ASN1_TIME* revoked, const pdf_datetime* time);

// Every signer of the signed data against `store`: its issuers are looked
// up among the data's certificates and the store, then the CRL check runs
// and, while it finds the signer good, the responder is asked too. The
// first non-zero result: -3 when no signer can be checked (no signers, a
// context that cannot be made, or `time` outside a signer's validity), else
// a result of the CRL check (-2, -4) or of the OCSP check (-3, -4); 0 when
// every signer is good.
int RF_CRL_OCSP_status_verify(PKCS7* signedData, X509_STORE* store, const pdf_datetime* time);

class CRF_Setting;

// The time-stamp authority the settings name: "app.signature.timestamp.url";
// with ".requirelogin" on, ".user" and the sealed ".password";
// ".allowplainlogin" (off by default) lets a login travel over plain http.
struct RF_TimeStampServer {
  QString url;
  QString user;
  QString password;
  int allowPlainLogin = 0;
};
RF_TimeStampServer RF_time_stamp_server(CRF_Setting* settings);

// A version-1 request over the digest of the data, with a 64-bit nonce and
// certReq set; null without data.
TS_REQ* RF_time_stamp_create_req(const EVP_MD* md, const unsigned char* data, int length);
// The authority's answer to `request`, only when granted with a token whose
// nonce and imprint match the request; null otherwise. Credentials go over
// plain http only with `allowPlainLogin`.
TS_RESP* RF_time_stamp_get_response(const QString& url, const QString& user,
                                    const QString& password, TS_REQ* request,
                                    int allowPlainLogin = 0);

#endif  // RF_OPENSSL_H

#include "framework/security/rf_openssl.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/http.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtDebug>

#include <memory>
#include <mutex>
#include <string>

#include "framework/base/rf_app_services.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_setting.h"
#include "framework/security/rf_cert_pcks11.h"

namespace {

std::mutex g_LimitsLock;
RF_ExchangeLimits g_Limits;
QString g_CacheDir;  // set by a tool; else the per-user folder
long g_MaxAge = 0;   // set by a tool; else the setting

struct BioFree {
  void operator()(BIO* b) const { BIO_free_all(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// Reads a response body into memory until its end; false past `cap` bytes
// or the deadline. The body may still be streaming on the connection.
bool ReadAll(BIO* bio, std::string& out, size_t cap, time_t deadline) {
  char block[4096];
  for (;;) {
    int n = BIO_read(bio, block, sizeof block);
    if (n > 0) {
      out.append(block, static_cast<size_t>(n));
      if (out.size() > cap) return false;
      continue;
    }
    if (!BIO_should_retry(bio)) break;
    if (BIO_wait(bio, deadline, 100) <= 0) return false;
  }
  return !out.empty();
}

// The parts of an http or https address.
struct UrlParts {
  std::string host, port, path;
  int tls = 0;
};

bool ParseUrl(const std::string& url, UrlParts& parts) {
  char *host = nullptr, *port = nullptr, *path = nullptr, *query = nullptr;
  int ssl = 0;
  if (!OSSL_HTTP_parse_url(url.c_str(), &ssl, nullptr, &host, &port, nullptr, &path, &query,
                           nullptr))
    return false;
  parts.host = host ? host : "";
  parts.port = port ? port : "";
  parts.path = path && *path ? path : "/";
  if (query && *query) parts.path += std::string("?") + query;
  parts.tls = ssl;
  OPENSSL_free(host);
  OPENSSL_free(port);
  OPENSSL_free(path);
  OPENSSL_free(query);
  return !parts.host.empty();
}

// Connects to the address within the time limit; a refused or unreachable
// server fails at once instead of being retried until the limit.
BIO* Connect(const UrlParts& url, int timeoutSeconds) {
  BIO* bio = BIO_new_connect(url.host.c_str());
  if (!bio) return nullptr;
  BIO_set_conn_port(bio, url.port.c_str());
  BIO_set_nbio(bio, 1);
  if (BIO_do_connect(bio) > 0) return bio;
  int fd = -1;
  if (!BIO_should_retry(bio) || BIO_get_fd(bio, &fd) < 0 || fd < 0) {
    BIO_free_all(bio);
    return nullptr;
  }
  time_t deadline = ::time(nullptr) + timeoutSeconds;
  for (;;) {
    int ready = BIO_wait(bio, deadline, 100);
    if (ready <= 0) break;
    int r = BIO_do_connect(bio);
    if (r > 0) return bio;
    if (!BIO_should_retry(bio)) break;
  }
  BIO_free_all(bio);
  return nullptr;
}

struct TlsSetup {
  SSL_CTX* ctx = nullptr;
  std::string host;
  BIO* top = nullptr;  // the TLS layer while it is on the connection
};

// Puts a verifying TLS layer over the connection and takes it off again.
BIO* TlsUpdate(BIO* bio, void* arg, int connect, int detail) {
  TlsSetup* setup = static_cast<TlsSetup*>(arg);
  if (connect && detail) {
    BIO* ssl_bio = BIO_new_ssl(setup->ctx, 1);
    SSL* ssl = nullptr;
    if (!ssl_bio || BIO_get_ssl(ssl_bio, &ssl) <= 0 || !ssl ||
        !SSL_set_tlsext_host_name(ssl, setup->host.c_str()) ||
        !SSL_set1_host(ssl, setup->host.c_str())) {
      BIO_free(ssl_bio);
      return nullptr;
    }
    setup->top = ssl_bio;
    return BIO_push(ssl_bio, bio);
  }
  // The layer comes off in Exchange, which owns the connection.
  return bio;
}

// One plain-http or TLS exchange bounded in time and size; the body, or
// an empty string.
std::string Exchange(const UrlParts& url, BIO* request, const char* contentType,
                     const STACK_OF(CONF_VALUE) * headers, size_t cap, TlsSetup* tls = nullptr) {
  RF_ExchangeLimits limits = RF_GetExchangeLimits();
  BIO* connection = Connect(url, limits.timeoutSeconds);
  if (!connection) return std::string();
  // One exchange per connection: the server closes after its answer.
  STACK_OF(CONF_VALUE)* all = nullptr;
  for (int i = 0; i < sk_CONF_VALUE_num(headers); ++i) {
    const CONF_VALUE* h = sk_CONF_VALUE_value(headers, i);
    X509V3_add_value(h->name, h->value, &all);
  }
  X509V3_add_value("Connection", "close", &all);
  BIO* body =
      OSSL_HTTP_transfer(nullptr, url.host.c_str(), url.port.c_str(), url.path.c_str(), url.tls,
                         nullptr, nullptr, connection, nullptr, tls ? TlsUpdate : nullptr, tls, 0,
                         all, contentType, request, nullptr, 0, cap, limits.timeoutSeconds, 0);
  std::string out;
  if (body && !ReadAll(body, out, cap, ::time(nullptr) + limits.timeoutSeconds)) out.clear();
  BIO_free_all(body);  // a streamed body holds its own reference to the connection
  sk_CONF_VALUE_pop_free(all, X509V3_conf_free);
  if (tls && tls->top) {
    BIO_pop(tls->top);
    BIO_free(tls->top);
    tls->top = nullptr;
  }
  BIO_free_all(connection);
  return out;
}

time_t NowOr(const pdf_datetime* time) {
  return time ? static_cast<time_t>(time->ToEpoch()) : ::time(nullptr);
}

X509_CRL* ParseCRL(const std::string& body) {
  if (body.empty() || body.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  BioPtr bio(BIO_new_mem_buf(body.data(), static_cast<int>(body.size())));
  X509_CRL* crl = PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr);
  if (crl) return crl;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(body.data());
  return d2i_X509_CRL(nullptr, &p, static_cast<long>(body.size()));
}

// Whether a CRL of `issuer` (key `key`) can tell anything: it verifies
// with the key, was issued before now, and is not past its nextUpdate,
// neither now nor at the signing time `time`. An out-of-date CRL proves
// nothing: a revocation since its nextUpdate would not be on it.
bool UsableCRL(X509_CRL* crl, EVP_PKEY* key, const pdf_datetime* time) {
  return crl && key && X509_CRL_verify(crl, key) > 0 && RF_CRL_is_current(crl, time);
}

// A usable CRL of `issuer` from the distribution points of `subject`, the
// point named last first; null when none answers with one.
X509_CRL* DownloadCRL(X509* subject, X509* issuer, const pdf_datetime* time) {
  STACK_OF(DIST_POINT)* points = static_cast<STACK_OF(DIST_POINT)*>(
      X509_get_ext_d2i(subject, NID_crl_distribution_points, nullptr, nullptr));
  if (!points) return nullptr;
  EVP_PKEY* key = X509_get0_pubkey(issuer);
  size_t cap = RF_GetExchangeLimits().maxCRL;
  X509_CRL* found = nullptr;
  for (int i = sk_DIST_POINT_num(points) - 1; i >= 0 && !found; --i) {
    DIST_POINT* point = sk_DIST_POINT_value(points, i);
    if (!point->distpoint || point->distpoint->type != 0) continue;
    GENERAL_NAMES* names = point->distpoint->name.fullname;
    for (int j = sk_GENERAL_NAME_num(names) - 1; j >= 0 && !found; --j) {
      GENERAL_NAME* name = sk_GENERAL_NAME_value(names, j);
      if (name->type != GEN_URI) continue;
      const ASN1_IA5STRING* uri = name->d.uniformResourceIdentifier;
      std::string text(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                       static_cast<size_t>(ASN1_STRING_length(uri)));
      UrlParts url;
      if (!ParseUrl(text, url) || url.tls) continue;
      X509_CRL* crl = ParseCRL(Exchange(url, nullptr, nullptr, nullptr, cap));
      if (UsableCRL(crl, key, time))
        found = crl;
      else
        X509_CRL_free(crl);
    }
  }
  sk_DIST_POINT_pop_free(points, DIST_POINT_free);
  return found;
}

// Of the store's CRLs issued under the issuer's name, the usable one
// issued last; null when there is none.
X509_CRL* StoredCRL(X509_STORE_CTX* context, X509* issuer, const pdf_datetime* time) {
  EVP_PKEY* key = X509_get0_pubkey(issuer);
  STACK_OF(X509_CRL)* crls = X509_STORE_CTX_get1_crls(context, X509_get_subject_name(issuer));
  X509_CRL* best = nullptr;
  for (int i = 0; i < sk_X509_CRL_num(crls); ++i) {
    X509_CRL* crl = sk_X509_CRL_value(crls, i);
    if (!UsableCRL(crl, key, time)) continue;
    if (best &&
        ASN1_TIME_compare(X509_CRL_get0_lastUpdate(crl), X509_CRL_get0_lastUpdate(best)) <= 0)
      continue;
    best = crl;
  }
  if (best) X509_CRL_up_ref(best);
  sk_X509_CRL_pop_free(crls, X509_CRL_free);
  return best;
}

// The cache file of a CRL: "<issuer-name hash>-<digest>.crl", the digest
// (SHA-256, hex) over what makes one list per issuer, key and scope: the
// issuer's name, the key that verified the list, its issuing distribution
// point and whether it is a delta. A CA that rolled its key over keeps a
// file per key, each scope its own; nothing of the list's own text
// reaches the name. Empty when the digest cannot be made.
QString CacheFileName(X509_CRL* crl, EVP_PKEY* key) {
  unsigned char* name = nullptr;
  unsigned char* spki = nullptr;
  int nameSize = i2d_X509_NAME(X509_CRL_get_issuer(crl), &name);
  int spkiSize = i2d_PUBKEY(key, &spki);
  std::string scope;
  int at = X509_CRL_get_ext_by_NID(crl, NID_issuing_distribution_point, -1);
  if (const ASN1_OCTET_STRING* idp =
          at >= 0 ? X509_EXTENSION_get_data(X509_CRL_get_ext(crl, at)) : nullptr)
    scope.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(idp)),
                 static_cast<size_t>(ASN1_STRING_length(idp)));
  scope.push_back(X509_CRL_get_ext_by_NID(crl, NID_delta_crl, -1) >= 0 ? '\1' : '\0');
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestSize = 0;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool made = nameSize > 0 && spkiSize > 0 && md &&
              EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) &&
              EVP_DigestUpdate(md.get(), name, static_cast<size_t>(nameSize)) &&
              EVP_DigestUpdate(md.get(), spki, static_cast<size_t>(spkiSize)) &&
              EVP_DigestUpdate(md.get(), scope.data(), scope.size()) &&
              EVP_DigestFinal_ex(md.get(), digest, &digestSize);
  OPENSSL_free(name);
  OPENSSL_free(spki);
  if (!made) return QString();
  QByteArray hex =
      QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(digestSize)).toHex();
  return QString::asprintf("%08lx-",
                           X509_NAME_hash_ex(X509_CRL_get_issuer(crl), nullptr, nullptr, nullptr)) +
         QString::fromLatin1(hex) + QStringLiteral(".crl");
}

// Keeps a downloaded CRL, verified by `key`, in the cache: it replaces the
// file of the same issuer, key and scope (the distribution point's list is
// the CA's word now), and leaves the others, so that every current list of
// the issuer stays at hand when its distribution points are down. Written
// whole or not at all.
void SaveCRL(X509_CRL* crl, EVP_PKEY* key) {
  QString folder = RF_CRL_cache_dir();
  QString name = key ? CacheFileName(crl, key) : QString();
  if (folder.isEmpty() || name.isEmpty() || !QDir().mkpath(folder)) return;
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || !PEM_write_bio_X509_CRL(bio.get(), crl)) return;
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  QSaveFile file(folder + QLatin1Char('/') + name);
  if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size) {
    file.cancelWriting();
    return;
  }
  file.commit();
}

// The CRL in a cache file, when it is no larger than a download may be.
X509_CRL* ReadCachedCRL(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  size_t cap = RF_GetExchangeLimits().maxCRL;
  QByteArray bytes = file.read(static_cast<qint64>(cap) + 1);
  if (static_cast<size_t>(bytes.size()) > cap) return nullptr;
  return ParseCRL(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace

void RF_SetExchangeLimits(const RF_ExchangeLimits& limits) {
  std::lock_guard<std::mutex> lock(g_LimitsLock);
  g_Limits = limits;
}

RF_ExchangeLimits RF_GetExchangeLimits() {
  std::lock_guard<std::mutex> lock(g_LimitsLock);
  return g_Limits;
}

void RF_SetCRLCacheDir(const QString& folder) {
  std::lock_guard<std::mutex> lock(g_LimitsLock);
  g_CacheDir = folder;
}

QString RF_CRL_cache_dir() {
  {
    std::lock_guard<std::mutex> lock(g_LimitsLock);
    if (!g_CacheDir.isEmpty()) return g_CacheDir;
  }
  QString base = RF_GetAppDataDir();
  return base.isEmpty() ? QString() : base + QStringLiteral("/crls");
}

bool TIME_STAMPED_CRL_expired(const ASN1_TIME* nextUpdate, const pdf_datetime* time) {
  if (!nextUpdate) return false;
  time_t t = NowOr(time);
  return X509_cmp_time(nextUpdate, &t) < 0;
}

bool TIME_STAMPED_OCSP_status_revoked(const ASN1_TIME* revoked, const pdf_datetime* time) {
  if (!revoked) return false;
  time_t t = NowOr(time);
  return X509_cmp_time(revoked, &t) <= 0;
}

long RF_RevocationMaxAge() {
  const long kDefault = 7 * 24 * 3600;
  {
    std::lock_guard<std::mutex> lock(g_LimitsLock);
    if (g_MaxAge > 0) return g_MaxAge;
  }
  IRF_AppServices* app = RF_GetAppServices();
  CRF_Setting* settings = app ? app->GetSetting() : nullptr;
  vx_string text;
  if (!settings || !settings->LookupUTF8String("app.signature.revocation.maxage", text))
    return kDefault;
  text.Trim();
  bool ok = false;
  long seconds = QByteArray(text.c_str(), text.GetLength()).toLong(&ok);
  return ok && seconds >= 60 && seconds <= 366L * 24 * 3600 ? seconds : kDefault;
}

void RF_SetRevocationMaxAge(long seconds) {
  std::lock_guard<std::mutex> lock(g_LimitsLock);
  g_MaxAge = seconds > 0 ? seconds : 0;
}

bool RF_StatusCovers(const ASN1_TIME* thisUpdate, const ASN1_TIME* nextUpdate,
                     const pdf_datetime* time, bool ocsp) {
  const long kSkew = 300;
  if (!thisUpdate) return false;
  // X509_cmp_time gives 0 for a malformed time, -1 for one at or before
  // the time it is compared with.
  time_t soon = ::time(nullptr) + kSkew;
  if (X509_cmp_time(thisUpdate, &soon) != -1) return false;
  if (nextUpdate) {
    int days = 0, seconds = 0;
    if (!ASN1_TIME_diff(&days, &seconds, thisUpdate, nextUpdate) || days < 0 || seconds < 0)
      return false;
    time_t low = NowOr(time) - kSkew;
    if (X509_cmp_time(nextUpdate, &low) != 1) return false;
    if (!ocsp) return true;
  }
  time_t oldest = NowOr(time) - RF_RevocationMaxAge();
  return X509_cmp_time(thisUpdate, &oldest) == 1;
}

bool RF_CRL_is_current(const X509_CRL* crl, const pdf_datetime* time) {
  return crl &&
         RF_StatusCovers(X509_CRL_get0_lastUpdate(crl), X509_CRL_get0_nextUpdate(crl), time, false);
}

bool RF_CRL_entry_revoked_at(const X509_REVOKED* entry, const pdf_datetime* time) {
  if (!entry) return false;
  if (!time) return true;
  if (TIME_STAMPED_OCSP_status_revoked(X509_REVOKED_get0_revocationDate(entry), time)) return true;
  ASN1_GENERALIZEDTIME* invalidity = static_cast<ASN1_GENERALIZEDTIME*>(
      X509_REVOKED_get_ext_d2i(entry, NID_invalidity_date, nullptr, nullptr));
  bool before = invalidity && TIME_STAMPED_OCSP_status_revoked(invalidity, time);
  ASN1_GENERALIZEDTIME_free(invalidity);
  return before;
}

bool RF_KeyCanSign(const EVP_PKEY* key) {
  if (!key) return false;
  int type = EVP_PKEY_get_base_id(key);
  if (type != EVP_PKEY_RSA && type != EVP_PKEY_RSA_PSS) return true;
  BIGNUM* e = nullptr;
  if (!EVP_PKEY_get_bn_param(key, "e", &e) || !e) return false;
  bool usable = BN_is_odd(e) && !BN_is_one(e);  // odd and not 1: at least 3
  BN_free(e);
  return usable;
}

X509_CRL* RF_CRL_download(X509* subject, X509* issuer, const pdf_datetime* time) {
  if (!subject || !issuer) return nullptr;
  X509_CRL* crl = DownloadCRL(subject, issuer, time);
  if (crl) SaveCRL(crl, X509_get0_pubkey(issuer));
  return crl;
}

STACK_OF(X509_CRL) * RF_CRL_cached(X509* issuer, const pdf_datetime* time) {
  STACK_OF(X509_CRL)* found = sk_X509_CRL_new_null();
  QString folder = RF_CRL_cache_dir();
  EVP_PKEY* key = issuer ? X509_get0_pubkey(issuer) : nullptr;
  if (!found || folder.isEmpty() || !key) return found;
  const X509_NAME* name = X509_get_subject_name(issuer);
  QString prefix = QString::asprintf("%08lx", X509_NAME_hash_ex(name, nullptr, nullptr, nullptr));
  // The files of the issuer's name, and the single file per name that
  // earlier versions kept; a bounded number, each judged as a download.
  QStringList files =
      QDir(folder).entryList({prefix + QStringLiteral("-*.crl")}, QDir::Files, QDir::Name);
  files.prepend(prefix + QStringLiteral(".r0"));
  const int kMaxFiles = 64;
  for (int i = 0; i < files.size() && i <= kMaxFiles; ++i) {
    X509_CRL* crl = ReadCachedCRL(folder + QLatin1Char('/') + files[i]);
    if (crl && X509_NAME_cmp(X509_CRL_get_issuer(crl), name) == 0 && UsableCRL(crl, key, time) &&
        sk_X509_CRL_push(found, crl))
      continue;
    X509_CRL_free(crl);
  }
  return found;
}

int RF_CRL_pair_status(X509_STORE_CTX* context, X509* subject, X509* issuer,
                       const pdf_datetime* time) {
  if (!context || !subject || !issuer || !X509_get0_pubkey(issuer)) return -2;
  // A CRL from the store first; a missing or out-of-date one is fetched
  // afresh from the subject's distribution points.
  X509_CRL* crl = StoredCRL(context, issuer, time);
  if (!crl) {
    crl = DownloadCRL(subject, issuer, time);
    if (!crl) return -2;
    SaveCRL(crl, X509_get0_pubkey(issuer));
  }
  int result = 0;
  X509_REVOKED* entry = nullptr;
  if (X509_CRL_get0_by_serial(crl, &entry, X509_get0_serialNumber(subject)) == 1 && entry) {
    // Revoked at or before the signing time counts; a later revocation
    // does not undo a signature made while the certificate was good.
    result = RF_CRL_entry_revoked_at(entry, time) ? -4 : 0;
  }
  X509_CRL_free(crl);
  return result;
}

int RF_CRL_status_verify(X509_STORE_CTX* context, const pdf_datetime* time) {
  STACK_OF(X509)* chain = context ? X509_STORE_CTX_get0_chain(context) : nullptr;
  if (!chain) return -2;
  int result = 0;
  for (int i = 0; i + 1 < sk_X509_num(chain); ++i) {
    int r = RF_CRL_pair_status(context, sk_X509_value(chain, i), sk_X509_value(chain, i + 1), time);
    if (r == -4) return -4;
    if (r) result = r;
  }
  return result;
}

bool RF_CRL_revokes(X509_CRL* crl, X509* subject, X509* issuer, const pdf_datetime* time) {
  EVP_PKEY* key = issuer ? X509_get0_pubkey(issuer) : nullptr;
  if (!crl || !subject || !key) return false;
  const X509_NAME* name = X509_CRL_get_issuer(crl);
  if (X509_NAME_cmp(name, X509_get_subject_name(issuer)) ||
      X509_NAME_cmp(name, X509_get_issuer_name(subject)))
    return false;
  // A list from the future proves nothing yet.
  const ASN1_TIME* last = X509_CRL_get0_lastUpdate(crl);
  if (!last || X509_cmp_time(last, nullptr) >= 0) return false;
  X509_REVOKED* entry = nullptr;
  if (X509_CRL_get0_by_serial(crl, &entry, X509_get0_serialNumber(subject)) != 1 || !entry)
    return false;
  if (X509_CRL_verify(crl, key) <= 0) return false;
  ASN1_ENUMERATED* reason = static_cast<ASN1_ENUMERATED*>(
      X509_REVOKED_get_ext_d2i(entry, NID_crl_reason, nullptr, nullptr));
  long code = reason ? ASN1_ENUMERATED_get(reason) : -1;
  ASN1_ENUMERATED_free(reason);
  // A hold may be lifted by a later list; every other reason is final.
  if (code == CRL_REASON_CERTIFICATE_HOLD) return false;
  return RF_CRL_entry_revoked_at(entry, time);
}

namespace {

// The status one verified basic response gives `subject`: -4, 0 or -3 as
// RF_OCSP_carried_status says.
int BasicStatus(OCSP_BASICRESP* basic, X509* subject, X509* issuer, const pdf_datetime* time) {
  int result = -3;
  time_t soon = ::time(nullptr) + 300;
  for (int i = 0; i < OCSP_resp_count(basic); ++i) {
    OCSP_SINGLERESP* single = OCSP_resp_get0(basic, i);
    OCSP_CERTID* id = const_cast<OCSP_CERTID*>(OCSP_SINGLERESP_get0_id(single));
    ASN1_OBJECT* md = nullptr;
    if (!id || !OCSP_id_get0_info(nullptr, &md, nullptr, nullptr, id)) continue;
    const EVP_MD* digest = md ? EVP_get_digestbyobj(md) : nullptr;
    OCSP_CERTID* mine = digest ? OCSP_cert_to_id(digest, subject, issuer) : nullptr;
    bool same = mine && OCSP_id_cmp(mine, id) == 0;
    OCSP_CERTID_free(mine);
    if (!same) continue;
    int reason = -1;
    ASN1_GENERALIZEDTIME *revoked = nullptr, *thisUpdate = nullptr, *nextUpdate = nullptr;
    int status = OCSP_single_get0_status(single, &reason, &revoked, &thisUpdate, &nextUpdate);
    // An answer dated in the future is no answer.
    if (!thisUpdate || X509_cmp_time(thisUpdate, &soon) > 0) continue;
    if (status == V_OCSP_CERTSTATUS_REVOKED && reason != OCSP_REVOKED_STATUS_CERTIFICATEHOLD &&
        (!time || TIME_STAMPED_OCSP_status_revoked(revoked, time)))
      return -4;
    if (status == V_OCSP_CERTSTATUS_GOOD && RF_StatusCovers(thisUpdate, nextUpdate, time, true))
      result = 0;
  }
  return result;
}

}  // namespace

int RF_OCSP_carried_status(const std::vector<std::string>& responses, X509* subject, X509* issuer,
                           STACK_OF(X509) * untrusted, X509_STORE* store,
                           const pdf_datetime* time) {
  if (!subject || !issuer || !store || responses.empty()) return -3;
  // The issuer may sign its own answers: OpenSSL finds it among these.
  STACK_OF(X509)* helpers = untrusted ? sk_X509_dup(untrusted) : sk_X509_new_null();
  if (!helpers || !sk_X509_push(helpers, issuer)) {
    sk_X509_free(helpers);
    return -3;
  }
  int result = -3;
  for (const std::string& der : responses) {
    if (der.empty() || der.size() > RF_GetExchangeLimits().maxOCSP) continue;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    OCSP_RESPONSE* response = d2i_OCSP_RESPONSE(nullptr, &p, static_cast<long>(der.size()));
    OCSP_BASICRESP* basic =
        response && OCSP_response_status(response) == OCSP_RESPONSE_STATUS_SUCCESSFUL
            ? OCSP_response_get1_basic(response)
            : nullptr;
    int r = basic && OCSP_basic_verify(basic, helpers, store, 0) > 0
                ? BasicStatus(basic, subject, issuer, time)
                : -3;
    OCSP_BASICRESP_free(basic);
    OCSP_RESPONSE_free(response);
    if (r == -4) {
      result = -4;
      break;
    }
    if (r == 0) result = 0;
  }
  sk_X509_free(helpers);
  ERR_clear_error();
  return result;
}

// ------------------------------------------------------------ OCSP

int RF_OCSP_status_verify(X509_STORE_CTX* context, const pdf_datetime* time) {
  STACK_OF(X509)* chain = context ? X509_STORE_CTX_get0_chain(context) : nullptr;
  if (!chain || sk_X509_num(chain) < 2) return -3;
  return RF_OCSP_cert_status(context, sk_X509_value(chain, 0), sk_X509_value(chain, 1), time);
}

int RF_OCSP_cert_status(X509_STORE_CTX* context, X509* leaf, X509* issuer,
                        const pdf_datetime* time) {
  STACK_OF(X509)* chain = context ? X509_STORE_CTX_get0_chain(context) : nullptr;
  if (!chain || !leaf || !issuer) return -3;
  STACK_OF(OPENSSL_STRING)* responders = X509_get1_ocsp(leaf);
  if (!responders) return -3;

  int result = -3;
  OCSP_REQUEST* request = OCSP_REQUEST_new();
  OCSP_CERTID* id = OCSP_cert_to_id(EVP_sha1(), leaf, issuer);
  OCSP_CERTID* idInRequest = id ? OCSP_CERTID_dup(id) : nullptr;
  bool added = request && idInRequest && OCSP_request_add0_id(request, idInRequest);
  if (!added) OCSP_CERTID_free(idInRequest);
  if (!added || !OCSP_request_add1_nonce(request, nullptr, -1)) {
    OCSP_REQUEST_free(request);
    OCSP_CERTID_free(id);
    X509_email_free(responders);
    return -3;
  }

  QString global;
  IRF_AppServices* app = RF_GetAppServices();
  if (app) global = app->GetGlobalOCSPUrl();
  std::string body;
  bool answered = false;
  for (int i = sk_OPENSSL_STRING_num(responders) - 1; i >= 0 && !answered; --i) {
    std::string text = global.isEmpty() ? std::string(sk_OPENSSL_STRING_value(responders, i))
                                        : global.toStdString();
    UrlParts url;
    if (!ParseUrl(text, url) || url.tls) continue;
    if (app && global.isEmpty()) {
      QString mapped = app->GetDomainMapping(QString::fromStdString(url.host));
      if (!mapped.isEmpty()) url.host = mapped.toStdString();
    }
    BIO* out = ASN1_item_i2d_mem_bio(ASN1_ITEM_rptr(OCSP_REQUEST), (const ASN1_VALUE*)request);
    if (!out) continue;
    body = Exchange(url, out, "application/ocsp-request", nullptr, RF_GetExchangeLimits().maxOCSP);
    BIO_free(out);
    answered = !body.empty();
  }
  X509_email_free(responders);

  const unsigned char* p = reinterpret_cast<const unsigned char*>(body.data());
  OCSP_RESPONSE* response =
      answered ? d2i_OCSP_RESPONSE(nullptr, &p, static_cast<long>(body.size())) : nullptr;
  OCSP_BASICRESP* basic = nullptr;
  if (response && OCSP_response_status(response) == OCSP_RESPONSE_STATUS_SUCCESSFUL)
    basic = OCSP_response_get1_basic(response);
  if (basic && OCSP_check_nonce(request, basic) == 1 &&
      OCSP_basic_verify(basic, chain, X509_STORE_CTX_get0_store(context), 0) > 0) {
    int status = -1, reason = 0;
    ASN1_GENERALIZEDTIME *revoked = nullptr, *thisUpdate = nullptr, *nextUpdate = nullptr;
    if (OCSP_resp_find_status(basic, id, &status, &reason, &revoked, &thisUpdate, &nextUpdate)) {
      // An answer made just now: young enough now (the maximum age), and
      // covering the judged time by the one rule. A signed revocation
      // stands whatever its age; a hold is no revocation.
      bool fresh = OCSP_check_validity(thisUpdate, nextUpdate, 300, RF_RevocationMaxAge()) == 1 &&
                   RF_StatusCovers(thisUpdate, nextUpdate, time, true);
      if (status == V_OCSP_CERTSTATUS_GOOD && fresh) {
        qDebug("OCSP verify success");
        result = 0;
      } else if (status == V_OCSP_CERTSTATUS_REVOKED &&
                 reason != OCSP_REVOKED_STATUS_CERTIFICATEHOLD) {
        result = !time || TIME_STAMPED_OCSP_status_revoked(revoked, time) ? -4 : fresh ? 0 : -3;
      } else {
        qDebug("OCSP verify failed");
      }
    }
  }
  OCSP_BASICRESP_free(basic);
  OCSP_RESPONSE_free(response);
  OCSP_REQUEST_free(request);
  OCSP_CERTID_free(id);
  return result;
}

// ------------------------------------------------------------ signed data

namespace {

// The signer and its issuers, nearest first, from the untrusted
// certificates and the store's lookup; it ends at a self-issued
// certificate, a missing issuer or a certificate already in the chain (two
// certificates naming each other as issuer).
STACK_OF(X509) * SignerChain(X509_STORE_CTX* context, X509* signer, STACK_OF(X509) * untrusted) {
  STACK_OF(X509)* chain = sk_X509_new_null();
  if (!chain) return nullptr;
  if (!X509_up_ref(signer)) {
    sk_X509_free(chain);
    return nullptr;
  }
  if (!sk_X509_push(chain, signer)) {
    X509_free(signer);
    sk_X509_free(chain);
    return nullptr;
  }
  X509* x = signer;
  for (int depth = 0; depth < 32; ++depth) {
    if (X509_check_issued(x, x) == X509_V_OK) break;
    X509* issuer = nullptr;
    for (int i = 0; i < sk_X509_num(untrusted) && !issuer; ++i) {
      X509* candidate = sk_X509_value(untrusted, i);
      if (candidate != x && X509_check_issued(candidate, x) == X509_V_OK && X509_up_ref(candidate))
        issuer = candidate;
    }
    if (!issuer && X509_STORE_CTX_get1_issuer(&issuer, context, x) <= 0) issuer = nullptr;
    if (!issuer) break;
    bool seen = false;
    for (int i = 0; i < sk_X509_num(chain) && !seen; ++i)
      seen = X509_cmp(sk_X509_value(chain, i), issuer) == 0;
    if (seen || !sk_X509_push(chain, issuer)) {
      X509_free(issuer);
      break;
    }
    x = issuer;
  }
  return chain;
}

bool WithinValidity(X509* cert, const pdf_datetime* time) {
  time_t t = NowOr(time);
  return X509_cmp_time(X509_get0_notBefore(cert), &t) <= 0 &&
         X509_cmp_time(X509_get0_notAfter(cert), &t) >= 0;
}

}  // namespace

int RF_CRL_OCSP_status_verify(PKCS7* signedData, X509_STORE* store, const pdf_datetime* time) {
  if (!signedData || !store || !PKCS7_type_is_signed(signedData) || !signedData->d.sign) return -3;
  STACK_OF(X509)* signers = PKCS7_get0_signers(signedData, nullptr, 0);
  // Data without a signer proves nothing: it is no "good".
  if (!signers || sk_X509_num(signers) == 0) {
    sk_X509_free(signers);
    return -3;
  }
  STACK_OF(X509)* certs = signedData->d.sign->cert;
  int result = 0;
  for (int i = 0; i < sk_X509_num(signers) && result == 0; ++i) {
    X509* signer = sk_X509_value(signers, i);
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    if (!context || !X509_STORE_CTX_init(context, store, signer, certs)) {
      X509_STORE_CTX_free(context);
      result = -3;
      break;
    }
    if (time && !WithinValidity(signer, time)) {
      result = -3;
    } else if (STACK_OF(X509)* chain = SignerChain(context, signer, certs)) {
      // The revocation checks read the chain as if a verification had
      // built it; the signature itself is not verified here.
      X509_STORE_CTX_set0_verified_chain(context, chain);
      result = RF_CRL_status_verify(context, time);
      if (result == 0) result = RF_OCSP_status_verify(context, time);
    } else {
      result = -3;
    }
    X509_STORE_CTX_free(context);
  }
  sk_X509_free(signers);
  return result;
}

// ------------------------------------------------------------ time stamps

RF_TimeStampServer RF_time_stamp_server(CRF_Setting* settings) {
  RF_TimeStampServer server;
  if (!settings) return server;
  server.url = QString::fromUtf8(
      settings->GetUTF8String("app.signature.timestamp.url", vx_string()).c_str());
  if (settings->GetBoolean("app.signature.timestamp.requirelogin", 0)) {
    server.user = QString::fromUtf8(
        settings->GetUTF8String("app.signature.timestamp.user", vx_string()).c_str());
    server.password = RF_VXWS2QString(
        settings->GetPassword("app.signature.timestamp.password", vx_wstring()).c_str());
  }
  server.allowPlainLogin = settings->GetBoolean("app.signature.timestamp.allowplainlogin", 0);
  return server;
}

TS_REQ* RF_time_stamp_create_req(const EVP_MD* md, const unsigned char* data, int length) {
  if (!md || !data || length <= 0) return nullptr;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!EVP_Digest(data, static_cast<size_t>(length), digest, &size, md, nullptr) || size == 0)
    return nullptr;
  TS_REQ* request = TS_REQ_new();
  TS_MSG_IMPRINT* imprint = TS_MSG_IMPRINT_new();
  X509_ALGOR* algorithm = X509_ALGOR_new();
  bool ok = request && imprint && algorithm && TS_REQ_set_version(request, 1) &&
            X509_ALGOR_set0(algorithm, OBJ_nid2obj(EVP_MD_get_type(md)), V_ASN1_NULL, nullptr) &&
            TS_MSG_IMPRINT_set_algo(imprint, algorithm) &&
            TS_MSG_IMPRINT_set_msg(imprint, digest, static_cast<int>(size)) &&
            TS_REQ_set_msg_imprint(request, imprint) && TS_REQ_set_cert_req(request, 1);
  X509_ALGOR_free(algorithm);
  TS_MSG_IMPRINT_free(imprint);
  if (!ok) {
    TS_REQ_free(request);
    return nullptr;
  }
  unsigned char random[8];
  if (RAND_bytes(random, sizeof random) == 1) {
    BIGNUM* bn = BN_bin2bn(random, sizeof random, nullptr);
    ASN1_INTEGER* nonce = bn ? BN_to_ASN1_INTEGER(bn, nullptr) : nullptr;
    if (nonce) TS_REQ_set_nonce(request, nonce);
    ASN1_INTEGER_free(nonce);
    BN_free(bn);
  }
  return request;
}

namespace {

// True when the token answers the request: granted, same nonce, same
// imprint.
bool Answers(TS_RESP* response, TS_REQ* request) {
  TS_STATUS_INFO* info = TS_RESP_get_status_info(response);
  long status = info ? ASN1_INTEGER_get(TS_STATUS_INFO_get0_status(info)) : -1;
  if (status != 0 && status != 1) return false;
  TS_TST_INFO* token = TS_RESP_get_tst_info(response);
  if (!token || !TS_RESP_get_token(response)) return false;
  const ASN1_INTEGER* asked = TS_REQ_get_nonce(request);
  const ASN1_INTEGER* given = TS_TST_INFO_get_nonce(token);
  if (asked && (!given || ASN1_INTEGER_cmp(asked, given) != 0)) return false;
  TS_MSG_IMPRINT* want = TS_REQ_get_msg_imprint(request);
  TS_MSG_IMPRINT* got = TS_TST_INFO_get_msg_imprint(token);
  if (!want || !got) return false;
  if (OBJ_cmp(TS_MSG_IMPRINT_get_algo(want)->algorithm, TS_MSG_IMPRINT_get_algo(got)->algorithm))
    return false;
  return ASN1_OCTET_STRING_cmp(TS_MSG_IMPRINT_get_msg(want), TS_MSG_IMPRINT_get_msg(got)) == 0;
}

}  // namespace

TS_RESP* RF_time_stamp_get_response(const QString& url, const QString& user,
                                    const QString& password, TS_REQ* request, int allowPlainLogin) {
  if (url.isEmpty() || !request) return nullptr;
  UrlParts parts;
  if (!ParseUrl(url.toStdString(), parts)) return nullptr;
  if (!user.isEmpty() && !parts.tls && !allowPlainLogin) {
    qWarning("time stamp: login refused over plain http");
    return nullptr;
  }
  BIO* body = BIO_new(BIO_s_mem());
  if (!body || i2d_TS_REQ_bio(body, request) <= 0 || BIO_pending(body) <= 0) {
    BIO_free(body);
    return nullptr;
  }
  STACK_OF(CONF_VALUE)* headers = nullptr;
  std::string credentials;
  if (!user.isEmpty()) {
    QByteArray joined = (user + QLatin1Char(':') + password).toUtf8();
    credentials = "Basic " + joined.toBase64().toStdString();
    joined.fill('\0');
    X509V3_add_value("Authorization", credentials.c_str(), &headers);
  }
  TlsSetup tls;
  if (parts.tls) {
    tls.ctx = SSL_CTX_new(TLS_client_method());
    tls.host = parts.host;
    if (tls.ctx) {
      SSL_CTX_set_default_verify_paths(tls.ctx);
      IRF_AppServices* app = RF_GetAppServices();
      QString own = app ? app->GetServerCAPath() : QString();
      if (!own.isEmpty() && QFile::exists(own))
        SSL_CTX_load_verify_locations(tls.ctx, QFile::encodeName(own).constData(), nullptr);
      SSL_CTX_set_verify(tls.ctx, SSL_VERIFY_PEER, nullptr);
    }
  }
  std::string answer;
  if (!parts.tls || tls.ctx)
    answer = Exchange(parts, body, "application/timestamp-query", headers,
                      RF_GetExchangeLimits().maxTimeStamp, parts.tls ? &tls : nullptr);
  BIO_free(body);
  SSL_CTX_free(tls.ctx);
  if (headers) sk_CONF_VALUE_pop_free(headers, X509V3_conf_free);
  OPENSSL_cleanse(&credentials[0], credentials.size());
  if (answer.empty()) return nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(answer.data());
  TS_RESP* response = d2i_TS_RESP(nullptr, &p, static_cast<long>(answer.size()));
  if (response && !Answers(response, request)) {
    TS_RESP_free(response);
    response = nullptr;
  }
  return response;
}

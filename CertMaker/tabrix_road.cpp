/*
 * Takes a user record to an uploaded certificate: it draws the name as a two-colour seal mask,
 * makes an RSA key and a signed request carrying the mask, sends the request to the authority,
 * packs certificate and key as PKCS#12 and uploads both. Tabrix_MakeCertAll runs these steps in
 * order and stops at the first code other than TABRIX_OK. The HTTP exchanges all wait in
 * WaitForBody, which runs a local event loop, so other events are handled meanwhile. Helpers fetch
 * and check user records, make passwords and encode form data.
 */
#include "tabrix_road.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHttpMultiPart>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <json/reader.h>
#include <json/value.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "framework/network/rf_network_support.h"
#include "framework/reader/rf_app.h"

namespace {

const char kSealMaskOid[] = "2.16.840.1.559017.1.2";
const char kSealMaskName[] = "qv_seal_mask";
// 62 characters; the limit 248 and the modulus in Tabrix_GenernateRandomPWD depend on this count.
const char kPasswordAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct BioFree {
  void operator()(BIO* p) const { BIO_free(p); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct ReqFree {
  void operator()(X509_REQ* p) const { X509_REQ_free(p); }
};
struct NameFree {
  void operator()(X509_NAME* p) const { X509_NAME_free(p); }
};
struct X509Free {
  void operator()(X509* p) const { X509_free(p); }
};
struct P12Free {
  void operator()(PKCS12* p) const { PKCS12_free(p); }
};
// Frees the stack together with the extensions in it, so an extension once pushed must not be
// freed on its own.
struct ExtsFree {
  void operator()(STACK_OF(X509_EXTENSION) * p) const {
    sk_X509_EXTENSION_pop_free(p, X509_EXTENSION_free);
  }
};

// A missing key gives an empty string, so callers treat missing and empty alike.
QString Text(const TabrixUserRecord& record, const char* key) {
  return record.value(QLatin1String(key)).toString();
}

// The subject in the order the authority reads it; empty entries are left
// out, an entry the library refuses fails the request.
bool BuildSubject(const TabrixUserRecord& record, X509_NAME* name) {
  static const struct {
    const char* key;
    int nid;
  } kEntries[] = {{"CommonName", NID_commonName},
                  {"OrgName", NID_organizationName},
                  {"OrgUnitName", NID_organizationalUnitName},
                  {"CountryName", NID_countryName},
                  {"ProvinceName", NID_stateOrProvinceName},
                  {"LocalityName", NID_localityName},
                  {"EmailAddress", NID_pkcs9_emailAddress}};
  for (const auto& entry : kEntries) {
    QByteArray value = Text(record, entry.key).toUtf8();
    if (value.isEmpty()) continue;
    // The -1 appends the entry at the end and the 0 starts a new name component, so the table's
    // order becomes the order of the subject. OpenSSL checks lengths here, for example exactly two
    // characters for the country.
    if (!X509_NAME_add_entry_by_NID(name, entry.nid, MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(value.constData()),
                                    value.size(), -1, 0))
      return false;
  }
  return true;
}

// The writer is passed in so that request, private key and public key share one path; an empty
// result stands for failure.
QByteArray PemOf(int (*write)(BIO*, void*), void* object) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio || !write(bio.get(), object)) return QByteArray();
  return RF_BIO_to_data(bio.get());
}

int WriteReq(BIO* bio, void* req) {
  return PEM_write_bio_X509_REQ(bio, static_cast<X509_REQ*>(req));
}
// No cipher is given, so the key's PEM text is unencrypted; that is why its holders wipe it with
// OPENSSL_cleanse.
int WriteKey(BIO* bio, void* key) {
  return PEM_write_bio_PrivateKey(bio, static_cast<EVP_PKEY*>(key), nullptr, nullptr, 0, nullptr,
                                  nullptr);
}
int WritePub(BIO* bio, void* key) { return PEM_write_bio_PUBKEY(bio, static_cast<EVP_PKEY*>(key)); }

bool ParseJson(const QByteArray& body, Json::Value& out) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return !body.isEmpty() &&
         reader->parse(body.constData(), body.constData() + body.size(), &out, &errors);
}

// Waits for this exchange's own reply, at most `timeoutMs`; the body, or
// nothing when the reply never came, failed at once or timed out.
// `problem` (may be null) gets what went wrong, for a person.
QByteArray WaitForBody(QNetworkReply* reply, int timeoutMs, QString* problem = nullptr) {
  if (!reply) {
    if (problem) *problem = QStringLiteral("the request could not be sent");
    return QByteArray();
  }
  // The query is cut from the address shown to people because an upload may carry init_pass there.
  const QString where = reply->url().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
  auto failed = [&]() {
    if (!problem) return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status code means that a server answered; without one the failure lies in the connection,
    // and Qt's error text is used.
    if (status.isValid())
      *problem = QStringLiteral("%1 answered HTTP %2 %3")
                     .arg(where)
                     .arg(status.toInt())
                     .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                     .trimmed();
    else
      *problem = QStringLiteral("no answer from %1: %2").arg(where, reply->errorString());
  };
  if (reply->isFinished() && reply->error() != QNetworkReply::NoError) {
    failed();
    delete reply;
    return QByteArray();
  }
  bool timedOut = false;
  // A timeout of zero or less becomes 15 seconds, so the wait always has an end.
  const int limit = timeoutMs > 0 ? timeoutMs : 15000;
  // A reply that is already finished will not emit finished again, so entering the loop for it
  // would only run into the timeout.
  if (!reply->isFinished()) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&]() {
      timedOut = true;
      loop.quit();
    });
    timer.start(limit);
    loop.exec();
    // The loop can also be ended from elsewhere, for example when the application quits; an
    // unfinished reply then counts as timed out and is aborted.
    if (!reply->isFinished()) {
      timedOut = true;
      reply->abort();
    }
  }
  if (timedOut && problem)
    *problem = QStringLiteral("no answer from %1 within %2 ms").arg(where).arg(limit);
  else if (reply->error() != QNetworkReply::NoError)
    failed();
  // An HTTP error met during the wait still returns its body, so that a caller can read the JSON
  // message a server sends along with it.
  QByteArray body = timedOut ? QByteArray() : reply->readAll();
  // Ownership ends here on each path; children of the reply, such as the multipart body of an
  // upload, go with it.
  delete reply;
  return body;
}

QString JsonText(const Json::Value& value) {
  if (value.isString()) return QString::fromUtf8(value.asCString());
  if (value.isBool()) return value.asBool() ? QStringLiteral("true") : QStringLiteral("false");
  // The integer tests come before the double test because JsonCpp also counts whole-numbered
  // doubles as integers: 5.0 gives "5", while 2.5 gives "2.500000". Null, arrays and objects end
  // as an empty string.
  if (value.isInt64()) return QString::number(value.asInt64());
  if (value.isUInt64()) return QString::number(value.asUInt64());
  if (value.isDouble()) return QString::number(value.asDouble(), 'f', 6);
  return QString();
}

int JsonInteger(const Json::Value& value) {
  if (value.isBool()) return value.asBool() ? 1 : 0;
  if (value.isNumeric()) {
    double number = value.asDouble();
    // Casting a double outside the range of int is undefined, so such numbers give 0; written as a
    // negation, the test catches NaN too. Inside the range the fraction is cut: 2.9 gives 2.
    if (!(number > -2147483648.0 && number < 2147483648.0)) return 0;
    return static_cast<int>(number);
  }
  // atoi reads leading digits, so "1" gives 1 and a text without them gives 0.
  if (value.isString()) return std::atoi(value.asCString());
  return 0;
}

}  // namespace

// ------------------------------------------------------------ settings

TabrixRoadSettings Tabrix_LoadSettings() {
  // Starts from the structure's own defaults, which are returned as they are when there is no
  // application; without a settings store only the timeout is replaced.
  TabrixRoadSettings settings;
  CRF_App* app = CRF_App::Get();
  if (!app) return settings;
  settings.timeoutMs = app->GetNetworkTimeout();
  CRF_Setting* setting = app->GetSetting();
  if (!setting) return settings;
  QString user = QString::fromUtf8(
      setting->GetUTF8String(TABRIX_KEY_ENROL_USER, vx_string("Administrator")).c_str());
  // An empty stored name does not replace the default user.
  if (!user.isEmpty()) settings.enrolUser = user;
  settings.enrolPassword =
      RF_VXWS2QString(setting->GetPassword(TABRIX_KEY_ENROL_PASSWORD, vx_wstring()).c_str());
  settings.allowPlainLogin = setting->GetBoolean(TABRIX_KEY_ALLOW_PLAIN_LOGIN, 0) != 0;
  settings.passwordInQuery = setting->GetBoolean(TABRIX_KEY_PASSWORD_IN_QUERY, 0) != 0;
  int length = setting->GetInteger(TABRIX_KEY_PASSWORD_LENGTH, 12);
  // A length outside 8 to 64 is replaced by 12, not moved to the nearest bound: 100 gives 12, not
  // 64.
  settings.passwordLength = length >= 8 && length <= 64 ? length : 12;
  return settings;
}

// ------------------------------------------------------------ seal mask

int tabrix_seal_font_points(float size, float screenDpi) {
  // Guards the division below against a screen that reports no resolution.
  if (screenDpi <= 0) screenDpi = 96;
  // Enlarges the size so that text laid out at screen resolution has the right number of pixels
  // for 300 dpi. Size 22 on a 96 dpi screen: 22 * 3.125 = 68.75, cut to 68 points, which is about
  // 91 pixels, or nearly 22 points at 300 dpi.
  float scaled = static_cast<float>(static_cast<double>(size) * (300.0 / screenDpi) / 72.0);
  return static_cast<int>(scaled * 72.0f);
}

QImage tabrix_text_to_seal_mask(const QString& text, const QString& family, float size,
                                const QColor& color) {
  if (text.isEmpty()) return QImage();
  QScreen* screen = QGuiApplication::primaryScreen();
  float dpi = screen ? static_cast<float>(screen->logicalDotsPerInchX()) : 96.0f;
  int points = tabrix_seal_font_points(size, dpi);
  // A size of 0, as from a record without fontSize, ends here with a null image.
  if (points <= 0) return QImage();
  QFont font(family, points);
  QRectF bounds = QFontMetricsF(font).boundingRect(text);
  int width = static_cast<int>(bounds.width());
  int height = static_cast<int>(bounds.height());
  if (width <= 0 || height <= 0) return QImage();
  QImage canvas(width, height, QImage::Format_RGB888);
  canvas.fill(Qt::white);
  {
    // The inner block ends the painter before the canvas is converted; an image should not be read
    // while a painter is still active on it.
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.setFont(font);
    // drawText takes the baseline, while the bounding rectangle's top is measured upwards from it
    // as a negative number; -top therefore puts the highest ink at the upper edge.
    painter.drawText(QPointF(0, static_cast<int>(-bounds.top())), text);
  }
  // 300 dpi in dots per metre (300 / 0.0254), the resolution tabrix_seal_font_points reckons with.
  // It is set before the conversion so that the two-colour copy carries it.
  canvas.setDotsPerMeterX(11811);
  canvas.setDotsPerMeterY(11811);
  // One bit per pixel keeps the BMP small: 400 by 60 pixels take 60 rows of 52 bytes, 3120 bytes
  // plus headers, where 24-bit colour would take 72000.
  QImage mono = canvas.convertToFormat(QImage::Format_Mono);
  QRgb ink = color.rgb() | 0xFF000000u;
  // Recolours the ink through the colour table without touching a pixel; the OR makes the colour
  // opaque.
  if (mono.colorCount() >= 2) mono.setColor(1, ink);
  return mono;
}

QByteArray tabrix_image_to_image_data(const QImage& image) {
  QByteArray data;
  // A null image gives empty data, which Tabrix_MakeCertCSRWithMask takes as a request without a
  // mask.
  if (image.isNull()) return data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return data;
}

QByteArray RF_BIO_to_data(BIO* bio) {
  if (!bio) return QByteArray();
  char* data = nullptr;
  long length = BIO_get_mem_data(bio, &data);
  if (!data || length <= 0) return QByteArray();
  // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied before the caller
  // frees the BIO.
  return QByteArray(data, static_cast<int>(length));
}

int tabrix_add_ext(STACK_OF(X509_EXTENSION) * stack, int nid, const char* value) {
  // Parses `value` in OpenSSL's configuration syntax, where a leading "critical," sets the
  // critical flag.
  X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, nullptr, nid, value);
  if (!ext) return 0;
  // A successful push hands the extension to the stack; after a failed one it is still ours to
  // free.
  if (!sk_X509_EXTENSION_push(stack, ext)) {
    X509_EXTENSION_free(ext);
    return 0;
  }
  return 1;
}

// The reader's certificate code registers the same name and identifier
// when it meets the extension first; both find each other's entry.
int tabrix_seal_mask_nid() {
  static std::mutex lock;
  // Looking up and creating must be one step among the threads that come here, or two of them
  // could both find nothing and both create the entry.
  std::lock_guard<std::mutex> guard(lock);
  int nid = OBJ_sn2nid(kSealMaskName);
  if (nid == NID_undef) nid = OBJ_create(kSealMaskOid, kSealMaskName, kSealMaskName);
  // OBJ_create fails if other code has registered the identifier since the first lookup; this
  // second lookup then finds that entry. NID_undef remains when both fail, and the caller has to
  // test for it.
  if (nid == NID_undef) nid = OBJ_sn2nid(kSealMaskName);
  return nid;
}

// ------------------------------------------------------------ request

int Tabrix_MakeCertCSR(const TabrixUserRecord& record, const QString& fontFamily, QByteArray& csr,
                       QByteArray& publicKey, QByteArray& privateKey) {
  // The name is both the text of the mask and the subject's CommonName, so nothing can be made
  // without it.
  QString name = Text(record, "CommonName");
  if (name.isEmpty()) return TABRIX_ERR_USER;
  // A refused entry is reported as such, before the picture is drawn.
  std::unique_ptr<X509_NAME, NameFree> subject(X509_NAME_new());
  if (!subject || !BuildSubject(record, subject.get())) return TABRIX_ERR_REQUEST;
  float size = record.value(QStringLiteral("fontSize")).toFloat();
  QImage mask = tabrix_text_to_seal_mask(name, fontFamily, size, QColor(0, 0, 0));
  // The subject built above served only as a check; the call builds its own from the same record.
  return Tabrix_MakeCertCSRWithMask(record, tabrix_image_to_image_data(mask), csr, publicKey,
                                    privateKey);
}

int Tabrix_MakeCertCSRWithMask(const TabrixUserRecord& record, const QByteArray& maskBmp,
                               QByteArray& csr, QByteArray& publicKey, QByteArray& privateKey) {
  if (Text(record, "CommonName").isEmpty()) return TABRIX_ERR_USER;
  // Tested before any OpenSSL work, so an oversized picture costs no key. A mask of exactly the
  // limit passes.
  if (maskBmp.size() > TABRIX_MAX_MASK_BYTES) return TABRIX_ERR_MASK_SIZE;
  // Every entry is checked before the key is made: a refused country or
  // address must not cost a key nor go out silently without it.
  std::unique_ptr<X509_NAME, NameFree> subject(X509_NAME_new());
  if (!subject || !BuildSubject(record, subject.get())) return TABRIX_ERR_REQUEST;
  std::unique_ptr<STACK_OF(X509_EXTENSION), ExtsFree> exts(sk_X509_EXTENSION_new_null());
  if (!exts ||
      !tabrix_add_ext(exts.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") ||
      !tabrix_add_ext(exts.get(), NID_netscape_cert_type, "client,email"))
    return TABRIX_ERR_REQUEST;
  // An empty mask is allowed and leaves the extension out.
  if (!maskBmp.isEmpty()) {
    int nid = tabrix_seal_mask_nid();
    ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
    X509_EXTENSION* ext = nullptr;
    // The BMP bytes become the extension's value as they are, with no further ASN.1 wrapping
    // inside. If a step fails, `ext` stays null and is caught below.
    if (octets && nid != NID_undef &&
        ASN1_OCTET_STRING_set(octets, reinterpret_cast<const unsigned char*>(maskBmp.constData()),
                              maskBmp.size()))
      ext = X509_EXTENSION_create_by_NID(nullptr, nid, 0, octets);
    // The extension holds its own copy of the bytes, so the octet string is freed on success and
    // failure alike; a null pointer is accepted.
    ASN1_OCTET_STRING_free(octets);
    if (!ext) return TABRIX_ERR_REQUEST;
    if (!sk_X509_EXTENSION_push(exts.get(), ext)) {
      X509_EXTENSION_free(ext);
      return TABRIX_ERR_REQUEST;
    }
  }

  // The key is 2048 bits, exponent 65537, whatever the record's strength
  // says; the request is always signed with SHA-256.
  std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_RSA_gen(2048));
  if (!key) return TABRIX_ERR_REQUEST;
  std::unique_ptr<X509_REQ, ReqFree> req(X509_REQ_new());
  // Signing must come last because the signature covers version, key, subject and extensions;
  // anything changed afterwards would make it invalid. X509_REQ_sign returns the signature's
  // length, hence the test for a value above 0.
  if (!req || !X509_REQ_set_version(req.get(), X509_REQ_VERSION_1) ||
      !X509_REQ_set_pubkey(req.get(), key.get()) ||
      !X509_REQ_set_subject_name(req.get(), subject.get()) ||
      !X509_REQ_add_extensions(req.get(), exts.get()) ||
      X509_REQ_sign(req.get(), key.get(), EVP_sha256()) <= 0)
    return TABRIX_ERR_REQUEST;
  QByteArray reqPem = PemOf(WriteReq, req.get());
  QByteArray keyPem = PemOf(WriteKey, key.get());
  QByteArray pubPem = PemOf(WritePub, key.get());
  if (reqPem.isEmpty() || keyPem.isEmpty() || pubPem.isEmpty()) {
    // The private key may have been written even if another part failed, so it is wiped before
    // leaving.
    OPENSSL_cleanse(keyPem.data(), static_cast<size_t>(keyPem.size()));
    return TABRIX_ERR_REQUEST;
  }
  // The three results are assigned together at the end; on an error code the caller's arrays are
  // unchanged.
  csr = reqPem;
  publicKey = pubPem;
  privateKey = keyPem;
  return TABRIX_OK;
}

// ------------------------------------------------------------ enrolment

int Tabrix_ApplyCertificate(QNetworkAccessManager* manager, const QString& applyUrl,
                            const QString& cid, const QByteArray& csr, QByteArray& cert,
                            const TabrixRoadSettings& settings, TabrixExchangeExtras* extras) {
  if (!manager || applyUrl.isEmpty()) return TABRIX_ERR_APPLY;
  // CertAttrib is a list of name:value lines, each ended by CR LF. The template name passes
  // through the translation, so the loaded language file decides what is sent.
  QString attrib = QStringLiteral("CertificateTemplate:%1\r\nUserAgent:Tabrix-SealMaker/1.0\r\n")
                       .arg(QCoreApplication::translate("QObject", "Sign User"));
  // Every value is form-encoded, the CID too: one holding "&" or a blank
  // must reach the authority as it is.
  QByteArray body = "CertRequest=" + tabrix_url_encode_bytes(csr) +
                    "&CertAttrib=" + tabrix_url_encode_bytes(attrib.toUtf8()) +
                    "&CID=" + tabrix_url_encode_bytes(cid.toUtf8());
  // A negative isOfficial leaves the field out altogether; other values are sent as 0 or 1.
  if (extras && extras->isOfficial >= 0)
    body += "&is_official=" + QByteArray::number(extras->isOfficial ? 1 : 0);
  QUrl url(applyUrl);
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded"));
  RF_NetSetRedirects(request, false);
  // Lives on the stack for this one exchange, so its count of answers starts at zero with each
  // call.
  TabrixBasicAuth auth(url, settings);
  // The connection must be direct: Qt reads the authenticator as soon as the signal returns, and a
  // queued slot would fill it too late.
  QMetaObject::Connection link =
      QObject::connect(manager, &QNetworkAccessManager::authenticationRequired, &auth,
                       &TabrixBasicAuth::slotAuthenticationRequired, Qt::DirectConnection);
  QString problem;
  QByteArray reply = WaitForBody(manager->post(request, body), settings.timeoutMs, &problem);
  // Later requests on the shared manager must not reach this object, which ends with the function.
  QObject::disconnect(link);
  // The transport's message is stored first; the texts for a refused or incomplete answer below
  // replace it.
  if (extras) extras->problem = problem;
  Json::Value answer;
  // The object test comes before any member access, because JsonCpp does not allow looking up a
  // name in an array or a plain value.
  if (!ParseJson(reply, answer) || !answer.isObject()) {
    if (extras && problem.isEmpty())
      extras->problem = QStringLiteral("the answer of %1 is no JSON object")
                            .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return TABRIX_ERR_APPLY;
  }
  // A missing member reads as null, which has neither integer type and so counts as a refusal.
  const Json::Value& code = answer["code"];
  // The number 0 written as an integer; "0", 0.0 and a missing code fail.
  bool ok =
      (code.type() == Json::intValue || code.type() == Json::uintValue) && code.asInt64() == 0;
  if (!ok) {
    if (extras && answer["message"].isString())
      extras->serverMessage = QString::fromUtf8(answer["message"].asCString());
    // Gives, for example, "(code 7): text" with the server's message and "(code missing)" when
    // there was no code.
    if (extras)
      extras->problem =
          QStringLiteral("the authority refused the request (code %1)%2")
              .arg(JsonText(code).isEmpty() ? QStringLiteral("missing") : JsonText(code),
                   extras->serverMessage.isEmpty() ? QString()
                                                   : QStringLiteral(": ") + extras->serverMessage);
    return TABRIX_ERR_APPLY;
  }
  if (!answer["cert"].isString()) {
    if (extras) extras->problem = QStringLiteral("the authority's answer holds no certificate");
    return TABRIX_ERR_APPLY;
  }
  // The text is passed on unparsed; whether it is a certificate that fits the key shows in
  // Tabrix_MakePfx.
  cert = QByteArray(answer["cert"].asCString());
  return TABRIX_OK;
}

// ------------------------------------------------------------ PKCS#12

int Tabrix_MakePfx(const QByteArray& certPem, const QByteArray& keyPem, const QString& password,
                   QByteArray& pfx) {
  // These BIOs read the arrays in place without copying, so both arrays have to outlive them.
  std::unique_ptr<BIO, BioFree> certBio(BIO_new_mem_buf(certPem.constData(), certPem.size()));
  std::unique_ptr<BIO, BioFree> keyBio(BIO_new_mem_buf(keyPem.constData(), keyPem.size()));
  if (!certBio || !keyBio) return TABRIX_ERR_PFX;
  std::unique_ptr<X509, X509Free> cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
  // With no callback, OpenSSL takes the last argument as the passphrase instead of asking for one
  // on the terminal.
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, const_cast<char*>("")));
  // Comparing the public halves catches a certificate issued for some other key before it is
  // packed.
  if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1) return TABRIX_ERR_PFX;
  QByteArray pass = password.toUtf8();
  // The library's own defaults: AES-256-CBC with PBKDF2 and a SHA-256 MAC.
  std::unique_ptr<PKCS12, P12Free> p12(
      PKCS12_create(pass.constData(), nullptr, key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0));
  // The UTF-8 copy of the password is wiped before the result is tested, so the error path is
  // covered too.
  OPENSSL_cleanse(pass.data(), static_cast<size_t>(pass.size()));
  if (!p12) return TABRIX_ERR_PFX;
  // The first call with a null target only measures; the second writes into the buffer and moves
  // `out` past the end, which is why a separate pointer is used and not the array itself.
  int length = i2d_PKCS12(p12.get(), nullptr);
  if (length <= 0) return TABRIX_ERR_PFX;
  QByteArray der(length, '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(der.data());
  if (i2d_PKCS12(p12.get(), &out) != length) return TABRIX_ERR_PFX;
  pfx = der;
  return TABRIX_OK;
}

// ------------------------------------------------------------ upload

namespace {

// Both files go under the same field name, cert_files, and differ in their file names.
QHttpPart FilePart(const QString& fileName, const QByteArray& bytes) {
  QHttpPart part;
  part.setHeader(
      QNetworkRequest::ContentDispositionHeader,
      QByteArray("form-data; name=\"cert_files\"; filename=") + RF_NetQuoteFileName(fileName));
  part.setBody(bytes);
  return part;
}

}  // namespace

int Tabrix_UploadCert(QNetworkAccessManager* manager, const QString& uploadUrl, const QString& cid,
                      const QByteArray& cert, const QByteArray& pfx, const QString& initPassword,
                      const TabrixRoadSettings& settings, TabrixExchangeExtras* extras) {
  // The CID becomes part of two file names in the part headers, so a quote, a line break or a
  // slash in it is refused before anything is built.
  if (!manager || uploadUrl.isEmpty() || !Tabrix_IsSafeCID(cid)) return TABRIX_ERR_UPLOAD;
  // Unlike in Tabrix_ApplyCertificate, an unset value is sent as 0 here, not left out.
  int official = extras && extras->isOfficial > 0 ? 1 : 0;
  QList<QPair<QString, QString>> query;
  query << qMakePair(QStringLiteral("CID"), cid)
        << qMakePair(QStringLiteral("is_official"), QString::number(official));
  // The password travels in the body, where logs and proxies do not keep
  // it, unless the server is known to read it from the query only.
  if (settings.passwordInQuery) query << qMakePair(QStringLiteral("init_pass"), initPassword);
  QUrl url = RF_NetAppendQuery(uploadUrl, RF_NetFormEncodePairs(query));
  QHttpMultiPart* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  // The boundary is set before the request is made because the content type header below repeats
  // it; the two must be equal or the server cannot split the body.
  multi->setBoundary(QByteArrayLiteral("---------------------------644993665348601"));
  multi->append(FilePart(cid + QStringLiteral(".cer"), cert));
  multi->append(FilePart(cid + QStringLiteral(".pfx"), pfx));
  if (!settings.passwordInQuery) {
    QHttpPart pass;
    pass.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArrayLiteral("form-data; name=\"init_pass\""));
    pass.setBody(initPassword.toUtf8());
    multi->append(pass);
  }
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArray("multipart/form-data; boundary=") + multi->boundary());
  RF_NetSetRedirects(request, false);
  QNetworkReply* reply = manager->post(request, multi);
  // The parts must live as long as the reply is sending them. As a child of the reply, `multi` is
  // deleted when WaitForBody deletes the reply; without a reply it is freed here.
  if (reply)
    multi->setParent(reply);
  else
    delete multi;
  QString problem;
  QByteArray body = WaitForBody(reply, settings.timeoutMs, &problem);
  if (extras) extras->problem = problem;
  Json::Value answer;
  if (!ParseJson(body, answer) || !answer.isObject()) {
    if (extras && problem.isEmpty())
      extras->problem = QStringLiteral("the answer of %1 is no JSON object")
                            .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return TABRIX_ERR_UPLOAD;
  }
  // The upload is taken as done only on the string "success"; a good HTTP status alone is not
  // enough.
  if (answer["status"].isString() && std::strcmp(answer["status"].asCString(), "success") == 0)
    return TABRIX_OK;
  if (extras && answer["message"].isString())
    extras->serverMessage = QString::fromUtf8(answer["message"].asCString());
  if (extras)
    extras->problem =
        QStringLiteral("the server did not take the certificate%1")
            .arg(extras->serverMessage.isEmpty() ? QString()
                                                 : QStringLiteral(": ") + extras->serverMessage);
  return TABRIX_ERR_UPLOAD;
}

// ------------------------------------------------------------ whole road

int Tabrix_MakeCertAll(QNetworkAccessManager* manager, const QString& cid,
                       const TabrixUserRecord& record, const QString& fontFamily,
                       const QString& applyUrl, const QString& uploadUrl,
                       const TabrixRoadSettings& settings) {
  if (!Tabrix_IsSafeCID(cid)) return TABRIX_ERR_USER;
  // Tested first, because otherwise a certificate would be requested from the authority and the
  // road would fail only at the upload.
  if (uploadUrl.isEmpty()) return TABRIX_ERR_MAKE;
  QByteArray csr, publicKey, privateKey;
  int code = Tabrix_MakeCertCSR(record, fontFamily, csr, publicKey, privateKey);
  if (code != TABRIX_OK) return code;
  QByteArray cert, pfx;
  QString password = Text(record, "password");
  code = Tabrix_ApplyCertificate(manager, applyUrl, cid, csr, cert, settings);
  // Each step runs only if the one before gave TABRIX_OK, so `code` keeps the first failure.
  if (code == TABRIX_OK) code = Tabrix_MakePfx(cert, privateKey, password, pfx);
  // From here on the key is needed only inside the PKCS#12, so the PEM text is wiped before the
  // upload's wait, whether or not the steps above succeeded.
  OPENSSL_cleanse(privateKey.data(), static_cast<size_t>(privateKey.size()));
  if (code == TABRIX_OK)
    code = Tabrix_UploadCert(manager, uploadUrl, cid, cert, pfx, password, settings);
  return code;
}

// ------------------------------------------------------------ users

int Tabrix_FetchUserList(QNetworkAccessManager* manager, const QString& url, Json::Value& users,
                         const TabrixRoadSettings& settings) {
  if (!manager || url.isEmpty()) return TABRIX_ERR_USERLIST;
  QNetworkRequest request{QUrl(url)};
  RF_NetSetRedirects(request, false);
  QByteArray body = WaitForBody(manager->get(request), settings.timeoutMs);
  Json::Value answer;
  if (!ParseJson(body, answer) || !answer.isObject()) return TABRIX_ERR_USERLIST;
  // The type is tested first because asCString may only be called on a string.
  if (!answer["status"].isString() || std::strcmp(answer["status"].asCString(), "success") != 0)
    return TABRIX_ERR_USERLIST;
  // Success without a "users" member means an empty list, while a member that is no array is an
  // error. On an error `users` is unchanged.
  if (!answer.isMember("users")) {
    users = Json::Value(Json::arrayValue);
    return TABRIX_OK;
  }
  if (!answer["users"].isArray()) return TABRIX_ERR_USERLIST;
  users = answer["users"];
  return TABRIX_OK;
}

TabrixUserRecord Tabrix_RecordFromJson(const Json::Value& user) {
  TabrixUserRecord record;
  // Only a string is accepted as CID: the number 75 becomes an empty CID, which Tabrix_IsSafeCID
  // refuses. The name fields go through JsonText, where 75 becomes "75".
  const Json::Value& cid = user["CID"];
  record.insert(QStringLiteral("CID"), cid.isString() ? QString::fromUtf8(cid.asCString()) : "");
  record.insert(QStringLiteral("is_official"), JsonInteger(user["is_official"]));
  for (const char* key : {"CommonName", "EmailAddress", "OrgName", "OrgUnitName", "CountryName",
                          "ProvinceName", "LocalityName"})
    record.insert(QLatin1String(key), JsonText(user[key]));
  return record;
}

int Tabrix_FetchAllUsers(QNetworkAccessManager* manager, const QString& url,
                         QVector<TabrixUserRecord>& records, const TabrixRoadSettings& settings) {
  Json::Value users;
  int code = Tabrix_FetchUserList(manager, url, users, settings);
  if (code != TABRIX_OK) return code;
  for (Json::ArrayIndex i = 0; i < users.size(); ++i) {
    // Tabrix_RecordFromJson looks up members by name, which needs an object; other elements are
    // passed over without failing the list.
    if (!users[i].isObject()) continue;
    TabrixUserRecord record = Tabrix_RecordFromJson(users[i]);
    // Agrees with the fixed size of the key made in Tabrix_MakeCertCSRWithMask, which does not
    // read this value.
    record.insert(QStringLiteral("encryptStrength"), 2048);
    // Appends to what the caller already has; an earlier failure leaves `records` unchanged.
    records.append(record);
  }
  return TABRIX_OK;
}

// ------------------------------------------------------------ helpers

// Drawn from the system's generator, rejecting bytes past the last whole
// multiple of 62 so that every character is equally likely.
QString Tabrix_GenernateRandomPWD(int length) {
  if (length <= 0) length = 12;
  QString password;
  unsigned char bytes[64];
  // One block of 64 bytes can fall short through rejected bytes or a long password, so new blocks
  // are drawn until the length is reached.
  while (password.size() < length) {
    // If the generator fails, the result is empty and not a shorter password, so callers have to
    // test for an empty string.
    if (RAND_bytes(bytes, sizeof bytes) != 1) return QString();
    for (unsigned char byte : bytes) {
      // 248 is 4 * 62. Byte 247 still maps to index 61, the last character; 248 to 255 would
      // favour the first eight.
      if (byte >= 248) continue;
      password.append(QLatin1Char(kPasswordAlphabet[byte % 62]));
      if (password.size() == length) break;
    }
  }
  OPENSSL_cleanse(bytes, sizeof bytes);
  return password;
}

QString Tabrix_ErrorMessage(int code) {
  switch (code) {
    case TABRIX_OK:
      return QCoreApplication::translate("QObject", "Completed");
    case TABRIX_ERR_USER:
      return QCoreApplication::translate("QObject", "User information missed");
    case TABRIX_ERR_MASK_SIZE:
      return QCoreApplication::translate("QObject", "Seal mask size exceed 4K");
    case TABRIX_ERR_REQUEST:
      return QCoreApplication::translate("QObject", "Generate certificate request failed");
    case TABRIX_ERR_APPLY:
      return QCoreApplication::translate("QObject", "Apply certificate failed");
    case TABRIX_ERR_PFX:
      return QCoreApplication::translate("QObject", "Generate PKCS12 failed");
    case TABRIX_ERR_UPLOAD:
      return QCoreApplication::translate("QObject", "Upload certificate failed");
    case TABRIX_ERR_MAKE:
      return QCoreApplication::translate("QObject", "Make certificate failed");
    case TABRIX_ERR_TOKEN:
      return QCoreApplication::translate("QObject", "Fetch token failed");
    case TABRIX_ERR_USERLIST:
      return QCoreApplication::translate("QObject", "Read user list failed");
    default:
      // An unknown code gives an empty text, not a general message.
      return QString();
  }
}

// The characters refused are those that would break a quoted file name in a header or act as a
// path separator; blanks and "&" pass and are left to the encoding.
bool Tabrix_IsSafeCID(const QString& cid) {
  if (cid.isEmpty()) return false;
  for (QChar c : cid) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\r') ||
        c == QLatin1Char('\n') || c == QChar(0) || c == QLatin1Char('/') || c == QLatin1Char('\\'))
      return false;
  }
  return true;
}

QString Tabrix_CIDProblem(const QString& cid) {
  if (cid.isEmpty()) return QStringLiteral("is missing");
  for (QChar c : cid) {
    // Asks Tabrix_IsSafeCID about one character at a time, so both functions follow the same rule
    // and a change there carries over. The first refused character is reported: "a/b" gives "holds
    // '/'".
    if (Tabrix_IsSafeCID(QString(c))) continue;
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      return QStringLiteral("holds a line break");
    if (c == QChar(0)) return QStringLiteral("holds a NUL character");
    return QStringLiteral("holds '%1'").arg(c);
  }
  return QString();
}

QString Tabrix_UserRecordProblem(const TabrixUserRecord& record) {
  // The upper bounds of the subject's entries in certificates (RFC 5280).
  static const struct {
    const char* key;
    int most;
  } kBounds[] = {{"CommonName", 64},    {"OrgName", 64},       {"OrgUnitName", 64},
                 {"ProvinceName", 128}, {"LocalityName", 128}, {"EmailAddress", 255}};
  const QString name = Text(record, "CommonName");
  if (name.isEmpty()) return QStringLiteral("CommonName is missing or empty");
  for (const auto& bound : kBounds) {
    const QString value = Text(record, bound.key);
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (value.size() > bound.most)
      return QStringLiteral("%1 has %2 characters; at most %3 are allowed")
          .arg(QLatin1String(bound.key))
          .arg(value.size())
          .arg(bound.most);
  }
  const QString country = Text(record, "CountryName");
  bool letters = country.size() == 2;
  // isLetter alone would accept letters of other scripts, hence the ASCII limit: "FR" and "fr"
  // pass, "F1" and "FRA" do not.
  for (QChar c : country) letters = letters && c.unicode() < 128 && c.isLetter();
  // An empty country is allowed, since BuildSubject leaves empty entries out.
  if (!country.isEmpty() && !letters)
    return QStringLiteral(
               "CountryName \"%1\" must be a two-letter country code (ISO 3166, e.g. FR)")
        .arg(country);
  return QString();
}

char* tabrix_url_encode(const unsigned char* data, int length, int* outLength) {
  static const char kHex[] = "0123456789ABCDEF";
  if (length < 0) length = 0;
  // Room for the worst case, three characters per byte, and the closing NUL. The buffer comes from
  // malloc, so the caller must release it with free.
  char* out = static_cast<char*>(std::malloc(static_cast<size_t>(length) * 3 + 1));
  if (!out) return nullptr;
  int n = 0;
  for (int i = 0; i < length; ++i) {
    unsigned char c = data[i];
    // Form encoding, not path encoding: a blank becomes "+" and a real "+" becomes "%2B". "a b&"
    // gives "a+b%26".
    if (c == ' ') {
      out[n++] = '+';
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_') {
      out[n++] = static_cast<char>(c);
    } else {
      out[n++] = '%';
      // The high half of the byte comes first: 0x2F gives "2F".
      out[n++] = kHex[c >> 4];
      out[n++] = kHex[c & 15];
    }
  }
  out[n] = '\0';
  if (outLength) *outLength = n;
  return out;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // -1 marks a character that is no hex digit, as 0 is a valid value.
  return -1;
}
}  // namespace

// Works in place: the output never gets ahead of the input, so no unread byte is overwritten. The
// buffer needs length + 1 bytes, because the closing NUL lands at data[length] when nothing was
// shortened.
int tabrix_url_decode(char* data, int length) {
  if (!data || length < 0) return 0;
  int out = 0;
  for (int i = 0; i < length; ++i) {
    char c = data[i];
    // A "%" is decoded only when two hex digits follow within the length; otherwise it is kept, so
    // "%4" at the end and "%zz" stay as they are. "%41+b" gives "A b".
    if (c == '+') {
      data[out++] = ' ';
    } else if (c == '%' && length - i >= 3 && HexValue(data[i + 1]) >= 0 &&
               HexValue(data[i + 2]) >= 0) {
      data[out++] = static_cast<char>(HexValue(data[i + 1]) * 16 + HexValue(data[i + 2]));
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else {
      data[out++] = c;
    }
  }
  data[out] = '\0';
  return out;
}

QByteArray tabrix_url_encode_bytes(const QByteArray& data) {
  int length = 0;
  char* encoded = tabrix_url_encode(reinterpret_cast<const unsigned char*>(data.constData()),
                                    data.size(), &length);
  if (!encoded) return QByteArray();
  // Copies with the given length before the C buffer is freed.
  QByteArray result(encoded, length);
  std::free(encoded);
  return result;
}

// ------------------------------------------------------------ login

TabrixBasicAuth::TabrixBasicAuth(const QUrl& applyUrl, const TabrixRoadSettings& settings,
                                 QObject* parent)
    : QObject(parent), m_ApplyUrl(applyUrl), m_Settings(settings) {}

void TabrixBasicAuth::slotAuthenticationRequired(QNetworkReply* reply,
                                                 QAuthenticator* authenticator) {
  if (!reply || !authenticator) return;
  QUrl url = reply->url();
  QString scheme = url.scheme().toLower();
  // Lets an address without a port equal one that names the scheme's usual port, so https with no
  // port matches https with 443.
  int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
  bool sameServer = scheme == m_ApplyUrl.scheme().toLower() &&
                    url.host().compare(m_ApplyUrl.host(), Qt::CaseInsensitive) == 0 &&
                    url.port(defaultPort) == m_ApplyUrl.port(defaultPort);
  // A login asked for by any other scheme, host or port must not receive the enrolment password.
  // Returning with the authenticator unfilled makes Qt end the reply with an authentication error,
  // which WaitForBody reports.
  if (!sameServer) {
    RF_Log(RF_LOG_GENERAL, "certificate enrolment: login asked by another server, not answered");
    return;
  }
  // Over https the login is always allowed; over http only with the setting, because basic login
  // sends the password readable on the line.
  if (scheme != QLatin1String("https") &&
      !(scheme == QLatin1String("http") && m_Settings.allowPlainLogin)) {
    RF_Log(RF_LOG_GENERAL,
           "certificate enrolment: login over plain http refused (" TABRIX_KEY_ALLOW_PLAIN_LOGIN
           " is off)");
    return;
  }
  if (m_Settings.enrolPassword.isEmpty()) {
    RF_Log(RF_LOG_GENERAL,
           "certificate enrolment: no enrolment password is set (" TABRIX_KEY_ENROL_PASSWORD
           "), login not answered");
    return;
  }
  // One answer per exchange: a refused login is not retried in a loop.
  if (m_nAnswers > 0) {
    RF_Log(RF_LOG_GENERAL, "certificate enrolment: login refused by the authority");
    return;
  }
  // Counted before the answer is given; Qt emits the signal again when the server refuses the
  // login, and the test above then stops it.
  ++m_nAnswers;
  authenticator->setUser(m_Settings.enrolUser);
  authenticator->setPassword(m_Settings.enrolPassword);
}

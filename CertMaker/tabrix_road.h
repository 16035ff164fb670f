// One user's signing certificate, end to end: an RSA key and a request that
// carries the seal mask, the authority's web enrolment form, a PKCS#12 file
// under the user's password, and the upload of both files. Free functions
// without state; any thread may call them with a manager of its own.
#ifndef TABRIX_ROAD_H
#define TABRIX_ROAD_H

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <openssl/types.h>
#include <openssl/x509.h>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
namespace Json {
class Value;
}

typedef QMap<QString, QVariant> TabrixUserRecord;

// Result codes; Tabrix_ErrorMessage gives their texts.
enum {
  TABRIX_OK = 0,
  TABRIX_ERR_USER = -1,
  TABRIX_ERR_MASK_SIZE = -2,
  TABRIX_ERR_REQUEST = -3,
  TABRIX_ERR_APPLY = -4,
  TABRIX_ERR_PFX = -5,
  TABRIX_ERR_UPLOAD = -6,
  TABRIX_ERR_MAKE = -7,
  TABRIX_ERR_TOKEN = -8,
  TABRIX_ERR_USERLIST = -9
};

// The largest seal-mask BMP a request may carry.
const int TABRIX_MAX_MASK_BYTES = 4096;

// The road's settings, read once on the GUI thread (config.xml through the
// application object) and handed to the operations, which may run on a
// worker thread.
struct TabrixRoadSettings {
  // The enrolment form's login; without a password no challenge is answered.
  QString enrolUser = QStringLiteral("Administrator");
  QString enrolPassword;
  // The login also over plain http (off: verified https only).
  bool allowPlainLogin = false;
  // Servers that read the initial password from the upload's query.
  bool passwordInQuery = false;
  // Each exchange's own limit for its reply.
  int timeoutMs = 15000;
  int passwordLength = 12;
};

// Keys of config.xml.
#define TABRIX_KEY_ENROL_USER "app.certmaker.enrol.user"
#define TABRIX_KEY_ENROL_PASSWORD "app.certmaker.enrol.password"
#define TABRIX_KEY_ALLOW_PLAIN_LOGIN "app.certmaker.enrol.allowplainlogin"
#define TABRIX_KEY_PASSWORD_IN_QUERY "app.certmaker.upload.passwordinquery"
#define TABRIX_KEY_PASSWORD_LENGTH "app.certmaker.password.length"

// From the application's settings and network time-out; the defaults
// without an application object.
TabrixRoadSettings Tabrix_LoadSettings();

// Extra inputs and outputs of the interactive maker's exchanges.
struct TabrixExchangeExtras {
  // Sent as is_official with the enrolment and the upload; -1 sends
  // nothing with the enrolment and 0 with the upload.
  int isOfficial = -1;
  // The server's "message" of a refusal that parsed.
  QString serverMessage;
  // What went wrong with the exchange, for a person: nothing listening, an
  // HTTP status, no answer in time, an answer that is no JSON or a refusal
  // (empty on success).
  QString problem;
};

// Request making.
int Tabrix_MakeCertCSR(const TabrixUserRecord& record, const QString& fontFamily, QByteArray& csr,
                       QByteArray& publicKey, QByteArray& privateKey);
// The same with a seal mask already encoded (empty: no mask extension).
int Tabrix_MakeCertCSRWithMask(const TabrixUserRecord& record, const QByteArray& maskBmp,
                               QByteArray& csr, QByteArray& publicKey, QByteArray& privateKey);
QImage tabrix_text_to_seal_mask(const QString& text, const QString& family, float size,
                                const QColor& color);
// The point size of the seal-mask font for a size drawn at 300 dpi on a
// screen of `screenDpi` logical dots per inch.
int tabrix_seal_font_points(float size, float screenDpi);
QByteArray tabrix_image_to_image_data(const QImage& image);
QByteArray RF_BIO_to_data(BIO* bio);
int tabrix_add_ext(STACK_OF(X509_EXTENSION) * stack, int nid, const char* value);
// The seal-mask object's id in the library's table, registered on first use.
int tabrix_seal_mask_nid();

// Enrolment, PKCS#12 and upload.
int Tabrix_ApplyCertificate(QNetworkAccessManager* manager, const QString& applyUrl,
                            const QString& cid, const QByteArray& csr, QByteArray& cert,
                            const TabrixRoadSettings& settings,
                            TabrixExchangeExtras* extras = nullptr);
int Tabrix_MakePfx(const QByteArray& certPem, const QByteArray& keyPem, const QString& password,
                   QByteArray& pfx);
int Tabrix_UploadCert(QNetworkAccessManager* manager, const QString& uploadUrl, const QString& cid,
                      const QByteArray& cert, const QByteArray& pfx, const QString& initPassword,
                      const TabrixRoadSettings& settings, TabrixExchangeExtras* extras = nullptr);
int Tabrix_MakeCertAll(QNetworkAccessManager* manager, const QString& cid,
                       const TabrixUserRecord& record, const QString& fontFamily,
                       const QString& applyUrl, const QString& uploadUrl,
                       const TabrixRoadSettings& settings);

// User list.
int Tabrix_FetchUserList(QNetworkAccessManager* manager, const QString& url, Json::Value& users,
                         const TabrixRoadSettings& settings);
int Tabrix_FetchAllUsers(QNetworkAccessManager* manager, const QString& url,
                         QVector<TabrixUserRecord>& records, const TabrixRoadSettings& settings);
// A user object's members as a record (also the page's parameter text).
TabrixUserRecord Tabrix_RecordFromJson(const Json::Value& user);

// Helpers.
QString Tabrix_GenernateRandomPWD(int length = 12);
QString Tabrix_ErrorMessage(int code);
// A CID names files and travels in queries: no quotes, CR, LF, NUL or
// slashes, and not empty.
bool Tabrix_IsSafeCID(const QString& cid);
// Why the CID is refused ("is missing", "holds '/'"); empty for a safe one.
QString Tabrix_CIDProblem(const QString& cid);
// What in the user record keeps a request from being made, entry by entry,
// as the certificate's subject bounds it (a CommonName of 1 to 64
// characters, a two-letter CountryName, ...); empty when it can be made.
QString Tabrix_UserRecordProblem(const TabrixUserRecord& record);
char* tabrix_url_encode(const unsigned char* data, int length, int* outLength = nullptr);
int tabrix_url_decode(char* data, int length);
// The form encoding as a byte array.
QByteArray tabrix_url_encode_bytes(const QByteArray& data);

// Answers the enrolment form's basic challenge: once, only for the apply
// URL's host and port, only over https unless plain login is allowed, and
// only with a configured password.
class TabrixBasicAuth : public QObject {
  Q_OBJECT
 public:
  TabrixBasicAuth(const QUrl& applyUrl, const TabrixRoadSettings& settings,
                  QObject* parent = nullptr);
  int Answers() const { return m_nAnswers; }

 public slots:
  void slotAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);

 private:
  QUrl m_ApplyUrl;
  TabrixRoadSettings m_Settings;
  int m_nAnswers = 0;
};

#endif  // TABRIX_ROAD_H

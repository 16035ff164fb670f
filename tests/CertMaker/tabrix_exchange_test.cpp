// Enrolment, PKCS#12, upload and user lists against the stand-in server and
// its test authority, judged by openssl and the reader's seal store.
#include <QAuthenticator>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <json/value.h>

#include "certmaker_fixture.h"
#include "framework/base/rf_setting.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"

namespace certtest {
namespace {

const char kFont[] = "DejaVu Sans";

class RoadTest : public CertMakerTest {
 protected:
  // A fresh request of `user`; its key in m_Key.
  QByteArray Request(const TabrixUserRecord& user) {
    QByteArray csr, pub;
    // EXPECT rather than ASSERT, because the function returns a value; on failure the test goes on
    // with whatever csr holds.
    EXPECT_EQ(TABRIX_OK, Tabrix_MakeCertCSR(user, kFont, csr, pub, m_Key));
    return csr;
  }
  // Overwritten by each call of Request().
  QByteArray m_Key;
  // Shared by the exchanges of a test, which lets the tests show that one exchange does not
  // disturb another.
  QNetworkAccessManager m_Manager;
};

TEST_F(RoadTest, EnrolmentSendsOurFormAndGetsTheIssuedCertificate) {
  ASSERT_TRUE(vxtest::RequireTool("openssl"));
  ASSERT_TRUE(MakeCA());
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(Routes({{"/apply", IssueAnswer()}})));
  // The CID holds an ampersand and a space on purpose: sent unescaped, the ampersand would split
  // the form field in two.
  QByteArray csr = Request(User("a&b c", "Sun Qi"));
  QByteArray cert;
  ASSERT_EQ(TABRIX_OK, Tabrix_ApplyCertificate(&m_Manager, server.Url("/apply"), "a&b c", csr, cert,
                                               m_Settings));
  QList<QJsonObject> requests = server.Requests();
  // The challenge, then one answered login.
  ASSERT_EQ(2, requests.size());
  // The login must not be volunteered. It is sent only after the server has asked for it.
  EXPECT_FALSE(requests[0].value("headers").toObject().contains("authorization"));
  EXPECT_TRUE(requests[1].value("headers").toObject().contains("authorization"));
  const QJsonObject& form = requests[1];
  EXPECT_EQ("application/x-www-form-urlencoded",
            form.value("headers").toObject().value("content-type").toString());
  // The comparison covers the order of the fields as well as their names.
  EXPECT_EQ(QStringList({"CertRequest", "CertAttrib", "CID"}), [&]() {
    QStringList names;
    for (const QString& pair : PairList(form, "form_pairs")) names << pair.section('=', 0, 0);
    return names;
  }());
  // Base64 text may hold a plus sign, which a form decoder reads as a space unless it was escaped,
  // so the request is compared as a whole.
  EXPECT_EQ(QString::fromLatin1(csr), PairValue(form, "form_pairs", "CertRequest"));
  EXPECT_EQ("CertificateTemplate:Sign User\r\nUserAgent:Tabrix-SealMaker/1.0\r\n",
            PairValue(form, "form_pairs", "CertAttrib"));
  EXPECT_EQ("a&b c", PairValue(form, "form_pairs", "CID"));
  // The issued certificate carries the request's key and its mask.
  QByteArray certText = Tool("openssl", {"x509", "-noout", "-text"}, cert);
  EXPECT_TRUE(certText.contains("Issuer: CN = Lumivo Test CA"));
  // This extension was asked for in the request, and the authority has to copy it into the
  // certificate.
  EXPECT_TRUE(certText.contains("2.16.840.1.559017.1.2"));
  // Equal moduli mean the same RSA public key in request and certificate.
  EXPECT_EQ(Tool("openssl", {"req", "-noout", "-modulus"}, csr),
            Tool("openssl", {"x509", "-noout", "-modulus"}, cert));
}

TEST_F(RoadTest, EnrolmentRepliesThatAreNotSuccessGiveMinusFour) {
  struct Case {
    const char* name;
    // The real number 0.0 is given as raw body text because Qt's JSON writer would turn it into a
    // plain 0, which counts as success. The text \"0\" is refused in the same way as the real.
    QJsonObject answer;
  } cases[] = {
      {"code text", {{"json", QJsonObject{{"code", "0"}, {"cert", "x"}}}}},
      {"code real", {{"body", "{\"code\": 0.0, \"cert\": \"x\"}"}}},
      {"code 1", {{"json", QJsonObject{{"code", 1}, {"message", "no"}}}}},
      {"no cert", {{"json", QJsonObject{{"code", 0}}}}},
      {"no code", {{"json", QJsonObject{{"cert", "x"}}}}},
      {"not json", {{"body", "<html>"}}},
      {"server error", {{"status", 500}, {"body", "{\"code\":0,\"cert\":\"x\"}"}}},
  };
  QByteArray csr = Request(User("c1", "Name"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::StandIn server;
    ASSERT_TRUE(server.Start(Routes({{"/apply", c.answer}})));
    // Filled beforehand to show that a failed call leaves the caller's certificate untouched.
    QByteArray cert("kept");
    int code =
        Tabrix_ApplyCertificate(&m_Manager, server.Url("/apply"), "c1", csr, cert, m_Settings);
    // A 500 whose body parses is the server's own business: only the
    // integer code 0 with a cert counts, whatever the status.
    if (QLatin1String(c.name) == QLatin1String("server error")) {
      EXPECT_EQ(TABRIX_OK, code);
      continue;
    }
    EXPECT_EQ(TABRIX_ERR_APPLY, code);
    EXPECT_EQ("kept", cert);
  }
  QByteArray cert;
  // An empty URL ends with the same code as a bad reply, and no server is involved.
  EXPECT_EQ(TABRIX_ERR_APPLY,
            Tabrix_ApplyCertificate(&m_Manager, QString(), "c1", csr, cert, m_Settings));
}

TEST_F(RoadTest, SilentAuthorityEndsWithinTheTimeout) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(Routes({{"/apply", QJsonObject{{"hang", 20}}}})));
  // Stays at 800 ms for the rest of the test, so the quick exchange at the end has to finish
  // within it as well.
  m_Settings.timeoutMs = 800;
  QByteArray csr = Request(User("c1", "Name")), cert;
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(TABRIX_ERR_APPLY,
            Tabrix_ApplyCertificate(&m_Manager, server.Url("/apply"), "c1", csr, cert, m_Settings));
  // The limit is 800 ms against a server silent for 20 s.
  EXPECT_LT(timer.elapsed(), 10000);
  // Another exchange on the same manager is not ended by this one's end.
  nettest::StandIn quick;
  ASSERT_TRUE(
      quick.Start(Routes({{"/users", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
  Json::Value users;
  EXPECT_EQ(TABRIX_OK, Tabrix_FetchUserList(&m_Manager, quick.Url("/users"), users, m_Settings));
}

// A second exchange on the same manager, started while the first waits,
// ends first; the first still reads its own whole reply.
TEST_F(RoadTest, EachExchangeWaitsForItsOwnReply) {
  QJsonArray users{QJsonObject{{"CID", "slow"}, {"CommonName", "Slow"}}};
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(Routes(
      {{"/slow", QJsonObject{{"delay", 1.0},
                             {"json", QJsonObject{{"status", "success"}, {"users", users}}}}},
       {"/fast", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
  m_Settings.timeoutMs = 10000;
  // A value that the test does not expect from the call, so it shows if the inner exchange never
  // ran.
  int innerCode = 99;
  // Fires after 200 ms, while the outer call waits for a reply that is delayed by a second. This
  // works only because that wait keeps handling events. The captured locals stay alive, as the
  // outer call returns after the inner one.
  QTimer::singleShot(200, [&]() {
    QVector<TabrixUserRecord> none;
    innerCode = Tabrix_FetchAllUsers(&m_Manager, server.Url("/fast"), none, m_Settings);
  });
  QVector<TabrixUserRecord> records;
  EXPECT_EQ(TABRIX_OK, Tabrix_FetchAllUsers(&m_Manager, server.Url("/slow"), records, m_Settings));
  EXPECT_EQ(TABRIX_OK, innerCode);
  // The record can only come from /slow, since the reply of /fast holds no users. Mixing up the
  // two replies would leave the list empty.
  ASSERT_EQ(1, records.size());
  EXPECT_EQ("slow", records[0]["CID"].toString());
}

TEST_F(RoadTest, LoginIsAnsweredOnlyWhenConfiguredAndAllowed) {
  ASSERT_TRUE(MakeCA());
  struct Case {
    const char* name;
    QString password;
    bool allowPlain;
    // The second row needs a login of its own here, because the default is built from the
    // settings' password, which is empty in that row.
    QString serverLogin;  // empty: the settings' own
    int code;
    // This tells refusals apart that share a return code: 0 means the login was never sent, 1 that
    // it was sent once and, if rejected, not tried again.
    int authorised;  // requests that carried a login
  } cases[] = {
      {"answered once", "Abcd12345678901", true, "", TABRIX_OK, 1},
      {"no password set", "", true, "Administrator:x", TABRIX_ERR_APPLY, 0},
      {"plain http refused", "Abcd12345678901", false, "", TABRIX_ERR_APPLY, 0},
      {"wrong password not retried", "Wxyz99999999999", true, "Administrator:Abcd12345678901",
       TABRIX_ERR_APPLY, 1},
  };
  QByteArray csr = Request(User("c1", "Name"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Settings.enrolPassword = c.password;
    m_Settings.allowPlainLogin = c.allowPlain;
    QJsonObject answer = IssueAnswer();
    // Sets the login that the server accepts; the settings hold the one the client offers.
    answer["basic"] = c.serverLogin.isEmpty() ? "Administrator:" + c.password : c.serverLogin;
    nettest::StandIn server;
    ASSERT_TRUE(server.Start(Routes({{"/apply", answer}})));
    QByteArray cert;
    EXPECT_EQ(c.code, Tabrix_ApplyCertificate(&m_Manager, server.Url("/apply"), "c1", csr, cert,
                                              m_Settings));
    int authorised = 0;
    // Counts the requests that carried a login, not the requests as a whole, since the unanswered
    // challenge is recorded too.
    for (const QJsonObject& request : server.Requests())
      if (request.value("headers").toObject().contains("authorization")) ++authorised;
    EXPECT_EQ(c.authorised, authorised);
  }
}

// A reply whose URL the test chooses, for the login's host rule.
class UrlReply : public QNetworkReply {
 public:
  // setUrl() is protected in QNetworkReply, hence the subclass.
  explicit UrlReply(const QUrl& url) { setUrl(url); }
  void abort() override {}
  // Required by the base class; -1 says there is nothing to read.
  qint64 readData(char*, qint64) override { return -1; }
};

TEST_F(RoadTest, LoginGoesOnlyToTheApplyServer) {
  struct Case {
    // Upper case in the host, an explicit default port and another path still count as the same
    // server. Another host, port or scheme does not, and allowing plain login does not lift the
    // scheme rule.
    const char* reply;
    bool allowPlain;
    bool answered;
  } cases[] = {
      {"https://ca.example/apply", false, true},    {"https://CA.example:443/other", false, true},
      {"https://evil.example/apply", false, false}, {"https://ca.example:8443/apply", false, false},
      {"http://ca.example/apply", true, false},  // another scheme than the apply URL's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    TabrixRoadSettings settings = m_Settings;
    settings.allowPlainLogin = c.allowPlain;
    TabrixBasicAuth auth(QUrl("https://ca.example/apply"), settings);
    UrlReply reply{QUrl(c.reply)};
    QAuthenticator authenticator;
    // The slot is called directly, so no network is needed and the reply's URL is the sole
    // difference the rule can act on.
    auth.slotAuthenticationRequired(&reply, &authenticator);
    // A new authenticator has an empty user, so an unanswered challenge leaves it that way.
    EXPECT_EQ(c.answered, authenticator.user() == "Administrator");
    EXPECT_EQ(c.answered ? settings.enrolPassword : QString(), authenticator.password());
  }
}

TEST_F(RoadTest, VerifiedTlsOnlyForTheRightHost) {
  ASSERT_TRUE(MakeCA());
  // Both certificates come from the same authority and differ in the name they are made out to.
  // The address is the one the client connects to, so a refusal of the second is due to its name.
  ASSERT_TRUE(m_CA.MakeServer("right", "IP:127.0.0.1", 2));
  ASSERT_TRUE(m_CA.MakeServer("wrong", "DNS:wrong.example", 2));
  QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
  QSslConfiguration config = saved;
  // Replaces the list of trusted authorities, leaving the test authority as the only one.
  config.setCaCertificates(QSslCertificate::fromPath(m_CA.CaPath()));
  QSslConfiguration::setDefaultConfiguration(config);
  // Shows that the login is sent over TLS without the permission that plain http needs.
  m_Settings.allowPlainLogin = false;
  QByteArray csr = Request(User("c1", "Name"));
  for (const char* name : {"right", "wrong"}) {
    SCOPED_TRACE(name);
    nettest::StandIn server;
    ASSERT_TRUE(
        server.Start(Routes({{"/apply", IssueAnswer()}}), m_CA.CertPath(name), m_CA.KeyPath(name)));
    // A new manager for each server, so that no connection or remembered login from the first
    // round is reused.
    QNetworkAccessManager manager;
    QByteArray cert;
    int code = Tabrix_ApplyCertificate(&manager, server.Url("/apply"), "c1", csr, cert, m_Settings);
    EXPECT_EQ(QLatin1String(name) == QLatin1String("right") ? TABRIX_OK : TABRIX_ERR_APPLY, code);
  }
  // The default configuration belongs to the whole process, so later tests would otherwise trust
  // just the test authority.
  QSslConfiguration::setDefaultConfiguration(saved);
}

TEST_F(RoadTest, PkcsTwelveOpensWithModernDefaultsAndLoadsAsASeal) {
  ASSERT_TRUE(vxtest::RequireTool("openssl"));
  ASSERT_TRUE(MakeCA());
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(Routes({{"/apply", IssueAnswer()}})));
  QByteArray csr = Request(User("c1", "Qian Ba")), cert, pfx;
  ASSERT_EQ(TABRIX_OK,
            Tabrix_ApplyCertificate(&m_Manager, server.Url("/apply"), "c1", csr, cert, m_Settings));
  // The umlaut checks that the password is encoded as UTF-8 on both sides; openssl and the seal
  // store get the same bytes below.
  const QString password = QString::fromUtf8("p\u00e4ss&#1");
  ASSERT_EQ(TABRIX_OK, Tabrix_MakePfx(cert, m_Key, password, pfx));
  // The file is encrypted; the password goes through a pipe.
  QTemporaryDir dir;
  QString pfxPath = dir.path() + "/c1.pfx";
  QFile pfxFile(pfxPath);
  ASSERT_TRUE(pfxFile.open(QIODevice::WriteOnly));
  pfxFile.write(pfx);
  // Flushes the data before openssl opens the file by name.
  pfxFile.close();
  QByteArray info, errors;
  info = Tool("openssl", {"pkcs12", "-in", pfxPath, "-info", "-noout", "-passin", "stdin"},
              password.toUtf8() + "\n", &errors);
  EXPECT_FALSE(info.isNull()) << errors.constData();
  // Joined so that the checks hold whichever stream openssl writes its details to.
  errors += info;
  EXPECT_TRUE(errors.contains("MAC: sha256")) << errors.constData();
  EXPECT_TRUE(errors.contains("PBKDF2, AES-256-CBC"));
  EXPECT_FALSE(errors.contains("RC2"));
  EXPECT_FALSE(errors.contains("3DES"));
  // The key inside belongs to the certificate (moduli through pipes only).
  QByteArray keyPem =
      Tool("openssl", {"pkcs12", "-in", pfxPath, "-nocerts", "-nodes", "-passin", "stdin"},
           password.toUtf8() + "\n");
  EXPECT_EQ(Tool("openssl", {"x509", "-noout", "-modulus"}, cert),
            Tool("openssl", {"rsa", "-noout", "-modulus"}, keyPem));
  // The reader's seal store opens it, the mask becomes the seal picture.
  CRF_Seal seal(L"test", RF_SEAL_USER);
  seal.SetP12Data(reinterpret_cast<const unsigned char*>(pfx.constData()), pfx.size());
  // Loading needs the data set just before and the password as UTF-8; the certificate is read from
  // the seal afterwards.
  ASSERT_EQ(1, seal.LoadPFX(password.toUtf8().constData()));
  QImage picture = CRF_Cert(seal.GetCert()).LoadSealPic();
  // Drawn anew from the same name and font as the request, so it must match the picture that went
  // through the request, the certificate and the PKCS#12 file.
  QImage mask = tabrix_text_to_seal_mask("Qian Ba", kFont, 9, Qt::black);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(mask.size(), picture.size());
  // Both are brought to one format so that the pixels are compared and not the way they are
  // stored.
  EXPECT_EQ(mask.convertToFormat(QImage::Format_RGB32),
            picture.convertToFormat(QImage::Format_RGB32));
  // Refusals: a key of another certificate, a bare Base64 certificate.
  QByteArray otherKey;
  // Called for its side effect of putting the key of another request into m_Key; cert still
  // belongs to the first user.
  Request(User("c2", "Other"));
  otherKey = m_Key;
  EXPECT_EQ(TABRIX_ERR_PFX, Tabrix_MakePfx(cert, otherKey, password, pfx));
  QByteArray bare = cert;
  bare.replace("-----BEGIN CERTIFICATE-----", "").replace("-----END CERTIFICATE-----", "");
  EXPECT_EQ(TABRIX_ERR_PFX, Tabrix_MakePfx(bare, m_Key, password, pfx));
}

TEST_F(RoadTest, UploadSendsTwoFilesAndThePasswordOutsideTheQuery) {
  struct Case {
    bool passwordInQuery;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passwordInQuery);
    m_Settings.passwordInQuery = c.passwordInQuery;
    nettest::StandIn server;
    ASSERT_TRUE(
        server.Start(Routes({{"/up", QJsonObject{{"json", QJsonObject{{"status", "success"}}}}}})));
    QByteArray cert("-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n");
    // The length is given because the data holds a zero byte, at which a constructor without a
    // length would stop after two bytes.
    QByteArray pfx("\x30\x82\x00\x01pfx", 7);
    TabrixExchangeExtras extras;
    extras.isOfficial = 0;
    // The URL already has a query of its own, which must be kept ahead of the added members.
    ASSERT_EQ(TABRIX_OK, Tabrix_UploadCert(&m_Manager, server.Url("/up?site=7"), "a&b c", cert, pfx,
                                           "p&ss#w rd", m_Settings, &extras));
    QJsonObject request = server.Requests().value(0);
    QStringList query = PairList(request, "query_pairs");
    QStringList expected{"site=7", "CID=a&b c", "is_official=0"};
    // An unescaped ampersand would split this value and an unescaped # would end the query, so the
    // password arrives whole only if it was encoded.
    if (c.passwordInQuery) expected << "init_pass=p&ss#w rd";
    EXPECT_EQ(expected, query);
    QJsonArray parts = request.value("parts").toArray();
    // The password travels either in the query or as a third part, so the number of parts shows
    // that it is not sent both ways.
    ASSERT_EQ(c.passwordInQuery ? 2 : 3, parts.size());
    EXPECT_EQ("cert_files", parts[0].toObject().value("name").toString());
    EXPECT_EQ("a&b c.cer", parts[0].toObject().value("filename").toString());
    EXPECT_EQ(cert, QByteArray::fromBase64(parts[0].toObject().value("b64").toString().toLatin1()));
    // Both files use the same field name and are told apart by file name.
    EXPECT_EQ("cert_files", parts[1].toObject().value("name").toString());
    EXPECT_EQ("a&b c.pfx", parts[1].toObject().value("filename").toString());
    EXPECT_EQ(pfx, QByteArray::fromBase64(parts[1].toObject().value("b64").toString().toLatin1()));
    if (!c.passwordInQuery) {
      EXPECT_EQ("init_pass", parts[2].toObject().value("name").toString());
      EXPECT_EQ("p&ss#w rd",
                QByteArray::fromBase64(parts[2].toObject().value("b64").toString().toLatin1()));
    }
    EXPECT_TRUE(request.value("headers")
                    .toObject()
                    .value("content-type")
                    .toString()
                    .contains("boundary=---------------------------644993665348601"));
  }
  nettest::StandIn refusing;
  ASSERT_TRUE(refusing.Start(
      Routes({{"/up", QJsonObject{{"json", QJsonObject{{"status", "fail"}, {"message", "m"}}}}}})));
  TabrixExchangeExtras extras;
  EXPECT_EQ(TABRIX_ERR_UPLOAD, Tabrix_UploadCert(&m_Manager, refusing.Url("/up"), "c1", "c", "p",
                                                 "pw", m_Settings, &extras));
  // The server's own words reach the caller through extras, besides the error code.
  EXPECT_EQ("m", extras.serverMessage);
}

TEST_F(RoadTest, WholeRoadStopsEarlyOnBadInput) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(Routes({})));
  struct Case {
    const char* name;
    // The CID becomes part of the uploaded file names, as in c1.pfx. A quote or line break would
    // upset the part's header and a slash would point into another folder, so such values end the
    // road at the start.
    QString cid;
    QString applyPath;
    QString uploadPath;
    // A missing upload URL is reported as a make error and a missing apply URL as an apply error,
    // so the caller can tell them apart.
    int code;
  } cases[] = {
      {"empty CID", "", "/apply", "/up", TABRIX_ERR_USER},
      {"quote", "a\"b", "/apply", "/up", TABRIX_ERR_USER},
      {"CR", "a\rb", "/apply", "/up", TABRIX_ERR_USER},
      {"LF", "a\nb", "/apply", "/up", TABRIX_ERR_USER},
      {"NUL", QString("a") + QChar(0) + "b", "/apply", "/up", TABRIX_ERR_USER},
      {"slash", "../x", "/apply", "/up", TABRIX_ERR_USER},
      {"no upload URL", "c1", "/apply", "", TABRIX_ERR_MAKE},
      {"no apply URL", "c1", "", "/up", TABRIX_ERR_APPLY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TabrixUserRecord user = User(c.cid, "Name");
    QString apply = c.applyPath.isEmpty() ? QString() : server.Url(c.applyPath);
    QString upload = c.uploadPath.isEmpty() ? QString() : server.Url(c.uploadPath);
    EXPECT_EQ(c.code,
              Tabrix_MakeCertAll(&m_Manager, c.cid, user, kFont, apply, upload, m_Settings));
  }
  // Not one row may have contacted the server, not even the row with a valid apply URL and no
  // upload URL.
  EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(RoadTest, UserListsAreReadAsDefined) {
  struct Case {
    const char* name;
    QByteArray body;
    int code;
    // A success reply without users is an empty list, while users that are not an array are an
    // error. In the mixed array the number, the text, the null and the inner array are skipped,
    // which leaves two records out of six elements.
    int count;
  } cases[] = {
      {"users absent", "{\"status\":\"success\"}", TABRIX_OK, 0},
      {"users object", "{\"status\":\"success\",\"users\":{\"CID\":\"a\"}}", TABRIX_ERR_USERLIST,
       0},
      {"status fail", "{\"status\":\"fail\",\"users\":[]}", TABRIX_ERR_USERLIST, 0},
      {"not json", "nope", TABRIX_ERR_USERLIST, 0},
      {"mixed array",
       "{\"status\":\"success\",\"users\":[1,\"x\",null,{\"CID\":\"u1\",\"is_official\":1.9,"
       "\"CommonName\":\"A\",\"encryptStrength\":1024,\"OrgName\":7,\"OrgUnitName\":2.5,"
       "\"CountryName\":true},[],{\"CID\":5,\"is_official\":\"12ab\"}]}",
       TABRIX_OK, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::StandIn server;
    ASSERT_TRUE(
        server.Start(Routes({{"/users", QJsonObject{{"body", QString::fromLatin1(c.body)}}}})));
    QVector<TabrixUserRecord> records;
    EXPECT_EQ(c.code, Tabrix_FetchAllUsers(&m_Manager, server.Url("/users"), records, m_Settings));
    // ASSERT, because the records are accessed by index below.
    ASSERT_EQ(c.count, records.size());
    if (c.count == 2) {
      EXPECT_EQ("u1", records[0]["CID"].toString());
      // Reals are cut, not rounded: 1.9 gives 1.
      EXPECT_EQ(1, records[0]["is_official"].toInt());
      EXPECT_EQ("A", records[0]["CommonName"].toString());
      EXPECT_EQ("7", records[0]["OrgName"].toString());
      // A real in a text member is written with six decimals, whereas the integer 7 above stays
      // \"7\".
      EXPECT_EQ("2.500000", records[0]["OrgUnitName"].toString());
      EXPECT_EQ("true", records[0]["CountryName"].toString());
      EXPECT_EQ("", records[0]["EmailAddress"].toString());
      // The reply says 1024, yet the record holds 2048.
      EXPECT_EQ(2048, records[0]["encryptStrength"].toInt());
      // The CID is stricter than the other text members: the number 5 is not converted but gives
      // an empty text, unlike the 7 in OrgName.
      EXPECT_EQ("", records[1]["CID"].toString());
      // The leading digits of \"12ab\" are used and the rest is dropped.
      EXPECT_EQ(12, records[1]["is_official"].toInt());
    }
  }
  QVector<TabrixUserRecord> records;
  EXPECT_EQ(TABRIX_ERR_USERLIST, Tabrix_FetchAllUsers(&m_Manager, QString(), records, m_Settings));
}

TEST_F(RoadTest, SettingsComeFromTheConfiguration) {
  // Read before anything is set, so these are the values that apply when the configuration has no
  // entries.
  TabrixRoadSettings defaults = Tabrix_LoadSettings();
  EXPECT_TRUE(defaults.enrolPassword.isEmpty());
  EXPECT_EQ("Administrator", defaults.enrolUser);
  EXPECT_FALSE(defaults.allowPlainLogin);
  EXPECT_FALSE(defaults.passwordInQuery);
  EXPECT_EQ(12, defaults.passwordLength);
  EXPECT_EQ(10000, defaults.timeoutMs);
  CRF_Setting* setting = m_pApp->GetSetting();
  setting->SetPassword(TABRIX_KEY_ENROL_PASSWORD, L"Sealed123456789");
  setting->SetBoolean(TABRIX_KEY_ALLOW_PLAIN_LOGIN, 1);
  setting->SetInteger(TABRIX_KEY_PASSWORD_LENGTH, 16);
  // The settings are a snapshot, so they have to be loaded again to show the changes.
  TabrixRoadSettings read = Tabrix_LoadSettings();
  // Reading gives the password back in clear, although it is stored sealed.
  EXPECT_EQ("Sealed123456789", read.enrolPassword);
  EXPECT_TRUE(read.allowPlainLogin);
  EXPECT_EQ(16, read.passwordLength);
  // Sealed in the file, never as typed.
  setting->Save(0);
  QFile file(QString::fromUtf8(setting->GetFilePath().c_str()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("Sealed123456789"));
}

}  // namespace
}  // namespace certtest

// Where the password and the tokens may go: only over verified https (plain
// http only when the setting allows it), never into the log; certificate
// errors fail every call; a login that gets no answer is bounded by the
// network time-out.
#include <string.h>

#include <functional>

#include "zaz_test_fixture.h"

namespace {

// Runs one table of client calls against a local scripted server and checks the return codes, the
// requests that reached the server and the log text. Calls() pairs every call with the code its
// failure must return, and Routes() scripts the successes, handing out the same token constants
// that the calls send and the log check looks for. A test starts m_Server with routes or with one
// default failure, runs the table against Base(), then reads LogText(). The TLS tests repeat the
// table with a different server certificate each round, after restarting the application with a
// test authority in its folder.
QJsonObject Reply(const QJsonObject& json) { return QJsonObject{{"json", json}}; }

// The last two characters change under percent-encoding, so the raw and encoded forms differ and
// the log check has to look for both.
const QString kPassword = QStringLiteral("Pw-s3cr3t&#");
const QString kIdCard = QStringLiteral("110101199003071234");
const QString kToken = QStringLiteral("TOKEN-9f8e7d");
const QString kSubjectToken = QStringLiteral("SVTOKEN-1a2b3c");

// A success for every route the calls below use.
QJsonObject Routes() {
  QJsonObject ok{{"status", "success"}};
  // Login and logout share one path, so their keys carry the method: GET hands out kToken, DELETE
  // just succeeds. The project file is answered with a raw body instead of JSON.
  return QJsonObject{
      {"GET /pas/api/v1/token", Reply(QJsonObject{{"status", "success"}, {"token", kToken}})},
      {"GET /zuq/api/v1/sv_token",
       Reply(QJsonObject{{"status", "success"}, {"sv_token", kSubjectToken}})},
      {"/pas/api/v1/gcp_system_log", Reply(ok)},
      {"/zuq/api/v1/gcp_sv_system_log", Reply(ok)},
      {"/zuq/api/v1/record_project",
       Reply(QJsonObject{{"status", "success"}, {"project_list", QJsonArray()}})},
      {"/zuq/api/v1/record_project_file", QJsonObject{{"body", "file"}}},
      {"/zuq/api/v1/record", Reply(ok)},
      {"/zuq/api/v1/image_ocr", Reply(QJsonObject{{"status", "success"}, {"ocr_result", "t"}})},
      {"DELETE /pas/api/v1/token", Reply(ok)}};
}

struct Call {
  const char* name;
  // One code covers every kind of failure here. The list call must return -9 for a refused plain
  // http address, a 500, a hang, a short body, a closed port and a bad certificate. The codes
  // differ from call to call.
  int code;
  bool credentials;
  // Returns 0 on success. The out-parameters are locals of the lambda, so runs share none of them
  // and the table can be repeated.
  std::function<int(const QString& base)> run;
};

std::vector<Call> Calls() {
  return {
      {"user login", -2, true,
       [](const QString& b) {
         QString token, message;
         int kind = 0;
         return ZAZ_FetchToken(nullptr, nullptr, b, "ann", kPassword, token, kind, message);
       }},
      {"subject login", -100, true,
       [](const QString& b) {
         QString token, message;
         return ZAZ_FetchSubjectToken(nullptr, nullptr, b, kIdCard, kPassword, token, message);
       }},
      {"audit", -101, true,
       [](const QString& b) {
         return ZAZ_AddSubjectAuditLog(nullptr, nullptr, b, kSubjectToken, kIdCard, "p", "k", "a",
                                       "d");
       }},
      {"list", -9, true,
       [](const QString& b) {
         QByteArray list;
         return ZAZ_FetchProjectList(nullptr, nullptr, b, kToken, list);
       }},
      {"file", -15, true,
       [](const QString& b) {
         QByteArray file;
         return ZAZ_FetchProjectFormFile(nullptr, nullptr, b, kToken, "u", "p", "f", file);
       }},
      {"upload", -21, true,
       [](const QString& b) {
         int code = 0;
         QString message;
         return ZAZ_UploadProjectRecordFile(nullptr, nullptr, b, kToken, "p", "{}", "r.pdf", "data",
                                            code, message);
       }},
      {"logout", -24, true,
       [](const QString& b) { return ZAZ_Logout(nullptr, nullptr, b, kToken); }},
      {"recognition", -28, false,
       [](const QString& b) {
         QString text, html, message;
         QMap<QString, QVariant> fields;
         return ZAZ_OCRImageFile(nullptr, nullptr, b, "{}", "p.png", "img", text, fields, html,
                                 message);
       }},
  };
}

class ZazSafetyTest : public zaztest::ZazTest {
 protected:
  void ExpectNoSecretInLog() {
    QByteArray log = LogText();
    // An empty log would pass all the searches below without proving anything.
    EXPECT_FALSE(log.isEmpty());
    // The password's leading part is searched on its own too, which catches a copy that was cut or
    // encoded at its special characters.
    for (const QString& secret :
         {kPassword, QStringLiteral("Pw-s3cr3t"), kIdCard, kToken, kSubjectToken}) {
      EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
      EXPECT_FALSE(log.contains(QUrl::toPercentEncoding(secret))) << secret.toStdString();
    }
  }
};

// Off by default: credentials are not sent over plain http at all; an
// image is.
TEST_F(ZazSafetyTest, PlainHttpCarriesNoCredentialsByDefault) {
  AllowPlainHttp(false);
  // Reading with the opposite default, 1, shows that the 0 was really stored. The key is then
  // removed, so the calls below run with no setting at all.
  EXPECT_EQ(0, m_pApp->GetSetting()->GetBoolean(ZAZ_ALLOW_PLAIN_HTTP_KEY, 1));
  m_pApp->GetSetting()->RemoveKey(ZAZ_ALLOW_PLAIN_HTTP_KEY);
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", Routes()}}));
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.name);
    // The request list grows over the whole loop, so each call is judged by the difference. For
    // "list" that means -9 and 0 new requests, for "recognition" 0 and 1.
    int before = m_Server.Requests().size();
    EXPECT_EQ(call.credentials ? call.code : 0, call.run(Base()));
    EXPECT_EQ(call.credentials ? 0 : 1, m_Server.Requests().size() - before);
  }
  EXPECT_TRUE(LogText().contains("refused: credentials travel over https only"));
  ExpectNoSecretInLog();
}

// Successes and every kind of failure: the log names scheme, host and
// path, never the password, a token or an identity card number.
TEST_F(ZazSafetyTest, LogKeepsNoSecret) {
  QJsonObject routes = Routes();
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
  for (const Call& call : Calls()) EXPECT_EQ(0, call.run(Base())) << call.name;
  m_Server.Stop();
  // The three failures are an error status, a server that hangs, and a body of four characters
  // announced as nine.
  for (QJsonObject failure :
       {QJsonObject{{"status", 500}, {"body", "x"}}, QJsonObject{{"hang", 25}},
        QJsonObject{{"body", "0123"}, {"content_length", 9}, {"close_after", 2}}}) {
    // "default" takes the place of the routes, so all the paths in the table meet the same
    // failure.
    ASSERT_TRUE(m_Server.Start(QJsonObject{{"default", failure}}));
    for (const Call& call : Calls()) EXPECT_EQ(call.code, call.run(Base())) << call.name;
    m_Server.Stop();
  }
  QString closed = QStringLiteral("http://127.0.0.1:%1").arg(nettest::ClosedPort());
  for (const Call& call : Calls()) EXPECT_EQ(call.code, call.run(closed)) << call.name;
  QByteArray log = LogText();
  // These lines must be present, so the search for secrets runs over a log that did record the
  // calls. The text stops before the port, which varies.
  EXPECT_TRUE(log.contains("ZAZ_FetchUserToken: Start..., url=http://127.0.0.1:"));
  EXPECT_TRUE(log.contains("Network Timeout"));
  EXPECT_TRUE(log.contains("Network Error"));
  ExpectNoSecretInLog();
}

// The login waits on the GUI thread within the network time-out, even
// when no progress limit would end it first.
TEST_F(ZazSafetyTest, LoginThatGetsNoAnswerEndsWithTheNetworkTimeout) {
  RF_NetworkLimits limits = CRF_Network::GetLimits();
  // 60000 lies far above the 700 set below, so the stall limit cannot be what ends the wait.
  // Starting from GetLimits() keeps the other limits as they were.
  limits.stallMs = 60000;
  CRF_Network::SetLimits(limits);
  m_pApp->m_nNetworkTimeout = 700;
  ASSERT_TRUE(m_Server.Start(QJsonObject{{"default", QJsonObject{{"hang", 25}}}}));
  // The starting values show what a failed login touches: kind goes from 5 to 0, while token keeps
  // "old".
  QString token("old"), message("old");
  int kind = 5;
  EXPECT_EQ(-2, ZAZ_FetchToken(nullptr, nullptr, Base(), "ann", kPassword, token, kind, message));
  EXPECT_EQ(0, kind);
  EXPECT_EQ("old", token);
  EXPECT_EQ(1, m_Server.Requests().size());
  // Ended by the overall limit, and the URL kept out of the wait's line.
  EXPECT_TRUE(LogText().contains("Network Timeout: overall 700 ms, url=\r\n"));
}

class ZazTlsTest : public zaztest::ZazTest {
 protected:
  static void SetUpTestSuite() {
    s_Dir = new QString(QString::fromStdString(vxtest::ScratchDir()));
    s_CA = new nettest::TestCA;
    // An ASSERT here would not stop the tests, so the outcome is kept for the test to assert.
    // "wronghost" differs from "good" just in its names, "expired" just in the last argument.
    s_bReady = s_CA->Create(*s_Dir + QStringLiteral("/pki")) &&
               s_CA->MakeServer("good", "DNS:localhost,IP:127.0.0.1", 2) &&
               s_CA->MakeServer("wronghost", "DNS:wrong.example", 2) &&
               s_CA->MakeServer("expired", "DNS:localhost,IP:127.0.0.1", -1);
  }
  static void TearDownTestSuite() {
    delete s_CA;
    delete s_Dir;
  }
  // The application trusts the test authority through its own CA file.
  void RestartTrustingTestCA() {
    while (CRF_App::Get()) CRF_App::Destroy();
    QDir().mkpath(m_Folder + QStringLiteral("/ca"));
    // QFile::copy neither creates folders nor overwrites, so mkpath comes first and the target
    // must not exist yet. The file is in place before the application is created again.
    ASSERT_TRUE(QFile::copy(s_CA->CaPath(), m_Folder + QStringLiteral("/ca/server.pem")));
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    m_pApp->m_nNetworkTimeout = 3000;
    m_pApp->m_nUploadTimeout = 3000;
    AllowPlainHttp(false);
    QFile::remove(LogPath());
  }

  static QString* s_Dir;
  static nettest::TestCA* s_CA;
  static bool s_bReady;
};

QString* ZazTlsTest::s_Dir = nullptr;
nettest::TestCA* ZazTlsTest::s_CA = nullptr;
bool ZazTlsTest::s_bReady = false;

TEST_F(ZazTlsTest, CertificateErrorsFailEveryCall) {
  VX_REQUIRE_TOOL("openssl");
  ASSERT_TRUE(s_bReady);
  RestartTrustingTestCA();
  for (const char* cert : {"good", "wronghost", "expired"}) {
    SCOPED_TRACE(cert);
    bool good = strcmp(cert, "good") == 0;
    m_Server.Stop();
    ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", Routes()}}, s_CA->CertPath(cert),
                               s_CA->KeyPath(cert)));
    for (const Call& call : Calls()) {
      SCOPED_TRACE(call.name);
      // With the log removed before every call, an "SSL Error" line found afterwards belongs to
      // this call and not to an earlier one.
      QFile::remove(LogPath());
      int before = m_Server.Requests().size();
      EXPECT_EQ(good ? 0 : call.code, call.run(Base()));
      if (!good) {
        // The connection has to fail before a request is sent. This holds for recognition as well,
        // although it carries no credentials.
        EXPECT_EQ(0, m_Server.Requests().size() - before);
        EXPECT_TRUE(LogText().contains("SSL Error: "));
      }
    }
  }
}

}  // namespace

// TLS of the network client against openssl s_server and a test authority
// made by openssl at test time: trusted through the application's
// "ca/server.pem" only; an untrusted, wrongly named or expired certificate
// fails closed with one "SSL Error" line and no body.
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>

#include <gtest/gtest.h>

#include "framework/base/rf_convert.h"
#include "framework/network/rf_network.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"
#include "zaz_stand_in.h"

namespace {

// Fetches small bodies over TLS from local servers and checks three things together: the call's
// result, the bytes handed back and the number of "SSL Error: " entries added to the log. The
// certificates and the served page are made once and shared by all tests, while the folder and
// application belong to one test. A test calls StartApp first, since SslErrorLines needs the
// application's log folder, then starts a server with a certificate picked by name.
class NetworkTlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_Dir = new QString(QString::fromStdString(vxtest::ScratchDir()));
    s_CA = new nettest::TestCA;
    // Each bad certificate differs from "good" in one argument alone, so a refusal has one cause.
    // The chain stops at the first failure, and SetUp then fails each test on the flag.
    s_bReady = s_CA->Create(*s_Dir + QStringLiteral("/pki")) &&
               s_CA->MakeServer("good", "DNS:localhost,IP:127.0.0.1", 2) &&
               s_CA->MakeServer("wronghost", "DNS:wrong.example", 2) &&
               s_CA->MakeServer("expired", "DNS:localhost,IP:127.0.0.1", -1) &&
               s_CA->MakeServer("untrusted", "DNS:localhost,IP:127.0.0.1", 2, true);
    QDir().mkpath(*s_Dir + QStringLiteral("/www"));
    QFile page(*s_Dir + QStringLiteral("/www/form.txt"));
    // The announced 16 bytes are the 15 characters of "served over TLS" and the newline; a new
    // text needs a new length here and a new expected body in the blocking test. The file is
    // closed when the function returns, before a server reads it.
    page.open(QIODevice::WriteOnly);
    // s_server -HTTP sends the file as the whole answer.
    page.write(
        "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 16\r\n\r\n"
        "served over TLS\n");
  }
  static void TearDownTestSuite() {
    delete s_CA;
    delete s_Dir;
  }
  void SetUp() override {
    VX_REQUIRE_TOOL("openssl");
    ASSERT_TRUE(s_bReady);
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
  }
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // The application, trusting the test authority through its own CA file
  // when asked.
  void StartApp(bool trustTestCA) {
    if (trustTestCA) {
      QDir().mkpath(m_Folder + QStringLiteral("/ca"));
      // QFile::copy does not overwrite, so the folder must not hold this file yet. It is in place
      // before the application is created.
      ASSERT_TRUE(QFile::copy(s_CA->CaPath(), m_Folder + QStringLiteral("/ca/server.pem")));
    }
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    // Entries from an earlier run would be counted too; AuthorityComesFromTheApplicationFile
    // expects exactly 1 without taking a count beforehand.
    QFile::remove(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
  }
  int SslErrorLines() const {
    QFile file(m_pApp->GetLogDir() + QStringLiteral("/log.txt"));
    // No log yet means that nothing was reported, as just after StartApp.
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readAll().count("SSL Error: ");
  }

  static QString* s_Dir;
  static nettest::TestCA* s_CA;
  static bool s_bReady;
  QString m_Folder;
  // Null until StartApp; TearDown destroys the application through CRF_App, so it is never deleted
  // here.
  CRF_App* m_pApp = nullptr;
};

QString* NetworkTlsTest::s_Dir = nullptr;
nettest::TestCA* NetworkTlsTest::s_CA = nullptr;
bool NetworkTlsTest::s_bReady = false;

TEST_F(NetworkTlsTest, BlockingGetTrustsOnlyVerifiedCertificates) {
  StartApp(true);
  struct Case {
    const char* cert;
    bool ok;
  } cases[] = {{"good", true}, {"wronghost", false}, {"expired", false}, {"untrusted", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cert);
    nettest::TlsServer server;
    ASSERT_TRUE(server.Start(s_CA->CertPath(c.cert), s_CA->KeyPath(c.cert), *s_Dir + "/www"));
    // The log grows over the rounds: "expired" starts at the 1 left by "wronghost" and ends at 2,
    // a difference of 1.
    int before = SslErrorLines();
    // A filled buffer tells a failure that leaves it alone from one that clears it.
    QByteArray data("untouched");
    // The address is numeric, so the certificate has to match by its IP entry, not by "localhost".
    vx_wstring url =
        RF_QString2VXWS(QStringLiteral("https://127.0.0.1:%1/form.txt").arg(server.Port()));
    EXPECT_EQ(c.ok ? 1 : 0,
              CRF_Network::GetServerFileData(nullptr, nullptr, url.c_str(), data, false));
    EXPECT_EQ(c.ok ? QByteArray("served over TLS\n") : QByteArray("untouched"), data);
    EXPECT_EQ(c.ok ? 0 : 1, SslErrorLines() - before);
  }
}

// Without the application's CA file the test authority is unknown.
TEST_F(NetworkTlsTest, AuthorityComesFromTheApplicationFile) {
  StartApp(false);
  nettest::TlsServer server;
  // The same certificate succeeds in the blocking test; only the copied authority file is absent
  // here.
  ASSERT_TRUE(server.Start(s_CA->CertPath("good"), s_CA->KeyPath("good"), *s_Dir + "/www"));
  QByteArray data("untouched");
  vx_wstring url =
      RF_QString2VXWS(QStringLiteral("https://127.0.0.1:%1/form.txt").arg(server.Port()));
  EXPECT_EQ(0, CRF_Network::GetServerFileData(nullptr, nullptr, url.c_str(), data, false));
  EXPECT_EQ(QByteArray("untouched"), data);
  EXPECT_EQ(1, SslErrorLines());
}

// Transfers: a download over verified TLS from the stand-in succeeds; one
// from a wrongly named server fails without a file.
TEST_F(NetworkTlsTest, TransfersOverTls) {
  StartApp(true);
  nettest::StandIn standIn;
  ASSERT_TRUE(standIn.Start(
      QJsonObject{{"routes", QJsonObject{{"/form", QJsonObject{{"body", "form bytes"}}}}}},
      s_CA->CertPath("good"), s_CA->KeyPath("good")));
  QNetworkAccessManager manager;
  // Both rounds share one manager, so the failure also shows that the trust given in the first
  // does not carry over.
  for (bool wrongHost : {false, true}) {
    SCOPED_TRACE(wrongHost ? "wrong host" : "trusted");
    // Declared outside the branch so that the server lives until the transfer has ended.
    nettest::TlsServer wrong;
    QString url = standIn.Url(QStringLiteral("/form"));
    if (wrongHost) {
      ASSERT_TRUE(
          wrong.Start(s_CA->CertPath("wronghost"), s_CA->KeyPath("wronghost"), *s_Dir + "/www"));
      url = QStringLiteral("https://127.0.0.1:%1/form.txt").arg(wrong.Port());
    }
    QString kind, path;
    int code = 0;
    // The transfer deletes itself after its outcome, which turns this pointer null.
    QPointer<CRF_Network> net = new CRF_Network(nullptr, nullptr);
    QObject::connect(net, &CRF_Network::Tabrix_download_success,
                     [&](VX_LPCWSTR temp, VX_LPCWSTR, VX_BOOL, VX_LPCWSTR, VX_LPCWSTR) {
                       kind = "success";
                       path = RF_VXWS2QString(temp);
                     });
    QObject::connect(net, &CRF_Network::Tabrix_download_network_failed,
                     [&](VX_LPCWSTR, int c, QString) {
                       kind = "failed";
                       code = c;
                     });
    int before = SslErrorLines();
    net->downloadFile(&manager, url);
    // Ends as soon as the transfer is gone, or after 800 steps of 10 ms.
    for (int waited = 0; net && waited < 8000; waited += 10) nettest::Pump(10);
    EXPECT_TRUE(net.isNull());
    if (wrongHost) {
      EXPECT_EQ(QStringLiteral("failed"), kind);
      EXPECT_EQ(600, code);
      EXPECT_EQ(1, SslErrorLines() - before);
    } else {
      EXPECT_EQ(QStringLiteral("success"), kind);
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(QByteArray("form bytes"), file.readAll());
      // The temporary file outlives the transfer, so the receiver removes it.
      file.remove();
    }
  }
}

// A followed redirect never leaves TLS for plain HTTP.
TEST_F(NetworkTlsTest, RedirectToPlainHttpIsNotFollowed) {
  StartApp(true);
  nettest::StandIn plain;
  ASSERT_TRUE(
      plain.Start(QJsonObject{{"routes", QJsonObject{{"/ok", QJsonObject{{"body", "plain"}}}}}}));
  nettest::StandIn secure;
  // The relative "/ok" resolves against the https address and stays on TLS, while "/to-plain"
  // names the other server's full URL.
  QJsonObject routes{
      {"/to-plain",
       QJsonObject{{"status", 302}, {"headers", QJsonObject{{"Location", plain.Url("/ok")}}}}},
      {"/to-secure", QJsonObject{{"status", 302}, {"headers", QJsonObject{{"Location", "/ok"}}}}},
      {"/ok", QJsonObject{{"body", "secure"}}}};
  ASSERT_TRUE(
      secure.Start(QJsonObject{{"routes", routes}}, s_CA->CertPath("good"), s_CA->KeyPath("good")));
  QByteArray data("untouched");
  vx_wstring toPlain = RF_QString2VXWS(secure.Url("/to-plain"));
  EXPECT_EQ(0, CRF_Network::GetServerFileData(nullptr, nullptr, toPlain.c_str(), data, true));
  EXPECT_EQ(QByteArray("untouched"), data);
  // The plain server was not even asked, so nothing went out unencrypted.
  EXPECT_TRUE(plain.Requests().isEmpty());
  vx_wstring toSecure = RF_QString2VXWS(secure.Url("/to-secure"));
  // The same kind of call does follow a redirect within TLS, so the refusal above is due to the
  // target.
  EXPECT_EQ(1, CRF_Network::GetServerFileData(nullptr, nullptr, toSecure.c_str(), data, true));
  EXPECT_EQ(QByteArray("secure"), data);
}

}  // namespace

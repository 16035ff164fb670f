/*
 * Checks the one application object of the process: its reference count, folders, log rotation,
 * settings, language, screen metrics, callbacks and network managers. A fixture creates it through
 * CRF_App::Create with a scratch folder, and each Create needs its own Destroy before the object
 * goes away. Log and settings live under the data folder of the whole test process, so tests that
 * write there tidy up after themselves. The last part starts local TLS servers and checks that
 * certificates are accepted only from the CA in the application's folder.
 */
#include "framework/rf_app.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <gtest/gtest.h>

#include "framework/rf_file.h"
#include "framework/rf_log.h"
#include "framework/rf_setting.h"
#include "test_support.h"

namespace {

class RFAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = QString::fromStdString(vxtest::ScratchDir());
    // An object left over from an earlier test would be returned by Create, with its old folder
    // and values, so the test stops here.
    ASSERT_EQ(nullptr, CRF_App::Get());
  }
  // Destroy drops one reference at a time. The loop also covers tests that stop early or call
  // Start more than once.
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // The first call creates the object; later calls return the same one and add a reference.
  CRF_App* Start() {
    return CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_folder);
  }
  QString m_folder;
};

TEST_F(RFAppTest, CreateCountsReferencesAndMakesFolders) {
  CRF_App* app = Start();
  ASSERT_NE(nullptr, app);
  // This is the second reference. The first Destroy below leaves the object in place and the
  // second ends it.
  EXPECT_EQ(app, Start());
  EXPECT_EQ(app, CRF_App::Get());
  QString home = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
  EXPECT_EQ(home + QStringLiteral("/Lumivo/log"), app->GetLogDir());
  EXPECT_EQ(home + QStringLiteral("/Lumivo/backup"), app->GetBackupDir());
  EXPECT_TRUE(QDir(app->GetLogDir()).exists());
  EXPECT_TRUE(QDir(app->GetBackupDir()).exists());
  EXPECT_EQ(QStringLiteral("VexoReader"), app->m_ProductName);
  EXPECT_EQ(15000, app->m_nNetworkTimeout);
  CRF_App::Destroy();
  EXPECT_EQ(app, CRF_App::Get());
  CRF_App::Destroy();
  EXPECT_EQ(nullptr, CRF_App::Get());
  CRF_App::Destroy();  // without an object: nothing
  // Logging stops with the application.
  RF_Log(RF_LOG_READER, "after the end");
  EXPECT_FALSE(
      QFile(home + QStringLiteral("/Lumivo/log/log.txt")).readAll().contains("after the end"));
}

TEST_F(RFAppTest, LargeLogMovesAsideAtStart) {
  QString logDir = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Lumivo/log");
  // The folder is shared with the other tests of the process, so logs they left could take the
  // names counted on below.
  QDir(logDir).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(logDir));
  // With log1.txt and log2.txt taken, the next free name for the old log is log3.txt.
  for (const char* name : {"log1.txt", "log2.txt"}) {
    QFile f(logDir + QLatin1Char('/') + QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The limit itself already moves the log; one byte less does not. The smaller size must come
  // first, since log3.txt stays once it has been made.
  const struct {
    qint64 size;
    bool moved;
  } cases[] = {{RF_LOG_ROTATE_SIZE - 1, false}, {RF_LOG_ROTATE_SIZE, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    QFile log(logDir + QStringLiteral("/log.txt"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only the size matters, so the file is stretched to it without writing real log lines.
    ASSERT_TRUE(log.resize(c.size));
    log.close();
    Start();
    CRF_App::Destroy();
    EXPECT_EQ(c.moved, QFileInfo::exists(logDir + QStringLiteral("/log3.txt")));
  }
  // The old log moved as a whole, before the new run wrote anything to it.
  EXPECT_EQ(RF_LOG_ROTATE_SIZE, QFileInfo(logDir + QStringLiteral("/log3.txt")).size());
  QDir(logDir).removeRecursively();
}

TEST_F(RFAppTest, SettingsLiveWithTheApplication) {
  CRF_App* app = Start();
  CRF_Setting* setting = app->GetSetting();
  ASSERT_NE(nullptr, setting);
  EXPECT_EQ(setting, app->GetSetting());
  setting->SetInteger("app.form.common.fontsize", 14);
  QString path = RF_GetAppDataDir() + QStringLiteral("/config.xml");
  // This drops the only reference, so the object ends and the settings are written.
  CRF_App::Destroy();  // writes at exit
  std::unique_ptr<CRF_Setting> again(CRF_Setting::CreateFromFile(path.toUtf8().constData()));
  ASSERT_TRUE(again);
  // The fallback is 0, so 14 can only have come from the file.
  EXPECT_EQ(14, again->GetInteger("app.form.common.fontsize", 0));
  QFile::remove(path);
}

TEST_F(RFAppTest, LanguageAndLocale) {
  CRF_App* app = Start();
  EXPECT_EQ(QStringLiteral("zh_CN"), app->GetLang());
  EXPECT_EQ(QLocale::Chinese, app->GetLocale().language());
  // The locale follows the language only on an exact match: "zh_cn" is kept as the language but
  // gives the English locale, unlike "zh_CN".
  const struct {
    const char* lang;
    QLocale::Language locale;
  } cases[] = {{"en", QLocale::English}, {"zh_cn", QLocale::English}, {"zh_CN", QLocale::Chinese}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    app->SetLang(QString::fromUtf8(c.lang));
    EXPECT_EQ(QString::fromUtf8(c.lang), app->GetLang());
    EXPECT_EQ(c.locale, app->GetLocale().language());
    app->SwitchLanguage(QString::fromUtf8(c.lang));  // missing files: untranslated
  }
  app->SwitchLanguage(QStringLiteral("en"));
}

TEST_F(RFAppTest, ScreenMetrics) {
  CRF_App* app = Start();
  EXPECT_GT(app->GetXDPI(), 0.0f);
  // The ratio is relative to 96 dpi, so a screen of 144 dpi would give 1.5.
  EXPECT_FLOAT_EQ(app->GetXDPI() / 96.0f, app->GetXDPIRatio());
  app->m_fXScale = 1.5f;
  // The custom factor multiplies the ratio and does not replace it.
  EXPECT_FLOAT_EQ(app->GetXDPIRatio() * 1.5f, app->GetXScale());
  // The arguments are millimetres, and a tablet has a diagonal of at least 7 inches: 177.8 / 25.4
  // = 7. 150 by 100 gives about 180.3 mm or 7.1 inches, and 140 by 70 about 156.5 mm or 6.2
  // inches.
  EXPECT_TRUE(CRF_App::IsTabletSize(177.8f, 0.0f));  // exactly 7 inches
  EXPECT_TRUE(CRF_App::IsTabletSize(150.0f, 100.0f));
  EXPECT_FALSE(CRF_App::IsTabletSize(140.0f, 70.0f));
}

TEST_F(RFAppTest, ValuesAndCallbacks) {
  CRF_App* app = Start();
  app->SetDomainMapping(QString(), QStringLiteral("x"));
  app->SetDomainMapping(QStringLiteral("a.example"), QStringLiteral("b.example"));
  EXPECT_EQ(QStringLiteral("b.example"), app->GetDomainMapping(QStringLiteral("a.example")));
  EXPECT_TRUE(app->GetDomainMapping(QString()).isEmpty());
  // An unmapped domain gives an empty string, not the domain itself, so callers have to keep the
  // original.
  EXPECT_TRUE(app->GetDomainMapping(QStringLiteral("c.example")).isEmpty());
  app->SetGlobalParameter(QString(), 1);
  app->SetGlobalParameter(QStringLiteral("visit"), 3);
  EXPECT_EQ(3, app->GetGlobalParameter(QStringLiteral("visit")).toInt());
  // An invalid QVariant means that no value was set, which tells it apart from a stored 0.
  EXPECT_FALSE(app->GetGlobalParameter(QString()).isValid());
  EXPECT_FALSE(app->GetGlobalParameter(QStringLiteral("none")).isValid());

  // The callbacks are plain function pointers, so the lambdas capture nothing and reach this
  // object through the context pointer.
  struct Calls {
    QList<bool> modal;
    QString plugin;
    int geometry = 0;
  } calls;
  app->SetAppModalFuncCallback(
      [](void* ctx, bool modal) { static_cast<Calls*>(ctx)->modal << modal; }, &calls);
  app->SetPluginVisibleFuncCallback(
      [](void* ctx, const char* name, bool) { static_cast<Calls*>(ctx)->plugin = name; }, &calls);
  app->SetPluginGeometryFuncCallback(
      [](void* ctx, const char*, int x, int y, int w, int h) {
        static_cast<Calls*>(ctx)->geometry = x + y + w + h;
      },
      &calls);
  app->SetPluginVisible("reader", true);
  app->SetPluginGeometry("reader", 1, 2, 3, 4);
  EXPECT_EQ(QStringLiteral("reader"), calls.plugin);
  EXPECT_EQ(10, calls.geometry);

  QWidget* a = reinterpret_cast<QWidget*>(&calls);  // only the pointer is kept
  QWidget* b = reinterpret_cast<QWidget*>(&calls.geometry);
  app->SetupModal(a);
  app->SetupModal(a);
  // Setting up the same widget twice reports once.
  EXPECT_EQ((QList<bool>{true}), calls.modal);
  app->SetupModal(b);
  // Another widget is still modal, so the application stays modal until b is cleared too.
  app->ClearModal(a);
  EXPECT_TRUE(app->IsAppModal());
  app->ClearModal(b);
  EXPECT_FALSE(app->IsAppModal());
  app->ClearModal(a);  // never mind: the list is empty, so false again
  // One true for a, one more across adding b and clearing a, then false when b goes and false
  // again for the clear that found nothing.
  EXPECT_EQ((QList<bool>{true, true, false, false}), calls.modal);
  app->SetupModal(nullptr);
  EXPECT_EQ(4, calls.modal.size());

  app->SetEncryptLog(1);
  EXPECT_EQ(1, app->GetEncryptLog());
  app->SetEncryptLog(0);
}

TEST_F(RFAppTest, NetworkManagersAreSharedAndRecreated) {
  CRF_App* app = Start();
  QNetworkAccessManager* nam = app->GetNetworkAccessManager();
  ASSERT_NE(nullptr, nam);
  EXPECT_EQ(nam, app->GetNetworkAccessManager());
  EXPECT_NE(nam, app->GetOpenUrlNAM());
  EXPECT_EQ(15000, nam->transferTimeout());
  app->m_nNetworkTimeout = 5000;
  // The timeout is taken when a manager is created. The existing one keeps 15000, and only a
  // manager made after clearing gets 5000.
  EXPECT_EQ(15000, app->GetNetworkAccessManager()->transferTimeout());
  app->ClearNetworkAccessManagers();
  EXPECT_EQ(5000, app->GetSaveUrlNAM()->transferTimeout());
}

// A TLS server on a free port with a certificate of its own test CA.
class TlsServer {
 public:
  TlsServer(const std::string& dir, const std::string& name) {
    std::string ca = dir + "/" + name + "-ca";
    std::string srv = dir + "/" + name + "-srv";
    // Makes a CA, then a server certificate signed by it for localhost, the name that Url uses.
    // With "set -e" a failing step ends the script, and m_ok stays false.
    std::string script =
        "set -e; cd " + vxtest::ShellQuote(dir) + ";" +
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + name + "-ca -keyout " +
        ca + ".key -out " + ca + ".pem 2>/dev/null;" +
        "openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " + srv + ".key -out " +
        srv + ".csr 2>/dev/null;" + "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1' > " + srv +
        ".ext;" + "openssl x509 -req -in " + srv + ".csr -CA " + ca + ".pem -CAkey " + ca +
        ".key -CAcreateserial -days 2 -extfile " + srv + ".ext -out " + srv + ".pem 2>/dev/null";
    m_ok = vxtest::RunCommand(script) == 0;
    m_caPem = ca + ".pem";
    for (int attempt = 0; m_ok && attempt < 20 && m_pid <= 0; ++attempt) {
      // Ports run from 20000 to 49999. The process id spreads parallel runs, each attempt moves on
      // by 131, and the name's length separates the two servers: for pid 1000, "trusted" starts at
      // 33979 and "untrusted" at 35973.
      m_port = 20000 + static_cast<int>((getpid() * 7 + attempt * 131 + name.size() * 997) % 30000);
      std::string out;
      // A log for each attempt, so that WaitListening does not read the outcome of an earlier one.
      m_log = srv + "-" + std::to_string(attempt) + ".log";
      // The server runs in the background with its output in the log, which leaves only its pid
      // from "echo $!" in `out`.
      vxtest::RunCommand("openssl s_server -www -accept " + std::to_string(m_port) + " -cert " +
                             srv + ".pem -key " + srv + ".key < /dev/null > " + m_log +
                             " 2>&1 & echo $!",
                         &out);
      int pid = atoi(out.c_str());
      if (pid > 0 && WaitListening())
        m_pid = pid;
      else if (pid > 0)
        kill(pid, SIGTERM);
    }
  }
  ~TlsServer() {
    // The check matters: m_pid is -1 when no server started, and kill(-1) would signal every
    // process it may reach.
    if (m_pid > 0) kill(m_pid, SIGTERM);
  }
  bool Ready() const { return m_ok && m_pid > 0; }
  const std::string& CaPem() const { return m_caPem; }
  QUrl Url() const { return QUrl(QStringLiteral("https://localhost:%1/").arg(m_port)); }

 private:
  // The server says ACCEPT once it listens; a probe connection would hold
  // the single-threaded server.
  bool WaitListening() {
    // Up to 200 rounds of 50 ms, about 10 seconds.
    for (int i = 0; i < 200; ++i) {
      std::string text;
      vxtest::ReadFile(m_log, &text);
      if (text.find("ACCEPT") != std::string::npos) return true;
      // "rror" also matches "Error", so a failed start ends the wait at once and the next port is
      // tried.
      if (text.find("error") != std::string::npos || text.find("rror") != std::string::npos)
        return false;
      QEventLoop loop;
      QTimer::singleShot(50, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return false;
  }
  bool m_ok = false;
  int m_pid = -1;
  int m_port = 0;
  std::string m_caPem;
  std::string m_log;
};

// True when the TLS handshake with the server succeeded (the certificate
// was accepted); the HTTP exchange itself does not matter here.
bool Handshake(QNetworkAccessManager* nam, const QUrl& url, QNetworkReply::NetworkError* error) {
  QNetworkReply* reply = nam->get(QNetworkRequest(url));
  bool encrypted = false;
  QEventLoop loop;
  // `encrypted` comes once the handshake is done, before any reply. A refused certificate ends in
  // `finished` instead, and the timer covers a server that never answers.
  QObject::connect(reply, &QNetworkReply::encrypted, &loop, [&] {
    encrypted = true;
    loop.quit();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();
  *error = reply->error();
  // Only after the error was read, since abort sets an error of its own.
  reply->abort();
  reply->deleteLater();
  return encrypted;
}

TEST_F(RFAppTest, TlsIsVerifiedAgainstTheApplicationCA) {
  VX_REQUIRE_TOOL("openssl");
  std::string dir = m_folder.toStdString();
  TlsServer trusted(dir, "trusted");
  TlsServer untrusted(dir, "untrusted");
  ASSERT_TRUE(trusted.Ready());
  ASSERT_TRUE(untrusted.Ready());
  // The CA file is put in place before the application starts. Only the CA of the first server is
  // copied, so the second differs just in who signed its certificate.
  ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("/ca")));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(trusted.CaPem()),
                          m_folder + QStringLiteral("/ca/server.pem")));
  CRF_App* app = Start();
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  EXPECT_TRUE(Handshake(app->GetNetworkAccessManager(), trusted.Url(), &error));
  EXPECT_EQ(QNetworkReply::NoError, error);
  // The refusals go through two other managers than the accepted connection, as each manager has
  // to apply the check.
  EXPECT_FALSE(Handshake(app->GetOpenUrlNAM(), untrusted.Url(), &error));
  EXPECT_EQ(QNetworkReply::SslHandshakeFailedError, error);
  EXPECT_FALSE(Handshake(app->GetCertUrlNAM(), untrusted.Url(), &error));
  EXPECT_EQ(QNetworkReply::SslHandshakeFailedError, error);
}

}  // namespace

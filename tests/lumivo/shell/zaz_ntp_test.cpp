// The network-time check of the shell: the wrapper's one log line or one
// failure notice per site, against the stand-in's SNTP responder, and how
// setMainUrl replaces the wrapper and the local-clock watcher.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <QApplication>
#include <QMessageBox>

#include "../../TemplateConfig/TemplateConfig.h"
#include "../../TemplateConfig/TemplateConfigActiveX.h"
#include "../../TemplateConfig/form_builder.h"
#include "Lumivo.h"
#include "ZAZBrowserWindow.h"
#include "ZAZNTPClientWrapper.h"
#include "framework/network/rf_localtime_daemon.h"
#include "framework/reader/rf_app.h"
#include "lumivo_settings.h"
#include "zaz_stand_in.h"

namespace {

QString LogPath() { return CRF_App::Get()->GetLogDir() + QStringLiteral("/log.txt"); }

QStringList LogLines(const QString& needle) {
  QFile file(LogPath());
  QStringList found;
  if (!file.open(QIODevice::ReadOnly)) return found;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.contains(needle.toUtf8())) found.append(QString::fromUtf8(line).trimmed());
  return found;
}

int SntpRequestCount(const nettest::StandIn& server) {
  int count = 0;
  for (const QJsonObject& entry : server.Requests())
    if (entry.value("method").toString() == "SNTP") ++count;
  return count;
}

// Waits (bounded, so a fault fails instead of hanging) until `done`.
template <typename Done>
void WaitUntil(Done done, int boundMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < boundMs) QTest::qWait(20);
}

// Server time minus local time of a "Fetched server time" line, in
// seconds, as Python's datetime reads the two texts.
double LoggedDifference(const QString& line) {
  QRegularExpression pattern(
      QStringLiteral("Fetched server time: (\\S+ \\S+) vs Local time: (\\S+ \\S+)$"));
  QRegularExpressionMatch match = pattern.match(line);
  if (!match.hasMatch()) return -1e9;
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import datetime,sys\n"
                               "a=datetime.datetime.fromisoformat(sys.argv[1])\n"
                               "b=datetime.datetime.fromisoformat(sys.argv[2])\n"
                               "print((a-b).total_seconds())"),
                match.captured(1), match.captured(2)});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) return -2e9;
  return python.readAllStandardOutput().trimmed().toDouble();
}

struct Notices {
  QStringList shown;
  Notices() {
    ZAZBrowserWindow::SetNoticeFunc([this](QWidget*, const QString& title, const QString& text) {
      shown.append(title + "|" + text);
    });
  }
  ~Notices() { ZAZBrowserWindow::SetNoticeFunc(nullptr); }
};

void SetTimeMonitorSetting(const QVariant& value) {
  QSettings* settings = LV_OpenSettings();
  if (value.isNull())
    settings->remove(QStringLiteral(LV_KEY_DISABLE_LOCAL_TIME_MONITOR));
  else
    settings->setValue(QStringLiteral(LV_KEY_DISABLE_LOCAL_TIME_MONITOR), value);
  delete settings;
}

// The client's own tip "System time synchronization failed!" shows while a
// page call waits (a designer's SaveURL to a server that never answers):
// the call still answers at its bound, as long as one without the tip
// (the same wait measured first), and the tip stays up for the person.
TEST(ShellNtpWindow, TheTipHoldsNoWaitingPageCall) {
  formbuild::form f;
  f.pages = {"/MediaBox [0 0 300 300]"};
  f.fields = {{"name", "Tx", "", {formbuild::W(0, 10, 260, 150, 280)}}};
  const std::string file = f.Write("tip.pdf");
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(QJsonObject{
      {"routes",
       QJsonObject{{"/form.pdf", QJsonObject{{"body_file", QString::fromStdString(file)}}},
                   {"/up", QJsonObject{{"hang", 25}}}}}}));
  Lumivo lumivo;
  ZAZBrowserWindow* window = lumivo.createWindow();
  CRF_App* app = CRF_App::Get();
  const int timeout = app->m_nUploadTimeout;
  const int embedded = app->m_bEmbedded;
  app->m_bEmbedded = 1;
  // The wait's bound: this plus five seconds.
  app->m_nUploadTimeout = 500;
  TemplateConfigActiveX config(false, nullptr);
  ASSERT_TRUE(config.OpenURL(server.Url("/form.pdf")));
  WaitUntil([&]() { return config.GetTemplateConfig()->GetActivePDFFrame() != nullptr; });
  ASSERT_NE(config.GetTemplateConfig()->GetActivePDFFrame(), nullptr);
  CRF_Document* doc = config.GetTemplateConfig()->GetActivePDFFrame()->GetDocument();
  auto timedSave = [&]() {
    doc->SetModified(1, 1);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(config.SaveURL(server.Url("/up")));
    return timer.elapsed();
  };
  const qint64 reference = timedSave();
  // The tip comes during the second wait; a box that held the wait would
  // be closed only at three times the reference.
  QTimer::singleShot(300, window, [window]() { window->onFirstNTPRequestFailed(); });
  QTimer::singleShot(int(reference * 3), window, [window]() {
    for (QMessageBox* box : window->findChildren<QMessageBox*>()) box->close();
  });
  const qint64 withTip = timedSave();
  QMessageBox* tip = window->findChild<QMessageBox*>(QStringLiteral("timeSyncTip"));
  EXPECT_LT(withTip, reference * 3 / 2) << withTip << " ms against " << reference << " ms";
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible()) << "the tip is still there for the person";
  EXPECT_EQ(tip->text(), QStringLiteral("System time synchronization failed!"));
  tip->close();
  doc->SetModified(0, 0);
  doc->m_bUploadNeeded = 0;
  app->m_nUploadTimeout = timeout;
  app->m_bEmbedded = embedded;
  window->close();
  QTest::qWait(200);
}

}  // namespace

// A first exchange that succeeds: one "Fetched server time" line whose two
// times differ by the server's hour, as Python reads them; a local clock
// jump starts another exchange, which logs nothing; no notice.
TEST(ShellNtpWrapper, FirstResultIsLoggedOnce) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(QJsonObject{{"sntp", QJsonObject{{"offset", 3600}, {"delay", 0.2}}}}));
  QFile::remove(LogPath());
  ZAZNTPClientWrapper wrapper(QStringLiteral("127.0.0.1"), nullptr, quint16(server.SntpPort()));
  int failures = 0, finished = 0;
  QObject::connect(&wrapper, &ZAZNTPClientWrapper::firstNTPRequestFailed, [&]() { ++failures; });
  QObject::connect(wrapper.GetClient(), &NTPClient::ntpFinished, [&]() { ++finished; });
  wrapper.start();
  WaitUntil([&]() { return finished == 1; });
  ASSERT_EQ(finished, 1);
  QStringList lines = LogLines(QStringLiteral("Fetched server time: "));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_NEAR(LoggedDifference(lines.first()), 3600.0, 1.0) << lines.first().toStdString();
  wrapper.onLocaltimeChanged();
  WaitUntil([&]() { return finished == 2; });
  ASSERT_EQ(finished, 2);
  EXPECT_EQ(wrapper.GetClient()->GetStartedCount(), 2);
  EXPECT_EQ(LogLines(QStringLiteral("Fetched server time: ")).size(), 1);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(LogLines(QStringLiteral("Fetching server time failed")).isEmpty());
}

// A first exchange that fails: one failure line with the code and one
// signal; the client's own retries fail silently, and their later success
// writes no "Fetched" line either.
TEST(ShellNtpWrapper, FirstFailureIsReportedOnce) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(
      QJsonObject{{"sntp", QJsonArray{QJsonObject{{"bad", "stratum0"}}, QJsonObject{{"bad", "li3"}},
                                      QJsonObject{{"offset", 5}}}}}));
  QFile::remove(LogPath());
  ZAZNTPClientWrapper wrapper(QStringLiteral("127.0.0.1"), nullptr, quint16(server.SntpPort()));
  wrapper.GetClient()->SetRetryDelayMs(100);
  int failures = 0, finished = 0;
  QObject::connect(&wrapper, &ZAZNTPClientWrapper::firstNTPRequestFailed, [&]() { ++failures; });
  QObject::connect(wrapper.GetClient(), &NTPClient::ntpFinished, [&]() { ++finished; });
  wrapper.start();
  WaitUntil([&]() { return finished == 1; });
  ASSERT_EQ(finished, 1);
  EXPECT_EQ(wrapper.GetClient()->GetStartedCount(), 3);
  EXPECT_EQ(failures, 1);
  QStringList lines = LogLines(QStringLiteral("Fetching server time failed: "));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.first().endsWith(QStringLiteral("Fetching server time failed: %1")
                                         .arg(int(QAbstractSocket::UnknownSocketError))))
      << lines.first().toStdString();
  EXPECT_TRUE(LogLines(QStringLiteral("Fetched server time")).isEmpty());
}

// A local clock jump while the first exchange is still out restarts it;
// the restarted exchange brings the first result, which is still logged
// (counting exchanges started would have lost it).
TEST(ShellNtpWrapper, JumpDuringTheFirstExchangeKeepsItsLine) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(QJsonObject{
      {"sntp", QJsonArray{QJsonObject{{"silent", true}}, QJsonObject{{"offset", -7200}}}}}));
  QFile::remove(LogPath());
  ZAZNTPClientWrapper wrapper(QStringLiteral("127.0.0.1"), nullptr, quint16(server.SntpPort()));
  int failures = 0, finished = 0;
  QObject::connect(&wrapper, &ZAZNTPClientWrapper::firstNTPRequestFailed, [&]() { ++failures; });
  QObject::connect(wrapper.GetClient(), &NTPClient::ntpFinished, [&]() { ++finished; });
  wrapper.start();
  WaitUntil([&]() { return SntpRequestCount(server) == 1; });
  wrapper.onLocaltimeChanged();
  WaitUntil([&]() { return finished == 1; });
  ASSERT_EQ(finished, 1);
  QStringList lines = LogLines(QStringLiteral("Fetched server time: "));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_NEAR(LoggedDifference(lines.first()), -7200.0, 1.0);
  EXPECT_EQ(failures, 0);
}

// setMainUrl: a site with a host gets a wrapper and, unless the setting
// turns it off, a running watcher; a URL without a host (a local file,
// about:blank) gets neither; each call replaces both, the old watcher
// stopped and gone.
TEST(ShellNtpWindow, SetMainUrlReplacesWrapperAndWatcher) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(QJsonObject{{"sntp", QJsonObject{{"offset", 0}}},
                                       {"default", QJsonObject{{"body", "<html></html>"}}}}));
  Notices notices;
  Lumivo lumivo;
  ZAZBrowserWindow* window = lumivo.createWindow();
  window->SetNtpPort(quint16(server.SntpPort()));
  QUrl site(server.Url(QStringLiteral("/site")));
  struct Case {
    const char* name;
    QUrl url;
    QVariant setting;
    bool wrapper;
    bool watcher;
  } cases[] = {
      {"site", site, QVariant(), true, true},
      {"site again", site, QVariant(0), true, true},
      {"local file", QUrl::fromLocalFile(QStringLiteral("/tmp/page.html")), QVariant(), false,
       false},
      {"monitor off", site, QVariant(1), true, false},
      {"site after monitor off", site, QVariant(), true, true},
      {"about:blank", QUrl(QStringLiteral("about:blank")), QVariant(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTimeMonitorSetting(c.setting);
    QPointer<ZAZNTPClientWrapper> oldWrapper = window->GetNtpWrapper();
    QPointer<LocalTimeDaemonThread> oldWatcher = window->GetLocalTimeWatcher();
    window->setMainUrl(c.url);
    EXPECT_EQ(window->GetNtpWrapper() != nullptr, c.wrapper);
    EXPECT_EQ(window->GetLocalTimeWatcher() != nullptr, c.watcher);
    if (c.watcher) {
      EXPECT_TRUE(window->GetLocalTimeWatcher()->isRunning());
    }
    if (c.wrapper) {
      EXPECT_EQ(window->GetNtpWrapper()->GetClient()->GetHost(), "127.0.0.1");
    }
    EXPECT_TRUE(oldWrapper.isNull()) << "the old wrapper is replaced";
    if (oldWatcher) {
      EXPECT_TRUE(oldWatcher->isFinished());
    }
    QTest::qWait(50);
    EXPECT_TRUE(oldWatcher.isNull()) << "the old watcher is deleted";
  }
  // Each site's wrapper asked once; all answered, so no notice.
  WaitUntil([&]() { return SntpRequestCount(server) >= 4; });
  EXPECT_EQ(SntpRequestCount(server), 4);
  EXPECT_TRUE(notices.shown.isEmpty());
  SetTimeMonitorSetting(QVariant(1));
  window->setMainUrl(site);
  window->StopLocalTimeWatcher();
  EXPECT_EQ(window->GetLocalTimeWatcher(), nullptr);
  SetTimeMonitorSetting(QVariant());
  window->setMainUrl(site);
  QPointer<LocalTimeDaemonThread> watcher = window->GetLocalTimeWatcher();
  ASSERT_FALSE(watcher.isNull());
  window->StopLocalTimeWatcher();
  EXPECT_EQ(window->GetLocalTimeWatcher(), nullptr);
  QTest::qWait(50);
  EXPECT_TRUE(watcher.isNull());
  // Closing with a watcher running ends it with the window.
  window->setMainUrl(site);
  window->close();
  QTest::qWait(200);
}

// A site whose first SNTP answer is bad: one notice "System time
// synchronization failed!" titled "Tips", however many silent retries
// follow; a new site starts over with a notice of its own.
TEST(ShellNtpWindow, FirstFailureShowsOneNotice) {
  nettest::StandIn server;
  ASSERT_TRUE(server.Start(QJsonObject{{"sntp", QJsonObject{{"bad", "mode"}}},
                                       {"default", QJsonObject{{"body", "<html></html>"}}}}));
  Notices notices;
  SetTimeMonitorSetting(QVariant(1));
  Lumivo lumivo;
  ZAZBrowserWindow* window = lumivo.createWindow();
  window->SetNtpPort(quint16(server.SntpPort()));
  QUrl site(server.Url(QStringLiteral("/site")));
  window->setMainUrl(site);
  // The client retries after a second by itself.
  WaitUntil([&]() { return SntpRequestCount(server) >= 3; });
  ASSERT_GE(SntpRequestCount(server), 3);
  EXPECT_EQ(notices.shown, QStringList{"Tips|System time synchronization failed!"});
  // Counted before the new site: its wrapper's first request may reach the
  // stand-in before setMainUrl returns.
  int before = SntpRequestCount(server);
  window->setMainUrl(site);
  WaitUntil([&]() { return notices.shown.size() == 2; });
  EXPECT_EQ(notices.shown.size(), 2);
  EXPECT_GT(SntpRequestCount(server), before);
  SetTimeMonitorSetting(QVariant());
  window->close();
  QTest::qWait(200);
}

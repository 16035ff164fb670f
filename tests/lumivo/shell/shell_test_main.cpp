// The shell's in-process tests: a Qt application with the browser, and the
// reader framework's application object in a private folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include "framework/reader/rf_app.h"
#include "lumivo_ports.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  // Downloads and office files go to the temporary folder: this run's own,
  // removed with it, not the one all runs share.
  QDir().mkpath(home.path() + "/tmp");
  qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
  QByteArray flags = "--disable-gpu";
  if (geteuid() == 0) flags += " --no-sandbox";  // the test run only, as root
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
  QApplication app(argc, argv);
  // The windows serve ports of their own, so this run meets neither another
  // run nor a client of the user's.
  QTcpServer channel, relay;
  channel.listen(QHostAddress::LocalHost, 0);
  relay.listen(QHostAddress::LocalHost, 0);
  qputenv(LV_ENV_CHANNEL_PORT, QByteArray::number(channel.serverPort()));
  qputenv(LV_ENV_RELAY_PORT, QByteArray::number(relay.serverPort()));
  channel.close();
  relay.close();
  QString folder = home.path() + "/app";
  QDir().mkpath(folder + "/ca");
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  int result = RUN_ALL_TESTS();
  CRF_App::Destroy();
  return result;
}

// The capture screens' tests: a Qt application (Qt Quick drawn in
// software) and the reader framework's application object in a private
// folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "framework/reader/rf_app.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("QT_QUICK_BACKEND", "software");
  QApplication app(argc, argv);
  QString folder = home.path() + "/app";
  QDir().mkpath(folder);
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  int result = RUN_ALL_TESTS();
  CRF_App::Destroy();
  return result;
}

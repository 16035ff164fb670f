// Helpers of the settings dialogs' tests: the application's settings file,
// a handler counting setting changes, screenshots and running tools.
#ifndef TESTS_READER_VEXOREADER_VEXO_DIALOG_TEST_UTIL_H
#define TESTS_READER_VEXOREADER_VEXO_DIALOG_TEST_UTIL_H

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <string>

#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"

namespace dlgtest {

inline CRF_Setting* Settings() { return CRF_App::Get()->GetSetting(); }

inline QByteArray ConfigFile() {
  QFile file(QString::fromUtf8(Settings()->GetFilePath().c_str()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct change_counter : IRF_AppEventHandler {
  void OnActivateApp(int) override {}
  void OnSettingChanged(CRF_Setting*) override { ++changes; }
  int changes = 0;
};

inline void Shot(QWidget* w, const std::string& name) {
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (!keep || !*keep) return;
  QDir().mkpath(QString::fromLocal8Bit(keep));
  w->grab().save(QString::fromLocal8Bit(keep) + "/" + QString::fromStdString(name) + ".png");
}

// A program's exit code (-1 when it did not start), stdout in `out`.
inline int Run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(-1)) return -1;
  p.waitForFinished(-1);
  if (out) *out = p.readAllStandardOutput();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace dlgtest

#endif  // TESTS_READER_VEXOREADER_VEXO_DIALOG_TEST_UTIL_H

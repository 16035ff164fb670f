// Helpers of the settings dialogs' tests: the application's settings file,
// a handler counting setting changes, screenshots, running tools and
// answering modal dialogs.
#ifndef TESTS_READER_VEXOREADER_VEXO_DIALOG_TEST_UTIL_H
#define TESTS_READER_VEXOREADER_VEXO_DIALOG_TEST_UTIL_H

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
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

// Runs `answer` on the next modal dialog that opens (polled from the event
// loop the dialog's exec() runs), for up to 20 s.
inline void OnNextModal(std::function<void(QWidget*)> answer) {
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  // The poll holds itself only weakly (a strong self-reference would never
  // be freed); each pending timer holds it strongly until it fires.
  std::weak_ptr<std::function<void()>> weak = poll;
  *poll = [answer, tries, weak]() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
      answer(modal);
      return;
    }
    std::shared_ptr<std::function<void()>> self = weak.lock();
    if (self && ++*tries < 1000) QTimer::singleShot(20, [self] { (*self)(); });
  };
  QTimer::singleShot(20, [poll] { (*poll)(); });
}

}  // namespace dlgtest

#endif  // TESTS_READER_VEXOREADER_VEXO_DIALOG_TEST_UTIL_H

// Helpers of the shell's in-process tests that drive a page and answer the
// dialogs its calls open.
#ifndef SHELL_PAGE_UTIL_H
#define SHELL_PAGE_UTIL_H

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWidget>
#include <functional>
#include <memory>

namespace shelltest {

// Runs `drive` on the first visible top-level widget of type T, from a
// timer: a dialog a call runs modally is answered inside the call's own
// loop. Gives up after `limitMs`, so a dialog that never comes leaves no
// timer behind.
template <typename T>
void WhenShown(std::function<void(T*)> drive, int limitMs = 60000) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  timer->setInterval(50);
  QObject::connect(timer, &QTimer::timeout, [timer, clock, drive, limitMs] {
    // By type among the windows: a dialog holding a Qt Quick view is not
    // always the application's active modal widget under Xvfb.
    T* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<T*>(top) && top->isVisible()) dialog = qobject_cast<T*>(top);
    if (!dialog && clock->elapsed() < limitMs) return;
    timer->stop();
    timer->deleteLater();
    delete clock;
    if (dialog) drive(dialog);
  });
  timer->start();
}

// The value of a script in the page, null when it gives none in 20 s (its
// answer may still come later, to a result of its own).
inline QVariant RunJs(QWebEnginePage* page, const QString& script) {
  struct answer {
    QVariant value;
    bool done = false;
  };
  auto result = std::make_shared<answer>();
  page->runJavaScript(script, [result](const QVariant& v) {
    result->value = v;
    result->done = true;
  });
  QElapsedTimer timer;
  timer.start();
  while (!result->done && timer.elapsed() < 20000) QTest::qWait(20);
  return result->value;
}

}  // namespace shelltest

#endif  // SHELL_PAGE_UTIL_H

// Shared by the capture tests: sox as the oracle for recordings, the
// capture folder's listing and modes, and driving buttons of a QML screen.
#ifndef RECORDER_TEST_UTIL_H
#define RECORDER_TEST_UTIL_H

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QTest>
#include <functional>

namespace captest {

// Runs a tool; its standard output and error together, or "" when it
// could not run or failed.
inline QString Run(const QString& tool, const QStringList& args, bool* ok = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(tool, args);
  const bool ran =
      p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (ok) *ok = ran;
  return QString::fromLocal8Bit(p.readAll());
}

// `sox --i -D`: the length in seconds, -1 when sox cannot read the file.
inline double SoxSeconds(const QString& file) {
  bool ok = false;
  const QString out =
      Run(QStringLiteral("sox"), {QStringLiteral("--i"), QStringLiteral("-D"), file}, &ok);
  return ok ? out.trimmed().toDouble() : -1;
}

// `sox FILE -n remix 1 stat`'s rough frequency (of the first channel:
// stat reads interleaved channels as one signal, which halves the rate of
// change of a stereo tone), -1 when unreadable.
inline double SoxFrequency(const QString& file) {
  bool ok = false;
  const QString out = Run(QStringLiteral("sox"),
                          {file, QStringLiteral("-n"), QStringLiteral("remix"), QStringLiteral("1"),
                           QStringLiteral("stat")},
                          &ok);
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Rough\\s+frequency:\\s+(\\d+)")).match(out);
  return ok && m.hasMatch() ? m.captured(1).toDouble() : -1;
}

inline QStringList Files(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

inline int Mode(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : -1;
}

// Waits (events running) until `done` or the limit; whether it came.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 15000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QTest::qWait(20);
  }
  return true;
}

inline QQuickItem* Item(QQuickWidget* w, const char* name) {
  return w->rootObject() ? w->rootObject()->findChild<QQuickItem*>(QLatin1String(name)) : nullptr;
}

// A real click in the middle of a visible item of the screen.
inline bool Click(QQuickWidget* w, const char* name) {
  QQuickItem* item = Item(w, name);
  if (!item || !item->isVisible()) return false;
  // A column places its buttons at the next frame after one appears.
  QTest::qWait(150);
  if (!item->isVisible()) return false;
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  return true;
}

}  // namespace captest

#endif  // RECORDER_TEST_UTIL_H

/*
 * Passes each Qt message through one shared LV_LogLines, which decides whether it is written,
 * shortened or only counted. A mutex guards that table, since threads may log at the same time.
 */
#include "LumivoLogLines.h"

#include <cstdio>
#include <mutex>

#include <QElapsedTimer>

namespace {

// Lines of a kind differ in their numbers (ports, counts, sizes) only.
QString KindOf(const QString& text) {
  QString kind;
  for (QChar ch : text.left(80))
    if (!ch.isDigit()) kind += ch;
  return kind.left(48);
}

std::mutex g_Lock;
LV_LogLines g_Lines;
QElapsedTimer g_Clock;
QtMessageHandler g_Previous = nullptr;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  QString line;
  {
    std::lock_guard<std::mutex> lock(g_Lock);
    line = g_Lines.Take(text, g_Clock.elapsed());
  }
  // The lock is released by now, so a previous handler that logs something itself cannot deadlock.
  if (line.isEmpty()) return;
  if (g_Previous)
    g_Previous(type, context, line);
  else
    fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace

QString LV_LogLines::Take(const QString& text, qint64 nowMs) {
  // A flood of lines of every kind must not make this table the flood.
  if (m_Kinds.size() > 1000) m_Kinds.clear();
  Kind& kind = m_Kinds[KindOf(text)];
  if (kind.written == 0 || nowMs - kind.since >= kWindowMs) {
    kind.since = nowMs;
    kind.written = 0;
  }
  // Of 8 like lines within a window 5 go out and 3 are counted; the first one in a later window
  // ends with "(and 3 more like it before)".
  if (kind.written >= kRepeats) {
    ++kind.left;
    return QString();
  }
  ++kind.written;
  QString line =
      text.size() <= kLineChars
          ? text
          : text.left(kLineChars) + QStringLiteral("... (%1 characters)").arg(text.size());
  if (kind.left > 0) {
    line += QStringLiteral(" (and %1 more like it before)").arg(kind.left);
    kind.left = 0;
  }
  return line;
}

void LV_InstallLogLines() {
  std::lock_guard<std::mutex> lock(g_Lock);
  if (!g_Clock.isValid()) g_Clock.start();
  QtMessageHandler previous = qInstallMessageHandler(Handle);
  // A second install gets Handle itself back; keeping it would make Handle call itself endlessly.
  if (previous != Handle) g_Previous = previous;
}

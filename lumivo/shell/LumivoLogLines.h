// The client's output under a flood: every line quoted short, whoever
// writes it (the web channel quotes whole messages in its warnings), and a
// line that comes again and again counted rather than repeated.
#ifndef LUMIVO_LOG_LINES_H
#define LUMIVO_LOG_LINES_H

#include <QHash>
#include <QString>

class LV_LogLines {
 public:
  // The longest line written whole; a longer one keeps its start.
  static constexpr int kLineChars = 400;
  // Lines of one kind written in a window; the rest are counted.
  static constexpr int kRepeats = 5;
  static constexpr qint64 kWindowMs = 10000;

  // What goes out for `text` written at `nowMs`: the text, cut short, with
  // the count of the lines like it left out before; empty when this one is
  // left out (counted).
  QString Take(const QString& text, qint64 nowMs);

 private:
  struct Kind {
    qint64 since = 0;
    int written = 0;
    int left = 0;
  };
  QHash<QString, Kind> m_Kinds;
};

// Installs the process's message handler: each message through an
// LV_LogLines, then on to the handler that was there.
void LV_InstallLogLines();

#endif  // LUMIVO_LOG_LINES_H

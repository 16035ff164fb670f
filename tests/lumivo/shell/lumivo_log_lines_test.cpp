// The client's output under a flood of lines: each quoted short, repeats
// counted rather than repeated.
#include "LumivoLogLines.h"

#include <gtest/gtest.h>

// Feeds lines with made-up times to one LV_LogLines object, so the counting over time is checked
// without waiting on a clock. Take returns the text to print, or an empty string for a line that
// is left out. The object keeps its counts between calls, so the order of the rows matters: a
// row's result depends on the lines taken before it.
TEST(ShellLogLines, LongLinesAreCutAndRepeatsCounted) {
  LV_LogLines lines;
  const QString huge = QStringLiteral("Received message: ") + QString(8 * 1024 * 1024, 'u');
  const QString cut = lines.Take(huge, 0);
  EXPECT_LE(cut.size(), LV_LogLines::kLineChars + 40);
  EXPECT_TRUE(cut.startsWith(QStringLiteral("Received message: uuu")));
  // The cut line names the full length, here 18 + 8388608 = 8388626 characters; the 40 allowed
  // beyond kLineChars leave room for such an addition.
  EXPECT_TRUE(cut.contains(QString::number(huge.size())));
  const struct {
    const char* what;
    QString text;
    qint64 at;
    QString out;  // empty: left out
  } rows[] = {
      {"a short line goes out whole", "server: 127.0.0.1:4001 refused: another user's", 0,
       "server: 127.0.0.1:4001 refused: another user's"},
      {"lines that differ in numbers only are one kind",
       "server: 127.0.0.1:4002 refused: another user's", 1,
       "server: 127.0.0.1:4002 refused: another user's"},
      {"", "server: 127.0.0.1:4003 refused: another user's", 2,
       "server: 127.0.0.1:4003 refused: another user's"},
      {"", "server: 127.0.0.1:4004 refused: another user's", 3,
       "server: 127.0.0.1:4004 refused: another user's"},
      {"the fifth", "server: 127.0.0.1:4005 refused: another user's", 4,
       "server: 127.0.0.1:4005 refused: another user's"},
      {"past that they are counted", "server: 127.0.0.1:4006 refused: another user's", 5, ""},
      {"another kind still goes out", "Failed to parse text message as JSON object: {", 6,
       "Failed to parse text message as JSON object: {"},
      {"", "server: 127.0.0.1:4007 refused: another user's", 7, ""},
      {"the next window says how many were left out",
       "server: 127.0.0.1:4008 refused: another user's", LV_LogLines::kWindowMs + 1,
       "server: 127.0.0.1:4008 refused: another user's (and 2 more like it before)"},
  };
  // The lines for 4006 and 4007 are the two left out, which is the 2 that the line for 4008
  // reports.
  for (const auto& row : rows) {
    EXPECT_EQ(lines.Take(row.text, row.at), row.out) << row.what << " " << row.text.toStdString();
  }
}

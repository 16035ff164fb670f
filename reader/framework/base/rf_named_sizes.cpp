/*
 * Turns named font sizes and line widths into numbers, and lists both for a caller. Two parallel
 * tables hold the font names: one goes through Qt translation at each call, the other is a fixed
 * Chinese spelling tried second. A font lookup first finds an index and then reads the size at it.
 * Line widths have no table: the name is built from the number, and a lookup rebuilds names until
 * one matches.
 */
#include "framework/base/rf_named_sizes.h"

#include <QCoreApplication>

namespace {

struct NamedSize {
  const char* name;
  float size;
};

// Sizes run from largest to smallest, and the step to a smaller size counts on that order. The
// macro only marks a name for translation.
const NamedSize kFontSizes[] = {
    {QT_TRANSLATE_NOOP("QObject", "Chuhao"), 42.0f},
    {QT_TRANSLATE_NOOP("QObject", "Xiaochu"), 36.0f},
    {QT_TRANSLATE_NOOP("QObject", "Yihao"), 26.0f},
    {QT_TRANSLATE_NOOP("QObject", "Xiaoyi"), 24.0f},
    {QT_TRANSLATE_NOOP("QObject", "Erhao"), 22.0f},
    {QT_TRANSLATE_NOOP("QObject", "Xiaoer"), 18.0f},
    {QT_TRANSLATE_NOOP("QObject", "Sanhao"), 16.0f},
    {QT_TRANSLATE_NOOP("QObject", "Xiaosan"), 15.0f},
    {QT_TRANSLATE_NOOP("QObject", "Sihao"), 14.0f},
    {QT_TRANSLATE_NOOP("QObject", "Xiaosi"), 12.0f},
    {QT_TRANSLATE_NOOP("QObject", "Wuhao"), 10.5f},
    {QT_TRANSLATE_NOOP("QObject", "Xiaowu"), 9.0f},
    {QT_TRANSLATE_NOOP("QObject", "Liuhao"), 7.5f},
    {QT_TRANSLATE_NOOP("QObject", "Xiaoliu"), 6.5f},
    {QT_TRANSLATE_NOOP("QObject", "Qihao"), 5.5f},
    {QT_TRANSLATE_NOOP("QObject", "Bahao"), 5.0f},
};
const int kFontSizeCount = sizeof(kFontSizes) / sizeof(kFontSizes[0]);
// The names settings files store ("五号" is the annotation font size's
// default), matched whatever language is loaded; same order as above.
const char* const kChineseNames[] = {"初号", "小初", "一号", "小一", "二号", "小二",
                                     "三号", "小三", "四号", "小四", "五号", "小五",
                                     "六号", "小六", "七号", "八号"};
static_assert(sizeof(kChineseNames) / sizeof(kChineseNames[0]) == kFontSizeCount,
              "one stored name per size");
const int kLineWidthCount = 12;

QString FontSizeName(int index) {
  return QCoreApplication::translate("QObject", kFontSizes[index].name);
}

// asprintf reads %s as UTF-8, hence the conversion of the translated word.
QString LineWidthName(int width) {
  return QString::asprintf("%d %s", width,
                           QCoreApplication::translate("QObject", "dot").toUtf8().constData());
}

int FontSizeIndex(const QString& name) {
  for (int i = 0; i < kFontSizeCount; ++i) {
    if (FontSizeName(i) == name) return i;
  }
  for (int i = 0; i < kFontSizeCount; ++i) {
    if (QString::fromUtf8(kChineseNames[i]) == name) return i;
  }
  return -1;
}

}  // namespace

// Appends without clearing, so names and sizes line up only if both arrive with equal lengths.
void RF_GetFontSizeList(QStringList& names, vx_array_tmpl<float>& sizes) {
  for (int i = 0; i < kFontSizeCount; ++i) {
    names.append(FontSizeName(i));
    sizes.Add(kFontSizes[i].size);
  }
}

bool RF_GetFontSizeFromName(const QString& name, float& size) {
  int index = FontSizeIndex(name);
  if (index < 0) return false;
  size = kFontSizes[index].size;
  return true;
}

bool RF_GetFontSizeFromName_Smaller(const QString& name, float& size) {
  int index = FontSizeIndex(name);
  if (index < 0) return false;
  // Two entries down: index 10 (10.5) gives index 12 (7.5). Past the end it stops at index 15, so
  // 14 and 15 both give 5.0.
  index += 2;
  if (index >= kFontSizeCount) index = kFontSizeCount - 1;
  size = kFontSizes[index].size;
  return true;
}

void RF_GetLineWidthList(QStringList& names, vx_array_tmpl<int>& widths) {
  for (int w = 1; w <= kLineWidthCount; ++w) {
    names.append(LineWidthName(w));
    widths.Add(w);
  }
}

// Needs the exact text in the language now loaded; width is left alone when nothing matches.
bool RF_GetLineWidthFromName(const QString& name, int& width) {
  for (int w = 1; w <= kLineWidthCount; ++w) {
    if (LineWidthName(w) == name) {
      width = w;
      return true;
    }
  }
  return false;
}

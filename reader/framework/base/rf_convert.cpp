/*
 * Converts text, colours, key modifiers, dates and URLs between Qt types, the vx types and plain
 * strings. Text crosses between the two string families as UTF-8 bytes, and the wide conversions
 * are built on the byte ones. The date functions read the fields of a pdf_datetime and differ in
 * layout or return type. Nothing here keeps state between calls.
 */
#include "framework/base/rf_convert.h"

#include <ctype.h>
#include <stdio.h>

#include <QLocale>
#include <QRegularExpression>

#include "vx/vx_conv.h"
#include "vx/vx_graphstate.h"

QString RF_VXBS2QString(const char* text) {
  if (!text) return QString();
  return QString::fromUtf8(text);
}

vx_string RF_QString2VXBS(const QString& text) {
  // The byte array must stay a named local, because constData() points into it while the result is
  // built.
  QByteArray bytes = text.toUtf8();
  if (bytes.isEmpty()) return vx_string();
  return vx_string(bytes.constData(), bytes.size());
}

QString RF_VXWS2QString(const wchar_t* text) {
  vx_string bytes = vx_string_converter::unicode_to_local(text, -1);
  QString result = QString::fromUtf8(bytes.c_str(), bytes.GetLength());
  if (result.isNull()) result = QLatin1String("");
  return result;
}

vx_wstring RF_QString2VXWS(const QString& text) {
  vx_string bytes = RF_QString2VXBS(text);
  return vx_string_converter::local_to_unicode(bytes.c_str(), bytes.GetLength());
}

// Reads "#rrggbb" after optional leading blanks and stops at the next blank or the end. Null,
// blank or '#'-less text gives 0. For "#1a2b3c" acc grows to 0x1A2B3C, so red is 0x1A, green 0x2B
// and blue 0x3C.
unsigned int RF_String2Color(const char* text) {
  if (!text || !*text) return 0;
  while (*text && isspace(static_cast<unsigned char>(*text))) ++text;
  if (*text != '#') return 0;
  ++text;
  unsigned int acc = 0;
  // The cast to unsigned char matters: isspace is undefined for negative values, which bytes above
  // 0x7F become where char is signed.
  for (; *text && !isspace(static_cast<unsigned char>(*text)); ++text) {
    char ch = *text;
    unsigned int digit = 0;
    if (ch >= '0' && ch <= '9')
      digit = static_cast<unsigned int>(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
      digit = static_cast<unsigned int>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
      digit = static_cast<unsigned int>(ch - 'A' + 10);
    acc = (acc << 4) + digit;
  }
  return vx_rgb_encode((acc >> 16) & 0xFF, (acc >> 8) & 0xFF, acc & 0xFF);
}

// Red is taken from the lowest byte and blue from the third, so 0x3C2B1A prints as "#1a2b3c". The
// top byte is ignored.
vx_string RF_Color2String(unsigned int colour) {
  char buf[16];
  snprintf(buf, sizeof(buf), "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
           (colour >> 16) & 0xFF);
  return vx_string(buf);
}

// Tests characters only and parses nothing: "1.2.3" passes, while "-1", "1e5" and empty text do
// not.
bool RF_IsNumericString(const vx_wstring& text) {
  int len = text.GetLength();
  if (len == 0) return false;
  const wchar_t* p = text.c_str();
  for (int i = 0; i < len; ++i) {
    if (p[i] != L'.' && (p[i] < L'0' || p[i] > L'9')) return false;
  }
  return true;
}

unsigned int RF_System2RFKeycode(unsigned int key) { return key; }

unsigned int RF_System2RFFlags(Qt::KeyboardModifiers modifiers) {
  // Qt keeps Shift at bit 25, followed by Control, Alt, Meta and Keypad. The shift moves them to
  // bits 0 to 4, so Shift with Control gives 1 + 2 = 3.
  return (static_cast<unsigned int>(modifiers) >> 25) & 0x1F;
}

vx_string RF_GetSystemDateString() {
  pdf_datetime now;
  char buf[32];
  snprintf(buf, sizeof(buf), "%4d-%02d-%02d", now.year, now.month, now.day);
  return vx_string(buf);
}

vx_string RF_GetSystemTimeString() {
  pdf_datetime now;
  char buf[32];
  snprintf(buf, sizeof(buf), "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return vx_string(buf);
}

vx_string RF_GetDateTimeStringForSignature(pdf_datetime& dt) {
  char buf[48];
  snprintf(buf, sizeof(buf), "%4d-%02d-%02d %02d:%02d", dt.year, dt.month, dt.day, dt.hour,
           dt.minute);
  return vx_string(buf);
}

vx_string RF_GetLocalDateTimeString(const pdf_datetime& dt) {
  pdf_datetime local = dt.ToSystemDatetime();
  char sign = local.tzHour < 0 ? '-' : '+';
  // The sign is printed separately, so the hours must be made positive first: tzHour -5 with
  // tzMinute 30 ends in -05'30'.
  int zoneHours = local.tzHour < 0 ? -local.tzHour : local.tzHour;
  char buf[64];
  QLocale::Language lang = QLocale::system().language();
  if (lang == QLocale::French || lang == QLocale::German || lang == QLocale::Spanish) {
    // These languages read the day first.
    snprintf(buf, sizeof(buf), "%02d/%02d/%04d %02d:%02d:%02d %c%02d'%02d'", local.day, local.month,
             local.year, local.hour, local.minute, local.second, sign, zoneHours, local.tzMinute);
  } else {
    snprintf(buf, sizeof(buf), "%4d/%02d/%02d %02d:%02d:%02d %c%02d'%02d'", local.year, local.month,
             local.day, local.hour, local.minute, local.second, sign, zoneHours, local.tzMinute);
  }
  return vx_string(buf);
}

vx_string RF_GetSystemLocalDateTimeString() { return RF_GetLocalDateTimeString(pdf_datetime()); }

QDate RF_GetCurrentQDate() {
  pdf_datetime now;
  return QDate(now.year, now.month, now.day);
}

QTime RF_GetCurrentQTime() {
  pdf_datetime now;
  return QTime(now.hour, now.minute, now.second, 0);
}

QDateTime RF_GetCurrentQDateTime() {
  pdf_datetime now;
  return QDateTime(QDate(now.year, now.month, now.day), QTime(now.hour, now.minute, now.second, 0),
                   Qt::LocalTime);
}

QString RF_URL_GetBaseURL(const QString& url) {
  int i = url.indexOf(QLatin1String("//"));
  int j = url.indexOf(QLatin1Char('/'), i < 0 ? -1 : i + 2);
  if (j < 0) return url;
  return url.left(j);
}

QString RF_URL_GetParam(const QString& url, const QString& name) {
  // The name is matched literally: a '.' or '+' in it must not act as a
  // pattern.
  QRegularExpression re(
      QStringLiteral("(^|&|\\?)+%1=+([^&]*)(&|$)").arg(QRegularExpression::escape(name)));
  // The first match wins, and the name must follow the start, '&' or '?'. In "?ab=1&b=2" a search
  // for "b" therefore gives "2". The value is returned as written, without percent-decoding.
  QRegularExpressionMatch m = re.match(url);
  if (!m.hasMatch()) return QString();
  QString value = m.captured(2);
  if (value.isNull()) value = QLatin1String("");
  return value;
}

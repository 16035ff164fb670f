// Conversions at the Qt boundary: strings between Qt and the core library,
// framework colours as text, key codes and modifier flags, date and time
// texts, and two URL helpers. Stateless; any thread.
#ifndef RF_CONVERT_H
#define RF_CONVERT_H

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include "pdf/pdf_datetime.h"
#include "vx/vx_string.h"

// Byte strings are UTF-8 on both sides; wide strings hold one code point
// per wchar_t.
QString RF_VXBS2QString(const char* text);  // null gives a null QString
vx_string RF_QString2VXBS(const QString& text);
QString RF_VXWS2QString(const wchar_t* text);  // null gives an empty QString
vx_wstring RF_QString2VXWS(const QString& text);

// Framework colour: red in bits 0-7, green 8-15, blue 16-23.
// "#rrggbb" (the last six hex digits count; other characters are zeros).
unsigned int RF_String2Color(const char* text);
vx_string RF_Color2String(unsigned int colour);

// At least one character, each a digit or '.'.
bool RF_IsNumericString(const vx_wstring& text);

// Key codes are Qt's own; modifier flags Shift 0x01, Control 0x02, Alt 0x04,
// Meta 0x08, Keypad 0x10.
unsigned int RF_System2RFKeycode(unsigned int key);
unsigned int RF_System2RFFlags(Qt::KeyboardModifiers modifiers);

// "%4d-%02d-%02d" and "%02d:%02d:%02d" of the local clock.
vx_string RF_GetSystemDateString();
vx_string RF_GetSystemTimeString();
// The date-time in the system zone with its zone, "+08'00'" style.
vx_string RF_GetLocalDateTimeString(const pdf_datetime& dt);
vx_string RF_GetSystemLocalDateTimeString();
// "%4d-%02d-%02d %02d:%02d" of the value as it is (no zone conversion).
vx_string RF_GetDateTimeStringForSignature(pdf_datetime& dt);

// The local clock now; the reader is not consulted.
QDate RF_GetCurrentQDate();
QTime RF_GetCurrentQTime();
QDateTime RF_GetCurrentQDateTime();

// "scheme://host:port" of "scheme://host:port/path?query".
QString RF_URL_GetBaseURL(const QString& url);
// The raw (not percent-decoded) value of a query parameter; null when absent.
QString RF_URL_GetParam(const QString& url, const QString& name);

#endif  // RF_CONVERT_H

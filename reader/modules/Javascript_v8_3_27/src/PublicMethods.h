// The AF global functions that form fields' keystroke, format, validate
// and calculate scripts call, with the number and mask helpers they share.
// Every function takes the running context and the event state of the
// current event; a wrong argument count gives the script undefined and
// shows nothing.
#ifndef JS_PUBLICMETHODS_H
#define JS_PUBLICMETHODS_H

#include <string>

#include "Javascript_v8_3_27/src/JS_Define.h"

class CJS_PublicMethods : public CJS_Object {
 public:
  explicit CJS_PublicMethods(v8::Local<v8::Object> object) : CJS_Object(object) {}

  // Registers the functions on the global template.
  static int Init(v8::Isolate* isolate, int kind);
  static void GetMethods(JSMethodSpec*& table, int& size);

#define JS_PUBLIC_METHOD(name)                                                         \
  static bool name(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, \
                   vx_wstring& error);                                                 \
  JS_STATIC_GLOBAL_FUN(name)
  JS_PUBLIC_METHOD(AFNumber_Format)
  JS_PUBLIC_METHOD(AFNumber_Keystroke)
  JS_PUBLIC_METHOD(AFPercent_Format)
  JS_PUBLIC_METHOD(AFPercent_Keystroke)
  JS_PUBLIC_METHOD(AFSpecial_Format)
  JS_PUBLIC_METHOD(AFSpecial_Keystroke)
  JS_PUBLIC_METHOD(AFSpecial_KeystrokeEx)
  JS_PUBLIC_METHOD(AFRange_Validate)
  JS_PUBLIC_METHOD(AFSimple)
  JS_PUBLIC_METHOD(AFMakeNumber)
  JS_PUBLIC_METHOD(AFMergeChange)
  JS_PUBLIC_METHOD(AFExtractNums)
  JS_PUBLIC_METHOD(AFDate_FormatEx)
  JS_PUBLIC_METHOD(AFDate_KeystrokeEx)
  JS_PUBLIC_METHOD(AFDate_Format)
  JS_PUBLIC_METHOD(AFDate_Keystroke)
  JS_PUBLIC_METHOD(AFTime_FormatEx)
  JS_PUBLIC_METHOD(AFTime_KeystrokeEx)
  JS_PUBLIC_METHOD(AFTime_Format)
  JS_PUBLIC_METHOD(AFTime_Keystroke)
  JS_PUBLIC_METHOD(AFParseDateEx)
  JS_PUBLIC_METHOD(AFSimple_Calculate)
  // The data-capture functions.
  JS_PUBLIC_METHOD(Tabrix_Ajax)
  JS_PUBLIC_METHOD(Tabrix_GetCurrentDateString)
  JS_PUBLIC_METHOD(Tabrix_GetCurrentTimeString)
  JS_PUBLIC_METHOD(Tabrix_GetSubjectCount)
  JS_PUBLIC_METHOD(Tabrix_GetSubject)
  JS_PUBLIC_METHOD(Tabrix_GetVarValueInGlobalData)
  JS_PUBLIC_METHOD(Tabrix_GetVarValueInSASData)
  JS_PUBLIC_METHOD(Tabrix_IsFieldNAInSASData)
  JS_PUBLIC_METHOD(Tabrix_IsFieldAllowEmptyInSASData)
  JS_PUBLIC_METHOD(Tabrix_IsFieldMissingInSASData)
  JS_PUBLIC_METHOD(Tabrix_GetVisitInSASData)
  JS_PUBLIC_METHOD(Tabrix_EnableLogicalJS)
#undef JS_PUBLIC_METHOD

  // ---- helpers
  static bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsAlphabetic(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
  }
  static bool IsAlphaNumeric(wchar_t c) { return IsAlphabetic(c) || IsDigit(c); }
  static bool isReservedMaskChar(wchar_t c) {
    return c == L'9' || c == L'A' || c == L'O' || c == L'X';
  }
  static bool maskSatisfied(wchar_t c, wchar_t mask);
  // Only U+0020 counts as a space.
  static vx_wstring StrLTrim(const vx_wstring& text);
  static vx_wstring StrRTrim(const vx_wstring& text);
  static vx_wstring StrTrim(const vx_wstring& text);
  static std::string StrTrim(const std::string& text);
  // The strict number test of a committed value ("1e5" fails, "1e+5"
  // passes); an empty text passes.
  static bool IsNumber(const vx_wstring& text);
  // The lenient reader: digits of any length, '.' or ',' as the point,
  // signed or unsigned exponents; other characters end or restart the
  // number ("12a34" reads 12.34, "1 000" 1000).
  static double ParseNumber(const vx_wstring& text, bool* allDigits, bool* dot, bool* sign,
                            bool* exponent);
  static double ParseStringToNumber(const vx_wstring& text);
  static bool ConvertStringToNumber(const vx_wstring& text, double& number, bool& dot);
  static double AF_Simple(const vx_wstring& name, double a, double b);
  // Field names of a list text ("a, b"): names trimmed, empty ones skipped.
  static void AF_MakeArrayFromList(const vx_wstring& list, std::vector<vx_wstring>& names);

  // ---- dates (local wall-clock time values; NaN is no date)
  // Reads `value` by a picture ("mm/dd/yyyy h:MM tt"); a value that does
  // not fit goes to ParseNormalDate. A date or time that does not exist
  // (2/29/2023, 24:00, minute 60) is no date.
  // `offPicture`, when given, tells whether the value strays from the
  // picture where the reading above passes over it (a digit or letter
  // where a separator stands, characters left after the picture).
  static double MakeRegularDate(IRF_JSRuntime* runtime, const vx_wstring& value,
                                const vx_wstring& format, bool* wrongFormat,
                                bool* offPicture = nullptr);
  // Two or three numbers read as month/day[/year] or day/month[/year];
  // numbers that make no such date, or fewer than two, are no date.
  static double ParseNormalDate(IRF_JSRuntime* runtime, const vx_wstring& value, bool* wrongFormat);
  // The engine's own date text ("Tue Aug 11 14:24:16 GMT+0800 2015");
  // NaN for any other shape.
  static double MakeInterDate(IRF_JSRuntime* runtime, const vx_wstring& value);
  // Writes a time value by a picture; 12-hour values as strftime's %I/%p.
  static vx_wstring MakeFormatDate(double time, const vx_wstring& format);
  static int ParseStringInteger(const vx_wstring& text, int start, int& count, int maxDigits);
  // A calendar date (month 1..12) and a time of day that exist: no 2/30,
  // no hour 24, no minute or second 60.
  static bool DateExists(int year, int month, int day, int hour, int minute, int second);
  // A 12-hour clock value with its half of the day, as strftime reads it:
  // 12 am is hour 0, 12 pm is noon.
  static int HourOfDay(int hour, bool pm);
  static vx_wstring ParseStringString(const vx_wstring& text, int start, int& count);

  static JSMethodSpec global_methods[];
};

#endif  // JS_PUBLICMETHODS_H

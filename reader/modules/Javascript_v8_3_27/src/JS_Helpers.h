// Free helpers for form scripts: space trimming, ASCII character classes,
// keystroke masks, and reading numbers and dates that users type. Where
// the AF functions already decide a rule (the number test and reader, the
// picture writer, the engine's long date text, what a date that exists
// is), these call the same code, so both read a value alike.
#ifndef JS_HELPERS_H
#define JS_HELPERS_H

#include "vx/vx_string.h"

class IRF_JSRuntime;

// Only U+0020 (or the byte 0x20) counts as a space.
vx_wstring JS_StrLTrim(const wchar_t* text);
vx_wstring JS_StrRTrim(const wchar_t* text);
vx_wstring JS_StrTrim(const wchar_t* text);
vx_string JS_StrLTrim(const char* text);
vx_string JS_StrRTrim(const char* text);
vx_string JS_StrTrim(const char* text);

int JS_IsNumber(const vx_wstring& text);
int JS_IsDigit(wchar_t c);
int JS_IsDigit(char c);
int JS_IsAlphabetic(wchar_t c);
int JS_IsAlphaNumeric(wchar_t c);
int JS_maskSatisfied(wchar_t c, wchar_t mask);
int JS_isReservedMaskChar(wchar_t c);

// Up to maxDigits digits (at least one, at most 11) from start; a value
// beyond the int range stays at its largest.
int JS_ParseStringInteger(const vx_wstring& text, int start, int& count, int maxDigits);
vx_wstring JS_ParseStringString(const vx_wstring& text, int start, int& count);

// Month/day[/year] or day/month[/year] from the first numbers found.
bool JS_GuessDate(int count, int p, int q, int r, int& year, int& month, int& day);
// hour:minute[:second] within 0..23, 0..59, 0..59.
bool JS_GuessTime(int count, int p, int q, int r, int& hour, int& minute, int& second);

double JS_ParseNumber(const vx_wstring& text, int& allDigits, int& decimal, int& sign,
                      int& exponent);
int JS_ConvertStringToNumber(const vx_wstring& text, double& value, int& decimal);
double JS_ParseStringToNumber(const vx_wstring& text);

// A date and time in free form: up to six numbers, a time when a colon
// was met. A date or time that does not exist is no date (NaN, flag 1).
double JS_ParseNormalDate(IRF_JSRuntime* runtime, const vx_wstring& value, int& wrongFormat);
// A date by a picture ("mm/dd/yyyy h:MM tt"), from 00:00 of today; 0 with
// the flag set when the value does not fit or the date does not exist.
double JS_ParseFormatDate(const vx_wstring& value, const vx_wstring& format, int& wrongFormat);
// The picture first, free form when it does not fit.
double JS_MakeRegularDate(IRF_JSRuntime* runtime, const vx_wstring& value, const vx_wstring& format,
                          int& wrongFormat);
// The engine's long date text ("Tue Aug 11 14:24:16 GMT+0800 2009").
double JS_MakeInterDate(IRF_JSRuntime* runtime, vx_wstring value);
vx_wstring JS_MakeFormatDate(double time, const vx_wstring& format);

#endif  // JS_HELPERS_H

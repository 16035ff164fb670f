/*
 * Reads typed text as numbers and dates and writes dates back as text. Most functions are thin
 * adapters: they turn null pointers into empty text and bools into 0 or 1, while CJS_PublicMethods
 * decides the rules. Dates have two readers of their own here: JS_ParseFormatDate walks value and
 * picture side by side, and JS_ParseNormalDate collects bare numbers and guesses their order.
 * JS_MakeRegularDate tries the first and falls back to the second. Both start from today's fields,
 * so a part the text leaves out is today's, and both report failure through wrongFormat.
 */
#include "Javascript_v8_3_27/src/JS_Helpers.h"

#include <wchar.h>

#include <cmath>
#include <string>

#include "Javascript_v8_3_27/src/PublicMethods.h"
#include "Javascript_v8_3_27/src/rf_v8.h"

namespace {

typedef CJS_PublicMethods PM;

const wchar_t* const kMonthShort[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                      L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
const wchar_t* const kMonthFull[] = {L"January",   L"February", L"March",    L"April",
                                     L"May",       L"June",     L"July",     L"August",
                                     L"September", L"October",  L"November", L"December"};

struct date_fields {
  int year, month, day, hour, minute, second;
  // Today; the time of day now, or 00:00:00.
  explicit date_fields(bool withTime) {
    double t = JS_GetDateTime();
    year = JS_GetYearFromTime(t);
    // The time helper counts months from 0, the fields here from 1; JS_ParseFormatDate takes the 1
    // off again before JS_MakeDay.
    month = JS_GetMonthFromTime(t) + 1;
    day = JS_GetDayFromTime(t);
    hour = withTime ? JS_GetHourFromTime(t) : 0;
    minute = withTime ? JS_GetMinFromTime(t) : 0;
    second = withTime ? JS_GetSecFromTime(t) : 0;
  }
};

bool InRange(int v, int low, int high) { return v >= low && v <= high; }

// Month/day or day/month from two numbers.
bool MonthDayPair(int p, int q, int& month, int& day) {
  // Month first wins when both readings fit: 3, 4 is March 4, while 25, 4 can only be April 25.
  // When neither fits, as with 13, 13, month and day stay as the caller set them.
  if (InRange(p, 1, 12) && InRange(q, 1, 31)) {
    month = p;
    day = q;
    return true;
  }
  if (InRange(p, 1, 31) && InRange(q, 1, 12)) {
    day = p;
    month = q;
    return true;
  }
  return false;
}

// Gives 0 outside the text, so a test may look one character past the end, as the one for "pm"
// does.
wchar_t At(const vx_wstring& text, int index) {
  return index >= 0 && index < text.GetLength() ? text[index] : 0;
}

}  // namespace

// ---- trimming and classes

vx_wstring JS_StrLTrim(const wchar_t* text) { return PM::StrLTrim(vx_wstring(text ? text : L"")); }
vx_wstring JS_StrRTrim(const wchar_t* text) { return PM::StrRTrim(vx_wstring(text ? text : L"")); }
vx_wstring JS_StrTrim(const wchar_t* text) { return PM::StrTrim(vx_wstring(text ? text : L"")); }

vx_string JS_StrLTrim(const char* text) {
  std::string s(text ? text : "");
  size_t first = s.find_first_not_of(' ');
  // For empty or all-space text the search gives npos, and substr(npos) would throw.
  return vx_string(first == std::string::npos ? "" : s.substr(first).c_str());
}
vx_string JS_StrRTrim(const char* text) {
  std::string s(text ? text : "");
  size_t last = s.find_last_not_of(' ');
  return vx_string(last == std::string::npos ? "" : s.substr(0, last + 1).c_str());
}
vx_string JS_StrTrim(const char* text) {
  return vx_string(PM::StrTrim(std::string(text ? text : "")).c_str());
}

int JS_IsNumber(const vx_wstring& text) { return PM::IsNumber(text) ? 1 : 0; }
int JS_IsDigit(wchar_t c) { return PM::IsDigit(c) ? 1 : 0; }
int JS_IsDigit(char c) { return PM::IsDigit(c) ? 1 : 0; }
int JS_IsAlphabetic(wchar_t c) { return PM::IsAlphabetic(c) ? 1 : 0; }
int JS_IsAlphaNumeric(wchar_t c) { return PM::IsAlphaNumeric(c) ? 1 : 0; }
int JS_maskSatisfied(wchar_t c, wchar_t mask) { return PM::maskSatisfied(c, mask) ? 1 : 0; }
int JS_isReservedMaskChar(wchar_t c) { return PM::isReservedMaskChar(c) ? 1 : 0; }

int JS_ParseStringInteger(const vx_wstring& text, int start, int& count, int maxDigits) {
  count = 0;
  // A negative start reads nothing and leaves count at 0, so a caller that advances by count stays
  // where it is.
  if (start < 0) return 0;
  return PM::ParseStringInteger(text, start, count, maxDigits < 1 ? 1 : maxDigits);
}

vx_wstring JS_ParseStringString(const vx_wstring& text, int start, int& count) {
  count = 0;
  if (start < 0) return vx_wstring();
  return PM::ParseStringString(text, start, count);
}

// ---- numbers

double JS_ParseNumber(const vx_wstring& text, int& allDigits, int& decimal, int& sign,
                      int& exponent) {
  bool all = false, dot = false, minus = false, exp = false;
  double value = PM::ParseNumber(text, &all, &dot, &minus, &exp);
  allDigits = all ? 1 : 0;
  decimal = dot ? 1 : 0;
  sign = minus ? 1 : 0;
  exponent = exp ? 1 : 0;
  return value;
}

int JS_ConvertStringToNumber(const vx_wstring& text, double& value, int& decimal) {
  int all = 0, sign = 0, exponent = 0;
  // The value is written even when the result is 0; the return tells whether the text was all
  // digits, not whether a value was stored.
  value = JS_ParseNumber(text, all, decimal, sign, exponent);
  return all;
}

double JS_ParseStringToNumber(const vx_wstring& text) {
  int all = 0, decimal = 0, sign = 0, exponent = 0;
  return JS_ParseNumber(text, all, decimal, sign, exponent);
}

// ---- dates

bool JS_GuessDate(int count, int p, int q, int r, int& year, int& month, int& day) {
  // Two numbers never touch year, so the caller must fill it in beforehand.
  if (count == 2) return MonthDayPair(p, q, month, day);
  if (count < 3) return false;
  // The year is known by its size: above 12 in first place, above 31 in last. 2009, 8, 11 and 8,
  // 11, 2009 both give August 11, 2009, and 25, 8, 2009 falls through to day first. 8, 11, 9 fits
  // no order and is refused with the outputs untouched.
  if (p > 12 && InRange(q, 1, 12) && InRange(r, 1, 31)) {
    year = p;
    month = q;
    day = r;
  } else if (InRange(p, 1, 12) && InRange(q, 1, 31) && r > 31) {
    month = p;
    day = q;
    year = r;
  } else if (InRange(p, 1, 31) && InRange(q, 1, 12) && r > 31) {
    day = p;
    month = q;
    year = r;
  } else {
    return false;
  }
  return true;
}

bool JS_GuessTime(int count, int p, int q, int r, int& hour, int& minute, int& second) {
  if (count != 2 && count != 3) return false;
  if (!InRange(p, 0, 23) || !InRange(q, 0, 59)) return false;
  if (count == 3 && !InRange(r, 0, 59)) return false;
  hour = p;
  minute = q;
  // With two numbers r is ignored and the seconds become 0.
  second = count == 3 ? r : 0;
  return true;
}

double JS_ParseNormalDate(IRF_JSRuntime* runtime, const vx_wstring& value, int& wrongFormat) {
  // Starts from the present time of day, so a date typed without a time gets the current one;
  // JS_ParseFormatDate starts from midnight instead.
  date_fields f(true);
  int n[6] = {0, 0, 0, 0, 0, 0};
  int found = 0;
  bool colon = false;
  // Everything but digits only separates numbers. A number ends after four digits, so "20090811"
  // is read as 2009 and 811.
  for (int i = 0; i < value.GetLength() && found < 6;) {
    if (value[i] == L':') colon = true;
    if (PM::IsDigit(value[i])) {
      int count = 0;
      n[found++] = PM::ParseStringInteger(value, i, count, 4);
      i += count;
    } else {
      i++;
    }
  }
  // The flag starts as wrong and is cleared only by a time that was read or by a plain date of two
  // or three numbers. Text without numbers thus still returns the present moment, with the flag at
  // 1: the caller must look at the flag, not just at the result.
  wrongFormat = 1;
  bool timeRead = false;
  if (colon) {
    // Guesses go into these copies first; f changes only through keepDate and take, once a guess
    // has been accepted.
    int y = f.year, mo = f.month, d = f.day;
    int h = 0, mi = 0, s = 0;
    auto take = [&](int hh, int mm, int ss) {
      f.hour = hh;
      f.minute = mm;
      f.second = ss;
      timeRead = true;
    };
    auto keepDate = [&]() {
      f.year = y;
      f.month = mo;
      f.day = d;
    };
    // The count of numbers decides the layout: "14:24" is a time today, "8/11 14:24" is month,
    // day, hour and minute, and six numbers are a full date and time.
    switch (found) {
      case 2:
        if (JS_GuessTime(2, n[0], n[1], 0, h, mi, s)) take(h, mi, 0);
        break;
      case 3:
        if (JS_GuessTime(3, n[0], n[1], n[2], h, mi, s)) take(h, mi, s);
        break;
      case 4:
        if (MonthDayPair(n[0], n[1], mo, d)) {
          keepDate();
          if (JS_GuessTime(2, n[2], n[3], 0, h, mi, s)) take(h, mi, 0);
        }
        break;
      case 5:
        if (JS_GuessDate(3, n[0], n[1], n[2], y, mo, d)) {
          keepDate();
          if (JS_GuessTime(2, n[3], n[4], 0, h, mi, s)) take(h, mi, 0);
        }
        if (!timeRead) {
          y = f.year;
          if (MonthDayPair(n[0], n[1], mo, d)) {
            keepDate();
            if (JS_GuessTime(3, n[2], n[3], n[4], h, mi, s)) take(h, mi, s);
          }
        }
        break;
      case 6:
        if (JS_GuessDate(3, n[0], n[1], n[2], y, mo, d)) {
          keepDate();
          if (JS_GuessTime(3, n[3], n[4], n[5], h, mi, s)) take(h, mi, s);
        }
        break;
      default:
        break;
    }
    if (timeRead) wrongFormat = 0;
  }
  // Reached without a colon, or when the time was out of range. With four or more numbers the date
  // may still be taken over, but the flag stays 1.
  if (!timeRead && found >= 2) {
    int y = f.year, mo = f.month, d = f.day;
    if (JS_GuessDate(found, n[0], n[1], n[2], y, mo, d)) {
      f.year = y;
      f.month = mo;
      f.day = d;
      if (found == 2 || found == 3) wrongFormat = 0;
    }
  }
  // 2/31 is no date: the engine would roll it into March.
  if (!PM::DateExists(f.year, f.month, f.day, f.hour, f.minute, f.second)) {
    wrongFormat = 1;
    return NAN;
  }
  wchar_t text[128];
  // Month, day, year is the order the engine's date reader expects for numbers with slashes,
  // whichever order was typed.
  swprintf(text, 128, L"%d/%d/%d %d:%d:%d", f.month, f.day, f.year, f.hour, f.minute, f.second);
  return JS_DateParse(runtime, text);
}

double JS_ParseFormatDate(const vx_wstring& value, const vx_wstring& format, int& wrongFormat) {
  date_fields f(false);
  bool pm = false;
  bool halfOfDay = false;
  bool twelveHour = false;
  wrongFormat = 0;
  const int patternLength = format.GetLength();
  int i = 0;
  int j = 0;
  // Reads up to max digits at j and moves j past them; the check at the end of the loop relies on
  // j standing still when there was no digit.
  auto digits = [&](int max) {
    int count = 0;
    int number = JS_ParseStringInteger(value, j, count, max);
    j += count;
    return number;
  };
  while (i < patternLength && !wrongFormat) {
    wchar_t c = format[i];
    if (!wcschr(L"HMdhmsty", c)) {
      // A value that ends at a literal is accepted and the rest of the picture is dropped: "8/11"
      // against "m/d/yyyy" passes and keeps this year.
      if (j >= value.GetLength()) break;
      if (value[j] != c) {
        wrongFormat = 1;
        break;
      }
      i++;
      j++;
      continue;
    }
    int run = 1;
    while (i + run < patternLength && format[i + run] == c) run++;
    // Remembered so that a run of letters that used up none of the value can be flagged below.
    int before = j;
    if (run >= 5) {
      // The first letter is a literal; the rest is looked at again.
      if (At(value, j) != c) {
        wrongFormat = 1;
        break;
      }
      i++;
      j++;
      continue;
    }
    // The short name must match whole, in any case; otherwise the month is read as a number.
    if (c == L'm' && run == 3) {
      int count = 0;
      vx_wstring word = JS_ParseStringString(value, j, count);
      int month = 0;
      for (int m = 0; m < 12 && !month; m++)
        if (count && word.CompareNoCase(kMonthShort[m]) == 0) month = m + 1;
      if (month) {
        f.month = month;
        j += count;
      } else {
        f.month = digits(3);
      }
    } else if (c == L'm' && run == 4) {
      int count = 0;
      vx_wstring word = JS_ParseStringString(value, j, count);
      word.MakeLower();
      int month = 0;
      // The typed word only has to occur somewhere in the name, and the first match wins: "sept"
      // gives September, "ma" gives March and not May. Without the test of count an empty word
      // would be found in "january".
      for (int m = 0; m < 12 && !month && count; m++) {
        vx_wstring name = kMonthFull[m];
        name.MakeLower();
        if (std::wstring(name.c_str()).find(word.c_str()) != std::wstring::npos) month = m + 1;
      }
      if (month) {
        f.month = month;
        j += count;
      } else {
        f.month = digits(4);
      }
    } else if (c == L'y' && run != 3) {
      // A single y skips one character and leaves the year alone; "yy" and "yyyy" both read up to
      // four digits.
      if (run == 1)
        j += 1;
      else
        f.year = digits(4);
    } else if (run >= 3) {
      // "yyy" reads nothing (so the pattern is wrong); other runs of three
      // or four skip as many value characters unread.
      if (!(c == L'y' && run == 3)) j += run;
    } else if (c == L't') {
      // Only noted here: the hour may come later in the picture, so it is converted after the
      // loop.
      halfOfDay = true;
      pm = run == 1 ? At(value, j) == L'p' : At(value, j) == L'p' && At(value, j + 1) == L'm';
      j += run;
    } else {
      // Case matters: m is the month and M the minute, while H and h fill the same hour and only h
      // asks for the 1 to 12 check.
      int number = digits(2);
      if (c == L'd') f.day = number;
      if (c == L'm') f.month = number;
      if (c == L'H' || c == L'h') f.hour = number;
      if (c == L'h') twelveHour = true;
      if (c == L'M') f.minute = number;
      if (c == L's') f.second = number;
    }
    i += run;
    if (j == before) wrongFormat = 1;
  }
  if (wrongFormat) return 0;
  // A 12-hour clock with its half of the day: 1..12 only, 12 am is 0.
  if (halfOfDay) {
    if (twelveHour && !InRange(f.hour, 1, 12)) {
      wrongFormat = 1;
      return 0;
    }
    f.hour = PM::HourOfDay(f.hour, pm);
  }
  // Two-digit years belong to this century: 9 becomes 2009 and 99 becomes 2099. This must come
  // before DateExists, which needs the full year to judge February 29.
  if (f.year >= 0 && f.year < 100) f.year += 2000;
  if (!PM::DateExists(f.year, f.month, f.day, f.hour, f.minute, f.second)) {
    wrongFormat = 1;
    return 0;
  }
  return JS_MakeDate(JS_MakeDay(f.year, f.month - 1, f.day),
                     JS_MakeTime(f.hour, f.minute, f.second, 0));
}

double JS_MakeRegularDate(IRF_JSRuntime* runtime, const vx_wstring& value, const vx_wstring& format,
                          int& wrongFormat) {
  // Empty input means now, and returns before wrongFormat is written, so the caller must have set
  // it.
  if (format.IsEmpty() || value.IsEmpty()) return JS_GetDateTime();
  wrongFormat = 0;
  double result = JS_ParseFormatDate(value, format, wrongFormat);
  if (wrongFormat) {
    // Cleared so that the flag handed back is the verdict of the second reader alone.
    wrongFormat = 0;
    result = JS_ParseNormalDate(runtime, value, wrongFormat);
  }
  // A date that does not exist stays no date; the engine's own reader
  // would roll 2/31 into March.
  if (JS_PortIsNan(result) && !wrongFormat) return JS_DateParse(runtime, value.c_str());
  return result;
}

double JS_MakeInterDate(IRF_JSRuntime* runtime, vx_wstring value) {
  return PM::MakeInterDate(runtime, value);
}

vx_wstring JS_MakeFormatDate(double time, const vx_wstring& format) {
  return PM::MakeFormatDate(time, format);
}

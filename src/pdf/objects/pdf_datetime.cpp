/*
 * Converts between calendar fields with a zone offset, seconds since 1970 in UTC, and the text
 * forms used in PDF and XMP. Conversions go through the epoch value: ToEpoch turns the fields into
 * an instant, and SetFromInstant turns an instant plus an offset back into fields. Zone changes,
 * ordering and AddSeconds are built on that pair, while parsing and printing work on the fields
 * directly. The system offset is looked up for the instant concerned, not once for the process. A
 * small wall-clock timer closes the code.
 */
#include "pdf/pdf_datetime.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date; valid for any
// field values (out-of-range months and days just count on).
long DaysFromCivil(long y, long m, long d) {
  // Years are counted from March, so that a leap day is the last day of its year. For 1970-01-01,
  // y becomes 1969, era 4, yoe 369, mp 10, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 =
  // 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long mp = (m + 9) % 12;  // March = 0
  const long doy = (153 * mp + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, long* y, long* m, long* d) {
  // The inverse of DaysFromCivil, with the same March-based year. Day 0 gives era 4, doe 135080,
  // yoe 369, doy 306 and mp 10, hence January 1, and the year moves on to 1970 because the month
  // is at most 2.
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

// Rounds towards minus infinity, where C++ division rounds towards zero. FloorDiv(-1, 86400) is
// -1, so one second before the epoch falls on the day before, at second 86399.
long FloorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Offset east of UTC, in seconds, that the system zone has at that instant.
// Daylight saving time is part of it, so summer times are right.
long SystemOffsetAt(long epochSeconds) {
  time_t t = static_cast<time_t>(epochSeconds);
  struct tm tmv;
  if (!localtime_r(&t, &tmv)) return 0;
  return tmv.tm_gmtoff;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

vx_string FormatDate(const char* format, const pdf_datetime& v) {
  char buf[96];
  // The sign comes from the hour alone; the minutes are printed as stored, without one.
  const char sign = v.tzHour < 0 ? '-' : '+';
  snprintf(buf, sizeof buf, format, v.year, v.month, v.day, v.hour, v.minute, v.second, sign,
           abs(v.tzHour), v.tzMinute);
  return vx_string(buf);
}

}  // namespace

long PDF_GetTimeZoneInSeconds(short hour, unsigned short minute) {
  long minutes = minute;
  // The minutes carry no sign of their own and follow the hour: -5 and 30 give -18000 - 1800 =
  // -19800.
  if (hour < 0) minutes = -minutes;
  return hour * 3600L + minutes * 60L;
}

VX_BOOL PDF_IsLeapYear(unsigned short year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int PDF_GetYearDays(unsigned short year) { return PDF_IsLeapYear(year) ? 366 : 365; }

int PDF_GetMonthDays(unsigned short year, unsigned short month) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return PDF_IsLeapYear(year) ? 29 : 28;
    // A month outside 1 to 12 has no days.
    default:
      return 0;
  }
}

pdf_datetime::pdf_datetime() { ResetDateTime(); }

pdf_datetime::pdf_datetime(unsigned short y, unsigned short mo, unsigned short d, unsigned short h,
                           unsigned short mi, unsigned short s, short tzh, unsigned short tzm)
    : year(y), month(mo), day(d), hour(h), minute(mi), second(s), tzHour(tzh), tzMinute(tzm) {}

// Shifts the instant by the offset and splits the result as if it were UTC, so the fields show
// local time and the zone fields record the shift. With floor division secs stays within 0 to
// 86399 even before 1970.
void pdf_datetime::SetFromInstant(long epochSeconds, long offsetSeconds) {
  const long local = epochSeconds + offsetSeconds;
  const long days = FloorDiv(local, 86400);
  const long secs = local - days * 86400;
  long y, m, d;
  CivilFromDays(days, &y, &m, &d);
  year = static_cast<unsigned short>(y);
  month = static_cast<unsigned short>(m);
  day = static_cast<unsigned short>(d);
  hour = static_cast<unsigned short>(secs / 3600);
  minute = static_cast<unsigned short>(secs % 3600 / 60);
  second = static_cast<unsigned short>(secs % 60);
  tzHour = static_cast<short>(offsetSeconds / 3600);
  tzMinute = static_cast<unsigned short>(labs(offsetSeconds) % 3600 / 60);
}

void pdf_datetime::ResetDateTime() {
  const long now = currentEpoch();
  SetFromInstant(now, SystemOffsetAt(now));
}

pdf_datetime& pdf_datetime::CurrentSystem() {
  ResetDateTime();
  return *this;
}

pdf_datetime& pdf_datetime::CurrentGMT() { return ToGMTDatetime(currentEpoch()); }

pdf_datetime& pdf_datetime::ToSystemDatetime(long epochSeconds) {
  SetFromInstant(epochSeconds, SystemOffsetAt(epochSeconds));
  return *this;
}

pdf_datetime& pdf_datetime::ToGMTDatetime(long epochSeconds) {
  SetFromInstant(epochSeconds, 0);
  return *this;
}

pdf_datetime& pdf_datetime::FromPDFDatetimeString(const vx_string& s) {
  // Parts that the string leaves out keep the current system time and zone set here.
  ResetDateTime();
  SetPDFDateTimeString(s);
  return *this;
}

// Overwrites the fields in order and stops where the text ends, so the object must already hold
// sensible values. "D:20240315143000+05'30'" gives 2024, 3, 15, 14, 30, 0 and zone 5, 30; "D:2024"
// changes the year only.
void pdf_datetime::SetPDFDateTimeString(const vx_string& str) {
  const char* p = str.c_str();
  const int len = str.GetLength();
  int i = 0;
  while (i < len && !IsDigit(p[i])) ++i;
  if (i >= len) return;

  int value = 0;
  int digits = 0;
  while (i < len && digits < 4 && IsDigit(p[i])) {
    value = value * 10 + (p[i++] - '0');
    ++digits;
  }
  year = static_cast<unsigned short>(value);
  if ((digits != 3 && digits != 4) || i >= len) return;

  unsigned short* const fields[] = {&month, &day, &hour, &minute, &second};
  for (unsigned short* field : fields) {
    while (i < len && !IsDigit(p[i])) ++i;
    if (i >= len) {
      *field = 0;
      return;
    }
    const int first = p[i++] - '0';
    while (i < len && !IsDigit(p[i])) ++i;
    if (i >= len) {
      *field = static_cast<unsigned short>(first);
      return;
    }
    *field = static_cast<unsigned short>(first * 10 + (p[i++] - '0'));
    if (i >= len) return;
  }

  // Zone. 'Z' is UTC; a sign starts an offset whose absent minutes are 0.
  const char c = p[i++];
  if (c == 'Z') {
    tzHour = 0;
    tzMinute = 0;
    return;
  }
  // With any other character the zone stays as it was.
  if (c != '+' && c != '-') return;
  const int sign = c == '-' ? -1 : 1;
  int hours = 0;
  digits = 0;
  while (i < len && digits < 2 && IsDigit(p[i])) {
    hours = hours * 10 + (p[i++] - '0');
    ++digits;
  }
  tzHour = static_cast<short>(sign * hours);
  tzMinute = 0;
  // Minutes are read only after an apostrophe, as in +05'30'.
  if (digits == 0 || i >= len || p[i] != '\'') return;
  ++i;
  int minutes = 0;
  digits = 0;
  while (i < len && digits < 2 && IsDigit(p[i])) {
    minutes = minutes * 10 + (p[i++] - '0');
    ++digits;
  }
  tzMinute = static_cast<unsigned short>(minutes);
}

// The fields are local time, so the offset is subtracted: 14:30 at +05:30 is 52200 - 19800 = 32400
// seconds into the day, or 09:00 UTC.
long pdf_datetime::ToEpoch() const {
  const long days = DaysFromCivil(year, month, day);
  return days * 86400L + hour * 3600L + minute * 60L + second -
         PDF_GetTimeZoneInSeconds(tzHour, tzMinute);
}

pdf_datetime pdf_datetime::ToGMTDatetime() const {
  // The overload that takes an epoch value changes its object, so it is applied to a copy.
  pdf_datetime v(*this);
  v.ToGMTDatetime(ToEpoch());
  return v;
}

pdf_datetime pdf_datetime::ToSystemDatetime() const {
  pdf_datetime v(*this);
  v.ToSystemDatetime(ToEpoch());
  return v;
}

VX_BOOL pdf_datetime::IsGMT() const { return tzHour == 0 && tzMinute == 0; }

// Compares with the offset the system zone has at this object's own instant, so a summer date is
// held against summer time even in winter.
VX_BOOL pdf_datetime::IsSystem() const {
  const pdf_datetime sys = ToSystemDatetime();
  return tzHour == sys.tzHour && tzMinute == sys.tzMinute;
}

void pdf_datetime::AddSeconds(int n) {
  const long offset = PDF_GetTimeZoneInSeconds(tzHour, tzMinute);
  const short keepHour = tzHour;
  const unsigned short keepMinute = tzMinute;
  SetFromInstant(ToEpoch() + n, offset);
  // The zone fields stay exactly as they were (a -00:30 zone has no sign).
  tzHour = keepHour;
  tzMinute = keepMinute;
}

// Compares field by field, unlike the ordering operators, which compare instants. 12:00+00:00 and
// 14:00+02:00 are not equal here, yet both >= and <= hold between them.
bool pdf_datetime::operator==(const pdf_datetime& o) const {
  return year == o.year && month == o.month && day == o.day && hour == o.hour &&
         minute == o.minute && second == o.second && tzHour == o.tzHour && tzMinute == o.tzMinute;
}

bool pdf_datetime::operator>(const pdf_datetime& o) const { return ToEpoch() > o.ToEpoch(); }
bool pdf_datetime::operator>=(const pdf_datetime& o) const { return ToEpoch() >= o.ToEpoch(); }
bool pdf_datetime::operator<(const pdf_datetime& o) const { return ToEpoch() < o.ToEpoch(); }
bool pdf_datetime::operator<=(const pdf_datetime& o) const { return ToEpoch() <= o.ToEpoch(); }

vx_string pdf_datetime::ToPDFDateTimeString() const {
  return FormatDate("D:%4d%02d%02d%02d%02d%02d%c%02d'%02d'", *this);
}

vx_string pdf_datetime::ToXMPDateTimeString() const {
  return FormatDate("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", *this);
}

vx_string pdf_datetime::ToSystemDateTimeString() const {
  return FormatDate("%04d-%02d-%02d %02d:%02d:%02d%c%02d:%02d", *this);
}

long pdf_datetime::currentEpoch() {
  struct timeval tv;
  if (gettimeofday(&tv, nullptr) == 0) return tv.tv_sec;
  return static_cast<long>(time(nullptr));
}

// Counts seconds west of UTC, the opposite sign to SystemOffsetAt. Daylight saving time is already
// included.
long pdf_datetime::sys_timezone() { return -SystemOffsetAt(currentEpoch()); }

int pdf_datetime::sys_daylight() { return 0; }

void PDF_ElapsedTimer::reset() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  m_Seconds = tv.tv_sec;
  m_Microseconds = tv.tv_usec;
}

// Milliseconds since the last reset(). The microsecond difference may be negative: from 10.9 s to
// 11.1 s it is 1000000 - 800000 = 200000, or 200.0 ms.
double PDF_ElapsedTimer::elapsed() const {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // 64-bit microseconds: a 32-bit count would wrap after about 35 minutes.
  const long long us =
      (static_cast<long long>(tv.tv_sec) - m_Seconds) * 1000000LL + (tv.tv_usec - m_Microseconds);
  return static_cast<double>(us) / 1000.0;
}

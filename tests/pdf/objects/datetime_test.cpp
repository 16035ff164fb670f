/*
 * Checks date values with a zone offset: reading and writing their text forms, converting to and
 * from epoch seconds, arithmetic, comparison and calendar helpers. Parsed or computed values are
 * mostly copied into a plain field record, so that one comparison covers the date, the time and
 * the offset and a failure prints them together. Conversions are held against the C library or
 * against fixed instants. Tests that depend on the system zone set TZ for their scope, and this
 * must happen before the first date is made or converted there.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "pdf/pdf_datetime.h"

namespace {

// Runs a test body in a given system zone and restores the previous one.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    // The old value is copied before setenv, since changing the environment may invalidate the
    // pointer getenv returned. An unset variable is remembered apart from an empty one, because
    // the two are restored differently.
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    // The C library may keep the zone it read earlier, so it is told to read TZ again here and
    // after restoring.
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

struct Fields {
  int year, month, day, hour, minute, second, tzHour, tzMinute;
};

Fields Of(const pdf_datetime& v) {
  return {v.year, v.month, v.day, v.hour, v.minute, v.second, v.tzHour, v.tzMinute};
}

// Two values for the same instant in different zones are unequal here, because the offsets are
// compared as well.
bool operator==(const Fields& a, const Fields& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.tzHour == b.tzHour &&
         a.tzMinute == b.tzMinute;
}

std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":"
            << f.second << " tz " << f.tzHour << ":" << f.tzMinute;
}

std::string Str(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

}  // namespace

TEST(PdfDateTime, ParsesPdfDatesOverExistingFields) {
  // Fields the text does not reach keep the starting value 1999-12-31 23:58:57 +01:02.
  struct Case {
    // Month and later fields take up to two digits, so "D:2024031" is month 3 and day 1. A
    // separator ends a field early: "D:999-1" is year 999 and month 1, and "D:2024-" opens the
    // month without digits, which sets it to 0.
    const char* text;
    Fields want;
  } cases[] = {
      {"D:20240305080910+08'00'", {2024, 3, 5, 8, 9, 10, 8, 0}},
      {"D:20240305080910-05'30'", {2024, 3, 5, 8, 9, 10, -5, 30}},
      {"D:20240305080910+5'3", {2024, 3, 5, 8, 9, 10, 5, 3}},
      // An offset without minutes has 0 minutes, not the old ones.
      {"D:20240305080910+08", {2024, 3, 5, 8, 9, 10, 8, 0}},
      {"D:20240305080910-08'", {2024, 3, 5, 8, 9, 10, -8, 0}},
      // 'Z' is UTC.
      {"D:20240305080910Z", {2024, 3, 5, 8, 9, 10, 0, 0}},
      // Any other character after the seconds leaves the zone alone.
      {"D:20240305080910x", {2024, 3, 5, 8, 9, 10, 1, 2}},
      {"2024-03-05 08:09:10", {2024, 3, 5, 8, 9, 10, 1, 2}},
      {"D:2024", {2024, 12, 31, 23, 58, 57, 1, 2}},
      {"D:2024-", {2024, 0, 31, 23, 58, 57, 1, 2}},
      {"D:2024031", {2024, 3, 1, 23, 58, 57, 1, 2}},
      {"D:24", {24, 12, 31, 23, 58, 57, 1, 2}},
      {"D:999-1", {999, 1, 31, 23, 58, 57, 1, 2}},
      {"", {1999, 12, 31, 23, 58, 57, 1, 2}},
      {"D:", {1999, 12, 31, 23, 58, 57, 1, 2}},
  };
  for (const Case& c : cases) {
    // A fresh value for each case keeps fields set by one text from leaking into the next.
    pdf_datetime v(1999, 12, 31, 23, 58, 57, 1, 2);
    v.SetPDFDateTimeString(vx_string(c.text));
    EXPECT_EQ(Of(v), c.want) << c.text;
  }
}

TEST(PdfDateTime, FromStringFillsUnreachedFieldsFromNow) {
  // POSIX zone strings count westwards, so "-5:30" is 5:30 ahead of UTC, as the name in angle
  // brackets says.
  ScopedTimeZone tz("<+0530>-5:30");
  pdf_datetime now;
  pdf_datetime v;
  v.FromPDFDatetimeString(vx_string("D:2024"));
  EXPECT_EQ(v.year, 2024);
  // The time of day isn't compared, because the clock may tick between making now and parsing.
  EXPECT_EQ(v.month, now.month);
  EXPECT_EQ(v.day, now.day);
  EXPECT_EQ(v.tzHour, 5);
  EXPECT_EQ(v.tzMinute, 30);
  v.FromPDFDatetimeString(vx_string("D:20240305080910x"));
  EXPECT_EQ(v.tzHour, 5);
  EXPECT_EQ(v.tzMinute, 30);
}

TEST(PdfDateTime, FormatsThreeTextForms) {
  struct Case {
    // The hour carries the sign of the offset and the minutes stay positive: -5 and 30 mean
    // -05:30. In the PDF form a year below 1000 is padded with a space, in the other two with a
    // zero.
    pdf_datetime v;
    const char* pdf;
    const char* xmp;
    const char* sys;
  } cases[] = {
      {pdf_datetime(2024, 3, 5, 8, 9, 10, 8, 0), "D:20240305080910+08'00'",
       "2024-03-05T08:09:10+08:00", "2024-03-05 08:09:10+08:00"},
      {pdf_datetime(2024, 3, 5, 8, 9, 10, -5, 30), "D:20240305080910-05'30'",
       "2024-03-05T08:09:10-05:30", "2024-03-05 08:09:10-05:30"},
      {pdf_datetime(999, 1, 2, 3, 4, 5, 0, 0), "D: 9990102030405+00'00'",
       "0999-01-02T03:04:05+00:00", "0999-01-02 03:04:05+00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(c.v.ToPDFDateTimeString()), c.pdf);
    EXPECT_EQ(Str(c.v.ToXMPDateTimeString()), c.xmp);
    EXPECT_EQ(Str(c.v.ToSystemDateTimeString()), c.sys);
    pdf_datetime back(1, 1, 1, 0, 0, 0, 0, 0);
    back.SetPDFDateTimeString(c.v.ToPDFDateTimeString());
    // The space-padded year is left out of the round trip; years of four digits must come back
    // field for field.
    if (c.v.year >= 1000) {
      EXPECT_TRUE(back == c.v) << c.pdf;
    }
  }
}

TEST(PdfDateTime, EpochAgreesWithTheCLibrary) {
  pdf_datetime v(2024, 3, 5, 8, 9, 10, -5, 30);
  struct tm utc = {};
  // struct tm counts years from 1900 and months from 0, so March is 2. The time is 08:09:10 plus
  // 5:30, since the value lies behind UTC, which gives 13:39:10.
  utc.tm_year = 2024 - 1900;
  utc.tm_mon = 2;
  utc.tm_mday = 5;
  utc.tm_hour = 13;
  utc.tm_min = 39;
  utc.tm_sec = 10;
  EXPECT_EQ(v.ToEpoch(), static_cast<long>(timegm(&utc)));
  pdf_datetime g = v.ToGMTDatetime();
  EXPECT_EQ(Of(g), (Fields{2024, 3, 5, 13, 39, 10, 0, 0}));
  EXPECT_TRUE(g.IsGMT());

  // Instants across four centuries, before and after 1970, against gmtime_r.
  for (long e = -6000000000L; e < 7000000000L; e += 86399L * 731 + 3607) {
    // The step is 731 days and 2876 seconds, so the time of day shifts along with the date and the
    // samples don't all fall at the same hour.
    pdf_datetime d(1, 1, 1, 0, 0, 0, 0, 0);
    d.ToGMTDatetime(e);
    time_t t = static_cast<time_t>(e);
    struct tm tmv;
    ASSERT_TRUE(gmtime_r(&t, &tmv));
    ASSERT_EQ(Of(d), (Fields{tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour,
                             tmv.tm_min, tmv.tm_sec, 0, 0}))
        << e;
    ASSERT_EQ(d.ToEpoch(), e);
  }
}

TEST(PdfDateTime, SystemZoneIncludesDaylightSaving) {
  struct Case {
    const char* tz;
    long epoch;
    Fields want;
  } cases[] = {
      // 2024-07-01T12:00:00Z in Berlin is summer time, +02:00.
      {"Europe/Berlin", 1719835200L, {2024, 7, 1, 14, 0, 0, 2, 0}},
      // 2024-01-15T12:00:00Z is winter time, +01:00.
      {"Europe/Berlin", 1705320000L, {2024, 1, 15, 13, 0, 0, 1, 0}},
      {"America/New_York", 1719835200L, {2024, 7, 1, 8, 0, 0, -4, 0}},
      // A fixed zone of UTC-03:30: local times 3.5 hours behind UTC.
      {"<-0330>3:30", 1705320000L, {2024, 1, 15, 8, 30, 0, -3, 30}},
  };
  for (const Case& c : cases) {
    // The zone is set before the conversion and restored at the end of each pass. For New York,
    // 12:00 UTC at -04:00 gives 08:00.
    ScopedTimeZone tz(c.tz);
    pdf_datetime v(1, 1, 1, 0, 0, 0, 0, 0);
    v.ToSystemDatetime(c.epoch);
    EXPECT_EQ(Of(v), c.want) << c.tz;
    EXPECT_EQ(v.ToEpoch(), c.epoch) << c.tz;
    EXPECT_TRUE(v.IsSystem()) << c.tz;
    pdf_datetime utc(1, 1, 1, 0, 0, 0, 0, 0);
    utc.ToGMTDatetime(c.epoch);
    // Going through a UTC value must end in the same fields, offset included, as converting the
    // epoch directly.
    EXPECT_TRUE(utc.ToSystemDatetime() == v) << c.tz;
  }
}

TEST(PdfDateTime, NowIsConsistentAcrossZones) {
  ScopedTimeZone tz("Europe/Berlin");
  pdf_datetime local;
  pdf_datetime gmt;
  gmt.CurrentGMT();
  EXPECT_TRUE(local.IsSystem());
  EXPECT_TRUE(gmt.IsGMT());
  // The clock is read separately for each value, so a second may pass between readings; a
  // difference of up to 2 is accepted.
  EXPECT_LE(labs(local.ToEpoch() - gmt.ToEpoch()), 2);
  EXPECT_LE(labs(local.ToEpoch() - pdf_datetime::currentEpoch()), 2);
}

TEST(PdfDateTime, AddsSecondsAndDaysWithinItsZone) {
  // The offset stays fixed while the date carries over: a day after 28 February is the 29th in
  // 2024 but 1 March in 2023. The step back from 1 March 2000 lands on the 29th, as 2000 is a leap
  // year.
  struct Case {
    pdf_datetime start;
    int seconds;
    Fields want;
  } cases[] = {
      {pdf_datetime(2024, 2, 28, 10, 0, 0, 8, 0), 86400, {2024, 2, 29, 10, 0, 0, 8, 0}},
      {pdf_datetime(2023, 2, 28, 10, 0, 0, 8, 0), 86400, {2023, 3, 1, 10, 0, 0, 8, 0}},
      {pdf_datetime(2024, 1, 1, 0, 0, 0, -5, 30), -86400, {2023, 12, 31, 0, 0, 0, -5, 30}},
      {pdf_datetime(2023, 12, 31, 23, 59, 59, 0, 0), 1, {2024, 1, 1, 0, 0, 0, 0, 0}},
      {pdf_datetime(2000, 3, 1, 0, 0, 0, 0, 30), -1, {2000, 2, 29, 23, 59, 59, 0, 30}},
  };
  for (const Case& c : cases) {
    // AddSeconds changes the value in place, so a copy is used.
    pdf_datetime v = c.start;
    v.AddSeconds(c.seconds);
    EXPECT_EQ(Of(v), c.want);
  }
  pdf_datetime d(2024, 1, 1, 12, 0, 0, 1, 0);
  d.AddDays(-1);
  EXPECT_EQ(Of(d), (Fields{2023, 12, 31, 12, 0, 0, 1, 0}));
}

TEST(PdfDateTime, ComparesInstantsButEqualityIsFieldWise) {
  pdf_datetime a(2024, 3, 5, 8, 0, 0, 8, 0);    // 00:00Z
  pdf_datetime b(2024, 3, 5, 0, 0, 0, 0, 0);    // 00:00Z
  pdf_datetime c(2024, 3, 4, 19, 1, 0, -5, 0);  // 00:01Z
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  // For the same instant in two zones, both <= and >= hold although == is false, so equality can't
  // be derived from the ordering.
  EXPECT_TRUE(a <= b && a >= b);
  EXPECT_FALSE(a < b || a > b);
  EXPECT_TRUE(a < c && c > b && c >= a && b <= c);
}

TEST(PdfDateTime, CalendarHelpers) {
  struct Case {
    unsigned short year, month;
    // A month outside 1 to 12 has 0 days. Centuries are leap years only when divisible by 400, so
    // 1900 has 28 days in February and 2000 has 29.
    int days;
  } cases[] = {{2000, 2, 29}, {1900, 2, 28},  {2024, 2, 29}, {2023, 2, 28},
               {2023, 4, 30}, {2023, 12, 31}, {2023, 13, 0}, {2023, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(PDF_GetMonthDays(c.year, c.month), c.days);
  EXPECT_EQ(PDF_GetYearDays(2000), 366);
  EXPECT_EQ(PDF_GetYearDays(2100), 365);
  // The sign of the hour covers the minutes too: -(3 * 3600 + 30 * 60) is -12600, not -9000.
  EXPECT_EQ(PDF_GetTimeZoneInSeconds(-3, 30), -12600);
  EXPECT_EQ(PDF_GetTimeZoneInSeconds(5, 45), 20700);
}

TEST(PdfDateTime, StopwatchMeasuresForward) {
  PDF_ElapsedTimer t;
  // The first reading may still be exactly zero, so the lower bound includes it.
  EXPECT_GE(t.elapsed(), 0.0);
  EXPECT_LT(t.elapsed(), 60000.0);
}

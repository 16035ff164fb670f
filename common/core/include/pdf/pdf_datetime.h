// Date-time values: PDF date strings, XMP dates, zones, epoch seconds.
#ifndef PDF_DATETIME_H
#define PDF_DATETIME_H

#include "vx/vx_string.h"
#include "vx/vx_system.h"

// Offset of a zone in seconds; the minutes carry the sign of the hours.
long PDF_GetTimeZoneInSeconds(short hour, unsigned short minute);
VX_BOOL PDF_IsLeapYear(unsigned short year);
int PDF_GetYearDays(unsigned short year);
int PDF_GetMonthDays(unsigned short year, unsigned short month);

// A calendar time in the zone given by tzHour/tzMinute (east positive).
class pdf_datetime {
 public:
  // The current local time in the system zone.
  pdf_datetime();
  pdf_datetime(unsigned short year, unsigned short month, unsigned short day, unsigned short hour,
               unsigned short minute, unsigned short second, short tzHour, unsigned short tzMinute);
  pdf_datetime(const pdf_datetime& other) = default;
  pdf_datetime& operator=(const pdf_datetime& other) = default;

  void ResetDateTime();
  pdf_datetime& CurrentSystem();
  pdf_datetime& CurrentGMT();
  pdf_datetime& ToSystemDatetime(long epochSeconds);
  pdf_datetime& ToGMTDatetime(long epochSeconds);
  pdf_datetime& FromPDFDatetimeString(const vx_string& s);
  void SetPDFDateTimeString(const vx_string& s);

  long ToEpoch() const;
  operator long() const { return ToEpoch(); }
  pdf_datetime ToGMTDatetime() const;
  pdf_datetime ToSystemDatetime() const;
  VX_BOOL IsGMT() const;
  VX_BOOL IsSystem() const;

  void AddSeconds(int n);
  void AddDays(short n) { AddSeconds(n * 86400); }

  bool operator==(const pdf_datetime& o) const;
  bool operator!=(const pdf_datetime& o) const { return !(*this == o); }
  bool operator>(const pdf_datetime& o) const;
  bool operator>=(const pdf_datetime& o) const;
  bool operator<(const pdf_datetime& o) const;
  bool operator<=(const pdf_datetime& o) const;

  vx_string ToPDFDateTimeString() const;
  vx_string ToXMPDateTimeString() const;
  vx_string ToSystemDateTimeString() const;

  // Whole seconds since the epoch from the system clock.
  static long currentEpoch();
  // Seconds west of UTC of the system zone now, daylight saving included.
  static long sys_timezone();
  // Daylight saving is folded into the zone offsets, so this is always 0.
  static int sys_daylight();

  unsigned short year;
  unsigned short month;
  unsigned short day;
  unsigned short hour;
  unsigned short minute;
  unsigned short second;
  short tzHour;
  unsigned short tzMinute;

 private:
  // Sets the calendar fields from an instant shifted into a zone of
  // `offsetSeconds` east of UTC, and the zone fields from that offset.
  void SetFromInstant(long epochSeconds, long offsetSeconds);
};

// A stopwatch with microsecond resolution.
class PDF_ElapsedTimer {
 public:
  PDF_ElapsedTimer() { reset(); }
  void reset();
  // Milliseconds since the last reset.
  double elapsed() const;

 private:
  long m_Seconds;
  long m_Microseconds;
};

#endif  // PDF_DATETIME_H

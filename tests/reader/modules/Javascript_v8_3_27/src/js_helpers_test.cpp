// The free text, number and date helpers, and the Report class that the
// runtime keeps unregistered.
#include <cmath>
#include <string>

#include "Javascript_v8_3_27/src/JS_Helpers.h"
#include "Javascript_v8_3_27/src/report.h"
#include "js_test_fixture.h"

namespace {

using jstest::U8;

// Takes the month from 1 as people write it and hands JS_MakeDay the zero-based one: month 3 goes
// in as 2. Show adds the 1 back, so both sides of a comparison read as calendar dates.
double Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return JS_MakeDate(JS_MakeDay(year, month - 1, day), JS_MakeTime(hour, minute, second, 0));
}

std::string Show(double t) {
  // This goes before the casts below: turning NaN into an int is undefined. It also gives a
  // refused date a text that tests can compare.
  if (std::isnan(t)) return "NaN";
  char text[64];
  // Fixed widths matter: tests cut the text at 10, where the date ends and the time begins.
  // Milliseconds are dropped.
  snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d",
           static_cast<int>(JS_GetYearFromTime(t)), static_cast<int>(JS_GetMonthFromTime(t)) + 1,
           static_cast<int>(JS_GetDayFromTime(t)), static_cast<int>(JS_GetHourFromTime(t)),
           static_cast<int>(JS_GetMinFromTime(t)), static_cast<int>(JS_GetSecFromTime(t)));
  return text;
}

TEST(Helpers, TrimmingAndCharacterClasses) {
  EXPECT_EQ("", U8(JS_StrRTrim(L"   ")));
  EXPECT_EQ("", U8(JS_StrTrim(L"   ")));
  EXPECT_EQ("", U8(JS_StrLTrim(L"")));
  // Only spaces are trimmed. The tab stops the trim from either side and stays, together with the
  // space behind it.
  EXPECT_EQ("\t a", U8(JS_StrLTrim(L"  \t a")));
  EXPECT_EQ("a \t", U8(JS_StrRTrim(L"a \t  ")));
  EXPECT_EQ("a b", U8(JS_StrTrim(L"  a b ")));
  EXPECT_EQ(vx_string("x y"), JS_StrTrim("  x y  "));
  EXPECT_EQ(vx_string("x  "), JS_StrLTrim(" x  "));
  EXPECT_EQ(vx_string(" x"), JS_StrRTrim(" x  "));
  EXPECT_EQ(vx_string(""), JS_StrRTrim("    "));
  // Mask 9 takes a digit, A a letter, O either of them and X also the hyphen. Another mask
  // character, such as the hyphen, takes only itself. The letter 0x00E9 does not fit A, so
  // accented letters are refused.
  struct mask_row {
    wchar_t c, mask;
    int fits;
  } masks[] = {{L'5', L'9', 1}, {L'a', L'9', 0}, {L'a', L'A', 1}, {0x00E9, L'A', 0},
               {L'Z', L'O', 1}, {L'7', L'O', 1}, {L'-', L'O', 0}, {L'-', L'X', 1},
               {L'-', L'-', 1}, {L'+', L'-', 0}};
  for (const mask_row& r : masks)
    EXPECT_EQ(r.fits, JS_maskSatisfied(r.c, r.mask)) << static_cast<int>(r.c) << " / " << r.mask;
  EXPECT_EQ(1, JS_isReservedMaskChar(L'O'));
  EXPECT_EQ(0, JS_isReservedMaskChar(L'o'));
  EXPECT_EQ(0, JS_IsAlphabetic(0x0660));
  // 0x0660 is the Arabic-Indic zero, a digit in Unicode but not for these helpers.
  EXPECT_EQ(0, JS_IsDigit(static_cast<wchar_t>(0x0660)));
  EXPECT_EQ(1, JS_IsAlphaNumeric(L'q'));
  EXPECT_EQ(1, JS_IsDigit('7'));
}

TEST(Helpers, NumberShapeAndReading) {
  // Blank text passes as a number, and a comma serves as the decimal point. A sign must lead, a
  // second point is refused, and an exponent needs its own sign: 1e+5 passes, 1e5 does not.
  struct shape_row {
    const wchar_t* text;
    int number;
  } shapes[] = {{L"", 1},   {L"   ", 1}, {L"1,5", 1},  {L"1.5.", 0}, {L"-1", 1},
                {L"1-", 0}, {L"1e5", 0}, {L"1e+5", 1}, {L"+3", 1},   {L"12a", 0}};
  for (const shape_row& r : shapes) EXPECT_EQ(r.number, JS_IsNumber(r.text)) << U8(r.text);
  // A value comes back even when the text is not wholly a number, so a caller has to look at the
  // first flag too: 12a5 gives 12.5 with all at 0. A second point ends the reading without
  // clearing that flag: 1.2.3 gives 1.2 with all at 1.
  struct read_row {
    const wchar_t* text;
    double value;
    int all, decimal, sign, exponent;
  } reads[] = {
      {L"  -0,5  ", -0.5, 1, 1, 1, 0}, {L".5", 0.5, 1, 1, 0, 0},    {L"2e+3", 2000, 1, 0, 0, 1},
      {L"1E5", 100000, 1, 0, 0, 1},    {L"12a5", 12.5, 0, 1, 0, 0}, {L"1 000", 1000, 0, 0, 0, 0},
      {L"+5", 5, 0, 0, 0, 0},          {L"1.2.3", 1.2, 1, 1, 0, 0}, {L"1.5x2", 2, 0, 0, 0, 0},
      {L"5-3", 5.3, 0, 1, 0, 0},       {L"", 0, 0, 0, 0, 0},
  };
  for (const read_row& r : reads) {
    SCOPED_TRACE(U8(r.text));
    // No row expects -1, so an output that the call leaves unwritten fails the comparison.
    int all = -1, decimal = -1, sign = -1, exponent = -1;
    EXPECT_DOUBLE_EQ(r.value, JS_ParseNumber(r.text, all, decimal, sign, exponent));
    EXPECT_EQ(r.all, all);
    EXPECT_EQ(r.decimal, decimal);
    EXPECT_EQ(r.sign, sign);
    EXPECT_EQ(r.exponent, exponent);
    double value = 0;
    int dot = -1;
    // The two wrappers must agree with JS_ParseNumber: this one returns its first flag and the
    // value, the next one the value alone.
    EXPECT_EQ(r.all, JS_ConvertStringToNumber(r.text, value, dot));
    EXPECT_DOUBLE_EQ(r.value, value);
    EXPECT_DOUBLE_EQ(r.value, JS_ParseStringToNumber(r.text));
  }
}

TEST(Helpers, IntegersWordsAndGuesses) {
  int count = -1;
  // The last argument limits the digits read, yet a limit of 0 still reads one.
  EXPECT_EQ(4, JS_ParseStringInteger(L"456", 0, count, 0));
  EXPECT_EQ(1, count);
  // The value is held at the largest int. Ten digits give 1234567890, which fits; the eleventh
  // would pass 2147483647, so reading ends there with a count of 11, though the text has twelve
  // digits.
  EXPECT_EQ(2147483647, JS_ParseStringInteger(L"123456789012", 0, count, 20));
  EXPECT_EQ(11, count);
  // A start behind the end or before the beginning reads nothing and gives 0.
  EXPECT_EQ(0, JS_ParseStringInteger(L"12", 5, count, 2));
  EXPECT_EQ(0, count);
  EXPECT_EQ(0, JS_ParseStringInteger(L"12", -1, count, 2));
  EXPECT_EQ("Sept", U8(JS_ParseStringString(L"5 Sept, 2024", 2, count)));
  EXPECT_EQ(4, count);
  EXPECT_EQ("", U8(JS_ParseStringString(L"ab", 9, count)));
  EXPECT_EQ(0, count);
  // With three numbers the year may come first or last but needs four digits here: 1, 2, 24 is
  // refused. Month goes before day unless the first number exceeds 12, so 13, 1, 2024 is 13
  // January. Two numbers follow the same rule and give year -1, leaving the caller to supply one.
  struct guess_row {
    int count, p, q, r;
    bool found;
    int year, month, day;
  } guesses[] = {{3, 2024, 1, 2, true, 2024, 1, 2},   {3, 1, 2, 2024, true, 2024, 1, 2},
                 {3, 13, 1, 2024, true, 2024, 1, 13}, {3, 1, 2, 24, false, 0, 0, 0},
                 {2, 12, 25, 0, true, -1, 12, 25},    {2, 25, 12, 0, true, -1, 12, 25},
                 {2, 40, 12, 0, false, 0, 0, 0},      {1, 5, 0, 0, false, 0, 0, 0}};
  for (const guess_row& g : guesses) {
    int year = -1, month = 0, day = 0;
    EXPECT_EQ(g.found, JS_GuessDate(g.count, g.p, g.q, g.r, year, month, day)) << g.p;
    if (!g.found) continue;
    EXPECT_EQ(g.year, year);
    EXPECT_EQ(g.month, month);
    EXPECT_EQ(g.day, day);
  }
  int h = 0, m = 0, s = 0;
  EXPECT_TRUE(JS_GuessTime(3, 23, 59, 59, h, m, s));
  // With two numbers the third is ignored: 77 would be no valid second, but the time is accepted
  // and the seconds become 0.
  EXPECT_TRUE(JS_GuessTime(2, 0, 5, 77, h, m, s));
  EXPECT_EQ(0, s);
  EXPECT_FALSE(JS_GuessTime(2, 24, 0, 0, h, m, s));
  EXPECT_FALSE(JS_GuessTime(2, -1, 0, 0, h, m, s));
  EXPECT_FALSE(JS_GuessTime(3, 1, 1, 60, h, m, s));
  // The numbers would make a valid time; the count of 4 alone refuses them.
  EXPECT_FALSE(JS_GuessTime(4, 1, 1, 1, h, m, s));
}

class DateHelpers : public jstest::EvalTest {
 protected:
  // Year, month and day of now.
  std::string Today(int hour, int minute, int second) {
    double now = JS_GetDateTime();
    return Show(Local(static_cast<int>(JS_GetYearFromTime(now)),
                      static_cast<int>(JS_GetMonthFromTime(now)) + 1,
                      static_cast<int>(JS_GetDayFromTime(now)), hour, minute, second));
  }
  // A result that carries the time of day now: equal to now within the
  // two readings around the call (seconds resolution).
  static bool IsNowish(double value, double before, double after) {
    // Times are in milliseconds. A result built from whole seconds can lie up to 999 ms before the
    // first reading, hence the 1000 of slack.
    return value >= before - 1000 && value <= after + 1000;
  }
};

TEST_F(DateHelpers, FreeFormDates) {
  // The flag reports failure: 0 means the text was read, 1 that it was not.
  int flag = -1;
  EXPECT_EQ("2024-01-02 03:04:00", Show(JS_ParseNormalDate(m_pRuntime, L"2024-01-02 03:04", flag)));
  EXPECT_EQ(0, flag);
  // A time alone is placed on the current day.
  EXPECT_EQ(Today(14, 30, 0), Show(JS_ParseNormalDate(m_pRuntime, L"14:30", flag)));
  EXPECT_EQ(0, flag);
  EXPECT_EQ("2024-01-02 10:11:12",
            Show(JS_ParseNormalDate(m_pRuntime, L"2024/1/2 10:11:12", flag)));
  EXPECT_EQ(0, flag);
  double before = JS_GetDateTime();
  double twoNumbers = JS_ParseNormalDate(m_pRuntime, L"12/25", flag);
  double after = JS_GetDateTime();
  EXPECT_EQ(0, flag);
  EXPECT_EQ(12, static_cast<int>(JS_GetMonthFromTime(twoNumbers)) + 1);
  EXPECT_EQ(25, static_cast<int>(JS_GetDayFromTime(twoNumbers)));
  EXPECT_EQ(static_cast<int>(JS_GetYearFromTime(before)),
            static_cast<int>(JS_GetYearFromTime(twoNumbers)));
  before = JS_GetDateTime();
  // Eight digits in a row count as one number, which is too few for a date. The result is then the
  // current time with the flag set.
  double unread = JS_ParseNormalDate(m_pRuntime, L"20240102", flag);
  after = JS_GetDateTime();
  EXPECT_EQ(1, flag);
  EXPECT_TRUE(IsNowish(unread, before, after)) << Show(unread);
  // Without a colon the time is not read and the flag is set, yet the date part is kept. Only that
  // part is compared.
  double noColon = JS_ParseNormalDate(m_pRuntime, L"1/2/2024 3 4", flag);
  EXPECT_EQ(1, flag);
  EXPECT_EQ("2024-01-02", Show(noColon).substr(0, 10));
  // Dates and times that do not exist are no dates.
  for (const wchar_t* text : {L"2/31/2024", L"2/29/2023 10:00", L"31/4/2024"}) {
    flag = -1;
    // The day is not rolled over into the next month: 2/31 does not become 2 March. In 31/4/2024
    // the 31 can only be the day, and April has 30.
    EXPECT_EQ("NaN", Show(JS_ParseNormalDate(m_pRuntime, text, flag))) << U8(text);
    EXPECT_EQ(1, flag);
  }
}

TEST_F(DateHelpers, PictureDates) {
  // Two-digit years land in this century even under yyyy. Month names match in either case, and
  // mmmm also takes the short Sept, while mmm refuses the full September. Separators must match
  // those of the picture.
  struct row {
    const wchar_t* format;
    const wchar_t* value;
    int flag;
    std::string shown;  // empty: checked apart
  } rows[] = {
      {L"mm/dd/yyyy", L"12/25/24", 0, "2024-12-25 00:00:00"},
      {L"dd.mm.yy", L"25-12-24", 1, ""},
      {L"mmmm d, yyyy", L"Sept 5, 2024", 0, "2024-09-05 00:00:00"},
      {L"mmm d yyyy", L"sep 5 2024", 0, "2024-09-05 00:00:00"},
      {L"mmm", L"September", 1, ""},
      {L"yy-mm-dd", L"24-03-05", 0, "2024-03-05 00:00:00"},
      {L"yyyy-mm-dd HH:MM:ss", L"2024-03-05 23:59:59", 0, "2024-03-05 23:59:59"},
      // The 12-hour clock: 12 pm is noon, 12 am midnight, 13 is no hour.
      {L"mm/dd/yyyy h:MM tt", L"03/05/2024 12:30 pm", 0, "2024-03-05 12:30:00"},
      {L"mm/dd/yyyy h:MM tt", L"03/05/2024 12:30 am", 0, "2024-03-05 00:30:00"},
      {L"mm/dd/yyyy hh:MM t", L"03/05/2024 01:30 p", 0, "2024-03-05 13:30:00"},
      {L"mm/dd/yyyy h:MM tt", L"03/05/2024 13:30 pm", 1, ""},
      // No hour 24, no minute 60, no 30 February.
      {L"mm/dd/yyyy HH:MM", L"03/05/2024 24:00", 1, ""},
      {L"mm/dd/yyyy HH:MM", L"03/05/2024 10:60", 1, ""},
      {L"mm/dd/yyyy", L"02/30/2024", 1, ""},
      {L"yyy", L"2024", 1, ""},
      {L"dd/mm/yyyy", L"x", 1, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(U8(r.format) + " <- " + U8(r.value));
    int flag = -1;
    double value = JS_ParseFormatDate(r.value, r.format, flag);
    EXPECT_EQ(r.flag, flag);
    // A refused picture gives 0, not the NaN of the free-form reader. As 0 is also a valid time,
    // the start of 1970, only the flag tells them apart.
    if (r.flag) {
      EXPECT_EQ(0, value);
    }
    if (!r.shown.empty()) {
      EXPECT_EQ(r.shown, Show(value));
    }
  }
  int flag = -1;
  // A picture for a month name also takes a number: 03 is March, month 2 counted from zero.
  double march = JS_ParseFormatDate(L"03", L"mmmm", flag);
  EXPECT_EQ(0, flag);
  EXPECT_EQ(2, static_cast<int>(JS_GetMonthFromTime(march)));
  EXPECT_EQ(" 00:00:00", Show(march).substr(10));

  // 7 is neither result of the flag, so finding it again proves that an empty text picture returns
  // now without touching the flag.
  flag = 7;
  double before = JS_GetDateTime();
  double now = JS_MakeRegularDate(m_pRuntime, L"03/05/2024", L"", flag);
  EXPECT_EQ(7, flag);
  EXPECT_TRUE(IsNowish(now, before, JS_GetDateTime()));
  EXPECT_EQ("2024-03-05 00:00:00",
            Show(JS_MakeRegularDate(m_pRuntime, L"03/05/2024", L"mm/dd/yyyy", flag)));
  EXPECT_EQ(0, flag);
  // The picture does not fit: read free form.
  EXPECT_EQ("2024-01-02 03:04:00",
            Show(JS_MakeRegularDate(m_pRuntime, L"2024-01-02 03:04", L"dd.mm.yy", flag)));
  EXPECT_EQ(0, flag);
  // The picture refuses this day and the free-form reader then refuses it as well, so the caller
  // gets NaN and not the picture's 0.
  EXPECT_EQ("NaN", Show(JS_MakeRegularDate(m_pRuntime, L"2/31/2024", L"mm/dd/yyyy", flag)));
  EXPECT_EQ(1, flag);
}

TEST_F(DateHelpers, EngineDateText) {
  // The zone does not shift the clock: 14:24:16 stays as written.
  EXPECT_EQ("2009-08-11 14:24:16",
            Show(JS_MakeInterDate(m_pRuntime, L"Tue Aug 11 14:24:16 GMT+0800 2009")));
  // Month names are case-sensitive: an unknown one is January.
  EXPECT_EQ("2009-01-11 14:24:16",
            Show(JS_MakeInterDate(m_pRuntime, L"Tue aug 11 14:24:16 GMT+0800 2009")));
  // The zone is still required as a piece of the text: five pieces in place of six give NaN.
  EXPECT_EQ("NaN", Show(JS_MakeInterDate(m_pRuntime, L"Tue Aug 11 14:24:16 2009")));
}

// The picture writer against Python's strftime, at the hours where 12-hour
// clocks go wrong.
TEST_F(DateHelpers, PicturesEqualStrftime) {
  // The hours cover midnight, noon and both sides of them; 1999 and 29 February test the short
  // year and the leap day.
  const int times[][6] = {{2024, 3, 3, 15, 5, 9},   {2024, 3, 3, 0, 30, 0},
                          {2024, 12, 31, 12, 0, 0}, {2023, 1, 9, 23, 59, 59},
                          {1999, 7, 4, 1, 2, 3},    {2024, 2, 29, 11, 59, 7}};
  std::string script = "import datetime\nfor t in [";
  std::string ours;
  for (const auto& t : times) {
    char line[64];
    snprintf(line, sizeof line, "(%d,%d,%d,%d,%d,%d),", t[0], t[1], t[2], t[3], t[4], t[5]);
    script += line;
    double value = Local(t[0], t[1], t[2], t[3], t[4], t[5]);
    // Padded fields stand before the bar and unpadded ones after it. Each time ends in a newline,
    // as Python's print does.
    ours +=
        U8(JS_MakeFormatDate(value, L"dd/mm/yyyy yy HH:MM:ss hh tt mmm mmmm|d/m H:M:s h")) + "\n";
  }
  // The picture writes am and pm in small letters, so strftime's %p is lowered to match.
  script +=
      "]:\n  d = datetime.datetime(*t)\n"
      "  print(d.strftime('%d/%m/%Y %y %H:%M:%S %I ') + d.strftime('%p').lower() + "
      "d.strftime(' %b %B|%-d/%-m %-H:%-M:%-S %-I'))\n";
  std::string dir = vxtest::ScratchDir();
  ASSERT_TRUE(vxtest::WriteFile(dir + "/pictures.py", script));
  std::string theirs;
  // The C locale keeps month names and AM/PM in English on every machine.
  ASSERT_EQ(0, vxtest::RunCommand("LC_ALL=C python3 " + vxtest::ShellQuote(dir + "/pictures.py"),
                                  &theirs));
  EXPECT_EQ(theirs, ours);
  // Weekday letters are not a picture field and are copied through unchanged.
  EXPECT_EQ("dddd, March 3 2024 3:05:09 pm",
            U8(JS_MakeFormatDate(Local(2024, 3, 3, 15, 5, 9), L"dddd, mmmm d yyyy h:MM:ss tt")));
  // Of five letters m, one is copied and the other four give the name. A single y is likewise
  // copied.
  EXPECT_EQ("mMarch", U8(JS_MakeFormatDate(Local(2024, 3, 3), L"mmmmm")));
  EXPECT_EQ("y", U8(JS_MakeFormatDate(Local(2024, 3, 3), L"y")));
}

TEST_F(DateHelpers, ReportIsBuiltButNotRegistered) {
  EXPECT_EQ("undefined", Eval("typeof Report"));
  JSMethodSpec* methods = nullptr;
  int size = 0;
  CJS_Report::GetMethods(methods, size);
  // An assertion that ends the test, because the next lines index both entries.
  ASSERT_EQ(2, size);
  EXPECT_EQ(vx_wstring(L"save"), vx_wstring(methods[0].pName));
  EXPECT_EQ(vx_wstring(L"writeText"), vx_wstring(methods[1].pName));
  JSPropertySpec* props = nullptr;
  CJS_Report::GetProperties(props, size);
  EXPECT_EQ(0, size);
  JSConstSpec* consts = nullptr;
  CJS_Report::GetConsts(consts, size);
  EXPECT_EQ(0, size);
}

}  // namespace

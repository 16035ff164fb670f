// The util object: printd pictures against Python's strftime, printf
// against Python's %, byteToChar against node, and the mask formatter on
// whole characters. Python and node inherit TZ and LC_ALL from here.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Javascript_v8_3_27/src/util.h"
#include "js_test_fixture.h"

namespace {

// The zones differ in offset and in daylight saving: UTC and Shanghai keep one offset, New York
// and Berlin change theirs on different dates.
const char* const kZones[] = {"UTC", "Asia/Shanghai", "America/New_York", "Europe/Berlin"};

// The lines a program prints, run from a file by `tool` (node, python3).
std::vector<std::string> ToolLines(const std::string& tool, const std::string& program) {
  std::string path = vxtest::ScratchDir() + "/util_oracle." + (tool == "node" ? "js" : "py");
  // The temporary stream is closed at the end of this statement, so the whole program is on disk
  // before the tool starts. Going through a file also spares the program's quotes from the shell.
  std::ofstream(path) << program;
  // The child takes the environment as it is at this moment, so a ZoneScope must still be alive
  // here for the tool to work in its zone.
  FILE* pipe = popen((tool + " " + path).c_str(), "r");
  // An ASSERT would not compile in a function that returns a value, hence the separate null check
  // below.
  EXPECT_NE(pipe, nullptr) << tool << " is needed";
  std::vector<std::string> lines;
  if (!pipe) return lines;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
  // popen succeeds once a shell starts, so a missing tool or a script error shows up only in this
  // exit status.
  EXPECT_EQ(0, pclose(pipe)) << tool << " failed";
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void ExpectSameLines(const std::vector<std::string>& ours, const std::vector<std::string>& other,
                     const std::string& what) {
  // The loop indexes both lists by the length of ours, so unequal counts must end here. ASSERT
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(ours.size(), other.size()) << what;
  for (size_t i = 0; i < ours.size(); i++) EXPECT_EQ(ours[i], other[i]) << what << " line " << i;
}

// Switches the C library and later child processes to a zone, then back to the Berlin zone the
// test environment set. The engine caches its own zone data, so a test calls Redetect after
// constructing one.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    setenv("TZ", zone, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    tzset();
  }
  ~ZoneScope() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
};

class UtilObject : public jstest::EvalTest {};

}  // namespace

TEST_F(UtilObject, PrintdFormsAndFailures) {
  // Script months count from zero, so 2 is March and prints as 03.
  const char* date = "new Date(2024, 2, 5, 14, 7, 9)";
  // "undefined" is String() of a call that returned no text, unlike the empty picture, which
  // returns an empty string. Letters in a picture are taken wherever they stand: in 'month day'
  // the m gives 3, "ont" stays, h gives the hour 14 as " 2" padded to two places, and d gives 5
  // before "ay".
  struct {
    std::string call;
    const char* expected;
  } rows[] = {
      {std::string("util.printd(0, ") + date + ")", "D:20240305140709"},
      {std::string("util.printd(1, ") + date + ")", "2024.03.05 14:07:09"},
      {std::string("util.printd(2, ") + date + ")", "2024/03/05 14:07:09"},
      {std::string("util.printd(3, ") + date + ")", "undefined"},
      {"util.printd('yyyy-mm-dd', '2024-03-05')", "undefined"},
      {"util.printd('yyyy-mm-dd', new Date(NaN))", "undefined"},
      {std::string("util.printd('yyyy', ") + date + ", true)", "undefined"},
      {std::string("util.printd(true, ") + date + ")", "undefined"},
      {"util.printd('yyyy')", "undefined"},
      {std::string("util.printd('', ") + date + ")", ""},
      {std::string("util.printd('month day', ") + date + ")", "3ont 2 5ay"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.expected, Eval(row.call)) << row.call;
}

// A valid date whose wall-clock time lies past the engine's range (the
// range's ends seen from a zone east or west of UTC) has no parts to print:
// no made-up 1970 date.
TEST_F(UtilObject, PrintdOfADatePastTheRangeIsNoDate) {
  // 8.64e15 milliseconds is the last instant a script Date can hold. Shanghai's clock is eight
  // hours ahead, so its local time falls beyond that end; New York's lies behind UTC and falls off
  // the other one.
  const struct {
    const char* zone;
    const char* date;
  } rows[] = {{"Asia/Shanghai", "new Date(8.64e15)"}, {"America/New_York", "new Date(-8.64e15)"}};
  for (const auto& row : rows) {
    ZoneScope scope(row.zone);
    Redetect();
    // The picture is pasted into the script as it stands, so 0 is the numeric form and the quoted
    // one a string.
    for (const char* picture : {"0", "'yyyy-mm-dd HH:MM'"}) {
      const std::string call = std::string("util.printd(") + picture + ", " + row.date + ")";
      EXPECT_EQ("undefined", Eval(call)) << row.zone << " " << call;
    }
  }
}

TEST_F(UtilObject, PrintdPicturesEqualStrftime) {
  // Forms such as %-m, %l and %P are GNU extensions that Python hands to the C library. %l pads
  // the hour with a space, which a single h must match.
  struct {
    const char* picture;
    const char* strftime;
  } pictures[] = {{"mm/dd/yyyy HH:MM", "%m/%d/%Y %H:%M"},
                  {"m/d", "%-m/%-d"},
                  {"h:MM tt", "%l:%M %P"},
                  {"dddd", "%A"},
                  {"mmmm yy", "%B %y"},
                  {"hh:MM:ss TT", "%I:%M:%S %p"},
                  {"ddd d-mmm-yy", "%a %-d-%b-%y"}};
  // Midnight, noon, evening, the small hours and a change of Berlin's clock.
  const long long instants[] = {1709647629, 1709640000, 1709683200, 1704070800,
                                1616893200, 1636264800, 951782400};
  // Each repeat prints 17 characters, so twelve make 204, enough to show a result cut short by a
  // fixed buffer.
  std::string repeated;
  for (int i = 0; i < 12; i++) repeated += "mm/dd/yyyy HH:MM ";
  std::string repeatedFormat;
  for (int i = 0; i < 12; i++) repeatedFormat += "%m/%d/%Y %H:%M ";
  for (const char* zone : kZones) {
    ZoneScope scope(zone);
    Redetect();
    std::vector<std::string> ours;
    std::string python = "import time\nfor t in [";
    for (long long t : instants) python += std::to_string(t) + ",";
    python += "]:\n";
    // Ours are collected in the order Python prints them: for each instant the pictures, then the
    // long one. Python takes seconds, Date milliseconds, hence the factor 1000.
    for (long long t : instants) {
      for (const auto& p : pictures)
        ours.push_back(Eval(std::string("util.printd('") + p.picture + "', new Date(" +
                            std::to_string(t * 1000) + "))"));
      ours.push_back(
          Eval("util.printd('" + repeated + "', new Date(" + std::to_string(t * 1000) + "))"));
    }
    for (const auto& p : pictures)
      python += std::string("  print(time.strftime('") + p.strftime + "', time.localtime(t)))\n";
    python += "  print(time.strftime('" + repeatedFormat + "', time.localtime(t)))\n";
    ExpectSameLines(ours, ToolLines("python3", python), zone);
    EXPECT_GT(ours.back().size(), 200u);
  }
  // The last scope has put TZ back to Berlin, but the engine still holds the loop's last zone
  // until told.
  Redetect();
}

TEST_F(UtilObject, PrintfEqualsPythonPercent) {
  struct {
    const char* js;      // the arguments of util.printf
    const char* python;  // the same through %
  } rows[] = {
      {"'%d items', 3.9", "'%d items' % int(3.9)"},
      {"'%5.2f|%s', 3.14159, 'ab'", "'%5.2f|%s' % (3.14159, 'ab')"},
      {"'%x', 255", "'%x' % 255"},
      {"'%+08.3e', 12345.678", "'%+08.3e' % 12345.678"},
      {"'%-6s|', 'abc'", "'%-6s|' % 'abc'"},
      {"'%.2s', 'abcdef'", "'%.2s' % 'abcdef'"},
      {"'%o %X %i', 8, 255, -4", "'%o %X %i' % (8, 255, -4)"},
      {"'%g %G', 0.0001, 1e20", "'%g %G' % (0.0001, 1e20)"},
      {"'%s', 'caf\\u00e9 \\u4e2d'", "'%s' % 'caf\\u00e9 \\u4e2d'"},
  };
  std::vector<std::string> ours;
  std::string python;
  for (const auto& row : rows) {
    ours.push_back(Eval(std::string("util.printf(") + row.js + ")"));
    python += std::string("print(") + row.python + ")\n";
  }
  ExpectSameLines(ours, ToolLines("python3", python), "printf");
  // Pieces without an argument, unknown conversions and failures.
  EXPECT_EQ("1 and %d", Eval("util.printf('%d and %d', 1)"));
  // A piece that is not understood is copied unchanged, and so is %%, which does not shrink to one
  // percent sign as in C. Surplus arguments are ignored.
  EXPECT_EQ("%ld", Eval("util.printf('%ld', 5)"));
  EXPECT_EQ("a%%b", Eval("util.printf('a%%b')"));
  EXPECT_EQ("plain", Eval("util.printf('plain', 1)"));
  EXPECT_EQ("undefined", Eval("util.printf()"));
  // A width or precision past 4096 fails instead of allocating it.
  EXPECT_EQ("undefined", Eval("util.printf('%999999999d', 1)"));
  EXPECT_EQ("undefined", Eval("util.printf('%.999999999f', 1)"));
  // Twenty nines do not fit in 64 bits, so this width must be refused without wrapping to a small
  // number.
  EXPECT_EQ("undefined", Eval("util.printf('%99999999999999999999s', 'a')"));
  // The bound itself is allowed: 4095 spaces and the digit.
  EXPECT_EQ(4096u, Eval("util.printf('%4096d', 1)").size());
}

TEST_F(UtilObject, PrintxMasks) {
  // A 9 skips source characters until it finds a digit, so "a1b2c3..." fills 99999-9999. Output
  // stops when the source runs out, leaving no trailing literals: "123" under 999-99-9999 stays
  // "123".
  struct {
    const char* mask;
    const char* source;
    const char* expected;
  } rows[] = {
      {"(999) 999-9999", "1234567890", "(123) 456-7890"},
      {"999-99-9999", "123", "123"},
      {">AAA", "abc", "ABC"},
      {"<XXX", "A1B", "a1b"},
      {"*", "abc", "abc"},
      {"9", "x", ""},
      {"99999-9999", "a1b2c3d4e5f6g7h8i9", "12345-6789"},
      // Whole characters, and the source used up after '*'.
      {"???", "\xC3\xA9\xE4\xB8\xAD\xF0\x9D\x94\xB8", "\xC3\xA9\xE4\xB8\xAD\xF0\x9D\x94\xB8"},
      {"?-?", "\xE4\xB8\xAD\xF0\x9D\x94\xB8", "\xE4\xB8\xAD-\xF0\x9D\x94\xB8"},
      {"*?!", "ab", "ab"},
      {"", "abc", ""},
      {"999", "", ""},
  };
  for (const auto& row : rows) {
    // The old content shows whether printx replaces its output even when the result is empty.
    std::string out = "stale";
    util::printx(row.mask, row.source, out);
    EXPECT_EQ(row.expected, out) << row.mask << " / " << row.source;
    // Mask and source go between single quotes unescaped, so a row must not contain a quote or
    // backslash.
    std::string script = std::string("util.printx('") + row.mask + "', '" + row.source + "')";
    EXPECT_EQ(row.expected, Eval(script)) << script;
  }
  // Broken UTF-8 comes out as U+FFFD, never as a stray byte.
  std::string out;
  // The two bytes begin a three-byte character that never ends. Each becomes its own U+FFFD, so
  // with the "a" they use up all three places of the mask.
  util::printx("???", std::string("\xE4\xB8") + "a", out);
  EXPECT_EQ(
      "\xEF\xBF\xBD\xEF\xBF\xBD"
      "a",
      out);
  EXPECT_EQ("undefined", Eval("util.printx('999')"));
}

TEST_F(UtilObject, ByteToCharEqualsNode) {
  std::vector<std::string> ours;
  // Zero is left out because it gives an empty string, which has no character code; it is checked
  // below.
  for (int n = 1; n <= 255; n++)
    ours.push_back(Eval("util.byteToChar(" + std::to_string(n) + ").charCodeAt(0)"));
  std::vector<std::string> node = ToolLines(
      "node",
      "for (let n = 1; n <= 255; n++) console.log(String.fromCharCode(n & 255).charCodeAt(0));\n");
  ExpectSameLines(ours, node, "byteToChar");
  EXPECT_EQ("", Eval("util.byteToChar(0)"));
  // Only the low eight bits count: 321 - 256 = 65, the letter A.
  EXPECT_EQ("A", Eval("util.byteToChar(321)"));
  EXPECT_EQ("undefined", Eval("util.byteToChar()"));
}

TEST_F(UtilObject, ScandReadsWhatPrintdWrote) {
  for (const char* zone : kZones) {
    ZoneScope scope(zone);
    Redetect();
    // On this date New York's clocks go forward at 02:00, so 01:30:15 lies just before the change.
    // The picture has no milliseconds, and the date has none to lose.
    EXPECT_EQ("true", Eval("(function() { var d = new Date(2021, 2, 14, 1, 30, 15);\n"
                           "  var s = util.printd('mm/dd/yyyy HH:MM:ss', d);\n"
                           "  return util.scand('mm/dd/yyyy HH:MM:ss', s).getTime() == "
                           "d.getTime(); })()"))
        << zone;
  }
  Redetect();
  // An impossible date gives null instead of rolling over into March; a missing argument gives
  // undefined.
  EXPECT_EQ("null", Eval("util.scand('mm/dd/yyyy', '2/30/2021')"));
  EXPECT_EQ("null", Eval("util.scand('yyyy-mm-dd', '1978-13-40')"));
  EXPECT_EQ("2021-12-25", Eval("(function() { var d = util.scand('dd.mm.yyyy', '25.12.2021');\n"
                               "  return util.printd('yyyy-mm-dd', d); })()"));
  // Empty text yields the current time, compared with five seconds to spare.
  EXPECT_EQ("true", Eval("Math.abs(util.scand('m/d', '') - new Date()) < 5000"));
  EXPECT_EQ("undefined", Eval("util.scand('m/d')"));
}

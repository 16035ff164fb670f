// Time values against node's Date, zone by zone: node is started from this
// process and inherits TZ and LC_ALL, so both read the same zone rules.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Javascript_v8_3_27/src/rf_v8.h"
#include "js_test_fixture.h"

namespace {

// New York and Berlin change their clocks in 2021, on different days; UTC and Shanghai do not.
const char* const kZones[] = {"UTC", "Asia/Shanghai", "America/New_York", "Europe/Berlin"};

// The lines node prints for `program`, run from a file.
std::vector<std::string> NodeLines(const std::string& program) {
  std::string path = vxtest::ScratchDir() + "/dates_oracle.js";
  // The temporary stream is flushed and closed at the end of this statement, so node finds the
  // whole program. Each call overwrites the same file.
  std::ofstream(path) << program;
  std::string command = "node " + path;
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << "node is needed";
  std::vector<std::string> lines;
  // The failed expectation above does not leave the function; an empty result then also fails the
  // caller's line count.
  if (!pipe) return lines;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
  // The pipe is read to its end first, so node is not cut off while writing; its exit status comes
  // from here.
  EXPECT_EQ(0, pclose(pipe)) << "node failed";
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A number as node's String() writes the integers and NaN used here.
std::string Num(double x) {
  if (isnan(x)) return "NaN";
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "%.17g", x);
  double back = 0;
  // Takes the fewest digits that read back as the same double, as JavaScript does: 0.5 stops at
  // precision 1, and 17 digits are enough for any double.
  for (int precision = 1; precision <= 17; precision++) {
    snprintf(buffer, sizeof(buffer), "%.*g", precision, x);
    back = strtod(buffer, nullptr);
    if (back == x) break;
  }
  // %g would write 8.64e15 as 8.64e+15, where JavaScript prints plain digits for whole numbers
  // below 1e21.
  if (x == floor(x) && fabs(x) < 1e21) snprintf(buffer, sizeof(buffer), "%.0f", x);
  return buffer;
}

// Both ways: the same count and every line equal, the first mismatch shown.
void ExpectSameLines(const std::vector<std::string>& ours, const std::vector<std::string>& node,
                     const std::string& what) {
  ASSERT_EQ(ours.size(), node.size()) << what;
  for (size_t i = 0; i < ours.size(); i++) ASSERT_EQ(ours[i], node[i]) << what << " line " << i;
}

// Months count from 0, as in JavaScript: Date(2021, 2, 13) is midnight UTC on 13 March.
double Date(int year, int month, int day) { return JS_MakeDate(JS_MakeDay(year, month, day), 0); }

// While it lives, this process and any node it starts use the zone. The destructor sets
// Europe/Berlin, not the zone found before, and leaves LC_ALL as it is.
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

}  // namespace

// Months from -13 to 25 and days from -1 to 32 must roll over into neighbouring months and years.
// The loops here and in the node program nest in the same order, because lines are compared by
// position: 801 * 39 * 8 = 249912 of them, then the four edges.
TEST(TimeValues, MakeDayEqualsDateUTC) {
  std::vector<std::string> ours;
  const int days[] = {-1, 0, 1, 28, 29, 30, 31, 32};
  for (int y = 1600; y <= 2400; y++)
    for (int m = -13; m <= 25; m++)
      for (int d : days) ours.push_back(Num(JS_MakeDay(y, m, d)));
  // Beyond the engine's range both give NaN; just inside, a number.
  const int edges[][3] = {{275760, 8, 13}, {275760, 8, 14}, {-271821, 3, 20}, {-271821, 3, 19}};
  for (const auto& e : edges) ours.push_back(Num(JS_MakeDate(JS_MakeDay(e[0], e[1], e[2]), 0)));
  std::vector<std::string> node = NodeLines(
      "const out = []; const days = [-1, 0, 1, 28, 29, 30, 31, 32];\n"
      "for (let y = 1600; y <= 2400; y++) for (let m = -13; m <= 25; m++)\n"
      "  for (const d of days) out.push(String(Date.UTC(y, m, d) / 864e5));\n"
      "for (const e of [[275760, 8, 13], [275760, 8, 14], [-271821, 3, 20], [-271821, 3, 19]])\n"
      "  out.push(String(Date.UTC(e[0], e[1], e[2])));\n"
      "process.stdout.write(out.join('\\n') + '\\n');\n");
  ExpectSameLines(ours, node, "MakeDay");
}

TEST(TimeValues, PartsEqualGetUTC) {
  std::mt19937_64 random(20211107);
  // 8.64e15 ms is 100 million days, the limit of a Date on either side of 1970. The second range,
  // about 126 years each way, puts half of the samples near dates in real use.
  std::uniform_real_distribution<double> spread(-8.64e15, 8.64e15);
  std::uniform_real_distribution<double> near(-4e12, 4e12);
  std::vector<double> times;
  for (int i = 0; i < 100000; i++) times.push_back(floor(i % 2 ? spread(random) : near(random)));
  // The last millisecond of 1969: rounding toward zero instead of down would give 1970.
  times.push_back(-1);
  times.push_back(0);
  // The range's ends, past them, and no number: a script's Date reads NaN
  // outside, never a fixed date.
  for (double t : {8.64e15, -8.64e15, 8.64e15 + 1, -8.64e15 - 1, 9e15, -9e15, (double)NAN,
                   (double)INFINITY, -(double)INFINITY})
    times.push_back(t);
  std::string path = vxtest::ScratchDir() + "/times.txt";
  {
    // The inner block closes the file before node reads it.
    std::ofstream out(path);
    // Num would write an infinity as inf, which JavaScript's Number() turns into NaN.
    for (double t : times) out << (isinf(t) ? (t > 0 ? "Infinity" : "-Infinity") : Num(t)) << "\n";
  }
  std::vector<std::string> ours;
  for (double t : times) {
    std::ostringstream line;
    line << Num(JS_GetYearFromTime(t)) << " " << Num(JS_GetMonthFromTime(t)) << " "
         << Num(JS_GetDayFromTime(t)) << " " << Num(JS_GetHourFromTime(t)) << " "
         << Num(JS_GetMinFromTime(t)) << " " << Num(JS_GetSecFromTime(t));
    ours.push_back(line.str());
  }
  std::vector<std::string> node = NodeLines(
      "const ts = require('fs').readFileSync('" + path +
      "', 'utf8').trim().split('\\n').map(Number);\n"
      "process.stdout.write(ts.map(t => { const d = new Date(t);\n"
      "  return [d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCHours(),\n"
      "          d.getUTCMinutes(), d.getUTCSeconds()].join(' '); }).join('\\n') + '\\n');\n");
  ExpectSameLines(ours, node, "parts");
  EXPECT_EQ(0, fmod(JS_GetDateTime(), 1000.0));
}

class DateParse : public jstest::ScriptTest {
 protected:
  // The engine caches the zone; tell it the zone changed.
  void Redetect(CJS_Runtime* runtime) {
    v8::Isolate* isolate = runtime->GetIsolate();
    // An isolate shared through lockers may be used only by the thread that holds its lock.
    v8::Locker locker(isolate);
    isolate->DateTimeConfigurationChangeNotification(v8::Isolate::TimeZoneDetection::kRedetect);
  }
};

TEST_F(DateParse, LocalTimeAndParseAcrossTheChanges) {
  CJS_Runtime* runtime = Runtime(NewDocument());
  // Hourly through both 2021 changes of New York and Berlin, and a few texts.
  std::vector<double> times;
  const double starts[] = {Date(2021, 2, 13), Date(2021, 2, 27), Date(2021, 9, 30),
                           Date(2021, 10, 6)};
  // Each start is the day before a change, so 48 hours span it. The extra 1800000 ms puts every
  // sample at half past, clear of the moment of change itself.
  for (double start : starts)
    for (int h = 0; h < 48; h++) times.push_back(start + h * 3600000.0 + 1800000.0);
  std::string list;
  for (double t : times) list += Num(t) + ",";
  // Some local times do not exist or occur twice: 02:30 on 14 March is skipped in New York, and
  // 02:30 on 31 October comes twice in Berlin.
  const char* const texts[] = {"2021-03-14T02:30:00",
                               "2021-03-14 03:30",
                               "2021-03-28T02:30",
                               "2021-03-28T01:59:59",
                               "2021-10-31T02:30:00",
                               "2021-11-07T01:30:00",
                               "March 1, 2021 00:00:00 GMT",
                               "2021-03-01T00:00:00Z",
                               "Sun Nov 07 2021 01:30:00 GMT-0500",
                               "12/25/2020",
                               "abc",
                               ""};
  std::string quoted;
  for (const char* text : texts) quoted += std::string("'") + text + "',";
  for (const char* zone : kZones) {
    ZoneScope scope(zone);
    // Must follow the ZoneScope, since the engine reads TZ again when told.
    Redetect(runtime);
    std::vector<std::string> ours;
    for (double t : times) ours.push_back(Num(JS_LocalTime(t)));
    for (const char* text : texts) {
      vx_wstring wide = vx_wstring::FromUTF8(text);
      ours.push_back(Num(JS_DateParse(runtime, wide.c_str())));
    }
    // getTimezoneOffset is UTC minus local time in minutes, so subtracting it gives local time:
    // New York in summer has 240, which takes off 14400000 ms. JS_DateParse is thus held to a
    // local time value, not a UTC one.
    std::vector<std::string> node = NodeLines(
        "const out = [];\n"
        "for (const t of [" +
        list +
        "]) out.push(String(t - new Date(t).getTimezoneOffset() * 6e4));\n"
        "for (const s of [" +
        quoted +
        "]) { const t = Date.parse(s);\n"
        "  out.push(String(isNaN(t) ? NaN : t - new Date(t).getTimezoneOffset() * 6e4)); }\n"
        "process.stdout.write(out.join('\\n') + '\\n');\n");
    ExpectSameLines(ours, node, zone);
  }
  // The last ZoneScope has set Berlin again; without this call the engine would keep the cached
  // zone of the loop.
  Redetect(runtime);
  EXPECT_EQ(0, JS_DateParse(nullptr, L"2021-01-01")) << "no engine to ask";
}

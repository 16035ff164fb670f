// The AF global functions on the event state of a field event: number and
// mask keystrokes, special formats, ranges and the small helpers. Alerts
// go to the reader's box, which the test keeps.
#include <stdio.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_EventHandler.h"
#include "Javascript_v8_3_27/src/PublicMethods.h"
#include "framework/reader/rf_key_refusal.h"
#include "js_test_fixture.h"

namespace {

// Keeps the text of each alert as UTF-8 instead of showing a box. The title, type and icon are
// dropped, so tests on this reader can compare the message alone.
class alert_reader : public jstest::page_reader {
 public:
  int JS_AppAlert(const wchar_t* message, const wchar_t*, unsigned, unsigned) override {
    // A null message is kept as an empty text, so the list still grows by one and a test can tell
    // an empty alert from no alert.
    alerts.push_back(jstest::U8(vx_wstring(message ? message : L"")));
    return 1;
  }
  std::vector<std::string> alerts;
};

// One keystroke or commit and what it must leave.
struct key_row {
  // A script call such as AFNumber_Keystroke(...), evaluated as it stands. It gets no value or
  // change as arguments; those reach it through the event state that Keystroke sets up first.
  const char* call;
  const char* value;
  const char* change;
  // The selection that the change replaces, end exclusive. Equal numbers are a caret: "12" with
  // "3" at 1,1 becomes "132", while "-5" with "-" over 0,2 becomes "-".
  int selStart, selEnd;
  bool willCommit;
  bool rc;              // accepted
  // What an accepted key leaves here depends on the function. The number functions write the
  // merged text into the value ("12" and "," give "12,"), while the mask functions leave the value
  // alone and may rewrite the change instead.
  const char* after;    // the value afterwards
  const char* changed;  // the change afterwards
  const char* alert;    // the alert shown, "" for none
};

class AFFunctions : public jstest::EvalTest {
 protected:
  // The same object is returned to the fixture and kept under its own type, since the base pointer
  // gives no access to the alerts list.
  jstest::page_reader* NewReader() override { return m_pAlerts = new alert_reader(); }
  void SetUp() override {
    // The base class runs first because the next line already uses the context it provides.
    EvalTest::SetUp();
    m_pContext->SetAlertsEnabled(1);
  }
  // The cast is unchecked, so it holds only while the fixture's context really is a CJS_Context.
  // The tests need that type for the OnField_ calls, which fill the event state.
  CJS_Context* Context() { return static_cast<CJS_Context*>(m_pContext); }

  // Plays one row: it fills the event state, evaluates the call, then compares what was written
  // back. The event works on the addresses of the locals below, so they have to live until the
  // call has been evaluated and checked.
  void Keystroke(const key_row& row) {
    SCOPED_TRACE(std::string(row.call) + " on '" + row.value + "' + '" + row.change + "'");
    vx_wstring value = vx_wstring::FromUTF8(row.value), change = vx_wstring::FromUTF8(row.change);
    int selStart = row.selStart, selEnd = row.selEnd;
    // Starts as accepted, so a false afterwards was written by the call. Rows where the function
    // does nothing, such as one with too few arguments, expect this true to stay.
    bool rc = true;
    // The end of the selection is passed before its start. Both are pointers to int, so the
    // compiler would not notice them swapped; a row with a real selection, such as 1,2 on "3.4",
    // depends on the order.
    Context()->OnField_Keystroke(&change, L"", false, false, &selEnd, &selStart, false, nullptr,
                                 &value, row.willCommit, false, &rc);
    // Emptied after the event is set up and before the call, so that what is found later comes
    // from this row and not from an earlier one.
    m_pAlerts->alerts.clear();
    EXPECT_EQ("undefined", Eval(row.call));
    // A keystroke's word waits for the end of the typing (a box now would
    // take the next keys); a commit's is said at once.
    if (!row.willCommit) {
      EXPECT_TRUE(m_pAlerts->alerts.empty());
      // Releases the message held back during typing. It has to come after the check that nothing
      // was shown yet and before the alert is read below, or a refused key would seem to give no
      // reason.
      RF_TellKeyMessage();
    }
    EXPECT_EQ(row.rc, rc);
    EXPECT_EQ(row.after, jstest::U8(value));
    EXPECT_EQ(row.changed, jstest::U8(change));
    // The last alert is the one compared, and an empty list reads as "", which is how a row says
    // that no alert is expected.
    std::string alert = m_pAlerts->alerts.empty() ? "" : m_pAlerts->alerts.back();
    EXPECT_EQ(row.alert, alert);
  }
  // A format or validate event on `value`; the value afterwards.
  std::string OnValue(const std::string& call, const std::string& text, bool* rc = nullptr,
                      std::string* alert = nullptr) {
    // Serves format and validate calls alike, since both read and rewrite the event's value. The
    // change stays empty because no key is involved, and the caller gets the value back whether
    // the call altered it or not.
    vx_wstring value = vx_wstring::FromUTF8(text.c_str()), change;
    bool accepted = true;
    Context()->OnField_Validate(&change, L"", false, false, false, nullptr, &value, &accepted);
    m_pAlerts->alerts.clear();
    Eval(call);
    // Both out parameters may be null. The format tests mostly want the value alone, while the
    // range test wants the verdict and the alert.
    if (rc) *rc = accepted;
    if (alert) *alert = m_pAlerts->alerts.empty() ? "" : m_pAlerts->alerts.back();
    return jstest::U8(value);
  }

  // A plain second pointer to the reader made in NewReader. It is null until that has run, and
  // this class does not delete it.
  alert_reader* m_pAlerts = nullptr;
};

// The answer to a commit whose whole text fails: "abc" or "1.2.3" as a number, or "123-45-678",
// which is one digit short of its mask.
const char* const kInvalid = "The input value is invalid.";
// Shown when a key falls behind the last place of a mask, for example a character typed at caret
// 11 of the 11 places in 999-99-9999.
const char* const kTooLong = "The value you are going to input is too long.";
// A refused keystroke tells why, in the form's own words.
#define NOT_THE_FORMAT "The value entered does not match the format of the field\n"
// The macro pastes its text to the literal that follows at compile time, so it has to stay a
// string literal and cannot become a const char* variable. Separator styles 0 and 1 answer a comma
// with this message.
const char* const kPointOnly =
    NOT_THE_FORMAT "The decimals of this field follow a point (80.5), not a comma.";
// The counterpart for style 2, where a typed point is refused. Style 7 behaves as style 0 and
// takes the point.
const char* const kCommaOnly =
    NOT_THE_FORMAT "The decimals of this field follow a comma (80,5), not a point.";
// Covers two cases: a minus typed behind a digit ("5" with "-" at 1), and a digit typed in front
// of an existing minus ("-5" with "1" at 0).
const char* const kMinusFirst = NOT_THE_FORMAT "The minus sign comes first, once.";
const char* const kOneSeparator = NOT_THE_FORMAT "The field takes one decimal separator.";
const char* const kDigitsOnly = NOT_THE_FORMAT "The field takes digits only.";

}  // namespace

// The second argument of AFNumber_Keystroke picks the separator style and thereby which refusal is
// expected. A refused key must leave both the value and the change as they were; an accepted one
// merges the change into the value.
TEST_F(AFFunctions, NumberKeystrokes) {
  // In the row with "3.4", the selection 1,2 covers the point and the change is "1.2". The merged
  // text would be "31.24" with a single point, yet the key is refused, because the selected
  // separator is still counted with the new one.
  const key_row rows[] = {
      // Separator styles: 2 takes ',', 7 is style 0.
      {"AFNumber_Keystroke(2, 2, 0, 0, '', true)", "12", ",", 2, 2, false, true, "12,", ",", ""},
      {"AFNumber_Keystroke(2, 2, 0, 0, '', true)", "12", ".", 2, 2, false, false, "12", ".",
       kCommaOnly},
      {"AFNumber_Keystroke(2, 7, 0, 0, '', true)", "12", ".", 2, 2, false, true, "12.", ".", ""},
      {"AFPercent_Keystroke(2, 0)", "12", "3", 1, 1, false, true, "132", "3", ""},
      // Minus positions.
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "5", "-", 0, 0, false, true, "-5", "-", ""},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "5", "-", 1, 1, false, false, "5", "-",
       kMinusFirst},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "-5", "1", 0, 0, false, false, "-5", "1",
       kMinusFirst},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "-5", "-", 0, 2, false, true, "-", "-", ""},
      // A separator inside the selection still counts.
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "3.4", "1.2", 1, 2, false, false, "3.4", "1.2",
       kOneSeparator},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "34", "x", 1, 1, false, false, "34", "x",
       kDigitsOnly},
      // A decimal comma where the decimals follow a point: refused with
      // why, the value left as it was (never 80 and 5 run into 805); a
      // comma where commas are the decimals is taken.
      {"AFNumber_Keystroke(1, 0, 0, 0, '', true)", "80", ",", 2, 2, false, false, "80", ",",
       kPointOnly},
      {"AFNumber_Keystroke(1, 0, 0, 0, '', true)", "80", ",5", 2, 2, false, false, "80", ",5",
       kPointOnly},
      {"AFNumber_Keystroke(1, 1, 0, 0, '', true)", "80", ",", 2, 2, false, false, "80", ",",
       kPointOnly},
      {"AFNumber_Keystroke(1, 2, 0, 0, '', true)", "80", ",5", 2, 2, false, true, "80,5", ",5", ""},
      {"AFNumber_Keystroke(1, 0, 0, 0, '', true)", "80", ".5", 2, 2, false, true, "80.5", ".5", ""},
      // A key that changes nothing needs no word.
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "-5", "", 0, 0, false, false, "-5", "", ""},
      // Commits.
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "   ", "", 0, 0, true, true, "   ", "", ""},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", " 1,5 ", "", 0, 0, true, false, " 1,5 ", "",
       kPointOnly},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "1,500", "", 0, 0, true, false, "1,500", "",
       kPointOnly},
      {"AFNumber_Keystroke(2, 2, 0, 0, '', true)", " 1,5 ", "", 0, 0, true, true, " 1,5 ", "", ""},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "abc", "", 0, 0, true, false, "abc", "",
       kInvalid},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "1e5", "", 0, 0, true, false, "1e5", "",
       kInvalid},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "-1.5e+3", "", 0, 0, true, true, "-1.5e+3", "",
       ""},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", "1.2.3", "", 0, 0, true, false, "1.2.3", "",
       kInvalid},
      // Too few arguments: nothing happens.
      {"AFNumber_Keystroke(2)", "1e5", "", 0, 0, true, true, "1e5", "", ""},
      {"AFNumber_Format(2, 0, 0, 0, '', true)", "1234.5", "", 0, 0, true, true, "1234.5", "", ""},
  };
  // Each row brings its own value, change and selection, so rows can be added or moved without
  // regard to their neighbours.
  for (const key_row& row : rows) Keystroke(row);
}

// A mask key is judged by the place at the caret. In 999-99-9999 place 3 is the dash, so "5" typed
// there is accepted but the change turns into "-"; "a" at place 2 meets a digit place and is
// refused without an alert.
TEST_F(AFFunctions, MaskKeystrokes) {
  const char* ssn = "AFSpecial_KeystrokeEx('999-99-9999')";
  // The numbered forms act as masks too: 0 takes five digits, so "5" at caret 4 passes and "6" at
  // caret 5 is too long. An unknown number such as 9, an empty mask or a missing argument lets the
  // key through, and an empty value may be committed.
  const key_row rows[] = {
      {ssn, "123", "5", 3, 3, false, true, "123", "-", ""},
      {ssn, "123", "4", 2, 2, false, true, "123", "4", ""},
      {ssn, "123", "a", 2, 2, false, false, "123", "a", ""},
      {ssn, "123-45-6789", "1", 11, 11, false, false, "123-45-6789", "1", kTooLong},
      {ssn, "123-45-678", "", 0, 0, true, false, "123-45-678", "", kInvalid},
      {ssn, "123-45-6789", "", 0, 0, true, true, "123-45-6789", "", ""},
      {ssn, "", "", 0, 0, true, true, "", "", ""},
      {"AFSpecial_KeystrokeEx('')", "abc", "x", 0, 0, false, true, "abc", "x", ""},
      {"AFSpecial_KeystrokeEx()", "abc", "x", 0, 0, false, true, "abc", "x", ""},
      {"AFSpecial_Keystroke(0)", "1234", "5", 4, 4, false, true, "1234", "5", ""},
      {"AFSpecial_Keystroke(0)", "12345", "6", 5, 5, false, false, "12345", "6", kTooLong},
      {"AFSpecial_Keystroke(2)", "555123", "4", 6, 6, false, true, "555123", "4", ""},
      {"AFSpecial_Keystroke(9)", "anything", "!", 0, 0, false, true, "anything", "!", ""},
  };
  for (const key_row& row : rows) Keystroke(row);
}

// The digits are taken out of the value first and then laid out, so "12a3-45.67x89" gives the same
// 123-45-6789 as plain digits. The length picks the layout: form 2 puts an area code in
// parentheses for ten digits but not for seven, and form 0 drops the sixth digit.
TEST_F(AFFunctions, SpecialFormats) {
  // An unknown form and a wrong argument count differ: AFSpecial_Format(4) empties the value,
  // while a call with no argument or with two leaves it untouched.
  struct {
    const char* call;
    const char* value;
    const char* expected;
  } rows[] = {
      {"AFSpecial_Format(0)", "123456", "12345"},
      {"AFSpecial_Format(1)", "123456789", "12345-6789"},
      {"AFSpecial_Format(1)", "12345", "12345"},
      {"AFSpecial_Format(2)", "5551234567", "(555) 123-4567"},
      {"AFSpecial_Format(2)", "1234567", "123-4567"},
      {"AFSpecial_Format(3)", "123456789", "123-45-6789"},
      {"AFSpecial_Format(3)", "12a3-45.67x89", "123-45-6789"},
      {"AFSpecial_Format(4)", "123456789", ""},
      {"AFSpecial_Format()", "123456", "123456"},
      {"AFSpecial_Format(0, 1)", "123456", "123456"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.expected, OnValue(row.call, row.value)) << row.call;
}

// Both limits are inclusive and each counts only when the flag before it is true. A comma is read
// as the decimal point, so "1,5" passes a lower limit of 1.2 and fails 1.6. An empty value passes,
// and with both flags false even "NaN" does.
TEST_F(AFFunctions, RangeValidate) {
  struct {
    const char* call;
    const char* value;
    bool rc;
    // The wording follows the flags: both limits, the lower alone or the upper alone. The limits
    // appear as the script would print them, 1.6 and not 1.600000.
    const char* alert;
  } rows[] = {
      {"AFRange_Validate(true, 0, true, 100)", "150", false,
       "Invalid value: must be greater or equal to 0 and less than or equal to 100."},
      {"AFRange_Validate(true, 0, true, 100)", "100", true, ""},
      {"AFRange_Validate(true, 0, true, 100)", "", true, ""},
      {"AFRange_Validate(true, 1.2, false, 0)", "1,5", true, ""},
      {"AFRange_Validate(true, 1.6, false, 0)", "1,5", false,
       "Invalid value: must be greater or equal to 1.6."},
      {"AFRange_Validate(false, 0, true, 10)", "11", false,
       "Invalid value: must be less than or equal to 10."},
      {"AFRange_Validate(false, 0, false, 0)", "-99999", true, ""},
      {"AFRange_Validate(true, 0, true)", "150", true, ""},
      // No number at all lies in no range (read as 0 it passed).
      {"AFRange_Validate(true, 0, true, 100)", "NaN", false,
       "Invalid value: must be greater or equal to 0 and less than or equal to 100."},
      {"AFRange_Validate(true, 0, true, 100)", "inf", false,
       "Invalid value: must be greater or equal to 0 and less than or equal to 100."},
      {"AFRange_Validate(true, 0, true, 100)", "Infinity", false,
       "Invalid value: must be greater or equal to 0 and less than or equal to 100."},
      {"AFRange_Validate(true, 0, true, 100)", "abc", false,
       "Invalid value: must be greater or equal to 0 and less than or equal to 100."},
      {"AFRange_Validate(true, 0, true, 100)", "12abc", false,
       "Invalid value: must be greater or equal to 0 and less than or equal to 100."},
      {"AFRange_Validate(true, -5, false, 0)", "-", false,
       "Invalid value: must be greater or equal to -5."},
      {"AFRange_Validate(false, 0, true, 10)", "NaN", false,
       "Invalid value: must be less than or equal to 10."},
      {"AFRange_Validate(true, 0, true, 100)", " 42 ", true, ""},
      {"AFRange_Validate(false, 0, false, 0)", "NaN", true, ""},
  };
  for (const auto& row : rows) {
    bool rc = true;
    std::string alert;
    OnValue(row.call, row.value, &rc, &alert);
    EXPECT_EQ(row.rc, rc) << row.call << " " << row.value;
    EXPECT_EQ(row.alert, alert) << row.call << " " << row.value;
  }
}

TEST_F(AFFunctions, HelpersAndArgumentCounts) {
  // AFMergeChange puts the change in place of the selection: 1,3 covers "bc", so "a", "X" and "d"
  // give "aXd". The locals stay in scope to the end of the test because the calls in the table
  // read the event made from them.
  vx_wstring value = L"abcd", change = L"X";
  int selStart = 1, selEnd = 3;
  bool rc = true;
  Context()->OnField_Keystroke(&change, L"", false, false, &selEnd, &selStart, false, nullptr,
                               &value, false, false, &rc);
  // AFExtractNums splits at whatever is not a digit and puts a 0 before a leading point, so ".5"
  // gives 0 and 5; without digits it returns null. AFSimple takes its operation name in upper,
  // lower or mixed case.
  struct {
    const char* call;
    const char* expected;
  } rows[] = {
      {"AFMergeChange(0)", "aXd"},  // its argument is not read
      {"AFExtractNums('a1b22c333').join('|')", "1|22|333"},
      {"AFExtractNums('.5').join('|')", "0|5"},
      {"AFExtractNums('abc')", "null"},
      {"AFSimple('sum', 2, 3)", "5"},
      {"AFSimple('PRD', 2, 3)", "6"},
      {"AFSimple('Min', 2, 3)", "2"},
      {"AFSimple('MAX', 2, 3)", "3"},
      {"AFSimple('other', 2, 3)", "2"},
      {"AFMakeNumber('abc')", "0"},
      // Wrong counts: undefined, and no alert.
      {"AFMergeChange()", "undefined"},
      {"AFExtractNums('1', 2)", "undefined"},
      {"AFSimple('SUM', 1)", "undefined"},
      {"AFMakeNumber()", "undefined"},
      {"AFSpecial_Keystroke()", "undefined"},
      {"AFRange_Validate()", "undefined"},
  };
  // Cleared once ahead of the table and not between rows, so the check after the loop covers all
  // the calls together.
  m_pAlerts->alerts.clear();
  for (const auto& row : rows) EXPECT_EQ(row.expected, Eval(row.call)) << row.call;
  EXPECT_TRUE(m_pAlerts->alerts.empty());
  // The list reader skips empty names.
  std::vector<vx_wstring> names;
  // The list splits into " a ", " b" and " ". The blanks are trimmed, which leaves the last piece
  // empty, so two names remain.
  CJS_PublicMethods::AF_MakeArrayFromList(L" a , b, ", names);
  ASSERT_EQ(2u, names.size());
  EXPECT_EQ("a", jstest::U8(names[0]));
  EXPECT_EQ("b", jstest::U8(names[1]));
  // The vector still holds a and b from the call above, so finding it empty shows that the
  // function clears its output even for an empty list.
  CJS_PublicMethods::AF_MakeArrayFromList(L"", names);
  EXPECT_TRUE(names.empty());
}

// Compares AFMakeNumber with node's Number on thousands of texts. Both answers are compared as the
// text JavaScript prints for a double, so a result that is off in its last bit shows up as another
// string.
TEST_F(AFFunctions, ParseNumberEqualsNode) {
  // Plain numeric texts: up to 25 digits, '.' or ',', '-', exponents with
  // and without their sign.
  std::mt19937 random(1151);
  std::vector<std::string> texts;
  // The generator has a fixed seed and mt19937 yields the same sequence everywhere, so a failing
  // text comes back on the next run. Adding or reordering a call to random() changes all the texts
  // after it.
  for (int i = 0; i < 3000; i++) {
    std::string t;
    if (random() % 3 == 0) t += '-';
    // From 1 to 25 digits. A double holds about 17 significant digits, so the longer texts test
    // rounding and not just the reading of digits.
    int digits = 1 + random() % 25;
    // A third of the texts get -1, no separator. Otherwise the place runs from 0, which gives a
    // leading point, to digits, which the loop below never reaches and so also means none.
    int point = random() % 3 == 0 ? -1 : static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; d++) {
      if (d == point) t += random() % 2 ? '.' : ',';
      t += static_cast<char>('0' + random() % 10);
    }
    if (random() % 4 == 0) {
      t += random() % 2 ? 'e' : 'E';
      // Three cases: 0 writes no sign, 1 a plus and 2 a minus, so "e5", "e+5" and "e-5" all occur.
      int s = random() % 3;
      if (s == 1) t += '+';
      if (s == 2) t += '-';
      t += std::to_string(random() % 30);
    }
    texts.push_back(t);
  }
  // Edge cases that chance might miss: 12345678901234567 lies above 2^53 and rounds to ...568,
  // "-0" prints as 0, "007" has leading zeros, and ",5" has nothing before its comma.
  for (const char* fixed : {"12345678901234567", "0.1234567890123456789", "1e2", "1E+2", "-0",
                            "007", "99999999999999999999999", ",5", "-,5"})
    texts.push_back(fixed);
  std::string path = vxtest::ScratchDir() + "/numbers.txt";
  {
    // The block around the stream closes and so flushes the file before node reads it.
    std::ofstream out(path);
    for (const std::string& t : texts) out << t << "\n";
  }
  std::vector<std::string> ours;
  // The texts hold nothing but digits, signs, separators and e, so they can stand between single
  // quotes without escaping.
  for (const std::string& t : texts) ours.push_back(Eval("AFMakeNumber('" + t + "')"));
  // Number knows no decimal comma, so it is replaced first; replacing one is enough because a text
  // has at most one separator. The trim drops the last newline, which would otherwise add an empty
  // text and one line too many.
  std::string program = "const ts = require('fs').readFileSync('" + path +
                        "', 'utf8').trim().split('\\n');\n"
                        "for (const t of ts) console.log(String(Number(t.replace(',', '.'))));\n";
  std::string script = vxtest::ScratchDir() + "/numbers.js";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before node starts.
  std::ofstream(script) << program;
  FILE* pipe = popen(("node " + script).c_str(), "r");
  ASSERT_NE(pipe, nullptr) << "node is needed";
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
  // Reached after the output has been read to its end; pclose then waits for node and returns its
  // status, which is 0 only if the script ran through.
  ASSERT_EQ(0, pclose(pipe)) << "node failed";
  std::vector<std::string> node;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) node.push_back(line);
  // Stops the test here, because the loop pairs the lists by index and a lost line would set texts
  // against the wrong answers.
  ASSERT_EQ(ours.size(), node.size());
  for (size_t i = 0; i < ours.size(); i++) EXPECT_EQ(node[i], ours[i]) << texts[i];
  // The lenient rows.
  struct {
    // Texts that are not plain numbers still give a value, and the flag tells them apart: "1 000"
    // reads as 1000 and "12a34" as 12.34, both with allDigits false. Blanks around the number, as
    // in " 3.5 ", do not clear the flag.
    const wchar_t* text;
    double number;
    bool allDigits;
  } rows[] = {{L"", 0, false},         {L"42", 42, true},        {L" 3.5 ", 3.5, true},
              {L"1 000", 1000, false}, {L"12a34", 12.34, false}, {L"+5", 5, false},
              {L"1e+2", 100, true},    {L"abc", 0, false}};
  for (const auto& row : rows) {
    bool all, dot, sign, exponent;
    EXPECT_EQ(row.number, CJS_PublicMethods::ParseNumber(row.text, &all, &dot, &sign, &exponent))
        << jstest::U8(row.text);
    EXPECT_EQ(row.allDigits, all) << jstest::U8(row.text);
  }
}

namespace {

// UTC has no offset, Shanghai a fixed one, and New York and Berlin change with summer time.
const char* const kZones[] = {"UTC", "Asia/Shanghai", "America/New_York", "Europe/Berlin"};

// Switches the process to a zone for as long as the object lives. The C library rereads TZ on
// tzset, and a child process started meanwhile inherits the variable, so both sides of a
// comparison use one zone. The end sets Europe/Berlin, whatever was set before, and leaves LC_ALL
// as it is.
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

// Runs a Python program and returns its output line by line. EXPECT is used because gtest's ASSERT
// needs a void function; without a pipe the result is an empty list, which the caller's size check
// then reports. The script path is the same for each call, so calls must follow one another.
std::vector<std::string> PythonLines(const std::string& program) {
  std::string path = vxtest::ScratchDir() + "/af_dates.py";
  std::ofstream(path) << program;
  FILE* pipe = popen(("python3 " + path).c_str(), "r");
  EXPECT_NE(pipe, nullptr) << "python3 is needed";
  std::vector<std::string> lines;
  if (!pipe) return lines;
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
  EXPECT_EQ(0, pclose(pipe)) << "python3 failed";
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Year, month, day, hour, minute, second of a local time value.
std::string Parts(double t) {
  // Tested first, since the parts of NaN have no meaning and the callers compare with the exact
  // text "NaN".
  if (JS_PortIsNan(t)) return "NaN";
  char buffer[64];
  // The month counts from 0 and is shifted to 1 to 12. The year is padded to four places, so the
  // year 121 reads "0121".
  snprintf(buffer, sizeof(buffer), "%04.0f-%02.0f-%02.0f %02.0f:%02.0f:%02.0f",
           JS_GetYearFromTime(t), JS_GetMonthFromTime(t) + 1, JS_GetDayFromTime(t),
           JS_GetHourFromTime(t), JS_GetMinFromTime(t), JS_GetSecFromTime(t));
  return buffer;
}

}  // namespace

TEST_F(AFFunctions, DatePicturesEqualStrftime) {
  // A single letter means no leading zero, which glibc writes as %-m or %-d; a capital M is
  // minutes, and tt matches the lower-case am or pm of %P.
  struct {
    const char* picture;
    const char* strftime;
  } pictures[] = {
      {"m/d", "%-m/%-d"},
      {"m/d/yy", "%-m/%-d/%y"},
      {"mm/dd/yy", "%m/%d/%y"},
      {"mm/yy", "%m/%y"},
      {"d-mmm", "%-d-%b"},
      {"d-mmm-yy", "%-d-%b-%y"},
      {"dd-mmm-yy", "%d-%b-%y"},
      {"yy-mm-dd", "%y-%m-%d"},
      {"mmm-yy", "%b-%y"},
      {"mmmm-yy", "%B-%y"},
      {"mmm d, yyyy", "%b %-d, %Y"},
      {"mmmm d, yyyy", "%B %-d, %Y"},
      {"m/d/yy h:MM tt", "%-m/%-d/%y %-I:%M %P"},
      {"m/d/yy HH:MM", "%-m/%-d/%y %H:%M"},
      {"HH:MM", "%H:%M"},
      {"h:MM tt", "%-I:%M %P"},
      {"HH:MM:ss", "%H:%M:%S"},
      {"h:MM:ss tt", "%-I:%M:%S %P"},
  };
  // Midnight, noon, one in the afternoon, late evening, and 2000's leap day.
  const long long instants[] = {1709596800, 1709640000, 1709643629, 1709679599, 951825600};
  // The names given to the instants hold in UTC. The first, midnight there, is 08:00 in Shanghai
  // and 19:00 of the day before in New York, so the other zones also test the change of date.
  for (const char* zone : kZones) {
    ZoneScope scope(zone);
    std::vector<std::string> ours;
    // One program prints all instants of a zone, with pictures as the inner loop. The order must
    // match the loop that fills ours, because the results are compared by index.
    std::string python = "import time\nfor t in [";
    for (long long t : instants) {
      python += std::to_string(t) + ",";
      // The instants are seconds while the JS_ time functions count milliseconds.
      double local = JS_LocalTime(t * 1000.0);
      for (const auto& p : pictures)
        ours.push_back(
            jstest::U8(CJS_PublicMethods::MakeFormatDate(local, vx_wstring::FromUTF8(p.picture))));
    }
    python += "]:\n";
    for (const auto& p : pictures)
      python += std::string("  print(time.strftime('") + p.strftime + "', time.localtime(t)))\n";
    // Called while scope is alive, so that Python inherits the zone in which ours was computed.
    std::vector<std::string> expected = PythonLines(python);
    ASSERT_EQ(ours.size(), expected.size()) << zone;
    for (size_t i = 0; i < ours.size(); i++) EXPECT_EQ(expected[i], ours[i]) << zone << " " << i;
  }
}

TEST_F(AFFunctions, ReadingDates) {
  std::string year = std::to_string(static_cast<int>(JS_GetYearFromTime(JS_GetDateTime())));
  // The picture guides the reading but does not bind it. "25/12/2020" under mm/dd is turned round
  // because 25 is no month, while "31/2/2024" turned round is February 31 and so NaN. A two-digit
  // year 21 means 2021, but 121 is taken literally, and "ju" finds June before July.
  struct {
    const char* text;
    const char* picture;
    // Looked for anywhere in the answer of Parts, so a row can leave out what comes from the
    // clock. "-01-05" names no year, and the blank in " 00:30:" pins the match to the start of the
    // hour.
    const char* expected;  // date and time, "now" for today's time of day
  } rows[] = {
      {"1/2/21", "m/d/yy", "2021-01-02"},
      {"1/2/121", "m/d/yy", "0121-01-02"},
      {"1:30 pm", "h:MM tt", "13:30:"},
      {"12:30 pm", "h:MM tt", "12:30:"},
      {"12:30 am", "h:MM tt", " 00:30:"},
      {"jan 5", "mmm d", "-01-05"},
      {"Sept 5", "mmmm d", "-09-05"},
      {"ju 5", "mmmm d", "-06-05"},
      {"25/12/2020", "mm/dd/yyyy", "2020-12-25"},
      {"3/4", "yyyy-mm-dd", "-03-04"},
      {"2/29/2024", "m/d/yyyy", "2024-02-29"},
      {"2/29/2023", "m/d/yyyy", "NaN"},
      {"2/31/2024", "m/d/yyyy", "NaN"},
      {"31/2/2024", "m/d/yyyy", "NaN"},
      {"24:00", "HH:MM", "NaN"},
      {"12:60", "HH:MM", "NaN"},
      {"23:59:59", "HH:MM:ss", "23:59:59"},
      // Numbers that make no date are none, not today.
      {"1978-13-40", "yyyy-mm-dd", "NaN"},
      {"40/40", "m/d", "NaN"},
      {"12/40/7", "m/d/yy", "NaN"},
      {"hello", "yyyy-mm-dd", "NaN"},
  };
  for (const auto& row : rows) {
    bool wrong = false;
    double t = CJS_PublicMethods::MakeRegularDate(m_pRuntime, vx_wstring::FromUTF8(row.text),
                                                  vx_wstring::FromUTF8(row.picture), &wrong);
    std::string parts = Parts(t);
    // NaN has to be the whole answer and is compared as such; the other rows search for a
    // fragment.
    if (std::string(row.expected) == "NaN")
      EXPECT_EQ("NaN", parts) << row.text;
    else
      EXPECT_NE(parts.find(row.expected), std::string::npos) << row.text << " -> " << parts;
  }
  // The engine's own text, and other shapes with GMT.
  EXPECT_EQ("2015-08-11 14:24:16", Parts(CJS_PublicMethods::MakeInterDate(
                                       m_pRuntime, L"Tue Aug 11 14:24:16 GMT+0800 2015")));
  // The text has a date and a year but no time of day, and that is enough to yield no date. With a
  // time, the printed clock time is kept, as the check above shows.
  EXPECT_EQ("NaN", Parts(CJS_PublicMethods::MakeInterDate(m_pRuntime, L"Tue Aug 11 GMT 2015")));
  bool wrong = false;
  // A single number cannot make a date. The flag was false just before, so a true here was set by
  // this call.
  CJS_PublicMethods::ParseNormalDate(m_pRuntime, L"7", &wrong);
  EXPECT_TRUE(wrong);
}

TEST_F(AFFunctions, DateEvents) {
  // Format events: the value rewritten, or kept with the alert.
  const char* const kCantParse =
      "The input string can't be parsed to a valid date time (m/d/yyyy).";
  // A picture decides what is read as well as what is written: under HH:MM the "pm" of "1:30 pm"
  // is not read and the value becomes 01:30. A number picks a built-in picture, 2 being mm/dd/yy,
  // and a number outside the list, 14 or -1, leaves the value alone without an alert.
  struct {
    const char* call;
    const char* value;
    const char* after;
    const char* alert;
  } formats[] = {
      {"AFDate_FormatEx('mm/dd/yyyy')", "2/3/2021", "02/03/2021", ""},
      {"AFDate_FormatEx('mmmm d, yyyy')", "2/3/2021", "February 3, 2021", ""},
      {"AFDate_FormatEx('m/d/yyyy')", "2/29/2023", "2/29/2023", kCantParse},
      {"AFDate_FormatEx('m/d/yyyy')", "2/29/2024", "2/29/2024", ""},
      {"AFDate_FormatEx('m/d/yyyy')", "", "", ""},
      {"AFDate_FormatEx('yyyy-mm-dd HH:MM:ss')", "Tue Aug 11 14:24:16 GMT+0800 2015",
       "2015-08-11 14:24:16", ""},
      {"AFDate_FormatEx('m/d/yyyy')", "Tue Aug 11 GMT 2015", "Tue Aug 11 GMT 2015", kCantParse},
      {"AFDate_Format(2)", "2/3/2021", "02/03/21", ""},
      {"AFDate_Format('yy-mm-dd')", "2021-02-03", "21-02-03", ""},
      // Separators skip whatever stands there: "2/3/2021" reads 2002-03-20.
      {"AFDate_Format('yy-mm-dd')", "2/3/2021", "02-03-20", ""},
      {"AFDate_Format(14)", "2/3/2021", "2/3/2021", ""},
      {"AFDate_Format(-1)", "2/3/2021", "2/3/2021", ""},
      {"AFTime_Format(1)", "12:05", "12:05 pm", ""},
      {"AFTime_Format(4)", "12:05", "12:05", ""},
      {"AFTime_FormatEx('h:MM tt')", "1:30 pm", "1:30 pm", ""},
      {"AFTime_FormatEx('HH:MM')", "1:30 pm", "01:30", ""},
      {"AFDate_FormatEx()", "2/3/2021", "2/3/2021", ""},
      {"AFDate_FormatEx('yyyy-mm-dd')", "hello", "hello",
       "The input string can't be parsed to a valid date time (yyyy-mm-dd)."},
  };
  for (const auto& row : formats) {
    std::string alert;
    EXPECT_EQ(row.after, OnValue(row.call, row.value, nullptr, &alert)) << row.call;
    EXPECT_EQ(row.alert, alert) << row.call << " " << row.value;
  }
  EXPECT_EQ("undefined", Eval("AFDate_Format(14)"));
  // Commits refused with the alert; keystrokes before the commit accepted.
  const char* const kCantParseTime =
      "The input string can't be parsed to a valid date time (HH:MM).";
  // The date is judged only on commit, so "x" typed into "2/3" passes. An empty value is accepted,
  // and a picture number outside the list, 99, lets even "garbage" through.
  const key_row keys[] = {
      {"AFDate_KeystrokeEx('m/d/yyyy')", "2/29/2023", "", 0, 0, true, false, "2/29/2023", "",
       kCantParse},
      {"AFDate_KeystrokeEx('m/d/yyyy')", "2/29/2024", "", 0, 0, true, true, "2/29/2024", "", ""},
      {"AFDate_KeystrokeEx('m/d/yyyy')", "", "", 0, 0, true, true, "", "", ""},
      {"AFDate_KeystrokeEx('m/d/yyyy')", "2/3", "x", 3, 3, false, true, "2/3", "x", ""},
      {"AFTime_Keystroke(0)", "24:00", "", 0, 0, true, false, "24:00", "", kCantParseTime},
      {"AFTime_Keystroke(0)", "23:59", "", 0, 0, true, true, "23:59", "", ""},
      {"AFTime_KeystrokeEx('HH:MM')", "12:60", "", 0, 0, true, false, "12:60", "", kCantParseTime},
      {"AFDate_Keystroke(99)", "garbage", "", 0, 0, true, true, "garbage", "", ""},
      {"AFDate_KeystrokeEx('yyyy-mm-dd')", "1978-13-40", "", 0, 0, true, false, "1978-13-40", "",
       "The input string can't be parsed to a valid date time (yyyy-mm-dd)."},
      // Refused dates say why.
      {"AFDate_KeystrokeEx('yyyy-mm-dd')", "31/12/2024", "", 0, 0, true, false, "31/12/2024", "",
       "The input string can't be parsed to a valid date time (yyyy-mm-dd)."},
      {"AFDate_KeystrokeEx('yyyy-mm-dd')", "yesterday", "", 0, 0, true, false, "yesterday", "",
       "The input string can't be parsed to a valid date time (yyyy-mm-dd)."},
  };
  for (const key_row& row : keys) Keystroke(row);
  // AFParseDateEx: a number, or undefined with the alert.
  EXPECT_EQ("true", Eval("AFParseDateEx('1/2/2021', 'm/d/yyyy') > 0"));
  EXPECT_EQ("undefined", Eval("AFParseDateEx('2/30/2021', 'm/d/yyyy')"));
  EXPECT_EQ("undefined", Eval("AFParseDateEx('1/2/2021')"));
  // Neither order makes a date: 13 is no month, and turned round 40 is none either.
  EXPECT_EQ("undefined", Eval("AFParseDateEx('13/40/2021', 'm/d/yyyy')"));
}

// Fixes the names and their order as one text with a blank after each name, so a function added,
// removed or moved in the table has to be changed here as well.
TEST_F(AFFunctions, TheGlobalFunctionTable) {
  std::string names;
  // The table carries no count; an entry with a null name ends it, and both loops rely on that.
  for (int i = 0; CJS_PublicMethods::global_methods[i].pName; i++)
    names += jstest::U8(CJS_PublicMethods::global_methods[i].pName) + " ";
  EXPECT_EQ(
      "AFNumber_Format AFNumber_Keystroke AFPercent_Format AFPercent_Keystroke AFDate_FormatEx "
      "AFDate_KeystrokeEx AFDate_Format AFDate_Keystroke AFTime_FormatEx AFTime_KeystrokeEx "
      "AFTime_Format AFTime_Keystroke AFSpecial_Format AFSpecial_Keystroke AFSpecial_KeystrokeEx "
      "AFSimple AFMakeNumber AFSimple_Calculate AFRange_Validate AFMergeChange AFParseDateEx "
      "AFExtractNums Tabrix_Ajax Tabrix_GetCurrentDateString Tabrix_GetCurrentTimeString "
      "Tabrix_GetSubjectCount Tabrix_GetSubject Tabrix_GetVarValueInGlobalData "
      "Tabrix_GetVarValueInSASData Tabrix_IsFieldNAInSASData Tabrix_IsFieldAllowEmptyInSASData "
      "Tabrix_IsFieldMissingInSASData Tabrix_GetVisitInSASData Tabrix_EnableLogicalJS ",
      names);
  // Being in the table is not enough: this asks the script engine whether each name really exists
  // there as a function.
  for (int i = 0; CJS_PublicMethods::global_methods[i].pName; i++)
    EXPECT_EQ("function", Eval("typeof " + jstest::U8(CJS_PublicMethods::global_methods[i].pName)));
}

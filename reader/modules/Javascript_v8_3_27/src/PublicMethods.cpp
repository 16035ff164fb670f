/*
 * Implements the global functions that form scripts call to format, check, validate and calculate
 * field values. Most AF functions reach the current event through the context, read its value,
 * change and selection, then write a new value back or clear Rc to refuse the input. A refusal in
 * the keystroke and range functions still returns true; false means that the call could not be
 * carried out, or that a date could not be read when formatting or parsing. Text becomes numbers
 * through ParseNumber and dates through MakeRegularDate, which both accept more spellings than the
 * strict shape tests IsNumber and maskSatisfied.
 */
#include "Javascript_v8_3_27/src/PublicMethods.h"

#include <math.h>

#include <charconv>
#include <vector>

#include "Javascript_v8_3_27/src/AJAX.h"
#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_EventHandler.h"
#include "Javascript_v8_3_27/src/JS_Limits.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "Javascript_v8_3_27/src/util.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"

// Name, entry point and parameter number handed to the engine. The functions test their own
// argument counts: AFNumber_Keystroke is listed with 6 but runs with 2. The row of nulls ends the
// loop in Init and must stay last.
JSMethodSpec CJS_PublicMethods::global_methods[] = {
    {L"AFNumber_Format", AFNumber_Format_static, 6},
    {L"AFNumber_Keystroke", AFNumber_Keystroke_static, 6},
    {L"AFPercent_Format", AFPercent_Format_static, 2},
    {L"AFPercent_Keystroke", AFPercent_Keystroke_static, 2},
    {L"AFDate_FormatEx", AFDate_FormatEx_static, 1},
    {L"AFDate_KeystrokeEx", AFDate_KeystrokeEx_static, 1},
    {L"AFDate_Format", AFDate_Format_static, 1},
    {L"AFDate_Keystroke", AFDate_Keystroke_static, 1},
    {L"AFTime_FormatEx", AFTime_FormatEx_static, 1},
    {L"AFTime_KeystrokeEx", AFTime_KeystrokeEx_static, 1},
    {L"AFTime_Format", AFTime_Format_static, 1},
    {L"AFTime_Keystroke", AFTime_Keystroke_static, 1},
    {L"AFSpecial_Format", AFSpecial_Format_static, 1},
    {L"AFSpecial_Keystroke", AFSpecial_Keystroke_static, 1},
    {L"AFSpecial_KeystrokeEx", AFSpecial_KeystrokeEx_static, 1},
    {L"AFSimple", AFSimple_static, 3},
    {L"AFMakeNumber", AFMakeNumber_static, 1},
    {L"AFSimple_Calculate", AFSimple_Calculate_static, 2},
    {L"AFRange_Validate", AFRange_Validate_static, 4},
    {L"AFMergeChange", AFMergeChange_static, 1},
    {L"AFParseDateEx", AFParseDateEx_static, 2},
    {L"AFExtractNums", AFExtractNums_static, 1},
    {L"Tabrix_Ajax", Tabrix_Ajax_static, 1},
    {L"Tabrix_GetCurrentDateString", Tabrix_GetCurrentDateString_static, 0},
    {L"Tabrix_GetCurrentTimeString", Tabrix_GetCurrentTimeString_static, 0},
    {L"Tabrix_GetSubjectCount", Tabrix_GetSubjectCount_static, 0},
    {L"Tabrix_GetSubject", Tabrix_GetSubject_static, 1},
    {L"Tabrix_GetVarValueInGlobalData", Tabrix_GetVarValueInGlobalData_static, 1},
    {L"Tabrix_GetVarValueInSASData", Tabrix_GetVarValueInSASData_static, 4},
    {L"Tabrix_IsFieldNAInSASData", Tabrix_IsFieldNAInSASData_static, 4},
    {L"Tabrix_IsFieldAllowEmptyInSASData", Tabrix_IsFieldAllowEmptyInSASData_static, 4},
    {L"Tabrix_IsFieldMissingInSASData", Tabrix_IsFieldMissingInSASData_static, 4},
    {L"Tabrix_GetVisitInSASData", Tabrix_GetVisitInSASData_static, 1},
    {L"Tabrix_EnableLogicalJS", Tabrix_EnableLogicalJS_static, 2},
    {nullptr, nullptr, 0}};

// Stops at the first name that cannot be defined and returns -1; the names before it stay defined,
// as nothing is rolled back.
int CJS_PublicMethods::Init(v8::Isolate* isolate, int) {
  for (int i = 0; global_methods[i].pName; i++) {
    if (JS_DefineGlobalMethod(isolate, global_methods[i].pName, global_methods[i].pMethodCall,
                              global_methods[i].nParamNum) < 0)
      return -1;
  }
  return 0;
}

// Hands out the table itself and not a copy, so a change made through the pointer also changes
// what Init defines.
void CJS_PublicMethods::GetMethods(JSMethodSpec*& table, int& size) {
  table = global_methods;
  size = JS_CountRows(global_methods);
}

namespace {

// An unchecked cast: the engine must pass a CJS_Context here. Null stays null, so callers still
// have to test the result.
CJS_Context* ContextOf(IRF_JSContext* cc) { return static_cast<CJS_Context*>(cc); }

// Null when there is no context, which lets a caller cover a missing context and a missing event
// with one test.
CJS_EventHandler* EventOf(IRF_JSContext* cc) {
  CJS_Context* context = ContextOf(cc);
  return context ? context->GetEventHandler() : nullptr;
}

// Message `id` with each "%s" filled in turn.
vx_wstring Message(CJS_Context* context, unsigned id, const vx_wstring& first = vx_wstring(),
                   const vx_wstring& second = vx_wstring()) {
  // With the text "from %s to %s" and the values 1 and 10 this gives "from 1 to 10". A text with a
  // single "%s" ends the loop early and the second value goes unused.
  vx_wstring text = JSGetStringFromID(context, id);
  std::wstring out(text.c_str(), text.GetLength());
  const vx_wstring* fill[] = {&first, &second};
  size_t at = 0;
  for (const vx_wstring* value : fill) {
    at = out.find(L"%s", at);
    if (at == std::wstring::npos) break;
    out.replace(at, 2, value->c_str());
    // Searching goes on after the inserted text, so a "%s" inside a value, such as a picture
    // written by a script, is left alone and does not take the next value.
    at += value->GetLength();
  }
  return vx_wstring(out.c_str());
}

// Copies by length, so that positions in the copy agree with GetLength of the source.
std::wstring Wide(const vx_wstring& text) { return std::wstring(text.c_str(), text.GetLength()); }

// Text id for arguments that do not fit the call; the date and time functions also use it for an
// index outside their table.
const unsigned kWrongCount = 25614;

}  // namespace

// ------------------------------------------------------------ helpers

bool CJS_PublicMethods::maskSatisfied(wchar_t c, wchar_t mask) {
  // 9, A, O and X stand for classes of characters, and any other mask character must appear as
  // itself. The mask "A9-X" takes "b7-?": a letter, a digit, the literal hyphen, then anything.
  switch (mask) {
    case L'9':
      return IsDigit(c);
    case L'A':
      return IsAlphabetic(c);
    case L'O':
      return IsAlphaNumeric(c);
    case L'X':
      return true;
    default:
      return c == mask;
  }
}

// Trims the space character alone; tabs and line breaks stay. Text made of nothing but spaces
// becomes empty.
vx_wstring CJS_PublicMethods::StrLTrim(const vx_wstring& text) {
  std::wstring s = Wide(text);
  size_t first = s.find_first_not_of(L' ');
  return first == std::wstring::npos ? vx_wstring() : vx_wstring(s.substr(first).c_str());
}

vx_wstring CJS_PublicMethods::StrRTrim(const vx_wstring& text) {
  std::wstring s = Wide(text);
  size_t last = s.find_last_not_of(L' ');
  return last == std::wstring::npos ? vx_wstring() : vx_wstring(s.substr(0, last + 1).c_str());
}

vx_wstring CJS_PublicMethods::StrTrim(const vx_wstring& text) { return StrRTrim(StrLTrim(text)); }

// The early return also guarantees that the second search finds something, so the length computed
// from first and last is at least 1.
std::string CJS_PublicMethods::StrTrim(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// A test of shape, not of content: one point or comma in all, a sign in first place, and an
// exponent that carries its own sign. "1e+5" passes, while "1e5" and "1,500.25" do not. Empty text
// and a lone "-" pass as well, which is why AFRange_Validate looks for a digit separately.
bool CJS_PublicMethods::IsNumber(const vx_wstring& text) {
  std::wstring s = Wide(StrTrim(text));
  bool point = false, exponent = false;
  for (size_t i = 0; i < s.size(); i++) {
    wchar_t c = s[i];
    if (c == L'.' || c == L',') {
      if (point) return false;
      point = true;
    } else if (c == L'+' || c == L'-') {
      if (i != 0) return false;
    } else if (c == L'e' || c == L'E') {
      if (exponent || i + 1 >= s.size() || (s[i + 1] != L'+' && s[i + 1] != L'-')) return false;
      exponent = true;
      // Steps over the exponent's sign, which the rule that a sign stands first would otherwise
      // refuse.
      i++;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  return true;
}

// Collects a cleaned ASCII number in digits and converts it at the end, so "1,5" becomes "1.5" and
// ".5" becomes "0.5". Characters that belong to no number do not stop the reading; spaces and
// stray characters clear *allDigits, and that is how a caller learns of them. Text without a
// number gives 0. The four flag pointers must not be null.
double CJS_PublicMethods::ParseNumber(const vx_wstring& text, bool* allDigits, bool* dot,
                                      bool* sign, bool* exponent) {
  *dot = *sign = *exponent = false;
  std::wstring s = Wide(text);
  size_t first = s.find_first_not_of(L' ');
  if (first == std::wstring::npos) {
    *allDigits = false;
    return 0;
  }
  size_t last = s.find_last_not_of(L' ');
  *allDigits = true;
  std::string digits;
  bool seen = false;
  for (size_t i = first; i <= last; i++) {
    wchar_t c = s[i];
    if (IsDigit(c)) {
      digits += static_cast<char>(c);
      seen = true;
      continue;
    }
    if (c == L' ') {
      *allDigits = false;
      continue;
    }
    if ((c == L'.' || c == L',') && !*dot) {
      // A leading point gets a zero in front, and seen is set so that a minus sign after it is no
      // longer taken as the sign of the number.
      digits += seen ? "." : "0.";
      seen = true;
      *dot = true;
      continue;
    }
    bool asExponent = c == L'e' || c == L'E' || c == L'.' || c == L',';
    if (asExponent && !*exponent) {
      // An exponent with or without its sign, as the engine reads "1e2";
      // anything else after the 'e' is dropped with it.
      if (i + 1 <= last && (s[i + 1] == L'+' || s[i + 1] == L'-')) {
        *exponent = true;
        digits += 'e';
        digits += static_cast<char>(s[i + 1]);
        i++;
      } else if (i + 1 <= last && IsDigit(s[i + 1]) && seen && (c == L'e' || c == L'E')) {
        *exponent = true;
        digits += 'e';
      } else {
        i++;
      }
      continue;
    }
    if (asExponent) c = L'-';
    if (c == L'-' && !*sign && !seen) {
      digits += '-';
      *sign = true;
      continue;
    }
    *allDigits = false;
    // A stray character after digits acts as the decimal point while none has been read: "12:30"
    // gives 12.3. As the first character, or once a point is there, it discards what was
    // collected, so "$12" gives 12.
    if (i != first && seen && !*dot) {
      digits += '.';
      *dot = true;
    } else {
      *dot = false;
      seen = false;
      digits.clear();
    }
  }
  if (digits.empty()) return 0;
  // Any length, read the way the engine reads numbers (no locale).
  double value = 0;
  const char* begin = digits.c_str();
  const char* end = begin + digits.size();
  // Conversion ends at the first character that cannot continue the number, so a trailing point or
  // an exponent without digits does no harm: "12." gives 12 and "1e+" gives 1. A lone "-" is an
  // error and falls through to the 0 below.
  std::from_chars_result read = std::from_chars(begin, end, value);
  if (read.ec == std::errc::result_out_of_range) {
    // Too large: the infinity of its sign; too small: zero.
    bool negative = digits[0] == '-';
    // from_chars reports both cases with the same code and leaves value untouched, so the sign of
    // the exponent has to tell them apart: "1e+999" gives HUGE_VAL and "-1e-999" gives -0.0.
    size_t e = digits.find('e');
    bool tiny = e != std::string::npos && digits[e + 1] == '-';
    return tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
  }
  if (read.ec != std::errc()) return 0;
  return value;
}

// For callers that want a number whatever the text holds. A real 0 and unreadable text look the
// same here, so a caller that must tell them apart has to inspect the text itself.
double CJS_PublicMethods::ParseStringToNumber(const vx_wstring& text) {
  bool all, dot, sign, exponent;
  return ParseNumber(text, &all, &dot, &sign, &exponent);
}

// The return value tells whether the text held nothing but number characters; number is set either
// way. "12:30" stores 12.3, sets dot and returns false.
bool CJS_PublicMethods::ConvertStringToNumber(const vx_wstring& text, double& number, bool& dot) {
  bool all, sign, exponent;
  number = ParseNumber(text, &all, &dot, &sign, &exponent);
  return all;
}

// One step of a running calculation, with a as the total so far. AVG adds like SUM, and
// AFSimple_Calculate divides by the count after its last step. An unknown name returns a, so the
// total stays as it was.
double CJS_PublicMethods::AF_Simple(const vx_wstring& name, double a, double b) {
  if (name.EqualsASCIINoCase("AVG") || name.EqualsASCIINoCase("SUM")) return a + b;
  if (name.EqualsASCIINoCase("PRD")) return a * b;
  if (name.EqualsASCIINoCase("MIN")) return a < b ? a : b;
  if (name.EqualsASCIINoCase("MAX")) return a > b ? a : b;
  return a;
}

// Splits at commas and trims spaces: "Total, Tax,,Fee " gives Total, Tax and Fee. Earlier contents
// of names are dropped. After a trailing comma start equals the size; substr accepts that and
// returns an empty piece, which is then left out.
void CJS_PublicMethods::AF_MakeArrayFromList(const vx_wstring& list,
                                             std::vector<vx_wstring>& names) {
  names.clear();
  std::wstring s = Wide(list);
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(L',', start);
    std::wstring piece =
        s.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
    vx_wstring name = StrTrim(vx_wstring(piece.c_str()));
    // An empty name would stand for every field of the form.
    if (!name.IsEmpty()) names.push_back(name);
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
}

// ------------------------------------------------------------ numbers

bool CJS_PublicMethods::AFNumber_Format(IRF_JSContext*, const CJS_Parameters&, CJS_Value&,
                                        vx_wstring&) {
  // Succeeds without touching the event, so the value is shown the way it was entered.
  return true;
}

// The same as for numbers: the event's value is neither scaled nor given a percent sign here.
bool CJS_PublicMethods::AFPercent_Format(IRF_JSContext*, const CJS_Parameters&, CJS_Value&,
                                         vx_wstring&) {
  return true;
}

namespace {

// The form's own text for a value that does not fit the field, with the
// field's name, and why when there is more to say.
void AlertNotTheFormat(IRF_JSContext* cc, CJS_EventHandler* event, const wchar_t* why) {
  // Builds up to two lines: the fixed sentence with the field name in brackets, then the reason if
  // one is given. The event must not be null, whereas why may be.
  std::wstring text = L"The value entered does not match the format of the field";
  const vx_wstring name = event->TargetName();
  if (!name.IsEmpty()) text += L" [ " + Wide(name) + L" ]";
  if (why) text += std::wstring(L"\n") + why;
  CJS_EmbedObj::Alert(ContextOf(cc), text.c_str());
}

}  // namespace

// Works in two phases. At commit it judges the whole value and leaves its text unchanged; before
// that it judges the typed change and, when it is accepted, writes the merged text into the value
// itself.
bool CJS_PublicMethods::AFNumber_Keystroke(IRF_JSContext* cc, const CJS_Parameters& params,
                                           CJS_Value&, vx_wstring& error) {
  if (params.GetSize() < 2) return false;
  // The second argument is the separator style (the first the decimals).
  int style = params[1];
  // Styles 2 and 3 write decimals with a comma; any other style uses the point.
  const bool commaStyle = style == 2 || style == 3;
  wchar_t separator = commaStyle ? L',' : L'.';
  CJS_EventHandler* event = EventOf(cc);
  if (!event || !event->Value()) return false;
  vx_wstring& value = *event->Value();
  // Where the decimals follow a point, a comma groups thousands: "80,5"
  // and "1,500" cannot both be read as one number, and neither may become
  // another number unseen. A comma is refused, saying why.
  const wchar_t* kPointOnly = L"The decimals of this field follow a point (80.5), not a comma.";
  if (event->WillCommit()) {
    vx_wstring text = StrLTrim(value);
    if (text.IsEmpty()) return true;
    // Must be noted before the replacement below, which turns commas into points: under a point
    // style "80,5" would otherwise become "80.5" and pass IsNumber.
    const bool comma = !commaStyle && std::wstring(text.c_str()).find(L',') != std::wstring::npos;
    text.Replace(L',', L'.');
    if (comma || !IsNumber(StrTrim(text))) {
      event->Rc() = false;
      error = JSGetStringFromID(ContextOf(cc), 25615);
      if (comma)
        AlertNotTheFormat(cc, event, kPointOnly);
      else
        CJS_EmbedObj::Alert(ContextOf(cc), error.c_str());
    }
    return true;
  }
  std::wstring before = Wide(value);
  std::wstring change = Wide(event->Change());
  int length = static_cast<int>(before.size());
  int selStart = event->SelStart(), selEnd = event->SelEnd();
  // A selection outside the value is clamped to it.
  int from = selStart < 0 ? 0 : (selStart > length ? length : selStart);
  // An end before the start collapses to an empty selection. With a value of 5 characters, a
  // selection from 7 to 9 becomes 5 to 5, so the change is appended, and both substr calls further
  // down stay in range.
  int to = selEnd < from ? from : (selEnd > length ? length : selEnd);
  // Needed for the sign test alone. A minus inside the selection is about to be replaced and does
  // not count: with "-12" fully selected, typing "-3" is accepted and gives "-3".
  std::wstring selected = selStart < 0 ? std::wstring() : before.substr(from, to - from);
  bool hasSign =
      before.find(L'-') != std::wstring::npos && selected.find(L'-') == std::wstring::npos;
  // A refused keystroke leaves the value as it was, and the person is told
  // why: the value they see must never be another number than the one
  // they meant without a word (a dropped comma makes 80,5 into 805).
  const wchar_t* why = nullptr;
  // The insertion point lies in front of a minus that stays. Typing 5 before "-12" would give
  // "5-12".
  bool refused = hasSign && selStart == 0;
  if (refused) why = L"The minus sign comes first, once.";
  bool hasSeparator = before.find(separator) != std::wstring::npos;
  for (size_t i = 0; i < change.size() && !refused; i++) {
    wchar_t c = change[i];
    if (c == separator) {
      if (hasSeparator) {
        refused = true;
        why = L"The field takes one decimal separator.";
      }
      // Remembered for the rest of the change, so pasted text with two separators is refused at
      // the second one; hasSign does the same for the minus.
      hasSeparator = true;
    } else if (c == L'-') {
      if (hasSign || i != 0 || selStart != 0) {
        refused = true;
        why = L"The minus sign comes first, once.";
      }
      hasSign = true;
    } else if (!IsDigit(c)) {
      refused = true;
      if (c == L',')
        why = kPointOnly;
      else if (c == L'.' && commaStyle)
        why = L"The decimals of this field follow a comma (80,5), not a point.";
      else
        why = L"The field takes digits only.";
    }
  }
  if (refused) {
    event->Rc() = false;
    // Nothing typed (a key that changes nothing) needs no word.
    if (!change.empty()) AlertNotTheFormat(cc, event, why);
    return true;
  }
  // Joins the part before the selection, the change and the part after it: "1234" with 1 to 3
  // selected and "9" typed gives "194".
  value = vx_wstring((before.substr(0, from) + change + before.substr(to)).c_str());
  return true;
}

// Takes its arguments in the same order, decimals and then separator style, so here too fewer than
// two make the call fail.
bool CJS_PublicMethods::AFPercent_Keystroke(IRF_JSContext* cc, const CJS_Parameters& params,
                                            CJS_Value& result, vx_wstring& error) {
  return AFNumber_Keystroke(cc, params, result, error);
}

// ------------------------------------------------------------ masks

namespace {
// util::printx works on std::string, so values pass through UTF-8 on the way in and back through
// FromUtf8 on the way out.
std::string Utf8(const vx_wstring& text) {
  vx_string bytes = text.UTF8Encode();
  return std::string(bytes.c_str(), bytes.GetLength());
}
vx_wstring FromUtf8(const std::string& bytes) {
  return vx_wstring::FromUTF8(bytes.c_str(), static_cast<int>(bytes.size()));
}
}  // namespace

// Picks a mask by index and replaces the event's value with what util::printx makes of it. The
// index has the same meaning as in AFSpecial_Keystroke, so the two switches have to be kept in
// step.
bool CJS_PublicMethods::AFSpecial_Format(IRF_JSContext* cc, const CJS_Parameters& params,
                                         CJS_Value&, vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  CJS_EventHandler* event = EventOf(cc);
  if (!event || !event->Value()) return false;
  vx_wstring& value = *event->Value();
  std::string source = Utf8(value);
  std::string mask;
  switch (static_cast<int>(params[0])) {
    case 0:
      mask = "99999";
      break;
    case 1:
      mask = "99999-9999";
      break;
    case 2: {
      // Printing through ten 9s first shows how much the value holds: a result of ten characters
      // or more selects the long form, anything shorter the seven-digit one.
      std::string digits;
      util::printx("9999999999", source, digits);
      mask = digits.size() >= 10 ? "(999) 999-9999" : "999-9999";
      break;
    }
    case 3:
      mask = "999-99-9999";
      break;
    default:
      break;
  }
  std::string out;
  util::printx(mask, source, out);
  value = FromUtf8(out);
  return true;
}

// Checks input against a mask position by position. At commit the whole value must fill the mask;
// before that the change is compared with the part of the mask that starts at the selection. An
// empty mask accepts all input.
bool CJS_PublicMethods::AFSpecial_KeystrokeEx(IRF_JSContext* cc, const CJS_Parameters& params,
                                              CJS_Value&, vx_wstring& error) {
  CJS_Context* context = ContextOf(cc);
  if (params.GetSize() < 1) {
    error = JSGetStringFromID(context, kWrongCount);
    return false;
  }
  vx_wstring picture = params[0];
  if (!JS_FormatFits(picture, "AFSpecial_KeystrokeEx")) return false;
  CJS_EventHandler* event = EventOf(cc);
  if (!event || !event->Value()) return false;
  std::wstring mask = Wide(picture);
  if (mask.empty()) return true;
  std::wstring value = Wide(*event->Value());
  if (event->WillCommit()) {
    if (value.empty()) return true;
    size_t i = 0;
    while (i < value.size() && i < mask.size() && maskSatisfied(value[i], mask[i])) i++;
    // Both texts must end together. Under "999-9999" the value "555-123" stops at position 7 of 8
    // and is refused, as is a value with characters left over.
    if (i != mask.size() || i != value.size()) {
      error = JSGetStringFromID(context, 25615);
      CJS_EmbedObj::Alert(context, error.c_str());
      event->Rc() = false;
    }
    return true;
  }
  std::wstring change = Wide(event->Change());
  if (change.empty()) return true;
  int selStart = event->SelStart(), selEnd = event->SelEnd();
  // What remains once the selection is replaced. With "12345", two characters selected and three
  // typed, 3 + 3 is 6, which is too long for a mask of 5.
  long long kept = static_cast<long long>(value.size()) - (selEnd - selStart);
  if (kept + static_cast<long long>(change.size()) > static_cast<long long>(mask.size()) ||
      selStart >= static_cast<int>(mask.size())) {
    error = JSGetStringFromID(context, 25617);
    CJS_EmbedObj::Alert(context, error.c_str());
    event->Rc() = false;
    return true;
  }
  size_t at = selStart < 0 ? 0 : static_cast<size_t>(selStart);
  for (size_t i = 0; i < change.size(); i++, at++) {
    // The length test above does not cover a selection start beyond the text. With the value "12",
    // a start of 4, the mask "99999" and two typed characters the total is 4, yet the second
    // character would fall on position 5, past the mask.
    if (at >= mask.size()) {
      error = JSGetStringFromID(context, 25617);
      CJS_EmbedObj::Alert(context, error.c_str());
      event->Rc() = false;
      return true;
    }
    // At a literal position the typed character is replaced by the literal and not moved on:
    // typing 4 at position 3 of "999-99" puts in the hyphen.
    if (!isReservedMaskChar(mask[at])) change[i] = mask[at];
    if (!maskSatisfied(change[i], mask[at])) {
      // A character of the wrong class is refused without an alert, unlike input that is too long.
      event->Rc() = false;
      return true;
    }
  }
  // Written back after the loop, so a change refused halfway stays in the event as it was typed.
  event->Change() = vx_wstring(change.c_str());
  return true;
}

// Turns the index into a mask of plain 9s and leaves the checking to AFSpecial_KeystrokeEx. The
// masks hold no punctuation, which AFSpecial_Format adds later.
bool CJS_PublicMethods::AFSpecial_Keystroke(IRF_JSContext* cc, const CJS_Parameters& params,
                                            CJS_Value& result, vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  CJS_EventHandler* event = EventOf(cc);
  if (!event || !event->Value()) return false;
  const wchar_t* mask = L"";
  switch (static_cast<int>(params[0])) {
    case 0:
      mask = L"99999";
      break;
    case 1:
    case 3:
      mask = L"999999999";
      break;
    case 2: {
      std::string digits;
      util::printx("9999999999", Utf8(*event->Value()), digits);
      // Seven digits fit the short mask and the eighth switches to the long one: six digits plus
      // one typed give 7, below 8, while seven plus one give 8. At commit a value of eight or nine
      // digits therefore fails against the ten-digit mask.
      mask = digits.size() + event->Change().GetLength() < 8 ? L"9999999" : L"9999999999";
      break;
    }
    // Any other index leaves the mask empty, and AFSpecial_KeystrokeEx then checks no characters.
    default:
      break;
  }
  CJS_Parameters inner;
  inner.Add(CJS_Value(v8::Isolate::GetCurrent(), mask));
  return AFSpecial_KeystrokeEx(cc, inner, result, error);
}

// ------------------------------------------------------------ ranges and helpers

bool CJS_PublicMethods::AFRange_Validate(IRF_JSContext* cc, const CJS_Parameters& params,
                                         CJS_Value&, vx_wstring& error) {
  // The arguments come in pairs: a switch and the lower bound, then a switch and the upper bound.
  // Both bounds belong to the range, so with 1 and 10 the values "1" and "10" pass and "10.1" does
  // not. Empty text passes before anything is read.
  CJS_Context* context = ContextOf(cc);
  if (params.GetSize() != 4) {
    error = JSGetStringFromID(context, kWrongCount);
    return false;
  }
  CJS_EventHandler* event = EventOf(cc);
  if (!event || !event->Value()) return false;
  if (event->Value()->IsEmpty()) return true;
  // The lenient reader: "1,5" is one and a half, as the keystroke let it in.
  double value = ParseStringToNumber(*event->Value());
  // A value that holds no number at all ("NaN", "inf", "abc") lies in no
  // range: read as 0 it would pass a range that holds 0.
  const vx_wstring& text = *event->Value();
  // A digit has to be looked for separately because IsNumber accepts a lone sign. IsNumber in turn
  // catches "12abc", which does have digits. With both switches off neither result matters and the
  // value is accepted.
  bool digit = false;
  for (int i = 0; i < text.GetLength() && !digit; i++) digit = IsDigit(text[i]);
  const bool unreadable = !digit || !IsNumber(text);
  bool greaterOn = static_cast<int>(params[0]) != 0;
  bool lessOn = static_cast<int>(params[2]) != 0;
  double greater = params[1], less = params[3];
  // Doubles as the verdict: it stays empty while the value is in range, and any text in it causes
  // the alert and the refusal.
  vx_wstring message;
  if (greaterOn && lessOn) {
    if (unreadable || value < greater || value > less)
      message = Message(context, 25619, params[1], params[3]);
  } else if (greaterOn) {
    if (unreadable || value < greater) message = Message(context, 25620, params[1]);
  } else if (lessOn) {
    if (unreadable || value > less) message = Message(context, 25621, params[3]);
  }
  if (!message.IsEmpty()) {
    CJS_EmbedObj::Alert(context, message.c_str());
    event->Rc() = false;
  }
  return true;
}

// A single AF_Simple step on two numbers given by the script. Unlike AFSimple_Calculate it leaves
// the event alone and returns the number through result.
bool CJS_PublicMethods::AFSimple(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                                 vx_wstring& error) {
  if (params.GetSize() != 3) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  result = AF_Simple(params[0], static_cast<double>(params[1]), static_cast<double>(params[2]));
  return true;
}

// Reads text as leniently as ParseNumber does: "1,5" gives 1.5 and "abc" gives 0, not an error.
bool CJS_PublicMethods::AFMakeNumber(IRF_JSContext* cc, const CJS_Parameters& params,
                                     CJS_Value& result, vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  result = ParseStringToNumber(params[0]);
  return true;
}

// Answers with the text the field would hold after this keystroke and leaves the event unchanged.
// At commit nothing is pending, so the value itself is the answer. An event without a value counts
// as empty text.
bool CJS_PublicMethods::AFMergeChange(IRF_JSContext* cc, const CJS_Parameters& params,
                                      CJS_Value& result, vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  CJS_EventHandler* event = EventOf(cc);
  if (!event) return false;
  std::wstring value = event->Value() ? Wide(*event->Value()) : std::wstring();
  if (event->WillCommit()) {
    result = value.c_str();
    return true;
  }
  int length = static_cast<int>(value.size());
  int selStart = event->SelStart(), selEnd = event->SelEnd();
  std::wstring merged;
  // A negative start keeps nothing from before the change, and a negative or too large end keeps
  // nothing after it. "abcd" with start and end at 2 and "X" typed gives "abXcd".
  if (selStart >= 0) merged = value.substr(0, selStart > length ? length : selStart);
  merged += Wide(event->Change());
  if (selEnd >= 0 && selEnd < length) merged += value.substr(selEnd);
  result = merged.c_str();
  return true;
}

// Collects runs of digits as an array of texts: "12-34/5" gives "12", "34" and "5". As the runs
// stay text, leading zeros survive and a long run cannot overflow.
bool CJS_PublicMethods::AFExtractNums(IRF_JSContext* cc, const CJS_Parameters& params,
                                      CJS_Value& result, vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  std::wstring text = Wide(params[0]);
  // A leading separator counts as a number below one, so ".5" gives the two runs "0" and "5".
  if (!text.empty() && (text[0] == L'.' || text[0] == L',')) text.insert(0, L"0");
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  CJS_Array runs(isolate);
  unsigned count = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(text[i])) {
      i++;
      continue;
    }
    size_t start = i;
    while (i < text.size() && IsDigit(text[i])) i++;
    runs.SetElement(count++, CJS_Value(isolate, text.substr(start, i - start).c_str()));
  }
  if (count == 0) {
    // With no digit in the text the script receives null and not an empty array.
    result.Attach(v8::Null(isolate), VT_null);
    return true;
  }
  result = runs;
  return true;
}

// ------------------------------------------------------------ dates

namespace {

// Indexed by month minus 1. MakeInterDate compares these names exactly, while MakeRegularDate
// ignores case.
const wchar_t* const kMonthShort[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                      L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
const wchar_t* const kMonthFull[] = {L"January",   L"February", L"March",    L"April",
                                     L"May",       L"June",     L"July",     L"August",
                                     L"September", L"October",  L"November", L"December"};
// A script's index selects the entry, so the order must stay: index 2 is "mm/dd/yy". AFDate_Format
// and AFDate_Keystroke pass the size as a literal 14, which has to change along with the table.
const wchar_t* const kDateFormats[] = {
    L"m/d",         L"m/d/yy",       L"mm/dd/yy",       L"mm/yy",       L"d-mmm",
    L"d-mmm-yy",    L"dd-mmm-yy",    L"yy-mm-dd",       L"mmm-yy",      L"mmmm-yy",
    L"mmm d, yyyy", L"mmmm d, yyyy", L"m/d/yy h:MM tt", L"m/d/yy HH:MM"};
// Chosen by index like the dates; here the callers pass the size as a literal 4.
const wchar_t* const kTimeFormats[] = {L"HH:MM", L"h:MM tt", L"HH:MM:ss", L"h:MM:ss tt"};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must lie between 1 and 12, or the lookup leaves the table. Exists relies on this order
// and tests the month before it asks for the days.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A calendar date and a time of day that exist.
bool Exists(int year, int month, int day, int hour, int minute, int second) {
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) && hour >= 0 &&
         hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Months run from 1 to 12 in this code and from 0 in JS_MakeDay, hence the minus 1; Now adds it
// back when it reads the clock.
double MakeLocal(int year, int month, int day, int hour, int minute, int second) {
  return JS_MakeDate(JS_MakeDay(year, month - 1, day), JS_MakeTime(hour, minute, second, 0));
}

// Today's parts, used to fill whatever a value leaves out. The clock is read once, so all parts
// belong to the same moment even around midnight.
struct Now {
  int year, month, day, hour, minute, second;
  Now() {
    double t = JS_GetDateTime();
    year = JS_GetYearFromTime(t);
    month = JS_GetMonthFromTime(t) + 1;
    day = JS_GetDayFromTime(t);
    hour = JS_GetHourFromTime(t);
    minute = JS_GetMinFromTime(t);
    second = JS_GetSecFromTime(t);
  }
};

IRF_JSRuntime* RuntimeOf(IRF_JSContext* cc) {
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  return context ? context->GetJSRuntime() : nullptr;
}

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

// Reads at most maxDigits digits from start and reports in count how many it used: "20241231" with
// a limit of 4 gives 2024 and 4. A count of 0 means that no digit stood there, including a start
// past the end. The cap of 11 digits keeps the sum within long long, and larger results stop at
// 2147483647.
int CJS_PublicMethods::ParseStringInteger(const vx_wstring& text, int start, int& count,
                                          int maxDigits) {
  count = 0;
  if (maxDigits > 11) maxDigits = 11;
  long long value = 0;
  int length = text.GetLength();
  for (int i = start; i < length && count < maxDigits && IsDigit(text[i]); i++, count++)
    value = value * 10 + (text[i] - L'0');
  if (value > 2147483647LL) value = 2147483647LL;
  return static_cast<int>(value);
}

bool CJS_PublicMethods::DateExists(int year, int month, int day, int hour, int minute, int second) {
  return Exists(year, month, day, hour, minute, second);
}

// 12 am becomes 0, 12 pm stays 12 and 3 pm becomes 15. An hour already above 12 is left as it is,
// so 15 pm is still 15.
int CJS_PublicMethods::HourOfDay(int hour, bool pm) {
  if (pm && hour < 12) return hour + 12;
  if (!pm && hour == 12) return 0;
  return hour;
}

// Takes the run of unaccented letters at start, with its length in count: "Mar-05" gives "Mar" and
// 3. A digit there gives empty text and 0.
vx_wstring CJS_PublicMethods::ParseStringString(const vx_wstring& text, int start, int& count) {
  count = 0;
  std::wstring run;
  for (int i = start; i < text.GetLength() && IsLetter(text[i]); i++, count++) run += text[i];
  return vx_wstring(run.c_str());
}

// Reads a date without a picture from its first two or three runs of digits, ignoring what stands
// between them. Parts not given, and the time of day, come from the clock. The result is NAN with
// *wrongFormat set when the numbers fit no order.
double CJS_PublicMethods::ParseNormalDate(IRF_JSRuntime* runtime, const vx_wstring& value,
                                          bool* wrongFormat) {
  Now now;
  int numbers[3];
  int found = 0;
  for (int i = 0; i < value.GetLength() && found < 3;) {
    if (IsDigit(value[i])) {
      int count = 0;
      numbers[found++] = ParseStringInteger(value, i, count, 4);
      i += count;
    } else {
      i++;
    }
  }
  // Numbers that make no date are no date: taking today in their place
  // would turn a mistyped date of birth into today's date.
  if (found < 2) {
    *wrongFormat = true;
    return NAN;
  }
  int year = now.year, month = now.month, day = now.day;
  int a = numbers[0], b = numbers[1];
  bool read = true;
  if (found == 2) {
    // Month first wins where both orders fit: "3/4" is March 4, and "25/12" falls to the second
    // test as December 25.
    if (a >= 1 && a <= 12 && b >= 1 && b <= 31) {
      month = a;
      day = b;
    } else if (a >= 1 && a <= 31 && b >= 1 && b <= 12) {
      day = a;
      month = b;
    } else {
      read = false;
    }
  } else {
    int c = numbers[2];
    // The orders are tried as year-month-day, month-day-year, day-month-year. A year in last place
    // must exceed 31 to be told from a day: "25/12/2020" fails the first two tests and reads as 25
    // December 2020, while "1/2/05" fits none.
    if (a > 12 && b >= 1 && b <= 12 && c >= 1 && c <= 31) {
      year = a;
      month = b;
      day = c;
    } else if (a >= 1 && a <= 12 && b >= 1 && b <= 31 && c > 31) {
      month = a;
      day = b;
      year = c;
    } else if (a >= 1 && a <= 31 && b >= 1 && b <= 12 && c > 31) {
      day = a;
      month = b;
      year = c;
    } else {
      read = false;
    }
  }
  if (!read) {
    *wrongFormat = true;
    return NAN;
  }
  // 2/31 is no date: the engine would roll it into March.
  if (!Exists(year, month, day, now.hour, now.minute, now.second)) {
    *wrongFormat = true;
    return NAN;
  }
  *wrongFormat = false;
  wchar_t text[96];
  // Written month first, matching the order in which the variables are passed, and then handed to
  // JS_DateParse for the time value.
  swprintf(text, 96, L"%d/%d/%d %d:%d:%d", month, day, year, now.hour, now.minute, now.second);
  return JS_DateParse(runtime, text);
}

// Walks the picture with i and the value with j, and turns to ParseNormalDate when the two do not
// fit. wrongFormat must not be null; offPicture may be, and then the stricter findings are not
// reported.
double CJS_PublicMethods::MakeRegularDate(IRF_JSRuntime* runtime, const vx_wstring& value,
                                          const vx_wstring& format, bool* wrongFormat,
                                          bool* offPicture) {
  if (offPicture) *offPicture = false;
  // With no picture or no value the answer is the current time. *wrongFormat is not written on
  // this path, so callers have to initialise it.
  if (format.IsEmpty() || value.IsEmpty()) return JS_GetDateTime();
  Now now;
  int year = now.year, month = now.month, day = now.day;
  int hour = now.hour, minute = now.minute, second = now.second;
  bool pm = false, halfOfDay = false;
  *wrongFormat = false;
  int i = 0, j = 0;
  const int formatLength = format.GetLength(), valueLength = value.GetLength();
  bool stop = false;
  while (i < formatLength && !stop) {
    wchar_t c = format[i];
    if (c == L':' || c == L'.' || c == L'-' || c == L'/' || c == L'\\') {
      // Any separator stands for another ("2024/12/31" under yyyy-mm-dd),
      // but a digit or a letter is none: "31/12/2024" under yyyy-mm-dd
      // reads as 20 December 2031, off the picture.
      if (offPicture && j < valueLength && (IsDigit(value[j]) || IsAlphabetic(value[j])))
        *offPicture = true;
      i++;
      // j may run past the end of the value here and in the skips below. Direct reads of value[j]
      // are therefore guarded by its length, and ParseStringInteger and ParseStringString report a
      // count of 0.
      j++;
      continue;
    }
    if (wcschr(L"ymdHhMst", c)) {
      int run = 1;
      while (i + run < formatLength && format[i + run] == c) run++;
      // Kept to notice a picture part that used up nothing of the value: under mm/dd/yyyy the
      // value "12//2024" has no digits for dd, which ends the walk as a wrong format.
      int before = j;
      int count = 0;
      // In a run of five or more the first letter is a literal. i moves on by one, so the rest is
      // counted again: "yyyyy" is a literal y followed by yyyy. MakeFormatDate treats such runs
      // alike.
      if (run >= 5) {
        if (j < valueLength && value[j] == c) {
          j++;
        } else {
          *wrongFormat = true;
          break;
        }
        i += 1;
      } else if (c == L'y') {
        if (run == 1) {
          j++;
        } else if (run == 2 || run == 4) {
          // Up to four digits for yy as well, so "2024" under yy is read whole and not as 20 with
          // 24 left over.
          year = ParseStringInteger(value, j, count, 4);
          j += count;
        }
        i += run == 3 ? 0 : run;
        // Three y's end the walk; the parts not read by then keep today's values.
        if (run == 3) stop = true;
      } else if (c == L'm') {
        if (run <= 2) {
          month = ParseStringInteger(value, j, count, 2);
          j += count;
        } else if (run == 3) {
          vx_wstring word = ParseStringString(value, j, count);
          int found = -1;
          for (int m = 0; m < 12 && found < 0; m++)
            if (word.EqualsASCIINoCase(vx_wstring(kMonthShort[m]).UTF8Encode().c_str())) found = m;
          if (found >= 0) {
            month = found + 1;
            j += count;
          } else {
            // A number is accepted in place of the short name, so "5-3" under d-mmm is the fifth
            // of March.
            month = ParseStringInteger(value, j, count, 3);
            j += count;
          }
        } else {
          vx_wstring word = ParseStringString(value, j, count);
          word.MakeLower();
          int found = -1;
          for (int m = 0; m < 12 && found < 0; m++) {
            vx_wstring name = kMonthFull[m];
            name.MakeLower();
            // Part of a name is enough, and the first month that contains the letters wins: "sept"
            // gives September and "ju" gives June.
            if (std::wstring(name.c_str()).find(word.c_str()) != std::wstring::npos) found = m;
          }
          if (found >= 0) {
            month = found + 1;
            j += count;
          } else {
            month = ParseStringInteger(value, j, count, 4);
            j += count;
          }
        }
        i += run;
      } else if (run >= 3) {
        // Three or four of d, H, h, M, s, t: skipped in the value.
        j += run;
        i += run;
      } else if (c == L't') {
        // Only noted here; the hour is adjusted after the walk, because tt may stand before the
        // hour in the picture.
        halfOfDay = true;
        if (run == 1) {
          pm = j < valueLength && value[j] == L'p';
          j += 1;
        } else {
          pm = j + 1 < valueLength && value[j] == L'p' && value[j + 1] == L'm';
          j += 2;
        }
        i += run;
      } else {
        int number = ParseStringInteger(value, j, count, 2);
        j += count;
        if (c == L'd') day = number;
        if (c == L'H' || c == L'h') hour = number;
        if (c == L'M') minute = number;
        if (c == L's') second = number;
        i += run;
      }
      if (j == before) {
        *wrongFormat = true;
        stop = true;
      }
      continue;
    }
    // A value that ends at a literal of the picture is no error. "12/31/2024" under "m/d/yy h:MM
    // tt" stops at the space and keeps the current time of day.
    if (j >= valueLength) break;
    if (value[j] != c) {
      *wrongFormat = true;
      break;
    }
    i++;
    j++;
  }
  // The whole picture read and more of the value left: what is left is
  // dropped unseen.
  if (offPicture && !stop && i >= formatLength) {
    while (j < valueLength && value[j] == L' ') j++;
    if (j < valueLength) *offPicture = true;
  }
  // 12-hour values as strftime reads them: 12 am is hour 0, 12 pm noon.
  if (halfOfDay) hour = HourOfDay(hour, pm);
  // Years 0 to 99 belong to the 2000s: 24 becomes 2024 and 85 becomes 2085. This has to precede
  // the Exists test, whose answer for February 29 depends on the full year.
  if (year >= 0 && year <= 99) year += 2000;
  // A time of day that does not exist (24:00, minute or second 60) is no
  // time: the free-form reader would keep the date and drop it silently.
  if (!*wrongFormat &&
      (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)) {
    *wrongFormat = true;
    return NAN;
  }
  // A date that does not fit goes to the free-form reader, which may read
  // 25/12/2020 day first and refuses dates that do not exist.
  if (!Exists(year, month, day, hour, minute, second)) *wrongFormat = true;
  double result;
  // ParseNormalDate sets *wrongFormat anew, so true after this call means that neither reader
  // could make a date. "25/12/2020" under mm/dd/yyyy gives month 25, goes this way and comes back
  // as 25 December with the flag cleared. *offPicture keeps what the walk found.
  if (*wrongFormat) {
    result = ParseNormalDate(runtime, value, wrongFormat);
  } else {
    result = MakeLocal(year, month, day, hour, minute, second);
    if (JS_PortIsNan(result)) result = JS_DateParse(runtime, value.c_str());
  }
  if (JS_PortIsNan(result) && !*wrongFormat) result = ParseNormalDate(runtime, value, wrongFormat);
  return result;
}

// Reads the eight-word form of a date, such as "Tue Mar 05 10:20:30 GMT 2024", split at spaces and
// colons. The weekday and the zone word are not looked at, so the clock numbers are taken as they
// stand, without an offset. Two spaces in a row add an empty word and make the shape wrong.
double CJS_PublicMethods::MakeInterDate(IRF_JSRuntime* runtime, const vx_wstring& value) {
  std::vector<std::wstring> words(1);
  for (int i = 0; i < value.GetLength(); i++) {
    wchar_t c = value[i];
    if (c == L':' || c == L' ')
      words.emplace_back();
    else
      words.back() += c;
  }
  // Any other shape is no date (it used to be 1970-01-01).
  if (words.size() != 8) return NAN;
  int month = 0;
  for (int m = 0; m < 12; m++)
    if (words[1] == kMonthShort[m]) month = m;
  auto part = [&](int index) {
    return static_cast<int>(ParseStringToNumber(vx_wstring(words[index].c_str())));
  };
  int day = part(2), hour = part(3), minute = part(4), second = part(5), year = part(7);
  if (!Exists(year, month + 1, day, hour, minute, second)) return NAN;
  double result = MakeLocal(year, month + 1, day, hour, minute, second);
  if (JS_PortIsNan(result)) result = JS_DateParse(runtime, value.c_str());
  return result;
}

// The reverse of MakeRegularDate, with the same letters: small m is the month, capital M the
// minute. 5 March 2024, 14:07 under "d-mmm-yy h:MM tt" gives "5-Mar-24 2:07 pm". Other characters
// are copied.
vx_wstring CJS_PublicMethods::MakeFormatDate(double time, const vx_wstring& format) {
  // No date formats as no text, never as a made-up one.
  if (JS_PortIsNan(JS_GetYearFromTime(time))) return vx_wstring();
  int year = JS_GetYearFromTime(time), month = JS_GetMonthFromTime(time) + 1,
      day = JS_GetDayFromTime(time), hour = JS_GetHourFromTime(time),
      minute = JS_GetMinFromTime(time), second = JS_GetSecFromTime(time);
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  bool pm = hour >= 12;
  std::wstring out;
  int length = format.GetLength();
  for (int i = 0; i < length;) {
    wchar_t c = format[i];
    if (!wcschr(L"ymdHhMst", c)) {
      out += c;
      i++;
      continue;
    }
    int run = 1;
    while (i + run < length && format[i + run] == c) run++;
    if (run >= 5) {
      out += c;
      i++;
      continue;
    }
    // Starts empty for each run, so the branches that append to out directly add nothing more at
    // the end of the loop.
    wchar_t buffer[32] = L"";
    auto number = [&](int v, bool two) { swprintf(buffer, 32, two ? L"%02d" : L"%d", v); };
    switch (c) {
      case L'd':
      case L'm':
      case L'H':
      case L'h':
      case L'M':
      case L's': {
        int v = c == L'd'   ? day
                : c == L'm' ? month
                : c == L'H' ? hour
                : c == L'h' ? hour12
                : c == L'M' ? minute
                            : second;
        // One letter prints the plain number and two letters pad it to two digits. Of these
        // letters only m has a meaning at three and four; "ddd" comes out as "ddd".
        if (run <= 2)
          number(v, run == 2);
        else if (c == L'm')
          wcscpy(buffer, run == 3 ? kMonthShort[month - 1] : kMonthFull[month - 1]);
        else
          out.append(run, c);
        break;
      }
      case L'y':
        // The double remainder keeps the two digits positive for years below zero: -5 gives 95.
        if (run == 2)
          swprintf(buffer, 32, L"%02d", ((year % 100) + 100) % 100);
        else if (run == 4)
          swprintf(buffer, 32, L"%04d", year);
        else
          out.append(run, c);
        break;
      case L't':
        if (run == 1)
          out += pm ? L'p' : L'a';
        else if (run == 2)
          out += pm ? L"pm" : L"am";
        else
          out.append(run, c);
        break;
    }
    out += buffer;
    i += run;
  }
  return vx_wstring(out.c_str());
}

namespace {

// Rewrites the event's value in the given picture; empty text is left alone. A value containing
// "GMT" goes to MakeInterDate, any other to MakeRegularDate. Only a NAN time is refused, so
// "25/12/2020" under "mm/dd/yy" is accepted and becomes "12/25/20". On failure the value keeps its
// text and the call returns false.
bool DateFormat(IRF_JSContext* cc, const vx_wstring& format, vx_wstring& error) {
  if (!JS_FormatFits(format, "AF date format")) return false;
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  CJS_EventHandler* event = context ? context->GetEventHandler() : nullptr;
  if (!event || !event->Value()) return false;
  vx_wstring& value = *event->Value();
  if (value.IsEmpty()) return true;
  bool wrong = false;
  double time = std::wstring(value.c_str()).find(L"GMT") != std::wstring::npos
                    ? CJS_PublicMethods::MakeInterDate(RuntimeOf(cc), value)
                    : CJS_PublicMethods::MakeRegularDate(RuntimeOf(cc), value, format, &wrong);
  if (JS_PortIsNan(time)) {
    error = Message(context, 25618, format);
    CJS_EmbedObj::Alert(context, error.c_str());
    return false;
  }
  value = CJS_PublicMethods::MakeFormatDate(time, format);
  return true;
}

// Passes keystrokes unchecked, as a half-typed date cannot be judged, and tests the complete value
// at commit. It does not reformat the value; DateFormat does that. A refusal clears Rc and still
// returns true.
bool DateKeystroke(IRF_JSContext* cc, const vx_wstring& format, vx_wstring& error) {
  if (!JS_FormatFits(format, "AF date keystroke")) return false;
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  CJS_EventHandler* event = context ? context->GetEventHandler() : nullptr;
  if (!event) return false;
  if (!event->WillCommit()) return true;
  if (!event->Value()) return false;
  if (event->Value()->IsEmpty()) return true;
  bool wrong = false, offPicture = false;
  double time = CJS_PublicMethods::MakeRegularDate(RuntimeOf(cc), *event->Value(), format, &wrong,
                                                   &offPicture);
  // What a person types is taken only as the picture reads it: a value the
  // format would read as another date (its separators digits, part of it
  // left over) is refused with why, never kept as that other date.
  if (wrong || offPicture || JS_PortIsNan(time)) {
    error = Message(context, 25618, format);
    CJS_EmbedObj::Alert(context, error.c_str());
    event->Rc() = false;
  }
  return true;
}

// The picture of a table call: a text is the picture itself; an index
// outside the table is refused like a wrong argument.
bool PictureOf(const CJS_Value& argument, const wchar_t* const* table, int size,
               vx_wstring& picture) {
  // The type is tested first because a text would otherwise be converted to an index. size must be
  // the true length of table, as it is the one guard for the lookup.
  if (argument.GetType() == VT_string) {
    vx_wstring text = argument;
    picture = text;
    return true;
  }
  int index = argument;
  if (index < 0 || index >= size) return false;
  picture = table[index];
  return true;
}

}  // namespace

// Takes the picture as text, with no table behind it; AFDate_Format is the variant that also
// accepts an index.
bool CJS_PublicMethods::AFDate_FormatEx(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                                        vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  return DateFormat(cc, params[0], error);
}

bool CJS_PublicMethods::AFDate_KeystrokeEx(IRF_JSContext* cc, const CJS_Parameters& params,
                                           CJS_Value&, vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = L"AFDate_KeystrokeEx's parameters' size r not correct";
    return false;
  }
  return DateKeystroke(cc, params[0], error);
}

// Time pictures use the same letters and the same reader as dates, so the date function serves for
// both.
bool CJS_PublicMethods::AFTime_FormatEx(IRF_JSContext* cc, const CJS_Parameters& params,
                                        CJS_Value& result, vx_wstring& error) {
  return AFDate_FormatEx(cc, params, result, error);
}

bool CJS_PublicMethods::AFTime_KeystrokeEx(IRF_JSContext* cc, const CJS_Parameters& params,
                                           CJS_Value& result, vx_wstring& error) {
  return AFDate_KeystrokeEx(cc, params, result, error);
}

bool CJS_PublicMethods::AFDate_Format(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                                      vx_wstring& error) {
  vx_wstring picture;
  // The count is tested first, so params[0] is read only when it exists. Index 2 selects
  // "mm/dd/yy", and a text is used as the picture itself.
  if (params.GetSize() != 1 || !PictureOf(params[0], kDateFormats, 14, picture)) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  return DateFormat(cc, picture, error);
}

bool CJS_PublicMethods::AFDate_Keystroke(IRF_JSContext* cc, const CJS_Parameters& params,
                                         CJS_Value&, vx_wstring& error) {
  vx_wstring picture;
  if (params.GetSize() != 1 || !PictureOf(params[0], kDateFormats, 14, picture)) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  return DateKeystroke(cc, picture, error);
}

bool CJS_PublicMethods::AFTime_Format(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value&,
                                      vx_wstring& error) {
  vx_wstring picture;
  // Works like AFDate_Format with the time table, where index 1 is "h:MM tt".
  if (params.GetSize() != 1 || !PictureOf(params[0], kTimeFormats, 4, picture)) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  return DateFormat(cc, picture, error);
}

bool CJS_PublicMethods::AFTime_Keystroke(IRF_JSContext* cc, const CJS_Parameters& params,
                                         CJS_Value&, vx_wstring& error) {
  vx_wstring picture;
  if (params.GetSize() != 1 || !PictureOf(params[0], kTimeFormats, 4, picture)) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  return DateKeystroke(cc, picture, error);
}

// Takes the value first and the picture second, and returns the time as a number without needing
// an event. An empty value gives the current time, as MakeRegularDate defines it.
bool CJS_PublicMethods::AFParseDateEx(IRF_JSContext* cc, const CJS_Parameters& params,
                                      CJS_Value& result, vx_wstring& error) {
  CJS_Context* context = ContextOf(cc);
  if (params.GetSize() != 2) {
    error = JSGetStringFromID(context, kWrongCount);
    return false;
  }
  vx_wstring format = params[1];
  if (!JS_FormatFits(format, "AFParseDateEx")) return false;
  bool wrong = false;
  double time = MakeRegularDate(RuntimeOf(cc), params[0], format, &wrong);
  if (JS_PortIsNan(time)) {
    error = Message(context, 25618, format);
    CJS_EmbedObj::Alert(context, error.c_str());
    return false;
  }
  result = time;
  return true;
}

// ------------------------------------------------------------ calculations

namespace {

// The number a field adds to a calculation.
double FieldNumber(pdf_form_field* field) {
  // Buttons count with the export value of the first checked control, or 0 when none is checked.
  // Text is read leniently, so "1,5" adds 1.5 and an empty field adds 0. A list box with several
  // selected items adds 0, since no single value stands for it.
  switch (field->GetFieldType()) {
    case PDF_FIELDTYPE_CHECKBOX:
    case PDF_FIELDTYPE_RADIOBUTTON:
      for (int i = 0; i < field->CountControls(); i++) {
        pdf_form_control* control = field->GetControl(i);
        if (control && control->IsChecked())
          return CJS_PublicMethods::ParseStringToNumber(control->GetExportValue());
      }
      return 0;
    case PDF_FIELDTYPE_COMBOBOX:
    case PDF_FIELDTYPE_TEXTFIELD:
      return CJS_PublicMethods::ParseStringToNumber(field->GetFieldValue());
    case PDF_FIELDTYPE_LISTBOX:
      if (field->CountSelectedItems() > 1) return 0;
      return CJS_PublicMethods::ParseStringToNumber(field->GetFieldValue());
    default:
      return 0;
  }
}

}  // namespace

// Combines the fields named in the second argument, a comma-separated text or an array, and stores
// the total as the event's value; result is not used. With names for 2, 4 and 6, "AVG" adds up to
// 12 and divides by 3, giving 4.
bool CJS_PublicMethods::AFSimple_Calculate(IRF_JSContext* cc, const CJS_Parameters& params,
                                           CJS_Value&, vx_wstring& error) {
  CJS_Context* context = ContextOf(cc);
  if (params.GetSize() != 2 || (params[1].GetType() != VT_string && !params[1].IsArrayObject())) {
    error = JSGetStringFromID(context, kWrongCount);
    return false;
  }
  vx_wstring name = params[0];
  std::vector<vx_wstring> names;
  if (params[1].IsArrayObject()) {
    v8::Local<v8::Array> list = params[1];
    for (unsigned i = 0; i < JS_GetArrayLength(list); i++) {
      vx_wstring item = StrTrim(JS_ToString(JS_GetArrayElemnet(list, i)));
      if (!item.IsEmpty()) names.push_back(item);
    }
  } else {
    AF_MakeArrayFromList(params[1], names);
  }
  CJS_Runtime* runtime = context ? context->GetJSRuntime() : nullptr;
  CRF_Document* document = runtime ? runtime->GetReaderDocument() : nullptr;
  CRF_InterForm* layer = document ? RF_GetInterForm(document, 1) : nullptr;
  // Any missing link from context to form leaves this null; no fields are then found and the total
  // is 0.
  pdf_interactive_form* form = layer ? layer->GetPDFInterForm() : nullptr;
  // Names match without case: "prd" multiplies and "avg" divides too.
  bool minOrMax = name.EqualsASCIINoCase("MIN") || name.EqualsASCIINoCase("MAX");
  // A product has to start from 1, because from 0 it would stay 0.
  double value = name.EqualsASCIINoCase("PRD") ? 1 : 0;
  int count = 0;
  for (const vx_wstring& fieldName : names) {
    // One name can match several fields. Each of them enters the total and the count, so an
    // average divides by fields and not by names.
    int fields = form ? form->CountFields(fieldName) : 0;
    for (int i = 0; i < fields; i++) {
      pdf_form_field* field = form->GetField(static_cast<unsigned>(i), fieldName);
      if (!field) continue;
      double number = FieldNumber(field);
      // MIN and MAX start from the first field found, wherever it is.
      if (count == 0 && minOrMax) value = number;
      value = AF_Simple(name, value, number);
      count++;
    }
  }
  if (name.EqualsASCIINoCase("AVG") && count > 0) value /= count;
  // No field found: 0 whatever the name (PRD would start from 1).
  if (count == 0) value = 0;
  // Rounds to six decimals, which hides binary remainders: 0.1 + 0.2 becomes 0.3 and 2/3 becomes
  // 0.666667. Adding 0.49 sends an exact half down.
  value = floor(value * 1000000 + 0.49) / 1000000;
  CJS_EventHandler* event = EventOf(cc);
  // Without an event or value the total is dropped, and the call still succeeds.
  if (event && event->Value())
    *event->Value() = JS_ToString(JS_NewNumber(v8::Isolate::GetCurrent(), value));
  return true;
}

// ---- data-capture functions

bool CJS_PublicMethods::Tabrix_Ajax(IRF_JSContext* cc, const CJS_Parameters& params,
                                    CJS_Value& result, vx_wstring&) {
  // Expects one object with url and optional type and data. The url must be a text that is not
  // empty; a missing type means GET, and missing data means no pairs. The answer comes back
  // through result from JS_AjaxRequest.
  if (params.GetSize() != 1 || params[0].GetType() != VT_object) return false;
  v8::Local<v8::Object> options = params[0];
  if (options.IsEmpty()) return false;
  v8::Isolate* isolate = params[0].GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> type = JS_GetObjectElement(isolate, options, L"type");
  // Exactly "post": any other spelling is a GET.
  bool post = !type.IsEmpty() && type->IsString() && JS_ToString(type) == L"post";
  v8::Local<v8::Value> url = JS_GetObjectElement(isolate, options, L"url");
  if (url.IsEmpty() || !url->IsString()) return false;
  QString address = RF_VXWS2QString(JS_ToString(url).c_str());
  if (address.isEmpty()) return false;
  // A QMap keeps its keys sorted, so the pairs do not follow the order in which the script wrote
  // them.
  QMap<QString, QString> pairs;
  v8::Local<v8::Value> data = JS_GetObjectElement(isolate, options, L"data");
  v8::Local<v8::Array> names;
  if (!data.IsEmpty() && data->IsObject() &&
      data.As<v8::Object>()->GetOwnPropertyNames(context).ToLocal(&names)) {
    for (uint32_t i = 0; i < names->Length(); i++) {
      v8::Local<v8::Value> name;
      v8::Local<v8::Value> value;
      // A property that cannot be read, for instance because its getter throws, is left out and
      // the others still go through.
      if (!names->Get(context, i).ToLocal(&name) ||
          !data.As<v8::Object>()->Get(context, name).ToLocal(&value))
        continue;
      pairs.insert(RF_VXWS2QString(JS_ToString(name).c_str()),
                   RF_VXWS2QString(JS_ToString(value).c_str()));
    }
  }
  return JS_AjaxRequest(cc, post, address, pairs, result);
}

bool CJS_PublicMethods::Tabrix_GetCurrentDateString(IRF_JSContext*, const CJS_Parameters& params,
                                                    CJS_Value& result, vx_wstring&) {
  // The text is taken as UTF-8, and arguments are ignored. The value is built in the isolate that
  // result already carries.
  vx_string text = RF_GetSystemDateString();
  result =
      CJS_Value(result.GetIsolate(), vx_wstring::FromUTF8(text.c_str(), text.GetLength()).c_str());
  return true;
}

bool CJS_PublicMethods::Tabrix_GetCurrentTimeString(IRF_JSContext*, const CJS_Parameters& params,
                                                    CJS_Value& result, vx_wstring&) {
  // Same conversion as for the date string, with the system time.
  vx_string text = RF_GetSystemTimeString();
  result =
      CJS_Value(result.GetIsolate(), vx_wstring::FromUTF8(text.c_str(), text.GetLength()).c_str());
  return true;
}

// The subject and SAS data reach forms through RIZIVA: these names only
// keep old forms loading, and answer nothing.
#define JS_INERT_FUNCTION(name)                                                                  \
  bool CJS_PublicMethods::name(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { \
    return false;                                                                                \
  }
// Each name needs a definition because global_methods refers to its entry point; removing one here
// means removing its row there as well.
JS_INERT_FUNCTION(Tabrix_GetSubjectCount)
JS_INERT_FUNCTION(Tabrix_GetSubject)
JS_INERT_FUNCTION(Tabrix_GetVarValueInGlobalData)
JS_INERT_FUNCTION(Tabrix_GetVarValueInSASData)
JS_INERT_FUNCTION(Tabrix_IsFieldNAInSASData)
JS_INERT_FUNCTION(Tabrix_IsFieldAllowEmptyInSASData)
JS_INERT_FUNCTION(Tabrix_IsFieldMissingInSASData)
JS_INERT_FUNCTION(Tabrix_GetVisitInSASData)
#undef JS_INERT_FUNCTION

bool CJS_PublicMethods::Tabrix_EnableLogicalJS(IRF_JSContext* cc, const CJS_Parameters& params,
                                               CJS_Value&, vx_wstring& error) {
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  if (params.GetSize() < 2) {
    error = JSGetStringFromID(context, 25614);
    return false;
  }
  // An undefined name is looked up as empty text, so that it does not turn into the word
  // "undefined".
  vx_wstring name = params[0].GetType() == VT_undefined ? vx_wstring() : (vx_wstring)params[0];
  int enable = params[1];
  CRF_Reader* reader = context ? context->GetReaderApp() : nullptr;
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  CRF_LogicalScript* script = config ? config->GetLogicalScript(name.c_str()) : nullptr;
  // The flag is the inverse of the argument: 0 forbids the script, and any other number allows it.
  // When the reader, its configuration or the named script is absent nothing changes, and the call
  // still returns true.
  if (script) script->m_bForbidden = enable == 0 ? 1 : 0;
  return true;
}

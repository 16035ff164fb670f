#include "Javascript_v8_3_27/src/PublicMethods.h"

#include <math.h>

#include <charconv>
#include <vector>

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_EventHandler.h"
#include "Javascript_v8_3_27/src/util.h"

JSMethodSpec CJS_PublicMethods::global_methods[] = {
    {L"AFNumber_Format", AFNumber_Format_static, 6},
    {L"AFNumber_Keystroke", AFNumber_Keystroke_static, 6},
    {L"AFPercent_Format", AFPercent_Format_static, 2},
    {L"AFPercent_Keystroke", AFPercent_Keystroke_static, 2},
    {L"AFSpecial_Format", AFSpecial_Format_static, 1},
    {L"AFSpecial_Keystroke", AFSpecial_Keystroke_static, 1},
    {L"AFSpecial_KeystrokeEx", AFSpecial_KeystrokeEx_static, 1},
    {L"AFSimple", AFSimple_static, 3},
    {L"AFMakeNumber", AFMakeNumber_static, 1},
    {L"AFRange_Validate", AFRange_Validate_static, 4},
    {L"AFMergeChange", AFMergeChange_static, 1},
    {L"AFExtractNums", AFExtractNums_static, 1},
    {nullptr, nullptr, 0}};

int CJS_PublicMethods::Init(v8::Isolate* isolate, int) {
  for (int i = 0; global_methods[i].pName; i++) {
    if (JS_DefineGlobalMethod(isolate, global_methods[i].pName, global_methods[i].pMethodCall,
                              global_methods[i].nParamNum) < 0)
      return -1;
  }
  return 0;
}

void CJS_PublicMethods::GetMethods(JSMethodSpec*& table, int& size) {
  table = global_methods;
  size = JS_CountRows(global_methods);
}

namespace {

CJS_Context* ContextOf(IRF_JSContext* cc) { return static_cast<CJS_Context*>(cc); }

CJS_EventHandler* EventOf(IRF_JSContext* cc) {
  CJS_Context* context = ContextOf(cc);
  return context ? context->GetEventHandler() : nullptr;
}

// Message `id` with each "%s" filled in turn.
vx_wstring Message(CJS_Context* context, unsigned id, const vx_wstring& first = vx_wstring(),
                   const vx_wstring& second = vx_wstring()) {
  vx_wstring text = JSGetStringFromID(context, id);
  std::wstring out(text.c_str(), text.GetLength());
  const vx_wstring* fill[] = {&first, &second};
  size_t at = 0;
  for (const vx_wstring* value : fill) {
    at = out.find(L"%s", at);
    if (at == std::wstring::npos) break;
    out.replace(at, 2, value->c_str());
    at += value->GetLength();
  }
  return vx_wstring(out.c_str());
}

std::wstring Wide(const vx_wstring& text) { return std::wstring(text.c_str(), text.GetLength()); }

const unsigned kWrongCount = 25614;

}  // namespace

// ------------------------------------------------------------ helpers

bool CJS_PublicMethods::maskSatisfied(wchar_t c, wchar_t mask) {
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

std::string CJS_PublicMethods::StrTrim(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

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
      i++;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  return true;
}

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
  std::from_chars_result read = std::from_chars(begin, end, value);
  if (read.ec == std::errc::result_out_of_range) {
    // Too large: the infinity of its sign; too small: zero.
    bool negative = digits[0] == '-';
    size_t e = digits.find('e');
    bool tiny = e != std::string::npos && digits[e + 1] == '-';
    return tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
  }
  if (read.ec != std::errc()) return 0;
  return value;
}

double CJS_PublicMethods::ParseStringToNumber(const vx_wstring& text) {
  bool all, dot, sign, exponent;
  return ParseNumber(text, &all, &dot, &sign, &exponent);
}

bool CJS_PublicMethods::ConvertStringToNumber(const vx_wstring& text, double& number, bool& dot) {
  bool all, sign, exponent;
  number = ParseNumber(text, &all, &dot, &sign, &exponent);
  return all;
}

double CJS_PublicMethods::AF_Simple(const vx_wstring& name, double a, double b) {
  if (name.EqualsASCIINoCase("AVG") || name.EqualsASCIINoCase("SUM")) return a + b;
  if (name.EqualsASCIINoCase("PRD")) return a * b;
  if (name.EqualsASCIINoCase("MIN")) return a < b ? a : b;
  if (name.EqualsASCIINoCase("MAX")) return a > b ? a : b;
  return a;
}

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
  return true;
}

bool CJS_PublicMethods::AFPercent_Format(IRF_JSContext*, const CJS_Parameters&, CJS_Value&,
                                         vx_wstring&) {
  return true;
}

bool CJS_PublicMethods::AFNumber_Keystroke(IRF_JSContext* cc, const CJS_Parameters& params,
                                           CJS_Value&, vx_wstring& error) {
  if (params.GetSize() < 2) return false;
  // The second argument is the separator style (the first the decimals).
  int style = params[1];
  wchar_t separator = (style == 2 || style == 3) ? L',' : L'.';
  CJS_EventHandler* event = EventOf(cc);
  if (!event || !event->Value()) return false;
  vx_wstring& value = *event->Value();
  if (event->WillCommit()) {
    vx_wstring text = StrLTrim(value);
    if (text.IsEmpty()) return true;
    text.Replace(L',', L'.');
    if (!IsNumber(StrTrim(text))) {
      event->Rc() = false;
      error = JSGetStringFromID(ContextOf(cc), 25615);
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
  int to = selEnd < from ? from : (selEnd > length ? length : selEnd);
  std::wstring selected = selStart < 0 ? std::wstring() : before.substr(from, to - from);
  bool hasSign =
      before.find(L'-') != std::wstring::npos && selected.find(L'-') == std::wstring::npos;
  if (hasSign && selStart == 0) {
    event->Rc() = false;
    return true;
  }
  bool hasSeparator = before.find(separator) != std::wstring::npos;
  for (size_t i = 0; i < change.size(); i++) {
    wchar_t c = change[i];
    if (c == separator) {
      if (hasSeparator) {
        event->Rc() = false;
        return true;
      }
      hasSeparator = true;
    } else if (c == L'-') {
      if (hasSign || i != 0 || selStart != 0) {
        event->Rc() = false;
        return true;
      }
      hasSign = true;
    } else if (!IsDigit(c)) {
      event->Rc() = false;
      return true;
    }
  }
  value = vx_wstring((before.substr(0, from) + change + before.substr(to)).c_str());
  return true;
}

bool CJS_PublicMethods::AFPercent_Keystroke(IRF_JSContext* cc, const CJS_Parameters& params,
                                            CJS_Value& result, vx_wstring& error) {
  return AFNumber_Keystroke(cc, params, result, error);
}

// ------------------------------------------------------------ masks

namespace {
std::string Utf8(const vx_wstring& text) {
  vx_string bytes = text.UTF8Encode();
  return std::string(bytes.c_str(), bytes.GetLength());
}
vx_wstring FromUtf8(const std::string& bytes) {
  return vx_wstring::FromUTF8(bytes.c_str(), static_cast<int>(bytes.size()));
}
}  // namespace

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

bool CJS_PublicMethods::AFSpecial_KeystrokeEx(IRF_JSContext* cc, const CJS_Parameters& params,
                                              CJS_Value&, vx_wstring& error) {
  CJS_Context* context = ContextOf(cc);
  if (params.GetSize() < 1) {
    error = JSGetStringFromID(context, kWrongCount);
    return false;
  }
  CJS_EventHandler* event = EventOf(cc);
  if (!event || !event->Value()) return false;
  std::wstring mask = Wide(params[0]);
  if (mask.empty()) return true;
  std::wstring value = Wide(*event->Value());
  if (event->WillCommit()) {
    if (value.empty()) return true;
    size_t i = 0;
    while (i < value.size() && i < mask.size() && maskSatisfied(value[i], mask[i])) i++;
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
    if (at >= mask.size()) {
      error = JSGetStringFromID(context, 25617);
      CJS_EmbedObj::Alert(context, error.c_str());
      event->Rc() = false;
      return true;
    }
    if (!isReservedMaskChar(mask[at])) change[i] = mask[at];
    if (!maskSatisfied(change[i], mask[at])) {
      event->Rc() = false;
      return true;
    }
  }
  event->Change() = vx_wstring(change.c_str());
  return true;
}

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
      mask = digits.size() + event->Change().GetLength() < 8 ? L"9999999" : L"9999999999";
      break;
    }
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
  bool greaterOn = static_cast<int>(params[0]) != 0;
  bool lessOn = static_cast<int>(params[2]) != 0;
  double greater = params[1], less = params[3];
  vx_wstring message;
  if (greaterOn && lessOn) {
    if (value < greater || value > less) message = Message(context, 25619, params[1], params[3]);
  } else if (greaterOn) {
    if (value < greater) message = Message(context, 25620, params[1]);
  } else if (lessOn) {
    if (value > less) message = Message(context, 25621, params[3]);
  }
  if (!message.IsEmpty()) {
    CJS_EmbedObj::Alert(context, message.c_str());
    event->Rc() = false;
  }
  return true;
}

bool CJS_PublicMethods::AFSimple(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                                 vx_wstring& error) {
  if (params.GetSize() != 3) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  result = AF_Simple(params[0], static_cast<double>(params[1]), static_cast<double>(params[2]));
  return true;
}

bool CJS_PublicMethods::AFMakeNumber(IRF_JSContext* cc, const CJS_Parameters& params,
                                     CJS_Value& result, vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  result = ParseStringToNumber(params[0]);
  return true;
}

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
  if (selStart >= 0) merged = value.substr(0, selStart > length ? length : selStart);
  merged += Wide(event->Change());
  if (selEnd >= 0 && selEnd < length) merged += value.substr(selEnd);
  result = merged.c_str();
  return true;
}

bool CJS_PublicMethods::AFExtractNums(IRF_JSContext* cc, const CJS_Parameters& params,
                                      CJS_Value& result, vx_wstring& error) {
  if (params.GetSize() != 1) {
    error = JSGetStringFromID(ContextOf(cc), kWrongCount);
    return false;
  }
  std::wstring text = Wide(params[0]);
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
    result.Attach(v8::Null(isolate), VT_null);
    return true;
  }
  result = runs;
  return true;
}

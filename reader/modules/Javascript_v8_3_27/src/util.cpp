/*
 * Formats and parses text for scripts: printf and printd write through the C library, printx lays
 * a source through a mask, scand reads a date back and byteToChar makes one character. The
 * script-facing methods take their arguments from CJS_Parameters; printd and printx then hand
 * plain strings and numbers to overloads that do the work. A method returns false to refuse the
 * call, sometimes with a text in error, and otherwise leaves its answer in result. Nothing is
 * remembered between calls. Script formats are cut up or rewritten before swprintf or wcsftime
 * sees them, because each call there passes a fixed set of arguments.
 */
#include "Javascript_v8_3_27/src/util.h"

#include <math.h>
#include <time.h>
#include <wchar.h>

#include <vector>

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_Limits.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "Javascript_v8_3_27/src/PublicMethods.h"
#include "Javascript_v8_3_27/src/rf_v8.h"

BEGIN_JS_STATIC_CONST(CJS_Util)
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_Util)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_Util)
JS_STATIC_METHOD_ENTRY(printd, 3)
JS_STATIC_METHOD_ENTRY(printf, 20)
JS_STATIC_METHOD_ENTRY(printx, 2)
JS_STATIC_METHOD_ENTRY(scand, 2)
JS_STATIC_METHOD_ENTRY(byteToChar, 1)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Util, util, util)

namespace {

// Widest field or precision a script may ask printf for: more is no form
// text, and the formatter would allocate it.
const int kMaxPrintfWidth = 4096;

// One picture word of a date format and the wcsftime conversion that takes its place.
struct DateWord {
  const wchar_t* text;
  const wchar_t* conversion;
};
// The order matters: printd applies the words one after another, so a longer word must stand
// before its own prefix. With "mm" ahead of "mmmm", a full month name would come out as "%m%m".
// Single m, d, H, M and s are missing because printd writes those numbers itself; %P and %l are C
// library extensions outside the C standard.
const DateWord kDateWords[] = {
    {L"mmmm", L"%B"}, {L"mmm", L"%b"},  {L"mm", L"%m"}, {L"dddd", L"%A"}, {L"ddd", L"%a"},
    {L"dd", L"%d"},   {L"yyyy", L"%Y"}, {L"yy", L"%y"}, {L"HH", L"%H"},   {L"hh", L"%I"},
    {L"MM", L"%M"},   {L"ss", L"%S"},   {L"TT", L"%p"}, {L"tt", L"%P"},   {L"h", L"%l"},
};

// Left to right, without overlaps; one pass, however many matches.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
  // The result is built aside, so replacement text is not searched again for the same word. An
  // empty search word would never advance; the table holds none.
  std::wstring out;
  size_t at = 0, found;
  while ((found = text.find(from, at)) != std::wstring::npos) {
    out.append(text, at, found - at);
    out += to;
    at = found + from.size();
  }
  if (at == 0) return;
  out.append(text, at, std::wstring::npos);
  text.swap(out);
}

// UTF-8 to code points; a broken sequence gives U+FFFD and moves one byte.
std::u32string DecodeUtf8(const std::string& bytes) {
  std::u32string out;
  size_t i = 0, n = bytes.size();
  while (i < n) {
    unsigned char c = bytes[i];
    // The lead byte's high bits give the number of continuation bytes: 0xxxxxxx none, 110xxxxx
    // one, 1110xxxx two, 11110xxx three. A stray continuation byte or 0xF8 and above gives -1 and
    // counts as broken.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
    bool ok = extra >= 0;
    if (ok && extra > 0) {
      for (int k = 1; ok && k <= extra; k++) {
        if (i + k >= n || (static_cast<unsigned char>(bytes[i + k]) & 0xc0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3f);
      }
      // The smallest code point each length may carry; this refuses overlong forms, surrogates and
      // values past U+10FFFF. C0 80 decodes to 0, below 0x80, so it yields one U+FFFD, and the 80
      // left over yields another.
      static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
      if (ok && (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) ok = false;
    }
    if (!ok) {
      out.push_back(0xfffd);
      i++;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// Inverse of DecodeUtf8 for one code point: U+20AC is appended as E2 82 AC. There is no check for
// surrogates or values past U+10FFFF, as DecodeUtf8 does not produce them.
void EncodeUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// ASCII only and independent of the locale, so an accented letter does not fit an 'A' or 'X' in a
// printx mask.
bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads the decimal run at `at`; false when it exceeds the printf limit.
bool ReadWidth(const std::wstring& piece, size_t& at) {
  long value = 0;
  while (at < piece.size() && piece[at] >= L'0' && piece[at] <= L'9') {
    value = value * 10 + (piece[at] - L'0');
    // Checking after each digit keeps value small enough that the next multiplication cannot
    // overflow. No digits at all is accepted and leaves the position where it was.
    if (value > kMaxPrintfWidth) return false;
    at++;
  }
  return true;
}

// Formats one piece with one argument through swprintf, in a buffer large
// enough for its width, precision and text.
template <class T>
std::wstring FormatPiece(const std::wstring& piece, T argument, size_t extra) {
  // Room for the literal text, a width and a precision at their limit, and the argument's own text
  // (extra). The largest double under "%f" has 309 digits before the point, which fits as well.
  std::vector<wchar_t> buffer(piece.size() + 2 * kMaxPrintfWidth + extra + 400);
  int n = swprintf(buffer.data(), buffer.size(), piece.c_str(), argument);
  // A negative count means the formatter failed; the piece then appears in the output unformatted.
  if (n < 0) return piece;
  return std::wstring(buffer.data(), n);
}

// The cast has no run-time check, so it holds only while the context passed in really is a
// CJS_Context. Null stays null, which scand tests for.
CJS_Context* ContextOf(IRF_JSContext* cc) { return static_cast<CJS_Context*>(cc); }

}  // namespace

// Tells which argument type the first conversion needs: 0 int, 1 double, 2 wide string, -1 none
// that is supported. It also changes the piece: "%s" becomes "%S", since the argument is wchar_t
// text, so the caller must format the same string it passed in. Length modifiers, '*' and 'n' give
// -1, which keeps swprintf from looking for arguments other than the one it receives.
int util::ParstDataType(std::wstring* piece) {
  size_t at = piece->find(L'%');
  if (at == std::wstring::npos) return -1;
  for (at++; at < piece->size(); at++) {
    wchar_t c = (*piece)[at];
    if (wcschr(L" #+-.0123456789", c)) continue;
    if (wcschr(L"diouxXcC", c)) return 0;
    if (wcschr(L"eEfgG", c)) return 1;
    if (c == L's' || c == L'S') {
      (*piece)[at] = L'S';
      return 2;
    }
    return -1;
  }
  return -1;
}

bool util::printf(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                  vx_wstring& error) {
  int count = params.GetSize();
  if (count < 1) return false;
  vx_wstring format = params[0];
  if (!JS_FormatFits(format, "util.printf")) return false;
  std::wstring text(format.c_str(), format.GetLength());
  // Cut before every '%': piece k takes argument k.
  std::vector<std::wstring> pieces;
  size_t start = 0;
  // "Page %d of %d" becomes "Page ", "%d of " and "%d". A format that starts with '%' gets an
  // empty piece 0, so that the first conversion is still piece 1 and takes params[1].
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == L'%' && (i > 0 || !pieces.empty())) {
      pieces.push_back(text.substr(start, i - start));
      start = i;
    } else if (text[i] == L'%' && i == 0) {
      pieces.push_back(std::wstring());
      start = 0;
    }
  }
  pieces.push_back(text.substr(start));
  std::wstring out = pieces[0];
  for (size_t k = 1; k < pieces.size(); k++) {
    std::wstring piece = pieces[k];
    // Conversions without an argument are copied as they stand.
    if (static_cast<int>(k) >= count) {
      out += piece;
      continue;
    }
    // The width and the precision bound the formatter's buffer.
    size_t at = 1;
    while (at < piece.size() && wcschr(L" #+-", piece[at]) && piece[at]) at++;
    // Here the position is past '%' and the flags. For "%-12.3f" it goes from 2 to 4 over the
    // width, steps over the dot and ends at 6, on the 'f'.
    if (!ReadWidth(piece, at)) {
      error = L"printf: width over 4096";
      return false;
    }
    if (at < piece.size() && piece[at] == L'.') {
      at++;
      if (!ReadWidth(piece, at)) {
        error = L"printf: precision over 4096";
        return false;
      }
    }
    int kind = ParstDataType(&piece);
    // Flags after the width ("%5-d") are no conversion the formatter takes.
    bool plain = at < piece.size() && (kind != -1) && !wcschr(L" #+-.0123456789", piece[at]);
    // Everything not plain goes to the default case and is copied as text, without reaching
    // swprintf.
    if (!plain) kind = -1;
    const CJS_Value& argument = params[static_cast<int>(k)];
    switch (kind) {
      case 0:
        out += FormatPiece(piece, static_cast<int>(argument), 0);
        break;
      case 1:
        out += FormatPiece(piece, static_cast<double>(argument), 0);
        break;
      case 2: {
        vx_wstring value = argument;
        out += FormatPiece(piece, value.c_str(), static_cast<size_t>(value.GetLength()));
        break;
      }
      default:
        out += piece;
    }
  }
  result = out.c_str();
  return true;
}

// Expands a picture for a time that is already local wall-clock time. First the words become
// conversions, then single letters become numbers, then wcsftime fills in the rest: on 5 March
// "m/dd" goes to "m/%d", "3/%d" and "3/05".
bool util::printd(const std::wstring& format, double time, bool xfa, std::wstring& result) {
  if (xfa) return false;
  // A time outside the engine's range has NaN parts, and converting NaN to int below would be
  // undefined.
  if (JS_PortIsNan(JS_GetYearFromTime(time))) return false;
  std::wstring picture = format;
  for (const DateWord& word : kDateWords) ReplaceAll(picture, word.text, word.conversion);
  int month = JS_GetMonthFromTime(time) + 1, day = JS_GetDayFromTime(time);
  int hours = JS_GetHourFromTime(time), minutes = JS_GetMinFromTime(time),
      seconds = JS_GetSecFromTime(time);
  std::wstring expanded;
  for (size_t i = 0; i < picture.size(); i++) {
    wchar_t c = picture[i];
    // A letter right after '%' belongs to a conversion, such as the 'm' in the "%m" made from
    // "mm", and must stay.
    bool escaped = i > 0 && picture[i - 1] == L'%';
    int value = -1;
    if (!escaped) {
      if (c == L'm') value = month;
      if (c == L'd') value = day;
      if (c == L'H') value = hours;
      if (c == L'M') value = minutes;
      if (c == L's') value = seconds;
    }
    if (value >= 0)
      expanded += std::to_wstring(value);
    else
      expanded += c;
  }
  struct tm parts = {};
  parts.tm_sec = seconds;
  parts.tm_min = minutes;
  parts.tm_hour = hours;
  parts.tm_mday = day;
  parts.tm_mon = month - 1;
  parts.tm_year = JS_GetYearFromTime(time) - 1900;
  // Day 0, 1 January 1970, was a Thursday, hence the 4. fmod keeps the sign for earlier dates: day
  // -5 gives -1, which becomes 6, a Saturday.
  double weekday = fmod(floor(time / 86400000.0) + 4, 7);
  parts.tm_wday = static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
  parts.tm_yday = 0;
  parts.tm_isdst = 0;
  // wcsftime returns 0 for an empty format too, which the loop below could not tell from a buffer
  // that is too small.
  if (expanded.empty()) {
    result.clear();
    return true;
  }
  // The whole expansion, however long: wcsftime says 0 when it does not
  // fit, so the buffer grows until it does (or the text is no text).
  size_t size = 64;
  // Bounds the doubling, since a conversion that writes nothing would return 0 at every size.
  // Three characters allow tries at 64, 128 and 256.
  const size_t limit = 64 * (expanded.size() + 1);
  while (size <= limit) {
    std::vector<wchar_t> buffer(size, 0);
    size_t n = wcsftime(buffer.data(), size, expanded.c_str(), &parts);
    if (n > 0) {
      result.assign(buffer.data(), n);
      return true;
    }
    size *= 2;
  }
  // Nothing fitted: conversions that write nothing ("%p" in some locales).
  result.clear();
  return true;
}

bool util::printd(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                  vx_wstring& error) {
  if (params.GetSize() < 2) return false;
  CJS_Context* context = ContextOf(cc);
  CJS_Date date(GetJSObject()->GetIsolate());
  if (!params[1].ConvertToDate(date)) {
    error = JSGetStringFromID(context, 25632);
    return false;
  }
  if (!date.IsValidDate()) {
    error = JSGetStringFromID(context, 25633);
    return false;
  }
  double local = JS_LocalTime(static_cast<double>(date));
  // Shifting a valid instant by the zone offset can carry it out of the engine's range, so the
  // local time is checked again before its parts become ints.
  if (JS_PortIsNan(JS_GetYearFromTime(local))) {
    error = JSGetStringFromID(context, 25633);
    return false;
  }
  int year = JS_GetYearFromTime(local), month = JS_GetMonthFromTime(local) + 1,
      day = JS_GetDayFromTime(local), hours = JS_GetHourFromTime(local),
      minutes = JS_GetMinFromTime(local), seconds = JS_GetSecFromTime(local);
  JSVALUETYPE type = params[0].GetType();
  if (type == VT_number) {
    static const wchar_t* const kForms[] = {L"D:%04d%02d%02d%02d%02d%02d",
                                            L"%04d.%02d.%02d %02d:%02d:%02d",
                                            L"%04d/%02d/%02d %02d:%02d:%02d"};
    int form = params[0];
    // The number indexes kForms, so it must be 0 to 2. Form 0 writes 14:07:09 on 5 March 2024 as
    // D:20240305140709.
    if (form < 0 || form > 2) return false;
    wchar_t buffer[96];
    swprintf(buffer, 96, kForms[form], year, month, day, hours, minutes, seconds);
    result = buffer;
    return true;
  }
  if (type != VT_string) return false;
  bool xfa = params.GetSize() > 2 && static_cast<bool>(params[2]);
  if (xfa) return false;
  vx_wstring format = params[0];
  if (!JS_FormatFits(format, "util.printd")) return false;
  std::wstring out;
  if (!printd(std::wstring(format.c_str(), format.GetLength()), local, false, out)) return false;
  result = out.c_str();
  return true;
}

// Walks the mask and draws characters from the source as it needs them: "(999) 999-9999" with
// "5551234567" gives "(555) 123-4567". Both are decoded first, so a position means a whole code
// point.
void util::printx(const std::string& format, const std::string& source, std::string& dest) {
  dest.clear();
  if (format.empty() || source.empty()) return;
  std::u32string mask = DecodeUtf8(format);
  std::u32string from = DecodeUtf8(source);
  size_t at = 0;
  // '<' and '>' change the case of the rest of the source: applied as each
  // character is taken, so a mask full of them costs no pass over the
  // source each.
  char32_t folding = 0;
  // Must be called only while source is left; each use tests the position first.
  auto take = [&]() {
    char32_t c = from[at++];
    if (folding == '<' && c >= 'A' && c <= 'Z') c += 32;
    if (folding == '>' && c >= 'a' && c <= 'z') c -= 32;
    return c;
  };
  for (char32_t m : mask) {
    switch (m) {
      case '9':
      case 'A':
      case 'X': {
        // Characters that do not fit are dropped until one does, so "55-51" under "999" gives
        // "555".
        while (at < from.size()) {
          char32_t c = take();
          bool fits = m == '9'   ? IsAsciiDigit(c)
                      : m == 'A' ? IsAsciiLetter(c)
                                 : IsAsciiDigit(c) || IsAsciiLetter(c);
          if (fits) {
            EncodeUtf8(c, dest);
            break;
          }
        }
        break;
      }
      case '?':
        if (at < from.size()) EncodeUtf8(take(), dest);
        break;
      case '*':
        // The rest of the source, which is then used up.
        while (at < from.size()) EncodeUtf8(take(), dest);
        break;
      case '<':
      case '>':
        folding = m;
        break;
      case '=':
      case '\\':
        break;
      default:
        EncodeUtf8(m, dest);
    }
    // Output ends with the source: literals later in the mask are not written, so "999)" with
    // "555" gives "555".
    if (at >= from.size()) break;
  }
}

bool util::printx(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result, vx_wstring&) {
  if (params.GetSize() < 2) return false;
  vx_wstring mask = params[0];
  if (!JS_FormatFits(mask, "util.printx")) return false;
  vx_wstring source = params[1];
  vx_string maskBytes = mask.UTF8Encode(), sourceBytes = source.UTF8Encode();
  std::string out;
  printx(std::string(maskBytes.c_str(), maskBytes.GetLength()),
         std::string(sourceBytes.c_str(), sourceBytes.GetLength()), out);
  result = vx_wstring::FromUTF8(out.c_str(), static_cast<int>(out.size())).c_str();
  return true;
}

bool util::scand(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring&) {
  if (params.GetSize() < 2) return false;
  vx_wstring date = params[1];
  double time;
  if (date.IsEmpty()) {
    time = JS_GetDateTime();
  } else {
    CJS_Context* context = ContextOf(cc);
    vx_wstring format = params[0];
    if (!JS_FormatFits(format, "util.scand")) return false;
    bool wrongFormat = false;
    time = CJS_PublicMethods::MakeRegularDate(context ? context->GetJSRuntime() : nullptr, date,
                                              format, &wrongFormat);
  }
  // An unreadable date is an answer, null, and not a failed call.
  if (JS_PortIsNan(time)) {
    result.SetNull();
    return true;
  }
  // Wall-clock parts back to the instant they name.
  double utc = time - (JS_LocalTime(time) - time);
  // The first offset was read at the wall-clock value as if it were an instant, which can fall on
  // the wrong side of a clock change. If clocks go from +1 to +2 at 01:00 UTC, wall time 01:30
  // first gives 23:30, which reads back as 00:30; the offset found there, +1, then gives the right
  // 00:30 UTC.
  if (JS_LocalTime(utc) != time) utc = time - (JS_LocalTime(utc) - utc);
  CJS_Date value(GetJSObject()->GetIsolate(), utc);
  result = value;
  return true;
}

bool util::byteToChar(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result,
                      vx_wstring&) {
  if (params.GetSize() < 1) return false;
  // Only the low eight bits count: 321 gives 65, "A", and -1 gives 255.
  int code = static_cast<int>(params[0]) & 0xff;
  // The byte as Latin-1, as String.fromCharCode reads it; 0 is no text.
  wchar_t text[2] = {static_cast<wchar_t>(code), 0};
  result = code ? text : L"";
  return true;
}

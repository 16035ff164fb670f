// Value types from format scripts, date and time patterns, handwriting
// values and review values.
#include "framework/form/rf_fieldvalue.h"

#include <stdlib.h>

#include "framework/base/qv_utility.h"
#include "framework/base/rf_convert.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"

namespace {

// The position in the table is the number a script passes to AFDate_Format. There are 14 entries,
// and the bounds in RF_GetDateFormat and RF_ParseFormatScript repeat that count, so all three
// change together.
const wchar_t* const kDateFormats[] = {
    L"m/d",         L"m/d/yy",       L"mm/dd/yy",       L"mm/yy",        L"d-mmm",
    L"d-mmm-yy",    L"dd-mmm-yy",    L"yy-mm-dd",       L"mmm-yy",       L"mmmm-yy",
    L"mmm d, yyyy", L"mmmm d, yyyy", L"m/d/yy h:MM tt", L"m/d/yy HH:MM",
};
// Indexed by the argument of AFTime_Format. Its size, 4, is repeated in RF_GetTimeFormat and
// RF_ParseFormatScript.
const wchar_t* const kTimeFormats[] = {L"HH:MM", L"h:MM tt", L"HH:MM:ss", L"h:MM:ss tt"};

bool StartsWith(const vx_wstring& text, const wchar_t* prefix) {
  int n = static_cast<int>(wcslen(prefix));
  return text.GetLength() >= n && wcsncmp(text.c_str(), prefix, static_cast<size_t>(n)) == 0;
}

// The text between the first "(" and the first ")" after it (to the end
// without one), double quotes removed.
vx_wstring Arguments(const vx_wstring& script) {
  // For AFDate_FormatEx("dd-mmm-yy") this gives dd-mmm-yy. A script without "(" gives an empty
  // text, which LeadingInt then reads as 0.
  const wchar_t* text = script.c_str();
  const wchar_t* open = wcschr(text, L'(');
  if (!open) return vx_wstring();
  const wchar_t* close = wcschr(open + 1, L')');
  const wchar_t* end = close ? close : text + script.GetLength();
  std::wstring out;
  for (const wchar_t* p = open + 1; p < end; ++p) {
    if (*p != L'"') out.push_back(*p);
  }
  return vx_wstring(out.c_str(), static_cast<int>(out.size()));
}

// The leading decimal integer, as atoi reads it; 0 without one.
int LeadingInt(const vx_wstring& text) { return atoi(vx_wstring(text).UTF8Encode().c_str()); }

// Hours, minutes, seconds or a half-day marker make a date a date-time.
bool HasTimePart(const vx_wstring& pattern) {
  // Letter case carries the meaning: "MM" is minutes while "mm" is the month. So "m/d/yy HH:MM"
  // has a time part and "mm/dd/yy" has none.
  const wchar_t* p = pattern.c_str();
  return wcschr(p, L'h') || wcsstr(p, L"HH") || wcsstr(p, L"MM") || wcsstr(p, L"ss") ||
         wcsstr(p, L"tt");
}

int IndexOf(const vx_wstring& script, int count) {
  // AFDate_Format(3) gives 3, which is "mm/yy"; AFDate_Format(20) is past the table and gives 0,
  // which is "m/d".
  int index = LeadingInt(Arguments(script));
  return index < 0 || index >= count ? 0 : index;
}

}  // namespace

const wchar_t* RF_GetDateFormat(int index) {
  return kDateFormats[index < 0 || index > 13 ? 0 : index];
}

const wchar_t* RF_GetTimeFormat(int index) {
  return kTimeFormats[index < 0 || index > 3 ? 0 : index];
}

// Reads the first argument even when it is quoted. The result is -1 when there is no "(" or no
// digits follow, so a caller cannot tell that from a written -1.
int RF_GetFirstNumberArg(const vx_wstring& script) {
  const wchar_t* open = wcschr(script.c_str(), L'(');
  if (!open) return -1;
  const wchar_t* p = open + 1;
  while (*p == L' ' || *p == L'\t' || *p == L'\r' || *p == L'\n' || *p == L'"') ++p;
  wchar_t* end = nullptr;
  long value = wcstol(p, &end, 10);
  if (end == p) return -1;
  // A long can be wider than an int; values beyond the int range are held at its ends instead of
  // being cut to their low bits.
  if (value > 0x7fffffffL) return 0x7fffffff;
  if (value < -0x7fffffffL) return -0x7fffffff;
  return static_cast<int>(value);
}

// The kind of value is told from the name the script begins with. An unknown script returns the
// info as constructed, with neither a precision nor a format set here.
RF_FormatInfo RF_ParseFormatScript(const vx_wstring& script) {
  RF_FormatInfo info;
  if (StartsWith(script, L"AFNumber_Format")) {
    info.precision = RF_GetFirstNumberArg(script);
    info.hasPrecision = true;
    // No readable number arrives as -1 and counts as an integer, like 0. AFNumber_Format(2, 0) has
    // precision 2 and is a float.
    info.type = info.precision <= 0 ? "integer" : "float";
  } else if (StartsWith(script, L"AFPercent_Format")) {
    info.precision = RF_GetFirstNumberArg(script);
    info.hasPrecision = true;
    info.type = "percent";
  } else if (StartsWith(script, L"AFDate_FormatEx")) {
    // The "Ex" names must be tested before the shorter AFDate_Format and AFTime_Format, which are
    // prefixes of them. In the other order a custom pattern would be taken for a table index.
    info.format = Arguments(script);
    info.hasFormat = true;
    info.type = HasTimePart(info.format) ? "datetime" : "date";
  } else if (StartsWith(script, L"AFTime_FormatEx")) {
    info.format = Arguments(script);
    info.hasFormat = true;
    info.type = "time";
  } else if (StartsWith(script, L"AFDate_Format")) {
    info.format = kDateFormats[IndexOf(script, 14)];
    info.hasFormat = true;
    info.type = HasTimePart(info.format) ? "datetime" : "date";
  } else if (StartsWith(script, L"AFTime_Format")) {
    // An index out of range is pattern 0 here as everywhere else.
    info.format = kTimeFormats[IndexOf(script, 4)];
    info.hasFormat = true;
    info.type = "time";
  }
  return info;
}

vx_wstring RF_GetPDFDTFormat(const vx_wstring& script) {
  RF_FormatInfo info = RF_ParseFormatScript(script);
  return info.hasFormat ? info.format : vx_wstring();
}

QString RF_DTFormatPDF2QT(const QString& pattern) {
  // Runs of one letter are the pattern's tokens: month and minute letters
  // trade case, so that pickers and stamps read months as months.
  QString out;
  int i = 0;
  while (i < pattern.size()) {
    QChar c = pattern[i];
    // The whole run is taken at once and each letter is translated once, so a month already turned
    // into "M" is not turned back. "m/d/yy h:MM tt" becomes "M/d/yy h:mm AP".
    int run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    if (c == QLatin1Char('m'))
      out += QString(run, QLatin1Char('M'));
    else if (c == QLatin1Char('M'))
      out += QString(run, QLatin1Char('m'));
    else if (c == QLatin1Char('t') && run == 2)
      out += QStringLiteral("AP");
    else
      out += pattern.mid(i, run);
    i += run;
  }
  return out;
}

// The caller gets Base64 text in both cases: a value stored in that form is passed on as it is,
// any other bytes are encoded here. No field, no stream and no data all give an empty text.
vx_wstring RF_GetFieldValueHW(pdf_form_field* field) {
  if (!field) return vx_wstring();
  pdf_stream* stream = field->GetFieldStreamValue();
  if (!stream) return vx_wstring();
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream) || !acc.GetData() || acc.GetSize() == 0) return vx_wstring();
  if (field->GetFieldValueHWFormat() == "Base64")
    return vx_wstring::FromUTF8(reinterpret_cast<const char*>(acc.GetData()),
                                static_cast<int>(acc.GetSize()));
  std::string encoded = QV_Base64Encode(acc.GetData(), acc.GetSize());
  return vx_wstring::FromUTF8(encoded.data(), static_cast<int>(encoded.size()));
}

bool RF_GetReviewVal(pdf_dictionary* signatureValue, vx_wstring& value) {
  if (!signatureValue) return false;
  pdf_dictionary* priv = signatureValue->GetDict("Tabrix");
  // The value is left untouched when false is returned. A key that is present with an empty text
  // still returns true, so test the result and not the text.
  if (!priv || !priv->KeyExist("ReviewVal")) return false;
  value = priv->GetUnicodeText("ReviewVal");
  return true;
}

// What a field's value is: its type read from the field's format script
// (integer, float, percent, date, datetime, time...), the date and time
// patterns of the standard format functions in PDF and Qt notation,
// handwriting values as Base64 text and the value a review signature
// confirmed.
#ifndef RF_FIELDVALUE_H
#define RF_FIELDVALUE_H

#include <QString>

#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_form_field;

// The pattern of AFDate_Format's index (0 to 13) and AFTime_Format's (0 to
// 3); an index out of range selects pattern 0.
const wchar_t* RF_GetDateFormat(int index);
const wchar_t* RF_GetTimeFormat(int index);

// What a format script says of the value. Only a script that begins with a
// standard format function counts: a call after other statements is the
// script's own business.
struct RF_FormatInfo {
  // "integer", "float", "percent", "date", "datetime" or "time"; empty when
  // the script starts with no such function.
  vx_string type;
  // The date or time pattern (PDF notation); set for date and time only.
  vx_wstring format;
  bool hasFormat = false;
  // The decimals of a number or percent format; -1 when not given.
  int precision = -1;
  bool hasPrecision = false;
};
RF_FormatInfo RF_ParseFormatScript(const vx_wstring& script);

// The first argument of a script call "F(a, b, ...)" as an integer; -1 when
// there is none.
int RF_GetFirstNumberArg(const vx_wstring& script);

// The date or time pattern of a format script (empty for other scripts).
vx_wstring RF_GetPDFDTFormat(const vx_wstring& script);
// A PDF date/time pattern in Qt's notation: the month letters m, mm, mmm,
// mmmm become M, MM, MMM, MMMM; the minute letters M, MM become m, mm; the
// half-day marker tt becomes AP; everything else stays.
QString RF_DTFormatPDF2QT(const QString& pattern);

// A handwriting value as Base64 text: stored Base64 as it is, other bytes
// (a JPEG picture) encoded. Empty when the value is no stream or empty.
vx_wstring RF_GetFieldValueHW(pdf_form_field* field);

// The value a review signature confirmed: "ReviewVal" of the signature
// value's private dictionary. False (and `value` untouched) without one.
bool RF_GetReviewVal(pdf_dictionary* signatureValue, vx_wstring& value);

#endif  // RF_FIELDVALUE_H

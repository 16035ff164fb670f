/*
 * Defines the constants that form scripts can read without a document. The named objects come from
 * macro tables that pair each member with a string or a number, while the IDS_ texts and RE_
 * arrays are plain tables in this file. CJS_GlobalConsts::Init creates the texts at once;
 * CJS_GlobalArrays::Init only registers each array with its table index, and MakeGlobalArray uses
 * that index to build the script array when called. Both Init functions return 0, or -1 at the
 * first definition that fails.
 */
#include "Javascript_v8_3_27/src/Consts.h"

#include "Javascript_v8_3_27/src/JS_Value.h"

// ---- border
BEGIN_JS_STATIC_CONST(CJS_Border)
JS_STATIC_CONST_ENTRY_STRING(L"s", L"solid")
JS_STATIC_CONST_ENTRY_STRING(L"b", L"beveled")
JS_STATIC_CONST_ENTRY_STRING(L"d", L"dashed")
JS_STATIC_CONST_ENTRY_STRING(L"i", L"inset")
JS_STATIC_CONST_ENTRY_STRING(L"u", L"underline")
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_Border)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_Border)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS_CONST(CJS_Border, border)

// ---- display
BEGIN_JS_STATIC_CONST(CJS_Display)
JS_STATIC_CONST_ENTRY_NUMBER(L"visible", 0)
JS_STATIC_CONST_ENTRY_NUMBER(L"hidden", 1)
JS_STATIC_CONST_ENTRY_NUMBER(L"noPrint", 2)
JS_STATIC_CONST_ENTRY_NUMBER(L"noView", 3)
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_Display)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_Display)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS_CONST(CJS_Display, display)

// ---- font
BEGIN_JS_STATIC_CONST(CJS_Font)
JS_STATIC_CONST_ENTRY_STRING(L"Times", L"Times-Roman")
JS_STATIC_CONST_ENTRY_STRING(L"TimesB", L"Times-Bold")
JS_STATIC_CONST_ENTRY_STRING(L"TimesI", L"Times-Italic")
JS_STATIC_CONST_ENTRY_STRING(L"TimesBI", L"Times-BoldItalic")
JS_STATIC_CONST_ENTRY_STRING(L"Helv", L"Helvetica")
JS_STATIC_CONST_ENTRY_STRING(L"HelvB", L"Helvetica-Bold")
JS_STATIC_CONST_ENTRY_STRING(L"HelvI", L"Helvetica-Oblique")
JS_STATIC_CONST_ENTRY_STRING(L"HelvBI", L"Helvetica-BoldOblique")
JS_STATIC_CONST_ENTRY_STRING(L"Cour", L"Courier")
JS_STATIC_CONST_ENTRY_STRING(L"CourB", L"Courier-Bold")
JS_STATIC_CONST_ENTRY_STRING(L"CourI", L"Courier-Oblique")
JS_STATIC_CONST_ENTRY_STRING(L"CourBI", L"Courier-BoldOblique")
JS_STATIC_CONST_ENTRY_STRING(L"Symbol", L"Symbol")
JS_STATIC_CONST_ENTRY_STRING(L"ZapfD", L"ZapfDingbats")
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_Font)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_Font)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS_CONST(CJS_Font, font)

// ---- highlight
BEGIN_JS_STATIC_CONST(CJS_Highlight)
JS_STATIC_CONST_ENTRY_STRING(L"n", L"none")
JS_STATIC_CONST_ENTRY_STRING(L"i", L"invert")
JS_STATIC_CONST_ENTRY_STRING(L"p", L"push")
JS_STATIC_CONST_ENTRY_STRING(L"o", L"outline")
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_Highlight)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_Highlight)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS_CONST(CJS_Highlight, highlight)

// ---- position
BEGIN_JS_STATIC_CONST(CJS_Position)
JS_STATIC_CONST_ENTRY_NUMBER(L"textOnly", 0)
JS_STATIC_CONST_ENTRY_NUMBER(L"iconOnly", 1)
JS_STATIC_CONST_ENTRY_NUMBER(L"iconTextV", 2)
JS_STATIC_CONST_ENTRY_NUMBER(L"textIconV", 3)
JS_STATIC_CONST_ENTRY_NUMBER(L"iconTextH", 4)
JS_STATIC_CONST_ENTRY_NUMBER(L"textIconH", 5)
JS_STATIC_CONST_ENTRY_NUMBER(L"overlay", 6)
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_Position)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_Position)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS_CONST(CJS_Position, position)

// ---- scaleHow
BEGIN_JS_STATIC_CONST(CJS_ScaleHow)
JS_STATIC_CONST_ENTRY_NUMBER(L"proportional", 0)
JS_STATIC_CONST_ENTRY_NUMBER(L"anamorphic", 1)
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_ScaleHow)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_ScaleHow)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS_CONST(CJS_ScaleHow, scaleHow)

// ---- scaleWhen
BEGIN_JS_STATIC_CONST(CJS_ScaleWhen)
JS_STATIC_CONST_ENTRY_NUMBER(L"always", 0)
JS_STATIC_CONST_ENTRY_NUMBER(L"never", 1)
JS_STATIC_CONST_ENTRY_NUMBER(L"tooBig", 2)
JS_STATIC_CONST_ENTRY_NUMBER(L"tooSmall", 3)
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_ScaleWhen)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_ScaleWhen)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS_CONST(CJS_ScaleWhen, scaleWhen)

// ---- style
BEGIN_JS_STATIC_CONST(CJS_Style)
JS_STATIC_CONST_ENTRY_STRING(L"ch", L"check")
JS_STATIC_CONST_ENTRY_STRING(L"cr", L"cross")
JS_STATIC_CONST_ENTRY_STRING(L"di", L"diamond")
JS_STATIC_CONST_ENTRY_STRING(L"ci", L"circle")
JS_STATIC_CONST_ENTRY_STRING(L"st", L"star")
JS_STATIC_CONST_ENTRY_STRING(L"sq", L"square")
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_Style)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_Style)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS_CONST(CJS_Style, style)

// ---- zoomtype
BEGIN_JS_STATIC_CONST(CJS_Zoomtype)
JS_STATIC_CONST_ENTRY_STRING(L"none", L"NoVary")
JS_STATIC_CONST_ENTRY_STRING(L"fitP", L"FitPage")
JS_STATIC_CONST_ENTRY_STRING(L"fitW", L"FitWidth")
JS_STATIC_CONST_ENTRY_STRING(L"fitH", L"FitHeight")
JS_STATIC_CONST_ENTRY_STRING(L"fitV", L"FitVisibleWidth")
JS_STATIC_CONST_ENTRY_STRING(L"pref", L"Preferred")
JS_STATIC_CONST_ENTRY_STRING(L"refW", L"ReflowWidth")
END_JS_STATIC_CONST()
BEGIN_JS_STATIC_PROP(CJS_Zoomtype)
END_JS_STATIC_PROP()
BEGIN_JS_STATIC_METHOD(CJS_Zoomtype)
END_JS_STATIC_METHOD()
IMPLEMENT_JS_CLASS_CONST(CJS_Zoomtype, zoomtype)

// ---- IDS_ texts

namespace {

// One global text: the name scripts use and the value they read. Both point to literals, so
// nothing is freed.
struct text_const {
  const wchar_t* name;
  const wchar_t* text;
};

// Texts with %s are templates and are stored unfilled. IDS_MONTH_INFO is a lookup string in which
// each month name is followed at once by its number in brackets, so "Mar[3]" gives 3 for "Mar".
// Full names come first, then short ones; May stands once because both forms are the same, and
// September has two short forms, "Sept" and "Sep". Changing the bracket form would break scripts
// that search it.
const text_const kGlobalConsts[] = {
    {L"IDS_GREATER_THAN", L"Invalid value: must be greater than or equal to %s."},
    {L"IDS_GT_AND_LT",
     L"Invalid value: must be greater than or equal to %s and less than or equal to %s."},
    {L"IDS_LESS_THAN", L"Invalid value: must be less than or equal to %s."},
    {L"IDS_INVALID_MONTH", L"** Invalid **"},
    {L"IDS_INVALID_DATE", L"Invalid date/time: please ensure that the date/time exists. Field"},
    {L"IDS_INVALID_VALUE", L"The value entered does not match the format of the field"},
    {L"IDS_AM", L"am"},
    {L"IDS_PM", L"pm"},
    {L"IDS_MONTH_INFO",
     L"January[1]February[2]March[3]April[4]May[5]June[6]July[7]August[8]September[9]October[10]"
     L"November[11]December[12]Sept[9]Jan[1]Feb[2]Mar[3]Apr[4]Jun[6]Jul[7]Aug[8]Sep[9]Oct[10]"
     L"Nov[11]Dec[12]"},
    {L"IDS_STARTUP_CONSOLE_MSG", L"** ^_^ **"},
};

// The texts as stored: each backslash is one character.
const wchar_t* const kNumberEntryDot[] = {L"[+-]?\\d*\\.?\\d*"};
// An entry pattern accepts a value still being typed, even an empty one or a lone sign; a commit
// pattern wants a finished value. The three alternatives here cover "12" or "12.5", then ".5",
// then "12.". None of the patterns in these tables has ^ or $, so matching the whole value is up
// to the script that uses them.
const wchar_t* const kNumberCommitDot[] = {L"[+-]?\\d+(\\.\\d+)?", L"[+-]?\\.\\d+",
                                           L"[+-]?\\d+\\."};
// The comma is not special in a regular expression and needs no backslash, unlike the point above.
const wchar_t* const kNumberEntryComma[] = {L"[+-]?\\d*,?\\d*"};
// The class [.,] takes either separator, so both "12,5" and "12.5" match, as do ",5" and "12,".
const wchar_t* const kNumberCommitComma[] = {L"[+-]?\\d+([.,]\\d+)?", L"[+-]?[.,]\\d+",
                                             L"[+-]?\\d+[.,]"};
// Zero to five digits, so each step of typing matches, from the empty text to "12345".
const wchar_t* const kZipEntry[] = {L"\\d{0,5}"};
// Exactly five digits: "1234" is fine while typing but does not match here.
const wchar_t* const kZipCommit[] = {L"\\d{5}"};
// Both digit groups may be short and the separator may be missing, so "123", "12345-" and
// "12345-67" all match.
const wchar_t* const kZip4Entry[] = {L"\\d{0,5}(\\.|[- ])?\\d{0,4}"};
// Five digits and four, joined directly or by one point, hyphen or space: "12345-6789" and
// "123456789" both match.
const wchar_t* const kZip4Commit[] = {L"\\d{5}(\\.|[- ])?\\d{4}"};
// Partial phone numbers, one text for each way of typing: no parentheses, an area code just opened
// as in "(12", a closed one as in "(123) 45", an opening parenthesis never closed, a closing one
// never opened, and numbers starting with 011. A script has to try them all, as no single text
// covers every form.
const wchar_t* const kPhoneEntry[] = {L"\\d{0,3}(\\.|[- ])?\\d{0,3}(\\.|[- ])?\\d{0,4}",
                                      L"\\(\\d{0,3}",
                                      L"\\(\\d{0,3}\\)(\\.|[- ])?\\d{0,3}(\\.|[- ])?\\d{0,4}",
                                      L"\\(\\d{0,3}(\\.|[- ])?\\d{0,3}(\\.|[- ])?\\d{0,4}",
                                      L"\\d{0,3}\\)(\\.|[- ])?\\d{0,3}(\\.|[- ])?\\d{0,4}",
                                      L"011(\\.|[- \\d])*"};
// Finished numbers: seven digits such as "123-4567", ten digits, ten with the area code in
// parentheses, or 011 followed by any run of digits, points, hyphens and spaces. That run may be
// empty, so "011" alone matches too.
const wchar_t* const kPhoneCommit[] = {
    L"\\d{3}(\\.|[- ])?\\d{4}", L"\\d{3}(\\.|[- ])?\\d{3}(\\.|[- ])?\\d{4}",
    L"\\(\\d{3}\\)(\\.|[- ])?\\d{3}(\\.|[- ])?\\d{4}", L"011(\\.|[- \\d])*"};
// Groups of up to three, two and four digits, with each separator optional, so an unfinished value
// matches.
const wchar_t* const kSsnEntry[] = {L"\\d{0,3}(\\.|[- ])?\\d{0,2}(\\.|[- ])?\\d{0,4}"};
// All nine digits are needed, grouped three, two and four; the two separators are independent of
// each other and may be left out.
const wchar_t* const kSsnCommit[] = {L"\\d{3}(\\.|[- ])?\\d{2}(\\.|[- ])?\\d{4}"};

// The count comes from sizeof, so the table must be a real array in scope; a pointer would compile
// and give a wrong count.
#define JS_RE_ENTRY(name, table) \
  { name, table, static_cast<int>(sizeof(table) / sizeof(table[0])) }
// An array's position here is the index that Init registers and MakeGlobalArray reads back. Both
// go through Entries, so rows can be added or moved without touching other code.
const CJS_GlobalArrays::entry kGlobalArrays[] = {
    JS_RE_ENTRY(L"RE_NUMBER_ENTRY_DOT_SEP", kNumberEntryDot),
    JS_RE_ENTRY(L"RE_NUMBER_COMMIT_DOT_SEP", kNumberCommitDot),
    JS_RE_ENTRY(L"RE_NUMBER_ENTRY_COMMA_SEP", kNumberEntryComma),
    JS_RE_ENTRY(L"RE_NUMBER_COMMIT_COMMA_SEP", kNumberCommitComma),
    JS_RE_ENTRY(L"RE_ZIP_ENTRY", kZipEntry),
    JS_RE_ENTRY(L"RE_ZIP_COMMIT", kZipCommit),
    JS_RE_ENTRY(L"RE_ZIP4_ENTRY", kZip4Entry),
    JS_RE_ENTRY(L"RE_ZIP4_COMMIT", kZip4Commit),
    JS_RE_ENTRY(L"RE_PHONE_ENTRY", kPhoneEntry),
    JS_RE_ENTRY(L"RE_PHONE_COMMIT", kPhoneCommit),
    JS_RE_ENTRY(L"RE_SSN_ENTRY", kSsnEntry),
    JS_RE_ENTRY(L"RE_SSN_COMMIT", kSsnCommit),
};
#undef JS_RE_ENTRY

}  // namespace

// Stops at the first failure with -1; texts defined before it stay defined. The second parameter
// is not used.
int CJS_GlobalConsts::Init(v8::Isolate* isolate, int) {
  for (const text_const& entry : kGlobalConsts) {
    // A scope for each round releases the string handle before the next one is made.
    v8::HandleScope scope(isolate);
    if (JS_DefineGlobalConst(isolate, entry.name, JS_NewString(isolate, entry.text)) < 0) return -1;
  }
  return 0;
}

// The returned table is static and must not be freed. A null count is allowed.
const CJS_GlobalArrays::entry* CJS_GlobalArrays::Entries(int* count) {
  if (count) *count = static_cast<int>(sizeof(kGlobalArrays) / sizeof(kGlobalArrays[0]));
  return kGlobalArrays;
}

namespace {

// Callback that builds one RE_ array. Its data value is the table index set by Init.
void MakeGlobalArray(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  int index = info.Data()->Int32Value(isolate->GetCurrentContext()).FromMaybe(-1);
  int count = 0;
  const CJS_GlobalArrays::entry* entries = CJS_GlobalArrays::Entries(&count);
  // FromMaybe gives -1 when the data cannot be read as a number, and this test catches that along
  // with any index outside the table. No return value is set then, so the read gives undefined.
  if (index < 0 || index >= count) return;
  CJS_Array values(isolate);
  for (int i = 0; i < entries[index].count; i++)
    values.SetElement(i, CJS_Value(isolate, entries[index].texts[i]));
  v8::Local<v8::Array> made = values;
  info.GetReturnValue().Set(made);
}

}  // namespace

// Only names and indexes are registered here; the script arrays and their strings are made in
// MakeGlobalArray. As with the texts, a failure leaves the earlier names defined.
int CJS_GlobalArrays::Init(v8::Isolate* isolate, int) {
  int count = 0;
  const entry* entries = Entries(&count);
  for (int i = 0; i < count; i++)
    if (JS_DefineGlobalLazyConst(isolate, entries[i].name, MakeGlobalArray, i) < 0) return -1;
  return 0;
}

/*
 * Converts between engine values and native ones for the members that scripts call. A value keeps
 * a handle next to a type label: assignments build an engine value and attach it with its label,
 * and conversion operators read the handle back through the JS_ helpers. A property value adds a
 * direction, so that one member body can serve reads and writes: its << works only while getting
 * and its >> only while setting. Arrays and dates wrap a handle of their own, and the values
 * exchange that handle with them or build a new engine object from it.
 */
#include "Javascript_v8_3_27/src/JS_Value.h"

#include <math.h>

#include <utility>

#include "Javascript_v8_3_27/src/JS_Object.h"

// ------------------------------------------------------------ CJS_Value

CJS_Value::CJS_Value(v8::Isolate* isolate) : m_eType(VT_unknown), m_isolate(isolate) {}

CJS_Value::CJS_Value(v8::Isolate* isolate, v8::Local<v8::Value> value, JSVALUETYPE type)
    : m_pValue(value), m_eType(type), m_isolate(isolate) {}

// The label is missing from this initialiser list because the assignment attaches a value and its
// label without condition. The constructors below that leave it out rely on the same.
CJS_Value::CJS_Value(v8::Isolate* isolate, int value) : m_isolate(isolate) { *this = value; }
CJS_Value::CJS_Value(v8::Isolate* isolate, bool value) : m_isolate(isolate) { *this = value; }
CJS_Value::CJS_Value(v8::Isolate* isolate, float value) : m_isolate(isolate) { *this = value; }
CJS_Value::CJS_Value(v8::Isolate* isolate, double value) : m_isolate(isolate) { *this = value; }
CJS_Value::CJS_Value(v8::Isolate* isolate, const wchar_t* value) : m_isolate(isolate) {
  *this = value;
}
CJS_Value::CJS_Value(v8::Isolate* isolate, const char* value) : m_isolate(isolate) {
  *this = value;
}
CJS_Value::CJS_Value(v8::Isolate* isolate, v8::Local<v8::Object> value) : m_isolate(isolate) {
  *this = value;
}
// Here the label is set first: the assignment returns early for a null pointer or an object
// without a script object, and the value then stays empty with VT_unknown.
CJS_Value::CJS_Value(v8::Isolate* isolate, CJS_Object* value)
    : m_eType(VT_unknown), m_isolate(isolate) {
  *this = value;
}
CJS_Value::CJS_Value(v8::Isolate* isolate, CJS_Array& value) : m_isolate(isolate) { *this = value; }

// Asks the engine each time and ignores the stored label, so the two can differ: a value assigned
// from a native object is stored as VT_fxobject but reads VT_object here.
JSVALUETYPE CJS_Value::GetType() const {
  if (m_pValue.IsEmpty()) return VT_unknown;
  if (m_pValue->IsString()) return VT_string;
  if (m_pValue->IsNumber()) return VT_number;
  if (m_pValue->IsBoolean()) return VT_boolean;
  // Must come before the object test, since a date is an object too and would be reported as
  // VT_object. Arrays have no test of their own and do end up as VT_object.
  if (m_pValue->IsDate()) return VT_date;
  if (m_pValue->IsObject()) return VT_object;
  if (m_pValue->IsNull()) return VT_null;
  if (m_pValue->IsUndefined()) return VT_undefined;
  return VT_unknown;
}

// The handle is checked first because calling through an empty one is not allowed. An empty value
// is therefore neither null nor undefined.
bool CJS_Value::IsNull() const { return !m_pValue.IsEmpty() && m_pValue->IsNull(); }
bool CJS_Value::IsUndefined() const { return !m_pValue.IsEmpty() && m_pValue->IsUndefined(); }
bool CJS_Value::IsArrayObject() const { return !m_pValue.IsEmpty() && m_pValue->IsArray(); }
bool CJS_Value::IsDateObject() const { return !m_pValue.IsEmpty() && m_pValue->IsDate(); }

void CJS_Value::Attach(v8::Local<v8::Value> value, JSVALUETYPE type) {
  m_pValue = value;
  m_eType = type;
}

void CJS_Value::Attach(CJS_Value* value) {
  // Takes the type the engine reports, not the stored label, so a source stored as VT_fxobject
  // arrives as VT_object. A null pointer leaves this value as it was.
  if (value) Attach(value->ToJSValue(), value->GetType());
}

void CJS_Value::Detach() {
  m_pValue = v8::Local<v8::Value>();
  m_eType = VT_unknown;
}

void CJS_Value::SetNull() {
  // Without an isolate no engine null can be made. The handle is emptied and only the label says
  // null, so GetStoredType gives VT_null while GetType gives VT_unknown and IsNull is false.
  if (!m_isolate) {
    Detach();
    m_eType = VT_null;
    return;
  }
  Attach(v8::Null(m_isolate), VT_null);
}

CJS_Value::operator int() const { return JS_ToInt32(m_pValue); }
CJS_Value::operator bool() const { return JS_ToBoolean(m_pValue); }
CJS_Value::operator double() const { return JS_ToNumber(m_pValue); }
CJS_Value::operator float() const { return static_cast<float>(JS_ToNumber(m_pValue)); }
CJS_Value::operator CJS_Object*() const {
  // The native object is found through the private data of the script object, so the value is
  // first turned into an object.
  v8::Local<v8::Object> object = JS_ToObject(m_pValue);
  return static_cast<CJS_Object*>(JS_GetPrivate(m_isolate, object));
}
CJS_Value::operator v8::Local<v8::Object>() const { return JS_ToObject(m_pValue); }
CJS_Value::operator vx_wstring() const { return JS_ToString(m_pValue); }
CJS_Value::operator vx_string() const { return vx_string::FromUnicode(JS_ToString(m_pValue)); }
CJS_Value::operator v8::Local<v8::Array>() const {
  if (IsArrayObject()) return m_pValue.As<v8::Array>();
  return v8::Local<v8::Array>();
}

bool CJS_Value::ConvertToArray(CJS_Array& array) const {
  if (!IsArrayObject()) return false;
  // The wrapper gets the same engine array, not a copy: a later SetElement on it changes the array
  // the script holds. On false the wrapper keeps what it had.
  array.Attach(m_pValue.As<v8::Array>());
  return true;
}

bool CJS_Value::ConvertToDate(CJS_Date& date) const {
  if (!IsDateObject()) return false;
  date.Attach(m_pValue);
  return true;
}

void CJS_Value::operator=(int value) { Attach(JS_NewNumber(m_isolate, value), VT_number); }
void CJS_Value::operator=(bool value) { Attach(JS_NewBoolean(m_isolate, value), VT_boolean); }
void CJS_Value::operator=(double value) { Attach(JS_NewNumber(m_isolate, value), VT_number); }
void CJS_Value::operator=(float value) { Attach(JS_NewNumber(m_isolate, value), VT_number); }
void CJS_Value::operator=(const wchar_t* value) {
  Attach(JS_NewString(m_isolate, value), VT_string);
}
void CJS_Value::operator=(const char* value) {
  // A null pointer becomes an empty string. The widened temporary lives until the end of this
  // statement, long enough for JS_NewString to read it.
  Attach(JS_NewString(m_isolate, vx_wstring::FromLocal(value ? value : "").c_str()), VT_string);
}
void CJS_Value::operator=(v8::Local<v8::Object> value) {
  Attach(JS_NewObject(m_isolate, value), VT_fxobject);
}
void CJS_Value::operator=(CJS_Object* value) {
  // Null does not clear the value: what was there before stays, and the same holds when no script
  // object is found below.
  if (!value) return;
  // The script object that binds it: the one whose record names it.
  v8::Local<v8::Object> object = value->ToV8Object();
  if (object.IsEmpty()) object = JS_FindObjectOf(m_isolate, value);
  if (object.IsEmpty()) return;
  Attach(JS_NewObject(m_isolate, object), VT_fxobject);
}
void CJS_Value::operator=(CJS_Array& value) {
  // This conversion creates an array when the wrapper has none, so an array that was never filled
  // is answered as an empty array, not as an empty handle.
  v8::Local<v8::Array> array = value;
  Attach(JS_NewObject2(m_isolate, array), VT_object);
}
void CJS_Value::operator=(CJS_Date& value) {
  // Only the time number is passed on, so the value gets a new date object. A wrapper without a
  // date converts to 0 and thus gives the date for time 0.
  Attach(JS_NewDate(m_isolate, static_cast<double>(value)), VT_date);
}
void CJS_Value::operator=(const CJS_Value& value) {
  m_pValue = value.m_pValue;
  m_eType = value.m_eType;
  m_isolate = value.m_isolate;
}

// ------------------------------------------------------------ CJS_PropValue

CJS_PropValue::CJS_PropValue(const CJS_Value& value) : CJS_Value(value), m_bIsSetting(false) {}
CJS_PropValue::CJS_PropValue(v8::Isolate* isolate) : CJS_Value(isolate), m_bIsSetting(false) {}

// A script reaches a member that answers without testing the direction
// (assigning to a read-only property): a write ignores the answer, and a
// read leaves the target as it was.
template <typename T>
void CJS_PropValue::Answer(T&& value) {
  // Without this test, an answer given during a write would replace the argument the script
  // assigned.
  if (m_bIsSetting) return;
  // Forwarding keeps arrays and dates as non-const lvalues, which their assignments require. The
  // base is named because the assignment of the derived class hides those of CJS_Value.
  CJS_Value::operator=(std::forward<T>(value));
}

template <typename T>
void CJS_PropValue::Take(T& value) const {
  if (!m_bIsSetting) return;
  // T picks the conversion, so a type needs a matching operator in CJS_Value to be taken this way.
  // Arrays and dates have none and use the ConvertTo methods instead.
  value = CJS_Value::operator T();
}

void CJS_PropValue::operator<<(int value) { Answer(value); }
void CJS_PropValue::operator<<(bool value) { Answer(value); }
void CJS_PropValue::operator<<(double value) { Answer(value); }
void CJS_PropValue::operator<<(CJS_Object* value) { Answer(value); }
void CJS_PropValue::operator<<(v8::Local<v8::Object> value) { Answer(value); }
void CJS_PropValue::operator<<(const vx_string& value) { Answer(value.c_str()); }
void CJS_PropValue::operator<<(const wchar_t* value) { Answer(value); }
void CJS_PropValue::operator<<(const vx_wstring& value) { Answer(value.c_str()); }
void CJS_PropValue::operator<<(CJS_Array& value) { Answer(value); }
void CJS_PropValue::operator<<(CJS_Date& value) { Answer(value); }

void CJS_PropValue::operator>>(int& value) const { Take(value); }
void CJS_PropValue::operator>>(bool& value) const { Take(value); }
void CJS_PropValue::operator>>(double& value) const { Take(value); }
void CJS_PropValue::operator>>(CJS_Object*& value) const { Take(value); }
void CJS_PropValue::operator>>(v8::Local<v8::Object>& value) const { Take(value); }
void CJS_PropValue::operator>>(vx_string& value) const { Take(value); }
void CJS_PropValue::operator>>(vx_wstring& value) const { Take(value); }
void CJS_PropValue::operator>>(CJS_Array& value) const {
  // The result is dropped: when the script assigns something that is no array, the target keeps
  // its content and the member is not told.
  if (m_bIsSetting) ConvertToArray(value);
}
void CJS_PropValue::operator>>(CJS_Date& value) const {
  if (m_bIsSetting) ConvertToDate(value);
}

// ------------------------------------------------------------ CJS_Array

void CJS_Array::GetElement(unsigned index, CJS_Value& value) {
  if (m_pArray.IsEmpty()) return;
  v8::Local<v8::Value> element = JS_GetArrayElemnet(m_pArray, index);
  // The label is VT_object whatever the element is. For an element 5, GetStoredType gives
  // VT_object and GetType gives VT_number, so callers that care about the type need GetType.
  value.Attach(element, VT_object);
}

void CJS_Array::SetElement(unsigned index, CJS_Value value) {
  // The first write creates the array, whereas GetElement and GetLength leave a missing one
  // missing.
  if (m_pArray.IsEmpty()) m_pArray = JS_NewArray(m_isolate);
  JS_PutArrayElement(m_pArray, index, value.ToJSValue(), value.GetType());
}

int CJS_Array::GetLength() {
  return m_pArray.IsEmpty() ? 0 : static_cast<int>(JS_GetArrayLength(m_pArray));
}

CJS_Array::operator v8::Local<v8::Array>() {
  if (m_pArray.IsEmpty()) m_pArray = JS_NewArray(m_isolate);
  // The new array is kept, so elements set after this conversion show up in the handle already
  // given out.
  return m_pArray;
}

// ------------------------------------------------------------ CJS_Date

CJS_Date::CJS_Date(v8::Isolate* isolate, double time) : m_isolate(isolate) {
  m_pDate = JS_NewDate(isolate, time);
}

CJS_Date::CJS_Date(v8::Isolate* isolate, int year, int month, int day, int hours, int minutes,
                   int seconds)
    : m_isolate(isolate) {
  m_pDate = JS_NewDate(isolate, MakeDate(year, month, day, hours, minutes, seconds, 0));
}

double CJS_Date::MakeDate(int year, int month, int day, int hours, int minutes, int seconds,
                          int ms) {
  return JS_MakeDate(JS_MakeDay(year, month, day), JS_MakeTime(hours, minutes, seconds, ms));
}

bool CJS_Date::IsValidDate() { return !m_pDate.IsEmpty() && !JS_PortIsNan(JS_ToNumber(m_pDate)); }

bool CJS_Date::Parts(int* parts) {
  // Nothing is written to the array before both checks have passed; SetPart depends on that.
  if (!IsValidDate()) return false;
  double t = JS_LocalTime(JS_ToNumber(m_pDate));
  // A valid instant whose wall-clock time lies past the range has no parts.
  if (JS_PortIsNan(JS_GetYearFromTime(t))) return false;
  parts[0] = JS_GetYearFromTime(t);
  parts[1] = JS_GetMonthFromTime(t);
  parts[2] = JS_GetDayFromTime(t);
  parts[3] = JS_GetHourFromTime(t);
  parts[4] = JS_GetMinFromTime(t);
  parts[5] = JS_GetSecFromTime(t);
  return true;
}

int CJS_Date::GetYear() {
  int parts[6];
  // 0 also stands for "no valid date". For hours, minutes and seconds it is an ordinary result
  // too, so only IsValidDate tells the cases apart.
  return Parts(parts) ? parts[0] : 0;
}
int CJS_Date::GetMonth() {
  int parts[6];
  return Parts(parts) ? parts[1] : 0;
}
int CJS_Date::GetDay() {
  int parts[6];
  return Parts(parts) ? parts[2] : 0;
}
int CJS_Date::GetHours() {
  int parts[6];
  return Parts(parts) ? parts[3] : 0;
}
int CJS_Date::GetMinutes() {
  int parts[6];
  return Parts(parts) ? parts[4] : 0;
}
int CJS_Date::GetSeconds() {
  int parts[6];
  return Parts(parts) ? parts[5] : 0;
}

void CJS_Date::SetPart(int index, int value) {
  // The zeros matter because the result of Parts is not looked at: without a valid date they are
  // what the new date is built from, apart from the part being set.
  int parts[6] = {0, 0, 0, 0, 0, 0};
  Parts(parts);
  parts[index] = value;
  // Builds a new date object instead of changing the old one, so a script's date that was attached
  // keeps its time. Milliseconds are not among the parts and become 0.
  m_pDate = JS_NewDate(m_isolate,
                       MakeDate(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], 0));
}

void CJS_Date::SetYear(int year) { SetPart(0, year); }
void CJS_Date::SetMonth(int month) { SetPart(1, month); }
void CJS_Date::SetDay(int day) { SetPart(2, day); }
void CJS_Date::SetHours(int hours) { SetPart(3, hours); }
void CJS_Date::SetMinutes(int minutes) { SetPart(4, minutes); }
void CJS_Date::SetSeconds(int seconds) { SetPart(5, seconds); }

// 0 means no date is held; an invalid date that is held gives NaN instead, which is what
// IsValidDate looks for.
CJS_Date::operator double() const { return m_pDate.IsEmpty() ? 0 : JS_ToNumber(m_pDate); }

vx_wstring CJS_Date::ToString() const {
  return m_pDate.IsEmpty() ? vx_wstring() : JS_ToString(m_pDate);
}

// The values native members receive and answer: how engine values are
// made from native ones and read back, including undefined, null, NaN and
// values of the wrong type. They hold handles of the running job's handle
// scope and never outlive a member call.
#ifndef JS_VALUE_H
#define JS_VALUE_H

#include <v8.h>

#include "Javascript_v8_3_27/src/rf_v8.h"
#include "vx/vx_string.h"

class CJS_Object;
class CJS_Array;
class CJS_Date;

typedef VXJSVALUETYPE JSVALUETYPE;

// One engine value with a type label and the isolate that new values are made in. Copies share the
// engine value: two copies of an object value name the same script object. The conversions are
// implicit, so the type a caller stores into decides how the value is read.
class CJS_Value {
 public:
  explicit CJS_Value(v8::Isolate* isolate);
  // The label is taken as given and not compared with the value.
  CJS_Value(v8::Isolate* isolate, v8::Local<v8::Value> value, JSVALUETYPE type);
  CJS_Value(v8::Isolate* isolate, int value);
  CJS_Value(v8::Isolate* isolate, bool value);
  CJS_Value(v8::Isolate* isolate, float value);
  CJS_Value(v8::Isolate* isolate, double value);
  CJS_Value(v8::Isolate* isolate, const wchar_t* value);
  CJS_Value(v8::Isolate* isolate, const char* value);
  CJS_Value(v8::Isolate* isolate, v8::Local<v8::Object> value);
  CJS_Value(v8::Isolate* isolate, CJS_Object* value);
  CJS_Value(v8::Isolate* isolate, CJS_Array& value);
  CJS_Value(const CJS_Value& other) = default;
  ~CJS_Value() {}

  JSVALUETYPE GetType() const;
  // The label from the last attach, which may be coarser or finer than what the engine reports.
  JSVALUETYPE GetStoredType() const { return m_eType; }
  bool IsNull() const;
  bool IsUndefined() const;
  bool IsArrayObject() const;
  bool IsDateObject() const;

  void Attach(v8::Local<v8::Value> value, JSVALUETYPE type);
  void Attach(CJS_Value* value);
  // The isolate is kept, so the value can be assigned again afterwards.
  void Detach();
  void SetNull();
  v8::Local<v8::Value> ToJSValue() const { return m_pValue; }
  v8::Isolate* GetIsolate() const { return m_isolate; }

  operator int() const;
  operator bool() const;
  operator double() const;
  operator float() const;
  operator CJS_Object*() const;
  operator v8::Local<v8::Object>() const;
  operator vx_wstring() const;
  operator vx_string() const;
  // Gives an empty handle when the value is no array; nothing is converted.
  operator v8::Local<v8::Array>() const;
  bool ConvertToArray(CJS_Array& array) const;
  bool ConvertToDate(CJS_Date& date) const;

  void operator=(int value);
  void operator=(bool value);
  void operator=(double value);
  void operator=(float value);
  void operator=(const wchar_t* value);
  void operator=(const char* value);
  void operator=(v8::Local<v8::Object> value);
  void operator=(CJS_Object* value);
  void operator=(CJS_Array& value);
  void operator=(CJS_Date& value);
  void operator=(const CJS_Value& value);

 protected:
  // Empty until something is attached, which is not the same as holding undefined.
  v8::Local<v8::Value> m_pValue;
  JSVALUETYPE m_eType;
  // May be null: SetNull and AnswerNull test it before they make an engine null.
  v8::Isolate* m_isolate;
};

// What a property member gets for both reading and writing. The base is protected so that member
// code cannot assign or convert directly and bypass the direction test in << and >>.
class CJS_PropValue : protected CJS_Value {
 public:
  explicit CJS_PropValue(const CJS_Value& value);
  explicit CJS_PropValue(v8::Isolate* isolate);

  // To be called before a member handles a write: both constructors start in the getting
  // direction, in which >> leaves its target alone.
  void StartSetting() { m_bIsSetting = true; }
  void StartGetting() { m_bIsSetting = false; }
  bool IsSetting() const { return m_bIsSetting; }
  bool IsGetting() const { return !m_bIsSetting; }
  JSVALUETYPE GetType() const { return CJS_Value::GetType(); }

  void operator<<(int value);
  void operator<<(bool value);
  void operator<<(double value);
  void operator<<(CJS_Object* value);
  void operator<<(v8::Local<v8::Object> value);
  void operator<<(const vx_string& value);
  void operator<<(const wchar_t* value);
  void operator<<(const vx_wstring& value);
  void operator<<(CJS_Array& value);
  void operator<<(CJS_Date& value);
  // A getter's answer of null (the value layer's own null reads undefined).
  void AnswerNull() {
    // Without an isolate the answer stays what it was.
    if (!m_bIsSetting && m_isolate) Attach(v8::Null(m_isolate), VT_null);
  }
  // A getter's answer as it is, never copied: for the very object a script
  // compares with ===.
  void AnswerValue(v8::Local<v8::Value> value) {
    // VT_object is stored whatever the value is; GetType still reports the real type.
    if (!m_bIsSetting) Attach(value, VT_object);
  }

  void operator>>(int& value) const;
  void operator>>(bool& value) const;
  void operator>>(double& value) const;
  void operator>>(CJS_Object*& value) const;
  void operator>>(v8::Local<v8::Object>& value) const;
  void operator>>(vx_string& value) const;
  void operator>>(vx_wstring& value) const;
  void operator>>(CJS_Array& value) const;
  void operator>>(CJS_Date& value) const;

  // Gives the value in either direction: the answer after a read, the script's argument during a
  // write.
  operator v8::Local<v8::Value>() const { return m_pValue; }

 private:
  // A getter's answer, stored as the value.
  template <typename T>
  void Answer(T&& value);
  // A setter's argument, converted to what the property takes.
  template <typename T>
  void Take(T& value) const;

  bool m_bIsSetting;
};

// An engine array that is created only when it is needed, by the first SetElement or by the
// conversion to a handle. Until then its length is 0.
class CJS_Array {
 public:
  explicit CJS_Array(v8::Isolate* isolate) : m_isolate(isolate) {}
  virtual ~CJS_Array() {}

  void GetElement(unsigned index, CJS_Value& value);
  void SetElement(unsigned index, CJS_Value value);
  int GetLength();
  bool IsAttached() { return false; }
  // Shares the given array, so writes through this wrapper reach it.
  void Attach(v8::Local<v8::Array> array) { m_pArray = array; }
  operator v8::Local<v8::Array>();
  v8::Isolate* GetIsolate() const { return m_isolate; }

 private:
  v8::Local<v8::Array> m_pArray;
  v8::Isolate* m_isolate;
};

// Wraps an engine date. Unlike CJS_Array, whose writes go into the attached array, the setters
// here put a new date in place of the attached one.
class CJS_Date {
 public:
  explicit CJS_Date(v8::Isolate* isolate) : m_isolate(isolate) {}
  CJS_Date(v8::Isolate* isolate, double time);
  CJS_Date(v8::Isolate* isolate, int year, int month, int day, int hours, int minutes, int seconds);
  virtual ~CJS_Date() {}

  // Only computes a time number from the parts; the date held here is neither read nor changed.
  double MakeDate(int year, int month, int day, int hours, int minutes, int seconds, int ms);
  bool IsValidDate();
  int GetYear();
  int GetMonth();
  int GetDay();
  int GetHours();
  int GetMinutes();
  int GetSeconds();
  void SetYear(int year);
  void SetMonth(int month);
  void SetDay(int day);
  void SetHours(int hours);
  void SetMinutes(int minutes);
  void SetSeconds(int seconds);
  operator double() const;
  operator v8::Local<v8::Value>() const { return m_pDate; }
  vx_wstring ToString() const;
  // Takes any value unchecked; ConvertToDate tests for a date before it calls this.
  void Attach(v8::Local<v8::Value> date) { m_pDate = date; }

 private:
  // The parts of the local time, or false when there is no valid date.
  bool Parts(int* parts);
  // The index follows the order Parts fills: 0 year, 1 month, 2 day, 3 hours, 4 minutes, 5
  // seconds. It is not checked, so it must stay within 0 to 5.
  void SetPart(int index, int value);

  v8::Local<v8::Value> m_pDate;
  v8::Isolate* m_isolate;
};

#endif  // JS_VALUE_H

// How every script class is built: the member tables, registration, the
// instance callbacks and one static wrapper per member, all made by the
// macros below over the templates that do the work.
//
// A wrapper carries one property access or method call from the engine to
// the native member. What a script sees: a member that answers false, or
// throws, reads as undefined (or, for a write, changes nothing), with no
// exception and no log line; a member called on an object that is not an
// instance of its class (app.alert.call({}), a method kept in a plain
// object, another class's instance) calls nothing and reads undefined. The
// global proxy counts as the Document instance behind it.
//
//   class CJS_Thing : public CJS_Object {
//    public:
//     explicit CJS_Thing(v8::Local<v8::Object> object) : CJS_Object(object) {}
//     DECLARE_JS_CLASS(CJS_Thing);
//     JS_STATIC_PROP(size, Thing);
//     JS_STATIC_METHOD(grow, Thing);
//   };
//   BEGIN_JS_STATIC_CONST(CJS_Thing) END_JS_STATIC_CONST()
//   BEGIN_JS_STATIC_PROP(CJS_Thing) JS_STATIC_PROP_ENTRY(size) END_JS_STATIC_PROP()
//   BEGIN_JS_STATIC_METHOD(CJS_Thing) JS_STATIC_METHOD_ENTRY(grow, 1) END_JS_STATIC_METHOD()
//   IMPLEMENT_JS_CLASS(CJS_Thing, Thing, Thing)
#ifndef JS_DEFINE_H
#define JS_DEFINE_H

#include <v8.h>

#include "Javascript_v8_3_27/src/JS_Limits.h"
#include "Javascript_v8_3_27/src/JS_Object.h"
#include "Javascript_v8_3_27/src/JS_Value.h"
#include "Javascript_v8_3_27/src/rf_v8.h"

class IRF_JSContext;

// The running context a member gets: the innermost context of the runtime
// kept in the current engine context; null when there is none.
IRF_JSContext* JS_GetCallContext(v8::Isolate* isolate);
// The binding object behind `holder` when it is an instance of the class
// named `className` (the global proxy answers for the Document behind it);
// null otherwise. Null too, with an Error thrown to the script, when the
// object fails its CheckObject (its document is closed).
CJS_Object* JS_GetHolderObject(v8::Isolate* isolate, v8::Local<v8::Object> holder,
                               const wchar_t* className);
// A refused member: "class.member" and the member's error text go to the
// error sink, which keeps nothing.
void JS_ReportFailure(const wchar_t* className, const char* member, const vx_wstring& error);
// Makes a member's refusal visible to the calling script: once the member
// returns false, its wrapper throws a RangeError with `message` instead of
// answering undefined. For refusals a script must be able to tell apart
// (a limit reached), not for ordinary wrong arguments.
void JS_RefuseVisibly(const vx_wstring& message);
// Takes the refusal the last member asked for: true, with its message,
// when there was one; clears it either way.
bool JS_TakeRefusal(vx_wstring* message);
// Throws a refusal taken after a failed member; nothing when none was asked.
void JS_ThrowRefusal(v8::Isolate* isolate, bool failed);
// True while a member has asked for a refusal not yet taken.
bool JS_RefusalPending();

// Counts, for as long as it lives, a native member running on the script
// thread: a job stopped while one of ours runs (a dialog waiting for the
// person, a request) is not deaf to its stop, it is waiting for the member.
class JS_NativeDepth {
 public:
  JS_NativeDepth();
  ~JS_NativeDepth();
  // Members running now, nested ones counted each.
  static int Now();
};
// Registers a class from its tables; its definition id, -1 when a step fails.
int JS_RegisterClass(v8::Isolate* isolate, const wchar_t* className, VXJSOBJTYPE kind,
                     LP_CONSTRUCTOR constructor, LP_DESTRUCTOR destructor,
                     const JSConstSpec* consts, const JSPropertySpec* props,
                     const JSMethodSpec* methods);
// Rows before the all-empty row.
template <class Row>
int JS_CountRows(const Row* table) {
  int count = 0;
  while (table && table[count].pName) count++;
  return count;
}

// Runs a native member. An engine exception raised inside it (a value's
// conversion calling script that throws) is dropped like a C++ one and
// makes the call a failure. A terminated job stays terminated: the engine
// keeps its termination going past this handler while script frames remain.
// A text a member takes from a script is refused (a refusal the script
// sees) when it is longer than kJS_MaxTextLength, before anything copies
// it; the conversions of rf_v8 refuse the same way for texts a member
// makes of other values.
template <class Call>
bool JS_CallNative(v8::Isolate* isolate, Call call) {
  v8::TryCatch caught(isolate);
  // A refusal left by a member that reads no refusal (a getter) is not
  // this one's.
  JS_TakeRefusal(nullptr);
  JS_NativeDepth depth;
  JS_ConversionBudget budget;
  bool ok = false;
  try {
    ok = call();
  } catch (...) {
    ok = false;
  }
  return ok && !caught.HasCaught() && !JS_RefusalPending();
}

// True, with a refusal the script sees, when `value` (a text or a text
// object) is no longer than kJS_MaxTextLength and, an array, no longer
// than a call may convert (kJS_MaxConversion); nothing is copied.
bool JS_TextFits(v8::Isolate* isolate, v8::Local<v8::Value> value, const wchar_t* className,
                 const char* member);
// The arguments of a call, each as JS_TextFits; false at the first that
// does not fit.
bool JS_TextsFit(const v8::FunctionCallbackInfo<v8::Value>& info, const wchar_t* className,
                 const char* member);

template <class Alt, bool (Alt::*Member)(IRF_JSContext*, CJS_PropValue&, vx_wstring&)>
void JS_PropGetter(const char* name, const wchar_t* className,
                   const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  CJS_Object* object = JS_GetHolderObject(isolate, info.Holder(), className);
  Alt* native = object ? static_cast<Alt*>(object->GetEmbedObject()) : nullptr;
  if (!native) return;
  IRF_JSContext* cc = JS_GetCallContext(isolate);
  CJS_PropValue value(isolate);
  value.StartGetting();
  vx_wstring error;
  if (!JS_CallNative(isolate, [&] { return (native->*Member)(cc, value, error); })) {
    JS_ReportFailure(className, name, error);
    return;
  }
  v8::Local<v8::Value> answer = value;
  if (!answer.IsEmpty()) info.GetReturnValue().Set(answer);
}

template <class Alt, bool (Alt::*Member)(IRF_JSContext*, CJS_PropValue&, vx_wstring&)>
void JS_PropSetter(const char* name, const wchar_t* className, v8::Local<v8::Value> assigned,
                   const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  CJS_Object* object = JS_GetHolderObject(isolate, info.Holder(), className);
  Alt* native = object ? static_cast<Alt*>(object->GetEmbedObject()) : nullptr;
  if (!native) return;
  IRF_JSContext* cc = JS_GetCallContext(isolate);
  if (!JS_TextFits(isolate, assigned, className, name)) {
    JS_ThrowRefusal(isolate, true);
    return;
  }
  CJS_PropValue value(CJS_Value(isolate, assigned, VT_unknown));
  value.StartSetting();
  vx_wstring error;
  bool ok = JS_CallNative(isolate, [&] { return (native->*Member)(cc, value, error); });
  JS_ThrowRefusal(isolate, !ok);
  if (!ok) JS_ReportFailure(className, name, error);
}

template <class Alt,
          bool (Alt::*Member)(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&)>
void JS_MethodCall(const char* name, const wchar_t* className,
                   const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  CJS_Object* object = JS_GetHolderObject(isolate, info.Holder(), className);
  Alt* native = object ? static_cast<Alt*>(object->GetEmbedObject()) : nullptr;
  if (!native) return;
  IRF_JSContext* cc = JS_GetCallContext(isolate);
  if (!JS_TextsFit(info, className, name)) {
    JS_ThrowRefusal(isolate, true);
    return;
  }
  CJS_Parameters params;
  for (int i = 0; i < info.Length(); i++) params.Add(CJS_Value(isolate, info[i], VT_unknown));
  CJS_Value result(isolate);
  vx_wstring error;
  bool ok = JS_CallNative(isolate, [&] { return (native->*Member)(cc, params, result, error); });
  JS_ThrowRefusal(isolate, !ok);
  if (!ok) {
    JS_ReportFailure(className, name, error);
    return;
  }
  v8::Local<v8::Value> answer = result.ToJSValue();
  if (!answer.IsEmpty()) info.GetReturnValue().Set(answer);
}

// A global function: no holder to look up.
template <bool (*Function)(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&)>
void JS_GlobalCall(const char* name, const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  IRF_JSContext* cc = JS_GetCallContext(isolate);
  if (!JS_TextsFit(info, nullptr, name)) {
    JS_ThrowRefusal(isolate, true);
    return;
  }
  CJS_Parameters params;
  for (int i = 0; i < info.Length(); i++) params.Add(CJS_Value(isolate, info[i], VT_unknown));
  CJS_Value result(isolate);
  vx_wstring error;
  bool ok = JS_CallNative(isolate, [&] { return Function(cc, params, result, error); });
  JS_ThrowRefusal(isolate, !ok);
  if (!ok) {
    JS_ReportFailure(nullptr, name, error);
    return;
  }
  v8::Local<v8::Value> answer = result.ToJSValue();
  if (!answer.IsEmpty()) info.GetReturnValue().Set(answer);
}

// Binds a new script object: wrapper, native object, private record, then
// InitInstance.
template <class Wrapper, class Alt>
unsigned JS_ConstructInstance(IRF_JSContext* cc, v8::Local<v8::Object> object) {
  Wrapper* wrapper = new Wrapper(object);
  wrapper->SetEmbedObject(new Alt(wrapper));
  JS_SetPrivate(object, wrapper);
  wrapper->InitInstance(cc);
  return 1;
}

// Ends the instance; the binding deletes it with its record.
unsigned JS_DestructInstance(v8::Local<v8::Object> object);

// ---- inside the wrapper class

#define DECLARE_JS_CLASS(js_class_name)                                          \
  static const wchar_t* m_pClassName;                                            \
  static JSConstSpec JS_Class_Consts[];                                          \
  static JSPropertySpec JS_Class_Properties[];                                   \
  static JSMethodSpec JS_Class_Methods[];                                        \
  static int Init(v8::Isolate* isolate, int kind);                               \
  static unsigned JSConstructor(IRF_JSContext* cc, v8::Local<v8::Object> object, \
                                v8::Local<v8::Object> global);                   \
  static unsigned JSDestructor(v8::Local<v8::Object> object);                    \
  static void GetConsts(JSConstSpec*& table, int& size);                         \
  static void GetProperties(JSPropertySpec*& table, int& size);                  \
  static void GetMethods(JSMethodSpec*& table, int& size)

#define JS_STATIC_PROP(prop_name, class_alternate)                                               \
  static void get_##prop_name##_static(v8::Local<v8::String>,                                    \
                                       const v8::PropertyCallbackInfo<v8::Value>& info) {        \
    JS_PropGetter<class_alternate, &class_alternate::prop_name>(#prop_name, m_pClassName, info); \
  }                                                                                              \
  static void set_##prop_name##_static(v8::Local<v8::String>, v8::Local<v8::Value> value,        \
                                       const v8::PropertyCallbackInfo<void>& info) {             \
    JS_PropSetter<class_alternate, &class_alternate::prop_name>(#prop_name, m_pClassName, value, \
                                                                info);                           \
  }

#define JS_STATIC_METHOD(method_name, class_alternate)                                        \
  static void method_name##_static(const v8::FunctionCallbackInfo<v8::Value>& info) {         \
    JS_MethodCall<class_alternate, &class_alternate::method_name>(#method_name, m_pClassName, \
                                                                  info);                      \
  }

// A global function `fun_name` of the enclosing class, a static member
// with the method signature.
#define JS_STATIC_GLOBAL_FUN(fun_name)                                             \
  static void fun_name##_static(const v8::FunctionCallbackInfo<v8::Value>& info) { \
    JS_GlobalCall<fun_name>(#fun_name, info);                                      \
  }

// ---- the tables, at namespace scope

#define BEGIN_JS_STATIC_CONST(js_class_name) JSConstSpec js_class_name::JS_Class_Consts[] = {
#define JS_STATIC_CONST_ENTRY_NUMBER(const_name, value) {const_name, value, L"", 0},
#define JS_STATIC_CONST_ENTRY_STRING(const_name, value) {const_name, 0, value, 1},
#define END_JS_STATIC_CONST() \
  { nullptr, 0, nullptr, 0 }  \
  }                           \
  ;

#define BEGIN_JS_STATIC_PROP(js_class_name) JSPropertySpec js_class_name::JS_Class_Properties[] = {
#define JS_STATIC_PROP_ENTRY(prop_name) \
  {L"" #prop_name, get_##prop_name##_static, set_##prop_name##_static},
#define END_JS_STATIC_PROP()    \
  { nullptr, nullptr, nullptr } \
  }                             \
  ;

#define BEGIN_JS_STATIC_METHOD(js_class_name) JSMethodSpec js_class_name::JS_Class_Methods[] = {
#define JS_STATIC_METHOD_ENTRY(method_name, count) {L"" #method_name, method_name##_static, count},
#define END_JS_STATIC_METHOD() \
  { nullptr, nullptr, 0 }      \
  }                            \
  ;

#define JS_IMPLEMENT_TABLE_GETTERS(js_class_name)                        \
  void js_class_name::GetConsts(JSConstSpec*& table, int& size) {        \
    table = JS_Class_Consts;                                             \
    size = JS_CountRows(JS_Class_Consts);                                \
  }                                                                      \
  void js_class_name::GetProperties(JSPropertySpec*& table, int& size) { \
    table = JS_Class_Properties;                                         \
    size = JS_CountRows(JS_Class_Properties);                            \
  }                                                                      \
  void js_class_name::GetMethods(JSMethodSpec*& table, int& size) {      \
    table = JS_Class_Methods;                                            \
    size = JS_CountRows(JS_Class_Methods);                               \
  }

// The wrapper class, its script name and its native class, without Init
// (for a class that registers more than its tables).
#define IMPLEMENT_JS_CLASS_BASE(js_class_name, class_name, class_alternate)              \
  const wchar_t* js_class_name::m_pClassName = L"" #class_name;                          \
  unsigned js_class_name::JSConstructor(IRF_JSContext* cc, v8::Local<v8::Object> object, \
                                        v8::Local<v8::Object>) {                         \
    return JS_ConstructInstance<js_class_name, class_alternate>(cc, object);             \
  }                                                                                      \
  unsigned js_class_name::JSDestructor(v8::Local<v8::Object> object) {                   \
    return JS_DestructInstance(object);                                                  \
  }                                                                                      \
  JS_IMPLEMENT_TABLE_GETTERS(js_class_name)

#define IMPLEMENT_JS_CLASS(js_class_name, class_name, class_alternate)                             \
  IMPLEMENT_JS_CLASS_BASE(js_class_name, class_name, class_alternate)                              \
  int js_class_name::Init(v8::Isolate* isolate, int kind) {                                        \
    return JS_RegisterClass(isolate, m_pClassName, static_cast<VXJSOBJTYPE>(kind), JSConstructor,  \
                            JSDestructor, JS_Class_Consts, JS_Class_Properties, JS_Class_Methods); \
  }

// A class of constants only: no instance callbacks.
#define IMPLEMENT_JS_CLASS_CONST(js_class_name, class_name)                                   \
  const wchar_t* js_class_name::m_pClassName = L"" #class_name;                               \
  unsigned js_class_name::JSConstructor(IRF_JSContext*, v8::Local<v8::Object>,                \
                                        v8::Local<v8::Object>) {                              \
    return 0;                                                                                 \
  }                                                                                           \
  unsigned js_class_name::JSDestructor(v8::Local<v8::Object>) { return 0; }                   \
  int js_class_name::Init(v8::Isolate* isolate, int kind) {                                   \
    return JS_RegisterClass(isolate, m_pClassName, static_cast<VXJSOBJTYPE>(kind), nullptr,   \
                            nullptr, JS_Class_Consts, JS_Class_Properties, JS_Class_Methods); \
  }                                                                                           \
  JS_IMPLEMENT_TABLE_GETTERS(js_class_name)

#endif  // JS_DEFINE_H

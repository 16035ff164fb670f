// The only place where script objects touch V8. Each isolate keeps a list
// of script class definitions (ids in registration order); a document's
// runtime registers its classes, makes its one context with
// JS_InitialRuntime, runs scripts with JS_Parse and JS_Execute and calls
// JS_ReleaseRuntime before it disposes of the isolate.
//
// Native objects: every instance of a definition carries a private record
// (definition id and its CJS_Object) in internal field 0. The binding owns
// that CJS_Object: it is deleted when the last script object holding the
// record is collected, by JS_FreePrivate, or when the runtime ends.
//
// Ownership between script objects: a native object that refers to
// another one (a Field to the Document it was attached through) holds it
// with JS_HoldObject. The held script object is then kept in internal
// field 1 of every script object of the holder, an edge the collector
// follows: the held one lives as long as the holder does, and the two go
// together once neither is reachable (cycles included). A native object
// keeps no pointer to another native object that it does not hold.
#ifndef RF_V8_H
#define RF_V8_H

#include <v8.h>

#include <functional>
#include <string>

#include "vx/vx_string.h"

class CJS_Object;
class IRF_JSContext;
class IRF_JSRuntime;

enum VXJSOBJTYPE : int { JS_DYNAMIC = 0, JS_STATIC = 1 };

enum VXJSVALUETYPE : int {
  VT_unknown = 0,
  VT_string = 1,
  VT_number = 2,
  VT_boolean = 3,
  VT_date = 4,
  VT_object = 5,
  VT_fxobject = 6,
  VT_null = 7,
  VT_undefined = 8
};

// What a failed compile or run left: the message, and when the engine
// located it, the line, its text and the verification item that ran.
struct ZODUErr {
  std::wstring message;
  std::wstring srcline;
  unsigned linnum = 0;
  std::wstring dvpno;
};
typedef ZODUErr JSErr;
// The message of a script that was terminated (TerminateExecution).
#define JS_MSG_STOPPED L"Error: the script was stopped"

typedef unsigned (*LP_CONSTRUCTOR)(IRF_JSContext* cc, v8::Local<v8::Object> instance,
                                   v8::Local<v8::Object> global);
typedef unsigned (*LP_DESTRUCTOR)(v8::Local<v8::Object> instance);

// ---- registration
int JS_DefineObj(v8::Isolate* isolate, const wchar_t* name, VXJSOBJTYPE kind,
                 LP_CONSTRUCTOR constructor, LP_DESTRUCTOR destructor, unsigned flag);
int JS_DefineObjMethod(v8::Isolate* isolate, int id, const wchar_t* name,
                       v8::FunctionCallback callback, unsigned count);
int JS_DefineObjProperty(v8::Isolate* isolate, int id, const wchar_t* name,
                         v8::AccessorGetterCallback getter, v8::AccessorSetterCallback setter);
int JS_DefineObjAllProperties(v8::Isolate* isolate, int id,
                              v8::GenericNamedPropertyQueryCallback query,
                              v8::GenericNamedPropertyGetterCallback getter,
                              v8::GenericNamedPropertySetterCallback setter,
                              v8::GenericNamedPropertyDeleterCallback deleter);
int JS_DefineObjConst(v8::Isolate* isolate, int id, const wchar_t* name,
                      v8::Local<v8::Value> value);
int JS_DefineGlobalMethod(v8::Isolate* isolate, const wchar_t* name, v8::FunctionCallback callback,
                          unsigned count);
int JS_DefineGlobalConst(v8::Isolate* isolate, const wchar_t* name, v8::Local<v8::Value> value);
// A global read-only value made by `getter` in each context on its first
// read (a template holds primitives only, so objects such as arrays come
// this way); the getter receives `index` as its data.
int JS_DefineGlobalLazyConst(v8::Isolate* isolate, const wchar_t* name,
                             v8::AccessorNameGetterCallback getter, int index);
// Definitions registered on the isolate so far.
int JS_GetObjDefnCount(v8::Isolate* isolate);

// ---- runtime
void JS_InitialRuntime(v8::Isolate* isolate, IRF_JSRuntime* runtime, IRF_JSContext* cc,
                       v8::Global<v8::Context>& context);
void JS_ReleaseRuntime(v8::Isolate* isolate, v8::Global<v8::Context>& context);
// A new instance of definition `id` in the current context (-1: a plain
// object); empty for an id not in the list.
v8::Local<v8::Object> JS_NewFxDynamicObj(v8::Isolate* isolate, IRF_JSContext* cc, int id);
void JS_FreePrivate(v8::Local<v8::Object> object);
v8::Local<v8::Object> JS_GetStaticObj(v8::Isolate* isolate, int id);
void JS_SetThisObj(v8::Isolate* isolate, int id);
v8::Local<v8::Object> JS_GetThisObj(v8::Isolate* isolate);
// The runtime stored in the current context.
IRF_JSRuntime* JS_GetRuntimeOfContext(v8::Local<v8::Context> context);
// A script object the binding holds for that native object; empty when none.
v8::Local<v8::Object> JS_FindObjectOf(v8::Isolate* isolate, CJS_Object* object);
// Keeps the script object of `held` alive for as long as any script object
// of `holder` lives (copies made later carry the edge with them); false,
// nothing held, when either has no script object. Runs in a member call
// (engine lock, current context).
bool JS_HoldObject(v8::Isolate* isolate, CJS_Object* holder, CJS_Object* held);
// Script objects whose native object the binding still holds.
int JS_GetLivePrivateCount(v8::Isolate* isolate);

// ---- scripts: 0, or -1 with `error` filled. `length` counts the script's
// characters (a NUL among them is kept); 0 or less reads up to the first NUL.
int JS_Parse(v8::Isolate* isolate, IRF_JSContext* cc, const wchar_t* script, long length,
             ZODUErr* error);
// `read`, when given, turns the script's answer into plain values while the
// run is still under way (same handle scope, same catcher): getters and
// toString it calls are script code of this run, and what they throw makes
// the run fail.
typedef std::function<void(v8::Local<v8::Value> answer)> JS_AnswerReader;
int JS_Execute(v8::Isolate* isolate, IRF_JSContext* cc, const wchar_t* script, long length,
               v8::Local<v8::Value>& result, ZODUErr* error,
               const JS_AnswerReader& read = JS_AnswerReader());

// ---- identity and private data
int JS_GetObjDefnID(v8::Local<v8::Object> object);
int JS_GetObjDefnID(v8::Isolate* isolate, const wchar_t* name);
v8::Isolate* JS_GetRuntime(v8::Local<v8::Object> object);
void JS_SetPrivate(v8::Local<v8::Object> object, void* p);
void JS_SetPrivate(v8::Isolate* isolate, v8::Local<v8::Object> object, void* p);
void* JS_GetPrivate(v8::Local<v8::Object> object);
void* JS_GetPrivate(v8::Isolate* isolate, v8::Local<v8::Object> object);
// The native object of `object` when it is an instance of definition `id`
// (the global proxy answers for the object behind it); null for any other
// object, a freed record or another definition's instance.
CJS_Object* JS_GetPrivateOfClass(v8::Isolate* isolate, v8::Local<v8::Object> object, int id);
const wchar_t* JS_GetClassname(v8::Local<v8::Object> object);
v8::Local<v8::Object> JS_GetObjectValue(v8::Local<v8::Object> object);
// The member wrappers' error sink: a refused member raises nothing.
void JS_Error(v8::Value* value, const wchar_t* main, const wchar_t* detail);

// ---- type tags
const wchar_t* JS_GetTypeof(v8::Local<v8::Value> value);
unsigned JS_CalcHash(const wchar_t* text);
unsigned JS_CalcHash(const wchar_t* text, unsigned length);

// ---- values (handles live in the caller's handle scope)
v8::Local<v8::String> WSToJSString(v8::Isolate* isolate, const wchar_t* text, int length = -1);
v8::Local<v8::Value> JS_NewString(v8::Isolate* isolate, const wchar_t* text);
v8::Local<v8::Value> JS_NewString(v8::Isolate* isolate, const wchar_t* text, unsigned length);
v8::Local<v8::Value> JS_NewNumber(v8::Isolate* isolate, int number);
v8::Local<v8::Value> JS_NewNumber(v8::Isolate* isolate, double number);
v8::Local<v8::Value> JS_NewNumber(v8::Isolate* isolate, float number);
v8::Local<v8::Value> JS_NewBoolean(v8::Isolate* isolate, bool value);
v8::Local<v8::Value> JS_NewDate(v8::Isolate* isolate, double time);
v8::Local<v8::Array> JS_NewArray(v8::Isolate* isolate);
// A shallow copy of an array or of an instance of a definition (sharing its
// native object); any other object comes back as itself.
v8::Local<v8::Object> JS_NewObject(v8::Isolate* isolate, v8::Local<v8::Object> object);
v8::Local<v8::Object> JS_NewObject2(v8::Isolate* isolate, v8::Local<v8::Array> array);
v8::Local<v8::Value> JS_NewNull();
v8::Local<v8::Value> JS_NewValue(v8::Isolate* isolate);
v8::Local<v8::Value> JS_GetObjectElement(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                         const wchar_t* name);
v8::Local<v8::Array> JS_GetObjectElementNames(v8::Local<v8::Object> object);
void JS_PutObjectString(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        const wchar_t* text);
void JS_PutObjectNumber(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        int number);
void JS_PutObjectNumber(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        float number);
void JS_PutObjectNumber(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        double number);
void JS_PutObjectBoolean(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                         bool value);
void JS_PutObjectObject(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        v8::Local<v8::Object> value);
void JS_PutObjectNull(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name);
unsigned JS_PutArrayElement(v8::Local<v8::Array> array, unsigned index, v8::Local<v8::Value> value,
                            VXJSVALUETYPE type);
v8::Local<v8::Value> JS_GetArrayElemnet(v8::Local<v8::Array> array, unsigned index);
unsigned JS_GetArrayLength(v8::Local<v8::Array> array);
v8::Local<v8::Value> JS_GetListValue(v8::Local<v8::Value> value, int index);
int JS_ToInt32(v8::Local<v8::Value> value);
bool JS_ToBoolean(v8::Local<v8::Value> value);
double JS_ToNumber(v8::Local<v8::Value> value);
v8::Local<v8::Object> JS_ToObject(v8::Local<v8::Value> value);
vx_wstring JS_ToString(v8::Local<v8::Value> value);
v8::Local<v8::Array> JS_ToArray(v8::Local<v8::Value> value);
void JS_ValueCopy(v8::Local<v8::Value>& to, v8::Local<v8::Value> from);

// ---- time values (milliseconds; NaN stands for no date)
double JS_GetDateTime();
// Parts of a time value as a script's Date gives them: NaN for NaN or a
// time outside the engine's range.
double JS_GetYearFromTime(double t);
double JS_GetMonthFromTime(double t);
double JS_GetDayFromTime(double t);
double JS_GetHourFromTime(double t);
double JS_GetMinFromTime(double t);
double JS_GetSecFromTime(double t);
double JS_LocalTime(double t);
double JS_MakeDay(int year, int month, int date);
double JS_MakeTime(int hour, int min, int sec, int ms);
double JS_MakeDate(double day, double time);
bool JS_PortIsNan(double x);
// The engine's Date.parse of `text` moved to local wall-clock time by the
// parsed instant's offset; NaN for text it cannot read, 0 when no engine
// or no Date.parse can be reached. Uses the current isolate and context
// when there is one, else the runtime's.
double JS_DateParse(IRF_JSRuntime* runtime, const wchar_t* text);

#endif  // RF_V8_H

#include "Javascript_v8_3_27/src/JS_Define.h"

#include <stdio.h>

#include <atomic>
#include <string>

#include "Javascript_v8_3_27/src/JS_Limits.h"

#include "framework/document/rf_jsruntime.h"

IRF_JSContext* JS_GetCallContext(v8::Isolate* isolate) {
  IRF_JSRuntime* runtime = JS_GetRuntimeOfContext(isolate->GetCurrentContext());
  return runtime ? runtime->GetCurrentContext() : nullptr;
}

CJS_Object* JS_GetHolderObject(v8::Isolate* isolate, v8::Local<v8::Object> holder,
                               const wchar_t* className) {
  int id = JS_GetObjDefnID(isolate, className);
  if (id < 0) return nullptr;
  CJS_Object* object = JS_GetPrivateOfClass(isolate, holder, id);
  if (!object || object->CheckObject()) return object;
  // Kept past its document's close: nothing the member would reach is
  // there, and the script must not take the refusal for an answer.
  if (!isolate->IsExecutionTerminating()) {
    std::wstring text =
        std::wstring(className) + L": the document this object belongs to is closed";
    isolate->ThrowException(
        v8::Exception::Error(WSToJSString(isolate, text.c_str(), static_cast<int>(text.size()))));
  }
  return nullptr;
}

void JS_ReportFailure(const wchar_t* className, const char* member, const vx_wstring& error) {
  // Built as every failure builds it, though the sink discards it.
  vx_string name;
  if (className) {
    name = vx_wstring(className).UTF8Encode();
    name += ".";
  }
  name += member ? member : "";
  JS_Error(nullptr, vx_wstring::FromUTF8(name.c_str(), name.GetLength()).c_str(), error.c_str());
}

namespace {

// Members run on the thread that holds their isolate's lock, one at a time
// on that thread: the refusal of the member that just ran.
thread_local bool t_refused = false;
thread_local std::wstring t_refusal;

}  // namespace

void JS_RefuseVisibly(const vx_wstring& message) {
  t_refused = true;
  t_refusal.assign(message.c_str(), message.GetLength());
}

bool JS_TakeRefusal(vx_wstring* message) {
  bool refused = t_refused;
  if (refused && message)
    *message = vx_wstring(t_refusal.c_str(), static_cast<int>(t_refusal.size()));
  t_refused = false;
  t_refusal.clear();
  return refused;
}

bool JS_RefusalPending() { return t_refused; }

namespace {
std::atomic<int> g_nativeDepth{0};
}  // namespace

JS_NativeDepth::JS_NativeDepth() { g_nativeDepth++; }
JS_NativeDepth::~JS_NativeDepth() { g_nativeDepth--; }
int JS_NativeDepth::Now() { return g_nativeDepth.load(); }

namespace {

// "className.member" (className may be null), as a refusal names it.
vx_string MemberName(const wchar_t* className, const char* member) {
  vx_string name;
  if (className) {
    name = vx_wstring(className).UTF8Encode();
    name += ".";
  }
  name += member ? member : "";
  return name;
}

}  // namespace

bool JS_TextFits(v8::Isolate* isolate, v8::Local<v8::Value> value, const wchar_t* className,
                 const char* member) {
  if (value.IsEmpty()) return true;
  // A list is converted element by element outside the script heap: one
  // longer than a call may convert is refused before its first element.
  if (value->IsArray()) {
    const double elements = value.As<v8::Array>()->Length();
    if (elements * kJS_ElementCost <= kJS_MaxConversion) return true;
    char text[256];
    snprintf(text, sizeof text,
             "%s: a list of %.0f elements is longer than the %.0f a call may convert",
             MemberName(className, member).c_str(), elements, kJS_MaxConversion / kJS_ElementCost);
    JS_RefuseVisibly(vx_wstring::FromUTF8(text));
    return false;
  }
  int length = 0;
  if (value->IsString())
    length = value.As<v8::String>()->Length();
  else if (value->IsStringObject())
    length = value.As<v8::StringObject>()->ValueOf()->Length();
  if (length <= kJS_MaxTextLength) return true;
  JS_RefuseText(className, member, length);
  return false;
}

bool JS_TextsFit(const v8::FunctionCallbackInfo<v8::Value>& info, const wchar_t* className,
                 const char* member) {
  for (int i = 0; i < info.Length(); i++)
    if (!JS_TextFits(info.GetIsolate(), info[i], className, member)) return false;
  return true;
}

void JS_RefuseText(const wchar_t* className, const char* member, int length) {
  char text[256];
  snprintf(text, sizeof text,
           "%s: a text of %d characters is longer than the %d a form value may take",
           MemberName(className, member).c_str(), length, kJS_MaxTextLength);
  JS_RefuseVisibly(vx_wstring::FromUTF8(text));
}

void JS_ThrowRefusal(v8::Isolate* isolate, bool failed) {
  vx_wstring message;
  if (!JS_TakeRefusal(&message) || !failed) return;
  // A terminated job is unwinding: nothing may be thrown into it.
  if (isolate->IsExecutionTerminating()) return;
  isolate->ThrowException(
      v8::Exception::RangeError(WSToJSString(isolate, message.c_str(), message.GetLength())));
}

int JS_RegisterClass(v8::Isolate* isolate, const wchar_t* className, VXJSOBJTYPE kind,
                     LP_CONSTRUCTOR constructor, LP_DESTRUCTOR destructor,
                     const JSConstSpec* consts, const JSPropertySpec* props,
                     const JSMethodSpec* methods) {
  int id = JS_DefineObj(isolate, className, kind, constructor, destructor, 0);
  if (id < 0) return -1;
  for (int i = 0; consts && consts[i].pName; i++) {
    v8::HandleScope scope(isolate);
    v8::Local<v8::Value> value = consts[i].t == 1 ? JS_NewString(isolate, consts[i].string)
                                                  : JS_NewNumber(isolate, consts[i].number);
    if (JS_DefineObjConst(isolate, id, consts[i].pName, value) < 0) return -1;
  }
  for (int i = 0; props && props[i].pName; i++)
    if (JS_DefineObjProperty(isolate, id, props[i].pName, props[i].pPropGet, props[i].pPropPut) < 0)
      return -1;
  for (int i = 0; methods && methods[i].pName; i++)
    if (JS_DefineObjMethod(isolate, id, methods[i].pName, methods[i].pMethodCall,
                           methods[i].nParamNum) < 0)
      return -1;
  return id;
}

unsigned JS_DestructInstance(v8::Local<v8::Object> object) {
  CJS_Object* wrapper = static_cast<CJS_Object*>(JS_GetPrivate(object));
  if (wrapper) wrapper->End();
  return 1;
}

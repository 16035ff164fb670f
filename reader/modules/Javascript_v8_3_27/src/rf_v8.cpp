#include "Javascript_v8_3_27/src/rf_v8.h"

#include <math.h>
#include <sys/time.h>
#include <time.h>
#include <wchar.h>

#include <list>
#include <vector>

#include "Javascript_v8_3_27/src/JS_Limits.h"
#include "Javascript_v8_3_27/src/JS_Object.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/document/rf_jsruntime.h"
#include "vx/vx_system.h"

namespace {

// The private record of a script object. Clones of an object share it, so
// it counts the script objects that hold it; the native object goes with
// the last of them.
struct JSObjPrivate {
  int id;
  CJS_Object* object;
  int refs;
  bool destructed;  // the definition's destructor has run for it
};

struct JSIsolateData;

// A script object whose record the binding holds: weak for instances the
// scripts may drop, strong for the static and global instances.
struct JSTracked {
  v8::Global<v8::Object> handle;
  JSObjPrivate* record;
  JSIsolateData* owner;
  std::list<JSTracked*>::iterator where;
};

struct JSObjDefn {
  const wchar_t* name;
  VXJSOBJTYPE kind;
  LP_CONSTRUCTOR constructor;
  LP_DESTRUCTOR destructor;
  unsigned flag;
  int global;
  v8::Global<v8::ObjectTemplate> objTemplate;
  v8::Global<v8::Object> staticObj;
};

// Isolate slot 0: the definitions, the tracked instances, and the global
// template used when no "Document" definition exists (one per isolate: a
// template cannot serve two isolates).
struct JSIsolateData {
  std::vector<JSObjDefn*> defns;
  std::list<JSTracked*> tracked;
  int live = 0;
  v8::Global<v8::ObjectTemplate> fallbackGlobal;
};

JSIsolateData* GetData(v8::Isolate* isolate, bool create) {
  if (!isolate) return nullptr;
  JSIsolateData* data = static_cast<JSIsolateData*>(isolate->GetData(0));
  if (!data && create) {
    data = new JSIsolateData();
    isolate->SetData(0, data);
  }
  return data;
}

JSObjDefn* GetDefn(v8::Isolate* isolate, int id) {
  JSIsolateData* data = GetData(isolate, false);
  if (!data || id < 0 || id >= static_cast<int>(data->defns.size())) return nullptr;
  return data->defns[id];
}

// Takes the engine lock and enters the isolate for one binding call.
class JSEntry {
 public:
  explicit JSEntry(v8::Isolate* isolate) : m_Locker(isolate), m_Scope(isolate) {}

 private:
  v8::Locker m_Locker;
  v8::Isolate::Scope m_Scope;
};

v8::Local<v8::Context> Current(v8::Isolate* isolate) { return isolate->GetCurrentContext(); }

// The internal fields of an instance: the record, then what it holds.
const int kRecordField = 0;
const int kHeldField = 1;

JSObjPrivate* OwnRecord(v8::Local<v8::Object> object) {
  if (object.IsEmpty() || object->InternalFieldCount() < 1) return nullptr;
  v8::Local<v8::Value> field = object->GetInternalField(kRecordField);
  if (field.IsEmpty() || !field->IsExternal()) return nullptr;
  return static_cast<JSObjPrivate*>(field.As<v8::External>()->Value());
}

void DropRef(JSIsolateData* data, JSObjPrivate* record) {
  if (!record || --record->refs > 0) return;
  // EndInstance once, then the native object goes with its wrapper.
  if (record->object) record->object->End();
  delete record->object;
  delete record;
  if (data) data->live--;
}

void Untrack(JSTracked* node) {
  node->handle.Reset();
  node->owner->tracked.erase(node->where);
  DropRef(node->owner, node->record);
  delete node;
}

// An instance no script reaches any more: its native object goes now.
// Only the handle and plain C++ objects are touched here, as the collector
// requires of a first-pass callback.
void OnUnreachable(const v8::WeakCallbackInfo<JSTracked>& info) { Untrack(info.GetParameter()); }

void Track(v8::Isolate* isolate, v8::Local<v8::Object> object, JSObjPrivate* record, bool weak) {
  JSIsolateData* data = GetData(isolate, true);
  JSTracked* node = new JSTracked();
  node->handle.Reset(isolate, object);
  node->record = record;
  node->owner = data;
  node->where = data->tracked.insert(data->tracked.end(), node);
  record->refs++;
  if (weak) node->handle.SetWeak(node, OnUnreachable, v8::WeakCallbackType::kParameter);
}

JSObjPrivate* NewRecord(v8::Isolate* isolate, int id) {
  JSIsolateData* data = GetData(isolate, true);
  data->live++;
  return new JSObjPrivate{id, nullptr, 0, false};
}

v8::Global<v8::ObjectTemplate>* getGlobalObjectTemplate(v8::Isolate* isolate) {
  JSIsolateData* data = GetData(isolate, false);
  VX_ASSERT(data != nullptr);
  for (JSObjDefn* defn : data->defns)
    if (defn->global) return &defn->objTemplate;
  return &data->fallbackGlobal;
}

// The object behind the context's global proxy: it carries the Document
// record.
v8::Local<v8::Object> GlobalObject(v8::Local<v8::Context> context) {
  v8::Local<v8::Value> proto = context->Global()->GetPrototype();
  if (proto.IsEmpty() || !proto->IsObject()) return v8::Local<v8::Object>();
  return proto.As<v8::Object>();
}

std::string Utf8(const wchar_t* text, int length = -1) {
  if (!text) return std::string();
  vx_string bytes = vx_wstring(text, length).UTF8Encode();
  return std::string(bytes.c_str(), bytes.GetLength());
}

// False when the value could not be made a text (its toString threw, or a
// stop was seen on the way).
bool TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value, std::wstring* out) {
  out->clear();
  if (value.IsEmpty()) return false;
  // An error's text or source line past the bound is not copied.
  v8::TryCatch caught(isolate);
  v8::Local<v8::String> text;
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return false;
  if (text->Length() > kJS_MaxTextLength) {
    *out = L"(a text too long to show)";
    return true;
  }
  v8::String::Utf8Value utf8(isolate, text);
  if (!*utf8) return false;
  vx_wstring wide = vx_wstring::FromUTF8(*utf8, utf8.length());
  out->assign(wide.c_str(), wide.GetLength());
  return true;
}

std::wstring WideOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  std::wstring text;
  TextOf(isolate, value, &text);
  return text;
}

void FillError(v8::Isolate* isolate, v8::TryCatch& caught, ZODUErr* error) {
  if (!error) return;
  v8::Local<v8::Message> message = caught.Message();
  // A terminated script carries no exception object to describe. An
  // engine call deaf to a stop that then throws leaves the stop pending,
  // and the exception's toString meets it: the engine's own message,
  // made without running script, tells what was thrown.
  if (caught.HasTerminated())
    error->message = JS_MSG_STOPPED;
  else if (!TextOf(isolate, caught.Exception(), &error->message) && !message.IsEmpty())
    TextOf(isolate, message->Get(), &error->message);
  if (message.IsEmpty()) return;
  v8::Local<v8::Context> context = Current(isolate);
  error->linnum = static_cast<unsigned>(message->GetLineNumber(context).FromMaybe(0));
  v8::Local<v8::String> line;
  error->srcline = message->GetSourceLine(context).ToLocal(&line) ? WideOf(isolate, line) : L"";
  v8::Local<v8::Value> dvp;
  v8::Local<v8::String> key = WSToJSString(isolate, L"__zaz_dvp_no__");
  if (context->Global()->Get(context, key).ToLocal(&dvp))
    error->dvpno = WideOf(isolate, dvp);
  else
    error->dvpno = L"undefined";
}

int RunCompiled(v8::Isolate* isolate, const wchar_t* script, long length, bool run,
                v8::Local<v8::Value>* result, ZODUErr* error,
                const JS_AnswerReader* read = nullptr) {
  v8::TryCatch caught(isolate);
  v8::Local<v8::Context> context = Current(isolate);
  // The whole text: a NUL inside a string literal is part of the script.
  std::string bytes = Utf8(script, length > 0 ? static_cast<int>(length) : -1);
  v8::Local<v8::String> source;
  v8::Local<v8::Script> compiled;
  if (!v8::String::NewFromUtf8(isolate, bytes.data(), v8::NewStringType::kNormal,
                               static_cast<int>(bytes.size()))
           .ToLocal(&source) ||
      !v8::Script::Compile(context, source).ToLocal(&compiled)) {
    FillError(isolate, caught, error);
    return -1;
  }
  if (!run) return 0;
  v8::Local<v8::Value> value;
  if (!compiled->Run(context).ToLocal(&value)) {
    *result = v8::Local<v8::Value>();
    FillError(isolate, caught, error);
    return -1;
  }
  if (read && *read) {
    (*read)(value);
    if (caught.HasCaught() || caught.HasTerminated()) {
      *result = v8::Local<v8::Value>();
      FillError(isolate, caught, error);
      return -1;
    }
  }
  *result = value;
  return 0;
}

v8::Local<v8::Object> ValidObject(v8::Local<v8::Object> object) { return object; }

}  // namespace

// ------------------------------------------------------------ registration

int JS_DefineObj(v8::Isolate* isolate, const wchar_t* name, VXJSOBJTYPE kind,
                 LP_CONSTRUCTOR constructor, LP_DESTRUCTOR destructor, unsigned flag) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  JSIsolateData* data = GetData(isolate, true);
  JSObjDefn* defn = new JSObjDefn();
  defn->name = name;
  defn->kind = kind;
  defn->constructor = constructor;
  defn->destructor = destructor;
  defn->flag = flag;
  v8::Local<v8::ObjectTemplate> objTemplate = v8::ObjectTemplate::New(isolate);
  objTemplate->SetInternalFieldCount(kHeldField + 1);
  defn->objTemplate.Reset(isolate, objTemplate);
  defn->global = name && wcscmp(name, L"Document") == 0;
  data->defns.push_back(defn);
  return static_cast<int>(data->defns.size()) - 1;
}

int JS_GetObjDefnCount(v8::Isolate* isolate) {
  JSIsolateData* data = GetData(isolate, false);
  return data ? static_cast<int>(data->defns.size()) : 0;
}

int JS_DefineObjMethod(v8::Isolate* isolate, int id, const wchar_t* name,
                       v8::FunctionCallback callback, unsigned) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  JSObjDefn* defn = GetDefn(isolate, id);
  if (!defn) return 0;
  v8::Local<v8::ObjectTemplate> objTemplate = defn->objTemplate.Get(isolate);
  objTemplate->Set(WSToJSString(isolate, name), v8::FunctionTemplate::New(isolate, callback),
                   v8::ReadOnly);
  defn->objTemplate.Reset(isolate, objTemplate);
  return 0;
}

int JS_DefineObjProperty(v8::Isolate* isolate, int id, const wchar_t* name,
                         v8::AccessorGetterCallback getter, v8::AccessorSetterCallback setter) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  JSObjDefn* defn = GetDefn(isolate, id);
  if (!defn) return 0;
  v8::Local<v8::ObjectTemplate> objTemplate = defn->objTemplate.Get(isolate);
  objTemplate->SetAccessor(WSToJSString(isolate, name), getter, setter);
  defn->objTemplate.Reset(isolate, objTemplate);
  return 0;
}

int JS_DefineObjAllProperties(v8::Isolate* isolate, int id,
                              v8::GenericNamedPropertyQueryCallback query,
                              v8::GenericNamedPropertyGetterCallback getter,
                              v8::GenericNamedPropertySetterCallback setter,
                              v8::GenericNamedPropertyDeleterCallback deleter) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  JSObjDefn* defn = GetDefn(isolate, id);
  if (!defn) return 0;
  v8::Local<v8::ObjectTemplate> objTemplate = defn->objTemplate.Get(isolate);
  // Members come first: the handlers answer only for names that neither
  // the object nor its prototypes hold (so the object's own methods,
  // hasOwnProperty and toString stay reachable), and only for strings.
  objTemplate->SetHandler(v8::NamedPropertyHandlerConfiguration(
      getter, setter, query, deleter, nullptr, v8::Local<v8::Value>(),
      static_cast<v8::PropertyHandlerFlags>(
          static_cast<int>(v8::PropertyHandlerFlags::kNonMasking) |
          static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings))));
  defn->objTemplate.Reset(isolate, objTemplate);
  return 0;
}

int JS_DefineObjConst(v8::Isolate* isolate, int id, const wchar_t* name,
                      v8::Local<v8::Value> value) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  JSObjDefn* defn = GetDefn(isolate, id);
  if (!defn || value.IsEmpty()) return 0;
  v8::Local<v8::ObjectTemplate> objTemplate = defn->objTemplate.Get(isolate);
  objTemplate->Set(WSToJSString(isolate, name), value);
  defn->objTemplate.Reset(isolate, objTemplate);
  return 0;
}

namespace {
void SetOnGlobalTemplate(v8::Isolate* isolate, const wchar_t* name, v8::Local<v8::Data> value) {
  v8::Global<v8::ObjectTemplate>* handle = getGlobalObjectTemplate(isolate);
  v8::Local<v8::ObjectTemplate> objTemplate =
      handle->IsEmpty() ? v8::ObjectTemplate::New(isolate) : handle->Get(isolate);
  objTemplate->Set(WSToJSString(isolate, name), value, v8::ReadOnly);
  handle->Reset(isolate, objTemplate);
}
}  // namespace

int JS_DefineGlobalMethod(v8::Isolate* isolate, const wchar_t* name, v8::FunctionCallback callback,
                          unsigned) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  GetData(isolate, true);
  SetOnGlobalTemplate(isolate, name, v8::FunctionTemplate::New(isolate, callback));
  return 0;
}

int JS_DefineGlobalConst(v8::Isolate* isolate, const wchar_t* name, v8::Local<v8::Value> value) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  GetData(isolate, true);
  if (value.IsEmpty()) return 0;
  SetOnGlobalTemplate(isolate, name, value);
  return 0;
}

int JS_DefineGlobalLazyConst(v8::Isolate* isolate, const wchar_t* name,
                             v8::AccessorNameGetterCallback getter, int index) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  GetData(isolate, true);
  if (!getter) return -1;
  v8::Global<v8::ObjectTemplate>* handle = getGlobalObjectTemplate(isolate);
  v8::Local<v8::ObjectTemplate> objTemplate =
      handle->IsEmpty() ? v8::ObjectTemplate::New(isolate) : handle->Get(isolate);
  objTemplate->SetLazyDataProperty(WSToJSString(isolate, name), getter,
                                   v8::Integer::New(isolate, index), v8::ReadOnly);
  handle->Reset(isolate, objTemplate);
  return 0;
}

// ------------------------------------------------------------ runtime

void JS_InitialRuntime(v8::Isolate* isolate, IRF_JSRuntime* runtime, IRF_JSContext* cc,
                       v8::Global<v8::Context>& persistent) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  JSIsolateData* data = GetData(isolate, false);
  v8::Local<v8::ObjectTemplate> globalTemplate;
  if (data) {
    v8::Global<v8::ObjectTemplate>* handle = getGlobalObjectTemplate(isolate);
    if (!handle->IsEmpty()) globalTemplate = handle->Get(isolate);
  }
  v8::Local<v8::Context> context = v8::Context::New(isolate, nullptr, globalTemplate);
  v8::Context::Scope contextScope(context);
  context->SetEmbedderData(1, v8::External::New(isolate, runtime));
  if (!data) return;
  v8::Local<v8::Object> global = context->Global();
  for (size_t id = 0; id < data->defns.size(); id++) {
    JSObjDefn* defn = data->defns[id];
    v8::Local<v8::String> name = WSToJSString(isolate, defn->name);
    if (defn->kind == JS_STATIC) {
      v8::Local<v8::Object> instance = JS_NewFxDynamicObj(isolate, cc, static_cast<int>(id));
      if (instance.IsEmpty()) continue;
      global->Set(context, name, instance).Check();
      defn->staticObj.Reset(isolate, instance);
      // Held until the runtime ends, whatever the scripts do with it.
      for (JSTracked* node : data->tracked)
        if (node->handle == instance) node->handle.ClearWeak();
    } else if (defn->global) {
      v8::Local<v8::Object> behind = GlobalObject(context);
      if (behind.IsEmpty() || behind->InternalFieldCount() < 1) continue;
      JSObjPrivate* record = NewRecord(isolate, static_cast<int>(id));
      behind->SetInternalField(kRecordField, v8::External::New(isolate, record));
      Track(isolate, behind, record, false);
      if (defn->constructor) defn->constructor(cc, behind, behind);
    }
  }
  persistent.Reset(isolate, context);
}

void JS_ReleaseRuntime(v8::Isolate* isolate, v8::Global<v8::Context>& persistent) {
  JSEntry entry(isolate);
  v8::HandleScope scope(isolate);
  JSIsolateData* data = GetData(isolate, false);
  if (!data) return;
  v8::Local<v8::Context> context =
      persistent.IsEmpty() ? v8::Context::New(isolate) : persistent.Get(isolate);
  v8::Context::Scope contextScope(context);
  // Static instances first, in registration order.
  for (JSObjDefn* defn : data->defns) {
    if (defn->staticObj.IsEmpty()) continue;
    v8::Local<v8::Object> instance = defn->staticObj.Get(isolate);
    JSObjPrivate* record = OwnRecord(instance);
    if (defn->destructor && record && !record->destructed) {
      record->destructed = true;
      defn->destructor(instance);
    }
    JS_FreePrivate(instance);
  }
  // Then every other instance still held: the global Document object, the
  // dynamic instances and the clones the scripts kept.
  while (!data->tracked.empty()) {
    JSTracked* node = data->tracked.front();
    JSObjPrivate* record = node->record;
    if (record && !record->destructed) {
      record->destructed = true;
      JSObjDefn* defn = GetDefn(isolate, record->id);
      if (defn && defn->destructor) defn->destructor(node->handle.Get(isolate));
    }
    v8::Local<v8::Object> instance = node->handle.Get(isolate);
    if (OwnRecord(instance) == record)
      instance->SetInternalField(kRecordField, v8::External::New(isolate, nullptr));
    Untrack(node);
  }
  for (JSObjDefn* defn : data->defns) {
    defn->objTemplate.Reset();
    defn->staticObj.Reset();
    delete defn;
  }
  data->fallbackGlobal.Reset();
  delete data;
  isolate->SetData(0, nullptr);
}

v8::Local<v8::Object> JS_NewFxDynamicObj(v8::Isolate* isolate, IRF_JSContext* cc, int id) {
  JSEntry entry(isolate);
  v8::Local<v8::Context> context = Current(isolate);
  if (id == -1) return v8::ObjectTemplate::New(isolate)->NewInstance(context).ToLocalChecked();
  JSObjDefn* defn = GetDefn(isolate, id);
  if (!defn) return v8::Local<v8::Object>();
  v8::Local<v8::Object> instance;
  if (!defn->objTemplate.Get(isolate)->NewInstance(context).ToLocal(&instance))
    return v8::Local<v8::Object>();
  JSObjPrivate* record = NewRecord(isolate, id);
  instance->SetInternalField(kRecordField, v8::External::New(isolate, record));
  Track(isolate, instance, record, true);
  if (defn->constructor) defn->constructor(cc, instance, GlobalObject(context));
  return instance;
}

void JS_FreePrivate(v8::Local<v8::Object> object) {
  JSObjPrivate* record = OwnRecord(object);
  if (object.IsEmpty() || object->InternalFieldCount() < 1) return;
  v8::Isolate* isolate = object->GetIsolate();
  object->SetInternalField(kRecordField, v8::External::New(isolate, nullptr));
  if (!record) return;
  JSIsolateData* data = GetData(isolate, false);
  if (data) {
    for (JSTracked* node : data->tracked) {
      if (node->record == record && node->handle == object) {
        Untrack(node);
        return;
      }
    }
  }
  DropRef(data, record);
}

v8::Local<v8::Object> JS_GetStaticObj(v8::Isolate* isolate, int id) {
  JSEntry entry(isolate);
  JSObjDefn* defn = GetDefn(isolate, id);
  if (!defn || defn->staticObj.IsEmpty()) return v8::Local<v8::Object>();
  return defn->staticObj.Get(isolate);
}

namespace {

// Appends `held` to the list in the holder's held field. The list is an
// array no script reaches; it is filled with own data properties, so no
// setter a script put on Array.prototype runs or can drop the edge.
bool AddHeld(v8::Isolate* isolate, v8::Local<v8::Object> holder, v8::Local<v8::Object> held) {
  if (holder.IsEmpty() || holder->InternalFieldCount() <= kHeldField) return false;
  v8::Local<v8::Context> context = Current(isolate);
  v8::Local<v8::Value> slot = holder->GetInternalField(kHeldField);
  v8::Local<v8::Array> list;
  if (!slot.IsEmpty() && slot->IsArray()) {
    list = slot.As<v8::Array>();
  } else {
    list = v8::Array::New(isolate, 0);
    holder->SetInternalField(kHeldField, list);
  }
  const uint32_t count = list->Length();
  for (uint32_t i = 0; i < count; i++) {
    v8::Local<v8::Value> entry;
    if (list->Get(context, i).ToLocal(&entry) && entry == held) return true;
  }
  return list->CreateDataProperty(context, count, held).FromMaybe(false);
}

}  // namespace

bool JS_HoldObject(v8::Isolate* isolate, CJS_Object* holder, CJS_Object* held) {
  JSIsolateData* data = GetData(isolate, false);
  if (!data || !holder || !held) return false;
  v8::Local<v8::Object> target = held->ToV8Object();
  if (target.IsEmpty()) target = JS_FindObjectOf(isolate, held);
  if (target.IsEmpty()) return false;
  // The usual case: one script object, no copies yet (a copy made later
  // copies the held field with the rest).
  v8::Local<v8::Object> own = holder->ToV8Object();
  JSObjPrivate* record = OwnRecord(own);
  if (record && record->object == holder && record->refs == 1) return AddHeld(isolate, own, target);
  // Every copy holds it, so the held object lives as long as any does.
  bool any = false;
  for (JSTracked* node : data->tracked)
    if (node->record && node->record->object == holder)
      any = AddHeld(isolate, node->handle.Get(isolate), target) || any;
  return any;
}

void JS_SetThisObj(v8::Isolate*, int) {}

v8::Local<v8::Object> JS_GetThisObj(v8::Isolate* isolate) {
  JSEntry entry(isolate);
  if (!GetData(isolate, false)) return v8::Local<v8::Object>();
  return GlobalObject(Current(isolate));
}

IRF_JSRuntime* JS_GetRuntimeOfContext(v8::Local<v8::Context> context) {
  if (context.IsEmpty()) return nullptr;
  v8::Local<v8::Value> slot = context->GetEmbedderData(1);
  if (slot.IsEmpty() || !slot->IsExternal()) return nullptr;
  return static_cast<IRF_JSRuntime*>(slot.As<v8::External>()->Value());
}

v8::Local<v8::Object> JS_FindObjectOf(v8::Isolate* isolate, CJS_Object* object) {
  JSIsolateData* data = GetData(isolate, false);
  if (!data || !object) return v8::Local<v8::Object>();
  for (JSTracked* node : data->tracked)
    if (node->record && node->record->object == object) return node->handle.Get(isolate);
  return v8::Local<v8::Object>();
}

int JS_GetLivePrivateCount(v8::Isolate* isolate) {
  JSIsolateData* data = GetData(isolate, false);
  return data ? data->live : 0;
}

// ------------------------------------------------------------ scripts

int JS_Parse(v8::Isolate* isolate, IRF_JSContext*, const wchar_t* script, long length,
             ZODUErr* error) {
  JSEntry entry(isolate);
  return RunCompiled(isolate, script ? script : L"", script ? length : 0, false, nullptr, error);
}

int JS_Execute(v8::Isolate* isolate, IRF_JSContext*, const wchar_t* script, long length,
               v8::Local<v8::Value>& result, ZODUErr* error, const JS_AnswerReader& read) {
  JSEntry entry(isolate);
  return RunCompiled(isolate, script ? script : L"", script ? length : 0, true, &result, error,
                     &read);
}

// ------------------------------------------------------------ identity

int JS_GetObjDefnID(v8::Local<v8::Object> object) {
  JSObjPrivate* record = OwnRecord(object);
  return record ? record->id : -1;
}

int JS_GetObjDefnID(v8::Isolate* isolate, const wchar_t* name) {
  JSIsolateData* data = GetData(isolate, false);
  if (!data || !name) return -1;
  for (size_t i = 0; i < data->defns.size(); i++)
    if (wcscmp(data->defns[i]->name, name) == 0) return static_cast<int>(i);
  return -1;
}

v8::Isolate* JS_GetRuntime(v8::Local<v8::Object> object) {
  if (object.IsEmpty()) return nullptr;
  v8::Local<v8::Context> context;
  if (!object->GetCreationContext().ToLocal(&context)) return nullptr;
  return context->GetIsolate();
}

void JS_SetPrivate(v8::Local<v8::Object> object, void* p) {
  JSObjPrivate* record = OwnRecord(object);
  if (record) record->object = static_cast<CJS_Object*>(p);
}

void JS_SetPrivate(v8::Isolate*, v8::Local<v8::Object> object, void* p) {
  JS_SetPrivate(object, p);
}

void* JS_GetPrivate(v8::Local<v8::Object> object) {
  if (object.IsEmpty()) return nullptr;
  JSObjPrivate* record = OwnRecord(object);
  // The global proxy holds no record of its own: the object behind it does.
  if (!record &&
      (object->InternalFieldCount() < 1 || !object->GetInternalField(kRecordField)->IsExternal())) {
    v8::Local<v8::Value> proto = object->GetPrototype();
    if (!proto.IsEmpty() && proto->IsObject()) record = OwnRecord(proto.As<v8::Object>());
  }
  return record ? record->object : nullptr;
}

void* JS_GetPrivate(v8::Isolate*, v8::Local<v8::Object> object) { return JS_GetPrivate(object); }

CJS_Object* JS_GetPrivateOfClass(v8::Isolate* isolate, v8::Local<v8::Object> object, int id) {
  if (object.IsEmpty() || id < 0) return nullptr;
  JSObjPrivate* record = OwnRecord(object);
  // Only the global proxy stands for the object behind it; any other
  // object made from an instance (Object.create) is not that instance.
  if (!record) {
    v8::Local<v8::Context> context = Current(isolate);
    if (!context.IsEmpty() && object == context->Global())
      record = OwnRecord(GlobalObject(context));
  }
  return record && record->id == id ? record->object : nullptr;
}

const wchar_t* JS_GetClassname(v8::Local<v8::Object>) { return nullptr; }

v8::Local<v8::Object> JS_GetObjectValue(v8::Local<v8::Object> object) {
  return ValidObject(object);
}

void JS_Error(v8::Value*, const wchar_t*, const wchar_t*) {}

// ------------------------------------------------------------ type tags

const wchar_t* JS_GetTypeof(v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return nullptr;
  if (value->IsString()) return L"string";
  if (value->IsNumber()) return L"number";
  if (value->IsBoolean()) return L"boolean";
  if (value->IsDate()) return L"date";
  if (value->IsObject()) return L"object";
  if (value->IsNull()) return L"null";
  if (value->IsUndefined()) return L"undefined";
  return nullptr;
}

unsigned JS_CalcHash(const wchar_t* text, unsigned length) {
  if (!text) return 0;
  unsigned h = 0;
  bool toEnd = length >= 0x80000000u;
  for (unsigned i = 0; toEnd ? text[i] != 0 : i < length; i++)
    h = h * 1313u + static_cast<unsigned>(text[i]);
  return h;
}

unsigned JS_CalcHash(const wchar_t* text) { return JS_CalcHash(text, 0x80000000u); }

// ------------------------------------------------------------ values

v8::Local<v8::String> WSToJSString(v8::Isolate* isolate, const wchar_t* text, int length) {
  if (!isolate) isolate = v8::Isolate::GetCurrent();
  std::string bytes = Utf8(text ? text : L"", text ? length : -1);
  // With its length: a NUL inside the text stays part of the string.
  return v8::String::NewFromUtf8(isolate, bytes.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(bytes.size()))
      .ToLocalChecked();
}

v8::Local<v8::Value> JS_NewString(v8::Isolate* isolate, const wchar_t* text) {
  return WSToJSString(isolate, text, -1);
}

v8::Local<v8::Value> JS_NewString(v8::Isolate* isolate, const wchar_t* text, unsigned length) {
  return WSToJSString(isolate, text, static_cast<int>(length));
}

v8::Local<v8::Value> JS_NewNumber(v8::Isolate* isolate, int number) {
  return v8::Integer::New(isolate, number);
}

v8::Local<v8::Value> JS_NewNumber(v8::Isolate* isolate, double number) {
  return v8::Number::New(isolate, number);
}

v8::Local<v8::Value> JS_NewNumber(v8::Isolate* isolate, float number) {
  return v8::Number::New(isolate, static_cast<double>(number));
}

v8::Local<v8::Value> JS_NewBoolean(v8::Isolate* isolate, bool value) {
  return v8::Boolean::New(isolate, value);
}

v8::Local<v8::Value> JS_NewDate(v8::Isolate* isolate, double time) {
  v8::Local<v8::Value> date;
  if (!v8::Date::New(Current(isolate), time).ToLocal(&date)) return v8::Local<v8::Value>();
  return date;
}

v8::Local<v8::Array> JS_NewArray(v8::Isolate* isolate) { return v8::Array::New(isolate, 0); }

v8::Local<v8::Object> JS_NewObject(v8::Isolate* isolate, v8::Local<v8::Object> object) {
  if (object.IsEmpty()) return object;
  // The engine's shallow copy stops the process on most kinds of object
  // (functions, dates, wrappers, maps, the global object ...), and scripts
  // choose what they hand to native members. Only arrays and the instances
  // of our definitions are copied; any other object is passed on itself.
  bool ours =
      object->InternalFieldCount() >= 1 && object->GetInternalField(kRecordField)->IsExternal();
  if (ours) {
    v8::Local<v8::Context> context = object->GetIsolate()->GetCurrentContext();
    if (!context.IsEmpty() && object == GlobalObject(context)) ours = false;
  }
  if (!object->IsArray() && !ours) return object;
  v8::Local<v8::Object> copy = object->Clone();
  // The copy shares the record and keeps the native object alive with it.
  JSObjPrivate* record = OwnRecord(copy);
  if (record) Track(isolate ? isolate : copy->GetIsolate(), copy, record, true);
  return copy;
}

v8::Local<v8::Object> JS_NewObject2(v8::Isolate* isolate, v8::Local<v8::Array> array) {
  if (array.IsEmpty()) return v8::Local<v8::Object>();
  return JS_NewObject(isolate, array.As<v8::Object>());
}

v8::Local<v8::Value> JS_NewNull() { return v8::Local<v8::Value>(); }

v8::Local<v8::Value> JS_NewValue(v8::Isolate*) { return v8::Local<v8::Value>(); }

v8::Local<v8::Value> JS_GetObjectElement(v8::Isolate* isolate, v8::Local<v8::Object> object,
                                         const wchar_t* name) {
  if (object.IsEmpty()) return v8::Local<v8::Value>();
  if (!isolate) isolate = v8::Isolate::GetCurrent();
  v8::Local<v8::Value> value;
  if (!object->Get(Current(isolate), WSToJSString(isolate, name)).ToLocal(&value))
    return v8::Local<v8::Value>();
  return value;
}

v8::Local<v8::Array> JS_GetObjectElementNames(v8::Local<v8::Object> object) {
  if (object.IsEmpty()) return v8::Local<v8::Array>();
  v8::Local<v8::Array> names;
  if (!object->GetPropertyNames(Current(object->GetIsolate())).ToLocal(&names))
    return v8::Local<v8::Array>();
  return names;
}

namespace {
void PutValue(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
              v8::Local<v8::Value> value) {
  if (object.IsEmpty()) return;
  if (!isolate) isolate = v8::Isolate::GetCurrent();
  // The engine refuses empty values: store undefined instead.
  if (value.IsEmpty()) value = v8::Undefined(isolate);
  object->Set(Current(isolate), WSToJSString(isolate, name), value).FromMaybe(false);
}
}  // namespace

void JS_PutObjectString(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        const wchar_t* text) {
  if (object.IsEmpty()) return;
  PutValue(isolate, object, name, JS_NewString(isolate, text));
}

void JS_PutObjectNumber(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        int number) {
  if (object.IsEmpty()) return;
  PutValue(isolate, object, name, JS_NewNumber(isolate, number));
}

void JS_PutObjectNumber(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        float number) {
  if (object.IsEmpty()) return;
  PutValue(isolate, object, name, JS_NewNumber(isolate, number));
}

void JS_PutObjectNumber(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        double number) {
  if (object.IsEmpty()) return;
  PutValue(isolate, object, name, JS_NewNumber(isolate, number));
}

void JS_PutObjectBoolean(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                         bool value) {
  if (object.IsEmpty()) return;
  PutValue(isolate, object, name, JS_NewBoolean(isolate, value));
}

void JS_PutObjectObject(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name,
                        v8::Local<v8::Object> value) {
  PutValue(isolate, object, name, value);
}

void JS_PutObjectNull(v8::Isolate* isolate, v8::Local<v8::Object> object, const wchar_t* name) {
  if (object.IsEmpty()) return;
  if (!isolate) isolate = v8::Isolate::GetCurrent();
  PutValue(isolate, object, name, v8::Null(isolate));
}

unsigned JS_PutArrayElement(v8::Local<v8::Array> array, unsigned index, v8::Local<v8::Value> value,
                            VXJSVALUETYPE) {
  if (array.IsEmpty()) return 0;
  v8::Isolate* isolate = array->GetIsolate();
  if (value.IsEmpty()) value = v8::Undefined(isolate);
  array->Set(Current(isolate), index, value).FromMaybe(false);
  return 1;
}

v8::Local<v8::Value> JS_GetArrayElemnet(v8::Local<v8::Array> array, unsigned index) {
  if (array.IsEmpty()) return v8::Local<v8::Value>();
  // Each element the reader takes is a copy of its own outside the heap.
  if (!JS_ConversionFits(kJS_ElementCost, true, "a list")) return v8::Local<v8::Value>();
  v8::Local<v8::Value> value;
  if (!array->Get(Current(array->GetIsolate()), index).ToLocal(&value))
    return v8::Local<v8::Value>();
  return value;
}

unsigned JS_GetArrayLength(v8::Local<v8::Array> array) {
  if (array.IsEmpty()) return 0;
  // The length of a list about to be walked: one whose elements would take
  // more than the call may convert is refused, and walked as empty.
  const unsigned length = array->Length();
  if (!JS_ConversionFits(length * kJS_ElementCost, false, "a list")) return 0;
  return length;
}

v8::Local<v8::Value> JS_GetListValue(v8::Local<v8::Value> value, int index) {
  if (value.IsEmpty() || !value->IsObject() || index < 0) return v8::Local<v8::Value>();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Value> element;
  if (!object->Get(Current(object->GetIsolate()), static_cast<uint32_t>(index)).ToLocal(&element))
    return v8::Local<v8::Value>();
  return element;
}

int JS_ToInt32(v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return 0;
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  return value->Int32Value(Current(isolate)).FromMaybe(0);
}

bool JS_ToBoolean(v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return false;
  return value->BooleanValue(v8::Isolate::GetCurrent());
}

double JS_ToNumber(v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return 0;
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  return value->NumberValue(Current(isolate)).FromMaybe(NAN);
}

v8::Local<v8::Object> JS_ToObject(v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return v8::Local<v8::Object>();
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  // undefined and null have no object: the engine's type error is dropped.
  v8::TryCatch caught(isolate);
  v8::Local<v8::Object> object;
  if (!value->ToObject(Current(isolate)).ToLocal(&object)) return v8::Local<v8::Object>();
  return object;
}

vx_wstring JS_ToString(v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return vx_wstring();
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  v8::TryCatch caught(isolate);
  // Converted in the engine first, measured, and only then copied: a text
  // past the bound is refused before its UTF-8 and wide copies are made.
  // A call that has converted all it may converts nothing more; a list,
  // joined into one text of at least a character an element, is measured
  // by its length before it is joined.
  if (!JS_ConversionLeft()) return vx_wstring();
  if (value->IsArray() &&
      !JS_ConversionFits(value.As<v8::Array>()->Length(), false, "a list made a text"))
    return vx_wstring();
  v8::Local<v8::String> text;
  if (!value->ToString(Current(isolate)).ToLocal(&text)) return vx_wstring();
  if (text->Length() > kJS_MaxTextLength) {
    JS_RefuseText(nullptr, "a value", text->Length());
    return vx_wstring();
  }
  if (!JS_ConversionFits(text->Length(), true, "a value")) return vx_wstring();
  v8::String::Utf8Value utf8(isolate, text);
  if (!*utf8) return vx_wstring();
  return vx_wstring::FromUTF8(*utf8, utf8.length());
}

v8::Local<v8::Array> JS_ToArray(v8::Local<v8::Value> value) {
  v8::Local<v8::Object> object = JS_ToObject(value);
  if (object.IsEmpty()) return v8::Local<v8::Array>();
  return object.As<v8::Array>();
}

void JS_ValueCopy(v8::Local<v8::Value>& to, v8::Local<v8::Value> from) { to = from; }

// ------------------------------------------------------------ time values

namespace {
const double kMsPerDay = 86400000.0;

double Day(double t) { return floor(t / kMsPerDay); }

double DaysFromYear(double y) {
  return 365.0 * (y - 1970) + floor((y - 1969) / 4) - floor((y - 1901) / 100) +
         floor((y - 1601) / 400);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The engine's range of time values: 8.64e15 ms either side of 1970.
const double kMaxTime = 8.64e15;

bool InRange(double t) { return !isnan(t) && fabs(t) <= kMaxTime; }

// Callers check InRange first.
int YearFromTime(double t) {
  int y = static_cast<int>(floor(t / (kMsPerDay * 365.2425))) + 1970;
  while (DaysFromYear(y) * kMsPerDay > t) y--;
  while (DaysFromYear(y + 1) * kMsPerDay <= t) y++;
  return y;
}

// Day in year and the cumulative month starts of that year.
void MonthAndDate(double t, int* month, int* date) {
  int y = YearFromTime(t);
  int d = static_cast<int>(Day(t) - DaysFromYear(y));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int m = 0;
  while (m < 11) {
    int length = kDays[m] + (m == 1 && IsLeap(y) ? 1 : 0);
    if (d < length) break;
    d -= length;
    m++;
  }
  *month = m;
  *date = d + 1;
}

double PositiveMod(double a, double b) {
  double r = fmod(a, b);
  return r < 0 ? r + b : r + 0.0;  // never -0
}
}  // namespace

double JS_GetDateTime() {
  // Whole seconds: form dates never carry milliseconds.
  return JS_LocalTime(static_cast<double>(time(nullptr)) * 1000.0);
}

// Out of range (NaN and the infinities included) gives NaN, as a script's
// Date reads such a time; a fixed date would pass for a real one.
double JS_GetYearFromTime(double t) { return InRange(t) ? YearFromTime(t) : NAN; }

double JS_GetMonthFromTime(double t) {
  if (!InRange(t)) return NAN;
  int month, date;
  MonthAndDate(t, &month, &date);
  return month;
}

double JS_GetDayFromTime(double t) {
  if (!InRange(t)) return NAN;
  int month, date;
  MonthAndDate(t, &month, &date);
  return date;
}

double JS_GetHourFromTime(double t) {
  return InRange(t) ? PositiveMod(floor(t / 3600000.0), 24) : NAN;
}

double JS_GetMinFromTime(double t) {
  return InRange(t) ? PositiveMod(floor(t / 60000.0), 60) : NAN;
}

double JS_GetSecFromTime(double t) { return InRange(t) ? PositiveMod(floor(t / 1000.0), 60) : NAN; }

double JS_LocalTime(double t) {
  if (!isfinite(t)) return t;
  // The offset in force at that instant, daylight saving included.
  time_t seconds = static_cast<time_t>(floor(t / 1000.0));
  struct tm local;
  if (!localtime_r(&seconds, &local)) return t;
  return t + local.tm_gmtoff * 1000.0;
}

double JS_MakeDay(int year, int month, int date) {
  double y = year + floor(month / 12.0);
  int m = static_cast<int>(PositiveMod(month, 12));
  static const int kStart[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  double day = DaysFromYear(y) + kStart[m] + (m >= 2 && IsLeap(static_cast<int>(y)) ? 1 : 0);
  day += date - 1;
  // Beyond the engine's range there is no date, as node's Date.UTC says.
  if (fabs(day * kMsPerDay) > kMaxTime) return NAN;
  return day;
}

double JS_MakeTime(int hour, int min, int sec, int ms) {
  return hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + ms;
}

double JS_MakeDate(double day, double time) {
  if (!isfinite(day) || !isfinite(time)) return NAN;
  return day * kMsPerDay + time;
}

bool JS_PortIsNan(double x) { return isnan(x); }

double JS_DateParse(IRF_JSRuntime* runtime, const wchar_t* text) {
  v8::Isolate* isolate = v8::Isolate::TryGetCurrent();
  bool own = false;
  if (!isolate || !isolate->InContext()) {
    CJS_Runtime* rt = static_cast<CJS_Runtime*>(runtime);
    if (!rt || !rt->GetIsolate()) return 0;
    isolate = rt->GetIsolate();
    own = true;
  }
  v8::Locker locker(isolate);
  v8::Isolate::Scope isolateScope(isolate);
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context =
      own ? static_cast<CJS_Runtime*>(runtime)->NewJSContext() : isolate->GetCurrentContext();
  if (context.IsEmpty()) return 0;
  v8::Context::Scope contextScope(context);
  v8::TryCatch caught(isolate);
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> date;
  if (!global->Get(context, WSToJSString(isolate, L"Date")).ToLocal(&date) || !date->IsObject())
    return 0;
  v8::Local<v8::Value> parse;
  if (!date.As<v8::Object>()->Get(context, WSToJSString(isolate, L"parse")).ToLocal(&parse) ||
      !parse->IsFunction())
    return 0;
  v8::Local<v8::Value> argument = WSToJSString(isolate, text ? text : L"");
  v8::Local<v8::Value> answer;
  if (!parse.As<v8::Function>()->Call(context, global, 1, &argument).ToLocal(&answer) ||
      !answer->IsNumber())
    return 0;
  double t = answer.As<v8::Number>()->Value();
  // Universal time to wall-clock time by the offset of the parsed instant.
  return isfinite(t) ? JS_LocalTime(t) : t;
}

/*
 * Backs a script object whose properties are variables created by assignment, held in a map from
 * UTF-8 name to typed record. Engine reads, writes and deletes enter through static handlers,
 * which find the native object behind the holder and call it. Initial must run first: it fills the
 * map from the shared store, then from the document's own store file. Script changes set
 * m_bChanged, and the destructor uses that flag to decide whether to write the persistent records
 * back to the document's file. Byte limits are checked before a record is touched, so a refused
 * change leaves the map as it was.
 */
#include "Javascript_v8_3_27/src/global.h"

#include <algorithm>
#include <map>

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_GlobalStore.h"
#include "Javascript_v8_3_27/src/JS_Limits.h"
#include "Javascript_v8_3_27/src/JS_Module.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"

namespace {

// Rebuilt objects nest at most this deep (the store never holds a cycle,
// but its lists come from outside this object).
const int kMaxObjectDepth = 64;
// A flattened object holds at most this many entries in all: objects that
// share members many times over would otherwise grow without end.
const int kMaxFlattenedEntries = 100000;

// The length is passed on so that a NUL inside a name stays part of it. A name that cannot be
// turned into text, such as a symbol, gives the empty string.
std::string NameOf(v8::Isolate* isolate, v8::Local<v8::Name> property) {
  v8::String::Utf8Value utf8(isolate, property);
  return *utf8 ? std::string(*utf8, utf8.length()) : std::string();
}

// Bytes the variable's record takes in a store file: name length, name,
// type, then the value; an object has no record.
size_t RecordBytes(const std::string& name, int type, size_t textLength) {
  // A number called "count" takes 4 + 5 + 2 = 11 bytes of head and 8 of value, 19 in all.
  // FitsStore adds up these figures, so they must follow the layout of the store file.
  size_t head = 4 + name.size() + 2;
  switch (type) {
    case JS_GLOBALDATA_TYPE_NUMBER:
      return head + 8;
    case JS_GLOBALDATA_TYPE_BOOLEAN:
      return head + 2;
    case JS_GLOBALDATA_TYPE_STRING:
      return head + 4 + textLength;
    case JS_GLOBALDATA_TYPE_NULL:
      return head;
    // An object adds nothing to the total, even when it is marked persistent.
    default:
      return 0;
  }
}

// Null when there is no application yet or any more, or when its factory is of another class, so
// callers test the result before use.
CJS_RuntimeFactory* Factory() {
  CRF_App* app = CRF_App::Get();
  return app ? dynamic_cast<CJS_RuntimeFactory*>(app->GetJSRuntimeFactory()) : nullptr;
}

}  // namespace

// The constant and property tables stay empty because variables are served by the handlers below.
// The only fixed member is setPersistent, entered with its two parameters.
BEGIN_JS_STATIC_CONST(CJS_Global)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Global)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Global)
JS_STATIC_METHOD_ENTRY(setPersistent, 2)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS_BASE(CJS_Global, global, global_alternate)

int CJS_Global::Init(v8::Isolate* isolate, int kind) {
  // The class has to be registered first, since the id it yields is what the four property
  // handlers are attached to. A failure in either step is reported as -1.
  int id = JS_RegisterClass(isolate, m_pClassName, static_cast<VXJSOBJTYPE>(kind), JSConstructor,
                            JSDestructor, JS_Class_Consts, JS_Class_Properties, JS_Class_Methods);
  if (id < 0) return -1;
  if (JS_DefineObjAllProperties(isolate, id, queryprop_static, getprop_static, putprop_static,
                                delprop_static) < 0)
    return -1;
  return id;
}

// Gives the new script object its starting variables. The native object must already be embedded
// when this runs.
bool CJS_Global::InitInstance(IRF_JSContext* cc) {
  global_alternate* native = static_cast<global_alternate*>(GetEmbedObject());
  VX_ASSERT(native != nullptr);
  // A bare engine context (no script context) has no store to load.
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  if (context) native->Initial(context->GetReaderApp(), context->GetReaderDocument());
  return true;
}

// ------------------------------------------------------------ handlers

namespace {

// Null when the holder is not backed by an object of this class. The handlers then return without
// setting a result, which leaves the access to the engine's ordinary lookup.
global_alternate* Holder(v8::Isolate* isolate, v8::Local<v8::Object> holder) {
  CJS_Object* object = JS_GetHolderObject(isolate, holder, CJS_Global::m_pClassName);
  return object ? static_cast<global_alternate*>(object->GetEmbedObject()) : nullptr;
}

}  // namespace

// Answers with property attributes, not a value. Setting a result, even 0, tells the engine that
// the property exists.
void CJS_Global::queryprop_static(v8::Local<v8::Name> property,
                                  const v8::PropertyCallbackInfo<v8::Integer>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  global_alternate* native = Holder(isolate, info.Holder());
  if (!native) return;
  std::string name = NameOf(isolate, property);
  // Every name counts as present: reading one never assigned gives null.
  if (native->QueryProperty(name))
    info.GetReturnValue().Set(static_cast<int>(v8::DontDelete));
  else
    info.GetReturnValue().Set(0);
}

void CJS_Global::getprop_static(v8::Local<v8::Name> property,
                                const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  global_alternate* native = Holder(isolate, info.Holder());
  if (!native) return;
  std::string name = NameOf(isolate, property);
  v8::Local<v8::Value> value;
  // Starts as the failure answer, so a native call that ends before GetProperty has answered is
  // reported instead of being taken for a value.
  global_alternate::get_answer answer = global_alternate::GLOBAL_BAD;
  JS_CallNative(isolate, [&] {
    answer = native->GetProperty(isolate, name, &value);
    return true;
  });
  switch (answer) {
    case global_alternate::GLOBAL_HELD:
      info.GetReturnValue().Set(value);
      break;
    case global_alternate::GLOBAL_NOT_HELD:
      // Null, not undefined, is what a script sees for a name that has no record.
      info.GetReturnValue().SetNull();
      break;
    case global_alternate::GLOBAL_DELETED:
      break;  // the engine's own lookup decides
    case global_alternate::GLOBAL_BAD:
      JS_ReportFailure(m_pClassName, name.c_str(), vx_wstring());
      break;
  }
}

// The assignment path: the script value is wrapped, handed to DoProperty, and a refusal is both
// reported and passed to JS_ThrowRefusal.
void CJS_Global::putprop_static(v8::Local<v8::Name> property, v8::Local<v8::Value> value,
                                const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  global_alternate* native = Holder(isolate, info.Holder());
  if (!native) return;
  std::string name = NameOf(isolate, property);
  IRF_JSContext* cc = JS_GetCallContext(isolate);
  CJS_PropValue assigned(CJS_Value(isolate, value, VT_unknown));
  // DoProperty turns away a value that is not in setting mode, so this has to come before the
  // call.
  assigned.StartSetting();
  vx_wstring error;
  bool ok = JS_CallNative(isolate, [&] { return native->DoProperty(cc, name, assigned, error); });
  if (!ok) JS_ReportFailure(m_pClassName, name.c_str(), error);
  JS_ThrowRefusal(isolate, !ok);
  // Handled here whatever the outcome: the engine keeps no copy of its
  // own, so a value that could not be stored leaves the old one.
  info.GetReturnValue().Set(value);
}

// Deleting a name that has no record makes DelProperty return false, which is reported here. No
// return value is set, so the engine goes on with its own delete afterwards.
void CJS_Global::delprop_static(v8::Local<v8::Name> property,
                                const v8::PropertyCallbackInfo<v8::Boolean>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  global_alternate* native = Holder(isolate, info.Holder());
  if (!native) return;
  std::string name = NameOf(isolate, property);
  IRF_JSContext* cc = JS_GetCallContext(isolate);
  vx_wstring error;
  if (!JS_CallNative(isolate, [&] { return native->DelProperty(cc, name, error); }))
    JS_ReportFailure(m_pClassName, name.c_str(), error);
}

// ------------------------------------------------------------ global_alternate

global_alternate::global_alternate(CJS_Object* object)
    : CJS_EmbedObj(object), m_pGlobalData(nullptr), m_pApp(nullptr) {}

global_alternate::~global_alternate() {
  // Has to come before the map is emptied, because the file is written from the records still in
  // it.
  KeepPersistentVariables();
  DestroyGlobalPersisitentVariables();
  // Nothing is committed: the store only ever gave this document its start.
  CJS_RuntimeFactory* factory = Factory();
  // Matches the NewGlobalData call in Initial. Without a store nothing was taken, so nothing is
  // given back.
  if (m_pGlobalData && factory) factory->ReleaseGlobalData();
  m_pGlobalData = nullptr;
}

void global_alternate::Initial(CRF_Reader* reader, CRF_Document* document) {
  m_pApp = reader;
  CJS_RuntimeFactory* factory = Factory();
  // A store already taken means the variables were loaded before. Loading again would overwrite
  // what scripts have assigned since, and would take the store a second time.
  if (!factory || m_pGlobalData) return;
  m_pGlobalData = factory->NewGlobalData(reader);
  // The shared store goes in first, so where both hold the same name, the value from the
  // document's own file replaces the shared one.
  UpdateGlobalPersistentVariables();
  m_StorePath = CJS_GlobalStore::PathFor(document);
  // A file without an identifier cannot be told from others.
  m_bUnidentified = m_StorePath.isEmpty() && document && document->GetParser();
  if (m_StorePath.isEmpty()) return;
  CJS_GlobalData kept(reader);
  CJS_GlobalStore::Load(m_StorePath, &kept);
  LoadFrom(&kept);
}

// Collects the live persistent variables and hands them to the store file as one complete set.
// Deleted variables and those no longer persistent are simply left out.
void global_alternate::KeepPersistentVariables() {
  // Loading does not set this flag, so a document whose scripts changed nothing does not rewrite
  // its file.
  if (!m_bChanged) return;
  // In name order, so that the same variables always make the same file.
  std::map<std::string, const JSGlobalVariable*> persistent;
  // The collected pointers are borrowed from m_mapGlobal, which must not change until the save is
  // done.
  for (const auto& entry : m_mapGlobal)
    if (entry.second->bPersistent && !entry.second->bDeleted)
      persistent[entry.first] = entry.second.get();
  // Without a path nothing can be written. The log line appears only when a parsed document lacks
  // an identifier and there really are variables to lose.
  if (m_StorePath.isEmpty()) {
    if (!persistent.empty() && m_bUnidentified)
      RF_Log(RF_LOG_SCRIPT,
             "global variables: the document has no identifier; its persistent variables are "
             "not kept");
    return;
  }
  // An empty set still goes on to the save, so that deleting the last persistent variable reaches
  // the file too.
  CJS_GlobalData kept(m_pApp);
  for (const auto& entry : persistent) {
    const char* name = entry.first.c_str();
    const JSGlobalVariable* variable = entry.second;
    switch (variable->nType) {
      case JS_GLOBALDATA_TYPE_NUMBER:
        kept.SetGlobalVariableNumber(name, variable->dData);
        break;
      case JS_GLOBALDATA_TYPE_BOOLEAN:
        kept.SetGlobalVariableBoolean(name, variable->bData);
        break;
      case JS_GLOBALDATA_TYPE_STRING:
        kept.SetGlobalVariableString(name, variable->sData);
        break;
      case JS_GLOBALDATA_TYPE_NULL:
        kept.SetGlobalVariableNull(name);
        break;
      default:
        // The file's layout has no record for an object: it lasts only
        // while the document is open.
        continue;
    }
    // LoadFrom counts a variable as persistent only when this flag is exactly 1.
    kept.SetGlobalVariablePersistent(name, 1);
  }
  CJS_GlobalStore::Save(m_StorePath, &kept);
}

// Also returns records marked deleted, so callers must look at bDeleted. The pointer is borrowed;
// it stays valid through later assignments and deletes, until the whole map is cleared.
const JSGlobalVariable* global_alternate::GetVariable(const std::string& name) const {
  auto found = m_mapGlobal.find(name);
  return found == m_mapGlobal.end() ? nullptr : found->second.get();
}

// setPersistent is left out because it is a method of the object, not a variable.
bool global_alternate::QueryProperty(const std::string& name) const {
  return name != "setPersistent";
}

// Turns a record into a script value. The value is written only for GLOBAL_HELD; with any other
// answer the caller's handle is left as it was.
global_alternate::get_answer global_alternate::GetProperty(v8::Isolate* isolate,
                                                           const std::string& name,
                                                           v8::Local<v8::Value>* value) const {
  const JSGlobalVariable* variable = GetVariable(name);
  if (!variable) return GLOBAL_NOT_HELD;
  // Kept apart from a name never held: that one reads null, while a deleted one falls through to
  // the engine's own lookup.
  if (variable->bDeleted) return GLOBAL_DELETED;
  switch (variable->nType) {
    case JS_GLOBALDATA_TYPE_NUMBER:
      *value = v8::Number::New(isolate, variable->dData);
      return GLOBAL_HELD;
    case JS_GLOBALDATA_TYPE_BOOLEAN:
      *value = v8::Boolean::New(isolate, variable->bData);
      return GLOBAL_HELD;
    case JS_GLOBALDATA_TYPE_STRING: {
      // Straight from the UTF-8 with its length: a NUL (a leading one too)
      // is part of the text.
      v8::Local<v8::String> text;
      // The engine can refuse to make the string, for instance when it is too long, and the read
      // then counts as failed.
      if (!v8::String::NewFromUtf8(isolate, variable->sData.c_str(), v8::NewStringType::kNormal,
                                   variable->sData.GetLength())
               .ToLocal(&text))
        return GLOBAL_BAD;
      *value = text;
      return GLOBAL_HELD;
    }
    // The script gets the very object it stored, not a copy, so changes made through the result
    // are seen by later reads.
    case JS_GLOBALDATA_TYPE_OBJECT:
      if (variable->pData.IsEmpty()) {
        *value = v8::Null(isolate);
      } else {
        *value = variable->pData.Get(isolate);
      }
      return GLOBAL_HELD;
    case JS_GLOBALDATA_TYPE_NULL:
      *value = v8::Null(isolate);
      return GLOBAL_HELD;
    default:
      return GLOBAL_BAD;
  }
}

// Picks the record type from the assigned value's type. Each case checks the size where one
// applies, then marks the change, then stores, so a refusal neither alters the record nor causes a
// save.
bool global_alternate::DoProperty(IRF_JSContext*, const std::string& name, CJS_PropValue& value,
                                  vx_wstring&) {
  if (!value.IsSetting()) return false;
  switch (value.GetType()) {
    case VT_string: {
      // The engine's UTF-8 with its length: every character is kept, a NUL
      // (a leading one too) as well.
      v8::Local<v8::Value> raw = value;
      // Every character takes a byte at least: a text the store cannot
      // hold is refused before it is copied.
      const int length = raw->IsString() ? raw.As<v8::String>()->Length() : 0;
      if (length > kJS_MaxTextLength) {
        JS_RefuseText(L"global", name.c_str(), length);
        return false;
      }
      // A first check with the smallest size the text could have, one byte per character, which
      // avoids converting a text that cannot fit anyway.
      if (!FitsStore(name,
                     RecordBytes(name, JS_GLOBALDATA_TYPE_STRING, static_cast<size_t>(length))))
        return false;
      v8::String::Utf8Value utf8(v8::Isolate::GetCurrent(), raw);
      vx_string text = *utf8 ? vx_string(*utf8, utf8.length()) : vx_string();
      // The exact check, now that the byte count is known. The two characters "é€" count as 2
      // above but take 2 + 3 = 5 bytes here.
      if (!FitsStore(name, RecordBytes(name, JS_GLOBALDATA_TYPE_STRING, text.GetLength())))
        return false;
      m_bChanged = true;
      return SetGlobalVariables(name, JS_GLOBALDATA_TYPE_STRING, 0, false, text,
                                v8::Local<v8::Object>(), false);
    }
    case VT_number: {
      double number = 0;
      value >> number;
      // Even a fixed-size value can grow the record. A persistent variable "n" holding null takes
      // 4 + 1 + 2 = 7 bytes, and as a number it takes 15.
      if (!FitsStore(name, RecordBytes(name, JS_GLOBALDATA_TYPE_NUMBER, 0))) return false;
      m_bChanged = true;
      return SetGlobalVariables(name, JS_GLOBALDATA_TYPE_NUMBER, number, false, vx_string(),
                                v8::Local<v8::Object>(), false);
    }
    case VT_boolean: {
      bool boolean = false;
      value >> boolean;
      if (!FitsStore(name, RecordBytes(name, JS_GLOBALDATA_TYPE_BOOLEAN, 0))) return false;
      m_bChanged = true;
      return SetGlobalVariables(name, JS_GLOBALDATA_TYPE_BOOLEAN, 0, boolean, vx_string(),
                                v8::Local<v8::Object>(), false);
    }
    // No size check is needed: an object has no record in the file, so storing one can only lower
    // the total.
    case VT_object: {
      v8::Local<v8::Value> raw = value;
      m_bChanged = true;
      return SetGlobalVariables(name, JS_GLOBALDATA_TYPE_OBJECT, 0, false, vx_string(),
                                raw.As<v8::Object>(), false);
    }
    case VT_null:
      if (!FitsStore(name, RecordBytes(name, JS_GLOBALDATA_TYPE_NULL, 0))) return false;
      m_bChanged = true;
      return SetGlobalVariables(name, JS_GLOBALDATA_TYPE_NULL, 0, false, vx_string(),
                                v8::Local<v8::Object>(), false);
    case VT_undefined: {
      m_bChanged = true;
      vx_wstring error;
      // The result is ignored on purpose: assigning undefined to a name that was never held
      // succeeds and changes nothing in the map.
      DelProperty(nullptr, name, error);
      return true;
    }
    default:
      // A Date, or a value of no storable kind: the variable stays as it was.
      return false;
  }
}

// Only marks the record, keeping its persistent flag for a later assignment. Deleting the same
// name twice therefore succeeds both times, while a name with no record fails.
bool global_alternate::DelProperty(IRF_JSContext*, const std::string& name, vx_wstring&) {
  auto found = m_mapGlobal.find(name);
  if (found == m_mapGlobal.end()) return false;
  found->second->bDeleted = true;
  m_bChanged = true;
  return true;
}

bool global_alternate::setPersistent(IRF_JSContext*, const CJS_Parameters& params, CJS_Value&,
                                     vx_wstring& error) {
  if (params.GetSize() != 2) {
    error = JSGetStringFromID(nullptr, 25614);
    return false;
  }
  vx_string name = params[0];
  auto found = m_mapGlobal.find(std::string(name.c_str(), name.GetLength()));
  // A variable must have been assigned before it can be made persistent. This refusal leaves the
  // error text empty, unlike a wrong argument count.
  if (found == m_mapGlobal.end() || found->second->bDeleted) return false;
  const bool persistent = static_cast<bool>(params[1]);
  const JSGlobalVariable& variable = *found->second;
  // The size matters only when the flag goes from off to on. Turning it off, or setting it again,
  // adds no bytes.
  if (persistent && !variable.bPersistent &&
      !FitsStore(found->first,
                 RecordBytes(found->first, variable.nType, variable.sData.GetLength()), true))
    return false;
  found->second->bPersistent = persistent;
  m_bChanged = true;
  return true;
}

// Works out the total as it would be after the change, without making the change, so it must run
// before the record is altered.
bool global_alternate::FitsStore(const std::string& name, size_t record, bool persistent) {
  auto found = m_mapGlobal.find(name);
  // A deleted variable that was persistent is still checked, because assigning to it brings it
  // back with its flag.
  if (!persistent && (found == m_mapGlobal.end() || !found->second->bPersistent)) return true;
  // Starts from the new record and skips the old one of the same name below, so a replaced value
  // is not counted twice. With other records of 19 and 15 bytes and a new one of 40, the total is
  // 74.
  size_t total = record;
  for (const auto& entry : m_mapGlobal) {
    const JSGlobalVariable& other = *entry.second;
    if (entry.first == name || !other.bPersistent || other.bDeleted) continue;
    total += RecordBytes(entry.first, other.nType, other.sData.GetLength());
  }
  // A total exactly at the limit still fits.
  if (total <= JS_MAXGLOBALDATA) return true;
  // Refused whole, before anything changes: the variable keeps its old
  // value and every other persistent variable stays kept.
  vx_wstring message =
      L"global." + vx_wstring::FromUTF8(name.c_str(), name.size()) +
      L": the persistent variables would take " +
      vx_wstring::FromInteger(static_cast<int>(std::min<size_t>(total, 1u << 30))) +
      L" bytes, more than the store's limit of " + vx_wstring::FromInteger(JS_MAXGLOBALDATA) +
      L" bytes";
  // The figure shown to the script is capped at 1073741824 so that it fits an int; the log line
  // below gives the full total.
  JS_RefuseVisibly(message);
  RF_Log(RF_LOG_SCRIPT,
         "global variables: %s refused (%zu bytes of persistent variables, at most %d)",
         name.c_str(), total, JS_MAXGLOBALDATA);
  return false;
}

// The one place where records are created or given a value, used for script assignments and for
// loading alike. It checks no sizes and does not set m_bChanged; both are left to the caller.
bool global_alternate::SetGlobalVariables(const std::string& name, int type, double number,
                                          bool boolean, const vx_string& text,
                                          v8::Local<v8::Object> object, bool defaultPersistent) {
  // Relies on the type constants running without a break from NUMBER, the lowest, to NULL, the
  // highest.
  if (type < JS_GLOBALDATA_TYPE_NUMBER || type > JS_GLOBALDATA_TYPE_NULL) return false;
  // Looking up a new name inserts an empty pointer, which has to be filled before anything else
  // walks the map.
  std::unique_ptr<JSGlobalVariable>& slot = m_mapGlobal[name];
  if (!slot) {
    slot.reset(new JSGlobalVariable());
    slot->nType = type;
    // The default applies to a new record only. An existing one keeps the flag it has, so
    // assigning to a persistent variable does not make it temporary.
    slot->bPersistent = defaultPersistent;
  } else if (slot->bDeleted || slot->nType != type) {
    // Clears what the old type left behind. When a persistent string becomes a number, its text is
    // emptied but its flag stays.
    slot->dData = 0;
    slot->bData = false;
    slot->sData = vx_string();
    slot->nType = type;
  }
  slot->bDeleted = false;
  // An object held before goes, whatever the new type.
  slot->pData.Reset();
  switch (type) {
    case JS_GLOBALDATA_TYPE_NUMBER:
      slot->dData = number;
      break;
    case JS_GLOBALDATA_TYPE_BOOLEAN:
      slot->bData = boolean;
      break;
    case JS_GLOBALDATA_TYPE_STRING:
      slot->sData = text;
      break;
    case JS_GLOBALDATA_TYPE_OBJECT:
      // Held by reference: later changes to the object show through.
      if (!object.IsEmpty()) slot->pData.Reset(object->GetIsolate(), object);
      break;
    // Null has no value of its own to store; the type says it all.
    default:
      break;
  }
  return true;
}

void global_alternate::UpdateGlobalPersistentVariables() {
  if (m_pGlobalData) LoadFrom(m_pGlobalData);
}

// Copies each entry of a store into the map, replacing the value of a variable with the same name.
// Entries of an unknown type are skipped.
void global_alternate::LoadFrom(CJS_GlobalData* store) {
  // Without a script object there is no isolate to build objects in. Object entries are then
  // skipped, while the simple types still load.
  v8::Isolate* isolate = GetJSObject() ? GetJSObject()->GetIsolate() : nullptr;
  for (int i = 0; i < store->GetSize(); i++) {
    CJS_GlobalData_Element* element = store->GetAt(i);
    VX_ASSERT(element != nullptr);
    const CJS_KeyValue& data = element->data;
    std::string name(data.sKey.c_str(), data.sKey.GetLength());
    bool persistent = element->bPersistent == 1;
    switch (data.nType) {
      case JS_GLOBALDATA_TYPE_NUMBER:
      case JS_GLOBALDATA_TYPE_BOOLEAN:
      case JS_GLOBALDATA_TYPE_STRING:
      case JS_GLOBALDATA_TYPE_NULL:
        SetGlobalVariables(name, data.nType, data.dData, data.bData, data.sData,
                           v8::Local<v8::Object>(), persistent);
        break;
      case JS_GLOBALDATA_TYPE_OBJECT: {
        if (!isolate) break;
        v8::Local<v8::Object> object = JS_NewFxDynamicObj(isolate, nullptr, -1);
        // The object is filled before it is stored, with its own members at depth 0.
        PutObjectProperty(isolate, object, &data, 0);
        SetGlobalVariables(name, data.nType, 0, false, vx_string(), object, persistent);
        break;
      }
      default:
        break;
    }
  }
}

void global_alternate::PutObjectProperty(v8::Isolate* isolate, v8::Local<v8::Object> target,
                                         const CJS_KeyValue* data, int depth) {
  // Depths 0 to 64 are filled. An object nested one level deeper is still attached to its parent,
  // but stays empty.
  if (depth > kMaxObjectDepth) return;
  for (int i = 0; i < data->objData.Count(); i++) {
    const CJS_KeyValue* member = data->objData.GetAt(i);
    vx_wstring name = vx_wstring::FromUTF8(member->sKey.c_str(), member->sKey.GetLength());
    switch (member->nType) {
      case JS_GLOBALDATA_TYPE_NUMBER:
        JS_PutObjectNumber(isolate, target, name.c_str(), member->dData);
        break;
      case JS_GLOBALDATA_TYPE_BOOLEAN:
        JS_PutObjectBoolean(isolate, target, name.c_str(), member->bData);
        break;
      case JS_GLOBALDATA_TYPE_STRING:
        JS_PutObjectString(
            isolate, target, name.c_str(),
            vx_wstring::FromUTF8(member->sData.c_str(), member->sData.GetLength()).c_str());
        break;
      case JS_GLOBALDATA_TYPE_NULL:
        JS_PutObjectNull(isolate, target, name.c_str());
        break;
      case JS_GLOBALDATA_TYPE_OBJECT: {
        v8::Local<v8::Object> inner = JS_NewFxDynamicObj(isolate, nullptr, -1);
        // Each nested object is completed by this call before it is attached to its parent under
        // the member's name.
        PutObjectProperty(isolate, inner, member, depth + 1);
        JS_PutObjectObject(isolate, target, name.c_str(), inner);
        break;
      }
      default:
        break;
    }
  }
}

// Lets go of the held script objects, then frees the records. Pointers obtained from GetVariable
// are invalid after this.
void global_alternate::DestroyGlobalPersisitentVariables() {
  for (auto& entry : m_mapGlobal) entry.second->pData.Reset();
  m_mapGlobal.clear();
}

bool global_alternate::CommitGlobalPersisitentVariables() {
  if (!m_pGlobalData) return false;
  v8::Isolate* isolate = GetJSObject() ? GetJSObject()->GetIsolate() : nullptr;
  for (const auto& entry : m_mapGlobal) {
    const char* name = entry.first.c_str();
    const JSGlobalVariable* variable = entry.second.get();
    // The mark has to be carried over as a removal, or the store would keep the value it held
    // before the delete.
    if (variable->bDeleted) {
      m_pGlobalData->DeleteGlobalVariable(name);
      continue;
    }
    switch (variable->nType) {
      case JS_GLOBALDATA_TYPE_NUMBER:
        m_pGlobalData->SetGlobalVariableNumber(name, variable->dData);
        break;
      case JS_GLOBALDATA_TYPE_BOOLEAN:
        m_pGlobalData->SetGlobalVariableBoolean(name, variable->bData);
        break;
      case JS_GLOBALDATA_TYPE_STRING:
        m_pGlobalData->SetGlobalVariableString(name, variable->sData);
        break;
      case JS_GLOBALDATA_TYPE_OBJECT: {
        CJS_GlobalVariableArray array;
        if (isolate && !variable->pData.IsEmpty()) {
          // Frees the handles made while flattening one object before the next is taken, so that
          // they do not pile up over the whole map.
          v8::HandleScope scope(isolate);
          ObjectToArray(isolate, variable->pData.Get(isolate), array);
        }
        m_pGlobalData->SetGlobalVariableObject(name, array);
        break;
      }
      case JS_GLOBALDATA_TYPE_NULL:
        m_pGlobalData->SetGlobalVariableNull(name);
        break;
      default:
        continue;
    }
    // Variables that are not persistent are written as well, with the flag 0.
    m_pGlobalData->SetGlobalVariablePersistent(name, variable->bPersistent ? 1 : 0);
  }
  return true;
}

// Starts one flattening with an empty path and a full budget, both shared by the nested calls.
void global_alternate::ObjectToArray(v8::Isolate* isolate, v8::Local<v8::Object> source,
                                     CJS_GlobalVariableArray& out) {
  std::vector<v8::Local<v8::Object>> path;
  int budget = kMaxFlattenedEntries;
  ObjectToArray(isolate, source, out, path, budget);
}

void global_alternate::ObjectToArray(v8::Isolate* isolate, v8::Local<v8::Object> source,
                                     CJS_GlobalVariableArray& out,
                                     std::vector<v8::Local<v8::Object>>& path, int& budget) {
  // The path holds the objects now being flattened, outermost first, so its size is the nesting
  // depth. Past the limit, an object is recorded without members.
  if (source.IsEmpty() || (int)path.size() > kMaxObjectDepth) return;
  path.push_back(source);
  // Looks only at the enclosing objects. In {x: s, y: s} the shared object s is written out twice,
  // while an s that contains itself is stopped.
  auto onPath = [&path](v8::Local<v8::Value> value) {
    for (v8::Local<v8::Object> outer : path)
      if (outer->StrictEquals(value)) return true;
    return false;
  };
  v8::Local<v8::Array> names = JS_GetObjectElementNames(source);
  const unsigned count = names.IsEmpty() ? 0 : JS_GetArrayLength(names);
  // The budget is passed by reference, so entries added by nested objects also bring this loop to
  // an end.
  for (unsigned i = 0; i < count && budget > 0; i++) {
    const vx_wstring wname = JS_ToString(JS_GetArrayElemnet(names, i));
    v8::Local<v8::Value> value = JS_GetObjectElement(isolate, source, wname.c_str());
    const unsigned kind = JS_CalcHash(JS_GetTypeof(value));
    std::unique_ptr<CJS_KeyValue> entry(new CJS_KeyValue());
    entry->sKey = vx_string::FromUnicode(wname);
    if (kind == JS_CalcHash(L"null")) {
      entry->nType = JS_GLOBALDATA_TYPE_NULL;
    } else if (kind == JS_CalcHash(L"string")) {
      entry->nType = JS_GLOBALDATA_TYPE_STRING;
      entry->sData = vx_string::FromUnicode(JS_ToString(value));
    } else if (kind == JS_CalcHash(L"number")) {
      entry->nType = JS_GLOBALDATA_TYPE_NUMBER;
      entry->dData = JS_ToNumber(value);
    } else if (kind == JS_CalcHash(L"boolean")) {
      entry->nType = JS_GLOBALDATA_TYPE_BOOLEAN;
      entry->bData = JS_ToBoolean(value);
    } else if (kind == JS_CalcHash(L"object")) {
      // Checked before the nested call, which would otherwise descend into the same object again
      // until the depth limit. The unused entry is freed by its unique_ptr.
      if (onPath(value)) continue;  // an object inside itself
      entry->nType = JS_GLOBALDATA_TYPE_OBJECT;
      ObjectToArray(isolate, JS_ToObject(value), entry->objData, path, budget);
    } else {
      continue;  // undefined, a date, or a value of no stored kind
    }
    // Members that were skipped do not reach this line and cost nothing.
    budget--;
    // From here on the array holds the entry instead of the unique_ptr.
    out.Add(entry.release());
  }
  // Undoes the push above, so that a sibling may hold this same object without being taken for a
  // cycle.
  path.pop_back();
}

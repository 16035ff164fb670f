#include "Javascript_v8_3_27/src/event.h"

#include "Javascript_v8_3_27/src/JS_Context.h"
#include "Javascript_v8_3_27/src/JS_EventHandler.h"

BEGIN_JS_STATIC_CONST(CJS_Event)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Event)
JS_STATIC_PROP_ENTRY(change)
JS_STATIC_PROP_ENTRY(changeEx)
JS_STATIC_PROP_ENTRY(commitKey)
JS_STATIC_PROP_ENTRY(fieldFull)
JS_STATIC_PROP_ENTRY(keyDown)
JS_STATIC_PROP_ENTRY(modifier)
JS_STATIC_PROP_ENTRY(name)
JS_STATIC_PROP_ENTRY(rc)
JS_STATIC_PROP_ENTRY(richChange)
JS_STATIC_PROP_ENTRY(richChangeEx)
JS_STATIC_PROP_ENTRY(richValue)
JS_STATIC_PROP_ENTRY(selEnd)
JS_STATIC_PROP_ENTRY(selStart)
JS_STATIC_PROP_ENTRY(shift)
JS_STATIC_PROP_ENTRY(source)
JS_STATIC_PROP_ENTRY(target)
JS_STATIC_PROP_ENTRY(targetName)
JS_STATIC_PROP_ENTRY(type)
JS_STATIC_PROP_ENTRY(value)
JS_STATIC_PROP_ENTRY(willCommit)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Event)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Event, event, event)

namespace {

// Every run has a context with its event state; a member called with
// neither (no script running) answers nothing.
CJS_EventHandler* StateOf(IRF_JSContext* cc) {
  CJS_Context* context = static_cast<CJS_Context*>(cc);
  return context ? context->GetEventHandler() : nullptr;
}

bool IsKeystroke(CJS_EventHandler* state) {
  return vx_wstring(state->Name()) == vx_wstring(L"Keystroke");
}

// A read-only flag as the number 1 or 0.
bool Flag(CJS_PropValue& value, bool flag) {
  if (value.IsSetting()) return false;
  value << (flag ? 1 : 0);
  return true;
}

// A new Field object for the name, given to the script.
bool AnswerField(CJS_PropValue& value, CJS_EmbedObj* field) {
  if (!field || !field->GetJSObject()) return false;
  v8::Local<v8::Object> object = field->GetJSObject()->ToV8Object();
  if (object.IsEmpty()) return false;
  value.AnswerValue(object);
  return true;
}

}  // namespace

bool event::change(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state) return false;
  if (value.IsGetting()) {
    value << state->Change();
    return true;
  }
  // Only a string replaces the change text; 5 or null leave it.
  v8::Local<v8::Value> assigned = value;
  if (!assigned.IsEmpty() && assigned->IsString()) state->Change() = JS_ToString(assigned);
  return true;
}

bool event::changeEx(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state || value.IsSetting()) return false;
  value << state->ChangeEx();
  return true;
}

bool event::commitKey(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state || value.IsSetting()) return false;
  value << state->CommitKey();
  return true;
}

bool event::fieldFull(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state) return false;
  // The flag is the control's to say; a write never changes it.
  if (value.IsSetting()) return IsKeystroke(state);
  value << (state->FieldFull() ? 1 : 0);
  return true;
}

bool event::keyDown(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  return state && Flag(value, state->KeyDown());
}

bool event::modifier(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  return state && Flag(value, state->Modifier());
}

bool event::shift(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  return state && Flag(value, state->Shift());
}

bool event::willCommit(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  return state && Flag(value, state->WillCommit());
}

bool event::name(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state || value.IsSetting()) return false;
  value << state->Name();
  return true;
}

bool event::type(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state || value.IsSetting()) return false;
  value << state->Type();
  return true;
}

bool event::targetName(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state || value.IsSetting()) return false;
  value << state->TargetName();
  return true;
}

bool event::rc(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state) return false;
  if (value.IsGetting()) {
    value << state->Rc();
    return true;
  }
  v8::Local<v8::Value> assigned = value;
  state->Rc() = !assigned.IsEmpty() && JS_ToBoolean(assigned);
  return true;
}

bool event::richChange(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return true; }
bool event::richChangeEx(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return true; }
bool event::richValue(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return true; }

namespace {

// selStart and selEnd mean something only while a key is typed.
bool Selection(CJS_EventHandler* state, int& slot, CJS_PropValue& value) {
  if (!IsKeystroke(state)) return true;
  if (value.IsGetting()) {
    value << slot;
    return true;
  }
  v8::Local<v8::Value> assigned = value;
  slot = assigned.IsEmpty() ? 0 : JS_ToInt32(assigned);
  return true;
}

}  // namespace

bool event::selEnd(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  return state && Selection(state, state->SelEnd(), value);
}

bool event::selStart(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  return state && Selection(state, state->SelStart(), value);
}

bool event::source(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state || value.IsSetting()) return false;
  // Without a source field the object is bound to nothing and selects no
  // field: `event.source.display = 1` must not hide the whole form.
  return AnswerField(value, state->Source());
}

bool event::target(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state || value.IsSetting()) return false;
  return AnswerField(value, state->Target_Field());
}

bool event::value(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring&) {
  CJS_EventHandler* state = StateOf(cc);
  if (!state || !state->Value()) return false;
  if (vx_wstring(state->Type()) != vx_wstring(L"Field")) return false;
  if (value.IsGetting()) {
    value << *state->Value();
    return true;
  }
  v8::Local<v8::Value> assigned = value;
  *state->Value() = assigned.IsEmpty() ? vx_wstring() : JS_ToString(assigned);
  return true;
}

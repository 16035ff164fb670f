// The script object "event": the event the running script answers. It
// keeps nothing itself; every member reads or writes the event state of
// the innermost running context, so a script that starts a nested run
// (calculateNow) sees its own event again once that run is over.
#ifndef JS_EVENT_H
#define JS_EVENT_H

#include "Javascript_v8_3_27/src/JS_Define.h"

class event : public CJS_EmbedObj {
 public:
  explicit event(CJS_Object* object) : CJS_EmbedObj(object) {}
  ~event() override {}

#define JS_EVENT_PROP(name) bool name(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring& error)
  JS_EVENT_PROP(change);
  JS_EVENT_PROP(changeEx);
  JS_EVENT_PROP(commitKey);
  JS_EVENT_PROP(fieldFull);
  JS_EVENT_PROP(keyDown);
  JS_EVENT_PROP(modifier);
  JS_EVENT_PROP(name);
  JS_EVENT_PROP(rc);
  JS_EVENT_PROP(richChange);
  JS_EVENT_PROP(richChangeEx);
  JS_EVENT_PROP(richValue);
  JS_EVENT_PROP(selEnd);
  JS_EVENT_PROP(selStart);
  JS_EVENT_PROP(shift);
  JS_EVENT_PROP(source);
  JS_EVENT_PROP(target);
  JS_EVENT_PROP(targetName);
  JS_EVENT_PROP(type);
  JS_EVENT_PROP(value);
  JS_EVENT_PROP(willCommit);
#undef JS_EVENT_PROP
};

class CJS_Event : public CJS_Object {
 public:
  explicit CJS_Event(v8::Local<v8::Object> object) : CJS_Object(object) {}

  DECLARE_JS_CLASS(CJS_Event);
  JS_STATIC_PROP(change, event);
  JS_STATIC_PROP(changeEx, event);
  JS_STATIC_PROP(commitKey, event);
  JS_STATIC_PROP(fieldFull, event);
  JS_STATIC_PROP(keyDown, event);
  JS_STATIC_PROP(modifier, event);
  JS_STATIC_PROP(name, event);
  JS_STATIC_PROP(rc, event);
  JS_STATIC_PROP(richChange, event);
  JS_STATIC_PROP(richChangeEx, event);
  JS_STATIC_PROP(richValue, event);
  JS_STATIC_PROP(selEnd, event);
  JS_STATIC_PROP(selStart, event);
  JS_STATIC_PROP(shift, event);
  JS_STATIC_PROP(source, event);
  JS_STATIC_PROP(target, event);
  JS_STATIC_PROP(targetName, event);
  JS_STATIC_PROP(type, event);
  JS_STATIC_PROP(value, event);
  JS_STATIC_PROP(willCommit, event);
};

#endif  // JS_EVENT_H

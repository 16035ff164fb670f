// The script object "console": old forms call it; there is no console
// window, so every call is accepted and nothing is shown or logged.
#ifndef JS_CONSOLE_H
#define JS_CONSOLE_H

#include "Javascript_v8_3_27/src/JS_Define.h"

class console : public CJS_EmbedObj {
 public:
  explicit console(CJS_Object* object) : CJS_EmbedObj(object) {}
  ~console() override {}

#define JS_CONSOLE_METHOD(name) \
  bool name(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring& error)
  JS_CONSOLE_METHOD(clear);
  JS_CONSOLE_METHOD(hide);
  JS_CONSOLE_METHOD(println);
  JS_CONSOLE_METHOD(show);
#undef JS_CONSOLE_METHOD
};

class CJS_Console : public CJS_Object {
 public:
  explicit CJS_Console(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_Console);

  JS_STATIC_METHOD(clear, console);
  JS_STATIC_METHOD(hide, console);
  JS_STATIC_METHOD(println, console);
  JS_STATIC_METHOD(show, console);
};

#endif  // JS_CONSOLE_H

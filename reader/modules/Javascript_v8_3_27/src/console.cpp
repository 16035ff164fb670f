#include "Javascript_v8_3_27/src/console.h"

BEGIN_JS_STATIC_CONST(CJS_Console)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Console)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Console)
JS_STATIC_METHOD_ENTRY(clear, 0)
JS_STATIC_METHOD_ENTRY(hide, 0)
JS_STATIC_METHOD_ENTRY(println, 1)
JS_STATIC_METHOD_ENTRY(show, 0)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Console, console, console)

bool console::clear(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return true; }
bool console::hide(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return true; }
// The text may hold clinical values: it goes nowhere.
bool console::println(IRF_JSContext*, const CJS_Parameters& params, CJS_Value&, vx_wstring&) {
  return params.GetSize() > 0;
}
bool console::show(IRF_JSContext*, const CJS_Parameters&, CJS_Value&, vx_wstring&) { return true; }

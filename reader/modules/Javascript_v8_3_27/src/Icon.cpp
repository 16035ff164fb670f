#include "Javascript_v8_3_27/src/Icon.h"

BEGIN_JS_STATIC_CONST(CJS_Icon)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Icon)
JS_STATIC_PROP_ENTRY(name)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Icon)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Icon, Icon, Icon)

bool Icon::name(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  if (value.IsSetting()) return false;
  value << m_swIconName;
  return true;
}

/*
 * Ties the script names save and writeText to native handlers whose whole answer is the safe-mode
 * check.
 */
#include "Javascript_v8_3_27/src/report.h"

BEGIN_JS_STATIC_CONST(CJS_Report)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Report)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Report)
JS_STATIC_METHOD_ENTRY(save, 1)
JS_STATIC_METHOD_ENTRY(writeText, 1)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Report, Report, Report)

// Safe mode holds in every context: nothing is written.
bool Report::save(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  // Parameters, result and error are left unnamed because none is read or set, even on false.
  return CJS_EmbedObj::IsSafeMode(cc);
}
bool Report::writeText(IRF_JSContext* cc, const CJS_Parameters&, CJS_Value&, vx_wstring&) {
  return CJS_EmbedObj::IsSafeMode(cc);
}

// The script class "Report": two methods that do nothing. The runtime does
// not register it, so no script reaches one; the class is kept complete
// for forms that probe for it.
#ifndef JS_REPORT_H
#define JS_REPORT_H

#include "Javascript_v8_3_27/src/JS_Define.h"

class Report : public CJS_EmbedObj {
 public:
  explicit Report(CJS_Object* object) : CJS_EmbedObj(object) {}
  ~Report() override {}

  bool save(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring& error);
  bool writeText(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
                 vx_wstring& error);
};

class CJS_Report : public CJS_Object {
 public:
  explicit CJS_Report(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_Report);

  JS_STATIC_METHOD(save, Report);
  JS_STATIC_METHOD(writeText, Report);
};

#endif  // JS_REPORT_H

// The script class "PrintParamsObj" that Document.getPrintParams hands
// out: no members; printing reads nothing from it.
#ifndef JS_PRINTPARAMSOBJ_H
#define JS_PRINTPARAMSOBJ_H

#include "Javascript_v8_3_27/src/JS_Define.h"

class PrintParamsObj : public CJS_EmbedObj {
 public:
  explicit PrintParamsObj(CJS_Object* object) : CJS_EmbedObj(object) {}
  ~PrintParamsObj() override {}
};

class CJS_PrintParamsObj : public CJS_Object {
 public:
  explicit CJS_PrintParamsObj(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_PrintParamsObj);
};

#endif  // JS_PRINTPARAMSOBJ_H

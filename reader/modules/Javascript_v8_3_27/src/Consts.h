// Fixed vocabulary of every form script: nine objects of constants
// (border, display, font, ...), the IDS_ message texts and the RE_ arrays
// of regular-expression texts.
#ifndef JS_CONSTS_H
#define JS_CONSTS_H

#include <v8.h>

#include "Javascript_v8_3_27/src/JS_Define.h"

#define JS_DECLARE_CONST_CLASS(js_class_name)                                    \
  class js_class_name : public CJS_Object {                                      \
   public:                                                                       \
    explicit js_class_name(v8::Local<v8::Object> object) : CJS_Object(object) {} \
    DECLARE_JS_CLASS(js_class_name);                                             \
  }

JS_DECLARE_CONST_CLASS(CJS_Border);
JS_DECLARE_CONST_CLASS(CJS_Display);
JS_DECLARE_CONST_CLASS(CJS_Font);
JS_DECLARE_CONST_CLASS(CJS_Highlight);
JS_DECLARE_CONST_CLASS(CJS_Position);
JS_DECLARE_CONST_CLASS(CJS_ScaleHow);
JS_DECLARE_CONST_CLASS(CJS_ScaleWhen);
JS_DECLARE_CONST_CLASS(CJS_Style);
JS_DECLARE_CONST_CLASS(CJS_Zoomtype);

#undef JS_DECLARE_CONST_CLASS

// The IDS_ texts, global and read-only.
class CJS_GlobalConsts {
 public:
  static int Init(v8::Isolate* isolate, int kind);
};

// The RE_ arrays, global and read-only.
class CJS_GlobalArrays {
 public:
  static int Init(v8::Isolate* isolate, int kind);
  // The arrays' names and texts, for listings and tests.
  struct entry {
    const wchar_t* name;
    const wchar_t* const* texts;
    int count;
  };
  static const entry* Entries(int* count);
};

#endif  // JS_CONSTS_H

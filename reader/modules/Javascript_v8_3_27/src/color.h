// Colours as scripts write them: ["T"], ["G", g], ["RGB", r, g, b] and
// ["CMYK", c, m, y, k], components from 0 to 1; and the script object
// "color" with twelve named colours and the methods convert and equal.
#ifndef JS_COLOR_H
#define JS_COLOR_H

#include "Javascript_v8_3_27/src/JS_Define.h"
#include "Javascript_v8_3_27/src/JS_Value.h"
#include "PDFWindow/pdw_utils.h"

class color : public CJS_EmbedObj {
 public:
  explicit color(CJS_Object* object);
  ~color() override {}

  // The array of a colour, written from index 0; a type outside the four
  // leaves the array as it was.
  static void ConvertPDWColorToArray(const CPDW_Color& in, CJS_Array& out);
  // The colour of an array: the first element names the type exactly;
  // an empty array or any other name leaves the colour as it was; missing
  // components read 0.
  static void ConvertArrayToPDWColor(CJS_Array& in, CPDW_Color& out);

#define JS_COLOR_PROP(name) bool name(IRF_JSContext* cc, CJS_PropValue& value, vx_wstring& error)
  JS_COLOR_PROP(black);
  JS_COLOR_PROP(blue);
  JS_COLOR_PROP(cyan);
  JS_COLOR_PROP(dkGray);
  JS_COLOR_PROP(gray);
  JS_COLOR_PROP(green);
  JS_COLOR_PROP(ltGray);
  JS_COLOR_PROP(magenta);
  JS_COLOR_PROP(red);
  JS_COLOR_PROP(transparent);
  JS_COLOR_PROP(white);
  JS_COLOR_PROP(yellow);
#undef JS_COLOR_PROP

  bool convert(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result,
               vx_wstring& error);
  bool equal(IRF_JSContext* cc, const CJS_Parameters& params, CJS_Value& result, vx_wstring& error);

 private:
  bool Named(CPDW_Color& member, CJS_PropValue& value);

  CPDW_Color m_crTransparent;
  CPDW_Color m_crBlack;
  CPDW_Color m_crWhite;
  CPDW_Color m_crRed;
  CPDW_Color m_crGreen;
  CPDW_Color m_crBlue;
  CPDW_Color m_crCyan;
  CPDW_Color m_crMagenta;
  CPDW_Color m_crYellow;
  CPDW_Color m_crDKGray;
  CPDW_Color m_crGray;
  CPDW_Color m_crLTGray;
};

class CJS_Color : public CJS_Object {
 public:
  explicit CJS_Color(v8::Local<v8::Object> object) : CJS_Object(object) {}
  DECLARE_JS_CLASS(CJS_Color);

  JS_STATIC_PROP(black, color);
  JS_STATIC_PROP(blue, color);
  JS_STATIC_PROP(cyan, color);
  JS_STATIC_PROP(dkGray, color);
  JS_STATIC_PROP(gray, color);
  JS_STATIC_PROP(green, color);
  JS_STATIC_PROP(ltGray, color);
  JS_STATIC_PROP(magenta, color);
  JS_STATIC_PROP(red, color);
  JS_STATIC_PROP(transparent, color);
  JS_STATIC_PROP(white, color);
  JS_STATIC_PROP(yellow, color);

  JS_STATIC_METHOD(convert, color);
  JS_STATIC_METHOD(equal, color);
};

#endif  // JS_COLOR_H

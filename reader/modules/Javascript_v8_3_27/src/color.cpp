#include "Javascript_v8_3_27/src/color.h"

BEGIN_JS_STATIC_CONST(CJS_Color)
END_JS_STATIC_CONST()

BEGIN_JS_STATIC_PROP(CJS_Color)
JS_STATIC_PROP_ENTRY(black)
JS_STATIC_PROP_ENTRY(blue)
JS_STATIC_PROP_ENTRY(cyan)
JS_STATIC_PROP_ENTRY(dkGray)
JS_STATIC_PROP_ENTRY(gray)
JS_STATIC_PROP_ENTRY(green)
JS_STATIC_PROP_ENTRY(ltGray)
JS_STATIC_PROP_ENTRY(magenta)
JS_STATIC_PROP_ENTRY(red)
JS_STATIC_PROP_ENTRY(transparent)
JS_STATIC_PROP_ENTRY(white)
JS_STATIC_PROP_ENTRY(yellow)
END_JS_STATIC_PROP()

BEGIN_JS_STATIC_METHOD(CJS_Color)
JS_STATIC_METHOD_ENTRY(convert, 2)
JS_STATIC_METHOD_ENTRY(equal, 2)
END_JS_STATIC_METHOD()

IMPLEMENT_JS_CLASS(CJS_Color, color, color)

color::color(CJS_Object* object)
    : CJS_EmbedObj(object),
      m_crTransparent(PDW_COLORTYPE_TRANSPARENT),
      m_crBlack(PDW_COLORTYPE_GRAY, 0),
      m_crWhite(PDW_COLORTYPE_GRAY, 1),
      m_crRed(PDW_COLORTYPE_RGB, 1, 0, 0),
      m_crGreen(PDW_COLORTYPE_RGB, 0, 1, 0),
      m_crBlue(PDW_COLORTYPE_RGB, 0, 0, 1),
      m_crCyan(PDW_COLORTYPE_CMYK, 1, 0, 0, 0),
      m_crMagenta(PDW_COLORTYPE_CMYK, 0, 1, 0, 0),
      m_crYellow(PDW_COLORTYPE_CMYK, 0, 0, 1, 0),
      m_crDKGray(PDW_COLORTYPE_GRAY, 0.25f),
      m_crGray(PDW_COLORTYPE_GRAY, 0.5f),
      m_crLTGray(PDW_COLORTYPE_GRAY, 0.75f) {}

void color::ConvertPDWColorToArray(const CPDW_Color& in, CJS_Array& out) {
  v8::Isolate* isolate = out.GetIsolate();
  switch (in.nColorType) {
    case PDW_COLORTYPE_TRANSPARENT:
      out.SetElement(0, CJS_Value(isolate, "T"));
      break;
    case PDW_COLORTYPE_GRAY:
      out.SetElement(0, CJS_Value(isolate, "G"));
      out.SetElement(1, CJS_Value(isolate, in.fColor1));
      break;
    case PDW_COLORTYPE_RGB:
      out.SetElement(0, CJS_Value(isolate, "RGB"));
      out.SetElement(1, CJS_Value(isolate, in.fColor1));
      out.SetElement(2, CJS_Value(isolate, in.fColor2));
      out.SetElement(3, CJS_Value(isolate, in.fColor3));
      break;
    case PDW_COLORTYPE_CMYK:
      out.SetElement(0, CJS_Value(isolate, "CMYK"));
      out.SetElement(1, CJS_Value(isolate, in.fColor1));
      out.SetElement(2, CJS_Value(isolate, in.fColor2));
      out.SetElement(3, CJS_Value(isolate, in.fColor3));
      out.SetElement(4, CJS_Value(isolate, in.fColor4));
      break;
    default:
      break;
  }
}

void color::ConvertArrayToPDWColor(CJS_Array& in, CPDW_Color& out) {
  int length = in.GetLength();
  if (length < 1) return;
  v8::Isolate* isolate = in.GetIsolate();
  CJS_Value first(isolate);
  in.GetElement(0, first);
  vx_string name = first;
  float parts[4] = {0, 0, 0, 0};
  for (int i = 1; i < length && i <= 4; i++) {
    CJS_Value element(isolate);
    in.GetElement(static_cast<unsigned>(i), element);
    parts[i - 1] = static_cast<float>(static_cast<double>(element));
  }
  if (name == "T") {
    out = CPDW_Color(PDW_COLORTYPE_TRANSPARENT);
  } else if (name == "G") {
    out = CPDW_Color(PDW_COLORTYPE_GRAY, parts[0]);
  } else if (name == "RGB") {
    out = CPDW_Color(PDW_COLORTYPE_RGB, parts[0], parts[1], parts[2]);
  } else if (name == "CMYK") {
    out = CPDW_Color(PDW_COLORTYPE_CMYK, parts[0], parts[1], parts[2], parts[3]);
  }
}

bool color::Named(CPDW_Color& member, CJS_PropValue& value) {
  v8::Isolate* isolate = GetJSObject() ? GetJSObject()->GetIsolate() : nullptr;
  if (!isolate) return false;
  CJS_Array array(isolate);
  if (value.IsGetting()) {
    ConvertPDWColorToArray(member, array);
    value << array;
    return true;
  }
  v8::Local<v8::Value> assigned = value;
  if (assigned.IsEmpty() || !assigned->IsArray()) return false;
  value >> array;
  ConvertArrayToPDWColor(array, member);
  return true;
}

#define JS_COLOR_NAMED(name, member)                                    \
  bool color::name(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) { \
    return Named(member, value);                                        \
  }
JS_COLOR_NAMED(black, m_crBlack)
JS_COLOR_NAMED(blue, m_crBlue)
JS_COLOR_NAMED(cyan, m_crCyan)
JS_COLOR_NAMED(dkGray, m_crDKGray)
JS_COLOR_NAMED(gray, m_crGray)
JS_COLOR_NAMED(green, m_crGreen)
JS_COLOR_NAMED(ltGray, m_crLTGray)
JS_COLOR_NAMED(magenta, m_crMagenta)
JS_COLOR_NAMED(red, m_crRed)
JS_COLOR_NAMED(transparent, m_crTransparent)
JS_COLOR_NAMED(white, m_crWhite)
JS_COLOR_NAMED(yellow, m_crYellow)
#undef JS_COLOR_NAMED

namespace {

// The colour of an argument; false when it is not an array.
bool ArgumentColor(const CJS_Value& value, CPDW_Color& colour) {
  if (!value.IsArrayObject()) return false;
  CJS_Array array(value.GetIsolate());
  if (!value.ConvertToArray(array)) return false;
  colour = CPDW_Color(PDW_COLORTYPE_TRANSPARENT);
  color::ConvertArrayToPDWColor(array, colour);
  return true;
}

}  // namespace

bool color::convert(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result, vx_wstring&) {
  if (params.GetSize() < 2) return false;
  CPDW_Color colour;
  if (!ArgumentColor(params[0], colour)) return false;
  vx_string name = params[1];
  int target = PDW_COLORTYPE_TRANSPARENT;
  if (name == "G")
    target = PDW_COLORTYPE_GRAY;
  else if (name == "RGB")
    target = PDW_COLORTYPE_RGB;
  else if (name == "CMYK")
    target = PDW_COLORTYPE_CMYK;
  colour.ConvertColorType(target);
  CJS_Array array(result.GetIsolate());
  ConvertPDWColorToArray(colour, array);
  result = CJS_Value(result.GetIsolate(), array);
  return true;
}

bool color::equal(IRF_JSContext*, const CJS_Parameters& params, CJS_Value& result, vx_wstring&) {
  if (params.GetSize() < 2) return false;
  CPDW_Color a;
  CPDW_Color b;
  if (!ArgumentColor(params[0], a) || !ArgumentColor(params[1], b)) return false;
  a.ConvertColorType(b.nColorType);
  const float d[4] = {a.fColor1 - b.fColor1, a.fColor2 - b.fColor2, a.fColor3 - b.fColor3,
                      a.fColor4 - b.fColor4};
  bool same = true;
  for (float x : d) same = same && x > -0.0001f && x < 0.0001f;
  result = CJS_Value(result.GetIsolate(), same);
  return true;
}

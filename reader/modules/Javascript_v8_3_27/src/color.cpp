#include "Javascript_v8_3_27/src/color.h"

void color::ConvertPDWColorToArray(const CPDW_Color& in, CJS_Array& out) {
  v8::Isolate* isolate = out.GetIsolate();
  switch (in.nColorType) {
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
      out.SetElement(0, CJS_Value(isolate, "T"));
      break;
  }
}

void color::ConvertArrayToPDWColor(CJS_Array& in, CPDW_Color& out) {
  out = CPDW_Color();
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
  if (name == "G") {
    out = CPDW_Color(PDW_COLORTYPE_GRAY, parts[0]);
  } else if (name == "RGB") {
    out = CPDW_Color(PDW_COLORTYPE_RGB, parts[0], parts[1], parts[2]);
  } else if (name == "CMYK") {
    out = CPDW_Color(PDW_COLORTYPE_CMYK, parts[0], parts[1], parts[2], parts[3]);
  }
}

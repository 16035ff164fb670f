// Colours as scripts write them: ["T"], ["G", g], ["RGB", r, g, b] and
// ["CMYK", c, m, y, k], components from 0 to 1.
#ifndef JS_COLOR_H
#define JS_COLOR_H

#include "Javascript_v8_3_27/src/JS_Value.h"
#include "PDFWindow/pdw_utils.h"

class color {
 public:
  // The array of a colour; a type outside the four gives ["T"].
  static void ConvertPDWColorToArray(const CPDW_Color& in, CJS_Array& out);
  // The colour of an array: the first element names the type exactly;
  // any other name leaves it transparent; missing components read 0.
  static void ConvertArrayToPDWColor(CJS_Array& in, CPDW_Color& out);
};

#endif  // JS_COLOR_H

// Fonts of a form's resource lists as objects of their own, so that the
// appearance streams written for its widgets can refer to them.
#ifndef PDF_FORM_FONTS_H
#define PDF_FORM_FONTS_H

#include <stdint.h>

#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_document;

// The font dictionary listed under `tag` in a resource font list (a DR's
// "Font"), as an object of its own that appearance streams can refer to.
// One written directly into the list is numbered and the list refers to it
// from then on; the dictionary stays the same, so fonts loaded from it stay
// valid. Null when the tag lists no dictionary or it cannot be numbered.
pdf_dictionary* IndirectInterFormFont(pdf_dictionary* fonts, pdf_document* doc,
                                      const vx_string& tag);
// The number of a font dictionary an appearance lists under `tag`; one that
// the widget's DR or the form's lists directly under that tag is made an
// object of its own first (IndirectInterFormFont). 0 when it has none.
uint32_t NumberInterFormFont(pdf_document* doc, const pdf_dictionary* formDict,
                             const pdf_dictionary* widgetDict, pdf_dictionary* fontDict,
                             const vx_string& tag);

#endif  // PDF_FORM_FONTS_H

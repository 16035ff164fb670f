// Choosing and registering the font of a review callout: base-14 names,
// their bold and italic forms, and the form's default resources.
#ifndef SG_REVIEWFONTS_H
#define SG_REVIEWFONTS_H

#include "vx/vx_string.h"

class CRF_Document;
class CRF_Reader;
class pdf_font;

class CSG_ReviewFonts {
 public:
  // 1 with the base-14 family in `standard` ("Times Roman" for Times);
  // 0, leaving `standard` alone, for other names and for Courier New and
  // Times New Roman, which are system fonts.
  static int GetStandardFont(const vx_string& name, vx_string& standard);
  static vx_string GetScriptName(CRF_Reader* reader, const vx_string& name);
  static vx_string GetFontFullName(const vx_string& name, int bold, int italic);
  static int GetCharSetByFontName(const vx_wstring& name);
  static int HasBoldItalicFont(const vx_string& name);
  static int IsFontBold(const vx_string& name);
  static int IsFontItalic(const vx_string& name);
  static float GetFontHeight(pdf_font* font, float size);
  // The form's font of that base name, else a new one added to the
  // document and to the form's default resources; null when it cannot be
  // made. `alias` is its resource name.
  static pdf_font* AddAnnotFont(CRF_Document* document, const vx_string& name, vx_string& alias);
};

#endif  // SG_REVIEWFONTS_H

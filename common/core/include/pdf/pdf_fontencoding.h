// Predefined encodings of simple fonts, glyph names and the 256-entry
// encoding value used to create standard fonts and write their Encoding.
#ifndef PDF_FONTENCODING_H
#define PDF_FONTENCODING_H

#include <stdint.h>
#include <wchar.h>

#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_object;

// Predefined character sets; also a simple font's base encoding.
#define PDFFONT_ENCODING_BUILTIN 0
#define PDFFONT_ENCODING_WINANSI 1
#define PDFFONT_ENCODING_MACROMAN 2
#define PDFFONT_ENCODING_MACEXPERT 3
#define PDFFONT_ENCODING_STANDARD 4
#define PDFFONT_ENCODING_ADOBE_SYMBOL 5
#define PDFFONT_ENCODING_ZAPFDINGBATS 6
#define PDFFONT_ENCODING_PDFDOC 7
#define PDFFONT_ENCODING_MS_SYMBOL 8

// The 256 Unicode values of a set (0: no glyph), or null for a set this
// build holds no table of.
const uint16_t* PDF_UnicodesForPredefinedCharSet(int set);
// The glyph name at a code of a set, or null.
const char* PDF_CharNameFromPredefinedCharSet(int set, uint8_t code);
// The lowest code of a set whose value is u (as 16 bits); 0 when none.
uint32_t PDF_PredefinedCharCodeFromUnicode(int set, wchar_t u);
// The Unicode value the Adobe Glyph List gives a name; 0 when it knows none.
wchar_t PDF_UnicodeFromAdobeName(const char* name);
// The same, and the list's conventions for other names: "uniXXXX",
// "uXXXX" to "uXXXXXX", and a variant suffix after a period dropped
// ("a.sc" is "a"); 0 for a name that says nothing or a value that is not a
// character.
wchar_t PDF_UnicodeFromGlyphName(const char* name);
// The list's name of a Unicode value; empty when it has none.
vx_string PDF_AdobeNameFromUnicode(wchar_t u);
// The Unicode value of a code (its low byte) in a FreeType charmap
// encoding (FT_ENCODING_*; 7 stands for PDFDocEncoding); 0 when unknown.
wchar_t FT_UnicodeFromCharCode(int encoding, uint32_t code);
// The lowest code (0-255) of u in a FreeType charmap encoding; 0 when none.
uint32_t FT_CharCodeFromUnicode(int encoding, wchar_t u);
// The ASCII stand-in of a character, or null.
const char* FCS_GetAltStr(wchar_t u);
// The code of a predefined encoding name (WinAnsiEncoding and so on), or -1.
int PDF_EncodingFromName(const vx_stringc& name);

class pdf_font_encoding {
 public:
  // No character at any code.
  pdf_font_encoding();
  // The values of a predefined set; none for a set without a table.
  explicit pdf_font_encoding(int set);

  // 1 when all 256 values equal the other's.
  int IsIdentical(const pdf_font_encoding* other) const;
  // The lowest code whose value is u; 0xFFFFFFFF when no code has it, so
  // callers can report the character as unencodable.
  uint32_t CharCodeFromUnicode(wchar_t u) const;
  // The Encoding entry that writes this encoding (owned by the caller), or
  // null when the font's own encoding serves.
  pdf_object* Realize() const;

  wchar_t m_Unicodes[256];
};

#endif  // PDF_FONTENCODING_H

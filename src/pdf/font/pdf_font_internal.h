// Helpers the font classes share and nothing outside them uses.
#ifndef PDF_FONT_INTERNAL_H
#define PDF_FONT_INTERNAL_H

#include <stdint.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "vx/vx_lock.h"
#include "vx/vx_memory.h"

// A value in font units in thousandths of an em, rounded and kept to 16
// bits as FreeType's metrics of PDF fonts are; the value itself when the
// face gives no units per em.
int PDF_TT2PDF(long value, FT_Face face);

// The charmap of a face with this platform and encoding id, or null.
// Charmaps FreeType made up from glyph names are not the font's: skipped.
FT_CharMap PDF_FindCharmap(FT_Face face, int platform, int encoding);
// The number of the font's own charmaps.
int PDF_CountFontCharmaps(FT_Face face);
// The font's own first Unicode charmap, or null.
FT_CharMap PDF_FindUnicodeCharmap(FT_Face face);

// The glyph a face shows for a Unicode value (or its twin code point, as
// U+2126 for U+03A9): by its "uniXXXX" name, else through the face's
// Unicode charmap (FreeType makes one from glyph names); 0 when none. The
// selected charmap is left as it was.
FT_UInt PDF_GlyphFromUnicode(FT_Face face, uint32_t unicode);

// The advance of a glyph of a standard font (index 0-13) in thousandths of
// an em, from the metrics compiled in; -1 when the font has no such glyph.
int PDF_GetStandardCharWidth(int index, const char* glyph_name);

#endif  // PDF_FONT_INTERNAL_H

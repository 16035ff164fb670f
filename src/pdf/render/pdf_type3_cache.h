// Device bitmaps of Type 3 glyphs, cached per font and per glyph size:
// upright glyphs are stretched with their top and bottom edges snapped to
// rows shared by the glyphs of one size (blue zones), others transformed.
#ifndef PDF_TYPE3_CACHE_H
#define PDF_TYPE3_CACHE_H

#include "pdf/pdf_render_cache.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

// Blue zones kept per glyph size.
#define PDF_TYPE3_MAX_BLUES 16

class pdf_type3_glyph {
 public:
  pdf_type3_glyph() : m_Top(0), m_Left(0) {}
  int m_Top;   // rows above the origin's row
  int m_Left;  // columns from the origin's column
  vx_dib m_Bitmap;
};

class pdf_type3_glyphs {
 public:
  pdf_type3_glyphs();
  ~pdf_type3_glyphs();

  pdf_type3_glyphs(const pdf_type3_glyphs&) = delete;
  pdf_type3_glyphs& operator=(const pdf_type3_glyphs&) = delete;

  // Snaps device rows to the zones within 0.8 pixel, adding new zones
  // while there are fewer than 16.
  void AdjustBlue(float top, float bottom, int& top_line, int& bottom_line);

  vx_ptr2ptr_map m_GlyphMap;  // character code -> pdf_type3_glyph* (null: none)
  int m_TopBlue[PDF_TYPE3_MAX_BLUES];
  int m_BottomBlue[PDF_TYPE3_MAX_BLUES];
  int m_TopBlueCount;
  int m_BottomBlueCount;
};

// The glyph sets of one Type 3 font, one per glyph size.
class pdf_type3_cache : public vx_object {
 public:
  explicit pdf_type3_cache(void* font) : m_pFont(font), m_SizeMap(10) {}
  ~pdf_type3_cache();

  pdf_type3_cache(const pdf_type3_cache&) = delete;
  pdf_type3_cache& operator=(const pdf_type3_cache&) = delete;

  // The set of a glyph matrix (its translation ignored; a, b, c, d rounded
  // to 1/10000), made on first use.
  pdf_type3_glyphs* GetGlyphSet(const vx_matrix& matrix);
  // The device glyph of a character under the glyph-to-device matrix (its
  // translation ignored), made on first request; a glyph that could not be
  // made is remembered as null and not tried again. Owned by the cache.
  pdf_type3_glyph* LoadGlyph(uint32_t code, const vx_matrix* matrix);
  int CountSets() const { return m_SizeMap.GetCount(); }

  void* m_pFont;  // the pdf_type3_font, not owned
  vx_string2ptr_map m_SizeMap;
};

// A device glyph from a glyph's bitmap and image matrix under the glyph
// matrix (translation ignored); null when it cannot be made.
pdf_type3_glyph* PDF_RenderType3Glyph(pdf_type3_glyphs* set, const vx_dib_source* bitmap,
                                      const vx_matrix& image_matrix, const vx_matrix& matrix);

#endif  // PDF_TYPE3_CACHE_H

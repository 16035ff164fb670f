/*
 * Turns the bitmaps of Type 3 glyphs into device-sized ones and keeps them for reuse. LoadGlyph
 * picks the set for the matrix, then the glyph within it, and calls PDF_RenderType3Glyph on a
 * miss. The set also carries the snapping zones, which grow as glyphs are made, so a glyph's edges
 * can depend on those made before it. Deleting the cache deletes its sets and their glyphs, so
 * pointers handed out end with it.
 */
#include "render/pdf_type3_cache.h"

#include <math.h>

#include <memory>

#include "pdf/pdf_type3font.h"

namespace {
// Adds 0.5 to a positive value and -0.5 otherwise, then truncates.
int Round(float v) { return (int)(v > 0 ? v + 0.5f : v - 0.5f); }

// The nearest zone closer than 0.8 (the first one on a tie), else the
// rounded value, stored as a new zone while there is room.
int SnapToZone(float value, int* zones, int& count) {
  // With a lone zone at 12, 12.7 snaps to 12, but 12.9 is 0.9 away and becomes a new zone at 13.
  // Once the zones are full, values are still rounded but no longer stored.
  int best = -1;
  float best_distance = 1000000;
  for (int i = 0; i < count; i++) {
    const float distance = fabsf(value - (float)zones[i]);
    if (distance < 0.8f && distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  if (best >= 0) return zones[best];
  const int line = Round(value);
  if (count < PDF_TYPE3_MAX_BLUES) zones[count++] = line;
  return line;
}

bool RowHasInk(const vx_dib_source* bitmap, int row) {
  const uint8_t* line = bitmap->GetScanline(row);
  if (!line) return false;
  const int width = bitmap->GetWidth();
  if (bitmap->GetBPP() == 1) {
    // Whole bytes come first, then the bits of a partial last byte: a width of 10 checks one byte
    // and two bits.
    for (int i = 0; i < width / 8; i++)
      if (line[i]) return true;
    for (int i = 0; i < width % 8; i++)
      if (line[width / 8] & (0x80 >> i)) return true;
    return false;
  }
  const int bytes = (bitmap->GetBPP() / 8 > 0 ? bitmap->GetBPP() / 8 : 1) * width;
  for (int i = 0; i < bytes; i++)
    if (line[i] > 64) return true;
  return false;
}
}  // namespace

pdf_type3_glyphs::pdf_type3_glyphs() : m_GlyphMap(10), m_TopBlueCount(0), m_BottomBlueCount(0) {
  m_GlyphMap.InitHashTable(253);
}

pdf_type3_glyphs::~pdf_type3_glyphs() {
  VX_POSITION pos = m_GlyphMap.GetStartPosition();
  while (pos) {
    void* key;
    void* value;
    m_GlyphMap.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_type3_glyph*>(value);
  }
}

void pdf_type3_glyphs::AdjustBlue(float top, float bottom, int& top_line, int& bottom_line) {
  top_line = SnapToZone(top, m_TopBlue, m_TopBlueCount);
  bottom_line = SnapToZone(bottom, m_BottomBlue, m_BottomBlueCount);
}

pdf_type3_cache::~pdf_type3_cache() {
  VX_POSITION pos = m_SizeMap.GetStartPosition();
  while (pos) {
    vx_string key;
    void* value;
    m_SizeMap.GetNextAssoc(pos, key, value);
    delete static_cast<pdf_type3_glyphs*>(value);
  }
}

pdf_type3_glyphs* pdf_type3_cache::GetGlyphSet(const vx_matrix& matrix) {
  // The key holds integers, so matrices that round alike share a set: 12.34567 becomes 123457.
  pdf_unique_key_gen key;
  key.Generate(4, Round(matrix.a * 10000), Round(matrix.b * 10000), Round(matrix.c * 10000),
               Round(matrix.d * 10000));
  const vx_stringc name(key.GetKey(), key.GetLength());
  void* found = nullptr;
  if (m_SizeMap.Lookup(name, found)) return static_cast<pdf_type3_glyphs*>(found);
  pdf_type3_glyphs* set = new pdf_type3_glyphs;
  m_SizeMap.SetAt(name, set);
  return set;
}

pdf_type3_glyph* PDF_RenderType3Glyph(pdf_type3_glyphs* set, const vx_dib_source* bitmap,
                                      const vx_matrix& image_matrix, const vx_matrix& matrix) {
  if (!bitmap || bitmap->GetHeight() <= 0) return nullptr;
  vx_matrix m = image_matrix;
  // Translation is left out so that one bitmap serves the glyph wherever it appears; the drawing
  // code adds the origin.
  m.Concat(vx_matrix(matrix.a, matrix.b, matrix.c, matrix.d, 0, 0));
  std::unique_ptr<vx_dib> result;
  int left = 0, top = 0;
  const bool upright = fabsf(m.a) / 100 > fabsf(m.b) && fabsf(m.d) / 100 > fabsf(m.c);
  // Only glyphs whose ink spans the whole bitmap height snap to the zones.
  if (upright && RowHasInk(bitmap, 0) && RowHasInk(bitmap, bitmap->GetHeight() - 1)) {
    // The image fills the unit square, so its edges map to m.f and m.d + m.f. With m.d = -9.6, m.f
    // = 0.3 and no zones yet, they are 0.3 and -9.3, snap to 0 and -9, and give height 9 and m_Top
    // 9. When y1 is the larger, the height turns negative and so carries the flip.
    const float y0 = m.f, y1 = m.d + m.f;
    int top_line = 0, bottom_line = 0;
    set->AdjustBlue(y0 < y1 ? y0 : y1, y0 < y1 ? y1 : y0, top_line, bottom_line);
    const int width = Round(m.a);
    const int height = y1 > y0 ? top_line - bottom_line : bottom_line - top_line;
    result.reset(bitmap->StretchTo(width, height, 0, nullptr));
    top = top_line;
    left = m.a < 0 ? Round(m.a + m.e) : Round(m.e);
  }
  // Also reached when the stretch returned nothing.
  if (!result) {
    result.reset(bitmap->TransformTo(&m, left, top, 0, nullptr));
    if (!result) return nullptr;
  }
  pdf_type3_glyph* glyph = new pdf_type3_glyph;
  glyph->m_Top = -top;
  glyph->m_Left = left;
  glyph->m_Bitmap.TakeOver(result.get());
  return glyph;
}

pdf_type3_glyph* pdf_type3_cache::LoadGlyph(uint32_t code, const vx_matrix* matrix) {
  pdf_type3_glyphs* set = GetGlyphSet(*matrix);
  void* found = nullptr;
  void* key = (void*)(uintptr_t)code;
  if (set->m_GlyphMap.Lookup(key, found)) return static_cast<pdf_type3_glyph*>(found);
  pdf_type3_char* glyph = static_cast<pdf_type3_font*>(m_pFont)->LoadChar(code, 0);
  pdf_type3_glyph* result = nullptr;
  // The character must already have its bitmap at the first request: a null stored below stays for
  // this matrix, even if a bitmap appears later. ProcessType3Text therefore calls ReduceToBitmap
  // first.
  if (glyph && glyph->m_pBitmap)
    result = PDF_RenderType3Glyph(set, glyph->m_pBitmap, glyph->m_ImageMatrix, *matrix);
  set->m_GlyphMap.SetAt(key, result);
  return result;
}

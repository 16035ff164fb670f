// Type 3 glyph bitmaps on the device: glyph sets per size, blue zones,
// stretched upright glyphs and transformed others.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_render_cache.h"
#include "pdf/pdf_type3font.h"
#include "pdf_open_test_util.h"

#include "../../../src/pdf/render/pdf_type3_cache.h"

namespace {

// A glyph bitmap whose ink fills `inked` rows from the top of `height`.
std::unique_ptr<vx_dib> Glyph(int width, int height, int first_inked, int last_inked) {
  std::unique_ptr<vx_dib> bitmap(new vx_dib);
  bitmap->Create(width, height, VX_DIB_8bppMask);
  bitmap->Clear(0);
  for (int y = first_inked; y <= last_inked; y++)
    memset((uint8_t*)bitmap->GetScanline(y), 255, width);
  return bitmap;
}

TEST(Type3Cache, GlyphSetsBySize) {
  pdf_type3_cache cache(nullptr);
  struct set_case {
    vx_matrix matrix;
    int sets_after;
  } cases[] = {
      {vx_matrix(10, 0, 0, -10, 0, 0), 1},
      {vx_matrix(10, 0, 0, -10, 55, 77), 1},       // translation only: same set
      {vx_matrix(10.00004f, 0, 0, -10, 0, 0), 1},  // below 1/20000: same set
      {vx_matrix(10.001f, 0, 0, -10, 0, 0), 2},
      {vx_matrix(0, 10, -10, 0, 0, 0), 3},
  };
  pdf_type3_glyphs* first = nullptr;
  for (const set_case& t : cases) {
    SCOPED_TRACE(t.sets_after);
    pdf_type3_glyphs* set = cache.GetGlyphSet(t.matrix);
    ASSERT_NE(set, nullptr);
    if (!first) first = set;
    if (t.sets_after == 1) {
      EXPECT_EQ(set, first);
    }
    EXPECT_EQ(cache.CountSets(), t.sets_after);
  }
}

TEST(Type3Cache, BlueZones) {
  pdf_type3_glyphs set;
  int top = 0, bottom = 0;
  set.AdjustBlue(10.3f, 20.6f, top, bottom);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(bottom, 21);
  // Within 0.8 of a zone: its row exactly.
  set.AdjustBlue(10.7f, 20.3f, top, bottom);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(bottom, 21);
  EXPECT_EQ(set.m_TopBlueCount, 1);
  // Farther: rounded, and a new zone.
  set.AdjustBlue(11.5f, 22.0f, top, bottom);
  EXPECT_EQ(top, 12);
  EXPECT_EQ(set.m_TopBlueCount, 2);
  for (int i = 0; i < 30; i++) set.AdjustBlue(100.0f + 2 * i, 300.0f + 2 * i, top, bottom);
  EXPECT_EQ(set.m_TopBlueCount, PDF_TYPE3_MAX_BLUES);
  EXPECT_EQ(top, 158);  // rounded though not stored
  EXPECT_EQ(set.m_BottomBlueCount, PDF_TYPE3_MAX_BLUES);
}

TEST(Type3Cache, RenderGlyph) {
  struct glyph_case {
    const char* what;
    int first_inked, last_inked;  // of 10 rows
    vx_matrix image_matrix;       // glyph bitmap to glyph space
    vx_matrix matrix;             // glyph space to device
    int width, height;            // of the device bitmap
    int left, top;
    int zones;  // top zones afterwards
  } cases[] = {
      {"upright: stretched and snapped", 0, 9, vx_matrix(1, 0, 0, 1, 0, 0),
       vx_matrix(20, 0, 0, -10, 0, 0), 20, 10, 0, 0, 1},
      {"mirrored: left edge at round(a + e)", 0, 9, vx_matrix(1, 0, 0, 1, 0, 0),
       vx_matrix(-20, 0, 0, -10, 0, 0), 20, 10, -20, 0, 1},
      {"d > 0: flipped, top at the smaller y", 0, 9, vx_matrix(1, 0, 0, 1, 0, 0),
       vx_matrix(20, 0, 0, 10, 0, 0), 20, 10, 0, 0, 1},
      {"ink short of the bottom row: transformed, no zone", 0, 5, vx_matrix(1, 0, 0, 1, 0, 0),
       vx_matrix(20, 0, 0, -10, 0, 0), 20, 10, 0, 0, 0},
  };
  for (const glyph_case& t : cases) {
    SCOPED_TRACE(t.what);
    pdf_type3_glyphs set;
    std::unique_ptr<vx_dib> bitmap = Glyph(8, 10, t.first_inked, t.last_inked);
    std::unique_ptr<pdf_type3_glyph> glyph(
        PDF_RenderType3Glyph(&set, bitmap.get(), t.image_matrix, t.matrix));
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->m_Bitmap.GetWidth(), t.width);
    EXPECT_EQ(glyph->m_Bitmap.GetHeight(), t.height);
    EXPECT_EQ(glyph->m_Left, t.left);
    EXPECT_EQ(set.m_TopBlueCount, t.zones);
  }
}

// One glyph cache per font; a font made again after the document's page
// data was cleared (often at the old font's address) gets a cache of its
// own, never the freed font's.
TEST(Type3Cache, OneCachePerFont) {
  pdfopen::context_scope scope;
  pdfopen::opened file(
      pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Count 0 /Kids [] >>",
                         "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] "
                         "/FontBBox [0 0 500 500] /CharProcs << >> >>",
                         "<< /Type /Font /Subtype /Type3 /FontMatrix [0.002 0 0 0.002 0 0] "
                         "/FontBBox [0 0 500 500] /CharProcs << >> >>"})
          .data);
  pdf_document* doc = file.doc();
  ASSERT_NE(doc, nullptr);
  pdf_docrender_data* data = doc->GetRenderData();
  std::set<pdf_type3_cache*> seen;
  for (int round = 0; round < 20; round++) {
    SCOPED_TRACE(round);
    pdf_font* a = doc->LoadFont(doc->GetIndirectObject(3)->GetDict());
    pdf_font* b = doc->LoadFont(doc->GetIndirectObject(4)->GetDict());
    ASSERT_TRUE(a && b && a->GetFontType() == PDFFONT_TYPE3 && b->GetFontType() == PDFFONT_TYPE3);
    pdf_type3_cache* cache = data->GetCachedType3(static_cast<pdf_type3_font*>(a));
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->m_pFont, a);
    EXPECT_EQ(data->GetCachedType3(static_cast<pdf_type3_font*>(a)), cache);
    pdf_type3_cache* other = data->GetCachedType3(static_cast<pdf_type3_font*>(b));
    EXPECT_NE(other, cache);
    EXPECT_EQ(other->m_pFont, b);
    EXPECT_TRUE(seen.insert(cache).second);
    EXPECT_TRUE(seen.insert(other).second);
    cache->GetGlyphSet(vx_matrix(10, 0, 0, 10, 0, 0));  // freed with the render data
    doc->ClearPageData();
  }
}

}  // namespace

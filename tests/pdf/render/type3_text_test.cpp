// Type 3 text on the page: glyph colours, translucent and clipping text,
// glyphs that show themselves, single-image glyphs kept as bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_type3font.h"
#include "render_test_util.h"

namespace {

using rendertest::OnePage;
using rendertest::Stream;

// A Type 3 font as object 5 whose glyph "a" is drawn by object 6 and "b"
// by object 7, with an 8 × 8 image mask as object 8 and the font itself as
// F1 in its own resources.
std::vector<std::string> Font(const std::string& glyph_a, const std::string& glyph_b) {
  return {
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 "
      "0.001 0 0] /CharProcs << /a 6 0 R /b 7 0 R >> /Encoding << /Type /Encoding "
      "/Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [1000 1000] /Resources "
      "<< /Font << /F1 5 0 R >> /XObject << /M 8 0 R >> >> >>",
      Stream(glyph_a), Stream(glyph_b),
      Stream("FFFFFFFFFFFFFFFF>",
             "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true "
             "/BitsPerComponent 1 /Decode [1 0] /Filter /ASCIIHexDecode")};
}

const char kSquare[] = "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f";
const char kMask[] = "1000 0 0 0 1000 1000 d1 1000 0 0 1000 0 0 cm /M Do";
const char kResources[] = "<< /Font << /F1 5 0 R >> >>";

struct pixel_case {
  const char* name;
  std::string content;
  std::string glyph_a;
  int x, y;           // a device pixel (y down) of the 100 × 100 page
  uint32_t expected;  // 0xRRGGBB, each channel within 8
};

std::vector<pixel_case> PixelCases() {
  return {
      {"ContentGlyphTakesTextColour", "0 0 1 rg BT /F1 40 Tf 10 10 Td (a) Tj ET", kSquare, 30, 70,
       0x0000FF},
      {"BitmapGlyphTakesTextColour", "1 0 0 rg BT /F1 40 Tf 10 10 Td (a) Tj ET", kMask, 30, 70,
       0xFF0000},
      {"ColouredGlyphKeepsItsColour", "1 0 0 rg BT /F1 40 Tf 10 10 Td (a) Tj ET",
       "1000 0 d0 0 1 0 rg 0 0 1000 1000 re f", 30, 70, 0x00FF00},
      {"TranslucentContentGlyph", "/G0 gs 0 0 1 rg BT /F1 40 Tf 10 10 Td (a) Tj ET", kSquare, 30,
       70, 0x8080FF},
      {"TranslucentBitmapGlyph", "/G0 gs 0 0 1 rg BT /F1 40 Tf 10 10 Td (a) Tj ET", kMask, 30, 70,
       0x8080FF},
      // Text used as a clip (mode 7) draws Type 3 glyphs instead.
      {"ClippingModeDrawsGlyphs", "0 0 1 rg BT 7 Tr /F1 40 Tf 10 10 Td (a) Tj ET", kSquare, 30, 70,
       0x0000FF},
      {"InvisibleModeDrawsNothing", "0 0 1 rg BT 3 Tr /F1 40 Tf 10 10 Td (a) Tj ET", kSquare, 30,
       70, 0xFFFFFF},
      // Each copy of the glyph shows two half-size copies of itself on its
      // top half; the nesting ends and the outer square is drawn.
      {"SelfDrawingGlyphEnds", "0 0 1 rg BT /F1 40 Tf 10 10 Td (a) Tj ET",
       "1000 0 d0 0 0 1000 500 re f BT /F1 0.5 Tf 0 500 Td (aa) Tj ET", 30, 80, 0x0000FF},
  };
}

void PrintTo(const pixel_case& c, std::ostream* os) { *os << c.name; }

class Type3Text : public testing::TestWithParam<pixel_case> {};

TEST_P(Type3Text, DrawsThePixel) {
  const pixel_case& c = GetParam();
  pdfopen::context_scope scope;
  const std::string resources = "<< /Font << /F1 5 0 R >> /ExtGState << /G0 << /ca 0.5 >> >> >>";
  pdfopen::opened file(OnePage(c.content, resources, Font(c.glyph_a, kSquare)));
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "at once");
    rendertest::always_pause pause;
    rendertest::render_result ours =
        rendertest::RenderPage(file.doc(), 0, 72, progressive, progressive ? &pause : nullptr);
    ASSERT_TRUE(ours.bitmap);
    EXPECT_EQ(ours.incomplete, 0);
    const uint32_t got = rendertest::Rgb(*ours.bitmap, c.x, c.y);
    for (int shift = 0; shift < 24; shift += 8)
      EXPECT_NEAR((int)((got >> shift) & 0xFF), (int)((c.expected >> shift) & 0xFF), 8)
          << std::hex << got;
  }
}

INSTANTIATE_TEST_SUITE_P(Glyphs, Type3Text, testing::ValuesIn(PixelCases()),
                         [](const testing::TestParamInfo<pixel_case>& info) {
                           return info.param.name;
                         });

// A glyph that is a single image taking the text colour keeps only the
// bitmap after its first use; a glyph with other content keeps it.
TEST(Type3TextGlyphs, SingleImageGlyphBecomesBitmap) {
  pdfopen::context_scope scope;
  pdfopen::opened file(
      OnePage("0 g BT /F1 40 Tf 10 10 Td (ab) Tj ET", kResources, Font(kMask, kSquare)));
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_object* font_object = file.doc()->GetIndirectObject(5);
  ASSERT_TRUE(font_object && font_object->GetDict());
  pdf_font* font = file.doc()->LoadFont(font_object->GetDict());
  ASSERT_TRUE(font && font->GetFontType() == PDFFONT_TYPE3);
  pdf_type3_font* type3 = static_cast<pdf_type3_font*>(font);
  rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, 72);
  ASSERT_TRUE(ours.bitmap);
  pdf_type3_char* a = type3->LoadChar('a');
  pdf_type3_char* b = type3->LoadChar('b');
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->m_pBitmap);
  EXPECT_FALSE(a->m_pForm);
  EXPECT_FALSE(b->m_pBitmap);
  EXPECT_TRUE(b->m_pForm);
  // Both glyphs are on the page, black on white.
  EXPECT_EQ(rendertest::Rgb(*ours.bitmap, 30, 70), 0u);
  EXPECT_EQ(rendertest::Rgb(*ours.bitmap, 70, 70), 0u);
  // Drawn again from the cached bitmap, the page is the same.
  rendertest::render_result again = rendertest::RenderPage(file.doc(), 0, 72);
  ASSERT_TRUE(again.bitmap);
  EXPECT_EQ(rendertest::DiffShare(*ours.bitmap, *again.bitmap), 0);
}

}  // namespace

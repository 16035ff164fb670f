// Glyph positions of CID text: vertical origins, and the transforms that
// turn a substitute's horizontal Japanese glyphs into their vertical forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_cidfont.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_text_renderer.h"
#include "pdf_open_test_util.h"
#include "render_test_util.h"
#include "vx/vx_render_device.h"

namespace {

// Object 3 is the Type 0 font, object 4 its descendant.
std::unique_ptr<pdf_font> LoadFont(pdfopen::opened* file) {
  pdf_document* doc = file->doc();
  pdf_object* obj = doc ? doc->GetIndirectObject(3) : nullptr;
  if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) return nullptr;
  return std::unique_ptr<pdf_font>(pdf_font::CreateFontF(doc, obj->GetDict()));
}

std::unique_ptr<pdfopen::opened> FontFile(const std::string& encoding, const std::string& ordering,
                                          const std::string& descendant_extra = "") {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 0 /Kids [] >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /GothicBBB-Medium /Encoding /" + encoding +
          " /DescendantFonts [4 0 R] >>",
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /GothicBBB-Medium "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (" +
          ordering +
          ") /Supplement 2 >> /W [97 [600]] /W2 [7889 [-1000 300 870]] /DW2 [880 -1000] " +
          descendant_extra + " >>"};
  return std::unique_ptr<pdfopen::opened>(new pdfopen::opened(pdfopen::BuildPdf(bodies).data));
}

struct expected_pos {
  float x, y;
  int adjust;
  float matrix[4];
};

void ExpectPositions(const pdf_charpos_list& list, const std::vector<expected_pos>& want) {
  ASSERT_EQ(list.m_nChars, (int)want.size());
  for (size_t i = 0; i < want.size(); i++) {
    SCOPED_TRACE(i);
    const vx_text_char_position& pos = list.m_pCharPos[i];
    EXPECT_NEAR(pos.m_OriginX, want[i].x, 1e-4);
    EXPECT_NEAR(pos.m_OriginY, want[i].y, 1e-4);
    EXPECT_EQ(pos.m_bGlyphAdjust, want[i].adjust);
    for (int k = 0; k < 4; k++) EXPECT_NEAR(pos.m_AdjustMatrix[k], want[i].matrix[k], 1e-6) << k;
    EXPECT_EQ(pos.m_FontCharWidth, 0);
  }
}

const float kMinus = -126.0f / 127;  // byte 129

TEST(CharPosList, Japan1SubstituteGlyphTransforms) {
  pdfopen::context_scope scope;
  // CID 97 has the transform (129 0 0 127 55 0), 98 none, 7889
  // (0 129 127 0 17 127); 0xFFFFFFFF is a kerning step and is skipped.
  // 7899 has a transform too, but maps to U+FE35, a vertical presentation
  // form the substitute draws as it is.
  const uint32_t codes[5] = {97, 0xFFFFFFFF, 98, 7889, 7899};
  const float positions[4] = {-4, -10, -20, -30};
  const float size = 10;
  struct font_case {
    const char* what;
    std::string encoding;
    std::vector<expected_pos> want;
  } cases[] = {
      {"vertical",
       "Identity-V",
       {// Origin (0, advance), less the vertical origin: (300, 880) from
        // the width 600 and DW2, (500, 880) from the default width, (300,
        // 870) from W2; then the transform's shift in font-size units.
        {-3 + 55.0f / 127 * size, -8.8f, 1, {kMinus, 0, 0, 1}},
        {-5, -10 - 8.8f, 0, {0, 0, 0, 0}},
        {-3 + 17.0f / 127 * size, -20 - 8.7f + size, 1, {0, kMinus, 1, 0}},
        {-5, -30 - 8.8f, 0, {0, 0, 0, 0}}}},
      {"horizontal",
       "Identity-H",
       {{55.0f / 127 * size, 0, 1, {kMinus, 0, 0, 1}},
        {-10, 0, 0, {0, 0, 0, 0}},
        {-20 + 17.0f / 127 * size, size, 1, {0, kMinus, 1, 0}},
        {-30, 0, 0, {0, 0, 0, 0}}}},
  };
  for (const font_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<pdfopen::opened> file = FontFile(c.encoding, "Japan1");
    std::unique_ptr<pdf_font> font = LoadFont(file.get());
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->GetFontType(), PDFFONT_CIDFONT);
    pdf_charpos_list list;
    list.Load(5, codes, positions, font.get(), size);
    ExpectPositions(list, c.want);
  }
}

TEST(CharPosList, NoTransformOutsideJapan1) {
  pdfopen::context_scope scope;
  std::unique_ptr<pdfopen::opened> file = FontFile("Identity-V", "GB1");
  std::unique_ptr<pdf_font> font = LoadFont(file.get());
  ASSERT_NE(font, nullptr);
  const uint32_t codes[2] = {97, 7889};
  const float positions[1] = {-10};
  pdf_charpos_list list;
  list.Load(2, codes, positions, font.get(), 10);
  ExpectPositions(list, {{-3, -8.8f, 0, {0, 0, 0, 0}}, {-3, -10 - 8.7f, 0, {0, 0, 0, 0}}});
}

TEST(CharPosList, TransformByteAsMatrixValue) {
  struct byte_case {
    uint8_t byte;
    float value;
  } cases[] = {
      {0, 0.0f},    {1, 1.0f / 127},      {55, 55.0f / 127},   {127, 1.0f},
      {128, -1.0f}, {129, -126.0f / 127}, {200, -55.0f / 127}, {255, 0.0f},
  };
  for (const byte_case& c : cases) {
    SCOPED_TRACE((int)c.byte);
    EXPECT_FLOAT_EQ(pdf_cid_font::CIDTransformToFloat(c.byte), c.value);
  }
}

// The box of the dark pixels in rows top..bottom − 1.
vx_rect InkBox(const vx_dib& bitmap, int top, int bottom) {
  vx_rect box(bitmap.GetWidth(), bottom, -1, top);
  for (int y = top; y < bottom && y < bitmap.GetHeight(); y++)
    for (int x = 0; x < bitmap.GetWidth(); x++) {
      if ((rendertest::Rgb(bitmap, x, y) & 0xFF) >= 128) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
    }
  return box;
}

// Vertical Japanese text in a substitute font against pdftoppm: the long
// vowel mark has no vertical form in the font and is turned by the CID's
// transform; the brackets map to vertical presentation forms and are drawn
// as they are.
TEST(CharPosList, VerticalJapaneseAgreesWithPdftoppm) {
  VX_REQUIRE_TOOL("pdftoppm");
  pdfopen::context_scope scope;
  // UTF-16 of "ーー（ー）" through UniJIS-UCS2-V.
  const std::string content = "BT /F1 36 Tf 1 0 0 1 30 190 Tm <30FC30FCFF0830FCFF09> Tj ET";
  const std::string data = rendertest::OnePage(
      content, "<< /Font << /F1 5 0 R >> >>",
      {"<< /Type /Font /Subtype /Type0 /BaseFont /GothicBBB-Medium /Encoding /UniJIS-UCS2-V "
       "/DescendantFonts [6 0 R] >>",
       "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /GothicBBB-Medium /CIDSystemInfo << "
       "/Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /FontDescriptor 7 0 R /DW 1000 >>",
       "<< /Type /FontDescriptor /FontName /GothicBBB-Medium /Flags 4 /FontBBox [-174 -268 1001 "
       "944] "
       "/ItalicAngle 0 /Ascent 752 /Descent -271 /CapHeight 742 /StemV 58 >>"},
      200);
  const std::string path = vxtest::ScratchDir() + "/vertical.pdf";
  ASSERT_TRUE(vxtest::WriteFile(path, data));
  pdfopen::opened file(data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  rendertest::render_result ours = rendertest::RenderPage(file.doc(), 0, 72);
  ASSERT_NE(ours.bitmap, nullptr);
  std::unique_ptr<vx_dib> theirs = rendertest::OracleRender("pdftoppm", path, 1, 72);
  ASSERT_NE(theirs, nullptr);
  // The substitute fonts differ in weight, hence a loose share; each
  // glyph's inked box (one 36-pixel band per glyph) must match.
  EXPECT_LT(rendertest::DiffShare(*ours.bitmap, *theirs), 0.02);
  for (int band = 0; band < 5; band++) {
    SCOPED_TRACE(band);
    const vx_rect a = InkBox(*ours.bitmap, 10 + 36 * band, 46 + 36 * band);
    const vx_rect b = InkBox(*theirs, 10 + 36 * band, 46 + 36 * band);
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_NEAR(a.left, b.left, 2);
    EXPECT_NEAR(a.right, b.right, 2);
    // pdftoppm takes the font's own vertical long vowel mark, a little
    // shorter than the turned horizontal one.
    EXPECT_NEAR(a.top, b.top, 5);
    EXPECT_NEAR(a.bottom, b.bottom, 5);
  }
}

}  // namespace

// Text objects drawn through the text renderer: rendering modes, stroked
// text and text used as a clip.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_text_renderer.h"
#include "pdf/pdf_textobj.h"
#include "pdf_open_test_util.h"
#include "vx/vx_render_device.h"

namespace {

// "HHH" in Helvetica 40 at (10, 10) of a 160 × 60 page, y up.
pdf_pageobject_text* Text(int mode) {
  pdf_font* font = pdf_font::GetStockFont("Helvetica");
  if (!font) return nullptr;
  pdf_pageobject_text* text = new pdf_pageobject_text;
  text->DefaultStates();
  pdf_text_state_data* state = text->m_TextState.GetModify();
  state->m_pFont = font;
  state->m_FontSize = 40;
  state->m_TextMode = mode;
  const uint32_t codes[3] = {'H', 'H', 'H'};
  // Glyph widths are in thousandths of the font size, so a width of 722 at size 40 advances 722 *
  // 40 / 1000 = 28.88 units.
  const float advance = font->GetCharWidthF('H', 0) * 40 / 1000;
  // One position fewer than there are codes: the first glyph sits at the text origin, so only the
  // second and third need an offset.
  const float positions[2] = {advance, 2 * advance};
  text->SetData(3, codes, positions, 10, 10);
  text->m_GraphState.GetModify()->m_fWidth = 2;
  float advance_x = 0, advance_y = 0;
  text->CalcPositionData(&advance_x, &advance_y, 1, 0);
  return text;
}

// Looks at the lowest byte alone, which is blue. That is enough for black on white, but pure red
// or yellow would count as dark too.
int DarkPixels(const vx_dib& bitmap) {
  int dark = 0;
  for (int y = 0; y < bitmap.GetHeight(); y++)
    for (int x = 0; x < bitmap.GetWidth(); x++)
      if ((bitmap.GetPixel(x, y) & 0xFF) < 128) dark++;
  return dark;
}

int Render(pdf_pageobjects* list) {
  vx_dib bitmap;
  bitmap.Create(160, 60, VX_DIB_Rgb32);
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  pdf_render_context context;
  context.Create(nullptr, nullptr, nullptr);
  // Page y runs up and bitmap rows run down, so y becomes 60 - y: the text baseline at 10 lands on
  // row 50.
  vx_matrix flip(1, 0, 0, -1, 0, 60);
  context.AppendObjectList(list, &flip);
  context.Render(&device, nullptr, nullptr);
  return DarkPixels(bitmap);
}

TEST(TextRender, Modes) {
  pdfopen::context_scope scope;
  // Modes 3 (invisible) and 7 (clip only) must leave the page white, while 4 fills the glyphs as
  // well as adding them to the clip.
  struct mode_case {
    int mode;
    bool draws;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, true}, {7, false}};
  int filled = 0, stroked = 0;
  for (const mode_case& t : cases) {
    SCOPED_TRACE(t.mode);
    std::unique_ptr<pdf_pageobjects> list(new pdf_pageobjects(1));
    // The list is filled by hand with no content to parse, so it is marked as parsed before
    // rendering.
    list->m_ParseState = PDFPARSE_DONE;
    pdf_pageobject_text* text = Text(t.mode);
    ASSERT_NE(text, nullptr);
    list->AddObject(text);
    const int dark = Render(list.get());
    if (t.draws)
      EXPECT_GT(dark, 100);
    else
      EXPECT_EQ(dark, 0);
    if (t.mode == 0) filled = dark;
    if (t.mode == 1) stroked = dark;
  }
  // Outlines of a 2-point pen cover less than the filled glyphs' H bars.
  EXPECT_NE(filled, stroked);
}

TEST(TextRender, TextAsClip) {
  pdfopen::context_scope scope;
  std::unique_ptr<pdf_pageobjects> list(new pdf_pageobjects(1));
  list->m_ParseState = PDFPARSE_DONE;
  pdf_pageobject_path* rect = new pdf_pageobject_path;
  GetWritablePath(rect->m_Path)->AppendRect(0, 0, 160, 60);
  rect->m_FillType = 2;
  rect->DefaultStates();
  rect->CalcBoundingBox();
  pdf_pageobject_text* clip_text = Text(7);
  ASSERT_NE(clip_text, nullptr);
  pdf_pageobject_text* texts[1] = {clip_text};
  rect->m_ClipPath.AppendTexts(texts, 1);
  list->AddObject(rect);
  const int clipped = Render(list.get());

  std::unique_ptr<pdf_pageobjects> plain(new pdf_pageobjects(1));
  plain->m_ParseState = PDFPARSE_DONE;
  plain->AddObject(Text(0));
  const int glyphs = Render(plain.get());
  // The black rectangle shows only inside the glyphs.
  EXPECT_GT(clipped, 100);
  // An ignored clip would leave the whole page dark: 9600 pixels, twice this bound.
  EXPECT_LT(clipped, 160 * 60 / 2);
  // The same string filled in mode 0 is the reference; a fifth of its count is allowed for
  // differing edge pixels.
  EXPECT_NEAR(clipped, glyphs, glyphs / 5);
}

}  // namespace

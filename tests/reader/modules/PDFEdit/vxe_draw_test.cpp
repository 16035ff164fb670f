// DrawEdit against an outside renderer: the edits edit_demo writes, drawn
// by the engine at 144 dpi, put each glyph's ink within 1 px of where
// pdftoppm puts the same glyph of the written page; a selection shows white
// text on its own background colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "docdata_test_util.h"
#include "edit_demo_edits.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "pdf_open_test_util.h"
#include "render/render_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

std::string Str(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

struct ink_box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

// The inked pixels of a bitmap inside a device rectangle.
ink_box InkIn(const vx_dib& bitmap, int l, int t, int r, int b) {
  ink_box box;
  for (int y = std::max(t, 0); y < std::min(b, bitmap.GetHeight()); y++)
    for (int x = std::max(l, 0); x < std::min(r, bitmap.GetWidth()); x++)
      if (rendertest::Inked(rendertest::Rgb(bitmap, x, y))) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// Page space to the pixels of a 300 x 200 page at 144 dpi.
const vx_matrix kPageToDevice(2, 0, 0, -2, 0, 400);

std::unique_ptr<vx_dib> WhiteBitmap() {
  std::unique_ptr<vx_dib> bitmap(new vx_dib);
  bitmap->Create(600, 400, VX_DIB_Rgb32);
  bitmap->Clear(0xFFFFFFFF);
  return bitmap;
}

// Device cell of each character: its advance across, its line's height.
template <class Fn>
void ForEachCell(IVXE_Edit* edit, Fn fn) {
  IVXE_Iterator* it = edit->GetIterator();
  it->SetAt(0);
  while (it->NextWord()) {
    pdf_vt_word word;
    pdf_vt_line line;
    if (!it->GetWord(word) || !it->GetLine(line)) continue;
    float l = word.ptPos.x, r = word.ptPos.x + word.fWidth;
    float t = line.ptPos.y + line.fAscent, b = line.ptPos.y + line.fDescent;
    // Afterwards t holds the largest device y (the cell's bottom row).
    kPageToDevice.TransformRect(l, r, t, b);
    fn(word, static_cast<int>(l), static_cast<int>(b), static_cast<int>(r) + 1,
       static_cast<int>(t) + 1);
  }
}

struct demo {
  demo() {
    map.Initial(nullptr);
    lines = MakeDemoLines(&map);
    comb = MakeDemoComb(&map);
  }
  ~demo() {
    IVXE_Edit::DelEdit(lines);
    IVXE_Edit::DelEdit(comb);
  }
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
  IVXE_Edit* lines;
  IVXE_Edit* comb;
};

TEST(VxeDrawEdit, GlyphsWhereThePdfToPpmPageHasThem) {
  std::string pdf = docdata::Scratch("edit-demo-draw.pdf");
  ASSERT_EQ(vxtest::RunCommand(std::string(VX_EDIT_DEMO) + " " + vxtest::ShellQuote(pdf)), 0);
  std::unique_ptr<vx_dib> oracle = rendertest::OracleRender("pdftoppm", pdf, 1, 144);
  ASSERT_NE(oracle, nullptr);
  ASSERT_EQ(oracle->GetWidth(), 600);
  ASSERT_EQ(oracle->GetHeight(), 400);

  demo d;
  std::unique_ptr<vx_dib> ours = WhiteBitmap();
  vx_device device;
  device.Attach(ours.get());
  for (IVXE_Edit* edit : {d.lines, d.comb})
    IVXE_Edit::DrawEdit(&device, &kPageToDevice, edit, 0xFF000000, 0, pdf_rect(), vx_gpoint(),
                        nullptr);
  int glyphs = 0;
  std::vector<bool> in_cell(600 * 400, false);
  for (IVXE_Edit* edit : {d.lines, d.comb}) {
    ForEachCell(edit, [&](const pdf_vt_word& word, int l, int t, int r, int b) {
      for (int y = std::max(t - 1, 0); y < std::min(b + 1, 400); y++)
        for (int x = std::max(l - 1, 0); x < std::min(r + 1, 600); x++) in_cell[y * 600 + x] = true;
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << (int)word.wChar);
      // A pixel of slack around the cell for anti-aliased edges.
      ink_box a = InkIn(*ours, l - 1, t - 1, r + 1, b + 1);
      ink_box o = InkIn(*oracle, l - 1, t - 1, r + 1, b + 1);
      if (word.wChar == L' ') return;
      ASSERT_FALSE(a.empty());
      ASSERT_FALSE(o.empty());
      EXPECT_NEAR(a.left, o.left, 1);
      EXPECT_NEAR(a.right, o.right, 1);
      EXPECT_NEAR(a.top, o.top, 1);
      EXPECT_NEAR(a.bottom, o.bottom, 1);
      glyphs++;
    });
  }
  EXPECT_EQ(glyphs, 12 + 4 + 5);  // "Hello (World)" less its space, 4 ideographs, 5 cells
  // Nothing inked outside the characters' cells on either side.
  int stray_ours = 0, stray_oracle = 0;
  for (int y = 0; y < 400; y++)
    for (int x = 0; x < 600; x++) {
      if (in_cell[y * 600 + x]) continue;
      if (rendertest::Inked(rendertest::Rgb(*ours, x, y))) stray_ours++;
      if (rendertest::Inked(rendertest::Rgb(*oracle, x, y))) stray_oracle++;
    }
  EXPECT_EQ(stray_ours, 0);
  EXPECT_EQ(stray_oracle, 0);
}

TEST(VxeDrawEdit, SelectionIsWhiteOnItsBackground) {
  demo d;
  d.lines->SetSel(1, 3);  // "el"
  std::unique_ptr<vx_dib> bitmap = WhiteBitmap();
  vx_device device;
  device.Attach(bitmap.get());
  IVXE_Edit::DrawEdit(&device, &kPageToDevice, d.lines, 0xFF000000, 0, pdf_rect(), vx_gpoint(),
                      nullptr);
  int index = 0;
  ForEachCell(d.lines, [&](const pdf_vt_word&, int l, int t, int r, int b) {
    index++;
    if (index > 4) return;
    int background = 0, white = 0;
    for (int y = t + 1; y < b - 1; y++)
      for (int x = l + 1; x < r - 1; x++) {
        uint32_t rgb = rendertest::Rgb(*bitmap, x, y);
        if (rgb == 0x003371) background++;
        if (rgb == 0xFFFFFF) white++;
      }
    SCOPED_TRACE(index);
    if (index == 2 || index == 3) {
      EXPECT_GT(background, 0);
      EXPECT_GT(white, 0);  // the glyph itself
    } else {
      EXPECT_EQ(background, 0);
    }
  });
}

}  // namespace

namespace {

std::string Bytes(pdf_pageobject_text* text) {
  std::string out;
  for (int i = 0; i < text->CountChars(); i++) {
    uint32_t code = 0;
    float kerning = 0;
    text->GetCharInfo(i, code, kerning);
    out += static_cast<char>(code);
  }
  return out;
}

// One object per line and font run, in order, placed where the iterator
// puts the run's first character, in the colour asked for.
TEST(VxeGeneratePageObjects, RunsPerLineAndFont) {
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
  map.Initial(nullptr);
  IVXE_Edit* edit = IVXE_Edit::NewEdit();
  edit->SetFontMap(&map);
  edit->SetPlateRect(pdf_rect(0, 200, 0, 100), 0);
  edit->SetFontSize(12, 0);
  edit->SetMultiLine(1, 0);
  edit->Initialize();
  edit->SetText(L"ab\x4E2D\r\ncd", 0);
  pdf_pageobjects objects;
  std::vector<pdf_pageobject_text*> made;
  IVXE_Edit::GeneratePageObjects(&objects, edit, vx_gpoint(5, 7), nullptr, 0xFF336699, made);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(objects.CountObjects(), 3);
  EXPECT_EQ(Bytes(made[0]), "ab");
  EXPECT_EQ(Bytes(made[2]), "cd");
  EXPECT_EQ(made[0]->m_TextState.GetObject()->m_pFont, map.GetPDFFont(0));
  EXPECT_NE(made[1]->m_TextState.GetObject()->m_pFont, map.GetPDFFont(0));
  EXPECT_EQ(Str(map.GetPDFFontAlias(
                made[1]->m_TextState.GetObject()->m_pFont == map.GetPDFFont(1) ? 1 : 2)),
            "SimSun_86");
  IVXE_Iterator* it = edit->GetIterator();
  it->SetAt(0);
  it->NextWord();
  pdf_vt_word first;
  ASSERT_TRUE(it->GetWord(first));
  EXPECT_FLOAT_EQ(made[0]->GetPosX(), first.ptPos.x + 5);
  EXPECT_FLOAT_EQ(made[0]->GetPosY(), first.ptPos.y + 7);
  EXPECT_LT(made[2]->GetPosY(), made[0]->GetPosY());                   // the second line is below
  EXPECT_EQ(made[0]->m_ColorState.GetObject()->m_FillRGB, 0x996633u);  // r | g << 8 | b << 16
  IVXE_Edit::DelEdit(edit);
}

}  // namespace

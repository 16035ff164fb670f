// Repaint bookkeeping and the metrics provider of the edit engine.
#include <gtest/gtest.h>

#include <vector>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "pdf_open_test_util.h"

namespace {

pdf_vt_wordrange Line(int sec, int line, int last) {
  return pdf_vt_wordrange(pdf_vt_wordplace(sec, line, -1), pdf_vt_wordplace(sec, line, last));
}

struct line_entry {
  pdf_vt_wordrange range;
  pdf_rect rect;
};

std::vector<pdf_rect> Refresh(const std::vector<line_entry>& old_lines,
                              const std::vector<line_entry>& new_lines, int alignment) {
  CVXE_Refresh refresh;
  for (const line_entry& l : old_lines) refresh.Push(l.range, l.rect);
  refresh.BeginRefresh();
  for (const line_entry& l : new_lines) refresh.Push(l.range, l.rect);
  refresh.Analyse(alignment);
  return refresh.GetRefreshRects();
}

void ExpectRects(const std::vector<pdf_rect>& got, const std::vector<pdf_rect>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(got[i].left, want[i].left);
    EXPECT_FLOAT_EQ(got[i].right, want[i].right);
    EXPECT_FLOAT_EQ(got[i].bottom, want[i].bottom);
    EXPECT_FLOAT_EQ(got[i].top, want[i].top);
  }
}

TEST(VxeRefresh, Analyse) {
  line_entry a{Line(0, 0, 3), pdf_rect(0, 40, 10, 20)};
  line_entry a_longer{Line(0, 0, 4), pdf_rect(0, 50, 10, 20)};
  line_entry a_centred{Line(0, 0, 4), pdf_rect(5, 55, 10, 20)};
  line_entry b{Line(0, 1, 2), pdf_rect(0, 30, 0, 10)};
  line_entry b_taller{Line(0, 1, 2), pdf_rect(0, 30, -2, 10)};
  line_entry c{Line(0, 2, 1), pdf_rect(0, 20, -10, 0)};
  line_entry c_moved{Line(0, 2, 1), pdf_rect(0, 20, -12, -2)};

  // No old lines: every new one; no new lines: every old one.
  ExpectRects(Refresh({}, {a, b}, 0), {a.rect, b.rect});
  ExpectRects(Refresh({a, b}, {}, 0), {a.rect, b.rect});
  // Nothing changed: nothing to repaint.
  ExpectRects(Refresh({a, b}, {a, b}, 0), {});
  // A left-aligned line that grew at its end: only the new strip.
  ExpectRects(Refresh({a}, {a_longer}, 0), {pdf_rect(40, 50, 10, 20)});
  // ... and one that shrank.
  ExpectRects(Refresh({a_longer}, {a}, 0), {pdf_rect(40, 50, 10, 20)});
  // Centred text moves as a whole: the union of both.
  ExpectRects(Refresh({a}, {a_centred}, 1), {pdf_rect(0, 55, 10, 20)});
  // A line that changed height repaints itself and every line below.
  ExpectRects(Refresh({a, b, c}, {a, b_taller, c_moved}, 0),
              {pdf_rect(0, 30, -2, 10), pdf_rect(0, 20, -12, 0)});
}

TEST(VxeRefresh, ContainedRectangleListedOnce) {
  CVXE_Refresh refresh;
  refresh.AddRefresh(pdf_rect(0, 100, 0, 100));
  refresh.AddRefresh(pdf_rect(10, 20, 10, 20));
  refresh.AddRefresh(pdf_rect(90, 110, 0, 10));
  ExpectRects(refresh.GetRefreshRects(), {pdf_rect(0, 100, 0, 100), pdf_rect(90, 110, 0, 10)});
  refresh.EndRefresh();
  EXPECT_TRUE(refresh.GetRefreshRects().empty());
}

TEST(VxeProvider, LettersWidthsAndMissingFonts) {
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
  map.Initial(nullptr);
  CVXE_Provider provider(&map);
  struct latin_case {
    wchar_t ch;
    bool latin;
  };
  const latin_case cases[] = {{L'A', true},   {L'z', true},    {L'-', true},    {L'\'', true},
                              {0xE9, true},   {0x2AF, true},   {L'5', false},   {L' ', false},
                              {0x2B0, false}, {0x4E2D, false}, {0x100E9, false}};
  for (const latin_case& c : cases) {
    SCOPED_TRACE((int)c.ch);
    EXPECT_EQ(provider.IsLatinWord(c.ch), c.latin);
  }
  EXPECT_EQ(provider.GetCharWidth(0, L'a', 0), 556);  // Helvetica
  EXPECT_EQ(provider.GetCharWidth(0, 0x4E2D, 0), 0);  // no code in the font
  EXPECT_EQ(provider.GetCharWidth(7, L'a', 0), 0);    // no font at that index
  EXPECT_EQ(provider.GetTypeAscent(7), 0);
  EXPECT_EQ(provider.GetTypeDescent(7), 0);
  EXPECT_EQ(provider.GetDefaultFontIndex(), 0);
}

}  // namespace

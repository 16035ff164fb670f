// List boxes: wheel, keys, letters, clicks and hover choose items and tell
// the filler once; the scroll bar follows the content; the stream holds
// only visible items. The child-window list stacks and clamps.
#include <gtest/gtest.h>

#include <string>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_listbox.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "pdf_open_test_util.h"
#include "pdw_filler_support.h"
#include "pdw_test_support.h"

namespace {

// The default list, high enough for two items without scrolling. Tests that need scrolling pass a
// rectangle only 30 high and add six items.
const pdf_rect kRect(0, 120, 0, 60);

// A list box filled with fruit names and wired to a recording filler, ready for input calls. Tests
// drive the list directly, then read the selection from it and the reports from the filler.
class list_box {
 public:
  explicit list_box(unsigned styles, int items, pdf_rect rect = kRect) {
    map.Initial(nullptr);
    list.Create(BorderedParam(&handler, &map, PDWS_VSCROLL | styles, rect));
    const wchar_t* names[] = {L"Apple", L"Banana", L"Cherry", L"Date", L"Elder", L"Fig"};
    // The names repeat after the sixth, so item 6 would be "Apple" again.
    for (int i = 0; i < items; ++i) list.AddString(names[i % 6]);
    // Attached after the strings are added, so filling the list cannot leave reports in the log.
    list.SetFillerNotify(&filler);
  }
  // Runs before the members are destroyed, so the list is taken down while its filler, handler and
  // font map still exist.
  ~list_box() { list.Destroy(); }

  vx_gpoint ItemCentre(int index) const {
    const pdf_rect r = list.GetList()->GetItemRect(index);
    return vx_gpoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The text of the latest report, or an empty string when nothing has been reported, since back()
  // needs an entry.
  std::wstring Last() const {
    return filler.strokes.empty() ? std::wstring() : filler.strokes.back().change;
  }

  // The order of these members matters: they are destroyed in reverse, so the list goes first and
  // the scope last.
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  recording_handler handler;
  fake_filler filler;
  CPDW_ListBox list;
};

TEST(PdwListBox, WheelKeysAndLettersMoveTheSelectionAndReportOnce) {
  list_box b(0, 3);
  // Selecting from code is not reported: after the wheel turn below the log holds a single stroke.
  b.list.Select(0);
  EXPECT_EQ(b.list.OnMouseWheel(-120, vx_gpoint(10, 10), 0), 1);
  EXPECT_EQ(b.list.GetCurSel(), 1);
  ASSERT_EQ(b.filler.strokes.size(), 1u);
  const fake_filler::stroke& s = b.filler.strokes[0];
  EXPECT_EQ(s.edit_or_list, 0);
  // A wheel turn reports 0 here, while the keys and letters further down report 1.
  EXPECT_EQ(s.key_down, 0);
  EXPECT_EQ(s.change, L"Banana");
  EXPECT_EQ(s.start, 0);
  // The range covers the new text: "Banana" has six letters, while "Apple", the item left behind,
  // has five.
  EXPECT_EQ(s.end, 6);
  EXPECT_EQ(b.filler.afters, 1);

  EXPECT_EQ(b.list.OnMouseWheel(120, vx_gpoint(10, 10), 0), 1);
  EXPECT_EQ(b.list.GetCurSel(), 0);

  // The rows share one list and depend on their order, each starting from the selection the last
  // one left: 0, then 1, 2, 0, 0, 2 and 2.
  struct Case {
    const char* name;
    bool is_key;
    unsigned code;
    int result, selected;
  } cases[] = {
      {"down", true, PDW_KEY_DOWN, 1, 1}, {"end", true, PDW_KEY_END, 1, 2},
      {"home", true, PDW_KEY_HOME, 1, 0}, {"other key", true, PDW_KEY_DELETE, 0, 0},
      {"letter c", false, 'c', 1, 2},     {"letter nothing starts with", false, 'z', 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = b.filler.strokes.size();
    const int result = c.is_key ? b.list.OnKeyDown(c.code, 0) : b.list.OnChar(c.code, 0);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(b.list.GetCurSel(), c.selected);
    // An accepted key adds exactly one stroke. An ignored one adds none and leaves the selection
    // alone.
    ASSERT_EQ(b.filler.strokes.size(), before + (c.result ? 1 : 0));
    if (c.result) {
      EXPECT_EQ(b.filler.strokes.back().key_down, 1);
    }
  }
}

// When the filler asks to exit during the first report, the change is still logged once but the
// second report must not follow.
TEST(PdwListBox, FillerExitSkipsTheAfterReport) {
  list_box b(0, 3);
  b.filler.exit_before = true;
  b.list.OnKeyDown(PDW_KEY_DOWN, 0);
  EXPECT_EQ(b.filler.strokes.size(), 1u);
  EXPECT_EQ(b.filler.afters, 0);
}

TEST(PdwListBox, ClickHoverAndDrag) {
  // With the hover style the selection follows the pointer without a button press, both down and
  // back up the list.
  list_box hover(PLBS_HOVERSEL, 3);
  hover.list.OnMouseMove(hover.ItemCentre(2), 0);
  EXPECT_EQ(hover.list.GetCurSel(), 2);
  hover.list.OnMouseMove(hover.ItemCentre(1), 0);
  EXPECT_EQ(hover.list.GetCurSel(), 1);
  EXPECT_TRUE(hover.filler.strokes.empty());  // hovering reports nothing

  list_box click(0, 3);
  click.list.OnMouseMove(click.ItemCentre(2), 0);
  EXPECT_EQ(click.list.GetCurSel(), -1);  // no hover without the style
  click.list.OnLButtonDown(click.ItemCentre(0), 0);
  EXPECT_TRUE(click.list.IsFocused());
  EXPECT_TRUE(click.list.IsCaptureMouse());
  EXPECT_EQ(click.list.GetCurSel(), 0);
  // A captured drag follows the model's drag selection.
  click.list.OnMouseMove(click.ItemCentre(1), 0);
  EXPECT_EQ(click.list.GetCurSel(), 1);
  click.list.OnLButtonUp(click.ItemCentre(1), 0);
  EXPECT_FALSE(click.list.IsCaptureMouse());
  // Press, drag and release together make one report, and it names the item under the release, not
  // "Apple" where the press began.
  ASSERT_EQ(click.filler.strokes.size(), 1u);
  EXPECT_EQ(click.Last(), L"Banana");
  // Outside the client area a press does nothing.
  click.list.OnLButtonDown(vx_gpoint(-5, 5), 0);
  EXPECT_EQ(click.list.GetCurSel(), 1);
}

// The bar exists from creation and is only shown or hidden. Two items fit into the list; the six
// added below bring it to eight, which do not.
TEST(PdwListBox, ScrollBarFollowsTheContent) {
  list_box b(0, 2);
  CPDW_ScrollBar* bar = b.list.GetVScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->IsVisible());
  // Measured while the bar is hidden, so the later check can show that the visible bar takes 12
  // units from the client's width.
  const float wide = b.list.GetClientRect().right;
  for (int i = 0; i < 6; ++i) b.list.AddString(L"More");
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_FLOAT_EQ(b.list.GetClientRect().right, wide - 12);
  // The plate still spans the strip under the bar.
  EXPECT_EQ(b.list.GetList()->GetPlateRect(), b.list.GetListRect());
  b.list.ResetContent();
  EXPECT_FALSE(bar->IsVisible());
}

TEST(PdwListBox, TheScrollBarScrollsTheList) {
  list_box b(0, 6, pdf_rect(0, 120, 0, 30));
  CPDW_ScrollBar* bar = b.list.GetVScrollBar();
  ASSERT_TRUE(bar && bar->IsVisible());
  EXPECT_EQ(b.list.GetList()->GetTopItem(), 0);
  const float first = b.list.GetFirstHeight();
  // Scroll positions are content heights that fall towards the end of the list, so two item
  // heights below the plate's top is the upper edge of item 2.
  float y = b.list.GetList()->GetPlateRect().top - 2 * first;
  // The position travels as the address of a float cast to an integer, so y must be a float and
  // stay alive during the call.
  b.list.OnNotify(bar, PNM_SCROLLWINDOW, SBT_VSCROLL, reinterpret_cast<long long>(&y));
  EXPECT_EQ(b.list.GetList()->GetTopItem(), 2);
  // Keys scroll the list, and the bar's thumb with it.
  const float thumb = bar->GetData().fScrollPos;
  b.list.OnKeyDown(PDW_KEY_END, 0);
  EXPECT_NE(bar->GetData().fScrollPos, thumb);
}

// Scrolling back to item 0 puts the selected last item out of view. GetTopVisibleIndex is then
// more than a getter: the top was 0 just before the call and is greater afterwards.
TEST(PdwListBox, TopVisibleIndexBringsTheSelectionIntoView) {
  list_box b(0, 6, pdf_rect(0, 120, 0, 30));
  b.list.Select(5);
  b.list.SetTopVisibleIndex(0);
  EXPECT_EQ(b.list.GetList()->GetTopItem(), 0);
  const int top = b.list.GetTopVisibleIndex();
  EXPECT_GT(top, 0);
  EXPECT_LE(top, 5);
}

TEST(PdwListBox, StreamHoldsVisibleItemsOnly) {
  list_box empty(0, 0);
  vx_string base;
  empty.list.GetAppearanceStream(base);
  EXPECT_EQ(std::string(base.c_str()).find("/Tx BMC"), std::string::npos);

  list_box b(0, 6, pdf_rect(0, 120, 0, 30));
  b.list.Select(1);
  vx_string s;
  b.list.GetAppearanceStream(s);
  // Built with its length, so a zero byte in the content would not cut the text short.
  const std::string stream(s.c_str(), s.GetLength());
  // The clip is the 120 x 30 window less 1 unit on each side, and less 12 for the scroll bar: 120
  // - 2 - 12 = 106 wide and 30 - 2 = 28 high.
  EXPECT_NE(stream.find("/Tx BMC\nq\n1.000000 1.000000 106.000000 28.000000 re W n\n"),
            std::string::npos)
      << stream;
  EXPECT_NE(stream.find("0 0.200000 0.443137 rg\n"), std::string::npos);         // selection
  EXPECT_NE(stream.find("1.000000 1.000000 1.000000 rg\n"), std::string::npos);  // its text
  EXPECT_NE(stream.find("(Apple)"), std::string::npos);
  EXPECT_EQ(stream.find("(Fig)"), std::string::npos);  // below the plate
}

// A child whose item height is fixed.
class fixed_row : public CPDW_Wnd {
 public:
  explicit fixed_row(float h) : m_h(h) {}
  // Ignores the width it is given, so the stacking test can work with exact heights.
  float GetItemHeight(float) override { return m_h; }

 private:
  float m_h;
};

TEST(PdwListCtrl, RowsStackWithTheirSpaces) {
  CPDW_ListCtrl ctrl;
  PDW_CREATEPARAM p;
  p.dwFlags = PDWS_VISIBLE;
  p.dwBorderWidth = 0;
  p.rcRectWnd = pdf_rect(0, 100, 0, 50);
  ctrl.Create(p);
  // The container deletes its children when destroyed.
  fixed_row* rows[3] = {new fixed_row(10), new fixed_row(20), new fixed_row(30)};
  for (fixed_row* row : rows) {
    PDW_CREATEPARAM c;
    c.dwFlags = PDWS_CHILD | PDWS_VISIBLE;
    c.pParentWnd = &ctrl;
    row->Create(c);
  }
  ctrl.SetItemSpace(2);
  ctrl.SetTopSpace(4);
  ctrl.SetBottomSpace(4);
  ctrl.ResetContent(0);
  // Top and bottom of each row, going down from 0. The top space puts the first at -4, and its
  // height of 10 ends it at -14; a space of 2 starts the next at -16. The last ends at -68, and
  // the bottom space of 4 makes the content 72 high.
  const float expected[3][2] = {{-4, -14}, {-16, -36}, {-38, -68}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const pdf_rect r = rows[i]->GetWindowRect();
    EXPECT_FLOAT_EQ(r.top, expected[i][0]);
    EXPECT_FLOAT_EQ(r.bottom, expected[i][1]);
    EXPECT_FLOAT_EQ(r.left, 0);
    EXPECT_FLOAT_EQ(r.right, 100);
    EXPECT_EQ(ctrl.GetItemIndex(rows[i]), i);
  }
  EXPECT_EQ(ctrl.GetScrollArea(), pdf_rect(0, 100, -72, 0));
  EXPECT_FLOAT_EQ(ctrl.GetContentsHeight(100), 72);
  // Only the last rows again, from the one before them.
  rows[2]->Move(pdf_rect(), 0, 0);
  // Lays out from index 2 on, taking the start from row 1: its bottom at -36 less the space of 2
  // gives -38 again.
  ctrl.ResetContent(2);
  EXPECT_FLOAT_EQ(rows[2]->GetWindowRect().top, -38);

  // Each coordinate is clamped to the scroll area on its own: 500 becomes 100 and -500 becomes
  // -72.
  ctrl.SetScrollPos(vx_gpoint(500, -500));
  EXPECT_EQ(ctrl.GetScrollPos(), vx_gpoint(100, -72));
  ctrl.SetScrollPos(vx_gpoint(-5, 5));
  EXPECT_EQ(ctrl.GetScrollPos(), vx_gpoint(0, 0));
  // Content space to the container's: the client's top-left is (0, 0).
  EXPECT_EQ(ctrl.InToOut(vx_gpoint(10, -10)), vx_gpoint(10, 40));
  // The client is 50 high and the scroll position is back at (0, 0), so the two spaces differ by
  // 50 in y: 40 - 50 = -10.
  EXPECT_EQ(ctrl.OutToIn(vx_gpoint(10, 40)), vx_gpoint(10, -10));
  CPDW_Wnd stranger;
  EXPECT_EQ(ctrl.GetItemIndex(&stranger), -1);
  ctrl.Destroy();
}

}  // namespace

// The icon list: which row a press or drag selects, the arrow keys at the
// ends, the label colours of a row, an empty list, and its drawing.
#include <gtest/gtest.h>

#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_iconlist.h"
#include "pdf_open_test_util.h"
#include "pdw_test_support.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// Drives an icon list with presses, drags, keys and direct selection, and compares the selected
// index with the changes reported to a target. The icon_list fixture builds the set-up: an
// initialised font map, a 200 by 200 window with a scroll bar, the target and the row texts. Row
// positions are measured from the live items, so presses follow the layout. The target keeps
// reports in order, which lets a test check both what was reported and what was not.
class recording_target : public IPDW_IconList_Notify {
 public:
  void OnNoteListSelChanged(int index) override { selected.push_back(index); }
  std::vector<int> selected;
};

// Members are destroyed in reverse order, so the list goes before the target, handler and map it
// was given pointers to, and the context scope goes last. The destructor body closes the window
// while all of them still exist.
struct icon_list {
  explicit icon_list(int count) : list(count) {
    map.Initial(nullptr);
    PDW_CREATEPARAM p = BorderedParam(&handler, &map, PDWS_VSCROLL, pdf_rect(0, 200, 0, 200));
    list.Create(p);
    list.SetNotify(&target);
    for (int i = 0; i < count; i++) list.SetListString(i, (L"Row " + std::to_wstring(i)).c_str());
  }
  ~icon_list() { list.Destroy(); }
  CPDW_IconList_Content* content() { return list.GetContent(); }
  // The top of a row in the content's coordinates.
  float Top(int index) {
    // index must name an existing row, as the item is used unchecked; an empty list can't call
    // this.
    CPDW_IconList_Item* item = content()->GetListItem(index);
    return item->ChildToParent(item->GetWindowRect()).top;
  }
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  recording_handler handler;
  recording_target target;
  CPDW_IconList list;
};

TEST(PdwIconList, PressesSelectTheRowUnderThePoint) {
  icon_list t(5);
  ASSERT_NE(nullptr, t.content());
  ASSERT_EQ(5, t.content()->CountItems());
  EXPECT_EQ(-1, t.list.GetSelect());
  struct row {
    const char* name;
    float y;
    int expected;
  };
  // Coordinates grow upwards and a row is 20 high, so this is the lower edge of the last row.
  const float bottom = t.Top(4) - 20;
  const std::vector<row> rows = {
      {"inside row 2", t.Top(2) - 5, 2},
      {"below the last top", bottom - 50, 4},
      {"above every row", t.Top(0) + 30, 0},
      {"just under row 1's top", t.Top(1) - 0.5f, 1},
  };
  // One list serves all cases, and each expects another row than the case before, so each adds one
  // report.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    t.content()->OnLButtonDown(vx_gpoint(50, r.y), 0);
    t.content()->OnLButtonUp(vx_gpoint(50, r.y), 0);
    EXPECT_EQ(r.expected, t.list.GetSelect());
  }
  // A drag with the button down follows the pointer.
  t.content()->OnLButtonDown(vx_gpoint(50, t.Top(1) - 5), 0);
  t.content()->OnMouseMove(vx_gpoint(50, t.Top(3) - 5), 0);
  t.content()->OnLButtonUp(vx_gpoint(50, t.Top(3) - 5), 0);
  EXPECT_EQ(3, t.list.GetSelect());
  t.content()->OnMouseMove(vx_gpoint(50, t.Top(0) - 5), 0);
  EXPECT_EQ(3, t.list.GetSelect());
  // The last case left row 1 selected, so the press that starts the drag reports nothing; only the
  // move to row 3 does, and the move after the release is ignored.
  EXPECT_EQ((std::vector<int>{2, 4, 0, 1, 3}), t.target.selected);
}

TEST(PdwIconList, ArrowKeysStopAtTheEnds) {
  icon_list t(3);
  t.list.SetSelect(0);
  // The key counts as handled even though the selection has nowhere to go; the letter below is not
  // handled.
  EXPECT_TRUE(t.content()->OnKeyDown(PDW_KEY_UP, 0));
  EXPECT_EQ(0, t.list.GetSelect());
  t.content()->OnKeyDown(PDW_KEY_DOWN, 0);
  t.content()->OnKeyDown(PDW_KEY_DOWN, 0);
  EXPECT_EQ(2, t.list.GetSelect());
  t.content()->OnKeyDown(PDW_KEY_DOWN, 0);
  EXPECT_EQ(2, t.list.GetSelect());
  t.content()->OnKeyDown(PDW_KEY_UP, 0);
  EXPECT_EQ(1, t.list.GetSelect());
  EXPECT_FALSE(t.content()->OnKeyDown('a', 0));
  // Changes only: 0, 1, 2, 1.
  EXPECT_EQ((std::vector<int>{0, 1, 2, 1}), t.target.selected);
  // Without notifications nothing more is reported.
  t.list.EnableNotify(0);
  // The selection really moves here, from 1 to 0, so only the disabled notification keeps the
  // count at 4.
  t.list.SetSelect(0);
  EXPECT_EQ(4u, t.target.selected.size());
}

TEST(PdwIconList, LabelColoursFollowSelectionAndFocus) {
  icon_list t(3);
  CPDW_IconList_Item* one = t.content()->GetListItem(1);
  ASSERT_NE(nullptr, one);
  t.list.SetSelect(1);
  EXPECT_EQ(1.0f, one->GetLabel()->GetTextColor().fColor1);
  t.list.SetSelect(2);
  EXPECT_EQ(0.0f, one->GetLabel()->GetTextColor().fColor1);
  // Row 2 holds the selection now. Gaining and losing focus leaves row 1 at 0.5, distinct from the
  // 1 of a selected row and the 0 of a deselected one.
  one->SetFocus();
  one->KillFocus();
  EXPECT_EQ(0.5f, one->GetLabel()->GetTextColor().fColor1);
  EXPECT_EQ(vx_wstring(L"Row 1"), t.list.GetListString(1));
  // An index past the last row gives an empty string.
  EXPECT_TRUE(t.list.GetListString(7).IsEmpty());
  EXPECT_EQ(20, t.list.GetListItemHeight());
}

TEST(PdwIconList, EmptyListSelectsNothing) {
  icon_list t(0);
  t.content()->OnLButtonDown(vx_gpoint(50, 100), 0);
  t.content()->OnLButtonUp(vx_gpoint(50, 100), 0);
  t.content()->OnKeyDown(PDW_KEY_DOWN, 0);
  t.content()->OnKeyDown(PDW_KEY_UP, 0);
  // Row 0 doesn't exist in an empty list, so the selection must stay at -1 and nothing may be
  // reported.
  t.list.SetSelect(0);
  EXPECT_EQ(-1, t.list.GetSelect());
  EXPECT_TRUE(t.target.selected.empty());
}

TEST(PdwIconList, LongListsScrollTheSelectionIntoView) {
  icon_list t(20);  // 20 rows of 20 with 4 between: 476 high in 200
  EXPECT_GT(t.list.GetContentHeight(), 400);
  t.list.SetSelect(19);
  EXPECT_GT(t.list.GetScrollPos(), 0);
  pdf_rect client = t.content()->GetClientRect();
  // Top less the row height of 20 is the row's lower edge, which must not fall below the visible
  // area; 0.01 allows for rounding.
  EXPECT_GE(t.Top(19) - 20, client.bottom - 0.01f);
  // Drawing the selected row paints its fill somewhere in the window.
  vx_dib bitmap;
  ASSERT_TRUE(bitmap.Create(200, 200, VX_DIB_Rgb32));
  vx_device device;
  ASSERT_TRUE(device.Attach(&bitmap));
  vx_rect all(0, 0, 200, 200);
  device.FillRect(&all, 0xFFFFFFFF);
  vx_matrix m(1, 0, 0, -1, 0, 200);
  t.list.DrawAppearance(&device, &m);
  int selection = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 200; x++) {
      unsigned c = bitmap.GetPixel(x, y) & 0xFFFFFF;
      // Either of two fill colours counts, and each matching pixel adds one.
      selection += c == 0xBFBFBF || c == 0x003371;
    }
  EXPECT_GT(selection, 100);
}

}  // namespace

// The list model: layout, single and multiple selection with Shift and
// Control, typed-letter search, scrolling, cancelling and emptying, with
// the notifications a list box receives.
#include "PDFEdit/vxe_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "pdf_open_test_util.h"

namespace {

class list_sink : public IVXE_ListNotify {
 public:
  void IOnSetScrollInfoX(float, float, float, float, float, float) override { x_calls++; }
  void IOnSetScrollInfoY(float, float, float, float, float, float) override { info_y++; }
  void IOnSetScrollPosX(float) override { x_calls++; }
  void IOnSetScrollPosY(float y) override {
    scrolls++;
    last_y = y;
  }
  void IOnInvalidateRect(pdf_rect*) override { repaints++; }
  int x_calls = 0, info_y = 0, scrolls = 0, repaints = 0;
  float last_y = 0;
};

struct list_env {
  explicit list_env(std::vector<const wchar_t*> items, int multiple = 0, float height = 100) {
    map.Initial(nullptr);
    list = static_cast<CVX_ListCtrl*>(IVXE_List::NewList());
    list->SetFontMap(&map);
    list->SetNotify(&sink);
    list->SetMultipleSel(multiple);
    list->SetFontSize(12);
    list->SetPlateRect(pdf_rect(0, 100, 0, height));
    for (const wchar_t* item : items) list->AddString(item);
  }
  ~list_env() { IVXE_List::DelList(list); }
  std::set<int> Selected() const {
    std::set<int> out;
    for (int i = 0; i < list->GetCount(); i++)
      if (list->IsItemSelected(i)) out.insert(i);
    return out;
  }
  // The middle of an item, in the list's outer space.
  vx_gpoint At(int index) const {
    pdf_rect r = list->GetItemRect(index);
    return vx_gpoint(10, (r.top + r.bottom) / 2);
  }
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
  CVX_ListCtrl* list;
  list_sink sink;
};

const std::vector<const wchar_t*> kSeven = {L"zero", L"one",  L"two", L"three",
                                            L"four", L"five", L"six"};

TEST(VxeList, LayoutTopToBottom) {
  list_env env(kSeven);
  float height = env.list->GetFirstHeight();
  ASSERT_GT(height, 0);
  for (int i = 0; i < 7; i++) {
    pdf_rect r = env.list->GetItemRect(i);
    EXPECT_FLOAT_EQ(r.top, 100 - height * i);
    EXPECT_FLOAT_EQ(r.bottom, 100 - height * (i + 1));
    EXPECT_EQ(env.list->GetItemIndex(env.At(i)), i);
  }
  EXPECT_FLOAT_EQ(env.list->GetContentRect().bottom, 100 - 7 * height);
  EXPECT_GT(env.sink.info_y, 0);
  EXPECT_EQ(env.sink.x_calls, 0);
}

TEST(VxeList, MultipleSelectionWithShiftAndControl) {
  list_env env(kSeven, 1);
  struct step {
    const char* name;
    int item;
    int shift, ctrl;
    bool drag;
    std::set<int> selected;
    int caret, anchor;
  };
  const step steps[] = {
      {"click 2", 2, 0, 0, false, {2}, 2, 2},
      {"shift-click 5", 5, 1, 0, false, {2, 3, 4, 5}, 5, 2},
      {"ctrl-click 3", 3, 0, 1, false, {2, 4, 5}, 3, 3},
      {"ctrl-click 1 selects it", 1, 0, 1, false, {1, 2, 4, 5}, 1, 1},
      // The last Control-click selected, so a Control-drag adds.
      {"ctrl-drag 1 to 0 adds", 0, 0, 1, true, {0, 1, 2, 4, 5}, 0, 1},
      {"ctrl-click 5 deselects", 5, 0, 1, false, {0, 1, 2, 4}, 5, 5},
      {"ctrl-drag 5 to 2 deselects the range", 2, 0, 1, true, {0, 1}, 2, 5},
      {"plain drag selects anchor to here", 6, 0, 0, true, {5, 6}, 6, 5},
      {"plain click resets", 4, 0, 0, false, {4}, 4, 4},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.drag)
      env.list->OnMouseMove(env.At(s.item), s.shift, s.ctrl);
    else
      env.list->OnMouseDown(env.At(s.item), s.shift, s.ctrl);
    EXPECT_EQ(env.Selected(), s.selected);
    EXPECT_EQ(env.list->GetCaret(), s.caret);
    EXPECT_EQ(env.list->GetAnchor(), s.anchor);
  }
}

TEST(VxeList, ShiftClickWithoutAnAnchorSelectsOneItem) {
  list_env env(kSeven, 1);
  env.list->OnMouseDown(env.At(3), 1, 0);
  EXPECT_EQ(env.Selected(), std::set<int>({3}));
  EXPECT_EQ(env.list->GetAnchor(), 3);
}

TEST(VxeList, Keys) {
  struct key_case {
    const char* name;
    int multiple;
    int start;  // selected (or caret) item first; -1 none
    int key;    // 0 up, 1 down, 2 home, 3 end
    int shift, ctrl;
    std::set<int> selected;
  };
  const key_case cases[] = {
      {"down from nothing", 0, -1, 1, 0, 0, {0}},
      {"up from nothing stays", 0, -1, 0, 0, 0, {}},
      {"down", 0, 2, 1, 0, 0, {3}},
      {"down on the last", 0, 6, 1, 0, 0, {6}},
      {"up on the first", 0, 0, 0, 0, 0, {0}},
      {"home", 0, 4, 2, 0, 0, {0}},
      {"end", 0, 1, 3, 0, 0, {6}},
      {"multiple: shift down extends", 1, 2, 1, 1, 0, {2, 3}},
      {"multiple: ctrl down moves the caret only", 1, 2, 1, 0, 1, {2}},
      {"multiple: shift end", 1, 4, 3, 1, 0, {4, 5, 6}},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    list_env env(kSeven, c.multiple, 1000);
    if (c.start >= 0) env.list->OnVK(c.start, 0, 0);
    switch (c.key) {
      case 0:
        env.list->OnVK_UP(c.shift, c.ctrl);
        break;
      case 1:
        env.list->OnVK_DOWN(c.shift, c.ctrl);
        break;
      case 2:
        env.list->OnVK_HOME(c.shift, c.ctrl);
        break;
      default:
        env.list->OnVK_END(c.shift, c.ctrl);
        break;
    }
    EXPECT_EQ(env.Selected(), c.selected);
  }
}

TEST(VxeList, DownOnTheLastItemDoesNotScroll) {
  list_env env(kSeven);
  env.list->OnVK_END(0, 0);
  float y = env.list->GetScrollPos().y;
  int scrolls = env.sink.scrolls;
  env.list->OnVK_DOWN(0, 0);
  EXPECT_EQ(env.list->GetSelect(), 6);
  EXPECT_EQ(env.sink.scrolls, scrolls);
  EXPECT_FLOAT_EQ(env.list->GetScrollPos().y, y);
}

TEST(VxeList, TypedLettersFindTheFirstMatch) {
  list_env env({L"apple", L"banana", L"berry", L"\U00020000x", L"\U0001F600"});
  EXPECT_TRUE(env.list->OnChar(L'b', 0, 0));
  EXPECT_EQ(env.list->GetSelect(), 1);
  EXPECT_FALSE(env.list->OnChar(L'b', 0, 0));  // banana again, nothing new
  EXPECT_EQ(env.list->GetSelect(), 1);
  EXPECT_TRUE(env.list->OnChar(L'A', 0, 0));  // case-blind for a to z
  EXPECT_EQ(env.list->GetSelect(), 0);
  // Whole code points beyond U+FFFF.
  EXPECT_TRUE(env.list->OnChar(static_cast<wchar_t>(0x20000), 0, 0));
  EXPECT_EQ(env.list->GetSelect(), 3);
  EXPECT_TRUE(env.list->OnChar(static_cast<wchar_t>(0x1F600), 0, 0));
  EXPECT_EQ(env.list->GetSelect(), 4);
  // U+20000 and U+10000 share their low 16 bits: no false match.
  EXPECT_FALSE(env.list->OnChar(static_cast<wchar_t>(0x10000), 0, 0));
  EXPECT_EQ(env.list->GetText(), vx_wstring(L"\U0001F600"));
}

TEST(VxeList, ClicksAboveAndBelowTheItems) {
  list_env env({L"a", L"b", L"c"});
  env.list->OnMouseDown(vx_gpoint(10, 1), 0, 0);  // below the last item
  EXPECT_EQ(env.list->GetSelect(), 2);
  env.list->OnMouseDown(vx_gpoint(10, 150), 0, 0);  // above the plate
  EXPECT_EQ(env.list->GetSelect(), 0);
}

TEST(VxeList, ScrollToListItemBothWays) {
  list_env env(kSeven, 0, 0);
  float h = env.list->GetFirstHeight();
  env.list->SetPlateRect(pdf_rect(0, 100, 0, 2.5f * h));  // shows two and a half items
  env.list->ScrollToListItem(5);  // below: its bottom meets the plate's bottom
  EXPECT_NEAR(env.list->GetItemRect(5).bottom, 0, 0.001);
  EXPECT_EQ(env.list->GetTopItem(), 4);
  env.list->ScrollToListItem(1);  // above: its top meets the plate's top
  EXPECT_NEAR(env.list->GetItemRect(1).top, 2.5f * h, 0.001);
  EXPECT_EQ(env.list->GetTopItem(), 1);
  int scrolls = env.sink.scrolls;
  env.list->ScrollToListItem(2);  // already inside: nothing
  env.list->ScrollToListItem(9);  // no such item
  EXPECT_EQ(env.sink.scrolls, scrolls);
  env.list->SetTopItem(6);  // the last item at the top, space below
  EXPECT_NEAR(env.list->GetItemRect(6).top, 2.5f * h, 0.001);
}

TEST(VxeList, Cancel) {
  list_env single({L"a", L"b"});
  single.list->Select(1);
  single.list->Cancel();
  EXPECT_EQ(single.list->GetSelect(), -1);
  EXPECT_TRUE(single.Selected().empty());
  single.list->SetCaret(1);  // single selection has no caret
  EXPECT_EQ(single.list->GetCaret(), -1);

  list_env multiple({L"a", L"b", L"c"}, 1);
  multiple.list->OnMouseDown(multiple.At(0), 0, 0);
  multiple.list->OnMouseDown(multiple.At(2), 1, 0);
  multiple.list->Cancel();
  // Pending deselections apply with the next change.
  multiple.list->Select(1);
  EXPECT_EQ(multiple.Selected(), std::set<int>({1}));
}

TEST(VxeList, EmptyForgetsSelectionCaretAnchorAndRecords) {
  list_env env({L"a", L"b", L"c", L"d"}, 1);
  env.list->OnMouseDown(env.At(3), 0, 0);
  env.list->Empty();
  EXPECT_EQ(env.list->GetCount(), 0);
  EXPECT_EQ(env.list->GetCaret(), -1);
  EXPECT_EQ(env.list->GetAnchor(), -1);
  EXPECT_EQ(env.list->GetSelect(), -1);
  env.list->AddString(L"x");
  env.list->AddString(L"y");
  env.list->AddString(L"z");
  env.list->AddString(L"w");
  // A Shift-click must not reach back to the old anchor, nor a stale record
  // select the new item 3.
  env.list->OnMouseDown(env.At(1), 1, 0);
  EXPECT_EQ(env.Selected(), std::set<int>({1}));
  EXPECT_EQ(env.list->GetText(), vx_wstring(L"y"));

  list_env single({L"a", L"b"});
  single.list->Select(1);
  single.list->Empty();
  single.list->AddString(L"c");
  EXPECT_EQ(single.list->GetSelect(), -1);
  EXPECT_TRUE(single.list->GetText().IsEmpty());
}

TEST(VxeList, EmptyListAnswers) {
  list_env env({});
  EXPECT_FLOAT_EQ(env.list->GetFirstHeight(), 1.0f);
  EXPECT_EQ(env.list->GetItemIndex(vx_gpoint(5, 5)), 0);
  EXPECT_TRUE(env.list->GetText().IsEmpty());
  EXPECT_EQ(env.list->GetFirstSelected(), -1);
  EXPECT_EQ(env.list->GetItemEdit(0), nullptr);
  EXPECT_FALSE(env.list->OnChar(L'a', 0, 0));
  env.list->OnVK_DOWN(0, 0);
  env.list->OnVK_END(1, 1);
  env.list->OnMouseDown(vx_gpoint(5, 5), 1, 1);
  EXPECT_EQ(env.list->GetSelect(), -1);
}

}  // namespace

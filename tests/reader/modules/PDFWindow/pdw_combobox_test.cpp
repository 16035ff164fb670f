// Combo boxes: where the list opens and how far, keys that step through
// the options, a clicked option taken into the edit part, and the drop
// button's triangle.
#include <gtest/gtest.h>

#include <string>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_combobox.h"
#include "pdf_open_test_util.h"
#include "pdw_filler_support.h"
#include "pdw_test_support.h"

namespace {

// Builds a real combo box over a recording handler and a fake filler, then works it through its
// public mouse, key and focus calls. Opening asks the filler for room: the filler sees a minimum
// and maximum height, answers with a side and a height, and the box grows its own window by that
// much. Closing brings the window back to this rectangle, which many tests compare against.
// Choices made by key, letter or click end up in the edit text, the selected index and the strokes
// recorded by the filler, and the tests check that these agree.
const pdf_rect kRect(10, 160, 100, 120);

// Holds a combo box with everything it points to. The box is the last member, so it is destroyed
// before the filler, handler and font map it was given; a member it uses must stay above it.
class combo {
 public:
  combo(unsigned styles, int options, pdf_rect rect = kRect) {
    // The font map is set up before Create, which receives a pointer to it through the parameters.
    map.Initial(nullptr);
    PDW_CREATEPARAM p;
    p.pSystemHandler = &handler;
    p.hAttachedWnd = &handler;
    p.pFontMap = &map;
    p.pAttachedData = &handler;
    p.dwFlags = PDWS_VISIBLE | PDWS_BORDER | PDWS_VSCROLL | styles;
    p.dwBorderWidth = 1;
    p.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
    p.rcRectWnd = rect;
    p.fFontSize = 12;
    box.Create(p);
    const wchar_t* names[] = {L"Red", L"Green", L"Blue", L"Cyan", L"Magenta"};
    for (int i = 0; i < options; ++i) box.AddString(names[i]);
    // Attached after the options are added, so the filler's counters start from zero for the
    // test's own actions.
    box.SetFillerNotify(&filler);
  }
  ~combo() { box.Destroy(); }

  std::wstring Text() const {
    const vx_wstring t = box.GetText();
    // Copied with its length, so the comparison covers the whole text and not just the part up to
    // a null character.
    return std::wstring(t.c_str(), t.GetLength());
  }
  // Presses the drop button through the combo box's own routing.
  void ClickButton() {
    const pdf_rect r = box.GetButton()->GetWindowRect();
    const vx_gpoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Goes to the box and not to the button, so the box has to find the child under the point. The
    // centre is worked out anew on each click, since opening changes the layout.
    box.OnLButtonDown(centre, 0);
    box.OnLButtonUp(centre, 0);
  }

  pdfopen::context_scope scope;
  CVXE_FontMap map;
  recording_handler handler;
  fake_filler filler;
  CPDW_ComboBox box;
};

TEST(PdwComboBox, ChildrenAndLayoutWhenClosed) {
  combo c(PCBS_ALLOWCUSTOMTEXT, 3);
  EXPECT_EQ(c.box.GetVScrollBar(), nullptr);  // only the list scrolls
  ASSERT_TRUE(c.box.GetEdit() && c.box.GetButton() && c.box.GetList());
  EXPECT_EQ(c.box.GetEdit()->GetClassName(), vx_string("PDW Edit Class"));
  const pdf_rect client = c.box.GetClientRect();
  const pdf_rect button = c.box.GetButton()->GetWindowRect();
  // With a border of 1 the client runs from 11 to 159, so the button starts at 146 and the edit
  // ends at 145, one unit short of it.
  EXPECT_FLOAT_EQ(button.left, client.right - 13);
  EXPECT_FLOAT_EQ(c.box.GetEdit()->GetWindowRect().right, button.left - 1);
  EXPECT_FALSE(c.box.GetList()->IsVisible());
  EXPECT_FALSE(c.box.GetEdit()->IsReadOnly());
  combo fixed(0, 3);
  EXPECT_TRUE(fixed.box.GetEdit()->IsReadOnly());
}

TEST(PdwComboBox, AnEmptyListNeverOpens) {
  combo c(0, 0);
  c.ClickButton();
  EXPECT_FALSE(c.box.IsPopup());
  // With no options the attempt stops before the filler is asked for room.
  EXPECT_EQ(c.filler.queries, 0);
  EXPECT_EQ(c.box.GetWindowRect(), kRect);
}

TEST(PdwComboBox, PopupHeightsOfferedToTheFiller) {
  struct Case {
    int options;
    bool has_minimum;
  } cases[] = {{3, false}, {4, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.options);
    combo c(0, k.options);
    c.box.SetPopup(1);
    ASSERT_EQ(c.filler.queries, 1);
    const float first = c.box.GetList()->GetFirstHeight();
    const float content =
        c.box.GetList()->GetContentRect().top - c.box.GetList()->GetContentRect().bottom;
    // Up to three options there is no minimum; from four on it is three rows. The 2 is the list's
    // border of 1 above and below, which is added to the maximum as well.
    EXPECT_FLOAT_EQ(c.filler.queried_min, k.has_minimum ? 3 * first + 2 : 0);
    EXPECT_FLOAT_EQ(c.filler.queried_max, content + 2);
    EXPECT_EQ(c.filler.pre_opens, 1);
    EXPECT_EQ(c.filler.post_opens, 1);
  }
}

TEST(PdwComboBox, OpensWhereTheFillerGrants) {
  struct Case {
    const char* name;
    int where;
    float height;
    // A granted height of 0 counts as a refusal, and the box stays closed at its old size.
    bool opens;
  } cases[] = {{"below", 0, 40, true}, {"above", 1, 40, true}, {"refused", 0, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    combo c(0, 4);
    c.filler.popup_where = k.where;
    c.filler.grant_height = k.height;
    c.ClickButton();
    EXPECT_EQ(c.box.IsPopup(), k.opens ? 1 : 0);
    const pdf_rect w = c.box.GetWindowRect();
    if (!k.opens) {
      EXPECT_EQ(w, kRect);
      continue;
    }
    const pdf_rect list = c.box.GetList()->GetWindowRect();
    const pdf_rect edit = c.box.GetEdit()->GetWindowRect();
    EXPECT_TRUE(c.box.GetList()->IsVisible());
    if (k.where == 1) {
      // Opening upwards moves only the top: 120 + 40 = 160, with the bottom still at 100. The list
      // starts at 120 and the edit keeps its place at 101 to 119.
      EXPECT_FLOAT_EQ(w.top, kRect.top + 40);
      EXPECT_FLOAT_EQ(w.bottom, kRect.bottom);
      EXPECT_FLOAT_EQ(list.bottom, kRect.top);  // above the field
      EXPECT_FLOAT_EQ(edit.top, kRect.top - 1);
      EXPECT_FLOAT_EQ(edit.bottom, kRect.bottom + 1);
    } else {
      // Opening downwards moves the bottom instead: 100 - 40 = 60, and the list hangs from 100.
      EXPECT_FLOAT_EQ(w.bottom, kRect.bottom - 40);
      EXPECT_FLOAT_EQ(list.top, kRect.bottom);  // below the field
      EXPECT_FLOAT_EQ(edit.bottom, kRect.bottom + 1);
    }
    // The button again closes it, back to the field's own rectangle.
    c.ClickButton();
    EXPECT_FALSE(c.box.IsPopup());
    EXPECT_EQ(c.box.GetWindowRect(), kRect);
    EXPECT_FALSE(c.box.GetList()->IsVisible());
  }
}

TEST(PdwComboBox, FillerCanVetoOpening) {
  combo c(0, 4);
  c.filler.exit_popup = true;
  c.box.SetPopup(1);
  EXPECT_FALSE(c.box.IsPopup());
  // The veto comes before the request for room, so no query is counted.
  EXPECT_EQ(c.filler.queries, 0);
}

TEST(PdwComboBox, DownAndUpStepThroughTheOptions) {
  combo c(0, 3);
  c.box.SetSelect(2);
  EXPECT_EQ(c.Text(), L"Blue");
  // On the last option the key is still taken, returning 1, but no stroke is sent. The pre_opens
  // count of 1 further down also shows that this press did not notify the filler.
  EXPECT_EQ(c.box.OnKeyDown(PDW_KEY_DOWN, 0), 1);
  EXPECT_EQ(c.Text(), L"Blue");
  EXPECT_EQ(c.box.GetList()->GetCurSel(), 2);
  EXPECT_EQ(c.box.GetSelect(), 2) << "a step past the last option keeps it";
  EXPECT_TRUE(c.filler.strokes.empty());

  c.box.SetSelect(0);
  EXPECT_EQ(c.box.OnKeyDown(PDW_KEY_DOWN, 0), 1);
  EXPECT_EQ(c.Text(), L"Green");
  EXPECT_EQ(c.box.GetSelect(), 1);
  EXPECT_EQ(c.filler.pre_opens, 1);
  EXPECT_EQ(c.filler.post_opens, 1);
  ASSERT_EQ(c.filler.strokes.size(), 1u);
  EXPECT_EQ(c.filler.strokes[0].edit_or_list, 0);
  // The stroke carries the whole new option as its change and is marked as coming from a key; a
  // clicked option is recorded with key_down 0.
  EXPECT_EQ(c.filler.strokes[0].change, L"Green");
  EXPECT_EQ(c.filler.strokes[0].key_down, 1);

  EXPECT_EQ(c.box.OnKeyDown(PDW_KEY_UP, 0), 1);
  EXPECT_EQ(c.Text(), L"Red");
  EXPECT_EQ(c.box.OnKeyDown(PDW_KEY_UP, 0), 1);  // already the first
  EXPECT_EQ(c.Text(), L"Red");
  EXPECT_EQ(c.box.OnKeyDown(PDW_KEY_DELETE, 0), 0);  // read-only: no edit keys
  // Keys a closed list does not take leave the option shown chosen: it is
  // the value the field saves.
  for (unsigned key :
       {PDW_KEY_DELETE, PDW_KEY_END, PDW_KEY_HOME, PDW_KEY_LEFT, PDW_KEY_BACKSPACE}) {
    EXPECT_EQ(c.box.OnKeyDown(key, 0), 0) << key;
    EXPECT_EQ(c.box.GetSelect(), 0) << key;
    EXPECT_EQ(c.Text(), L"Red") << key;
  }
}

TEST(PdwComboBox, TypedLettersPickAnOptionOrEditTheText) {
  combo fixed(0, 4);
  // A lower-case letter finds "Cyan", so case is ignored. A letter that begins no option returns 0
  // and leaves the choice alone.
  EXPECT_EQ(fixed.box.OnChar('c', 0), 1);
  EXPECT_EQ(fixed.Text(), L"Cyan");
  EXPECT_EQ(fixed.box.GetSelect(), 3);
  EXPECT_EQ(fixed.box.OnChar('z', 0), 0);
  EXPECT_EQ(fixed.Text(), L"Cyan");

  combo editable(PCBS_ALLOWCUSTOMTEXT, 4);
  editable.box.SetSelect(1);
  // Selects the whole text, so the 'z' typed next replaces "Green" instead of being added to it.
  editable.box.SetEditSel(0, -1);
  EXPECT_EQ(editable.box.OnChar('z', 0), 1);
  EXPECT_EQ(editable.Text(), L"z");
  // Text typed by hand matches no option, so the index falls to -1, and the stroke is marked 1 for
  // the edit part where stepping gave 0.
  EXPECT_EQ(editable.box.GetSelect(), -1);
  EXPECT_EQ(editable.filler.strokes.back().edit_or_list, 1);
}

TEST(PdwComboBox, AClickedOptionIsTakenAndTheListCloses) {
  combo c(PCBS_ALLOWCUSTOMTEXT, 4);
  c.filler.grant_height = 60;
  c.ClickButton();
  ASSERT_TRUE(c.box.IsPopup());
  // Read after the list has opened, as the click needs the row's place in the open layout. Row 2
  // is the third option, "Blue".
  const pdf_rect item = c.box.GetList()->GetList()->GetItemRect(2);
  const vx_gpoint at((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  c.box.OnLButtonDown(at, 0);
  c.box.OnLButtonUp(at, 0);
  EXPECT_EQ(c.Text(), L"Blue");
  EXPECT_EQ(c.box.GetSelect(), 2);
  int start = -1, end = -1;
  c.box.GetEditSel(start, end);
  // The taken option is left fully selected, 0 to 4 for the four letters of "Blue", so typing
  // would replace it.
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  EXPECT_TRUE(c.box.GetEdit()->IsFocused());
  EXPECT_FALSE(c.box.IsPopup());
  EXPECT_EQ(c.box.GetWindowRect(), kRect);
  ASSERT_FALSE(c.filler.strokes.empty());
  EXPECT_EQ(c.filler.strokes.back().key_down, 0);

  c.box.ClearSelection();
  EXPECT_EQ(c.box.GetSelect(), -1);
  // Clearing has to reach the list's rows as well as the index, or a row would stay highlighted.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(c.box.GetList()->IsItemSelected(i)) << i;
}

TEST(PdwComboBox, LosingTheFocusClosesTheList) {
  combo c(PCBS_ALLOWCUSTOMTEXT, 4);
  c.box.SetFocus();
  // The box hands its focus on to the edit part, where typing goes.
  EXPECT_TRUE(c.box.GetEdit()->IsFocused());
  c.box.SetPopup(1);
  ASSERT_TRUE(c.box.IsPopup());
  c.box.KillFocus();
  EXPECT_FALSE(c.box.IsPopup());
  EXPECT_EQ(c.box.GetWindowRect(), kRect);
}

TEST(PdwComboBox, EditMenuClearEmptiesTextAndSelection) {
  combo c(PCBS_ALLOWCUSTOMTEXT, 3);
  c.box.SetSelect(1);
  // The handler answers the popup menu with this command, so the right click below runs Clear
  // without a real menu.
  c.handler.menu_choice = PDW_MENU_CLEAR;
  const pdf_rect e = c.box.GetEdit()->GetClientRect();
  c.box.GetEdit()->OnRButtonUp(vx_gpoint((e.left + e.right) / 2, (e.top + e.bottom) / 2), 0);
  EXPECT_TRUE(c.handler.Has(PDW_MENU_CLEAR));
  EXPECT_EQ(c.Text(), L"");
  EXPECT_EQ(c.box.GetSelect(), -1);
  // The command is carried out by the edit, yet the box's index and the list's row are both
  // cleared, so no old option remains chosen behind an empty text.
  EXPECT_FALSE(c.box.GetList()->IsItemSelected(1));
}

TEST(PdwComboBox, NoTriangleOnANarrowButton) {
  struct Case {
    // A width of 6 is the limit and must be exceeded by more than a small tolerance: 6.00005 still
    // counts as 6, while 6.01 gets the triangle.
    float width;
    bool triangle;
  } cases[] = {{6, false}, {6.00005f, false}, {6.01f, true}, {13, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    // Below 13 the button takes the whole client width (the box's border is 1).
    combo c(0, 1, pdf_rect(0, k.width + 2, 0, 20));
    const pdf_rect button = c.box.GetButton()->GetWindowRect();
    EXPECT_FLOAT_EQ(button.right - button.left, k.width);
    vx_string s;
    c.box.GetButton()->GetAppearanceStream(s);
    const std::string stream(s.c_str(), s.GetLength());
    // This run of the stream, a saved state followed by a black fill, marks the triangle; the rest
    // of the button is drawn in either case.
    EXPECT_EQ(stream.find("q\n0 g\n") != std::string::npos, k.triangle) << stream;
  }
}

}  // namespace

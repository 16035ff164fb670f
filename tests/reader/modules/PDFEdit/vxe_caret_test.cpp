// Caret movement and selection of the edit engine: selection by index, the
// arrow, home and end keys with shift and control, word moves, wrapped
// lines, vertical moves and mouse drags, with the notifications they send.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "pdf_open_test_util.h"

namespace {

// Turns the calls that matter to these tests into short names, kept in the order they came. Scroll
// ranges, caret properties and content changes are dropped, so an empty list speaks only for
// scroll positions, the caret and repaints.
class recording_sink : public IVXE_Notify {
 public:
  void IOnSetScrollInfoX(float, float, float, float, float, float) override {}
  void IOnSetScrollInfoY(float, float, float, float, float, float) override {}
  // Both axes record the same name, so a test can see that the view scrolled but not in which
  // direction.
  void IOnSetScrollPosX(float) override { events.push_back("scroll"); }
  void IOnSetScrollPosY(float) override { events.push_back("scroll"); }
  void IOnSetCaret(int, const vx_gpoint&, const vx_gpoint&, const pdf_vt_wordplace&) override {
    events.push_back("caret");
  }
  void IOnCaretChange(const pdf_vt_secionprops&, const pdf_vt_wordprops&) override {}
  void IOnContentChange(const pdf_rect&) override {}
  void IOnInvalidateRect(pdf_rect*) override { events.push_back("repaint"); }
  std::vector<std::string> events;
};

// One engine with what it leans on, built afresh for each table row so that no caret, selection or
// event carries over. The destructor's body deletes the engine before the members go, so the font
// map and the sink are still alive while it is torn down.
struct caret_env {
  explicit caret_env(const wchar_t* text, float width = 200) {
    map.Initial(nullptr);
    edit = IVXE_Edit::NewEdit();
    edit->SetFontMap(&map);
    edit->SetFontSize(12, 0);
    edit->SetPlateRect(pdf_rect(0, width, 0, 100), 0);
    edit->SetMultiLine(1, 0);
    // Lines break at the plate's edge, so the width decides the wrapping: 200 keeps each short
    // paragraph here on one line, 30 wraps "aaaa bbbb cccc".
    edit->SetAutoReturn(1, 0);
    edit->Initialize();
    edit->SetText(text);
    // Attached last, so loading the text and the settings leaves nothing in events.
    edit->SetNotify(&sink);
  }
  ~caret_env() { IVXE_Edit::DelEdit(edit); }
  // With nothing selected the engine gives the caret's index for both ends, so SetSel(3, 3) reads
  // back as {3, 3}.
  std::pair<int, int> Sel() const {
    int a = 0, b = 0;
    edit->GetSel(a, b);
    return {a, b};
  }
  pdfopen::context_scope ctx;
  CVXE_FontMap map;
  IVXE_Edit* edit;
  recording_sink sink;
};

TEST(VxeCaret, SelectionByIndex) {
  struct sel_case {
    int start, end;
    int sel_start, sel_end, caret;
    bool selected;
  };
  // The text has nine characters and an index names a gap between them, so 0 to 9 are valid. An
  // end of -1 after a start of 0 reaches the end of the text; a start of -1 drops the selection.
  const sel_case cases[] = {
      {0, -1, 0, 9, 9, true},   // everything
      {-1, 5, 4, 4, 4, false},  // nothing; the caret stays
      {5, 2, 2, 5, 5, true},    // ordered, caret at the larger
      {3, 3, 3, 3, 3, false},
  };
  for (const sel_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.end);
    caret_env env(L"abcd efgh");
    // An earlier selection shows what each row replaces: for {-1, 5} the caret stays at 4, this
    // selection's end, and does not go to 5.
    env.edit->SetSel(1, 4);
    env.edit->SetSel(c.start, c.end);
    EXPECT_EQ(env.Sel(), std::make_pair(c.sel_start, c.sel_end));
    EXPECT_EQ(env.edit->GetCaret(), c.caret);
    EXPECT_EQ(!!env.edit->IsSelected(), c.selected);
  }
}

TEST(VxeCaret, Keys) {
  enum key : int { LEFT, RIGHT, HOME, END };
  struct key_case {
    const char* name;
    const wchar_t* text;
    int sel_start, sel_end;  // equal: the caret alone
    key k;
    int shift, ctrl;
    int caret;
    int sel_from, sel_to;  // the selection after; equal: none
  };
  // A paragraph break or an emoji counts as one index: "ab\ncd" ends at 5, and Control+Right over
  // the emoji and its space lands on 2. Control+Left takes digits singly, 4 to 3 in "a 12", but
  // "don't" whole, 7 to 2. With Shift held, Control+Left moves one character. Home with 2 to 5
  // selected goes to 2, not to the line's start.
  const key_case cases[] = {
      {"left", L"abc", 2, 2, LEFT, 0, 0, 1, 1, 1},
      {"left at the start", L"abc", 0, 0, LEFT, 0, 0, 0, 0, 0},
      {"left with a selection goes to its start", L"abcdef", 1, 4, LEFT, 0, 0, 1, 1, 1},
      {"right with a selection goes to its end", L"abcdef", 1, 4, RIGHT, 0, 0, 4, 4, 4},
      {"right at the end", L"abc", 3, 3, RIGHT, 0, 0, 3, 3, 3},
      {"shift right extends", L"abc", 1, 1, RIGHT, 1, 0, 2, 1, 2},
      {"shift left shrinks", L"abcdef", 1, 4, LEFT, 1, 0, 3, 1, 3},
      {"shift ctrl left is one character", L"ab cd", 5, 5, LEFT, 1, 1, 4, 4, 5},
      {"home", L"abc", 2, 2, HOME, 0, 0, 0, 0, 0},
      {"end", L"abc", 1, 1, END, 0, 0, 3, 3, 3},
      {"ctrl end over paragraphs", L"ab\ncd", 0, 0, END, 0, 1, 5, 5, 5},
      {"ctrl home over paragraphs", L"ab\ncd", 4, 4, HOME, 0, 1, 0, 0, 0},
      {"shift end", L"abc", 1, 1, END, 1, 0, 3, 1, 3},
      {"home with a selection", L"abcdef", 2, 5, HOME, 0, 0, 2, 2, 2},
      // Word moves: letters in runs, separators skipped, others alone.
      {"ctrl left over two words", L"ab cd", 5, 5, LEFT, 0, 1, 3, 3, 3},
      {"ctrl left over a word and a space", L"ab ", 3, 3, LEFT, 0, 1, 0, 0, 0},
      {"ctrl left over ideographs", L"\u4E00\u4E01", 2, 2, LEFT, 0, 1, 1, 1, 1},
      {"ctrl left over digits", L"a 12", 4, 4, LEFT, 0, 1, 3, 3, 3},
      {"ctrl left over a break", L"ab\ncd", 3, 3, LEFT, 0, 1, 2, 2, 2},
      {"ctrl left with apostrophe", L"x don't", 7, 7, LEFT, 0, 1, 2, 2, 2},
      {"ctrl right to the next word", L"ab  cd", 0, 0, RIGHT, 0, 1, 4, 4, 4},
      {"ctrl right to the end", L"ab ", 0, 0, RIGHT, 0, 1, 3, 3, 3},
      {"ctrl right over an ideograph", L"\u4E00\u4E01", 0, 0, RIGHT, 0, 1, 1, 1, 1},
      {"ctrl right over an emoji", L"\U0001F600 a", 0, 0, RIGHT, 0, 1, 2, 2, 2},
      {"ctrl right over accents", L"\u00E9t\u00E9, x", 0, 0, RIGHT, 0, 1, 5, 5, 5},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    caret_env env(c.text);
    // SetSel leaves the caret at the larger index, so Shift moves that end and keeps the other:
    // from 1 to 4, Shift+Left gives 1 to 3.
    if (c.sel_start == c.sel_end)
      env.edit->SetCaret(c.sel_start);
    else
      env.edit->SetSel(c.sel_start, c.sel_end);
    switch (c.k) {
      case LEFT:
        env.edit->OnVK_LEFT(c.shift, c.ctrl);
        break;
      case RIGHT:
        env.edit->OnVK_RIGHT(c.shift, c.ctrl);
        break;
      case HOME:
        env.edit->OnVK_HOME(c.shift, c.ctrl);
        break;
      case END:
        env.edit->OnVK_END(c.shift, c.ctrl);
        break;
    }
    EXPECT_EQ(env.edit->GetCaret(), c.caret);
    // Equal values only ask that nothing is selected; the caret check above has already settled
    // the position.
    if (c.sel_from == c.sel_to) {
      EXPECT_FALSE(env.edit->IsSelected());
    } else {
      EXPECT_EQ(env.Sel(), std::make_pair(c.sel_from, c.sel_to));
    }
  }
}

TEST(VxeCaret, ShiftLeftAtTheStartSendsNothing) {
  caret_env env(L"abc");
  env.edit->SetCaret(0);
  // Forgets what SetCaret itself sent, so the check below is about the two keys alone.
  env.sink.events.clear();
  env.edit->OnVK_LEFT(1, 0);
  env.edit->OnVK_UP(1, 0);
  EXPECT_TRUE(env.sink.events.empty());
  EXPECT_FALSE(env.edit->IsSelected());
}

TEST(VxeCaret, LeftFromTheStartOfAWrappedLine) {
  // A plate a few characters wide wraps "aaaa bbbb cccc" into lines.
  caret_env env(L"aaaa bbbb cccc", 30);
  // Index 7 is in the middle of "bbbb", so Home has to find the start of a wrapped line, not of
  // the paragraph.
  env.edit->SetCaret(7);
  env.edit->OnVK_HOME(0, 0);
  pdf_vt_wordplace start = static_cast<CVXE_Edit*>(env.edit)->GetCaretWordPlace();
  // The steps below need a line above this one, since they expect nLine - 1.
  ASSERT_GT(start.nLine, 0) << "the text did not wrap";
  int index = env.edit->GetCaret();
  // The start of the second line and the end of the first are one screen
  // position: one Left moves one character.
  env.edit->OnVK_LEFT(0, 0);
  EXPECT_EQ(env.edit->GetCaret(), index - 1);
  EXPECT_EQ(env.edit->GetCaretWordPlace().nLine, start.nLine - 1);
  // And Right from the character before the wrap goes to the next line.
  env.edit->OnVK_RIGHT(0, 0);
  EXPECT_EQ(env.edit->GetCaret(), index);
  // The index is the same on both sides of the wrap; only the line number shows that the caret is
  // on the lower line.
  EXPECT_EQ(env.edit->GetCaretWordPlace().nLine, start.nLine);
  // Right from a line's end passes the next character, not just the wrap.
  env.edit->SetCaret(0);
  env.edit->OnVK_END(0, 0);
  int end = env.edit->GetCaret();
  env.edit->OnVK_RIGHT(0, 0);
  EXPECT_EQ(env.edit->GetCaret(), end + 1);
}

TEST(VxeCaret, DownThenUpKeepTheColumn) {
  caret_env env(L"abcdef\nab\nabcdef");
  env.edit->SetCaret(5);  // before 'f' of the first line
  // The second line starts at 7 and the third at 10. "ab" has no column 5, so Down stops at its
  // end, 9, but the wanted column is remembered: the next Down reaches 10 + 5 = 15, and two Ups
  // return to 5.
  env.edit->OnVK_DOWN(0, 0);
  EXPECT_EQ(env.edit->GetCaret(), 9);  // the short line's end
  env.edit->OnVK_DOWN(0, 0);
  EXPECT_EQ(env.edit->GetCaret(), 15);  // back in column 5
  env.edit->OnVK_UP(0, 0);
  env.edit->OnVK_UP(0, 0);
  EXPECT_EQ(env.edit->GetCaret(), 5);
  env.edit->OnVK_DOWN(1, 0);  // shift extends
  EXPECT_EQ(env.Sel(), std::make_pair(5, 9));
}

TEST(VxeCaret, MouseDragSelectsAndStillDragRepaintsNothing) {
  caret_env env(L"abcdef");
  pdf_rect content = env.edit->GetContentRect();
  // Half the content's height, so the points hit the single line of text. In x, 0 is before "a"
  // and 199 is past "f" but still inside the plate.
  float y = (content.top + content.bottom) / 2;
  env.edit->OnMouseDown(vx_gpoint(0, y), 0, 0);
  EXPECT_EQ(env.edit->GetCaret(), 0);
  env.sink.events.clear();
  // The pointer is still where the button went down, so the caret and the selection do not change
  // and the sink hears nothing.
  env.edit->OnMouseMove(vx_gpoint(0, y), 0, 0);
  EXPECT_TRUE(env.sink.events.empty());
  env.edit->OnMouseMove(vx_gpoint(199, y), 0, 0);
  EXPECT_EQ(env.Sel(), std::make_pair(0, 6));
  EXPECT_NE(std::find(env.sink.events.begin(), env.sink.events.end(), "repaint"),
            env.sink.events.end());
  env.edit->OnMouseDown(vx_gpoint(0, y), 1, 1);  // modifiers do not extend
  EXPECT_FALSE(env.edit->IsSelected());
}

// Initialize is not called here and no font map is set. Keys, mouse and selection must leave such
// an engine as it is: even SetSel(0, -1), which elsewhere selects everything, has no effect.
TEST(VxeCaret, UninitialisedEngineIgnoresEverything) {
  pdf_vt vt;
  CVXE_Edit edit(&vt);
  edit.OnVK_LEFT(0, 1);
  edit.OnVK_END(1, 1);
  edit.OnVK_DOWN(0, 0);
  edit.OnMouseDown(vx_gpoint(1, 1), 0, 0);
  edit.OnMouseMove(vx_gpoint(5, 1), 0, 0);
  edit.SetSel(0, -1);
  EXPECT_EQ(edit.GetCaret(), -1);
  EXPECT_FALSE(edit.IsSelected());
}

}  // namespace

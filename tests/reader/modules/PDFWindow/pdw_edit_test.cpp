// Text fields: keys and characters with their filler reports, the
// password mask on every output, comb cells, the scroll bar that widens
// the field, the context menu and focus changes.
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>
#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_caret.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "pdf_open_test_util.h"
#include "pdw_filler_support.h"
#include "pdw_test_support.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// The constructor order is left, right, bottom, top, so this window is 102 wide and 30 high. The
// one-unit border leaves a client exactly 100 wide, which splits into five comb cells of 20. The
// divider positions, click points and scroll bar edges below are all derived from these numbers,
// so a change here means recomputing them.
const pdf_rect kRect(10, 112, 10, 40);  // border 1: client 11..111, 11..39

// Copies by length and not up to a terminator, so a zero character inside the text would show up
// in a comparison instead of cutting it short.
std::wstring Text(const CPDW_Edit& edit) {
  const vx_wstring t = edit.GetText();
  return std::wstring(t.c_str(), t.GetLength());
}

std::string Stream(CPDW_Edit& edit) {
  vx_string s;
  edit.GetAppearanceStream(s);
  return std::string(s.c_str(), s.GetLength());
}

// Bundles one edit with what it depends on. Members are destroyed in reverse order, so the edit
// goes first, while the handler, the font map and the scope it was created under still exist. Keep
// edit last when adding members.
class field {
 public:
  // Both flag arguments end up in the same flag word; they are separate so that a test can name
  // its PES_ styles first and add PDWS_ window flags when needed.
  explicit field(unsigned styles, unsigned extra_flags = 0, pdf_rect rect = kRect) {
    // The map is initialised before Create, which receives its address together with that of the
    // handler.
    map.Initial(nullptr);
    edit.Create(BorderedParam(&handler, &map, extra_flags | styles, rect));
  }
  // Destroy runs in the destructor body, before any member is torn down, so the edit can still
  // reach its handler and map while it closes.
  ~field() { edit.Destroy(); }

  pdfopen::context_scope scope;
  CVXE_FontMap map;
  recording_handler handler;
  CPDW_Edit edit;
};

// ---------------------------------------------------------------- keys

TEST(PdwEdit, KeysAndCharactersWithTheirFillerReports) {
  // Chooses the entry point for a row: CHAR goes through OnChar, KEY through OnKeyDown. Backspace
  // arrives as a character, Delete and Insert as keys.
  enum kind : int { CHAR, KEY };
  const unsigned ctrl = PDW_MOD_CONTROL, shift = PDW_MOD_SHIFT, alt = PDW_MOD_ALT;
  struct Case {
    const char* name;
    unsigned extra_flags;
    // Selection set before the key is sent, on the text "abcd". Equal values mean a bare caret: 1,
    // 1 stands between 'a' and 'b'.
    int sel_start, sel_end;
    const wchar_t* clipboard;
    kind how;
    unsigned code, flags;
    // When true the filler turns the change down, so the text must stay "abcd" although the
    // keystroke was reported.
    bool refuse;
    // Return value of the handler, which does not tell whether the text changed. A refused
    // character and a refused paste give 1 while a refused Delete gives 0, and typing into a
    // read-only field gives 1 with the text untouched.
    int result;
    const wchar_t* text;
    // With 0 here the remaining columns are not looked at. Read-only typing and deleting are still
    // reported, a read-only paste is not, and the Ctrl+letter rows that insert their letter do so
    // without a report.
    int reports;  // keystroke reports to the filler
    // key_code is the key for Backspace and Delete and 0 for typed or pasted text. The range is
    // what the change would replace: Backspace at caret 2 reports 1..2, and Delete at caret 1
    // reports the same 1..2, while an existing selection is reported as it is.
    int key_code, start, end;
    // Text that would go into the range, empty for deletions. A line feed is reported as "\n" even
    // though this single-line field then leaves it out.
    const wchar_t* change;
  } cases[] = {
      {"typing over a selection", 0, 1, 3, L"", CHAR, 'x', 0, false, 1, L"axd", 1, 0, 1, 3, L"x"},
      {"backspace without selection", 0, 2, 2, L"", CHAR, PDW_KEY_BACKSPACE, 0, false, 1, L"acd", 1,
       PDW_KEY_BACKSPACE, 1, 2, L""},
      {"backspace at the start", 0, 0, 0, L"", CHAR, PDW_KEY_BACKSPACE, 0, false, 1, L"abcd", 1,
       PDW_KEY_BACKSPACE, 0, 0, L""},
      {"backspace with selection", 0, 1, 3, L"", CHAR, PDW_KEY_BACKSPACE, 0, false, 1, L"ad", 1,
       PDW_KEY_BACKSPACE, 1, 3, L""},
      {"delete without selection", 0, 1, 1, L"", KEY, PDW_KEY_DELETE, 0, false, 1, L"acd", 1,
       PDW_KEY_DELETE, 1, 2, L""},
      {"delete with selection", 0, 0, 2, L"", KEY, PDW_KEY_DELETE, 0, false, 1, L"cd", 1,
       PDW_KEY_DELETE, 0, 2, L""},
      {"shift+delete cuts", 0, 0, 2, L"", KEY, PDW_KEY_DELETE, shift, false, 1, L"cd", 1,
       PDW_KEY_DELETE, 0, 2, L""},
      {"shift+insert pastes", 0, 4, 4, L"XY", KEY, PDW_KEY_INSERT, shift, false, 1, L"abcdXY", 1, 0,
       4, 4, L"XY"},
      {"ctrl+alt+z is a letter", 0, 4, 4, L"", CHAR, 'Z', ctrl | alt, false, 1, L"abcdZ", 0, 0, 0,
       0, nullptr},
      {"ctrl+b is a letter", 0, 4, 4, L"", CHAR, 'B', ctrl, false, 1, L"abcdB", 0, 0, 0, 0,
       nullptr},
      {"ctrl with 0x02", 0, 4, 4, L"", CHAR, 0x02, ctrl, false, 0, L"abcd", 0, 0, 0, 0, nullptr},
      {"ctrl+a selects all", 0, 4, 4, L"", CHAR, 'A', ctrl, false, 1, L"abcd", 0, 0, 0, 0, nullptr},
      {"line feed", 0, 4, 4, L"", CHAR, 10, 0, false, 0, L"abcd", 1, 0, 4, 4, L"\n"},
      {"read-only typing", PDWS_READONLY, 1, 1, L"", CHAR, 'x', 0, false, 1, L"abcd", 1, 0, 1, 1,
       L"x"},
      {"read-only delete", PDWS_READONLY, 1, 1, L"", KEY, PDW_KEY_DELETE, 0, false, 1, L"abcd", 1,
       PDW_KEY_DELETE, 1, 2, L""},
      {"read-only paste", PDWS_READONLY, 1, 1, L"XY", KEY, PDW_KEY_INSERT, shift, false, 1, L"abcd",
       0, 0, 0, 0, nullptr},
      {"refused character", 0, 1, 1, L"", CHAR, 'x', 0, true, 1, L"abcd", 1, 0, 1, 1, L"x"},
      {"refused delete", 0, 1, 1, L"", KEY, PDW_KEY_DELETE, 0, true, 0, L"abcd", 1, PDW_KEY_DELETE,
       1, 2, L""},
      {"refused paste", 0, 1, 1, L"XY", KEY, PDW_KEY_INSERT, shift, true, 1, L"abcd", 1, 0, 1, 1,
       L"XY"},
  };
  // Every row gets a new field and filler, so neither selection, undo history nor report counts
  // carry over to the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field f(PES_UNDO, c.extra_flags);
    fake_filler filler;
    filler.refuse = c.refuse;
    // The starting text is set before the filler is attached, so strokes can hold nothing but
    // reports caused by the key under test.
    f.edit.SetText(L"abcd");
    f.edit.SetFillerNotify(&filler);
    f.handler.clipboard = c.clipboard;
    f.edit.SetSel(c.sel_start, c.sel_end);
    // The key goes in last, once text, filler, clipboard and selection are all in place.
    const int result =
        c.how == CHAR ? f.edit.OnChar(c.code, c.flags) : f.edit.OnKeyDown(c.code, c.flags);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Text(f.edit), c.text);
    // Must be an ASSERT: the lines below index strokes[0], which would be out of range if an
    // expected report had not come.
    ASSERT_EQ(static_cast<int>(filler.strokes.size()), c.reports);
    if (c.reports) {
      EXPECT_EQ(filler.strokes[0].edit_or_list, 1);
      EXPECT_EQ(filler.strokes[0].key_code, c.key_code);
      EXPECT_EQ(filler.strokes[0].start, c.start);
      EXPECT_EQ(filler.strokes[0].end, c.end);
      EXPECT_EQ(filler.strokes[0].change, c.change);
      // An accepted stroke is followed by one after-report, also in the rows where the text does
      // not change, such as the line feed or read-only typing. A refused stroke gets none.
      EXPECT_EQ(filler.afters, c.refuse ? 0 : 1);
    }
    // The table has no column for the clipboard afterwards, so the one row that cuts is checked by
    // name: range 0..2 of "abcd" must leave "ab" there.
    if (std::string(c.name) == "shift+delete cuts") {
      EXPECT_TRUE(f.handler.clipboard == L"ab");
    }
    // Selecting everything leaves the text and the reports as they were, so the selection itself
    // is the only visible effect. The -1 start values cannot be mistaken for a real result.
    if (std::string(c.name) == "ctrl+a selects all") {
      int s = -1, e = -1;
      f.edit.GetSel(s, e);
      EXPECT_EQ(s, 0);
      EXPECT_EQ(e, 4);
    }
  }
}

// Typing undoes a word (with the spaces after it) at a time; both redo
// keys put it back.
TEST(PdwEdit, UndoRedoAndTheirShortcuts) {
  field f(PES_UNDO);
  // The cast to unsigned char keeps a character above 0x7F from being sign-extended into a huge
  // code, should the sample text ever contain one.
  for (char ch : std::string("ab cd")) f.edit.OnChar((unsigned char)ch, 0);
  EXPECT_EQ(Text(f.edit), L"ab cd");
  // Five typed characters form two steps, "ab " and "cd". The first undo therefore leaves "ab "
  // with its trailing space, and the second empties the field.
  EXPECT_EQ(f.edit.OnChar('Z', PDW_MOD_CONTROL), 1);
  EXPECT_EQ(Text(f.edit), L"ab ");
  EXPECT_EQ(f.edit.OnChar('Z', PDW_MOD_CONTROL), 1);
  EXPECT_EQ(Text(f.edit), L"");
  EXPECT_EQ(f.edit.OnChar('Z', PDW_MOD_CONTROL | PDW_MOD_SHIFT), 1);
  EXPECT_EQ(Text(f.edit), L"ab ");
  EXPECT_EQ(f.edit.OnChar('Y', PDW_MOD_CONTROL), 1);
  EXPECT_EQ(Text(f.edit), L"ab cd");
  // A Backspace is a step of its own; typing after it starts a new word.
  f.edit.OnChar(PDW_KEY_BACKSPACE, 0);
  // The text goes from "ab cd" to "ab c" by the Backspace, then to "ab ce". The first undo below
  // takes back just the 'e' and the second brings back the 'd', which shows that the Backspace was
  // not merged with the typing on either side.
  f.edit.OnChar('e', 0);
  EXPECT_EQ(Text(f.edit), L"ab ce");
  EXPECT_EQ(f.edit.OnChar('Z', PDW_MOD_CONTROL), 1);
  EXPECT_EQ(Text(f.edit), L"ab c");
  EXPECT_EQ(f.edit.OnChar('Z', PDW_MOD_CONTROL), 1);
  EXPECT_EQ(Text(f.edit), L"ab cd");
  // Leaving the field ends its history.
  f.edit.SetFocus();
  // Losing the focus discards the steps, so the following Ctrl+Z is still answered with 1 but has
  // nothing to undo.
  f.edit.KillFocus();
  EXPECT_FALSE(f.edit.CanUndo());
  EXPECT_EQ(f.edit.OnChar('Z', PDW_MOD_CONTROL), 1);
  EXPECT_EQ(Text(f.edit), L"ab cd");
}

// The filler can ask to stop at two points, and both make OnChar return 0. The text tells them
// apart: a stop before the change leaves it empty, a stop after it leaves the 'x' in place.
TEST(PdwEdit, FillerExitStopsTheHandler) {
  field f(0);
  fake_filler filler;
  f.edit.SetFillerNotify(&filler);
  filler.exit_before = true;
  EXPECT_EQ(f.edit.OnChar('x', 0), 0);
  EXPECT_EQ(Text(f.edit), L"");
  filler.exit_before = false;
  filler.exit_after = true;
  EXPECT_EQ(f.edit.OnChar('x', 0), 0);
  EXPECT_EQ(Text(f.edit), L"x");  // applied, then the filler asked to stop
}

// One character must stay one element in the text and in the report to the filler. The size of 1
// depends on a wchar_t wide enough for a whole code point, since a 16-bit one would need a
// surrogate pair.
TEST(PdwEdit, CharactersBeyondTheBasicPlaneStayWhole) {
  field f(0);
  fake_filler filler;
  f.edit.SetFillerNotify(&filler);
  const unsigned ext_b = 0x20B9F;  // a CJK Extension B character
  EXPECT_EQ(f.edit.OnChar(ext_b, 0), 1);
  const std::wstring text = Text(f.edit);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(static_cast<unsigned>(text[0]), ext_b);
  ASSERT_EQ(filler.strokes.size(), 1u);
  EXPECT_EQ(filler.strokes[0].change, std::wstring(1, static_cast<wchar_t>(ext_b)));
  // Also covers the direct call, which bypasses OnChar. The caret stands after the first
  // character, so the new one lands at index 1.
  f.edit.InsertWord(0x1F600, 1);
  EXPECT_EQ(static_cast<unsigned>(Text(f.edit)[1]), 0x1F600u);
}

TEST(PdwEdit, KeysAreSwallowedWhileTheButtonIsDown) {
  field f(0);
  f.edit.SetText(L"ab");
  // The point (50, 25) lies inside the client area 11..111 by 11..39, so the press is taken by the
  // field and begins a mouse selection.
  ASSERT_EQ(f.edit.OnLButtonDown(vx_gpoint(50, 25), 0), 1);
  ASSERT_TRUE(f.edit.IsMouseDown());
  // Both keys report 1, as handled, so the caller does not pass them on, yet the text must not
  // change until the button is released.
  EXPECT_EQ(f.edit.OnChar('x', 0), 1);
  EXPECT_EQ(f.edit.OnKeyDown(PDW_KEY_DELETE, 0), 1);
  EXPECT_EQ(Text(f.edit), L"ab");
  f.edit.OnLButtonUp(vx_gpoint(50, 25), 0);
  EXPECT_FALSE(f.edit.IsMouseDown());
  EXPECT_TRUE(f.edit.IsFocused());
  EXPECT_EQ(f.edit.OnChar('x', 0), 1);
  // The length is compared and not the text, because the place where the 'x' goes depends on where
  // the click put the caret.
  EXPECT_EQ(Text(f.edit).size(), 3u);
}

vx_wstring StripTags(const vx_wstring& rich) {
  std::wstring out;
  bool in_tag = false;
  for (int i = 0; i < rich.GetLength(); ++i) {
    const wchar_t ch = rich.c_str()[i];
    if (ch == L'<') in_tag = true;
    if (!in_tag) out += ch;
    if (ch == L'>') in_tag = false;
  }
  return vx_wstring(out.c_str());
}

TEST(PdwEdit, RichTextThroughTheInstalledConverter) {
  // Two fields with the same input show that the converter is applied for PES_RICH alone and
  // leaves the plain field's tags as typed.
  field rich(PES_RICH);
  field plain(0);
  rich.edit.SetText(L"<b>bold</b>");
  EXPECT_EQ(Text(rich.edit), L"<b>bold</b>");  // no converter: taken as plain
  PDW_SetRichTextToPlain(StripTags);
  rich.edit.SetText(L"<b>bold</b>");
  plain.edit.SetText(L"<b>bold</b>");
  // The converter is set through a free function and not on a field, so it has to be taken out
  // again or it would stay in force for the tests that follow.
  PDW_SetRichTextToPlain(nullptr);
  EXPECT_EQ(Text(rich.edit), L"bold");
  EXPECT_EQ(Text(plain.edit), L"<b>bold</b>");
}

// ---------------------------------------------------------------- password

TEST(PdwEdit, PasswordNeverShowsOrWritesItsText) {
  field f(PES_PASSWORD);
  f.edit.SetText(L"secret");
  // With everything selected, the stream is also checked in the state where the selection is part
  // of the drawing.
  f.edit.SelectAll();
  const std::string stream = Stream(f.edit);
  EXPECT_EQ(stream.find("secret"), std::string::npos);
  // One asterisk for each of the six letters of "secret", in a single string operand. Kerning or a
  // split into several runs would break the match.
  EXPECT_NE(stream.find("(******)"), std::string::npos) << stream;
  const vx_string text = f.edit.GetTextAppearanceStream(vx_gpoint());
  const std::string t(text.c_str(), text.GetLength());
  EXPECT_EQ(t.find("secret"), std::string::npos);
  EXPECT_NE(t.find("(******)"), std::string::npos) << t;
  // Page objects made from the field carry the mask too.
  pdf_pageobjects objects;
  std::vector<pdf_pageobject_text*> made;
  f.edit.GeneratePageObjects(&objects, vx_gpoint(), made);
  // The whole mask is expected in one text object; the loop below then reads it back code by code,
  // which works because the code of '*' in this font is its ASCII value.
  ASSERT_EQ(made.size(), 1u);
  std::string codes;
  for (int i = 0; i < made[0]->CountChars(); i++) {
    uint32_t code = 0;
    float kerning = 0;
    made[0]->GetCharInfo(i, code, kerning);
    codes += static_cast<char>(code);
  }
  EXPECT_EQ(codes, "******");
  // Copy and cut are refused, by key and by call.
  f.handler.clipboard = L"before";
  // The shortcut is consumed with 1 although nothing is copied, so the return value alone would
  // not show the refusal.
  EXPECT_EQ(f.edit.OnChar('C', PDW_MOD_CONTROL), 1);
  EXPECT_EQ(f.edit.OnChar('X', PDW_MOD_CONTROL), 1);
  f.edit.CopyText();
  f.edit.CutText();
  EXPECT_TRUE(f.handler.clipboard == L"before");
  // Counts writes as well as comparing content, so writing the same "before" back would be noticed
  // too. The text check after it makes sure that a refused cut does not delete anything either.
  EXPECT_EQ(f.handler.clipboard_sets, 0);
  EXPECT_EQ(Text(f.edit), L"secret");
}

// Tries each way to copy or cut on both hidden styles: shortcuts, Shift+Delete, direct calls and
// the context menu. The counter stays at zero through all of them.
TEST(PdwEdit, HiddenTextNeverReachesTheClipboard) {
  struct Case {
    const char* name;
    unsigned styles;
  } cases[] = {{"password", PES_PASSWORD}, {"no-read", PES_NOREAD}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field f(c.styles);
    f.edit.SetText(L"secret");
    f.handler.clipboard = L"before";
    f.edit.SelectAll();
    EXPECT_EQ(f.edit.OnChar('C', PDW_MOD_CONTROL), 1);
    EXPECT_EQ(f.edit.OnChar('X', PDW_MOD_CONTROL), 1);
    // Shift+Delete means cut, so it must not fall back to a plain delete when the copy is refused;
    // the text is compared at the end.
    EXPECT_EQ(f.edit.OnKeyDown(PDW_KEY_DELETE, PDW_MOD_SHIFT), 1);
    f.edit.CopyText();
    f.edit.CutText();
    // The handler answers the menu with this choice even if the item is greyed, so the command
    // itself has to refuse and not just the menu.
    f.handler.menu_choice = PDW_MENU_COPY;
    f.edit.OnRButtonUp(vx_gpoint(50, 25), 0);
    f.handler.menu_choice = PDW_MENU_CUT;
    f.edit.OnRButtonUp(vx_gpoint(50, 25), 0);
    EXPECT_EQ(f.handler.clipboard_sets, 0);
    EXPECT_TRUE(f.handler.clipboard == L"before");
    EXPECT_EQ(Text(f.edit), L"secret");
  }
}

// Device pixels of a field's drawing, at twice the page scale.
std::vector<uint32_t> Drawn(CPDW_Edit& edit) {
  vx_dib bitmap;
  bitmap.Create(130 * 2, 50 * 2, VX_DIB_Rgb32);
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  // Flips the y axis, since page coordinates grow upwards and bitmap rows downwards: the window's
  // top left corner (10, 40) lands on pixel (20, 100 - 80) = (20, 20).
  vx_matrix m(2, 0, 0, -2, 0, 50 * 2);
  edit.DrawAppearance(&device, &m);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < bitmap.GetHeight(); ++y)
    for (int x = 0; x < bitmap.GetWidth(); ++x) pixels.push_back(bitmap.GetPixel(x, y));
  return pixels;
}

// Compares the password field with a plain field that really contains six asterisks, pixel by
// pixel. The third field is the counter-check: if it drew the same picture, the equality would
// prove nothing.
TEST(PdwEdit, PasswordDrawsTheMaskOnTheDevice) {
  field password(PES_PASSWORD);
  field mask(0);
  field shown(0);
  password.edit.SetText(L"secret");
  mask.edit.SetText(L"******");
  shown.edit.SetText(L"secret");
  const std::vector<uint32_t> drawn = Drawn(password.edit);
  EXPECT_TRUE(drawn == Drawn(mask.edit));
  EXPECT_FALSE(drawn == Drawn(shown.edit));
}

// ---------------------------------------------------------------- comb

TEST(PdwEdit, CombDividersInTheStreamAndOnTheDevice) {
  field f(PES_CHARARRAY);
  // Five cells over a client of 100 are 20 wide, so the inner dividers fall at 11 + 20k: 31, 51,
  // 71 and 91. The outer edges 11 and 111 get none.
  f.edit.SetCharArray(5);
  const std::string stream = Stream(f.edit);
  for (int x : {31, 51, 71, 91}) {
    const std::string line =
        std::to_string(x) + ".000000 11.000000 m\n" + std::to_string(x) + ".000000 39.000000 l S\n";
    EXPECT_NE(stream.find(line), std::string::npos) << x << "\n" << stream;
  }
  EXPECT_NE(stream.find("q\n1 w\n0 G\n 2 J 0 j\n"), std::string::npos) << stream;
  // Four dividers and no more.
  size_t count = 0;
  // Counts each line end in the whole stream, so it holds as long as the border is not written as
  // stroked line segments.
  for (size_t at = stream.find(" l S\n"); at != std::string::npos;
       at = stream.find(" l S\n", at + 1))
    ++count;
  EXPECT_EQ(count, 4u);

  // At four pixels a unit the one-unit divider at 31 covers pixels 122 to 126, and the sample at
  // 124 falls well inside it, away from blended edges.
  const int scale = 4;
  vx_dib bitmap;
  bitmap.Create(130 * scale, 50 * scale, VX_DIB_Rgb32);
  bitmap.Clear(0xFFFFFFFF);
  vx_device device;
  device.Attach(&bitmap);
  vx_matrix m(scale, 0, 0, -scale, 0, 50 * scale);
  f.edit.DrawAppearance(&device, &m);
  // TransformPoint changes its arguments in place, hence the copies. Reading the lowest colour
  // byte is enough because the drawing is black on white.
  auto dark = [&](float x, float y) {
    float px = x, py = y;
    m.TransformPoint(px, py);
    return (bitmap.GetPixel(static_cast<int>(px), static_cast<int>(py)) & 0xFF) < 128;
  };
  for (int x : {31, 51, 71, 91}) EXPECT_TRUE(dark(x, 25)) << x;
  // These are the cell centres, 10 units from the dividers on either side, where the empty field
  // must stay light.
  for (int x : {21, 41, 61, 81, 101}) EXPECT_FALSE(dark(x, 25)) << x;
}

TEST(PdwEdit, CombFontSizeFromTheFontBox) {
  pdfopen::context_scope scope;
  // A non-standard font with a box, and one whose box is empty.
  const std::string resources =
      "<< /Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont /NotAStandardFace"
      " /FirstChar 32 /LastChar 32 /Widths [500] /FontDescriptor << /Type /FontDescriptor"
      " /FontName /NotAStandardFace /Flags 32 /FontBBox [0 -200 500 800] /ItalicAngle 0"
      " /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>"
      " /F2 << /Type /Font /Subtype /Type3 /FontBBox [0 0 0 0]"
      " /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << >> /Encoding << /Differences [] >>"
      " /FirstChar 32 /LastChar 32 /Widths [500] >>"
      " /F3 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  std::vector<std::string> bodies = pdfopen::SimpleDocBodies(1);
  // Index 2 is the page body; it is replaced whole so that the page's resources carry the three
  // fonts that are looked up below.
  bodies[2] =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources + " >>";
  pdfopen::opened file(pdfopen::BuildPdf(bodies).data);
  ASSERT_EQ(file.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_dictionary* fonts = file.doc()->GetPage(0)->GetDict("Resources")->GetDict("Font");
  pdf_font* boxed = file.doc()->LoadFont(fonts->GetDict("F1"));
  pdf_font* empty = file.doc()->LoadFont(fonts->GetDict("F2"));
  pdf_font* standard = file.doc()->LoadFont(fonts->GetDict("F3"));
  ASSERT_TRUE(boxed && empty && standard);
  const pdf_rect r(0, 100, 0, 30);
  // min(100 / 5 * 1000 / 500, 30 * 1000 / 1000) = min(40, 30)
  EXPECT_FLOAT_EQ(CPDW_Edit::GetCharArrayAutoFontSize(boxed, r, 5), 30);
  // Here the width is the limit where the case above was limited by height: min(100 / 10 * 1000 /
  // 500, 100 * 1000 / 1000) = min(20, 100).
  EXPECT_FLOAT_EQ(CPDW_Edit::GetCharArrayAutoFontSize(boxed, pdf_rect(0, 100, 0, 100), 10), 20);
  // An empty box has zero width and height, both of which are divisors in the formula, so this
  // case must come back as 0 and not as infinity or NaN.
  const float from_empty = CPDW_Edit::GetCharArrayAutoFontSize(empty, r, 5);
  EXPECT_TRUE(isfinite(from_empty));
  EXPECT_EQ(from_empty, 0);
  // A standard font and a missing one both give 0, meaning that no size was derived from a box.
  EXPECT_EQ(CPDW_Edit::GetCharArrayAutoFontSize(standard, r, 5), 0);
  EXPECT_EQ(CPDW_Edit::GetCharArrayAutoFontSize(nullptr, r, 5), 0);

  // The field with the standard font map keeps its own size.
  field f(PES_CHARARRAY, PDWS_AUTOFONTSIZE);
  f.edit.SetCharArray(5);
  EXPECT_TRUE(f.edit.IsAutoFontSize());
  EXPECT_TRUE(isfinite(f.edit.GetFontSize()));
}

// ---------------------------------------------------------------- scroll bar

TEST(PdwEdit, ScrollBarShowsFromATenThousandthOfOverflow) {
  field f(PES_MULTILINE, PDWS_VSCROLL);
  // The engine's own reports are held back so only these count.
  f.edit.GetEdit()->EnableNotify(0);
  struct Case {
    float plate_top, content_top;
    bool shown;
  } cases[] = {{50, 50, false},
               {50, 50.00005f, false},
               {50, 50.001f, true},
               {50, 49, false},
               {50, 80, true},
               // At the margin itself, on a plate small enough for a float
               // to hold it: 1.0001f is a hair above, 1.00009f below.
               {1, 1.0001f, true},
               {1, 1.00009f, false},
               {1, 1, false}};
  // One field goes through all rows in order, so the bar is shown and hidden repeatedly. Two shown
  // rows in succession must not widen the window twice, and a hidden row must bring it back to
  // exactly kRect.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.plate_top << " " << c.content_top);
    // Calls the engine's callback directly, with a plate from 0 to plate_top and content from 0 to
    // content_top. For 50.00005 the excess of 0.00005 is below the margin of 0.0001, for 50.001
    // the excess of 0.001 is above it.
    f.edit.IOnSetScrollInfoY(0, c.plate_top, 0, c.content_top, 10, c.plate_top);
    EXPECT_EQ(f.edit.IsVScrollBarVisible(), c.shown ? 1 : 0);
    const pdf_rect w = f.edit.GetWindowRect();
    EXPECT_EQ(w.left, kRect.left);
    EXPECT_EQ(w.right, kRect.right + (c.shown ? 12 : 0));
    EXPECT_EQ(w.bottom, kRect.bottom);
    EXPECT_EQ(w.top, kRect.top);
  }
}

TEST(PdwEdit, OverflowingTextWidensTheFieldAndClearingRestoresIt) {
  field f(PES_MULTILINE | PES_AUTORETURN, PDWS_VSCROLL);
  // Taken before any text is set, as the reference for the check that only the window grows, from
  // a right edge of 112 to 124.
  const pdf_rect client = f.edit.GetClientRect();
  // Six lines do not fit into a client 28 units high, which is what brings up the bar.
  f.edit.SetText(L"one\ntwo\nthree\nfour\nfive\nsix");
  ASSERT_TRUE(f.edit.IsVScrollBarVisible());
  const pdf_rect wide = f.edit.GetWindowRect();
  EXPECT_EQ(wide.right, kRect.right + 12);
  // The client keeps its width; the bar sits in the added strip.
  EXPECT_EQ(f.edit.GetClientRect(), client);
  const pdf_rect bar = f.edit.GetVScrollBar()->GetWindowRect();
  EXPECT_EQ(bar.left, kRect.right);
  EXPECT_EQ(bar.right, kRect.right + 12);
  f.edit.SetText(L"");
  EXPECT_FALSE(f.edit.IsVScrollBarVisible());
  EXPECT_EQ(f.edit.GetWindowRect(), kRect);
}

TEST(PdwEdit, WheelScrollsAMultiLineFieldUntilItsEnd) {
  field f(PES_MULTILINE | PES_AUTOSCROLL);
  field single(0);
  EXPECT_EQ(single.edit.OnMouseWheel(-120, vx_gpoint(50, 25), 0), 0);
  f.edit.SetText(L"1\n2\n3\n4\n5\n6\n7\n8");
  f.edit.SetScrollPos(vx_gpoint(0, 1000));  // the top
  int moved = 0;
  // The wheel is turned in the loop condition, which ends at the first 0. The cap of 50 guards
  // against an endless loop; if it were the cap that ended it, the next line would most likely
  // still see movement and fail.
  for (int i = 0; i < 50 && f.edit.OnMouseWheel(-120, vx_gpoint(50, 25), 0); ++i) ++moved;
  EXPECT_GT(moved, 0);
  EXPECT_EQ(f.edit.OnMouseWheel(-120, vx_gpoint(50, 25), 0), 0);
  EXPECT_EQ(f.edit.OnMouseWheel(120, vx_gpoint(50, 25), 0), 1);
}

TEST(PdwEdit, ScrollBarAndEngineFollowEachOther) {
  field f(PES_MULTILINE | PES_AUTOSCROLL, PDWS_VSCROLL);
  f.edit.SetText(L"1\n2\n3\n4\n5\n6\n7\n8");
  CPDW_ScrollBar* bar = f.edit.GetVScrollBar();
  ASSERT_TRUE(bar && bar->IsVisible());
  // The engine scrolls: the bar's thumb follows.
  f.edit.SetScrollPos(vx_gpoint(0, 1000));
  // The position is recorded after the jump to the top, so the wheel turn that follows is the sole
  // cause of a difference. Its size is left open.
  const float top = bar->GetData().fScrollPos;
  f.edit.OnMouseWheel(-120, vx_gpoint(50, 25), 0);
  EXPECT_NE(bar->GetData().fScrollPos, top);
  // The bar moves: the engine scrolls to the position it sends.
  const float before = f.edit.GetScrollPos().y;
  float y = before + 12;
  // The bar passes the address of a float in the last argument, so y has to stay alive until the
  // call returns.
  f.edit.OnNotify(bar, PNM_SCROLLWINDOW, SBT_VSCROLL, reinterpret_cast<long long>(&y));
  EXPECT_FLOAT_EQ(f.edit.GetScrollPos().y, y);
}

// ---------------------------------------------------------------- caret and alignment

TEST(PdwEdit, CaretOnlyWhenFocusedWithoutSelectionAndRightAlignedShiftsLeft) {
  field left(PES_LEFT);
  field right(PES_RIGHT);
  left.edit.SetText(L"ab");
  right.edit.SetText(L"ab");
  CPDW_Caret* caret = left.edit.GetEditCaret();
  ASSERT_NE(caret, nullptr);
  // The caret is asked to be visible in each of these calls; whether it shows depends on focus and
  // selection. That is why the same call is repeated after every change of state.
  left.edit.SetCaret(1, vx_gpoint(20, 30), vx_gpoint(20, 18));
  EXPECT_FALSE(caret->IsVisible());  // not focused
  left.edit.SetFocus();
  left.edit.SetCaret(1, vx_gpoint(20, 30), vx_gpoint(20, 18));
  EXPECT_TRUE(caret->IsVisible());
  EXPECT_FLOAT_EQ(caret->GetCaretRect().left, 20);
  left.edit.SelectAll();
  left.edit.SetCaret(1, vx_gpoint(20, 30), vx_gpoint(20, 18));
  EXPECT_FALSE(caret->IsVisible());  // a selection hides it

  right.edit.SetFocus();
  right.edit.SetCaret(1, vx_gpoint(20, 30), vx_gpoint(20, 18));
  ASSERT_TRUE(right.edit.GetEditCaret()->IsVisible());
  // Same points as in the left-aligned field, where the caret's left edge was 20; right alignment
  // puts it one unit further left.
  EXPECT_FLOAT_EQ(right.edit.GetEditCaret()->GetCaretRect().left, 19);

  field read_only(0, PDWS_READONLY);
  EXPECT_EQ(read_only.edit.GetEditCaret(), nullptr);
}

TEST(PdwEdit, AlignmentFormatsSetExactlyOneStyle) {
  // Starts with two conflicting styles on each axis, so the test shows that choosing one clears
  // the others and does not merely add a bit.
  field f(PES_LEFT | PES_MIDDLE | PES_TOP | PES_CENTER);
  f.edit.SetAlignFormatH(2, 1);
  f.edit.SetAlignFormatV(2, 1);
  EXPECT_TRUE(f.edit.HasFlag(PES_RIGHT));
  EXPECT_TRUE(f.edit.HasFlag(PES_BOTTOM));
  for (unsigned cleared : {PES_LEFT, PES_MIDDLE, PES_TOP, PES_CENTER})
    EXPECT_FALSE(f.edit.HasFlag(cleared)) << cleared;
  f.edit.SetAlignFormatH(7, 1);  // unknown: styles stay
  EXPECT_TRUE(f.edit.HasFlag(PES_RIGHT));
}

// ---------------------------------------------------------------- context menu

TEST(PdwEdit, ContextMenuEnableMatrix) {
  struct Case {
    const char* name;
    unsigned styles, extra_flags;
    const wchar_t* text;
    bool select;
    const wchar_t* clipboard;
    // Cut needs a selection, readable text and a writable field; Copy needs the first two. Paste
    // and Delete stay available for hidden text because neither reveals it, and Select All depends
    // only on there being text.
    bool cut, copy, paste, del, select_all;
  } cases[] = {
      {"empty clipboard", 0, 0, L"abc", true, L"", true, true, false, true, true},
      {"no selection", 0, 0, L"abc", false, L"x", false, false, true, false, true},
      {"read-only", 0, PDWS_READONLY, L"abc", true, L"x", false, true, false, false, true},
      {"password", PES_PASSWORD, 0, L"abc", true, L"x", false, false, true, true, true},
      {"no-read", PES_NOREAD, 0, L"abc", true, L"x", false, false, true, true, true},
      {"empty text", 0, 0, L"", false, L"x", false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    field f(c.styles, c.extra_flags);
    f.edit.SetText(c.text);
    if (c.select) f.edit.SelectAll();
    f.handler.clipboard = c.clipboard;
    EXPECT_EQ(f.edit.OnRButtonUp(vx_gpoint(50, 25), 0), 1);
    EXPECT_FALSE(f.handler.menu_open);  // destroyed after use
    EXPECT_EQ(f.handler.Enabled(PDW_MENU_CUT), c.cut);
    EXPECT_EQ(f.handler.Enabled(PDW_MENU_COPY), c.copy);
    EXPECT_EQ(f.handler.Enabled(PDW_MENU_PASTE), c.paste);
    EXPECT_EQ(f.handler.Enabled(PDW_MENU_DELETE), c.del);
    EXPECT_EQ(f.handler.Enabled(PDW_MENU_SELECTALL), c.select_all);
    EXPECT_FALSE(f.handler.Has(PDW_MENU_CLEAR));
    // Guards the fixed indexes below. The six entries are Cut, Copy, Paste, Delete, a separator
    // with id 0 and Select All.
    ASSERT_GE(f.handler.menu.size(), 6u);
    EXPECT_TRUE(f.handler.menu[0].text == L"Cu&t");
    EXPECT_EQ(f.handler.menu[4].id, 0);  // separator before Select All
  }
}

// Runs the commands as a chain, each on the state left by the one before: cut empties the field,
// paste restores "abc", select all marks 0..3 and delete empties it again.
TEST(PdwEdit, ContextMenuChoicesAct) {
  field f(0);
  f.edit.SetText(L"abc");
  f.edit.SelectAll();
  f.handler.menu_choice = PDW_MENU_CUT;
  f.edit.OnRButtonUp(vx_gpoint(50, 25), 0);
  EXPECT_TRUE(f.handler.clipboard == L"abc");
  EXPECT_EQ(Text(f.edit), L"");
  EXPECT_TRUE(f.edit.IsFocused());
  f.handler.menu_choice = PDW_MENU_PASTE;
  f.edit.OnRButtonUp(vx_gpoint(50, 25), 0);
  EXPECT_EQ(Text(f.edit), L"abc");
  f.handler.menu_choice = PDW_MENU_SELECTALL;
  f.edit.OnRButtonUp(vx_gpoint(50, 25), 0);
  int s = -1, e = -1;
  f.edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 3);
  f.handler.menu_choice = PDW_MENU_DELETE;
  f.edit.OnRButtonUp(vx_gpoint(50, 25), 0);
  EXPECT_EQ(Text(f.edit), L"");
  // Outside the client area nothing opens.
  f.handler.menu.clear();
  // x = 200 is beyond the client's right edge at 111. The click still returns 1, so the empty menu
  // list is what shows that nothing opened; it was cleared first because the handler keeps the
  // entries of the last menu.
  EXPECT_EQ(f.edit.OnRButtonUp(vx_gpoint(200, 25), 0), 1);
  EXPECT_TRUE(f.handler.menu.empty());
}

// Rejects "wrng" and offers two replacements.
class one_word_checker : public IPDW_SpellCheck {
 public:
  // Nonzero means the word is accepted.
  int CheckWord(const char* word) override { return std::string(word) != "wrng"; }
  void GetSuggestWords(const char*, std::vector<vx_string>& out) override {
    out.push_back("wrong");
    out.push_back("wring");
  }
};

// Builds its edit by hand instead of using field, because the spell checker has to be in the
// creation parameters before Create is called.
TEST(PdwEdit, SpellingSuggestionsReplaceTheWord) {
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  map.Initial(nullptr);
  recording_handler handler;
  one_word_checker checker;
  CPDW_Edit edit;
  PDW_CREATEPARAM p;
  p.pSystemHandler = &handler;
  p.pFontMap = &map;
  p.pSpellCheck = &checker;
  p.dwFlags = PDWS_VISIBLE | PES_SPELLCHECK;
  p.rcRectWnd = pdf_rect(0, 200, 0, 30);
  p.fFontSize = 12;
  edit.Create(p);
  edit.SetText(L"a wrng word");
  // "wrng" occupies characters 2 to 5 of "a wrng word", so index 4 is inside it. The place is
  // turned into a point through the iterator, which spares the test from hard-coding glyph widths.
  const pdf_vt_wordplace inside = edit.GetEdit()->WordIndexToWordPlace(4);
  pdf_vt_word w;
  IVXE_Iterator* it = edit.GetEdit()->GetIterator();
  it->SetAt(inside);
  ASSERT_TRUE(it->GetWord(w));
  // Suggestions are numbered upwards from PDW_MENU_SUGGEST, so + 1 picks the second one, "wring".
  // The click is raised by 2 to land on the letter itself.
  handler.menu_choice = PDW_MENU_SUGGEST + 1;
  EXPECT_EQ(edit.OnRButtonUp(vx_gpoint(w.ptPos.x, w.ptPos.y + 2), 0), 1);
  ASSERT_GE(handler.menu.size(), 3u);
  EXPECT_EQ(handler.menu[0].id, PDW_MENU_SUGGEST);
  EXPECT_TRUE(handler.menu[1].text == L"wring");
  // The separator after the two suggestions divides them from the ordinary commands.
  EXPECT_EQ(handler.menu[2].id, 0);
  EXPECT_EQ(Text(edit), L"a wring word");
  // The stream marks the words the checker rejects in red.
  edit.SetText(L"wrng");
  const std::string stream = Stream(edit);
  EXPECT_NE(stream.find("1.000000 0 0 RG\n"), std::string::npos) << stream;
  edit.Destroy();
}

// ---------------------------------------------------------------- notifications

class edit_sink : public IPDW_Edit_Notify {
 public:
  void OnContentChange(const pdf_rect&) override { ++content; }
  // Each editing callback adds one letter to a shared string, so a test can check the order of
  // operations as well as their number.
  void OnInsertWord(const pdf_vt_wordplace&, const pdf_vt_wordplace&) override { ops += "w"; }
  void OnInsertReturn(const pdf_vt_wordplace&, const pdf_vt_wordplace&) override { ops += "r"; }
  void OnBackSpace(const pdf_vt_wordplace&, const pdf_vt_wordplace&) override { ops += "b"; }
  void OnDelete(const pdf_vt_wordplace&, const pdf_vt_wordplace&) override { ops += "d"; }
  void OnClear(const pdf_vt_wordplace&, const pdf_vt_wordplace&) override { ops += "c"; }
  void OnInsertText(const pdf_vt_wordplace&, const pdf_vt_wordplace&) override { ops += "t"; }
  void OnAddUndo(CPDW_Edit*) override { ++undo; }
  int content = 0;
  int undo = 0;
  std::string ops;
};

TEST(PdwEdit, OwnersHearEachOperation) {
  field f(PES_UNDO | PES_MULTILINE);
  edit_sink sink;
  f.edit.SetEditNotify(&sink);
  f.edit.OnChar('a', 0);
  f.edit.OnChar(PDW_KEY_RETURN, 0);
  f.edit.OnChar('b', 0);
  f.edit.OnChar(PDW_KEY_BACKSPACE, 0);
  // Moves the caret to the start so that Delete has the 'a' ahead of it; at the end of the text
  // there would be nothing to remove.
  f.edit.SetCaret(0);
  f.edit.OnKeyDown(PDW_KEY_DELETE, 0);
  f.edit.InsertText(L"xy");
  f.edit.SelectAll();
  f.edit.OnKeyDown(PDW_KEY_DELETE, 0);
  // Typing 'a', Return, 'b', Backspace and Delete give w, r, w, b, d. The letters between these
  // and the last are not fixed, so the inserted text is merely searched for, and deleting the full
  // selection must come last as a clear.
  EXPECT_EQ(sink.ops.substr(0, 5), "wrwbd");
  EXPECT_NE(sink.ops.find('t'), std::string::npos);
  EXPECT_EQ(sink.ops.back(), 'c');
  EXPECT_GT(sink.content, 0);
  // Seven calls above change the text; the check leaves room for one of them not to add a step of
  // its own.
  EXPECT_GE(sink.undo, 6);
}

}  // namespace

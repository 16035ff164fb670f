// Editing variable text: insertion, deletion with the Delete and Backspace
// keys, whole-text replacement, limits, whole code points, and a long run
// of random edits checked against a plain string.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vt_test_util.h"

using namespace vttest;

namespace {

// Checks the editing calls of pdf_vt against expected texts and caret places, with the vttest
// helpers setting up the plate and reading the text back. A table drives the single edits; further
// tests cover the character limit, characters above U+FFFF, rich text, clicks, moves between lines
// and the iterator. Two random tests apply the same edit to a pdf_vt and to a std::wstring and
// compare them after each step. Prepare has to come before any other use of a pdf_vt, and
// RearrangeAll before a test reads lines or positions, since edits change the words and a layout
// places them.
typedef pdf_vt_wordplace P;
typedef std::vector<std::wstring> Lines;

// Selects the call that Operations makes. Only kDeleteRange reads the case's end place, and
// kSetText reads neither place.
enum Op : int {
  kInsertWord,
  kInsertSection,
  kInsertText,
  kDelete,
  kBackspace,
  kDeleteRange,
  kSetText
};

// A place stands behind the word it names, and word -1 stands before the first one. Words are
// numbered through the whole section, not per line: with "abcd" wrapped after "b", the end of the
// second line is P(0, 1, 3).
struct EditCase {
  const char* name;
  const wchar_t* start;  // "\n" between sections
  int multiLine;
  float width;
  Op op;
  P place;
  P end;  // range end for kDeleteRange
  const wchar_t* arg;
  const wchar_t* text;  // afterwards
  // What the call returns. SetText returns no place, so its rows hold P(), the value the
  // unassigned result keeps.
  P result;
};

// Characters here are 5 wide: a width of 100 keeps these texts on one line per section, while a
// width of 10 breaks "abcd" into "ab" and "cd" for the rows about wrapped lines.
const EditCase kEditCases[] = {
    {"insert in the middle", L"ac", 1, 100, kInsertWord, P(0, 0, 0), P(), L"b", L"abc", P(0, 0, 1)},
    {"insert at the start", L"bc", 1, 100, kInsertWord, P(0, 0, -1), P(), L"a", L"abc", P(0, 0, 0)},
    {"insert in the second section", L"a\nbd", 1, 100, kInsertWord, P(1, 0, 0), P(), L"c",
     L"a\nbcd", P(1, 0, 1)},
    {"insert beyond the words is clamped", L"ab", 1, 100, kInsertWord, P(0, 0, 40), P(), L"c",
     L"abc", P(0, 0, 2)},
    {"insert beyond the sections goes to the last", L"a\nb", 1, 100, kInsertWord, P(5, 0, 0), P(),
     L"c", L"a\nbc", P(1, 0, 1)},
    {"insert at a wrapped line's start", L"abcd", 1, 10, kInsertWord, P(0, 1, -1), P(), L"x",
     L"abxcd", P(0, 0, 2)},
    {"split a section", L"abcd", 1, 100, kInsertSection, P(0, 0, 1), P(), L"", L"ab\ncd",
     P(1, 0, -1)},
    {"break at the end", L"ab", 1, 100, kInsertSection, P(0, 0, 1), P(), L"", L"ab\n", P(1, 0, -1)},
    {"no break in a single line", L"ab", 0, 100, kInsertSection, P(0, 0, 0), P(), L"", L"ab",
     P(0, 0, 0)},
    {"text with CR LF", L"", 1, 100, kInsertText, P(0, 0, -1), P(), L"ab\r\ncd", L"ab\ncd",
     P(1, 0, 1)},
    {"text with LF CR and CR alone", L"", 1, 100, kInsertText, P(0, 0, -1), P(), L"a\n\rb\rc",
     L"a\nb\nc", P(2, 0, 0)},
    {"tab becomes a space", L"", 1, 100, kInsertText, P(0, 0, -1), P(), L"a\tb", L"a b",
     P(0, 0, 2)},
    {"single line stops at a line feed", L"", 0, 100, kInsertText, P(0, 0, -1), P(), L"ab\ncd",
     L"ab", P(0, 0, 1)},
    {"delete in the middle", L"abc", 1, 100, kDelete, P(0, 0, 0), P(), L"", L"ac", P(0, 0, 0)},
    {"delete at a wrapped line's end", L"abcd", 1, 10, kDelete, P(0, 0, 1), P(), L"", L"abd",
     P(0, 0, 1)},
    {"delete at a section's end merges", L"ab\ncd", 1, 100, kDelete, P(0, 0, 1), P(), L"", L"abcd",
     P(0, 0, 1)},
    {"delete at the text's end", L"ab", 1, 100, kDelete, P(0, 0, 1), P(), L"", L"ab", P(0, 0, 1)},
    {"backspace in the middle", L"abc", 1, 100, kBackspace, P(0, 0, 1), P(), L"", L"ac",
     P(0, 0, 0)},
    {"backspace merges a section", L"ab\ncd", 1, 100, kBackspace, P(1, 0, -1), P(), L"", L"abcd",
     P(0, 0, 1)},
    {"backspace removes an empty section", L"ab\n\ncd", 1, 100, kBackspace, P(1, 0, -1), P(), L"",
     L"ab\ncd", P(0, 0, 1)},
    {"backspace at the text start", L"ab", 1, 100, kBackspace, P(0, 0, -1), P(), L"", L"ab",
     P(0, 0, -1)},
    {"backspace at a wrapped line's start", L"abcd", 1, 10, kBackspace, P(0, 1, -1), P(), L"",
     L"acd", P(0, 0, 0)},
    {"backspace the first character of a wrapped line", L"abcd", 1, 10, kBackspace, P(0, 1, 2), P(),
     L"", L"abd", P(0, 0, 1)},
    {"range across sections", L"abc\nde", 1, 100, kDeleteRange, P(0, 0, 1), P(1, 0, 0), L"", L"abe",
     P(0, 0, 1)},
    {"range across three sections", L"abc\n\nde", 1, 100, kDeleteRange, P(0, 0, 1), P(2, 0, 0), L"",
     L"abe", P(0, 0, 1)},
    {"range ending at a section end keeps the next", L"abc\nde\nfg", 1, 100, kDeleteRange,
     P(0, 0, 1), P(1, 0, 1), L"", L"ab\nfg", P(0, 0, 1)},
    {"range over a section break", L"abc\nde", 1, 100, kDeleteRange, P(0, 0, 2), P(1, 0, -1), L"",
     L"abcde", P(0, 0, 2)},
    {"range in one section", L"abcdef", 1, 100, kDeleteRange, P(0, 0, 0), P(0, 0, 3), L"", L"aef",
     P(0, 0, 0)},
    {"range given backwards", L"abcdef", 1, 100, kDeleteRange, P(0, 0, 3), P(0, 0, 0), L"", L"aef",
     P(0, 0, 0)},
    {"whole text", L"ab\ncd", 1, 100, kDeleteRange, P(0, 0, -1), P(1, 0, 1), L"", L"", P(0, 0, -1)},
    {"set text replaces", L"old\ntext", 1, 100, kSetText, P(), P(), L"a\r\nb", L"a\nb", P()},
    {"set text drops breaks of a single line", L"old", 0, 100, kSetText, P(), P(), L"ab\ncd",
     L"abcd", P()},
};

// Runs each row on a fresh pdf_vt, so no row depends on the one before it.
TEST(VtEdit, Operations) {
  FakeProvider fp;
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    pdf_vt vt;
    Settings s;
    // The start text is loaded as multi-line in every row, so a "\n" in it makes a section. The
    // row's own mode is set only afterwards, followed by a layout, and so governs the operation
    // alone.
    s.multiLine = 1;
    s.width = c.width;
    Prepare(vt, &fp, s);
    vt.SetText(c.start, 0, nullptr, nullptr);
    vt.m_bMultiLine = c.multiLine;
    vt.RearrangeAll();
    P result;
    switch (c.op) {
      case kInsertWord:
        result = vt.InsertWord(c.place, c.arg[0], 0, nullptr);
        break;
      case kInsertSection:
        result = vt.InsertSection(c.place, nullptr, nullptr);
        break;
      case kInsertText:
        result = vt.InsertText(c.place, c.arg, 0, nullptr, nullptr);
        break;
      case kDelete:
        result = vt.DeleteWord(c.place);
        break;
      case kBackspace:
        result = vt.BackSpaceWord(c.place);
        break;
      case kDeleteRange:
        // The two places are passed on unsorted; the row with the range given backwards relies on
        // that.
        result = vt.DeleteWords(pdf_vt_wordrange(c.place, c.end));
        break;
      case kSetText:
        vt.SetText(c.arg, 0, nullptr, nullptr);
        break;
    }
    EXPECT_EQ(TextOf(vt), c.text);
    EXPECT_EQ(result, c.result);
    // The words must be right both straight after the edit and after a new layout, which may move
    // words between lines but must not change them.
    vt.RearrangeAll();
    EXPECT_EQ(TextOf(vt), c.text);
  }
}

TEST(VtEdit, CharacterLimit) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  // The limit counts characters of the whole text, so "abcdef" is cut to "abc".
  s.limit = 3;
  s.multiLine = 0;
  Prepare(vt, &fp, s);
  vt.SetText(L"abcdef", 0, nullptr, nullptr);
  EXPECT_EQ(TextOf(vt), L"abc");
  // At the limit an insertion changes nothing and returns the place it was given, so the caret
  // stays where it was.
  EXPECT_EQ(vt.InsertWord(P(0, 0, 2), L'x', 0, nullptr), P(0, 0, 2));
  EXPECT_EQ(vt.InsertText(P(0, 0, 2), L"xy", 0, nullptr, nullptr), P(0, 0, 2));
  // A break the single line drops does not count.
  vt.SetText(L"a\nbcd", 0, nullptr, nullptr);
  EXPECT_EQ(TextOf(vt), L"abc");
  // In multi-line text a break counts as one.
  vt.m_bMultiLine = 1;
  vt.SetText(L"a\nbc", 0, nullptr, nullptr);
  // "a", the break and "b" make three, so "c" no longer fits.
  EXPECT_EQ(TextOf(vt), L"a\nb");
  // A new section would be a fourth character, so it is refused just like a word.
  EXPECT_EQ(vt.InsertSection(P(1, 0, 0), nullptr, nullptr), P(1, 0, 0));
  // After a deletion there is room again.
  vt.RearrangeAll();
  // Removes "b" and returns the start of the second section, P(1, 0, -1); the "z" inserted there
  // becomes word 0 of that section.
  P p = vt.BackSpaceWord(P(1, 0, 0));
  vt.RearrangeAll();
  EXPECT_EQ(vt.InsertWord(p, L'z', 0, nullptr), P(1, 0, 0));
  EXPECT_EQ(TextOf(vt), L"a\nz");
}

// The casts and comparisons need a wchar_t of 32 bits, where one element holds a whole code point.
TEST(VtEdit, WholeCodePoints) {
  FakeProvider fp;
  pdf_vt vt;
  Prepare(vt, &fp, Settings());
  // A character above U+FFFF, given whole and as a surrogate pair.
  P p = vt.InsertText(P(0, 0, -1), L"a\U0001F600b\xD83D\xDE00", 0, nullptr, nullptr);
  // Five elements went in but four characters come out, as the surrogate pair is joined into one
  // word. The last word therefore has index 3.
  EXPECT_EQ(p, P(0, 0, 3));
  EXPECT_EQ(TextOf(vt), L"a\U0001F600b\U0001F600");
  // The pair is joined, while the second high surrogate is followed by "x" and has no partner. "x"
  // is not a hexadecimal digit, so it ends the escape and stands as a character of its own.
  vt.SetText(L"\xD83D\xDE00\xD800x", 0, nullptr, nullptr);
  // A lone surrogate is kept as it is rather than lost.
  EXPECT_EQ(TextOf(vt), L"\U0001F600\xD800x");
  vt.InsertWord(P(0, 0, -1), static_cast<wchar_t>(0x10FFFF), 0, nullptr);
  vt.RearrangeAll();
  // Inserted before the first word, the new character takes index 0 and moves the joined pair to
  // index 1.
  EXPECT_EQ(WordAt(vt, P(0, 0, 0)).wChar, static_cast<wchar_t>(0x10FFFF));
  EXPECT_EQ(WordAt(vt, P(0, 0, 1)).wChar, static_cast<wchar_t>(0x1F600));

  // Expected UTF-16 units; u1 counts only where count is 2. For U+1F600, subtracting 0x10000
  // leaves 0xF600: its upper ten bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
  // Values outside the Unicode range, negative ones included, become the single unit 0xFFFD.
  struct Case {
    wchar_t ch;
    int count;
    unsigned short u0, u1;
  } cases[] = {{L'a', 1, 0x61, 0},
               {static_cast<wchar_t>(0xFFFF), 1, 0xFFFF, 0},
               {static_cast<wchar_t>(0x10000), 2, 0xD800, 0xDC00},
               {static_cast<wchar_t>(0x1F600), 2, 0xD83D, 0xDE00},
               {static_cast<wchar_t>(0x10FFFF), 2, 0xDBFF, 0xDFFF},
               {static_cast<wchar_t>(0x110000), 1, 0xFFFD, 0},
               {static_cast<wchar_t>(-1), 1, 0xFFFD, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<long>(c.ch));
    unsigned short units[2] = {0, 0};
    ASSERT_EQ(PDF_VT_CharToUTF16(c.ch, units), c.count);
    EXPECT_EQ(units[0], c.u0);
    if (c.count == 2) {
      EXPECT_EQ(units[1], c.u1);
    }
  }
}

TEST(VtEdit, SetTextTwiceWithoutLayout) {
  FakeProvider fp;
  pdf_vt vt;
  Prepare(vt, &fp, Settings());
  vt.SetText(L"first\ntext", 0, nullptr, nullptr);
  // The first text was never laid out, and still nothing of it may remain.
  vt.SetText(L"second", 0, nullptr, nullptr);
  EXPECT_EQ(TextOf(vt), L"second");
  // Edits in a row without a layout between them address the right words.
  P p = vt.InsertWord(P(0, 0, 5), L'!', 0, nullptr);
  p = vt.InsertWord(p, L'?', 0, nullptr);
  // Deleting at word -1 removes the character after the caret, here the "s".
  vt.DeleteWord(P(0, 0, -1));
  EXPECT_EQ(TextOf(vt), L"econd!?");
  // The caret index at the end equals the number of characters, seven in "econd!?", even though no
  // layout has run since the edits.
  EXPECT_EQ(vt.WordPlaceToWordIndex(vt.GetEndWordPlace()), 7);
}

TEST(VtEdit, RichTextInsertion) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.richText = 1;
  Prepare(vt, &fp, s);
  pdf_vt_wordprops props;
  props.nFont = 3;
  props.fSize = 12;
  props.dwColor = 0xFF;
  vt.InsertWord(P(0, 0, -1), L'a', 7, &props);
  // The width of a rich-text word is asked for with the font of its properties.
  EXPECT_EQ(fp.lastFontAsked, 3);
  pdf_vt_wordinfo info;
  ASSERT_TRUE(vt.GetWordInfo(P(0, 0, 0), info));
  // The word's own font index stays -1 because its properties carry the font, but the character
  // set passed to InsertWord is kept on the word itself.
  EXPECT_EQ(info.nFont, -1);
  EXPECT_EQ(info.nCharset, 7);
  ASSERT_NE(info.pProps, nullptr);
  EXPECT_EQ(info.pProps->nFont, 3);
  EXPECT_EQ(info.pProps->dwColor, 0xFFu);
  // A new section takes copies of the given properties.
  pdf_vt_secionprops sp;
  sp.nAlign = 2;
  sp.fIndent = 4;
  // Splitting behind "a" returns the start of the new, still empty section, and that is where "b"
  // is inserted below.
  P p = vt.InsertSection(P(0, 0, 0), &sp, &props);
  EXPECT_EQ(p, P(1, 0, -1));
  pdf_vt_sectioninfo si;
  ASSERT_TRUE(vt.GetSectionInfo(p, si));
  ASSERT_NE(si.pProps, nullptr);
  EXPECT_EQ(si.pProps->nAlign, 2);
  ASSERT_NE(si.pWordDefaults, nullptr);
  EXPECT_FLOAT_EQ(si.pWordDefaults->fSize, 12);
  vt.InsertWord(p, L'b', 0, &props);
  vt.RearrangeAll();
  // Right-aligned with an indent: the word ends at the plate's right edge.
  pdf_vt_word b = WordAt(vt, P(1, 0, 0));
  EXPECT_FLOAT_EQ(b.ptPos.x + b.fWidth, 100);
}

// The laid-out text "abcd\nef" in a plate of width 10 (lines "ab", "cd",
// "ef"), baselines at 92, 82 and 72.
class VtSearch : public ::testing::Test {
 protected:
  // Width 10 holds two characters of width 5, which gives the three lines. A test calls this
  // before it reads the text, unless it prepares a plate of its own.
  void Build(int align) {
    Settings s;
    s.width = 10;
    s.alignment = align;
    Prepare(vt, &fp, s);
    vt.SetText(L"abcd\nef", 0, nullptr, nullptr);
    vt.RearrangeAll();
  }
  // Declared before vt, which keeps a pointer to it, so that it is destroyed after vt.
  FakeProvider fp;
  pdf_vt vt;
};

TEST_F(VtSearch, Clicks) {
  Build(0);
  ASSERT_EQ(LinesOf(vt), (Lines{L"ab", L"cd", L"ef"}));
  // Lines are 10 high from y 100 down, so y 95, 85 and 75 hit the first, second and third. Within
  // a line the caret goes to the nearer side of a character: the first one's middle is at 2.5, so
  // x 2 gives word -1 and x 3 gives word 0. A click above or below the text ignores x and gives
  // the very start or end: x 5 below the text yields P(1, 0, 1), behind "f".
  struct Case {
    const char* name;
    float x, y;
    P place;
  } cases[] = {
      {"left of the first character's middle", 2, 95, P(0, 0, -1)},
      {"right of the first character's middle", 3, 95, P(0, 0, 0)},
      {"right of the last character's middle", 9, 95, P(0, 0, 1)},
      {"far right", 50, 95, P(0, 0, 1)},
      {"second line start", 1, 85, P(0, 1, -1)},
      {"second line end", 9, 85, P(0, 1, 3)},
      {"second section", 6, 75, P(1, 0, 0)},
      {"above the text", 5, 200, P(0, 0, -1)},
      {"below the text", 5, -50, P(1, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vt.SearchWordPlace(vx_gpoint(c.x, c.y)), c.place);
  }
}

TEST_F(VtSearch, UpAndDown) {
  Build(0);
  // At x 6 the nearest caret lies behind the first character of a line, which ends at 5, hence
  // P(0, 1, 2) behind "c" and P(1, 0, 0) behind "e". Where there is no line to move to, or no such
  // section, the place comes back unchanged.
  struct Case {
    const char* name;
    bool up;
    P from;
    float x;
    P to;
  } cases[] = {
      {"down within a section", false, P(0, 0, 0), 6, P(0, 1, 2)},
      {"down into the next section", false, P(0, 1, 2), 6, P(1, 0, 0)},
      {"down from the last line", false, P(1, 0, 0), 6, P(1, 0, 0)},
      {"up into the previous section", true, P(1, 0, 0), 6, P(0, 1, 2)},
      {"up within a section", true, P(0, 1, 3), 9, P(0, 0, 1)},
      {"up from the first line", true, P(0, 0, 0), 6, P(0, 0, 0)},
      {"place without a section", true, P(9, 0, 0), 6, P(9, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The line to move to follows from the starting place; the point supplies only the column, so
    // its y is 0 in every case.
    vx_gpoint pt(c.x, 0);
    EXPECT_EQ(c.up ? vt.GetUpWordPlace(c.from, pt) : vt.GetDownWordPlace(c.from, pt), c.to);
  }
}

TEST_F(VtSearch, CentredUpAndDownKeepTheColumn) {
  Settings s;
  // Wide enough for the six characters of the first section on one line, so up and down here cross
  // a section break rather than a wrap.
  s.width = 30;
  s.alignment = 1;
  Prepare(vt, &fp, s);
  vt.SetText(L"abcdef\nab", 0, nullptr, nullptr);  // widths 30 and 10
  vt.RearrangeAll();
  // "ab" of the second section stands at 10..20.
  EXPECT_FLOAT_EQ(WordAt(vt, P(1, 0, 0)).ptPos.x, 10);
  // From after "c" (x 15) straight down: after "a" of the centred line.
  EXPECT_EQ(vt.GetDownWordPlace(P(0, 0, 2), vx_gpoint(15, 0)), P(1, 0, 0));
  // "c" ends at x 15 as well, so the way back returns to the starting place.
  EXPECT_EQ(vt.GetUpWordPlace(P(1, 0, 0), vx_gpoint(15, 0)), P(0, 0, 2));
}

TEST_F(VtSearch, IteratorWalk) {
  Build(0);
  pdf_vt_iterator* it = vt.GetIterator();
  // A plain number is a caret index, with 0 for the start of the text; the calls further down pass
  // a place instead.
  it->SetAt(0);
  EXPECT_EQ(it->GetAt(), P(0, 0, -1));
  EXPECT_FALSE(it->PrevWord());
  std::wstring seen;
  std::vector<P> places{it->GetAt()};
  while (it->NextWord()) {
    pdf_vt_word w;
    // A place at the start of a line has no word and GetWord fails there, so only real characters
    // are gathered.
    if (it->GetWord(w)) seen += w.wChar;
    places.push_back(it->GetAt());
  }
  EXPECT_EQ(seen, L"abcdef");
  EXPECT_EQ(it->GetAt(), P(1, 0, 1));
  // And back over the same places.
  for (size_t i = places.size() - 1; i > 0; i--) {
    ASSERT_TRUE(it->PrevWord());
    EXPECT_EQ(it->GetAt(), places[i - 1]);
  }
  EXPECT_FALSE(it->PrevWord());

  // Lines and sections.
  it->SetAt(P(0, 0, -1));
  std::vector<P> lines;
  // The current line is recorded before the first move; otherwise the first line would be absent
  // from the list.
  do {
    lines.push_back(it->GetAt());
  } while (it->NextLine());
  EXPECT_EQ(lines, (std::vector<P>{P(0, 0, -1), P(0, 1, -1), P(1, 0, -1)}));
  // The NextLine that failed left the iterator on the last line, so one step back reaches the
  // second line.
  ASSERT_TRUE(it->PrevLine());
  EXPECT_EQ(it->GetAt(), P(0, 1, -1));
  // From a wrapped line the move goes to the start of the next section, not to the next line.
  ASSERT_TRUE(it->NextSection());
  EXPECT_EQ(it->GetAt(), P(1, 0, -1));
  EXPECT_FALSE(it->NextSection());
  ASSERT_TRUE(it->PrevSection());
  EXPECT_FALSE(it->PrevSection());
  // SetAt accepts a place in a section that does not exist; it is the moves and reads after it
  // that return false.
  it->SetAt(P(5, 0, -1));
  EXPECT_FALSE(it->NextLine());
  EXPECT_FALSE(it->PrevLine());
  pdf_vt_word w;
  EXPECT_FALSE(it->GetWord(w));
  // The place is filled in even when there is no word to return.
  EXPECT_EQ(w.wpPlace, P(5, 0, -1));
  pdf_vt_line l;
  EXPECT_FALSE(it->GetLine(l));
  pdf_vt_section sec;
  EXPECT_FALSE(it->GetSection(sec));

  it->SetAt(P(0, 1, -1));
  ASSERT_TRUE(it->GetLine(l));
  // The line holds "cd", but its end is word 3, counted from the start of the section.
  EXPECT_EQ(l.wpEnd, P(0, 1, 3));
  EXPECT_FLOAT_EQ(l.ptPos.y, 82);
  EXPECT_FLOAT_EQ(l.fWidth, 10);
  ASSERT_TRUE(it->GetSection(sec));
  // The first section has two lines of height 10, so it reaches from the plate's top at 100 down
  // to 80, over the width of 10.
  EXPECT_EQ(sec.rcSection, pdf_rect(0, 10, 80, 100));
}

TEST_F(VtSearch, SetWordAndSetSection) {
  Build(0);
  pdf_vt_iterator* it = vt.GetIterator();
  it->SetAt(P(0, 0, 0));
  pdf_vt_word w;
  ASSERT_TRUE(it->GetWord(w));
  w.Props.nStyle = 2;
  // A word without properties: true, nothing changes.
  EXPECT_TRUE(it->SetWord(w));
  pdf_vt_wordinfo info;
  ASSERT_TRUE(vt.GetWordInfo(P(0, 0, 0), info));
  EXPECT_EQ(info.pProps, nullptr);
  // Word 9 does not exist. SetAt does not clamp the place, so SetWord finds nothing to change and
  // returns false.
  it->SetAt(P(0, 0, 9));
  EXPECT_FALSE(it->SetWord(w));
  pdf_vt_section sec;
  it->SetAt(P(0, 0, -1));
  EXPECT_TRUE(it->SetSection(sec));
  it->SetAt(P(4, 0, -1));
  EXPECT_FALSE(it->SetSection(sec));
}

// Edits of every kind at random places, each followed by a layout, against
// a plain string where "\n" stands for a section break: the text, its
// length and the caret index always agree.
TEST(VtEdit, RandomEditsAgreeWithAString) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.width = 40;
  Prepare(vt, &fp, s);
  // The fixed seed makes the same edits in every run, so the step number in a failure message
  // leads back to the same edit.
  std::mt19937 rng(1214);
  const wchar_t alphabet[] = L"ab c,(-$\x4E00\x4E8C\x3002\U0001F600";
  // The array ends in a terminating zero, which the - 1 keeps out of the choice.
  auto randomChar = [&] { return alphabet[rng() % (VX_ArraySize(alphabet) - 1)]; };
  std::wstring model;
  for (int step = 0; step < 10000; step++) {
    int len = static_cast<int>(model.size());
    int i = static_cast<int>(rng() % (len + 1));
    // Caret indices count a section break as one, just as the model holds one "\n", so i names the
    // same spot in both.
    P place = vt.WordIndexToWordPlace(i);
    // Now and then the same caret index as a wrapped line's start.
    P next = vt.GetNextWordPlace(place);
    // With "abcd" wrapped after "b", index 2 is both P(0, 0, 1) and P(0, 1, -1). Either must edit
    // the same spot, so i stays valid for the model.
    if (next.nWord == -1 && next.nLine > 0 && rng() % 2) place = next;
    int kind = rng() % 100;
    // Maps every kind to 60 to 99, which are the deletions: 10 becomes 70, a Delete, and 95
    // becomes 75, a Backspace.
    if (len > 200) kind = 60 + kind % 40;  // keep the text short
    int caret = -1;
    std::string what;
    if (kind < 40) {
      wchar_t ch = randomChar();
      what = "insert";
      place = vt.InsertWord(place, ch, 0, nullptr);
      model.insert(model.begin() + i, ch);
      caret = i + 1;
    } else if (kind < 48) {
      what = "section";
      place = vt.InsertSection(place, nullptr, nullptr);
      model.insert(model.begin() + i, L'\n');
      caret = i + 1;
    } else if (kind < 55) {
      what = "text";
      std::wstring text;
      for (int k = rng() % 6; k > 0; k--) text += rng() % 5 ? randomChar() : L'\n';
      std::wstring withCrLf;
      // The pdf_vt gets CR LF where the model gets "\n", so each pair must count as one break. The
      // expected caret therefore uses the length of text, not of withCrLf.
      for (wchar_t c : text) withCrLf += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
      place = vt.InsertText(place, withCrLf.c_str(), 0, nullptr, nullptr);
      model.insert(i, text);
      caret = i + static_cast<int>(text.size());
    } else if (kind < 60) {
      what = "set";
      std::wstring text;
      for (int k = rng() % 30; k > 0; k--) text += rng() % 8 ? randomChar() : L'\n';
      vt.SetText(text.c_str(), 0, nullptr, nullptr);
      model = text;
      // The old place belonged to the replaced text, so the caret starts again at the beginning.
      place = vt.GetBeginWordPlace();
      caret = 0;
    } else if (kind < 75) {
      what = "delete";
      place = vt.DeleteWord(place);
      // Delete at the end of the text does nothing, and neither does Backspace at its start; the
      // model must skip the erase in the same cases.
      if (i < len) model.erase(i, 1);
      caret = i;
    } else if (kind < 90) {
      what = "backspace";
      place = vt.BackSpaceWord(place);
      if (i > 0) model.erase(i - 1, 1);
      caret = i > 0 ? i - 1 : 0;
    } else {
      what = "range";
      int j = static_cast<int>(rng() % (len + 1));
      // The model needs sorted bounds, while the range below goes in unsorted. Whichever way it
      // runs, the caret ends at the lower index; equal indices delete nothing.
      int a = std::min(i, j), b = std::max(i, j);
      place =
          vt.DeleteWords(pdf_vt_wordrange(vt.WordIndexToWordPlace(j), vt.WordIndexToWordPlace(i)));
      model.erase(a, b - a);
      caret = a;
    }
    // Half the time only the touched part is laid out, as the edit box does.
    if (rng() % 2)
      vt.RearrangeAll();
    else
      vt.RearrangePart(pdf_vt_wordrange(vt.WordIndexToWordPlace(0), place));
    // Follows the partial layout too, so the checks always read a complete layout, and a partial
    // one must leave nothing behind that spoils it.
    vt.RearrangeAll();
    SCOPED_TRACE("step " + std::to_string(step) + " " + what + " at " + std::to_string(i));
    ASSERT_EQ(TextOf(vt), model);
    ASSERT_EQ(vt.GetTotalWords(), static_cast<int>(model.size()));
    // Compared as a caret index, since two places can share one index where a line wraps.
    ASSERT_EQ(vt.WordPlaceToWordIndex(place), caret) << Str(place);
  }
}

// The same without any layout between edits: the words still agree.
TEST(VtEdit, RandomEditsWithoutLayout) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  // Four characters fit on a line, so both sections start out wrapped and the edits meet outdated
  // line breaks.
  s.width = 20;
  Prepare(vt, &fp, s);
  vt.SetText(L"abcdefgh\nijklmnop", 0, nullptr, nullptr);
  vt.RearrangeAll();
  std::wstring model = L"abcdefgh\nijklmnop";
  std::mt19937 rng(77);
  for (int step = 0; step < 2000; step++) {
    int len = static_cast<int>(model.size());
    int i = static_cast<int>(rng() % (len + 1));
    // Worked out from the current words although the lines may be outdated; a wrong place here
    // would show up as a difference from the model.
    P place = vt.WordIndexToWordPlace(i);
    switch (rng() % 4) {
      case 0:
        vt.InsertWord(place, L'x', 0, nullptr);
        model.insert(model.begin() + i, L'x');
        break;
      case 1:
        vt.InsertSection(place, nullptr, nullptr);
        model.insert(model.begin() + i, L'\n');
        break;
      case 2:
        vt.DeleteWord(place);
        if (i < len) model.erase(i, 1);
        break;
      case 3:
        vt.BackSpaceWord(place);
        if (i > 0) model.erase(i - 1, 1);
        break;
    }
    // Lays out after steps 0, 97, 194 and so on, so that 97 edits in a row work on one ageing
    // layout.
    if (step % 97 == 0) vt.RearrangeAll();
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_EQ(TextOf(vt), model);
  }
}

}  // namespace

namespace {

TEST(VtEdit, SectionHelpers) {
  FakeProvider fp;
  pdf_vt vt;
  Prepare(vt, &fp, Settings());
  // Five sections, with 1 and 3 empty. The range that follows ends in section 3 as numbered before
  // anything is removed, and both must go even though removing one renumbers those behind it.
  vt.SetText(L"ab\n\ncd\n\nef", 0, nullptr, nullptr);
  vt.RearrangeAll();
  // Empty sections after the first one of the range go.
  vt.ClearEmptySections(pdf_vt_wordrange(P(0, 0, -1), P(3, 0, -1)));
  EXPECT_EQ(TextOf(vt), L"ab\ncd\nef");
  EXPECT_FALSE(vt.ClearEmptySection(P(1, 0, -1)));  // holds words
  // A section that does not exist is refused just like one that holds words.
  EXPECT_FALSE(vt.ClearEmptySection(P(9, 0, -1)));
  // Keeps the words up to and including the given place, so "cd" becomes "c".
  vt.ClearSectionRightWords(P(1, 0, 0));
  EXPECT_EQ(TextOf(vt), L"ab\nc\nef");
  vt.RearrangeAll();
  // Merging from inside a section puts the next section's words there.
  vt.LinkLatterSection(P(0, 0, 0));
  // The "c" lands behind "a", at the place given, and not at the end of the section behind "b".
  EXPECT_EQ(TextOf(vt), L"acb\nef");
  vt.LinkLatterSection(P(1, 0, 1));  // no next section
  EXPECT_EQ(TextOf(vt), L"acb\nef");
  // The only section is never removed.
  pdf_vt one;
  Prepare(one, &fp, Settings());
  // A prepared text that was given no content already has one empty section, and the calls below
  // must leave it in place.
  EXPECT_FALSE(one.ClearEmptySection(P(0, 0, -1)));
  EXPECT_EQ(one.CountSections(), 1);
  EXPECT_EQ(one.BackSpaceWord(P(0, 0, -1)), P(0, 0, -1));
  EXPECT_EQ(one.DeleteWord(P(0, 0, -1)), P(0, 0, -1));
  // Both ends lie outside the text and are brought back into it, which leaves an empty range at
  // its start.
  EXPECT_EQ(one.DeleteWords(pdf_vt_wordrange(P(-4, 0, 0), P(8, 0, 0))), P(0, 0, -1));
  EXPECT_EQ(one.CountSections(), 1);
}

TEST(VtEdit, PlacesBeyondTheTextAreClamped) {
  FakeProvider fp;
  pdf_vt vt;
  Prepare(vt, &fp, Settings());
  vt.SetText(L"ab\ncd", 0, nullptr, nullptr);
  vt.RearrangeAll();
  // A section before the text gives its start and one beyond gives its end, whatever the line and
  // word say. A word too large gives the end of its section, and one below -1 its start. So P(0,
  // 0, 30) stands behind "b": Delete merges the sections to "abcd", Backspace removes "b".
  struct Case {
    const char* name;
    P place;
    const wchar_t* afterDelete;
    const wchar_t* afterBackspace;
  } cases[] = {
      {"before the text", P(-3, 5, 9), L"b\ncd", L"ab\ncd"},
      {"beyond the sections", P(7, 0, 0), L"ab\ncd", L"ab\nc"},
      {"beyond the words", P(0, 0, 30), L"abcd", L"a\ncd"},
      {"below the line start", P(1, 0, -9), L"ab\nd", L"abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_vt a;
    Prepare(a, &fp, Settings());
    a.SetText(L"ab\ncd", 0, nullptr, nullptr);
    a.RearrangeAll();
    a.DeleteWord(c.place);
    EXPECT_EQ(TextOf(a), c.afterDelete);
    a.SetText(L"ab\ncd", 0, nullptr, nullptr);
    a.RearrangeAll();
    a.BackSpaceWord(c.place);
    EXPECT_EQ(TextOf(a), c.afterBackspace);
  }
}

}  // namespace

namespace {

// A text laid out "visible only" keeps exactly the words the plate shows,
// at the places the whole layout gives them; what it drops lies wholly off
// the plate; and where the layout could bring later text into view (right
// or centred single lines, sizes that follow the text, negative spacing,
// no wrapping, comb cells) nothing is dropped.
TEST(VtEdit, VisibleOnlyKeepsWhatThePlateShows) {
  // Cuts the last copy so that the length is exact: 5000 characters of the 14-character piece are
  // 357 copies and the first two characters of another.
  auto repeat = [](const std::wstring& piece, int length) {
    std::wstring out;
    while (static_cast<int>(out.size()) < length) out += piece;
    out.resize(length);
    return out;
  };
  Settings single;
  single.multiLine = 0;
  single.autoReturn = 0;
  Settings right = single;
  right.alignment = 2;
  Settings centred = single;
  centred.alignment = 1;
  Settings multi;
  Settings noWrap = multi;
  noWrap.autoReturn = 0;
  Settings autoSize = multi;
  autoSize.autoFontSize = 1;
  Settings narrowing = single;
  narrowing.charSpace = -1;
  Settings comb = single;
  comb.cells = 5000;
  Settings leading = multi;
  leading.leading = 3;
  const struct {
    const char* name;
    Settings settings;
    std::wstring text;
    // Whether the visible-only layout may leave words out; where it is false, both layouts must
    // hold the same number of words.
    bool dropped;
  } rows[] = {
      {"single line", single, repeat(L"a", 5000), true},
      {"single line that fits", single, L"short", false},
      {"right-aligned line", right, repeat(L"a", 5000), false},
      {"centred line", centred, repeat(L"a", 5000), false},
      {"wrapped words", multi, repeat(L"ab cdef g hij ", 5000), true},
      {"lines of their own", multi, repeat(L"x\n", 5000), true},
      {"empty lines", multi, repeat(L"\n", 5000), true},
      {"a character wider than the plate", multi, L"W" + repeat(L"ab ", 5000), true},
      {"leading", leading, repeat(L"ab cdef g hij ", 5000), true},
      {"unwrapped lines", noWrap, repeat(L"ab cdef g hij ", 5000), false},
      {"size that follows the text", autoSize, repeat(L"ab cdef g hij ", 5000), false},
      {"negative spacing", narrowing, repeat(L"a", 5000), false},
      {"comb", comb, repeat(L"a", 5000), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeProvider provider;
    // Makes "W" wider than the whole plate, so the row that begins with it has a word that fits on
    // no line.
    provider.widths[L'W'] = 30000;
    pdf_vt whole, shown;
    Prepare(whole, &provider, row.settings);
    Prepare(shown, &provider, row.settings);
    // Set before the text is given and laid out; apart from this switch both objects are prepared
    // alike.
    shown.m_bVisibleOnly = 1;
    whole.SetText(row.text.c_str(), 0, nullptr, nullptr);
    shown.SetText(row.text.c_str(), 0, nullptr, nullptr);
    whole.RearrangeAll();
    shown.RearrangeAll();
    int kept = shown.GetTotalWords();
    if (row.dropped) {
      // A loose bound: at 5 wide and 10 high the plate shows about 20 characters on each of 10
      // lines, some 200 of the 5000.
      EXPECT_LT(kept, 1000);
    } else {
      EXPECT_EQ(whole.GetTotalWords(), kept);
    }
    // Every kept word stands where the whole layout puts it.
    pdf_vt_iterator* it = shown.GetIterator();
    it->SetAt(0);
    int words = 0;
    pdf_vt_wordplace last;
    while (it->NextWord()) {
      pdf_vt_word mine;
      if (!it->GetWord(mine)) continue;
      last = it->GetAt();
      // The same place can be used in both texts because what is kept is an unbroken beginning of
      // the whole.
      pdf_vt_word theirs = WordAt(whole, last);
      ASSERT_EQ(mine.wChar, theirs.wChar) << Str(last);
      // Compared without a tolerance: leaving out later words must not alter the position of a
      // kept one even by rounding.
      ASSERT_EQ(mine.ptPos.x, theirs.ptPos.x) << Str(last);
      ASSERT_EQ(mine.ptPos.y, theirs.ptPos.y) << Str(last);
      words++;
    }
    // What was dropped lies off the plate (0, 100, 0, 100).
    pdf_vt_iterator* rest = whole.GetIterator();
    // Continues behind the last kept word. If none was kept, last was never set, so the check
    // covers the whole text from its beginning.
    rest->SetAt(words > 0 ? last : whole.GetBeginWordPlace());
    while (rest->NextWord()) {
      pdf_vt_word word;
      if (!rest->GetWord(word)) continue;
      // A dropped word must start at or beyond the right edge, or have its top, the baseline plus
      // the ascent, at or below the bottom edge. A word that shows even partly fails both
      // conditions.
      EXPECT_TRUE(word.ptPos.x >= 100 || word.ptPos.y + word.fAscent <= 0)
          << Str(rest->GetAt()) << " at " << word.ptPos.x << ", " << word.ptPos.y;
    }
  }
}

}  // namespace

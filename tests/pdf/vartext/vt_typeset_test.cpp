// Typesetting of variable text: line breaking, alignment, comb cells,
// spacing, scaling, leading, automatic font size and partial layout. The
// fake provider makes every character 5 units wide at size 10 (CJK 10),
// with ascent 8 and descent -2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vt_test_util.h"

using namespace vttest;

namespace {

// The three numbers are section, line and word. Word -1 is the place before the first word, and
// word indexes count on through the lines of a section instead of starting again at each line.
typedef pdf_vt_wordplace P;
typedef std::vector<std::wstring> Lines;

struct BreakCase {
  const char* name;
  const wchar_t* text;
  float width;
  Lines lines;
};

TEST(VtTypeset, LineBreaking) {
  // The width decides how many characters fit: 40 holds eight, so "hello " (30) stays and "world"
  // would bring the line to 55. A run without a break opportunity is cut after the last character
  // that fits, as in "aaa,bbb" at 25, which holds five. CJK characters count double, so 20 holds
  // two.
  const BreakCase cases[] = {
      {"space stays at the line end", L"hello world", 40, {L"hello ", L"world"}},
      {"long Latin word breaks where it stops fitting", L"abcdefgh", 20, {L"abcd", L"efgh"}},
      {"CJK breaks between any two",
       L"\x4E00\x4E8C\x4E09\x56DB",
       20,
       {L"\x4E00\x4E8C", L"\x4E09\x56DB"}},
      {"CJK full stop takes the character before it along",
       L"\x4E00\x4E8C\x4E09\x3002",
       30,
       {L"\x4E00\x4E8C", L"\x4E09\x3002"}},
      {"no break after a currency sign", L"ab $100", 25, {L"ab ", L"$100"}},
      {"currency sign with no other opportunity", L"$1234567", 20, {L"$123", L"4567"}},
      {"no break after an opening parenthesis", L"xy (abc", 25, {L"xy ", L"(abc"}},
      {"comma joins", L"aaa,bbb", 25, {L"aaa,b", L"bb"}},
      {"hyphen joins", L"xxx-yyy", 25, {L"xxx-y", L"yy"}},
      {"comma and space break", L"aaa, bbb", 30, {L"aaa, ", L"bbb"}},
      {"CJK after Latin", L"abc\x4E00", 20, {L"abc", L"\x4E00"}},
      {"Latin after CJK",
       L"ab\x4E00"
       L"cd",
       25,
       {L"ab\x4E00", L"cd"}},
      {"break before a currency sign", L"ab$12", 15, {L"ab", L"$12"}},
      {"ideographic space breaks", L"\x4E00\x3000\x4E8C", 15, {L"\x4E00\x3000", L"\x4E8C"}},
      {"line feeds make sections", L"ab\ncd", 100, {L"ab", L"cd"}},
      {"empty text has one empty line", L"", 100, {L""}},
      {"trailing line feed adds an empty section", L"ab\n", 100, {L"ab", L""}},
  };
  FakeProvider fp;
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_vt vt;
    Settings s;
    s.width = c.width;
    Prepare(vt, &fp, s);
    vt.SetText(c.text, 0, nullptr, nullptr);
    vt.RearrangeAll();
    EXPECT_EQ(LinesOf(vt), c.lines);
  }
}

TEST(VtTypeset, WideCharacterStaysAloneOnItsLine) {
  FakeProvider fp;
  // Widths are in thousandths of the font size: 3000 at size 10 is 30, more than the plate's 20. A
  // line breaker that waited for room would never get past this character, so it takes a line of
  // its own.
  fp.widths[L'W'] = 3000;
  pdf_vt vt;
  Settings s;
  s.width = 20;
  Prepare(vt, &fp, s);
  vt.SetText(L"aWb", 0, nullptr, nullptr);
  vt.RearrangeAll();
  EXPECT_EQ(LinesOf(vt), (Lines{L"a", L"W", L"b"}));
  pdf_vt_lineinfo line;
  ASSERT_TRUE(vt.GetLineInfo(P(0, 1, -1), line));
  EXPECT_FLOAT_EQ(line.fWidth, 30);
}

TEST(VtTypeset, NoWrapping) {
  // At width 20 the text, 55 wide, would break after "hello ". Turning automatic return off
  // prevents that, and so does a plate without positive width, where no character could ever fit.
  struct Case {
    const char* name;
    int autoReturn;
    float width;
  } cases[] = {{"auto return off", 0, 20}, {"plate width 0", 1, 0}, {"negative width", 1, -5}};
  FakeProvider fp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_vt vt;
    Settings s;
    s.autoReturn = c.autoReturn;
    s.width = c.width;
    Prepare(vt, &fp, s);
    vt.SetText(L"hello world", 0, nullptr, nullptr);
    vt.RearrangeAll();
    EXPECT_EQ(LinesOf(vt), (Lines{L"hello world"}));
  }
}

TEST(VtTypeset, Alignment) {
  // The plate is 100 wide and the text 20, which leaves 80 free: none of it goes before the text
  // for 0 (left), half for 1 (centre) and all for 2 (right).
  struct Case {
    int align;
    float sectionLeft;
  } cases[] = {{0, 0}, {1, 40}, {2, 80}};
  FakeProvider fp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    pdf_vt vt;
    Settings s;
    s.alignment = c.align;
    s.multiLine = 0;
    Prepare(vt, &fp, s);
    vt.SetText(L"abcd", 0, nullptr, nullptr);  // width 20
    vt.RearrangeAll();
    pdf_rect content = vt.GetContentRect();
    EXPECT_FLOAT_EQ(content.left, c.sectionLeft);
    EXPECT_FLOAT_EQ(content.right, c.sectionLeft + 20);
    EXPECT_FLOAT_EQ(content.top, 100);
    EXPECT_FLOAT_EQ(content.bottom, 90);
    pdf_vt_word w = WordAt(vt, P(0, 0, 1));
    EXPECT_FLOAT_EQ(w.ptPos.x, c.sectionLeft + 5);
    EXPECT_FLOAT_EQ(w.ptPos.y, 92);  // baseline 8 below the top
    EXPECT_FLOAT_EQ(w.fWidth, 5);
    EXPECT_FLOAT_EQ(w.fAscent, 8);
    EXPECT_FLOAT_EQ(w.fDescent, -2);
    pdf_vt_iterator* it = vt.GetIterator();
    pdf_vt_line line;
    // Word -1 is enough to address the line. The end place it reports is the last word, index 3 of
    // "abcd", not one past it.
    it->SetAt(P(0, 0, -1));
    ASSERT_TRUE(it->GetLine(line));
    EXPECT_FLOAT_EQ(line.ptPos.x, c.sectionLeft);
    EXPECT_EQ(line.wpEnd, P(0, 0, 3));
  }
}

TEST(VtTypeset, MultiLineLinesAlignEach) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  // The trailing space counts in the alignment: 30 - 20 puts the first line at 10, and 30 - 25
  // puts the second at 5.
  s.width = 30;
  s.alignment = 2;
  Prepare(vt, &fp, s);
  vt.SetText(L"aaa bbbbb", 0, nullptr, nullptr);  // "aaa " 20, "bbbbb" 25
  vt.RearrangeAll();
  ASSERT_EQ(LinesOf(vt), (Lines{L"aaa ", L"bbbbb"}));
  // The section spans the widest line; each line sits at the right edge.
  EXPECT_FLOAT_EQ(WordAt(vt, P(0, 0, 0)).ptPos.x, 10);
  EXPECT_FLOAT_EQ(WordAt(vt, P(0, 1, 4)).ptPos.x, 5);
  EXPECT_FLOAT_EQ(WordAt(vt, P(0, 1, 4)).ptPos.y, 100 - 18);
  EXPECT_FLOAT_EQ(vt.GetContentRect().left, 5);
}

TEST(VtTypeset, SpacingScaleAndLeading) {
  // An advance is (character width + spacing) × scale / 100, so spacing 2 at scale 50 gives (5 +
  // 2) / 2 = 3.5. Leading is added above the first line too: with leading 3 the baselines lie 3 +
  // 8 = 11 and 13 + 3 + 8 = 24 below the top.
  struct Case {
    const char* name;
    float space;
    int scale;
    float leading;
    float charWidth;
    float secondBaseline;
  } cases[] = {
      {"plain", 0, 100, 0, 5, 18},
      {"character spacing", 2, 100, 0, 7, 18},
      {"horizontal scale", 0, 50, 0, 2.5f, 18},
      {"spacing is scaled too", 2, 50, 0, 3.5f, 18},
      {"leading above each line", 0, 100, 3, 5, 24},
  };
  FakeProvider fp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_vt vt;
    Settings s;
    s.charSpace = c.space;
    s.horzScale = c.scale;
    s.leading = c.leading;
    Prepare(vt, &fp, s);
    vt.SetText(L"abc\nd", 0, nullptr, nullptr);
    vt.RearrangeAll();
    EXPECT_FLOAT_EQ(WordAt(vt, P(0, 0, 2)).ptPos.x, 2 * c.charWidth);
    EXPECT_FLOAT_EQ(WordAt(vt, P(0, 0, 2)).fWidth, c.charWidth);
    EXPECT_FLOAT_EQ(100 - WordAt(vt, P(0, 0, 0)).ptPos.y, c.leading + 8);
    EXPECT_FLOAT_EQ(100 - WordAt(vt, P(1, 0, 0)).ptPos.y, c.secondBaseline);
  }
}

TEST(VtTypeset, CombCells) {
  // A character of 5 is centred in its cell of 20 with 7.5 on either side. Alignment moves the
  // text by whole cells: two characters leave three cells free, so they start at cell 0, at cell 1
  // (3 / 2 rounded down) or at cell 3, where 3 × 20 + 7.5 = 67.5.
  struct Case {
    int align;
    float x0, x1;  // cells of 20, characters of 5
  } cases[] = {{0, 7.5f, 27.5f}, {1, 27.5f, 47.5f}, {2, 67.5f, 87.5f}};
  FakeProvider fp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    pdf_vt vt;
    Settings s;
    s.cells = 5;
    s.multiLine = 0;
    s.alignment = c.align;
    Prepare(vt, &fp, s);
    vt.SetText(L"12", 0, nullptr, nullptr);
    vt.RearrangeAll();
    EXPECT_FLOAT_EQ(WordAt(vt, P(0, 0, 0)).ptPos.x, c.x0);
    EXPECT_FLOAT_EQ(WordAt(vt, P(0, 0, 1)).ptPos.x, c.x1);
    // The first word carries the advance to the next cell.
    EXPECT_FLOAT_EQ(WordAt(vt, P(0, 0, 0)).fWidth, 20);
    // The last one carries the rest of its cell.
    EXPECT_FLOAT_EQ(WordAt(vt, P(0, 0, 1)).fWidth, 22.5f);
    pdf_vt_lineinfo line;
    ASSERT_TRUE(vt.GetLineInfo(P(0, 0, -1), line));
    EXPECT_EQ(line.nFirst, 0);
    EXPECT_EQ(line.nLast, 1);
    EXPECT_FLOAT_EQ(line.fWidth, 25);
  }
}

TEST(VtTypeset, CombLimitsAndOverflow) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.cells = 5;
  s.multiLine = 0;
  s.alignment = 2;
  Prepare(vt, &fp, s);
  vt.SetText(L"1234567", 0, nullptr, nullptr);
  // The surplus is dropped when the text is stored, before any layout. Once all five cells are
  // taken, InsertWord adds nothing and hands back the place it was given.
  EXPECT_EQ(TextOf(vt), L"12345");
  EXPECT_EQ(vt.InsertWord(P(0, 0, 4), L'x', 0, nullptr), P(0, 0, 4));
  // More words than cells through the low-level calls: none is put left
  // of the plate.
  vt.AddWord(P(0, 0, 5), pdf_vt_wordinfo(L'6', 0, 0));
  vt.AddWord(P(0, 0, 6), pdf_vt_wordinfo(L'7', 0, 0));
  vt.RearrangeAll();
  // Right alignment would start seven words at cell 5 - 7 = -2, which is x = -32.5. The start is
  // held at cell 0 instead, so word 4 sits in the last cell at 4 × 20 + 7.5.
  EXPECT_FLOAT_EQ(WordAt(vt, P(0, 0, 0)).ptPos.x, 7.5f);
  EXPECT_FLOAT_EQ(WordAt(vt, P(0, 0, 4)).ptPos.x, 87.5f);
  // An empty comb text keeps one empty line.
  vt.SetText(L"", 0, nullptr, nullptr);
  vt.RearrangeAll();
  pdf_vt_lineinfo line;
  ASSERT_TRUE(vt.GetLineInfo(P(0, 0, -1), line));
  // Both indexes at -1 mark a line without words. The line must exist all the same, because a
  // click has to resolve to a place in it.
  EXPECT_EQ(line.nFirst, -1);
  EXPECT_EQ(line.nLast, -1);
  EXPECT_EQ(vt.SearchWordPlace(vx_gpoint(50, 95)), P(0, 0, -1));
}

TEST(VtTypeset, CombSectionMadeByAnEditGetsItsLine) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.cells = 6;
  Prepare(vt, &fp, s);
  P p = vt.InsertText(P(0, 0, -1), L"ab\ncd", 0, nullptr, nullptr);
  EXPECT_EQ(p, P(1, 0, 1));
  vt.RearrangeAll();
  EXPECT_EQ(LinesOf(vt), (Lines{L"ab", L"cd"}));
  // The middle of the second cell is one and a half cells of 100 / 6 in, at 25, and half a
  // character to the left of that is 22.5.
  EXPECT_FLOAT_EQ(WordAt(vt, P(1, 0, 1)).ptPos.x, 1.5f * 100 / 6 - 2.5f);
}

TEST(VtTypeset, CombAfterNormalLayoutKeepsOneLine) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.width = 10;
  Prepare(vt, &fp, s);
  vt.SetText(L"abcdef", 0, nullptr, nullptr);
  vt.RearrangeAll();
  ASSERT_EQ(LinesOf(vt).size(), 3u);
  vt.m_nCharArray = 6;
  vt.RearrangeAll();
  EXPECT_EQ(LinesOf(vt), (Lines{L"abcdef"}));
  EXPECT_EQ(vt.GetEndWordPlace(), P(0, 0, 5));
}

TEST(VtTypeset, AutomaticFontSize) {
  // The largest listed size that fits is chosen, and an exact fit counts: at 20, ten characters
  // take the full 100. For three lines in 40, size 12 needs 36 and the next one, 14, needs 42.
  // When nothing fits, the smallest size is used; without a plate width the result is 0.
  struct Case {
    const char* name;
    int multiLine;
    float width, height;
    const wchar_t* text;
    float size;
  } cases[] = {
      {"fits at every size", 0, 10000, 1000, L"a", 144},
      {"multi-line stops at 35", 1, 10000, 1000, L"a", 35},
      {"too large even at 4", 0, 1, 1, L"hello", 4},
      // 10 characters of half the size each: 5 × size <= 100.
      {"width decides", 0, 100, 1000, L"abcdefghij", 20},
      // Line height is the size: 3 lines within 40.
      {"height decides", 1, 1000, 40, L"a\nb\nc", 12},
      {"no plate width", 0, 0, 100, L"a", 0},
  };
  FakeProvider fp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_vt vt;
    Settings s;
    s.multiLine = c.multiLine;
    s.width = c.width;
    s.height = c.height;
    s.autoFontSize = 1;
    s.autoReturn = 0;
    Prepare(vt, &fp, s);
    vt.SetText(c.text, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(vt.GetAutoFontSize(), c.size);
    vt.RearrangeAll();
    EXPECT_FLOAT_EQ(vt.m_fFontSize, c.size);
  }
}

// The binary search finds what a scan over the sizes finds.
TEST(VtTypeset, AutomaticFontSizeMatchesScan) {
  // A binary search relies on this rising order, and on a text that is too large at one size being
  // too large at each bigger one.
  const float sizes[] = {4,  6,  8,  9,  10, 12, 14, 18,  20,  25,  30,  35, 40,
                         45, 50, 55, 60, 70, 80, 90, 100, 110, 120, 130, 144};
  FakeProvider fp;
  for (int len = 1; len <= 40; len += 3) {
    for (float width = 20; width <= 1000; width *= 1.7f) {
      pdf_vt vt;
      Settings s;
      s.multiLine = 0;
      s.width = width;
      // Height 200 is above the largest size, so the width alone decides.
      s.height = 200;
      Prepare(vt, &fp, s);
      vt.SetText(std::wstring(len, L'x').c_str(), 0, nullptr, nullptr);
      // Starting at 4 covers texts that fit at no size. The loop keeps the last size that fits:
      // ten characters in 57.8 need 50 at size 10 and 60 at size 12, so 10 remains.
      float expect = 4;
      for (float size : sizes)
        if (!vt.IsBigger(size)) expect = size;
      SCOPED_TRACE(std::to_string(len) + " chars in " + std::to_string(width));
      EXPECT_FLOAT_EQ(vt.GetAutoFontSize(), expect);
    }
  }
}

TEST(VtTypeset, FontWithoutHeightFallsBackToTheFontSize) {
  // Taken as they are, these values give a line no height or a negative one, and lines would lie
  // on top of each other. Ascent and descent become 0.8 and -0.2 of the font size instead. Size 12
  // would then need 36 of the 35 available.
  struct Case {
    const char* name;
    int ascent, descent;
  } cases[] = {{"zero", 0, 0}, {"inverted", -100, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProvider fp;
    fp.ascent = c.ascent;
    fp.descent = c.descent;
    pdf_vt vt;
    Settings s;
    s.autoFontSize = 1;
    s.height = 35;
    Prepare(vt, &fp, s);
    vt.SetText(L"a\nb\nc", 0, nullptr, nullptr);
    vt.RearrangeAll();
    // Each line is as high as the font size: three lines of 10 fit in 35.
    EXPECT_FLOAT_EQ(vt.m_fFontSize, 10);
    pdf_vt_lineinfo line;
    ASSERT_TRUE(vt.GetLineInfo(P(1, 0, -1), line));
    EXPECT_FLOAT_EQ(line.fAscent, 8);
    EXPECT_FLOAT_EQ(line.fDescent, -2);
    EXPECT_FLOAT_EQ(vt.GetContentRect().bottom, 5);
    // Lines can be told apart by a click.
    EXPECT_EQ(vt.SearchWordPlace(vx_gpoint(9, 35 - 15)), P(1, 0, 0));
  }
}

TEST(VtTypeset, PasswordCharacterIsMeasured) {
  FakeProvider fp;
  // A star is 10 wide at size 10. The right edge at 30 shows that the layout measures the password
  // character; the stored letters would end at 15.
  fp.widths[L'*'] = 1000;
  pdf_vt vt;
  Prepare(vt, &fp, Settings());
  vt.m_wPasswordChar = L'*';
  vt.SetText(L"abc", 0, nullptr, nullptr);
  vt.RearrangeAll();
  EXPECT_FLOAT_EQ(vt.GetContentRect().right, 30);
}

TEST(VtTypeset, RichTextSuperscript) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.richText = 1;
  Prepare(vt, &fp, s);
  pdf_vt_wordprops normal;
  normal.fSize = 20;
  normal.nFont = 0;
  pdf_vt_wordprops sup = normal;
  // Script 1 halves the size the word reports and is measured at, while the full size of 20 still
  // sets how far it is raised.
  sup.nScript = 1;
  sup.nStyle = 0x20;
  P p = vt.InsertWord(P(0, 0, -1), L'a', 0, &normal);
  vt.InsertWord(p, L'b', 0, &sup);
  vt.RearrangeAll();
  pdf_vt_word a = WordAt(vt, P(0, 0, 0));
  pdf_vt_word b = WordAt(vt, P(0, 0, 1));
  EXPECT_FLOAT_EQ(a.fWidth, 10);
  EXPECT_FLOAT_EQ(b.fWidth, 5);  // measured at half its size
  EXPECT_FLOAT_EQ(b.fSize, 10);
  EXPECT_EQ(fp.styleSeen, 0x20);
  EXPECT_FLOAT_EQ(b.ptPos.x, 10);
  // Raised by half its size times the ascent.
  EXPECT_FLOAT_EQ(b.ptPos.y - a.ptPos.y, 20 * 0.8f / 2);
  EXPECT_EQ(b.Props.nScript, 1);
}

TEST(VtTypeset, RichTextWordWithoutPropertiesUsesTheTextSettings) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.richText = 1;
  Prepare(vt, &fp, s);
  vt.InsertWord(P(0, 0, -1), L'a', 0, nullptr);
  vt.RearrangeAll();
  pdf_vt_word a = WordAt(vt, P(0, 0, 0));
  EXPECT_FLOAT_EQ(a.fWidth, 5);
  EXPECT_FLOAT_EQ(a.fSize, 10);
  EXPECT_EQ(a.nFont, 0);
}

TEST(VtTypeset, PartialLayoutMovesLaterSections) {
  FakeProvider fp;
  pdf_vt vt;
  Settings s;
  s.width = 20;
  Prepare(vt, &fp, s);
  vt.SetText(L"a\nb\nc\nd\ne", 0, nullptr, nullptr);
  vt.RearrangeAll();
  pdf_vt_iterator* it = vt.GetIterator();
  pdf_vt_section sec;
  it->SetAt(P(3, 0, -1));
  ASSERT_TRUE(it->GetSection(sec));
  EXPECT_FLOAT_EQ(sec.rcSection.top, 70);
  // Section 2 grows to two lines; only it is laid out again.
  vt.InsertText(P(2, 0, 0), L"cccccc", 0, nullptr, nullptr);
  // The range covers the seven words that section 2 now has. Sections 3 and 4 lie outside it and
  // keep their lines, but must move down by the one added line: section 3 from 70 to 60, and e to
  // a baseline 5 × 10 + 8 below the top.
  vt.RearrangePart(pdf_vt_wordrange(P(2, 0, -1), P(2, 0, 6)));
  EXPECT_EQ(LinesOf(vt), (Lines{L"a", L"b", L"cccc", L"ccc", L"d", L"e"}));
  it->SetAt(P(3, 0, -1));
  ASSERT_TRUE(it->GetSection(sec));
  EXPECT_FLOAT_EQ(sec.rcSection.top, 60);
  EXPECT_FLOAT_EQ(sec.rcSection.bottom, 50);
  EXPECT_FLOAT_EQ(WordAt(vt, P(4, 0, 0)).ptPos.y, 100 - 58);
  EXPECT_FLOAT_EQ(vt.GetContentRect().bottom, 40);
}

TEST(VtTypeset, LayoutBeforeInitializeClearsContent) {
  pdf_vt vt;
  // The box is filled first, so that the test can see it being cleared when there is no provider
  // or plate to lay out with.
  vt.m_rcContent = pdf_rect(1, 2, 3, 4);
  vt.RearrangeAll();
  EXPECT_EQ(vt.m_rcContent, pdf_rect());
}

}  // namespace

namespace {

// Positions are reported in PDF space, from the plate's left and top edges.
TEST(VtTypeset, PlateAwayFromTheOrigin) {
  vttest::FakeProvider fp;
  pdf_vt vt;
  vttest::Prepare(vt, &fp, vttest::Settings());
  // The order is left, right, bottom, top.
  vt.SetPlateRect(pdf_rect(50, 150, 20, 120));
  vt.SetText(L"ab\ncd", 0, nullptr, nullptr);
  vt.RearrangeAll();
  pdf_vt_word d = vttest::WordAt(vt, pdf_vt_wordplace(1, 0, 1));
  EXPECT_FLOAT_EQ(d.ptPos.x, 55);
  EXPECT_FLOAT_EQ(d.ptPos.y, 120 - 18);
  EXPECT_EQ(vt.GetContentRect(), pdf_rect(50, 60, 100, 120));
  // Both clicks fall in the second line, which spans 100 to 110. 59 lies in the right half of d
  // and gives the place after it; 51 lies in the left half of c and gives the start of the line.
  EXPECT_EQ(vt.SearchWordPlace(vx_gpoint(59, 103)), pdf_vt_wordplace(1, 0, 1));
  EXPECT_EQ(vt.SearchWordPlace(vx_gpoint(51, 103)), pdf_vt_wordplace(1, 0, -1));
}

}  // namespace

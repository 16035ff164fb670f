// Text pages of small pages: their text against pdftotext -raw (white space
// normalised) for simple, CID-keyed, ToUnicode, Type 3 and rotated text;
// word boxes against pdftotext -bbox; points, carets, words and runs.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "../pdf_open_test_util.h"
#include "textpage_util.h"

namespace {

// One 612 × 792 page with the content and font resources; `objects` are
// objects 5.. (object 4 is the content stream).
std::string WritePage(const std::string& name, const std::string& content, const std::string& fonts,
                      const std::string& page_extra = "",
                      const std::vector<std::string>& objects = {}) {
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << " + fonts +
          " >> >> /Contents 4 0 R " + page_extra + " >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  for (const std::string& o : objects) bodies.push_back(o);
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

std::string Stream(const std::string& data, const std::string& extra = "") {
  return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data +
         "\nendstream";
}

const char* const kHelvetica = "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// Codes 1..4 of a simple font through its ToUnicode map: A, a character
// above U+FFFF (a surrogate pair in the map), the "fi" ligature, "xy".
const char* const kToUnicodeMap =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
    "1 begincodespacerange <00> <FF> endcodespacerange\n"
    "4 beginbfchar <01> <0041> <02> <D835DC00> <03> <FB01> <04> <00780079> endbfchar\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end";

// Two-byte codes of a CID-keyed font whose ToUnicode map gives Greek.
const char* const kCidMap =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
    "1 beginbfrange <0010> <0012> <03B1> endbfrange\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end";

struct text_case {
  const char* name;
  std::string content;
  std::string fonts;
  std::string page_extra;
  std::vector<std::string> objects;
  const char* expected;  // normalised, UTF-8
};

std::vector<text_case> TextCases() {
  return {
      {"simple",
       "BT /F1 12 Tf 100 700 Td (Hello World) Tj 0 -20 Td (Second line) Tj ET",
       kHelvetica,
       "",
       {},
       "Hello World Second line"},
      {"kerned words",
       "BT /F1 10 Tf 100 700 Td [(Gap)-400(ped)] TJ 0 -20 Td [(Kern)-100(ed)] TJ ET",
       kHelvetica,
       "",
       {},
       "Gap ped Kerned"},
      {"tounicode",
       "BT /F2 12 Tf 100 700 Td <01020304> Tj ET",
       "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 5 0 R >>",
       "",
       {Stream(kToUnicodeMap)},
       "A\xF0\x9D\x90\x80\xEF\xAC\x81xy"},
      {"cid",
       "BT /F3 12 Tf 100 700 Td <001000110012> Tj ET",
       "/F3 << /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H "
       "/DescendantFonts [6 0 R] /ToUnicode 5 0 R >>",
       "",
       {Stream(kCidMap),
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 600 /FontDescriptor 7 0 R >>",
        "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /FontBBox [0 -200 1000 800] "
        "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>"},
       "\xCE\xB1\xCE\xB2\xCE\xB3"},
      {"type3",
       "BT /F4 20 Tf 100 700 Td (abba) Tj ET",
       "/F4 << /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 "
       "0.001 0 0] /CharProcs << /a 5 0 R /b 6 0 R >> /Encoding << /Type /Encoding "
       "/Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 /Widths [750 750] >>",
       "",
       {Stream("750 0 0 0 750 750 d1 0 0 750 750 re f"),
        Stream("750 0 0 0 750 750 d1 0 0 375 750 re f")},
       "abba"},
      {"superscript",
       "BT /F1 10 Tf 100 700 Td (km) Tj /F1 6 Tf 4 Ts (2) Tj ET",
       kHelvetica,
       "",
       {},
       "km2"},
      {"hairline gap",
       "BT /F1 10 Tf 100 700 Td [(lab) -40 (ore)] TJ ET",
       kHelvetica,
       "",
       {},
       "labore"},
      {"rotated page",
       "BT /F1 12 Tf 100 500 Td (Turned page) Tj ET",
       kHelvetica,
       "/Rotate 90",
       {},
       "Turned page"},
      {"rotated text",
       "BT /F1 12 Tf 0 1 -1 0 300 100 Tm (Upward) Tj 0 -1 1 0 350 600 Tm (Downward) Tj ET",
       kHelvetica,
       "",
       {},
       "Upward Downward"},
      {"form xobject",
       "q 1 0 0 1 50 50 cm /X1 Do Q BT /F1 12 Tf 100 600 Td (After) Tj ET",
       kHelvetica,
       "",
       {},
       "Inside After"},
  };
}

TEST(TextPage, PageTextEqualsPdftotextRaw) {
  pdfopen::context_scope context;
  VX_REQUIRE_TOOL("pdftotext");
  for (text_case c : TextCases()) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "form xobject") {
      // The page's resources hold the form beside the font.
      c.fonts += " >> /XObject << /X1 5 0 R";
      c.objects = {Stream("BT /F1 12 Tf 50 650 Td (Inside) Tj ET",
                          "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font "
                          "<< " +
                              std::string(kHelvetica) + " >> >>")};
    }
    std::string path = WritePage(std::string("textpage_") + c.name + ".pdf", c.content, c.fonts,
                                 c.page_extra, c.objects);
    pdfopen::open_file file(path);
    ASSERT_TRUE(file.ok());
    textpage::parsed_page page(file.doc(), 0);
    ASSERT_TRUE(page.ok);
    std::string ours = textpage::Normalise(textpage::Utf8(page.text.GetText()));
    std::string theirs;
    ASSERT_TRUE(textpage::Pdftotext(path, 1, "-raw", &theirs));
    EXPECT_EQ(ours, textpage::Normalise(theirs));
    EXPECT_EQ(ours, c.expected);
  }
}

}  // namespace

namespace {

// PDF user space of a loaded page to pdftotext's points from the top-left
// corner of the shown (turned) page.
vx_matrix PageToTool(const pdf_page& page) {
  vx_matrix m = page.GetPageMatrix();
  m.Concat(vx_matrix(1, 0, 0, -1, 0, page.GetPageHeight()));
  return m;
}

// The union of the boxes of characters first..last, in the tool's space.
pdf_rect WordBox(const pdf_textpage& text, int first, int last, const vx_matrix& to_tool) {
  pdf_rect box = text.GetChar(first)->m_BBox;
  for (int i = first + 1; i <= last; i++) box.Union(text.GetChar(i)->m_BBox);
  box.Transform(to_tool);
  return box;
}

// Both ways: every word pdftotext boxes has the character at its centre in
// a word of the same text, and the union of that word's character boxes
// lies within half a point of the tool's box; every word of ours is one of
// the tool's words, boxed alike.
TEST(TextPage, WordBoxesAgreeWithPdftotextBbox) {
  pdfopen::context_scope context;
  VX_REQUIRE_TOOL("pdftotext");
  for (text_case c : TextCases()) {
    if (std::string(c.name) == "form xobject" || std::string(c.name) == "tounicode") continue;
    SCOPED_TRACE(c.name);
    std::string path = WritePage(std::string("textbox_") + c.name + ".pdf", c.content, c.fonts,
                                 c.page_extra, c.objects);
    pdfopen::open_file file(path);
    ASSERT_TRUE(file.ok());
    textpage::parsed_page page(file.doc(), 0);
    bool ok = false;
    std::vector<textpage::word_box> words = textpage::PdftotextWords(path, 1, &ok);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(words.empty());
    vx_matrix to_tool = PageToTool(page.page), from_tool;
    from_tool.SetInverse(to_tool);
    for (const textpage::word_box& w : words) {
      SCOPED_TRACE(w.text);
      float x = (float)(w.left + w.right) / 2, y = (float)(w.top + w.bottom) / 2;
      from_tool.TransformPoint(x, y);
      int index = page.text.GetIndexAtPoint(x, y);
      ASSERT_GE(index, 0);
      int first = -1, last = -1;
      ASSERT_TRUE(page.text.GetWordRange(index, first, last));
      EXPECT_EQ(textpage::Utf8(page.text.GetText(first, last - first + 1)), w.text);
      pdf_rect box = WordBox(page.text, first, last, to_tool);
      EXPECT_NEAR(box.left, w.left, 0.5);
      EXPECT_NEAR(box.right, w.right, 0.5);
      // pdftotext gives Type 3 text a box of fixed proportions whatever
      // its glyphs; ours follows the font's box, so only the advance is
      // compared there.
      if (std::string(c.name) == "type3") continue;
      EXPECT_NEAR(box.bottom, w.top, 0.5);  // the box's y grows downward
      EXPECT_NEAR(box.top, w.bottom, 0.5);
    }
    int ours = 0;
    for (int i = 0; i < page.text.CountChars(); i++) {
      int first = -1, last = -1;
      if (!page.text.GetWordRange(i, first, last) || first != i) continue;
      ours++;
      std::string text = textpage::Utf8(page.text.GetText(first, last - first + 1));
      pdf_rect box = WordBox(page.text, first, last, to_tool);
      bool boxed = false;
      for (const textpage::word_box& w : words)
        boxed = boxed || (w.text == text && fabs(box.left - w.left) <= 0.5 &&
                          fabs(box.right - w.right) <= 0.5 &&
                          (std::string(c.name) == "type3" ||
                           (fabs(box.bottom - w.top) <= 0.5 && fabs(box.top - w.bottom) <= 0.5)));
      EXPECT_TRUE(boxed) << "ours: " << text;
    }
    EXPECT_EQ(ours, (int)words.size());
  }
}

}  // namespace

namespace {

struct opened_case {
  explicit opened_case(const char* name) {
    for (const text_case& c : TextCases())
      if (std::string(c.name) == name)
        path = WritePage(std::string("textgeo_") + name + ".pdf", c.content, c.fonts, c.page_extra,
                         c.objects);
    file.reset(new pdfopen::open_file(path));
    page.reset(new textpage::parsed_page(file->doc(), 0));
  }
  pdfopen::context_scope context;
  std::string path;
  std::unique_ptr<pdfopen::open_file> file;
  std::unique_ptr<textpage::parsed_page> page;
};

// "Hello World" / "Second line" in 12 pt Helvetica at (100, 700): H spans
// x 100 to 108.664, the line y 697.516 to 708.616; "World" ends at 162.004.
TEST(TextPage, CaretsAtPoints) {
  opened_case c("simple");
  const pdf_textpage& text = c.page->text;
  ASSERT_EQ(textpage::Utf8(text.GetText()), "Hello World\nSecond line");
  struct {
    float x, y;
    int index, before;
  } cases[] = {
      {101, 702, 0, 1},      // leading half of H
      {107, 702, 0, 0},      // trailing half of H
      {98, 702, 0, 1},       // just before the line
      {165, 702, 10, 0},     // just after "World"
      {50, 702, -1, 0},      // far beside the line
      {101, 720, -1, 0},     // above it
      {101, 682, 12, 1},     // on S of the second line
      {140.6f, 682, 17, 0},  // trailing half of the d of "Second"
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
    pdf_text_caret caret = text.GetCaretAtPoint(k.x, k.y);
    EXPECT_EQ(caret.m_Index, k.index);
    if (k.index < 0) {
      EXPECT_EQ(caret.m_pTextObj, nullptr);
      continue;
    }
    EXPECT_EQ(caret.m_bBefore, k.before);
    const pdf_textpage_char* ch = text.GetChar(k.index);
    // A zero-width line at the character's leading or trailing edge.
    float x = k.before ? ch->m_Quad[0].x : ch->m_Quad[1].x;
    EXPECT_FLOAT_EQ(caret.m_Rect.left, x);
    EXPECT_FLOAT_EQ(caret.m_Rect.right, x);
    float line = k.index >= 12 ? 20 : 0;  // the second line is 20 pt lower
    EXPECT_NEAR(caret.m_Rect.bottom, 697.516 - line, 0.01);
    EXPECT_NEAR(caret.m_Rect.top, 708.616 - line, 0.01);
    EXPECT_EQ(caret.m_pTextObj, ch->m_pTextObj);
  }
}

TEST(TextPage, WordsAndRuns) {
  opened_case c("simple");
  const pdf_textpage& text = c.page->text;
  struct {
    int index, found, first, last;
  } words[] = {{7, 1, 6, 10}, {0, 1, 0, 4},   {5, 0, 0, 0},   {11, 0, 0, 0},
               {-1, 0, 0, 0}, {100, 0, 0, 0}, {22, 1, 19, 22}};
  for (const auto& w : words) {
    SCOPED_TRACE(w.index);
    int first = 0, last = 0;
    EXPECT_EQ(text.GetWordRange(w.index, first, last), w.found);
    if (!w.found) continue;
    EXPECT_EQ(first, w.first);
    EXPECT_EQ(last, w.last);
  }
  // One run per line here (a text object each); a range ends where it ends.
  vx_array_tmpl<pdf_text_run> runs;
  EXPECT_EQ(text.GetRuns(0, -1, runs), 2);
  EXPECT_EQ(text.GetRuns(3, 10, runs), 2);
  ASSERT_EQ(runs.GetSize(), 4);
  EXPECT_FLOAT_EQ(runs[2].m_Points[0].x, text.GetChar(3)->m_Quad[0].x);
  EXPECT_FLOAT_EQ(runs[2].m_Points[1].x, text.GetChar(10)->m_Quad[1].x);
  EXPECT_FLOAT_EQ(runs[3].m_Points[1].x, text.GetChar(12)->m_Quad[1].x);
  vx_array_tmpl<pdf_rect> rects;
  EXPECT_EQ(text.GetRects(100, 5, rects), 0);
  EXPECT_EQ(text.GetRects(0, 0, rects), 0);
  EXPECT_TRUE(text.GetText(100, 1).IsEmpty());
  EXPECT_EQ(textpage::Utf8(text.GetText(19, 100)), "line");
}

// Upward text runs its corners up the page: lower-right above lower-left.
TEST(TextPage, RunsFollowTheTextDirection) {
  opened_case c("rotated text");
  vx_array_tmpl<pdf_text_run> runs;
  ASSERT_EQ(c.page->text.GetRuns(0, 6, runs), 1);
  EXPECT_GT(runs[0].m_Points[1].y, runs[0].m_Points[0].y + 30);
  EXPECT_FLOAT_EQ(runs[0].m_Points[0].y, runs[0].m_Points[3].y);
  EXPECT_LT(runs[0].m_Points[3].x, runs[0].m_Points[0].x);  // ascent to the left
}

// A character above U+FFFF is one character: one index, one code point.
TEST(TextPage, CodePointsAboveTheBmpCountOnce) {
  opened_case c("tounicode");
  const pdf_textpage& text = c.page->text;
  ASSERT_EQ(text.CountChars(), 5);
  EXPECT_EQ(text.GetChar(1)->m_Unicode, 0x1D400u);
  EXPECT_EQ(text.GetText(1, 1).GetLength(), 1);
  EXPECT_EQ((uint32_t)text.GetText(1, 1).GetAt(0), 0x1D400u);
  // "xy" of one code share its advance.
  EXPECT_EQ(text.GetChar(3)->m_CharCode, text.GetChar(4)->m_CharCode);
  EXPECT_FLOAT_EQ(text.GetChar(3)->m_Quad[1].x, text.GetChar(4)->m_Quad[0].x);
  EXPECT_EQ(
      text.GetIndexAtPoint((text.GetChar(1)->m_BBox.left + text.GetChar(1)->m_BBox.right) / 2, 702),
      1);
}

}  // namespace

namespace {

// The vxtext tool writes what the text pages hold, pages ended by form
// feeds, and refuses what it cannot open with a message.
TEST(VxTextTool, WritesPagesAndRefusesBadInput) {
  opened_case c("simple");
  std::string out;
  ASSERT_EQ(vxtest::RunCommand(std::string(VX_VXTEXT) + " " + vxtest::ShellQuote(c.path), &out), 0);
  EXPECT_EQ(out, "Hello World\nSecond line\n\f");
  std::string missing = vxtest::ScratchDir() + "/no_such.pdf";
  std::string err;
  EXPECT_EQ(
      vxtest::RunCommand(
          std::string(VX_VXTEXT) + " " + vxtest::ShellQuote(missing) + " 2>&1 >/dev/null", &err),
      1);
  EXPECT_NE(err.find("cannot open"), std::string::npos);
  EXPECT_NE(vxtest::RunCommand(std::string(VX_VXTEXT) + " -x 2>/dev/null"), 0);
}

}  // namespace

namespace {

// A kerning gap of 0.04 em inside "labore" still finds a character, the
// nearer one; a superscript is a word of its own.
TEST(TextPage, HairlineGapsAndSuperscripts) {
  opened_case gap("hairline gap");
  const pdf_textpage& text = gap.page->text;
  ASSERT_EQ(textpage::Utf8(text.GetText()), "labore");
  float b_end = text.GetChar(2)->m_Quad[1].x, o_start = text.GetChar(3)->m_Quad[0].x;
  ASSERT_NEAR(o_start - b_end, 0.4, 0.01);
  EXPECT_EQ(text.GetIndexAtPoint(b_end + 0.1f, 702), 2);
  EXPECT_EQ(text.GetIndexAtPoint(o_start - 0.1f, 702), 3);
  EXPECT_EQ(text.GetIndexAtPoint(b_end + 2, 720), -1);
  int first = -1, last = -1;
  ASSERT_TRUE(text.GetWordRange(3, first, last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 5);

  opened_case sup("superscript");
  const pdf_textpage& km = sup.page->text;
  ASSERT_EQ(textpage::Utf8(km.GetText()), "km2");
  ASSERT_TRUE(km.GetWordRange(0, first, last));
  EXPECT_EQ(last, 1);
  ASSERT_TRUE(km.GetWordRange(2, first, last));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 2);
}

}  // namespace

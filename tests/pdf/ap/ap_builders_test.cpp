// Colours, borders and the font provider that field appearances are built
// from, checked as the exact operator text they write.
#include <gtest/gtest.h>

#include <string>

#include "ap_fixture.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_vt_apgenerator.h"
#include "pdf_test_util.h"

namespace {

using pdftest::Str;

// Turns the type and all four parts into one string, so a single comparison covers them and a
// failure prints them. Six decimals hide float noise: type 3 with 0.1 to 0.4 reads
// "3:0.100000,0.200000,0.300000,0.400000".
std::string Color(const pdf_vt_color& c) {
  return std::to_string(c.nColorType) + ":" + std::to_string(c.fColor1) + "," +
         std::to_string(c.fColor2) + "," + std::to_string(c.fColor3) + "," +
         std::to_string(c.fColor4);
}

// The type is 1 for gray, 2 for RGB and 3 for CMYK; a default-built colour means that none was
// found. In "1 0 0 rg 0 g" the result is gray 0 even though rg comes first. In "-3 2 0.5 rg" the
// parts are clamped to 0, 1 and 0.5.
TEST(APColor, ParsedFromDA) {
  struct da_case {
    const char* da;
    pdf_vt_color expected;
  } cases[] = {
      {"/Helv 12 Tf 0 0 1 rg", pdf_vt_color(2, 0, 0, 1)},
      // Gray is tried first, wherever it stands.
      {"/Helv 0 Tf 1 0 0 rg 0 g", pdf_vt_color(1, 0)},
      {"/Helv 12 Tf 0.5 g", pdf_vt_color(1, 0.5f)},
      {"/Helv 12 Tf 0.1 0.2 0.3 0.4 k", pdf_vt_color(3, 0.1f, 0.2f, 0.3f, 0.4f)},
      // Stroke colours are not text colours.
      {"/Helv 12 Tf 1 0 0 RG 0.5 G", pdf_vt_color()},
      {"/Helv 12 Tf", pdf_vt_color()},
      {"", pdf_vt_color()},
      // Too few operands: not that operator.
      {"0 0 rg", pdf_vt_color()},
      // No exponent in a plain decimal; out-of-range parts are clamped.
      {"1e5 g", pdf_vt_color(1, 1)},
      {"-3 2 0.5 rg", pdf_vt_color(2, 0, 1, 0.5f)},
  };
  for (const da_case& c : cases) {
    SCOPED_TRACE(c.da);
    EXPECT_EQ(Color(ParseColor(vx_string(c.da))), Color(c.expected));
  }
}

// The length picks the model: one part is gray, three RGB, four CMYK. Lengths of 0, 2 and 5 give
// no colour.
TEST(APColor, ParsedFromArray) {
  struct array_case {
    const char* array;
    pdf_vt_color expected;
  } cases[] = {
      {"[0.5]", pdf_vt_color(1, 0.5f)},
      {"[1 0 0]", pdf_vt_color(2, 1, 0, 0)},
      {"[0 0 0 1]", pdf_vt_color(3, 0, 0, 0, 1)},
      {"[0 1]", pdf_vt_color()},
      {"[]", pdf_vt_color()},
      {"[0 0 0 0 0]", pdf_vt_color()},
  };
  for (const array_case& c : cases) {
    SCOPED_TRACE(c.array);
    std::unique_ptr<pdf_object, pdftest::destroyer> obj(pdftest::Parse(c.array));
    // Asserted because the parsed array is dereferenced on the next line.
    ASSERT_NE(obj->GetArray(), nullptr);
    EXPECT_EQ(Color(ParseColor(*obj->GetArray())), Color(c.expected));
  }
}

TEST(APColor, OperatorText) {
  struct op_case {
    pdf_vt_color color;
    // Any non-zero value, 1 or 2 here, writes the lower-case fill operator; 0 writes the
    // upper-case stroke operator.
    int fill;
    // Zero is written as a bare "0" and other numbers with six decimals. A colour of no type, or
    // of the unknown type 9, writes nothing.
    const char* text;
  } cases[] = {
      {pdf_vt_color(1, 0.5f), 1, "0.500000 g\n"},
      {pdf_vt_color(1, 0), 0, "0 G\n"},
      {pdf_vt_color(2, 0, 0.2f, 0.443137f), 1, "0 0.200000 0.443137 rg\n"},
      {pdf_vt_color(2, 1, 0, 0), 0, "1.000000 0 0 RG\n"},
      {pdf_vt_color(3, 0, 1, 1, 0), 1, "0 1.000000 1.000000 0 k\n"},
      {pdf_vt_color(3, 0, 0, 0, 1), 2, "0 0 0 1.000000 k\n"},
      {pdf_vt_color(3, 0, 0, 0, 1), 0, "0 0 0 1.000000 K\n"},
      {pdf_vt_color(), 1, ""},
      {pdf_vt_color(9, 1), 1, ""},
  };
  for (const op_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Str(pdf_vt_apgenerator::GenerateColorAP(c.color, c.fill)), c.text);
  }
}

TEST(APBorder, OperatorText) {
  // Left, right, bottom, top: a box 100 wide and 20 high with its corner at the origin.
  const pdf_rect box(0, 100, 0, 20);
  const pdf_vt_color black(1, 0), none;
  // The second rectangle is the first one inset by the width of 1, hence 98 by 18. The even-odd
  // fill f* leaves the inner one empty, which makes a ring without stroking.
  const std::string solid =
      "0 g\n0 0 100.000000 20.000000 re\n1.000000 1.000000 98.000000 18.000000 re\nf*\n";
  struct border_case {
    const char* name;
    // Zero or less gives empty text, checked for both a solid and a dashed border.
    float width;
    // The last two shade the inner edges of the raised and sunken styles; when both have no type,
    // the inset row writes just the ring.
    pdf_vt_color color, upper_left, lower_right;
    // A dashed border strokes a line set in by half the width, so width 2 runs from 1 to 99. A
    // beveled one shares its width between ring and shades: with width 2 the ring covers 0 to 1
    // and the shades 1 to 2.
    int style;
    // Dash, gap and phase, so (4, 2, 1) is written as "[4 2] 1 d".
    pdf_vt_dash dash;
    std::string text;
  } cases[] = {
      {"solid ring", 1, black, none, none, PDF_BORDER_SOLID, pdf_vt_dash(), solid},
      {"unknown style is solid", 1, black, none, none, 7, pdf_vt_dash(), solid},
      {"no width", 0, black, none, none, PDF_BORDER_SOLID, pdf_vt_dash(), ""},
      {"negative width", -2, black, none, none, PDF_BORDER_DASH, pdf_vt_dash(), ""},
      {"no colour", 1, none, none, none, PDF_BORDER_SOLID, pdf_vt_dash(), ""},
      // A zero gap would stroke solid: the lone dash length is written.
      {"default dash", 1, black, none, none, PDF_BORDER_DASH, pdf_vt_dash(3, 0, 0),
       "0 G\n1.000000 w [3] 0 d\n0.500000 0.500000 m\n0.500000 19.500000 l\n"
       "99.500000 19.500000 l\n99.500000 0.500000 l\n0.500000 0.500000 l S\n"},
      {"dash and gap", 2, black, none, none, PDF_BORDER_DASH, pdf_vt_dash(4, 2, 1),
       "0 G\n2.000000 w [4 2] 1 d\n1.000000 1.000000 m\n1.000000 19.000000 l\n"
       "99.000000 19.000000 l\n99.000000 1.000000 l\n1.000000 1.000000 l S\n"},
      {"zero dash takes the default", 1, black, none, none, PDF_BORDER_DASH, pdf_vt_dash(0, 0, 0),
       "0 G\n1.000000 w [3] 0 d\n0.500000 0.500000 m\n0.500000 19.500000 l\n"
       "99.500000 19.500000 l\n99.500000 0.500000 l\n0.500000 0.500000 l S\n"},
      {"underline", 1, black, none, none, PDF_BORDER_UNDERLINE, pdf_vt_dash(),
       "0 G\n1.000000 w\n0 0.500000 m\n100.000000 0.500000 l S\n"},
      {"beveled", 2, black, pdf_vt_color(1, 1), pdf_vt_color(1, 0.5f), PDF_BORDER_BEVELED,
       pdf_vt_dash(),
       "1.000000 g\n1.000000 1.000000 m\n1.000000 19.000000 l\n99.000000 19.000000 l\n"
       "98.000000 18.000000 l\n2.000000 18.000000 l\n2.000000 2.000000 l f\n"
       "0.500000 g\n99.000000 19.000000 m\n99.000000 1.000000 l\n1.000000 1.000000 l\n"
       "2.000000 2.000000 l\n98.000000 2.000000 l\n98.000000 18.000000 l f\n"
       "0 g\n0 0 100.000000 20.000000 re\n1.000000 1.000000 98.000000 18.000000 re f*\n"},
      {"inset without shades is the ring alone", 2, black, none, none, PDF_BORDER_INSET,
       pdf_vt_dash(),
       "0 g\n0 0 100.000000 20.000000 re\n1.000000 1.000000 98.000000 18.000000 re f*\n"},
  };
  for (const border_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Str(pdf_vt_apgenerator::GenerateBorderAP(box, c.width, c.color, c.upper_left,
                                                       c.lower_right, c.style, c.dash)),
              c.text);
  }
}

// The characters @, [ and ` sit right next to the letter ranges and catch a bound that is off by
// one. 0x10041 has the low 16 bits of 'A', so it would pass if the character were cut to 16 bits.
TEST(APProvider, LatinWords) {
  struct latin_case {
    wchar_t ch;
    bool latin;
  } cases[] = {{L'A', true},    {L'z', true},    {L'\'', true},    {L'-', true},
               {L'5', false},   {L' ', false},   {L'@', false},    {L'[', false},
               {0x00E9, false}, {0x4E2D, false}, {0x10041, false}, {L'`', false}};
  apfix::widget_doc d(apfix::WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 10 10] >>"));
  // Neither resources nor a font are given; telling letters apart has to work from the character
  // alone.
  pdf_vt_fontmap map(d.doc(), nullptr, nullptr, vx_string("Helv"));
  pdf_vt_provider provider(&map);
  for (const latin_case& c : cases) {
    SCOPED_TRACE((int)c.ch);
    EXPECT_EQ(provider.IsLatinWord(c.ch), c.latin);
  }
}

// The DA font measures and encodes; without resources the form's
// native-charset font is never looked up, so other characters get no font.
TEST(APProvider, FontsThroughTheMap) {
  apfix::widget_doc d(apfix::WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 10 10] >>"));
  pdf_font* helv = d.doc()->LoadFont(d.doc()->GetIndirectObject(5)->GetDict());
  ASSERT_NE(helv, nullptr);
  pdf_vt_fontmap map(d.doc(), nullptr, helv, vx_string("Helv"));
  pdf_vt_provider provider(&map);
  // 722 is the width of H in Helvetica, in thousandths of the font size. Index 1 has no font in
  // this map, and a missing font measures 0 instead of failing.
  EXPECT_EQ(provider.GetCharWidth(0, L'H', 0), 722);
  EXPECT_EQ(provider.GetCharWidth(1, L'H', 0), 0);
  EXPECT_GT(provider.GetTypeAscent(0), 0);
  EXPECT_LT(provider.GetTypeDescent(0), 0);
  EXPECT_EQ(provider.GetTypeAscent(2), 0);
  EXPECT_EQ(provider.GetWordFontIndex(L'H', 0, 0), 0);
  // -1 says that no font can show the character. It is an expected result, so a caller must check
  // for it before using the index.
  EXPECT_EQ(provider.GetWordFontIndex(0x4E2D, 0, 0), -1);
  EXPECT_EQ(map.GetPDFFont(1), nullptr);
  EXPECT_EQ(Str(map.GetPDFFontAlias(0)), "Helv");
  EXPECT_EQ(Str(map.GetPDFFontAlias(5)), "");
  EXPECT_EQ(provider.GetDefaultFontIndex(), 0);
}

}  // namespace

namespace {

// Text-object operators of a laid-out text: whole lines, a word range,
// one string per cell, a substitute character.
TEST(APEditText, OperatorsOfALaidOutText) {
  // The order of the setup matters: provider, plate and font size are set before Initialize, and
  // the text is laid out by RearrangeAll before operators are generated. The map and provider are
  // declared ahead of the text object, so they outlive it.
  apfix::widget_doc d(apfix::WidgetDoc("<< /Subtype /Widget /FT /Tx /Rect [0 0 10 10] >>"));
  pdf_font* helv = d.doc()->LoadFont(d.doc()->GetIndirectObject(5)->GetDict());
  ASSERT_NE(helv, nullptr);
  pdf_vt_fontmap map(d.doc(), nullptr, helv, vx_string("Helv"));
  pdf_vt_provider provider(&map);
  pdf_vt vt;
  vt.SetProvider(&provider);
  // Wide enough for the whole text at size 10, so it stays on one line, which the count of one Tj
  // depends on.
  vt.SetPlateRect(pdf_rect(0, 200, 0, 20));
  vt.m_fFontSize = 10;
  vt.Initialize();
  vt.SetText(L"Hello world", 0, nullptr, nullptr);
  vt.RearrangeAll();
  // A range starts after its first place, so beginning at word -1 includes word 0. From -1 to 4
  // covers words 0 to 4, the five letters of "Hello".
  pdf_vt_wordrange first_word(pdf_vt_wordplace(0, 0, -1), pdf_vt_wordplace(0, 0, 4));
  struct edit_case {
    const char* name;
    // 1 puts a line into one string; 0 writes one string per character, 11 for "Hello world" with
    // its space.
    int continuous;
    // 0 keeps the text. Otherwise every character is replaced, the space too, which gives 11
    // asterisks.
    unsigned short substitute;
    const pdf_vt_wordrange* range;
    int tj;
    const char* present;
  } cases[] = {
      {"one line, one string", 1, 0, nullptr, 1, "/Helv 10.000000 Tf\n(Hello world) Tj\n"},
      {"a range", 1, 0, &first_word, 1, "(Hello) Tj\n"},
      {"per word", 0, 0, nullptr, 11, "(H) Tj\n"},
      {"substitute", 1, '*', nullptr, 1, "(***********) Tj\n"},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Str(pdf_vt_apgenerator::GenerateEditAP(&map, vt.GetIterator(), vx_gpoint(),
                                                              c.continuous, c.substitute, c.range));
    EXPECT_NE(text.find(c.present), std::string::npos) << text;
    int tj = 0;
    // Resuming one past the last match keeps the loop moving and counts each operator once.
    for (size_t at = text.find(" Tj\n"); at != std::string::npos; at = text.find(" Tj\n", at + 1))
      tj++;
    EXPECT_EQ(tj, c.tj) << text;
    // The font is selected once, after the first move.
    EXPECT_EQ(text.find(" Tf\n"), text.rfind(" Tf\n"));
    EXPECT_LT(text.find(" Td\n"), text.find(" Tf\n"));
  }
  // A null iterator yields empty text.
  EXPECT_EQ(Str(pdf_vt_apgenerator::GenerateEditAP(&map, nullptr, vx_gpoint(), 1, 0, nullptr)), "");
}

}  // namespace

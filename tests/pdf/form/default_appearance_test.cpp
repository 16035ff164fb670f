// Default appearance strings: reading entries out of DA texts and editing
// one entry while the rest of the text stays.
#include "pdf/pdf_default_appearance.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies by length, so a zero byte inside the text would still take part in the comparison.
std::string S(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

// One text with the expected results of HasFont, GetFont and GetFontString. An entry can be
// present and still name no font: then has is true while name is empty and size is 0.
struct font_case {
  const char* da;
  bool has;
  const char* name;
  float size;
  const char* text;
};

TEST(DefaultAppearance, ReadsFont) {
  // The font string is rebuilt from its tokens, so two spaces before the size become one. Escapes
  // are decoded in the name but stay in the string: /Times#20Roman reads as "Times Roman". With
  // two Tf operators the first complete entry is the one reported.
  const font_case cases[] = {
      {"/Helv 0 Tf 0 g", true, "Helv", 0, "/Helv 0 Tf"},
      {"12 Tf", false, "", 0, ""},  // one token before Tf: no font entry
      {"/F1 12 Tf 12 Tf", true, "F1", 12, "/F1 12 Tf"},
      {"0 g /Helv  12 Tf", true, "Helv", 12, "/Helv 12 Tf"},
      {"/Times#20Roman 9.5 Tf", true, "Times Roman", 9.5f, "/Times#20Roman 9.5 Tf"},
      {"% comment 1 Tf\n/Cour 8 Tf", true, "Cour", 8, "/Cour 8 Tf"},
      {"", false, "", 0, ""},
      // An entry whose operand is no usable name names no font.
      {"[ 132 Tf", true, "", 0, "[ 132 Tf"},
      {"Helv 10 Tf", true, "", 0, "Helv 10 Tf"},
      {"/ 10 Tf", true, "", 0, "/ 10 Tf"},
      {"/#00 10 Tf", true, "", 0, "/#00 10 Tf"},
      {"/F#28x#29 10 Tf", true, "F(x)", 10, "/F#28x#29 10 Tf"},
  };
  for (const font_case& c : cases) {
    SCOPED_TRACE(c.da);
    pdf_default_appearance da(c.da);
    EXPECT_EQ(da.HasFont(), c.has);
    // The starting values differ from every expected result, so a GetFont that left its outputs
    // untouched would fail even where no font is found.
    vx_string name("junk");
    float size = -1;
    da.GetFont(name, size);
    EXPECT_EQ(S(name), c.name);
    EXPECT_FLOAT_EQ(size, c.size);
    EXPECT_EQ(S(da.GetFontString()), c.text);
  }
}

// Kind 0 reads the fill operators g, rg and k; kind 1 reads the stroke operators G, RG and K.
// Where the kind has no colour, type is PDF_DA_COLOR_NONE, argb is 0 and text is empty.
struct color_case {
  const char* da;
  int kind;
  int type;
  unsigned int argb;
  const char* text;
};

TEST(DefaultAppearance, ReadsColours) {
  // Components are scaled to bytes with rounding: 0.5 * 255 = 127.5 becomes 0x80. For CMYK, black
  // is added to each ink: 0.8 + 0.8 = 1.6 is capped at 1 and leaves 0 in each channel. Multiplying
  // the remainders instead would give 0.2 * 0.2 = 0.04, about 10 of 255, and not pure black.
  const color_case cases[] = {
      {"/Helv 0 Tf 0 g", 0, PDF_DA_COLOR_GRAY, 0xFF000000u, "0 g"},
      {"/Helv 0 Tf 0 g", 1, PDF_DA_COLOR_NONE, 0, ""},
      // Gray is looked up before RGB, wherever it stands.
      {"0 0 1 rg 0.5 g", 0, PDF_DA_COLOR_GRAY, 0xFF808080u, "0.5 g"},
      {"1 0  0 rg", 0, PDF_DA_COLOR_RGB, 0xFFFF0000u, "1 0 0 rg"},
      {"0 0 1 RG", 1, PDF_DA_COLOR_RGB, 0xFF0000FFu, "0 0 1 RG"},
      {"0 0 1 RG", 0, PDF_DA_COLOR_NONE, 0, ""},
      {"0 0 0 1 k", 0, PDF_DA_COLOR_CMYK, 0xFF000000u, "0 0 0 1 k"},
      {"0 1 1 0 K", 1, PDF_DA_COLOR_CMYK, 0xFFFF0000u, "0 1 1 0 K"},
      // Ink beyond full coverage is clamped.
      {"0.8 0.8 0.8 0.8 k", 0, PDF_DA_COLOR_CMYK, 0xFF000000u, "0.8 0.8 0.8 0.8 k"},
      // "g" never matches "rg".
      {"1 rg", 0, PDF_DA_COLOR_NONE, 0, ""},
  };
  for (const color_case& c : cases) {
    SCOPED_TRACE(std::string(c.da) + " kind " + std::to_string(c.kind));
    pdf_default_appearance da(c.da);
    EXPECT_EQ(da.HasColor(c.kind), c.type != PDF_DA_COLOR_NONE);
    unsigned int argb = 1;
    int type = -1;
    da.GetColor(argb, type, c.kind);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(argb, c.argb);
    EXPECT_EQ(S(da.GetColorString(c.kind)), c.text);
  }
  // The nines show that the unused fourth component is set to 0 for an RGB colour.
  float comp[4] = {9, 9, 9, 9};
  int type = 0;
  pdf_default_appearance("0.1 0.2 0.3 rg").GetColor(type, comp, 0);
  EXPECT_EQ(type, PDF_DA_COLOR_RGB);
  EXPECT_FLOAT_EQ(comp[1], 0.2f);
  EXPECT_FLOAT_EQ(comp[3], 0);
}

// The edit member is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct edit_case {
  const char* name;
  const char* before;
  void (*edit)(pdf_default_appearance&);
  const char* after;
};

TEST(DefaultAppearance, EditsOneEntryAndKeepsTheRest) {
  // SetColor takes the type as 1 for gray, 2 for RGB, 3 for CMYK and 0 for removal, then the kind.
  // A new colour takes the place of the first old one; others of that kind are cut out and their
  // surrounding spaces stay, hence "0 g  2 Tc". For 0xCC each ink is 1 - 204/255 = 0.2, and the
  // common 0.2 moves to black, giving 0 0 0 0.2. In "/F#201" the escape is #20, followed by the
  // digit 1.
  const edit_case cases[] = {
      {"font replaced, scaling kept", "/Helv 12 Tf 100 Tz 0 g",
       [](pdf_default_appearance& d) { d.SetFont("Cour", 10); }, "/Cour 10 Tf 100 Tz 0 g"},
      {"font put first", "0 g 2 Tc", [](pdf_default_appearance& d) { d.SetFont("/F 1", 9); },
       "/F#201 9 Tf 0 g 2 Tc"},
      {"empty font name", "0 g", [](pdf_default_appearance& d) { d.SetFont("", 9); }, "0 g"},
      {"font on empty", "", [](pdf_default_appearance& d) { d.SetFont("Helv", 0); }, "/Helv 0 Tf"},
      {"rgb on empty", "", [](pdf_default_appearance& d) { d.SetColor(0xFFFF0000u, 2, 0); },
       " 1 0 0 rg"},
      {"rgb after stroke", "/Helv 12 Tf 0 G",
       [](pdf_default_appearance& d) { d.SetColor(0xFFFF0000u, 2, 0); },
       "/Helv 12 Tf 0 G 1 0 0 rg"},
      {"gray replaces rgb in place", "/Helv 12 Tf 1 0 0 rg 100 Tz",
       [](pdf_default_appearance& d) { d.SetColor(0xFFFFFFFFu, 1, 0); }, "/Helv 12 Tf 1 g 100 Tz"},
      {"every fill colour replaced", "0 0 1 rg 0.5 g 2 Tc",
       [](pdf_default_appearance& d) { d.SetColor(0xFF000000u, 1, 0); }, "0 g  2 Tc"},
      {"stroke set, fill kept", "/Helv 12 Tf 0 g",
       [](pdf_default_appearance& d) { d.SetColor(0xFF00FF00u, 2, 1); },
       "/Helv 12 Tf 0 g 0 1 0 RG"},
      // Black comes out of the three inks: a light gray stays light.
      {"cmyk of light gray", "", [](pdf_default_appearance& d) { d.SetColor(0xFFCCCCCCu, 3, 0); },
       " 0 0 0 0.2 k"},
      {"cmyk of red", "/F 1 Tf", [](pdf_default_appearance& d) { d.SetColor(0xFFFF0000u, 3, 0); },
       "/F 1 Tf 0 1 1 0 k"},
      {"no type removes", "/Helv 12 Tf 0 g 100 Tz",
       [](pdf_default_appearance& d) { d.SetColor(0xFF000000u, 0, 0); }, "/Helv 12 Tf  100 Tz"},
      {"text matrix appended", "/Helv 12 Tf 80 Tz",
       [](pdf_default_appearance& d) { d.SetTextMatrix(vx_matrix(1, 0, 0, 1, 5, 10)); },
       "/Helv 12 Tf 80 Tz 1 0 0 1 5 10 Tm"},
      {"text matrix replaced", "2 0 0 2 0 0 Tm 0 g",
       [](pdf_default_appearance& d) { d.SetTextMatrix(vx_matrix(1, 0, 0, 1, 0, 0)); },
       "1 0 0 1 0 0 Tm 0 g"},
      {"scale replaced", "/Helv 12 Tf 100 Tz",
       [](pdf_default_appearance& d) { d.SetHorzScale(80); }, "/Helv 12 Tf 80 Tz"},
      // Odd spacing around the entry no longer stops the change.
      {"scale with wide spacing", "/Helv 12 Tf 100   Tz",
       [](pdf_default_appearance& d) { d.SetHorzScale(80); }, "/Helv 12 Tf 80 Tz"},
      {"char space replaced", "/Helv 12 Tf 0 Tc",
       [](pdf_default_appearance& d) { d.SetCharSpace(1); }, "/Helv 12 Tf 1 Tc"},
      {"char space appended", "/Helv 12 Tf",
       [](pdf_default_appearance& d) { d.SetCharSpace(0.5f); }, "/Helv 12 Tf 0.5 Tc"},
      {"leading written TL", "/Helv 12 Tf", [](pdf_default_appearance& d) { d.SetLineLeading(14); },
       "/Helv 12 Tf 14 TL"},
      {"old Tl rewritten as TL", "/Helv 12 Tf 10 Tl 0 g",
       [](pdf_default_appearance& d) { d.SetLineLeading(14); }, "/Helv 12 Tf 14 TL 0 g"},
      {"generic entry moved to the end", "/Helv 12 Tf 2 Ts 0 g",
       [](pdf_default_appearance& d) {
         // The old entry is cut from the middle, leaving two spaces, and the new one goes to the
         // end. The count 1 tells how many operand tokens before Ts belong to the entry.
         vx_objectarray_tmpl<vx_string> params;
         params.Add("3");
         d.SetEntry("Ts", 1, params);
       },
       "/Helv 12 Tf  0 g 3 Ts"},
      {"generic entry on empty", "",
       [](pdf_default_appearance& d) {
         // With no operands the operator stands alone, and on an empty text it gets no leading
         // space, unlike a colour.
         vx_objectarray_tmpl<vx_string> params;
         d.SetEntry("BT", 0, params);
       },
       "BT"},
      {"remove keeps spaces", "/Helv 12 Tf 2 Ts 0 g",
       [](pdf_default_appearance& d) { d.RemoveEntry("Ts", 1); }, "/Helv 12 Tf  0 g"},
      {"remove absent", "/Helv 12 Tf", [](pdf_default_appearance& d) { d.RemoveEntry("Ts", 1); },
       "/Helv 12 Tf"},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_default_appearance da(c.before);
    c.edit(da);
    // Compares the stored text itself, since a getter such as GetFontString would hide the
    // spacing.
    EXPECT_EQ(S(da.m_csDA), c.after);
  }
}

// Writing a colour and reading it back must not shift a byte. As CMYK, 0xFF336699 has inks 0.8,
// 0.6 and 0.4; taking out 0.4 as black leaves 0.4 0.2 0 0.4, and red returns as 1 - 0.8 = 0.2,
// which is 0x33. The loop relies on the type constants being consecutive.
TEST(DefaultAppearance, ColourRoundTrips) {
  const unsigned int colours[] = {0xFFCCCCCCu, 0xFF336699u, 0xFF000000u, 0xFFFFFFFFu};
  for (int type = PDF_DA_COLOR_GRAY; type <= PDF_DA_COLOR_CMYK; type++) {
    for (unsigned int colour : colours) {
      SCOPED_TRACE(std::to_string(type) + " " + std::to_string(colour));
      pdf_default_appearance da("/Helv 9 Tf");
      da.SetColor(colour, type, 0);
      unsigned int back = 0;
      int back_type = 0;
      da.GetColor(back, back_type, 0);
      EXPECT_EQ(back_type, type);
      // Gray cannot carry a hue, so the value is compared only for colours that are gray already.
      // In this list 0xFF336699 is the one left out, its blue 0x99 differing from its green 0x66.
      if (type != PDF_DA_COLOR_GRAY || (colour & 0xFF) == ((colour >> 8) & 0xFF)) {
        EXPECT_EQ(back, colour);
      }
    }
  }
}

// The variable v is shared by the calls, so each default has to overwrite the result before it:
// 100 gives way to 0 for the character spacing, and 13 to 0 for the leading.
TEST(DefaultAppearance, OneOperandGettersAndDefaults) {
  float v = 42;
  EXPECT_FALSE(pdf_default_appearance("").GetHorzScale(v));
  EXPECT_EQ(v, 42);  // an empty text leaves the variable alone
  pdf_default_appearance("/Helv 12 Tf").GetHorzScale(v);
  EXPECT_EQ(v, 100);
  pdf_default_appearance("/Helv 12 Tf").GetCharSpace(v);
  EXPECT_EQ(v, 0);
  pdf_default_appearance("/Helv 12 Tf 3 Tc").GetCharSpace(v);
  EXPECT_EQ(v, 3);
  // Leading is read under both spellings.
  pdf_default_appearance("/Helv 12 Tf 11 Tl").GetLineLeading(v);
  EXPECT_EQ(v, 11);
  pdf_default_appearance old("/Helv 12 Tf 11 Tl");
  EXPECT_TRUE(old.HasLineLeading());
  // The string keeps the spelling found in the text, although setting the leading writes TL.
  EXPECT_EQ(S(old.GetLineLeadingString()), "11 Tl");
  pdf_default_appearance("/Helv 12 Tf 13 TL").GetLineLeading(v);
  EXPECT_EQ(v, 13);
  pdf_default_appearance("/Helv 12 Tf").GetLineLeading(v);
  EXPECT_EQ(v, 0);

  EXPECT_TRUE(pdf_default_appearance("/Helv 12 Tf").GetTextMatrix().IsIdentity());
  // The last two of the six operands are the translation and land in e and f.
  vx_matrix m = pdf_default_appearance("1 0 0 1 5 10 Tm").GetTextMatrix();
  EXPECT_EQ(m.e, 5);
  EXPECT_EQ(m.f, 10);
}

TEST(DefaultAppearance, GenericEntries) {
  pdf_default_appearance da("0 g /Helv  12 Tf");
  // Unlike GetFontString, this returns the entry with its original spacing. Parameters count from
  // 0 at the leftmost operand and keep the slash of a name; an index outside the operand count
  // gives an empty string.
  EXPECT_EQ(S(da.GetEntryString("Tf", 2)), "/Helv  12 Tf");
  EXPECT_EQ(S(da.GetEntryParam("Tf", 2, 0)), "/Helv");
  EXPECT_EQ(S(da.GetEntryParam("Tf", 2, 2)), "");
  EXPECT_EQ(S(da.GetEntryParam("Tf", 2, -1)), "");
  EXPECT_TRUE(da.HasEntry("g", 1));
  EXPECT_FALSE(da.HasEntry("g", 2));  // too few tokens before it
  // Strings and delimiters are single tokens.
  pdf_default_appearance strings("(a b) <41> [1 2] 3 op");
  // Counting six tokens back from op passes 3, ], 2, 1 and [ and ends at <41>, which is therefore
  // parameter 0. Each bracket counts as a token of its own.
  EXPECT_EQ(S(strings.GetEntryParam("op", 6, 0)), "<41>");
}

}  // namespace

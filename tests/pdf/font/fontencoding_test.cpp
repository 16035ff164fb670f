/*
 * Checks the conversions between character codes, Unicode values and glyph names, mostly by
 * comparing results with fixed cases. Two tests take what they expect from python3 instead: one
 * decodes bytes with Python's codecs, the other runs the table generator again and compares its
 * output with the committed files. One test follows an encoding object out to the PDF object
 * written for it and releases what it gets back. The tests share no state, so they can run in any
 * order.
 */
#include "pdf/pdf_fontencoding.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_objects.h"
#include "test_support.h"

namespace {

// Turns a null name into ordinary text, so "no name" can be an expected value: std::string cannot
// be built from null, and comparing the raw pointers would compare addresses.
std::string Str(const char* s) { return s ? s : "(null)"; }

// Many rows sit on a border of a set: set 7 has no name at 23 and "breve" at 24, set 1 has none at
// 31 and "space" at 32. Sets 0, 8 and 9 give null even for 65.
TEST(FontEncoding, CharNamesOfPredefinedSets) {
  struct {
    int set;
    int code;
    const char* name;
  } cases[] = {
      {7, 23, nullptr},    {7, 24, "breve"},        {7, 31, "tilde"},       {7, 32, "space"},
      {7, 0x80, "bullet"}, {1, 31, nullptr},        {1, 32, "space"},       {1, 0x7F, "bullet"},
      {1, 0x80, "Euro"},   {1, 0xA0, "space"},      {1, 0xAD, "hyphen"},    {1, 0x9D, "bullet"},
      {2, 0x7F, nullptr},  {2, 0xAD, "notequal"},   {2, 0xB0, "infinity"},  {2, 0xF0, "apple"},
      {2, 0xCA, "space"},  {4, 0x27, "quoteright"}, {4, 0x60, "quoteleft"}, {8, 65, nullptr},
      {0, 65, nullptr},    {9, 65, nullptr},        {5, 0xA0, "Euro"},      {5, 0x61, "alpha"},
      {5, 31, nullptr},    {6, 0x20, "space"},      {6, 0x21, "a1"},        {6, 0x80, "a89"},
      {6, 0x8D, "a96"},    {6, 0xFE, "a191"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " code " << c.code);
    EXPECT_EQ(Str(c.name), Str(PDF_CharNameFromPredefinedCharSet(c.set, (uint8_t)c.code)));
  }
}

// A 0 here means the code has no character. Set 8 has a Unicode row although the name lookup gives
// null for it: code 0x41 has no name there but maps to 0x0391.
TEST(FontEncoding, UnicodeRowsOfPredefinedSets) {
  struct {
    int set;
    int code;
    int unicode;
  } cases[] = {
      {1, 0x1F, 0},      {1, 0x7F, 0x2022}, {1, 0x81, 0x2022}, {1, 0x80, 0x20AC}, {1, 0xA0, 0x20},
      {1, 0xAD, 0x2D},   {2, 0xCA, 0x20},   {2, 0xDB, 0xA4},   {2, 0xAD, 0},      {2, 0xF0, 0},
      {2, 0x7F, 0},      {4, 0x27, 0x2019}, {4, 0x60, 0x2018}, {7, 0x05, 0x05},   {7, 0x18, 0x02D8},
      {7, 0x1F, 0x02DC}, {7, 0x7F, 0},      {7, 0x9F, 0},      {7, 0xAD, 0},      {7, 0x80, 0x2022},
      {7, 0x9E, 0x017E}, {7, 0xA0, 0x20AC}, {5, 0x60, 0xF8E5}, {5, 0xA0, 0x20AC}, {5, 0x41, 0x0391},
      {6, 0x21, 0x2701}, {6, 0x20, 0x20},   {6, 0x7F, 0},      {6, 0x80, 0},      {6, 0xA0, 0},
      {6, 0xF0, 0},      {6, 0xFF, 0},      {6, 0xA1, 0x2761}, {8, 0x41, 0x0391}, {8, 0x60, 0x203E},
      {8, 0xA4, 0x2215}, {8, 0xA9, 0x2664}, {8, 0xB7, 0x2219}, {8, 0xBC, 0x22EF}, {8, 0xD2, 0x00AE},
      {8, 0xD3, 0x00A9}, {8, 0xD4, 0x2122}, {8, 0xA0, 0},      {8, 0xE2, 0},      {8, 0xFE, 0},
      {8, 0xF5, 0x2321},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " code " << c.code);
    const uint16_t* table = PDF_UnicodesForPredefinedCharSet(c.set);
    // The next check indexes the table, so a null one has to end the test here.
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(c.unicode, table[c.code]);
  }
  // Counts the used entries of set 4, which catches an entry lost or added at a code the rows
  // above do not list. The rows for set 4 have already shown that its table is not null.
  int standard = 0;
  for (int code = 0; code < 256; ++code) standard += PDF_UnicodesForPredefinedCharSet(4)[code] != 0;
  EXPECT_EQ(149, standard);
  // Numbers on either side of the known sets give null, not an empty table, so a caller must check
  // before indexing.
  EXPECT_EQ(nullptr, PDF_UnicodesForPredefinedCharSet(0));
  EXPECT_EQ(nullptr, PDF_UnicodesForPredefinedCharSet(9));
}

// Sets 1 and 2 agree with Python's code pages except the rows PDF changes.
TEST(FontEncoding, AgreesWithPythonCodePages) {
  ASSERT_TRUE(vxtest::RequireTool("python3"));
  struct {
    int set;
    const char* codec;
    // Codes left out of the comparison. In cp1252, for example, Python cannot decode 0x81 and
    // prints 0 while the table holds 0x2022, and 0xA0 decodes to a no-break space while the table
    // holds 0x20.
    std::set<int> differ;
  } cases[] = {
      {1, "cp1252", {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD}},
      {2,
       "mac_roman",
       {0x7F, 0xAD, 0xB0, 0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD, 0xC3, 0xC5, 0xC6, 0xCA,
        0xD7, 0xDB, 0xF0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codec);
    std::string out;
    // The script prints one decimal number per byte from 32 to 255, with 0 for a byte the codec
    // rejects, so its lines stay in step with the loop below.
    ASSERT_EQ(0,
              vxtest::RunCommand(std::string("python3 -c \"import sys\nfor b in range(32, 256):\n"
                                             " try: print(ord(bytes([b]).decode('") +
                                     c.codec + "')))\n except UnicodeDecodeError: print(0)\"",
                                 &out));
    std::istringstream lines(out);
    const uint16_t* table = PDF_UnicodesForPredefinedCharSet(c.set);
    for (int code = 32; code < 256; ++code) {
      // No uint16_t entry equals -1, so output that ends early fails instead of passing as an
      // unmapped 0.
      int expected = -1;
      lines >> expected;
      // The skip must follow the read: the script prints a line for these codes too, and leaving
      // it unread would shift each later comparison by one.
      if (c.differ.count(code)) continue;
      EXPECT_EQ(expected, table[code]) << "code " << code;
    }
  }
}

TEST(FontEncoding, CodesFromUnicode) {
  EXPECT_EQ(0x41u, PDF_PredefinedCharCodeFromUnicode(1, L'A'));
  EXPECT_EQ(0x80u, PDF_PredefinedCharCodeFromUnicode(1, 0x20AC));
  // The lowest code wins: space sits at 0x20 and 0xA0.
  EXPECT_EQ(0x20u, PDF_PredefinedCharCodeFromUnicode(1, L' '));
  // The free function answers 0 both for a character the set lacks and for a set number it does
  // not know.
  EXPECT_EQ(0u, PDF_PredefinedCharCodeFromUnicode(1, 0x4E00));
  EXPECT_EQ(0u, PDF_PredefinedCharCodeFromUnicode(12, L'A'));
  pdf_font_encoding win(1);
  EXPECT_EQ(0x41u, win.CharCodeFromUnicode(L'A'));
  // The class reports a miss as 0xFFFFFFFF, unlike the free function, so a caller testing for 0
  // would take the miss for a code.
  EXPECT_EQ(0xFFFFFFFFu, win.CharCodeFromUnicode(0x4E00));
  pdf_font_encoding empty;
  EXPECT_EQ(0xFFFFFFFFu, empty.CharCodeFromUnicode(L'A'));
}

// Conversions through the encoding of a FreeType charmap.
TEST(FontEncoding, CharmapEncodings) {
  EXPECT_EQ(0x4E00u, FT_CharCodeFromUnicode(FT_ENCODING_UNICODE, 0x4E00));
  // An encoding without a conversion gives 0, even for a plain letter.
  EXPECT_EQ(0u, FT_CharCodeFromUnicode(FT_ENCODING_SJIS, L'A'));
  // U+00E4 is 0x8A in Mac Roman but keeps its value in Latin-1. The reverse call below must lead
  // from 0x8A back to U+00E4.
  EXPECT_EQ(0x8Au, FT_CharCodeFromUnicode(FT_ENCODING_APPLE_ROMAN, 0x00E4));
  EXPECT_EQ(0xE4u, FT_CharCodeFromUnicode(FT_ENCODING_ADOBE_LATIN_1, 0x00E4));
  EXPECT_EQ(0x41u, FT_CharCodeFromUnicode(FT_ENCODING_MS_SYMBOL, 0x0391));
  EXPECT_EQ(0x27u, FT_CharCodeFromUnicode(FT_ENCODING_ADOBE_STANDARD, 0x2019));
  EXPECT_EQ(0x18u, FT_CharCodeFromUnicode(FT_ENCODING_ADOBE_CUSTOM, 0x02D8));
  EXPECT_EQ((wchar_t)0x00E4, FT_UnicodeFromCharCode(FT_ENCODING_APPLE_ROMAN, 0x8A));
  EXPECT_EQ((wchar_t)0x02D8, FT_UnicodeFromCharCode(7, 0x18));
  EXPECT_EQ((wchar_t)0x1234, FT_UnicodeFromCharCode(FT_ENCODING_UNICODE, 0x1234));
  // Passing 4 gives 0 for each of the 256 codes, even 0x27, which the table of set 4 maps to
  // 0x2019. Passing 7 above does reach a table.
  for (uint32_t code = 0; code < 256; ++code) EXPECT_EQ(0, FT_UnicodeFromCharCode(4, code));
}

// 0 stands for a name the list lacks. That includes "a1", although set 6 uses this name at 0x21
// and its table gives 0x2701 there.
TEST(FontEncoding, GlyphListBothWays) {
  struct {
    const char* name;
    wchar_t unicode;
  } cases[] = {
      {"A", 0x41},
      {"Euro", 0x20AC},
      {"quoteright", 0x2019},
      {"Asmall", 0xF761},
      {"a1", 0},
      {".notdef", 0},
      {"", 0},
      {"zzzz", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.unicode, PDF_UnicodeFromAdobeName(c.name));
  }
  EXPECT_EQ(0, PDF_UnicodeFromAdobeName(nullptr));
  EXPECT_STREQ("A", PDF_AdobeNameFromUnicode(0x41).c_str());
  EXPECT_STREQ("Euro", PDF_AdobeNameFromUnicode(0x20AC).c_str());
  // The reverse lookup reports a miss as an empty string, not as a null pointer.
  EXPECT_TRUE(PDF_AdobeNameFromUnicode(0x4E00).IsEmpty());
}

// Names a font program's own encoding may use: the list's, its uni and u
// forms, variants after a period; nothing for names that say nothing.
TEST(FontEncoding, UnicodeFromGlyphNames) {
  // "uni" takes exactly four digits, in upper case: "uni22", "uni2264A" and "uni00e9" all give 0.
  // Surrogates (D800) and values above 10FFFF are refused too. The 0x1D400 row needs a wchar_t
  // wider than 16 bits.
  struct {
    const char* name;
    wchar_t unicode;
  } cases[] = {
      {"element", 0x2208}, {"period", 0x2E},  {"a.sc", 'a'},    {"uni2264", 0x2264},
      {"u1D400", 0x1D400}, {"u2200", 0x2200}, {"uniD800", 0},   {"u110000", 0},
      {"uni22", 0},        {"uni2264A", 0},   {"uni00e9", 0},   {"angbracketleft", 0},
      {".notdef", 0},      {"", 0},           {"u12345678", 0}, {"fi", 0xFB01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.unicode, PDF_UnicodeFromGlyphName(c.name));
  }
  EXPECT_EQ(0, PDF_UnicodeFromGlyphName(nullptr));
}

TEST(FontEncoding, AsciiStandIns) {
  EXPECT_STREQ("e", FCS_GetAltStr(0xE9));
  EXPECT_STREQ("--", FCS_GetAltStr(0x2014));
  EXPECT_STREQ(" ", FCS_GetAltStr(0xA0));
  EXPECT_STREQ("fl", FCS_GetAltStr(0xFB02));
  EXPECT_EQ(nullptr, FCS_GetAltStr(0x41));
  EXPECT_EQ(nullptr, FCS_GetAltStr(0xFFFF));
}

TEST(FontEncoding, RealizeWritesTheShortestEntry) {
  pdf_font_encoding win(1), mac(2), standard(4), empty;
  pdf_object* obj = win.Realize();
  ASSERT_NE(nullptr, obj);
  EXPECT_EQ(PDFOBJ_NAME, obj->GetType());
  EXPECT_STREQ("WinAnsiEncoding", obj->GetString().c_str());
  // The caller owns what Realize returns and must release it before reusing the pointer.
  obj->Release();
  obj = mac.Realize();
  ASSERT_NE(nullptr, obj);
  EXPECT_STREQ("MacRomanEncoding", obj->GetString().c_str());
  obj->Release();
  // Set 4 has no entry to write, so null is a valid result here and callers must allow for it.
  EXPECT_EQ(nullptr, standard.Realize());

  pdf_font_encoding changed(1);
  // One entry moves away from its base set, from U+20AC to U+2019. That alone turns the result
  // from a name into a dictionary with a base and its differences.
  changed.m_Unicodes[128] = 0x2019;
  obj = changed.Realize();
  ASSERT_NE(nullptr, obj);
  ASSERT_EQ(PDFOBJ_DICTIONARY, obj->GetType());
  pdf_dictionary* dict = obj->GetDict();
  EXPECT_STREQ("WinAnsiEncoding", dict->GetString("BaseEncoding").c_str());
  pdf_array* differences = dict->GetArray("Differences");
  ASSERT_NE(nullptr, differences);
  // The array holds the first changed code and then the name found for its new Unicode value: [128
  // /quoteright].
  ASSERT_EQ(2, differences->GetCount());
  EXPECT_EQ(128, differences->GetInteger(0));
  EXPECT_STREQ("quoteright", differences->GetString(1).c_str());
  obj->Release();
}

// The committed tables are what the generator makes.
TEST(FontEncoding, GeneratedTablesAreCurrent) {
  ASSERT_TRUE(vxtest::RequireTool("python3"));
  std::string generated, committed;
  std::string src = vxtest::DataDir() + "/../..";
  ASSERT_EQ(0, vxtest::RunCommand(
                   "python3 " + vxtest::ShellQuote(src + "/tools/gen_font_tables.py"), &generated));
  ASSERT_TRUE(vxtest::ReadFile(src + "/src/pdf/font/pdf_fonttables.inc", &committed));
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files.
  EXPECT_TRUE(generated == committed) << "regenerate src/pdf/font/pdf_fonttables.inc";
  std::string metrics;
  ASSERT_EQ(0,
            vxtest::RunCommand(
                "python3 " + vxtest::ShellQuote(src + "/tools/gen_font_tables.py") + " --metrics",
                &metrics));
  ASSERT_TRUE(vxtest::ReadFile(src + "/src/pdf/font/pdf_stdmetrics.inc", &committed));
  EXPECT_TRUE(metrics == committed) << "regenerate src/pdf/font/pdf_stdmetrics.inc";
}

}  // namespace

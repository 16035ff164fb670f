#include "pdf/pdf_cmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

void LoadText(pdf_cmap& cmap, const std::string& text) {
  cmap.LoadEmbedded((const uint8_t*)text.data(), (uint32_t)text.size());
}

std::vector<uint32_t> Codes(const pdf_cmap& cmap, const std::string& bytes) {
  std::vector<uint32_t> codes;
  int pos = 0;
  while (pos < (int)bytes.size()) {
    int before = pos;
    codes.push_back(cmap.GetNextChar(bytes.data(), (int)bytes.size(), pos));
    EXPECT_GT(pos, before);
    EXPECT_LE(pos, (int)bytes.size());
  }
  return codes;
}

TEST(CMap, PredefinedNames) {
  struct {
    const char* name;
    int found;
    int vertical, charset, coding, scheme, loaded;
  } cases[] = {
      {"Identity-H", 1, 0, 0, PDF_CIDCODING_CID, 1, 1},
      {"Identity-V", 1, 1, 0, PDF_CIDCODING_CID, 1, 1},
      {"90ms-RKSJ-V", 1, 1, 3, PDF_CIDCODING_JIS, 2, 0},
      {"UniJIS-UCS2-HW-H", 1, 0, 3, PDF_CIDCODING_UCS2, 1, 0},
      {"UniGB-UCS2-H", 1, 0, 1, PDF_CIDCODING_UCS2, 1, 1},
      {"UniGB-UCS2-V", 1, 1, 1, PDF_CIDCODING_UCS2, 1, 1},
      {"H", 1, 0, 3, PDF_CIDCODING_JIS, 1, 0},
      {"V", 1, 1, 3, PDF_CIDCODING_JIS, 1, 0},
      {"Nonsense-H", 0, 0, 0, PDF_CIDCODING_UNKNOWN, 1, 0},
      {"", 0, 0, 0, PDF_CIDCODING_UNKNOWN, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_cmap cmap;
    EXPECT_EQ(c.found, cmap.LoadPredefined(c.name));
    EXPECT_EQ(c.vertical, cmap.IsVertWriting() ? 1 : 0);
    EXPECT_EQ(c.charset, cmap.GetCharset());
    EXPECT_EQ(c.coding, cmap.GetCoding());
    EXPECT_EQ(c.scheme, cmap.GetCodingScheme());
    EXPECT_EQ(c.loaded, cmap.IsLoaded() ? 1 : 0);
  }
}

TEST(CMap, PredefinedCodesAndCids) {
  pdf_cmap rksj;
  rksj.LoadPredefined("90ms-RKSJ-H");
  std::string bytes = "A\x81\x40\xE0\x40Z";
  EXPECT_EQ((std::vector<uint32_t>{0x41, 0x8140, 0xE040, 0x5A}), Codes(rksj, bytes));
  EXPECT_EQ(4, rksj.CountChar(bytes.data(), (int)bytes.size()));

  pdf_cmap identity;
  identity.LoadPredefined("Identity-H");
  EXPECT_EQ(0x1234, identity.CIDFromCharCode(0x1234));

  // Values from Adobe's UniGB-UCS2 CMaps; V uses H where it has no entry.
  pdf_cmap gbh, gbv;
  gbh.LoadPredefined("UniGB-UCS2-H");
  gbv.LoadPredefined("UniGB-UCS2-V");
  EXPECT_EQ(4162, gbh.CIDFromCharCode(0x4E00));
  EXPECT_EQ(4162, gbv.CIDFromCharCode(0x4E00));
  EXPECT_EQ(575, gbv.CIDFromCharCode(0x3001));
  EXPECT_NE(575, gbh.CIDFromCharCode(0x3001));
  EXPECT_EQ(0, gbh.CIDFromCharCode(0xE000));
}

TEST(CMap, EmbeddedMappings) {
  struct {
    const char* text;
    uint32_t code;
    uint16_t cid;
  } cases[] = {
      {"1 begincidrange <0000> <00FF> 100 endcidrange", 0x41, 165},
      {"1 begincidchar <8140> 633 endcidchar", 0x8140, 633},
      {"1 begincidchar <8140> 633 endcidchar", 0x8141, 0},
      {"1 begincidrange <00FF> <0000> 100 endcidrange", 0x10, 0},
      {"2 begincodespacerange <00> <80> <81000000> <81FFFFFF> endcodespacerange "
       "1 begincidrange <81000000> <810000FF> 7 endcidrange",
       0x81000010, 23},
      {"2 begincodespacerange <00> <80> <81000000> <81FFFFFF> endcodespacerange "
       "1 begincidrange <81000000> <810000FF> 7 endcidrange",
       0x81000100, 0},
      // Over-wide long ranges map nothing.
      {"2 begincodespacerange <00> <80> <81000000> <81FFFFFF> endcodespacerange "
       "1 begincidrange <81000000> <81FFFFFF> 7 endcidrange",
       0x81000010, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    pdf_cmap cmap;
    LoadText(cmap, c.text);
    EXPECT_EQ(c.cid, cmap.CIDFromCharCode(c.code));
  }
}

TEST(CMap, CodeSpaceRanges) {
  struct {
    const char* ranges;
    int scheme;
    std::string bytes;
    std::vector<uint32_t> codes;
  } cases[] = {
      {"<00> <FF>", 0, "AB", {0x41, 0x42}},
      {"<0000> <FFFF>", 1, "ABC", {0x4142, 0x43}},
      {"<00> <80> <8140> <9FFC>", 3, std::string("A\x81\x40", 3), {0x41, 0x8140}},
      // A code cut short by the end of the string reads as nothing and
      // never past the end.
      {"<00> <80> <8140> <9FFC>", 3, std::string("A\x81", 2), {0x41, 0}},
      {"<00> <80> <8140> <9FFC>", 3, std::string("\xF0", 1), {0}},
      // Ranges longer than four bytes are ignored.
      {"<0000000000> <FFFFFFFFFF>", 1, "AB", {0x4142}},
      {"<00> <80> <0000000000> <FFFFFFFFFF>", 0, "AB", {0x41, 0x42}},
      {"<00> <7F> <80000000> <FFFFFFFF>",
       3,
       std::string("\x81\x02\x03\x04\x05", 5),
       {0x81020304, 0x05}},
      // Mismatched bound lengths are damage.
      {"<00> <FFFF>", 1, "AB", {0x4142}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ranges);
    pdf_cmap cmap;
    LoadText(cmap, std::string("begincodespacerange ") + c.ranges + " endcodespacerange");
    EXPECT_EQ(c.scheme, cmap.GetCodingScheme());
    EXPECT_EQ(c.codes, Codes(cmap, c.bytes));
  }
}

TEST(CMap, CountSizeAndAppend) {
  pdf_cmap two;
  LoadText(two, "begincodespacerange <0000> <FFFF> endcodespacerange");
  EXPECT_EQ(3, two.CountChar("abcde", 5));
  char out[4];
  EXPECT_EQ(2, two.AppendChar(out, 0x41));
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(0x41, out[1]);

  pdf_cmap mixed;
  LoadText(mixed, "begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange");
  EXPECT_EQ(1, mixed.AppendChar(out, 0x41));
  EXPECT_EQ(2, mixed.AppendChar(out, 0x8140));
  EXPECT_EQ(1, mixed.GetCharSize(0x41));
  EXPECT_EQ(2, mixed.GetCharSize(0x8140));
  EXPECT_EQ(2, mixed.CountChar("A\x81\x40", 3));

  pdf_cmap padded;
  LoadText(padded, "begincodespacerange <80> <FF> <0000> <007F> endcodespacerange");
  EXPECT_EQ(2, padded.AppendChar(out, 0x41));
}

TEST(CMap, WritingModeAndCollection) {
  pdf_cmap cmap;
  LoadText(cmap,
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> def "
           "/WMode 1 def /Foo usecmap");
  EXPECT_TRUE(cmap.IsVertWriting());
  EXPECT_EQ(3, cmap.GetCharset());
}

// The committed tables are what the generator makes from poppler-data.
TEST(CMap, GeneratedTablesAreCurrent) {
  ASSERT_TRUE(vxtest::RequireTool("python3"));
  ASSERT_TRUE(vxtest::RequireFile("/usr/share/poppler/cMap/Adobe-GB1/UniGB-UCS2-H"));
  std::string generated, committed;
  std::string src = vxtest::DataDir() + "/../..";
  ASSERT_EQ(0, vxtest::RunCommand(
                   "python3 " + vxtest::ShellQuote(src + "/tools/gen_cmap_tables.py"), &generated));
  ASSERT_TRUE(vxtest::ReadFile(src + "/src/pdf/font/pdf_cmaptables.inc", &committed));
  EXPECT_TRUE(generated == committed) << "regenerate src/pdf/font/pdf_cmaptables.inc";
}

}  // namespace

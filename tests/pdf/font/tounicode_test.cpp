/*
 * Feeds small CMap texts to pdf_tounicode_map and checks which Unicode text a character code
 * yields. Each test loads its text through LoadText before asking for results with Lookup,
 * ReverseLookup or GetCharSet. A new map is built for each text, so no mapping or collection
 * carries over from one case to the next.
 */
#include "pdf/pdf_tounicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LookupCase {
  const char* name;
  const char* cmap;
  uint32_t code;
  std::wstring expected;
};

// Passes the byte count without the terminating zero, so an empty text is a load of zero bytes.
void LoadText(pdf_tounicode_map& map, const std::string& text) {
  map.LoadData((const uint8_t*)text.data(), (uint32_t)text.size());
}

// An empty expected text means the code has no mapping. In a range, the distance from the first
// code is added to the last character of the destination: 0x1FF in <0100> <01FF> <0041> gives 0x41
// + 0xFF = 0x140, and 0x21 turns "ff" into "fg". A range whose ends differ above the low byte,
// such as 01F0 to 0210, yields nothing even for its first code.
const LookupCase kLookupCases[] = {
    {"bfchar ligature", "1 beginbfchar <0041> <00660066> endbfchar", 0x41, L"ff"},
    {"bfchar single", "1 beginbfchar <0042> <0042> endbfchar", 0x42, L"B"},
    {"incomplete group dropped",
     "1 beginbfchar <01> <00410"
     "4> endbfchar",
     1, L"A"},
    {"surrogate pair joined", "1 beginbfchar <01> <D835DC00> endbfchar", 1, L"\U0001D400"},
    {"pair then char", "1 beginbfchar <02> <D83DDE000041> endbfchar", 2, L"\U0001F600A"},
    {"lone surrogate dropped", "1 beginbfchar <03> <D835> endbfchar", 3, L""},
    {"value ending in FFFF stays whole", "1 beginbfchar <04> <FFFF> endbfchar", 4, L"\xFFFF"},
    {"later entry replaces", "2 beginbfchar <05> <0041> <05> <0042> endbfchar", 5, L"B"},
    {"range identity start", "1 beginbfrange <0020> <007E> <0020> endbfrange", 0x20, L" "},
    {"range identity end", "1 beginbfrange <0020> <007E> <0020> endbfrange", 0x7E, L"~"},
    {"range offset", "1 beginbfrange <0100> <01FF> <0041> endbfrange", 0x1FF, L"\x0140"},
    {"range leaving its block", "1 beginbfrange <01F0> <0210> <0041> endbfrange", 0x1F0, L""},
    {"range of surrogate pairs", "1 beginbfrange <10> <12> <D835DC00> endbfrange", 0x12,
     L"\U0001D402"},
    {"range of ligatures counts the last", "1 beginbfrange <20> <21> <00660066> endbfrange", 0x21,
     L"fg"},
    {"range array", "1 beginbfrange <30> <32> [<0041> <00420043> <D835DC00>] endbfrange", 0x31,
     L"BC"},
    {"range array pair", "1 beginbfrange <30> <32> [<0041> <00420043> <D835DC00>] endbfrange", 0x32,
     L"\U0001D400"},
    {"array bracket consumed", "2 beginbfrange <30> <30> [<0041>] <40> <40> <0058> endbfrange",
     0x40, L"X"},
    {"decimal destination", "1 beginbfchar <07> 65 endbfchar", 7, L"A"},
    {"section without end", "1 beginbfchar <08> <0043>", 8, L"C"},
    {"unmapped", "1 beginbfchar <08> <0043> endbfchar", 9, L""},
    {"four-byte code", "1 beginbfchar <12345678> <0044> endbfchar", 0x12345678, L"D"},
    // A named collection gives unmapped codes the value of the code as a CID.
    {"collection fills unmapped", "/Adobe-Japan1-UCS2 1 beginbfchar <22> <0042> endbfchar", 0x24,
     L"C"},
    {"collection: mapped code wins", "/Adobe-Japan1-UCS2 1 beginbfchar <22> <0042> endbfchar", 0x22,
     L"B"},
    {"collection: kana", "/Adobe-Japan1-UCS2", 843, L"\x3042"},
    {"collection: CID without value", "/Adobe-Japan1-UCS2", 0, L""},
    {"collection: beyond the table", "/Adobe-Japan1-UCS2", 900000, L""},
};

TEST(ToUnicodeMap, LookupTable) {
  for (const LookupCase& c : kLookupCases) {
    SCOPED_TRACE(c.name);
    pdf_tounicode_map map;
    LoadText(map, c.cmap);
    vx_wstring text = map.Lookup(c.code);
    // Building the string from the stored length makes an extra character after an embedded zero
    // show up as a mismatch.
    EXPECT_EQ(c.expected, std::wstring(text.c_str(), text.GetLength()));
  }
}

// Code 9 comes first in the text, yet the lower code 5 is expected for 'a'. The letter 'b' occurs
// only inside the two-character value of code 7, which does not count, so the answer is 0.
TEST(ToUnicodeMap, ReverseLookupFindsLowestSingleCharacterCode) {
  pdf_tounicode_map map;
  LoadText(map, "3 beginbfchar <09> <0061> <05> <0061> <07> <00610062> endbfchar");
  EXPECT_EQ(5u, map.ReverseLookup(L'a'));
  EXPECT_EQ(0u, map.ReverseLookup(L'b'));
}

// When two collections are named the later one wins, here Korea1 over GB1. An ordering of (UCS)
// selects none.
TEST(ToUnicodeMap, RemembersNamedCollection) {
  struct {
    const char* text;
    int charset;
  } cases[] = {
      {"/Registry (Adobe) /Ordering (UCS) /CIDSystemInfo", PDF_CIDSET_UNKNOWN},
      {"/CMapName /Adobe-Japan1-UCS2 def", PDF_CIDSET_JAPAN1},
      {"/Adobe-GB1-UCS2 /Adobe-Korea1-UCS2", PDF_CIDSET_KOREA1},
      {"/Adobe-CNS1-UCS2", PDF_CIDSET_CNS1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    pdf_tounicode_map map;
    LoadText(map, c.text);
    EXPECT_EQ(c.charset, map.GetCharSet());
  }
}

// The first four texts hold no complete entry, so 0x41 stays unmapped; the others map it before
// the damage and must still give "A". With <FFFFFFFF> as the upper end, a 32-bit counter tested
// with <= would never finish. <DBFFDFFF> is U+10FFFF, the last code point, so adding 0x41 to it
// leaves Unicode.
TEST(ToUnicodeMap, DamagedAndHostileDataKeepsWhatWasRead) {
  struct {
    const char* text;
    std::wstring at41;
  } cases[] = {
      {"", L""},
      {"beginbfchar", L""},
      {"beginbfrange <00> <FF>", L""},
      {"beginbfrange <00> <FF> [", L""},
      {"1 beginbfchar <0041> <0041> endbfchar beginbfrange <zz", L"A"},
      {"1 beginbfchar <0041> <0041> endbfchar beginbfrange <FFFFFFFF> <FFFFFFFF> <0041>", L"A"},
      {"1 beginbfchar <0041> <0041> endbfchar beginbfrange <00> <FF> <DBFFDFFF>", L"A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    pdf_tounicode_map map;
    LoadText(map, c.text);
    vx_wstring a = map.Lookup(0x41);
    EXPECT_EQ(c.at41, std::wstring(a.c_str(), a.GetLength()));
  }
}

// Many ranges in falling order load quickly and keep every code.
TEST(ToUnicodeMap, ManyRangesInFallingOrder) {
  std::string text = "beginbfrange\n";
  // The 256 blocks cover 0x0000 to 0xFFFF without gaps, each starting again at 4E00; the first
  // line written is <FF00> <FFFF> <4E00>.
  for (int block = 255; block >= 0; --block) {
    char line[64];
    snprintf(line, sizeof(line), "<%02X00> <%02XFF> <4E00>\n", block, block);
    text += line;
  }
  text += "endbfrange";
  pdf_tounicode_map map;
  LoadText(map, text);
  vx_wstring first = map.Lookup(0x0000), last = map.Lookup(0xFFFF);
  // The lengths are asserted first because the checks below index character 0.
  ASSERT_EQ(1, first.GetLength());
  ASSERT_EQ(1, last.GetLength());
  EXPECT_EQ(0x4E00, (int)first[0]);
  EXPECT_EQ(0x4E00 + 0xFF, (int)last[0]);
}

}  // namespace

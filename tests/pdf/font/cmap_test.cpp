/*
 * Checks how bytes are cut into character codes and how codes become CIDs, for CMaps chosen by
 * name, CMaps parsed from text and the compiled-in tables. A CMap is first filled by
 * LoadPredefined or LoadEmbedded, which settles its coding scheme, collection and writing
 * direction; reading, counting and mapping codes then depend on that state. The table-driven tests
 * build a new pdf_cmap for each case, so nothing carries over from one row to the next. The later
 * tests go below and above that class: to the compiled tables and their agreement with CMap files
 * on disk, and to the manager that hands out shared maps.
 */
#include "pdf/pdf_cmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// The length is passed along with the bytes, so the parser gets the exact extent of the text and
// the string must only live until the call returns.
void LoadText(pdf_cmap& cmap, const std::string& text) {
  cmap.LoadEmbedded((const uint8_t*)text.data(), (uint32_t)text.size());
}

// Cuts bytes into codes the way text drawing would, by calling GetNextChar until the string is
// used up. GetNextChar moves pos by reference, and the loop relies on that to end: each call has
// to consume at least one byte, even for a damaged code, and may not step past the end. Both rules
// are checked on every round, so the tests that use this helper cover them too.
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

// A known name fixes direction, collection, coding and scheme together. An unknown name returns 0
// and leaves the map unloaded, but the scheme is still 1, the two-byte one, so codes can be read
// from it all the same.
TEST(CMap, PredefinedNames) {
  struct {
    const char* name;
    int found;
    int vertical, charset, coding, scheme, loaded;
  } cases[] = {
      {"Identity-H", 1, 0, 0, PDF_CIDCODING_CID, 1, 1},
      {"Identity-V", 1, 1, 0, PDF_CIDCODING_CID, 1, 1},
      {"90ms-RKSJ-V", 1, 1, 3, PDF_CIDCODING_JIS, 2, 1},
      {"UniJIS-UCS2-HW-H", 1, 0, 3, PDF_CIDCODING_UCS2, 1, 1},
      {"UniGB-UCS2-H", 1, 0, 1, PDF_CIDCODING_UCS2, 1, 1},
      {"UniGB-UCS2-V", 1, 1, 1, PDF_CIDCODING_UCS2, 1, 1},
      {"H", 1, 0, 3, PDF_CIDCODING_JIS, 1, 1},
      {"V", 1, 1, 3, PDF_CIDCODING_JIS, 1, 1},
      {"Nonsense-H", 0, 0, 0, PDF_CIDCODING_UNKNOWN, 1, 0},
      {"", 0, 0, 0, PDF_CIDCODING_UNKNOWN, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_cmap cmap;
    EXPECT_EQ(c.found, cmap.LoadPredefined(c.name));
    // The flags are turned into 0 or 1 to match the int columns of the table.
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
  // Six bytes make four codes: 0x81 and 0xE0 are lead bytes and take the 0x40 after them, while A
  // and Z stand alone.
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
  // 0x4E00 has no vertical form, so the V map gets 4162 from H. 0x3001 has one, so V answers 575
  // and H something else. 0xE000 is mapped by neither step and gives CID 0.
  EXPECT_EQ(4162, gbv.CIDFromCharCode(0x4E00));
  EXPECT_EQ(575, gbv.CIDFromCharCode(0x3001));
  EXPECT_NE(575, gbh.CIDFromCharCode(0x3001));
  EXPECT_EQ(0, gbh.CIDFromCharCode(0xE000));
}

// A range maps a code to its first CID plus the distance from the range's start: 0x41 in <0000>
// <00FF> 100 gives 100 + 65 = 165, and 0x81000010 gives 7 + 16 = 23. The end is inclusive, so
// 0x81000100, one past 0x810000FF, gives 0. A range whose bounds are reversed maps nothing.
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

// The coding scheme follows from the lengths of the ranges: 0 when only one-byte ranges count, 1
// when only two-byte ones do, 3 when lengths are mixed. If no range is usable the scheme stays 1,
// which is why "AB" then reads as the single code 0x4142.
TEST(CMap, CodeSpaceRanges) {
  struct {
    const char* ranges;
    int scheme;
    // A std::string carries its own length, so a row can end in the middle of a code.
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
    // In the four-byte row 0x81 falls in the long range and takes three more bytes, giving
    // 0x81020304, and the last 0x05 is a one-byte code. In the two-byte row "ABC" the odd last
    // byte is returned alone as 0x43. A byte outside the ranges, such as 0xF0, gives code 0 and is
    // still consumed.
    EXPECT_EQ(c.codes, Codes(cmap, c.bytes));
  }
}

TEST(CMap, CountSizeAndAppend) {
  pdf_cmap two;
  LoadText(two, "begincodespacerange <0000> <FFFF> endcodespacerange");
  // Five bytes hold two full codes and one leftover byte, which counts as a code as well.
  EXPECT_EQ(3, two.CountChar("abcde", 5));
  // AppendChar is given no buffer size, so the caller must leave room for the longest code, four
  // bytes.
  char out[4];
  // The high byte is written first, and a fixed two-byte scheme keeps the leading zero: 0x41
  // becomes 00 41.
  EXPECT_EQ(2, two.AppendChar(out, 0x41));
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(0x41, out[1]);

  pdf_cmap mixed;
  LoadText(mixed, "begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange");
  // With mixed lengths the code's value decides its size: 0x41 lies in <00> <80> and takes one
  // byte, 0x8140 takes two.
  EXPECT_EQ(1, mixed.AppendChar(out, 0x41));
  EXPECT_EQ(2, mixed.AppendChar(out, 0x8140));
  EXPECT_EQ(1, mixed.GetCharSize(0x41));
  EXPECT_EQ(2, mixed.GetCharSize(0x8140));
  EXPECT_EQ(2, mixed.CountChar("A\x81\x40", 3));

  pdf_cmap padded;
  LoadText(padded, "begincodespacerange <80> <FF> <0000> <007F> endcodespacerange");
  // 0x41 is outside the one-byte range <80> <FF> but inside <0000> <007F>, so it must be written
  // as two bytes although its value would fit in one.
  EXPECT_EQ(2, padded.AppendChar(out, 0x41));
}

// Direction and collection are read from the stream's own entries: /WMode 1 makes it vertical and
// the ordering Japan1 gives charset 3. The usecmap that follows names an unknown CMap and must not
// disturb either.
TEST(CMap, WritingModeAndCollection) {
  pdf_cmap cmap;
  LoadText(cmap,
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> def "
           "/WMode 1 def /Foo usecmap");
  EXPECT_TRUE(cmap.IsVertWriting());
  EXPECT_EQ(3, cmap.GetCharset());
}

// Compiled-in tables: the chain of used CMaps, codes above 0xFFFF, the
// collection a name is looked up in, and the way back from CID to code.
TEST(CMap, CompiledTables) {
  struct {
    const char* name;
    int charset;
    uint32_t code;
    uint16_t cid;
  } cases[] = {
      // Vertical forms first, every other code through the horizontal CMap.
      {"GBK-EUC-V", 1, 0xA1A2, 575},
      {"GBK-EUC-V", 1, 0xB0A1, 940},
      {"GBK-EUC-H", 1, 0xA1A2, 97},
      // Four-byte codes of GB 18030.
      {"GBK2K-H", 1, 0x81308436, 22354},
      {"GBK2K-H", 1, 0x8138FD39, 22429},
      {"GB-EUC-H", 1, 0x81308436, 0},
      {"UniGB-UCS2-H", 1, 0x4E00, 4162},
      {"90ms-RKSJ-H", 3, 0x8140, 633},
      {"UniJIS-UCS2-H", 3, 0x3042, 843},
      {"UniKS-UCS2-H", 4, 0xAC00, 1086},
      {"UniCNS-UCS2-H", 2, 0x4E00, 595},
      {"UniCNS-UTF16-H", 2, 0xD840DC21, 15861},
      {"UniCNS-UTF16-H", 2, 0xD840DC22, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The collection is part of the lookup, and the case cannot go on without a table, hence the
    // fatal check.
    const PDF_CompiledCMap* map = PDF_FindEmbeddedCMap(c.name, c.charset);
    ASSERT_NE(nullptr, map);
    // Codes longer than two bytes are packed into one number with the first byte highest.
    // 0xD840DC21 is the UTF-16 surrogate pair for U+20021.
    EXPECT_EQ(c.cid, PDF_CIDFromCharCode(map, c.code)) << std::hex << c.code;
    // The way back is checked by mapping the found code forward again, not by comparing codes,
    // because several codes may share one CID.
    if (c.cid && c.code <= 0xFFFF) {
      EXPECT_EQ(c.cid, PDF_CIDFromCharCode(map, PDF_CharCodeFromCID(map, c.cid)));
    }
  }
  // A real name under the wrong collection finds nothing, just like an unknown name. For a CID
  // that no code selects, the reverse lookup gives 0.
  EXPECT_EQ(nullptr, PDF_FindEmbeddedCMap("UniGB-UCS2-H", 3));
  EXPECT_EQ(nullptr, PDF_FindEmbeddedCMap("UniGB-UCS2-H", 5));
  EXPECT_EQ(nullptr, PDF_FindEmbeddedCMap("Nonsense-H", 1));
  EXPECT_EQ(0u, PDF_CharCodeFromCID(PDF_FindEmbeddedCMap("UniGB-UCS2-H", 1), 65000));
}

// The compiled-in tables hold what the published CMap files map: every
// code the files of a few CMaps name, read by the stream parser, selects
// the same CID (the files' used CMaps are not followed by the parser, so
// only their own entries are compared).
TEST(CMap, CompiledTablesAgreeWithCMapFiles) {
  struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"Adobe-GB1", "GBK-EUC-H"},        {"Adobe-GB1", "UniGB-UTF16-V"},
      {"Adobe-CNS1", "ETen-B5-H"},       {"Adobe-Japan1", "90ms-RKSJ-H"},
      {"Adobe-Japan1", "UniJIS-UCS2-H"}, {"Adobe-Korea1", "KSCms-UHC-H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = std::string("/usr/share/poppler/cMap/") + c.folder + "/" + c.name;
    ASSERT_TRUE(vxtest::RequireFile(path));
    std::string data;
    ASSERT_TRUE(vxtest::ReadFile(path, &data));
    pdf_cmap file;
    file.LoadEmbedded((const uint8_t*)data.data(), (uint32_t)data.size());
    pdf_cmap compiled;
    ASSERT_EQ(1, compiled.LoadPredefined(c.name));
    ASSERT_TRUE(compiled.IsLoaded());
    int compared = 0;
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
      uint16_t cid = file.CIDFromCharCode(code);
      // Zero means the file itself has no entry here. The compiled map may still have one through
      // the CMap it builds on, so comparing these codes would fail wrongly.
      if (!cid) continue;
      // A fatal check stops at the first difference instead of reporting up to 65536 of them.
      ASSERT_EQ(cid, compiled.CIDFromCharCode(code)) << std::hex << code;
      ++compared;
    }
    // Without this, a file that parsed to nothing would pass, since every code would be skipped.
    EXPECT_GT(compared, 0);
  }
}

// The manager keeps what it hands out: asking again with the same name or charset gives the same
// pointer, and the test frees none of them. The name is used as given, so "/GBK-EUC-H" gets an
// object of its own that maps like the one without the slash.
TEST(CMap, ManagerSharesCMapsAndCollections) {
  pdf_cmap_manager manager;
  pdf_cmap* a = manager.GetPredefinedCMap("GBK-EUC-H");
  EXPECT_EQ(a, manager.GetPredefinedCMap("GBK-EUC-H"));
  pdf_cmap* slash = manager.GetPredefinedCMap("/GBK-EUC-H");
  EXPECT_NE(a, slash);
  EXPECT_TRUE(slash->IsLoaded());
  EXPECT_EQ(slash->CIDFromCharCode(0xB0A1), a->CIDFromCharCode(0xB0A1));
  // An unknown name still gives a usable two-byte CMap.
  pdf_cmap* unknown = manager.GetPredefinedCMap("Nonsense-H");
  ASSERT_NE(nullptr, unknown);
  EXPECT_EQ(PDF_CMAP_TWOBYTES, unknown->GetCodingScheme());
  EXPECT_EQ(0x1234, unknown->CIDFromCharCode(0x1234));

  // Charsets 1 to 4 look the CID up in a table, and a CID outside it, such as 60000, gives 0.
  // Charset 5 returns the CID itself as the character. Charset 0 has a map object, but one that is
  // not loaded and knows no text.
  struct {
    int charset;
    bool loaded;
    uint16_t cid;
    wchar_t unicode;
  } cases[] = {
      {1, true, 4162, 0x4E00}, {2, true, 595, 0x4E00},    {3, true, 34, L'A'}, {3, true, 60000, 0},
      {4, true, 1086, 0xAC00}, {5, true, 0x4E00, 0x4E00}, {0, false, 34, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    pdf_cid2unicode_map* map = manager.GetCID2UnicodeMap(c.charset);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(map, manager.GetCID2UnicodeMap(c.charset));
    EXPECT_EQ(c.loaded, map->IsLoaded() ? true : false);
    EXPECT_EQ(c.unicode, map->UnicodeFromCID(c.cid));
  }
  // Charsets outside 0 to 5 give null instead of an empty map.
  EXPECT_EQ(nullptr, manager.GetCID2UnicodeMap(6));
  EXPECT_EQ(nullptr, manager.GetCID2UnicodeMap(-1));
  // Characters beyond the basic plane keep their whole value.
  const uint32_t* table = nullptr;
  uint32_t count = 0;
  PDF_LoadCID2UnicodeMap(1, table, count);
  ASSERT_NE(nullptr, table);
  bool beyond = false;
  // The entries are 32 bits wide; with 16 bits no value above 0xFFFF could be held. One such entry
  // is enough, so the loop stops there.
  for (uint32_t i = 0; i < count && !beyond; ++i) beyond = table[i] > 0xFFFF;
  EXPECT_TRUE(beyond);
}

}  // namespace

// Huffman tables: the standard tables' values, table segments and the
// limits of coded tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../src/codec/jbig2/vx_jbig2_huffman.h"

namespace {

// Packs a string of '0' and '1' (spaces ignored) into bytes.
std::vector<VX_BYTE> Bits(const std::string& s) {
  // Bits are packed from the top of each byte, the order the bit stream reads them, and the last
  // byte is padded with 0 bits. For example "0 0011" becomes 00011000, or 0x18. An empty string
  // gives no bytes at all.
  std::vector<VX_BYTE> out;
  int n = 0;
  for (char c : s) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    // The mask moves right with n: bit 0 sets 0x80, bit 7 sets 0x01, and bit 8 starts over in a
    // new byte.
    if (c == '1') out.back() |= (VX_BYTE)(0x80 >> (n % 8));
    n++;
  }
  return out;
}

// Writes the low n bits of v, highest first, so Bin(5, 4) is "0101". n must not exceed 32, the
// width of the shifted value.
std::string Bin(unsigned v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; i--) s += ((v >> i) & 1) ? '1' : '0';
  return s;
}

// One code and what decoding it must give. value counts just when result is 0, since out-of-band
// and end of data carry no number.
struct ValueCase {
  int table;
  std::string bits;
  int result;  // 0 value, 1 out-of-band, -1 end of data
  int value;
};

// Codes as the standard lists them: prefix, then the range bits.
const ValueCase kValues[] = {
    {1, "0 0011", 0, 3},
    {1, "10 00000001", 0, 17},
    {1, "110 0000000000000001", 0, 273},
    {1, "111" + Bin(0, 32), 0, 65808},
    {2, "0", 0, 0},
    {2, "110", 0, 2},
    {2, "11110 000111", 0, 18},
    {2, "111111", 1, 0},
    {2, "111110" + Bin(1, 32), 0, 76},
    {3, "11111111" + Bin(5, 32), 0, -262},
    {3, "11111110 00000000", 0, -256},
    {3, "1110 111", 0, 10},
    {3, "111110", 1, 0},
    {3, "1111110" + Bin(0, 32), 0, 75},
    {4, "0", 0, 1},
    {4, "11110 111111", 0, 75},
    {4, "11111" + Bin(0, 32), 0, 76},
    {5, "1111110 11111111", 0, 0},
    {5, "1111111" + Bin(0, 32), 0, -256},
    {5, "111110" + Bin(9, 32), 0, 85},
    {6, "00 0000101", 0, 5},
    {6, "11100 0000000000", 0, -2048},
    {6, "1000 000000001", 0, -1023},
    {6, "111110" + Bin(1, 32), 0, -2050},
    {6, "111111" + Bin(0, 32), 0, 2048},
    {7, "1011 11111", 0, 31},
    {7, "11110" + Bin(0, 32), 0, -1025},
    {7, "010 000000000", 0, 512},
    {8, "01", 1, 0},
    {8, "00 1", 0, 1},
    {8, "1010", 0, -1},
    {8, "111111110" + Bin(2, 32), 0, -18},
    {8, "111111111" + Bin(0, 32), 0, 1670},
    {9, "00", 1, 0},
    {9, "010 1", 0, 0},
    {9, "111111111" + Bin(0, 32), 0, 3339},
    {10, "10", 1, 0},
    {10, "00 11", 0, 1},
    {10, "11111111" + Bin(0, 32), 0, 4166},
    {11, "0", 0, 1},
    {11, "10 1", 0, 3},
    {11, "1111111" + Bin(0, 32), 0, 141},
    {12, "0", 0, 1},
    {12, "11111111" + Bin(3, 32), 0, 76},
    {13, "100", 0, 2},
    {13, "1111111" + Bin(0, 32), 0, 141},
    {14, "0", 0, 0},
    {14, "100", 0, -2},
    {14, "111", 0, 2},
    {15, "0", 0, 0},
    {15, "1111100 0000", 0, -24},
    {15, "1111110" + Bin(0, 32), 0, -25},
    {15, "1111111" + Bin(7, 32), 0, 32},
    // Data that ends inside a prefix.
    {8, "11111111", -1, 0},
    {1, "", -1, 0},
};

TEST(Jbig2Huffman, StandardTablesDecodeTheirValues) {
  for (const ValueCase& c : kValues) {
    SCOPED_TRACE("B." + std::to_string(c.table) + " bits " + c.bits);
    int count, htoob;
    const VX_JBIG2_TABLE_LINE* lines = VX_Jbig2StandardTable(c.table, &count, &htoob);
    // An ASSERT leaves the whole test, so no later case runs; it is used here because the table
    // below is built from these lines.
    ASSERT_TRUE(lines);
    vx_jbig2_huffman_table table(lines, count, htoob);
    ASSERT_TRUE(table.IsOK());
    const std::vector<VX_BYTE> data = Bits(c.bits);
    vx_jbig2_bitstream stream(data.data(), (VX_DWORD)data.size());
    vx_jbig2_huffman_decoder dec(&stream);
    int value = -12345;
    // Upper range lines add their range bits and lower ones subtract them: in table 3, 11111111
    // followed by 5 gives -257 - 5 = -262, while 111111 0 followed by 0 gives 75.
    EXPECT_EQ(c.result, dec.DecodeAValue(&table, &value));
    if (c.result == 0) {
      EXPECT_EQ(c.value, value);
    }
  }
}

TEST(Jbig2Huffman, StandardTableShapes) {
  const int kLines[15] = {5, 8, 9, 7, 8, 14, 15, 21, 22, 21, 14, 14, 14, 7, 13};
  const int kOob[15] = {0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0};
  for (int n = 1; n <= 15; n++) {
    int count, htoob;
    ASSERT_TRUE(VX_Jbig2StandardTable(n, &count, &htoob));
    EXPECT_EQ(kLines[n - 1], count) << n;
    EXPECT_EQ(kOob[n - 1], htoob) << n;
  }
  // Table numbers start at 1, so 0 and 16 are the nearest numbers outside the range and must give
  // no table.
  int count, htoob;
  EXPECT_FALSE(VX_Jbig2StandardTable(0, &count, &htoob));
  EXPECT_FALSE(VX_Jbig2StandardTable(16, &count, &htoob));
}

TEST(Jbig2Huffman, TableSegment) {
  // HTPS 1, HTRS 1, HTLOW 0, HTHIGH 4; lines (1,1) (1,1); lower 1, upper 1.
  const std::vector<VX_BYTE> data = {0x00, 0, 0, 0, 0, 0, 0, 0, 4, 0xFC};
  vx_jbig2_bitstream stream(data.data(), (VX_DWORD)data.size());
  vx_jbig2_huffman_table table(&stream);
  ASSERT_TRUE(table.IsOK());
  // The first four bits of 0xFC are the two (1,1) lines, the next two the lower and upper
  // prefixes, and the last two padding. A range length of 1 covers two values, so the lines start
  // at 0 and 2 and reach HTHIGH 4. The lower line then starts at HTLOW - 1 = -1 and the upper one
  // at 4, both with 32 range bits.
  ASSERT_EQ(4, table.Size());
  const int kLow[4] = {0, 2, -1, 4}, kRange[4] = {1, 1, 32, 32};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(kLow[i], table.GetRangeLow(i));
    EXPECT_EQ(kRange[i], table.GetRangeLength(i));
    EXPECT_EQ(1, table.GetPrefixLength(i));
  }
}

// In the flags byte, bits 1 to 3 hold HTPS - 1 and bits 4 to 6 hold HTRS - 1. So 0x70 means 8-bit
// range lengths, and 0x0E means 8-bit prefix lengths, which makes 0xC8 read as 200.
TEST(Jbig2Huffman, BadTableSegmentsFail) {
  struct Case {
    const char* name;
    std::vector<VX_BYTE> data;
  } cases[] = {
      {"cut after HTHIGH", {0x00, 0, 0, 0, 0, 0, 0, 0, 4}},
      {"cut in HTLOW", {0x00, 0, 0}},
      {"empty", {}},
      // HTRS 8: a range length of 255 would make 2^RANGELEN overflow.
      {"range length 255", {0x70, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}},
      // HTPS 8: a prefix of 200 bits cannot be read.
      {"prefix length 200", {0x0E, 0, 0, 0, 0, 0, 0, 0, 4, 0xC8, 0x00, 0x00, 0x00}},
      // HTLOW at the bottom of the int range: its lower line would wrap.
      {"lowest HTLOW", {0x00, 0x80, 0, 0, 0, 0, 0, 0, 4, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_jbig2_bitstream stream(c.data.data(), (VX_DWORD)c.data.size());
    // The constructor does the parsing and has no return value, so IsOK is where a failure shows.
    vx_jbig2_huffman_table table(&stream);
    EXPECT_FALSE(table.IsOK());
  }
}

// Range bits that take a value beyond an int report an error instead of a
// wrapped value.
TEST(Jbig2Huffman, ValuesBeyondIntFail) {
  int count, htoob;
  const VX_JBIG2_TABLE_LINE* lines = VX_Jbig2StandardTable(1, &count, &htoob);
  vx_jbig2_huffman_table table(lines, count, htoob);
  // The upper line of table 1 starts at 65808; adding 4294967295 gives 4295033103, above the int
  // maximum of 2147483647. The result is the same -1 as for data that ends early.
  const std::vector<VX_BYTE> data = Bits("111" + Bin(0xFFFFFFFF, 32));
  vx_jbig2_bitstream stream(data.data(), (VX_DWORD)data.size());
  vx_jbig2_huffman_decoder dec(&stream);
  int value;
  EXPECT_EQ(-1, dec.DecodeAValue(&table, &value));
}

TEST(Jbig2Huffman, CodeAssignment) {
  // Each entry is a prefix length and its code, the code being filled in by the call. Codes of one
  // length count up in entry order: the two of length 2 get 0 and 1, and length 3 starts at (1 +
  // 1) * 2 = 4. Length 0 means an unused line, which keeps code 0 and takes no place in the count.
  VX_JBIG2_HUFFMAN_CODE codes[5] = {{2, 0}, {2, 0}, {0, 0}, {3, 0}, {3, 0}};
  ASSERT_TRUE(VX_Jbig2AssignCodes(codes, 5));
  const int kCode[5] = {0, 1, 0, 4, 5};
  for (int i = 0; i < 5; i++) EXPECT_EQ(kCode[i], codes[i].code) << i;
  VX_JBIG2_HUFFMAN_CODE too_long[1] = {{40, 0}};
  EXPECT_FALSE(VX_Jbig2AssignCodes(too_long, 1));
}

}  // namespace

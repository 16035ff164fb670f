#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "codec_image_test_util.h"
#include "test_support.h"
#include "vx/vx_fax.h"
#include "vx/vx_memory.h"

namespace {

using Bits = std::vector<uint8_t>;  // rows of (width + 7) / 8 bytes, 1 = white

int RowBytes(int width) { return (width + 7) / 8; }

bool PixelWhite(const Bits& img, int width, int x, int y) {
  return (img[(size_t)y * RowBytes(width) + x / 8] >> (7 - x % 8)) & 1;
}

void SetBlack(Bits* img, int width, int x, int y) {
  (*img)[(size_t)y * RowBytes(width) + x / 8] &= (uint8_t) ~(0x80 >> (x % 8));
}

// Test images in the codec's convention (1 = white), padding bits white.
Bits MakeImage(const std::string& kind, int width, int height) {
  Bits img((size_t)RowBytes(width) * height, 0xFF);
  std::vector<uint8_t> noise = vxtest_img::NoiseBytes((size_t)width * height, width + height);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      bool black = false;
      if (kind == "noise") {
        black = noise[(size_t)y * width + x] < 100;
      } else if (kind == "shapes") {
        // Discs, slanted bars and a frame: small changes from row to row.
        int cx = x % 97 - 48, cy = y % 61 - 30;
        black = cx * cx + cy * cy < 400 || (x + 2 * y) % 53 < 7 || x < 2 || y == height - 1;
      } else if (kind == "longruns") {
        // Runs far beyond the largest make-up code, shifting each row.
        int phase = (x + y * 331) % 7700;
        black = phase >= 2700;
      } else if (kind == "blocks") {
        black = ((x / 9 + y / 5) % 3 == 0) != (noise[(size_t)y * width + x] < 8);
      }
      if (black) SetBlack(&img, width, x, y);
    }
  }
  return img;
}

// PBM rows (1 = black) from codec rows (1 = white), padding bits zero.
std::string ToPbm(const Bits& img, int width, int height) {
  Bits pbm(img.size());
  for (size_t i = 0; i < img.size(); i++) pbm[i] = (uint8_t)~img[i];
  if (width % 8) {
    uint8_t keep = (uint8_t)(0xFF << (8 - width % 8));
    for (int y = 0; y < height; y++) pbm[(size_t)y * RowBytes(width) + RowBytes(width) - 1] &= keep;
  }
  return vxtest_img::MakePnm(width, height, 0, pbm);
}

// Decodes every row with the line decoder; rows cut to (width + 7) / 8 bytes
// with the padding bits forced white.
Bits DecodeAll(const std::string& data, int width, int height, int K, bool eol, bool align,
               bool black1, int* rows_out = nullptr) {
  vx_fax_module module;
  vx_fax_decoder* dec = module.CreateDecoder((const VX_BYTE*)data.data(), (VX_DWORD)data.size(),
                                             width, height, K, eol, align, black1, width, height);
  EXPECT_NE(dec, nullptr);
  Bits out;
  if (!dec) return out;
  int rows = 0;
  for (int y = 0; y < height; y++) {
    VX_BYTE* line = dec->ReadNextLine();
    if (!line) break;
    rows++;
    out.insert(out.end(), line, line + RowBytes(width));
    if (width % 8) out.back() |= (uint8_t)(0xFF >> (width % 8));
  }
  if (rows_out) *rows_out = rows;
  delete dec;
  return out;
}

std::string Tool(const std::string& cmd) {
  std::string out;
  int rc = vxtest::RunCommand(cmd, &out);
  EXPECT_EQ(rc, 0) << cmd;
  return out;
}

struct OracleCase {
  const char* image;
  int width, height;
  const char* tiffcp_codec;  // -c value
  int K;
  // The decode parameters EndOfLine and EncodedByteAlign given with the
  // data; end-of-line codes are accepted whatever EndOfLine says.
  bool eol = false;
  bool align = false;
};

class FaxOracleTest : public ::testing::TestWithParam<OracleCase> {};

// Data coded by tiffcp decode to the pixels of tiffcp's uncompressed copy.
TEST_P(FaxOracleTest, DecodesLikeTiffcp) {
  VX_REQUIRE_TOOL("tiffcp");
  VX_REQUIRE_TOOL("pnmtotiff");
  const OracleCase& c = GetParam();
  std::string dir = vxtest::ScratchDir();
  Bits img = MakeImage(c.image, c.width, c.height);
  ASSERT_TRUE(vxtest::WriteFile(dir + "/in.pbm", ToPbm(img, c.width, c.height)));
  Tool("pnmtotiff -miniswhite " + vxtest::ShellQuote(dir + "/in.pbm") + " > " +
       vxtest::ShellQuote(dir + "/in.tif") + " 2>/dev/null");
  Tool("tiffcp -c " + std::string(c.tiffcp_codec) + " -r 1000000 " +
       vxtest::ShellQuote(dir + "/in.tif") + " " + vxtest::ShellQuote(dir + "/fax.tif"));
  Tool("tiffcp -c none " + vxtest::ShellQuote(dir + "/fax.tif") + " " +
       vxtest::ShellQuote(dir + "/plain.tif"));
  std::string fax_file, plain_file;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/fax.tif", &fax_file));
  ASSERT_TRUE(vxtest::ReadFile(dir + "/plain.tif", &plain_file));
  vxtest_img::TiffStrips fax, plain;
  ASSERT_TRUE(vxtest_img::ReadTiff(fax_file, &fax));
  ASSERT_TRUE(vxtest_img::ReadTiff(plain_file, &plain));
  ASSERT_EQ(plain.compression, 1);
  ASSERT_EQ(plain.photometric, 0);  // min-is-white: 1 bits are black
  Bits expected(plain.data.begin(), plain.data.end());
  for (auto& b : expected) b = (uint8_t)~b;
  for (int y = 0; c.width % 8 && y < c.height; y++)
    expected[(size_t)y * RowBytes(c.width) + RowBytes(c.width) - 1] |=
        (uint8_t)(0xFF >> (c.width % 8));
  ASSERT_EQ(expected, img);  // the oracle round trip itself kept the image

  // tifftopnm, a second reader, agrees (its PBM has 1 for black).
  VX_REQUIRE_TOOL("tifftopnm");
  std::string pbm = Tool("tifftopnm " + vxtest::ShellQuote(dir + "/fax.tif") + " 2>/dev/null");
  std::string head = "P4\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n";
  ASSERT_EQ(pbm.compare(0, head.size(), head), 0);
  Bits from_pnm(pbm.begin() + head.size(), pbm.end());
  for (auto& b : from_pnm) b = (uint8_t)~b;
  for (int y = 0; c.width % 8 && y < c.height; y++)
    from_pnm[(size_t)y * RowBytes(c.width) + RowBytes(c.width) - 1] |=
        (uint8_t)(0xFF >> (c.width % 8));
  ASSERT_EQ(from_pnm, expected);

  Bits got = DecodeAll(fax.data, c.width, c.height, c.K, c.eol, c.align, false);
  ASSERT_EQ(got.size(), expected.size());
  for (int y = 0; y < c.height; y++) {
    for (int x = 0; x < c.width; x++) {
      if (PixelWhite(got, c.width, x, y) != PixelWhite(expected, c.width, x, y)) {
        FAIL() << "first difference at x=" << x << " y=" << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Images, FaxOracleTest,
    ::testing::Values(
        OracleCase{"noise", 37, 23, "g3", 0}, OracleCase{"noise", 37, 23, "g3:2d", 1},
        OracleCase{"noise", 37, 23, "g4", -1}, OracleCase{"shapes", 1728, 40, "g3", 0},
        OracleCase{"shapes", 1728, 40, "g3:2d", 1}, OracleCase{"shapes", 1728, 40, "g3:2d:fill", 1},
        OracleCase{"shapes", 1728, 40, "g4", -1}, OracleCase{"longruns", 9000, 6, "g3", 0},
        OracleCase{"longruns", 9000, 6, "g4", -1}, OracleCase{"blocks", 203, 50, "g3:fill", 0},
        OracleCase{"blocks", 203, 50, "g4", -1},
        // Byte-aligned rows, EndOfLine false
        // and true.
        OracleCase{"blocks", 203, 50, "g3:fill", 0, false, true},
        OracleCase{"blocks", 203, 50, "g3:fill", 0, true, true},
        OracleCase{"shapes", 1728, 40, "g3:fill", 0, false, true},
        OracleCase{"shapes", 1728, 40, "g3:2d:fill", 1, false, true},
        OracleCase{"shapes", 1728, 40, "g3:2d:fill", 1, true, true},
        OracleCase{"noise", 37, 23, "g3:2d:fill", 1, false, true},
        OracleCase{"noise", 37, 23, "g3:fill", 0, false, true}));

// Encoder output decodes back to its input, with our decoder and with
// tiffcp as an independent reader.
TEST(FaxEncoder, RoundTripsThroughBothDecoders) {
  struct Case {
    const char* image;
    int width, height;
  } cases[] = {{"noise", 61, 17}, {"shapes", 1728, 40}, {"longruns", 9000, 5}, {"blocks", 8, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    Bits img = MakeImage(c.image, c.width, c.height);
    VX_LPBYTE buf = nullptr;
    VX_DWORD size = 0;
    vx_fax_module module;
    ASSERT_TRUE(module.Encode(img.data(), c.width, c.height, RowBytes(c.width), buf, size));
    std::string coded((const char*)buf, size);
    VX_FreeMemory(buf);
    EXPECT_EQ(DecodeAll(coded, c.width, c.height, -1, false, false, false), img);

    if (!vxtest::RequireTool("tiffcp")) continue;
    std::string dir = vxtest::ScratchDir();
    ASSERT_TRUE(vxtest::WriteFile(dir + "/g4.tif",
                                  vxtest_img::MakeBilevelTiff(c.width, c.height, 4, 0, coded)));
    Tool("tiffcp -c none " + vxtest::ShellQuote(dir + "/g4.tif") + " " +
         vxtest::ShellQuote(dir + "/plain.tif"));
    std::string plain_file;
    ASSERT_TRUE(vxtest::ReadFile(dir + "/plain.tif", &plain_file));
    vxtest_img::TiffStrips plain;
    ASSERT_TRUE(vxtest_img::ReadTiff(plain_file, &plain));
    Bits oracle(plain.data.begin(), plain.data.end());
    for (auto& b : oracle) b = (uint8_t)~b;
    for (int y = 0; c.width % 8 && y < c.height; y++)
      oracle[(size_t)y * RowBytes(c.width) + RowBytes(c.width) - 1] |=
          (uint8_t)(0xFF >> (c.width % 8));
    EXPECT_EQ(oracle, img);
  }
}

TEST(FaxEncoder, AllWhiteRowsAreOneBitEach) {
  Bits img((size_t)RowBytes(1728) * 3, 0xFF);
  vx_fax_module module;
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  ASSERT_TRUE(module.Encode(img.data(), 1728, 3, RowBytes(1728), buf, size));
  ASSERT_EQ(size, 1u);
  EXPECT_EQ(buf[0], 0xE0);
  VX_FreeMemory(buf);
  EXPECT_EQ(DecodeAll(std::string("\xE0", 1), 1728, 3, -1, false, false, false), img);
}

TEST(FaxEncoder, LongRunUsesLargestMakeupFirst) {
  // One row: 5000 white pixels then 8 black... as a horizontal-mode row the
  // white run is coded 2560 + 2432 + 8 (see the bit string below).
  const int width = 5008;
  Bits img((size_t)RowBytes(width), 0xFF);
  for (int x = 5000; x < width; x++) SetBlack(&img, width, x, 0);
  vx_fax_module module;
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  ASSERT_TRUE(module.Encode(img.data(), width, 1, RowBytes(width), buf, size));
  std::string bits;
  for (VX_DWORD i = 0; i < size; i++)
    for (int b = 7; b >= 0; b--) bits += ((buf[i] >> b) & 1) ? '1' : '0';
  VX_FreeMemory(buf);
  // 001 horizontal, white 2560, white 2432, white 8, black 8, then V(0).
  std::string expect = std::string("001") + "000000011111" + "000000011101" + "10011" + "000101";
  ASSERT_GE(bits.size(), expect.size());
  EXPECT_EQ(bits.substr(0, expect.size()), expect);
}

TEST(FaxEncoder, RejectsBadArguments) {
  vx_fax_module module;
  VX_BYTE row[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  EXPECT_FALSE(module.Encode(row, 0, 1, 4, buf, size));
  EXPECT_FALSE(module.Encode(row, 40, 1, 4, buf, size));  // pitch too small
  EXPECT_FALSE(module.Encode(nullptr, 8, 1, 1, buf, size));
  EXPECT_EQ(buf, nullptr);
}

// Builds a byte string from a text of 0/1 digits (other characters ignored).
std::string FromBits(const std::string& text) {
  std::string out;
  int n = 0;
  uint8_t cur = 0;
  for (char ch : text) {
    if (ch != '0' && ch != '1') continue;
    cur = (uint8_t)(cur << 1 | (ch - '0'));
    if (++n == 8) {
      out.push_back((char)cur);
      n = 0;
      cur = 0;
    }
  }
  if (n) out.push_back((char)(cur << (8 - n)));
  return out;
}

TEST(FaxRows, ModeCodesOfTwoDimensionalRows) {
  const int columns = 16;
  const uint8_t white_ref[2] = {0xFF, 0xFF};
  const uint8_t ref_black_4_12[2] = {0xF0, 0x0F};  // black from 4 to 11
  struct Case {
    const char* name;
    const uint8_t* ref;
    const char* bits;
    bool result;
    uint16_t row;  // expected pixels, 1 = white
    int bitpos;    // expected position afterwards
  } cases[] = {
      {"V0 on white", white_ref, "1", true, 0xFFFF, 1},
      {"extension skipped", white_ref, "0000001 101 1", true, 0xFFFF, 11},
      {"end of row after 7 zeros", white_ref, "0000000 11111", true, 0xFFFF, 12},
      {"vertical copy of reference", ref_black_4_12, "1 1 1", true, 0xF00F, 3},
      {"VR1 and VL1", ref_black_4_12, "011 010 1", true, 0xF81F, 7},
      // pass while black: a0 colour black after V0 at 4; b1 = 12... pass to b2 keeps black
      {"pass while black", ref_black_4_12, "1 0001", true, 0xF000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = FromBits(c.bits);
    uint8_t row[2] = {0xFF, 0xFF};
    int pos = 0;
    bool r =
        _FaxG4GetRow((const VX_BYTE*)data.data(), (int)data.size() * 8, pos, row, c.ref, columns);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ((row[0] << 8) | row[1], c.row);
    EXPECT_EQ(pos, c.bitpos);
  }
}

TEST(FaxRows, HorizontalModeFromRowStart) {
  // 001, white run 3 (1000), black run 5 (0011): pixels 3..7 black, then V0
  // against an all-white reference finishes the row.
  std::string data = FromBits("001 1000 0011 1");
  uint8_t row[2] = {0xFF, 0xFF};
  const uint8_t ref[2] = {0xFF, 0xFF};
  int pos = 0;
  EXPECT_TRUE(_FaxG4GetRow((const VX_BYTE*)data.data(), 16, pos, row, ref, 16));
  EXPECT_EQ(row[0], 0xE0);
  EXPECT_EQ(row[1], 0xFF);
  EXPECT_EQ(pos, 12);
}

TEST(FaxRows, EndOfLineDetection) {
  struct Case {
    const char* bits;
    bool result;
    int pos;
  } cases[] = {
      {"000000000001 1", true, 12},       // 11 zeros and a 1: skipped
      {"00000000001 1", true, 0},         // 10 zeros: not an end-of-line code
      {"0000000000000000001", true, 19},  // fill bits before the code
      {"1", true, 0},
      {"00000000", false, 8},  // data end first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    std::string data = FromBits(c.bits);
    int bitsize = 0;
    for (const char* p = c.bits; *p; p++) bitsize += (*p == '0' || *p == '1');
    int pos = 0;
    EXPECT_EQ(_FaxSkipEOL((const VX_BYTE*)data.data(), bitsize, pos), c.result);
    EXPECT_EQ(pos, c.pos);
  }
}

TEST(FaxRows, FindBitAndFill) {
  const uint8_t row[4] = {0xFF, 0xF0, 0x00, 0x01};
  EXPECT_EQ(_FindBit(row, 32, 0, 0), 12);
  EXPECT_EQ(_FindBit(row, 32, 13, 1), 31);
  EXPECT_EQ(_FindBit(row, 30, 13, 1), 30);  // never beyond the maximum
  EXPECT_EQ(_FindBit(row, 32, -5, 0), 12);
  EXPECT_EQ(_FindBit(row, 32, 40, 0), 32);
  uint8_t fill[3] = {0xFF, 0xFF, 0xFF};
  _FaxFillBits(fill, 20, 3, 17);
  EXPECT_EQ(fill[0], 0xE0);
  EXPECT_EQ(fill[1], 0x00);
  EXPECT_EQ(fill[2], 0x7F);
  uint8_t same[1] = {0xFF};
  _FaxFillBits(same, 8, 5, 3);  // empty range
  _FaxFillBits(same, 8, -4, 2);
  EXPECT_EQ(same[0], 0x3F);
  _FaxFillBits(same, 6, 5, 100);  // clipped to the columns
  EXPECT_EQ(same[0], 0x3B);
}

TEST(FaxDecoder, ByteAlignBlackIs1AndTruncation) {
  // Two 1-D rows of 8 columns: white 3, black 5 ("1000 0011") = 8 bits, so
  // rows are aligned already; add a row of white 2/black 6 padded with zeros.
  // Row A: white 2 (0111), black 6 (0010) = 8 bits. Row B: white 8 (10011),
  // 3 zero pad bits, then row C: white 3 (1000) black 5 (0011).
  std::string aligned = FromBits("01110010 10011000 10000011");
  Bits rows = DecodeAll(aligned, 8, 3, 0, false, true, false);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], 0xC0);
  EXPECT_EQ(rows[1], 0xFF);
  EXPECT_EQ(rows[2], 0xE0);

  // A 1 in the padding switches alignment off for good: row C then starts
  // right after row B: white 3 (1000), black 2 (11), then a cut-off white
  // run. Aligned it would have read white 2, black 6 (0xC0).
  std::string unaligned = FromBits(
      "01110010 10011"
      "100"
      "0111 0010");
  Bits rows2 = DecodeAll(unaligned, 8, 3, 0, false, true, false);
  ASSERT_EQ(rows2.size(), 3u);
  EXPECT_EQ(rows2[1], 0xFF);
  EXPECT_EQ(rows2[2], 0xE7);

  // BlackIs1 inverts the whole line, padding bits included.
  vx_fax_module module;
  vx_fax_decoder* dec = module.CreateDecoder((const VX_BYTE*)aligned.data(),
                                             (VX_DWORD)aligned.size(), 8, 3, 0, 0, 1, 1, 8, 3);
  ASSERT_NE(dec, nullptr);
  VX_BYTE* line = dec->ReadNextLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(dec->GetPitch(), 4);
  EXPECT_EQ(line[0], 0x3F);
  EXPECT_EQ(line[1], 0x00);
  EXPECT_EQ(line[3], 0x00);
  delete dec;

  // Data ending inside a row: the row is completed white, then the end.
  std::string cut = FromBits("0111");  // white 2 and nothing more
  int got_rows = 0;
  Bits part = DecodeAll(cut, 8, 3, 0, false, false, false, &got_rows);
  EXPECT_EQ(got_rows, 1);
  ASSERT_EQ(part.size(), 1u);
  EXPECT_EQ(part[0], 0xFF);
}

TEST(FaxDecoder, MixedRowsFollowTheTagBit) {
  // K > 0: tag 1 then a 1-D row (white 3, black 5), tag 0 then V(0) x 3
  // copies the reference row.
  std::string data = FromBits(
      "1 1000 0011"
      "0 1 1 1");
  Bits rows = DecodeAll(data, 8, 2, 2, false, false, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], 0xE0);
  EXPECT_EQ(rows[1], 0xE0);
}

TEST(FaxDecoder, CreateRejectsUnusableSizes) {
  vx_fax_module module;
  const VX_BYTE data[1] = {0x80};
  EXPECT_EQ(module.CreateDecoder(data, 1, 0, 5, -1, 0, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(module.CreateDecoder(data, 1, 8, 5, -1, 0, 0, 0, -3, 0), nullptr);
  EXPECT_EQ(module.CreateDecoder(data, 1, 8, 5, -1, 0, 0, 0, 8, -1), nullptr);
  vx_fax_decoder* dec = module.CreateDecoder(data, 1, 8, 5, -1, 0, 0, 0, 0, 0);
  ASSERT_NE(dec, nullptr);
  EXPECT_EQ(dec->GetWidth(), 8);
  EXPECT_EQ(dec->GetHeight(), 5);
  delete dec;
}

TEST(FaxDecoder, G4DecodeLeavesUncoveredRowsWhite) {
  // One row (horizontal: white 3, black 5, then V(0)); the zero padding
  // reads as an end-of-row code and the data end.
  std::string data = FromBits("001 1000 0011 1 0000");
  Bits dest(4 * 3, 0);
  VX_DWORD pos = 0;
  _FaxG4Decode((const VX_BYTE*)data.data(), (VX_DWORD)data.size(), pos, dest.data(), 16, 3, 4);
  EXPECT_EQ(dest[0], 0xE0);
  EXPECT_EQ(dest[1], 0xFF);
  for (int y = 1; y < 3; y++)
    for (int i = 0; i < 4; i++) EXPECT_EQ(dest[y * 4 + i], 0xFF);
}

// Codes that run past the end of the data and random bytes never read out
// of bounds (the sanitizer build checks this) and always terminate.
TEST(FaxDecoder, HostileDataStaysInBounds) {
  for (uint32_t seed = 1; seed <= 40; seed++) {
    std::vector<uint8_t> noise = vxtest_img::NoiseBytes(seed % 7 + 1 + seed, seed);
    // A heap copy of exactly that size, so reads past it are caught.
    std::string data(noise.begin(), noise.end());
    for (int K : {-1, 0, 3}) {
      DecodeAll(data, 100 + (int)seed, 30, K, seed & 1, seed & 2, seed & 4);
    }
    Bits dest(13 * 9);
    VX_DWORD pos = 0;
    _FaxG4Decode((const VX_BYTE*)data.data(), (VX_DWORD)data.size(), pos, dest.data(), 100, 9, 13);
  }
}

TEST(FaxDecoder, CorpusImageMatchesPdfimages) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfimages");
  std::string pdf =
      vxtest::CorpusDir() + "/sample-files/007-imagemagick-images/imagemagick-CCITTFaxDecode.pdf";
  std::string raw;
  if (vxtest::RunCommand("qpdf --show-object=8 --raw-stream-data " + vxtest::ShellQuote(pdf),
                         &raw) != 0) {
    vxtest::Require(false, "corpus file " + pdf);
    return;
  }
  std::string dir = vxtest::ScratchDir();
  Tool("pdfimages " + vxtest::ShellQuote(pdf) + " " + vxtest::ShellQuote(dir + "/img"));
  std::string pbm;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/img-000.pbm", &pbm));
  int w, h, ch;
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(vxtest_img::ReadPnm(pbm, &w, &h, &ch, &pixels));
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 16);
  Bits got = DecodeAll(raw, 16, 16, -1, false, false, false);
  ASSERT_EQ(got.size(), pixels.size());
  for (size_t i = 0; i < got.size(); i++) EXPECT_EQ((uint8_t)~got[i], pixels[i]) << i;
}

}  // namespace

/*
 * Checks the JPEG 2000 module against OpenJPEG's command line tools and on hand-made images and
 * boxes. Generated planes are written as raw samples and compressed by opj_compress; the module
 * and opj_decompress then decode the same file, and both results are compared at eight bits.
 * Lossless files without subsampling are also held against the source planes. A decoder from
 * CreateDecoder fills a buffer owned by the caller and ends with DestroyDecoder. Colour conversion
 * is tested directly on small images, and cut, random or contradictory data test the refusals.
 */
#include <gtest/gtest.h>
#include <openjpeg.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "codec_image_test_util.h"
#include "test_support.h"
#include "vx/vx_jpx.h"

namespace {

// The sampling string needs one entry per component, since both the raw planes and the
// opj_compress format are derived from it. The lossless flag must be set only when the options
// keep the coding reversible.
struct JpxCase {
  const char* name;
  int width, height, comps, prec;
  const char* sampling;   // opj_compress raw sampling, e.g. "1x1:2x2:2x2"
  const char* extension;  // j2k or jp2
  const char* options;    // extra opj_compress options
  bool lossless;
};

// Planar raw samples (opj_compress .raw layout: big-endian above 8 bits) and
// the full-size planes they stand for.
struct RawImage {
  std::string bytes;
  std::vector<std::vector<int>> planes;  // per component, its own size
  std::vector<int> pw, ph;
};

RawImage MakeRaw(const JpxCase& c) {
  RawImage img;
  std::vector<uint8_t> noise = vxtest_img::NoiseBytes((size_t)c.width * c.height * 8, c.width);
  std::string sampling = c.sampling;
  for (int k = 0; k < c.comps; k++) {
    int dx = 1, dy = 1;
    size_t at = 0;
    // Steps over k colons to the k-th entry: in "1x1:2x2:2x2" the start moves from 0 to 4 to 8.
    for (int i = 0; i < k; i++) at = sampling.find(':', at) + 1;
    sscanf(sampling.c_str() + at, "%dx%d", &dx, &dy);
    // Subsampled sizes round up so that the last odd column and row are covered: 17 x 13 at 2x2
    // gives 9 x 7.
    int w = (c.width + dx - 1) / dx, h = (c.height + dy - 1) / dy;
    img.pw.push_back(w);
    img.ph.push_back(h);
    std::vector<int> plane;
    // The gradient stays below this maximum, because the largest numerator factor, 37 (w - 1) + 11
    // (h - 1) + 120, is less than the divisor. The noise flips at most the bits of maxv >> 3: five
    // bits for 8-bit samples, one for 4-bit samples.
    const int maxv = (1 << c.prec) - 1;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        // Smooth gradients plus a little noise, different per component.
        int v = ((x * 37 + y * 11 + k * 60) * maxv / (37 * w + 11 * h + 120)) ^
                (noise[(size_t)(y * w + x + k * 7) % noise.size()] & (maxv >> 3));
        v &= maxv;
        plane.push_back(v);
        if (c.prec > 8) img.bytes.push_back((char)(v >> 8));
        img.bytes.push_back((char)(v & 0xFF));
      }
    }
    img.planes.push_back(plane);
  }
  return img;
}

std::string RunTool(const std::string& cmd) {
  std::string out;
  // Error output is merged in, so a failing tool's own message appears in the test log.
  EXPECT_EQ(vxtest::RunCommand(cmd + " 2>&1", &out), 0) << cmd << "\n" << out;
  return out;
}

// Brings a sample to eight bits. Narrow ones are shifted up, so a 4-bit 15 becomes 240, not 255.
// Wide ones are rounded by the highest dropped bit: the 12-bit value 2056 gives 128 + 1 = 129, and
// 4095 gives 255 + 1, which is limited to 255.
int To8(int v, int prec) {
  if (prec < 8) return v << (8 - prec);
  if (prec == 8) return v;
  int t = (v >> (prec - 8)) + ((v >> (prec - 9)) & 1);
  return t > 255 ? 255 : t;
}

class JpxOracleTest : public ::testing::TestWithParam<JpxCase> {};

// Files made by opj_compress decode within 1 of opj_decompress (and, for
// lossless files, to the exact source samples).
TEST_P(JpxOracleTest, MatchesOpjDecompress) {
  VX_REQUIRE_TOOL("opj_compress");
  VX_REQUIRE_TOOL("opj_decompress");
  const JpxCase& c = GetParam();
  std::string dir = vxtest::ScratchDir();
  RawImage raw = MakeRaw(c);
  ASSERT_TRUE(vxtest::WriteFile(dir + "/in.raw", raw.bytes));
  std::string coded = dir + "/img." + c.extension;
  char format[160];
  snprintf(format, sizeof format, "%d,%d,%d,%d,u@%s", c.width, c.height, c.comps, c.prec,
           c.sampling);
  // "-n 2" asks for two resolution levels, which suits images only a few samples high.
  RunTool("opj_compress -i " + vxtest::ShellQuote(dir + "/in.raw") + " -F " + format + " -n 2 " +
          c.options + " -o " + vxtest::ShellQuote(coded));
  std::string out_file = dir + (c.comps == 1 ? "/out.pgm" : "/out.ppm");
  RunTool("opj_decompress -i " + vxtest::ShellQuote(coded) + " -o " + vxtest::ShellQuote(out_file));

  std::string data, pnm;
  ASSERT_TRUE(vxtest::ReadFile(coded, &data));
  ASSERT_TRUE(vxtest::ReadFile(out_file, &pnm));
  vx_jpx_module module;
  CJPX_Decoder* dec = module.CreateDecoder((const VX_BYTE*)data.data(), (VX_DWORD)data.size(), 1);
  ASSERT_NE(dec, nullptr);
  VX_DWORD w, h, comps, out_comps;
  module.GetImageInfo(dec, w, h, comps, out_comps, nullptr);
  ASSERT_EQ((int)w, c.width);
  ASSERT_EQ((int)h, c.height);
  ASSERT_EQ((int)comps, c.comps);
  // Rows are padded to four bytes: 31 pixels of three components take 93 bytes and get a pitch of
  // 96.
  const int pitch = (c.width * c.comps + 3) / 4 * 4;
  std::vector<uint8_t> pixels((size_t)pitch * c.height);
  std::vector<VX_BYTE> offsets;
  // The identity order puts component k at byte k of each pixel, matching the order in a PNM.
  for (int k = 0; k < c.comps; k++) offsets.push_back((VX_BYTE)k);
  ASSERT_TRUE(module.Decode(dec, pixels.data(), pitch, 0, offsets.data()));
  module.DestroyDecoder(dec);

  // The oracle's PNM (8 or 16 bits per sample).
  size_t pos = 0;
  int fields[3], n = 0;
  ASSERT_EQ(pnm[0], 'P');
  pos = 2;
  // After the two-character magic come width, height and maximum value, separated by whitespace
  // and possibly by comment lines running from '#' to the end of the line.
  while (n < 3) {
    while (pos < pnm.size() && (isspace((unsigned char)pnm[pos]) || pnm[pos] == '#')) {
      if (pnm[pos] == '#')
        while (pos < pnm.size() && pnm[pos] != '\n') pos++;
      else
        pos++;
    }
    fields[n++] = atoi(pnm.c_str() + pos);
    while (pos < pnm.size() && isdigit((unsigned char)pnm[pos])) pos++;
  }
  // Exactly one whitespace byte separates the header from the samples. Skipping more could swallow
  // samples that happen to look like whitespace.
  pos++;
  const int maxval = fields[2];
  // A maximum above 255 means two bytes per sample, high byte first, as for the 12-bit case with
  // 4095.
  const int bytes = maxval > 255 ? 2 : 1;
  ASSERT_EQ(fields[0], c.width);
  ASSERT_EQ(fields[1], c.height);
  // Checked up front so that the indexing in the loops below stays inside the string.
  ASSERT_GE(pnm.size(), pos + (size_t)c.width * c.height * c.comps * bytes);
  int worst = 0, worst_exact = 0;
  for (int y = 0; y < c.height; y++) {
    for (int x = 0; x < c.width; x++) {
      for (int k = 0; k < c.comps; k++) {
        size_t at = pos + ((size_t)(y * c.width + x) * c.comps + k) * bytes;
        int v = (uint8_t)pnm[at];
        if (bytes == 2) v = v << 8 | (uint8_t)pnm[at + 1];
        int oracle = To8(v, c.prec);
        int got = pixels[(size_t)y * pitch + x * c.comps + k];
        worst = std::max(worst, abs(got - oracle));
        // A '2' in the sampling marks subsampled chroma. There the planes are smaller and the
        // output has been converted to RGB, so the source samples cannot be compared directly.
        if (c.lossless && std::string(c.sampling).find('2') == std::string::npos) {
          int src = raw.planes[k][(size_t)y * raw.pw[k] + x];
          worst_exact = std::max(worst_exact, abs(got - To8(src, c.prec)));
        }
      }
    }
  }
  EXPECT_LE(worst, 1);
  // Cases left out of the exact comparison keep the initial 0 and pass here.
  EXPECT_EQ(worst_exact, 0);
}

// The odd sizes matter for the subsampled cases: 17 x 13 luma has 9 x 7 chroma at 2x2 and 9 x 13
// at 2x1, so the last column has a chroma sample to itself.
INSTANTIATE_TEST_SUITE_P(
    Files, JpxOracleTest,
    ::testing::Values(JpxCase{"rgb_jp2", 31, 17, 3, 8, "1x1:1x1:1x1", "jp2", "", true},
                      JpxCase{"gray_j2k", 40, 21, 1, 8, "1x1", "j2k", "", true},
                      JpxCase{"rgb_lossy", 64, 48, 3, 8, "1x1:1x1:1x1", "jp2", "-r 20", false},
                      JpxCase{"sycc420_odd", 17, 13, 3, 8, "1x1:2x2:2x2", "j2k", "", true},
                      JpxCase{"sycc420_odd_jp2", 33, 9, 3, 8, "1x1:2x2:2x2", "jp2", "", true},
                      JpxCase{"sycc422_odd", 17, 13, 3, 8, "1x1:2x1:2x1", "j2k", "", true},
                      JpxCase{"gray12", 23, 11, 1, 12, "1x1", "j2k", "", true},
                      JpxCase{"gray4", 23, 11, 1, 4, "1x1", "j2k", "", true}),
    [](const ::testing::TestParamInfo<JpxCase>& i) { return std::string(i.param.name); });

// Arithmetic of the conversions on hand-made images.
TEST(JpxConvert, SyccToRgbClampsAndTruncates) {
  opj_image_cmptparm_t parms[3] = {};
  for (auto& p : parms) {
    p.dx = p.dy = 1;
    p.w = p.h = 1;
    p.prec = 8;
  }
  opj_image_t* img = opj_image_create(3, parms, OPJ_CLRSPC_SYCC);
  ASSERT_NE(img, nullptr);
  // opj_image_create sets up the components but not the image area, so its far corner is set by
  // hand.
  img->x1 = img->y1 = 1;
  img->comps[0].data[0] = 128;
  img->comps[1].data[0] = 128;
  img->comps[2].data[0] = 255;
  color_sycc_to_rgb(img);
  EXPECT_EQ(img->color_space, OPJ_CLRSPC_SRGB);
  EXPECT_EQ(img->comps[0].data[0], 255);  // 128 + 178 limited
  // Cr lies 127 above its centre, and 0.714 x 127 = 90.7 is truncated to 90 before it is
  // subtracted from 128. Truncating the final 37.3 instead would give 37.
  EXPECT_EQ(img->comps[1].data[0], 38);
  // Cb is at its centre, so blue equals the luma.
  EXPECT_EQ(img->comps[2].data[0], 128);
  opj_image_destroy(img);
}

TEST(JpxConvert, OddSizedSubsampledChromaStaysInBounds) {
  // 5 x 3 luma with 3 x 2 chroma (4:2:0) and 3 x 3 chroma (4:2:2): each
  // luma pixel takes the chroma sample that covers it; the sanitizer build
  // catches any read outside the planes.
  for (int layout = 0; layout < 2; layout++) {
    opj_image_cmptparm_t parms[3] = {};
    parms[0].dx = parms[0].dy = 1;
    parms[0].w = 5;
    parms[0].h = 3;
    for (int k = 1; k < 3; k++) {
      parms[k].dx = 2;
      parms[k].dy = layout == 0 ? 2 : 1;
      parms[k].w = 3;
      parms[k].h = layout == 0 ? 2 : 3;
    }
    for (auto& p : parms) p.prec = 8;
    opj_image_t* img = opj_image_create(3, parms, OPJ_CLRSPC_SYCC);
    ASSERT_NE(img, nullptr);
    for (int i = 0; i < 15; i++) img->comps[0].data[i] = 100;
    // Every chroma sample gets its own value, 128 plus its index, so the result shows which sample
    // was used.
    for (int k = 1; k < 3; k++)
      for (OPJ_UINT32 i = 0; i < parms[k].w * parms[k].h; i++) img->comps[k].data[i] = 128 + (int)i;
    color_sycc_to_rgb(img);
    // The conversion also has to enlarge the chroma planes to the luma size.
    ASSERT_EQ(img->comps[1].w, 5u);
    ASSERT_EQ(img->comps[2].h, 3u);
    // Last column (x = 4) uses chroma column 2; last row of 4:2:0 (y = 2)
    // uses chroma row 1.
    const int cw = 3;
    // The index is 1 x 3 + 2 = 5 for 4:2:0 and 2 x 3 + 2 = 8 for 4:2:2, and the offset from the
    // centre is the same number.
    int cr_index = (layout == 0 ? 1 : 2) * cw + 2;
    int cr = 128 + cr_index - 128;
    // Index 14 is the pixel at x = 4, y = 2 of the five-wide plane. Red becomes 100 + 7 = 107 for
    // 4:2:0 and 100 + 11 = 111 for 4:2:2.
    EXPECT_EQ(img->comps[0].data[14], 100 + (int)(1.402 * (double)(float)cr));
    opj_image_destroy(img);
  }
}

TEST(JpxDecoder, DecodeChecksPitchAndOffsets) {
  VX_REQUIRE_TOOL("opj_compress");
  std::string dir = vxtest::ScratchDir();
  JpxCase c{"", 10, 4, 3, 8, "1x1:1x1:1x1", "j2k", "", true};
  ASSERT_TRUE(vxtest::WriteFile(dir + "/in.raw", MakeRaw(c).bytes));
  RunTool("opj_compress -i " + vxtest::ShellQuote(dir + "/in.raw") + " -F 10,4,3,8,u -n 2 -o " +
          vxtest::ShellQuote(dir + "/a.j2k"));
  std::string data;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/a.j2k", &data));
  vx_jpx_module module;
  CJPX_Decoder* dec = module.CreateDecoder((const VX_BYTE*)data.data(), (VX_DWORD)data.size(), 0);
  ASSERT_NE(dec, nullptr);
  std::vector<uint8_t> buf(32 * 4, 0);
  // The third order names byte 3, which lies outside a three-byte pixel and must be refused.
  const VX_BYTE rgb[3] = {0, 1, 2}, bgr[3] = {2, 1, 0}, bad[3] = {0, 1, 3};
  EXPECT_FALSE(module.Decode(dec, buf.data(), 31, 0, rgb));  // aligned row is 32 bytes
  EXPECT_TRUE(module.Decode(dec, buf.data(), 32, 0, rgb));
  std::vector<uint8_t> swapped(32 * 4, 0);
  // The same decoder is used again with another order, so Decode must not use up the image.
  EXPECT_TRUE(module.Decode(dec, swapped.data(), 32, 0, bgr));
  EXPECT_EQ(swapped[0], buf[2]);
  EXPECT_EQ(swapped[2], buf[0]);
  // Ten pixels fill bytes 0 to 29; bytes 30 and 31 pad the row.
  EXPECT_EQ(buf[30], 0xFF);  // padding filled
  EXPECT_FALSE(module.Decode(dec, buf.data(), 32, 0, bad));
  module.DestroyDecoder(dec);
}

TEST(JpxDecoder, RejectsTruncatedAndCorruptData) {
  VX_REQUIRE_TOOL("opj_compress");
  std::string dir = vxtest::ScratchDir();
  JpxCase c{"", 40, 30, 3, 8, "1x1:1x1:1x1", "jp2", "", true};
  ASSERT_TRUE(vxtest::WriteFile(dir + "/in.raw", MakeRaw(c).bytes));
  RunTool("opj_compress -i " + vxtest::ShellQuote(dir + "/in.raw") + " -F 40,30,3,8,u -n 2 -o " +
          vxtest::ShellQuote(dir + "/a.jp2"));
  std::string data;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/a.jp2", &data));
  vx_jpx_module module;
  EXPECT_EQ(module.CreateDecoder(nullptr, 10, 0), nullptr);
  EXPECT_EQ(module.CreateDecoder((const VX_BYTE*)data.data(), 0, 0), nullptr);
  // The shortest cuts end inside or right behind the 12-byte signature box; the longest loses only
  // the last three bytes.
  for (size_t cut :
       {size_t(5), size_t(12), size_t(40), size_t(100), data.size() / 2, data.size() - 3}) {
    std::string part = data.substr(0, cut);
    CJPX_Decoder* dec = module.CreateDecoder((const VX_BYTE*)part.data(), (VX_DWORD)part.size(), 0);
    // A cut in the header fails; a cut in the tile data may still give an
    // image. Either way nothing is read outside the data.
    if (dec) {
      std::vector<uint8_t> buf(120 * 30);
      const VX_BYTE rgb[3] = {0, 1, 2};
      // The result is ignored on purpose: success and failure are both acceptable for partial tile
      // data.
      module.Decode(dec, buf.data(), 120, 0, rgb);
      module.DestroyDecoder(dec);
    } else {
      EXPECT_LE(cut, data.size());
    }
  }
  // Forty bytes end before the codestream begins, so this cut, unlike the longer ones, must give
  // no decoder.
  EXPECT_EQ(module.CreateDecoder((const VX_BYTE*)data.data(), 40, 0), nullptr);
  std::vector<uint8_t> noise = vxtest_img::NoiseBytes(500, 9);
  EXPECT_EQ(module.CreateDecoder(noise.data(), (VX_DWORD)noise.size(), 0), nullptr);
}

}  // namespace

namespace {

// Box walks whose lengths reach past the data, near 2^64 included: each is
// refused without a byte read outside the data (the sanitizers see any).
TEST(JpxDecoder, BoxLengthsBeyondTheDataAreRefused) {
  struct BoxCase {
    const char* name;
    std::string bytes;
  };
  const std::string ff8(8, '\xFF');
  // A box starts with a four-byte big-endian length and a four-byte type; a length of 1 means that
  // an eight-byte length follows. The third case claims 0x40 = 64 bytes but has only 20, and the
  // last claims 4, less than its own 8-byte header. Explicit string lengths are needed because the
  // literals contain zero bytes.
  const BoxCase cases[] = {
      // An extended length of 2^64 - 1: adding it wraps the position to -1.
      {"extended length 2^64-1", std::string("\0\0\0\1pd\xFF\xFF", 8) + ff8},
      {"extended length 2^64-8", std::string("\0\0\0\1jP  ", 8) +
                                     std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF8", 8) +
                                     std::string(16, '\0')},
      {"length past the end", std::string("\0\0\0\x40jP  \r\n\x87\n", 12) + std::string(8, 'x')},
      {"extended length cut", std::string("\0\0\0\1jP  \0\0", 10)},
      {"length below its header", std::string("\0\0\0\4jP  ", 8) + std::string(16, '\0')},
  };
  vx_jpx_module module;
  for (const BoxCase& c : cases) {
    // A copy of exactly the case's size, so that a read past either end is
    // one the address sanitizer sees.
    std::vector<VX_BYTE> data(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(module.CreateDecoder(data.data(), (VX_DWORD)data.size(), 0), nullptr) << c.name;
  }
}

}  // namespace

/*
 * Checks the JPEG module against libjpeg's own tools and against streams built in memory.
 * Generated pixels go through cjpeg, and the bytes it writes are decoded by djpeg and by the line
 * decoder, whose rows must then agree exactly. Other tests build their input with the module's
 * encoder or by calling libjpeg directly, which needs no external program. Buffers the module
 * hands out go back through VX_FreeMemory, and contexts from Start end with Finish. Failures
 * inside helpers are mostly recorded without stopping, so the tests check the results before using
 * them.
 */
#include <gtest/gtest.h>
#include <stdio.h>

extern "C" {
#include <jpeglib.h>
}

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "codec_image_test_util.h"
#include "test_support.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_memory.h"

namespace {

// A nonzero exit status is recorded as a non-fatal failure, so the caller still runs on with
// whatever output there was.
std::string RunTool(const std::string& cmd) {
  std::string out;
  EXPECT_EQ(vxtest::RunCommand(cmd, &out), 0) << cmd;
  return out;
}

// Gradients with some texture, 8-bit samples.
std::vector<uint8_t> MakePixels(int w, int h, int channels, uint32_t seed) {
  // One noise byte is made per sample, so the same index serves both arrays.
  std::vector<uint8_t> noise = vxtest_img::NoiseBytes((size_t)w * h * channels, seed);
  std::vector<uint8_t> p((size_t)w * h * channels);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < channels; c++) {
        size_t i = ((size_t)y * w + x) * channels + c;
        // The sum is reduced modulo 256 before the XOR, which then touches only the low four bits.
        // For w = 61, h = 45, x = 30, y = 9, c = 1 the sum is 125 + 25 + 70 = 220, and the noise
        // moves it somewhere within 208 to 223.
        p[i] = (uint8_t)((x * 255 / w + y * 128 / h + c * 70) % 256 ^ (noise[i] & 15));
      }
  return p;
}

// A JPEG made by cjpeg from a PNM of the given pixels.
std::string CjpegFile(int w, int h, int channels, const std::vector<uint8_t>& px,
                      const std::string& options) {
  std::string dir = vxtest::ScratchDir();
  vxtest::WriteFile(dir + "/in.pnm", vxtest_img::MakePnm(w, h, channels, px));
  // The options go in unquoted so that the shell splits a string like "-quality 75 -sample 1x1"
  // into separate arguments; only the paths are quoted.
  RunTool("cjpeg " + options + " -outfile " + vxtest::ShellQuote(dir + "/out.jpg") + " " +
          vxtest::ShellQuote(dir + "/in.pnm"));
  std::string jpg;
  vxtest::ReadFile(dir + "/out.jpg", &jpg);
  return jpg;
}

// djpeg's PNM output for the data, at 1/scale.
bool Djpeg(const std::string& jpg, int scale, int* w, int* h, int* channels,
           std::vector<uint8_t>* pixels) {
  std::string dir = vxtest::ScratchDir();
  vxtest::WriteFile(dir + "/in.jpg", jpg);
  std::string cmd = "djpeg -pnm -scale 1/" + std::to_string(scale) + " -outfile " +
                    vxtest::ShellQuote(dir + "/out.pnm") + " " +
                    vxtest::ShellQuote(dir + "/in.jpg");
  // A djpeg failure is returned rather than recorded, leaving the caller to decide what it means.
  if (vxtest::RunCommand(cmd + " 2>/dev/null") != 0) return false;
  std::string pnm;
  vxtest::ReadFile(dir + "/out.pnm", &pnm);
  return vxtest_img::ReadPnm(pnm, w, h, channels, pixels);
}

// All lines of the line decoder at 1/scale (rows cut to width x comps).
std::vector<uint8_t> DecodeLines(const std::string& jpg, int scale, int* w, int* h, int* comps,
                                 VX_BOOL color_transform = TRUE) {
  vx_jpeg_module module;
  // Zeros for width, height and components state no expectation, so the sizes come from the stream
  // itself.
  vx_jpeg_decoder* dec = module.CreateDecoder((const VX_BYTE*)jpg.data(), (VX_DWORD)jpg.size(), 0,
                                              0, 0, color_transform);
  std::vector<uint8_t> out;
  EXPECT_NE(dec, nullptr);
  // The ASSERT macros only work in functions returning void, so the failure is recorded above and
  // the return is written out.
  if (!dec) return out;
  // DownScale takes a wanted size, not a factor. For 61 x 45 at 1/8 it gets 7 x 5, and the
  // quotients 61 / 7 = 8 and 45 / 5 = 9 must lead back to the factor 8, which the next check
  // confirms.
  if (scale > 1) dec->DownScale(dec->m_OrigWidth / scale, dec->m_OrigHeight / scale);
  EXPECT_EQ(dec->m_DownScale, scale);
  *w = dec->m_OutputWidth;
  *h = dec->m_OutputHeight;
  *comps = dec->m_nComps;
  for (int y = 0; y < *h; y++) {
    VX_BYTE* line = dec->ReadNextLine();
    EXPECT_NE(line, nullptr) << y;
    if (!line) break;
    // Padding behind the last sample is dropped, which makes the result comparable with the packed
    // rows of a PNM.
    out.insert(out.end(), line, line + (size_t)*w * *comps);
  }
  vx_jpeg_decoder::Release(dec);
  return out;
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores. The options are passed to cjpeg as they stand.
struct ScaleCase {
  const char* name;
  int width, height, channels;
  const char* cjpeg_options;
};

class JpegScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Decoding at 1/1, 1/2, 1/4 and 1/8 gives djpeg's pixels.
TEST_P(JpegScaleTest, MatchesDjpeg) {
  VX_REQUIRE_TOOL("cjpeg");
  VX_REQUIRE_TOOL("djpeg");
  const ScaleCase& c = GetParam();
  std::string jpg = CjpegFile(c.width, c.height, c.channels,
                              MakePixels(c.width, c.height, c.channels, c.width), c.cjpeg_options);
  // CjpegFile does not stop the test when the tool fails, so an empty stream is caught here.
  ASSERT_FALSE(jpg.empty());
  // Output sizes round up: 61 x 45 at 1/8 comes out as 8 x 6, although DownScale is asked for 7 x
  // 5.
  for (int scale : {1, 2, 4, 8}) {
    SCOPED_TRACE(scale);
    int ow, oh, ochannels, w, h, comps;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(Djpeg(jpg, scale, &ow, &oh, &ochannels, &expected));
    std::vector<uint8_t> got = DecodeLines(jpg, scale, &w, &h, &comps);
    ASSERT_EQ(w, ow);
    ASSERT_EQ(h, oh);
    ASSERT_EQ(comps, ochannels);
    // Compared as a bool, so a mismatch reports only that the buffers differ, without printing
    // samples.
    EXPECT_TRUE(got == expected);
  }
}

// By default cjpeg halves the chroma both ways, so the 61 x 45 image ends in partial 16 x 16 units
// at the right and bottom edges. "-restart 1" puts a restart marker between rows of such units.
INSTANTIATE_TEST_SUITE_P(
    Images, JpegScaleTest,
    ::testing::Values(ScaleCase{"rgb420", 61, 45, 3, "-quality 90"},
                      ScaleCase{"rgb444", 40, 33, 3, "-quality 75 -sample 1x1"},
                      ScaleCase{"gray", 50, 17, 1, "-quality 85"},
                      ScaleCase{"progressive", 64, 40, 3, "-progressive"},
                      ScaleCase{"restarts", 70, 50, 3, "-restart 1"}),
    [](const ::testing::TestParamInfo<ScaleCase>& i) { return std::string(i.param.name); });

TEST(JpegDecoder, ColorTransformOffDeliversStoredComponents) {
  VX_REQUIRE_TOOL("cjpeg");
  std::vector<uint8_t> px;
  // A flat colour without chroma subsampling makes all pixels alike, so checking the first one is
  // enough.
  for (int i = 0; i < 16 * 16; i++) px.insert(px.end(), {200, 50, 30});
  std::string jpg = CjpegFile(16, 16, 3, px, "-quality 100 -sample 1x1");
  int w, h, comps;
  std::vector<uint8_t> rgb = DecodeLines(jpg, 1, &w, &h, &comps, TRUE);
  std::vector<uint8_t> ycc = DecodeLines(jpg, 1, &w, &h, &comps, FALSE);
  ASSERT_EQ(rgb.size(), 16u * 16 * 3);
  ASSERT_EQ(ycc.size(), rgb.size());
  EXPECT_NEAR(rgb[0], 200, 2);
  EXPECT_NEAR(rgb[1], 50, 2);
  EXPECT_NEAR(rgb[2], 30, 2);
  // Y = .299 R + .587 G + .114 B; Cb, Cr centred on 128.
  EXPECT_NEAR(ycc[0], 92, 2);
  // For 200, 50, 30 the formulas give Y = 92.6, Cb = 92.7 and Cr = 204.6. The tolerance of 2
  // covers rounding in the conversion and the quantisation.
  EXPECT_NEAR(ycc[1], 128 + (-0.168736 * 200 - 0.331264 * 50 + 0.5 * 30), 2);
  EXPECT_NEAR(ycc[2], 128 + (0.5 * 200 - 0.418688 * 50 - 0.081312 * 30), 2);
}

// Blue, green, red lines are the red, green, blue ones reordered, at every
// scale; images and decoders that can't give them say so and stay RGB.
TEST(JpegDecoder, BgrOutputReordersTheSameSamples) {
  VX_REQUIRE_TOOL("cjpeg");
  const int w = 48, h = 32;
  std::string rgb_jpg = CjpegFile(w, h, 3, MakePixels(w, h, 3, 5), "-quality 90");
  std::string gray_jpg = CjpegFile(w, h, 1, MakePixels(w, h, 1, 6), "-quality 90");
  vx_jpeg_module module;
  // The last field is the answer expected from both SetOutputBGR and IsOutputBGR. Where it is
  // false, the lines must stay identical to those of the untouched decoder.
  const struct {
    const char* name;
    const std::string* jpg;
    int comps;
    VX_BOOL transform;
    int scale;
    bool read_first;  // a line was read before asking
    bool bgr;
  } cases[] = {
      {"Rgb", &rgb_jpg, 3, TRUE, 1, false, true},
      {"RgbQuarter", &rgb_jpg, 3, TRUE, 4, false, true},
      {"RgbNoTransform", &rgb_jpg, 3, FALSE, 1, false, false},
      {"Gray", &gray_jpg, 1, TRUE, 1, false, false},
      {"AfterFirstLine", &rgb_jpg, 3, TRUE, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each call builds a separate decoder over the same bytes, so one can stay in its default
    // order as the reference while the other is switched. The unique_ptr releases both on any
    // early return of an ASSERT.
    auto make = [&]() {
      vx_jpeg_decoder* d = module.CreateDecoder(
          (const VX_BYTE*)c.jpg->data(), (VX_DWORD)c.jpg->size(), w, h, c.comps, c.transform);
      if (d && c.scale > 1) d->DownScale(w / c.scale, h / c.scale);
      return std::unique_ptr<vx_jpeg_decoder>(d);
    };
    std::unique_ptr<vx_jpeg_decoder> plain = make(), bgr = make();
    ASSERT_TRUE(plain && bgr);
    // Reading a line starts the decoding, after which the order can no longer be changed; the
    // request below must then be refused.
    if (c.read_first) {
      ASSERT_NE(bgr->GetScanline(0), nullptr);
    }
    EXPECT_EQ(bgr->SetOutputBGR() != 0, c.bgr);
    EXPECT_EQ(bgr->IsOutputBGR() != 0, c.bgr);
    for (int y = 0; y < plain->GetHeight(); y++) {
      const VX_BYTE* line = plain->GetScanline(y);
      ASSERT_NE(line, nullptr);
      std::vector<uint8_t> a(line, line + plain->GetPitch());
      const VX_BYTE* b = bgr->GetScanline(y);
      ASSERT_NE(b, nullptr);
      int n = plain->GetWidth();
      for (int x = 0; x < n; x++) {
        for (int k = 0; k < c.comps; k++) {
          // With three components a switched line maps k = 0, 1, 2 to 2, 1, 0; a refused request
          // maps each k to itself.
          int from = c.bgr ? c.comps - 1 - k : k;
          ASSERT_EQ(b[x * c.comps + k], a[x * c.comps + from]) << x << "," << y;
        }
      }
    }
    // A rewind keeps the order.
    if (c.bgr) {
      const VX_BYTE* first = bgr->GetScanline(0);
      ASSERT_NE(first, nullptr);
      // The bytes are copied because the pointer may refer to a line buffer that later GetScanline
      // calls overwrite.
      std::vector<uint8_t> before(first, first + 3);
      EXPECT_NE(bgr->GetScanline(plain->GetHeight() - 1), nullptr);
      first = bgr->GetScanline(0);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(std::vector<uint8_t>(first, first + 3), before);
    }
  }
}

TEST(JpegDecoder, JunkBeforeMarkerAndSourceOffset) {
  VX_REQUIRE_TOOL("cjpeg");
  std::string jpg = CjpegFile(24, 16, 3, MakePixels(24, 16, 3, 5), "");
  int w, h, comps;
  std::vector<uint8_t> plain = DecodeLines(jpg, 1, &w, &h, &comps);
  std::string junk = "\x01\x02\xFF\x00\x07" + jpg;
  vx_jpeg_module module;
  vx_jpeg_decoder* dec =
      module.CreateDecoder((const VX_BYTE*)junk.data(), (VX_DWORD)junk.size(), 24, 16, 3, TRUE);
  ASSERT_NE(dec, nullptr);
  std::vector<uint8_t> got;
  for (int y = 0; y < 16; y++) {
    VX_BYTE* line = dec->GetScanline(y);
    ASSERT_NE(line, nullptr);
    got.insert(got.end(), line, line + 24 * 3);
  }
  EXPECT_EQ(got, plain);
  // The upper bound is the length of the JPEG without the junk in front. The lower one shows that
  // reading the lines moved the offset well into the data.
  EXPECT_LE(dec->GetSrcOffset(), (VX_DWORD)jpg.size());
  EXPECT_GT(dec->GetSrcOffset(), (VX_DWORD)jpg.size() / 2);
  vx_jpeg_decoder::Release(dec);
}

// Cut data decode to the end (the missing part grey) without the caller's
// buffer being written; the old glue patched an end marker into it.
TEST(JpegDecoder, TruncatedDataLeavesBufferUntouched) {
  VX_REQUIRE_TOOL("cjpeg");
  std::string jpg = CjpegFile(64, 64, 3, MakePixels(64, 64, 3, 9), "");
  // FF DA is the start-of-scan marker. Each cut has to lie behind it, because creating the decoder
  // needs the complete header.
  const size_t scan = jpg.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  // The first cut removes just the two-byte end marker, the second a third of the file. The last
  // keeps 30 bytes from the scan marker on: 14 are the scan header for three components, so 16
  // bytes of coded data remain.
  for (size_t cut : {jpg.size() - 2, jpg.size() * 2 / 3, scan + 30}) {
    SCOPED_TRACE(cut);
    // An exact-size heap copy: reads past it are caught by the sanitizer.
    std::vector<VX_BYTE> data(jpg.begin(), jpg.begin() + cut);
    const std::vector<VX_BYTE> before = data;
    vx_jpeg_module module;
    vx_jpeg_decoder* dec =
        module.CreateDecoder(data.data(), (VX_DWORD)data.size(), 64, 64, 3, TRUE);
    ASSERT_NE(dec, nullptr);
    // All 64 lines must be delivered even when the data stop early; a null line would end the loop
    // and show in the count.
    int lines = 0;
    while (lines < 64 && dec->ReadNextLine()) lines++;
    EXPECT_EQ(lines, 64);
    // The offset must equal the cut: all given bytes count as consumed, and nothing supplied in
    // place of the missing end is added.
    EXPECT_EQ(dec->GetSrcOffset(), (VX_DWORD)cut);
    vx_jpeg_decoder::Release(dec);
    EXPECT_TRUE(data == before);
  }
}

TEST(JpegDecoder, CorruptAndForeignDataFailCleanly) {
  VX_REQUIRE_TOOL("cjpeg");
  std::string jpg = CjpegFile(32, 32, 3, MakePixels(32, 32, 3, 2), "");
  vx_jpeg_module module;
  EXPECT_EQ(module.CreateDecoder(nullptr, 10, 1, 1, 1, TRUE), nullptr);
  EXPECT_EQ(module.CreateDecoder((const VX_BYTE*)jpg.data(), 0, 1, 1, 1, TRUE), nullptr);
  // Expecting more components or a wider image than the data have.
  EXPECT_EQ(module.CreateDecoder((const VX_BYTE*)jpg.data(), (VX_DWORD)jpg.size(), 32, 32, 4, TRUE),
            nullptr);
  EXPECT_EQ(module.CreateDecoder((const VX_BYTE*)jpg.data(), (VX_DWORD)jpg.size(), 33, 32, 3, TRUE),
            nullptr);
  std::vector<uint8_t> noise = vxtest_img::NoiseBytes(300, 4);
  EXPECT_EQ(module.CreateDecoder(noise.data(), (VX_DWORD)noise.size(), 1, 1, 1, TRUE), nullptr);
  // Damage everywhere after the header: library errors end in a null line
  // or a failed rewind, never a crash.
  for (uint32_t seed = 1; seed < 30; seed++) {
    std::vector<VX_BYTE> bad(jpg.begin(), jpg.end());
    std::vector<uint8_t> r = vxtest_img::NoiseBytes(8, seed);
    // Four bytes are changed per round. The "| 1" keeps the mask from being zero, so an XOR always
    // alters the byte it hits, and the seed makes a failing round repeatable.
    for (int k = 0; k < 4; k++) bad[(r[k] * 131 + seed * 17) % bad.size()] ^= r[k + 4] | 1;
    vx_jpeg_decoder* dec = module.CreateDecoder(bad.data(), (VX_DWORD)bad.size(), 0, 0, 0, TRUE);
    // Positions range over the whole file, headers included, so some rounds may not even yield a
    // decoder. That is an accepted outcome.
    if (!dec) continue;
    // The limit of 40 lies above the 32 lines of the image, so an undamaged height also tests
    // reading past the last line.
    for (int y = 0; y < 40 && dec->ReadNextLine(); y++) {
    }
    vx_jpeg_decoder::Release(dec);
  }
}

TEST(JpegDecoder, DownScaleFactors) {
  // Uniform grey means any sample of any scaled line can be checked against 128.
  std::vector<uint8_t> rows(1000 * 800, 128);
  vx_jpeg_module module;
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  ASSERT_TRUE(module.EncodeRows(rows.data(), 1000, 800, 1000, 8, FALSE, buf, size));
  // The expected factor is the smaller of the two whole quotients, lowered to 1, 2, 4 or 8. For
  // 300 x 300 they are 1000 / 300 = 3 and 800 / 300 = 2, giving 2; for 250 x 100 they are 4 and 8,
  // giving 4. For 2000 x 10 the width quotient is 0, so the image stays at full size.
  struct Case {
    int w, h, factor, out_w, out_h;
  } cases[] = {{120, 90, 8, 125, 100},  {300, 300, 2, 500, 400},  {1000, 800, 1, 1000, 800},
               {250, 100, 4, 250, 200}, {2000, 10, 1, 1000, 800}, {0, 50, 1, 1000, 800},
               {50, 0, 1, 1000, 800},   {-125, -100, 8, 125, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    vx_jpeg_decoder* dec = module.CreateDecoder(buf, size, 1000, 800, 1, TRUE);
    ASSERT_NE(dec, nullptr);
    dec->DownScale(c.w, c.h);  // 0 sizes are refused, negative ones taken as positive
    EXPECT_EQ(dec->m_DownScale, c.factor);
    EXPECT_EQ(dec->m_OutputWidth, c.out_w);
    EXPECT_EQ(dec->m_OutputHeight, c.out_h);
    // Rows are padded to a multiple of four bytes: a width of 125 gives a pitch of 128.
    EXPECT_EQ(dec->m_Pitch, (c.out_w + 3) / 4 * 4);
    // Asking for the last line first makes the decoder skip all lines before it, and its last
    // sample is the farthest one of the scaled image.
    VX_BYTE* line = dec->GetScanline(c.out_h - 1);
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line[c.out_w - 1], 128, 1);
    // Valid line numbers end at height - 1; the height itself gives null.
    EXPECT_EQ(dec->GetScanline(c.out_h), nullptr);
    vx_jpeg_decoder::Release(dec);
  }
  VX_FreeMemory(buf);
}

// A JPEG written by libjpeg with extra marker segments.
std::string JpegWithMarkers(const std::vector<std::pair<int, std::string>>& markers,
                            J_COLOR_SPACE space = JCS_RGB, int comps = 3,
                            J_COLOR_SPACE stored = JCS_UNKNOWN,
                            const std::vector<uint8_t>* pixels = nullptr, int w = 8, int h = 8) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler has to be in place before jpeg_create_compress, which can already report
  // errors through it. The standard handler ends the process on a fatal error, so no return values
  // are checked below.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  // With a null buffer, libjpeg allocates the memory itself and stores the pointer and size in
  // these two variables, which must outlive the compression.
  jpeg_mem_dest(&cinfo, &out, &out_size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = comps;
  cinfo.in_color_space = space;
  // The defaults depend on in_color_space and overwrite the stored colour space and the quality,
  // so those two are set afterwards.
  jpeg_set_defaults(&cinfo);
  if (stored != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, stored);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline. They
  // are written in the order given, which is how a test gets its pieces out of order.
  for (const auto& m : markers)
    jpeg_write_marker(&cinfo, m.first, (const JOCTET*)m.second.data(), (unsigned)m.second.size());
  std::vector<uint8_t> row((size_t)w * comps, 100);
  for (int y = 0; y < h; y++) {
    // JSAMPROW is not const, hence the cast; the compressor only reads the row. Without pixels the
    // same row of 100s is used for every line.
    JSAMPROW r = pixels ? const_cast<uint8_t*>(pixels->data() + (size_t)y * w * comps) : row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The pointer and size are final only after jpeg_finish_compress. The bytes are copied so that
  // the malloc'ed buffer can be released here.
  std::string data((const char*)out, out_size);
  free(out);
  return data;
}

std::string IccPiece(int seq, int count, const std::string& payload) {
  // The explicit length of 12 keeps the zero byte that ends the signature. With the piece number,
  // counted from 1, and the number of pieces, the header is 14 bytes long.
  return std::string("ICC_PROFILE\0", 12) + (char)seq + (char)count + payload;
}

TEST(JpegInfo, IccProfileSegments) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> markers;
    std::string expected;  // empty: no profile
  } cases[] = {
      {"one piece", {{JPEG_APP0 + 2, IccPiece(1, 1, "abcdef")}}, "abcdef"},
      {"out of order",
       {{JPEG_APP0 + 2, IccPiece(2, 2, "def")}, {JPEG_APP0 + 2, IccPiece(1, 2, "abc")}},
       "abcdef"},
      {"1 and 3 of 3",
       {{JPEG_APP0 + 2, IccPiece(1, 3, "a")}, {JPEG_APP0 + 2, IccPiece(3, 3, "c")}},
       ""},
      {"repeated number",
       {{JPEG_APP0 + 2, IccPiece(1, 2, "a")}, {JPEG_APP0 + 2, IccPiece(1, 2, "b")}},
       ""},
      {"count differs",
       {{JPEG_APP0 + 2, IccPiece(1, 2, "a")}, {JPEG_APP0 + 2, IccPiece(2, 3, "b")}},
       ""},
      {"number zero", {{JPEG_APP0 + 2, IccPiece(0, 1, "a")}}, ""},
      {"other APP2", {{JPEG_APP0 + 2, std::string("MPF\0xxxxxxxxxxxx", 16)}}, ""},
  };
  vx_jpeg_module module;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string jpg = JpegWithMarkers(c.markers);
    int w, h, comps, bpc;
    VX_BOOL ct;
    VX_LPBYTE icc = nullptr;
    VX_DWORD icc_size = 0;
    // An incomplete or contradictory set of pieces costs only the profile: LoadInfo still succeeds
    // and reports the image.
    ASSERT_TRUE(module.LoadInfo((const VX_BYTE*)jpg.data(), (VX_DWORD)jpg.size(), w, h, comps, bpc,
                                ct, &icc, &icc_size));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(comps, 3);
    EXPECT_EQ(bpc, 8);
    // libjpeg's defaults store RGB input as YCbCr, so the stream does use a colour transform.
    EXPECT_TRUE(ct);
    EXPECT_EQ(std::string((const char*)icc, icc_size), c.expected);
    if (icc) VX_FreeMemory(icc);
  }
}

TEST(JpegEncode, IccProfileRoundTrip) {
  std::vector<uint8_t> rows(24 * 3 * 10, 90);
  vx_jpeg_module module;
  // A segment's length field holds at most 65535 and counts its own two bytes. Minus the 14-byte
  // piece header that leaves 65519 bytes of profile, so 65519 and 65520 test both sides of the
  // limit.
  for (VX_DWORD icc_size : {1u, 100u, 65519u, 65520u, 140000u}) {
    SCOPED_TRACE(icc_size);
    std::vector<uint8_t> profile = vxtest_img::NoiseBytes(icc_size, icc_size);
    VX_LPBYTE buf = nullptr;
    VX_DWORD size = 0;
    ASSERT_TRUE(module.EncodeRows(rows.data(), 24, 10, 72, 24, FALSE, buf, size, 80, profile.data(),
                                  icc_size));
    int w, h, comps, bpc;
    VX_BOOL ct;
    VX_LPBYTE icc = nullptr;
    VX_DWORD got_size = 0;
    ASSERT_TRUE(module.LoadInfo(buf, size, w, h, comps, bpc, ct, &icc, &got_size));
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 10);
    ASSERT_EQ(got_size, icc_size);
    EXPECT_EQ(memcmp(icc, profile.data(), icc_size), 0);
    // 65519 bytes take two segments, the second empty.
    int segments = 0;
    // FF E2 is the APP2 marker, followed by a two-byte length, so the signature starts at i + 4.
    // The loop bound keeps the comparison, which reaches i + 14, inside the buffer.
    for (VX_DWORD i = 0; i + 16 < size; i++)
      if (buf[i] == 0xFF && buf[i + 1] == 0xE2 && memcmp(buf + i + 4, "ICC_PROFILE", 11) == 0)
        segments++;
    // For 100 bytes this gives 0 + 1 = 1 segment, for 65520 it gives 2, and for 140000 it gives 2
    // + 1 = 3.
    EXPECT_EQ(segments, (int)(icc_size / 65519 + 1));
    VX_FreeMemory(icc);
    VX_FreeMemory(buf);
  }
}

TEST(JpegEncode, ColourSpacesRoundTrip) {
  vx_jpeg_module module;
  const int w = 16, h = 8;
  // Input pixels are in bitmap order (blue first), decoded ones in red, green, blue order. The
  // fourth byte of the 32-bit colour case must have no influence on the result.
  struct Case {
    const char* name;
    int bpp;
    VX_BOOL cmyk;
    int comps;
    std::vector<uint8_t> pixel;    // bitmap bytes of every pixel
    std::vector<uint8_t> decoded;  // expected line bytes per pixel
  } cases[] = {
      {"grey", 8, FALSE, 1, {77}, {77}},
      {"bgr", 24, FALSE, 3, {30, 60, 200}, {200, 60, 30}},
      {"bgrx", 32, FALSE, 3, {30, 60, 200, 9}, {200, 60, 30}},
      // CMYK is stored inverted (Adobe convention) and delivered as stored.
      {"cmyk", 32, TRUE, 4, {10, 200, 0, 255}, {245, 55, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rows;
    for (int i = 0; i < w * h; i++) rows.insert(rows.end(), c.pixel.begin(), c.pixel.end());
    VX_LPBYTE buf = nullptr;
    VX_DWORD size = 0;
    ASSERT_TRUE(module.EncodeRows(rows.data(), w, h, w * c.bpp / 8, c.bpp, c.cmyk, buf, size, 95));
    int iw, ih, comps, bpc;
    VX_BOOL ct;
    ASSERT_TRUE(module.LoadInfo(buf, size, iw, ih, comps, bpc, ct));
    EXPECT_EQ(comps, c.comps);
    // Only the three-component images are stored with a colour transform; grey and CMYK are stored
    // as they are.
    EXPECT_EQ(!!ct, c.comps == 3);
    // The stream is copied first so that the module's buffer can be freed before decoding.
    std::string jpg((const char*)buf, size);
    VX_FreeMemory(buf);
    int dw, dh, dc;
    std::vector<uint8_t> lines = DecodeLines(jpg, 1, &dw, &dh, &dc);
    ASSERT_EQ(lines.size(), (size_t)w * h * c.comps);
    for (int k = 0; k < c.comps; k++) EXPECT_NEAR(lines[k], c.decoded[k], 3) << k;
  }
}

TEST(JpegDecoder, YcckDecodesToCmyk) {
  std::vector<uint8_t> px;
  for (int i = 0; i < 16 * 16; i++) px.insert(px.end(), {20, 120, 220, 60});
  // libjpeg turns the CMYK input into YCCK while writing, with K unchanged. The decoder has to
  // undo this, so the lines must match the input without any inversion.
  std::string jpg = JpegWithMarkers({}, JCS_CMYK, 4, JCS_YCCK, &px, 16, 16);
  vx_jpeg_module module;
  int w, h, comps, bpc;
  VX_BOOL ct;
  ASSERT_TRUE(
      module.LoadInfo((const VX_BYTE*)jpg.data(), (VX_DWORD)jpg.size(), w, h, comps, bpc, ct));
  // Four components can still carry a transform; the flag is what tells this stream from plain
  // CMYK.
  EXPECT_TRUE(ct);
  EXPECT_EQ(comps, 4);
  std::vector<uint8_t> lines = DecodeLines(jpg, 1, &w, &h, &comps);
  ASSERT_EQ(lines.size(), 16u * 16 * 4);
  for (int k = 0; k < 4; k++) EXPECT_NEAR(lines[k], px[k], 3) << k;
}

TEST(JpegEncode, RejectsUnusableInput) {
  vx_jpeg_module module;
  std::vector<uint8_t> rows(64, 0);
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  EXPECT_FALSE(module.EncodeRows(nullptr, 4, 4, 4, 8, FALSE, buf, size));
  EXPECT_FALSE(module.EncodeRows(rows.data(), 0, 4, 4, 8, FALSE, buf, size));
  EXPECT_FALSE(module.EncodeRows(rows.data(), 4, 4, 3, 8, FALSE, buf, size));  // pitch too small
  // JPEG stores its dimensions in 16 bits, so 70000 cannot be represented. The array has only 64
  // bytes, so the refusal must also come before any pixel is read.
  EXPECT_FALSE(module.EncodeRows(rows.data(), 70000, 1, 70000, 8, FALSE, buf, size));
  // None of the refused calls may have set the output pointer, so there is nothing to free.
  EXPECT_EQ(buf, nullptr);
}

TEST(JpegPush, HeaderNeedsMoreDataThenDecodes) {
  VX_REQUIRE_TOOL("cjpeg");
  std::string jpg = CjpegFile(40, 24, 3, MakePixels(40, 24, 3, 3), "");
  int w, h, comps;
  // The line decoder at 1/2 supplies the reference, here 20 x 12; its w and h also size the loop
  // over the pushed lines further down.
  std::vector<uint8_t> expected = DecodeLines(jpg, 2, &w, &h, &comps);
  vx_jpeg_module module;
  vx_jpeg_context* ctx = module.Start();
  ASSERT_NE(ctx, nullptr);
  module.Input(ctx, (const VX_BYTE*)jpg.data(), 10);
  int pw = 0, ph = 0, pc = 0;
  // ReadHeader returns 0 when the header is complete, 1 on an error and 2 when it needs more
  // input. Ten bytes end inside the first segment after the start marker.
  EXPECT_EQ(module.ReadHeader(ctx, &pw, &ph, &pc), 2);
  // Unconsumed bytes first, then the rest; fed in small pieces.
  std::string pending;
  VX_LPBYTE avail = nullptr;
  // Bytes the module has not consumed must be handed in again in front of the next ones, so they
  // are kept in a string of their own.
  VX_DWORD left = module.GetAvailInput(ctx, &avail);
  pending.assign((const char*)avail, left);
  size_t pos = 10;
  int result = 2;
  while (result == 2 && pos < jpg.size()) {
    size_t n = std::min<size_t>(37, jpg.size() - pos);
    pending += jpg.substr(pos, n);
    pos += n;
    module.Input(ctx, (const VX_BYTE*)pending.data(), (VX_DWORD)pending.size());
    result = module.ReadHeader(ctx, &pw, &ph, &pc);
    left = module.GetAvailInput(ctx, &avail);
    // The returned pointer may lead into pending itself, so the rest is copied to a temporary
    // before pending is replaced.
    pending = left ? std::string((const char*)avail, left) : std::string();
  }
  ASSERT_EQ(result, 0);
  EXPECT_EQ(pw, 40);
  EXPECT_EQ(ph, 24);
  EXPECT_EQ(pc, 3);
  // The scanline loop below never refills, so the whole remainder of the file goes in now, behind
  // the unconsumed bytes.
  pending += jpg.substr(pos);
  module.Input(ctx, (const VX_BYTE*)pending.data(), (VX_DWORD)pending.size());
  ASSERT_EQ(module.StartScanline(ctx, 2), 1);
  std::vector<uint8_t> got;
  // ReadScanline writes into the caller's buffer; at half size a row takes 20 x 3 = 60 bytes.
  std::vector<uint8_t> line(w * 3);
  for (int y = 0; y < h; y++) {
    ASSERT_TRUE(module.ReadScanline(ctx, line.data()));
    got.insert(got.end(), line.begin(), line.end());
  }
  EXPECT_EQ(got, expected);
  module.Finish(ctx);

  // Garbage is an error, not a request for more data.
  ctx = module.Start();
  std::string bad = "GIF89a garbage garbage garbage";
  module.Input(ctx, (const VX_BYTE*)bad.data(), (VX_DWORD)bad.size());
  EXPECT_EQ(module.ReadHeader(ctx, &pw, &ph, &pc), 1);
  module.Finish(ctx);
}

// The path is relative to the corpus's sample-files directory, and the number is that of the PDF
// object holding the image stream.
struct CorpusJpeg {
  const char* file;
  int object;
};

// JPEG streams of the sample PDFs decode to djpeg's pixels.
TEST(JpegCorpus, StreamsMatchDjpeg) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("djpeg");
  const CorpusJpeg files[] = {{"007-imagemagick-images/imagemagick-images.pdf", 56},
                              {"003-pdflatex-image/pdflatex-image.pdf", 1}};
  int checked = 0;
  for (const CorpusJpeg& f : files) {
    SCOPED_TRACE(f.file);
    std::string pdf = vxtest::CorpusDir() + "/sample-files/" + f.file;
    std::string raw;
    // Raw stream data leave the stream's filter in place, so the output is the JPEG itself. A file
    // qpdf cannot read is skipped.
    if (vxtest::RunCommand("qpdf --show-object=" + std::to_string(f.object) +
                               " --raw-stream-data " + vxtest::ShellQuote(pdf) + " 2>/dev/null",
                           &raw) != 0)
      continue;
    int ow, oh, oc, w, h, comps;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(Djpeg(raw, 1, &ow, &oh, &oc, &expected));
    std::vector<uint8_t> got = DecodeLines(raw, 1, &w, &h, &comps);
    EXPECT_EQ(w, ow);
    EXPECT_EQ(h, oh);
    EXPECT_TRUE(got == expected);
    checked++;
  }
  // Skipped files are tolerated one by one, but a run in which none was compared must not go by
  // unnoticed.
  vxtest::Require(checked > 0, "corpus JPEG images");
}

}  // namespace

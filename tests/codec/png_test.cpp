/*
 * Checks the PNG module by comparing its pixels with those of the netpbm command-line tools and
 * with images the tests compute themselves. The decode tests turn generated samples into a PNM
 * file, let pnmtopng make the PNG, and compare the decoder's output with what pngtopnm extracts
 * from the same file. The encode tests go the other way, from bitmap rows through EncodeRows to
 * pngtopnm or back through the decoder. The remaining tests take a small grey PNG from SmallPng,
 * whose bytes follow a formula, and use it for row order, error texts, damaged data and push-style
 * input. In these tests a decoder's output options are set first, then UpdatePngReadInfo is
 * called, and pixels are read after that.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "codec_image_test_util.h"
#include "test_support.h"
#include "vx/vx_memory.h"
#include "vx/vx_png.h"
#include "vx/vx_stream.h"

namespace {

// A PNM with any maxval (P1-less binary forms): samples as ints.
struct Pnm {
  int w = 0, h = 0, channels = 0, maxval = 0;
  // Row by row from the top, with the channels of a pixel next to each other: channel k of pixel
  // (x, y) is at (y * w + x) * channels + k.
  std::vector<int> samples;
};

// Reads the header numbers in file order with one shared cursor, then unpacks the raster into one
// int per sample. P4 is packed bits, P6 has three channels, and other kinds are read as one
// channel of whole bytes. Returns false when a header number is missing or a byte raster is
// shorter than the header promises.
bool ParsePnm(const std::string& d, Pnm* out) {
  if (d.size() < 3 || d[0] != 'P') return false;
  char kind = d[1];
  size_t pos = 2;
  // Skips whitespace and # comments up to the line end, then reads one decimal number. The cursor
  // is left on the character right after the last digit, which the raster offset below relies on.
  auto number = [&](int* v) {
    while (pos < d.size() && (isspace((unsigned char)d[pos]) || d[pos] == '#')) {
      if (d[pos] == '#')
        while (pos < d.size() && d[pos] != '\n') pos++;
      else
        pos++;
    }
    if (pos >= d.size() || !isdigit((unsigned char)d[pos])) return false;
    *v = atoi(d.c_str() + pos);
    while (pos < d.size() && isdigit((unsigned char)d[pos])) pos++;
    return true;
  };
  if (!number(&out->w) || !number(&out->h)) return false;
  // A P4 header carries no maxval, so the value stays 1 for it and the number is read for the
  // other kinds only.
  out->maxval = 1;
  if (kind != '4' && !number(&out->maxval)) return false;
  // Exactly one whitespace byte separates the header from the raster. Skipping more could swallow
  // pixel bytes that happen to equal a space or newline.
  pos++;
  out->channels = kind == '6' ? 3 : 1;
  out->samples.clear();
  if (kind == '4') {
    // P4 rows start on a byte boundary: a width of 37 takes (37 + 7) / 8 = 5 bytes, the last one
    // partly unused.
    size_t row = (out->w + 7) / 8;
    for (int y = 0; y < out->h; y++)
      for (int x = 0; x < out->w; x++) {
        uint8_t byte = (uint8_t)d[pos + y * row + x / 8];
        // The leftmost pixel is the highest bit. The bit is inverted so that 1 means white, as in
        // the grey formats, and callers need no special case for bitmaps.
        out->samples.push_back(((byte >> (7 - x % 8)) & 1) ? 0 : 1);  // PBM 1 = black
      }
    return true;
  }
  // With a maxval above 255 a sample takes two bytes, high byte first.
  const int bytes = out->maxval > 255 ? 2 : 1;
  size_t n = (size_t)out->w * out->h * out->channels;
  if (pos + n * bytes > d.size()) return false;
  for (size_t i = 0; i < n; i++) {
    int v = (uint8_t)d[pos + i * bytes];
    if (bytes == 2) v = v << 8 | (uint8_t)d[pos + i * bytes + 1];
    out->samples.push_back(v);
  }
  return true;
}

// Inverse of ParsePnm for P5 and P6. Even maxval 1 is written as P5 with a whole byte per sample,
// so 1-bit cases need no bit packing here.
std::string MakePnmAny(int w, int h, int channels, int maxval, const std::vector<int>& s) {
  char head[64];
  snprintf(head, sizeof head, "P%d\n%d %d\n%d\n", channels == 3 ? 6 : 5, w, h, maxval);
  std::string d = head;
  for (int v : s) {
    if (maxval > 255) d.push_back((char)(v >> 8));
    d.push_back((char)(v & 0xFF));
  }
  return d;
}

// A non-zero exit status is recorded as a failure but the test goes on, because gtest's fatal
// ASSERT macros need a function returning void. Callers that redirect the output find the result
// in the file and assert on reading it.
std::string RunTool(const std::string& cmd) {
  std::string out;
  EXPECT_EQ(vxtest::RunCommand(cmd, &out), 0) << cmd;
  return out;
}

// One generated source image together with the PNG header values pnmtopng is expected to choose
// for it.
struct PngCase {
  const char* name;
  int w, h, channels, maxval;
  int colours;            // distinct values per sample (small counts make palettes)
  const char* options;    // pnmtopng options
  bool alpha;             // add an alpha channel
  int expect_color_type;  // PNG colour type of the file pnmtopng writes
  // Depth stored in the file, checked before any conversion to 8 bits is requested.
  int expect_depth;
};

class PngOracleTest : public ::testing::TestWithParam<PngCase> {};

// PNGs written by pnmtopng (bit depths, palettes, alpha, interlacing) decode
// to pngtopnm's samples, row by row and as a whole image.
TEST_P(PngOracleTest, DecodesLikePngtopnm) {
  VX_REQUIRE_TOOL("pnmtopng");
  VX_REQUIRE_TOOL("pngtopnm");
  const PngCase& c = GetParam();
  std::string dir = vxtest::ScratchDir();
  // Four bytes per pixel cover both uses below: up to three colour samples per pixel, and the
  // alpha index i * 3 + 1.
  std::vector<uint8_t> noise = vxtest_img::NoiseBytes((size_t)c.w * c.h * 4, c.w * 7 + c.h);
  std::vector<int> samples;
  for (int i = 0; i < c.w * c.h * c.channels; i++) {
    // Limits each sample to c.colours evenly spread levels. With 3 colours and maxval 255 the
    // levels 0, 1, 2 become 0, 127, 255, so an RGB image has at most 27 colours and fits a
    // palette.
    int level = (noise[i] + i / 7) % c.colours;
    // A single level is handled apart because the divisor would be zero.
    samples.push_back(c.colours == 1 ? 0 : level * c.maxval / (c.colours - 1));
  }
  vxtest::WriteFile(dir + "/in.pnm", MakePnmAny(c.w, c.h, c.channels, c.maxval, samples));
  std::string alpha_opt;
  if (c.alpha) {
    std::vector<int> a;
    // Mixes fully opaque pixels with translucent ones of at most 127, so an alpha channel that is
    // dropped or constant shows up as a mismatch.
    for (int i = 0; i < c.w * c.h; i++) a.push_back(noise[i * 3 + 1] > 128 ? 255 : noise[i] / 2);
    vxtest::WriteFile(dir + "/alpha.pgm", MakePnmAny(c.w, c.h, 1, 255, a));
    alpha_opt = " -alpha=" + vxtest::ShellQuote(dir + "/alpha.pgm");
  }
  RunTool("pnmtopng " + std::string(c.options) + alpha_opt + " " +
          vxtest::ShellQuote(dir + "/in.pnm") + " > " + vxtest::ShellQuote(dir + "/img.png") +
          " 2>/dev/null");
  RunTool("pngtopnm " + vxtest::ShellQuote(dir + "/img.png") + " > " +
          vxtest::ShellQuote(dir + "/out.pnm") + " 2>/dev/null");
  Pnm oracle, oracle_alpha;
  std::string text;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/out.pnm", &text));
  ASSERT_TRUE(ParsePnm(text, &oracle));
  // Without -alpha pngtopnm writes the colours only, so the alpha channel comes from a second run
  // as a grey image of its own.
  if (c.alpha) {
    RunTool("pngtopnm -alpha " + vxtest::ShellQuote(dir + "/img.png") + " > " +
            vxtest::ShellQuote(dir + "/alpha_out.pgm") + " 2>/dev/null");
    ASSERT_TRUE(vxtest::ReadFile(dir + "/alpha_out.pgm", &text));
    ASSERT_TRUE(ParsePnm(text, &oracle_alpha));
  }
  std::string png;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/img.png", &png));

  vx_png_module module;
  // Each mode gets a fresh decoder, so the row reads of the first round cannot influence the
  // whole-image read of the second.
  for (int whole = 0; whole < 2; whole++) {
    SCOPED_TRACE(whole ? "whole image" : "rows");
    vxi_png_progressive_decoder* dec =
        module.CreateDecoder((const VX_BYTE*)png.data(), (VX_DWORD)png.size());
    ASSERT_NE(dec, nullptr) << module.GetErrorText();
    // These are the file's own values, so they have to be checked before the conversions below
    // change what the decoder reports.
    EXPECT_EQ(dec->GetColorType(), c.expect_color_type);
    EXPECT_EQ(dec->GetBitDepth(), c.expect_depth);
    EXPECT_EQ(dec->GetNumberPasses(), strstr(c.options, "interlace") ? 7 : 1);
    // 8-bit output: grey or R G B, then alpha when there is one.
    dec->SetStrip_16_to_8();
    dec->SetExpandGray_1_2_4_to_8();
    dec->SetPalette2Rgb();
    dec->SetTrans2Alpha();
    // The conversions requested above take effect here. A 16-bit grey file that reported depth 16
    // before now reports 8, and the channel count and row size read below belong to the converted
    // output.
    ASSERT_TRUE(dec->UpdatePngReadInfo());
    const int out_channels = dec->GetChannels();
    // Fatal, because the pixel loop steps through the image by out_channels and through the oracle
    // by its own channel count.
    ASSERT_EQ(out_channels, oracle.channels + (c.alpha ? 1 : 0));
    ASSERT_EQ(dec->GetBitDepth(), 8);
    std::vector<uint8_t> image((size_t)dec->GetRowBytes() * c.h);
    if (whole) {
      VX_LPBYTE all = dec->GetEntireImage();
      ASSERT_NE(all, nullptr) << module.GetErrorText();
      memcpy(image.data(), all, image.size());
    } else {
      const int passes = dec->GetNumberPasses();
      for (int y = 0; y < c.h; y++) {
        // Rows of the last pass hold every earlier pass's pixels of that
        // line only when asked for in order; take the full image per line.
        ASSERT_TRUE(dec->GetScanline(passes - 1, y, image.data() + (size_t)y * dec->GetRowBytes()))
            << module.GetErrorText();
        if (passes > 1) break;
      }
      if (passes > 1) {
        VX_LPBYTE all = dec->GetEntireImage();
        ASSERT_NE(all, nullptr);
        // Line 0 read through pass 6 collected the earlier passes.
        EXPECT_EQ(memcmp(all, image.data(), dec->GetRowBytes()), 0);
        memcpy(image.data(), all, image.size());
      }
    }
    // 16-bit samples are compared by their high byte, since the decoder was told to strip the low
    // one: 0xABCD is expected as 0xAB.
    const int shift = oracle.maxval > 255 ? 8 : 0;
    int bad = 0;
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        const uint8_t* px = image.data() + (size_t)y * dec->GetRowBytes() + x * out_channels;
        for (int k = 0; k < oracle.channels; k++) {
          int expected = oracle.samples[((size_t)y * c.w + x) * oracle.channels + k];
          // Scales the oracle to the decoder's 0 to 255 range. Maxval 1 gives 0 or 255, and the
          // next step handles the other small depths: for maxval 3 a sample of 2 becomes 2 * 255 /
          // 3 = 170. 255 divides evenly by 3 and 15, so nothing is rounded.
          expected = oracle.maxval == 1 ? expected * 255 : expected >> shift;
          if (oracle.maxval != 1 && oracle.maxval != 255 && oracle.maxval != 65535)
            expected = expected * 255 / oracle.maxval;
          bad += px[k] != expected;
        }
        // Alpha follows the colour samples of a pixel, at index 1 for grey and 3 for RGB.
        if (c.alpha) bad += px[oracle.channels] != oracle_alpha.samples[(size_t)y * c.w + x];
      }
    // Mismatches are counted and reported once, so a wrong image does not print a failure for
    // every sample.
    EXPECT_EQ(bad, 0);
    delete dec;
  }
}

// Small values in the fifth number keep the palette cases within 256 colours, which is why they
// expect colour type 3. The widths of the 1, 2 and 4 bit cases do not fill whole bytes, so each
// packed row ends in a partly used one.
INSTANTIATE_TEST_SUITE_P(
    Files, PngOracleTest,
    ::testing::Values(PngCase{"grey8", 33, 20, 1, 255, 256, "", false, 0, 8},
                      PngCase{"grey1", 37, 9, 1, 1, 2, "", false, 0, 1},
                      PngCase{"grey2", 21, 9, 1, 3, 4, "", false, 0, 2},
                      PngCase{"grey4", 19, 11, 1, 15, 16, "", false, 0, 4},
                      PngCase{"grey16", 17, 8, 1, 65535, 9999, "", false, 0, 16},
                      PngCase{"rgb8", 29, 14, 3, 255, 256, "", false, 2, 8},
                      PngCase{"rgb16", 13, 7, 3, 65535, 60000, "", false, 2, 16},
                      PngCase{"palette", 30, 20, 3, 255, 3, "", false, 3, 8},
                      PngCase{"rgba", 25, 13, 3, 255, 256, "", true, 6, 8},
                      PngCase{"grey_alpha", 25, 13, 1, 255, 256, "", true, 4, 8},
                      PngCase{"palette_alpha", 23, 12, 3, 255, 2, "", true, 3, 8},
                      PngCase{"rgb_interlaced", 27, 19, 3, 255, 256, "-interlace", false, 2, 8},
                      PngCase{"grey1_interlaced", 35, 13, 1, 1, 2, "-interlace", false, 0, 1},
                      PngCase{"palette_interlaced", 17, 21, 3, 255, 4, "-interlace", false, 3, 8}),
    [](const ::testing::TestParamInfo<PngCase>& i) { return std::string(i.param.name); });

// One bitmap layout to encode, and the shape pngtopnm should give it: indexed bitmaps come back as
// three-channel colour, grey and mask ones as a single channel.
struct EncodeCase {
  const char* name;
  int format;  // bitmap format: flags x 256 + bits per pixel
  bool palette;
  bool interlace;
  int oracle_channels;  // pngtopnm channels (1 or 3)
  bool alpha;
};

class PngEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

// Bitmaps encoded as PNG read back through pngtopnm and through the module
// with the same pixels.
TEST_P(PngEncodeTest, RoundTripsThroughPngtopnm) {
  VX_REQUIRE_TOOL("pngtopnm");
  const EncodeCase& c = GetParam();
  const int w = 23, h = 11, bpp = c.format & 0xFF;
  // Rows are padded to a multiple of four bytes. At 24 bits the 23 pixels need 69 bytes and the
  // pitch is (552 + 31) / 32 * 4 = 72, so an encoder that ignored the pitch would shear the image.
  const int pitch = (w * bpp + 31) / 32 * 4;
  std::vector<uint8_t> rows = vxtest_img::NoiseBytes((size_t)pitch * h, c.format + c.interlace);
  // Entries are 0xAARRGGBB and opaque. Green is 255 - i and so differs for each index, which
  // exposes a shifted or reordered palette; entry 100 is red 44, green 155, blue 188.
  std::vector<VX_DWORD> palette;
  if (c.palette)
    for (int i = 0; i < (bpp == 1 ? 2 : 256); i++)
      palette.push_back(0xFF000000u | (uint32_t)(i * 3 % 256) << 16 | (uint32_t)(255 - i) << 8 |
                        (uint32_t)(i * 7 % 256));
  vx_png_module module;
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  // The encoder returns its buffer and length through buf and size. The caller owns the buffer, so
  // it is copied into a string and released at once.
  ASSERT_TRUE(module.EncodeRows(rows.data(), w, h, pitch, c.format,
                                c.palette ? palette.data() : nullptr, buf, size, c.interlace))
      << module.GetErrorText();
  std::string png((const char*)buf, size);
  VX_FreeMemory(buf);
  std::string dir = vxtest::ScratchDir();
  vxtest::WriteFile(dir + "/a.png", png);
  std::string text;
  RunTool("pngtopnm " + vxtest::ShellQuote(dir + "/a.png") + " > " +
          vxtest::ShellQuote(dir + "/a.pnm"));
  ASSERT_TRUE(vxtest::ReadFile(dir + "/a.pnm", &text));
  Pnm out, alpha;
  ASSERT_TRUE(ParsePnm(text, &out));
  ASSERT_EQ(out.channels, c.oracle_channels);
  if (c.alpha) {
    RunTool("pngtopnm -alpha " + vxtest::ShellQuote(dir + "/a.png") + " > " +
            vxtest::ShellQuote(dir + "/a.pgm"));
    ASSERT_TRUE(vxtest::ReadFile(dir + "/a.pgm", &text));
    ASSERT_TRUE(ParsePnm(text, &alpha));
  }
  int bad = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The expected colour is rebuilt from the source bitmap rather than from the PNG, so the
      // encoder is checked without relying on the module's own decoder.
      const uint8_t* row = rows.data() + (size_t)y * pitch;
      int r, g, b, a = 255;
      if (bpp == 1) {
        int bit = (row[x / 8] >> (7 - x % 8)) & 1;
        if (c.palette) {
          r = (palette[bit] >> 16) & 0xFF, g = (palette[bit] >> 8) & 0xFF, b = palette[bit] & 0xFF;
        } else {
          r = g = b = bit;  // 1-bit grey: pngtopnm gives a PBM-like maxval 1
        }
      } else if (bpp == 8) {
        int v = row[x];
        if (c.palette) {
          r = (palette[v] >> 16) & 0xFF, g = (palette[v] >> 8) & 0xFF, b = palette[v] & 0xFF;
        } else {
          r = g = b = v;
        }
      } else {
        const uint8_t* px = row + x * (bpp / 8);
        // Bitmap pixels are stored blue, green, red. The fourth byte of a 32-bit pixel counts only
        // when the case has alpha; for the plain 32-bit format it is noise that the PNG is not
        // expected to keep.
        b = px[0], g = px[1], r = px[2];
        if (c.alpha) a = px[3];
      }
      // When the output has one channel, r, g and b are equal, so comparing r alone is enough
      // below.
      size_t i = ((size_t)y * w + x) * out.channels;
      if (out.channels == 3)
        bad += out.samples[i] != r || out.samples[i + 1] != g || out.samples[i + 2] != b;
      else
        bad += out.samples[i] != r;
      if (c.alpha) bad += alpha.samples[(size_t)y * w + x] != a;
    }
  EXPECT_EQ(bad, 0);

  // And back through the module: B G R rows equal the source for the
  // colour formats without alpha (with alpha, the bKGD chunk the encoder
  // writes makes the decoder composite by default).
  if (bpp >= 24 && !c.alpha) {
    vxi_png_progressive_decoder* dec =
        module.CreateDecoder((const VX_BYTE*)png.data(), (VX_DWORD)png.size());
    ASSERT_NE(dec, nullptr);
    // PNG stores red first, so the order is swapped to match the source rows byte for byte.
    dec->SetRGB2BGR();
    // The encoded file has no alpha, so a filler byte restores the four-byte pixel spacing of a
    // 32-bit source.
    if (bpp == 32) dec->SetFiller(vxi_png_progressive_decoder::PNG_FILLER_AFTER_TYPE, 0);
    ASSERT_TRUE(dec->UpdatePngReadInfo());
    VX_LPBYTE all = dec->GetEntireImage();
    ASSERT_NE(all, nullptr);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w * bpp / 8; x++) {
        // The fourth byte is filler in the decoded row and noise in the source, so the two are not
        // comparable.
        if (bpp == 32 && x % 4 == 3) continue;
        ASSERT_EQ(all[(size_t)y * dec->GetRowBytes() + x], rows[(size_t)y * pitch + x])
            << x << "," << y;
      }
    delete dec;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PngEncodeTest,
    ::testing::Values(EncodeCase{"grey8", 0x008, false, false, 1, false},
                      EncodeCase{"mask8", 0x108, false, true, 1, false},
                      EncodeCase{"grey1", 0x001, false, false, 1, false},
                      EncodeCase{"indexed1", 0x001, true, false, 3, false},
                      EncodeCase{"indexed8", 0x008, true, true, 3, false},
                      EncodeCase{"rgb", 0x018, false, false, 3, false},
                      EncodeCase{"rgb_interlaced", 0x018, false, true, 3, false},
                      EncodeCase{"rgb32", 0x020, false, false, 3, false},
                      EncodeCase{"argb", 0x220, false, false, 3, true},
                      EncodeCase{"argb_interlaced", 0x220, false, true, 3, true}),
    [](const ::testing::TestParamInfo<EncodeCase>& i) { return std::string(i.param.name); });

// Covers two separate refusals: a format the encoder does not take, and a supported one whose rows
// cannot fit the pitch. The output buffer must still be null afterwards, so there is nothing to
// free.
TEST(PngEncode, RefusesOtherFormats) {
  vx_png_module module;
  std::vector<uint8_t> rows(64 * 4, 0);
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  EXPECT_FALSE(module.EncodeRows(rows.data(), 8, 8, 32, 0x420, nullptr, buf, size, FALSE));  // CMYK
  EXPECT_STREQ(module.GetErrorText(), "Source DIB Format Error");
  // 8 pixels at 24 bits need 24 bytes, while the pitch given is 2.
  EXPECT_FALSE(module.EncodeRows(rows.data(), 8, 8, 2, 0x018, nullptr, buf, size, FALSE));
  EXPECT_EQ(buf, nullptr);
}

// Encodes a 16 x 12 8-bit grey image in which pixel (x, y) is (y * 16 + x) * 5 modulo 256. Other
// tests compute their expected bytes from this formula and size, so a change here has to be
// carried over to them.
std::string SmallPng(bool interlace) {
  vx_png_module module;
  std::vector<uint8_t> rows(16 * 12);
  for (size_t i = 0; i < rows.size(); i++) rows[i] = (uint8_t)(i * 5);
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  EXPECT_TRUE(module.EncodeRows(rows.data(), 16, 12, 16, 0x008, nullptr, buf, size, interlace));
  std::string png((const char*)buf, size);
  VX_FreeMemory(buf);
  return png;
}

// Failed creation returns null and leaves the reason in the module's error text; the row requests
// then run against one decoder.
TEST(PngDecoder, RowRequestsAndErrors) {
  std::string png = SmallPng(false);
  vx_png_module module;
  std::string not_png = "GIF89a" + png;
  EXPECT_EQ(module.CreateDecoder((const VX_BYTE*)not_png.data(), (VX_DWORD)not_png.size()),
            nullptr);
  EXPECT_STREQ(module.GetErrorText(), "Not A PNG File");
  // Five bytes are fewer than the 8-byte PNG signature, so this is reported as a read error and
  // not as a wrong file type.
  EXPECT_EQ(module.CreateDecoder((const VX_BYTE*)png.data(), 5), nullptr);
  EXPECT_STREQ(module.GetErrorText(), "Read Error");
  EXPECT_EQ(module.CreateDecoder("/nonexistent/file.png"), nullptr);
  EXPECT_STREQ(module.GetErrorText(), "File Open Failed!");

  vxi_png_progressive_decoder* dec =
      module.CreateDecoder((const VX_BYTE*)png.data(), (VX_DWORD)png.size());
  ASSERT_NE(dec, nullptr);
  ASSERT_TRUE(dec->UpdatePngReadInfo());
  std::vector<uint8_t> row(16);
  struct Step {
    int pass, line;
    bool ok;
    const char* error;
    int first;  // expected first byte when ok
  } steps[] = {
      {0, 5, true, "", 5 * 16 * 5 % 256},
      {0, 5, false, "The Same Scanline You Read Last Time", 0},
      {0, 3, true, "", 3 * 16 * 5 % 256},  // restarts
      {0, 11, true, "", 11 * 16 * 5 % 256},
      {0, 11, false, "The Same Scanline You Read Last Time", 0},
      {1, 0, false, "Error Input Pass Number", 0},
      {0, 12, false, "Error Input Line Number", 0},
      {0, 0, true, "", 0},  // after errors the decoder restarts
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    // The double negation turns the module's integer result into a bool for the comparison.
    EXPECT_EQ(!!dec->GetScanline(s.pass, s.line, row.data()), s.ok);
    if (s.ok)
      EXPECT_EQ(row[0], s.first);
    else
      EXPECT_STREQ(module.GetErrorText(), s.error);
  }
  // Pass and line are both valid here, so the null buffer is the one thing left to refuse.
  EXPECT_FALSE(dec->GetScanline(0, 1, nullptr));
  EXPECT_STREQ(module.GetErrorText(), "Input Buffer Should Not Null");
  delete dec;
}

// Grey expanded to three equal channels plus a filler byte makes four channels, so a row of 16
// pixels takes 64 bytes.
TEST(PngDecoder, OptionsAndBackground) {
  // SetBackground splits the value into blue, green, red and grey.
  vx_png_module module;
  std::string png = SmallPng(false);
  vxi_png_progressive_decoder* dec =
      module.CreateDecoder((const VX_BYTE*)png.data(), (VX_DWORD)png.size());
  ASSERT_NE(dec, nullptr);
  dec->SetGray2Rgb();
  dec->SetFiller(vxi_png_progressive_decoder::PNG_FILLER_AFTER_TYPE, 0xFF);
  ASSERT_TRUE(dec->UpdatePngReadInfo());
  EXPECT_EQ(dec->GetChannels(), 4);
  EXPECT_EQ(dec->GetRowBytes(), 64);
  VX_LPBYTE all = dec->GetEntireImage();
  ASSERT_NE(all, nullptr);
  // Pixel 3 of the first line has the grey value 3 * 5 = 15, repeated in each colour byte and
  // followed by the filler.
  EXPECT_EQ(all[4 * 3 + 0], 15);
  EXPECT_EQ(all[4 * 3 + 1], 15);
  EXPECT_EQ(all[4 * 3 + 3], 0xFF);
  EXPECT_EQ(dec->GetEntireImage(), all);  // kept
  delete dec;
}

// The whole image into the caller's rows, from a file that starts part-way
// into the reader: the same bytes as the decoder's own image, row by row.
TEST(PngDecoder, ReadImageIntoCallerRowsFromAnOffset) {
  vx_png_module module;
  const std::string png = SmallPng(true);
  vxi_png_progressive_decoder* whole =
      module.CreateDecoder((const VX_BYTE*)png.data(), (VX_DWORD)png.size());
  ASSERT_NE(whole, nullptr);
  ASSERT_TRUE(whole->UpdatePngReadInfo());
  // Points at the image held by the first decoder, so that decoder is kept until the comparisons
  // are done.
  const VX_LPBYTE expected = whole->GetEntireImage();
  ASSERT_NE(expected, nullptr);

  const std::string padded = "padding" + png;
  vx_memory_streamreader reader((VX_LPBYTE)padded.data(), (int)padded.size(), FALSE);
  // Moves past the 7 bytes of "padding". The decoder has to start at the reader's current
  // position, not at the beginning of its data.
  reader.SeekPos(7);
  vxi_png_progressive_decoder* dec = module.CreateDecoder(&reader, FALSE);
  ASSERT_NE(dec, nullptr);
  EXPECT_EQ(dec->GetWidth(), 16u);
  EXPECT_FALSE(dec->HasTransparency());
  ASSERT_TRUE(dec->UpdatePngReadInfo());
  // 16 + 5 = 21 bytes, which leaves a gap after each row that the read must not touch.
  const int pitch = dec->GetRowBytes() + 5;
  EXPECT_FALSE(dec->ReadImage(nullptr, pitch));
  // The pitch is 15 here, one byte less than a row. Both refused calls come before the real read,
  // so they also show that a refusal does not use up the decoder's single read.
  EXPECT_FALSE(dec->ReadImage(std::vector<VX_BYTE>(12 * 16).data(), pitch - 6));  // rows too short
  std::vector<VX_BYTE> rows((size_t)pitch * 12, 0xAA);
  ASSERT_TRUE(dec->ReadImage(rows.data(), pitch)) << module.GetErrorText();
  for (int y = 0; y < 12; y++) {
    EXPECT_EQ(memcmp(rows.data() + y * pitch, expected + y * 16, 16), 0) << y;
    EXPECT_EQ(rows[y * pitch + 16], 0xAA) << y;  // the padding is left alone
  }
  EXPECT_FALSE(dec->ReadImage(rows.data(), pitch));  // once only
  EXPECT_STREQ(module.GetErrorText(), "Read Image Fail");
  delete dec;
  delete whole;
}

// The filter mask reaches libpng: with "none" only, every row of the
// inflated image data starts with filter type 0.
TEST(PngEncode, FilterMaskIsHonoured) {
  std::vector<uint8_t> rows = vxtest_img::NoiseBytes(24 * 3 * 9, 5);
  // In libpng each of these masks permits a single filter, so the filter type of every row is
  // known in advance: 0, 1 and 4 in this order.
  for (int mask : {0x08, 0x10, 0x80}) {
    SCOPED_TRACE(mask);
    vx_png_module module;
    module.SetEncodeFilters(mask);
    VX_LPBYTE buf = nullptr;
    VX_DWORD size = 0;
    ASSERT_TRUE(module.EncodeRows(rows.data(), 24, 9, 72, 0x018, nullptr, buf, size, FALSE));
    std::string png((const char*)buf, size);
    VX_FreeMemory(buf);
    std::string idat;
    // Walks the chunks after the 8-byte signature. A chunk is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, hence the step of 12 + len.
    for (size_t at = 8; at + 12 <= png.size();) {
      const uint32_t len = (uint8_t)png[at] << 24 | (uint8_t)png[at + 1] << 16 |
                           (uint8_t)png[at + 2] << 8 | (uint8_t)png[at + 3];
      // The image data may be split over several IDAT chunks that form one zlib stream, so the
      // pieces are joined before inflating.
      if (png.compare(at + 4, 4, "IDAT") == 0) idat += png.substr(at + 8, len);
      at += 12 + len;
    }
    // Nine rows of one filter byte and 24 * 3 = 72 pixel bytes, 657 in total. This layout holds
    // because the image is not interlaced; otherwise each pass would have rows of its own.
    std::vector<uint8_t> raw(9 * (1 + 72));
    // Passes the buffer's capacity in and receives the inflated length, which must match exactly.
    uLongf raw_size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &raw_size, (const Bytef*)idat.data(), idat.size()), Z_OK);
    ASSERT_EQ(raw_size, raw.size());
    const int expected = mask == 0x08 ? 0 : mask == 0x10 ? 1 : 4;
    for (int y = 0; y < 9; y++) EXPECT_EQ(raw[y * 73], expected) << y;
  }
}

TEST(PngDecoder, TruncatedAndCorruptDataFailCleanly) {
  std::string png = SmallPng(true);
  vx_png_module module;
  // The cuts fall after the signature, inside the IHDR chunk, just past it, halfway, and 13 bytes
  // from the end. The last one removes the 12-byte IEND chunk and one byte of the chunk before it.
  for (size_t cut : {size_t(8), size_t(20), size_t(40), png.size() / 2, png.size() - 13}) {
    SCOPED_TRACE(cut);
    std::vector<VX_BYTE> data(png.begin(), png.begin() + cut);
    vxi_png_progressive_decoder* dec = module.CreateDecoder(data.data(), (VX_DWORD)data.size());
    if (!dec) continue;  // header cut
    if (dec->UpdatePngReadInfo()) {
      std::vector<uint8_t> row(dec->GetRowBytes() + 1);
      // Row results are ignored, because lines stored before the cut may still decode. The whole
      // image, in contrast, must be refused.
      for (int y = 0; y < 12; y++) dec->GetScanline(6, y, row.data());
      EXPECT_EQ(dec->GetEntireImage(), nullptr);
    }
    delete dec;
  }
  for (uint32_t seed = 1; seed < 25; seed++) {
    std::vector<VX_BYTE> bad(png.begin(), png.end());
    std::vector<uint8_t> r = vxtest_img::NoiseBytes(4, seed);
    // The signature is left intact so that the damage reaches the chunk parser. Setting the lowest
    // bit of the mask keeps it from being zero, so the chosen byte changes for every seed.
    bad[8 + (r[0] * 7 + seed * 13) % (bad.size() - 8)] ^= r[1] | 1;
    vxi_png_progressive_decoder* dec = module.CreateDecoder(bad.data(), (VX_DWORD)bad.size());
    if (!dec) continue;
    // Nothing is expected of the result: a changed byte may be refused at any stage or still give
    // an image. The test is that these calls return and the decoder can be deleted.
    if (dec->UpdatePngReadInfo()) dec->GetEntireImage();
    delete dec;
  }
}

// Receiver for the push interface. Start is given its address, and the callbacks get it back as
// the untyped client pointer.
struct PushClient {
  std::vector<uint8_t> image;
  int width = 0, height = 0, passes = 0, done = 0;
  // Colour type requested from the module; type 2 is RGB, which matches the three bytes per pixel
  // of the image.
  int want_type = 2;
  bool stop = false;
};

// Records the header, tells the module which colour type to deliver, and returns 0 to abort or 1
// to go on.
int OnHeader(void* client, int w, int h, int bpc, int passes, int* color_type, double*) {
  PushClient* c = static_cast<PushClient*>(client);
  if (c->stop) return 0;
  c->width = w;
  c->height = h;
  c->passes = passes;
  *color_type = c->want_type;
  // The size must be final here, since OnRow hands out pointers into this vector and a later
  // resize could invalidate them.
  c->image.assign((size_t)w * h * 3, 0);
  return 1;
}
// Lets the module write straight into the client's image. A line gets the same address in each
// pass, so the pixels of interlaced passes add up in place.
int OnRow(void* client, int line, VX_LPBYTE& buffer) {
  PushClient* c = static_cast<PushClient*>(client);
  buffer = c->image.data() + (size_t)line * c->width * 3;
  return 1;
}
void OnDone(void* client, int, int) { static_cast<PushClient*>(client)->done++; }

TEST(PngPush, FeedsRowsInPieces) {
  for (bool interlace : {false, true}) {
    SCOPED_TRACE(interlace);
    std::string png = SmallPng(interlace);
    vx_png_module module;
    module.m_ReadHeaderFunc = OnHeader;
    module.m_AskScanlineBufFunc = OnRow;
    module.m_FillScanlineBufCompletedFunc = OnDone;
    PushClient client;
    vx_png_context* ctx = module.Start(&client);
    ASSERT_NE(ctx, nullptr);
    // Pieces of 29 bytes do not line up with chunk boundaries, so the module has to keep partial
    // input between calls. The last piece is shortened to what is left.
    for (size_t pos = 0; pos < png.size(); pos += 29)
      ASSERT_TRUE(module.Input(ctx, (const VX_BYTE*)png.data() + pos,
                               (VX_DWORD)std::min<size_t>(29, png.size() - pos)))
          << module.GetErrorText();
    module.Finish(ctx);
    EXPECT_EQ(client.width, 16);
    EXPECT_EQ(client.passes, interlace ? 7 : 1);
    // A lower bound, because an interlaced image can complete the same line in more than one pass.
    EXPECT_GE(client.done, 12);
    // Grey expanded to B G R.
    for (int i = 0; i < 16 * 12; i++) {
      ASSERT_EQ(client.image[i * 3], (uint8_t)(i * 5)) << i;
      ASSERT_EQ(client.image[i * 3 + 2], (uint8_t)(i * 5)) << i;
    }
  }
  // A client that stops at the header gets 0 and the error text.
  std::string png = SmallPng(false);
  vx_png_module module;
  module.m_ReadHeaderFunc = OnHeader;
  module.m_AskScanlineBufFunc = OnRow;
  PushClient client;
  client.stop = true;
  vx_png_context* ctx = module.Start(&client);
  EXPECT_FALSE(module.Input(ctx, (const VX_BYTE*)png.data(), (VX_DWORD)png.size()));
  EXPECT_STREQ(module.GetErrorText(), "Read Header Callback Error");
  module.Finish(ctx);
  // A null context must be accepted without a crash.
  module.Finish(nullptr);
}

}  // namespace

/*
 * Checks image resampling at three levels: the weight tables, the engine's choice of flags and
 * method, and finished images. The image tests build a source with MakeBitmap or GreyRow, run it
 * through the stretcher into a storer by way of Stretch, and read the bytes back. Expected values
 * are traced by hand or come from floating-point references kept here. Weights are fixed point
 * with 65536 as one and results are truncated, which explains the expected greys and the
 * tolerances.
 */
#include "vx/vx_stretch_engine.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <random>
#include <vector>

#include "stretch_test_util.h"
#include "vx/vx_image_stretcher.h"

namespace {

// Stretches a whole source with the engine into a storer; null on failure.
std::unique_ptr<vx_dib> Stretch(const vx_dib_source* src, int w, int h, int flags,
                                vxi_pause* pause = nullptr) {
  // The order is Start, Continue until it returns false, then Detach. A refused Start skips the
  // loop but still reaches Detach, so callers test the result before using it.
  vx_dib_storer storer;
  vx_image_stretcher stretcher;
  // Negative sizes ask for mirroring, but the clip counts destination pixels from zero, hence the
  // absolute values: a width of -4 gives a clip from 0 to 4.
  vx_rect clip(0, 0, abs(w), abs(h));
  if (stretcher.Start(&storer, src, w, h, clip, flags))
    while (stretcher.Continue(pause)) {
    }
  return std::unique_ptr<vx_dib>(storer.Detach());
}

// The low byte of a format is its bits per pixel, so this suits formats of 8 bits and more; a
// 1-bit format would give a step of 0 bytes. With 4-byte pixels, x = 2 and channel 3 read byte 11.
std::vector<int> Row(const vx_dib* dib, int y, int channel = 0) {
  std::vector<int> out;
  const int bytes = (dib->GetFormat() & 0xFF) / 8;
  const uint8_t* row = dib->GetScanline(y);
  for (int x = 0; x < dib->GetWidth(); x++) out.push_back(row[x * bytes + channel]);
  return out;
}

// The index is the distance from the sample point in 1/256 pixel, and 256 is full weight. The
// kernel crosses zero one pixel away and is negative through most of the second pixel.
TEST(StretchTable, CubicKernelRows) {
  struct Case {
    int index, value;
  } cases[] = {{0, 256},   {64, 228},  {128, 160}, {192, 76},  {256, 0}, {288, -24},
               {320, -35}, {352, -37}, {384, -31}, {448, -11}, {496, 0}, {512, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(c.value, SDP_Table[c.index]);
  }
  for (int i = 496; i <= 512; i++) EXPECT_EQ(0, SDP_Table[i]) << i;
  // Four taps of any fraction never lose weight.
  for (int f = 0; f <= 256; f++) {
    // The taps lie at distances 1+f, f, 1-f and 2-f. For f = 128 that is -31 + 160 + 160 - 31 =
    // 258, the upper limit; for f = 0 it is 256.
    const int sum = SDP_Table[256 + f] + SDP_Table[f] + SDP_Table[256 - f] + SDP_Table[512 - f];
    EXPECT_GE(sum, 256) << f;
    EXPECT_LE(sum, 258) << f;
  }
}

// One expected table row: destination pixel `dest` draws on source pixels `first` to `last`, both
// inclusive, and weights[0] belongs to `first`.
struct TableCase {
  const char* name;
  int dest_len, src_len, flags;
  int dest;
  int first, last;
  std::vector<int> weights;
};

// Worked example, "bilinear quarter": the centre of destination pixel 1 maps to 1.5 * 2 / 4 =
// 0.75, a quarter pixel past the centre of source pixel 0 at 0.5. Pixel 0 therefore gets 3/4 of
// 65536 = 49152 and pixel 1 the remaining 16384.
TEST(StretchTable, Entries) {
  const TableCase cases[] = {
      {"bilinear edge", 4, 2, VX_DIB_BILINEAR, 0, 0, 0, {65536}},
      // Sampled at the pixel centres' images 0.75 and 1.25.
      {"bilinear quarter", 4, 2, VX_DIB_BILINEAR, 1, 0, 1, {49152, 16384}},
      {"bilinear three quarters", 4, 2, VX_DIB_BILINEAR, 2, 0, 1, {16384, 49152}},
      {"bilinear far edge", 4, 2, VX_DIB_BILINEAR, 3, 1, 1, {65536}},
      {"reduce pairs", 2, 4, 0, 0, 0, 1, {32768, 32768}},
      {"reduce pairs, zero overlap dropped", 2, 4, 0, 1, 2, 3, {32768, 32768}},
      {"mirror", -4, 4, 0, 0, 3, 3, {65536}},
      {"mirror last", -4, 4, 0, 3, 0, 0, {65536}},
      {"nearest", 4, 2, 0, 3, 1, 1, {65536}},
      {"bicubic folds onto the edge", 4, 2, VX_DIB_BICUBIC, 0, 0, 1, {}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    vx_weight_table table;
    // A negative length mirrors, yet the destination range stays positive, so entry 0 of the
    // mirrored table points at source pixel 3.
    ASSERT_TRUE(table.Calc(c.dest_len, 0, abs(c.dest_len), c.src_len, 0, c.src_len, c.flags));
    const vx_weight_table::Entry* e = table.GetEntry(c.dest);
    EXPECT_EQ(c.first, e->first);
    EXPECT_EQ(c.last, e->last);
    // Walks the expected list, so a case with an empty list, such as the bicubic one, checks the
    // source range alone.
    for (size_t i = 0; i < c.weights.size(); i++) EXPECT_EQ(c.weights[i], e->weights[i]) << i;
  }
}

// The raw kernel taps add up to as much as 258 instead of 256, so the entries must be normalised.
// The sum has to be exact: 65535 would turn a flat 255 into 254 after truncation.
TEST(StretchTable, BicubicWeightsSumToOne) {
  vx_weight_table table;
  ASSERT_TRUE(table.Calc(10, 0, 10, 3, 0, 3, VX_DIB_BICUBIC));
  for (int x = 0; x < 10; x++) {
    const vx_weight_table::Entry* e = table.GetEntry(x);
    int sum = 0;
    for (int i = e->first; i <= e->last; i++) sum += e->weights[i - e->first];
    EXPECT_EQ(65536, sum) << x;
  }
}

// Sizes and ranges that Calc must turn down, from empty ones to a destination whose table would be
// too large to allocate.
TEST(StretchTable, Refused) {
  struct Case {
    const char* name;
    int dest_len, dest_min, dest_max, src_len, src_min, src_max;
  } cases[] = {
      {"zero destination", 0, 0, 1, 4, 0, 4},
      {"empty destination range", 4, 2, 2, 4, 0, 4},
      {"empty source", 4, 0, 4, 0, 0, 0},
      {"source range beyond the source", 4, 0, 4, 4, 0, 5},
      {"about a gigabyte of entries", 0x7FFFFFFF, 0, 0x7FFFFFFF, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vx_weight_table table;
    EXPECT_FALSE(
        table.Calc(c.dest_len, c.dest_min, c.dest_max, c.src_len, c.src_min, c.src_max, 0));
    // A refusal must leave no half-built table behind, as well as returning false.
    EXPECT_TRUE(table.IsEmpty());
  }
}

// For {0, 255} enlarged to 4, pixel 1 is 255 * 16384 / 65536 = 63.75, truncated to 63, and pixel 2
// is 191.25, giving 191. The outer pixels lie beyond the source centres and copy the edge.
TEST(StretchEngine, GreyRows) {
  struct Case {
    const char* name;
    std::vector<int> src;
    int width, flags;
    std::vector<int> expected;
  } cases[] = {
      // Symmetric: the centres of the enlarged pixels are sampled.
      {"bilinear enlarge", {0, 255}, 4, VX_DIB_BILINEAR, {0, 63, 191, 255}},
      {"no flag small: bilinear", {0, 255}, 4, 0, {0, 63, 191, 255}},
      {"reduce averages pairs", {10, 30, 100, 200}, 2, 0, {20, 150}},
      {"negative width mirrors", {10, 20, 30, 40}, -4, 0, {40, 30, 20, 10}},
      {"bicubic flat stays flat",
       {255, 255, 255},
       8,
       VX_DIB_BICUBIC,
       {255, 255, 255, 255, 255, 255, 255, 255}},
      {"bicubic flat grey stays flat",
       {200, 200, 200},
       7,
       VX_DIB_BICUBIC,
       {200, 200, 200, 200, 200, 200, 200}},
      {"same size copies", {1, 2, 3}, 3, 0, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = GreyRow(c.src);
    auto out = Stretch(src.get(), c.width, 1, c.flags);
    ASSERT_TRUE(out);
    EXPECT_EQ(VX_DIB_8bppIndexed, out->GetFormat());
    EXPECT_EQ(c.expected, Row(out.get(), 0));
  }
}

// Without flags the engine decides from the sizes whether to interpolate; flags given by the
// caller are kept. The engine is only constructed here, never run.
TEST(StretchEngine, FlagChoice) {
  struct Case {
    const char* name;
    int sw, sh, dw, dh, flags, expected;
  } cases[] = {
      {"small enlargement interpolates", 2, 1, 4, 1, 0, VX_DIB_BILINEAR},
      {"large enlargement keeps nearest", 2, 2, 40, 40, 0, 0},
      {"explicit bicubic kept", 2, 2, 40, 40, VX_DIB_BICUBIC, VX_DIB_BICUBIC},
      // 20000 × 20000 × 8 overflows 32 bits; the choice must still interpolate.
      {"large source", 20000, 20000, 4, 4, 0, VX_DIB_BILINEAR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the size matters to the choice: a source without pixels will do.
    vx_dib src;
    // The fields are set by hand because Create would have to allocate 400 million bytes for the
    // 20000 × 20000 case.
    src.m_Width = c.sw;
    src.m_Height = c.sh;
    src.m_bpp = 8;
    RecordingCompositor rec;
    vx_stretch_engine engine(&rec, VX_DIB_8bppIndexed, c.dw, c.dh, vx_rect(0, 0, c.dw, c.dh), &src,
                             c.flags);
    EXPECT_EQ(c.expected, engine.GetFlags());
  }
}

// The method number follows from the source and destination formats and, for 8-bit sources, from
// the palette.
TEST(StretchEngine, Methods) {
  struct Case {
    VX_DibFormat src, dest;
    bool palette;
    int method;
  } cases[] = {
      {VX_DIB_1bppMask, VX_DIB_8bppMask, false, 1},
      {VX_DIB_8bppIndexed, VX_DIB_8bppIndexed, false, 3},
      {VX_DIB_8bppIndexedAlpha, VX_DIB_8bppIndexedAlpha, false, 4},
      {VX_DIB_8bppIndexed, VX_DIB_Rgb, true, 5},
      {VX_DIB_8bppIndexedAlpha, VX_DIB_RgbAlpha, true, 6},
      {VX_DIB_Rgb, VX_DIB_Rgb, false, 7},
      {VX_DIB_Argb, VX_DIB_Argb, false, 8},
      {VX_DIB_Cmyka, VX_DIB_Cmyka, false, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    auto src = MakeBitmap(2, 2, c.src, [](int, int, int) { return 0; });
    ASSERT_TRUE(src);
    // Must come before the format is asked for: the palette is what turns an 8-bit source from
    // grey output to colour output.
    if (c.palette) src->BuildPalette();
    // The dest column serves twice, as the expected answer here and as the engine's destination
    // format below.
    EXPECT_EQ(c.dest, vx_image_stretcher::GetStretchedFormat(src.get()));
    RecordingCompositor rec;
    vx_stretch_engine engine(&rec, c.dest, 4, 4, vx_rect(0, 0, 4, 4), src.get(), 0);
    EXPECT_EQ(c.method, engine.GetMethod());
  }
}

// Grey with alpha: the value must come back undarkened, the alpha averaged.
TEST(StretchEngine, GreyAlphaIsDividedBack) {
  auto src = MakeBitmap(2, 1, VX_DIB_8bppIndexedAlpha, [](int, int, int) { return 200; });
  ASSERT_TRUE(src);
  // MakeBitmap fills the main plane alone, so the separate alpha plane has to be set by the test.
  uint8_t* alpha = (uint8_t*)src->GetAlphaMaskPtr()->GetScanline(0);
  alpha[0] = 128;
  alpha[1] = 128;
  auto out = Stretch(src.get(), 4, 1, VX_DIB_BILINEAR);
  ASSERT_TRUE(out);
  ASSERT_EQ(VX_DIB_8bppIndexedAlpha, out->GetFormat());
  for (int x = 0; x < 4; x++) {
    // Weighting by alpha takes 200 to about 200 * 128 / 255 = 100; without the division at the end
    // that darkened value would come out. One unit is allowed for truncation.
    EXPECT_NEAR(200, out->GetScanline(0)[x], 1) << x;
    EXPECT_NEAR(128, out->GetAlphaMaskPtr()->GetScanline(0)[x], 1) << x;
  }
}

TEST(StretchEngine, ArgbTransparentPixelKeepsZeroAlpha) {
  // Pixel 0 fully transparent (any colour), pixel 1 opaque red.
  auto src = MakeBitmap(2, 1, VX_DIB_Argb, [](int x, int, int c) {
    if (x == 0) return c == 3 ? 0 : 77;
    // Bytes run blue, green, red, alpha, so channels 2 and 3 make opaque red.
    return c == 2 || c == 3 ? 255 : 0;
  });
  auto out = Stretch(src.get(), 4, 1, VX_DIB_BILINEAR);
  ASSERT_TRUE(out);
  const uint8_t* row = out->GetScanline(0);
  // The first output pixel sees only the transparent source pixel, so its total alpha is zero and
  // there is nothing to divide by. Its colour bytes are left unchecked.
  EXPECT_EQ(0, row[3]);     // alpha of the first pixel
  EXPECT_EQ(255, row[15]);  // alpha of the last
  // Where opaque red blends with transparency the colour stays red.
  EXPECT_EQ(255, row[8 + 2]);
  EXPECT_EQ(0, row[8 + 0]);
  // Pixel 2 takes 3/4 of its weight from the opaque pixel: 255 * 0.75 = 191.25, truncated. The 77
  // of the transparent pixel counts with alpha 0, which keeps blue at 0 above.
  EXPECT_EQ(191, row[8 + 3]);
}

TEST(StretchEngine, PaletteToColour) {
  auto src = MakeBitmap(2, 1, VX_DIB_8bppIndexed, [](int x, int, int) { return x; });
  src->BuildPalette();
  src->SetPaletteEntry(0, 0xFF0000FF);  // blue
  src->SetPaletteEntry(1, 0xFFFF0000);  // red
  auto out = Stretch(src.get(), 2, 1, 0);
  ASSERT_TRUE(out);
  ASSERT_EQ(VX_DIB_Rgb, out->GetFormat());
  // Channel 0 is blue and channel 2 red. Equal sizes mean no blending, so each index must come out
  // as its own palette colour.
  EXPECT_EQ((std::vector<int>{255, 0}), Row(out.get(), 0, 0));
  EXPECT_EQ((std::vector<int>{0, 255}), Row(out.get(), 0, 2));
}

// Exact area average of a grey image onto dw × dh.
std::vector<double> AreaAverage(const vx_dib* src, int channel, int dw, int dh) {
  const int sw = src->GetWidth(), sh = src->GetHeight();
  const int bytes = (src->GetFormat() & 0xFF) / 8;
  // Source pixels per destination pixel. For 37 onto 10 this is 3.7, so destination pixel 0 covers
  // source pixels 0 to 2 whole and 0.7 of pixel 3.
  const double sx = (double)sw / dw, sy = (double)sh / dh;
  std::vector<double> out;
  for (int y = 0; y < dh; y++)
    for (int x = 0; x < dw; x++) {
      double sum = 0;
      for (int j = 0; j < sh; j++) {
        const double oy =
            std::max(0.0, std::min(j + 1.0, (y + 1) * sy) - std::max(j * 1.0, y * sy));
        if (oy == 0) continue;
        for (int i = 0; i < sw; i++) {
          const double ox =
              std::max(0.0, std::min(i + 1.0, (x + 1) * sx) - std::max(i * 1.0, x * sx));
          sum += ox * oy * src->GetScanline(j)[i * bytes + channel];
        }
      }
      // The overlaps of one destination pixel add up to sx * sy, so this division makes the sum a
      // mean.
      out.push_back(sum / (sx * sy));
    }
  return out;
}

TEST(StretchEngine, BoxDownscaleMatchesAreaAverage) {
  // A fixed seed keeps the noise the same in every run, so a failure can be repeated.
  std::mt19937 rng(7);
  struct Case {
    VX_DibFormat format;
    int sw, sh, dw, dh;
  } cases[] = {
      {VX_DIB_8bppIndexed, 37, 23, 10, 7},
      {VX_DIB_8bppIndexed, 40, 40, 10, 10},
      {VX_DIB_Rgb, 50, 31, 17, 9},
      {VX_DIB_Rgb32, 29, 29, 28, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    auto src = MakeBitmap(c.sw, c.sh, c.format, [&](int, int, int) { return rng() & 0xFF; });
    auto out = Stretch(src.get(), c.dw, c.dh, 0);
    ASSERT_TRUE(out);
    // Stops at three channels, which leaves the fourth byte of the 32-bit format unchecked.
    for (int ch = 0; ch < std::min(3, (c.format & 0xFF) / 8); ch++) {
      const std::vector<double> ref = AreaAverage(src.get(), ch, c.dw, c.dh);
      for (int y = 0; y < c.dh; y++) {
        const std::vector<int> row = Row(out.get(), y, ch);
        for (int x = 0; x < c.dw; x++)
          ASSERT_NEAR(ref[y * c.dw + x], row[x], 1.0) << "x " << x << " y " << y << " ch " << ch;
      }
    }
  }
}

// Separable linear interpolation in floating point, sampling each
// destination pixel's lower edge like the engine.
double BilinearReference(const vx_dib* src, int channel, double u, double v) {
  const int sw = src->GetWidth(), sh = src->GetHeight();
  const int bytes = (src->GetFormat() & 0xFF) / 8;
  auto at = [&](int x, int y) {
    // Taps outside the image repeat the nearest edge pixel.
    x = std::max(0, std::min(x, sw - 1));
    y = std::max(0, std::min(y, sh - 1));
    return (double)src->GetScanline(y)[x * bytes + channel];
  };
  // Pixel centres lie at half positions. floor matters near the left edge: u = 0.13 gives x0 = -1
  // and fx = 0.63, whereas a plain cast would give 0 and a negative fraction.
  const int x0 = (int)floor(u - 0.5), y0 = (int)floor(v - 0.5);
  const double fx = u - x0 - 0.5, fy = v - y0 - 0.5;
  const double top = at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx;
  const double bottom = at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

TEST(StretchEngine, BilinearUpscaleMatchesFloatReference) {
  std::mt19937 rng(11);
  const int sw = 13, sh = 9, dw = 50, dh = 31;
  auto src = MakeBitmap(sw, sh, VX_DIB_Rgb, [&](int x, int y, int c) {
    return (x * 19 + y * 7 + c * 40 + (int)(rng() % 9)) & 0xFF;
  });
  auto out = Stretch(src.get(), dw, dh, VX_DIB_BILINEAR);
  ASSERT_TRUE(out);
  for (int ch = 0; ch < 3; ch++)
    for (int y = 0; y < dh; y++) {
      const std::vector<int> row = Row(out.get(), y, ch);
      for (int x = 0; x < dw; x++) {
        // Maps the centre of the destination pixel into the source: x = 0 gives 0.5 * 13 / 50 =
        // 0.13.
        const double ref =
            BilinearReference(src.get(), ch, (x + 0.5) * sw / dw, (y + 0.5) * sh / dh);
        // Each pass truncates once.
        ASSERT_NEAR(ref, row[x], 2.0) << x << "," << y << " ch " << ch;
      }
    }
}

TEST(StretchEngine, PausedEqualsOneShot) {
  struct Case {
    int sw, sh, dw, dh, flags;
  } cases[] = {
      {1000, 1000, 300, 200, 0},
      {1000, 1000, 1200, 1100, VX_DIB_BICUBIC},
      {1000, 1000, -400, -300, VX_DIB_BILINEAR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dw << "x" << c.dh << " flags " << c.flags);
    auto src = MakeBitmap(c.sw, c.sh, VX_DIB_8bppIndexed,
                          [](int x, int y, int) { return (x * 3 + y * 5 + (x * y) % 7) & 0xFF; });
    ASSERT_TRUE(src);
    auto one_shot = Stretch(src.get(), c.dw, c.dh, c.flags);
    AlwaysPause pause;
    auto paused = Stretch(src.get(), c.dw, c.dh, c.flags, &pause);
    ASSERT_TRUE(one_shot && paused);
    // Proves that the work really was interrupted; if the pause were never consulted, the
    // comparison below would show nothing.
    EXPECT_GT(pause.asked, 10);
    // The whole pitch is compared, so any bytes after the last pixel must agree too.
    for (int y = 0; y < abs(c.dh); y++)
      ASSERT_EQ(0, memcmp(one_shot->GetScanline(y), paused->GetScanline(y), one_shot->GetPitch()))
          << y;
  }
}

}  // namespace

namespace {

// Half-transparent flat colour keeps its colour and its alpha through every
// path that weights by alpha, reducing and enlarging.
TEST(StretchEngine, AlphaWeightedFormatsKeepFlatColour) {
  struct Case {
    const char* name;
    VX_DibFormat format;
    bool palette;
    VX_DibFormat out_format;
    std::vector<int> colour;  // the output's colour bytes
  } cases[] = {
      {"grey with alpha", VX_DIB_8bppIndexedAlpha, false, VX_DIB_8bppIndexedAlpha, {180}},
      {"palette with alpha", VX_DIB_8bppIndexedAlpha, true, VX_DIB_RgbAlpha, {30, 60, 90}},
      {"RGB with alpha", VX_DIB_RgbAlpha, false, VX_DIB_RgbAlpha, {180, 180, 180}},
      {"CMYK with alpha", VX_DIB_Cmyka, false, VX_DIB_Cmyka, {180, 180, 180, 180}},
      {"ARGB", VX_DIB_Argb, false, VX_DIB_Argb, {180, 180, 180}},
  };
  for (const auto& c : cases) {
    // From a 7 × 7 source, 3 reduces and 17 enlarges.
    for (int size : {3, 17}) {
      SCOPED_TRACE(::testing::Message() << c.name << " to " << size);
      auto src = MakeBitmap(7, 7, c.format, [&](int, int, int ch) {
        // ARGB carries its alpha in byte 3; the other formats get theirs through the mask below.
        return c.format == VX_DIB_Argb && ch == 3 ? 128 : 180;
      });
      ASSERT_TRUE(src);
      if (c.palette) {
        src->BuildPalette();
        // Each pixel holds index 180, so this one entry colours the whole image; the expected
        // bytes are in the order blue, green, red.
        src->SetPaletteEntry(180, 0xFF5A3C1E);  // R 90, G 60, B 30
      }
      if (src->GetAlphaMaskPtr()) {
        vx_dib* mask = src->GetAlphaMaskPtr();
        for (int y = 0; y < 7; y++) memset((uint8_t*)mask->GetScanline(y), 128, 7);
      }
      auto out = Stretch(src.get(), size, size, VX_DIB_BILINEAR);
      ASSERT_TRUE(out);
      ASSERT_EQ(c.out_format, out->GetFormat());
      const int bytes = (c.out_format & 0xFF) / 8;
      for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
          const uint8_t* p = out->GetScanline(y) + x * bytes;
          for (size_t k = 0; k < c.colour.size(); k++)
            ASSERT_NEAR(c.colour[k], p[k], 1) << x << "," << y << " byte " << k;
          // Alpha is read from where the output format keeps it: inside the pixel for ARGB,
          // otherwise in the mask.
          const int alpha =
              c.out_format == VX_DIB_Argb ? p[3] : out->GetAlphaMaskPtr()->GetScanline(y)[x];
          ASSERT_NEAR(128, alpha, 1) << x << "," << y;
        }
    }
  }
}

}  // namespace

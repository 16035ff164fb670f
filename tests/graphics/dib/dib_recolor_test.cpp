/*
 * Exercises the vx_dib operations that change a bitmap's colours in place: the two-colour ramp,
 * error-diffusion dithering, reduction to one grey byte per pixel, and gamma. Tests take small
 * filled bitmaps from Make, run an operation and read pixels, palette entries or raw bytes back
 * from the same object. Return values matter as much as pixels, since a refusal is reported as 0
 * while a broken precondition ends the process.
 */
#include <gtest/gtest.h>

#include <memory>

#include "vx/vx_dib.h"
#include "vx/vx_util.h"

namespace {

std::unique_ptr<vx_dib> Make(int w, int h, VX_DibFormat f, uint32_t fill = 0) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(w, h, f));
  dib->Clear(fill);
  return dib;
}

struct ScaleCase {
  const char* name;
  VX_DibFormat format;
  uint32_t pixel;  // ARGB, or a CMYK word
  // In RGB cases red is the low byte here, unlike in pixel and want: 0x0000FF turns a black pixel
  // into 0xFFFF0000. In CMYK cases cyan is the high byte and black the low one, so 0xFF is pure
  // black ink.
  uint32_t fore, back;
  uint32_t want;  // GetPixel afterwards
};

// Lightness, (30r + 59g + 11b) / 100, picks the place between fore at 0 and back at 255. Red gives
// 30 * 255 / 100 = 76 = 0x4C.
const ScaleCase kScaleCases[] = {
    {"identity makes grey", VX_DIB_Rgb, 0xFFFF0000u, 0, 0xFFFFFF, 0xFF4C4C4Cu},
    {"red on white: black", VX_DIB_Rgb, 0xFF000000u, 0x0000FF, 0xFFFFFF, 0xFFFF0000u},
    {"red on white: white", VX_DIB_Rgb, 0xFFFFFFFFu, 0x0000FF, 0xFFFFFF, 0xFFFFFFFFu},
    {"red on white: mid grey", VX_DIB_Rgb32, 0xFF808080u, 0x0000FF, 0xFFFFFF, 0xFFFF8080u},
    {"argb keeps its alpha", VX_DIB_Argb, 0x40000000u, 0x0000FF, 0xFFFFFF, 0x40FF0000u},
    {"cmyk identity", VX_DIB_Cmyk, 0xFF000000u, 0xFF, 0, 0},  // want computed below
    {"cmyk ramp black", VX_DIB_Cmyk, 0x000000FFu, 0x10203040u, 0, 0},
};

TEST(DibColorScale, Table) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(c.name);
    auto dib = Make(2, 2, c.format, c.pixel);
    EXPECT_EQ(1, dib->ConvertColorScale(c.fore, c.back));
    if (c.format != VX_DIB_Cmyk) {
      EXPECT_EQ(c.want, dib->GetPixel(1, 1));
      continue;
    }
    // Pixel (1, 1) at four bytes a pixel, so the step between rows and the step along a row are
    // both tested.
    const uint8_t* p = dib->GetScanline(1) + 4;
    if (c.fore == 0xFF) {
      // Pure cyan: C = M = Y = 0, K = 255 minus its lightness.
      int r, g, bl;
      vx_cmyk_to_srgb_adobe_1(255, 0, 0, 0, r, g, bl);
      EXPECT_EQ(0, p[0] | p[1] | p[2]);
      EXPECT_EQ(255 - (30 * r + 59 * g + 11 * bl) / 100, p[3]);
    } else {
      // Full black ink: each ink is its share of the foreground by darkness.
      int r, g, bl;
      vx_cmyk_to_srgb_adobe_1(0, 0, 0, 255, r, g, bl);
      const int d = 255 - (30 * r + 59 * g + 11 * bl) / 100;
      EXPECT_EQ(0x10 * d / 255, p[0]);
      EXPECT_EQ(0x20 * d / 255, p[1]);
      EXPECT_EQ(0x30 * d / 255, p[2]);
      EXPECT_EQ(0x40 * d / 255, p[3]);
    }
  }
}

TEST(DibColorScale, PaletteBitmaps) {
  auto gray = Make(2, 2, VX_DIB_8bppIndexed);
  // Black to white is what a grey bitmap without a palette already means, so none is attached; the
  // red ramp below needs one.
  EXPECT_EQ(1, gray->ConvertColorScale(0, 0xFFFFFF));
  EXPECT_EQ(nullptr, gray->GetPalette());
  EXPECT_EQ(1, gray->ConvertColorScale(0x0000FF, 0xFFFFFF));
  ASSERT_NE(nullptr, gray->GetPalette());
  EXPECT_EQ(0xFFFF0000u, gray->GetPaletteEntry(0));
  EXPECT_EQ(0xFFFFFFFFu, gray->GetPaletteEntry(255));

  vx_dib empty;
  EXPECT_EQ(0, empty.ConvertColorScale(0, 0));
}

TEST(DibDither, ExactTermsWithFineLevels) {
  // 200 goes to 0xAA with an error of 30; the levels also hold the values
  // the four terms produce, so the neighbours keep them exactly.
  const uint32_t levels[] = {0, 0xAA, 13, 1, 9, 5};
  auto dib = Make(4, 4, VX_DIB_8bppIndexed);
  memset(dib->GetBuffer(), 0, dib->GetPitch() * 4);
  uint8_t* b = dib->GetBuffer();
  const int pitch = dib->GetPitch();
  // The error 200 - 170 = 30 is split as 30 * 7 / 16 = 13 right, 30 / 16 = 1 below right, 30 * 5 /
  // 16 = 9 below and 30 * 3 / 16 = 5 below left, fractions dropped.
  b[pitch + 1] = 200;  // pixel (1, 1)
  EXPECT_EQ(1, dib->DitherFS(levels, 6, nullptr));
  EXPECT_EQ(0xAA, b[pitch + 1]);
  EXPECT_EQ(13, b[pitch + 2]);
  EXPECT_EQ(1, b[2 * pitch + 2]);
  EXPECT_EQ(9, b[2 * pitch + 1]);
  EXPECT_EQ(5, b[2 * pitch + 0]);
}

TEST(DibDither, Refusals) {
  const uint32_t levels[2] = {0, 255};
  auto rgb32 = Make(8, 8, VX_DIB_Rgb32);
  EXPECT_EQ(0, rgb32->DitherFS(levels, 2));
  auto tiny = Make(3, 3, VX_DIB_8bppIndexed);
  EXPECT_EQ(0, tiny->DitherFS(levels, 2));
  // As wide as the refused 3 x 3 bitmap but taller, so a width of 3 alone is no ground for
  // refusal.
  auto narrow = Make(3, 8, VX_DIB_8bppIndexed);
  EXPECT_EQ(1, narrow->DitherFS(levels, 2));
  auto palette = Make(8, 8, VX_DIB_8bppIndexed);
  palette->BuildPalette();
  EXPECT_EQ(0, palette->DitherFS(levels, 2));
  auto mask = Make(8, 8, VX_DIB_8bppMask);
  EXPECT_EQ(0, mask->DitherFS(levels, 2));
  // Null levels are accepted despite the count of 3; byte 9, pixel (1, 1) at pitch 8, goes from
  // 0x77 to 0.
  auto none = Make(8, 8, VX_DIB_8bppIndexed, 0xFF777777u);
  EXPECT_EQ(1, none->DitherFS(nullptr, 3));
  EXPECT_EQ(0, none->GetBuffer()[9]);
}

TEST(DibGrayData, Cases) {
  auto rgb = Make(3, 2, VX_DIB_Rgb, 0xFFFF0000u);
  EXPECT_EQ(1, rgb->GetGrayData());
  EXPECT_EQ(VX_DIB_8bppMask, rgb->GetFormat());
  EXPECT_EQ(76, rgb->GetBuffer()[2]);

  // Nine pixels reach into a second source byte. Only pixel 0 has its bit set, so it takes green,
  // 59 * 255 / 100 = 150, and pixel 8 takes blue, 11 * 255 / 100 = 28.
  auto bits = Make(9, 1, VX_DIB_1bppIndexed);
  bits->SetPaletteEntry(0, 0xFF0000FFu);
  bits->SetPaletteEntry(1, 0xFF00FF00u);
  bits->GetBuffer()[0] = 0x80;
  EXPECT_EQ(1, bits->GetGrayData());
  EXPECT_EQ(150, bits->GetBuffer()[0]);
  EXPECT_EQ(28, bits->GetBuffer()[8]);

  auto gray = Make(3, 2, VX_DIB_8bppIndexed);
  EXPECT_EQ(0, gray->GetGrayData());  // no palette
  auto argb = Make(3, 2, VX_DIB_Argb);
  EXPECT_EQ(0, argb->GetGrayData());
  EXPECT_EQ(VX_DIB_Argb, argb->GetFormat());
}

struct GammaCase {
  int flag;
  int in;
  int out;
};

const GammaCase kGammaCases[] = {
    {1, 1, 13}, {1, 32, 99}, {1, 128, 188}, {1, 255, 255}, {1, 0, 0},
    {0, 7, 1},  {0, 32, 4},  {0, 128, 55},  {0, 255, 255}, {0, 0, 0},
};

TEST(DibGamma, Table) {
  for (const GammaCase& c : kGammaCases) {
    SCOPED_TRACE(testing::Message() << c.flag << " " << c.in);
    auto dib = Make(5, 1, VX_DIB_8bppMask);
    memset(dib->GetBuffer(), c.in, 5);
    EXPECT_EQ(1, dib->GammaAdjust(c.flag));
    EXPECT_EQ(c.out, dib->GetBuffer()[4]);
  }
}

TEST(DibGamma, RoundTrips) {
  auto dib = Make(256, 1, VX_DIB_8bppMask);
  for (int i = 0; i < 256; i++) dib->GetBuffer()[i] = (uint8_t)i;
  dib->GammaAdjust(1);
  dib->GammaAdjust(0);
  for (int i = 0; i < 256; i++) ASSERT_NEAR(i, dib->GetBuffer()[i], 1) << i;
  EXPECT_EQ(76, dib->GetBuffer()[75]);
  // The order of the two passes matters: with flag 0 first, inputs 1 to 6 collapse to 0, and flag
  // 1 maps 0 to 0, so they cannot be recovered.
  for (int i = 0; i < 256; i++) dib->GetBuffer()[i] = (uint8_t)i;
  dib->GammaAdjust(0);
  dib->GammaAdjust(1);
  for (int i = 1; i <= 6; i++) EXPECT_EQ(0, dib->GetBuffer()[i]) << i;
  vx_dib empty;
  EXPECT_EQ(0, empty.GammaAdjust(1));
}

TEST(DibRecolorDeathTest, Preconditions) {
  auto mask = Make(2, 2, VX_DIB_8bppMask);
  // EXPECT_DEATH runs the call in a child process and matches the pattern against its error
  // output, so rewording the checked condition breaks the test.
  EXPECT_DEATH(mask->ConvertColorScale(0, 0xFFFFFF), "IsAlphaMask");
  auto rgb = Make(2, 2, VX_DIB_Rgb);
  EXPECT_DEATH(rgb->GammaAdjust(1), "GetBPP\\(\\) == 8");
}

}  // namespace

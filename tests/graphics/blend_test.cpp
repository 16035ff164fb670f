#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>

#include "vx/vx_blend.h"

// Double-precision reference of the PDF blend functions (ISO 32000-1, 11.3.5),
// on values in 0..1.
namespace ref {

double Separable(int mode, double cb, double cs) {
  switch (mode) {
    case 1:
      return cb * cs;
    case 2:
      return cb + cs - cb * cs;
    case 3:  // Overlay = HardLight(cs, cb)
      std::swap(cb, cs);
      /* fall through */
    case 8:
      if (cs <= 0.5) return cb * 2 * cs;
      return cb + (2 * cs - 1) - cb * (2 * cs - 1);
    case 4:
      return std::min(cb, cs);
    case 5:
      return std::max(cb, cs);
    case 6:
      return cs < 1 ? std::min(1.0, cb / (1 - cs)) : 1;
    case 7:
      return cs > 0 ? 1 - std::min(1.0, (1 - cb) / cs) : 0;
    case 9: {
      if (cs <= 0.5) return cb - (1 - 2 * cs) * cb * (1 - cb);
      double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : sqrt(cb);
      return cb + (2 * cs - 1) * (d - cb);
    }
    case 10:
      return fabs(cb - cs);
    case 11:
      return cb + cs - 2 * cb * cs;
  }
  return cs;
}

struct Rgb {
  double r, g, b;
};
double Lum(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
double Max(Rgb c) { return std::max(c.r, std::max(c.g, c.b)); }
double Min(Rgb c) { return std::min(c.r, std::min(c.g, c.b)); }
Rgb ClipColor(Rgb c) {
  double l = Lum(c), n = Min(c), x = Max(c);
  if (n < 0)
    c = {l + (c.r - l) * l / (l - n), l + (c.g - l) * l / (l - n), l + (c.b - l) * l / (l - n)};
  if (x > 1)
    c = {l + (c.r - l) * (1 - l) / (x - l), l + (c.g - l) * (1 - l) / (x - l),
         l + (c.b - l) * (1 - l) / (x - l)};
  return c;
}
// Set when the last SetLum had to clip, or came within two levels of it.
bool near_clip = false;
Rgb SetLum(Rgb c, double l) {
  double d = l - Lum(c);
  Rgb s{c.r + d, c.g + d, c.b + d};
  near_clip = Min(s) < 2 / 255.0 || Max(s) > 253 / 255.0;
  return ClipColor(s);
}
double Sat(Rgb c) { return Max(c) - Min(c); }
Rgb SetSat(Rgb c, double s) {
  double mx = Max(c), mn = Min(c);
  if (mx == mn) return {0, 0, 0};
  return {(c.r - mn) * s / (mx - mn), (c.g - mn) * s / (mx - mn), (c.b - mn) * s / (mx - mn)};
}
Rgb NonSeparable(int mode, Rgb cb, Rgb cs) {
  switch (mode) {
    case 21:
      return SetLum(SetSat(cs, Sat(cb)), Lum(cb));
    case 22:
      return SetLum(SetSat(cb, Sat(cs)), Lum(cb));
    case 23:
      return SetLum(cs, Lum(cb));
    default:
      return SetLum(cb, Lum(cs));
  }
}

}  // namespace ref

TEST(Blend, SeparableModesAgreeWithReference) {
  // The 8-bit forms truncate once after each product, so they stay within one
  // level of the exact value. Soft light reads its square-root term from a
  // table of whole values (truncated below 64), which adds up to one more.
  for (int mode = 1; mode <= 11; mode++) {
    const double tolerance = mode == 9 ? 2.0 : 1.0;
    double worst = 0;
    for (int b = 0; b <= 255; b++) {
      for (int s = 0; s <= 255; s++) {
        int got = _BLEND(mode, b, s);
        ASSERT_GE(got, 0) << "mode " << mode << " b " << b << " s " << s;
        ASSERT_LE(got, 255) << "mode " << mode << " b " << b << " s " << s;
        double want = ref::Separable(mode, b / 255.0, s / 255.0) * 255;
        worst = std::max(worst, fabs(got - want));
        ASSERT_LE(fabs(got - want), tolerance) << "mode " << mode << " b " << b << " s " << s;
      }
    }
    EXPECT_LT(worst, tolerance) << "mode " << mode;
  }
}

TEST(Blend, SeparableEdgeValues) {
  struct Case {
    int mode, b, s, want;
  } cases[] = {
      {1, 100, 200, 78},
      {2, 100, 200, 222},
      {3, 200, 100, 189},
      {9, 100, 200, 134},
      {9, 100, 50, 64},
      {6, 0, 255, 255},
      {7, 255, 0, 0},
      {4, 10, 20, 10},
      {5, 10, 20, 20},
      {10, 10, 200, 190},
      {11, 100, 200, 144},
      // Branch points: 127 multiplies, 128 screens; soft light 127 is the
      // first branch.
      {3, 127, 200, 2 * 200 * 127 / 255},
      {3, 128, 200, 200 + 1 - 200 * 1 / 255},
      {8, 200, 127, 2 * 127 * 200 / 255},
      {8, 200, 128, 200 + 1 - 200 * 1 / 255},
      {9, 100, 127, 100 - 155 * 100 * 1 / 65025},
      // Anything but a separable mode returns the source.
      {0, 10, 20, 20},
      {15, 10, 20, 20},
      {22, 10, 20, 20},
      {-1, 10, 20, 20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(_BLEND(c.mode, c.b, c.s), c.want)
        << "mode " << c.mode << " b " << c.b << " s " << c.s;
}

TEST(Blend, SoftLightTableCheckValues) {
  struct Case {
    int index, value;
  } cases[] = {{0, 0},    {1, 3},     {2, 7},     {16, 53},   {32, 87},   {49, 112}, {63, 126},
               {64, 128}, {100, 160}, {128, 181}, {192, 221}, {254, 254}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(VX_SoftLightTable[c.index], c.value) << c.index;
  for (int i = 1; i < 256; i++) EXPECT_GE(VX_SoftLightTable[i], VX_SoftLightTable[i - 1]) << i;
}

// Backdrop and source grids for the non-separable modes.
static const int kLevels[] = {0, 1, 2, 15, 50, 100, 127, 128, 129, 180, 230, 253, 254, 255};

TEST(Blend, NonSeparableModesAgreeWithReference) {
  // Away from clipping, Color and Luminosity (a shift by whole luminosity
  // levels) stay within one level of the exact value, Hue and Saturation
  // (whose saturation step truncates too) within two. Near the clipping
  // edge, the whole-number luminosity is magnified by the pull toward l, so
  // there only a coarse bound and the range are checked.
  const int n = (int)(sizeof(kLevels) / sizeof(kLevels[0]));
  for (int mode = 21; mode <= 24; mode++) {
    const double tolerance = mode <= 22 ? 2.0 : 1.0;
    for (int i = 0; i < n * n * n; i++) {
      uint8_t src[3] = {(uint8_t)kLevels[i % n], (uint8_t)kLevels[i / n % n],
                        (uint8_t)kLevels[i / n / n]};  // blue, green, red
      for (int j = 0; j < n * n * n; j += 11) {
        uint8_t back[3] = {(uint8_t)kLevels[j % n], (uint8_t)kLevels[j / n % n],
                           (uint8_t)kLevels[j / n / n]};
        int got[3];
        _RGB_Blend(mode, src, back, got);
        ref::Rgb want = ref::NonSeparable(mode, {back[2] / 255.0, back[1] / 255.0, back[0] / 255.0},
                                          {src[2] / 255.0, src[1] / 255.0, src[0] / 255.0});
        double err = std::max(fabs(got[2] - want.r * 255),
                              std::max(fabs(got[1] - want.g * 255), fabs(got[0] - want.b * 255)));
        bool in_range = true;
        for (int k = 0; k < 3; k++) in_range = in_range && got[k] >= 0 && got[k] <= 255;
        if (!in_range || err > (ref::near_clip ? 14.0 : tolerance)) {
          ADD_FAILURE() << "mode " << mode << " error " << err << " src BGR " << (int)src[0] << ","
                        << (int)src[1] << "," << (int)src[2] << " back BGR " << (int)back[0] << ","
                        << (int)back[1] << "," << (int)back[2];
          return;
        }
      }
    }
  }
}

TEST(Blend, NonSeparableEdgeValues) {
  struct Case {
    int mode;
    uint8_t src[3], back[3];  // blue, green, red
    int want[3];              // blue, green, red
  } cases[] = {
      // Luminosity of a red backdrop from a grey 128 source: (307, 52, 52)
      // is pulled back toward 128.
      {24, {128, 128, 128}, {0, 0, 255}, {75, 75, 255}},
      // Hue and Color of pure blue over (200, 100, 50).
      {21, {255, 0, 0}, {50, 100, 200}, {255, 109, 109}},
      {23, {255, 0, 0}, {50, 100, 200}, {255, 108, 108}},
      // A grey source has no hue: the backdrop's luminosity as grey.
      {21, {90, 90, 90}, {50, 100, 200}, {124, 124, 124}},
      // Saturation of a grey source turns the backdrop grey.
      {22, {90, 90, 90}, {50, 100, 200}, {124, 124, 124}},
      // Equal components: either one may count as the middle one.
      {22, {0, 255, 255}, {10, 10, 200}, {0, 0, 224}},
  };
  for (const Case& c : cases) {
    int got[3];
    _RGB_Blend(c.mode, c.src, c.back, got);
    EXPECT_EQ(got[0], c.want[0]) << "mode " << c.mode;
    EXPECT_EQ(got[1], c.want[1]) << "mode " << c.mode;
    EXPECT_EQ(got[2], c.want[2]) << "mode " << c.mode;
  }
}

TEST(Blend, CmykNonSeparableKeepsBlackFromTheRightSide) {
  const uint8_t src[4] = {10, 200, 30, 77};  // C, M, Y, K
  const uint8_t back[4] = {150, 20, 90, 200};
  for (int mode = 21; mode <= 24; mode++) {
    int got[4];
    _CMYK_Blend(mode, src, back, got);
    EXPECT_EQ(got[3], mode == 24 ? 77 : 200) << "mode " << mode;
    // The colour channels are the complement of the RGB blend of the
    // complements.
    const uint8_t src_rgb[3] = {255 - 30, 255 - 200, 255 - 10};
    const uint8_t back_rgb[3] = {255 - 90, 255 - 20, 255 - 150};
    int rgb[3];
    _RGB_Blend(mode, src_rgb, back_rgb, rgb);
    EXPECT_EQ(got[0], 255 - rgb[2]);
    EXPECT_EQ(got[1], 255 - rgb[1]);
    EXPECT_EQ(got[2], 255 - rgb[0]);
  }
}

TEST(Blend, GreyAndCmykChannels) {
  struct Case {
    int mode, b, g, want;
  } grey[] = {{1, 100, 200, 78},   {21, 100, 200, 100}, {22, 100, 200, 100},
              {23, 100, 200, 100}, {24, 100, 200, 200}, {0, 100, 200, 200}};
  for (const Case& c : grey) EXPECT_EQ(VX_BlendGray(c.mode, c.b, c.g), c.want) << c.mode;
  // Multiply in ink space darkens like screen in RGB space.
  EXPECT_EQ(VX_BlendCmykChannel(1, 100, 200), 255 - _BLEND(1, 155, 55));
  EXPECT_EQ(VX_BlendCmykChannel(2, 0, 0), 0);
}

// Widget drawing on a bitmap: each page unit is 4 x 4 pixels, so the
// centre pixel of a unit shows its colour free of anti-aliased edges.
#include <gtest/gtest.h>

#include <memory>

#include "PDFWindow/pdw_utils.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

CPDW_Color kNone() { return CPDW_Color(); }

const int kUnits = 20;
const vx_matrix kUnitToDevice(4, 0, 0, -4, 0, 4 * kUnits);
const CPDW_Color kBlack(PDW_COLORTYPE_GRAY, 0);
const CPDW_Color kWhite(PDW_COLORTYPE_GRAY, 1);
const CPDW_Color kRed(PDW_COLORTYPE_RGB, 1, 0, 0);
const CPDW_Color kBlue(PDW_COLORTYPE_RGB, 0, 0, 1);

struct canvas {
  vx_dib bitmap;
  vx_device device;
  explicit canvas(uint32_t background = 0xFFFFFFFF) {
    bitmap.Create(4 * kUnits, 4 * kUnits, VX_DIB_Rgb32);
    bitmap.Clear(background);
    device.Attach(&bitmap);
  }
  // Colour at the centre of the unit square whose lower-left corner is (x, y).
  uint32_t At(int x, int y) const {
    return bitmap.GetPixel(4 * x + 2, 4 * (kUnits - y) - 2) & 0xFFFFFF;
  }
};

// Units painted from the rectangle's left edge along row y before the
// first unpainted one.
int RingFromLeft(const canvas& c, int left, int y, uint32_t inside) {
  int n = 0;
  while (c.At(left + n, y) != inside) ++n;
  return n;
}

TEST(PdwDrawBorder, RingWidthPerStyle) {
  struct Case {
    int style;
    float width;
    int ring;
  } cases[] = {{PDW_BORDER_SOLID, 2, 2},
               {PDW_BORDER_SOLID, 3, 3},
               {PDW_BORDER_BEVELED, 2, 2},
               {PDW_BORDER_INSET, 2, 2},
               {5, 2, 2},
               {77, 1, 1}};
  for (const Case& c : cases) {
    // The inside is green and must stay so.
    canvas cv(0xFF00FF00);
    CPDW_Utils::DrawBorder(&cv.device, &kUnitToDevice, pdf_rect(5, 15, 5, 15), c.width, kBlack,
                           kWhite, kRed, c.style, CPDW_Dash(), 255);
    EXPECT_EQ(RingFromLeft(cv, 5, 10, 0x00FF00), c.ring) << c.style;
    EXPECT_EQ(cv.At(10, 10), 0x00FF00u) << c.style;
    EXPECT_EQ(cv.At(4, 10), 0x00FF00u) << c.style;
  }
  canvas none;
  CPDW_Utils::DrawBorder(&none.device, &kUnitToDevice, pdf_rect(5, 15, 5, 15), 0, kBlack, kWhite,
                         kRed, PDW_BORDER_SOLID, CPDW_Dash(), 255);
  EXPECT_EQ(none.At(5, 10), 0xFFFFFFu);
}

TEST(PdwDrawBorder, BevelSplitsTheInnerHalf) {
  canvas cv;
  CPDW_Utils::DrawBorder(&cv.device, &kUnitToDevice, pdf_rect(5, 15, 5, 15), 2, kBlack, kBlue, kRed,
                         PDW_BORDER_BEVELED, CPDW_Dash(), 255);
  EXPECT_EQ(cv.At(5, 10), 0x000000u);   // outer unit: border colour
  EXPECT_EQ(cv.At(6, 10), 0x0000FFu);   // inner unit, left: left-top colour
  EXPECT_EQ(cv.At(10, 13), 0x0000FFu);  // inner unit, top
  EXPECT_EQ(cv.At(13, 10), 0xFF0000u);  // inner unit, right: right-bottom colour
  EXPECT_EQ(cv.At(10, 6), 0xFF0000u);   // inner unit, bottom
  EXPECT_EQ(cv.At(14, 10), 0x000000u);
}

TEST(PdwDrawBorder, DashesAreThreeOnThreeOffWhateverIsPassed) {
  for (const CPDW_Dash& dash : {CPDW_Dash(3, 0, 0), CPDW_Dash(1, 1, 0), CPDW_Dash(9, 2, 5)}) {
    canvas cv;
    CPDW_Utils::DrawBorder(&cv.device, &kUnitToDevice, pdf_rect(5, 15, 5, 15), 2, kBlack, kNone(),
                           kNone(), PDW_BORDER_DASH, dash, 255);
    // Up the left side from (6, 6): on 6..9, off 9..12, on 12..15.
    const bool want[] = {true, true, true, false, false, false, true, true};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(cv.At(5, 6 + i) == 0, want[i]) << dash.nDash << " at " << 6 + i;
    }
  }
}

TEST(PdwDrawBorder, UnderlineAndHalfAlphaRing) {
  canvas under;
  CPDW_Utils::DrawBorder(&under.device, &kUnitToDevice, pdf_rect(5, 15, 5, 15), 2, kBlack, kNone(),
                         kNone(), PDW_BORDER_UNDERLINE, CPDW_Dash(), 255);
  EXPECT_EQ(under.At(10, 5), 0u);
  EXPECT_EQ(under.At(10, 6), 0u);
  EXPECT_EQ(under.At(10, 7), 0xFFFFFFu);
  EXPECT_EQ(under.At(5, 10), 0xFFFFFFu);
  // Style 5 at alpha 255 paints black at 127 over white.
  canvas half;
  CPDW_Utils::DrawBorder(&half.device, &kUnitToDevice, pdf_rect(5, 15, 5, 15), 2, kBlack, kNone(),
                         kNone(), 5, CPDW_Dash(), 255);
  const int level = half.At(5, 10) & 0xFF;
  EXPECT_NEAR(level, 255 - 127, 1);
}

TEST(PdwDrawShadow, GraysTwelveToTwoFortyTwo) {
  canvas cv;
  CPDW_Utils::DrawShadow(&cv.device, &kUnitToDevice, 1, 0, pdf_rect(5, 15, 5, 15), 255, 0, 255);
  const int want[] = {12, 38, 63, 89, 114, 140, 165, 191, 216, 242};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(static_cast<int>(cv.At(10, 5 + i) & 0xFF), want[i]) << i;
  }
  EXPECT_EQ(cv.At(10, 16), 0xFFFFFFu);
  // Too thin for a single line.
  canvas thin;
  CPDW_Utils::DrawShadow(&thin.device, &kUnitToDevice, 1, 1, pdf_rect(5, 5.9f, 5, 5.9f), 255, 0, 0);
  EXPECT_EQ(thin.At(5, 5), 0xFFFFFFu);
}

TEST(PdwDrawArea, TriangleFilledInEitherTurn) {
  const vx_gpoint ccw[] = {{2, 2}, {18, 2}, {10, 18}};
  const vx_gpoint cw[] = {{2, 2}, {10, 18}, {18, 2}};
  for (const vx_gpoint* points : {ccw, cw}) {
    canvas cv;
    CPDW_Utils::DrawFillArea(&cv.device, &kUnitToDevice, points, 3, 0xFF000000);
    EXPECT_EQ(cv.At(10, 5), 0u);
    EXPECT_EQ(cv.At(3, 15), 0xFFFFFFu);
  }
}

TEST(PdwColourHelpers, IsBlackOrWhiteAndReverse) {
  struct Case {
    CPDW_Color color;
    int dark;
  } cases[] = {
      {CPDW_Color(), 0},
      {CPDW_Color(1, 0.4f), 1},
      {CPDW_Color(1, 0.5f), 0},
      {CPDW_Color(2, 0.5f, 0.5f, 0.5f), 0},
      {CPDW_Color(2, 0.5f, 0.5f, 0.49f), 1},
      {CPDW_Color(3, 0.5f, 0.5f, 0.5f, 0.5f), 0},
      {CPDW_Color(3, 0.5f, 0.5f, 0.5f, 0.6f), 1},
      {CPDW_Color(9), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPDW_Utils::IsBlackOrWhite(c.color) != 0, c.dark != 0) << c.color.nColorType;
  }
  const CPDW_Color rev = CPDW_Utils::GetReverseColor(CPDW_Color(2, 0.25f, 1, 0, 0.5f));
  EXPECT_FLOAT_EQ(rev.fColor1, 0.75f);
  EXPECT_FLOAT_EQ(rev.fColor2, 0);
  EXPECT_FLOAT_EQ(rev.fColor3, 1);
  EXPECT_FLOAT_EQ(rev.fColor4, 0.5f);  // not used by RGB: kept
}

}  // namespace

/*
 * Narrows a vx_region step by step with rectangles and coverage masks, then checks its type, its
 * box and the mask it ends up holding. A region starts as a rectangle, becomes MaskF once a mask
 * overlaps it, and falls back to an empty Rect when nothing is left. MakeMask supplies the masks
 * and MaskAt reads coverage back in the region's own coordinates. The later tests use reference
 * counts to tell when a mask is shared and when a new one is made.
 */
#include "vx/vx_region.h"

#include <gtest/gtest.h>

namespace {

// A counted coverage mask of the given size, every pixel `value`, or
// pixel (x, y) = x + 16 * y when value < 0.
vx_ref_tmpl<vx_dib> MakeMask(int width, int height, int value) {
  vx_ref_tmpl<vx_dib> mask;
  // The reference owns the bitmap; dib is a borrowed pointer, good for as long as mask holds it.
  vx_dib* dib = mask.New();
  EXPECT_TRUE(dib->Create(width, height, VX_DIB_8bppMask));
  // With a negative value, pixel (3, 2) stores 3 + 32 = 35. The cast keeps the low 8 bits, so the
  // pattern starts again at row 16.
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      dib->GetBuffer()[(size_t)y * dib->GetPitch() + x] = (uint8_t)(value < 0 ? x + 16 * y : value);
  return mask;
}

// The mask's pixel (0, 0) lies at the box's top-left corner, hence the subtraction. The region
// must hold a mask and (x, y) must lie inside its box.
int MaskAt(const vx_region& rgn, int x, int y) {
  const vx_dib* mask = rgn.GetMask().GetObject();
  return mask->GetScanline(y - rgn.GetBox().top)[x - rgn.GetBox().left];
}

TEST(Region, ConstructorsAndReset) {
  vx_region size(100, 50);
  EXPECT_EQ(vx_region::Rect, size.GetType());
  EXPECT_EQ(vx_rect(0, 0, 100, 50), size.GetBox());
  vx_region rect(vx_rect(5, 6, 7, 8));
  EXPECT_EQ(vx_rect(5, 6, 7, 8), rect.GetBox());

  vx_region masked(100, 100);
  // A mask that is 255 throughout still makes the region MaskF; it is not reduced to a rectangle.
  masked.IntersectMaskF(10, 10, MakeMask(20, 20, 255));
  EXPECT_EQ(vx_region::MaskF, masked.GetType());
  masked.Reset(vx_rect(0, 0, 4, 4));
  EXPECT_EQ(vx_region::Rect, masked.GetType());
  EXPECT_TRUE(masked.GetMask().IsNull());
}

// One intersection step: a rectangle, or a mask of one value at a place.
struct Step {
  bool is_mask;
  vx_rect rect;  // the rectangle, or the mask's place and size
  int value;     // mask coverage
};

// The steps run in order on a 100 x 50 rectangle; step_count keeps the zeroed second step of
// one-step cases from running.
struct IntersectCase {
  const char* name;
  Step steps[2];
  int step_count;
  int type;
  vx_rect box;
  int coverage;  // expected coverage at the box's top-left pixel (MaskF)
};

// Two masks combine as a * b / 255, rounded down: 128 * 128 / 255 gives 64, and 1 * 254 / 255
// gives 0. Coverage of 0 still leaves a MaskF region; only boxes that do not meet give the empty
// Rect.
const IntersectCase kIntersectCases[] = {
    {"rect x rect", {{false, {10, 10, 200, 20}, 0}}, 1, vx_region::Rect, {10, 10, 100, 20}, 0},
    {"rect x disjoint rect", {{false, {200, 0, 300, 10}, 0}}, 1, vx_region::Rect, {0, 0, 0, 0}, 0},
    {"rect x mask inside",
     {{true, {10, 10, 30, 30}, 200}},
     1,
     vx_region::MaskF,
     {10, 10, 30, 30},
     200},
    {"rect x mask over edge",
     {{true, {90, 40, 110, 60}, 7}},
     1,
     vx_region::MaskF,
     {90, 40, 100, 50},
     7},
    {"rect x mask outside", {{true, {150, 10, 160, 20}, 9}}, 1, vx_region::Rect, {0, 0, 0, 0}, 0},
    {"mask x mask 255 128",
     {{true, {0, 0, 10, 10}, 255}, {true, {0, 0, 10, 10}, 128}},
     2,
     vx_region::MaskF,
     {0, 0, 10, 10},
     128},
    {"mask x mask 128 128",
     {{true, {0, 0, 10, 10}, 128}, {true, {0, 0, 10, 10}, 128}},
     2,
     vx_region::MaskF,
     {0, 0, 10, 10},
     64},
    {"mask x mask 1 254 rounds down",
     {{true, {0, 0, 10, 10}, 1}, {true, {5, 5, 20, 20}, 254}},
     2,
     vx_region::MaskF,
     {5, 5, 10, 10},
     0},
    {"mask x disjoint mask",
     {{true, {0, 0, 10, 10}, 128}, {true, {20, 20, 30, 30}, 128}},
     2,
     vx_region::Rect,
     {0, 0, 0, 0},
     0},
    {"mask x rect crops",
     {{true, {0, 0, 10, 10}, 77}, {false, {4, 4, 8, 20}, 0}},
     2,
     vx_region::MaskF,
     {4, 4, 8, 10},
     77},
    {"mask x disjoint rect",
     {{true, {0, 0, 10, 10}, 77}, {false, {40, 40, 50, 50}, 0}},
     2,
     vx_region::Rect,
     {0, 0, 0, 0},
     0},
};

TEST(Region, IntersectionTable) {
  for (const IntersectCase& c : kIntersectCases) {
    SCOPED_TRACE(c.name);
    vx_region rgn(100, 50);
    for (int i = 0; i < c.step_count; i++) {
      const Step& s = c.steps[i];
      if (s.is_mask)
        rgn.IntersectMaskF(s.rect.left, s.rect.top,
                           MakeMask(s.rect.Width(), s.rect.Height(), s.value));
      else
        rgn.IntersectRect(s.rect);
    }
    EXPECT_EQ(c.type, rgn.GetType());
    EXPECT_EQ(c.box, rgn.GetBox());
    if (c.type == vx_region::MaskF) {
      const vx_dib* mask = rgn.GetMask().GetObject();
      ASSERT_NE(nullptr, mask);
      EXPECT_EQ(VX_DIB_8bppMask, mask->GetFormat());
      EXPECT_EQ(c.box.Width(), mask->GetWidth());
      EXPECT_EQ(c.box.Height(), mask->GetHeight());
      EXPECT_EQ(c.coverage, MaskAt(rgn, c.box.left, c.box.top));
      EXPECT_EQ(c.coverage, MaskAt(rgn, c.box.right - 1, c.box.bottom - 1));
    }
  }
}

TEST(Region, MaskInsideIsSharedNotCopied) {
  vx_region rgn(100, 100);
  vx_ref_tmpl<vx_dib> m = MakeMask(20, 20, -1);
  rgn.IntersectMaskF(10, 10, m);
  EXPECT_EQ(m, rgn.GetMask());
  // One reference is m and the other the region's; a copied mask would leave m with 1.
  EXPECT_EQ(2, m.GetRefCount());
}

TEST(Region, MaskOverEdgeIsCroppedCopy) {
  vx_region rgn(100, 100);
  vx_ref_tmpl<vx_dib> m = MakeMask(20, 20, -1);
  rgn.IntersectMaskF(90, 90, m);
  EXPECT_EQ(vx_rect(90, 90, 100, 100), rgn.GetBox());
  EXPECT_NE(m, rgn.GetMask());
  EXPECT_EQ(1, m.GetRefCount());
  for (int y = 90; y < 100; y++)
    for (int x = 90; x < 100; x++) ASSERT_EQ((x - 90) + 16 * (y - 90), MaskAt(rgn, x, y));

  // Cropping a region's own mask keeps the pixels under the new box.
  rgn.IntersectRect(vx_rect(95, 93, 200, 200));
  // The new corner is pixel (5, 3) of the 10 x 10 mask cropped before, which the pattern filled
  // with 5 + 48 = 53.
  EXPECT_EQ(vx_rect(95, 93, 100, 100), rgn.GetBox());
  EXPECT_EQ(5 + 16 * 3, MaskAt(rgn, 95, 93));
}

TEST(Region, CopyKeepsItsMask) {
  vx_region rgn(100, 100);
  rgn.IntersectMaskF(0, 0, MakeMask(10, 10, 200));
  vx_region saved(rgn);
  EXPECT_EQ(2, rgn.GetMask().GetRefCount());
  // The mask is shared with saved at this point, so the product, 25600 / 255 = 100, must go into a
  // new mask.
  rgn.IntersectMaskF(0, 0, MakeMask(10, 10, 128));
  EXPECT_EQ(200 * 128 / 255, MaskAt(rgn, 3, 3));
  EXPECT_EQ(200, MaskAt(saved, 3, 3));
  EXPECT_EQ(1, saved.GetMask().GetRefCount());

  vx_region assigned(1, 1);
  assigned = saved;
  const vx_region& self = assigned;
  assigned = self;
  EXPECT_EQ(200, MaskAt(assigned, 3, 3));
}

TEST(RegionDeathTest, WrongMaskFormatStops) {
  vx_region rgn(100, 100);
  vx_ref_tmpl<vx_dib> argb;
  ASSERT_TRUE(argb.New()->Create(4, 4, VX_DIB_Argb));
  // The format check ends the process, so gtest runs the call in a child process and matches its
  // error output.
  EXPECT_DEATH(rgn.IntersectMaskF(0, 0, argb), "GetFormat\\(\\) == VX_DIB_8bppMask");
}

}  // namespace

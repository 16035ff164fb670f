#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <vector>

#include "stretch_test_util.h"
#include "vx/vx_bitmap_composer.h"
#include "vx/vx_image_stretcher.h"
#include "vx/vx_region.h"
#include "vx/vx_scanline_compositor.h"

namespace {

// A black VX_DIB_Rgb destination.
std::unique_ptr<vx_dib> Black(int w, int h) {
  return MakeBitmap(w, h, VX_DIB_Rgb, [](int, int, int) { return 0; });
}

// What the row compositor makes of a white row over black at a coverage.
int WhiteAtCoverage(int coverage) {
  vx_scanline_compositor c;
  EXPECT_EQ(1, c.Init(VX_DIB_Rgb, VX_DIB_Rgb, nullptr, 0, 0, 1, 0, 0, nullptr));
  uint8_t dest[3] = {0, 0, 0};
  const uint8_t src[3] = {255, 255, 255};
  const uint8_t clip[1] = {(uint8_t)coverage};
  c.CompositeRgbBitmapLine(dest, src, 1, clip);
  return dest[0];
}

TEST(DibCompositor, BitmapAlphaAndClipMask) {
  struct Case {
    const char* name;
    int bitmap_alpha;
    int mask_byte;  // -1: no clip mask
    int coverage;
  } cases[] = {
      {"opaque, no mask", 255, -1, 255},      {"alpha 128, no mask", 128, -1, 128},
      {"alpha 128, mask 255", 128, 255, 128}, {"alpha 128, mask 100", 128, 100, 50},
      {"opaque, mask 100", 255, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dest = Black(6, 4);
    std::unique_ptr<vx_dib> mask;
    if (c.mask_byte >= 0)
      mask = MakeBitmap(5, 4, VX_DIB_8bppMask, [&](int, int, int) { return c.mask_byte; });
    vx_dib_compositor comp;
    comp.Compose(dest.get(), mask.get(), vx_rect(1, 0, 6, 4), c.bitmap_alpha, 0,
                 vx_rect(2, 1, 5, 3), 0, 0, 0, 0, 0, nullptr, 0);
    ASSERT_EQ(1, comp.SetInfo(3, 2, VX_DIB_Rgb, nullptr));
    const uint8_t white[9] = {255, 255, 255, 255, 255, 255, 255, 255, 255};
    comp.ComposeScanline(0, white, nullptr);
    comp.ComposeScanline(1, white, nullptr);
    comp.ComposeScanline(2, white, nullptr);  // beyond the rectangle: ignored
    const int expected = WhiteAtCoverage(c.coverage);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 6; x++) {
        const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
        EXPECT_EQ(inside ? expected : 0, dest->GetScanline(y)[x * 3]) << x << "," << y;
      }
  }
}

// The region form clips as the mask form does: a rectangle region clips
// nothing inside its box, a mask region weights by its coverage.
TEST(DibCompositor, ClipRegion) {
  struct Case {
    const char* name;
    int mask_byte;  // -1: a rectangle region; -2: no region
    int coverage;
  } cases[] = {{"no region", -2, 255}, {"rectangle region", -1, 255}, {"mask region", 100, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dest = Black(6, 4);
    vx_region rgn(6, 4);
    if (c.mask_byte >= 0) {
      vx_ref_tmpl<vx_dib> mask;
      ASSERT_TRUE(mask.New()->Create(5, 4, VX_DIB_8bppMask));
      mask->Clear((uint32_t)c.mask_byte << 24);
      rgn.IntersectMaskF(1, 0, mask);
    }
    vx_dib_compositor comp;
    comp.Compose(dest.get(), c.mask_byte == -2 ? nullptr : &rgn, 255, 0, vx_rect(2, 1, 5, 3), 0, 0,
                 0, 0, 0, nullptr, 0);
    ASSERT_EQ(1, comp.SetInfo(3, 2, VX_DIB_Rgb, nullptr));
    const uint8_t white[9] = {255, 255, 255, 255, 255, 255, 255, 255, 255};
    comp.ComposeScanline(0, white, nullptr);
    comp.ComposeScanline(1, white, nullptr);
    const int expected = WhiteAtCoverage(c.coverage);
    EXPECT_EQ(expected, dest->GetScanline(1)[2 * 3]);
    EXPECT_EQ(expected, dest->GetScanline(2)[4 * 3]);
    EXPECT_EQ(0, dest->GetScanline(0)[2 * 3]);
  }
}

TEST(DibCompositor, VerticalRowsBecomeColumns) {
  struct Case {
    int flip_x, flip_y;
    // Destination (x, y) of delivered row 0 pixel 0 and pixel 1.
    int x0, y0, y1;
  } cases[] = {{0, 0, 1, 1, 2}, {1, 0, 3, 1, 2}, {0, 1, 1, 2, 1}, {1, 1, 3, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flip_x << c.flip_y);
    auto dest = Black(5, 4);
    vx_dib_compositor comp;
    // Width 3, height 2 at (1, 1).
    comp.Compose(dest.get(), nullptr, vx_rect(), 255, 0, vx_rect(1, 1, 4, 3), 1, c.flip_x, c.flip_y,
                 0, 0, nullptr, 0);
    ASSERT_EQ(1, comp.SetInfo(2, 3, VX_DIB_Rgb, nullptr));
    const uint8_t row[6] = {255, 255, 255, 100, 100, 100};
    comp.ComposeScanline(0, row, nullptr);
    EXPECT_EQ(255, dest->GetScanline(c.y0)[c.x0 * 3]);
    EXPECT_EQ(100, dest->GetScanline(c.y1)[c.x0 * 3]);
    int touched = 0;
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 5; x++) touched += dest->GetScanline(y)[x * 3] != 0;
    EXPECT_EQ(2, touched);
  }
}

TEST(DibCompositor, UnsafeSetupsAreRefused) {
  auto dest = Black(6, 4);
  auto small_mask = MakeBitmap(2, 2, VX_DIB_8bppMask, [](int, int, int) { return 255; });
  struct Case {
    const char* name;
    const vx_dib* mask;
    vx_rect rect;
    int vertical;
    int row_width;
    VX_DibFormat dest_format;
  } cases[] = {
      {"rectangle beyond the bitmap", nullptr, vx_rect(4, 0, 8, 2), 0, 4, VX_DIB_Rgb},
      {"rectangle beyond the clip mask", small_mask.get(), vx_rect(0, 0, 3, 3), 0, 3, VX_DIB_Rgb},
      {"rows shorter than the rectangle", nullptr, vx_rect(0, 0, 4, 2), 0, 3, VX_DIB_Rgb},
      {"columns shorter than the rectangle", nullptr, vx_rect(0, 0, 4, 3), 1, 2, VX_DIB_Rgb},
      {"empty rectangle", nullptr, vx_rect(2, 2, 2, 3), 0, 3, VX_DIB_Rgb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vx_dib_compositor comp;
    comp.Compose(dest.get(), c.mask, vx_rect(0, 0, 2, 2), 255, 0, c.rect, c.vertical, 0, 0, 0, 0,
                 nullptr, 0);
    EXPECT_EQ(0, comp.SetInfo(c.row_width, 8, VX_DIB_Rgb, nullptr));
    const uint8_t row[64] = {};
    comp.ComposeScanline(0, row, nullptr);  // ignored
  }
  // A 1-bit destination is refused by the row compositor.
  vx_dib bits;
  ASSERT_TRUE(bits.Create(8, 8, VX_DIB_1bppMask));
  vx_dib_compositor comp;
  comp.Compose(&bits, nullptr, vx_rect(), 255, 0, vx_rect(0, 0, 8, 8), 0, 0, 0, 0, 0, nullptr, 0);
  EXPECT_EQ(0, comp.SetInfo(8, 8, VX_DIB_8bppMask, nullptr));
}

// A quarter turn drawn through the vertical mode equals the transposed
// bitmap composited the plain way.
TEST(DibCompositor, StretchIntoVerticalModeEqualsSwapXY) {
  auto src =
      MakeBitmap(3, 2, VX_DIB_Rgb, [](int x, int y, int c) { return 60 * y + 20 * x + c + 1; });
  for (int flip_x : {0, 1})
    for (int flip_y : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << flip_x << flip_y);
      auto dest = Black(4, 5);
      vx_dib_compositor comp;
      // The turned image is 2 wide and 3 high, at (1, 1).
      comp.Compose(dest.get(), nullptr, vx_rect(), 255, 0, vx_rect(1, 1, 3, 4), 1, flip_x, flip_y,
                   0, 0, nullptr, 0);
      vx_image_stretcher stretcher;
      EXPECT_EQ(0, stretcher.Start(&comp, src.get(), 3, 2, vx_rect(0, 0, 3, 2), 0));
      // Delivered row r (source row r) is column r, from the right with
      // flip_x; its pixel i is row i, from the bottom with flip_y: the
      // same mirrors as SwapXY's.
      std::unique_ptr<vx_dib> swapped(src->SwapXY(flip_x, flip_y));
      ASSERT_TRUE(swapped);
      for (int y = 0; y < 3; y++)
        EXPECT_EQ(0, memcmp(swapped->GetScanline(y), dest->GetScanline(1 + y) + 3, 6)) << y;
    }
}

}  // namespace

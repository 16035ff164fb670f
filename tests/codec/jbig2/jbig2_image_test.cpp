// JBIG2 bitmaps: pixel access, rows, growing, cutting out and composition.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jbig2_test_util.h"
#include "vx/vx_jbig2.h"

using namespace jbig2test;

namespace {

TEST(Jbig2Image, StrideAndOutsidePixels) {
  vx_jbig2_image img(33, 2);
  ASSERT_TRUE(img.HasStore());
  // Rows are rounded up to whole 32-bit words, so 33 pixels take two words, or 8 bytes.
  EXPECT_EQ(8, img.GetStride());
  img.Fill(true);
  EXPECT_EQ(1, img.GetPixel(32, 1));
  // Column 33 still has a bit in the 8-byte row, but it is padding: the bound is the width, not
  // the stride.
  EXPECT_EQ(0, img.GetPixel(33, 0));
  EXPECT_EQ(0, img.GetPixel(-1, 0));
  EXPECT_EQ(0, img.GetPixel(0, 2));
  EXPECT_EQ(0, img.SetPixel(33, 0, 1));
  EXPECT_EQ(1, img.SetPixel(5, 1, 0));
  EXPECT_EQ(0, img.GetPixel(5, 1));
}

// Without a store, reads give 0, Fill does nothing, and the calls that would write report failure,
// including composition with the image on either side. The sizes cover zero, negative, over the
// pixel budget, and values near the int maximum, where rounding the width up to a whole word would
// overflow an int.
TEST(Jbig2Image, SizesWithoutStore) {
  struct Case {
    int w, h;
  } cases[] = {{0, 0}, {5, 0}, {-3, 4}, {1 << 15, 1 << 14}, {0x7FFFFFFF, 1}, {1, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    vx_jbig2_image img(c.w, c.h);
    EXPECT_FALSE(img.HasStore());
    EXPECT_EQ(0, img.GetPixel(0, 0));
    EXPECT_EQ(0, img.SetPixel(0, 0, 1));
    img.Fill(true);
    EXPECT_FALSE(img.Expand(10, true));
    vx_jbig2_image other(4, 4);
    EXPECT_FALSE(other.ComposeFrom(0, 0, &img, VX_JBIG2_COMPOSE_OR));
    EXPECT_FALSE(img.ComposeFrom(0, 0, &other, VX_JBIG2_COMPOSE_OR));
  }
  // The budget itself still fits.
  vx_jbig2_image largest(1 << 14, 1 << 14);
  // 2^14 x 2^14 is 2^28 pixels; the refused 2^15 x 2^14 above is twice that.
  EXPECT_TRUE(largest.HasStore());
}

TEST(Jbig2Image, CopyLineAndCopy) {
  vx_jbig2_image img(10, 3);
  img.SetPixel(3, 1, 1);
  // The target row comes first, then the source row, so this copies row 1 to row 2.
  img.CopyLine(2, 1);
  EXPECT_EQ(1, img.GetPixel(3, 2));
  img.Fill(true);
  // A source row above the image counts as white, so the target row is cleared rather than left
  // black. Row 1 shows that the neighbouring row is not touched.
  img.CopyLine(0, -1);
  for (int x = 0; x < 10; x++) EXPECT_EQ(0, img.GetPixel(x, 0));
  EXPECT_EQ(1, img.GetPixel(0, 1));
  vx_jbig2_image copy(img);
  EXPECT_TRUE(ToBitmap(copy) == ToBitmap(img));
  vx_jbig2_image none(0, 4);
  vx_jbig2_image none_copy(none);
  EXPECT_FALSE(none_copy.HasStore());
}

TEST(Jbig2Image, ExpandKeepsRowsAndFillsNewOnes) {
  vx_jbig2_image img(40, 32);
  img.SetPixel(39, 31, 1);
  ASSERT_TRUE(img.Expand(100, true));
  // Column 39 of row 31 is the last old pixel and row 32 the first new one. Pixel 38 staying 0
  // shows that the black fill starts after the old rows.
  EXPECT_EQ(100, img.GetHeight());
  EXPECT_EQ(1, img.GetPixel(39, 31));
  EXPECT_EQ(0, img.GetPixel(38, 31));
  EXPECT_EQ(1, img.GetPixel(0, 32));
  EXPECT_EQ(1, img.GetPixel(39, 99));
  // Growing past the pixel budget fails and changes nothing.
  EXPECT_FALSE(img.Expand((int)(VX_JBIG2_MAX_PIXELS / 40) + 1, false));
  EXPECT_EQ(100, img.GetHeight());
  // A caller's store is never reallocated.
  std::vector<VX_BYTE> store(8 * 4);
  vx_jbig2_image wrapped(30, 8, 4, store.data());
  EXPECT_FALSE(wrapped.Expand(9, false));
}

TEST(Jbig2Image, SubImage) {
  vx_jbig2_image img(10, 3);
  img.Fill(true);
  // The cut-out is a new image that the caller must delete, hence the unique_ptr.
  std::unique_ptr<vx_jbig2_image> sub(img.SubImage(5, 0, 8, 3));
  ASSERT_TRUE(sub);
  // Source columns 5 to 9 fill the first five columns; the other three lie beyond the 10-pixel
  // source and read as 0.
  for (int x = 0; x < 8; x++) EXPECT_EQ(x < 5 ? 1 : 0, sub->GetPixel(x, 1)) << x;
  // Unaligned and partly outside cut-outs against a pixel-by-pixel model.
  const Bitmap src = RandomBitmap(75, 9, 3);
  auto src_img = ToImage(src);
  struct Case {
    int x, y, w, h;
  } cases[] = {{0, 0, 75, 9}, {32, 1, 40, 5}, {-5, -2, 20, 6}, {3, 4, 100, 9}, {70, 8, 9, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    std::unique_ptr<vx_jbig2_image> part(src_img->SubImage(c.x, c.y, c.w, c.h));
    ASSERT_TRUE(part);
    // The model asks the source for coordinates outside it too, such as (-5, -2) in the third
    // case, and so relies on Get giving 0 there.
    Bitmap expected(c.w, c.h);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) expected.Set(x, y, src.Get(x + c.x, y + c.y));
    EXPECT_TRUE(ToBitmap(*part) == expected);
  }
  // An empty cut-out gives a null pointer, not an image without a store.
  EXPECT_FALSE(img.SubImage(0, 0, 0, 3));
}

// Composition against a pixel-by-pixel model, for every operator and
// placements that are aligned, unaligned, clipped on each side and
// contained in one byte.
TEST(Jbig2Image, ComposeMatchesPixelModel) {
  const Bitmap dst0 = RandomBitmap(45, 20, 8);
  const Bitmap src = RandomBitmap(19, 7, 9);
  struct Place {
    int x, y;
  } places[] = {{0, 0}, {8, 3}, {3, 5}, {-5, -3}, {30, 15}, {44, 19}, {-18, 0}, {2, 2}};
  // Operator 5 is past the last one the model knows, so r stays d and the destination must come
  // out unchanged.
  for (int op = 0; op <= 5; op++) {
    for (const Place& pl : places) {
      SCOPED_TRACE("op " + std::to_string(op) + " at " + std::to_string(pl.x) + "," +
                   std::to_string(pl.y));
      // Composition changes the destination in place, so each placement starts from a new copy of
      // dst0.
      auto dst = ToImage(dst0);
      auto s = ToImage(src);
      dst->ComposeFrom(pl.x, pl.y, s.get(), op);
      Bitmap expected = dst0;
      for (int y = 0; y < src.height; y++) {
        for (int x = 0; x < src.width; x++) {
          const int dx = x + pl.x, dy = y + pl.y;
          // Clipping in the model: at (44, 19) one pixel of the source remains, and at (-18, 0)
          // just its last column.
          if (dx < 0 || dy < 0 || dx >= dst0.width || dy >= dst0.height) continue;
          const int d = dst0.Get(dx, dy), v = src.Get(x, y);
          int r = d;
          if (op == 0) r = d | v;
          if (op == 1) r = d & v;
          if (op == 2) r = d ^ v;
          if (op == 3) r = !(d ^ v);
          if (op == 4) r = v;
          expected.Set(dx, dy, r);
        }
      }
      EXPECT_TRUE(ToBitmap(*dst) == expected);
    }
  }
}

TEST(Jbig2Image, ComposeEdgeCases) {
  vx_jbig2_image black(10, 10);
  black.Fill(true);
  vx_jbig2_image white(20, 20);
  EXPECT_TRUE(white.ComposeFrom(-5, -5, &black, VX_JBIG2_COMPOSE_OR));
  int count = 0;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) count += white.GetPixel(x, y);
  // Shifted by -5 both ways, the 10 x 10 source covers columns and rows 0 to 4, which is 25
  // pixels.
  EXPECT_EQ(25, count);
  EXPECT_EQ(1, white.GetPixel(4, 4));

  vx_jbig2_image narrow(32, 2);
  // ComposeTo is the same operation called on the source; of its ten columns, two fit at 30 and
  // 31.
  EXPECT_TRUE(black.ComposeTo(&narrow, 30, 0, VX_JBIG2_COMPOSE_OR));
  for (int x = 0; x < 32; x++) EXPECT_EQ(x >= 30 ? 1 : 0, narrow.GetPixel(x, 1)) << x;

  EXPECT_FALSE(white.ComposeFrom(2000000, 0, &black, VX_JBIG2_COMPOSE_OR));
  EXPECT_FALSE(white.ComposeFrom(0, -2000000, &black, VX_JBIG2_COMPOSE_OR));
  // Columns end at 19, so x = 20 is the first placement that misses entirely, and it reports false
  // too.
  EXPECT_FALSE(white.ComposeFrom(20, 0, &black, VX_JBIG2_COMPOSE_OR));

  // A caller's store with an odd stride and dirty padding: nothing outside
  // stride x height is touched (the sanitizers watch), padding is kept.
  std::vector<VX_BYTE> store(3 * 3, 0);
  for (int y = 0; y < 3; y++) store[y * 3 + 2] = 0x3F;
  vx_jbig2_image wrapped(17, 3, 3, store.data());
  EXPECT_TRUE(wrapped.ComposeFrom(7, 1, &black, VX_JBIG2_COMPOSE_OR));
  // Row 1 starts at byte 3. The source covers columns 7 to 16: column 7 is the lowest bit of the
  // first byte, 8 to 15 fill the second, and column 16 is the top bit of the third, where 0x80 |
  // 0x3F gives 0xBF. Byte 2 belongs to row 0, above the placement, and keeps its 0x3F.
  EXPECT_EQ(0x01, store[3]);
  EXPECT_EQ(0xFF, store[4]);
  EXPECT_EQ(0xBF, store[5]);
  EXPECT_EQ(0x3F, store[2]);
}

}  // namespace

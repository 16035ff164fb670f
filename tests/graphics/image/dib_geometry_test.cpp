/*
 * Checks the whole-bitmap operations SwapXY, FlipImage and StretchTo on pictures a few pixels in
 * size. Pixel values encode their source position, so the expected lists show directly where each
 * pixel went. The operations hand back a new bitmap that the test owns through a unique_ptr, or
 * null when the clip misses the result or the size is unusable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "stretch_test_util.h"
#include "vx/vx_dib.h"
#include "vx/vx_stretch_engine.h"

namespace {

std::vector<int> Pixels(const vx_dib* dib) {
  std::vector<int> out;
  // Reads one byte per pixel and stops at the width, so it suits 8-bit bitmaps and leaves row
  // padding out.
  for (int y = 0; y < dib->GetHeight(); y++)
    for (int x = 0; x < dib->GetWidth(); x++) out.push_back(dib->GetScanline(y)[x]);
  return out;
}

TEST(DibGeometry, SwapXY) {
  // 2 × 3 bitmap, pixel (x, y) = 10 y + x.
  auto src = MakeBitmap(2, 3, VX_DIB_8bppIndexed, [](int x, int y, int) { return 10 * y + x; });
  struct Case {
    int flip_x, flip_y;
    std::vector<int> expected;  // 3 × 2, row by row
  } cases[] = {
      {0, 0, {0, 10, 20, 1, 11, 21}},
      {1, 0, {20, 10, 0, 21, 11, 1}},
      {0, 1, {1, 11, 21, 0, 10, 20}},
      {1, 1, {21, 11, 1, 20, 10, 0}},
  };
  // Source column x becomes result row x. flip_x then reverses the order within a row (0 10 20
  // turns into 20 10 0), and flip_y reverses the order of the rows.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flip_x << c.flip_y);
    std::unique_ptr<vx_dib> out(src->SwapXY(c.flip_x, c.flip_y));
    ASSERT_TRUE(out);
    EXPECT_EQ(3, out->GetWidth());
    EXPECT_EQ(2, out->GetHeight());
    EXPECT_EQ(c.expected, Pixels(out.get()));
  }
  // The clip is in result coordinates: columns 1 and 2 of row 1 in the 3 × 2 result hold 11 and
  // 21.
  vx_rect clip(1, 1, 3, 2);
  std::unique_ptr<vx_dib> part(src->SwapXY(0, 0, &clip));
  ASSERT_TRUE(part);
  EXPECT_EQ((std::vector<int>{11, 21}), Pixels(part.get()));
  vx_rect miss(5, 5, 9, 9);
  EXPECT_EQ(nullptr, src->SwapXY(0, 0, &miss));
}

TEST(DibGeometry, SwapXYOneBitAndAlpha) {
  vx_dib src;
  ASSERT_TRUE(src.Create(3, 2, VX_DIB_1bppIndexed));
  src.GetBuffer()[0] = 0xA0;               // row 0: 1 0 1
  src.GetBuffer()[src.GetPitch()] = 0x40;  // row 1: 0 1 0
  std::unique_ptr<vx_dib> out(src.SwapXY(0, 0));
  ASSERT_TRUE(out);
  // Result rows: (1 0), (0 1), (1 0).
  EXPECT_EQ(0x80, out->GetScanline(0)[0] & 0xC0);
  // A result row is two pixels wide, so the 0xC0 mask keeps the top two bits and ignores the
  // padding.
  EXPECT_EQ(0x40, out->GetScanline(1)[0] & 0xC0);
  EXPECT_EQ(0x80, out->GetScanline(2)[0] & 0xC0);

  auto rgba = MakeBitmap(2, 1, VX_DIB_RgbAlpha, [](int x, int, int c) { return x * 100 + c; });
  // Alpha lies in a separate mask bitmap, which has to be turned along with the colours.
  uint8_t* alpha = (uint8_t*)rgba->GetAlphaMaskPtr()->GetScanline(0);
  alpha[0] = 7;
  alpha[1] = 9;
  std::unique_ptr<vx_dib> turned(rgba->SwapXY(0, 0));
  ASSERT_TRUE(turned);
  EXPECT_EQ(100, turned->GetScanline(1)[0]);
  EXPECT_EQ(7, turned->GetAlphaMaskPtr()->GetScanline(0)[0]);
  EXPECT_EQ(9, turned->GetAlphaMaskPtr()->GetScanline(1)[0]);
}

TEST(DibGeometry, FlipImage) {
  vx_dib bits;
  ASSERT_TRUE(bits.Create(3, 1, VX_DIB_1bppMask));
  bits.GetBuffer()[0] = 0x80;  // 1000 0000
  std::unique_ptr<vx_dib> flipped(bits.FlipImage(1, 1));
  ASSERT_TRUE(flipped);
  // The mirror works within the width of 3, not within the byte: pixel 0 moves to pixel 2, which
  // is bit 0x20 and not 0x01.
  EXPECT_EQ(0x20, flipped->GetScanline(0)[0]);

  auto src = MakeBitmap(2, 2, VX_DIB_Rgb, [](int x, int y, int c) { return 100 * y + 10 * x + c; });
  struct Case {
    int flip_x, flip_y;
    int first_pixel_byte0;
  } cases[] = {{0, 0, 0}, {1, 0, 10}, {0, 1, 100}, {1, 1, 110}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flip_x << c.flip_y);
    std::unique_ptr<vx_dib> out(src->FlipImage(c.flip_x, c.flip_y));
    ASSERT_TRUE(out);
    EXPECT_EQ(c.first_pixel_byte0, out->GetScanline(0)[0]);
    // Byte 2 stays 2 above byte 0, so pixels move whole and their channels are not reversed.
    EXPECT_EQ(c.first_pixel_byte0 + 2, out->GetScanline(0)[2]);
  }
}

TEST(DibGeometry, StretchTo) {
  auto src = MakeBitmap(4, 2, VX_DIB_8bppIndexed, [](int x, int y, int) { return 10 * y + x; });
  std::unique_ptr<vx_dib> copy(src->StretchTo(4, 2, 0));
  ASSERT_TRUE(copy);
  EXPECT_EQ(Pixels(src.get()), Pixels(copy.get()));
  std::unique_ptr<vx_dib> mirrored(src->StretchTo(-4, 2, 0));
  ASSERT_TRUE(mirrored);
  EXPECT_EQ((std::vector<int>{3, 2, 1, 0, 13, 12, 11, 10}), Pixels(mirrored.get()));
  std::unique_ptr<vx_dib> upside(src->StretchTo(4, -2, VX_DIB_QUICK));
  ASSERT_TRUE(upside);
  EXPECT_EQ((std::vector<int>{10, 11, 12, 13, 0, 1, 2, 3}), Pixels(upside.get()));
  // This clip applies after mirroring: row 0 reads 3 2 1 0, and its columns 1 and 2 are 2 and 1.
  vx_rect part(1, 0, 3, 1);
  std::unique_ptr<vx_dib> clipped(src->StretchTo(-4, 2, 0, &part));
  ASSERT_TRUE(clipped);
  EXPECT_EQ((std::vector<int>{2, 1}), Pixels(clipped.get()));
  vx_rect miss(10, 10, 20, 20);
  EXPECT_EQ(nullptr, src->StretchTo(8, 8, 0, &miss));
  EXPECT_EQ(nullptr, src->StretchTo(0, 8, 0));
  // INT32_MIN has no positive counterpart in 32 bits, so it cannot be turned into a mirrored
  // width.
  EXPECT_EQ(nullptr, src->StretchTo(INT32_MIN, 8, 0));
}

}  // namespace

/*
 * Checks the sink that collects composed scanlines into a bitmap of its own. SetInfo creates the
 * bitmap, ComposeScanline fills rows in whatever order they come, and Detach passes ownership to
 * the caller and leaves the storer empty. Replace puts another bitmap in its place.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "vx/vx_bitmap_composer.h"

namespace {

TEST(DibStorer, StoresRowsAndAlpha) {
  vx_dib_storer storer;
  uint32_t palette[256];
  for (int i = 0; i < 256; i++) palette[i] = 0xFF000000u | (uint32_t)i;
  ASSERT_EQ(1, storer.SetInfo(3, 2, VX_DIB_8bppIndexedAlpha, palette));
  const uint8_t row0[4] = {1, 2, 3, 0}, row1[4] = {4, 5, 6, 0};
  const uint8_t alpha[4] = {10, 20, 30, 0};
  // Row 1 comes before row 0, and row 0 comes without alpha; neither may disturb the other.
  storer.ComposeScanline(1, row1, alpha);
  storer.ComposeScanline(0, row0, nullptr);
  storer.ComposeScanline(2, row0, nullptr);   // beyond the bitmap: ignored
  storer.ComposeScanline(-1, row0, nullptr);  // likewise
  // A null row must leave the stored pixels alone, as the comparison with row0 below shows.
  storer.ComposeScanline(0, nullptr, nullptr);
  vx_dib* dib = storer.Detach();
  ASSERT_TRUE(dib);
  EXPECT_EQ(0, memcmp(row0, dib->GetScanline(0), 3));
  EXPECT_EQ(0, memcmp(row1, dib->GetScanline(1), 3));
  EXPECT_EQ(0, memcmp(alpha, dib->GetAlphaMaskPtr()->GetScanline(1), 3));
  EXPECT_EQ(0xFF000007u, dib->GetPaletteEntry(7));
  delete dib;
  EXPECT_EQ(nullptr, storer.Detach());
}

TEST(DibStorer, FailedSetInfoHoldsNothing) {
  struct Case {
    int width, height;
    // The last size needs 40,000,000,000 bytes at four per pixel, more than a 32-bit size can
    // express.
    VX_DibFormat format;
  } cases[] = {{0, 5, VX_DIB_Rgb}, {5, -1, VX_DIB_Rgb}, {100000, 100000, VX_DIB_Argb}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    vx_dib_storer storer;
    EXPECT_EQ(0, storer.SetInfo(c.width, c.height, c.format, nullptr));
    const uint8_t row[16] = {};
    // With no bitmap held, a delivered row has nowhere to go and must be dropped.
    storer.ComposeScanline(0, row, nullptr);
    EXPECT_EQ(nullptr, storer.Detach());
  }
}

TEST(DibStorer, ReplaceSwapsTheBitmap) {
  vx_dib_storer storer;
  ASSERT_EQ(1, storer.SetInfo(2, 2, VX_DIB_Rgb, nullptr));
  vx_dib* other = new vx_dib;
  ASSERT_TRUE(other->Create(5, 1, VX_DIB_8bppMask));
  storer.Replace(other);  // the first bitmap is freed (the leak check sees it)
  EXPECT_EQ(other, storer.GetBitmap());
  storer.Replace(other);  // the same bitmap again is kept, not freed
  vx_dib* out = storer.Detach();
  EXPECT_EQ(other, out);
  EXPECT_EQ(5, out->GetWidth());
  // Detach has ended the storer's ownership, so this is the one delete.
  delete out;
}

}  // namespace

/*
 * Checks a bitmap source that translates another source's rows on request, and the extractor that
 * turns a source into a real bitmap. GreenAsGrey supplies the translation: whole rows pass through
 * TranslateScanline, while quick stretching passes sampled pixels through TranslateDownSamples.
 * LoadSrc has to come first, since it connects the filter to the source it reads.
 */
#include "vx/vx_filtered_dib.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "stretch_test_util.h"
#include "vx/vx_dib_extractor.h"
#include "vx/vx_memory.h"
#include "vx/vx_stretch_engine.h"

namespace {

// Colour rows as grey levels (the green byte), which makes the translated
// rows narrower than the source's.
class GreenAsGrey : public vx_filtered_dib {
 public:
  VX_DibFormat GetDestFormat() override { return VX_DIB_8bppIndexed; }
  uint32_t* GetDestPalette() override { return nullptr; }
  void TranslateScanline(uint8_t* dest, const uint8_t* src) const override {
    // Three source bytes make one result byte, and index 1 is the green one.
    for (int x = 0; x < m_Width; x++) dest[x] = src[x * 3 + 1];
  }
  void TranslateDownSamples(uint8_t* dest, const uint8_t* src, int pixels, int) const override {
    // The loop follows the pixel count it is given, not m_Width: a quick stretch of this 3-pixel
    // source to 12 asks for 12.
    for (int x = 0; x < pixels; x++) dest[x] = src[x * 3 + 1];
  }
};

std::vector<int> Row(const vx_dib* dib, int y) {
  std::vector<int> out;
  for (int x = 0; x < dib->GetWidth(); x++) out.push_back(dib->GetScanline(y)[x]);
  return out;
}

TEST(FilteredDib, TranslatesRowsAndDownSamples) {
  // The other two channels hold 99, so reading the wrong byte would show at once.
  auto rgb =
      MakeBitmap(3, 2, VX_DIB_Rgb, [](int x, int y, int c) { return c == 1 ? 10 * y + x : 99; });
  GreenAsGrey grey;
  grey.LoadSrc(rgb.get());
  EXPECT_EQ(VX_DIB_8bppIndexed, grey.GetFormat());
  EXPECT_EQ(3, grey.GetWidth());
  ASSERT_TRUE(grey.GetScanline(1));
  EXPECT_EQ(11, grey.GetScanline(1)[1]);
  // Row 2 is past the last row of a source two rows high and gives null.
  EXPECT_EQ(nullptr, grey.GetScanline(2));
  // Through the engine (whole rows) and the quick path (down-sampled
  // pixels, four times as many as the source row holds).
  std::unique_ptr<vx_dib> same(grey.StretchTo(-3, 2, 0));
  ASSERT_TRUE(same);
  EXPECT_EQ((std::vector<int>{12, 11, 10}), Row(same.get(), 1));
  std::unique_ptr<vx_dib> wide(grey.StretchTo(12, 2, VX_DIB_QUICK));
  ASSERT_TRUE(wide);
  EXPECT_EQ((std::vector<int>{10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12}), Row(wide.get(), 1));
}

TEST(FilteredDib, AutoDeleteOwnsTheSource) {
  GreenAsGrey grey;
  vx_dib* rgb = new vx_dib;
  ASSERT_TRUE(rgb->Create(2, 2, VX_DIB_Rgb));
  grey.LoadSrc(rgb, 1);  // freed with `grey`; the leak check would see it otherwise
  EXPECT_EQ(2, grey.GetHeight());
}

TEST(DibExtractor, SharesOrCopies) {
  auto src = MakeBitmap(3, 2, VX_DIB_8bppIndexedAlpha, [](int x, int, int) { return x; });
  src->BuildPalette();
  src->SetPaletteEntry(2, 0xFF123456);
  ((uint8_t*)src->GetAlphaMaskPtr()->GetScanline(1))[2] = 77;
  {
    vx_dib_extractor shared(src.get());
    ASSERT_TRUE(shared.GetBitmap());
    // Equal buffer addresses prove that the pixels are shared; the palette and the alpha mask have
    // to come along too.
    EXPECT_EQ(src->GetBuffer(), shared.GetBitmap()->GetBuffer());
    EXPECT_EQ(0xFF123456u, shared.GetBitmap()->GetPaletteEntry(2));
    EXPECT_EQ(77, shared.GetBitmap()->GetAlphaMaskPtr()->GetScanline(1)[2]);
  }
  // The source survives the extractor's bitmap.
  EXPECT_EQ(2, src->GetScanline(0)[2]);

  auto rgb = MakeBitmap(2, 1, VX_DIB_Rgb, [](int x, int, int c) { return c == 1 ? 50 + x : 0; });
  GreenAsGrey grey;
  grey.LoadSrc(rgb.get());
  vx_dib_extractor copied(&grey);
  ASSERT_TRUE(copied.GetBitmap());
  // The values are the translated green bytes, so the extractor's bitmap was filled through the
  // filter and not from the raw colour rows.
  EXPECT_EQ((std::vector<int>{50, 51}), Row(copied.GetBitmap(), 0));

  // A null source is accepted and yields no bitmap.
  vx_dib_extractor none(nullptr);
  EXPECT_EQ(nullptr, none.GetBitmap());
}

}  // namespace

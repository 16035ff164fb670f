/*
 * Tests vx_dib from creation to destruction: size limits, pixel access in each format, palettes,
 * cloning, alpha masks, line down-sampling and counted references. Make supplies bitmaps that own
 * their buffer, FillPattern gives their bytes values that depend on position, and results are
 * compared through GetPixel or as raw bytes. The tests of Clear and SetPixel pin down the pixel
 * layout that the later comparisons rely on. RowSource, near the end, has no buffer to offer, so
 * Clone and Copy must fetch its rows through GetScanline.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vx/vx_dib.h"
#include "vx/vx_util.h"

namespace {

// Drives the sweeps over formats in the clone and out-of-bounds tests; a format left out of this
// list gets no coverage there.
const VX_DibFormat kAllFormats[] = {
    VX_DIB_1bppIndexed,
    VX_DIB_8bppIndexed,
    VX_DIB_Rgb,
    VX_DIB_Rgb32,
    VX_DIB_1bppMask,
    VX_DIB_8bppMask,
    VX_DIB_8bppIndexedAlpha,
    VX_DIB_RgbAlpha,
    VX_DIB_Argb,
    VX_DIB_1bppCmykIndexed,
    VX_DIB_8bppCmykIndexed,
    VX_DIB_Cmyk,
    VX_DIB_8bppCmykIndexedAlpha,
    VX_DIB_Cmyka,
};

// Bit 0x200 of the format value marks alpha. VX_DIB_Argb has it too but keeps alpha in the fourth
// byte of each pixel, so it is the exception without a mask bitmap.
bool HasSeparateMask(VX_DibFormat f) { return (f >> 8) & 2 && f != VX_DIB_Argb; }

std::unique_ptr<vx_dib> Make(int w, int h, VX_DibFormat f) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(w, h, f)) << std::hex << f;
  return dib;
}

// Fills every row byte of a bitmap with a position-dependent pattern.
void FillPattern(vx_dib& dib) {
  // Rounds the bits of a row up to whole bytes: 9 pixels take 2 bytes at 1 bit and 27 at 24 bits.
  // Padding up to the pitch is left alone, and so is a separate alpha mask, which callers fill on
  // their own.
  const int bytes = (dib.GetWidth() * dib.GetBPP() + 7) / 8;
  for (int y = 0; y < dib.GetHeight(); y++) {
    uint8_t* row = dib.GetBuffer() + (size_t)y * dib.GetPitch();
    for (int i = 0; i < bytes; i++) row[i] = (uint8_t)(i * 37 + y * 101 + 11);
  }
}

}  // namespace

TEST(Dib, CreatePitchAndFlagsForEveryFormat) {
  struct Case {
    VX_DibFormat format;
    int bpp;
    bool mask, alpha, cmyk;
    // Rows are rounded up to a multiple of 4 bytes. At 24 bits, 33 pixels need 99 bytes and get
    // 100; at 1 bit they need 5 and get 8.
    uint32_t pitch3, pitch33;  // pitch for widths 3 and 33
  } cases[] = {
      {VX_DIB_1bppIndexed, 1, false, false, false, 4, 8},
      {VX_DIB_8bppIndexed, 8, false, false, false, 4, 36},
      {VX_DIB_Rgb, 24, false, false, false, 12, 100},
      {VX_DIB_Rgb32, 32, false, false, false, 12, 132},
      {VX_DIB_1bppMask, 1, true, false, false, 4, 8},
      {VX_DIB_8bppMask, 8, true, false, false, 4, 36},
      {VX_DIB_8bppIndexedAlpha, 8, false, true, false, 4, 36},
      {VX_DIB_RgbAlpha, 24, false, true, false, 12, 100},
      {VX_DIB_Argb, 32, false, true, false, 12, 132},
      {VX_DIB_1bppCmykIndexed, 1, false, false, true, 4, 8},
      {VX_DIB_8bppCmykIndexed, 8, false, false, true, 4, 36},
      {VX_DIB_Cmyk, 32, false, false, true, 12, 132},
      {VX_DIB_8bppCmykIndexedAlpha, 8, false, true, true, 4, 36},
      {VX_DIB_Cmyka, 32, false, true, true, 12, 132},
  };
  for (const Case& c : cases) {
    for (int width : {3, 33}) {
      vx_dib dib;
      ASSERT_TRUE(dib.Create(width, 2, c.format)) << std::hex << c.format;
      EXPECT_EQ(dib.GetPitch(), width == 3 ? c.pitch3 : c.pitch33) << std::hex << c.format;
      EXPECT_EQ(dib.GetBPP(), c.bpp);
      EXPECT_EQ(dib.GetFormat(), c.format);
      EXPECT_EQ(dib.IsAlphaMask(), c.mask);
      EXPECT_EQ(dib.HasAlpha(), c.alpha);
      EXPECT_EQ(dib.IsCmykImage(), c.cmyk);
      EXPECT_EQ(dib.GetPalette(), nullptr);
      // The owned buffer holds height × pitch + 4 bytes: all writable.
      memset(dib.GetBuffer(), 0xA5, (size_t)dib.GetPitch() * 2 + 4);
      if (HasSeparateMask(c.format)) {
        // A new mask starts at 0xFF, fully opaque, which is also the state CopyAlphaMask(nullptr)
        // brings back.
        vx_dib* mask = dib.GetAlphaMaskPtr();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->GetFormat(), VX_DIB_8bppMask);
        EXPECT_EQ(mask->GetWidth(), width);
        EXPECT_EQ(mask->GetHeight(), 2);
        for (int y = 0; y < 2; y++)
          for (int x = 0; x < width; x++) EXPECT_EQ(mask->GetScanline(y)[x], 0xFF);
      } else {
        EXPECT_EQ(dib.GetAlphaMaskPtr(), nullptr);
      }
    }
  }
}

TEST(Dib, SizeLimits) {
  // The external buffer is never touched by Create for formats without a
  // separate alpha mask, so the limits can be tried without allocating.
  static uint8_t dummy[16];
  // Two limits meet here: a row may have at most 0x7FFFFFE0 bits, and pitch times height may reach
  // 1 GiB but not pass it. A width of 67108863 at 32 bits gives a pitch of 268435452, so 4 rows
  // come to 1073741808 bytes and fit, while 5 do not.
  struct Case {
    int width, height;
    VX_DibFormat format;
    // Zero lets Create work out the aligned pitch; another value is the caller's own and is tested
    // against the bytes a row needs, such as 30 for 10 pixels of 24 bits.
    int pitch;
    int want;
  } cases[] = {
      {0, 1, VX_DIB_Argb, 0, 0},
      {1, 0, VX_DIB_Argb, 0, 0},
      {-1, 5, VX_DIB_Argb, 0, 0},
      {5, -1, VX_DIB_Argb, 0, 0},
      {16384, 16384, VX_DIB_Argb, 0, 1},  // pitch 65536: exactly 1 GiB
      {16384, 16385, VX_DIB_Argb, 0, 0},
      {67108863, 1, VX_DIB_Argb, 0, 1},  // 0x7FFFFFE0 / 32
      {67108864, 1, VX_DIB_Argb, 0, 0},
      {67108863, 4, VX_DIB_Argb, 0, 1},
      {67108863, 5, VX_DIB_Argb, 0, 0},
      {0x7FFFFFE0, 1, VX_DIB_1bppIndexed, 0, 1},
      {0x7FFFFFE1, 1, VX_DIB_1bppIndexed, 0, 0},
      {0x7FFFFFFF, 1, VX_DIB_1bppMask, 0, 0},
      {89478484, 1, VX_DIB_Rgb, 0, 1},  // 0x7FFFFFE0 / 24
      {89478485, 1, VX_DIB_Rgb, 0, 0},
      {268435452, 4, VX_DIB_8bppMask, 0, 1},
      {268435452, 5, VX_DIB_8bppMask, 0, 0},
      // A caller's pitch must hold a row; it may be unaligned.
      {10, 1, VX_DIB_Rgb, 30, 1},
      {10, 1, VX_DIB_Rgb, 29, 0},
      {10, 1, VX_DIB_Rgb, -4, 0},
      {9, 1, VX_DIB_1bppIndexed, 2, 1},
      {9, 1, VX_DIB_1bppIndexed, 1, 0},
      {1024, 1024 * 1024, VX_DIB_8bppMask, 1024, 1},
      {1024, 1024 * 1024 + 1, VX_DIB_8bppMask, 1024, 0},
      // Not a bitmap format.
      {4, 4, VX_DIB_Invalid, 0, 0},
      {4, 4, (VX_DibFormat)0x010, 0, 0},
  };
  for (const Case& c : cases) {
    vx_dib dib;
    EXPECT_EQ(dib.Create(c.width, c.height, c.format, dummy, c.pitch), c.want)
        << c.width << " x " << c.height << " format " << std::hex << c.format << std::dec
        << " pitch " << c.pitch;
    if (!c.want) {
      // A refused bitmap stays empty.
      EXPECT_EQ(dib.GetBuffer(), nullptr);
      EXPECT_EQ(dib.GetWidth(), 0);
      EXPECT_EQ(dib.GetHeight(), 0);
      EXPECT_EQ(dib.GetScanline(0), nullptr);
    }
  }
  // Owned buffers follow the same rules.
  vx_dib too_big;
  EXPECT_FALSE(too_big.Create(16384, 16385, VX_DIB_Argb));
  vx_dib small;
  // A pitch without a buffer is honoured as well: three pixels need 9 bytes and would get 12, but
  // the requested 16 is kept for the allocated rows.
  EXPECT_TRUE(small.Create(3, 2, VX_DIB_Rgb, nullptr, 16));
  EXPECT_EQ(small.GetPitch(), 16u);
  memset(small.GetBuffer(), 0, 2 * 16 + 4);
}

TEST(Dib, CreateAgainReplacesPixelsAndMask) {
  vx_dib dib;
  ASSERT_TRUE(dib.Create(4, 4, VX_DIB_RgbAlpha));
  // The second call must replace both the pixels and the mask. Pixel (39, 29), read below, lies
  // far outside what the 4 x 4 bitmap had allocated.
  ASSERT_TRUE(dib.Create(40, 30, VX_DIB_RgbAlpha));
  ASSERT_NE(dib.GetAlphaMaskPtr(), nullptr);
  EXPECT_EQ(dib.GetAlphaMaskPtr()->GetWidth(), 40);
  EXPECT_EQ(dib.GetAlphaMaskPtr()->GetHeight(), 30);
  dib.Clear(0xFF102030);
  EXPECT_EQ(dib.GetPixel(39, 29), 0xFF102030u);
}

TEST(Dib, ExternalBufferIsUsedAndNotFreed) {
  // Three rows of 7 bytes: two 24-bit pixels and one byte of padding.
  std::vector<uint8_t> mem(3 * 7, 0);
  {
    // The inner scope destroys the bitmap before mem is examined, so freeing the caller's memory
    // would show up here.
    vx_dib dib;
    ASSERT_TRUE(dib.Create(2, 3, VX_DIB_Rgb, mem.data(), 7));
    EXPECT_EQ(dib.GetBuffer(), mem.data());
    EXPECT_EQ(dib.GetScanline(2), mem.data() + 14);
    dib.Clear(0xFF010203);
  }
  // Pixels are stored blue first, and Clear must leave the padding byte at 0.
  const uint8_t want_row[7] = {3, 2, 1, 3, 2, 1, 0};
  for (int y = 0; y < 3; y++)
    for (int i = 0; i < 7; i++) EXPECT_EQ(mem[y * 7 + i], want_row[i]) << y << " " << i;
}

TEST(Dib, ClearAndGetPixelPerFormat) {
  // Raw bytes are checked besides GetPixel, so matching mistakes in writing and reading cannot
  // cancel out. For a palette-less CMYK index the byte is lightness, the complement of the black
  // ink: 0x10 is stored as 255 - 16 = 0xEF and read back as 0x10.
  struct Case {
    VX_DibFormat format;
    uint32_t color;
    std::vector<uint8_t> pixel_bytes;  // the bytes of pixel 0 (whole byte for 1-bit)
    // For 32-bit CMYK this is the colour with its bytes reversed: 0x11223344 is stored as 11 22 33
    // 44 and read as 0x44332211. Passing a GetPixel result back to SetPixel therefore does not
    // restore such a pixel.
    uint32_t get;
  } cases[] = {
      {VX_DIB_1bppIndexed, 0xFFFFFFFF, {0xFF}, 0xFFFFFFFF},
      {VX_DIB_1bppIndexed, 0xFF000000, {0x00}, 0xFF000000},
      {VX_DIB_1bppIndexed, 0xFF123456, {0x00}, 0xFF000000},
      {VX_DIB_8bppIndexed, 0xFF404040, {0x40}, 0xFF404040},
      {VX_DIB_8bppIndexedAlpha, 0x12345678, {0x78}, 0xFF787878},
      {VX_DIB_Rgb, 0xFF112233, {0x33, 0x22, 0x11}, 0xFF112233},
      {VX_DIB_Rgb, 0x80555555, {0x55, 0x55, 0x55}, 0xFF555555},
      {VX_DIB_RgbAlpha, 0x00112233, {0x33, 0x22, 0x11}, 0xFF112233},
      {VX_DIB_Rgb32, 0x12345678, {0x78, 0x56, 0x34, 0x12}, 0xFF345678},
      {VX_DIB_Argb, 0x80112233, {0x33, 0x22, 0x11, 0x80}, 0x80112233},
      {VX_DIB_1bppMask, 0x01000000, {0xFF}, 0xFF000000},
      {VX_DIB_1bppMask, 0x00FFFFFF, {0x00}, 0},
      {VX_DIB_8bppMask, 0x80FFFFFF, {0x80}, 0x80000000},
      {VX_DIB_1bppCmykIndexed, 0x000000FF, {0x00}, 0x000000FF},
      {VX_DIB_1bppCmykIndexed, 0x00000000, {0xFF}, 0x00000000},
      {VX_DIB_8bppCmykIndexed, 0x00000010, {0xEF}, 0x00000010},
      {VX_DIB_8bppCmykIndexedAlpha, 0x000000FF, {0x00}, 0x000000FF},
      {VX_DIB_Cmyk, 0x11223344, {0x11, 0x22, 0x33, 0x44}, 0x44332211},
      {VX_DIB_Cmyka, 0xFF000000, {0xFF, 0x00, 0x00, 0x00}, 0x000000FF},
  };
  for (const Case& c : cases) {
    auto dib = Make(13, 3, c.format);
    // Gives the mask a value other than its initial 0xFF, so that a Clear reaching into it would
    // be noticed at the end of the loop.
    if (HasSeparateMask(c.format)) dib->GetAlphaMaskPtr()->Clear(0x40000000);
    dib->Clear(c.color);
    const size_t n = c.pixel_bytes.size();
    const int bytes_per_row = (13 * dib->GetBPP() + 7) / 8;
    for (int y = 0; y < 3; y++) {
      const uint8_t* row = dib->GetScanline(y);
      for (int i = 0; i + (int)n <= bytes_per_row; i += (int)n) {
        if (dib->GetBPP() == 1 && i == bytes_per_row - 1) break;  // padding bits of the last byte
        for (size_t k = 0; k < n; k++)
          ASSERT_EQ(row[i + k], c.pixel_bytes[k]) << std::hex << c.format << " colour " << c.color;
      }
      for (int x = 0; x < 13; x++) EXPECT_EQ(dib->GetPixel(x, y), c.get) << std::hex << c.format;
    }
    // The separate alpha mask is not touched.
    if (HasSeparateMask(c.format)) {
      EXPECT_EQ(dib->GetAlphaMaskPtr()->GetScanline(2)[12], 0x40);
    }
  }
}

TEST(Dib, SetPixelPerFormat) {
  int r, g, b;
  vx_cmyk_to_srgb_adobe_1(0, 0, 0, 200, r, g, b);
  // Black ink of 200 is converted to RGB and its lightness is inverted, the value an 8-bit CMYK
  // index should read back. Computing it keeps the expectation tied to the conversion function.
  const uint32_t cmyk_grey = 255 - (30 * r + 59 * g + 11 * b) / 100;
  struct Case {
    VX_DibFormat format;
    // One-bit colour formats do not round to the nearer colour: 0xFF808080 clears the bit although
    // it is just past the middle. A one-bit mask goes the other way, and an alpha of 1 is enough
    // to set it.
    uint32_t clear, set, get;
  } cases[] = {
      // Pure red at alpha 128 over black: red 128.
      {VX_DIB_Rgb, 0xFF000000, 0x80FF0000, 0xFF800000},
      {VX_DIB_Rgb, 0xFF0000FF, 0x00FF0000, 0xFF0000FF},  // alpha 0 keeps the pixel
      {VX_DIB_Rgb32, 0xAB000000, 0xFF102030, 0xFF102030},
      {VX_DIB_RgbAlpha, 0xFF000000, 0x00112233, 0xFF112233},  // written, not blended
      {VX_DIB_Argb, 0, 0x12345678, 0x12345678},
      {VX_DIB_1bppIndexed, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF},
      {VX_DIB_1bppIndexed, 0xFFFFFFFF, 0xFF808080, 0xFF000000},
      {VX_DIB_8bppIndexed, 0, 0xFFFF0000, 0xFF4C4C4C},  // grey 76
      {VX_DIB_8bppIndexedAlpha, 0, 0xFF00FF00, 0xFF969696},
      {VX_DIB_1bppMask, 0, 0x01000000, 0xFF000000},
      {VX_DIB_1bppMask, 0xFF000000, 0x00FFFFFF, 0},
      {VX_DIB_8bppMask, 0, 0x7F000000, 0x7F000000},
      {VX_DIB_1bppCmykIndexed, 0x000000FF, 0x00000000, 0x00000000},
      {VX_DIB_1bppCmykIndexed, 0x00000000, 0x12345678, 0x000000FF},
      {VX_DIB_8bppCmykIndexed, 0x000000FF, 0x00000000, 0x00000000},
      {VX_DIB_8bppCmykIndexed, 0x00000000, 0x000000C8, cmyk_grey},
      {VX_DIB_8bppCmykIndexedAlpha, 0x00000000, 0x000000C8, cmyk_grey},
      {VX_DIB_Cmyk, 0, 0x11223344, 0x44332211},
      {VX_DIB_Cmyka, 0, 0x11223344, 0x44332211},
  };
  for (const Case& c : cases) {
    auto dib = Make(11, 2, c.format);
    dib->Clear(c.clear);
    // Clear gave all pixels the same value, so this one reading serves for every neighbour. In
    // one-bit formats pixels 4, 5 and 6 share a byte, which reveals a write that disturbs other
    // bits.
    const uint32_t before = dib->GetPixel(5, 1);
    dib->SetPixel(5, 1, c.set);
    EXPECT_EQ(dib->GetPixel(5, 1), c.get) << std::hex << c.format << " set " << c.set;
    // Neighbours keep their value.
    EXPECT_EQ(dib->GetPixel(4, 1), before) << std::hex << c.format;
    EXPECT_EQ(dib->GetPixel(6, 1), before) << std::hex << c.format;
    EXPECT_EQ(dib->GetPixel(5, 0), before) << std::hex << c.format;
    // Outside the bitmap nothing happens and nothing is read.
    const int outside[][2] = {{-1, 0}, {0, -1}, {11, 0}, {0, 2}, {-100000, 5}, {1 << 30, 1 << 30}};
    for (const auto& o : outside) {
      dib->SetPixel(o[0], o[1], c.set);
      EXPECT_EQ(dib->GetPixel(o[0], o[1]), 0u);
    }
    EXPECT_EQ(dib->GetPixel(0, 0), before) << std::hex << c.format;
  }
  // The fourth byte of a 32-bit RGB pixel is left alone.
  auto rgb32 = Make(1, 1, VX_DIB_Rgb32);
  rgb32->Clear(0xAB000000);
  rgb32->SetPixel(0, 0, 0xFFFFFFFF);
  EXPECT_EQ(rgb32->GetBuffer()[3], 0xAB);
}

TEST(Dib, PixelsWithoutBuffer) {
  vx_dib dib;
  // A bitmap that was never created acts as an empty one: reads give 0 or null, writes and clears
  // are dropped.
  EXPECT_EQ(dib.GetPixel(0, 0), 0u);
  dib.SetPixel(0, 0, 0xFFFFFFFF);
  dib.Clear(0xFFFFFFFF);
  EXPECT_EQ(dib.GetScanline(0), nullptr);
  EXPECT_EQ(dib.GetBuffer(), nullptr);
}

TEST(Dib, Palettes) {
  auto grey = Make(2, 2, VX_DIB_8bppIndexed);
  // Without a palette, entry i is the grey i, i, i; its CMYK counterpart is the black ink 255 - i,
  // hence 248 for 7.
  EXPECT_EQ(grey->GetPaletteEntry(7), 0xFF070707u);
  auto cmyk = Make(2, 2, VX_DIB_8bppCmykIndexed);
  EXPECT_EQ(cmyk->GetPaletteEntry(7), 248u);
  auto mono = Make(2, 2, VX_DIB_1bppIndexed);
  EXPECT_EQ(mono->GetPaletteEntry(0), 0xFF000000u);
  EXPECT_EQ(mono->GetPaletteEntry(1), 0xFFFFFFFFu);
  // The result 0 is no proof of a bad index, since entry 1 of the CMYK bitmap below is
  // legitimately 0.
  EXPECT_EQ(mono->GetPaletteEntry(2), 0u);  // out of range
  auto cmyk_mono = Make(2, 2, VX_DIB_1bppCmykIndexed);
  EXPECT_EQ(cmyk_mono->GetPaletteEntry(0), 0x000000FFu);
  EXPECT_EQ(cmyk_mono->GetPaletteEntry(1), 0u);

  // FindPalette without a palette reads the colour's low byte.
  struct Find {
    // With one bit, yellow 0xFFFFFF00 gives index 0 because its low byte is not 0xFF. CMYK formats
    // complement the byte, so ink 0x10 gives 255 - 16 = 0xEF.
    VX_DibFormat format;
    uint32_t color;
    int want;
  } finds[] = {
      {VX_DIB_1bppIndexed, 0xFFFFFFFF, 1},     {VX_DIB_1bppIndexed, 0xFFFFFF00, 0},
      {VX_DIB_8bppIndexed, 0xFF123456, 0x56},  {VX_DIB_1bppCmykIndexed, 0x000000FF, 0},
      {VX_DIB_1bppCmykIndexed, 0x00000000, 1}, {VX_DIB_8bppCmykIndexed, 0x00000010, 0xEF},
  };
  for (const Find& f : finds) EXPECT_EQ(Make(1, 1, f.format)->FindPalette(f.color), f.want);

  // SetPaletteEntry builds the default palette first.
  grey->SetPaletteEntry(5, 0xFF123456);
  ASSERT_NE(grey->GetPalette(), nullptr);
  EXPECT_EQ(grey->GetPaletteEntry(5), 0xFF123456u);
  EXPECT_EQ(grey->GetPaletteEntry(6), 0xFF060606u);
  EXPECT_EQ(grey->FindPalette(0xFF123456), 5);
  // With a palette the search wants an exact match; there is no nearest-colour fallback, and -1
  // means absent.
  EXPECT_EQ(grey->FindPalette(0xFF010203), -1);
  grey->SetPaletteEntry(256, 1);  // out of range: nothing
  grey->SetPaletteEntry(-1, 1);

  uint32_t out[256];
  // The second argument replaces the alpha of the entries, so 0xFF123456 comes out as 0x80123456.
  // An 8-bit bitmap fills 256 entries, which out must have room for, and one without a palette
  // delivers its default greys.
  grey->GetPalette(out, 0x80);
  EXPECT_EQ(out[5], 0x80123456u);
  EXPECT_EQ(out[6], 0x80060606u);
  Make(1, 1, VX_DIB_8bppIndexed)->GetPalette(out, 0x40);
  EXPECT_EQ(out[200], 0x40C8C8C8u);
  mono->GetPalette(out, 0x10);
  EXPECT_EQ(out[0], 0x10000000u);
  EXPECT_EQ(out[1], 0x10FFFFFFu);

  const uint32_t two[] = {0xFF0000FF, 0xFFFF0000, 0xFF00FF00};
  mono->CopyPalette(two, 3);  // only two entries fit
  EXPECT_EQ(mono->GetPaletteEntry(0), 0xFF0000FFu);
  EXPECT_EQ(mono->GetPaletteEntry(1), 0xFFFF0000u);
  // Null drops the palette, and the entries read as the default black and white again.
  mono->CopyPalette(nullptr, 0);
  EXPECT_EQ(mono->GetPalette(), nullptr);
  EXPECT_EQ(mono->GetPaletteEntry(1), 0xFFFFFFFFu);

  auto rgb = Make(1, 1, VX_DIB_Rgb);
  // Formats above 8 bits have no palette, and both calls are ignored rather than stopped, unlike
  // GetPaletteEntry, which ends the program on such a bitmap.
  rgb->BuildPalette();
  EXPECT_EQ(rgb->GetPalette(), nullptr);
  rgb->CopyPalette(two, 3);
  EXPECT_EQ(rgb->GetPalette(), nullptr);
}

TEST(DibDeathTest, PreconditionsStopTheProgram) {
  auto rgb = Make(1, 1, VX_DIB_Rgb);
  EXPECT_DEATH(rgb->GetPaletteEntry(0),
               "GetBPP\\(\\) == 1 \\|\\| GetBPP\\(\\) == 8\\) && !IsAlphaMask\\(\\)");
  auto mask = Make(1, 1, VX_DIB_8bppMask);
  EXPECT_DEATH(mask->FindPalette(0), "IsAlphaMask");
  auto cmyk = Make(1, 1, VX_DIB_8bppCmykIndexed);
  uint32_t out[256];
  EXPECT_DEATH(cmyk->GetPalette(out, 255), "GetBPP\\(\\) <= 8 && !IsCmykImage\\(\\)");
  EXPECT_DEATH(rgb->GetAlphaMask(nullptr), "vx_dib.*GetFormat\\(\\) == VX_DIB_Argb");
}

TEST(Dib, CloneOneBitRowsAtEveryBitOffset) {
  auto src = Make(29, 3, VX_DIB_1bppIndexed);
  FillPattern(*src);
  // Sixteen left edges put the clip at each bit position of the first and second source byte. The
  // right edges give widths of 1, 7 and 9 as well as clips running to or past the last column, 29.
  for (int left = 0; left < 16; left++) {
    for (int right : {left + 1, left + 7, left + 9, 29, 40}) {
      vx_rect clip(left, 1, right, 3);
      std::unique_ptr<vx_dib> part(src->Clone(&clip));
      ASSERT_NE(part, nullptr);
      const int w = std::min(right, 29) - left;
      ASSERT_EQ(part->GetWidth(), w);
      ASSERT_EQ(part->GetHeight(), 2);
      for (int y = 0; y < 2; y++)
        for (int x = 0; x < w; x++)
          ASSERT_EQ(part->GetPixel(x, y), src->GetPixel(left + x, 1 + y)) << left << " " << right;
    }
  }
  // A clip whose left edge is 3 shifts every row by 3 bits.
  auto one = Make(16, 1, VX_DIB_1bppMask);
  one->GetBuffer()[0] = 0x1F;  // 0001 1111
  one->GetBuffer()[1] = 0xA0;  // 1010 0000
  // The 16 source bits are 0001 1111 1010 0000. Dropping the first three leaves 1111 1101 for the
  // first byte and 0000 0 for the second.
  vx_rect clip(3, 0, 16, 1);
  std::unique_ptr<vx_dib> shifted(one->Clone(&clip));
  EXPECT_EQ(shifted->GetBuffer()[0], 0xFD);  // 1111 1101
  // Thirteen pixels use only five bits of the second byte; the mask 0xF8 keeps the three padding
  // bits out of the comparison.
  EXPECT_EQ(shifted->GetBuffer()[1] & 0xF8, 0x00);
}

TEST(Dib, CloneEveryFormatWithClips) {
  struct Clip {
    vx_rect rect;
    // Set where the clip shares no pixel with the 9 x 4 bitmap: it starts at the right edge, has
    // no width, or lies wholly outside. Clone then returns null instead of an empty bitmap.
    bool null_result;
  } clips[] = {
      {{0, 0, 9, 4}, false},    {{2, 1, 7, 3}, false}, {{-5, -5, 100, 100}, false},
      {{8, 3, 9, 4}, false},    {{9, 0, 12, 4}, true}, {{3, 3, 3, 4}, true},
      {{20, 20, 30, 30}, true},
  };
  for (VX_DibFormat f : kAllFormats) {
    auto src = Make(9, 4, f);
    FillPattern(*src);
    // Gives the source a real palette. In one-bit bitmaps each set bit reads through entry 1, so a
    // clone that lost the palette would show different colours.
    if (src->GetBPP() <= 8 && !src->IsAlphaMask()) src->SetPaletteEntry(1, 0xFF123456);
    if (HasSeparateMask(f)) FillPattern(*src->GetAlphaMaskPtr());
    std::unique_ptr<vx_dib> whole(src->Clone());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetWidth(), 9);
    for (const Clip& c : clips) {
      std::unique_ptr<vx_dib> part(src->Clone(&c.rect));
      if (c.null_result) {
        EXPECT_EQ(part, nullptr) << std::hex << f;
        continue;
      }
      ASSERT_NE(part, nullptr) << std::hex << f;
      // Works out the expected clip separately from Clone. For the clip (2, 1, 7, 3), pixel (0, 0)
      // of the part must equal pixel (2, 1) of the source.
      vx_rect r(0, 0, 9, 4);
      r.Intersect(c.rect);
      ASSERT_EQ(part->GetWidth(), r.Width());
      ASSERT_EQ(part->GetHeight(), r.Height());
      EXPECT_EQ(part->GetFormat(), f);
      for (int y = 0; y < r.Height(); y++) {
        for (int x = 0; x < r.Width(); x++) {
          ASSERT_EQ(part->GetPixel(x, y), src->GetPixel(r.left + x, r.top + y)) << std::hex << f;
          if (HasSeparateMask(f)) {
            ASSERT_EQ(part->GetAlphaMaskPtr()->GetPixel(x, y),
                      src->GetAlphaMaskPtr()->GetPixel(r.left + x, r.top + y));
          }
        }
      }
    }
  }
}

TEST(Dib, CopyAndTakeOver) {
  auto src = Make(5, 3, VX_DIB_8bppIndexedAlpha);
  FillPattern(*src);
  src->SetPaletteEntry(3, 0xFF00FF00);
  FillPattern(*src->GetAlphaMaskPtr());

  vx_dib copy;
  ASSERT_TRUE(copy.Copy(src.get()));
  // The copy needs a palette array of its own, or a later SetPaletteEntry on one bitmap would
  // change the other.
  ASSERT_NE(copy.GetPalette(), src->GetPalette());
  EXPECT_EQ(copy.GetPaletteEntry(3), 0xFF00FF00u);
  for (int y = 0; y < 3; y++) {
    for (int x = 0; x < 5; x++) {
      EXPECT_EQ(copy.GetPixel(x, y), src->GetPixel(x, y));
      EXPECT_EQ(copy.GetAlphaMaskPtr()->GetPixel(x, y), src->GetAlphaMaskPtr()->GetPixel(x, y));
    }
  }
  // Copy into a bitmap that has pixels is refused and changes nothing.
  auto busy = Make(2, 2, VX_DIB_Rgb);
  busy->Clear(0xFF010203);
  uint8_t* buffer = busy->GetBuffer();
  EXPECT_FALSE(busy->Copy(src.get()));
  EXPECT_EQ(busy->GetBuffer(), buffer);
  EXPECT_EQ(busy->GetWidth(), 2);
  EXPECT_EQ(busy->GetPixel(1, 1), 0xFF010203u);

  // A source over a tight external buffer is read only within its rows.
  std::vector<uint8_t> tight(3 * 3);
  for (size_t i = 0; i < tight.size(); i++) tight[i] = (uint8_t)(i + 1);
  vx_dib ext;
  // The source has 9 bytes at pitch 3 while the copy has pitch 4. Copying by the destination's
  // pitch would read a tenth byte in the last row.
  ASSERT_TRUE(ext.Create(3, 3, VX_DIB_8bppMask, tight.data(), 3));
  vx_dib from_ext;
  ASSERT_TRUE(from_ext.Copy(&ext));
  EXPECT_EQ(from_ext.GetPitch(), 4u);
  EXPECT_EQ(from_ext.GetPixel(2, 2), 9u << 24);

  // TakeOver moves everything; the emptied bitmap frees nothing.
  vx_dib* giver = new vx_dib;
  ASSERT_TRUE(giver->Copy(src.get()));
  uint8_t* moved = giver->GetBuffer();
  vx_dib taker;
  ASSERT_TRUE(taker.Create(1, 1, VX_DIB_Rgb));
  // The taker already owns a 1 x 1 bitmap, which the moved one has to replace. The equal buffer
  // pointer below shows that pixels changed hands without being copied.
  taker.TakeOver(giver);
  EXPECT_EQ(taker.GetBuffer(), moved);
  EXPECT_EQ(taker.GetFormat(), VX_DIB_8bppIndexedAlpha);
  EXPECT_EQ(taker.GetWidth(), 5);
  EXPECT_EQ(taker.GetPaletteEntry(3), 0xFF00FF00u);
  ASSERT_NE(taker.GetAlphaMaskPtr(), nullptr);
  EXPECT_EQ(giver->GetBuffer(), nullptr);
  EXPECT_EQ(giver->GetPalette(), nullptr);
  EXPECT_EQ(giver->GetAlphaMaskPtr(), nullptr);
  // Deleting through this base depends on a virtual destructor. The read after it shows that
  // destroying the giver left the moved pixels intact.
  vx_retainable* as_retainable = giver;
  delete as_retainable;  // through the second base
  EXPECT_EQ(taker.GetPixel(4, 2), src->GetPixel(4, 2));
}

TEST(Dib, AlphaMasks) {
  auto argb = Make(4, 3, VX_DIB_Argb);
  // Each pixel gets its own alpha, x * 16 + y, so a wrong offset in the extracted mask is visible.
  // The clip starts at (1, 1) and is cut to 3 x 2, which makes mask pixel (2, 1) equal 3 * 16 + 2
  // = 50.
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) argb->SetPixel(x, y, (uint32_t)(x * 16 + y) << 24 | 0x123456);
  vx_rect clip(1, 1, 10, 3);
  std::unique_ptr<vx_dib> mask(argb->GetAlphaMask(&clip));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetFormat(), VX_DIB_8bppMask);
  ASSERT_EQ(mask->GetWidth(), 3);
  ASSERT_EQ(mask->GetHeight(), 2);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(mask->GetScanline(y)[x], (x + 1) * 16 + y + 1);
  vx_rect outside(5, 5, 6, 6);
  EXPECT_EQ(argb->GetAlphaMask(&outside), nullptr);
  EXPECT_EQ(argb->CopyAlphaMask(nullptr), 0);  // VX_DIB_Argb keeps alpha in its pixels

  auto rgba = Make(3, 2, VX_DIB_RgbAlpha);
  EXPECT_EQ(rgba->CopyAlphaMask(mask.get()), 1);
  EXPECT_EQ(rgba->GetAlphaMaskPtr()->GetScanline(1)[2], 3 * 16 + 2);
  // The rectangle selects a part of the given mask, and that part must match the bitmap's size
  // exactly: 2 x 2 against 3 x 2 is refused, not stretched.
  vx_rect sub(0, 0, 2, 2);
  EXPECT_EQ(rgba->CopyAlphaMask(mask.get(), &sub), 0);  // size differs
  auto mono = Make(3, 2, VX_DIB_1bppMask);
  EXPECT_EQ(rgba->CopyAlphaMask(mono.get()), 0);  // not one byte per pixel
  EXPECT_EQ(rgba->CopyAlphaMask(nullptr), 1);
  EXPECT_EQ(rgba->GetAlphaMaskPtr()->GetScanline(1)[2], 0xFF);
  auto plain = Make(3, 2, VX_DIB_Rgb);
  EXPECT_EQ(plain->CopyAlphaMask(mask.get()), 0);
  EXPECT_EQ(plain->GetAlphaMaskPtr(), nullptr);
}

TEST(Dib, DownSampleScanline) {
  auto rgb = Make(4, 1, VX_DIB_Rgb);
  for (int x = 0; x < 4; x++) rgb->SetPixel(x, 0, 0xFF000000u | (uint32_t)(x + 1) * 0x010203u);
  uint8_t out[16] = {};
  // The arguments after the output are its bits per pixel, the scaled width, the mirror flag, and
  // the first column and number of columns wanted. Scaling 4 columns to 2 takes source column x *
  // 4 / 2.
  rgb->DownSampleScanline(0, out, 24, 2, 0, 0, 2);  // columns 0 and 2
  const uint8_t want_rgb[] = {3, 2, 1, 9, 6, 3};
  EXPECT_EQ(memcmp(out, want_rgb, 6), 0);
  rgb->DownSampleScanline(0, out, 24, 4, 1, 0, 1);  // mirrored: column 3
  const uint8_t want_flip[] = {12, 8, 4};
  EXPECT_EQ(memcmp(out, want_flip, 3), 0);

  auto mono = Make(9, 1, VX_DIB_1bppIndexed);
  mono->Clear(0xFF000000);
  mono->SetPixel(8, 0, 0xFFFFFFFF);
  // Asks for columns 7 and 8, the last bit of one byte and the first of the next. Output starts at
  // out[0] whatever the first column is.
  mono->DownSampleScanline(0, out, 8, 9, 0, 7, 2);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0xFF);

  auto pal = Make(2, 1, VX_DIB_8bppIndexed);
  pal->SetPaletteEntry(9, 0xFF112233);
  pal->GetBuffer()[1] = 9;
  pal->DownSampleScanline(0, out, 24, 2, 0, 1, 1);
  const uint8_t want_pal[] = {0x33, 0x22, 0x11};
  EXPECT_EQ(memcmp(out, want_pal, 3), 0);

  auto cpal = Make(1, 1, VX_DIB_8bppCmykIndexed);
  cpal->SetPaletteEntry(4, 0x11223344);
  cpal->GetBuffer()[0] = 4;
  // The palette word 0x11223344 is written high byte first, giving cyan, magenta, yellow, black.
  cpal->DownSampleScanline(0, out, 32, 1, 0, 0, 1);
  const uint8_t want_cmyk[] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(memcmp(out, want_cmyk, 4), 0);

  // Rows and clips outside the bitmap read nothing outside it.
  memset(out, 0xEE, sizeof(out));
  rgb->DownSampleScanline(1, out, 24, 4, 0, 0, 4);
  rgb->DownSampleScanline(-1, out, 24, 4, 0, 0, 4);
  // A scaled width of 0 leaves no ratio for choosing columns, so nothing may be written.
  rgb->DownSampleScanline(0, out, 24, 0, 0, 0, 4);
  EXPECT_EQ(out[0], 0xEE);
  // Columns 2 to 5 are requested from a row of 4. Those past the end repeat column 3, whose blue
  // byte 4 * 3 = 12 is found at out[9], the start of the fourth pixel.
  rgb->DownSampleScanline(0, out, 24, 4, 0, 2, 4);  // clip runs past the row
  EXPECT_EQ(out[9], 12);
}

TEST(Dib, CountedReferences) {
  vx_ref_tmpl<vx_dib> a;
  EXPECT_TRUE(a.IsNull());
  vx_dib* dib = a.New();
  ASSERT_TRUE(dib->Create(2, 2, VX_DIB_8bppMask));
  EXPECT_EQ(a.GetRefCount(), 1);
  {
    vx_ref_tmpl<vx_dib> b(a);
    vx_ref_tmpl<vx_dib> c;
    c = b;
    EXPECT_EQ(a.GetRefCount(), 3);
    EXPECT_TRUE(c == a);
    // Assigning c to itself through a reference must leave the count at 3: one too many would keep
    // the bitmap alive for good, one too few would free it early.
    const auto& self = c;
    c = self;
    EXPECT_EQ(a.GetRefCount(), 3);
  }
  // Leaving the scope destroyed b and c, and each gave back its reference.
  EXPECT_EQ(a.GetRefCount(), 1);
  a.Release();
  EXPECT_TRUE(a.IsNull());
}

// Every operation on every format and a range of sizes and clips stays
// inside the bitmaps (the sanitizers watch the accesses).
TEST(Dib, NothingOutsideTheBitmapForAnySize) {
  for (VX_DibFormat f : kAllFormats) {
    for (int w = 1; w <= 17; w += 2) {
      for (int h = 1; h <= 3; h++) {
        auto dib = Make(w, h, f);
        FillPattern(*dib);
        dib->Clear(0x80402010);
        for (int y = -1; y <= h; y++)
          for (int x = -1; x <= w; x++) dib->SetPixel(x, y, dib->GetPixel(x, y) ^ 0x01010101);
        for (int left = -2; left < w + 2; left += 3) {
          vx_rect clip(left, 0, left + 9, h);
          std::unique_ptr<vx_dib> part(dib->Clone(&clip));
          // Clone returns null once left reaches w, because the clip then misses the bitmap.
          if (part) {
            vx_dib copy;
            ASSERT_TRUE(copy.Copy(part.get()));
          }
        }
        // Room for the widest request below, 2 * w pixels of 4 bytes, with 8 bytes to spare.
        std::vector<uint8_t> out((size_t)w * 4 * 2 + 8);
        // Widths run from one pixel to twice the source, so rows are both shrunk and enlarged. A
        // step of 3 makes dw alternate between odd and even, which switches mirroring on and off.
        for (int dw = 1; dw <= 2 * w; dw += 3)
          dib->DownSampleScanline(h - 1, out.data(), 32, dw, dw & 1, 0, std::min(dw, 2 * w));
        // Limited to this format because GetAlphaMask ends the program on others. The returned
        // mask belongs to the caller.
        if (f == VX_DIB_Argb) delete dib->GetAlphaMask();
      }
    }
  }
}

// A source without a buffer of its own, read line by line (as decoders are).
namespace {
// Keeps its pixels in a private vector and does not override GetBuffer, which therefore returns
// null. Eight bits with no alpha flag make it count as VX_DIB_8bppIndexed.
class RowSource : public vx_dib_source {
 public:
  RowSource(int w, int h) : rows_((size_t)w * h) {
    m_Width = w;
    m_Height = h;
    m_bpp = 8;
    m_AlphaFlag = 0;
    // With 5 columns the pitch is 5, so a reader that assumed rows aligned to 4 bytes would drift
    // off the data.
    m_Pitch = (uint32_t)w;  // unaligned and tight
    for (size_t i = 0; i < rows_.size(); i++) rows_[i] = (uint8_t)(i * 7);
  }
  const uint8_t* GetScanline(int line) const override {
    // Returns null outside the image, so callers must keep to rows 0 to height - 1.
    if (line < 0 || line >= m_Height) return nullptr;
    return rows_.data() + (size_t)line * m_Width;
  }
  void DownSampleScanline(int, uint8_t*, int, int, int, int, int) const override {}

 private:
  std::vector<uint8_t> rows_;
};
}  // namespace

TEST(Dib, CloneAndCopyReadOtherSourcesByLine) {
  RowSource src(5, 3);
  EXPECT_EQ(src.GetBuffer(), nullptr);
  EXPECT_EQ(src.SkipToScanline(1, nullptr), 0);
  // Part pixel (x, y) comes from source byte (1 + y) * 5 + 1 + x; for (0, 0) that is byte 6, with
  // the value 6 * 7 = 42.
  vx_rect clip(1, 1, 5, 3);
  std::unique_ptr<vx_dib> part(src.Clone(&clip));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetFormat(), VX_DIB_8bppIndexed);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(part->GetScanline(y)[x], (uint8_t)(((1 + y) * 5 + 1 + x) * 7));
  vx_dib copy;
  ASSERT_TRUE(copy.Copy(&src));
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++) EXPECT_EQ(copy.GetScanline(y)[x], src.GetScanline(y)[x]);
}

/*
 * Converts bitmaps between pixel formats and compares the results with known answers: the starting
 * pixels, hand-worked values, or Little CMS run on the same input. A typical test builds a bitmap
 * with Make, gives it seeded noise through FillRandom, converts it and compares the flat byte
 * vectors from Pixels. ConvertFormat changes a bitmap in place and reports 1 or 0, while
 * CloneConvert returns a new bitmap that the test owns, or null on refusal. Later groups cover
 * reduction to a 256-entry palette, single channels and ICC transforms.
 */
#include "vx/vx_dib_convert.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <string.h>

#include <memory>
#include <random>
#include <vector>

#include "test_support.h"
#include "vx/vx_icc.h"
#include "vx/vx_memory.h"
#include "vx/vx_util.h"

namespace {

const char kCmykProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

std::unique_ptr<vx_dib> Make(int w, int h, VX_DibFormat f) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(w, h, f));
  return dib;
}

// Every pixel byte (and separate alpha byte) from a seeded generator.
void FillRandom(vx_dib& dib, unsigned seed) {
  std::mt19937 rng(seed);
  // Rounds up so that a partly used last byte is filled too: 13 one-bit pixels give (13 + 7) / 8 =
  // 2 bytes.
  const int bytes = (dib.GetWidth() * dib.GetBPP() + 7) / 8;
  for (int y = 0; y < dib.GetHeight(); y++)
    for (int x = 0; x < bytes; x++)
      dib.GetBuffer()[(size_t)y * dib.GetPitch() + x] = (uint8_t)rng();
  if (vx_dib* mask = dib.GetAlphaMaskPtr()) FillRandom(*mask, seed + 1);
}

// The bytes of the pixels, padding left out (byte 3 of Rgb32 too).
std::vector<uint8_t> Pixels(const vx_dib& dib) {
  std::vector<uint8_t> out;
  const int bpp = dib.GetBPP();
  for (int y = 0; y < dib.GetHeight(); y++) {
    const uint8_t* row = dib.GetScanline(y);
    for (int x = 0; x < dib.GetWidth(); x++) {
      if (bpp == 1) {
        // The leftmost pixel is the top bit: x = 0 shifts by 7, x = 7 by 0, and x = 8 starts the
        // next byte.
        out.push_back((row[x / 8] >> (7 - x % 8)) & 1);
        continue;
      }
      const int n = dib.GetFormat() == VX_DIB_Rgb32 ? 3 : bpp / 8;
      out.insert(out.end(), row + x * bpp / 8, row + x * bpp / 8 + n);
    }
  }
  if (dib.GetAlphaMaskPtr()) {
    // Alpha bytes follow the last colour byte, so one vector comparison covers both planes.
    std::vector<uint8_t> a = Pixels(*dib.GetAlphaMaskPtr());
    out.insert(out.end(), a.begin(), a.end());
  }
  return out;
}

struct RoundTrip {
  VX_DibFormat from;
  VX_DibFormat via;
};

const RoundTrip kLossless[] = {
    {VX_DIB_Rgb, VX_DIB_Rgb32},     {VX_DIB_Rgb, VX_DIB_Argb},
    {VX_DIB_Rgb32, VX_DIB_Rgb},     {VX_DIB_Argb, VX_DIB_RgbAlpha},
    {VX_DIB_RgbAlpha, VX_DIB_Argb}, {VX_DIB_Cmyk, VX_DIB_Cmyka},
    {VX_DIB_Cmyka, VX_DIB_Cmyk},    {VX_DIB_8bppMask, VX_DIB_Rgb},
    {VX_DIB_8bppMask, VX_DIB_Argb}, {VX_DIB_1bppMask, VX_DIB_8bppMask},
};

TEST(DibConvert, LosslessPairsRoundTrip) {
  for (const RoundTrip& c : kLossless) {
    SCOPED_TRACE(testing::Message() << std::hex << c.from << " via " << c.via);
    auto dib = Make(13, 5, c.from);
    FillRandom(*dib, 7);
    // Cmyk can't carry alpha, so only a fully opaque mask can come back the same. This must happen
    // before the pixels are recorded.
    if (c.from == VX_DIB_Cmyka && c.via == VX_DIB_Cmyk) dib->GetAlphaMaskPtr()->Clear(0xFF000000u);
    const std::vector<uint8_t> before = Pixels(*dib);
    std::unique_ptr<vx_dib> there(dib->CloneConvert(c.via));
    ASSERT_NE(nullptr, there);
    EXPECT_EQ(c.via, there->GetFormat());
    // One-bit formats are refused as targets, so the one-bit mask can't go back. Asking for the
    // 8-bit mask it already is must succeed, and the check turns to the widened values of the top
    // row: 255 for a set bit, 0 for a clear one.
    ASSERT_EQ(1, there->ConvertFormat(c.from == VX_DIB_1bppMask ? VX_DIB_8bppMask : c.from));
    if (c.from == VX_DIB_1bppMask) {
      for (int x = 0; x < 13; x++) EXPECT_EQ(before[x] ? 255 : 0, there->GetBuffer()[x]) << x;
      continue;
    }
    EXPECT_EQ(before, Pixels(*there));
  }
}

// Byte layouts of RGB <-> ARGB against a direct per-pixel reference.
TEST(DibConvert, RgbArgbLayouts) {
  auto rgb = Make(7, 3, VX_DIB_Rgb);
  FillRandom(*rgb, 3);
  std::unique_ptr<vx_dib> argb(rgb->CloneConvert(VX_DIB_Argb));
  ASSERT_NE(nullptr, argb);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 7; x++) {
      const uint8_t* s = rgb->GetScanline(y) + x * 3;
      const uint8_t* d = argb->GetScanline(y) + x * 4;
      ASSERT_EQ(0, memcmp(s, d, 3));
      ASSERT_EQ(0xFF, d[3]);
    }
  auto with_alpha = Make(7, 3, VX_DIB_Argb);
  FillRandom(*with_alpha, 4);
  std::unique_ptr<vx_dib> back(with_alpha->CloneConvert(VX_DIB_Rgb));
  ASSERT_NE(nullptr, back);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 7; x++)
      ASSERT_EQ(0, memcmp(with_alpha->GetScanline(y) + x * 4, back->GetScanline(y) + x * 3, 3));
}

TEST(DibConvert, InPlaceShortcutsKeepTheBuffer) {
  auto rgb32 = Make(3, 2, VX_DIB_Rgb32);
  FillRandom(*rgb32, 1);
  uint8_t* buffer = rgb32->GetBuffer();
  // Both formats use 4 bytes per pixel, so the memory can be reused, and the unchanged pointer
  // shows that it was. Byte 3 held noise from FillRandom and must now read 0xFF.
  EXPECT_EQ(1, rgb32->ConvertFormat(VX_DIB_Argb));
  EXPECT_EQ(buffer, rgb32->GetBuffer());
  EXPECT_EQ(0xFFu, rgb32->GetPixel(2, 1) >> 24);

  auto gray = Make(3, 2, VX_DIB_8bppIndexed);
  FillRandom(*gray, 2);
  buffer = gray->GetBuffer();
  const std::vector<uint8_t> before = Pixels(*gray);
  // Without a palette the index is the grey level itself, so the bytes can stay as they are.
  EXPECT_EQ(1, gray->ConvertFormat(VX_DIB_8bppMask));
  EXPECT_EQ(buffer, gray->GetBuffer());
  EXPECT_EQ(before, Pixels(*gray));

  // Grey without a palette into indexed keeps its bytes, no palette made.
  auto mask = Make(3, 2, VX_DIB_8bppMask);
  FillRandom(*mask, 5);
  auto indexed = Make(3, 2, VX_DIB_8bppIndexed);
  EXPECT_EQ(1, indexed->TransferBitmap(0, 0, 3, 2, mask.get(), 0, 0));
  uint32_t* palette = nullptr;
  std::vector<uint8_t> out(6);
  EXPECT_EQ(1, VX_ConvertBuffer(VX_DIB_8bppIndexed, out.data(), 3, 3, 2, mask.get(), 0, 0, palette,
                                nullptr));
  EXPECT_EQ(nullptr, palette);
  EXPECT_EQ(0, memcmp(out.data(), mask->GetScanline(0), 3));
}

TEST(DibConvert, RefusalsLeaveTheBitmap) {
  auto rgb = Make(4, 4, VX_DIB_Rgb);
  FillRandom(*rgb, 9);
  const std::vector<uint8_t> before = Pixels(*rgb);
  // RGB to CMYK needs a colour transform and none is passed here. The call must refuse before it
  // touches the format or the pixels.
  EXPECT_EQ(0, rgb->ConvertFormat(VX_DIB_Cmyk));
  EXPECT_EQ(VX_DIB_Rgb, rgb->GetFormat());
  EXPECT_EQ(before, Pixels(*rgb));
  EXPECT_EQ(nullptr, rgb->CloneConvert(VX_DIB_Cmyk));
  EXPECT_EQ(nullptr, rgb->CloneConvert(VX_DIB_8bppCmykIndexed));

  auto cmyk = Make(2, 1, VX_DIB_Cmyk);
  // SetPixel takes a Cmyk word with cyan in the top byte, so 0x00FF0000 is C 0, M 255, Y 0, K 0,
  // the arguments given to the reference function below. This direction works without a transform.
  cmyk->SetPixel(0, 0, 0x00FF0000u);  // magenta
  cmyk->SetPixel(1, 0, 0x000000FFu);  // black
  std::unique_ptr<vx_dib> conv(cmyk->CloneConvert(VX_DIB_Rgb));
  ASSERT_NE(nullptr, conv);
  int r, g, b;
  vx_cmyk_to_srgb_adobe_1(0, 255, 0, 0, r, g, b);
  EXPECT_EQ(0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b, conv->GetPixel(0, 0));
}

TEST(DibConvert, OneBitTargetsAreRefused) {
  auto rgb = Make(4, 4, VX_DIB_Rgb);
  FillRandom(*rgb, 2);
  const std::vector<uint8_t> before = Pixels(*rgb);
  EXPECT_EQ(0, rgb->ConvertFormat(VX_DIB_1bppIndexed));
  EXPECT_EQ(0, rgb->ConvertFormat(VX_DIB_1bppMask));
  EXPECT_EQ(before, Pixels(*rgb));
  EXPECT_EQ(nullptr, rgb->CloneConvert(VX_DIB_1bppMask));
  auto bits = Make(8, 1, VX_DIB_1bppIndexed);
  EXPECT_EQ(0, bits->TransferBitmap(0, 0, 4, 4, rgb.get(), 0, 0));
}

struct BufferCase {
  const char* name;
  int width, height, src_left, src_top, pitch;
};

// Each row breaks one rule for the 4 × 4 source: 2 + 5 = 7 passes the right edge, 1 + 5 = 6 passes
// the bottom, and pitch 11 is one byte short of 4 × 3 = 12.
const BufferCase kBadBuffers[] = {
    {"rectangle past the right edge", 5, 1, 2, 0, 64},
    {"rectangle past the bottom", 1, 5, 0, 1, 64},
    {"negative left", 2, 2, -1, 0, 64},
    {"pitch narrower than a row", 4, 1, 0, 0, 11},
    {"zero size", 0, 1, 0, 0, 64},
};

TEST(DibConvert, BufferChecks) {
  auto src = Make(4, 4, VX_DIB_Rgb);
  FillRandom(*src, 1);
  std::vector<uint8_t> out(64 * 8);
  for (const BufferCase& c : kBadBuffers) {
    SCOPED_TRACE(c.name);
    uint32_t* palette = nullptr;
    EXPECT_EQ(0, VX_ConvertBuffer(VX_DIB_Rgb, out.data(), c.pitch, c.width, c.height, src.get(),
                                  c.src_left, c.src_top, palette, nullptr));
    VX_FreeMemory(palette);
  }
  uint32_t* palette = nullptr;
  // Pitch 12 is the smallest that holds four 3-byte pixels, so it must pass.
  EXPECT_EQ(1,
            VX_ConvertBuffer(VX_DIB_Rgb, out.data(), 12, 4, 4, src.get(), 0, 0, palette, nullptr));
}

TEST(DibConvertDeathTest, OneBitDestinationStops) {
  auto src = Make(4, 4, VX_DIB_Rgb);
  std::vector<uint8_t> out(64);
  uint32_t* palette = nullptr;
  // Unlike ConvertFormat, which returns 0 for a one-bit target, this call ends the process with
  // the format name in its error output. EXPECT_DEATH runs it in a child process.
  EXPECT_DEATH(
      VX_ConvertBuffer(VX_DIB_1bppIndexed, out.data(), 4, 4, 4, src.get(), 0, 0, palette, nullptr),
      "VX_DIB_1bppIndexed");
}

// ------------------------------------------------------------- quantiser

TEST(DibQuantise, ThreeColoursMostFrequentFirst) {
  auto rgb = Make(6, 1, VX_DIB_Rgb);
  // Colours are grouped by the top four bits of each channel, and the palette is ordered by pixel
  // count: blue three times, white twice, 0x203040 once. An entry is rebuilt as level × 17, so
  // 0x20 becomes 2 × 17 = 0x22, while white, level 15, gives 255 again.
  const uint32_t colors[6] = {0xFF203040u, 0xFFFFFFFFu, 0xFFFFFFFFu,
                              0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
  for (int x = 0; x < 6; x++) rgb->SetPixel(x, 0, colors[x]);
  std::unique_ptr<vx_dib> indexed(rgb->CloneConvert(VX_DIB_8bppIndexed));
  ASSERT_NE(nullptr, indexed);
  EXPECT_EQ(0xFF0000FFu, indexed->GetPaletteEntry(0));
  EXPECT_EQ(0xFFFFFFFFu, indexed->GetPaletteEntry(1));  // white stays white
  EXPECT_EQ(0xFF223344u, indexed->GetPaletteEntry(2));  // levels 2, 3, 4 times 17
  for (int i = 3; i < 256; i++) ASSERT_EQ(0xFF000000u, indexed->GetPaletteEntry(i)) << i;
  const uint8_t want[6] = {2, 1, 1, 0, 0, 0};
  EXPECT_EQ(0, memcmp(want, indexed->GetScanline(0), 6));
}

TEST(DibQuantise, ColoursOnTheLevelsRoundTrip) {
  auto rgb = Make(16, 16, VX_DIB_Rgb32);
  // These are 256 different colours, just enough for the palette. Each channel is a multiple of
  // 17, so reduction changes nothing: 0x55 has level 5, and 5 × 17 = 0x55.
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++)
      rgb->SetPixel(x, y, 0xFF000000u | (uint32_t)(x * 17) << 16 | (uint32_t)(y * 17) << 8 | 0x33);
  std::unique_ptr<vx_dib> indexed(rgb->CloneConvert(VX_DIB_8bppIndexed));
  ASSERT_NE(nullptr, indexed);
  std::unique_ptr<vx_dib> back(indexed->CloneConvert(VX_DIB_Rgb32));
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(Pixels(*rgb), Pixels(*back));
}

TEST(DibQuantise, RareCodesTakeTheNearestEntry) {
  // 256 codes twice each plus one rare code: the rare one maps to the
  // nearest frequent colour.
  auto rgb = Make(513, 1, VX_DIB_Rgb);
  // Each code fills two pixels, so the single pixel added after the loop has the lowest count and
  // is the one left without an entry.
  for (int i = 0; i < 256; i++) {
    const uint32_t c = 0xFF000000u | (uint32_t)(i % 16) * 16 << 16 | (uint32_t)(i / 16) * 16 << 8;
    rgb->SetPixel(2 * i, 0, c);
    rgb->SetPixel(2 * i + 1, 0, c);
  }
  rgb->SetPixel(512, 0, 0xFF3010F0u);  // code (3, 1, 15): nearest is (3, 1, 0)
  std::unique_ptr<vx_dib> indexed(rgb->CloneConvert(VX_DIB_8bppIndexed));
  ASSERT_NE(nullptr, indexed);
  const int index = indexed->GetScanline(0)[512];
  // Going through the stored index avoids relying on the order of 256 equally frequent colours.
  EXPECT_EQ(0xFF331100u, indexed->GetPaletteEntry(index));

  vx_palette pal;
  EXPECT_EQ(0, pal.BuildPalette(nullptr, 1));
  ASSERT_EQ(1, pal.BuildPalette(rgb.get(), 1));
  // The count includes the rare code, although the palette has room for 256.
  EXPECT_EQ(257, pal.GetCodeCount());
}

// --------------------------------------------------------------- channels

TEST(DibLoadChannel, Cases) {
  auto rgb = Make(2, 2, VX_DIB_Rgb);
  rgb->Clear(0xFF102030u);
  // Rgb has nowhere to keep alpha, so the bitmap becomes Argb and 128 shows up as 0x80 in the top
  // byte.
  EXPECT_EQ(1, rgb->LoadChannel(VX_DIB_Alpha, 128));
  EXPECT_EQ(VX_DIB_Argb, rgb->GetFormat());
  EXPECT_EQ(0x80102030u, rgb->GetPixel(1, 1));

  auto indexed = Make(2, 2, VX_DIB_8bppIndexed);
  memset(indexed->GetBuffer(), 0x40, indexed->GetPitch() * 2);
  // Byte 0x40 without a palette is grey 0x404040. One colour channel can't be set in an indexed
  // bitmap, so it becomes Rgb, and zero red leaves 0x004040.
  EXPECT_EQ(1, indexed->LoadChannel(VX_DIB_Red, 0));
  EXPECT_EQ(VX_DIB_Rgb, indexed->GetFormat());
  EXPECT_EQ(0xFF004040u, indexed->GetPixel(0, 1));

  auto mask = Make(2, 2, VX_DIB_8bppMask);
  // An 8-bit mask holds alpha alone, so a colour channel is refused, while alpha overwrites the
  // byte that GetPixel reports on top.
  EXPECT_EQ(0, mask->LoadChannel(VX_DIB_Green, 3));
  EXPECT_EQ(1, mask->LoadChannel(VX_DIB_Alpha, 7));
  EXPECT_EQ(7u << 24, mask->GetPixel(1, 1));

  // A half-size alpha source is stretched to the bitmap first.
  auto argb = Make(4, 4, VX_DIB_Argb);
  argb->Clear(0xFF000000u);
  auto small = Make(2, 2, VX_DIB_8bppMask);
  small->Clear(0x55000000u);
  EXPECT_EQ(1, argb->LoadChannel(VX_DIB_Alpha, small.get(), VX_DIB_Alpha));
  // Pixel (3, 3) lies outside the 2 × 2 source, so it can get 0x55 only from the stretched copy.
  EXPECT_EQ(0x55000000u, argb->GetPixel(3, 3));

  // Green of one bitmap into blue of another.
  auto from = Make(4, 4, VX_DIB_Rgb);
  from->Clear(0xFF00AB00u);
  auto into = Make(4, 4, VX_DIB_Rgb32);
  into->Clear(0xFF000000u);
  EXPECT_EQ(1, into->LoadChannel(VX_DIB_Blue, from.get(), VX_DIB_Green));
  EXPECT_EQ(0xFF0000ABu, into->GetPixel(2, 2));
  // The source must have the channel asked for: a mask has no green and Rgb has no alpha.
  EXPECT_EQ(0, into->LoadChannel(VX_DIB_Blue, small.get(), VX_DIB_Green));
  EXPECT_EQ(0, into->LoadChannel(VX_DIB_Alpha, from.get(), VX_DIB_Alpha));
}

// ------------------------------------------------------ colour transforms

class DibConvertIcc : public ::testing::Test {
 protected:
  // One context serves the whole suite and must exist before the test asks for the codec manager.
  static void SetUpTestSuite() { vx_context::Create()->InitCodecMgr(); }
  static void TearDownTestSuite() { vx_context::Destroy(); }
};

TEST_F(DibConvertIcc, CmykConversionsEqualLittleCms) {
  VX_REQUIRE_FILE(kCmykProfile);
  ASSERT_NE(nullptr, VX_GetCodecMgr());
  ASSERT_NE(nullptr, VX_GetCodecMgr()->InitIccModule());
  cmsHPROFILE cmyk = cmsOpenProfileFromFile(kCmykProfile, "r");
  ASSERT_NE(nullptr, cmyk);
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // The bitmaps store blue first, so the RGB side is declared as BGR.
  cmsHTRANSFORM to_rgb =
      cmsCreateTransform(cmyk, TYPE_CMYK_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
  cmsHTRANSFORM to_cmyk =
      cmsCreateTransform(srgb, TYPE_BGR_8, cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
  // The numbers are the component counts of input and output. The struct borrows the transform, so
  // the handle must stay open until the last conversion.
  VX_LcmsCmm to_rgb_cmm = {to_rgb, 4, 3, FALSE};
  VX_LcmsCmm to_cmyk_cmm = {to_cmyk, 3, 4, FALSE};

  auto cmyk_dib = Make(9, 4, VX_DIB_Cmyk);
  FillRandom(*cmyk_dib, 11);
  for (VX_DibFormat f : {VX_DIB_Rgb, VX_DIB_Rgb32}) {
    SCOPED_TRACE(f);
    std::unique_ptr<vx_dib> rgb(cmyk_dib->CloneConvert(f, nullptr, &to_rgb_cmm));
    ASSERT_NE(nullptr, rgb);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 9; x++) {
        uint8_t want[3];
        cmsDoTransform(to_rgb, cmyk_dib->GetScanline(y) + x * 4, want, 1);
        // The value of f is used as the bit depth, so a format added to this loop must have a
        // value equal to its depth.
        ASSERT_EQ(0, memcmp(want, rgb->GetScanline(y) + x * f / 8, 3)) << x << "," << y;
      }
  }
  for (VX_DibFormat f : {VX_DIB_Rgb, VX_DIB_Rgb32}) {
    SCOPED_TRACE(f);
    auto rgb = Make(9, 4, f);
    FillRandom(*rgb, 12);
    std::unique_ptr<vx_dib> out(rgb->CloneConvert(VX_DIB_Cmyk, nullptr, &to_cmyk_cmm));
    ASSERT_NE(nullptr, out);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 9; x++) {
        uint8_t want[4];
        cmsDoTransform(to_cmyk, rgb->GetScanline(y) + x * f / 8, want, 1);
        ASSERT_EQ(0, memcmp(want, out->GetScanline(y) + x * 4, 4)) << x << "," << y;
      }
  }
  cmsDeleteTransform(to_rgb);
  cmsDeleteTransform(to_cmyk);
  cmsCloseProfile(srgb);
  cmsCloseProfile(cmyk);
}

}  // namespace

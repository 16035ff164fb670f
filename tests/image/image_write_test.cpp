// Bitmaps written as files read back the same in our readers and in
// ImageMagick; TIFF output passes tiffinfo.
#include <gtest/gtest.h>

#include "image_test_util.h"
#include "test_support.h"

namespace {

struct WriteCase {
  const char* name;
  VX_ImageFormat format;
  VX_DibFormat source;
  bool palette;
  VX_DibFormat read_back;  // the bitmap format our reader gives
  // Decides two checks: whether the pixels must equal the source exactly, and whether
  // ImageMagick's pixels may differ by 0 or by 1.
  bool lossless;
};

// Source and read-back formats differ where the file type has no such layout in our reader:
// png_1bit returns as 8-bit and the rgb32 rows of PNG and TIFF as Rgb.
const WriteCase kWriteCases[] = {
    {"bmp_1bit", VX_IMAGE_BMP, VX_DIB_1bppIndexed, true, VX_DIB_1bppIndexed, true},
    {"bmp_grey", VX_IMAGE_BMP, VX_DIB_8bppIndexed, false, VX_DIB_8bppIndexed, true},
    {"bmp_palette", VX_IMAGE_BMP, VX_DIB_8bppIndexed, true, VX_DIB_8bppIndexed, true},
    {"bmp_rgb", VX_IMAGE_BMP, VX_DIB_Rgb, false, VX_DIB_Rgb, true},
    {"bmp_rgb32", VX_IMAGE_BMP, VX_DIB_Rgb32, false, VX_DIB_Rgb32, true},
    {"jpeg_grey", VX_IMAGE_JPEG, VX_DIB_8bppIndexed, false, VX_DIB_8bppIndexed, false},
    {"jpeg_rgb", VX_IMAGE_JPEG, VX_DIB_Rgb, false, VX_DIB_Rgb, false},
    {"png_1bit", VX_IMAGE_PNG, VX_DIB_1bppIndexed, false, VX_DIB_8bppIndexed, true},
    {"png_grey", VX_IMAGE_PNG, VX_DIB_8bppIndexed, false, VX_DIB_8bppIndexed, true},
    {"png_rgb", VX_IMAGE_PNG, VX_DIB_Rgb, false, VX_DIB_Rgb, true},
    {"png_rgb32", VX_IMAGE_PNG, VX_DIB_Rgb32, false, VX_DIB_Rgb, true},
    {"png_argb", VX_IMAGE_PNG, VX_DIB_Argb, false, VX_DIB_Argb, true},
    {"tiff_1bit", VX_IMAGE_TIFF, VX_DIB_1bppIndexed, false, VX_DIB_1bppIndexed, true},
    {"tiff_1bit_inverted", VX_IMAGE_TIFF, VX_DIB_1bppIndexed, true, VX_DIB_1bppIndexed, true},
    {"tiff_grey", VX_IMAGE_TIFF, VX_DIB_8bppIndexed, false, VX_DIB_8bppIndexed, true},
    {"tiff_palette", VX_IMAGE_TIFF, VX_DIB_8bppIndexed, true, VX_DIB_8bppIndexed, true},
    {"tiff_rgb", VX_IMAGE_TIFF, VX_DIB_Rgb, false, VX_DIB_Rgb, false},
    {"tiff_rgb32", VX_IMAGE_TIFF, VX_DIB_Rgb32, false, VX_DIB_Rgb, false},
    {"tiff_argb", VX_IMAGE_TIFF, VX_DIB_Argb, false, VX_DIB_Argb, true},
};

class ImageWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ImageWriteTest, ReadsBackTheSame) {
  VX_REQUIRE_TOOL("convert");
  const WriteCase& c = GetParam();
  // 45 pixels are five bytes and five bits at one bit each, and 135 bytes as RGB, so rows end in
  // unused bits or padding. Neither 45 nor 19 is a multiple of 8, which leaves partial JPEG
  // blocks.
  std::unique_ptr<vx_dib> dib = vximg::PatternDib(45, 19, c.source, c.palette);
  ASSERT_NE(dib, nullptr);
  // Replaces the two colours set by PatternDib, for bmp_1bit as well as for tiff_1bit_inverted.
  if (c.source == VX_DIB_1bppIndexed && c.palette) {
    // Light first, dark second: a white-is-zero file.
    dib->SetPaletteEntry(0, 0xFFFFFFFF);
    dib->SetPaletteEntry(1, 0xFF000000);
  }
  const std::string bytes = vximg::EncodeBytes(dib.get(), c.format);
  ASSERT_FALSE(bytes.empty());
  {
    // Sniffing is checked by itself, because DecodeBytes is told the format below and would not
    // notice a wrong guess.
    vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
    EXPECT_EQ(VX_GetImageFormat(&reader), c.format);
  }
  std::unique_ptr<vx_dib> back = vximg::DecodeBytes(bytes, c.format);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetFormat(), c.read_back);
  // The map comes from the bitmap read back and is used for the source too, so both strings have
  // one layout. For png_rgb32 it is "rgb", which leaves the source's fourth byte out; indexed
  // bitmaps are compared by colour, not by index.
  const std::string map = vximg::MapFor(back.get());
  if (c.lossless) {
    EXPECT_EQ(vximg::DibPixels(back.get(), map), vximg::DibPixels(dib.get(), map));
  }
  const std::string path = vxtest::ScratchDir() + "/out";
  ASSERT_TRUE(vxtest::WriteFile(path, bytes));
  // Two decoders read the same file here, so even a lossy case may differ by only 1. If convert
  // fails, its string is empty and MaxDiff gives 256.
  EXPECT_LE(vximg::MaxDiff(vximg::DibPixels(back.get(), map), vximg::MagickPixels(path, map)),
            c.lossless ? 0 : 1);
  if (c.format == VX_IMAGE_TIFF) {
    VX_REQUIRE_TOOL("tiffinfo");
    std::string info;
    // Standard error is merged into `info`, or the searches for errors and warnings would miss
    // what is printed there.
    EXPECT_EQ(vxtest::RunCommand("tiffinfo " + vxtest::ShellQuote(path) + " 2>&1", &info), 0);
    EXPECT_EQ(info.find("Error"), std::string::npos) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    // The figure is per sample, so 24-bit and 32-bit bitmaps also show 8.
    EXPECT_NE(info.find("Bits/Sample: " + std::to_string(dib->GetBPP() == 1 ? 1 : 8)),
              std::string::npos)
        << info;
    // Group 4 for bilevel, LZW for 8-bit, JPEG for colour, none with alpha.
    const char* scheme = dib->GetBPP() == 1                ? "CCITT Group 4"
                         : dib->GetBPP() == 8              ? "LZW"
                         : dib->GetFormat() == VX_DIB_Argb ? "None"
                                                           : "JPEG";
    EXPECT_NE(info.find(std::string("Compression Scheme: ") + scheme), std::string::npos) << info;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageWriteTest, testing::ValuesIn(kWriteCases),
                         [](const testing::TestParamInfo<WriteCase>& info) {
                           // GoogleTest builds the test name from this, so every name in the table
                           // must be unique and made of letters, digits and underscores.
                           return info.param.name;
                         });

}  // namespace

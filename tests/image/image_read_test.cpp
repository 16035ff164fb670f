// Files made by ImageMagick read into the same pixels ImageMagick sees.
#include <gtest/gtest.h>

#include "image_test_util.h"
#include "test_support.h"

namespace {

// One conversion to try and what reading its result must give. The format is what the sniffer
// should report, while dib_format is the layout of the decoded bitmap, which can be wider than the
// file's own.
struct ReadCase {
  // Becomes part of the test's name, so it must be unique in the table and use only letters,
  // digits and underscores.
  const char* name;
  // Pasted unquoted into the command line, so an expression such as 'i/w' needs its own quotes
  // here.
  const char* options;  // convert options between the source and the output
  // The prefix picks the variant written, which the extension cannot: BMP2 and BMP3 both go to
  // a.bmp.
  const char* output;   // output name with ImageMagick's format prefix
  VX_ImageFormat format;
  VX_DibFormat dib_format;
  int tolerance;  // 0 where the format is lossless
};

// Low bit depths are mostly widened: 4-bit BMP and 1, 2 and 4-bit grey PNG become 8-bit, and
// palette PNG becomes RGB, while bilevel BMP and fax TIFF stay at 1 bit. The alpha expressions
// make a ramp, i/w across and j/h down, so swapped or flipped alpha shows: at i/w the last of 37
// columns has 36/37, about 248 of 255.
const ReadCase kReadCases[] = {
    {"bmp_1bit", "-type bilevel", "BMP3:a.bmp", VX_IMAGE_BMP, VX_DIB_1bppIndexed, 0},
    {"bmp_4bit", "-type palette -colors 16", "BMP3:a.bmp", VX_IMAGE_BMP, VX_DIB_8bppIndexed, 0},
    {"bmp_8bit", "-type palette -colors 200", "BMP3:a.bmp", VX_IMAGE_BMP, VX_DIB_8bppIndexed, 0},
    {"bmp_rle4", "-type palette -colors 16 -compress RLE", "BMP3:a.bmp", VX_IMAGE_BMP,
     VX_DIB_8bppIndexed, 0},
    {"bmp_rle8", "-type palette -colors 200 -compress RLE", "BMP3:a.bmp", VX_IMAGE_BMP,
     VX_DIB_8bppIndexed, 0},
    {"bmp_16bit_565", "-define bmp:subtype=RGB565", "BMP:a.bmp", VX_IMAGE_BMP, VX_DIB_Rgb, 0},
    {"bmp_16bit_555", "-define bmp:subtype=RGB555", "BMP:a.bmp", VX_IMAGE_BMP, VX_DIB_Rgb, 0},
    {"bmp_24bit", "-type truecolor", "BMP3:a.bmp", VX_IMAGE_BMP, VX_DIB_Rgb, 0},
    {"bmp_32bit_alpha", "-alpha set -channel A -fx 'i/w' +channel", "BMP:a.bmp", VX_IMAGE_BMP,
     VX_DIB_Argb, 0},
    {"bmp_core_header", "-type truecolor", "BMP2:a.bmp", VX_IMAGE_BMP, VX_DIB_Rgb, 0},
    {"jpeg_grey", "-colorspace gray -quality 90", "JPEG:a.jpg", VX_IMAGE_JPEG, VX_DIB_8bppIndexed,
     1},
    {"jpeg_rgb", "-quality 90", "JPEG:a.jpg", VX_IMAGE_JPEG, VX_DIB_Rgb, 1},
    {"jpeg_progressive", "-quality 85 -interlace JPEG", "JPEG:a.jpg", VX_IMAGE_JPEG, VX_DIB_Rgb, 1},
    {"jpeg_cmyk", "-colorspace cmyk -quality 90", "JPEG:a.jpg", VX_IMAGE_JPEG, VX_DIB_Cmyk, 1},
    {"png_grey1", "-colorspace gray -define png:color-type=0 -define png:bit-depth=1 -type bilevel",
     "PNG:a.png", VX_IMAGE_PNG, VX_DIB_8bppIndexed, 0},
    {"png_grey2", "-colorspace gray -define png:color-type=0 -define png:bit-depth=2", "PNG:a.png",
     VX_IMAGE_PNG, VX_DIB_8bppIndexed, 0},
    {"png_grey4", "-colorspace gray -define png:color-type=0 -define png:bit-depth=4", "PNG:a.png",
     VX_IMAGE_PNG, VX_DIB_8bppIndexed, 0},
    {"png_grey8", "-colorspace gray -define png:color-type=0 -define png:bit-depth=8", "PNG:a.png",
     VX_IMAGE_PNG, VX_DIB_8bppIndexed, 0},
    {"png_grey16", "-colorspace gray -define png:color-type=0 -define png:bit-depth=16",
     "PNG:a.png", VX_IMAGE_PNG, VX_DIB_8bppIndexed, 0},
    {"png_palette2", "-colors 4 -define png:bit-depth=2", "PNG8:a.png", VX_IMAGE_PNG, VX_DIB_Rgb,
     0},
    {"png_palette8", "-colors 200", "PNG8:a.png", VX_IMAGE_PNG, VX_DIB_Rgb, 0},
    {"png_rgb8", "", "PNG24:a.png", VX_IMAGE_PNG, VX_DIB_Rgb, 0},
    {"png_rgb16", "", "PNG48:a.png", VX_IMAGE_PNG, VX_DIB_Rgb, 0},
    {"png_rgba8", "-alpha set -channel A -fx 'j/h' +channel", "PNG32:a.png", VX_IMAGE_PNG,
     VX_DIB_Argb, 0},
    {"png_rgba16", "-alpha set -channel A -fx 'j/h' +channel", "PNG64:a.png", VX_IMAGE_PNG,
     VX_DIB_Argb, 1 /* alpha rounded from 16 bits */},
    {"png_grey_alpha",
     "-colorspace gray -alpha set -channel A -fx 'i/w' +channel -define png:color-type=4",
     "PNG:a.png", VX_IMAGE_PNG, VX_DIB_Argb, 0},
    {"png_interlaced", "-interlace PNG", "PNG24:a.png", VX_IMAGE_PNG, VX_DIB_Rgb, 0},
    {"tiff_none", "-compress none", "TIFF:a.tif", VX_IMAGE_TIFF, VX_DIB_Rgb, 0},
    {"tiff_lzw", "-compress lzw", "TIFF:a.tif", VX_IMAGE_TIFF, VX_DIB_Rgb, 0},
    {"tiff_deflate", "-compress zip", "TIFF:a.tif", VX_IMAGE_TIFF, VX_DIB_Rgb, 0},
    {"tiff_packbits", "-compress rle", "TIFF:a.tif", VX_IMAGE_TIFF, VX_DIB_Rgb, 0},
    {"tiff_jpeg", "-compress jpeg -quality 90", "TIFF:a.tif", VX_IMAGE_TIFF, VX_DIB_Rgb, 1},
    {"tiff_g3", "-type bilevel -compress fax", "TIFF:a.tif", VX_IMAGE_TIFF, VX_DIB_1bppIndexed, 0},
    {"tiff_g4", "-type bilevel -compress group4", "TIFF:a.tif", VX_IMAGE_TIFF, VX_DIB_1bppIndexed,
     0},
    {"tiff_grey8", "-colorspace gray -depth 8 -compress lzw", "TIFF:a.tif", VX_IMAGE_TIFF,
     VX_DIB_8bppIndexed, 0},
    {"tiff_palette8", "-type palette -colors 200 -compress lzw", "TIFF:a.tif", VX_IMAGE_TIFF,
     VX_DIB_8bppIndexed, 0},
    {"tiff_tiles_grey", "-colorspace gray -depth 8 -define tiff:tile-geometry=16x16 -compress zip",
     "PTIF:a.tif", VX_IMAGE_TIFF, VX_DIB_8bppIndexed, 0},
    {"tiff_tiles_rgb", "-define tiff:tile-geometry=16x16 -compress lzw", "TIFF:a.tif",
     VX_IMAGE_TIFF, VX_DIB_Rgb, 0},
    {"tiff_rgba", "-alpha set -channel A -fx 'i/w' +channel -compress lzw", "TIFF:a.tif",
     VX_IMAGE_TIFF, VX_DIB_Argb, 0},
    // Four samples that are not RGB(A) go through libtiff's RGBA reader.
    {"tiff_cmyk", "-colorspace cmyk -compress lzw", "TIFF:a.tif", VX_IMAGE_TIFF, VX_DIB_Rgb, 1},
    {"tiff_grey_alpha", "-colorspace gray -alpha set -channel A -fx 'j/h' +channel -compress none",
     "TIFF:a.tif", VX_IMAGE_TIFF, VX_DIB_Argb, 0},
};

// Adds nothing of its own; it only ties ReadCase to the parameterised test.
class ImageReadTest : public testing::TestWithParam<ReadCase> {};

// ImageMagick makes a base picture and converts it as the case says, then both sides read that
// same converted file. Comparing with the file and not with the base keeps losses from writing,
// such as fewer colours or JPEG compression, out of the result.
TEST_P(ImageReadTest, PixelsMatchImageMagick) {
  VX_REQUIRE_TOOL("convert");
  const ReadCase& c = GetParam();
  const std::string dir = vxtest::ScratchDir();
  // The fixed seed is there to give the same plasma picture for each case. With 16 × 16 tiles its
  // size needs 3 × 2 tiles, the last one holding just 5 columns and 7 rows of picture.
  const std::string base = dir + "/base.png";
  // 37 × 23: odd sizes exercise row padding and partial bytes and tiles.
  ASSERT_TRUE(vximg::Magick("-seed 3 -size 37x23 plasma: -depth 8 " + vxtest::ShellQuote(base)));
  std::string output = c.output;
  // Splits prefix from name so the directory can go between them: "BMP3:a.bmp" has its colon at 4,
  // giving the file dir/a.bmp and the argument "BMP3:dir/a.bmp".
  const size_t colon = output.find(':');
  const std::string path = dir + "/" + output.substr(colon + 1);
  ASSERT_TRUE(vximg::Magick(vxtest::ShellQuote(base) + " " + c.options + " " +
                            vxtest::ShellQuote(output.substr(0, colon + 1) + path)));
  std::string bytes;
  ASSERT_TRUE(vxtest::ReadFile(path, &bytes));
  vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
  // The file is sniffed from memory on its own, so a wrong format shows up separately from a
  // decoding error.
  EXPECT_EQ(VX_GetImageFormat(&reader), c.format);
  std::unique_ptr<vx_dib> dib = vximg::DecodeFile(path);
  // Must stop here on failure, as everything below uses the bitmap.
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->GetWidth(), 37);
  EXPECT_EQ(dib->GetHeight(), 23);
  EXPECT_EQ(dib->GetFormat(), c.dib_format);
  // The channel order is taken from the decoded bitmap and handed to both sides, so the two byte
  // strings line up sample by sample. The bitmap's format is checked separately above, since the
  // comparison follows whatever layout came out.
  const std::string map = vximg::MapFor(dib.get());
  // The largest single difference counts, not an average: with a tolerance of 1, a sample of 127
  // against 128 passes, but one sample of 126 fails the case.
  EXPECT_LE(vximg::MaxDiff(vximg::DibPixels(dib.get(), map), vximg::MagickPixels(path, map)),
            c.tolerance);
}

// Names each instance after its case, so a failure reads as
// Files/ImageReadTest.PixelsMatchImageMagick/bmp_1bit and one format can be run alone with a
// filter. Without the function the cases would only be numbered, and the numbers would shift when
// a row is inserted.
INSTANTIATE_TEST_SUITE_P(Files, ImageReadTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                           return info.param.name;
                         });

}  // namespace

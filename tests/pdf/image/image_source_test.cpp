// The image source on small image streams: layouts by bits per component,
// Decode arrays, palettes, stencil masks, colour keys, soft masks with
// Matte, missing data and the limits on sizes taken from the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_test_util.h"
#include "pdf/pdf_decoders.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_stream_parser.h"
#include "vx/vx_jbig2.h"

namespace {

using imgtest::image_doc;
using imgtest::Load;
using imgtest::Pixels;

// Appends one byte at a time, so zero bytes stay part of the data. A C string literal converted to
// std::string would end at the first of them.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += (char)v;
  return out;
}

// One image of a single row with the colours it must give. Expected pixels are 0xAARRGGBB, with
// alpha 0 for a pixel that a colour key hides. The layout is checked apart from the colours, as
// the same colours can come from an index with a palette or from direct samples.
struct pixel_case {
  const char* name;
  const char* dict;  // Width and Height come first
  std::string data;
  int bpp;       // layout handed out
  bool palette;  // a palette is published
  std::vector<uint32_t> argb;
};

// What a painted stencil pixel reads as; an unpainted one reads as 0.
const uint32_t kPaint = 0xFFFFFFFFu;

// Samples are packed from the high bit down. 0x1B is 00 01 10 11, so Gray2 runs through its four
// levels, and 0xA8 starts with 101 010, magenta and then green for Rgb1. Short samples are
// stretched to the full byte: 4-bit 8 becomes 0x88 and 2-bit 1 becomes 0x55. Of 16-bit samples the
// high byte is kept, so 0x1234 gives 0x12.
std::vector<pixel_case> PixelCases() {
  // Colour key ranges are in raw sample units, not in 8-bit colour. In KeyRgb16 the limit is 4096:
  // the first pixel has 256, 512 and 768 and is hidden, while 0x2000 = 8192 in the second is
  // outside. In KeyRgb2PerComponent, 0x33 0x00 holds the pixels (0, 3, 0) and (3, 0, 0), and just
  // the first meets all three ranges. A hidden pixel keeps its colour and loses its alpha.
  return {
      // 1 bit per pixel: black and white without a palette, unless Decode
      // turns it around.
      {"Gray1",
       "/Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1",
       Bytes({0xA0}),
       1,
       false,
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
      {"Gray1Decode",
       "/Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]",
       Bytes({0xA0}),
       1,
       true,
       {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"Gray2",
       "/Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 2",
       Bytes({0x1B}),
       8,
       true,
       {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"Gray4",
       "/Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 4",
       Bytes({0x0F, 0x80}),
       8,
       true,
       {0xFF000000, 0xFFFFFFFF, 0xFF888888}},
      // 8-bit grey hands its bytes out unchanged; Decode [1 0] inverts.
      {"Gray8",
       "/Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
       Bytes({0, 127, 255}),
       8,
       false,
       {0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF}},
      {"Gray8Decode",
       "/Width 3 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [1 0]",
       Bytes({0, 127, 255}),
       8,
       true,
       {0xFFFFFFFF, 0xFF808080, 0xFF000000}},
      {"Gray16",
       "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 16",
       Bytes({0x12, 0x34, 0xAB, 0xCD}),
       24,
       false,
       {0xFF121212, 0xFFABABAB}},
      // Colour images of 8 bits per pixel or fewer become palette indices.
      {"Rgb1",
       "/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 1",
       Bytes({0xA8}),
       8,
       true,
       {0xFFFF00FF, 0xFF00FF00}},
      {"Rgb2",
       "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 2",
       Bytes({0xD0}),
       8,
       true,
       {0xFFFF5500}},
      {"Rgb4",
       "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 4",
       Bytes({0xF8, 0x00}),
       24,
       false,
       {0xFFFF8800}},
      {"Rgb8",
       "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
       Bytes({10, 20, 30}),
       24,
       false,
       {0xFF0A141E}},
      {"Rgb16",
       "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 16",
       Bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}),
       24,
       false,
       {0xFF12569A}},
      {"Rgb8Decode",
       "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [1 0 1 0 1 0]",
       Bytes({10, 20, 30}),
       24,
       false,
       {0xFFF5EBE1}},
      {"Indexed8",
       "/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] "
       "/BitsPerComponent 8",
       Bytes({0, 1}),
       8,
       true,
       {0xFFFF0000, 0xFF00FF00}},
      {"Indexed4",
       "/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] "
       "/BitsPerComponent 4",
       Bytes({0x10}),
       8,
       true,
       {0xFF00FF00, 0xFFFF0000}},
      {"Indexed1",
       "/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] "
       "/BitsPerComponent 1",
       Bytes({0x40}),
       1,
       true,
       {0xFFFF0000, 0xFF00FF00}},
      // Stencil masks hand out 1 for paint: sample 0 by default, 1 with
      // Decode [1 0].
      {"Stencil",
       "/Width 4 /Height 1 /ImageMask true",
       Bytes({0xA0}),
       1,
       false,
       {0, kPaint, 0, kPaint}},
      {"StencilDecode",
       "/Width 4 /Height 1 /ImageMask true /Decode [1 0]",
       Bytes({0xA0}),
       1,
       false,
       {kPaint, 0, kPaint, 0}},
      {"NoColorSpaceIsStencil", "/Width 2 /Height 1", Bytes({0x80}), 1, false, {0, kPaint}},
      // Colour keys: alpha 0 where every component lies in its range.
      {"KeyRgb8",
       "/Width 3 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
       "/Mask [0 10 0 10 0 10]",
       Bytes({5, 5, 5, 5, 20, 5, 10, 10, 10}),
       32,
       false,
       {0x00050505, 0xFF051405, 0x000A0A0A}},
      {"KeyShortArrayIgnored",
       "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
       "/Mask [0 10 0 10]",
       Bytes({5, 5, 5}),
       24,
       false,
       {0xFF050505}},
      // Above 8 bits per pixel the key applies whatever the sample width.
      {"KeyRgb16",
       "/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 16 "
       "/Mask [0 4096 0 4096 0 4096]",
       Bytes({0x01, 0, 0x02, 0, 0x03, 0, 0x20, 0, 0, 0, 0, 0}),
       32,
       false,
       {0x00010203, 0xFF200000}},
      {"KeyRgb4",
       "/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 4 "
       "/Mask [0 1 0 1 0 1]",
       Bytes({0x01, 0x1F, 0x00}),
       32,
       false,
       {0x00001111, 0xFFFF0000}},
      {"KeyCmyk8",
       "/Width 2 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 8 "
       "/Mask [0 0 0 0 0 0 0 0]",
       Bytes({0, 0, 0, 0, 0, 0, 0, 255}),
       32,
       false,
       {0x00FFFFFF, 0xFF231F20}},
      {"KeyGray4",
       "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 4 /Mask [0 3]",
       Bytes({0x2F}),
       32,
       false,
       {0x00222222, 0xFFFFFFFF}},
      {"KeyGray1",
       "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Mask [1 1]",
       Bytes({0x80}),
       32,
       false,
       {0x00000000, 0xFF000000}},
      {"KeyIndexed8",
       "/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] "
       "/BitsPerComponent 8 /Mask [1 1]",
       Bytes({0, 1}),
       32,
       false,
       {0xFFFF0000, 0x0000FF00}},
      // Each component is tested against its own range, also when the
      // pixel is packed into one index.
      {"KeyRgb2PerComponent",
       "/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 2 "
       "/Mask [0 0 3 3 0 0]",
       Bytes({0x33, 0x00}),
       32,
       false,
       {0x0000FF00, 0xFFFF0000}},
  };
}

// Each test gets a new fixture and so a new document. Streams are built through it, and masks can
// be referred to by their object number.
class ImageSourceTest : public ::testing::Test {
 protected:
  image_doc m_Doc;
};

// Runs each row of the table through two read paths, the scanlines with their palette and the
// down-sampler, and expects the same colours from both.
TEST_F(ImageSourceTest, LayoutsAndColours) {
  for (const pixel_case& c : PixelCases()) {
    SCOPED_TRACE(c.name);
    pdf_stream* stream = m_Doc.Stream(c.dict, c.data);
    auto source = Load(m_Doc.doc(), stream);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetBPP(), c.bpp);
    // Having no palette is part of the contract: it tells a reader that 1-bit data is plain black
    // and white and that 8-bit data is plain grey. A Decode array that changes this has to publish
    // a palette.
    EXPECT_EQ(source->GetPalette() != nullptr, c.palette);
    EXPECT_EQ(source->GetHeight(), 1);
    std::vector<uint32_t> got = Pixels(source.get());
    // The count is asserted first because the loop below indexes both vectors.
    ASSERT_EQ(got.size(), c.argb.size());
    for (size_t i = 0; i < got.size(); i++)
      EXPECT_EQ(got[i], c.argb[i]) << "pixel " << i << std::hex << " got " << got[i];
    // The down-sampler at full width gives the same colours.
    if (c.bpp >= 8) {
      std::vector<uint8_t> row(4 * source->GetWidth());
      // The requested width equals the source width, so pixel x maps to itself and no scaling can
      // blur the comparison. The output is 32 bits per pixel whatever layout the source hands out,
      // hence the four bytes per pixel of the row buffer.
      source->DownSampleScanline(0, row.data(), 32, source->GetWidth(), 0, 0, source->GetWidth());
      for (int x = 0; x < source->GetWidth(); x++) {
        // The bytes lie in the order blue, green, red, alpha and are put together into the same
        // 0xAARRGGBB form as the table. The comparison masks the top byte away, so this path is
        // checked for colour and not for alpha.
        uint32_t v = row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 |
                     (uint32_t)row[4 * x + 3] << 24;
        EXPECT_EQ(v & 0xFFFFFF, c.argb[x] & 0xFFFFFF) << "down-sampled pixel " << x;
      }
    }
  }
}

// Loading has to answer 0 for dictionaries whose size, depth, colour space, filter or data cannot
// give an image, and it must do so without relying on the data to be as large as the dictionary
// claims.
TEST_F(ImageSourceTest, RefusedDictionaries) {
  // WidthTooLarge comes with all of its 65536 bytes, so the side limit is what refuses it and not
  // a lack of data. ProductTooLarge has sides within that limit, but its rows would need about 34
  // billion bytes. Jbig2TooLarge needs about 537 million bytes at one bit per pixel and so gets
  // past that check to the decoder's own limit.
  const struct {
    const char* name;
    const char* dict;
    std::string data;
  } cases[] = {
      {"WidthTooLarge", "/Width 65536 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
       std::string(65536, 0)},
      {"HeightZero", "/Width 1 /Height 0 /ColorSpace /DeviceGray /BitsPerComponent 8", "x"},
      {"NoWidth", "/Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "x"},
      {"NegativeHeight", "/Width 1 /Height -3 /ColorSpace /DeviceGray /BitsPerComponent 8", "x"},
      {"BitsZero", "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 0", "x"},
      {"Bits32", "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 32", "xxxx"},
      {"UnknownSpace", "/Width 1 /Height 1 /ColorSpace /Purple /BitsPerComponent 8", "x"},
      {"PatternSpace", "/Width 1 /Height 1 /ColorSpace /Pattern /BitsPerComponent 8", "x"},
      // 65535 × 65535 × 64 bits is far beyond the budget: refused before
      // anything is allocated.
      {"ProductTooLarge", "/Width 65535 /Height 65535 /ColorSpace /DeviceCMYK /BitsPerComponent 16",
       "x"},
      {"NoData", "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", ""},
      {"UnknownFilter",
       "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /Squash", "x"},
      {"FaxInColour",
       "/Width 8 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 1 /Filter /CCITTFaxDecode",
       "x"},
      // 65535 × 65535 bits fit the byte budget but not the JBIG2 decoder's
      // pixel budget: refused before the bitmap is made.
      {"Jbig2TooLarge", "/Width 65535 /Height 65535 /ImageMask true /Filter /JBIG2Decode",
       "\x01\x02"},
      {"BadDct",
       "/Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
       "not a jpeg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_stream* stream = m_Doc.Stream(c.dict, c.data);
    // A new source for each row, so that nothing left by one refused load can influence the next.
    pdf_image_source source;
    EXPECT_EQ(source.Load(m_Doc.doc(), stream), 0);
  }
  pdf_image_source none;
  // A null stream is refused like a bad dictionary, so callers may pass on a failed lookup.
  EXPECT_EQ(none.Load(m_Doc.doc(), nullptr), 0);
}

// The counterpart of WidthTooLarge: 65535 is the last accepted side. Reading the sample at index
// 65534 shows that the whole row was decoded.
TEST_F(ImageSourceTest, LargestSideLoads) {
  pdf_stream* stream = m_Doc.Stream(
      "/Width 65535 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", std::string(65535, 7));
  auto source = Load(m_Doc.doc(), stream);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->GetWidth(), 65535);
  EXPECT_EQ(source->GetScanline(0)[65534], 7);
}

// A stream that ends early is still an image. Both cases hold one row of the three that the
// dictionary promises, once as raw bytes and once through a filter, because the two run out of
// data in different ways.
TEST_F(ImageSourceTest, MissingLinesReadWhite) {
  std::string row = Bytes({1, 2, 3, 4});
  unsigned char* packed = nullptr;
  unsigned packed_size = 0;
  ASSERT_EQ(PDF_FlateEncode((const unsigned char*)row.data(), 4, packed, packed_size), 1);
  std::string flate((const char*)packed, packed_size);
  // PDF_FlateEncode allocates its output for the caller. The string above holds a copy, so the
  // buffer can go.
  VX_FreeMemory(packed);
  const struct {
    const char* name;
    const char* dict;
    std::string data;
  } cases[] = {
      {"Raw", "/Width 4 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8", row},
      {"Flate",
       "/Width 4 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
       flate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = Load(m_Doc.doc(), m_Doc.Stream(c.dict, c.data));
    ASSERT_NE(source, nullptr);
    // The row that is present must come through unchanged. The rows after it are filled with 0xFF,
    // which is white in DeviceGray, and their pointers are expected to be valid.
    EXPECT_EQ(std::string((const char*)source->GetScanline(0), 4), row);
    for (int y = 1; y < 3; y++)
      EXPECT_EQ(std::string((const char*)source->GetScanline(y), 4), std::string(4, '\xFF'));
  }
}

TEST_F(ImageSourceTest, SoftMaskWithMatteAndStencilMask) {
  // The masks are made before the images because the image dictionaries below refer to them by
  // object number.
  pdf_stream* smask = m_Doc.Stream(
      "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
      "/Matte [0.2 0.4 0.6]",
      Bytes({0, 200}));
  pdf_stream* stencil = m_Doc.Stream("/Width 2 /Height 1 /ImageMask true", Bytes({0x40}));
  // Matte components are scaled to bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, or
  // 0x336699 with a zero top byte. 0xFFFFFFFF stands for no matte. The key in the first row would
  // hide every pixel and make the image 32 bits, so 24 bits shows that the soft mask wins. The
  // stencil byte 0x40 starts with 0 and 1, and 0 is the sample that paints.
  const struct {
    const char* name;
    std::string dict;
    uint32_t matte;
    int mask_bpp;  // 0: no mask source
    std::vector<uint32_t> mask_pixels;
    int image_bpp;
  } cases[] = {
      {"SoftMaskMatte",
       "/SMask " + std::to_string(smask->GetObjNum()) + " 0 R /Mask [0 255 0 255 0 255]",
       0x00336699,
       8,
       {0xFF000000, 0xFFC8C8C8},
       24},
      {"StencilMaskStream",
       "/Mask " + std::to_string(stencil->GetObjNum()) + " 0 R",
       0xFFFFFFFF,
       1,
       {kPaint, 0},
       24},
      {"NoMask", "", 0xFFFFFFFF, 0, {}, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_stream* stream =
        m_Doc.Stream("/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 " + c.dict,
                     Bytes({1, 2, 3, 4, 5, 6}));
    pdf_image_source* mask = nullptr;
    // Starts at 0, which no row expects, so the value for "no matte" has to be written by the load
    // itself.
    uint32_t matte = 0;
    auto source = Load(m_Doc.doc(), stream, &mask, &matte);
    // The caller owns the mask source. It is wrapped before the first assertion, since a failing
    // ASSERT returns from the test and would leak a bare pointer.
    std::unique_ptr<pdf_image_source> owned_mask(mask);
    ASSERT_NE(source, nullptr);
    // With a soft mask the colour key is ignored.
    EXPECT_EQ(source->GetBPP(), c.image_bpp);
    EXPECT_EQ(matte, c.matte);
    if (!c.mask_bpp) {
      EXPECT_EQ(mask, nullptr);
      continue;
    }
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetBPP(), c.mask_bpp);
    EXPECT_EQ(Pixels(mask), c.mask_pixels);
  }
}

// The soft mask has width 0 and cannot load. That must not take the image down with it: the image
// loads and the mask pointer stays null, as if SMask were not there.
TEST_F(ImageSourceTest, BrokenSoftMaskIsAbsent) {
  pdf_stream* smask = m_Doc.Stream("/Width 0 /Height 1 /ColorSpace /DeviceGray", "x");
  pdf_stream* stream = m_Doc.Stream(
      "/Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /SMask " +
          std::to_string(smask->GetObjNum()) + " 0 R",
      "x");
  pdf_image_source* mask = nullptr;
  auto source = Load(m_Doc.doc(), stream, &mask);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(mask, nullptr);
}

TEST_F(ImageSourceTest, Jbig2ImagesDecode) {
  // A 16 × 3 bitmap, 1 = black, encoded as one generic region.
  const uint8_t rows[] = {0xF0, 0x0F, 0x00, 0x00, 0xAA, 0x55};
  VX_BYTE* data = nullptr;
  VX_DWORD size = 0;
  // The rows are 2 bytes apart for a width of 16 pixels, without padding. The encoded data is
  // allocated by the call, copied into the string and then freed here.
  ASSERT_EQ(VX_Jbig2EncodeGeneric(rows, 16, 3, 2, 0, 0, true, false, &data, &size), VX_JBIG2_OK);
  std::string encoded((const char*)data, size);
  VX_FreeMemory(data);
  // The same bitmap is read in two ways. As grey, a black pixel must come out as opaque black; as
  // a stencil, a black pixel is where paint goes and the others read 0.
  const struct {
    const char* name;
    const char* dict;
    bool paint_is_black;  // stencil: painted where black
  } cases[] = {
      {"Gray", "/Width 16 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 1", false},
      {"Stencil", "/Width 16 /Height 3 /ImageMask true", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto source =
        Load(m_Doc.doc(), m_Doc.Stream(std::string(c.dict) + " /Filter /JBIG2Decode", encoded));
    ASSERT_NE(source, nullptr);
    std::vector<uint32_t> got = Pixels(source.get());
    for (int y = 0; y < 3; y++) {
      for (int x = 0; x < 16; x++) {
        // Pixels run from the high bit down, two bytes per row. For x = 13 in row 0 this takes
        // byte 1, 0x0F, shifts it right by 7 - 5 = 2 and finds a 1, so the pixel is black.
        bool black = (rows[y * 2 + x / 8] >> (7 - x % 8)) & 1;
        uint32_t want =
            c.paint_is_black ? (black ? kPaint : 0) : (black ? 0xFF000000u : 0xFFFFFFFFu);
        EXPECT_EQ(got[y * 16 + x], want) << x << "," << y;
      }
    }
    // The whole bitmap is lent, not copied, when it is what the lines are;
    // releasing it leaves it with the source.
    vx_dib* first = source->GetBitmap();
    // Asked for twice to tell lending from copying. The grey image gives the same pointer both
    // times, while the stencil, whose lines differ from the decoded bitmap, gives a new bitmap for
    // each call.
    vx_dib* second = source->GetBitmap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first == second, !c.paint_is_black);
    EXPECT_EQ(imgtest::Pixels(first), got);
    // Each GetBitmap is paired with one ReleaseBitmap, even when both calls returned the same
    // pointer. Reading the pixels again afterwards shows that releasing a lent bitmap did not take
    // it from the source.
    source->ReleaseBitmap(first);
    source->ReleaseBitmap(second);
    EXPECT_EQ(Pixels(source.get()), got);
  }
}

// An inline image: its abbreviated dictionary expanded as the content
// parser does, and its data (here run-length and hexadecimal coded) in a
// direct stream.
TEST_F(ImageSourceTest, InlineImagesDecode) {
  // In RgbRunLength, 0xFB is 251 and stands for 257 - 251 = 6 copies of the next byte, which fill
  // two RGB pixels with 9; 128 ends the data. In IndexedDecode, 0x40 holds the samples 0 and 1,
  // and Decode [1 0] swaps them to the indexes 1 and 0, so green comes before red.
  const struct {
    const char* name;
    const char* dict;
    std::string data;
    std::vector<uint32_t> argb;
  } cases[] = {
      {"GrayHex", "<< /W 2 /H 1 /CS /G /BPC 8 /F /AHx >>", "00ff>", {0xFF000000, 0xFFFFFFFF}},
      {"RgbRunLength",
       "<< /W 2 /H 1 /CS /RGB /BPC 8 /F /RL >>",
       Bytes({0xFB, 9, 128}),
       {0xFF090909, 0xFF090909}},
      {"IndexedDecode",
       "<< /W 2 /H 1 /CS [/I /RGB 1 <FF000000FF00>] /BPC 1 /D [1 0] >>",
       Bytes({0x40}),
       {0xFF00FF00, 0xFFFF0000}},
      {"StencilInverted", "<< /W 3 /H 1 /IM true /D [1 0] >>", Bytes({0xA0}), {kPaint, 0, kPaint}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_object* dict = pdftest::Parse(c.dict);
    ASSERT_TRUE(dict && dict->GetType() == PDFOBJ_DICTIONARY);
    // Expands the short keys and values in place, such as W to Width. It has to run before the
    // load, which looks for the full names.
    PDF_ReplaceAbbr(dict);
    // The stream takes over both this buffer and the dictionary, so the buffer comes from the
    // library's allocator and nothing here frees either one.
    unsigned char* buf = (unsigned char*)VX_AllocMemory(c.data.size());
    memcpy(buf, c.data.data(), c.data.size());
    // This stream belongs to no document, so the test has to destroy it. The source is declared
    // after it and therefore goes first, while the data it reads from is still there.
    std::unique_ptr<pdf_stream, pdftest::destroyer> stream(
        new pdf_stream(buf, (uint32_t)c.data.size(), static_cast<pdf_dictionary*>(dict)));
    auto source = Load(m_Doc.doc(), stream.get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(Pixels(source.get()), c.argb);
  }
}

// Covers GetBitmap for an image that no codec decodes into a bitmap. Two rows with twelve
// different bytes would show a wrong row offset or a swapped channel.
TEST_F(ImageSourceTest, BitmapCopyAndRelease) {
  auto source = Load(m_Doc.doc(), m_Doc.Stream("/Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                               "/BitsPerComponent 8",
                                               Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})));
  ASSERT_NE(source, nullptr);
  vx_dib* copy = source->GetBitmap();
  ASSERT_NE(copy, nullptr);
  // Compared as pixels and not as raw memory, so the bitmap is free to pad its 6-byte rows
  // differently from the source.
  EXPECT_EQ(Pixels(copy), Pixels(source.get()));
  // The bitmap goes back to the source that gave it out, so this has to happen while the source is
  // still alive.
  source->ReleaseBitmap(copy);
}

}  // namespace

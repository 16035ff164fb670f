// JPEG files decoded progressively into regions of bitmaps.
#include <gtest/gtest.h>
#include <limits.h>

#include <memory>
#include <string>
#include <vector>

#include "image_test_util.h"
#include "test_support.h"
#include "vx/vx_progressive_decoder.h"

namespace {

// Asks for a pause every time the decoder inquires, which cuts a decode into the smallest slices
// it offers.
struct AlwaysPause : vxi_pause {
  VX_BOOL NeedToPauseNow() override { return TRUE; }
};

// The pixels of a binary P5 or P6 file; empty on anything else.
std::string PnmPixels(const std::string& pnm, int* width, int* height) {
  int max = 0;
  char kind = 0;
  int consumed = 0;
  // %n stores the number of characters read but does not count as a converted item, so a complete
  // header gives 4, not 5.
  if (sscanf(pnm.c_str(), "P%c %d %d %d%n", &kind, width, height, &max, &consumed) != 4 ||
      max != 255)
    return "";
  // Exactly one white-space byte parts the header from the pixels. For "P6\n203 141\n255\n"
  // `consumed` is 14 and the pixels start at 15. White space in the scan format instead would also
  // swallow leading pixel bytes that happen to look like it.
  return pnm.substr((size_t)consumed + 1);
}

// GoogleTest builds a new fixture for every test, so no codec manager is shared between tests.
// Decode keeps the call order the decoder asks for: load the information, count the frames, start,
// then continue until done. Tests that need another order drive a decoder by hand.
class ProgressiveTest : public testing::Test {
 protected:
  void SetUp() override { m_Mgr.reset(vx_codec_mgr::Create()); }

  // Decodes `bytes` into a new bitmap of the given size, in one go or with
  // a pause after every line; returns the status of the last call.
  int Decode(const std::string& bytes, vx_dib* dib, int left, int top, int width, int height,
             bool sliced, int* calls = nullptr, int* type = nullptr, int frame = 0,
             VX_BOOL interpolate = TRUE) {
    // The reader is declared before the decoder and so outlives it; `bytes` belongs to the caller
    // and must stay alive for the whole call.
    vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
    vx_progressive_decoder decoder(m_Mgr.get());
    // JPEG is named for every file, so each PNG, BMP or TIFF decoded through here also tests that
    // the real type is found.
    int status = decoder.LoadImageInfo(&reader, VXCODEC_IMAGE_JPG, nullptr);
    // Stored before the status is checked, so a caller sees the type even when loading fails.
    if (type) *type = decoder.GetImageType();
    if (status != VXCODEC_IMAGE_INFO_LOADED) return status;
    int frames = 0;
    if ((status = decoder.GetFrames(&frames, nullptr)) != VXCODEC_FRAMES_READY) return status;
    // VXCODEC_TOBECONTINUE is the success value here. Any other status ends the call at once, and
    // `calls` then keeps the value the caller gave it.
    if ((status = decoder.StartDecode(dib, left, top, width, height, frame, interpolate)) !=
        VXCODEC_TOBECONTINUE)
      return status;
    AlwaysPause pause;
    int n = 0;
    // The limit turns a decoder that never finishes into a failed comparison: after 100000 calls
    // the status is still VXCODEC_TOBECONTINUE, and the test goes on instead of hanging.
    do {
      status = decoder.ContinueDecode(sliced ? &pause : nullptr);
      n++;
    } while (status == VXCODEC_TOBECONTINUE && n < 100000);
    if (calls) *calls = n;
    return status;
  }

  // Decoders get this as a raw pointer. They are locals of Decode or of a test body, so they are
  // gone before the fixture releases the manager.
  std::unique_ptr<vx_codec_mgr> m_Mgr;
};

// A region smaller than the image makes the decoder reduce it; the result must equal djpeg's own
// scaled output byte for byte, with no tolerance.
TEST_F(ProgressiveTest, ReducedSizesEqualDjpegScale) {
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("djpeg");
  const std::string dir = vxtest::ScratchDir();
  struct Kind {
    const char* name;
    const char* options;
    VX_DibFormat format;
  } kinds[] = {{"rgb", "", VX_DIB_Rgb}, {"grey", "-colorspace gray", VX_DIB_8bppIndexed}};
  for (const Kind& k : kinds) {
    const std::string path = dir + "/" + k.name + ".jpg";
    // The fixed seed keeps the random plasma the same from run to run. Neither 203 nor 141 is a
    // multiple of 8, so the reduced sizes have to be rounded.
    ASSERT_TRUE(vximg::Magick("-seed 5 -size 203x141 plasma: " + std::string(k.options) +
                              " -quality 90 " + vxtest::ShellQuote(path)));
    std::string bytes;
    ASSERT_TRUE(vxtest::ReadFile(path, &bytes));
    for (int scale : {1, 2, 4, 8}) {
      SCOPED_TRACE(std::string(k.name) + " 1/" + std::to_string(scale));
      std::string pnm;
      ASSERT_EQ(vxtest::RunCommand(
                    "djpeg -scale 1/" + std::to_string(scale) + " -pnm " + vxtest::ShellQuote(path),
                    &pnm),
                0);
      int w = 0, h = 0;
      const std::string expected = PnmPixels(pnm, &w, &h);
      ASSERT_FALSE(expected.empty());
      // Reduced sizes round up: 203 becomes 102 at 1/2, 51 at 1/4 and 26 at 1/8.
      EXPECT_EQ(w, (203 + scale - 1) / scale);
      vx_dib dib;
      // Takes the size djpeg reported, so both pixel strings describe the same number of pixels.
      ASSERT_TRUE(dib.Create(w, h, k.format));
      EXPECT_EQ(Decode(bytes, &dib, 0, 0, w, h, false), VXCODEC_DECODE_FINISH);
      // The map follows the PNM kind: three bytes per pixel for colour, one for grey.
      EXPECT_EQ(vximg::DibPixels(&dib, k.format == VX_DIB_Rgb ? "rgb" : "gray"), expected);
    }
  }
}

TEST_F(ProgressiveTest, SlicedEqualsOneShot) {
  std::unique_ptr<vx_dib> source = vximg::PatternDib(120, 90, VX_DIB_Rgb, false);
  const std::string bytes = vximg::EncodeBytes(source.get(), VX_IMAGE_JPEG);
  // In turn: the image's own size, a reduced copy inside the bitmap, an enlarged one running past
  // the 160 x 120 bitmap at the right and bottom, and one starting left of it. The last covers
  // only columns 0 to 69, since -30 + 100 = 70.
  struct Region {
    int left, top, width, height;
  } regions[] = {{0, 0, 120, 90}, {5, 3, 50, 40}, {0, 0, 200, 150}, {-30, 10, 100, 70}};
  for (const Region& r : regions) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " " << r.width << "x" << r.height);
    vx_dib once, sliced;
    ASSERT_TRUE(once.Create(160, 120, VX_DIB_Argb));
    ASSERT_TRUE(sliced.Create(160, 120, VX_DIB_Argb));
    // Both bitmaps start from the same white, because pixels outside the region are compared as
    // well.
    once.Clear(0xFFFFFFFF);
    sliced.Clear(0xFFFFFFFF);
    int calls = 0;
    EXPECT_EQ(Decode(bytes, &once, r.left, r.top, r.width, r.height, false), VXCODEC_DECODE_FINISH);
    EXPECT_EQ(Decode(bytes, &sliced, r.left, r.top, r.width, r.height, true, &calls),
              VXCODEC_DECODE_FINISH);
    // Proves that the decode really was interrupted. If the pause were ignored, both bitmaps would
    // come from one-shot decodes and their equality would show nothing.
    EXPECT_GT(calls, 10);
    EXPECT_EQ(vximg::DibPixels(&sliced, "rgba"), vximg::DibPixels(&once, "rgba"));
  }
}

// PNG files at their own size give the whole-file reader's pixels, also
// when interlaced, and a sliced decode gives the one-shot pixels.
TEST_F(ProgressiveTest, PngFiles) {
  struct Case {
    const char* name;
    VX_DibFormat source, dest;
    bool interlaced;
  } cases[] = {
      {"grey", VX_DIB_8bppIndexed, VX_DIB_8bppIndexed, false},
      {"rgb", VX_DIB_Rgb, VX_DIB_Rgb, false},
      {"rgba", VX_DIB_Argb, VX_DIB_Argb, false},
      {"rgb_interlaced", VX_DIB_Rgb, VX_DIB_Rgb, true},
  };
  // The module is called directly because EncodeBytes has no way to ask for interlacing.
  vx_png_module* png = m_Mgr->GetPngModule();
  ASSERT_NE(png, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<vx_dib> source = vximg::PatternDib(120, 90, c.source, false);
    // Noise, so that the file spans several 4 KiB blocks.
    uint32_t seed = 12345;
    // A fixed seed gives the same noise on every run. Each byte comes from bits 16 to 23 of the
    // generator, and as noise hardly compresses, even the grey case with its 10800 pixel bytes
    // stays above the size required below.
    for (int y = 0; y < 90; y++) {
      uint8_t* row = source->GetBuffer() + (size_t)y * source->GetPitch();
      for (uint32_t i = 0; i < source->GetPitch(); i++) {
        seed = seed * 1103515245 + 12345;
        row[i] = (uint8_t)(seed >> 16);
      }
    }
    VX_LPBYTE data = nullptr;
    VX_DWORD size = 0;
    ASSERT_TRUE(png->Encode(VX_DibRowSource(source.get()), data, size, c.interlaced));
    // The encoder's buffer is copied before it is freed; from here on only the copy is used.
    const std::string bytes((const char*)data, size);
    VX_FreeMemory(data);
    // More than 8192 bytes means at least three blocks of 4 KiB, in line with the three calls the
    // sliced decode must take at least.
    ASSERT_GT(bytes.size(), 2 * 4096u);
    std::unique_ptr<vx_dib> whole = vximg::DecodeBytes(bytes, VX_IMAGE_PNG);
    ASSERT_NE(whole, nullptr);
    vx_dib once, sliced;
    ASSERT_TRUE(once.Create(120, 90, c.dest));
    ASSERT_TRUE(sliced.Create(120, 90, c.dest));
    int type = 0, calls = 0;
    // Given the wrong type, the file is still found to be a PNG file.
    EXPECT_EQ(Decode(bytes, &once, 0, 0, 120, 90, false, nullptr, &type), VXCODEC_DECODE_FINISH);
    EXPECT_EQ(type, VXCODEC_IMAGE_PNG);
    EXPECT_EQ(Decode(bytes, &sliced, 0, 0, 120, 90, true, &calls), VXCODEC_DECODE_FINISH);
    EXPECT_GE(calls, 3);
    const std::string map = vximg::MapFor(&once);
    // The two comparisons form a chain: the one-shot decode equals the whole-file reader, and the
    // sliced decode equals the one-shot one.
    EXPECT_EQ(vximg::DibPixels(&once, map), vximg::DibPixels(whole.get(), map));
    EXPECT_EQ(vximg::DibPixels(&sliced, map), vximg::DibPixels(&once, map));
    // Enlarged, rows are blended only once both neighbours are final.
    vx_dib once_large, sliced_large;
    ASSERT_TRUE(once_large.Create(200, 150, c.dest));
    ASSERT_TRUE(sliced_large.Create(200, 150, c.dest));
    // The decode covers only part of them: the rest must not be left to
    // whatever the allocator hands out.
    once_large.Clear(0xFFFFFFFF);
    sliced_large.Clear(0xFFFFFFFF);
    // The region starts at (10, 5) and ends exactly at the bitmap's corner, as 10 + 190 = 200 and
    // 5 + 145 = 150. The ten columns and five rows before it keep the white from Clear.
    EXPECT_EQ(Decode(bytes, &once_large, 10, 5, 190, 145, false), VXCODEC_DECODE_FINISH);
    EXPECT_EQ(Decode(bytes, &sliced_large, 10, 5, 190, 145, true), VXCODEC_DECODE_FINISH);
    EXPECT_EQ(vximg::DibPixels(&sliced_large, map), vximg::DibPixels(&once_large, map));
  }
}

// Decode returns the first status that is not the expected one, so each check sees the code of the
// step that refused. One bitmap serves all these calls, since only statuses are compared, not
// pixels.
TEST_F(ProgressiveTest, BadCallsAndInput) {
  std::unique_ptr<vx_dib> source = vximg::PatternDib(32, 32, VX_DIB_Rgb, false);
  const std::string bytes = vximg::EncodeBytes(source.get(), VX_IMAGE_JPEG);
  vx_dib dib;
  ASSERT_TRUE(dib.Create(32, 32, VX_DIB_Rgb));
  // A size of 0 is refused, never divided by.
  EXPECT_EQ(Decode(bytes, &dib, 0, 0, 0, 10, false), VXCODEC_ERR_PARAMS);
  EXPECT_EQ(Decode(bytes, &dib, 0, 0, 10, 0, false), VXCODEC_ERR_PARAMS);
  EXPECT_EQ(Decode(bytes, &dib, 40, 40, 10, 10, false), VXCODEC_ERR_PARAMS);  // outside the bitmap
  // Left plus width, INT_MAX - 5 + 10, does not fit in an int. The region has to be refused
  // without relying on that sum; the next line does the same for the height.
  EXPECT_EQ(Decode(bytes, &dib, INT_MAX - 5, 0, 10, 10, false), VXCODEC_ERR_PARAMS);
  EXPECT_EQ(Decode(bytes, &dib, 0, INT_MAX - 5, 10, 10, false), VXCODEC_ERR_PARAMS);
  vx_dib mono;
  // The region is valid here, so the refusal is about the one-bit destination format.
  ASSERT_TRUE(mono.Create(32, 32, VX_DIB_1bppIndexed));
  EXPECT_EQ(Decode(bytes, &mono, 0, 0, 32, 32, false), VXCODEC_ERR_PARAMS);
  // Not an image file, an empty one and one cut short.
  EXPECT_EQ(Decode(std::string(64, 'x'), &dib, 0, 0, 8, 8, false), VXCODEC_ERR_FORMAT);
  EXPECT_EQ(Decode(std::string(), &dib, 0, 0, 8, 8, false), VXCODEC_ERR_FORMAT);
  // Twenty bytes are too few to hold the JPEG headers, so there is no image information to load.
  EXPECT_EQ(Decode(bytes.substr(0, 20), &dib, 0, 0, 8, 8, false), VXCODEC_ERR_FORMAT);
  // With three quarters of the file the headers are whole and only pixel data is missing. Such a
  // file must still finish, unlike the one cut inside its headers.
  std::unique_ptr<vx_dib> large = vximg::PatternDib(128, 128, VX_DIB_Rgb, false);
  const std::string large_bytes = vximg::EncodeBytes(large.get(), VX_IMAGE_JPEG);
  EXPECT_EQ(Decode(large_bytes.substr(0, large_bytes.size() * 3 / 4), &dib, 0, 0, 32, 32, false),
            VXCODEC_DECODE_FINISH);

  // Calls out of order.
  vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
  // Driven by hand, because the helper makes its calls in the right order only. The same decoder
  // goes through all the checks below, so each refused call must leave it usable for the next.
  vx_progressive_decoder decoder(m_Mgr.get());
  // Nothing has been loaded or started yet.
  EXPECT_EQ(decoder.ContinueDecode(nullptr), VXCODEC_ERROR);
  EXPECT_EQ(decoder.LoadImageInfo(nullptr, 0, nullptr), VXCODEC_ERR_PARAMS);
  // The fifth type is never found; the file's own type is.
  EXPECT_EQ(decoder.LoadImageInfo(&reader, VXCODEC_IMAGE_OTHER, nullptr),
            VXCODEC_IMAGE_INFO_LOADED);
  // The type comes from the file's contents, not from the argument given when loading.
  EXPECT_EQ(decoder.GetImageType(), VXCODEC_IMAGE_JPG);
  EXPECT_EQ(decoder.GetImageWidth(), 32);
  EXPECT_EQ(decoder.GetComponentCount(), 3);
  EXPECT_EQ(decoder.StartDecode(&dib, 0, 0, 32, 32, 0, TRUE), VXCODEC_ERROR);  // frames not counted
  EXPECT_EQ(decoder.LoadImageInfo(&reader, 0, nullptr), VXCODEC_ERROR);        // an image is loaded
  vx_rect clip(-5, -5, 10, 100);
  decoder.SetClipBox(&clip);
  // SetClipBox writes the clipped box back through the pointer. Cut to the 32 x 32 image, left and
  // top go from -5 to 0, right stays 10 and bottom falls from 100 to 32.
  EXPECT_EQ(clip, vx_rect(0, 0, 10, 32));
  int frames = 0;
  EXPECT_EQ(decoder.GetFrames(&frames, nullptr), VXCODEC_FRAMES_READY);
  EXPECT_EQ(frames, 1);
  // Frames are numbered from 0, so with a count of 1 the number 1 is already past the end.
  EXPECT_EQ(decoder.StartDecode(&dib, 0, 0, 32, 32, 1, TRUE), VXCODEC_ERR_PARAMS);  // no such frame
}

// A grey bitmap from rows of levels.
std::unique_ptr<vx_dib> GreyDib(const std::vector<std::vector<int>>& rows) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  // The width is taken from the first row, so there must be at least one row and every row must be
  // as long as the first.
  if (!dib->Create((int)rows[0].size(), (int)rows.size(), VX_DIB_8bppIndexed)) return nullptr;
  // The level is stored as the pixel byte itself and no palette is set.
  for (size_t y = 0; y < rows.size(); y++)
    for (size_t x = 0; x < rows[y].size(); x++)
      dib->GetBuffer()[y * dib->GetPitch() + x] = (uint8_t)rows[y][x];
  return dib;
}

// Enlarging blends neighbouring pixels by the weight table (line files) or
// the column table (PNG), and the rows in between by the row table; without
// interpolation the nearest pixels repeat.
TEST_F(ProgressiveTest, EnlargingBlendsNeighbours) {
  // Four pixels enlarged to 4 x 4 are few enough to work out every expected value by hand.
  std::unique_ptr<vx_dib> source = GreyDib({{0, 200}, {100, 40}});
  struct Case {
    const char* name;
    int format;
    VX_BOOL interpolate;
    // For BMP the top row weighs 0 and 200 by quarters: 200 / 4 = 50, then 150, with the ends
    // unblended. For PNG the second column lies halfway, 100, and the third is already 200. In
    // both, the second row is the mean of the rows around it, rounded down: (50 + 85) / 2 gives 67
    // for BMP, (100 + 70) / 2 gives 85 for PNG.
    std::vector<std::vector<int>> expected;
  } cases[] = {
      {"bmp",
       VX_IMAGE_BMP,
       TRUE,
       {{0, 50, 150, 200}, {50, 67, 102, 120}, {100, 85, 55, 40}, {100, 85, 55, 40}}},
      {"bmp nearest",
       VX_IMAGE_BMP,
       FALSE,
       {{0, 0, 200, 200}, {0, 0, 200, 200}, {100, 100, 40, 40}, {100, 100, 40, 40}}},
      {"png",
       VX_IMAGE_PNG,
       TRUE,
       {{0, 100, 200, 200}, {50, 85, 120, 120}, {100, 70, 40, 40}, {100, 70, 40, 40}}},
      {"png nearest",
       VX_IMAGE_PNG,
       FALSE,
       {{0, 0, 200, 200}, {0, 0, 200, 200}, {100, 100, 40, 40}, {100, 100, 40, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = vximg::EncodeBytes(source.get(), c.format);
    ASSERT_FALSE(bytes.empty());
    // Both ways of decoding are held against the same fixed table, so an error common to the two
    // would still show.
    for (bool sliced : {false, true}) {
      vx_dib dib;
      ASSERT_TRUE(dib.Create(4, 4, VX_DIB_8bppIndexed));
      // The two null pointers and frame 0 only repeat the defaults, to reach the last parameter.
      EXPECT_EQ(Decode(bytes, &dib, 0, 0, 4, 4, sliced, nullptr, nullptr, 0, c.interpolate),
                VXCODEC_DECODE_FINISH);
      EXPECT_EQ(vximg::DibPixels(&dib, "gray"), vximg::DibPixels(GreyDib(c.expected).get(), "gray"))
          << "sliced " << sliced;
    }
  }
}

// BMP and TIFF files are found whatever type is given, give the whole-file
// reader's pixels at their own size, and decode the same in slices when
// enlarged.
TEST_F(ProgressiveTest, BmpAndTiffFiles) {
  VX_REQUIRE_TOOL("convert");
  struct Case {
    const char* name;
    const char* options;
    // The part up to the colon tells ImageMagick which format to write; the rest is the file name.
    const char* output;
    // The type that must be detected, whereas the helper always names JPEG.
    int type;
  } cases[] = {
      {"bmp_1bit", "-type bilevel", "BMP3:a.bmp", VXCODEC_IMAGE_BMP},
      {"bmp_8bit", "-type palette -colors 200", "BMP3:a.bmp", VXCODEC_IMAGE_BMP},
      {"bmp_16bit", "-define bmp:subtype=RGB565", "BMP:a.bmp", VXCODEC_IMAGE_BMP},
      {"bmp_24bit", "-type truecolor", "BMP3:a.bmp", VXCODEC_IMAGE_BMP},
      {"bmp_32bit_alpha", "-alpha set -channel A -fx 'i/w' +channel", "BMP:a.bmp",
       VXCODEC_IMAGE_BMP},
      {"tiff_g4", "-type bilevel -compress group4", "TIFF:a.tif", VXCODEC_IMAGE_TIF},
      {"tiff_grey8", "-colorspace gray -depth 8 -compress lzw", "TIFF:a.tif", VXCODEC_IMAGE_TIF},
      {"tiff_palette8", "-type palette -colors 200 -compress lzw", "TIFF:a.tif", VXCODEC_IMAGE_TIF},
      {"tiff_rgb_tiles", "-define tiff:tile-geometry=16x16 -compress zip", "TIFF:a.tif",
       VXCODEC_IMAGE_TIF},
      {"tiff_rgba", "-alpha set -channel A -fx 'i/w' +channel -compress lzw", "TIFF:a.tif",
       VXCODEC_IMAGE_TIF},
  };
  const std::string dir = vxtest::ScratchDir();
  const std::string base = dir + "/base.png";
  // All cases are converted from this one picture. Its 37 x 23 pixels leave unused bits at the end
  // of one-bit rows and partly filled 16 x 16 tiles at the right and bottom edges.
  ASSERT_TRUE(vximg::Magick("-seed 3 -size 37x23 plasma: -depth 8 " + vxtest::ShellQuote(base)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string output = c.output;
    // Splits the output so that the folder can go between prefix and name. "BMP3:a.bmp" has its
    // colon at 4, giving the name "a.bmp" and the prefix "BMP3:", which returns in front of the
    // full path below.
    const size_t colon = output.find(':');
    const std::string path = dir + "/" + output.substr(colon + 1);
    // The options go in unquoted because they are several words, some with quotes of their own;
    // only the paths are quoted.
    ASSERT_TRUE(vximg::Magick(vxtest::ShellQuote(base) + " " + c.options + " " +
                              vxtest::ShellQuote(output.substr(0, colon + 1) + path)));
    // Read into memory at once, as the next case may write to the same file name.
    std::string bytes;
    ASSERT_TRUE(vxtest::ReadFile(path, &bytes));
    std::unique_ptr<vx_dib> whole = vximg::DecodeBytes(bytes, -1);
    ASSERT_NE(whole, nullptr);
    vx_dib dib;
    ASSERT_TRUE(dib.Create(37, 23, VX_DIB_Argb));
    // The destination starts opaque. DibPixels reports alpha 255 for whole-file bitmaps without an
    // alpha channel, so for these the destination must end opaque as well.
    dib.Clear(0xFFFFFFFF);
    int type = 0;
    EXPECT_EQ(Decode(bytes, &dib, 0, 0, 37, 23, false, nullptr, &type), VXCODEC_DECODE_FINISH);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(vximg::DibPixels(&dib, "rgba"), vximg::DibPixels(whole.get(), "rgba"));
    vx_dib once, sliced;
    ASSERT_TRUE(once.Create(80, 50, VX_DIB_Rgb));
    ASSERT_TRUE(sliced.Create(80, 50, VX_DIB_Rgb));
    once.Clear(0xFFFFFFFF);
    sliced.Clear(0xFFFFFFFF);
    int calls = 0;
    // The region runs past the left edge and ends at the right one, -5 + 85 = 80. It covers rows 2
    // to 48 of 50, so rows 0, 1 and 49 keep their white and are compared too.
    EXPECT_EQ(Decode(bytes, &once, -5, 2, 85, 47, false), VXCODEC_DECODE_FINISH);
    EXPECT_EQ(Decode(bytes, &sliced, -5, 2, 85, 47, true, &calls), VXCODEC_DECODE_FINISH);
    // The picture has 23 lines, so this asks for at least one call per source line.
    EXPECT_GE(calls, 23);
    EXPECT_EQ(vximg::DibPixels(&sliced, "rgb"), vximg::DibPixels(&once, "rgb"));
  }
}

// The pages of a TIFF file: counted, chosen, each at its own size.
TEST_F(ProgressiveTest, TiffPages) {
  VX_REQUIRE_TOOL("convert");
  const std::string dir = vxtest::ScratchDir();
  const std::string path = dir + "/pages.tif";
  // Three pictures in one command become three pages of one TIFF file. All sizes differ, so a
  // wrongly chosen page shows in its width and height.
  ASSERT_TRUE(
      vximg::Magick("-seed 4 -size 30x20 plasma: -size 17x11 gradient:red-blue "
                    "-size 40x9 xc:green -depth 8 -compress lzw " +
                    vxtest::ShellQuote(path)));
  std::string bytes;
  ASSERT_TRUE(vxtest::ReadFile(path, &bytes));
  struct Page {
    int width, height;
  } pages[] = {{30, 20}, {17, 11}, {40, 9}};

  // The whole-file reader.
  vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
  // Used directly because DecodeBytes offers no choice of page.
  std::unique_ptr<vxi_image_decoder> decoder(VX_CreateImageDecoder(VX_IMAGE_TIFF));
  ASSERT_TRUE(decoder->Init(&reader, FALSE));
  EXPECT_EQ(decoder->GetFrameCount(), 3);
  // Jumps back as well as forward between pages. Ending on page 1 matters: its width of 17 is what
  // the refused selections further down must leave in place.
  for (int i : {2, 0, 1}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(decoder->SelectFrame(i));
    EXPECT_EQ(decoder->GetWidth(), pages[i].width);
    EXPECT_EQ(decoder->GetHeight(), pages[i].height);
    std::unique_ptr<vx_dib> dib(decoder->Decode());
    ASSERT_NE(dib, nullptr);
    // ImageMagick reads a number in brackets after the path as the page to load, counted from 0 as
    // here.
    EXPECT_EQ(vximg::DibPixels(dib.get(), "rgb"),
              vximg::MagickPixels(path + "[" + std::to_string(i) + "]", "rgb"));
  }
  // A missing page keeps the one selected.
  EXPECT_FALSE(decoder->SelectFrame(3));
  EXPECT_FALSE(decoder->SelectFrame(-1));
  EXPECT_EQ(decoder->GetWidth(), 17);

  // The progressive decoder.
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    vx_dib dib;
    ASSERT_TRUE(dib.Create(pages[i].width, pages[i].height, VX_DIB_Rgb));
    // Each call builds a decoder of its own, so the page number is tried on a fresh decoder every
    // time.
    EXPECT_EQ(
        Decode(bytes, &dib, 0, 0, pages[i].width, pages[i].height, false, nullptr, nullptr, i),
        VXCODEC_DECODE_FINISH);
    EXPECT_EQ(vximg::DibPixels(&dib, "rgb"),
              vximg::MagickPixels(path + "[" + std::to_string(i) + "]", "rgb"));
  }
  // One decoder kept across several refused starts, which the helper cannot show because it stops
  // at the first refusal.
  vx_progressive_decoder progressive(m_Mgr.get());
  vx_memory_streamreader again((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
  ASSERT_EQ(progressive.LoadImageInfo(&again, VXCODEC_IMAGE_TIF, nullptr),
            VXCODEC_IMAGE_INFO_LOADED);
  int frames = 0;
  ASSERT_EQ(progressive.GetFrames(&frames, nullptr), VXCODEC_FRAMES_READY);
  EXPECT_EQ(frames, 3);
  vx_dib dib;
  ASSERT_TRUE(dib.Create(40, 20, VX_DIB_Rgb));
  // Three pages make 0 to 2 the valid numbers, so 3 and -1 are the nearest wrong ones.
  EXPECT_EQ(progressive.StartDecode(&dib, 0, 0, 40, 20, 3, TRUE), VXCODEC_ERR_PARAMS);
  EXPECT_EQ(progressive.StartDecode(&dib, 0, 0, 40, 20, -1, TRUE), VXCODEC_ERR_PARAMS);
  // A page refused for its region leaves the first page to be chosen next.
  EXPECT_EQ(progressive.StartDecode(&dib, 100, 0, 17, 11, 1, TRUE), VXCODEC_ERR_PARAMS);
  vx_dib first;
  ASSERT_TRUE(first.Create(30, 20, VX_DIB_Rgb));
  // Page 1 has just been refused, so the pixels compared below also show that nothing of it
  // carries over into the decode of page 0.
  ASSERT_EQ(progressive.StartDecode(&first, 0, 0, 30, 20, 0, TRUE), VXCODEC_TOBECONTINUE);
  EXPECT_EQ(progressive.ContinueDecode(nullptr), VXCODEC_DECODE_FINISH);
  EXPECT_EQ(vximg::DibPixels(&first, "rgb"), vximg::MagickPixels(path + "[0]", "rgb"));
}

// An 8-bit destination with a palette gets the nearest palette colour of
// every pixel; one with a grey-ramp palette gets grey levels.
TEST_F(ProgressiveTest, PaletteDestinations) {
  // Parallel to `indexes`: colour k must end up as palette index indexes[k]. These values carry no
  // alpha; it is added where they are used.
  const uint32_t colours[6] = {0xFFFFFF, 0x0000FF, 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00};
  const int indexes[6] = {10, 20, 30, 40, 50, 60};
  // 16 × 16 blocks of pure colours, which JPEG keeps near enough.
  vx_dib source;
  ASSERT_TRUE(source.Create(64, 32, VX_DIB_Rgb));
  // Each colour change falls on a multiple of 16 and therefore on a JPEG block border, so no block
  // mixes two colours. Pixel (40, 20) takes entry 2 + 1 = 3, which is red, and must be found again
  // as index 40.
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 64; x++)
      source.SetPixel(x, y, 0xFF000000u | colours[(x / 16 + y / 16) % 6]);
  struct Case {
    const char* name;
    int format;
  } cases[] = {{"png", VX_IMAGE_PNG}, {"bmp", VX_IMAGE_BMP}, {"jpeg", VX_IMAGE_JPEG}};
  for (const Case& c : cases) {
    const std::string bytes = vximg::EncodeBytes(&source, c.format);
    ASSERT_FALSE(bytes.empty());
    for (int scale : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << " 1/" << scale);
      const int w = 64 / scale, h = 32 / scale;
      vx_dib dib;
      ASSERT_TRUE(dib.Create(w, h, VX_DIB_8bppIndexed));
      // The grey goes in first and the six colours then overwrite their own entries. A pixel
      // matched to any of the others gets an index that the check below does not accept.
      for (int i = 0; i < 256; i++) dib.SetPaletteEntry(i, 0xFF808080u);
      for (int i = 0; i < 6; i++) dib.SetPaletteEntry(indexes[i], 0xFF000000u | colours[i]);
      EXPECT_EQ(Decode(bytes, &dib, 0, 0, w, h, false), VXCODEC_DECODE_FINISH);
      int wrong = 0;
      // Multiplying by the scale leads back to the source pixel. At 1/2, pixel (20, 10) stands for
      // (40, 20), again entry 3 and index 40. Mismatches are counted, so a bad decode gives one
      // failure, not thousands.
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
          wrong += dib.GetScanline(y)[x] != indexes[(x * scale / 16 + y * scale / 16) % 6];
      EXPECT_EQ(wrong, 0);
    }
  }
  std::unique_ptr<vx_dib> grey = vximg::PatternDib(40, 30, VX_DIB_8bppIndexed, false);
  const std::string png = vximg::EncodeBytes(grey.get(), VX_IMAGE_PNG);
  vx_dib plain, ramp;
  ASSERT_TRUE(plain.Create(40, 30, VX_DIB_8bppIndexed));
  ASSERT_TRUE(ramp.Create(40, 30, VX_DIB_8bppIndexed));
  // Entry i gets the level i in all three channels, for example 0x80 becomes 0x808080.
  for (int i = 0; i < 256; i++) ramp.SetPaletteEntry(i, 0xFF000000u | (uint32_t)i * 0x010101u);
  // Without a palette of its own `ramp` would be the same case as `plain`, and comparing them
  // would prove nothing.
  ASSERT_NE(ramp.GetPalette(), nullptr);
  EXPECT_EQ(Decode(png, &plain, 0, 0, 40, 30, false), VXCODEC_DECODE_FINISH);
  EXPECT_EQ(Decode(png, &ramp, 0, 0, 40, 30, false), VXCODEC_DECODE_FINISH);
  // Compares the stored bytes, not colours, so the ramp must leave every level as its own index.
  EXPECT_EQ(std::string((const char*)ramp.GetBuffer(), ramp.GetPitch() * 30),
            std::string((const char*)plain.GetBuffer(), plain.GetPitch() * 30));
  EXPECT_EQ(vximg::DibPixels(&plain, "gray"), vximg::DibPixels(grey.get(), "gray"));
}

// The header's resolution reaches the attribute record for every type.
TEST_F(ProgressiveTest, ResolutionInTheAttributeRecord) {
  VX_REQUIRE_TOOL("convert");
  const std::string dir = vxtest::ScratchDir();
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"a.bmp", VXCODEC_IMAGE_BMP},
               {"a.jpg", VXCODEC_IMAGE_JPG},
               {"a.png", VXCODEC_IMAGE_PNG},
               {"a.tif", VXCODEC_IMAGE_TIF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    ASSERT_TRUE(vximg::Magick("-size 5x5 xc:red -units PixelsPerInch -density 150 " +
                              vxtest::ShellQuote(path)));
    std::string bytes;
    ASSERT_TRUE(vxtest::ReadFile(path, &bytes));
    // The decoder is driven directly because the helper passes no attribute record.
    vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
    vx_progressive_decoder decoder(m_Mgr.get());
    vx_dib_attribute attribute;
    ASSERT_EQ(decoder.LoadImageInfo(&reader, c.type, &attribute), VXCODEC_IMAGE_INFO_LOADED);
    EXPECT_EQ(decoder.GetImageType(), c.type);
    EXPECT_EQ(decoder.GetImageWidth(), 5);
    // Per inch, per centimetre or per metre, as the file stores it.
    const double per_inch = attribute.m_wDPIUnit == 3   ? 0.0254
                            : attribute.m_wDPIUnit == 2 ? 2.54
                                                        : 1;
    // The tolerance allows for rounding in the file: 150 per inch is 5905.5 per metre, and a
    // stored 5906 comes back as 150.01, while 59 per centimetre comes back as 149.86.
    EXPECT_NEAR(attribute.m_nXDPI * per_inch, 150, 1);
    EXPECT_NEAR(attribute.m_nYDPI * per_inch, 150, 1);
  }
}

}  // namespace

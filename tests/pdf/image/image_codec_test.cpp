// Image streams whose data a codec decodes: JPEG 2000 data made by
// opj_compress compared with opj_decompress (within 2 per channel), with
// and without a ColorSpace; JPEG data read at a reduced size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "image_test_util.h"
#include "pdf/pdf_image_source.h"
#include "test_support.h"
#include "vx/vx_codec.h"
#include "vx/vx_jpeg.h"

namespace {

using imgtest::image_doc;

// Each test gets a fixture of its own, and with it a new document that its image streams are added
// to.
class ImageCodecTest : public ::testing::Test {
 protected:
  image_doc m_Doc;
};

TEST_F(ImageCodecTest, Jpeg2000MatchesOpjDecompress) {
  VX_REQUIRE_TOOL("opj_compress");
  VX_REQUIRE_TOOL("opj_decompress");
  const int w = 40, h = 24;
  // The fixed seed gives the same noise in each run. Neighbouring samples are unrelated, so a
  // swapped channel or a shifted row cannot hide within the tolerance of 2.
  std::mt19937 rng(7);
  std::string samples;
  for (int i = 0; i < w * h * 3; i++) samples += (char)(rng() & 0xFF);
  std::string dir = vxtest::ScratchDir();
  const std::string header = " " + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  ASSERT_TRUE(vxtest::WriteFile(dir + "/rgb.ppm", "P6\n" + header + samples));
  // The grey image reuses the first 40 * 24 = 960 of the 2880 random bytes.
  ASSERT_TRUE(vxtest::WriteFile(dir + "/gray.pgm", "P5\n" + header + samples.substr(0, w * h)));
  for (const char* name : {"rgb.ppm", "gray.pgm"}) {
    std::string in = vxtest::ShellQuote(dir + "/" + name);
    std::string base = dir + "/" + std::string(name).substr(0, std::string(name).find('.'));
    // Two resolutions are requested because the image is small: six, the tool's default, would
    // halve 24 rows five times, to less than one.
    ASSERT_EQ(vxtest::RunCommand("opj_compress -n 2 -i " + in + " -o " +
                                 vxtest::ShellQuote(base + ".jp2") + " >/dev/null 2>&1"),
              0);
    ASSERT_EQ(vxtest::RunCommand("opj_decompress -i " + vxtest::ShellQuote(base + ".jp2") + " -o " +
                                 vxtest::ShellQuote(base + ".out.pnm") + " >/dev/null 2>&1"),
              0);
  }
  // The rows without a ColorSpace leave the layout to the JPEG 2000 data itself: three channels
  // give 24 bits and one gives 8, the same as with the matching device space.
  const struct {
    const char* name;
    const char* file;
    const char* space;  // "" for none
    int bpp;
  } cases[] = {
      {"RgbWithoutSpace", "rgb", "", 24},
      {"RgbDeviceRGB", "rgb", "/ColorSpace /DeviceRGB /BitsPerComponent 8", 24},
      {"GrayWithoutSpace", "gray", "", 8},
      {"GrayDeviceGray", "gray", "/ColorSpace /DeviceGray /BitsPerComponent 8", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string jp2, pnm;
    ASSERT_TRUE(vxtest::ReadFile(dir + "/" + c.file + ".jp2", &jp2));
    ASSERT_TRUE(vxtest::ReadFile(dir + "/" + c.file + ".out.pnm", &pnm));
    imgtest::pnm_image want;
    ASSERT_TRUE(imgtest::ParsePnm(pnm, &want));
    pdf_stream* stream =
        m_Doc.Stream("/Width 40 /Height 24 /Filter /JPXDecode " + std::string(c.space), jp2);
    auto source = imgtest::Load(m_Doc.doc(), stream);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetBPP(), c.bpp);
    std::vector<uint32_t> got = imgtest::Pixels(source.get());
    ASSERT_EQ(got.size(), (size_t)w * h);
    int worst = 0;
    for (size_t i = 0; i < got.size(); i++) {
      for (int k = 0; k < 3; k++) {
        // Pixels are packed as 0xAARRGGBB, so the shifts 16, 8 and 0 pick red, green and blue, in
        // the order in which the oracle interleaves its samples.
        int d = abs((int)((got[i] >> (16 - 8 * k)) & 0xFF) - want.rgb[i * 3 + k]);
        if (d > worst) worst = d;
      }
    }
    EXPECT_LE(worst, 2);
  }
  // A dictionary wider than the data, and data the space can't take.
  std::string jp2;
  ASSERT_TRUE(vxtest::ReadFile(dir + "/rgb.jp2", &jp2));
  // The data is 40 wide with three channels. The first dictionary claims one column more, the
  // second a space of one component. Both have to be refused at loading, before any line is read.
  for (const char* dict : {"/Width 41 /Height 24 /Filter /JPXDecode",
                           "/Width 40 /Height 24 /Filter /JPXDecode /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8"}) {
    SCOPED_TRACE(dict);
    pdf_image_source source;
    EXPECT_EQ(source.Load(m_Doc.doc(), m_Doc.Stream(dict, jp2)), 0);
  }
}

TEST_F(ImageCodecTest, JpegReadsAtReducedSize) {
  const int w = 64, h = 40;
  std::vector<uint8_t> rows((size_t)w * h * 3);
  // i / 3 is the pixel and % w its column, so all three channels hold four times the column: 0 at
  // the left edge, 63 * 4 = 252 at the right, which still fits a byte.
  for (size_t i = 0; i < rows.size(); i++) rows[i] = (uint8_t)(i / 3 % w * 4);
  VX_LPBYTE jpeg = nullptr;
  VX_DWORD size = 0;
  ASSERT_EQ(VX_GetCodecMgr() ? 1 : 0, 1);
  ASSERT_EQ(VX_GetCodecMgr()->GetJpegModule()->EncodeRows(rows.data(), w, h, w * 3, 24, FALSE, jpeg,
                                                          size),
            1);
  std::string data((const char*)jpeg, size);
  // The encoder allocates the output and leaves it to the caller, so it is freed here once the
  // string has its copy.
  VX_FreeMemory(jpeg);
  // The source picks a reduced size that still covers the request on both sides. Asking for 20x20
  // gives 32x20, since another halving would leave 16x10. Asking for 1x1 stops at 8x5, one eighth
  // of each side.
  const struct {
    int ask_w, ask_h, got_w, got_h;
  } cases[] = {{64, 40, 64, 40}, {32, 20, 32, 20}, {8, 5, 8, 5}, {20, 20, 32, 20}, {1, 1, 8, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ask_w) + "x" + std::to_string(c.ask_h));
    auto source = imgtest::Load(m_Doc.doc(), m_Doc.Stream("/Width 64 /Height 40 /ColorSpace "
                                                          "/DeviceRGB /BitsPerComponent 8 "
                                                          "/Filter /DCTDecode",
                                                          data));
    ASSERT_NE(source, nullptr);
    source->SetDownSampleSize(c.ask_w, c.ask_h);
    EXPECT_EQ(source->GetWidth(), c.got_w);
    EXPECT_EQ(source->GetHeight(), c.got_h);
    // Every reduced line decodes, and the gradient still runs left to right.
    for (int y = 0; y < c.got_h; y++) {
      const uint8_t* row = source->GetScanline(y);
      ASSERT_NE(row, nullptr);
      // The channels are equal, so one byte per pixel is enough: the first pixel of the row must
      // be darker than the last.
      EXPECT_LT(row[2], row[3 * (c.got_w - 1) + 2]);
    }
  }
}

}  // namespace

// JPEG files decoded progressively into regions of bitmaps.
#include <gtest/gtest.h>

#include <memory>

#include "image_test_util.h"
#include "test_support.h"
#include "vx/vx_progressive_decoder.h"

namespace {

struct AlwaysPause : vxi_pause {
  VX_BOOL NeedToPauseNow() override { return TRUE; }
};

// The pixels of a binary P5 or P6 file; empty on anything else.
std::string PnmPixels(const std::string& pnm, int* width, int* height) {
  int max = 0;
  char kind = 0;
  int consumed = 0;
  if (sscanf(pnm.c_str(), "P%c %d %d %d%n", &kind, width, height, &max, &consumed) != 4 ||
      max != 255)
    return "";
  return pnm.substr((size_t)consumed + 1);
}

class ProgressiveTest : public testing::Test {
 protected:
  void SetUp() override { m_Mgr.reset(vx_codec_mgr::Create()); }

  // Decodes `bytes` into a new bitmap of the given size, in one go or with
  // a pause after every line; returns the status of the last call.
  int Decode(const std::string& bytes, vx_dib* dib, int left, int top, int width, int height,
             bool sliced, int* calls = nullptr, int* type = nullptr) {
    vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
    vx_progressive_decoder decoder(m_Mgr.get());
    int status = decoder.LoadImageInfo(&reader, VXCODEC_IMAGE_JPG, nullptr);
    if (type) *type = decoder.GetImageType();
    if (status != VXCODEC_IMAGE_INFO_LOADED) return status;
    int frames = 0;
    if ((status = decoder.GetFrames(&frames, nullptr)) != VXCODEC_FRAMES_READY) return status;
    if ((status = decoder.StartDecode(dib, left, top, width, height, 0, TRUE)) !=
        VXCODEC_TOBECONTINUE)
      return status;
    AlwaysPause pause;
    int n = 0;
    do {
      status = decoder.ContinueDecode(sliced ? &pause : nullptr);
      n++;
    } while (status == VXCODEC_TOBECONTINUE && n < 100000);
    if (calls) *calls = n;
    return status;
  }

  std::unique_ptr<vx_codec_mgr> m_Mgr;
};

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
      EXPECT_EQ(w, (203 + scale - 1) / scale);
      vx_dib dib;
      ASSERT_TRUE(dib.Create(w, h, k.format));
      EXPECT_EQ(Decode(bytes, &dib, 0, 0, w, h, false), VXCODEC_DECODE_FINISH);
      EXPECT_EQ(vximg::DibPixels(&dib, k.format == VX_DIB_Rgb ? "rgb" : "gray"), expected);
    }
  }
}

TEST_F(ProgressiveTest, SlicedEqualsOneShot) {
  std::unique_ptr<vx_dib> source = vximg::PatternDib(120, 90, VX_DIB_Rgb, false);
  const std::string bytes = vximg::EncodeBytes(source.get(), VX_IMAGE_JPEG);
  struct Region {
    int left, top, width, height;
  } regions[] = {{0, 0, 120, 90}, {5, 3, 50, 40}, {0, 0, 200, 150}, {-30, 10, 100, 70}};
  for (const Region& r : regions) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " " << r.width << "x" << r.height);
    vx_dib once, sliced;
    ASSERT_TRUE(once.Create(160, 120, VX_DIB_Argb));
    ASSERT_TRUE(sliced.Create(160, 120, VX_DIB_Argb));
    once.Clear(0xFFFFFFFF);
    sliced.Clear(0xFFFFFFFF);
    int calls = 0;
    EXPECT_EQ(Decode(bytes, &once, r.left, r.top, r.width, r.height, false), VXCODEC_DECODE_FINISH);
    EXPECT_EQ(Decode(bytes, &sliced, r.left, r.top, r.width, r.height, true, &calls),
              VXCODEC_DECODE_FINISH);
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
  vx_png_module* png = m_Mgr->GetPngModule();
  ASSERT_NE(png, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<vx_dib> source = vximg::PatternDib(120, 90, c.source, false);
    // Noise, so that the file spans several 4 KiB blocks.
    uint32_t seed = 12345;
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
    const std::string bytes((const char*)data, size);
    VX_FreeMemory(data);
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
    EXPECT_EQ(vximg::DibPixels(&once, map), vximg::DibPixels(whole.get(), map));
    EXPECT_EQ(vximg::DibPixels(&sliced, map), vximg::DibPixels(&once, map));
  }
}

TEST_F(ProgressiveTest, BadCallsAndInput) {
  std::unique_ptr<vx_dib> source = vximg::PatternDib(32, 32, VX_DIB_Rgb, false);
  const std::string bytes = vximg::EncodeBytes(source.get(), VX_IMAGE_JPEG);
  vx_dib dib;
  ASSERT_TRUE(dib.Create(32, 32, VX_DIB_Rgb));
  // A size of 0 is refused, never divided by.
  EXPECT_EQ(Decode(bytes, &dib, 0, 0, 0, 10, false), VXCODEC_ERR_PARAMS);
  EXPECT_EQ(Decode(bytes, &dib, 0, 0, 10, 0, false), VXCODEC_ERR_PARAMS);
  EXPECT_EQ(Decode(bytes, &dib, 40, 40, 10, 10, false), VXCODEC_ERR_PARAMS);  // outside the bitmap
  vx_dib mono;
  ASSERT_TRUE(mono.Create(32, 32, VX_DIB_1bppIndexed));
  EXPECT_EQ(Decode(bytes, &mono, 0, 0, 32, 32, false), VXCODEC_ERR_PARAMS);
  // Not an image file, an empty one and one cut short.
  EXPECT_EQ(Decode(std::string(64, 'x'), &dib, 0, 0, 8, 8, false), VXCODEC_ERR_FORMAT);
  EXPECT_EQ(Decode(std::string(), &dib, 0, 0, 8, 8, false), VXCODEC_ERR_FORMAT);
  EXPECT_EQ(Decode(bytes.substr(0, 20), &dib, 0, 0, 8, 8, false), VXCODEC_ERR_FORMAT);
  std::unique_ptr<vx_dib> large = vximg::PatternDib(128, 128, VX_DIB_Rgb, false);
  const std::string large_bytes = vximg::EncodeBytes(large.get(), VX_IMAGE_JPEG);
  EXPECT_EQ(Decode(large_bytes.substr(0, large_bytes.size() * 3 / 4), &dib, 0, 0, 32, 32, false),
            VXCODEC_DECODE_FINISH);

  // Calls out of order.
  vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
  vx_progressive_decoder decoder(m_Mgr.get());
  EXPECT_EQ(decoder.ContinueDecode(nullptr), VXCODEC_ERROR);
  EXPECT_EQ(decoder.LoadImageInfo(nullptr, 0, nullptr), VXCODEC_ERR_PARAMS);
  EXPECT_EQ(decoder.LoadImageInfo(&reader, 0, nullptr), VXCODEC_IMAGE_INFO_LOADED);
  EXPECT_EQ(decoder.GetImageType(), VXCODEC_IMAGE_JPG);
  EXPECT_EQ(decoder.GetImageWidth(), 32);
  EXPECT_EQ(decoder.GetComponentCount(), 3);
  EXPECT_EQ(decoder.StartDecode(&dib, 0, 0, 32, 32, 0, TRUE), VXCODEC_ERROR);  // frames not counted
  EXPECT_EQ(decoder.LoadImageInfo(&reader, 0, nullptr), VXCODEC_ERROR);        // an image is loaded
  vx_rect clip(-5, -5, 10, 100);
  decoder.SetClipBox(&clip);
  EXPECT_EQ(clip, vx_rect(0, 0, 10, 32));
  int frames = 0;
  EXPECT_EQ(decoder.GetFrames(&frames, nullptr), VXCODEC_FRAMES_READY);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(decoder.StartDecode(&dib, 0, 0, 32, 32, 1, TRUE), VXCODEC_ERR_PARAMS);  // no such frame
}

}  // namespace

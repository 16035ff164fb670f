// Encoding from bitmaps with image attributes, and the codec manager's
// image modules.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "vx/vx_codec.h"
#include "vx/vx_dib.h"
#include "vx/vx_jpeg.h"
#include "vx/vx_memory.h"
#include "vx/vx_png.h"

namespace {

// Writes the full pitch, padding included, so every byte of a row has a known value.
void FillDib(vx_dib* dib) {
  for (int y = 0; y < dib->GetHeight(); y++) {
    uint8_t* row = dib->GetBuffer() + (size_t)y * dib->GetPitch();
    for (uint32_t i = 0; i < dib->GetPitch(); i++) row[i] = (uint8_t)(i * 3 + y * 17);
  }
}

// A TIFF-structured EXIF block of `size` bytes with a resolution entry.
std::vector<uint8_t> ExifBlock(size_t size) {
  // size must be at least 26, the length of the head copied over the start; the smallest caller
  // passes 30. The rest is a byte pattern that shows up any piece lost or swapped when the block
  // is split over segments.
  std::vector<uint8_t> exif(size);
  for (size_t i = 0; i < size; i++) exif[i] = (uint8_t)(i * 131 + 77);
  const uint8_t head[] = {'I',  'I',  0x2A, 0, 8, 0, 0, 0,  // header, first directory at 8
                          1,    0,                          // one entry
                          0x28, 0x01, 3,    0, 1, 0, 0, 0, 2, 0, 0, 0,  // 296 SHORT 1 = 2 (inch)
                          0,    0,    0,    0};                         // no next directory
  memcpy(exif.data(), head, sizeof head);
  return exif;
}

TEST(JpegAttributes, ExifTextAndDensityRoundTrip) {
  vx_dib dib;
  ASSERT_TRUE(dib.Create(20, 10, VX_DIB_Rgb32));
  FillDib(&dib);
  // expected_app1 counts the EXIF segments in the output: a JPEG segment's length field has 16
  // bits, so the large block needs two.
  struct Case {
    size_t exif_size;
    const char* author;
    int expected_app1;
  } cases[] = {{100000, "Site 12 coordinator", 2},
               {0, "", 0},
               {30, "", 1}};  // the 300-character author below
  std::string long_author(300, 'a');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exif_size);
    vx_dib_attribute attr;
    attr.m_nXDPI = 300;
    attr.m_nYDPI = 150;
    attr.m_wDPIUnit = 1;
    // An exif_size of 30 doubles as the mark of the row that takes the long author.
    const std::string author = c.exif_size == 30 ? long_author : std::string(c.author);
    attr.m_strAuthor = author.c_str();
    // Twenty bytes are the 19 characters and the terminating zero.
    memcpy(attr.m_strTime, "2026:12:13 10:11:12", 20);
    std::vector<uint8_t> exif = c.exif_size ? ExifBlock(c.exif_size) : std::vector<uint8_t>();
    if (c.exif_size) {
      ASSERT_TRUE(attr.m_pExif->SetExifData(exif.data(), (VX_DWORD)exif.size()));
    }
    vx_jpeg_module module;
    VX_LPBYTE buf = nullptr;
    VX_DWORD size = 0;
    ASSERT_TRUE(module.Encode(VX_DibRowSource(&dib), buf, size, 90, nullptr, 0, &attr));
    int app1 = 0;
    std::vector<int> app1_sizes;
    // Looks for the marker bytes FF E1, two length bytes and then "Exif", which keeps other uses
    // of the same marker out of the count. The bound on i + 10 keeps the comparison inside the
    // buffer.
    for (VX_DWORD i = 0; i + 4 < size; i++)
      if (buf[i] == 0xFF && buf[i + 1] == 0xE1 && i + 10 < size &&
          memcmp(buf + i + 4, "Exif", 4) == 0) {
        app1++;
        // The big-endian length counts its own two bytes, and the "Exif" signature with its two
        // zeros takes six more; what remains is payload.
        app1_sizes.push_back((buf[i + 2] << 8 | buf[i + 3]) - 2 - 6);
      }
    EXPECT_EQ(app1, c.expected_app1);
    if (c.exif_size == 100000) {
      ASSERT_EQ(app1_sizes.size(), 2u);
      // The longest segment length is 65535, which leaves 65535 - 2 - 6 = 65527 bytes of payload.
      // The second segment carries the other 100000 - 65527 = 34473.
      EXPECT_EQ(app1_sizes[0], 65527);
      EXPECT_EQ(app1_sizes[1], 34473);
    }
    vx_dib_attribute back;
    int w, h, comps, bpc;
    VX_BOOL ct;
    ASSERT_TRUE(module.LoadInfo(buf, size, w, h, comps, bpc, ct, nullptr, nullptr, &back));
    // Released before the checks below, so whatever back holds must not point into the encoded
    // data.
    VX_FreeMemory(buf);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(comps, 3);
    EXPECT_EQ(back.m_nXDPI, 300);
    EXPECT_EQ(back.m_nYDPI, 150);
    EXPECT_EQ(back.m_wDPIUnit, 1);
    // The author comes back cut to 255 characters: the 300-character one loses 45, the others are
    // unchanged.
    EXPECT_EQ(std::string(back.m_strAuthor.c_str()), author.substr(0, 255));
    EXPECT_EQ(memcmp(back.m_strTime, "2026:12:13 10:11:12", 20), 0);
    ASSERT_EQ(back.m_pExif->GetExifDataLen(), (VX_DWORD)c.exif_size);
    if (c.exif_size) {
      EXPECT_EQ(memcmp(back.m_pExif->GetExifData(), exif.data(), exif.size()), 0);
      VX_WORD unit = 0;
      // The block stores 2 for inch, yet GetInfo delivers 1, the same number m_wDPIUnit uses for
      // inch in this test.
      EXPECT_TRUE(back.m_pExif->GetInfo(296, &unit));
      EXPECT_EQ(unit, 1);  // inch
    }
  }
}

TEST(JpegAttributes, EmptyTextGivesTheShortAttributeSegment) {
  vx_dib dib;
  ASSERT_TRUE(dib.Create(8, 8, VX_DIB_8bppMask));
  FillDib(&dib);
  vx_dib_attribute attr;  // no resolution: the JFIF default stays
  vx_jpeg_module module;
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  ASSERT_TRUE(module.Encode(VX_DibRowSource(&dib), buf, size, 75, nullptr, 0, &attr));
  // Stays at -1 if no FF E3 marker turns up, so a missing segment cannot pass for an empty one.
  // Compressed JPEG data follows an FF byte with a zero or a restart marker, so it cannot imitate
  // this one.
  int app3_len = -1;
  for (VX_DWORD i = 0; i + 4 < size; i++)
    if (buf[i] == 0xFF && buf[i + 1] == 0xE3) app3_len = (buf[i + 2] << 8 | buf[i + 3]) - 2;
  EXPECT_EQ(app3_len, 22);
  vx_dib_attribute back;
  int w, h, comps, bpc;
  VX_BOOL ct;
  ASSERT_TRUE(module.LoadInfo(buf, size, w, h, comps, bpc, ct, nullptr, nullptr, &back));
  EXPECT_EQ(comps, 1);
  // A density of 1 with unit 0 gives only a pixel aspect ratio, not a resolution.
  EXPECT_EQ(back.m_nXDPI, 1);
  EXPECT_EQ(back.m_wDPIUnit, 0);
  VX_FreeMemory(buf);
}

TEST(PngAttributes, BitmapEncodeWithTextAndResolution) {
  vx_dib dib;
  ASSERT_TRUE(dib.Create(13, 7, VX_DIB_Argb));
  FillDib(&dib);
  vx_dib_attribute attr;
  // 11811 pixels per metre is 300 per inch (11811 * 0.0254 is just under 300); PNG stores its
  // physical resolution per metre.
  attr.m_nXDPI = 11811;
  attr.m_nYDPI = 11811;
  attr.m_wDPIUnit = 3;
  attr.m_strAuthor = "Dr. Example";
  memcpy(attr.m_strTime, "2026:12:13 09:00:00", 20);
  vx_png_module module;
  VX_LPBYTE buf = nullptr;
  VX_DWORD size = 0;
  ASSERT_TRUE(module.Encode(VX_DibRowSource(&dib), buf, size, TRUE, &attr));
  // The copy is made with an explicit length because PNG data contains zero bytes. It also has to
  // outlive the decoder, which is handed a pointer into it.
  std::string png((const char*)buf, size);
  VX_FreeMemory(buf);
  EXPECT_NE(png.find("Author"), std::string::npos);
  vx_dib_attribute back;
  vxi_png_progressive_decoder* dec =
      module.CreateDecoder((const VX_BYTE*)png.data(), (VX_DWORD)png.size(), &back);
  ASSERT_NE(dec, nullptr);
  // Seven passes are Adam7 interlacing, in line with the TRUE given to Encode; colour type 6 is
  // RGB with alpha.
  EXPECT_EQ(dec->GetNumberPasses(), 7);
  EXPECT_EQ(dec->GetColorType(), 6);
  EXPECT_EQ(back.m_nXDPI, 11811);
  EXPECT_EQ(back.m_wDPIUnit, 3);
  EXPECT_STREQ(back.m_strAuthor.c_str(), "Dr. Example");
  EXPECT_EQ(memcmp(back.m_strTime, "2026:12:13 09:00:00", 19), 0);
  delete dec;

  // Writing to a file and reading it back through the path forms.
  std::string path = vxtest::ScratchDir() + "/out.png";
  ASSERT_TRUE(module.Encode(VX_DibRowSource(&dib), path.c_str(), FALSE, nullptr));
  dec = module.CreateDecoder(path.c_str());
  ASSERT_NE(dec, nullptr);
  EXPECT_EQ(dec->GetWidth(), 13u);
  delete dec;
  EXPECT_FALSE(module.Encode(VX_DibRowSource(&dib), "/nonexistent/dir/x.png", FALSE, nullptr));
  // The text belongs to the module's latest failure, so it is read straight after the failing
  // call.
  EXPECT_STREQ(module.GetErrorText(), "File Open Failed!");

  vx_dib cmyk;
  ASSERT_TRUE(cmyk.Create(4, 4, VX_DIB_Cmyk));
  EXPECT_FALSE(module.Encode(VX_DibRowSource(&cmyk), buf, size, FALSE));
  EXPECT_STREQ(module.GetErrorText(), "Source DIB Format Error");
}

TEST(CodecManager, HasTheImageModules) {
  vx_codec_mgr* mgr = vx_codec_mgr::Create();
  ASSERT_NE(mgr, nullptr);
  EXPECT_NE(mgr->GetFaxModule(), nullptr);
  EXPECT_NE(mgr->GetJpegModule(), nullptr);
  EXPECT_NE(mgr->GetJpxModule(), nullptr);
  EXPECT_NE(mgr->GetIccModule(), nullptr);
  EXPECT_NE(mgr->GetPngModule(), nullptr);
  delete mgr;
}

}  // namespace

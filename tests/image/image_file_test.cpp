// The format sniffer, header edge cases and hostile or broken files.
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include "image_test_util.h"
#include "test_support.h"

namespace {

// Overwrites two bytes in little-endian order and drops anything above 16 bits. The string must
// already reach past at + 1, since indexing does not grow it.
void Put16(std::string* s, size_t at, uint32_t v) {
  (*s)[at] = (char)v;
  (*s)[at + 1] = (char)(v >> 8);
}
// The low half goes first; Put16 discards the high bits of v in that call, so no mask is needed.
void Put32(std::string* s, size_t at, uint32_t v) {
  Put16(s, at, v);
  Put16(s, at + 2, v >> 16);
}
// Most significant byte first, as PNG stores its numbers: the shifts run 24, 16, 8, 0.
void PutBE32(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) (*s)[at + i] = (char)(v >> (24 - 8 * i));
}

// Gives null both for a format without a decoder and for a header that Init turns down. Decode
// takes no reader of its own, so keep the one passed here alive as long as the decoder.
std::unique_ptr<vxi_image_decoder> InitDecoder(const std::string& bytes, int format,
                                               vx_memory_streamreader* reader) {
  std::unique_ptr<vxi_image_decoder> decoder(VX_CreateImageDecoder(format));
  if (!decoder || !decoder->Init(reader, FALSE)) return nullptr;
  return decoder;
}

TEST(ImageFormatTest, SniffsTheFirstBytes) {
  struct Case {
    // Built with an explicit length, because the signatures contain zero bytes that would end a
    // plain literal early.
    std::string bytes;
    VX_ImageFormat format;
  } cases[] = {
      {std::string("BM\0\0\0\0\0\0", 8), VX_IMAGE_BMP},
      {std::string("\xFF\xD8\xFF\xE0\0\0\0\0", 8), VX_IMAGE_JPEG},
      {std::string("II*\0\0\0\0\0", 8), VX_IMAGE_TIFF},
      {std::string("MM\0*\0\0\0\0", 8), VX_IMAGE_TIFF},
      {std::string("\x89PNG\r\n\x1A\n", 8), VX_IMAGE_PNG},
      {std::string("\x89PNG\r\n\x1A\x0B", 8), VX_IMAGE_UNKNOWN},
      {std::string(8, '\0'), VX_IMAGE_UNKNOWN},
      {std::string("BM\0", 3), VX_IMAGE_UNKNOWN},  // too short to tell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // The two leading bytes put the signature at position 2, which shows that sniffing starts at
    // the reader's current position and leaves it there for the decoder that follows.
    std::string data = "xx" + c.bytes;
    vx_memory_streamreader reader((VX_LPBYTE)data.data(), (int)data.size(), FALSE);
    reader.SeekPos(2);
    EXPECT_EQ(VX_GetImageFormat(&reader), c.format);
    EXPECT_EQ(reader.GetPos(), 2);
  }
  // Numbers that stand for no format yield null from the factories, not a default codec.
  EXPECT_EQ(VX_CreateImageDecoder(VX_IMAGE_UNKNOWN), nullptr);
  EXPECT_EQ(VX_CreateImageDecoder(5), nullptr);
  EXPECT_EQ(VX_CreateImageEncoder(-1), nullptr);
}

TEST(ImageFileTest, OneBitBmpLayout) {
  std::unique_ptr<vx_dib> dib = vximg::PatternDib(33, 7, VX_DIB_1bppIndexed, true);
  const std::string bytes = vximg::EncodeBytes(dib.get(), VX_IMAGE_BMP);
  // The pixels start after a 14-byte file header, a 40-byte info header and two 4-byte palette
  // entries, 62 in all. A row of 33 bits takes 5 bytes and is padded to 8, so the file has 62 + 7
  // × 8 = 118 bytes.
  ASSERT_EQ(bytes.size(), 62u + 7 * dib->GetPitch());
  EXPECT_EQ((uint8_t)bytes[10], 62);
  // The file size is a 32-bit field at offset 2; its low two bytes are enough for a file this
  // small.
  EXPECT_EQ((uint8_t)bytes[2] | (uint8_t)bytes[3] << 8, (int)bytes.size());
}

TEST(ImageFileTest, TopDownBmpReadsTheSame) {
  std::unique_ptr<vx_dib> dib = vximg::PatternDib(10, 6, VX_DIB_Rgb, false);
  const std::string bottom_up = vximg::EncodeBytes(dib.get(), VX_IMAGE_BMP);
  std::string top_down = bottom_up;
  // Offset 22 holds the height, and a negative one marks the rows as stored from the top down.
  Put32(&top_down, 22, (uint32_t)-6);
  const size_t pitch = dib->GetPitch();
  // The rows must be reversed along with the sign, or the picture would come out upside down: row
  // 0 of the new file is row 5 of the old. A 24-bit file has no palette, so pixels start at 14 +
  // 40 = 54.
  for (int y = 0; y < 6; y++)
    top_down.replace(54 + y * pitch, pitch, bottom_up, 54 + (5 - y) * pitch, pitch);
  std::unique_ptr<vx_dib> back = vximg::DecodeBytes(top_down, VX_IMAGE_BMP);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(vximg::DibPixels(back.get(), "rgb"), vximg::DibPixels(dib.get(), "rgb"));
}

TEST(ImageFileTest, RestoreFlagPutsTheReaderBack) {
  std::unique_ptr<vx_dib> dib = vximg::PatternDib(8, 8, VX_DIB_Rgb, false);
  for (int format = VX_IMAGE_BMP; format <= VX_IMAGE_TIFF; format++) {
    SCOPED_TRACE(format);
    // With three bytes in front, the image does not start at position 0. Offsets inside the file,
    // such as the TIFF directory's, must then be counted from where the reader stood at Init.
    const std::string bytes = "pad" + vximg::EncodeBytes(dib.get(), format);
    vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
    reader.SeekPos(3);
    {
      std::unique_ptr<vxi_image_decoder> decoder(VX_CreateImageDecoder(format));
      ASSERT_TRUE(decoder->Init(&reader, TRUE));
      EXPECT_EQ(decoder->GetWidth(), 8);
      std::unique_ptr<vx_dib> out(decoder->Decode());
      EXPECT_NE(out, nullptr);
    }
    // Checked after the inner scope has destroyed the decoder, so a position put back as late as
    // its destructor still counts.
    EXPECT_EQ(reader.GetPos(), 3);
  }
}

// Declared sizes far beyond the data are refused before the bitmap is
// allocated.
TEST(ImageFileTest, HostileSizesAreRefused) {
  std::unique_ptr<vx_dib> small = vximg::PatternDib(8, 8, VX_DIB_Rgb, false);
  struct Case {
    // The third case is not absurd in itself, but 20000 × 5000 pixels at 3 bytes need 300,000,000
    // bytes and the file holds an 8 × 8 picture.
    const char* name;
    int format;
    uint32_t width, height;
  } cases[] = {
      {"bmp_huge", VX_IMAGE_BMP, 60000, 60000},
      {"bmp_negative_width", VX_IMAGE_BMP, (uint32_t)-5, 8},
      {"bmp_allowed_size_without_data", VX_IMAGE_BMP, 20000, 5000},
      {"jpeg_huge", VX_IMAGE_JPEG, 65000, 65000},
      {"png_huge", VX_IMAGE_PNG, 100000, 100000},
      {"tiff_huge", VX_IMAGE_TIFF, 70000, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = vximg::EncodeBytes(small.get(), c.format);
    ASSERT_FALSE(bytes.empty());
    if (c.format == VX_IMAGE_BMP) {
      Put32(&bytes, 18, c.width);
      Put32(&bytes, 22, c.height);
    } else if (c.format == VX_IMAGE_JPEG) {
      // The frame header is searched for because other segments come before it. After the 2-byte
      // marker, 2-byte length and 1-byte precision come height at 5 and width at 7, high byte
      // first: 65000 is written as FD E8.
      size_t sof = bytes.find("\xFF\xC0");
      ASSERT_NE(sof, std::string::npos);
      bytes[sof + 5] = (char)(c.height >> 8);
      bytes[sof + 6] = (char)c.height;
      bytes[sof + 7] = (char)(c.width >> 8);
      bytes[sof + 8] = (char)c.width;
    } else if (c.format == VX_IMAGE_PNG) {
      PutBE32(&bytes, 16, c.width);
      PutBE32(&bytes, 20, c.height);
      // The checksum covers the 4-byte chunk type and 13 bytes of header data, 17 from offset 12.
      // Without a new one the file could be refused for a bad checksum and the size would go
      // untested.
      PutBE32(&bytes, 29, (uint32_t)crc32(0, (const Bytef*)bytes.data() + 12, 17));
    } else {
      // Width and length are the first two entries of our directory.
      uint32_t ifd = (uint8_t)bytes[4] | (uint8_t)bytes[5] << 8 | (uint8_t)bytes[6] << 16 |
                     (uint32_t)bytes[7] << 24;
      // Entries follow a 2-byte count and take 12 bytes each, so the second begins at ifd + 14.
      // Within an entry the type is at 2 and the value at 8. The type becomes LONG because 70000
      // does not fit in 16 bits.
      ASSERT_EQ((uint8_t)bytes[ifd + 2], 0x00);  // tag 256
      Put16(&bytes, ifd + 2 + 2, 4);             // LONG
      Put32(&bytes, ifd + 2 + 8, c.width);
      Put16(&bytes, ifd + 14 + 2, 4);
      Put32(&bytes, ifd + 14 + 8, c.height);
    }
    vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
    std::unique_ptr<vxi_image_decoder> decoder = InitDecoder(bytes, c.format, &reader);
    // Refusal may come from Init, which leaves no decoder, or from Decode; either passes.
    if (decoder) {
      EXPECT_EQ(decoder->Decode(), nullptr);
    }
  }
}

TEST(ImageFileTest, BrokenFilesFailCleanly) {
  std::unique_ptr<vx_dib> dib = vximg::PatternDib(40, 30, VX_DIB_Rgb, false);
  for (int format = VX_IMAGE_BMP; format <= VX_IMAGE_TIFF; format++) {
    SCOPED_TRACE(format);
    const std::string whole = vximg::EncodeBytes(dib.get(), format);
    // Headers alone, a header followed by garbage, and nothing at all.
    for (size_t cut : {(size_t)0, (size_t)8, (size_t)20, (size_t)60}) {
      std::string bytes = whole.substr(0, cut);
      // Even at 60 bytes, where a BMP has its full 54-byte header and 6 bytes of pixels, the
      // result must be null and not a partly filled bitmap.
      EXPECT_EQ(vximg::DecodeBytes(bytes, format), nullptr) << cut;
      bytes.append(100, '\x5A');
      std::unique_ptr<vx_dib> out = vximg::DecodeBytes(bytes, format);
      (void)out;  // any result but a crash or a hang will do
    }
  }
}

// Unlike the short prefixes above, half a JPEG has to give a bitmap of full size. Only the size is
// checked, since the lost part has no defined content.
TEST(ImageFileTest, TruncatedJpegIsCompleted) {
  std::unique_ptr<vx_dib> dib = vximg::PatternDib(64, 64, VX_DIB_Rgb, false);
  const std::string whole = vximg::EncodeBytes(dib.get(), VX_IMAGE_JPEG);
  std::unique_ptr<vx_dib> out =
      vximg::DecodeBytes(whole.substr(0, whole.size() / 2), VX_IMAGE_JPEG);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetWidth(), 64);
  EXPECT_EQ(out->GetHeight(), 64);
}

TEST(ImageFileTest, JpegWriterRefusesOtherFormats) {
  for (VX_DibFormat format : {VX_DIB_Rgb32, VX_DIB_Argb, VX_DIB_1bppIndexed}) {
    SCOPED_TRACE(format);
    std::unique_ptr<vx_dib> dib = vximg::PatternDib(8, 8, format, false);
    std::unique_ptr<vxi_image_encoder> encoder(VX_CreateImageEncoder(VX_IMAGE_JPEG));
    vx_memory_streamwriter writer;
    // Besides returning 0, a refused Encode must leave the writer empty, so no partial header is
    // left behind.
    EXPECT_EQ(encoder->Encode(dib.get(), &writer), 0);
    EXPECT_EQ(writer.GetSize(), 0);
  }
  std::unique_ptr<vx_dib> palette = vximg::PatternDib(8, 8, VX_DIB_8bppIndexed, true);
  EXPECT_TRUE(vximg::EncodeBytes(palette.get(), VX_IMAGE_JPEG).empty());
}

// A minimal little-endian 8-bit grey TIFF of one uncompressed strip.
std::string GreyTiff(int width, int height, int rows_per_strip, std::string* pixels) {
  struct Entry {
    uint16_t tag, type;
    uint32_t value;
  };
  // TIFF wants tags in ascending order, which is why 278 is added between 277 and 279. The strip
  // offset, tag 273, stays 0 here because it depends on how many entries there will be.
  std::vector<Entry> entries = {{256, 3, (uint32_t)width},
                                {257, 3, (uint32_t)height},
                                {258, 3, 8},
                                {259, 3, 1},
                                {262, 3, 1},
                                {273, 4, 0},
                                {277, 3, 1}};
  if (rows_per_strip) entries.push_back({278, 4, (uint32_t)rows_per_strip});
  entries.push_back({279, 4, (uint32_t)(width * height)});
  // Header, entry count, entries and the 4-byte link to a next directory. Eight entries give 8 + 2
  // + 96 + 4 = 110, nine give 122. The link keeps its zero fill, which ends the chain.
  const uint32_t data_at = 8 + 2 + 12 * (uint32_t)entries.size() + 4;
  std::string out(data_at, '\0');
  out.replace(0, 4, "II*\0", 4);
  Put32(&out, 4, 8);
  Put16(&out, 8, (uint32_t)entries.size());
  for (size_t i = 0; i < entries.size(); i++) {
    const size_t at = 10 + 12 * i;
    Put16(&out, at, entries[i].tag);
    Put16(&out, at + 2, entries[i].type);
    Put32(&out, at + 4, 1);
    Put32(&out, at + 8, entries[i].tag == 273 ? data_at : entries[i].value);
  }
  pixels->clear();
  // As 37 is odd, values repeat only after 256 pixels; the 117 pixels of a 13 × 9 image all
  // differ, so any misplaced one shows.
  for (int i = 0; i < width * height; i++) pixels->push_back((char)(i * 37));
  return out + *pixels;
}

TEST(ImageFileTest, TiffRowsPerStripMissingOrTooLarge) {
  // 0 leaves the tag out and 1000 exceeds the 9 rows; both must be read as one strip holding the
  // whole image.
  for (int rows : {0, 1000}) {
    SCOPED_TRACE(rows);
    std::string pixels;
    const std::string tiff = GreyTiff(13, 9, rows, &pixels);
    std::unique_ptr<vx_dib> dib = vximg::DecodeBytes(tiff, VX_IMAGE_TIFF);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->GetFormat(), VX_DIB_8bppIndexed);
    EXPECT_EQ(vximg::DibPixels(dib.get(), "gray"), pixels);
  }
}

TEST(ImageFileTest, ResolutionIsReported) {
  VX_REQUIRE_TOOL("convert");
  const std::string dir = vxtest::ScratchDir();
  for (const char* name : {"a.bmp", "a.jpg", "a.png", "a.tif"}) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    ASSERT_TRUE(vximg::Magick("-size 5x5 xc:red -units PixelsPerInch -density 150 " +
                              vxtest::ShellQuote(path)));
    std::string bytes;
    ASSERT_TRUE(vxtest::ReadFile(path, &bytes));
    vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
    std::unique_ptr<vxi_image_decoder> decoder =
        InitDecoder(bytes, VX_GetImageFormat(&reader), &reader);
    ASSERT_NE(decoder, nullptr);
    // BMP and PNG store pixels per metre, where 150 per inch is about 5905.5, so the way back must
    // round to reach exactly 150. The resolution is asked for after Init alone, without decoding.
    int x = 0, y = 0;
    decoder->GetDPI(&x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 150);
  }
}

}  // namespace

// Small hostile PNG and JPEG 2000 headers are refused in bounded time and
// memory: what they declare is checked before the libraries allocate it.
// Time is measured against decoding a sound PNG in the same process, so a
// loaded machine or a sanitizer slows both alike.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"
#include "vx/vx_jpx.h"
#include "vx/vx_png.h"

namespace {

// A refusal may cost a few sound decodes, never what decoding what the
// header declares would (minutes and gigabytes).
const double kMaxTimesReference = 8.0;
const long kMaxGrowthKB = 256 * 1024;

void Put32(std::string& s, uint32_t v) {
  s += (char)(v >> 24);
  s += (char)(v >> 16);
  s += (char)(v >> 8);
  s += (char)v;
}

void Put16(std::string& s, uint32_t v) {
  s += (char)(v >> 8);
  s += (char)v;
}

// A PNG chunk with its CRC; `declared` replaces the length field when not 0
// (the data then stops short of it).
std::string Chunk(const char* type, const std::string& data, uint32_t declared = 0) {
  std::string c;
  Put32(c, declared ? declared : (uint32_t)data.size());
  std::string body = std::string(type, 4) + data;
  c += body;
  Put32(c, (uint32_t)crc32(0, (const Bytef*)body.data(), (uInt)body.size()));
  return c;
}

std::string PngHeader(uint32_t width, uint32_t height) {
  std::string ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  ihdr += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr);
}

struct png_case {
  const char* name;
  std::string data;
};

std::vector<png_case> PngCases() {
  std::vector<png_case> cases;
  // 44 bytes: a text chunk declaring 2 GiB and holding three.
  std::string text = PngHeader(16, 16);
  Put32(text, 0x7FFFFFFF);
  text += "tEXtAu:";
  cases.push_back({"text chunk declaring 2 GiB", text});
  std::string ztext = PngHeader(16, 16);
  Put32(ztext, 0x7FFFFFF0);
  ztext += "zTXtAuthor";
  cases.push_back({"compressed text chunk declaring 2 GiB", ztext});
  // A compressed text chunk whose text inflates to 64 MiB.
  std::vector<unsigned char> zeros(64u << 20, 'a');
  uLongf packed_size = compressBound((uLong)zeros.size());
  std::string packed(packed_size, '\0');
  compress2((Bytef*)&packed[0], &packed_size, zeros.data(), (uLong)zeros.size(), 9);
  packed.resize(packed_size);
  cases.push_back({"compressed text inflating to 64 MiB",
                   PngHeader(16, 16) + Chunk("zTXt", std::string("Author\0\0", 8) + packed) +
                       Chunk("IDAT", "") + Chunk("IEND", "")});
  cases.push_back({"image of 70,000 by 70,000 pixels",
                   PngHeader(70000, 70000) + Chunk("IDAT", "") + Chunk("IEND", "")});
  return cases;
}

// A sound 8-bit grey PNG of 2048 by 2048 pixels in one IDAT chunk, its rows
// a varied pattern so that inflating and unfiltering do real work.
std::string SoundPng() {
  const uint32_t side = 2048;
  std::string raw;
  raw.reserve((size_t)(side + 1) * side);
  for (uint32_t y = 0; y < side; y++) {
    raw += (char)(y % 5);  // each filter type in turn
    for (uint32_t x = 0; x < side; x++) raw += (char)((x * 7 + y * 13 + (x * y) / 97) & 0xFF);
  }
  uLongf packed_size = compressBound((uLong)raw.size());
  std::string packed(packed_size, '\0');
  compress2((Bytef*)&packed[0], &packed_size, (const Bytef*)raw.data(), (uLong)raw.size(), 6);
  packed.resize(packed_size);
  return PngHeader(side, side) + Chunk("IDAT", packed) + Chunk("IEND", "");
}

// Decodes the sound PNG: 0 when it gives an image. The reference each
// hostile input is timed against, in the same child.
int DecodeSoundPng() {
  static const std::string sound = SoundPng();
  vx_png_module module;
  vxi_png_progressive_decoder* dec =
      module.CreateDecoder((const VX_BYTE*)sound.data(), (VX_DWORD)sound.size());
  if (!dec) return 1;
  VX_LPBYTE image = dec->UpdatePngReadInfo() ? dec->GetEntireImage() : nullptr;
  delete dec;
  return image ? 0 : 2;
}

// The pull decoder refuses each file; the push context reports failure.
int DecodePng(const std::string& data) {
  vx_png_module module;
  vxi_png_progressive_decoder* dec =
      module.CreateDecoder((const VX_BYTE*)data.data(), (VX_DWORD)data.size());
  if (dec) {
    // Headers that pass still give no image from these files.
    VX_LPBYTE image = dec->UpdatePngReadInfo() ? dec->GetEntireImage() : nullptr;
    delete dec;
    if (image) return 1;
  }
  module.m_ReadHeaderFunc = [](void*, int, int, int, int, int*, double*) { return 1; };
  module.m_AskScanlineBufFunc = [](void*, int, VX_LPBYTE& buffer) {
    buffer = nullptr;
    return 0;
  };
  vx_png_context* ctx = module.Start(nullptr);
  if (!ctx) return 2;
  module.Input(ctx, (const VX_BYTE*)data.data(), (VX_DWORD)data.size(), nullptr);
  module.Finish(ctx);
  return 0;
}

// SOC and SIZ of a one-component code stream of the given image and tile
// sizes.
std::string J2kHeader(uint32_t width, uint32_t height, uint32_t tile_w, uint32_t tile_h) {
  std::string s("\xFF\x4F\xFF\x51", 4);
  Put16(s, 41);
  Put16(s, 0);
  Put32(s, width);
  Put32(s, height);
  Put32(s, 0);
  Put32(s, 0);
  Put32(s, tile_w);
  Put32(s, tile_h);
  Put32(s, 0);
  Put32(s, 0);
  Put16(s, 1);
  s += std::string("\x07\x01\x01", 3);
  // COD: one layer, five decomposition levels, 64x64 code blocks.
  s += std::string("\xFF\x52\x00\x0C\x00\x00\x00\x01\x00\x05\x04\x04\x00\x01", 14);
  return s;
}

std::string Jp2Wrap(const std::string& codestream) {
  std::string s("\x00\x00\x00\x0CjP  \r\n\x87\n", 12);
  Put32(s, (uint32_t)codestream.size() + 8);
  s += "jp2c" + codestream;
  return s;
}

}  // namespace

TEST(CodecLimits, HostilePngHeadersAreRefusedCheaply) {
  for (const png_case& c : PngCases()) {
    SCOPED_TRACE(c.name);
    vxtest::cost_ratio m =
        vxtest::RunAgainstReference(DecodeSoundPng, [&] { return DecodePng(c.data); });
    EXPECT_TRUE(m.reference_ok) << "the sound PNG decodes";
    EXPECT_EQ(m.code, 0);
    printf("[ figures  ] %s: %.3f s, %.2f times the sound PNG's %.3f s\n", c.name, m.work,
           m.Ratio(), m.reference);
    EXPECT_LT(m.Ratio(), kMaxTimesReference);
    EXPECT_LT(m.growth_kb, kMaxGrowthKB);
  }
  EXPECT_EQ(PngCases()[0].data.size(), 44u);
}

TEST(CodecLimits, JpxHeadersDeclaringTooMuchAreRefusedBeforeDecoding) {
  struct jpx_case {
    const char* name;
    std::string data;
  };
  const jpx_case cases[] = {
      {"19,881 tiles of 20 by 20", J2kHeader(2820, 2820, 20, 20)},
      {"19,881 tiles in a JP2 box", Jp2Wrap(J2kHeader(2820, 2820, 20, 20))},
      {"4 billion samples in one tile", J2kHeader(65536, 65536, 65536, 65536)},
      {"tile size 0", J2kHeader(100, 100, 0, 0)},
      {"no SIZ after SOC", std::string("\xFF\x4F\xFF\x52\x00\x02", 6)},
  };
  for (const jpx_case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::cost_ratio m = vxtest::RunAgainstReference(DecodeSoundPng, [&] {
      vx_jpx_module module;
      CJPX_Decoder* dec =
          module.CreateDecoder((const VX_BYTE*)c.data.data(), (VX_DWORD)c.data.size(), 0);
      if (!dec) return 0;
      module.DestroyDecoder(dec);
      return 1;
    });
    EXPECT_EQ(m.code, 0);
    EXPECT_TRUE(m.reference_ok) << "the sound PNG decodes";
    printf("[ figures  ] %s: %.3f s, %.2f times the sound PNG's %.3f s\n", c.name, m.work,
           m.Ratio(), m.reference);
    EXPECT_LT(m.Ratio(), kMaxTimesReference);
    EXPECT_LT(m.growth_kb, kMaxGrowthKB);
  }
}

/*
 * Builds test bitmaps, sends them through the encoders and decoders in memory, and flattens pixels
 * into plain byte strings that can be compared. A failed decode comes back as null, a failed
 * encode or command as an empty string, so tests can check before comparing. MapFor chooses a
 * channel order from a bitmap; DibPixels and MagickPixels both write rows in such an order without
 * padding, and MaxDiff then measures how far two strings are apart.
 */
#include "image_test_util.h"

#include <stdlib.h>

#include "test_support.h"

namespace vximg {

bool Magick(const std::string& args) {
  return vxtest::RunCommand("convert " + args + " 2>/dev/null") == 0;
}

std::string MagickPixels(const std::string& path, const std::string& map) {
  std::string out;
  if (vxtest::RunCommand(
          "convert " + vxtest::ShellQuote(path) + " -depth 8 " + map + ":- 2>/dev/null", &out) != 0)
    return std::string();
  return out;
}

std::unique_ptr<vx_dib> DecodeBytes(const std::string& bytes, int format) {
  vx_memory_streamreader reader((VX_LPBYTE)bytes.data(), (int)bytes.size(), FALSE);
  if (format < 0) format = VX_GetImageFormat(&reader);
  // Declared after the reader, so it is destroyed first and never outlives the stream it was
  // given.
  std::unique_ptr<vxi_image_decoder> decoder(VX_CreateImageDecoder(format));
  if (!decoder || !decoder->Init(&reader, FALSE)) return nullptr;
  return std::unique_ptr<vx_dib>(decoder->Decode());
}

std::unique_ptr<vx_dib> DecodeFile(const std::string& path) {
  std::string bytes;
  if (!vxtest::ReadFile(path, &bytes)) return nullptr;
  return DecodeBytes(bytes, -1);
}

std::string EncodeBytes(vx_dib* dib, int format) {
  std::unique_ptr<vxi_image_encoder> encoder(VX_CreateImageEncoder(format));
  vx_memory_streamwriter writer;
  if (!encoder || !encoder->Encode(dib, &writer)) return std::string();
  return std::string((const char*)writer.GetBuffer(), (size_t)writer.GetSize());
}

std::string DibPixels(const vx_dib* dib, const std::string& map) {
  std::string out;
  for (int y = 0; y < dib->GetHeight(); y++) {
    const uint8_t* row = dib->GetScanline(y);
    for (int x = 0; x < dib->GetWidth(); x++) {
      // CMYK bytes are copied straight from the scanline, whatever `map` says.
      if (dib->GetFormat() == VX_DIB_Cmyk) {
        out.append((const char*)row + 4 * x, 4);
        continue;
      }
      uint32_t c = dib->GetPixel(x, y);
      uint8_t a = dib->GetFormat() == VX_DIB_Argb ? (uint8_t)(c >> 24) : 255;
      uint8_t r = (uint8_t)(c >> 16), g = (uint8_t)(c >> 8), b = (uint8_t)c;
      // Only the red channel is taken, with no mixing, so "gray" suits bitmaps whose three
      // channels are equal.
      if (map == "gray") {
        out += (char)r;
      } else {
        out += (char)r;
        out += (char)g;
        out += (char)b;
        if (map == "rgba") out += (char)a;
      }
    }
  }
  return out;
}

std::string MapFor(const vx_dib* dib) {
  switch (dib->GetFormat()) {
    case VX_DIB_Argb:
      return "rgba";
    case VX_DIB_Cmyk:
      return "cmyk";
    default:
      return "rgb";
  }
}

int MaxDiff(const std::string& a, const std::string& b) {
  // 256 exceeds any byte difference, so it fails every tolerance. Without the empty check two
  // failed commands would count as a perfect match.
  if (a.size() != b.size() || a.empty()) return 256;
  int worst = 0;
  // The casts matter where char is signed: 0xFF against 0x01 must give 254, not 2.
  for (size_t i = 0; i < a.size(); i++) worst = std::max(worst, abs((uint8_t)a[i] - (uint8_t)b[i]));
  return worst;
}

std::unique_ptr<vx_dib> PatternDib(int width, int height, VX_DibFormat format, bool palette) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  if (!dib->Create(width, height, format)) return nullptr;
  for (int y = 0; y < height; y++) {
    uint8_t* row = dib->GetBuffer() + (size_t)y * dib->GetPitch();
    // Works on bytes, not pixels, so alpha varies too. Byte 10 of row 2 is 70 + 26 + 4 = 100.
    for (uint32_t i = 0; i < dib->GetPitch(); i++) row[i] = (uint8_t)(i * 7 + y * 13 + (i * y) / 5);
  }
  if (palette) {
    if (dib->GetBPP() == 1) {
      dib->SetPaletteEntry(0, 0xFF203040);
      dib->SetPaletteEntry(1, 0xFFE0D0C0);
    } else {
      // Green alone makes every entry distinct. Entry 100 is red 44 (300 - 256), green 155, blue
      // 188 (700 - 512).
      for (int i = 0; i < 256; i++)
        dib->SetPaletteEntry(i, 0xFF000000u | (uint32_t)(i * 3 % 256) << 16 |
                                    (uint32_t)(255 - i) << 8 | (uint32_t)(i * 7 % 256));
    }
  }
  return dib;
}

}  // namespace vximg

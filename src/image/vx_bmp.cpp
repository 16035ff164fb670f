// BMP files: the reader takes the core, 40-byte and later information
// headers, 1/4/8/16/24/32-bit rows, RLE8/RLE4 and bit-field masks; the
// writer stores 1, 8, 24 and 32-bit bitmaps uncompressed.
#include <string.h>

#include <algorithm>
#include <vector>

#include "vx_image_internal.h"

namespace {

// Turns BMP streams into bitmaps and back, assembling multi-byte fields byte by byte in
// little-endian order. The decoder works in two steps on one borrowed stream: Init parses the
// headers and keeps size, depth, compression and channel masks in members; Decode then seeks to
// the palette and pixels, creates the bitmap and fills it through DecodeRle or DecodeRows. Both
// fillers place rows through DestRow, which hides the bottom-up or top-down order. The encoder
// keeps no state: one Encode call writes header, palette and rows.
uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// One colour channel described by a bit-field mask, scaled to 8 bits.
struct Channel {
  int shift = 0;
  int bits = 0;
  // Finds the lowest unbroken run of ones: 0x03E0 gives shift 5 and bits 5. A zero mask leaves
  // bits at 0, which the decoder reads as "channel absent".
  void Set(uint32_t mask) {
    shift = bits = 0;
    if (!mask) return;
    while (!(mask & 1)) {
      mask >>= 1;
      shift++;
    }
    while (mask & 1) {
      mask >>= 1;
      bits++;
    }
  }
  uint8_t Get(uint32_t pixel) const {
    if (!bits) return 0;
    uint32_t v = (pixel >> shift) & ((1u << bits) - 1);
    if (bits >= 8) return (uint8_t)(v >> (bits - 8));
    // Repeat the bits downwards so that full scale stays full scale.
    uint32_t out = 0;
    // For 5 bits, full scale 31 is repeated to the 10-bit value 1023, and the shift by 10 - 8 = 2
    // gives 255; 16 becomes 528 and then 132.
    for (int filled = 0; filled < 8; filled += bits) out = out << bits | v;
    return (uint8_t)(out >> ((8 + bits - 1) / bits * bits - 8));
  }
};

enum { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

class vx_bmp_decoder : public vxi_image_decoder {
 public:
  ~vx_bmp_decoder() override {
    // The stream is borrowed, so it must outlive the decoder whenever a restore was requested.
    if (m_pStreamReader && m_bRestore) m_pStreamReader->SeekPos(m_Start);
  }

  int Init(vxi_stream_reader* reader, int restore) override {
    VX_ASSERT(reader != nullptr);
    m_pStreamReader = reader;
    m_bRestore = restore;
    m_Start = reader->GetPos();
    uint8_t file[14];
    uint8_t info[124] = {};
    if (!reader->Read(file, 14) || U16(file) != 0x4D42) return 0;
    if (!reader->Read(info, 4)) return 0;
    m_HeaderSize = U32(info);
    if (m_HeaderSize != 12 && (m_HeaderSize < 40 || m_HeaderSize > 0x10000)) return 0;
    // At most 124 header bytes are kept. Fields beyond a shorter header read as zero because info
    // starts out cleared.
    const uint32_t keep = m_HeaderSize < sizeof(info) ? m_HeaderSize : sizeof(info);
    if (!reader->Read(info + 4, (int)keep - 4)) return 0;
    m_DataOffset = U32(file + 10);
    if (m_HeaderSize == 12) {
      m_Width = U16(info + 4);
      m_Height = U16(info + 6);
      m_Bits = U16(info + 10);
      m_Compression = kRgb;
    } else {
      m_Width = (int32_t)U32(info + 4);
      m_Height = (int32_t)U32(info + 8);
      m_Bits = U16(info + 14);
      m_Compression = U32(info + 16);
      m_XPPM = (int32_t)U32(info + 24);
      m_YPPM = (int32_t)U32(info + 28);
      m_ColorsUsed = U32(info + 32);
    }
    m_TopDown = m_Height < 0;
    // A negative height marks rows stored top to bottom. The 64-bit member lets even the smallest
    // 32-bit value be negated without overflow.
    if (m_TopDown) m_Height = -(int64_t)m_Height;
    if (!VX_ImageSizeAllowed(m_Width, m_Height)) return 0;
    switch (m_Bits) {
      case 1:
      case 4:
      case 8:
      case 24:
        break;
      case 16:
      case 32:
        break;
      default:
        return 0;
    }
    // Default masks: 5-5-5 for 16 bits, 8-8-8 for 32 bits.
    uint32_t masks[4] = {0, 0, 0, 0};
    if (m_Bits == 16) {
      masks[0] = 0x7C00;
      masks[1] = 0x03E0;
      masks[2] = 0x001F;
    } else if (m_Bits == 32) {
      masks[0] = 0xFF0000;
      masks[1] = 0xFF00;
      masks[2] = 0xFF;
    }
    if (m_Compression == kBitFields) {
      if (m_Bits != 16 && m_Bits != 32) return 0;
      uint8_t extra[12];
      const uint8_t* fields = info + 40;
      if (m_HeaderSize == 40) {
        // The three masks follow the 40-byte header.
        if (!reader->Read(extra, 12)) return 0;
        m_ExtraHeader = 12;
        fields = extra;
      }
      for (int i = 0; i < 3; i++) masks[i] = U32(fields + 4 * i);
      // Red, green and blue masks sit at offsets 40, 44 and 48 of longer headers, and alpha at 52.
      // Without bit-field compression the alpha mask stays 0, so the fourth byte of a 32-bit pixel
      // is not taken as alpha.
      if (m_HeaderSize >= 56) masks[3] = U32(info + 52);
    } else if (m_Compression == kRle8) {
      if (m_Bits != 8) return 0;
    } else if (m_Compression == kRle4) {
      if (m_Bits != 4) return 0;
    } else if (m_Compression != kRgb) {
      return 0;
    }
    for (int i = 0; i < 4; i++) m_Mask[i].Set(masks[i]);
    return 1;
  }

  int GetWidth() override { return (int)m_Width; }
  int GetComponentCount() override {
    if (!m_Width) return 0;
    return m_Bits <= 8 ? 1 : m_Bits == 32 && m_Mask[3].bits ? 4 : 3;
  }
  int GetBitsPerComponent() override {
    if (!m_Width) return 0;
    // 16-bit files report 5 whatever their masks say, though decoding widens each channel to 8
    // bits.
    return m_Bits <= 8 ? m_Bits : m_Bits == 16 ? 5 : 8;
  }
  int GetHeight() override { return (int)m_Height; }
  void GetDPI(int* x, int* y) override {
    *x = m_XPPM > 0 ? (int)(m_XPPM / 39.37008 + 0.5) : 0;
    *y = m_YPPM > 0 ? (int)(m_YPPM / 39.37008 + 0.5) : 0;
  }

  vx_dib* Decode() override {
    VX_ASSERT(m_pStreamReader != nullptr);
    if (!m_Width) return nullptr;
    vxi_stream_reader* r = m_pStreamReader;
    const int w = (int)m_Width, h = (int)m_Height;
    const int64_t header_end = (int64_t)m_Start + 14 + m_HeaderSize + m_ExtraHeader;
    const int64_t data_start = m_DataOffset ? (int64_t)m_Start + m_DataOffset : -1;

    uint32_t palette[256];
    // Opaque black stands in for indexes beyond a short palette, so every possible pixel value has
    // a defined colour.
    for (int i = 0; i < 256; i++) palette[i] = 0xFF000000u;
    if (m_Bits <= 8) {
      // Core headers use 3-byte palette entries, the others 4. The count never exceeds 256, so raw
      // always has room.
      const int entry = m_HeaderSize == 12 ? 3 : 4;
      uint32_t count = 1u << m_Bits;
      if (m_ColorsUsed && m_ColorsUsed < count) count = m_ColorsUsed;
      uint8_t raw[256 * 4];
      if (!r->SeekPos((int)header_end) || !r->Read(raw, (int)count * entry)) return nullptr;
      for (uint32_t i = 0; i < count; i++) {
        const uint8_t* e = raw + i * entry;
        palette[i] = 0xFF000000u | (uint32_t)e[2] << 16 | (uint32_t)e[1] << 8 | e[0];
      }
    }
    // With a data offset of 0 there is no seek: pixels are read from where the stream stands,
    // which for palette files is just after the palette.
    if (data_start >= 0 && !r->SeekPos((int)data_start)) return nullptr;

    VX_DibFormat format = VX_DIB_Rgb;
    if (m_Bits == 1)
      format = VX_DIB_1bppIndexed;
    else if (m_Bits <= 8)
      format = VX_DIB_8bppIndexed;
    else if (m_Bits == 32)
      format = m_Mask[3].bits ? VX_DIB_Argb : VX_DIB_Rgb32;

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes.
    const int64_t row_bytes = ((int64_t)w * m_Bits + 31) / 32 * 4;
    // Counted from the current position, so this must come after the seek to the pixels.
    const int64_t available = (int64_t)r->GetSize() - r->GetPos();
    // Uncompressed rows must all be in the file; a tiny file cannot make
    // us allocate a huge bitmap.
    if (m_Compression != kRle8 && m_Compression != kRle4 && available < row_bytes * h)
      return nullptr;
    // The limit works out at roughly 2040 pixels per byte, looser than plain runs need, so sparse
    // bitmaps that skip pixels can pass: 1000 x 1000 needs 490 bytes.
    if (m_Compression == kRle8 || m_Compression == kRle4) {
      // Two bytes give at most 255 pixels; larger images need more data.
      if (available < 2 || (int64_t)w * h / 255 / 2 > available * 4) return nullptr;
    }

    vx_dib* dib = new vx_dib;
    if (!dib->Create(w, h, format)) {
      delete dib;
      return nullptr;
    }
    if (m_Bits == 1) {
      dib->SetPaletteEntry(0, palette[0]);
      dib->SetPaletteEntry(1, palette[1]);
    } else if (m_Bits <= 8) {
      dib->CopyPalette(palette, 256);
    }
    bool ok = (m_Compression == kRle8 || m_Compression == kRle4) ? DecodeRle(dib)
                                                                 : DecodeRows(dib, row_bytes);
    if (!ok) {
      delete dib;
      return nullptr;
    }
    return dib;
  }

 private:
  uint8_t* DestRow(vx_dib* dib, int file_row) {
    // In a bottom-up file of height 10, file row 0 lands in bitmap row 9.
    int y = m_TopDown ? file_row : (int)m_Height - 1 - file_row;
    return dib->GetBuffer() + (size_t)y * dib->GetPitch();
  }

  bool DecodeRows(vx_dib* dib, int64_t row_bytes) {
    std::vector<uint8_t> row((size_t)row_bytes);
    const int w = (int)m_Width;
    for (int i = 0; i < (int)m_Height; i++) {
      if (!m_pStreamReader->Read(row.data(), (int)row_bytes)) return false;
      uint8_t* out = DestRow(dib, i);
      switch (m_Bits) {
        case 1:
        case 8:
        case 24:
          // The smaller of the two row sizes is copied, so neither the file row nor the bitmap row
          // is overrun.
          memcpy(out, row.data(), std::min<size_t>((size_t)row_bytes, dib->GetPitch()));
          break;
        case 4:
          // The high half of a byte is the left pixel: 0x3A gives indexes 3 and 10, each widened
          // to a byte of its own.
          for (int x = 0; x < w; x++) out[x] = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
          break;
        case 16:
        case 32:
          for (int x = 0; x < w; x++) {
            uint32_t v = m_Bits == 16 ? U16(&row[2 * x]) : U32(&row[4 * x]);
            // 16-bit pixels expand to 3 bytes because their bitmap is VX_DIB_Rgb; the output order
            // is blue, green, red, while m_Mask starts with red.
            uint8_t* p = out + (m_Bits == 16 ? 3 : 4) * x;
            p[0] = m_Mask[2].Get(v);
            p[1] = m_Mask[1].Get(v);
            p[2] = m_Mask[0].Get(v);
            if (m_Bits == 32) p[3] = m_Mask[3].bits ? m_Mask[3].Get(v) : 0xFF;
          }
          break;
      }
    }
    return true;
  }

  // Run-length rows; pixels the data skip or never reach keep index 0.
  bool DecodeRle(vx_dib* dib) {
    const int w = (int)m_Width, h = (int)m_Height;
    // Must run before any pixel is placed, since the codes below write only the pixels they name.
    for (int y = 0; y < h; y++) memset(DestRow(dib, y), 0, dib->GetPitch());
    const int64_t size = (int64_t)m_pStreamReader->GetSize() - m_pStreamReader->GetPos();
    std::vector<uint8_t> data((size_t)size);
    if (!m_pStreamReader->Read(data.data(), (int)size)) return false;
    const bool four = m_Compression == kRle4;
    size_t i = 0;
    int x = 0, y = 0;
    // Pixels beyond the right edge still advance x but are dropped; a run never wraps into the
    // next row.
    auto put = [&](uint8_t index) {
      if (x < w && y < h) DestRow(dib, y)[x] = index;
      x++;
    };
    while (i + 1 < data.size() && y < h) {
      uint8_t n = data[i], v = data[i + 1];
      i += 2;
      if (n) {
        // An RLE4 run alternates the two halves of its byte: count 5 with 0x12 gives 1, 2, 1, 2,
        // 1.
        for (int k = 0; k < n; k++) put(four ? (k % 2 ? v & 0x0F : v >> 4) : v);
        continue;
      }
      if (v == 0) {  // end of line
        x = 0;
        y++;
      } else if (v == 1) {  // end of bitmap
        break;
      } else if (v == 2) {  // move
        if (i + 1 >= data.size()) break;
        // Both distances are unsigned, so a move goes only rightwards and onwards in file rows.
        x += data[i];
        y += data[i + 1];
        i += 2;
      } else {  // v literal pixels, padded to a 2-byte boundary
        // Five RLE4 literals take 3 bytes and are followed by one padding byte, so i advances by
        // 4.
        size_t bytes = four ? (v + 1) / 2 : v;
        // Truncated data yields the literals that are present; the loop then ends and the bitmap
        // is still returned.
        if (i + bytes > data.size()) bytes = data.size() - i;
        for (int k = 0; k < v; k++) {
          size_t at = i + (four ? k / 2 : k);
          if (at >= i + bytes) break;
          put(four ? (k % 2 ? data[at] & 0x0F : data[at] >> 4) : data[at]);
        }
        i += (bytes + 1) & ~(size_t)1;
      }
    }
    return true;
  }

  vxi_stream_reader* m_pStreamReader = nullptr;
  int m_bRestore = 0;
  int m_Start = 0;
  uint32_t m_HeaderSize = 0;
  uint32_t m_ExtraHeader = 0;
  uint32_t m_DataOffset = 0;
  // Width 0 means no size has been read yet; the getters and Decode test for it.
  int64_t m_Width = 0;
  int64_t m_Height = 0;
  int m_Bits = 0;
  uint32_t m_Compression = 0;
  int32_t m_XPPM = 0, m_YPPM = 0;
  uint32_t m_ColorsUsed = 0;
  bool m_TopDown = false;
  // Red, green, blue, alpha, in that order.
  Channel m_Mask[4];
};

class vx_bmp_encoder : public vxi_image_encoder {
 public:
  int Encode(vx_dib* dib, vxi_stream_writer* writer) override {
    VX_ASSERT(dib != nullptr && writer != nullptr);
    const VX_DibFormat format = dib->GetFormat();
    switch (format) {
      case VX_DIB_1bppIndexed:
      case VX_DIB_8bppIndexed:
      case VX_DIB_1bppMask:
      case VX_DIB_8bppMask:
      case VX_DIB_Rgb:
      case VX_DIB_Rgb32:
      case VX_DIB_Argb:
        break;
      default:
        return 0;
    }
    if (!dib->GetBuffer()) return 0;
    const int bpp = dib->GetBPP();
    const uint32_t w = (uint32_t)dib->GetWidth(), h = (uint32_t)dib->GetHeight();
    const uint32_t colors = bpp <= 8 ? 1u << bpp : 0;
    const uint32_t palette_bytes = colors * 4;
    const uint32_t row_bytes = (w * bpp + 31) / 32 * 4;
    const uint64_t image_bytes = (uint64_t)row_bytes * h;
    // Keeps the total file size within a signed 32-bit value, so the narrowing casts below lose
    // nothing.
    if (image_bytes + 54 + palette_bytes > 0x7FFFFFFF) return 0;
    uint8_t head[54] = {'B', 'M'};
    Put32(head + 2, (uint32_t)image_bytes + 54 + palette_bytes);
    Put32(head + 10, 54 + palette_bytes);
    Put32(head + 14, 40);
    Put32(head + 18, w);
    // The height is written positive, which declares bottom-up rows; the loop below must therefore
    // start with the last scanline.
    Put32(head + 22, h);
    Put16(head + 26, 1);
    Put16(head + 28, bpp);
    Put32(head + 34, (uint32_t)image_bytes);
    if (!writer->Write(head, 54)) return 0;
    if (colors) {
      std::vector<uint8_t> pal(palette_bytes);
      for (uint32_t i = 0; i < colors; i++) {
        uint32_t c;
        // Masks have no colours of their own, so they get a grey ramp: 8-bit level 128 becomes
        // 0x808080, and a set 1-bit pixel becomes white.
        if (dib->IsAlphaMask())
          c = 0xFF000000u | (bpp == 1 ? (i ? 0xFFFFFF : 0) : i * 0x010101u);
        else
          c = dib->GetPaletteEntry((int)i);
        Put32(&pal[4 * i], c);
      }
      if (!writer->Write(pal.data(), (int)palette_bytes)) return 0;
    }
    // Zeroed once, and each scanline overwrites the same leading bytes, so the padding stays zero.
    // A 10-pixel 1-bit row copies 2 bytes and pads 2.
    std::vector<uint8_t> row(row_bytes, 0);
    const size_t copy = std::min<size_t>(row_bytes, ((size_t)w * bpp + 7) / 8);
    for (int y = (int)h - 1; y >= 0; y--) {
      memcpy(row.data(), dib->GetScanline(y), copy);
      if (!writer->Write(row.data(), (int)row_bytes)) return 0;
    }
    return 1;
  }
};

}  // namespace

vxi_image_decoder* VX_NewBmpDecoder() { return new vx_bmp_decoder; }
vxi_image_encoder* VX_NewBmpEncoder() { return new vx_bmp_encoder; }

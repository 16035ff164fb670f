// JPEG files on the codec layer's libjpeg wrapper: greyscale, RGB and CMYK
// files read into 8-bit, BGR and CMYK bitmaps; greyscale and BGR bitmaps
// written at quality 75.
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "vx/vx_jpeg.h"
#include "vx_image_internal.h"

namespace {

// Converts between JPEG streams and bitmaps through vx_jpeg_module. Init loads the rest of the
// stream into m_Data, checks the image's properties and creates the codec's decoder; Decode then
// pulls scanlines from it into a new bitmap, once only. The live m_Decoder doubles as the "ready"
// flag for the getters, so they must be called before a successful Decode, which releases it. The
// encoder is stateless and compresses into memory before writing.
class vx_jpg_decoder : public vxi_image_decoder {
 public:
  ~vx_jpg_decoder() override {
    m_Decoder.reset();
    if (m_pStreamReader && m_bRestore) m_pStreamReader->SeekPos(m_Start);
  }

  int Init(vxi_stream_reader* reader, int restore) override {
    VX_ASSERT(reader != nullptr);
    m_pStreamReader = reader;
    m_bRestore = restore;
    m_Start = reader->GetPos();
    // The codec decodes from memory: the file is read whole.
    const int size = reader->GetSize() - m_Start;
    if (size <= 0) return 0;
    m_Data.resize((size_t)size);
    if (!reader->Read(m_Data.data(), size)) return Fail();
    vx_dib_attribute attribute;
    int width = 0, height = 0, components = 0, bpc = 0;
    VX_BOOL transform = FALSE;
    if (!m_Module.LoadInfo(m_Data.data(), (VX_DWORD)size, width, height, components, bpc, transform,
                           nullptr, nullptr, &attribute))
      return Fail();
    if (!VX_ImageSizeAllowed(width, height) || bpc != 8) return Fail();
    if (components != 1 && components != 3 && components != 4) return Fail();
    m_Decoder.reset(
        m_Module.CreateDecoder(m_Data.data(), (VX_DWORD)size, width, height, components, TRUE));
    // Decode copies width times m_Components bytes per line, so the codec has to agree on the
    // component count.
    if (!m_Decoder || m_Decoder->CountComps() != components) return Fail();
    m_Width = width;
    m_Height = height;
    m_Components = components;
    if (attribute.m_wDPIUnit == 1) {
      m_DpiX = attribute.m_nXDPI;
      m_DpiY = attribute.m_nYDPI;
    } else if (attribute.m_wDPIUnit == 2) {
      // Unit 2 is dots per centimetre: 118 / 0.39370078 + 0.5 is about 300.2, giving 300 dpi.
      m_DpiX = (int)(attribute.m_nXDPI / 0.39370078 + 0.5);
      m_DpiY = (int)(attribute.m_nYDPI / 0.39370078 + 0.5);
    }
    return 1;
  }

  int GetWidth() override { return m_Decoder ? m_Width : 0; }
  int GetHeight() override { return m_Decoder ? m_Height : 0; }
  int GetComponentCount() override { return m_Decoder ? m_Components : 0; }
  int GetBitsPerComponent() override { return m_Decoder ? 8 : 0; }
  void GetDPI(int* x, int* y) override {
    *x = m_Decoder ? m_DpiX : 0;
    *y = m_Decoder ? m_DpiY : 0;
  }

  vx_dib* Decode() override {
    if (!m_Decoder || m_bDecoded) return nullptr;
    // Set before any work, so a failed attempt also uses up the decoder and later calls return
    // null.
    m_bDecoded = true;
    const VX_DibFormat format = m_Components == 1   ? VX_DIB_8bppIndexed
                                : m_Components == 4 ? VX_DIB_Cmyk
                                                    : VX_DIB_Rgb;
    std::unique_ptr<vx_dib> dib(new vx_dib);
    if (!dib->Create(m_Width, m_Height, format)) return nullptr;
    // BGR output is requested only for three components; if the codec refuses, red and blue are
    // swapped by hand below.
    const bool swap = m_Components == 3 && !m_Decoder->SetOutputBGR();
    // Adobe files store CMYK inverted; the bitmap holds ink amounts.
    const bool invert = m_Decoder->IsAdobeInverted() != 0;
    const size_t bytes = (size_t)m_Width * m_Components;
    for (int y = 0; y < m_Height; y++) {
      const VX_BYTE* line = m_Decoder->GetScanline(y);
      if (!line) return nullptr;
      uint8_t* row = dib->GetBuffer() + (size_t)y * dib->GetPitch();
      // Corrections are made on the bitmap's copy, leaving the codec's line buffer untouched.
      // Bytes between the pixels and the pitch are not written.
      memcpy(row, line, bytes);
      if (swap) {
        for (int x = 0; x < m_Width; x++) std::swap(row[3 * x], row[3 * x + 2]);
      } else if (invert) {
        for (size_t x = 0; x < bytes; x++) row[x] = (uint8_t)(255 - row[x]);
      }
    }
    m_Decoder.reset();
    return dib.release();
  }

 private:
  int Fail() {
    m_Decoder.reset();
    return 0;
  }

  vx_jpeg_module m_Module;
  std::vector<VX_BYTE> m_Data;
  // Declared after the module and the data, so it is destroyed before them; keep this order.
  std::unique_ptr<vx_jpeg_decoder> m_Decoder;
  vxi_stream_reader* m_pStreamReader = nullptr;
  int m_bRestore = 0;
  int m_Start = 0;
  int m_Width = 0;
  int m_Height = 0;
  int m_Components = 0;
  int m_DpiX = 0;
  int m_DpiY = 0;
  bool m_bDecoded = false;
};

class vx_jpg_encoder : public vxi_image_encoder {
 public:
  int Encode(vx_dib* dib, vxi_stream_writer* writer) override {
    VX_ASSERT(dib != nullptr && writer != nullptr);
    // An 8-bit bitmap with a palette is refused, since its bytes are indexes and not grey levels.
    const bool grey = dib->GetFormat() == VX_DIB_8bppIndexed && !dib->GetPalette();
    if (!grey && dib->GetFormat() != VX_DIB_Rgb) return 0;
    if (!dib->GetBuffer()) return 0;
    vx_jpeg_module module;
    VX_LPBYTE data = nullptr;
    VX_DWORD size = 0;
    if (!module.EncodeRows(dib->GetBuffer(), dib->GetWidth(), dib->GetHeight(), dib->GetPitch(),
                           dib->GetBPP(), FALSE, data, size, 75))
      return 0;
    // Write takes an int length, so a larger size must be ruled out before the cast.
    const bool written = size <= 0x7FFFFFFF && writer->Write(data, (int)size);
    // The buffer comes from the module and is freed here whether or not the write succeeded.
    VX_FreeMemory(data);
    return written ? 1 : 0;
  }
};

}  // namespace

vxi_image_decoder* VX_NewJpgDecoder() { return new vx_jpg_decoder; }
vxi_image_encoder* VX_NewJpgEncoder() { return new vx_jpg_encoder; }

// PNG files on the codec layer's libpng wrapper: every colour type and depth
// read into 8-bit grey, BGR or BGRA bitmaps; 1, 8, 24, 32-bit and BGRA
// bitmaps written.
#include <string.h>

#include <memory>

#include "vx/vx_png.h"
#include "vx_image_internal.h"

namespace {

// libpng's colour types, as the codec's decoder reports them.
const int kColourMask = 2, kAlphaMask = 4;
const int kGrey = 0, kGreyAlpha = kAlphaMask, kRgb = kColourMask,
          kRgbAlpha = kColourMask | kAlphaMask;

class vx_png_decoder : public vxi_image_decoder {
 public:
  ~vx_png_decoder() override {
    m_Decoder.reset();
    if (m_pReader && m_bRestore) m_pReader->SeekPos(m_Start);
  }

  int Init(vxi_stream_reader* reader, int restore) override {
    VX_ASSERT(reader != nullptr);
    m_pReader = reader;
    m_bRestore = restore;
    m_Start = reader->GetPos();
    vx_dib_attribute attribute;
    m_Decoder.reset(m_Module.CreateDecoder(reader, FALSE, &attribute));
    if (!m_Decoder) return 0;
    if (!VX_ImageSizeAllowed(m_Decoder->GetWidth(), m_Decoder->GetHeight())) return Fail();
    m_Channels = m_Decoder->GetChannels();
    m_Depth = m_Decoder->GetBitDepth();
    if (attribute.m_wDPIUnit == 3 && attribute.m_nXDPI > 0 && attribute.m_nYDPI > 0) {
      m_DpiX = (int)(attribute.m_nXDPI / 39.37008 + 0.5);
      m_DpiY = (int)(attribute.m_nYDPI / 39.37008 + 0.5);
    }
    const int type = m_Decoder->GetColorType();
    const bool transparent_level = m_Decoder->HasTransparency() != 0;
    m_Decoder->SetExpandGray_1_2_4_to_8();
    m_Decoder->SetPalette2Rgb();
    m_Decoder->SetTrans2Alpha();
    // Grey with alpha has no bitmap format of its own: it becomes BGRA.
    if (type == kGreyAlpha || (type == kGrey && transparent_level)) m_Decoder->SetGray2Rgb();
    m_Decoder->SetRGB2BGR();
    m_Decoder->SetScale_16_to_8();
    m_Decoder->SetScreenGamma(2.2);
    m_Decoder->SetIgnoreFileBackground();
    if (!m_Decoder->UpdatePngReadInfo()) return Fail();
    switch (m_Decoder->GetColorType()) {
      case kGrey:
        m_Format = VX_DIB_8bppIndexed;
        break;
      case kRgb:
        m_Format = VX_DIB_Rgb;
        break;
      case kRgbAlpha:
        m_Format = VX_DIB_Argb;
        break;
      default:
        return Fail();
    }
    return 1;
  }

  int GetWidth() override { return m_Decoder ? (int)m_Decoder->GetWidth() : 0; }
  int GetHeight() override { return m_Decoder ? (int)m_Decoder->GetHeight() : 0; }
  int GetComponentCount() override { return m_Channels; }
  int GetBitsPerComponent() override { return m_Depth; }
  void GetDPI(int* x, int* y) override {
    *x = m_Decoder ? m_DpiX : 0;
    *y = m_Decoder ? m_DpiY : 0;
  }

  vx_dib* Decode() override {
    if (!m_Decoder) return nullptr;
    std::unique_ptr<vx_dib> dib(new vx_dib);
    const int width = (int)m_Decoder->GetWidth(), height = (int)m_Decoder->GetHeight();
    if (!dib->Create(width, height, m_Format)) {
      Fail();
      return nullptr;
    }
    memset(dib->GetBuffer(), 0, (size_t)dib->GetPitch() * height);
    const bool ok = m_Decoder->ReadImage(dib->GetBuffer(), dib->GetPitch()) != 0;
    Fail();
    return ok ? dib.release() : nullptr;
  }

 private:
  int Fail() {
    m_Decoder.reset();
    return 0;
  }

  vx_png_module m_Module;
  std::unique_ptr<vxi_png_progressive_decoder> m_Decoder;
  vxi_stream_reader* m_pReader = nullptr;
  int m_bRestore = 0;
  int m_Start = 0;
  int m_Channels = 0;
  int m_Depth = 0;
  int m_DpiX = 0;
  int m_DpiY = 0;
  VX_DibFormat m_Format = VX_DIB_Invalid;
};

class vx_png_encoder : public vxi_image_encoder {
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
    vx_png_module module;
    // Rows go out unfiltered at deflate level 3. Rendered pages are mostly
    // flat colour and text, where deflate's own matches do better than the
    // row filters (whose adaptive search cost more than the deflate
    // itself). Over the rendered pages of the test corpus level 3 took half
    // the time of the default level for 13 % more bytes; the levels above 3
    // search for lazy matches and cost nearly as much as the default.
    module.SetEncodeFilters(0x08);
    module.SetEncodeLevel(3);
    // Indexed bitmaps are written as their grey levels.
    return module.EncodeRows(dib->GetBuffer(), dib->GetWidth(), dib->GetHeight(), dib->GetPitch(),
                             format, nullptr, writer, FALSE, FALSE)
               ? 1
               : 0;
  }
};

}  // namespace

vxi_image_decoder* VX_NewPngDecoder() { return new vx_png_decoder; }
vxi_image_encoder* VX_NewPngEncoder() { return new vx_png_encoder; }

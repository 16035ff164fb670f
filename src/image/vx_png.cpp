// PNG files over libpng: every colour type and depth read into 8-bit grey,
// BGR or BGRA bitmaps; 1, 8, 24, 32-bit and BGRA bitmaps written.
#include <setjmp.h>
#include <string.h>

#include <vector>

#include <png.h>

#include "vx_image_internal.h"

namespace {

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, size_t size) {
  vxi_stream_reader* r = (vxi_stream_reader*)png_get_io_ptr(png);
  if (size > 0x7FFFFFFF || !r->Read(data, (int)size))
    png_error(png, "Read Error, Not Enough Buffer");
}
void PngWrite(png_structp png, png_bytep data, size_t size) {
  vxi_stream_writer* w = (vxi_stream_writer*)png_get_io_ptr(png);
  if (size > 0x7FFFFFFF || !w->Write(data, (int)size))
    png_error(png, "Write Error, Not Enough Buffer");
}
void PngFlush(png_structp png) { ((vxi_stream_writer*)png_get_io_ptr(png))->Flush(); }

class vx_png_decoder : public vxi_image_decoder {
 public:
  ~vx_png_decoder() override { Destroy(); }

  int Init(vxi_stream_reader* reader, int) override {
    VX_ASSERT(reader != nullptr);
    uint8_t sig[8];
    if (!reader->Read(sig, 8) || png_sig_cmp(sig, 0, 8) != 0) return 0;
    m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!m_Png) return 0;
    m_Info = png_create_info_struct(m_Png);
    if (!m_Info) {
      Destroy();
      return 0;
    }
    if (setjmp(png_jmpbuf(m_Png))) {
      Destroy();
      return 0;
    }
    png_set_read_fn(m_Png, reader, PngRead);
    png_set_sig_bytes(m_Png, 8);
    // Declared sizes beyond what we accept fail inside libpng's header check.
    png_set_user_limits(m_Png, VX_IMAGE_MAX_SIDE, VX_IMAGE_MAX_SIDE);
    png_read_info(m_Png, m_Info);
    png_uint_32 w = png_get_image_width(m_Png, m_Info), h = png_get_image_height(m_Png, m_Info);
    if (!VX_ImageSizeAllowed(w, h)) {
      Destroy();
      return 0;
    }
    const int type = png_get_color_type(m_Png, m_Info);
    const int depth = png_get_bit_depth(m_Png, m_Info);
    m_Channels = png_get_channels(m_Png, m_Info);
    m_Depth = depth;
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(m_Png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(m_Png);
    const bool transparent_level = png_get_valid(m_Png, m_Info, PNG_INFO_tRNS) != 0;
    if (transparent_level) png_set_tRNS_to_alpha(m_Png);
    // Grey with alpha has no bitmap format of its own: it becomes BGRA.
    const bool grey_alpha =
        type == PNG_COLOR_TYPE_GRAY_ALPHA || (type == PNG_COLOR_TYPE_GRAY && transparent_level);
    if (grey_alpha) png_set_gray_to_rgb(m_Png);
    if (type & PNG_COLOR_MASK_COLOR || grey_alpha) png_set_bgr(m_Png);
    if (depth == 16) png_set_scale_16(m_Png);
    double gamma = 0.45455;
    if (!png_get_valid(m_Png, m_Info, PNG_INFO_sRGB)) png_get_gAMA(m_Png, m_Info, &gamma);
    png_set_gamma(m_Png, 2.2, gamma);
    png_set_interlace_handling(m_Png);
    png_read_update_info(m_Png, m_Info);
    const int out = png_get_color_type(m_Png, m_Info);
    if (out == PNG_COLOR_TYPE_GRAY)
      m_Format = VX_DIB_8bppIndexed;
    else if (out == PNG_COLOR_TYPE_RGB)
      m_Format = VX_DIB_Rgb;
    else if (out == PNG_COLOR_TYPE_RGB_ALPHA)
      m_Format = VX_DIB_Argb;
    else {
      Destroy();
      return 0;
    }
    m_Width = (int)w;
    m_Height = (int)h;
    return 1;
  }

  int GetWidth() override { return m_Width; }
  int GetHeight() override { return m_Height; }
  int GetComponentCount() override { return m_Channels; }
  int GetBitsPerComponent() override { return m_Depth; }
  void GetDPI(int* x, int* y) override {
    *x = *y = 0;
    if (!m_Png) return;
    *x = (int)(png_get_x_pixels_per_meter(m_Png, m_Info) / 39.37008 + 0.5);
    *y = (int)(png_get_y_pixels_per_meter(m_Png, m_Info) / 39.37008 + 0.5);
  }

  vx_dib* Decode() override {
    if (!m_Png) return nullptr;
    vx_dib* volatile dib = nullptr;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(m_Png))) {
      delete dib;
      Destroy();
      return nullptr;
    }
    dib = new vx_dib;
    if (!dib->Create(m_Width, m_Height, m_Format)) {
      delete dib;
      Destroy();
      return nullptr;
    }
    memset(dib->GetBuffer(), 0, (size_t)dib->GetPitch() * m_Height);
    rows.resize((size_t)m_Height);
    for (int y = 0; y < m_Height; y++) rows[y] = dib->GetBuffer() + (size_t)y * dib->GetPitch();
    png_read_image(m_Png, rows.data());
    png_read_end(m_Png, nullptr);
    Destroy();
    return dib;
  }

 private:
  void Destroy() {
    if (m_Png) png_destroy_read_struct(&m_Png, m_Info ? &m_Info : nullptr, nullptr);
    m_Png = nullptr;
    m_Info = nullptr;
  }
  png_structp m_Png = nullptr;
  png_infop m_Info = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  int m_Channels = 0;
  int m_Depth = 0;
  VX_DibFormat m_Format = VX_DIB_Invalid;
};

// Blue, green, red pixels `step` bytes apart as packed red, green, blue;
// `out` has room for one byte more than the row. A pixel at a time as one
// 32-bit word where the byte order allows, the last one byte by byte as a
// word load would read past the row.
void BgrToRgb(const uint8_t* row, int step, int width, uint8_t* out) {
  int x = 0;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  for (; x + 1 < width; x++, row += step, out += 3) {
    uint32_t pixel;
    memcpy(&pixel, row, 4);
    pixel = __builtin_bswap32(pixel) >> 8;
    memcpy(out, &pixel, 4);
  }
#endif
  for (; x < width; x++, row += step, out += 3) {
    out[0] = row[2];
    out[1] = row[1];
    out[2] = row[0];
  }
}

class vx_png_encoder : public vxi_image_encoder {
 public:
  int Encode(vx_dib* dib, vxi_stream_writer* writer) override {
    VX_ASSERT(dib != nullptr && writer != nullptr);
    const VX_DibFormat format = dib->GetFormat();
    int type;
    switch (format) {
      case VX_DIB_1bppIndexed:
      case VX_DIB_8bppIndexed:
      case VX_DIB_1bppMask:
      case VX_DIB_8bppMask:
        type = PNG_COLOR_TYPE_GRAY;
        break;
      case VX_DIB_Rgb:
      case VX_DIB_Rgb32:
        type = PNG_COLOR_TYPE_RGB;
        break;
      case VX_DIB_Argb:
        type = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
      default:
        return 0;
    }
    if (!dib->GetBuffer() || dib->GetHeight() > 0x1FFFFFFF) return 0;
    // Colour rows are turned into R, G, B here in one pass; libpng's own
    // filler and BGR transforms take two passes and cost more.
    const bool colour = type == PNG_COLOR_TYPE_RGB;
    std::vector<uint8_t> rgb(colour ? (size_t)dib->GetWidth() * 3 + 1 : 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return 0;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, info ? &info : nullptr);
      return 0;
    }
    png_set_write_fn(png, writer, PngWrite, PngFlush);
    const int bpp = dib->GetBPP();
    const int depth = bpp == 1 ? 1 : 8;
    png_set_IHDR(png, info, (png_uint_32)dib->GetWidth(), (png_uint_32)dib->GetHeight(), depth,
                 type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 background = {};
    background.red = background.green = background.blue = 255;
    background.gray = depth == 1 ? 1 : 255;
    png_set_bKGD(png, info, &background);
    // Rows go out unfiltered. Rendered pages are mostly flat colour and
    // text, where deflate's own matches do better than the row filters, and
    // the adaptive filter search cost more than the deflate itself.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    if (type == PNG_COLOR_TYPE_RGB_ALPHA) png_set_bgr(png);
    const int step = format == VX_DIB_Rgb32 ? 4 : 3, width = dib->GetWidth();
    for (int y = 0; y < dib->GetHeight(); y++) {
      const uint8_t* row = dib->GetScanline(y);
      if (colour) {
        BgrToRgb(row, step, width, rgb.data());
        row = rgb.data();
      }
      png_write_row(png, (png_const_bytep)row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 1;
  }
};

}  // namespace

vxi_image_decoder* VX_NewPngDecoder() { return new vx_png_decoder; }
vxi_image_encoder* VX_NewPngEncoder() { return new vx_png_encoder; }

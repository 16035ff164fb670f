// PNG glue over libpng: pull decoders with output options and row access
// by interlace pass, encoding of bitmaps, and a push-fed decoding context.
#ifndef VX_PNG_H
#define VX_PNG_H

#include "vx/vx_codec.h"
#include "vx/vx_memory.h"
#include "vx/vx_system.h"

class vx_dib_attribute;
class vxi_stream_reader;
class vxi_stream_writer;
class vx_png_module;
struct vx_png_context;

// A pull decoder. Protocol: create, set options, UpdatePngReadInfo, then
// rows with GetScanline or everything with GetEntireImage.
class vxi_png_progressive_decoder : public vx_object {
 public:
  enum PNG_Filler_Type : int { PNG_FILLER_BEFORE_TYPE = 0, PNG_FILLER_AFTER_TYPE = 1 };

  virtual ~vxi_png_progressive_decoder() {}
  // Writes row (pass, line) into `buffer` (GetRowBytes() long); 0 on error
  // (the message is in the module's error text).
  virtual VX_BOOL GetScanline(int pass, int line, VX_LPBYTE buffer) = 0;
  // The whole image (height rows of row bytes, owned by the decoder) or null.
  virtual VX_LPBYTE GetEntireImage() = 0;
  // 1 or 7 once the header is read.
  virtual int GetNumberPasses() = 0;
  virtual VX_DWORD GetWidth() = 0;
  virtual VX_DWORD GetHeight() = 0;
  virtual int GetChannels() = 0;
  virtual int GetBitDepth() = 0;
  virtual int GetRowBytes() = 0;
  virtual int GetColorType() = 0;
  virtual void SetScreenGamma(double gamma) = 0;
  virtual void SetStrip_16_to_8() = 0;
  virtual void SetStripAlpha() = 0;
  virtual void SetExpandGray_1_2_4_to_8() = 0;
  virtual void SetPalette2Rgb() = 0;
  virtual void SetGray2Rgb() = 0;
  virtual void SetRGB2BGR() = 0;
  virtual void SetSwapAlpha() = 0;
  virtual void SetSwap() = 0;
  virtual void SetFiller(PNG_Filler_Type type, VX_DWORD value) = 0;
  virtual void SetTrans2Alpha() = 0;
  // Blue bits 24-31, green 16-23, red 8-15, grey 0-7.
  virtual void SetBackground(VX_DWORD color) = 0;
  // 16-bit samples become 8-bit ones rounded (SetStrip_16_to_8 drops the low byte).
  virtual void SetScale_16_to_8() = 0;
  // Alpha stays as it is: a background the file names is not composed in.
  virtual void SetIgnoreFileBackground() = 0;
  // True when the file gives a transparent colour or palette alphas (tRNS).
  virtual VX_BOOL HasTransparency() = 0;
  virtual VX_BOOL UpdatePngReadInfo() = 0;
  // Decodes the whole image into the caller's rows, `pitch` bytes apart
  // (at least GetRowBytes()); 0 on error (the message is in the module's
  // error text). Call once, after UpdatePngReadInfo.
  virtual VX_BOOL ReadImage(VX_LPBYTE buffer, int pitch) = 0;
};

// Header callback: (client, width, height, bits per component, passes,
// in/out colour type, in/out gamma) -> 0 to stop.
typedef int (*VX_PngReadHeaderFunc)(void* client, int width, int height, int bpc, int passes,
                                    int* color_type, double* gamma);
// Row-buffer callback: (client, row, out buffer) -> 0 on failure.
typedef int (*VX_PngAskScanlineBufFunc)(void* client, int line, VX_LPBYTE& buffer);
// Row-done callback: (client, pass, row).
typedef void (*VX_PngFillScanlineBufCompletedFunc)(void* client, int pass, int line);

class vx_png_module : public vx_object {
 public:
  vx_png_module();
  virtual ~vx_png_module() {}

  virtual vxi_png_progressive_decoder* CreateDecoder(const char* path,
                                                     vx_dib_attribute* attribute = nullptr);
  virtual vxi_png_progressive_decoder* CreateDecoder(const wchar_t* path,
                                                     vx_dib_attribute* attribute = nullptr);
  // A decoder over a memory block that must outlive it.
  virtual vxi_png_progressive_decoder* CreateDecoder(const VX_BYTE* data, VX_DWORD size,
                                                     vx_dib_attribute* attribute = nullptr);
  // The file starts at the reader's current position.
  virtual vxi_png_progressive_decoder* CreateDecoder(vxi_stream_reader* reader, VX_BOOL owns_reader,
                                                     vx_dib_attribute* attribute = nullptr);

  // Encodes rows (a bitmap through VX_DibRowSource): 1 or 8 bits grey or indexed (with its
  // palette), 24 or 32 bits B G R (x), or ARGB; other formats fail with "Source DIB Format Error".
  // Interlace writes an Adam7 file. The path forms write a file; the memory form returns a buffer
  // the caller frees with VX_FreeMemory; the writer form deletes the writer at the end when
  // `owns_writer` is set.
  virtual VX_BOOL Encode(const vx_row_source& bitmap, const char* path, VX_BOOL interlace,
                         const vx_dib_attribute* attribute = nullptr);
  virtual VX_BOOL Encode(const vx_row_source& bitmap, const wchar_t* path, VX_BOOL interlace,
                         const vx_dib_attribute* attribute = nullptr);
  virtual VX_BOOL Encode(const vx_row_source& bitmap, VX_LPBYTE& dest_buf, VX_DWORD& dest_size,
                         VX_BOOL interlace, const vx_dib_attribute* attribute = nullptr);
  virtual VX_BOOL Encode(const vx_row_source& bitmap, vxi_stream_writer* writer, VX_BOOL interlace,
                         VX_BOOL owns_writer, const vx_dib_attribute* attribute = nullptr);

  // Encodes `height` rows of `pitch` bytes in the bitmap format `format`
  // (flags x 256 + bits per pixel: 1 or 8 bits grey or indexed with
  // `palette` (ARGB entries, 2 or 256), 24/32 bits B G R (x), 0x220 ARGB).
  // The writer is deleted at the end when `owns_writer` is set.
  virtual VX_BOOL EncodeRows(const VX_BYTE* rows, int width, int height, int pitch, int format,
                             const VX_DWORD* palette, vxi_stream_writer* writer,
                             VX_BOOL owns_writer, VX_BOOL interlace,
                             const vx_dib_attribute* attribute = nullptr);
  // The same into a memory block the caller frees with VX_FreeMemory.
  virtual VX_BOOL EncodeRows(const VX_BYTE* rows, int width, int height, int pitch, int format,
                             const VX_DWORD* palette, VX_LPBYTE& dest_buf, VX_DWORD& dest_size,
                             VX_BOOL interlace, const vx_dib_attribute* attribute = nullptr);

  // Row filters the encoder may choose from, as a mask of the PNG filter
  // bits (0x08 none, 0x10 sub, 0x20 up, 0x40 average, 0x80 Paeth); 0, the
  // default, leaves the choice to libpng.
  void SetEncodeFilters(int mask) { m_EncodeFilters = mask; }
  // The deflate level of the encoder, 0 (stored) to 9 (smallest); -1, the
  // default, is zlib's own default level.
  void SetEncodeLevel(int level) { m_EncodeLevel = level; }

  // The last error message.
  virtual const char* GetErrorText() { return m_szLastError; }

  // Push-fed decoding through the three callbacks below.
  virtual vx_png_context* Start(void* client);
  virtual void Finish(vx_png_context* ctx);
  // 1 when the library took the data, 0 after an error.
  virtual VX_BOOL Input(vx_png_context* ctx, const VX_BYTE* data, VX_DWORD size,
                        vx_dib_attribute* attribute = nullptr);

  VX_PngReadHeaderFunc m_ReadHeaderFunc = nullptr;
  VX_PngAskScanlineBufFunc m_AskScanlineBufFunc = nullptr;
  VX_PngFillScanlineBufCompletedFunc m_FillScanlineBufCompletedFunc = nullptr;
  char m_szLastError[256];

 private:
  int m_EncodeFilters = 0;
  int m_EncodeLevel = -1;
};

#endif  // VX_PNG_H

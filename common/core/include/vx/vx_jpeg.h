// JPEG glue over libjpeg: a line decoder with DCT down-scaling, header and
// segment reading, baseline encoding with ICC, EXIF and attribute segments,
// and a push-fed decoding context.
#ifndef VX_JPEG_H
#define VX_JPEG_H

#include "vx/vx_codec.h"
#include "vx/vx_system.h"

struct vx_jpeg_decode_state;

// Line decoder over JPEG data held in memory (the data must outlive it).
// Lines hold 8-bit samples: grey, R G B (or the stored components when
// ColorTransform is 0), or four components as stored.
class vx_jpeg_decoder : public vx_scanline_decoder {
 public:
  vx_jpeg_decoder();
  ~vx_jpeg_decoder() override;

  // Width, height and components are what the caller expects; fails when
  // the header can't be read, or the image has fewer components or is
  // narrower than expected.
  VX_BOOL Create(const VX_BYTE* src, VX_DWORD src_size, int width, int height, int components,
                 VX_BOOL color_transform);
  // Deletes the decoder (nothing for null).
  static void Release(vx_jpeg_decoder* decoder) { delete decoder; }

  // Source bytes the library consumed, counted from the start-of-image marker.
  VX_DWORD GetSrcOffset() override;
  // Asks for blue, green, red lines instead of red, green, blue, which the
  // library produces at no extra cost, so that a caller wanting bitmap
  // order need not reorder every pixel. Only for three-component images
  // decoded with the colour transform, and only before the first line;
  // returns TRUE when the lines will come in that order.
  VX_BOOL SetOutputBGR();
  VX_BOOL IsOutputBGR() const { return m_bOutputBGR; }
  // True when an Adobe segment says four-component samples are stored
  // inverted (the lines hold them as stored).
  VX_BOOL IsAdobeInverted() const;

 protected:
  VX_BOOL v_Rewind() override;
  VX_BYTE* v_GetNextLine() override;
  // Picks the largest DCT scale (1/2, 1/4, 1/8) that keeps the output at
  // least the requested size. A width or height of 0 is refused.
  void v_DownScale(int dest_width, int dest_height) override;

 private:
  bool InitDecode();
  void DestroyState();

  vx_jpeg_decode_state* m_pState = nullptr;
  const VX_BYTE* m_SrcBuf = nullptr;
  VX_DWORD m_SrcSize = 0;
  VX_LPBYTE m_pScanlineBuf = nullptr;
  VX_BOOL m_bInited = FALSE;
  VX_BOOL m_bStarted = FALSE;
  VX_BOOL m_bColorTransform = TRUE;
  VX_BOOL m_bOutputBGR = FALSE;
};

// Push-fed decoding context (opaque).
struct vx_jpeg_context;

class vx_jpeg_module : public vx_object {
 public:
  // Null when data is null, size is 0 or the decoder can't be made.
  vx_jpeg_decoder* CreateDecoder(const VX_BYTE* src, VX_DWORD src_size, int width, int height,
                                 int components, VX_BOOL color_transform);

  // Reads the header without decoding. The ICC outputs are optional (both
  // or neither); a profile is returned in a buffer the caller frees with
  // VX_FreeMemory. Returns 1 when the header was read.
  VX_BOOL LoadInfo(const VX_BYTE* src, VX_DWORD src_size, int& width, int& height, int& components,
                   int& bits_per_component, VX_BOOL& color_transform, VX_LPBYTE* icc_buf = nullptr,
                   VX_DWORD* icc_size = nullptr, vx_dib_attribute* attribute = nullptr);

  // Baseline encoding of `height` rows of `pitch` bytes in bitmap layout:
  // 8 bits per pixel grey, 24 or 32 bits per pixel B G R (the fourth byte
  // dropped), or 32 bits CMYK when `cmyk` is set (written inverted, with an
  // Adobe marker). Returns 1 and a buffer the caller frees with
  // VX_FreeMemory; 0 when the library reports an error or memory runs out.
  VX_BOOL EncodeRows(const VX_BYTE* rows, int width, int height, int pitch, int bpp, VX_BOOL cmyk,
                     VX_LPBYTE& dest_buf, VX_DWORD& dest_size, int quality = 75,
                     const VX_BYTE* icc_buf = nullptr, VX_DWORD icc_size = 0,
                     const vx_dib_attribute* attribute = nullptr);

  // Baseline encoding of rows of 8 bits per pixel or more without a
  // palette (grey, B G R, B G R x, or CMYK when the source says so).
  VX_BOOL Encode(const vx_row_source& source, VX_LPBYTE& dest_buf, VX_DWORD& dest_size,
                 int quality = 75, const VX_BYTE* icc_buf = nullptr, VX_DWORD icc_size = 0,
                 const vx_dib_attribute* attribute = nullptr);

  // Push-fed decoding.
  vx_jpeg_context* Start();
  void Finish(vx_jpeg_context* ctx);
  void Input(vx_jpeg_context* ctx, const VX_BYTE* src, VX_DWORD src_size);
  // 0 header read, 1 error, 2 more data needed.
  int ReadHeader(vx_jpeg_context* ctx, int* width, int* height, int* components,
                 vx_dib_attribute* attribute = nullptr);
  // 1 started; 0 more data needed or error.
  int StartScanline(vx_jpeg_context* ctx, int down_scale);
  // 1 when one line was written to `dest`.
  VX_BOOL ReadScanline(vx_jpeg_context* ctx, VX_LPBYTE dest);
  // Bytes handed in and not yet consumed; `avail_buf` receives the first.
  VX_DWORD GetAvailInput(vx_jpeg_context* ctx, VX_LPBYTE* avail_buf = nullptr);
};

#endif  // VX_JPEG_H

// Writes anti-aliased coverage spans into device pixels: one renderer per
// fill or stroke, with the colour prepared once in the device's pixel layout.
#ifndef VX_SPAN_RENDERER_H
#define VX_SPAN_RENDERER_H

#include <stdint.h>

#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_region.h"

class vx_agg_renderer {
 public:
  vx_agg_renderer();

  // 0 refuses the draw (an ARGB colour on a CMYK device: there is no colour
  // transform here). `backdrop` is set only for knockout strokes.
  int Init(vx_dib* device, vx_dib* backdrop, const vx_region* clip, unsigned color, int full_cover,
           int rgb_byte_order, int alpha_flag, void* icc);
  // Composites one span of `len` pixels starting at (x, y), one coverage
  // byte per pixel.
  void RenderSpan(int y, int x, int len, const uint8_t* covers);
  // Fills `rect` with the colour at full coverage, row by row, when the
  // colour is opaque and nothing but the clip box limits it (no clip mask,
  // no alpha plane, no knockout backdrop, a byte-sized pixel layout). 0
  // when that does not hold (then nothing was drawn).
  int FillOpaqueRect(const vx_rect& rect);

 private:
  typedef void (vx_agg_renderer::*SpanFn)(uint8_t* dest, int bpp, int span_left, int span_len,
                                          const uint8_t* covers, int clip_left, int clip_right,
                                          const uint8_t* clip_scan, uint8_t* extra_alpha);
  void CompositeSpanGray(uint8_t* dest, int bpp, int span_left, int span_len, const uint8_t* covers,
                         int clip_left, int clip_right, const uint8_t* clip_scan,
                         uint8_t* extra_alpha);
  void CompositeSpanCMYK(uint8_t* dest, int bpp, int span_left, int span_len, const uint8_t* covers,
                         int clip_left, int clip_right, const uint8_t* clip_scan,
                         uint8_t* extra_alpha);
  void CompositeSpanARGB(uint8_t* dest, int bpp, int span_left, int span_len, const uint8_t* covers,
                         int clip_left, int clip_right, const uint8_t* clip_scan,
                         uint8_t* extra_alpha);
  void CompositeSpanRGB(uint8_t* dest, int bpp, int span_left, int span_len, const uint8_t* covers,
                        int clip_left, int clip_right, const uint8_t* clip_scan,
                        uint8_t* extra_alpha);
  void CompositeSpan1bpp(uint8_t* dest, int bpp, int span_left, int span_len, const uint8_t* covers,
                         int clip_left, int clip_right, const uint8_t* clip_scan,
                         uint8_t* extra_alpha);
  // Knockout: the result is computed from the backdrop pixel, then laid over
  // the destination with the coverage.
  void CompositeSpan(uint8_t* dest, const uint8_t* backdrop, int bpp, int span_left, int span_len,
                     const uint8_t* covers, int clip_left, int clip_right,
                     const uint8_t* clip_scan);

  // Source alpha with coverage, clip and colour alpha multiplied in.
  int FullSrc(int cover, const uint8_t* clip_scan, int col) const;
  int ShortSrc(int cover, const uint8_t* clip_scan, int col) const;

  int m_nAlpha;
  int m_nRed, m_nGreen, m_nBlue, m_nGrey;
  uint32_t m_nPixelColor;
  int m_bIgnoreCoverage;
  int m_bRgbByteOrder;
  vx_dib* m_pBackdrop;
  vx_rect m_rcClip;
  vx_ref_tmpl<vx_dib> m_pCoverMask;
  vx_dib* m_pDevice;
  const vx_region* m_pClip;
  SpanFn m_pfnSpan;
};

#endif  // VX_SPAN_RENDERER_H

// Per-pixel compositing steps shared by the row kernels. Everything is 8-bit
// integer arithmetic: each product of two channel bytes is divided by 255
// once, truncating.
#ifndef VX_COMPOSITE_PIXEL_H
#define VX_COMPOSITE_PIXEL_H

#include <string.h>

#include "vx/vx_blend.h"
#include "vx/vx_codec.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_icc.h"
#include "vx/vx_system.h"
#include "vx/vx_util.h"

namespace vx_composite {

// vx_alpha_merge and vx_alpha_union on values known to be 0..255: unsigned
// arithmetic lets the divisions by 255 compile to a multiply and a shift.
inline int Merge(unsigned back, unsigned src, unsigned alpha) {
  return (int)(((255 - alpha) * back + src * alpha) / 255);
}
inline int Union(unsigned a, unsigned b) { return (int)(a + b - a * b / 255); }

// Coverage of a source alpha under an optional clip byte.
inline int Coverage(int alpha, const uint8_t* clip, int i) {
  return clip ? (int)((unsigned)alpha * clip[i] / 255u) : alpha;
}

// Bit `left + i` of a 1-bit row, most significant bit first.
inline int BitAt(const uint8_t* row, int left, int i) {
  const int bit = left + i;
  return (row[bit / 8] >> (7 - bit % 8)) & 1;
}

// Blended channels of one pixel (NC = 3: blue, green, red; NC = 4: cyan,
// magenta, yellow, black). Modes 12..20 leave the source as it is.
template <int NC>
inline void BlendPixel(int blend, const uint8_t* s, const uint8_t* d, int* x) {
  if (NC == 3) {
    if (blend >= VX_BLEND_NONSEPARABLE) {
      _RGB_Blend(blend, s, d, x);
    } else {
      for (int c = 0; c < 3; c++) x[c] = _BLEND(blend, d[c], s[c]);
    }
  } else {
    if (blend >= VX_BLEND_NONSEPARABLE) {
      _CMYK_Blend(blend, s, d, x);
    } else {
      for (int c = 0; c < 4; c++) x[c] = VX_BlendCmykChannel(blend, d[c], s[c]);
    }
  }
}

// One pixel onto a destination with alpha `*da`, source coverage `sa`.
// A transparent backdrop takes the source colour and coverage as they are,
// unless `skip_zero` asks a zero coverage to leave the pixel alone.
template <int NC>
inline void OverAlpha(uint8_t* d, uint8_t* da, const uint8_t* s, int sa, int blend,
                      bool skip_zero = false) {
  const int back = *da;
  if (back == 0) {
    if (skip_zero && sa == 0) return;
    for (int c = 0; c < NC; c++) d[c] = s[c];
    *da = (uint8_t)sa;
    return;
  }
  if (sa == 0) return;
  if (sa == 255 && blend == VX_BLEND_NORMAL) {
    // New alpha and ratio are both 255: the rule gives the source itself.
    for (int c = 0; c < NC; c++) d[c] = s[c];
    *da = 255;
    return;
  }
  const int alpha = Union(back, sa);
  *da = (uint8_t)alpha;
  const int ratio = (int)((unsigned)sa * 255u / (unsigned)alpha);
  if (blend == VX_BLEND_NORMAL) {
#pragma GCC unroll 4
    for (int c = 0; c < NC; c++) d[c] = (uint8_t)Merge(d[c], s[c], ratio);
    return;
  }
  if (blend < VX_BLEND_NONSEPARABLE) {
    // Separable: one channel at a time, the blend never sees a written byte.
#pragma GCC unroll 4
    for (int c = 0; c < NC; c++) {
      const int x = NC == 3 ? _BLEND(blend, d[c], s[c]) : VX_BlendCmykChannel(blend, d[c], s[c]);
      d[c] = (uint8_t)Merge(d[c], Merge(s[c], x, back), ratio);
    }
    return;
  }
  int x[4];
  BlendPixel<NC>(blend, s, d, x);
  for (int c = 0; c < NC; c++) d[c] = (uint8_t)Merge(d[c], Merge(s[c], x[c], back), ratio);
}

// One pixel onto an opaque destination with coverage `a`.
template <int NC>
inline void OverOpaque(uint8_t* d, const uint8_t* s, int a, int blend) {
  if (a == 0) return;
  if (blend == VX_BLEND_NORMAL) {
    if (a == 255) {
      for (int c = 0; c < NC; c++) d[c] = s[c];
    } else {
#pragma GCC unroll 4
      for (int c = 0; c < NC; c++) d[c] = (uint8_t)Merge(d[c], s[c], a);
    }
    return;
  }
  if (blend < VX_BLEND_NONSEPARABLE) {
#pragma GCC unroll 4
    for (int c = 0; c < NC; c++) {
      const int x = NC == 3 ? _BLEND(blend, d[c], s[c]) : VX_BlendCmykChannel(blend, d[c], s[c]);
      d[c] = (uint8_t)Merge(d[c], x, a);
    }
    return;
  }
  int x[4];
  BlendPixel<NC>(blend, s, d, x);
  for (int c = 0; c < NC; c++) d[c] = (uint8_t)Merge(d[c], x[c], a);
}

// The same two steps for a destination stored red, green, blue: the pixel
// is turned into blue, green, red order around the step.
inline void OverAlphaSwapped(uint8_t* d, uint8_t* da, const uint8_t* s, int sa, int blend,
                             bool skip_zero = false) {
  uint8_t t[3] = {d[2], d[1], d[0]};
  OverAlpha<3>(t, da, s, sa, blend, skip_zero);
  d[0] = t[2];
  d[1] = t[1];
  d[2] = t[0];
}
inline void OverOpaqueSwapped(uint8_t* d, const uint8_t* s, int a, int blend) {
  if (a == 0) return;
  uint8_t t[3] = {d[2], d[1], d[0]};
  OverOpaque<3>(t, s, a, blend);
  d[0] = t[2];
  d[1] = t[1];
  d[2] = t[0];
}

// The grey-with-alpha rule: the blended grey is laid over the backdrop by
// the source's share of the new alpha. A transparent backdrop takes the
// source grey unblended; `write_zero` makes it take a zero coverage too.
inline void GrayOverAlpha(uint8_t* d, uint8_t* da, int g, int sa, int blend,
                          bool write_zero = false) {
  const int back = *da;
  if (back == 0) {
    if (sa == 0 && !write_zero) return;
    *d = (uint8_t)g;
    *da = (uint8_t)sa;
    return;
  }
  if (sa == 0) return;
  const int alpha = Union(back, sa);
  *da = (uint8_t)alpha;
  const int ratio = (int)((unsigned)sa * 255u / (unsigned)alpha);
  if (blend != VX_BLEND_NORMAL) g = VX_BlendGray(blend, *d, g);
  *d = (uint8_t)Merge(*d, g, ratio);
}

// A grey laid over an opaque grey with coverage `a`.
inline void GrayOverOpaque(uint8_t* d, int g, int a, int blend) {
  if (a == 0) return;
  if (blend != VX_BLEND_NORMAL) g = VX_BlendGray(blend, *d, g);
  *d = (uint8_t)Merge(*d, g, a);
}

// Runs a colour transform of the context's ICC module. Without a module the
// output is cleared, so nothing undefined reaches the destination.
inline void Translate(void* transform, uint8_t* out, const uint8_t* in, int pixels) {
  if (pixels <= 0) return;
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  vx_icc_module* icc = mgr ? mgr->GetIccModule() : nullptr;
  if (icc && transform) {
    icc->TranslateScanline(transform, out, in, pixels);
    return;
  }
  const int components = transform ? ((VX_LcmsCmm*)transform)->m_nDstComponents : 4;
  memset(out, 0, (size_t)pixels * (size_t)(components > 0 ? components : 4));
}

// Grey of an RGB pixel (blue, green, red bytes), through a transform when
// there is one.
inline int GrayOfRgb(const uint8_t* s, void* transform) {
  if (transform) {
    uint8_t g[4];
    Translate(transform, g, s, 1);
    return g[0];
  }
  return vx_rgb_to_gray(s[2], s[1], s[0]);
}
inline int GrayOfCmyk(const uint8_t* s, void* transform) {
  if (transform) {
    uint8_t g[4];
    Translate(transform, g, s, 1);
    return g[0];
  }
  int r, g, b;
  vx_cmyk_to_srgb_adobe_1(s[0], s[1], s[2], s[3], r, g, b);
  return vx_rgb_to_gray(r, g, b);
}

// Mask coverage: the union of the byte with the coverage.
inline void MaskUnion(uint8_t* d, int a) { *d = (uint8_t)Union(*d, a); }

}  // namespace vx_composite

#endif  // VX_COMPOSITE_PIXEL_H

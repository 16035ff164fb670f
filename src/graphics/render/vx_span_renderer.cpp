/*
 * Blends runs of covered pixels into a bitmap in one fixed colour. Init converts the colour to the
 * device's pixel layout and picks a span method by bit depth and format, so it has to run before
 * drawing. RenderSpan turns a row and column into pointers to the pixels, clip mask and alpha
 * plane, then calls that method or, when a backdrop is set, CompositeSpan. The span methods share
 * one column clipping and index their inputs by the offset from the span's start. FillOpaqueRect
 * is a shortcut that reads the layout back from the chosen method and writes whole rows without
 * blending.
 */
#include "vx_span_renderer.h"

#include <string.h>

#include "vx/vx_graphstate.h"
#include "vx/vx_util.h"

vx_agg_renderer::vx_agg_renderer()
    : m_nAlpha(0),
      m_nRed(0),
      m_nGreen(0),
      m_nBlue(0),
      m_nGrey(0),
      m_nPixelColor(0),
      m_bIgnoreCoverage(0),
      m_bRgbByteOrder(0),
      m_pBackdrop(nullptr),
      m_pDevice(nullptr),
      m_pClip(nullptr),
      m_pfnSpan(nullptr) {}

int vx_agg_renderer::Init(vx_dib* device, vx_dib* backdrop, const vx_region* clip, unsigned color,
                          int full_cover, int rgb_byte_order, int alpha_flag, void* icc) {
  (void)icc;  // no colour transform module: colours are converted directly
  // Device and backdrop are held as plain pointers and read again for each span, so both must
  // outlive the drawing. The backdrop is addressed with the device's x, y and bytes per pixel, so
  // it has to share the device's origin and pixel layout.
  m_pDevice = device;
  m_pBackdrop = backdrop;
  m_pClip = clip;
  m_bIgnoreCoverage = full_cover;
  m_bRgbByteOrder = rgb_byte_order;
  // A CMYK colour fills all four bytes of `color`, so its alpha travels in the low byte of
  // alpha_flag and a non-zero second byte marks the case: 0x0180 means CMYK at alpha 128.
  const bool cmyk_color = ((alpha_flag >> 8) & 0xFF) != 0;
  m_nAlpha = cmyk_color ? (alpha_flag & 0xFF) : (int)(color >> 24);
  if (clip) {
    m_rcClip = clip->GetBox();
    if (clip->GetType() == vx_region::MaskF) m_pCoverMask = clip->GetMask();
  } else {
    m_rcClip = vx_rect(0, 0, device->GetWidth(), device->GetHeight());
  }
  const int bpp = device->GetBPP();
  if (bpp == 8) {
    VX_ASSERT(!m_bRgbByteOrder);
    m_pfnSpan = &vx_agg_renderer::CompositeSpanGray;
    if (device->IsAlphaMask()) {
      m_nGrey = 255;
    } else if (cmyk_color) {
      int c, m, y, k, r, g, b;
      vx_cmyk_decode(color, c, m, y, k);
      vx_cmyk_to_srgb_adobe_1(c, m, y, k, r, g, b);
      m_nGrey = vx_rgb_to_gray(r, g, b);
    } else {
      m_nGrey = vx_rgb_to_gray((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    }
    return 1;
  }
  if (device->IsCmykImage()) {
    VX_ASSERT(!m_bRgbByteOrder);
    if (!cmyk_color) return 0;
    m_pfnSpan = &vx_agg_renderer::CompositeSpanCMYK;
    // On a CMYK device these fields hold inks, whatever their names say: m_nRed is C, m_nGreen M,
    // m_nBlue Y and m_nGrey K. CompositeSpanCMYK relies on this.
    vx_cmyk_decode(color, m_nRed, m_nGreen, m_nBlue, m_nGrey);
    // Memory order C, M, Y, K.
    m_nPixelColor = (uint32_t)m_nRed | (uint32_t)m_nGreen << 8 | (uint32_t)m_nBlue << 16 |
                    (uint32_t)m_nGrey << 24;
    return 1;
  }
  if (cmyk_color) {
    int c, m, y, k;
    vx_cmyk_decode(color, c, m, y, k);
    vx_cmyk_to_srgb_adobe_1(c, m, y, k, m_nRed, m_nGreen, m_nBlue);
  } else {
    int a;
    vx_argb_decode(color, a, m_nRed, m_nGreen, m_nBlue);
  }
  // The span methods store m_nBlue at the lowest address, so one swap here gives red-first memory
  // without separate write loops: 0xFF102030 is written as 10 20 30.
  if (m_bRgbByteOrder) {
    int t = m_nRed;
    m_nRed = m_nBlue;
    m_nBlue = t;
  }
  // The pixel word as it lies in memory: blue, green, red, alpha.
  m_nPixelColor = vx_argb_encode(m_nAlpha, m_nRed, m_nGreen, m_nBlue);
  // A one-bit device passes through here too, so its own method has to be set after this choice.
  m_pfnSpan = device->GetFormat() == VX_DIB_Argb ? &vx_agg_renderer::CompositeSpanARGB
                                                 : &vx_agg_renderer::CompositeSpanRGB;
  if (bpp == 1) {
    VX_ASSERT(!m_bRgbByteOrder);
    m_pfnSpan = &vx_agg_renderer::CompositeSpan1bpp;
  }
  return 1;
}

// The products are formed before dividing, so rounding down happens once: alpha, cover and clip of
// 128 each give 2097152 / 65025 = 32. With m_bIgnoreCoverage set, just the alpha and the mask
// count, even where the cover is 0.
int vx_agg_renderer::FullSrc(int cover, const uint8_t* clip_scan, int col) const {
  if (m_bIgnoreCoverage) return clip_scan ? m_nAlpha * clip_scan[col] / 255 : m_nAlpha;
  if (clip_scan) return m_nAlpha * cover * clip_scan[col] / 65025;
  return m_nAlpha * cover / 255;
}

// Dividing by 255 twice rounds down to the same value as dividing once by 65025, so this differs
// from FullSrc only in not consulting m_bIgnoreCoverage: the coverage always counts.
int vx_agg_renderer::ShortSrc(int cover, const uint8_t* clip_scan, int col) const {
  int t = m_nAlpha * cover;
  if (clip_scan) t = t * clip_scan[col] / 255;
  return t / 255;
}

static inline void SpanColumns(int span_left, int span_len, int clip_left, int clip_right,
                               int& col_start, int& col_end) {
  // The results are offsets into the span, not device columns: a span at 10 of length 20 under a
  // clip of 15 to 25 gives 5 and 15. A span wholly outside gives an end at or below the start, so
  // the callers' loops do not run.
  col_start = clip_left > span_left ? clip_left - span_left : 0;
  col_end = clip_right - span_left < span_len ? clip_right - span_left : span_len;
}

// Mixes `count` bytes towards the components over an existing alpha `e`;
// returns the new alpha.
static inline int MixOverAlpha(uint8_t* dest, const int* comps, int count, int e, int src) {
  // `src` must be above 0, or a transparent pixel would make d 0 and the division fail; the
  // callers skip 0 first. The ratio is the source's share of the combined alpha: e 128 and src 128
  // give d 192 and ratio 170. With e 0 the ratio is 255 and the colour is taken whole.
  int d = e + src - e * src / 255;
  int ratio = src * 255 / d;
  for (int i = 0; i < count; i++) dest[i] = (uint8_t)vx_alpha_merge(dest[i], comps[i], ratio);
  return d;
}

void vx_agg_renderer::CompositeSpanGray(uint8_t* dest, int bpp, int span_left, int span_len,
                                        const uint8_t* covers, int clip_left, int clip_right,
                                        const uint8_t* clip_scan, uint8_t* extra_alpha) {
  (void)bpp;
  int start, end;
  SpanColumns(span_left, span_len, clip_left, clip_right, start, end);
  for (int col = start; col < end; col++) {
    // With an alpha plane the pixel's own alpha helps to decide how strongly the colour counts,
    // and the plane is updated. Without one the pixel is taken as opaque and the source alpha is
    // itself the mixing weight.
    if (extra_alpha) {
      int src = FullSrc(covers[col], clip_scan, col);
      if (src == 0) continue;
      if (src == 255) {
        dest[col] = (uint8_t)m_nGrey;
        extra_alpha[col] = (uint8_t)m_nAlpha;
        continue;
      }
      extra_alpha[col] = (uint8_t)MixOverAlpha(dest + col, &m_nGrey, 1, extra_alpha[col], src);
    } else {
      int src = ShortSrc(covers[col], clip_scan, col);
      if (src == 0) continue;
      dest[col] = src == 255 ? (uint8_t)m_nGrey : (uint8_t)vx_alpha_merge(dest[col], m_nGrey, src);
    }
  }
}

void vx_agg_renderer::CompositeSpanCMYK(uint8_t* dest, int bpp, int span_left, int span_len,
                                        const uint8_t* covers, int clip_left, int clip_right,
                                        const uint8_t* clip_scan, uint8_t* extra_alpha) {
  (void)bpp;
  const int comps[4] = {m_nRed, m_nGreen, m_nBlue, m_nGrey};
  int start, end;
  SpanColumns(span_left, span_len, clip_left, clip_right, start, end);
  for (int col = start; col < end; col++) {
    uint8_t* p = dest + col * 4;
    int src =
        extra_alpha ? FullSrc(covers[col], clip_scan, col) : ShortSrc(covers[col], clip_scan, col);
    if (src == 0) continue;
    if (src == 255) {
      for (int i = 0; i < 4; i++) p[i] = (uint8_t)comps[i];
      if (extra_alpha) extra_alpha[col] = (uint8_t)m_nAlpha;
      continue;
    }
    if (extra_alpha) {
      extra_alpha[col] = (uint8_t)MixOverAlpha(p, comps, 4, extra_alpha[col], src);
    } else {
      for (int i = 0; i < 4; i++) p[i] = (uint8_t)vx_alpha_merge(p[i], comps[i], src);
    }
  }
}

void vx_agg_renderer::CompositeSpanARGB(uint8_t* dest, int bpp, int span_left, int span_len,
                                        const uint8_t* covers, int clip_left, int clip_right,
                                        const uint8_t* clip_scan, uint8_t* extra_alpha) {
  (void)bpp;
  (void)extra_alpha;
  const int comps[3] = {m_nBlue, m_nGreen, m_nRed};
  int start, end;
  SpanColumns(span_left, span_len, clip_left, clip_right, start, end);
  for (int col = start; col < end; col++) {
    uint8_t* p = dest + col * 4;
    int src = FullSrc(covers[col], clip_scan, col);
    if (src == 0) continue;
    if (src == 255) {
      p[0] = (uint8_t)m_nBlue;
      p[1] = (uint8_t)m_nGreen;
      p[2] = (uint8_t)m_nRed;
      p[3] = (uint8_t)m_nAlpha;
      continue;
    }
    // The fourth byte plays the part of the alpha plane: it is read as the old alpha and replaced
    // by the combined one.
    p[3] = (uint8_t)MixOverAlpha(p, comps, 3, p[3], src);
  }
}

void vx_agg_renderer::CompositeSpanRGB(uint8_t* dest, int bpp, int span_left, int span_len,
                                       const uint8_t* covers, int clip_left, int clip_right,
                                       const uint8_t* clip_scan, uint8_t* extra_alpha) {
  const int comps[3] = {m_nBlue, m_nGreen, m_nRed};
  // In red-first order the alpha plane is neither read nor updated; clearing the pointer also lets
  // an opaque colour take the short path below.
  if (m_bRgbByteOrder) extra_alpha = nullptr;
  int start, end;
  SpanColumns(span_left, span_len, clip_left, clip_right, start, end);
  if (m_nAlpha == 255 && !clip_scan && !extra_alpha) {
    // An opaque colour without a clip mask: the coverage is the source
    // alpha as it is, no product to divide.
    const bool full = m_bIgnoreCoverage && !m_bRgbByteOrder;
    for (int col = start; col < end; col++) {
      uint8_t* p = dest + col * bpp;
      // This has to agree with the general loop, which also keeps the coverage in red-first order
      // by calling ShortSrc.
      const int src = full ? 255 : covers[col];
      if (src == 0) continue;
      if (src == 255) {
        p[0] = (uint8_t)m_nBlue;
        p[1] = (uint8_t)m_nGreen;
        p[2] = (uint8_t)m_nRed;
        continue;
      }
      for (int i = 0; i < 3; i++) p[i] = (uint8_t)vx_alpha_merge(p[i], comps[i], src);
    }
    return;
  }
  for (int col = start; col < end; col++) {
    uint8_t* p = dest + col * bpp;
    int src = m_bRgbByteOrder ? ShortSrc(covers[col], clip_scan, col)
                              : FullSrc(covers[col], clip_scan, col);
    if (src == 0) continue;
    if (src == 255) {
      p[0] = (uint8_t)m_nBlue;
      p[1] = (uint8_t)m_nGreen;
      p[2] = (uint8_t)m_nRed;
      if (extra_alpha) extra_alpha[col] = (uint8_t)m_nAlpha;
      continue;
    }
    if (extra_alpha && bpp == 3) {
      extra_alpha[col] = (uint8_t)MixOverAlpha(p, comps, 3, extra_alpha[col], src);
    } else {
      for (int i = 0; i < 3; i++) p[i] = (uint8_t)vx_alpha_merge(p[i], comps[i], src);
    }
  }
}

void vx_agg_renderer::CompositeSpan1bpp(uint8_t* dest, int bpp, int span_left, int span_len,
                                        const uint8_t* covers, int clip_left, int clip_right,
                                        const uint8_t* clip_scan, uint8_t* extra_alpha) {
  (void)bpp;
  (void)extra_alpha;
  bool on;
  // One bit holds no shade, so the colour is reduced to on or off once per span, by equality with
  // palette entry 1 or, without a palette, by a low byte of 0xFF.
  if (m_pDevice->GetPalette())
    on = m_nPixelColor == m_pDevice->GetPaletteEntry(1);
  else
    on = (m_nPixelColor & 0xFF) == 0xFF;
  // `dest` is the byte of the span's first pixel; address bits from there.
  const int bit0 = span_left % 8;
  int start, end;
  SpanColumns(span_left, span_len, clip_left, clip_right, start, end);
  for (int col = start; col < end; col++) {
    int t = covers[col] * m_nAlpha;
    if (clip_scan) t = t * clip_scan[col] / 255;
    // t still carries a factor of 255, so this skips pixels whose final alpha would round down to
    // 0 and writes the others in full. At alpha 128 without a mask, a cover of 1 gives 128 and is
    // skipped, while 2 gives 256 and is written.
    if (t < 255) continue;
    // The highest bit is the leftmost pixel. A span at x 13 starts at bit 5 of its byte; column 3
    // gives bit 8, the top bit of the next byte, which is pixel 16.
    int bit = bit0 + col;
    uint8_t mask = (uint8_t)(0x80 >> (bit % 8));
    if (on)
      dest[bit / 8] |= mask;
    else
      dest[bit / 8] &= (uint8_t)~mask;
  }
}

void vx_agg_renderer::CompositeSpan(uint8_t* dest, const uint8_t* backdrop, int bpp, int span_left,
                                    int span_len, const uint8_t* covers, int clip_left,
                                    int clip_right, const uint8_t* clip_scan) {
  VX_ASSERT(!m_pDevice->IsCmykImage());
  const int comps[3] = {m_nBlue, m_nGreen, m_nRed};
  int start, end;
  SpanColumns(span_left, span_len, clip_left, clip_right, start, end);
  const bool argb = m_pDevice->GetFormat() == VX_DIB_Argb;
  for (int col = start; col < end; col++) {
    // Coverage stays out of s because it is applied later, as the weight between the old
    // destination and the new colour.
    int s = clip_scan ? m_nAlpha * clip_scan[col] / 255 : m_nAlpha;
    int cover = covers[col];
    if (bpp == 4 && argb) {
      uint8_t* p = dest + col * 4;
      const uint8_t* bk = backdrop + col * 4;
      // This has to come before the division: s 0 over a transparent backdrop pixel would make d
      // 0. For s above 0, d is at least s.
      if (s == 0) {
        for (int i = 0; i < 4; i++) p[i] = bk[i];
        continue;
      }
      int e = bk[3];
      int d = e + s - e * s / 255;
      int ratio = s * 255 / d;
      for (int i = 0; i < 3; i++) {
        int k = vx_alpha_merge(bk[i], comps[i], ratio);
        p[i] = (uint8_t)(m_bIgnoreCoverage ? k : vx_alpha_merge(p[i], k, cover));
      }
      p[3] = (uint8_t)d;
    } else if (bpp >= 3) {
      uint8_t* p = dest + col * bpp;
      const uint8_t* bk = backdrop + col * bpp;
      for (int i = 0; i < 3; i++) {
        int k = vx_alpha_merge(bk[i], comps[i], s);
        p[i] = (uint8_t)(m_bIgnoreCoverage || cover == 255 ? k : vx_alpha_merge(p[i], k, cover));
      }
    } else if (bpp == 1) {
      // bpp counts bytes, so 1 means an 8-bit device; RenderSpan keeps one-bit devices away from
      // this method.
      int k = vx_alpha_merge(backdrop[col], m_nGrey, s);
      dest[col] =
          (uint8_t)(m_bIgnoreCoverage || cover == 255 ? k : vx_alpha_merge(dest[col], k, cover));
    }
  }
}

int vx_agg_renderer::FillOpaqueRect(const vx_rect& rect) {
  if (m_nAlpha != 255 || m_pBackdrop || !m_pCoverMask.IsNull() || m_pDevice->GetAlphaMaskPtr())
    return 0;
  // The method chosen by Init doubles as the record of the pixel layout. One-bit devices match
  // none of the three, since eight of their pixels share a byte.
  const bool rgb = m_pfnSpan == &vx_agg_renderer::CompositeSpanRGB;
  const bool word = m_pfnSpan == &vx_agg_renderer::CompositeSpanARGB ||
                    m_pfnSpan == &vx_agg_renderer::CompositeSpanCMYK;
  const bool grey = m_pfnSpan == &vx_agg_renderer::CompositeSpanGray;
  if (!rgb && !word && !grey) return 0;
  vx_rect r = rect;
  r.Intersect(m_rcClip);
  // The clip box can come from the caller's region and the writes below are not checked again, so
  // the rectangle is cut to the bitmap as well.
  r.Intersect(vx_rect(0, 0, m_pDevice->GetWidth(), m_pDevice->GetHeight()));
  // Nothing visible counts as done, not as refused.
  if (r.IsEmpty()) return 1;
  const int Bpp = m_pDevice->GetBPP() / 8;
  const int width = r.Width();
  const uint32_t color24 = m_nPixelColor & 0xFFFFFF;
  if (rgb && Bpp == 3) {
    // Three bytes a pixel: one row is laid out, doubling what is written
    // with each copy, and copied to the others; a grey is one memset.
    const size_t row_bytes = (size_t)width * 3;
    const size_t pitch = m_pDevice->GetPitch();
    uint8_t* first = m_pDevice->GetBuffer() + (size_t)r.top * pitch + (size_t)r.left * 3;
    const bool same = m_nBlue == m_nGreen && m_nGreen == m_nRed;
    if (same) {
      memset(first, m_nBlue, row_bytes);
    } else {
      first[0] = (uint8_t)m_nBlue;
      first[1] = (uint8_t)m_nGreen;
      first[2] = (uint8_t)m_nRed;
      // Each copy takes at most the bytes already laid down, so source and target never overlap,
      // as memcpy demands. A width of 10 needs 30 bytes: the first 3 are followed by copies of 3,
      // 6, 12 and 6.
      for (size_t done = 3; done < row_bytes; done *= 2)
        memcpy(first + done, first, done < row_bytes - done ? done : row_bytes - done);
    }
    for (int y = r.top + 1; y < r.bottom; y++) {
      uint8_t* p = first + (size_t)(y - r.top) * pitch;
      if (same)
        memset(p, m_nBlue, row_bytes);
      else
        memcpy(p, first, row_bytes);
    }
    return 1;
  }
  for (int y = r.top; y < r.bottom; y++) {
    uint8_t* p = m_pDevice->GetBuffer() + (size_t)y * m_pDevice->GetPitch() + (size_t)r.left * Bpp;
    if (grey) {
      memset(p, m_nGrey, width);
    } else if (word) {
      for (int x = 0; x < width; x++) memcpy(p + x * 4, &m_nPixelColor, 4);
    } else if (Bpp == 4) {
      // The fourth byte of an RGB32 pixel is left as it was.
      for (int x = 0; x < width; x++) {
        uint32_t v;
        memcpy(&v, p + x * 4, 4);
        v = (v & 0xFF000000u) | color24;
        memcpy(p + x * 4, &v, 4);
      }
    } else {
      for (int x = 0; x < width; x++) {
        p[x * 3] = (uint8_t)m_nBlue;
        p[x * 3 + 1] = (uint8_t)m_nGreen;
        p[x * 3 + 2] = (uint8_t)m_nRed;
      }
    }
  }
  return 1;
}

void vx_agg_renderer::RenderSpan(int y, int x, int len, const uint8_t* covers) {
  if (!m_pBackdrop && !m_pfnSpan) return;
  // Rows are tested here and columns in SpanColumns, both against the clip box alone, so that box
  // must lie within the bitmap.
  if (y < m_rcClip.top || y >= m_rcClip.bottom) return;
  VX_ASSERT(len > 0);
  const int bpp_bits = m_pDevice->GetBPP();
  const int Bpp = bpp_bits / 8;
  uint8_t* row = m_pDevice->GetBuffer() + (size_t)y * m_pDevice->GetPitch();
  uint8_t* dest = bpp_bits == 1 ? row + x / 8 : row + (size_t)x * Bpp;
  const uint8_t* clip_scan = nullptr;
  // The mask's first byte belongs to the corner of the clip box, not of the device: with a box at
  // (10, 5), pixel (12, 7) reads row 2, column 2.
  if (!m_pCoverMask.IsNull()) {
    // Columns left of the box are never read (the column range starts at
    // the box), so the pointer may point before the mask row.
    clip_scan = m_pCoverMask->GetBuffer() + (size_t)(y - m_rcClip.top) * m_pCoverMask->GetPitch() +
                (x - m_rcClip.left);
  }
  uint8_t* extra_alpha = nullptr;
  vx_dib* alpha_mask = m_pDevice->GetAlphaMaskPtr();
  if (alpha_mask && bpp_bits != 1)
    extra_alpha = alpha_mask->GetBuffer() + (size_t)y * alpha_mask->GetPitch() + x;
  if (m_pBackdrop && bpp_bits != 1) {
    const uint8_t* bk_row = m_pBackdrop->GetBuffer() + (size_t)y * m_pBackdrop->GetPitch();
    CompositeSpan(dest, bk_row + (size_t)x * Bpp, Bpp, x, len, covers, m_rcClip.left,
                  m_rcClip.right, clip_scan);
    return;
  }
  // The test at the top lets a null method through when a backdrop is set, and a one-bit device
  // skips the branch above, so it is checked again before the call.
  if (!m_pfnSpan) return;
  (this->*m_pfnSpan)(dest, Bpp, x, len, covers, m_rcClip.left, m_rcClip.right, clip_scan,
                     extra_alpha);
}

// Rectangle operations of vx_dib: transfers, compositing through the
// scanline compositor, filled rectangles and alpha scaling.
#include <string.h>

#include "vx/vx_codec.h"
#include "vx/vx_dib.h"
#include "vx/vx_dib_convert.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_icc.h"
#include "vx/vx_region.h"
#include "vx/vx_scanline_compositor.h"
#include "vx/vx_util.h"

namespace {

// Moves, blends and fills pixel rectangles in a bitmap, and scales its alpha. The transfer and
// composite calls first shrink their rectangle with GetOverlapRect, so the row loops can index
// pixels without further bounds checks; CompositeRect clips against the bitmap itself.
// CompositeBitmap and CompositeMask hand each row to a scanline compositor, while the other
// operations write the bytes directly. Alpha lives either in the fourth byte of an Argb pixel or
// in a separate mask bitmap, and the loops handle both. The int results are 1 for success,
// including an empty rectangle, and 0 for refusal.
void* UsableTransform(void* transform) {
  if (!transform) return nullptr;
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  return (mgr && mgr->GetIccModule()) ? transform : nullptr;
}

// Converts one pixel in place. The input is copied first so that writing the output can't disturb
// bytes still to be read. The codec manager and its ICC module are used unchecked, so the
// transform must have passed through UsableTransform and be non-null.
void TranslatePixel(void* transform, uint8_t* bytes) {
  uint8_t in[4];
  memcpy(in, bytes, 4);
  VX_GetCodecMgr()->GetIccModule()->TranslateScanline(transform, bytes, in, 1);
}

// The colour as four bytes: an ARGB word little-endian (B, G, R, A), a
// CMYK word as C, M, Y, K.
void ColorBytes(uint32_t color, bool cmyk, uint8_t* out) {
  // ARGB 0x80102030 gives the bytes 30 20 10 80 (hex), while CMYK 0x11223344 gives 11 22 33 44.
  if (cmyk) {
    out[0] = (uint8_t)(color >> 24);
    out[1] = (uint8_t)(color >> 16);
    out[2] = (uint8_t)(color >> 8);
    out[3] = (uint8_t)color;
  } else {
    out[0] = (uint8_t)color;
    out[1] = (uint8_t)(color >> 8);
    out[2] = (uint8_t)(color >> 16);
    out[3] = (uint8_t)(color >> 24);
  }
}

// The colour in the destination's pixel bytes; false when it can't be
// expressed (an RGB colour on a CMYK bitmap without a transform).
bool DestColor(const vx_dib* dib, uint32_t color, int alpha_flag, int alpha, void* transform,
               uint8_t* out) {
  // alpha_flag packs two things: a nonzero value above the low byte marks the colour as CMYK, and
  // the low byte then carries the alpha, since a CMYK word has no room for one.
  const bool color_cmyk = (alpha_flag >> 8) != 0;
  ColorBytes(color, color_cmyk, out);
  if (transform) {
    TranslatePixel(transform, out);
  } else if (!color_cmyk && dib->IsCmykImage()) {
    return false;
  } else if (color_cmyk && !dib->IsCmykImage()) {
    int r, g, b;
    vx_cmyk_to_srgb_adobe_1(out[0], out[1], out[2], out[3], r, g, b);
    out[0] = (uint8_t)b;
    out[1] = (uint8_t)g;
    out[2] = (uint8_t)r;
  }
  // Set last, because byte 3 may still hold K or whatever the transform wrote. On a CMYK bitmap
  // byte 3 is the K ink and must be left alone.
  if (!dib->IsCmykImage()) out[3] = (uint8_t)alpha;
  return true;
}

inline uint8_t* Row(const vx_dib_source* dib, int y) {
  return dib->GetBuffer() + (size_t)y * dib->GetPitch();
}

// Address of the separate alpha plane at column x, one byte per pixel. Null means the bitmap has
// no such plane, so callers must test the result before writing through it.
inline uint8_t* MaskRow(const vx_dib_source* dib, int y, int x) {
  vx_dib* mask = dib->GetAlphaMaskPtr();
  if (!mask || !mask->GetBuffer()) return nullptr;
  return mask->GetBuffer() + (size_t)y * mask->GetPitch() + x;
}

// The clip row of a MaskF region for destination row y from column x.
const uint8_t* ClipRow(const vx_region* clip, int x, int y) {
  // Null here means no per-pixel clipping; a plain rectangular clip has already been applied by
  // GetOverlapRect.
  if (!clip || clip->GetType() != vx_region::MaskF) return nullptr;
  const vx_dib* mask = clip->GetMask().GetObject();
  // The clip mask starts at the corner of the region's box, not at the bitmap's origin: with
  // box.left 10, column 15 reads mask byte 5. The position must lie inside the box, which
  // GetOverlapRect ensures by intersecting with it.
  return mask->GetScanline(y - clip->GetBox().top) + (x - clip->GetBox().left);
}

}  // namespace

// Shrinks a copy rectangle to what lies inside the source, this bitmap and the clip box, and moves
// both origins by the same amount. For example, dest_left -5, src_left 0 and width 20 on a bitmap
// 10 wide, with a source 100 wide, become dest_left 0, src_left 5 and width 10.
void vx_dib_source::GetOverlapRect(int& dest_left, int& dest_top, int& width, int& height,
                                   int src_width, int src_height, int& src_left, int& src_top,
                                   const vx_region* clip) const {
  if (width == 0 || height == 0) return;
  VX_ASSERT(width > 0 && height > 0);
  if (dest_left > m_Width || dest_top > m_Height) {
    width = height = 0;
    return;
  }
  // 64-bit offsets: hostile positions must not wrap around.
  const int64_t off_x = (int64_t)dest_left - src_left;
  const int64_t off_y = (int64_t)dest_top - src_top;
  int64_t l = src_left > 0 ? src_left : 0, t = src_top > 0 ? src_top : 0;
  int64_t r = (int64_t)src_left + width, b = (int64_t)src_top + height;
  if (r > src_width) r = src_width;
  if (b > src_height) b = src_height;
  // The source range is now expressed in destination coordinates, so one intersection can apply
  // the bitmap and clip limits together. Subtracting the same offset later gives the source origin
  // back.
  l += off_x;
  r += off_x;
  t += off_y;
  b += off_y;
  int64_t cl = 0, ct = 0, cr = m_Width, cb = m_Height;
  if (clip) {
    const vx_rect& box = clip->GetBox();
    cl = box.left > cl ? box.left : cl;
    ct = box.top > ct ? box.top : ct;
    cr = box.right < cr ? box.right : cr;
    cb = box.bottom < cb ? box.bottom : cb;
  }
  if (l < cl) l = cl;
  if (t < ct) t = ct;
  if (r > cr) r = cr;
  if (b > cb) b = cb;
  // Nothing overlaps. Callers recognise this by the zero width and height and must return before
  // using the origins.
  if (l >= r || t >= b) {
    dest_left = dest_top = width = height = 0;
    src_left = (int)(0 - off_x);
    src_top = (int)(0 - off_y);
    width = height = 0;
    return;
  }
  dest_left = (int)l;
  dest_top = (int)t;
  src_left = (int)(l - off_x);
  src_top = (int)(t - off_y);
  width = (int)(r - l);
  height = (int)(b - t);
}

// Copies pixels without blending. Equal formats are copied raw; otherwise the conversion is left
// to VX_ConvertBuffer, which a destination with a palette or 1 bit per pixel refuses. A source row
// that can't be read returns 0, with the earlier rows already written.
int vx_dib::TransferBitmap(int dest_left, int dest_top, int width, int height,
                           const vx_dib_source* src, int src_left, int src_top, void* transform) {
  if (!m_pBuffer || !src) return 0;
  GetOverlapRect(dest_left, dest_top, width, height, src->GetWidth(), src->GetHeight(), src_left,
                 src_top, nullptr);
  if (width == 0 || height == 0) return 1;
  transform = UsableTransform(transform);
  const VX_DibFormat format = GetFormat();
  if (!transform && format == src->GetFormat()) {
    for (int i = 0; i < height; i++) {
      const uint8_t* s = src->GetScanline(src_top + i);
      if (!s) return 0;
      uint8_t* d = Row(this, dest_top + i);
      // Source and destination may start at different bit positions within a byte, so bits are
      // moved one at a time. The leftmost pixel is the high bit: column 10 is bit 0x20 of byte 1.
      if (m_bpp == 1) {
        for (int j = 0; j < width; j++) {
          const int sx = src_left + j, dx = dest_left + j;
          const uint8_t bit = (uint8_t)(0x80 >> (dx % 8));
          if (s[sx / 8] & (0x80 >> (sx % 8)))
            d[dx / 8] |= bit;
          else
            d[dx / 8] &= (uint8_t)~bit;
        }
      } else {
        const size_t bpp = (size_t)m_bpp / 8;
        memcpy(d + dest_left * bpp, s + src_left * bpp, width * bpp);
      }
    }
    return 1;
  }
  if (m_pPalette) return 0;
  // Destinations of 1 bit can't receive a conversion.
  if (m_bpp == 1) return 0;
  // An 8-bit destination has no palette at this point, so the conversion is asked for plain 8-bit
  // values.
  const VX_DibFormat dest_format = m_bpp == 8 ? VX_DIB_8bppMask : format;
  uint32_t* palette = nullptr;
  const int ok =
      VX_ConvertBuffer(dest_format, Row(this, dest_top) + dest_left * m_bpp / 8, (int)m_Pitch,
                       width, height, src, src_left, src_top, palette, transform);
  VX_FreeMemory(palette);
  return ok;
}

// Replaces the pixels with the colour, using the mask as their alpha. This is not a blend: the old
// content of the rectangle is lost, even where the mask is zero.
int vx_dib::TransferMask(int dest_left, int dest_top, int width, int height,
                         const vx_dib_source* mask, uint32_t color, int src_left, int src_top,
                         int alpha_flag, void* transform) {
  if (!m_pBuffer || !mask) return 0;
  VX_ASSERT(HasAlpha() && (m_bpp >= 24));
  VX_ASSERT(mask->IsAlphaMask());
  GetOverlapRect(dest_left, dest_top, width, height, mask->GetWidth(), mask->GetHeight(), src_left,
                 src_top, nullptr);
  if (width == 0 || height == 0) return 1;
  // Below 256 the flag holds no CMYK marker, so the alpha comes from the top byte of the ARGB
  // colour; otherwise it is the flag's low byte.
  const int alpha = alpha_flag < 256 ? (int)(color >> 24) : (alpha_flag & 0xFF);
  uint8_t bytes[4];
  if (!DestColor(this, color, alpha_flag, alpha, UsableTransform(transform), bytes)) return 0;
  const int bpp = m_bpp / 8;
  const bool one_bit = mask->GetBPP() == 1;
  for (int i = 0; i < height; i++) {
    const uint8_t* m = mask->GetScanline(src_top + i);
    if (!m) return 0;
    uint8_t* d = Row(this, dest_top + i) + (size_t)dest_left * bpp;
    uint8_t* a = MaskRow(this, dest_top + i, dest_left);
    for (int j = 0; j < width; j++, d += bpp) {
      int coverage;
      bool on = true;
      if (one_bit) {
        const int x = src_left + j;
        on = (m[x / 8] >> (7 - x % 8)) & 1;
        coverage = on ? alpha : 0;
      } else {
        // Mask value and colour alpha multiply: 128 with alpha 128 gives 128 * 128 / 255 = 64. The
        // colour bytes are written at full strength, as only the alpha carries the coverage.
        coverage = m[src_left + j] * alpha / 255;
      }
      if (GetFormat() == VX_DIB_Argb) {
        if (on) {
          memcpy(d, bytes, 3);
          d[3] = (uint8_t)coverage;
        } else {
          // Pixels under a clear mask bit are zeroed, colour and alpha alike. An 8-bit mask value
          // of zero instead keeps the colour bytes and sets only the alpha to zero.
          memset(d, 0, 4);
        }
      } else {
        if (on)
          memcpy(d, bytes, bpp);
        else
          memset(d, 0, bpp);
        if (a) a[j] = (uint8_t)coverage;
      }
    }
  }
  return 1;
}

int vx_dib::CompositeBitmap(int dest_left, int dest_top, int width, int height,
                            const vx_dib_source* src, int src_left, int src_top, int blend,
                            const vx_region* clip, int rgb_byte_order, void* transform) {
  if (!m_pBuffer || !src) return 0;
  VX_ASSERT(!src->IsAlphaMask());
  VX_ASSERT(m_bpp >= 8);
  // Only rectangular and MaskF regions are supported. The box limits the rectangle in both cases;
  // a MaskF region also supplies a coverage row per scanline.
  if (clip && clip->GetType() != vx_region::Rect) VX_ASSERT(clip->GetType() == vx_region::MaskF);
  GetOverlapRect(dest_left, dest_top, width, height, src->GetWidth(), src->GetHeight(), src_left,
                 src_top, clip);
  if (width == 0 || height == 0) return 1;
  const bool masked = clip && clip->GetType() == vx_region::MaskF;
  vx_scanline_compositor compositor;
  if (!compositor.Init(GetFormat(), src->GetFormat(), src->GetPalette(), 0, blend, masked,
                       rgb_byte_order, 0, transform))
    return 0;
  const int dbpp = m_bpp / 8;
  const int sbpp = src->GetBPP();
  for (int i = 0; i < height; i++) {
    uint8_t* d = Row(this, dest_top + i) + (size_t)dest_left * dbpp;
    const uint8_t* s = src->GetScanline(src_top + i);
    if (!s) return 0;
    // Either alpha row may be null when that bitmap has no separate plane. Both are already
    // advanced to the first column, in step with d and with the 16-bit-and-up source pointer.
    const uint8_t* s_alpha = MaskRow(src, src_top + i, src_left);
    uint8_t* d_alpha = MaskRow(this, dest_top + i, dest_left);
    const uint8_t* c = masked ? ClipRow(clip, dest_left, dest_top + i) : nullptr;
    // Sources under 16 bits take the palette path, which receives src_left separately because a
    // 1-bit row can start in the middle of a byte.
    if (sbpp >= 16 && !src->IsCmykImage())
      compositor.CompositeRgbBitmapLine(d, s + (size_t)src_left * (sbpp / 8), width, c, s_alpha,
                                        d_alpha);
    else if (sbpp >= 16)
      compositor.CompositeCmykBitmapLine(d, s + (size_t)src_left * (sbpp / 8), width, c, s_alpha,
                                         d_alpha);
    else
      compositor.CompositePalBitmapLine(d, s, src_left, width, c, s_alpha, d_alpha);
  }
  return 1;
}

int vx_dib::CompositeMask(int dest_left, int dest_top, int width, int height,
                          const vx_dib_source* mask, uint32_t color, int src_left, int src_top,
                          int blend, const vx_region* clip, int rgb_byte_order, int alpha_flag,
                          void* transform) {
  if (!m_pBuffer || !mask) return 0;
  VX_ASSERT(mask->IsAlphaMask());
  VX_ASSERT(m_bpp >= 8);
  if (clip && clip->GetType() != vx_region::Rect) VX_ASSERT(clip->GetType() == vx_region::MaskF);
  GetOverlapRect(dest_left, dest_top, width, height, mask->GetWidth(), mask->GetHeight(), src_left,
                 src_top, clip);
  if (width == 0 || height == 0) return 1;
  const int alpha = (alpha_flag & 0xFF00) ? (alpha_flag & 0xFF) : (int)(color >> 24);
  // A fully transparent colour would change nothing, so this succeeds without setting up the
  // compositor.
  if (alpha == 0) return 1;
  const bool masked = clip && clip->GetType() == vx_region::MaskF;
  vx_scanline_compositor compositor;
  if (!compositor.Init(GetFormat(), mask->GetFormat(), nullptr, color, blend, masked,
                       rgb_byte_order, alpha_flag, transform))
    return 0;
  const int dbpp = m_bpp / 8;
  for (int i = 0; i < height; i++) {
    uint8_t* d = Row(this, dest_top + i) + (size_t)dest_left * dbpp;
    const uint8_t* m = mask->GetScanline(src_top + i);
    if (!m) return 0;
    uint8_t* d_alpha = MaskRow(this, dest_top + i, dest_left);
    const uint8_t* c = masked ? ClipRow(clip, dest_left, dest_top + i) : nullptr;
    // A bit mask passes its starting column as an argument, since a pointer can't address a single
    // bit; a byte mask simply advances the pointer.
    if (mask->GetBPP() == 1)
      compositor.CompositeBitMaskLine(d, m, src_left, width, c, d_alpha);
    else
      compositor.CompositeByteMaskLine(d, m + src_left, width, c, d_alpha);
  }
  return 1;
}

// Fills a rectangle with one colour, blending by alpha except on 1-bit bitmaps, where each pixel
// is set or cleared outright. The 1-bit, 8-bit and wider cases each have their own loop.
int vx_dib::CompositeRect(int left, int top, int width, int height, uint32_t color, int alpha_flag,
                          void* transform) {
  if (!m_pBuffer) return 0;
  const int alpha = alpha_flag < 256 ? (int)(color >> 24) : (alpha_flag & 0xFF);
  if (alpha == 0) return 1;
  // The far edges in 64 bits, so that hostile sizes can't wrap around.
  auto edge = [](int start, int size) {
    const int64_t e = (int64_t)start + size;
    return (int)(e > 0x7FFFFFFF ? 0x7FFFFFFF : e < -0x7FFFFFFF ? -0x7FFFFFFF : e);
  };
  vx_rect rect(left, top, edge(left, width), edge(top, height));
  rect.Intersect(vx_rect(0, 0, m_Width, m_Height));
  if (rect.IsEmpty()) return 1;
  transform = UsableTransform(transform);
  const bool color_cmyk = (alpha_flag >> 8) != 0;
  const int w = rect.Width();
  if (m_bpp == 1) {
    VX_ASSERT(!IsCmykImage() && (uint8_t)(alpha_flag >> 8) == 0);
    // With a palette, only an exact match with entry 1 sets the bits, and any other colour clears
    // them. Without one, a low byte of 0xFF sets them.
    const int index = m_pPalette ? (color == m_pPalette[1] ? 1 : 0) : ((color & 0xFF) == 0xFF);
    for (int y = rect.top; y < rect.bottom; y++) {
      uint8_t* d = Row(this, y);
      for (int x = rect.left; x < rect.right; x++) {
        const uint8_t bit = (uint8_t)(0x80 >> (x % 8));
        if (index)
          d[x / 8] |= bit;
        else
          d[x / 8] &= (uint8_t)~bit;
      }
    }
    return 1;
  }
  if (m_bpp == 8) {
    // An alpha mask is filled towards full coverage whatever the colour; other 8-bit bitmaps get a
    // single value derived from the colour.
    int v = 255;
    if (!IsAlphaMask()) {
      uint8_t bytes[4];
      ColorBytes(color, color_cmyk, bytes);
      if (transform) {
        uint8_t out[4] = {0, 0, 0, 0};
        VX_GetCodecMgr()->GetIccModule()->TranslateScanline(transform, out, bytes, 1);
        v = out[0];
      } else {
        int r = bytes[2], g = bytes[1], b = bytes[0];
        if (color_cmyk) vx_cmyk_to_srgb_adobe_1(bytes[0], bytes[1], bytes[2], bytes[3], r, g, b);
        v = vx_rgb_to_gray(r, g, b);
      }
      // CMYK values count ink rather than light, so the grey is inverted: white, 255, becomes 0.
      if (IsCmykImage()) v = 255 - v;
    }
    for (int y = rect.top; y < rect.bottom; y++) {
      uint8_t* d = Row(this, y) + rect.left;
      if (alpha == 255) {
        memset(d, v, (size_t)w);
        continue;
      }
      // Weighted average of old and new: a pixel of 100 with v 255 and alpha 128 becomes (100 *
      // 127 + 255 * 128) / 255 = 177.
      for (int x = 0; x < w; x++) d[x] = (uint8_t)((d[x] * (255 - alpha) + v * alpha) / 255);
    }
    return 1;
  }
  VX_ASSERT(m_bpp >= 24);
  uint8_t c[4];
  if (!DestColor(this, color, alpha_flag, alpha, transform, c)) return 0;
  const int bpp = m_bpp / 8;
  const VX_DibFormat format = GetFormat();
  for (int y = rect.top; y < rect.bottom; y++) {
    uint8_t* d = Row(this, y) + (size_t)rect.left * bpp;
    uint8_t* a = MaskRow(this, y, rect.left);
    for (int x = 0; x < w; x++, d += bpp) {
      if (alpha == 255) {
        // An Argb pixel is complete after this copy, because DestColor put the alpha, here 255, in
        // the fourth byte. A separate plane has to be set on its own.
        memcpy(d, c, bpp);
        if (a) a[x] = 255;
        continue;
      }
      if (!HasAlpha()) {
        for (int k = 0; k < bpp; k++) d[k] = (uint8_t)((d[k] * (255 - alpha) + c[k] * alpha) / 255);
        continue;
      }
      // Without a readable alpha plane the existing pixel counts as opaque.
      const int old_alpha = format == VX_DIB_Argb ? d[3] : (a ? a[x] : 255);
      const int n = format == VX_DIB_Argb ? 3 : bpp;
      // A fully transparent pixel has no visible colour to mix with, so the new colour and alpha
      // simply replace it.
      if (old_alpha == 0) {
        memcpy(d, c, n);
        if (format == VX_DIB_Argb)
          d[3] = (uint8_t)alpha;
        else if (a)
          a[x] = (uint8_t)alpha;
        continue;
      }
      // Union of the two alphas: 128 over 128 gives 128 + 128 - 64 = 192. The new colour's share
      // is then 128 * 255 / 192 = 170, so it weighs more than its own alpha. The divisor can't be
      // zero, since alpha is at least 1 here and the union is never below it.
      const int new_alpha = alpha + old_alpha - old_alpha * alpha / 255;
      const int ratio = alpha * 255 / new_alpha;
      for (int k = 0; k < n; k++) d[k] = (uint8_t)((d[k] * (255 - ratio) + ratio * c[k]) / 255);
      if (format == VX_DIB_Argb)
        d[3] = (uint8_t)new_alpha;
      else if (a)
        a[x] = (uint8_t)new_alpha;
    }
  }
  return 1;
}

// Scales the bitmap's whole alpha by alpha / 255, with the argument clamped to 0..255. The bitmap
// is first converted, where needed, to a format that can hold the result, so its format and buffer
// may change; take row pointers only after the call.
int vx_dib::MultiplyAlpha(int alpha) {
  if (!m_pBuffer) return 0;
  if (alpha < 0) alpha = 0;
  if (alpha > 255) alpha = 255;
  switch (GetFormat()) {
    case VX_DIB_1bppMask:
      if (!ConvertFormat(VX_DIB_8bppMask)) return 0;
      break;
    case VX_DIB_8bppMask:
    case VX_DIB_Argb:
      break;
    case VX_DIB_1bppCmykIndexed:
    case VX_DIB_8bppCmykIndexed:
      if (!ConvertFormat(VX_DIB_8bppCmykIndexedAlpha)) return 0;
      break;
    case VX_DIB_Cmyk:
      if (!ConvertFormat(VX_DIB_Cmyka)) return 0;
      break;
    default:
      if (!HasAlpha() && !ConvertFormat(VX_DIB_Argb)) return 0;
      break;
  }
  if (GetFormat() == VX_DIB_Argb) {
    for (int y = 0; y < m_Height; y++) {
      uint8_t* p = Row(this, y) + 3;
      for (int x = 0; x < m_Width; x++, p += 4) *p = (uint8_t)(*p * alpha / 255);
    }
    return 1;
  }
  // A mask bitmap is its own alpha; other formats that reach this point keep it in the separate
  // plane, one byte per pixel.
  vx_dib* target = IsAlphaMask() ? this : m_pAlphaMask;
  if (!target || !target->m_pBuffer) return 0;
  for (int y = 0; y < m_Height; y++) {
    uint8_t* p = Row(target, y);
    for (int x = 0; x < m_Width; x++) p[x] = (uint8_t)(p[x] * alpha / 255);
  }
  return 1;
}

// Multiplies the alpha by a mask, pixel by pixel. A bitmap without alpha has nothing to multiply,
// so the mask is loaded as its alpha channel instead.
int vx_dib::MultiplyAlpha(const vx_dib_source* mask) {
  if (!m_pBuffer || !mask) return 0;
  VX_ASSERT(mask->IsAlphaMask());
  if (!IsAlphaMask() && !HasAlpha()) return LoadChannel(VX_DIB_Alpha, mask, VX_DIB_Alpha);
  vx_dib* stretched = nullptr;
  if (mask->GetWidth() != m_Width || mask->GetHeight() != m_Height) {
    // A mask that can't be stretched (no memory) refuses the operation
    // instead of stopping the program.
    stretched = mask->StretchTo(m_Width, m_Height, 0, nullptr);
    if (!stretched) return 0;
    mask = stretched;
  }
  // From here on failures set ok and fall through rather than return, so that the stretched copy
  // is deleted at the end.
  int ok = 1;
  if (IsAlphaMask()) {
    if (!ConvertFormat(VX_DIB_8bppMask)) {
      ok = 0;
    } else {
      for (int y = 0; y < m_Height; y++) {
        const uint8_t* m = mask->GetScanline(y);
        if (!m) {
          ok = 0;
          break;
        }
        uint8_t* p = Row(this, y);
        for (int x = 0; x < m_Width; x++) {
          // A 1-bit mask keeps or clears the value; a byte mask scales it, so 128 on 200 gives
          // 100.
          if (mask->GetBPP() == 1)
            p[x] = ((m[x / 8] >> (7 - x % 8)) & 1) ? p[x] : 0;
          else
            p[x] = (uint8_t)(m[x] * p[x] / 255);
        }
      }
    }
  } else if (GetFormat() == VX_DIB_Argb) {
    // A 1-bit mask is refused for Argb, leaving the pixels unchanged.
    if (mask->GetBPP() == 1) {
      ok = 0;
    } else {
      for (int y = 0; y < m_Height; y++) {
        const uint8_t* m = mask->GetScanline(y);
        if (!m) {
          ok = 0;
          break;
        }
        uint8_t* p = Row(this, y) + 3;
        for (int x = 0; x < m_Width; x++, p += 4) *p = (uint8_t)(m[x] * *p / 255);
      }
    }
  } else {
    // The alpha plane is a bitmap too, so the same method runs on it, with the mask already at
    // this bitmap's size.
    ok = m_pAlphaMask ? m_pAlphaMask->MultiplyAlpha(mask) : 0;
  }
  delete stretched;
  return ok;
}

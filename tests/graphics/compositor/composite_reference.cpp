/*
 * Works out, pixel by pixel and in plain integer arithmetic, what compositing one source row onto
 * a destination row gives for a Setup. Composite brings each source colour into the destination's
 * family (RGB, CMYK or grey), derives a coverage from alpha, clip and mask, blends, and merges the
 * result into the rows in place. Blend values come from vx_blend.h and are not recomputed here.
 * ExpectedInit tells separately which setups are to be accepted; Composite does not consult it, so
 * a caller must.
 */
#include "composite_reference.h"

#include "vx/vx_blend.h"
#include "vx/vx_util.h"

namespace composite_ref {
namespace {

enum Family : int { kRgb, kCmyk, kGray };

// A format is read as bit fields: the low byte holds the bits per pixel, 0x200 marks alpha and
// 0x400 CMYK.
bool IsCmyk(VX_DibFormat f) { return (f & 0x400) != 0; }
bool HasAlpha(VX_DibFormat f) { return (f & 0x200) != 0; }
int Bits(VX_DibFormat f) { return f & 0xFF; }
bool IsMask(VX_DibFormat f) { return f == VX_DIB_8bppMask || f == VX_DIB_1bppMask; }

// The depth is tested first, so an 8-bit CMYK destination also counts as grey. Its bytes are ink,
// which MaskColor and Composite allow for by inverting.
Family DestFamily(VX_DibFormat dst) {
  if (Bits(dst) == 8) return kGray;
  return IsCmyk(dst) ? kCmyk : kRgb;
}

// Divides once, after the sum, so a = 0 returns back and a = 255 returns src exactly. Example:
// back 100, src 200, a 128 gives 38300 / 255 = 150.
int Merge(int back, int src, int a) { return ((255 - a) * back + src * a) / 255; }
// Never less than either input for values in 0..255, so it can serve as a divisor once one of them
// is nonzero. Example: 128 and 128 give 256 - 64 = 192.
int Union(int a, int b) { return a + b - a * b / 255; }
int Gray(int r, int g, int b) { return (30 * r + 59 * g + 11 * b) / 100; }

// Runs the test's own Little CMS transform on one pixel.
void Cms(cmsHTRANSFORM t, const uint8_t* in, uint8_t* out) { cmsDoTransform(t, in, out, 1); }

// Blue, green, red of a CMYK colour through the press conversion.
void CmykToBgr(const uint8_t* cmyk, int* bgr) {
  int r, g, b;
  vx_cmyk_to_srgb_adobe_1(cmyk[0], cmyk[1], cmyk[2], cmyk[3], r, g, b);
  bgr[0] = b;
  bgr[1] = g;
  bgr[2] = r;
}

// A source colour given by its own bytes (BGR or CMYK) into the
// destination's family.
void Convert(const Setup& st, bool src_cmyk, const uint8_t* px, Family fam, int* out) {
  // Zeroed and larger than four bytes, so components the transform does not write read as 0.
  uint8_t t[16] = {0};
  // A transform replaces every built-in conversion, even between equal families; its output must
  // already be in the destination's component order.
  if (st.transform) {
    Cms(st.transform, px, t);
    if (fam == kGray) {
      out[0] = t[0];
    } else {
      for (int c = 0; c < 4; c++) out[c] = t[c];
    }
    return;
  }
  int bgr[3];
  if (src_cmyk) {
    if (fam == kCmyk) {
      for (int c = 0; c < 4; c++) out[c] = px[c];
      return;
    }
    CmykToBgr(px, bgr);
  } else {
    bgr[0] = px[0];
    bgr[1] = px[1];
    bgr[2] = px[2];
  }
  if (fam == kGray) {
    out[0] = Gray(bgr[2], bgr[1], bgr[0]);
  } else {
    for (int c = 0; c < 3; c++) out[c] = bgr[c];
  }
}

// Palette entry `index` in the destination's family.
void PaletteColor(const Setup& st, const Rows& rows, int index, Family fam, int* out) {
  const bool src_cmyk = IsCmyk(st.src);
  const bool one_bit = Bits(st.src) == 1;
  // The order of the tests matters: a given palette wins, then a transform gets the ramp, then
  // grey takes the index itself, and only after that are default palette words built.
  if (!st.palette && st.transform) {
    // A ramp value, the same for every component the transform reads.
    uint8_t ramp[16];
    for (uint8_t& v : ramp) v = (uint8_t)(one_bit ? index * 255 : index);
    uint8_t t[16] = {0};
    Cms(st.transform, ramp, t);
    for (int c = 0; c < 4; c++) out[c] = t[c];
    return;
  }
  if (!st.palette && fam == kGray) {
    // Grey destinations take the plain ramp.
    out[0] = one_bit ? index * 255 : index;
    return;
  }
  uint32_t w;
  if (st.palette) {
    w = rows.palette[index];
  } else if (one_bit) {
    // Default entries run from black to white. In CMYK words the low byte is black ink, so index 0
    // is full black and index 1 no ink; with 8 bits, index 200 leaves 255 - 200 = 55 of black.
    w = src_cmyk ? (index ? 0u : 0xFFu) : (index ? 0xFFFFFFFFu : 0xFF000000u);
  } else {
    w = src_cmyk ? (uint32_t)(255 - index) : (uint32_t)index * 0x010101u;
  }
  uint8_t px[4];
  // CMYK words hold cyan in the top byte, RGB words blue in the lowest, so the two are unpacked
  // from opposite ends.
  if (src_cmyk) {
    px[0] = (uint8_t)(w >> 24);
    px[1] = (uint8_t)(w >> 16);
    px[2] = (uint8_t)(w >> 8);
    px[3] = (uint8_t)w;
  } else {
    px[0] = (uint8_t)w;
    px[1] = (uint8_t)(w >> 8);
    px[2] = (uint8_t)(w >> 16);
    px[3] = (uint8_t)(w >> 24);
  }
  Convert(st, src_cmyk, px, fam, out);
}

// The mask colour in the destination's family, and its alpha.
void MaskColor(const Setup& st, Family fam, int* out, int* alpha) {
  // A CMYK colour fills all four bytes of mask_color, so its alpha travels in the low byte of
  // alpha_flag: 256 + 128 means CMYK with alpha 128.
  const bool cmyk = st.alpha_flag >= 256;
  uint8_t px[4];
  if (cmyk) {
    *alpha = st.alpha_flag & 0xFF;
    for (int c = 0; c < 4; c++) px[c] = (uint8_t)(st.mask_color >> (24 - 8 * c));
  } else {
    *alpha = (int)(st.mask_color >> 24);
    for (int c = 0; c < 4; c++) px[c] = (uint8_t)(st.mask_color >> (8 * c));
  }
  Convert(st, cmyk, px, fam, out);
  // 8-bit CMYK destinations take the mask grey as ink.
  if (fam == kGray && IsCmyk(st.dst)) out[0] = 255 - out[0];
}

void BlendRgb(int mode, const int* s, const int* d, int* x) {
  if (mode >= 21) {
    uint8_t sb[3] = {(uint8_t)s[0], (uint8_t)s[1], (uint8_t)s[2]};
    uint8_t db[3] = {(uint8_t)d[0], (uint8_t)d[1], (uint8_t)d[2]};
    _RGB_Blend(mode, sb, db, x);
    return;
  }
  for (int c = 0; c < 3; c++) x[c] = mode ? _BLEND(mode, d[c], s[c]) : s[c];
}
void BlendCmyk(int mode, const int* s, const int* d, int* x) {
  if (mode >= 21) {
    uint8_t sb[4], db[4];
    for (int c = 0; c < 4; c++) {
      sb[c] = (uint8_t)s[c];
      db[c] = (uint8_t)d[c];
    }
    _CMYK_Blend(mode, sb, db, x);
    return;
  }
  // Blending is defined on light, so inks are complemented before and after. Multiply of 200 over
  // 100 gives 255 - 155 * 55 / 255 = 222, a darker ink.
  for (int c = 0; c < 4; c++) x[c] = mode ? 255 - _BLEND(mode, 255 - d[c], 255 - s[c]) : s[c];
}
// Grey has no hue or saturation, so modes 21 to 23 keep the backdrop and 24 takes the source.
int BlendGray(int mode, int d, int s) {
  if (mode == 0) return s;
  if (mode < 21) return _BLEND(mode, d, s);
  return mode == 24 ? s : d;
}

bool EffectiveByteOrder(const Setup& st) {
  return st.byte_order &&
         (st.dst == VX_DIB_Rgb || st.dst == VX_DIB_Rgb32 || st.dst == VX_DIB_Argb) &&
         !HasAlphaRow(st.src) && LineFor(st.src) != kCmykLine;
}

}  // namespace

bool HasAlphaRow(VX_DibFormat f) { return HasAlpha(f) && f != VX_DIB_Argb; }

// Masks are tested first, since their 1 or 8 bits would otherwise make them palette sources.
Line LineFor(VX_DibFormat src) {
  if (src == VX_DIB_8bppMask) return kByteMaskLine;
  if (src == VX_DIB_1bppMask) return kBitMaskLine;
  if (Bits(src) <= 8) return kPalLine;
  return IsCmyk(src) ? kCmykLine : kRgbLine;
}

int ExpectedInit(const Setup& st) {
  if (Bits(st.dst) == 1) return 0;
  if (IsMask(st.src))
    return (st.dst == VX_DIB_Cmyk || st.dst == VX_DIB_Cmyka) && st.alpha_flag < 256 && !st.transform
               ? 0
               : 1;
  // No built-in conversion leads from RGB to CMYK, so such a pair needs a transform.
  if (IsCmyk(st.dst) && !IsCmyk(st.src) && !st.transform) return 0;
  return 1;
}

void Composite(const Setup& st, Rows* rows) {
  const Line line = LineFor(st.src);
  const bool is_mask = line == kByteMaskLine || line == kBitMaskLine;
  const Family fam = DestFamily(st.dst);
  const bool byte_order = EffectiveByteOrder(st);
  const int src_bytes = Bits(st.src) / 8;
  const bool src_alpha_row = HasAlphaRow(st.src) && Bits(st.src) != 1;
  const bool dst_alpha_row = HasAlphaRow(st.dst);
  // A source that brings no alpha of its own and is laid down in normal
  // mode through a clip row leaves transparent pixels alone at coverage 0.
  const bool opaque_source = !is_mask && !src_alpha_row && st.src != VX_DIB_Argb;
  // Palette sources ignore the blend mode on colour destinations; the grey branch reads st.blend
  // itself.
  const int blend = (line == kPalLine && fam != kGray) ? 0 : st.blend;
  int mask_color[4] = {0};
  int mask_alpha = 0;
  if (is_mask) MaskColor(st, fam, mask_color, &mask_alpha);

  for (int i = 0; i < rows->n; i++) {
    const uint8_t* clip = st.clip ? rows->clip.data() : nullptr;
    int s[4] = {0};
    int a;  // coverage
    if (is_mask) {
      for (int c = 0; c < 4; c++) s[c] = mask_color[c];
      if (line == kBitMaskLine) {
        const int bit = rows->src_left + i;
        // Bits count from the top of each byte: position 10 is bit 5 of byte 1. A clear bit leaves
        // the pixel wholly untouched, alpha included.
        if (!((rows->src[bit / 8] >> (7 - bit % 8)) & 1)) continue;
        a = clip ? mask_alpha * clip[i] / 255 : mask_alpha;
      } else {
        const int m = rows->src[i];
        // Multiplies everything before dividing: 2 * 200 * 200 / 255 / 255 is 1, while dividing
        // after the first product would give 0.
        a = clip ? mask_alpha * clip[i] * m / 255 / 255 : mask_alpha * m / 255;
      }
    } else {
      int alpha = 255;
      if (line == kPalLine) {
        int index;
        if (Bits(st.src) == 1) {
          const int bit = rows->src_left + i;
          index = (rows->src[bit / 8] >> (7 - bit % 8)) & 1;
        } else {
          index = rows->src[i];
        }
        if (fam != kGray || st.dst != VX_DIB_8bppMask) PaletteColor(st, *rows, index, fam, s);
      } else {
        const uint8_t* px = rows->src.data() + src_bytes * i;
        if (st.dst != VX_DIB_8bppMask) Convert(st, line == kCmykLine, px, fam, s);
        if (st.src == VX_DIB_Argb) alpha = px[3];
      }
      if (src_alpha_row) alpha = rows->src_alpha[i];
      a = clip ? alpha * clip[i] / 255 : alpha;
    }

    // A mask destination stores coverage only, so colour and blend mode play no part. This must
    // precede the grey branch, as the format is 8-bit too.
    if (st.dst == VX_DIB_8bppMask) {
      rows->dst[i] = (uint8_t)Union(rows->dst[i], a);
      continue;
    }
    if (fam == kGray) {
      // Ink is turned into grey for the arithmetic and back when stored. Mask colours were already
      // turned into ink, so for them both sides stay as they are.
      const bool invert = IsCmyk(st.dst) && !is_mask;
      int d = invert ? 255 - rows->dst[i] : rows->dst[i];
      const int gblend = is_mask ? 0 : st.blend;
      int g = s[0];
      if (dst_alpha_row) {
        uint8_t& da = rows->dst_alpha[i];
        const int back = da;
        if (back == 0) {
          // Over a transparent backdrop a mask stores its colour even at coverage 0; other sources
          // leave the pixel alone.
          if (a != 0 || is_mask) {
            d = g;
            da = (uint8_t)a;
          }
        } else if (a != 0) {
          const int na = Union(back, a);
          da = (uint8_t)na;
          d = Merge(d, BlendGray(gblend, d, g), a * 255 / na);
        }
      } else if (a != 0) {
        d = Merge(d, BlendGray(gblend, d, g), a);
      }
      rows->dst[i] = (uint8_t)(invert ? 255 - d : d);
      continue;
    }

    const int nc = fam == kCmyk ? 4 : 3;
    const int dst_bytes = Bits(st.dst) / 8;
    // With a separate alpha row the pixels hold colour only, so the step is 3 or 4 bytes whatever
    // the format's depth.
    uint8_t* p = rows->dst.data() + (dst_alpha_row ? (fam == kCmyk ? 4 : 3) : dst_bytes) * i;
    int d[4];
    for (int c = 0; c < nc; c++) d[c] = byte_order ? p[2 - c] : p[c];
    int x[4];
    if (fam == kCmyk)
      BlendCmyk(blend, s, d, x);
    else
      BlendRgb(blend, s, d, x);
    if (HasAlpha(st.dst)) {
      uint8_t* da = dst_alpha_row ? &rows->dst_alpha[i] : p + 3;
      const int back = *da;
      const bool skip_zero = opaque_source && blend == 0 && clip;
      if (back == 0) {
        if (a == 0 && skip_zero) continue;
        for (int c = 0; c < nc; c++) d[c] = s[c];
        *da = (uint8_t)a;
      } else {
        if (a == 0) continue;
        const int na = Union(back, a);
        const int ratio = a * 255 / na;
        // The backdrop's alpha decides how much of the blended colour counts, then the source's
        // share of the joint alpha decides how far the pixel moves. Example: back 128 and a 128
        // give na 192 and ratio 170.
        for (int c = 0; c < nc; c++) d[c] = Merge(d[c], Merge(s[c], x[c], back), ratio);
        *da = (uint8_t)na;
      }
    } else {
      if (a == 0) continue;
      for (int c = 0; c < nc; c++) d[c] = Merge(d[c], x[c], a);
    }
    for (int c = 0; c < nc; c++) (byte_order ? p[2 - c] : p[c]) = (uint8_t)d[c];
    // Equal 4-byte pixels in plain normal mode are one block copy.
    if (st.src == VX_DIB_Rgb32 && st.dst == VX_DIB_Rgb32 && blend == 0 && !clip && !st.transform &&
        !byte_order)
      p[3] = rows->src[4 * i + 3];
  }
}

}  // namespace composite_ref

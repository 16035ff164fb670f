// Row kernels for coverage masks painted in one colour: byte masks give a
// coverage per byte, bit masks paint the pixels of their set bits.
#include <string.h>

#include "vx_composite_pixel.h"
#include "vx_composite_row.h"

using namespace vx_composite;

namespace {

// Coverage of a byte-mask pixel: the triple product with a clip row is
// divided by 255 twice, in this order.
inline int ByteCoverage(int mask_alpha, const uint8_t* mask, const uint8_t* clip, int i) {
  // mask_alpha must lie in 0 to 255; a negative value would turn into a huge unsigned one. The
  // largest product, 255 * 255 * 255 = 16581375, fits easily.
  const unsigned a = (unsigned)mask_alpha;
  // Multiplying everything first keeps small coverages alive: alpha 191, clip 4 and mask 86 give
  // 65704, then 257, then 1, whereas dividing after the first product would give 2 * 86 / 255 = 0.
  // Without a clip, alpha 128 and mask 200 give 25600 / 255 = 100.
  return (int)(clip ? a * clip[i] * mask[i] / 255u / 255u : a * mask[i] / 255u);
}
// A set bit has no strength of its own, so mask_alpha takes the place a source alpha has in the
// other row kernels and only the clip row can vary it.
inline int BitCoverage(int mask_alpha, const uint8_t* clip, int i) {
  return Coverage(mask_alpha, clip, i);
}

// One loop per destination kind; `Pixel` composites one pixel with its
// coverage. Bit masks leave the pixels of clear bits alone.
template <typename Pixel>
inline void ByteRow(const uint8_t* mask, int mask_alpha, int n, const uint8_t* clip, Pixel pixel) {
  // The callback runs for every pixel, including those with coverage 0, so the compositing step
  // has to cope with that value. An n of zero or less runs nothing.
  for (int i = 0; i < n; i++) pixel(i, ByteCoverage(mask_alpha, mask, clip, i));
}
template <typename Pixel>
inline void BitRow(const uint8_t* mask, int mask_alpha, int src_left, int n, const uint8_t* clip,
                   Pixel pixel) {
  for (int i = 0; i < n; i++) {
    // src_left shifts the position in the mask only; the destination and the clip row are both
    // indexed from 0 by i.
    if (BitAt(mask, src_left, i)) pixel(i, BitCoverage(mask_alpha, clip, i));
  }
}

// The common case of glyphs and filled paths on an opaque bitmap: normal
// mode, no clip row, and most mask bytes either 0 or 255.
template <int Bpp>
inline void ByteRowNormalOpaque(uint8_t* dest, const uint8_t* mask, int mask_alpha,
                                const uint8_t* color, int n) {
  // i is shared by the block skip and the pixel loop, and each round moves it to end. With n = 20
  // the rounds cover 0 to 7, 8 to 15 and 16 to 19.
  int i = 0;
  while (i < n) {
    // The blank stretches of a glyph's box go eight bytes at a time.
    int end = i + 8;
    // Eight bytes are loaded only when all of them lie inside the row; without this test the load
    // would read past the mask's end.
    if (end <= n) {
      uint64_t eight;
      // memcpy makes the load valid at any alignment. Byte order does not matter, as the value is
      // only compared with zero.
      memcpy(&eight, mask + i, 8);
      if (!eight) {
        i = end;
        continue;
      }
    } else {
      // The tail of fewer than eight pixels is always walked byte by byte, even if it is blank.
      end = n;
    }
    for (; i < end; i++) {
      // A block with a single non-zero byte comes here whole, so its blank bytes are skipped one
      // at a time. Bpp sets only the step between pixels; the colour has three channels for both
      // sizes.
      if (mask[i] == 0) continue;
      OverOpaque<3>(dest + (size_t)i * Bpp, color, ByteCoverage(mask_alpha, mask, nullptr, i),
                    VX_BLEND_NORMAL);
    }
  }
}

}  // namespace

// ------------------------------------------------------------ byte masks

void _CompositeRow_ByteMask2Argb(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                 int b, int n, int blend, const uint8_t* clip) {
  // The colour is laid out blue first, to match the byte order of the destination pixels. The
  // casts keep the low 8 bits, so components are expected in 0 to 255.
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  if (blend == VX_BLEND_NORMAL && !clip) {
    // The common case of glyphs and filled paths, without the blend steps.
    for (int i = 0; i < n; i++, dest += 4)
      OverAlpha<3>(dest, dest + 3, color, ByteCoverage(mask_alpha, mask, nullptr, i),
                   VX_BLEND_NORMAL);
    return;
  }
  // Capturing by value copies the colour array and the dest pointer into the lambda; the pixels
  // written through that pointer are still the caller's. Alpha is byte 3 of the same pixel, hence
  // the second pointer.
  ByteRow(mask, mask_alpha, n, clip,
          [=](int i, int sa) { OverAlpha<3>(dest + 4 * i, dest + 4 * i + 3, color, sa, blend); });
}

// Here the colour pixels are packed in 3 bytes and alpha has its own row, so the two pointers step
// by 3 and by 1.
void _CompositeRow_ByteMask2Rgba(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                 int b, int n, int blend, const uint8_t* clip,
                                 uint8_t* dest_alpha) {
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  ByteRow(mask, mask_alpha, n, clip,
          [=](int i, int sa) { OverAlpha<3>(dest + 3 * i, dest_alpha + i, color, sa, blend); });
}

void _CompositeRow_ByteMask2Rgb(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                int b, int n, int blend, int dest_bpp, const uint8_t* clip) {
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  // The shortcut takes the pixel size as a template argument, so only 3 and 4 can use it; any
  // other dest_bpp goes through the general loop below, as does any row with a clip or another
  // blend mode.
  if (blend == VX_BLEND_NORMAL && !clip && (dest_bpp == 3 || dest_bpp == 4)) {
    if (dest_bpp == 4)
      ByteRowNormalOpaque<4>(dest, mask, mask_alpha, color, n);
    else
      ByteRowNormalOpaque<3>(dest, mask, mask_alpha, color, n);
    return;
  }
  // The pixel step is the run-time dest_bpp here, while the step itself still handles three colour
  // channels.
  ByteRow(mask, mask_alpha, n, clip,
          [=](int i, int sa) { OverOpaque<3>(dest + dest_bpp * i, color, sa, blend); });
}

void _CompositeRow_ByteMask2Cmyka(uint8_t* dest, const uint8_t* mask, int mask_alpha, int c, int m,
                                  int y, int k, int n, int blend, const uint8_t* clip,
                                  uint8_t* dest_alpha) {
  // The inks are stored in the order c, m, y, k, the same order as the 4-byte destination pixels.
  const uint8_t color[4] = {(uint8_t)c, (uint8_t)m, (uint8_t)y, (uint8_t)k};
  ByteRow(mask, mask_alpha, n, clip,
          [=](int i, int sa) { OverAlpha<4>(dest + 4 * i, dest_alpha + i, color, sa, blend); });
}

// Without an alpha row, the mask coverage decides only how far each ink moves toward the given
// colour.
void _CompositeRow_ByteMask2Cmyk(uint8_t* dest, const uint8_t* mask, int mask_alpha, int c, int m,
                                 int y, int k, int n, int blend, const uint8_t* clip) {
  const uint8_t color[4] = {(uint8_t)c, (uint8_t)m, (uint8_t)y, (uint8_t)k};
  ByteRow(mask, mask_alpha, n, clip,
          [=](int i, int sa) { OverOpaque<4>(dest + 4 * i, color, sa, blend); });
}

// There is no blend parameter, so the mode is fixed to normal. The closing true is passed for grey
// with alpha by both the byte and the bit version; keep the two alike.
void _CompositeRow_ByteMask2Graya(uint8_t* dest, const uint8_t* mask, int mask_alpha, int gray,
                                  int n, const uint8_t* clip, uint8_t* dest_alpha) {
  ByteRow(mask, mask_alpha, n, clip, [=](int i, int sa) {
    GrayOverAlpha(dest + i, dest_alpha + i, gray, sa, VX_BLEND_NORMAL, true);
  });
}

void _CompositeRow_ByteMask2Gray(uint8_t* dest, const uint8_t* mask, int mask_alpha, int gray,
                                 int n, const uint8_t* clip) {
  ByteRow(mask, mask_alpha, n, clip,
          [=](int i, int sa) { GrayOverOpaque(dest + i, gray, sa, VX_BLEND_NORMAL); });
}

// No colour is involved: the coverage itself is merged into the destination byte, one byte per
// pixel.
void _CompositeRow_ByteMask2Mask(uint8_t* dest, const uint8_t* mask, int mask_alpha, int n,
                                 const uint8_t* clip) {
  ByteRow(mask, mask_alpha, n, clip, [=](int i, int sa) { MaskUnion(dest + i, sa); });
}

void _CompositeRow_ByteMask2Argb_RgbByteOrder(uint8_t* dest, const uint8_t* mask, int mask_alpha,
                                              int r, int g, int b, int n, int blend,
                                              const uint8_t* clip) {
  // The array stays blue first as in the other kernels; the different byte order of the
  // destination is left to OverAlphaSwapped. Reordering the array as well would exchange red and
  // blue twice.
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  ByteRow(mask, mask_alpha, n, clip, [=](int i, int sa) {
    OverAlphaSwapped(dest + 4 * i, dest + 4 * i + 3, color, sa, blend);
  });
}

// Follows the general path for normal mode too: the eight-byte skip serves only the kernel with
// the usual byte order.
void _CompositeRow_ByteMask2Rgb_RgbByteOrder(uint8_t* dest, const uint8_t* mask, int mask_alpha,
                                             int r, int g, int b, int n, int blend, int dest_bpp,
                                             const uint8_t* clip) {
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  ByteRow(mask, mask_alpha, n, clip,
          [=](int i, int sa) { OverOpaqueSwapped(dest + dest_bpp * i, color, sa, blend); });
}

// ------------------------------------------------------------- bit masks
// With full alpha, normal mode and no clip row a set bit simply overwrites
// the pixel with the colour (and alpha 255); the general step gives the
// same bytes, so only the arithmetic is saved.

void _CompositeRow_BitMask2Argb(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                int b, int src_left, int n, int blend, const uint8_t* clip) {
  // All three conditions are needed: a mask_alpha of 128 or a clip byte below 255 would let the
  // old pixel show through, and another blend mode would need its colour.
  if (mask_alpha == 255 && blend == VX_BLEND_NORMAL && !clip) {
    // The word is built once and written byte by byte, lowest first, so the result does not depend
    // on the machine's byte order. Its low three bytes must equal b, g, r as in the colour array
    // below, or the two paths would paint different colours.
    const uint32_t word = vx_argb_encode(255, r, g, b);
    for (int i = 0; i < n; i++) {
      if (BitAt(mask, src_left, i)) {
        uint8_t* p = dest + 4 * i;
        p[0] = (uint8_t)word;
        p[1] = (uint8_t)(word >> 8);
        p[2] = (uint8_t)(word >> 16);
        p[3] = 255;
      }
    }
    return;
  }
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  BitRow(mask, mask_alpha, src_left, n, clip,
         [=](int i, int sa) { OverAlpha<3>(dest + 4 * i, dest + 4 * i + 3, color, sa, blend); });
}

void _CompositeRow_BitMask2Rgba(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                int b, int src_left, int n, int blend, const uint8_t* clip,
                                uint8_t* dest_alpha) {
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  if (mask_alpha == 255 && blend == VX_BLEND_NORMAL && !clip) {
    for (int i = 0; i < n; i++) {
      if (!BitAt(mask, src_left, i)) continue;
      memcpy(dest + 3 * i, color, 3);
      // Colour and alpha lie in separate rows, so both have to be written; setting the colour
      // alone would leave the old transparency in place.
      dest_alpha[i] = 255;
    }
    return;
  }
  BitRow(mask, mask_alpha, src_left, n, clip,
         [=](int i, int sa) { OverAlpha<3>(dest + 3 * i, dest_alpha + i, color, sa, blend); });
}

void _CompositeRow_BitMask2Rgb(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                               int b, int src_left, int n, int blend, int dest_bpp,
                               const uint8_t* clip) {
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  if (mask_alpha == 255 && blend == VX_BLEND_NORMAL && !clip) {
    for (int i = 0; i < n; i++) {
      // Three bytes are copied whatever dest_bpp is, so with 4-byte pixels the fourth byte keeps
      // its old value.
      if (BitAt(mask, src_left, i)) memcpy(dest + dest_bpp * i, color, 3);
    }
    return;
  }
  BitRow(mask, mask_alpha, src_left, n, clip,
         [=](int i, int sa) { OverOpaque<3>(dest + dest_bpp * i, color, sa, blend); });
}

void _CompositeRow_BitMask2Cmyka(uint8_t* dest, const uint8_t* mask, int mask_alpha, int c, int m,
                                 int y, int k, int src_left, int n, int blend, const uint8_t* clip,
                                 uint8_t* dest_alpha) {
  const uint8_t color[4] = {(uint8_t)c, (uint8_t)m, (uint8_t)y, (uint8_t)k};
  // The shortcut sits outside the loop, so its conditions are tested once per row and each set bit
  // costs only a copy of four inks and one alpha byte.
  if (mask_alpha == 255 && blend == VX_BLEND_NORMAL && !clip) {
    for (int i = 0; i < n; i++) {
      if (!BitAt(mask, src_left, i)) continue;
      memcpy(dest + 4 * i, color, 4);
      dest_alpha[i] = 255;
    }
    return;
  }
  BitRow(mask, mask_alpha, src_left, n, clip,
         [=](int i, int sa) { OverAlpha<4>(dest + 4 * i, dest_alpha + i, color, sa, blend); });
}

// Pixels are opaque, so the shortcut has no alpha to set and copies just the four ink bytes.
void _CompositeRow_BitMask2Cmyk(uint8_t* dest, const uint8_t* mask, int mask_alpha, int c, int m,
                                int y, int k, int src_left, int n, int blend, const uint8_t* clip) {
  const uint8_t color[4] = {(uint8_t)c, (uint8_t)m, (uint8_t)y, (uint8_t)k};
  if (mask_alpha == 255 && blend == VX_BLEND_NORMAL && !clip) {
    for (int i = 0; i < n; i++) {
      if (BitAt(mask, src_left, i)) memcpy(dest + 4 * i, color, 4);
    }
    return;
  }
  BitRow(mask, mask_alpha, src_left, n, clip,
         [=](int i, int sa) { OverOpaque<4>(dest + 4 * i, color, sa, blend); });
}

// The grey, mask and swapped-order kernels have no overwrite shortcut; each set bit runs the
// general step even at full alpha.
void _CompositeRow_BitMask2Graya(uint8_t* dest, const uint8_t* mask, int mask_alpha, int gray,
                                 int src_left, int n, const uint8_t* clip, uint8_t* dest_alpha) {
  BitRow(mask, mask_alpha, src_left, n, clip, [=](int i, int sa) {
    GrayOverAlpha(dest + i, dest_alpha + i, gray, sa, VX_BLEND_NORMAL, true);
  });
}

void _CompositeRow_BitMask2Gray(uint8_t* dest, const uint8_t* mask, int mask_alpha, int gray,
                                int src_left, int n, const uint8_t* clip) {
  // gray is handed on as an int without the cast to a byte that the colour kernels apply, so the
  // caller must keep it in 0 to 255.
  BitRow(mask, mask_alpha, src_left, n, clip,
         [=](int i, int sa) { GrayOverOpaque(dest + i, gray, sa, VX_BLEND_NORMAL); });
}

void _CompositeRow_BitMask2Mask(uint8_t* dest, const uint8_t* mask, int mask_alpha, int src_left,
                                int n, const uint8_t* clip) {
  // Every set bit adds the same coverage, mask_alpha, unless a clip row lowers it; clear bits
  // leave the mask byte as it was.
  BitRow(mask, mask_alpha, src_left, n, clip, [=](int i, int sa) { MaskUnion(dest + i, sa); });
}

void _CompositeRow_BitMask2Argb_RgbByteOrder(uint8_t* dest, const uint8_t* mask, int mask_alpha,
                                             int r, int g, int b, int src_left, int n, int blend,
                                             const uint8_t* clip) {
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  // As in the byte-mask version, alpha is byte 3 of the pixel and only the colour bytes are
  // subject to the swapped order.
  BitRow(mask, mask_alpha, src_left, n, clip, [=](int i, int sa) {
    OverAlphaSwapped(dest + 4 * i, dest + 4 * i + 3, color, sa, blend);
  });
}

void _CompositeRow_BitMask2Rgb_RgbByteOrder(uint8_t* dest, const uint8_t* mask, int mask_alpha,
                                            int r, int g, int b, int src_left, int n, int blend,
                                            int dest_bpp, const uint8_t* clip) {
  const uint8_t color[3] = {(uint8_t)b, (uint8_t)g, (uint8_t)r};
  // dest_bpp is used only as the distance between pixels, and no alpha pointer is passed, so a
  // fourth byte is not treated as alpha here.
  BitRow(mask, mask_alpha, src_left, n, clip,
         [=](int i, int sa) { OverOpaqueSwapped(dest + dest_bpp * i, color, sa, blend); });
}

// Row kernels for 1-bit and 8-bit palette sources. The palette has already
// been converted to the destination's colour family; colours are laid over
// the destination by coverage alone, only the grey rows blend.
#include "vx_composite_pixel.h"
#include "vx_composite_row.h"

using namespace vx_composite;

namespace {

// Blue, green, red bytes of an RGB palette word.
struct RgbColor {
  // Ordered like the destination pixels, so the compositing step can pair b[c] with d[c] by plain
  // index.
  uint8_t b[3];
  // Takes the word from its lowest byte upwards: 0x00FF8040 gives {0x40, 0x80, 0xFF}. The top byte
  // is dropped, so an alpha stored in a palette entry has no effect on the result.
  explicit RgbColor(uint32_t word)
      : b{(uint8_t)word, (uint8_t)(word >> 8), (uint8_t)(word >> 16)} {}
};
// Cyan, magenta, yellow, black bytes of a CMYK palette word.
struct CmykColor {
  // Here the first channel comes from the highest byte, the reverse of RgbColor.
  uint8_t b[4];
  // 0x10203040 gives {0x10, 0x20, 0x30, 0x40}; all four bytes are ink, so there is no spare byte
  // to ignore. The kernels build the object as a temporary and pass its array on, which is valid
  // because it lives until the end of the full call expression.
  explicit CmykColor(uint32_t word)
      : b{(uint8_t)(word >> 24), (uint8_t)(word >> 16), (uint8_t)(word >> 8), (uint8_t)word} {}
};

// Entries of absent palettes: black and white, or the grey ramp.
inline uint32_t Rgb1(const uint32_t* palette, int bit) {
  // The 0xFF top byte of the two defaults makes no difference to the kernels, as RgbColor discards
  // it.
  return palette ? palette[bit] : (bit ? 0xFFFFFFFFu : 0xFF000000u);
}
inline uint32_t Rgb8(const uint32_t* palette, int index) {
  // The multiplication repeats the index in the three colour bytes: index 0x80 gives 0x808080. A
  // supplied palette needs an entry for every index that occurs in the row, since nothing checks
  // the index against its length.
  return palette ? palette[index] : (uint32_t)index * 0x010101u;
}
// Grey palettes hold one byte per entry, not a colour word. Without one, bit 0 gives 0 and bit 1
// gives 255.
inline int Gray1(const uint8_t* palette, int bit) { return palette ? palette[bit] : bit * 255; }
inline int Gray8(const uint8_t* palette, int index) { return palette ? palette[index] : index; }

// Coverage of a source without its own alpha.
inline int ClipCoverage(const uint8_t* clip, int i) { return clip ? clip[i] : 255; }
// Coverage of an 8-bit source that may have an alpha row.
inline int IndexCoverage(const uint8_t* src_alpha, const uint8_t* clip, int i) {
  // With an alpha row the two factors are multiplied and truncated: alpha 128 under clip 128 gives
  // 16384 / 255 = 64. Without one the clip byte is the whole coverage, and with neither the pixel
  // counts as fully covered, 255.
  return src_alpha ? Coverage(src_alpha[i], clip, i) : ClipCoverage(clip, i);
}

}  // namespace

// Colour goes to packed 3-byte pixels and alpha to the separate row dest_alpha, which must be
// present because it is read for each pixel.
void _CompositeRow_8bppRgb2Rgba_NoBlend(uint8_t* dest, const uint8_t* src, int n,
                                        const uint32_t* palette, const uint8_t* clip,
                                        uint8_t* dest_alpha, const uint8_t* src_alpha) {
  // The last argument ties the treatment of zero coverage to the alpha row. Without the row, a
  // pixel clipped to 0 over a transparent backdrop stays untouched. With the row, such a pixel
  // still receives the source colour together with alpha 0. Over a backdrop with non-zero alpha,
  // zero coverage changes nothing in either case.
  for (int i = 0; i < n; i++)
    OverAlpha<3>(dest + 3 * i, dest_alpha + i, RgbColor(Rgb8(palette, src[i])).b,
                 IndexCoverage(src_alpha, clip, i), VX_BLEND_NORMAL, !src_alpha);
}

// Unlike the RGB kernels, the CMYK ones have no default colours: the palette is indexed directly
// and must not be null.
void _CompositeRow_8bppCmyk2Cmyka_NoBlend(uint8_t* dest, const uint8_t* src, int n,
                                          const uint32_t* palette, const uint8_t* clip,
                                          uint8_t* dest_alpha, const uint8_t* src_alpha) {
  for (int i = 0; i < n; i++)
    OverAlpha<4>(dest + 4 * i, dest_alpha + i, CmykColor(palette[src[i]]).b,
                 IndexCoverage(src_alpha, clip, i), VX_BLEND_NORMAL, !src_alpha);
}

// The four destination bytes are all ink, so the backdrop counts as opaque and no alpha is
// updated. Note that palette comes before n here, while the Cmyka variant has them the other way
// round.
void _CompositeRow_8bppCmyk2Cmyk_NoBlend(uint8_t* dest, const uint8_t* src, const uint32_t* palette,
                                         int n, const uint8_t* clip, const uint8_t* src_alpha) {
  for (int i = 0; i < n; i++)
    OverOpaque<4>(dest + 4 * i, CmykColor(palette[src[i]]).b, IndexCoverage(src_alpha, clip, i),
                  VX_BLEND_NORMAL);
}

// src_left is an offset in bits and applies to the source only; dest, dest_alpha and clip start at
// the first pixel written. With src_left 3, pixel 6 is bit 9, read from src[1] after a shift right
// by 6.
void _CompositeRow_1bppRgb2Rgba_NoBlend(uint8_t* dest, const uint8_t* src, int src_left, int n,
                                        const uint32_t* palette, const uint8_t* clip,
                                        uint8_t* dest_alpha) {
  // A 1-bit source has no alpha row, so zero coverage can only come from the clip, and the final
  // true keeps transparent pixels outside the clip as they were.
  for (int i = 0; i < n; i++)
    OverAlpha<3>(dest + 3 * i, dest_alpha + i, RgbColor(Rgb1(palette, BitAt(src, src_left, i))).b,
                 ClipCoverage(clip, i), VX_BLEND_NORMAL, true);
}

// The palette must hold two entries, for bit 0 and bit 1; there is no black and white fallback.
void _CompositeRow_1bppCmyk2Cmyka_NoBlend(uint8_t* dest, const uint8_t* src, int src_left, int n,
                                          const uint32_t* palette, const uint8_t* clip,
                                          uint8_t* dest_alpha) {
  for (int i = 0; i < n; i++)
    OverAlpha<4>(dest + 4 * i, dest_alpha + i, CmykColor(palette[BitAt(src, src_left, i)]).b,
                 ClipCoverage(clip, i), VX_BLEND_NORMAL, true);
}

void _CompositeRow_1bppCmyk2Cmyk_NoBlend(uint8_t* dest, const uint8_t* src, int src_left,
                                         const uint32_t* palette, int n, const uint8_t* clip) {
  // Coverage 0 leaves the four inks alone, 255 copies the entry, and values between mix each ink
  // with the backdrop.
  for (int i = 0; i < n; i++)
    OverOpaque<4>(dest + 4 * i, CmykColor(palette[BitAt(src, src_left, i)]).b,
                  ClipCoverage(clip, i), VX_BLEND_NORMAL);
}

// The alpha is the fourth byte of each destination pixel, so no separate alpha row is passed. Only
// the three colour bytes change places; the alpha stays at offset 3.
void _CompositeRow_1bppRgb2Argb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src,
                                                     int src_left, int n, const uint32_t* palette,
                                                     const uint8_t* clip) {
  for (int i = 0; i < n; i++, dest += 4)
    OverAlphaSwapped(dest, dest + 3, RgbColor(Rgb1(palette, BitAt(src, src_left, i))).b,
                     ClipCoverage(clip, i), VX_BLEND_NORMAL, true);
}

void _CompositeRow_1bppRgb2Rgb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int src_left,
                                                    int n, const uint32_t* palette, int dest_bpp,
                                                    const uint8_t* clip) {
  // Only the first three bytes of a pixel are written. With dest_bpp 4 the stride skips the fourth
  // byte, which keeps its old value.
  for (int i = 0; i < n; i++, dest += dest_bpp)
    OverOpaqueSwapped(dest, RgbColor(Rgb1(palette, BitAt(src, src_left, i))).b,
                      ClipCoverage(clip, i), VX_BLEND_NORMAL);
}

// This variant takes no source alpha row, so coverage is the clip byte or 255.
void _CompositeRow_8bppRgb2Argb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                     const uint32_t* palette, const uint8_t* clip) {
  for (int i = 0; i < n; i++, dest += 4)
    OverAlphaSwapped(dest, dest + 3, RgbColor(Rgb8(palette, src[i])).b, ClipCoverage(clip, i),
                     VX_BLEND_NORMAL, true);
}

// Opaque counterpart of the Argb kernel above: dest_bpp is purely a stride, and no alpha is read
// or updated.
void _CompositeRow_8bppRgb2Rgb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                    const uint32_t* palette, int dest_bpp,
                                                    const uint8_t* clip) {
  for (int i = 0; i < n; i++, dest += dest_bpp)
    OverOpaqueSwapped(dest, RgbColor(Rgb8(palette, src[i])).b, ClipCoverage(clip, i),
                      VX_BLEND_NORMAL);
}

// Colours are stored in the palette's own blue, green, red order, so the step works on the
// destination directly without the swap.
void _CompositeRow_1bppRgb2Rgb_NoBlend(uint8_t* dest, const uint8_t* src, int src_left, int n,
                                       const uint32_t* palette, int dest_bpp, const uint8_t* clip) {
  for (int i = 0; i < n; i++, dest += dest_bpp)
    OverOpaque<3>(dest, RgbColor(Rgb1(palette, BitAt(src, src_left, i))).b, ClipCoverage(clip, i),
                  VX_BLEND_NORMAL);
}

void _CompositeRow_1bppRgb2Argb_NoBlend(uint8_t* dest, const uint8_t* src, int src_left, int n,
                                        const uint32_t* palette, const uint8_t* clip) {
  // dest advances by whole 4-byte pixels, which makes dest + 3 the alpha belonging to the same
  // pixel.
  for (int i = 0; i < n; i++, dest += 4)
    OverAlpha<3>(dest, dest + 3, RgbColor(Rgb1(palette, BitAt(src, src_left, i))).b,
                 ClipCoverage(clip, i), VX_BLEND_NORMAL, true);
}

// The source alpha row is optional and also decides what zero coverage does over a transparent
// backdrop, by the same rule as in the kernel with a separate alpha row.
void _CompositeRow_8bppRgb2Argb_NoBlend(uint8_t* dest, const uint8_t* src, int n,
                                        const uint32_t* palette, const uint8_t* clip,
                                        const uint8_t* src_alpha) {
  for (int i = 0; i < n; i++, dest += 4)
    OverAlpha<3>(dest, dest + 3, RgbColor(Rgb8(palette, src[i])).b,
                 IndexCoverage(src_alpha, clip, i), VX_BLEND_NORMAL, !src_alpha);
}

// Source alpha and clip shrink into a single coverage, because the opaque destination has nowhere
// to keep an alpha.
void _CompositeRow_8bppRgb2Rgb_NoBlend(uint8_t* dest, const uint8_t* src, const uint32_t* palette,
                                       int n, int dest_bpp, const uint8_t* clip,
                                       const uint8_t* src_alpha) {
  for (int i = 0; i < n; i++, dest += dest_bpp)
    OverOpaque<3>(dest, RgbColor(Rgb8(palette, src[i])).b, IndexCoverage(src_alpha, clip, i),
                  VX_BLEND_NORMAL);
}

// The palette holds grey bytes. The grey is first blended with the backdrop when a mode is set,
// then mixed in by coverage: grey 255 over 100 with clip 128 gives (127 * 100 + 128 * 255) / 255 =
// 177.
void _CompositeRow_1bppPal2Gray(uint8_t* dest, const uint8_t* src, int src_left,
                                const uint8_t* palette, int n, int blend, const uint8_t* clip) {
  for (int i = 0; i < n; i++)
    GrayOverOpaque(dest + i, Gray1(palette, BitAt(src, src_left, i)), ClipCoverage(clip, i), blend);
}

// The blend mode takes effect only where the backdrop alpha is not zero; a transparent pixel takes
// the palette grey as it is.
void _CompositeRow_1bppPal2Graya(uint8_t* dest, const uint8_t* src, int src_left,
                                 const uint8_t* palette, int n, int blend, const uint8_t* clip,
                                 uint8_t* dest_alpha) {
  for (int i = 0; i < n; i++)
    GrayOverAlpha(dest + i, dest_alpha + i, Gray1(palette, BitAt(src, src_left, i)),
                  ClipCoverage(clip, i), blend);
}

// Same path as the 1-bit row, but coverage may also include the source alpha.
void _CompositeRow_8bppPal2Gray(uint8_t* dest, const uint8_t* src, const uint8_t* palette, int n,
                                int blend, const uint8_t* clip, const uint8_t* src_alpha) {
  for (int i = 0; i < n; i++)
    GrayOverOpaque(dest + i, Gray8(palette, src[i]), IndexCoverage(src_alpha, clip, i), blend);
}

void _CompositeRow_8bppPal2Graya(uint8_t* dest, const uint8_t* src, const uint8_t* palette, int n,
                                 int blend, const uint8_t* clip, uint8_t* dest_alpha,
                                 const uint8_t* src_alpha) {
  // Zero coverage never writes here, even with an alpha row, unlike the 8-bit colour kernel.
  // Otherwise the alphas unite: 128 over 128 gives 256 - 64 = 192, and the grey is mixed in with
  // ratio 128 * 255 / 192 = 170.
  for (int i = 0; i < n; i++)
    GrayOverAlpha(dest + i, dest_alpha + i, Gray8(palette, src[i]),
                  IndexCoverage(src_alpha, clip, i), blend);
}

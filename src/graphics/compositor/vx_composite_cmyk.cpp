// Row kernels onto CMYK destinations, and CMYK sources onto grey and mask
// rows. RGB sources reach CMYK only through a colour transform; CMYK blends
// work on ink values in complementary form.
#include <string.h>

#include "vx_composite_pixel.h"
#include "vx_composite_row.h"

using namespace vx_composite;

// Source and destination both carry alpha in rows of their own: ink pointers step by 4 while alpha
// and clip step by 1, so pixel 5 uses dest bytes 20 to 23 and dest_alpha byte 5. src_alpha is read
// for each pixel without a check and must hold n bytes. Transform variants with a source alpha row
// end up here once their inks are in cache.
void _CompositeRow_Cmyka2Cmyka(uint8_t* dest, const uint8_t* src, int n, int blend,
                               const uint8_t* clip, uint8_t* dest_alpha, const uint8_t* src_alpha) {
  for (int i = 0; i < n; i++)
    OverAlpha<4>(dest + 4 * i, dest_alpha + i, src + 4 * i, Coverage(src_alpha[i], clip, i), blend);
}

// With neither source alpha nor clip, the coverage is the constant 255; blend and the
// destination's own alpha still go into each step, so this is not reduced to a copy.
void _CompositeRow_Cmyk2Cmyka_Blend_NoClip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                           uint8_t* dest_alpha) {
  for (int i = 0; i < n; i++) OverAlpha<4>(dest + 4 * i, dest_alpha + i, src + 4 * i, 255, blend);
}

// Works in two passes: the whole row is translated into cache, then composited from there. cache
// needs 4 * n bytes because the second pass reads it as 4-byte CMYK pixels. src_alpha bypasses the
// transform.
void _CompositeRow_Cmyka2Cmyka_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                         const uint8_t* clip, uint8_t* dest_alpha,
                                         const uint8_t* src_alpha, uint8_t* cache,
                                         void* transform) {
  if (n <= 0) return;
  Translate(transform, cache, src, n);
  _CompositeRow_Cmyka2Cmyka(dest, cache, n, blend, clip, dest_alpha, src_alpha);
}

// Same two passes for a source without alpha; a row of 100 pixels needs 400 bytes of cache.
void _CompositeRow_Cmyk2Cmyka_Blend_NoClip_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                     int blend, uint8_t* dest_alpha, uint8_t* cache,
                                                     void* transform) {
  if (n <= 0) return;
  Translate(transform, cache, src, n);
  _CompositeRow_Cmyk2Cmyka_Blend_NoClip(dest, cache, n, blend, dest_alpha);
}

// Translates RGB pixels into 4-byte CMYK pixels of `cache`: one run for
// packed 3-byte pixels, pixel by pixel for 4-byte ones.
static void TranslateRgbToCmyk(void* transform, uint8_t* cache, const uint8_t* src, int n,
                               int src_bpp) {
  // Only the value 3 selects the single run; any other src_bpp falls through to the loop and is
  // read as 4 bytes per pixel.
  if (src_bpp == 3) {
    Translate(transform, cache, src, n);
    return;
  }
  // One call per pixel lets src advance by 4, so pixel 2 is read from src + 8, where a packed run
  // would look at src + 6.
  for (int i = 0; i < n; i++) Translate(transform, cache + 4 * i, src + 4 * i, 1);
}

// The alpha comes from one of two places. With src_alpha the colours are translated in one run and
// alpha is taken from that row; without it, src must have 4-byte pixels whose last byte is the
// alpha.
void _CompositeRow_Argb2Cmyka_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                        const uint8_t* clip, uint8_t* dest_alpha,
                                        const uint8_t* src_alpha, uint8_t* cache, void* transform) {
  if (n <= 0) return;
  if (src_alpha) {
    Translate(transform, cache, src, n);
    _CompositeRow_Cmyka2Cmyka(dest, cache, n, blend, clip, dest_alpha, src_alpha);
    return;
  }
  TranslateRgbToCmyk(transform, cache, src, n, 4);
  // Inks come from cache but alpha still comes from src, since the four cache bytes are all ink.
  // Pixel 2 pairs cache bytes 8 to 11 with src byte 11.
  for (int i = 0; i < n; i++)
    OverAlpha<4>(dest + 4 * i, dest_alpha + i, cache + 4 * i, Coverage(src[4 * i + 3], clip, i),
                 blend);
}

// The source counts as opaque: with src_bpp 4 the fourth byte is not used as alpha.
void _CompositeRow_Rgb2Cmyka_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                               const uint8_t* clip, int src_bpp,
                                               uint8_t* dest_alpha, uint8_t* cache,
                                               void* transform) {
  // The guard also protects the lengths below: a negative n cast to size_t would become a huge
  // count for memcpy and memset.
  if (n <= 0) return;
  TranslateRgbToCmyk(transform, cache, src, n, src_bpp);
  // An opaque source in normal mode replaces the pixel outright, so for n = 10 this copies 40 ink
  // bytes and sets 10 alpha bytes to 255.
  if (!clip) {
    memcpy(dest, cache, (size_t)n * 4);
    memset(dest_alpha, 255, (size_t)n);
    return;
  }
  _CompositeRow_Cmyk2Cmyka_NoBlend_Clip(dest, cache, n, clip, dest_alpha);
}

// The destination has no alpha row, so the opaque step gets the inks alone. src_alpha must not be
// null here; callers with optional alpha branch before calling.
void _CompositeRow_Cmyka2Cmyk_Blend(uint8_t* dest, const uint8_t* src, int n, int blend,
                                    const uint8_t* clip, const uint8_t* src_alpha) {
  for (int i = 0; i < n; i++)
    OverOpaque<4>(dest + 4 * i, src + 4 * i, Coverage(src_alpha[i], clip, i), blend);
}

void _CompositeRow_Argb2Cmyk_Blend_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                             const uint8_t* clip, const uint8_t* src_alpha,
                                             uint8_t* cache, void* transform) {
  if (n <= 0) return;
  // The same choice of alpha source as in _CompositeRow_Argb2Cmyka_Transform, but ending in the
  // opaque step.
  if (src_alpha) {
    Translate(transform, cache, src, n);
    _CompositeRow_Cmyka2Cmyk_Blend(dest, cache, n, blend, clip, src_alpha);
    return;
  }
  TranslateRgbToCmyk(transform, cache, src, n, 4);
  for (int i = 0; i < n; i++)
    OverOpaque<4>(dest + 4 * i, cache + 4 * i, Coverage(src[4 * i + 3], clip, i), blend);
}

void _CompositeRow_Argb2Cmyk_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                               const uint8_t* clip, const uint8_t* src_alpha,
                                               uint8_t* cache, void* transform) {
  _CompositeRow_Argb2Cmyk_Blend_Transform(dest, src, n, VX_BLEND_NORMAL, clip, src_alpha, cache,
                                          transform);
}

// The source contributes a full 255, which leaves the clip row as the only thing that varies
// coverage along the row.
void _CompositeRow_Cmyk2Cmyk_Blend_Clip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                        const uint8_t* clip) {
  for (int i = 0; i < n; i++)
    OverOpaque<4>(dest + 4 * i, src + 4 * i, Coverage(255, clip, i), blend);
}

void _CompositeRow_Cmyk2Cmyk_Blend_NoClip(uint8_t* dest, const uint8_t* src, int n, int blend) {
  if (n <= 0) return;
  // At full coverage in normal mode nothing of the old row survives, so it is copied. memcpy
  // requires that src and dest do not overlap.
  if (blend == VX_BLEND_NORMAL) {
    memcpy(dest, src, (size_t)n * 4);
    return;
  }
  for (int i = 0; i < n; i++) OverOpaque<4>(dest + 4 * i, src + 4 * i, 255, blend);
}

void _CompositeRow_Rgb2Cmyk_Blend_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                            const uint8_t* clip, int src_bpp, uint8_t* cache,
                                            void* transform) {
  if (n <= 0) return;
  TranslateRgbToCmyk(transform, cache, src, n, src_bpp);
  // Only a null clip can reach the memcpy shortcut; a clip row filled with 255 still goes pixel by
  // pixel.
  if (clip)
    _CompositeRow_Cmyk2Cmyk_Blend_Clip(dest, cache, n, blend, clip);
  else
    _CompositeRow_Cmyk2Cmyk_Blend_NoClip(dest, cache, n, blend);
}

void _CompositeRow_Rgb2Cmyk_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                              const uint8_t* clip, int src_bpp, uint8_t* cache,
                                              void* transform) {
  _CompositeRow_Rgb2Cmyk_Blend_Transform(dest, src, n, VX_BLEND_NORMAL, clip, src_bpp, cache,
                                         transform);
}

void _CompositeRow_Cmyka2Graya(uint8_t* dest, const uint8_t* src, int n, int blend,
                               const uint8_t* clip, uint8_t* dest_alpha, const uint8_t* src_alpha,
                               void* transform) {
  for (int i = 0; i < n; i++) {
    // A missing src_alpha counts as fully opaque: a clip byte of 90 then gives coverage 90, and
    // with both rows null it is 255.
    const int sa = src_alpha ? Coverage(src_alpha[i], clip, i) : (clip ? clip[i] : 255);
    // Inks are reduced to one grey value per pixel on the fly, which is why this kernel takes a
    // transform but no cache.
    GrayOverAlpha(dest + i, dest_alpha + i, GrayOfCmyk(src + 4 * i, transform), sa, blend);
  }
}

void _CompositeRow_Cmyka2Mask(uint8_t* dest, const uint8_t* src, int n, const uint8_t* clip,
                              const uint8_t* src_alpha) {
  // When there is an alpha row, it is passed as the source itself and the inks play no part in the
  // mask.
  if (src_alpha) {
    _CompositeRow_Rgba2Mask(dest, src_alpha, n, clip);
    return;
  }
  _CompositeRow_Rgb2Mask(dest, src, n, clip);
}

void _CompositeRow_Cmyka2Gray(uint8_t* dest, const uint8_t* src, int n, int blend,
                              const uint8_t* clip, const uint8_t* src_alpha, void* transform) {
  for (int i = 0; i < n; i++) {
    const int a = src_alpha ? Coverage(src_alpha[i], clip, i) : (clip ? clip[i] : 255);
    // Testing coverage before the grey conversion spares the transform work for pixels that would
    // not change.
    if (a == 0) continue;
    GrayOverOpaque(dest + i, GrayOfCmyk(src + 4 * i, transform), a, blend);
  }
}

void _CompositeRow_Cmyk2Cmyka_Blend_Clip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                         const uint8_t* clip, uint8_t* dest_alpha) {
  for (int i = 0; i < n; i++)
    OverAlpha<4>(dest + 4 * i, dest_alpha + i, src + 4 * i, Coverage(255, clip, i), blend);
}

void _CompositeRow_Cmyka2Cmyk_NoBlend(uint8_t* dest, const uint8_t* src, int n, const uint8_t* clip,
                                      const uint8_t* src_alpha) {
  _CompositeRow_Cmyka2Cmyk_Blend(dest, src, n, VX_BLEND_NORMAL, clip, src_alpha);
}

void _CompositeRow_Cmyk2Cmyka_NoBlend_Clip(uint8_t* dest, const uint8_t* src, int n,
                                           const uint8_t* clip, uint8_t* dest_alpha) {
  // The last argument, true, is not passed by _CompositeRow_Cmyk2Cmyka_Blend_Clip, so calling that
  // one with VX_BLEND_NORMAL is not automatically a replacement for this loop.
  for (int i = 0; i < n; i++)
    OverAlpha<4>(dest + 4 * i, dest_alpha + i, src + 4 * i, Coverage(255, clip, i), VX_BLEND_NORMAL,
                 true);
}

void _CompositeRow_Cmyk2Cmyk_NoBlend_Clip(uint8_t* dest, const uint8_t* src, int n,
                                          const uint8_t* clip) {
  _CompositeRow_Cmyk2Cmyk_Blend_Clip(dest, src, n, VX_BLEND_NORMAL, clip);
}

void _CompositeRow_Cmyka2Cmyk_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                const uint8_t* clip, const uint8_t* src_alpha,
                                                uint8_t* cache, void* transform) {
  // Checked before Translate because the kernel called afterwards would skip an empty row only
  // after the transform had already been invoked.
  if (n <= 0) return;
  Translate(transform, cache, src, n);
  _CompositeRow_Cmyka2Cmyk_NoBlend(dest, cache, n, clip, src_alpha);
}

void _CompositeRow_Cmyk2Cmyka_NoBlend_Clip_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                     const uint8_t* clip, uint8_t* dest_alpha,
                                                     uint8_t* cache, void* transform) {
  if (n <= 0) return;
  Translate(transform, cache, src, n);
  _CompositeRow_Cmyk2Cmyka_NoBlend_Clip(dest, cache, n, clip, dest_alpha);
}

// Ends in the opaque clip kernel by way of _CompositeRow_Cmyk2Cmyk_NoBlend_Clip, so cache must
// again hold 4 * n bytes.
void _CompositeRow_Cmyk2Cmyk_NoBlend_Clip_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                    const uint8_t* clip, uint8_t* cache,
                                                    void* transform) {
  if (n <= 0) return;
  Translate(transform, cache, src, n);
  _CompositeRow_Cmyk2Cmyk_NoBlend_Clip(dest, cache, n, clip);
}

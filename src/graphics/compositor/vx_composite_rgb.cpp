// Row kernels for RGB sources (with or without alpha) onto RGB, grey and
// mask rows.
#include <string.h>

#include "vx_composite_pixel.h"
#include "vx_composite_row.h"

using namespace vx_composite;

namespace {

// Source alpha of pixel i: the alpha row's byte, else the pixel's fourth byte.
inline int SourceAlpha(const uint8_t* s, const uint8_t* src_alpha, int i) {
  // s already points at pixel i, while src_alpha is indexed from the start of its row. Without an
  // alpha row the source must have 4-byte pixels, since s[3] is then read.
  return src_alpha ? src_alpha[i] : s[3];
}

}  // namespace

// One loop per layout, so the per-pixel work carries no layout tests.
template <bool kSrcAlphaRow, bool kDestAlphaRow, bool kClip, bool kBlend>
static void Argb2ArgbLoop(uint8_t* dest, const uint8_t* src, int n, int blend, const uint8_t* clip,
                          uint8_t* dest_alpha, const uint8_t* src_alpha) {
  // The template flags are constants, so the conditions below are settled at compile time. Each
  // flag must agree with its pointer: a flag that is set means the matching row is indexed.
  for (int i = 0; i < n; i++) {
    // Colour pixels are 3 bytes when the alpha has its own row and 4 bytes when it is interleaved;
    // this read and the strides at the end of the loop must follow the same flag.
    int sa = kSrcAlphaRow ? src_alpha[i] : src[3];
    // Same truncating product as Coverage, without the null test because kClip already answers it.
    if (kClip) sa = sa * clip[i] / 255;
    // Zero coverage is not skipped here: over a transparent backdrop the source colour is copied
    // and the alpha stays 0. Passing the constant mode when kBlend is false lets the compiler drop
    // the blend branches.
    OverAlpha<3>(dest, kDestAlphaRow ? dest_alpha + i : dest + 3, src, sa,
                 kBlend ? blend : VX_BLEND_NORMAL);
    src += kSrcAlphaRow ? 3 : 4;
    dest += kDestAlphaRow ? 3 : 4;
  }
}

// Turns the two run-time choices, clip and blend, into template flags, so that they are tested
// once per row.
template <bool kSrcAlphaRow, bool kDestAlphaRow>
static void Argb2ArgbLayout(uint8_t* dest, const uint8_t* src, int n, int blend,
                            const uint8_t* clip, uint8_t* dest_alpha, const uint8_t* src_alpha) {
  if (clip) {
    // Zero selects the loop fixed to VX_BLEND_NORMAL, and any other value is handed through as the
    // mode.
    if (blend)
      Argb2ArgbLoop<kSrcAlphaRow, kDestAlphaRow, true, true>(dest, src, n, blend, clip, dest_alpha,
                                                             src_alpha);
    else
      Argb2ArgbLoop<kSrcAlphaRow, kDestAlphaRow, true, false>(dest, src, n, blend, clip, dest_alpha,
                                                              src_alpha);
  } else {
    if (blend)
      Argb2ArgbLoop<kSrcAlphaRow, kDestAlphaRow, false, true>(dest, src, n, blend, clip, dest_alpha,
                                                              src_alpha);
    else
      Argb2ArgbLoop<kSrcAlphaRow, kDestAlphaRow, false, false>(dest, src, n, blend, clip,
                                                               dest_alpha, src_alpha);
  }
}

// Chooses one of sixteen loops: four layouts here, then clip and blend in Argb2ArgbLayout. A null
// alpha row means that side keeps its alpha as the fourth byte of each pixel.
void _CompositeRow_Argb2Argb(uint8_t* dest, const uint8_t* src, int n, int blend,
                             const uint8_t* clip, uint8_t* dest_alpha, const uint8_t* src_alpha) {
  if (src_alpha) {
    if (dest_alpha)
      Argb2ArgbLayout<true, true>(dest, src, n, blend, clip, dest_alpha, src_alpha);
    else
      Argb2ArgbLayout<true, false>(dest, src, n, blend, clip, dest_alpha, src_alpha);
  } else {
    if (dest_alpha)
      Argb2ArgbLayout<false, true>(dest, src, n, blend, clip, dest_alpha, src_alpha);
    else
      Argb2ArgbLayout<false, false>(dest, src, n, blend, clip, dest_alpha, src_alpha);
  }
}

// The source is opaque, so the result alpha is 255 for any backdrop. With a blend mode the old
// alpha still matters, because it decides how much of the blended colour replaces the plain source
// colour; a transparent backdrop takes the source unblended.
void _CompositeRow_Rgb2Argb_Blend_NoClip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                         int src_bpp, uint8_t* dest_alpha) {
  // Three bytes per pixel when the alpha lies in its own row, four when it is interleaved.
  const int dest_bpp = dest_alpha ? 3 : 4;
  for (int i = 0; i < n; i++) {
    OverAlpha<3>(dest, dest_alpha ? dest_alpha + i : dest + 3, src, 255, blend);
    src += src_bpp;
    dest += dest_bpp;
  }
}

// Converts the colours into cache first and then runs the ordinary kernel on it. The alpha must
// bypass the transform, which is why the layouts are handled differently.
void _CompositeRow_Argb2Argb_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                       const uint8_t* clip, uint8_t* dest_alpha,
                                       const uint8_t* src_alpha, uint8_t* cache, void* transform) {
  if (n <= 0) return;
  // With both alpha rows present the source is packed 3-byte pixels, so the row can be translated
  // in one call and the alpha row used unchanged.
  if (src_alpha && dest_alpha) {
    Translate(transform, cache, src, n);
    _CompositeRow_Argb2Argb(dest, cache, n, blend, clip, dest_alpha, src_alpha);
    return;
  }
  // The alpha travels beside the colour in each 4-byte cache slot.
  const int src_bpp = src_alpha ? 3 : 4;
  // This path fills 4 bytes of cache per pixel, so cache needs at least 4 * n bytes.
  for (int i = 0; i < n; i++) {
    Translate(transform, cache + 4 * i, src + src_bpp * i, 1);
    // Must come after Translate, which can write the fourth byte of the slot: with a null
    // transform it clears four bytes per pixel, and an alpha stored earlier would be lost.
    cache[4 * i + 3] = (uint8_t)SourceAlpha(src + src_bpp * i, src_alpha, i);
  }
  // The null source alpha row tells the kernel to read 4-byte pixels and take the alpha from the
  // cache slots just filled, even if the caller supplied a row.
  _CompositeRow_Argb2Argb(dest, cache, n, blend, clip, dest_alpha, nullptr);
}

// Translates an opaque RGB row into 3-byte pixels of `cache`: one run for
// packed 3-byte pixels, pixel by pixel for 4-byte ones.
static void TranslateRgbRow(void* transform, uint8_t* cache, const uint8_t* src, int n, int src_bpp,
                            int out_bpp) {
  // A single run needs packed pixels on both sides; in a 4-byte source the spare byte would be
  // read as the next pixel's first colour.
  if (src_bpp == 3 && out_bpp == 3) {
    Translate(transform, cache, src, n);
    return;
  }
  for (int i = 0; i < n; i++) Translate(transform, cache + out_bpp * i, src + src_bpp * i, 1);
}

void _CompositeRow_Rgb2Argb_Blend_NoClip_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                   int blend, int src_bpp, uint8_t* dest_alpha,
                                                   uint8_t* cache, void* transform) {
  if (n <= 0) return;
  TranslateRgbRow(transform, cache, src, n, src_bpp, 3);
  // The cache now holds 3-byte pixels, so 3 replaces the caller's src_bpp.
  _CompositeRow_Rgb2Argb_Blend_NoClip(dest, cache, n, blend, 3, dest_alpha);
}

// dest holds one grey byte per pixel, and dest_alpha is required because it is read and updated
// beside it.
void _CompositeRow_Argb2Graya(uint8_t* dest, const uint8_t* src, int n, int blend,
                              const uint8_t* clip, const uint8_t* src_alpha, uint8_t* dest_alpha,
                              void* transform) {
  const int src_bpp = src_alpha ? 3 : 4;
  for (int i = 0; i < n; i++, src += src_bpp) {
    // The source alpha is taken from the untransformed pixel; the transform supplies only the
    // grey.
    const int sa = Coverage(SourceAlpha(src, src_alpha, i), clip, i);
    GrayOverAlpha(dest + i, dest_alpha + i, GrayOfRgb(src, transform), sa, blend);
  }
}

// src_bpp is just the stride: a fourth source byte is never used as alpha, and only the clip
// limits coverage.
void _CompositeRow_Rgb2Graya(uint8_t* dest, const uint8_t* src, int src_bpp, int n, int blend,
                             const uint8_t* clip, uint8_t* dest_alpha, void* transform) {
  for (int i = 0; i < n; i++, src += src_bpp) {
    const int sa = clip ? clip[i] : 255;
    GrayOverAlpha(dest + i, dest_alpha + i, GrayOfRgb(src, transform), sa, blend);
  }
}

// A union never lowers a mask value: 100 united with coverage 128 gives 228 - 50 = 178. Zero
// coverage leaves the byte as it was.
void _CompositeRow_Rgba2Mask(uint8_t* dest, const uint8_t* src_alpha, int n, const uint8_t* clip) {
  for (int i = 0; i < n; i++) MaskUnion(dest + i, Coverage(src_alpha[i], clip, i));
}

void _CompositeRow_Rgb2Mask(uint8_t* dest, const uint8_t* src, int n, const uint8_t* clip) {
  // The early return also keeps a negative n from becoming a huge size in memset.
  if (n <= 0) return;
  // Full coverage united with any value gives 255, so the row can be filled without reading it.
  // The source colours play no part in either branch.
  if (!clip) {
    memset(dest, 255, (size_t)n);
    return;
  }
  for (int i = 0; i < n; i++) MaskUnion(dest + i, clip[i]);
}

// Only the fourth byte of each 4-byte pixel matters; the colour bytes are ignored.
void _CompositeRow_Argb2Mask(uint8_t* dest, const uint8_t* src, int n, const uint8_t* clip) {
  for (int i = 0; i < n; i++) MaskUnion(dest + i, Coverage(src[4 * i + 3], clip, i));
}

void _CompositeRow_Argb2Gray(uint8_t* dest, const uint8_t* src, int n, int blend,
                             const uint8_t* clip, const uint8_t* src_alpha, void* transform) {
  const int src_bpp = src_alpha ? 3 : 4;
  for (int i = 0; i < n; i++, src += src_bpp) {
    const int a = Coverage(SourceAlpha(src, src_alpha, i), clip, i);
    // Skips the grey conversion, possibly a transform call, for pixels that GrayOverOpaque would
    // leave alone anyway.
    if (a == 0) continue;
    GrayOverOpaque(dest + i, GrayOfRgb(src, transform), a, blend);
  }
}

// An opaque source over opaque grey: without a clip the coverage is 255, so in normal mode the
// converted grey replaces the destination.
void _CompositeRow_Rgb2Gray(uint8_t* dest, const uint8_t* src, int src_bpp, int n, int blend,
                            const uint8_t* clip, void* transform) {
  for (int i = 0; i < n; i++, src += src_bpp)
    GrayOverOpaque(dest + i, GrayOfRgb(src, transform), clip ? clip[i] : 255, blend);
}

// Coverage(255, clip, i) is exactly the clip byte, or 255 when clip is null. A zero clip byte over
// a transparent backdrop still copies the source colour and leaves alpha 0.
void _CompositeRow_Rgb2Argb_Blend_Clip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                       int src_bpp, const uint8_t* clip, uint8_t* dest_alpha) {
  const int dest_bpp = dest_alpha ? 3 : 4;
  for (int i = 0; i < n; i++) {
    OverAlpha<3>(dest, dest_alpha ? dest_alpha + i : dest + 3, src, Coverage(255, clip, i), blend);
    src += src_bpp;
    dest += dest_bpp;
  }
}

// Differs from the blending variant at the edge of the clip: the final true leaves a transparent
// pixel with zero coverage completely untouched, colour included.
void _CompositeRow_Rgb2Argb_NoBlend_Clip(uint8_t* dest, const uint8_t* src, int n, int src_bpp,
                                         const uint8_t* clip, uint8_t* dest_alpha) {
  const int dest_bpp = dest_alpha ? 3 : 4;
  for (int i = 0; i < n; i++) {
    OverAlpha<3>(dest, dest_alpha ? dest_alpha + i : dest + 3, src, Coverage(255, clip, i),
                 VX_BLEND_NORMAL, true);
    src += src_bpp;
    dest += dest_bpp;
  }
}

// Opaque and unclipped, so the old pixels and alphas are overwritten without being read.
void _CompositeRow_Rgb2Argb_NoBlend_NoClip(uint8_t* dest, const uint8_t* src, int n, int src_bpp,
                                           uint8_t* dest_alpha) {
  // Needed for the memset below, where a negative count would turn into a huge size.
  if (n <= 0) return;
  if (dest_alpha) {
    for (int i = 0; i < n; i++, src += src_bpp, dest += 3) {
      dest[0] = src[0];
      dest[1] = src[1];
      dest[2] = src[2];
    }
    memset(dest_alpha, 255, (size_t)n);
    return;
  }
  for (int i = 0; i < n; i++, src += src_bpp, dest += 4) {
    dest[0] = src[0];
    dest[1] = src[1];
    dest[2] = src[2];
    dest[3] = 255;
  }
}

// The destination has no alpha: with dest_bpp 4 the fourth byte is stepped over and keeps its
// value.
void _CompositeRow_Argb2Rgb_Blend(uint8_t* dest, const uint8_t* src, int n, int blend, int dest_bpp,
                                  const uint8_t* clip, const uint8_t* src_alpha) {
  const int src_bpp = src_alpha ? 3 : 4;
  for (int i = 0; i < n; i++, src += src_bpp, dest += dest_bpp)
    OverOpaque<3>(dest, src, Coverage(SourceAlpha(src, src_alpha, i), clip, i), blend);
}

void _CompositeRow_Argb2Rgb_NoBlend(uint8_t* dest, const uint8_t* src, int n, int dest_bpp,
                                    const uint8_t* clip, const uint8_t* src_alpha) {
  _CompositeRow_Argb2Rgb_Blend(dest, src, n, VX_BLEND_NORMAL, dest_bpp, clip, src_alpha);
}

void _CompositeRow_Argb2Rgb_Blend_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                            int dest_bpp, const uint8_t* clip,
                                            const uint8_t* src_alpha, uint8_t* cache,
                                            void* transform) {
  if (n <= 0) return;
  // An alpha row implies packed 3-byte source pixels. The cache then has the same layout, so the
  // ordinary kernel can take it together with the original alpha row.
  if (src_alpha) {
    Translate(transform, cache, src, n);
    _CompositeRow_Argb2Rgb_Blend(dest, cache, n, blend, dest_bpp, clip, src_alpha);
    return;
  }
  // Interleaved alpha is dropped from the cache, which holds only 3-byte colours. The loop below
  // therefore reads the alpha from src, using stride 4 there and 3 in the cache; the ordinary
  // kernel would look for it in the cache.
  TranslateRgbRow(transform, cache, src, n, 4, 3);
  for (int i = 0; i < n; i++, dest += dest_bpp)
    OverOpaque<3>(dest, cache + 3 * i, Coverage(src[4 * i + 3], clip, i), blend);
}

void _CompositeRow_Argb2Rgb_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                              int dest_bpp, const uint8_t* clip,
                                              const uint8_t* src_alpha, uint8_t* cache,
                                              void* transform) {
  _CompositeRow_Argb2Rgb_Blend_Transform(dest, src, n, VX_BLEND_NORMAL, dest_bpp, clip, src_alpha,
                                         cache, transform);
}

// At full coverage normal mode copies the source, and other modes store the blended colour
// outright.
void _CompositeRow_Rgb2Rgb_Blend_NoClip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                        int dest_bpp, int src_bpp) {
  for (int i = 0; i < n; i++, src += src_bpp, dest += dest_bpp)
    OverOpaque<3>(dest, src, 255, blend);
}

void _CompositeRow_Rgb2Rgb_Blend_Clip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                      int dest_bpp, int src_bpp, const uint8_t* clip) {
  for (int i = 0; i < n; i++, src += src_bpp, dest += dest_bpp)
    OverOpaque<3>(dest, src, Coverage(255, clip, i), blend);
}

void _CompositeRow_Rgb2Rgb_NoBlend_NoClip(uint8_t* dest, const uint8_t* src, int n, int dest_bpp,
                                          int src_bpp) {
  if (n <= 0) return;
  // Equal strides allow one block copy. With 4-byte pixels it carries the fourth byte across as
  // well, while the loop below leaves the destination's fourth byte alone. memcpy also requires
  // that the rows do not overlap.
  if (dest_bpp == src_bpp) {
    memcpy(dest, src, (size_t)n * (size_t)dest_bpp);
    return;
  }
  for (int i = 0; i < n; i++, src += src_bpp, dest += dest_bpp) {
    dest[0] = src[0];
    dest[1] = src[1];
    dest[2] = src[2];
  }
}

// Normal mode needs no loop of its own: clip 0 keeps the pixel, 255 copies it, and values between
// mix the two.
void _CompositeRow_Rgb2Rgb_NoBlend_Clip(uint8_t* dest, const uint8_t* src, int n, int dest_bpp,
                                        int src_bpp, const uint8_t* clip) {
  _CompositeRow_Rgb2Rgb_Blend_Clip(dest, src, n, VX_BLEND_NORMAL, dest_bpp, src_bpp, clip);
}

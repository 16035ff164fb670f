// Row kernels for RGB destinations stored red, green, blue (, alpha): the
// byte order of some platform surfaces. Sources stay blue, green, red.
#include "vx_composite_pixel.h"
#include "vx_composite_row.h"

using namespace vx_composite;

namespace {

// Turns {10, 20, 30} into {30, 20, 10}. The two pixels must not be the same memory, since dest[0]
// is written before src[0] is read.
inline void WriteSwapped(uint8_t* dest, const uint8_t* src) {
  dest[0] = src[2];
  dest[1] = src[1];
  dest[2] = src[0];
}

}  // namespace

// Both sides carry their alpha as the fourth byte, so there are no alpha rows. A source with zero
// coverage over a transparent pixel still copies its colour and leaves alpha 0.
void _CompositeRow_Argb2Argb_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n, int blend,
                                          const uint8_t* clip) {
  for (int i = 0; i < n; i++, src += 4, dest += 4)
    OverAlphaSwapped(dest, dest + 3, src, Coverage(src[3], clip, i), blend);
}

// Full coverage makes the destination alpha 255 whatever it was; the old alpha only governs how
// strongly the blend mode shows.
void _CompositeRow_Rgb2Argb_Blend_NoClip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                      int blend, int src_bpp) {
  for (int i = 0; i < n; i++, src += src_bpp, dest += 4)
    OverAlphaSwapped(dest, dest + 3, src, 255, blend);
}

// The source alpha acts as coverage only. Three destination bytes are written, and a fourth, if
// dest_bpp is 4, stays as it was.
void _CompositeRow_Argb2Rgb_Blend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n, int blend,
                                               int dest_bpp, const uint8_t* clip) {
  for (int i = 0; i < n; i++, src += 4, dest += dest_bpp)
    OverOpaqueSwapped(dest, src, Coverage(src[3], clip, i), blend);
}

void _CompositeRow_Argb2Rgb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                 int dest_bpp, const uint8_t* clip) {
  _CompositeRow_Argb2Rgb_Blend_RgbByteOrder(dest, src, n, VX_BLEND_NORMAL, dest_bpp, clip);
}

void _CompositeRow_Rgb2Rgb_Blend_NoClip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                     int blend, int dest_bpp, int src_bpp) {
  // src_bpp and dest_bpp are independent strides; any fourth source byte is ignored, not treated
  // as alpha.
  for (int i = 0; i < n; i++, src += src_bpp, dest += dest_bpp)
    OverOpaqueSwapped(dest, src, 255, blend);
}

void _CompositeRow_Rgb2Rgb_Blend_Clip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                   int blend, int dest_bpp, int src_bpp,
                                                   const uint8_t* clip) {
  // A null clip gives coverage 255, which makes the result equal to the unclipped kernel.
  for (int i = 0; i < n; i++, src += src_bpp, dest += dest_bpp)
    OverOpaqueSwapped(dest, src, Coverage(255, clip, i), blend);
}

void _CompositeRow_Rgb2Rgb_NoBlend_NoClip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                       int dest_bpp, int src_bpp) {
  // Equal strides cannot be shortened to a block copy here, because each pixel has to be
  // reordered.
  for (int i = 0; i < n; i++, src += src_bpp, dest += dest_bpp) WriteSwapped(dest, src);
}

void _CompositeRow_Rgb2Rgb_NoBlend_Clip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                     int dest_bpp, int src_bpp,
                                                     const uint8_t* clip) {
  _CompositeRow_Rgb2Rgb_Blend_Clip_RgbByteOrder(dest, src, n, VX_BLEND_NORMAL, dest_bpp, src_bpp,
                                                clip);
}

void _CompositeRow_Rgb2Argb_NoBlend_NoClip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                        int src_bpp) {
  // The old pixel is never read, so its previous alpha has no influence on the result.
  for (int i = 0; i < n; i++, src += src_bpp, dest += 4) {
    WriteSwapped(dest, src);
    dest[3] = 255;
  }
}

// The final true leaves transparent pixels alone where the clip is 0; the blending variant below
// copies their colour with alpha 0 instead.
void _CompositeRow_Rgb2Argb_NoBlend_Clip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                      int src_bpp, const uint8_t* clip) {
  for (int i = 0; i < n; i++, src += src_bpp, dest += 4)
    OverAlphaSwapped(dest, dest + 3, src, Coverage(255, clip, i), VX_BLEND_NORMAL, true);
}

void _CompositeRow_Rgb2Argb_Blend_Clip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                    int blend, int src_bpp, const uint8_t* clip) {
  // Clip 128 over a transparent pixel stores the source colour unblended with alpha 128; the mode
  // applies only where the backdrop has some alpha.
  for (int i = 0; i < n; i++, src += src_bpp, dest += 4)
    OverAlphaSwapped(dest, dest + 3, src, Coverage(255, clip, i), blend);
}

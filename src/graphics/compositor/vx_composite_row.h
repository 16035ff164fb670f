// Row compositing kernels: one source row onto one destination row of the
// same width, with optional clip coverage, separate alpha rows, a blend mode
// and a colour transform. Rows are raw bytes; the kernels know nothing of
// bitmaps. The scanline compositor picks one kernel per row.
//
// Layouts: RGB pixels are blue, green, red (and alpha); CMYK pixels cyan,
// magenta, yellow, black. A 4-byte RGB row carries its alpha in the fourth
// byte unless a separate alpha row is given, in which case its pixels are 3
// bytes (so for the Argb kernels: src_alpha given = 3-byte source,
// dest_alpha given = 3-byte destination). The clip row holds one coverage
// byte per pixel; null means full coverage. Caches are caller-owned rows of
// at least 4 bytes per pixel. Pixel counts of 0 or less do nothing.
#ifndef VX_COMPOSITE_ROW_H
#define VX_COMPOSITE_ROW_H

#include "vx/vx_system.h"

// ----------------------------------------------------------- RGB sources
void _CompositeRow_Argb2Argb(uint8_t* dest, const uint8_t* src, int n, int blend,
                             const uint8_t* clip, uint8_t* dest_alpha, const uint8_t* src_alpha);
// Picked for an opaque source onto a destination with alpha, in a mode other than VX_BLEND_NORMAL,
// when Init was told there is no clip (code 1). Transformed and CMYK sources also reach it,
// already turned into packed rows, so src_bpp is then 3 whatever the source's own size.
void _CompositeRow_Rgb2Argb_Blend_NoClip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                         int src_bpp, uint8_t* dest_alpha);
// Serves the four alpha-to-alpha codes with a transform, 64, 68, 72 and 76. Clip and blend mode
// are therefore decided at run time: clip may be null and blend may be VX_BLEND_NORMAL.
void _CompositeRow_Argb2Argb_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                       const uint8_t* clip, uint8_t* dest_alpha,
                                       const uint8_t* src_alpha, uint8_t* cache, void* transform);
void _CompositeRow_Rgb2Argb_Blend_NoClip_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                   int blend, int src_bpp, uint8_t* dest_alpha,
                                                   uint8_t* cache, void* transform);
// src_alpha comes before dest_alpha here, the reverse of _CompositeRow_Cmyka2Graya and
// _CompositeRow_Argb2Argb. Two writable rows passed in the wrong order would still compile, since
// uint8_t* converts to const uint8_t*.
void _CompositeRow_Argb2Graya(uint8_t* dest, const uint8_t* src, int n, int blend,
                              const uint8_t* clip, const uint8_t* src_alpha, uint8_t* dest_alpha,
                              void* transform);
// src_bpp stands before n here and in _CompositeRow_Rgb2Gray, while the Rgb2Argb kernels take n
// first. Both are ints, so a swapped call compiles: 100 pixels of 3 bytes would be read as 3
// pixels of 100 bytes.
void _CompositeRow_Rgb2Graya(uint8_t* dest, const uint8_t* src, int src_bpp, int n, int blend,
                             const uint8_t* clip, uint8_t* dest_alpha, void* transform);
// Needs only the source's alpha row, not its colours. The compositor uses it for sources with a
// separate alpha row, 8-bit palette rows included.
void _CompositeRow_Rgba2Mask(uint8_t* dest, const uint8_t* src_alpha, int n, const uint8_t* clip);
// No pixel size is passed, and the compositor also hands in palette indexes and packed 1-bit rows,
// so src cannot be read as pixels. The source counts as opaque and coverage comes from clip alone.
void _CompositeRow_Rgb2Mask(uint8_t* dest, const uint8_t* src, int n, const uint8_t* clip);
// For VX_DIB_Argb sources, whose alpha is the fourth byte of each pixel; sources with an alpha row
// go to _CompositeRow_Rgba2Mask instead.
void _CompositeRow_Argb2Mask(uint8_t* dest, const uint8_t* src, int n, const uint8_t* clip);
// Works on plain grey. For 8-bit CMYK destinations, which store inverted grey, the compositor
// inverts the row before and after the call, so this kernel sees the same scale in both cases.
// transform may be null.
void _CompositeRow_Argb2Gray(uint8_t* dest, const uint8_t* src, int n, int blend,
                             const uint8_t* clip, const uint8_t* src_alpha, void* transform);
// Takes opaque sources; src_bpp gives the step between pixels, so 32-bit sources work as well as
// 24-bit ones.
void _CompositeRow_Rgb2Gray(uint8_t* dest, const uint8_t* src, int src_bpp, int n, int blend,
                            const uint8_t* clip, void* transform);

// RGB sources onto RGB destinations with alpha (4 bytes, or 3 plus dest_alpha).
void _CompositeRow_Rgb2Argb_Blend_Clip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                       int src_bpp, const uint8_t* clip, uint8_t* dest_alpha);
// Has no blend parameter because it is chosen for VX_BLEND_NORMAL only: codes 13 and 77, and 21 or
// 29 for CMYK sources when a clip row is given.
void _CompositeRow_Rgb2Argb_NoBlend_Clip(uint8_t* dest, const uint8_t* src, int n, int src_bpp,
                                         const uint8_t* clip, uint8_t* dest_alpha);
// Chosen for an opaque source in normal mode without a clip, where each source pixel replaces what
// was there. dest_alpha decides the destination step: 4 bytes when null, 3 when given.
void _CompositeRow_Rgb2Argb_NoBlend_NoClip(uint8_t* dest, const uint8_t* src, int n, int src_bpp,
                                           uint8_t* dest_alpha);

// RGB sources onto opaque RGB destinations (dest_bpp 3 or 4; a fourth
// destination byte is left alone except by the equal-size block copy).
void _CompositeRow_Argb2Rgb_Blend(uint8_t* dest, const uint8_t* src, int n, int blend, int dest_bpp,
                                  const uint8_t* clip, const uint8_t* src_alpha);
// Codes 6 and 14, without and with a clip, both come here, so clip may be null. src_alpha also
// fixes the source step: 3 bytes when given, 4 when null.
void _CompositeRow_Argb2Rgb_NoBlend(uint8_t* dest, const uint8_t* src, int n, int dest_bpp,
                                    const uint8_t* clip, const uint8_t* src_alpha);
// Codes 66 and 74. The translated colours go to cache, because the blend still needs the old
// destination pixels and the transform must not overwrite them first.
void _CompositeRow_Argb2Rgb_Blend_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                            int dest_bpp, const uint8_t* clip,
                                            const uint8_t* src_alpha, uint8_t* cache,
                                            void* transform);
// Codes 70 and 78. Even in normal mode, partial source alpha or clip coverage mixes old and new
// colours, hence the cache between transform and destination.
void _CompositeRow_Argb2Rgb_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                              int dest_bpp, const uint8_t* clip,
                                              const uint8_t* src_alpha, uint8_t* cache,
                                              void* transform);
// dest_bpp comes before src_bpp in the Rgb2Rgb kernels of either byte order. Both may be 3 or 4,
// so a swapped pair goes unnoticed until the sizes differ, such as a 4-byte source on a 3-byte
// destination.
void _CompositeRow_Rgb2Rgb_Blend_NoClip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                        int dest_bpp, int src_bpp);
void _CompositeRow_Rgb2Rgb_Blend_Clip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                      int dest_bpp, int src_bpp, const uint8_t* clip);
// Code 7, and code 71 with a transform. After a transform src_bpp is 3, so a 4-byte destination
// then cannot take the block copy.
void _CompositeRow_Rgb2Rgb_NoBlend_NoClip(uint8_t* dest, const uint8_t* src, int n, int dest_bpp,
                                          int src_bpp);
// A coverage of 0 leaves the destination pixel as it is and 255 replaces it; values between mix
// the two, although the source itself is opaque.
void _CompositeRow_Rgb2Rgb_NoBlend_Clip(uint8_t* dest, const uint8_t* src, int n, int dest_bpp,
                                        int src_bpp, const uint8_t* clip);

// Destinations stored red, green, blue (, alpha); sources stay blue, green, red.
void _CompositeRow_Argb2Argb_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n, int blend,
                                          const uint8_t* clip);
// The byte-order kernels take no alpha rows: Init accepts this order only for Rgb, Rgb32 and Argb
// destinations and drops it for sources with an alpha row. Alpha, where present, is thus inside a
// 4-byte pixel.
void _CompositeRow_Rgb2Argb_Blend_NoClip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                      int blend, int src_bpp);
// src holds 4-byte pixels with alpha, either the caller's own row or the compositor's scratch row
// after a transform. Codes 2 and 10 both come here, so clip may be null.
void _CompositeRow_Argb2Rgb_Blend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n, int blend,
                                               int dest_bpp, const uint8_t* clip);
void _CompositeRow_Argb2Rgb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                 int dest_bpp, const uint8_t* clip);
// After a transform src_bpp is 4 even for a 3-byte source, because the compositor then feeds this
// kernel 4-byte scratch slots.
void _CompositeRow_Rgb2Rgb_Blend_NoClip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                     int blend, int dest_bpp, int src_bpp);
void _CompositeRow_Rgb2Rgb_Blend_Clip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                   int blend, int dest_bpp, int src_bpp,
                                                   const uint8_t* clip);
// Red and blue trade places between source and destination, so equal pixel sizes do not allow a
// block copy: source bytes 10, 20, 30 must land as 30, 20, 10.
void _CompositeRow_Rgb2Rgb_NoBlend_NoClip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                       int dest_bpp, int src_bpp);
void _CompositeRow_Rgb2Rgb_NoBlend_Clip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                     int dest_bpp, int src_bpp,
                                                     const uint8_t* clip);
// The destination step is fixed at 4 bytes, so only src_bpp is passed.
void _CompositeRow_Rgb2Argb_NoBlend_NoClip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                        int src_bpp);
void _CompositeRow_Rgb2Argb_NoBlend_Clip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                      int src_bpp, const uint8_t* clip);
void _CompositeRow_Rgb2Argb_Blend_Clip_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                    int blend, int src_bpp, const uint8_t* clip);

// ---------------------------------------------------------- CMYK rows
void _CompositeRow_Cmyka2Cmyka(uint8_t* dest, const uint8_t* src, int n, int blend,
                               const uint8_t* clip, uint8_t* dest_alpha, const uint8_t* src_alpha);
// Code 49, and codes 97 or 105 with a null clip once an RGB row has been translated to CMYK. The
// four inks fill the pixel, so alpha has to be in dest_alpha; the compositor skips the row when
// that pointer is null.
void _CompositeRow_Cmyk2Cmyka_Blend_NoClip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                           uint8_t* dest_alpha);
void _CompositeRow_Cmyka2Cmyka_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                         const uint8_t* clip, uint8_t* dest_alpha,
                                         const uint8_t* src_alpha, uint8_t* cache, void* transform);
void _CompositeRow_Cmyk2Cmyka_Blend_NoClip_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                     int blend, uint8_t* dest_alpha, uint8_t* cache,
                                                     void* transform);
// src is an RGB row, stepped by 3 bytes when src_alpha is given and by 4 otherwise. The transform
// is required: Init refuses an RGB source on a CMYK destination without one.
void _CompositeRow_Argb2Cmyka_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                        const uint8_t* clip, uint8_t* dest_alpha,
                                        const uint8_t* src_alpha, uint8_t* cache, void* transform);
// clip comes before src_bpp, unlike in the Rgb2Argb kernels. Codes 101 and 109 share this kernel,
// so clip may be null. src_bpp is the pixel size before the transform.
void _CompositeRow_Rgb2Cmyka_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                               const uint8_t* clip, int src_bpp,
                                               uint8_t* dest_alpha, uint8_t* cache,
                                               void* transform);
// Codes 50 and 58, and also 114 and 122 with src already translated into the scratch row.
// src_alpha is not null in these calls, as opaque sources take the Cmyk2Cmyk kernels.
void _CompositeRow_Cmyka2Cmyk_Blend(uint8_t* dest, const uint8_t* src, int n, int blend,
                                    const uint8_t* clip, const uint8_t* src_alpha);
// src and cache differ in step: src moves by 3 or 4 bytes depending on src_alpha, while the
// translated CMYK pixels take 4 each.
void _CompositeRow_Argb2Cmyk_Blend_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                             const uint8_t* clip, const uint8_t* src_alpha,
                                             uint8_t* cache, void* transform);
void _CompositeRow_Argb2Cmyk_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                               const uint8_t* clip, const uint8_t* src_alpha,
                                               uint8_t* cache, void* transform);
// Selected by the clip flag given to Init (codes 59 and 123), so the caller has to supply a clip
// row for each line.
void _CompositeRow_Cmyk2Cmyk_Blend_Clip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                        const uint8_t* clip);
// Only the blend mode changes colours here. For normal mode without a clip the compositor uses
// memcpy or translates straight into the destination, so there is no NoBlend_NoClip counterpart.
void _CompositeRow_Cmyk2Cmyk_Blend_NoClip(uint8_t* dest, const uint8_t* src, int n, int blend);
// Takes the untranslated RGB row and its src_bpp. Codes 99 and 107 share it, so clip may be null.
void _CompositeRow_Rgb2Cmyk_Blend_Transform(uint8_t* dest, const uint8_t* src, int n, int blend,
                                            const uint8_t* clip, int src_bpp, uint8_t* cache,
                                            void* transform);
void _CompositeRow_Rgb2Cmyk_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                              const uint8_t* clip, int src_bpp, uint8_t* cache,
                                              void* transform);
// dest_alpha comes before src_alpha, the reverse of _CompositeRow_Argb2Graya. Opaque CMYK sources
// use this kernel too, with src_alpha null; clip alone then gives the coverage.
void _CompositeRow_Cmyka2Graya(uint8_t* dest, const uint8_t* src, int n, int blend,
                               const uint8_t* clip, uint8_t* dest_alpha, const uint8_t* src_alpha,
                               void* transform);
// Called for CMYK sources with and without alpha; a null src_alpha stands for an opaque source.
void _CompositeRow_Cmyka2Mask(uint8_t* dest, const uint8_t* src, int n, const uint8_t* clip,
                              const uint8_t* src_alpha);
void _CompositeRow_Cmyka2Gray(uint8_t* dest, const uint8_t* src, int n, int blend,
                              const uint8_t* clip, const uint8_t* src_alpha, void* transform);
// Also used for RGB rows that the compositor has translated to 4-byte CMYK, when a clip row is
// present.
void _CompositeRow_Cmyk2Cmyka_Blend_Clip(uint8_t* dest, const uint8_t* src, int n, int blend,
                                         const uint8_t* clip, uint8_t* dest_alpha);
void _CompositeRow_Cmyka2Cmyk_NoBlend(uint8_t* dest, const uint8_t* src, int n, const uint8_t* clip,
                                      const uint8_t* src_alpha);
// Code 61. The case without a clip has no kernel: the compositor copies the colours and fills the
// alpha row with 255.
void _CompositeRow_Cmyk2Cmyka_NoBlend_Clip(uint8_t* dest, const uint8_t* src, int n,
                                           const uint8_t* clip, uint8_t* dest_alpha);
void _CompositeRow_Cmyk2Cmyk_NoBlend_Clip(uint8_t* dest, const uint8_t* src, int n,
                                          const uint8_t* clip);
// src must be the untranslated row. In the blending cases the compositor translates first and
// calls the plain kernel, but this one gets the transform and cache itself, so a translated row
// would be converted twice.
void _CompositeRow_Cmyka2Cmyk_NoBlend_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                const uint8_t* clip, const uint8_t* src_alpha,
                                                uint8_t* cache, void* transform);
// Code 125; as in the Cmyka2Cmyk form, src is still untranslated.
void _CompositeRow_Cmyk2Cmyka_NoBlend_Clip_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                     const uint8_t* clip, uint8_t* dest_alpha,
                                                     uint8_t* cache, void* transform);
void _CompositeRow_Cmyk2Cmyk_NoBlend_Clip_Transform(uint8_t* dest, const uint8_t* src, int n,
                                                    const uint8_t* clip, uint8_t* cache,
                                                    void* transform);

// ------------------------------------------------------- palette sources
// Colour palettes hold RGB words (blue in bits 0-7) or CMYK words (cyan in
// bits 24-31); grey palettes hold bytes. Bits of 1-bit rows are read from
// bit `src_left`, most significant first. None of these blend colours.
void _CompositeRow_8bppRgb2Rgba_NoBlend(uint8_t* dest, const uint8_t* src, int n,
                                        const uint32_t* palette, const uint8_t* clip,
                                        uint8_t* dest_alpha, const uint8_t* src_alpha);
// palette words are already in the destination's colours, because the compositor converts them
// once at Init; that is why no transform is passed. A null src_alpha makes the indexes opaque.
void _CompositeRow_8bppCmyk2Cmyka_NoBlend(uint8_t* dest, const uint8_t* src, int n,
                                          const uint32_t* palette, const uint8_t* clip,
                                          uint8_t* dest_alpha, const uint8_t* src_alpha);
// palette comes before n here, the other way round from the Cmyka form. The types differ, so the
// compiler catches a mix-up.
void _CompositeRow_8bppCmyk2Cmyk_NoBlend(uint8_t* dest, const uint8_t* src, const uint32_t* palette,
                                         int n, const uint8_t* clip, const uint8_t* src_alpha);
// src_left counts bits, not bytes: with 10, the first pixel is the bit 0x20 of src[1]. The palette
// has two entries, and both clear and set bits paint a colour, unlike in a bit mask.
void _CompositeRow_1bppRgb2Rgba_NoBlend(uint8_t* dest, const uint8_t* src, int src_left, int n,
                                        const uint32_t* palette, const uint8_t* clip,
                                        uint8_t* dest_alpha);
void _CompositeRow_1bppCmyk2Cmyka_NoBlend(uint8_t* dest, const uint8_t* src, int src_left, int n,
                                          const uint32_t* palette, const uint8_t* clip,
                                          uint8_t* dest_alpha);
void _CompositeRow_1bppCmyk2Cmyk_NoBlend(uint8_t* dest, const uint8_t* src, int src_left,
                                         const uint32_t* palette, int n, const uint8_t* clip);
// palette words keep blue in bits 0-7 as for the normal order. The kernel, not the palette, puts
// red first in memory, so InitSourcePalette need not know the byte order.
void _CompositeRow_1bppRgb2Argb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src,
                                                     int src_left, int n, const uint32_t* palette,
                                                     const uint8_t* clip);
void _CompositeRow_1bppRgb2Rgb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int src_left,
                                                    int n, const uint32_t* palette, int dest_bpp,
                                                    const uint8_t* clip);
// Has no src_alpha, because Init drops the byte order for sources with an alpha row; those take
// the normal-order kernels.
void _CompositeRow_8bppRgb2Argb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                     const uint32_t* palette, const uint8_t* clip);
void _CompositeRow_8bppRgb2Rgb_NoBlend_RgbByteOrder(uint8_t* dest, const uint8_t* src, int n,
                                                    const uint32_t* palette, int dest_bpp,
                                                    const uint8_t* clip);
void _CompositeRow_1bppRgb2Rgb_NoBlend(uint8_t* dest, const uint8_t* src, int src_left, int n,
                                       const uint32_t* palette, int dest_bpp, const uint8_t* clip);
void _CompositeRow_1bppRgb2Argb_NoBlend(uint8_t* dest, const uint8_t* src, int src_left, int n,
                                        const uint32_t* palette, const uint8_t* clip);
// Code 3. The destination is 4 bytes per pixel; src_alpha may be null, and it is the only sign of
// whether the indexes have alpha.
void _CompositeRow_8bppRgb2Argb_NoBlend(uint8_t* dest, const uint8_t* src, int n,
                                        const uint32_t* palette, const uint8_t* clip,
                                        const uint8_t* src_alpha);
void _CompositeRow_8bppRgb2Rgb_NoBlend(uint8_t* dest, const uint8_t* src, const uint32_t* palette,
                                       int n, int dest_bpp, const uint8_t* clip,
                                       const uint8_t* src_alpha);
// Grey palettes; these do blend (the single-grey-channel rule).
void _CompositeRow_1bppPal2Gray(uint8_t* dest, const uint8_t* src, int src_left,
                                const uint8_t* palette, int n, int blend, const uint8_t* clip);
// palette holds two bytes of plain grey, for clear and set bits. 8-bit CMYK destinations are
// inverted around the call, not the palette.
void _CompositeRow_1bppPal2Graya(uint8_t* dest, const uint8_t* src, int src_left,
                                 const uint8_t* palette, int n, int blend, const uint8_t* clip,
                                 uint8_t* dest_alpha);
// The compositor's palette has 256 bytes here, so an index byte cannot run past it. There is no
// src_left, as each pixel is a whole byte.
void _CompositeRow_8bppPal2Gray(uint8_t* dest, const uint8_t* src, const uint8_t* palette, int n,
                                int blend, const uint8_t* clip, const uint8_t* src_alpha);
void _CompositeRow_8bppPal2Graya(uint8_t* dest, const uint8_t* src, const uint8_t* palette, int n,
                                 int blend, const uint8_t* clip, uint8_t* dest_alpha,
                                 const uint8_t* src_alpha);

// ----------------------------------------------------- solid-colour masks
// Byte masks give coverage per byte, bit masks per set bit (clear bits are
// never touched). `mask_alpha` is the colour's own alpha.
void _CompositeRow_ByteMask2Argb(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                 int b, int n, int blend, const uint8_t* clip);
// Writes 3-byte pixels plus dest_alpha, whereas the Argb form writes 4-byte pixels. The compositor
// does not call it without that row.
void _CompositeRow_ByteMask2Rgba(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                 int b, int n, int blend, const uint8_t* clip, uint8_t* dest_alpha);
void _CompositeRow_ByteMask2Rgb(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                int b, int n, int blend, int dest_bpp, const uint8_t* clip);
// c, m, y and k come from the compositor's red, green, blue and black mask fields, which Init has
// filled with ink values for CMYK destinations.
void _CompositeRow_ByteMask2Cmyka(uint8_t* dest, const uint8_t* mask, int mask_alpha, int c, int m,
                                  int y, int k, int n, int blend, const uint8_t* clip,
                                  uint8_t* dest_alpha);
void _CompositeRow_ByteMask2Cmyk(uint8_t* dest, const uint8_t* mask, int mask_alpha, int c, int m,
                                 int y, int k, int n, int blend, const uint8_t* clip);
// Has no blend parameter, so the mode given to Init has no effect on solid grey.
void _CompositeRow_ByteMask2Graya(uint8_t* dest, const uint8_t* mask, int mask_alpha, int gray,
                                  int n, const uint8_t* clip, uint8_t* dest_alpha);
// gray is on the destination's own scale: for 8-bit CMYK destinations Init has already inverted
// it, so the row is not inverted around this call.
void _CompositeRow_ByteMask2Gray(uint8_t* dest, const uint8_t* mask, int mask_alpha, int gray,
                                 int n, const uint8_t* clip);
// A mask stores coverage and no colour, so mask_alpha is the only part of the colour that is
// passed.
void _CompositeRow_ByteMask2Mask(uint8_t* dest, const uint8_t* mask, int mask_alpha, int n,
                                 const uint8_t* clip);
// r, g and b are passed in the same order as to the normal kernels; placing red first in memory is
// the kernel's work.
void _CompositeRow_ByteMask2Argb_RgbByteOrder(uint8_t* dest, const uint8_t* mask, int mask_alpha,
                                              int r, int g, int b, int n, int blend,
                                              const uint8_t* clip);
void _CompositeRow_ByteMask2Rgb_RgbByteOrder(uint8_t* dest, const uint8_t* mask, int mask_alpha,
                                             int r, int g, int b, int n, int blend, int dest_bpp,
                                             const uint8_t* clip);
// src_left stands after the colour and before n. Both are ints, so a swapped pair compiles and
// would start at the wrong bit with the wrong length.
void _CompositeRow_BitMask2Argb(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                int b, int src_left, int n, int blend, const uint8_t* clip);
void _CompositeRow_BitMask2Rgba(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                                int b, int src_left, int n, int blend, const uint8_t* clip,
                                uint8_t* dest_alpha);
void _CompositeRow_BitMask2Rgb(uint8_t* dest, const uint8_t* mask, int mask_alpha, int r, int g,
                               int b, int src_left, int n, int blend, int dest_bpp,
                               const uint8_t* clip);
void _CompositeRow_BitMask2Cmyka(uint8_t* dest, const uint8_t* mask, int mask_alpha, int c, int m,
                                 int y, int k, int src_left, int n, int blend, const uint8_t* clip,
                                 uint8_t* dest_alpha);
void _CompositeRow_BitMask2Cmyk(uint8_t* dest, const uint8_t* mask, int mask_alpha, int c, int m,
                                int y, int k, int src_left, int n, int blend, const uint8_t* clip);
void _CompositeRow_BitMask2Graya(uint8_t* dest, const uint8_t* mask, int mask_alpha, int gray,
                                 int src_left, int n, const uint8_t* clip, uint8_t* dest_alpha);
void _CompositeRow_BitMask2Gray(uint8_t* dest, const uint8_t* mask, int mask_alpha, int gray,
                                int src_left, int n, const uint8_t* clip);
// A set bit counts as full coverage, so mask_alpha and clip alone decide how strongly it marks the
// destination.
void _CompositeRow_BitMask2Mask(uint8_t* dest, const uint8_t* mask, int mask_alpha, int src_left,
                                int n, const uint8_t* clip);
void _CompositeRow_BitMask2Argb_RgbByteOrder(uint8_t* dest, const uint8_t* mask, int mask_alpha,
                                             int r, int g, int b, int src_left, int n, int blend,
                                             const uint8_t* clip);
void _CompositeRow_BitMask2Rgb_RgbByteOrder(uint8_t* dest, const uint8_t* mask, int mask_alpha,
                                            int r, int g, int b, int src_left, int n, int blend,
                                            int dest_bpp, const uint8_t* clip);

#endif  // VX_COMPOSITE_ROW_H

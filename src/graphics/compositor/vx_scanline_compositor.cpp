// The scanline compositor: chooses one row kernel per row from the formats,
// blend mode, clip and colour transform fixed at Init.
#include "vx/vx_scanline_compositor.h"

#include <limits.h>
#include <string.h>

#include "vx/vx_memory.h"
#include "vx_composite_pixel.h"
#include "vx_composite_row.h"

using namespace vx_composite;

namespace {

// The low byte of a format is its bits per pixel, 0x200 marks alpha and 0x400 marks CMYK. Much of
// the code tests these bits instead of listing formats, so a new format falls into the branches
// its bits select.
inline bool HasAlpha(VX_DibFormat f) { return (f & 0x200) != 0; }
inline bool IsCmyk(VX_DibFormat f) { return (f & 0x400) != 0; }
// Alpha kept in a separate row rather than in the pixel.
inline bool HasAlphaRow(VX_DibFormat f) { return HasAlpha(f) && f != VX_DIB_Argb; }

// CMYK words hold cyan in the top byte, while rows hold it first. Reversing the word before
// WordBytes gives row order: 0x11223344 becomes 0x44332211, stored as 11 22 33 44. The swap is its
// own inverse, so it also turns translated CMYK pixels back into words.
inline uint32_t SwapBytes(uint32_t w) {
  return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
}

// Word bytes in memory (little-endian) order.
inline void WordBytes(uint32_t w, uint8_t* out) {
  out[0] = (uint8_t)w;
  out[1] = (uint8_t)(w >> 8);
  out[2] = (uint8_t)(w >> 16);
  out[3] = (uint8_t)(w >> 24);
}
// Inverse of WordBytes. Each byte is widened to uint32_t before the shift, because a top byte of
// 128 or more shifted by 24 would not fit in an int.
inline uint32_t BytesWord(const uint8_t* b) {
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

// 8-bit CMYK destinations hold inverted grey; the grey rows run on the
// plain grey in between two inversions.
inline void Invert(uint8_t* row, int n) {
  // Two inversions give the old byte back (200 to 55 to 200), so pixels that a kernel leaves alone
  // in between come out unchanged.
  for (int i = 0; i < n; i++) row[i] = (uint8_t)(255 - row[i]);
}

// Components a transform reads per pixel (at least 1, at most 16).
inline int InputComponents(void* transform) {
  // The handle is read as a VX_LcmsCmm, so a transform given to Init has to be one. The upper
  // limit matches the 16-byte buffer in TranslatePixel; it bounds the comparisons made here, not
  // what Translate itself reads.
  int n = transform ? ((VX_LcmsCmm*)transform)->m_nSrcComponents : 1;
  return n < 1 ? 1 : (n > 16 ? 16 : n);
}

// Translates one pixel of `src_bpp` bytes; a transform that reads more
// bytes than the pixel holds reads a zero-padded copy.
void TranslatePixel(void* transform, uint8_t* out, const uint8_t* pixel, int src_bpp) {
  uint8_t padded[16] = {0};
  // With a 3-byte pixel and a 4-component transform, three bytes are copied and the fourth reads
  // as 0. Without the copy, the last pixel of a row would be read past its end. A transform that
  // needs no more bytes than the pixel has reads it in place.
  if (InputComponents(transform) > src_bpp) {
    memcpy(padded, pixel, (size_t)src_bpp);
    pixel = padded;
  }
  Translate(transform, out, pixel, 1);
}

// Translates an opaque source row into `out`: one run for packed pixels of
// the size the transform reads, else one pixel at a time.
void TranslateRow(void* transform, uint8_t* out, int out_bpp, const uint8_t* src, int src_bpp,
                  int n) {
  // out_bpp is not passed on in the single run, so this path relies on the transform writing
  // pixels of that size. A 4-byte source with a 3-component transform must use the loop: in one
  // run the second pixel would start at byte 3 instead of byte 4.
  if (src_bpp == InputComponents(transform)) {
    Translate(transform, out, src, n);
    return;
  }
  for (int i = 0; i < n; i++)
    TranslatePixel(transform, out + out_bpp * i, src + src_bpp * i, src_bpp);
}

}  // namespace

// Init has to run before any row is composited; until then both formats are VX_DIB_Invalid. The
// null cache and m_CacheSize 0 belong together, and EnsureScratch keeps buffer and size in step
// from here on.
vx_scanline_compositor::vx_scanline_compositor()
    : m_iTransparency(0),
      m_SrcFormat(VX_DIB_Invalid),
      m_DestFormat(VX_DIB_Invalid),
      m_pSrcPalette(nullptr),
      m_MaskAlpha(0),
      m_MaskRed(0),
      m_MaskGreen(0),
      m_MaskBlue(0),
      m_MaskBlack(0),
      m_BlendType(0),
      m_pIccTransform(nullptr),
      m_pCacheScanline(nullptr),
      m_CacheSize(0),
      m_bRgbByteOrder(0) {}

vx_scanline_compositor::~vx_scanline_compositor() {
  // The object owns the palette and the scratch row. The transform is borrowed and not freed here,
  // so the caller must keep it alive while rows are composited with it.
  VX_FreeMemory(m_pSrcPalette);
  VX_FreeMemory(m_pCacheScanline);
}

// Returns the colour as Init left it for the destination, not as the caller gave it. For CMYK
// destinations indexes 1 to 4 are cyan, magenta, yellow and black; for 8-bit grey ones index 1 is
// the grey. Other indexes give 0.
int vx_scanline_compositor::GetMaskColor(int index) const {
  switch (index) {
    case 1:
      return m_MaskRed;
    case 2:
      return m_MaskGreen;
    case 3:
      return m_MaskBlue;
    case 4:
      return m_MaskBlack;
  }
  return 0;
}

// Settles what stays the same from row to row and returns 0 when the formats cannot be composited
// or the palette cannot be allocated. After a 0, rows must not be composited, as palette or code
// may be unset.
int vx_scanline_compositor::Init(VX_DibFormat dest_format, VX_DibFormat src_format,
                                 const uint32_t* src_palette, uint32_t mask_color, int blend_type,
                                 int clip, int rgb_byte_order, int alpha_flag,
                                 void* icc_transform) {
  // These fields come first because the mask and palette helpers called further down read the
  // formats and the transform from the object, not from arguments.
  m_SrcFormat = src_format;
  m_DestFormat = dest_format;
  m_BlendType = blend_type;
  // Byte order exists only for the plain RGB layouts and sources whose
  // alpha, if any, is in the pixel; elsewhere it is dropped, so that no
  // kernel reads a row in a layout it does not have.
  m_bRgbByteOrder =
      rgb_byte_order &&
      (dest_format == VX_DIB_Rgb || dest_format == VX_DIB_Rgb32 || dest_format == VX_DIB_Argb) &&
      !HasAlphaRow(src_format);
  vx_codec_mgr* mgr = VX_GetCodecMgr();
  // Without an ICC module the transform is dropped, not rejected. RGB onto RGB then runs
  // unconverted, while an RGB image onto CMYK fails further down.
  m_pIccTransform = (mgr && mgr->GetIccModule()) ? icc_transform : nullptr;
  if ((dest_format & 0xFF) == 1) return 0;
  // Masks must be sorted out before the next two tests. With 8 bits or fewer they would be taken
  // for palette images, and their colour may be CMYK, which can reach a CMYK destination without a
  // transform.
  if (src_format == VX_DIB_8bppMask || src_format == VX_DIB_1bppMask)
    return InitSourceMask(mask_color, alpha_flag);
  if (IsCmyk(dest_format) && !IsCmyk(src_format) && !m_pIccTransform) return 0;
  if ((src_format & 0xFF) <= 8) {
    // A mask stores coverage only, so Init succeeds without building a palette.
    // CompositePalBitmapLine handles mask destinations before it looks for one.
    if (dest_format == VX_DIB_8bppMask) return 1;
    if (!InitSourcePalette(src_palette)) return 0;
    // Palette rows have their own code. Argb has alpha as well, so it gives 1 + 2 = 3; a 1-bit
    // source onto VX_DIB_Cmyka gives 2 + 4 + 8 = 14. Clip and source alpha are left out, as the
    // palette kernels learn of them from null or non-null rows.
    m_iTransparency = (dest_format == VX_DIB_Argb ? 1 : 0) + (HasAlpha(dest_format) ? 2 : 0) +
                      (IsCmyk(dest_format) ? 4 : 0) + ((src_format & 0xFF) == 1 ? 8 : 0);
    return 1;
  }
  // The two lowest bits are set when alpha is missing, not when it is present. Argb onto opaque
  // RGB in normal mode with a clip gives 2 + 4 + 8 = 14; opaque CMYK onto CMYK, normal, no clip,
  // with a transform gives 1 + 2 + 4 + 16 + 32 + 64 = 119. The case labels in the row methods are
  // these sums, so a changed weight means changed labels.
  m_iTransparency = (HasAlpha(src_format) ? 0 : 1) + (HasAlpha(dest_format) ? 0 : 2) +
                    (blend_type == VX_BLEND_NORMAL ? 4 : 0) + (clip ? 8 : 0) +
                    (IsCmyk(src_format) ? 16 : 0) + (IsCmyk(dest_format) ? 32 : 0) +
                    (m_pIccTransform ? 64 : 0);
  return 1;
}

// Converts the solid colour once into the destination's own colours, so that the mask row methods
// need no conversion. Returns 0 only for an RGB colour on a CMYK destination without a transform.
int vx_scanline_compositor::InitSourceMask(uint32_t mask_color, int alpha_flag) {
  // alpha_flag doubles as a switch. The four inks fill the whole colour word, so for CMYK the
  // alpha travels in the low byte of the flag: 256 + 128 = 384 means CMYK at alpha 128. Below 256
  // the alpha comes from the ARGB word itself.
  const bool cmyk_color = alpha_flag >= 256;
  uint8_t input[16] = {0};
  if (cmyk_color) {
    m_MaskAlpha = alpha_flag & 0xFF;
    vx_cmyk_decode(mask_color, m_MaskRed, m_MaskGreen, m_MaskBlue, m_MaskBlack);
    // input holds the colour as a row pixel would, cyan first here and blue first in the ARGB
    // branch, which is the order the transform reads.
    WordBytes(SwapBytes(mask_color), input);
  } else {
    vx_argb_decode(mask_color, m_MaskAlpha, m_MaskRed, m_MaskGreen, m_MaskBlue);
    WordBytes(mask_color, input);
  }
  // For a mask destination m_MaskAlpha is all that the rows use, so the colour fields stay
  // unconverted.
  if (m_DestFormat == VX_DIB_8bppMask) return 1;
  uint8_t out[16] = {0};
  if (DestIs8Bit()) {
    int gray;
    if (m_pIccTransform) {
      Translate(m_pIccTransform, out, input, 1);
      gray = out[0];
    } else {
      int r = m_MaskRed, g = m_MaskGreen, b = m_MaskBlue;
      if (cmyk_color)
        vx_cmyk_to_srgb_adobe_1(m_MaskRed, m_MaskGreen, m_MaskBlue, m_MaskBlack, r, g, b);
      gray = vx_rgb_to_gray(r, g, b);
    }
    // For 8-bit CMYK destinations the grey itself is inverted, so grey 200 is kept as 55. The mask
    // rows therefore run without the Invert calls of the bitmap rows; adding them there would undo
    // this.
    m_MaskRed = IsCmyk(m_DestFormat) ? 255 - gray : gray;
    return 1;
  }
  if (IsCmyk(m_DestFormat)) {
    if (m_pIccTransform) {
      Translate(m_pIccTransform, out, input, 1);
      m_MaskRed = out[0];
      m_MaskGreen = out[1];
      m_MaskBlue = out[2];
      m_MaskBlack = out[3];
      return 1;
    }
    // An untransformed CMYK colour is already in the four fields from vx_cmyk_decode. An RGB
    // colour has no conversion to inks here.
    return cmyk_color ? 1 : 0;
  }
  if (m_pIccTransform) {
    Translate(m_pIccTransform, out, input, 1);
    // Transforms for RGB destinations write blue first, so the red is in out[2].
    m_MaskRed = out[2];
    m_MaskGreen = out[1];
    m_MaskBlue = out[0];
  } else if (cmyk_color) {
    int r, g, b;
    // The four fields still hold inks at this point. The results go to locals so that no field
    // changes while it is still an input.
    vx_cmyk_to_srgb_adobe_1(m_MaskRed, m_MaskGreen, m_MaskBlue, m_MaskBlack, r, g, b);
    m_MaskRed = r;
    m_MaskGreen = g;
    m_MaskBlue = b;
  }
  return 1;
}

// Builds 2 or 256 entries already converted for the destination, so the transform runs once per
// entry and not once per pixel. 8-bit destinations get a grey byte per entry, others a 32-bit
// word. A null src_palette means a ramp from black to white. Returns 0 only when the allocation
// fails.
int vx_scanline_compositor::InitSourcePalette(const uint32_t* src_palette) {
  const bool src_cmyk = IsCmyk(m_SrcFormat);
  const bool dest_cmyk = IsCmyk(m_DestFormat);
  const int count = (m_SrcFormat & 0xFF) == 1 ? 2 : 256;
  void* tr = m_pIccTransform;
  // A ramp pixel repeats its value over every component the transform
  // may read, so a transform of more than one input never reads past it.
  uint8_t ramp_pixel[16];
  // The ramp spans the full range in both cases: a 1-bit index 1 gives 255, while an 8-bit index
  // is its own value.
  auto ramp_value = [count](int i) { return count == 2 ? i * 255 : i; };
  uint8_t out[16];

  VX_FreeMemory(m_pSrcPalette);
  // Init may run again on the same object. The pointer is cleared at once because a failed
  // allocation below returns early, and the destructor would otherwise free the old block a second
  // time.
  m_pSrcPalette = nullptr;
  if (DestIs8Bit()) {
    uint8_t* pal = (uint8_t*)VX_AllocMemory((size_t)count);
    if (!pal) return 0;
    m_pSrcPalette = pal;
    for (int i = 0; i < count; i++) {
      if (src_palette) {
        uint8_t in[16] = {0};
        // in is in row order, so RGB entries have blue in in[0] and red in in[2], and CMYK entries
        // run from cyan to black.
        WordBytes(src_cmyk ? SwapBytes(src_palette[i]) : src_palette[i], in);
        if (tr) {
          Translate(tr, out, in, 1);
          pal[i] = out[0];
          continue;
        }
        int r = in[2], g = in[1], b = in[0];
        if (src_cmyk) vx_cmyk_to_srgb_adobe_1(in[0], in[1], in[2], in[3], r, g, b);
        pal[i] = (uint8_t)vx_rgb_to_gray(r, g, b);
      } else if (tr) {
        memset(ramp_pixel, ramp_value(i), sizeof ramp_pixel);
        Translate(tr, out, ramp_pixel, 1);
        pal[i] = out[0];
      } else {
        pal[i] = (uint8_t)ramp_value(i);
      }
    }
    return 1;
  }
  uint32_t* pal = (uint32_t*)VX_AllocMemory((size_t)count * 4);
  if (!pal) return 0;
  m_pSrcPalette = pal;
  for (int i = 0; i < count; i++) {
    uint32_t word;
    if (src_palette) {
      word = src_palette[i];
    } else if (count == 2) {
      // Black ink runs against lightness: index 0 becomes 0x000000FF, full black, and index 1
      // becomes 0, no ink at all. In the 8-bit branch below, index 200 gives black 55 for CMYK and
      // 0xC8C8C8 for RGB.
      word = src_cmyk ? (i ? 0u : 0x000000FFu) : (i ? 0xFFFFFFFFu : 0xFF000000u);
    } else {
      word = src_cmyk ? (uint32_t)(255 - i) : (uint32_t)i * 0x010101u;
    }
    if (tr) {
      uint8_t in[16] = {0};
      if (src_palette) {
        WordBytes(src_cmyk ? SwapBytes(word) : word, in);
        // out starts as the source pixel, so a byte the transform does not write keeps its old
        // value, such as the top byte of an RGB word when only three bytes are written. Ramp
        // entries start from zeros instead.
        WordBytes(src_cmyk ? SwapBytes(word) : word, out);
      } else {
        memset(in, ramp_value(i), sizeof in);
        memset(out, 0, sizeof out);
      }
      Translate(tr, out, in, 1);
      word = BytesWord(out);
      // BytesWord puts the first byte lowest, which suits RGB with blue first. CMYK palette words
      // need cyan on top, so row bytes 10 20 30 40 (hex) have to end as 0x10203040.
      if (dest_cmyk) word = SwapBytes(word);
    } else if (src_cmyk && !dest_cmyk) {
      int c, m, y, k, r, g, b;
      vx_cmyk_decode(word, c, m, y, k);
      vx_cmyk_to_srgb_adobe_1(c, m, y, k, r, g, b);
      word = vx_argb_encode(255, r, g, b);
    }
    pal[i] = word;
  }
  return 1;
}

// Grows the scratch row when needed and does not shrink it: 100 pixels at 4 * n + 4 ask for 404
// bytes, and a later row of 50 needs 204 and reuses them. The buffer may move, so callers read
// m_pCacheScanline only after this returns true.
bool vx_scanline_compositor::EnsureScratch(size_t bytes) {
  // m_CacheSize is an int, so larger requests are refused before the casts below could give a
  // wrong size.
  if (bytes > (size_t)INT_MAX) return false;
  if ((int)bytes <= m_CacheSize) return true;
  uint8_t* grown = (uint8_t*)VX_ReallocMemory(m_pCacheScanline, bytes);
  // Neither field is touched on failure, so m_CacheSize is raised only once a larger buffer is in
  // place.
  if (!grown) return false;
  m_pCacheScanline = grown;
  m_CacheSize = (int)bytes;
  return true;
}

// Handles codes 0 to 15, which all have a label. The caller must have translated the row and
// cleared the transform bit; a larger code would match nothing and leave the destination as it is.
void vx_scanline_compositor::CompositeRgbByteOrder(uint32_t code, uint8_t* d, const uint8_t* s,
                                                   int n, int sBpp, int dBpp, const uint8_t* clip) {
  const int B = m_BlendType;
  switch (code) {
    // With alpha on both sides the kernel takes blend mode and clip as arguments, so the bits 4
    // and 8 make no difference.
    case 0:
    case 4:
    case 8:
    case 12:
      _CompositeRow_Argb2Argb_RgbByteOrder(d, s, n, B, clip);
      break;
    case 1:
      _CompositeRow_Rgb2Argb_Blend_NoClip_RgbByteOrder(d, s, n, B, sBpp);
      break;
    case 2:
    case 10:
      _CompositeRow_Argb2Rgb_Blend_RgbByteOrder(d, s, n, B, dBpp, clip);
      break;
    case 3:
      _CompositeRow_Rgb2Rgb_Blend_NoClip_RgbByteOrder(d, s, n, B, dBpp, sBpp);
      break;
    case 5:
      _CompositeRow_Rgb2Argb_NoBlend_NoClip_RgbByteOrder(d, s, n, sBpp);
      break;
    case 6:
    case 14:
      _CompositeRow_Argb2Rgb_NoBlend_RgbByteOrder(d, s, n, dBpp, clip);
      break;
    case 7:
      _CompositeRow_Rgb2Rgb_NoBlend_NoClip_RgbByteOrder(d, s, n, dBpp, sBpp);
      break;
    case 9:
      _CompositeRow_Rgb2Argb_Blend_Clip_RgbByteOrder(d, s, n, B, sBpp, clip);
      break;
    case 11:
      _CompositeRow_Rgb2Rgb_Blend_Clip_RgbByteOrder(d, s, n, B, dBpp, sBpp, clip);
      break;
    case 13:
      _CompositeRow_Rgb2Argb_NoBlend_Clip_RgbByteOrder(d, s, n, sBpp, clip);
      break;
    case 15:
      _CompositeRow_Rgb2Rgb_NoBlend_Clip_RgbByteOrder(d, s, n, dBpp, sBpp, clip);
      break;
  }
}

// Special destinations are handled first (byte order, mask, 8-bit), then the code from Init picks
// the kernel. Several NoClip cases do not pass clip_scan on, so the caller must give a clip row
// exactly when it set the clip flag at Init; otherwise the row is ignored or a Clip kernel
// receives null.
void vx_scanline_compositor::CompositeRgbBitmapLine(uint8_t* dest_scan, const uint8_t* src_scan,
                                                    int width, const uint8_t* clip_scan,
                                                    const uint8_t* src_extra_alpha,
                                                    uint8_t* dst_extra_alpha) {
  if (width <= 0) return;
  uint8_t* d = dest_scan;
  const uint8_t* s = src_scan;
  const uint8_t* clip = clip_scan;
  // Alpha rows only where the formats keep them; a format that keeps one
  // cannot be composited without it.
  const uint8_t* sA = HasAlphaRow(m_SrcFormat) ? src_extra_alpha : nullptr;
  uint8_t* dA = HasAlphaRow(m_DestFormat) ? dst_extra_alpha : nullptr;
  if (HasAlphaRow(m_SrcFormat) && !sA) return;
  const int n = width;
  const int B = m_BlendType;
  const int sBpp = SrcBpp();
  const int dBpp = DestBpp();
  void* tr = m_pIccTransform;

  if (m_bRgbByteOrder) {
    uint32_t code = m_iTransparency;
    int row_bpp = sBpp;
    if (code & 64) {
      // Transformed colours go through the same byte-order rows: each pixel
      // is translated into a 4-byte slot that keeps the source's alpha.
      if (!EnsureScratch((size_t)4 * (size_t)n + 4)) return;
      uint8_t* tmp = m_pCacheScanline;
      for (int i = 0; i < n; i++) {
        TranslatePixel(tr, tmp + 4 * i, s + sBpp * i, sBpp);
        // Written after the translation, so the source's alpha stands even if the transform fills
        // the fourth byte. A 3-byte source gets 255 and stays opaque.
        tmp[4 * i + 3] = sBpp == 4 ? s[4 * i + 3] : 255;
      }
      s = tmp;
      row_bpp = 4;
      // The colours are converted now, so the code loses its transform bit and the labels 0 to 15
      // fit again: 70 becomes 6.
      code &= ~64u;
    }
    CompositeRgbByteOrder(code, d, s, n, row_bpp, dBpp, clip);
    return;
  }

  if (m_DestFormat == VX_DIB_8bppMask) {
    if (m_SrcFormat == VX_DIB_Argb)
      _CompositeRow_Argb2Mask(d, s, n, clip);
    else if (sA)
      _CompositeRow_Rgba2Mask(d, sA, n, clip);
    else
      _CompositeRow_Rgb2Mask(d, s, n, clip);
    return;
  }

  if (DestIs8Bit()) {
    const bool invert = IsCmyk(m_DestFormat);
    // The kernel must see plain grey, because blending inverted values would give other results.
    // Both inversions have to cover the same n pixels.
    if (invert) Invert(d, n);
    if (HasAlpha(m_SrcFormat)) {
      // dA is null both for a format without an alpha row and when the caller left the row out;
      // the plain grey kernel runs in either case. Non-8-bit formats are skipped instead when
      // their row is missing.
      if (dA)
        _CompositeRow_Argb2Graya(d, s, n, B, clip, sA, dA, tr);
      else
        _CompositeRow_Argb2Gray(d, s, n, B, clip, sA, tr);
    } else {
      if (dA)
        _CompositeRow_Rgb2Graya(d, s, sBpp, n, B, clip, dA, tr);
      else
        _CompositeRow_Rgb2Gray(d, s, sBpp, n, B, clip, tr);
    }
    if (invert) Invert(d, n);
    return;
  }

  if (HasAlphaRow(m_DestFormat) && !dA) return;
  // Transform kernels write 4-byte pixels whatever the destination's size.
  const size_t scratch = (size_t)(dBpp > 4 ? dBpp : 4) * (size_t)n + 4;
  if (!EnsureScratch(scratch)) return;
  uint8_t* tmp = m_pCacheScanline;
  switch (m_iTransparency) {
    case 0:
    case 4:
    case 8:
    case 12:
      _CompositeRow_Argb2Argb(d, s, n, B, clip, dA, sA);
      break;
    case 1:
      _CompositeRow_Rgb2Argb_Blend_NoClip(d, s, n, B, sBpp, dA);
      break;
    case 2:
    case 10:
      _CompositeRow_Argb2Rgb_Blend(d, s, n, B, dBpp, clip, sA);
      break;
    case 3:
      _CompositeRow_Rgb2Rgb_Blend_NoClip(d, s, n, B, dBpp, sBpp);
      break;
    case 5:
      _CompositeRow_Rgb2Argb_NoBlend_NoClip(d, s, n, sBpp, dA);
      break;
    case 6:
    case 14:
      _CompositeRow_Argb2Rgb_NoBlend(d, s, n, dBpp, clip, sA);
      break;
    case 7:
      _CompositeRow_Rgb2Rgb_NoBlend_NoClip(d, s, n, dBpp, sBpp);
      break;
    case 9:
      _CompositeRow_Rgb2Argb_Blend_Clip(d, s, n, B, sBpp, clip, dA);
      break;
    case 11:
      _CompositeRow_Rgb2Rgb_Blend_Clip(d, s, n, B, dBpp, sBpp, clip);
      break;
    case 13:
      _CompositeRow_Rgb2Argb_NoBlend_Clip(d, s, n, sBpp, clip, dA);
      break;
    case 15:
      _CompositeRow_Rgb2Rgb_NoBlend_Clip(d, s, n, dBpp, sBpp, clip);
      break;
    case 64:
    case 68:
    case 72:
    case 76:
      // Sources with alpha are passed untranslated along with tmp, because the kernel also needs
      // the alpha held in the source pixels or in sA.
      _CompositeRow_Argb2Argb_Transform(d, s, n, B, clip, dA, sA, tmp, tr);
      break;
    case 65:
      // Opaque sources are translated here and then use the same kernels as the codes below 64.
      // tmp is packed in threes, so the kernel gets 3 as its source size instead of sBpp.
      TranslateRow(tr, tmp, 3, s, sBpp, n);
      _CompositeRow_Rgb2Argb_Blend_NoClip(d, tmp, n, B, 3, dA);
      break;
    case 66:
    case 74:
      _CompositeRow_Argb2Rgb_Blend_Transform(d, s, n, B, dBpp, clip, sA, tmp, tr);
      break;
    case 67:
      TranslateRow(tr, tmp, 3, s, sBpp, n);
      _CompositeRow_Rgb2Rgb_Blend_NoClip(d, tmp, n, B, dBpp, 3);
      break;
    case 69:
      TranslateRow(tr, tmp, 3, s, sBpp, n);
      _CompositeRow_Rgb2Argb_NoBlend_NoClip(d, tmp, n, 3, dA);
      break;
    case 70:
    case 78:
      _CompositeRow_Argb2Rgb_NoBlend_Transform(d, s, n, dBpp, clip, sA, tmp, tr);
      break;
    case 71:
      TranslateRow(tr, tmp, 3, s, sBpp, n);
      _CompositeRow_Rgb2Rgb_NoBlend_NoClip(d, tmp, n, dBpp, 3);
      break;
    case 73:
      TranslateRow(tr, tmp, 3, s, sBpp, n);
      _CompositeRow_Rgb2Argb_Blend_Clip(d, tmp, n, B, 3, clip, dA);
      break;
    case 75:
      TranslateRow(tr, tmp, 3, s, sBpp, n);
      _CompositeRow_Rgb2Rgb_Blend_Clip(d, tmp, n, B, dBpp, 3, clip);
      break;
    case 77:
      TranslateRow(tr, tmp, 3, s, sBpp, n);
      _CompositeRow_Rgb2Argb_NoBlend_Clip(d, tmp, n, 3, clip, dA);
      break;
    case 79:
      TranslateRow(tr, tmp, 3, s, sBpp, n);
      _CompositeRow_Rgb2Rgb_NoBlend_Clip(d, tmp, n, dBpp, 3, clip);
      break;
    case 96:
    case 100:
    case 104:
    case 108:
      _CompositeRow_Argb2Cmyka_Transform(d, s, n, B, clip, dA, sA, tmp, tr);
      break;
    case 97:
    case 105:
      // CMYK output takes 4 bytes per pixel, so the step is 4 instead of 3. Both clip codes share
      // this case, and the clip row itself picks the kernel.
      TranslateRow(tr, tmp, 4, s, sBpp, n);
      if (clip)
        _CompositeRow_Cmyk2Cmyka_Blend_Clip(d, tmp, n, B, clip, dA);
      else
        _CompositeRow_Cmyk2Cmyka_Blend_NoClip(d, tmp, n, B, dA);
      break;
    case 98:
    case 106:
      _CompositeRow_Argb2Cmyk_Blend_Transform(d, s, n, B, clip, sA, tmp, tr);
      break;
    case 99:
    case 107:
      _CompositeRow_Rgb2Cmyk_Blend_Transform(d, s, n, B, clip, sBpp, tmp, tr);
      break;
    case 101:
    case 109:
      _CompositeRow_Rgb2Cmyka_NoBlend_Transform(d, s, n, clip, sBpp, dA, tmp, tr);
      break;
    case 102:
    case 110:
      _CompositeRow_Argb2Cmyk_NoBlend_Transform(d, s, n, clip, sA, tmp, tr);
      break;
    case 103:
    case 111:
      _CompositeRow_Rgb2Cmyk_NoBlend_Transform(d, s, n, clip, sBpp, tmp, tr);
      break;
  }
}

// Composites a row of 4-byte CMYK pixels. For RGB destinations it is first turned into RGB and
// then uses the RGB kernels; for CMYK destinations it stays in inks, translated first if there is
// a transform.
void vx_scanline_compositor::CompositeCmykBitmapLine(uint8_t* dest_scan, const uint8_t* src_scan,
                                                     int width, const uint8_t* clip_scan,
                                                     const uint8_t* src_extra_alpha,
                                                     uint8_t* dst_extra_alpha) {
  if (width <= 0) return;
  uint8_t* d = dest_scan;
  const uint8_t* s = src_scan;
  const uint8_t* clip = clip_scan;
  const uint8_t* sA = HasAlphaRow(m_SrcFormat) ? src_extra_alpha : nullptr;
  uint8_t* dA = HasAlphaRow(m_DestFormat) ? dst_extra_alpha : nullptr;
  if (HasAlphaRow(m_SrcFormat) && !sA) return;
  const int n = width;
  const int B = m_BlendType;
  const int dBpp = DestBpp();
  void* tr = m_pIccTransform;

  if (m_DestFormat == VX_DIB_8bppMask) {
    _CompositeRow_Cmyka2Mask(d, s, n, clip, sA);
    return;
  }
  if (DestIs8Bit()) {
    const bool invert = IsCmyk(m_DestFormat);
    if (invert) Invert(d, n);
    // An opaque source onto grey with alpha makes the pixels opaque too:
    // the grey-with-alpha rule takes the clip as its coverage.
    if (dA)
      _CompositeRow_Cmyka2Graya(d, s, n, B, clip, dA, sA, tr);
    else
      _CompositeRow_Cmyka2Gray(d, s, n, B, clip, sA, tr);
    if (invert) Invert(d, n);
    return;
  }

  if (HasAlphaRow(m_DestFormat) && !dA) return;
  const size_t scratch = (size_t)(dBpp > 4 ? dBpp : 4) * (size_t)n + 4;
  if (!EnsureScratch(scratch)) return;
  uint8_t* tmp = m_pCacheScanline;
  const uint32_t code = m_iTransparency;

  if (!IsCmyk(m_DestFormat)) {
    // RGB destinations: the row becomes 3-byte blue, green, red first.
    if (tr) {
      // This run relies on a transform that reads 4 bytes and writes 3 per pixel, since the
      // kernels below are told that tmp is packed in threes.
      Translate(tr, tmp, s, n);
    } else {
      for (int i = 0; i < n; i++) {
        int r, g, b;
        vx_cmyk_to_srgb_adobe_1(s[4 * i], s[4 * i + 1], s[4 * i + 2], s[4 * i + 3], r, g, b);
        tmp[3 * i] = (uint8_t)b;
        tmp[3 * i + 1] = (uint8_t)g;
        tmp[3 * i + 2] = (uint8_t)r;
      }
    }
    // The row is RGB by now whichever way it was made, so the transform bit is masked out: code 94
    // (alpha source, opaque destination, normal, clip, transform) becomes 30.
    switch (code & ~64u) {
      case 16:
      case 20:
      case 24:
      case 28:
        // sA is not null here, which makes the kernel read tmp as 3-byte pixels with separate
        // alpha, just as it was filled.
        _CompositeRow_Argb2Argb(d, tmp, n, B, clip, dA, sA);
        break;
      case 17:
      case 25:
        if (clip)
          _CompositeRow_Rgb2Argb_Blend_Clip(d, tmp, n, B, 3, clip, dA);
        else
          _CompositeRow_Rgb2Argb_Blend_NoClip(d, tmp, n, B, 3, dA);
        break;
      case 18:
      case 26:
        _CompositeRow_Argb2Rgb_Blend(d, tmp, n, B, dBpp, clip, sA);
        break;
      case 19:
      case 27:
        if (clip)
          _CompositeRow_Rgb2Rgb_Blend_Clip(d, tmp, n, B, dBpp, 3, clip);
        else
          _CompositeRow_Rgb2Rgb_Blend_NoClip(d, tmp, n, B, dBpp, 3);
        break;
      case 21:
      case 29:
        if (clip)
          _CompositeRow_Rgb2Argb_NoBlend_Clip(d, tmp, n, 3, clip, dA);
        else
          _CompositeRow_Rgb2Argb_NoBlend_NoClip(d, tmp, n, 3, dA);
        break;
      case 22:
      case 30:
        _CompositeRow_Argb2Rgb_NoBlend(d, tmp, n, dBpp, clip, sA);
        break;
      case 23:
      case 31:
        if (clip)
          _CompositeRow_Rgb2Rgb_NoBlend_Clip(d, tmp, n, dBpp, 3, clip);
        else
          _CompositeRow_Rgb2Rgb_NoBlend_NoClip(d, tmp, n, dBpp, 3);
        break;
    }
    return;
  }

  // These labels contain 16 + 32 = 48 for CMYK on both sides, and the low four bits mean the same
  // as for RGB rows. Opaque onto alpha in normal mode without a clip is 48 + 1 + 4 = 53; a
  // transform adds 64 and makes it 117.
  switch (code) {
    case 48:
    case 52:
    case 56:
    case 60:
      _CompositeRow_Cmyka2Cmyka(d, s, n, B, clip, dA, sA);
      break;
    case 49:
      _CompositeRow_Cmyk2Cmyka_Blend_NoClip(d, s, n, B, dA);
      break;
    case 50:
    case 58:
      _CompositeRow_Cmyka2Cmyk_Blend(d, s, n, B, clip, sA);
      break;
    case 51:
      _CompositeRow_Cmyk2Cmyk_Blend_NoClip(d, s, n, B);
      break;
    case 53:
      // Nothing of the old pixels survives in this case, so a copy is enough and the alpha row
      // becomes fully opaque. memcpy needs rows that do not overlap. dA cannot be null here, as
      // the test above returned.
      memcpy(d, s, (size_t)n * 4);
      memset(dA, 255, (size_t)n);
      break;
    case 54:
    case 62:
      _CompositeRow_Cmyka2Cmyk_NoBlend(d, s, n, clip, sA);
      break;
    case 55:
      memcpy(d, s, (size_t)n * 4);
      break;
    case 57:
      _CompositeRow_Cmyk2Cmyka_Blend_Clip(d, s, n, B, clip, dA);
      break;
    case 59:
      _CompositeRow_Cmyk2Cmyk_Blend_Clip(d, s, n, B, clip);
      break;
    case 61:
      _CompositeRow_Cmyk2Cmyka_NoBlend_Clip(d, s, n, clip, dA);
      break;
    case 63:
      _CompositeRow_Cmyk2Cmyk_NoBlend_Clip(d, s, n, clip);
      break;
    case 112:
    case 116:
    case 120:
    case 124:
      // Translated into tmp and not into d, because the kernel still mixes with the old
      // destination pixels.
      Translate(tr, tmp, s, n);
      _CompositeRow_Cmyka2Cmyka(d, tmp, n, B, clip, dA, sA);
      break;
    case 113:
      Translate(tr, tmp, s, n);
      _CompositeRow_Cmyk2Cmyka_Blend_NoClip(d, tmp, n, B, dA);
      break;
    case 114:
    case 122:
      Translate(tr, tmp, s, n);
      _CompositeRow_Cmyka2Cmyk_Blend(d, tmp, n, B, clip, sA);
      break;
    case 115:
      Translate(tr, tmp, s, n);
      _CompositeRow_Cmyk2Cmyk_Blend_NoClip(d, tmp, n, B);
      break;
    case 117:
      // The old pixels are replaced completely, so the transform may write straight into the
      // destination.
      Translate(tr, d, s, n);
      memset(dA, 255, (size_t)n);
      break;
    case 118:
    case 126:
      // This kernel and those for 125 and 127 run the transform themselves, so s is passed
      // untranslated with tmp as their work row.
      _CompositeRow_Cmyka2Cmyk_NoBlend_Transform(d, s, n, clip, sA, tmp, tr);
      break;
    case 119:
      Translate(tr, d, s, n);
      break;
    case 121:
      Translate(tr, tmp, s, n);
      _CompositeRow_Cmyk2Cmyka_Blend_Clip(d, tmp, n, B, clip, dA);
      break;
    case 123:
      Translate(tr, tmp, s, n);
      _CompositeRow_Cmyk2Cmyk_Blend_Clip(d, tmp, n, B, clip);
      break;
    case 125:
      _CompositeRow_Cmyk2Cmyka_NoBlend_Clip_Transform(d, s, n, clip, dA, tmp, tr);
      break;
    case 127:
      _CompositeRow_Cmyk2Cmyk_NoBlend_Clip_Transform(d, s, n, clip, tmp, tr);
      break;
  }
}

// Composites 8-bit indexes or 1-bit pixels through the palette built at Init. src_left is the
// first bit of a 1-bit row; 8-bit rows do not use it, so there the caller must advance src_scan
// itself.
void vx_scanline_compositor::CompositePalBitmapLine(uint8_t* dest_scan, const uint8_t* src_scan,
                                                    int src_left, int width,
                                                    const uint8_t* clip_scan,
                                                    const uint8_t* src_extra_alpha,
                                                    uint8_t* dst_extra_alpha) {
  if (width <= 0 || src_left < 0) return;
  uint8_t* d = dest_scan;
  const uint8_t* s = src_scan;
  const uint8_t* clip = clip_scan;
  const bool one_bit = (m_SrcFormat & 0xFF) == 1;
  // 1-bit sources never carry alpha.
  const uint8_t* sA = HasAlphaRow(m_SrcFormat) && !one_bit ? src_extra_alpha : nullptr;
  uint8_t* dA = HasAlphaRow(m_DestFormat) ? dst_extra_alpha : nullptr;
  const int n = width;
  const int B = m_BlendType;
  const int dBpp = DestBpp();
  // Both views are fetched, but only the one that matches InitSourcePalette's entry size is used:
  // bytes for 8-bit destinations, words for the rest.
  const uint32_t* pal = GetPaletteWords();
  const uint8_t* gray_pal = GetPaletteBytes();

  if (m_bRgbByteOrder) {
    if (one_bit) {
      if (m_DestFormat == VX_DIB_Argb)
        _CompositeRow_1bppRgb2Argb_NoBlend_RgbByteOrder(d, s, src_left, n, pal, clip);
      else
        _CompositeRow_1bppRgb2Rgb_NoBlend_RgbByteOrder(d, s, src_left, n, pal, dBpp, clip);
    } else {
      if (m_DestFormat == VX_DIB_Argb)
        _CompositeRow_8bppRgb2Argb_NoBlend_RgbByteOrder(d, s, n, pal, clip);
      else
        _CompositeRow_8bppRgb2Rgb_NoBlend_RgbByteOrder(d, s, n, pal, dBpp, clip);
    }
    return;
  }
  if (m_DestFormat == VX_DIB_8bppMask) {
    // The indexes and their colours do not matter to a mask. Without an alpha row the source
    // counts as opaque.
    if (sA)
      _CompositeRow_Rgba2Mask(d, sA, n, clip);
    else
      _CompositeRow_Rgb2Mask(d, s, n, clip);
    return;
  }
  // Mask destinations have returned by now, as Init builds no palette for them. The kernels below
  // all look up colours in it.
  if (!m_pSrcPalette) return;
  if (DestIs8Bit()) {
    // The palette holds plain grey; 8-bit CMYK destinations hold inverted
    // grey, so they are inverted around the row as in the other lines.
    const bool invert = IsCmyk(m_DestFormat);
    if (invert) Invert(d, n);
    if (one_bit) {
      if (dA)
        _CompositeRow_1bppPal2Graya(d, s, src_left, gray_pal, n, B, clip, dA);
      else
        _CompositeRow_1bppPal2Gray(d, s, src_left, gray_pal, n, B, clip);
    } else {
      if (dA)
        _CompositeRow_8bppPal2Graya(d, s, gray_pal, n, B, clip, dA, sA);
      else
        _CompositeRow_8bppPal2Gray(d, s, gray_pal, n, B, clip, sA);
    }
    if (invert) Invert(d, n);
    return;
  }
  if (HasAlphaRow(m_DestFormat) && !dA) return;
  // These are the palette codes, not the bitmap codes with the same numbers. The odd ones are 3
  // and 11 only, because the Argb bit comes together with the alpha bit and Argb is not CMYK.
  switch (m_iTransparency) {
    case 0:
      _CompositeRow_8bppRgb2Rgb_NoBlend(d, s, pal, n, dBpp, clip, sA);
      break;
    case 2:
      // With its alpha row, so that the composited pixels become visible.
      _CompositeRow_8bppRgb2Rgba_NoBlend(d, s, n, pal, clip, dA, sA);
      break;
    case 3:
      _CompositeRow_8bppRgb2Argb_NoBlend(d, s, n, pal, clip, sA);
      break;
    case 4:
      _CompositeRow_8bppCmyk2Cmyk_NoBlend(d, s, pal, n, clip, sA);
      break;
    case 6:
      _CompositeRow_8bppCmyk2Cmyka_NoBlend(d, s, n, pal, clip, dA, sA);
      break;
    case 8:
      _CompositeRow_1bppRgb2Rgb_NoBlend(d, s, src_left, n, pal, dBpp, clip);
      break;
    case 10:
      _CompositeRow_1bppRgb2Rgba_NoBlend(d, s, src_left, n, pal, clip, dA);
      break;
    case 11:
      _CompositeRow_1bppRgb2Argb_NoBlend(d, s, src_left, n, pal, clip);
      break;
    case 12:
      _CompositeRow_1bppCmyk2Cmyk_NoBlend(d, s, src_left, pal, n, clip);
      break;
    case 14:
      _CompositeRow_1bppCmyk2Cmyka_NoBlend(d, s, src_left, n, pal, clip, dA);
      break;
  }
}

// Paints the solid colour through one coverage byte per pixel. Init sets no code for mask sources,
// so the kernel is chosen from the destination format on each row and m_iTransparency must not be
// used here.
void vx_scanline_compositor::CompositeByteMaskLine(uint8_t* dest_scan, const uint8_t* src_scan,
                                                   int width, const uint8_t* clip_scan,
                                                   uint8_t* dst_extra_alpha) {
  if (width <= 0) return;
  uint8_t* d = dest_scan;
  const uint8_t* s = src_scan;
  const uint8_t* clip = clip_scan;
  uint8_t* dA = HasAlphaRow(m_DestFormat) ? dst_extra_alpha : nullptr;
  const int n = width;
  const int B = m_BlendType;
  const int m = m_MaskAlpha;
  // The meaning depends on the destination, as InitSourceMask left it: red, green, blue for RGB;
  // cyan, magenta, yellow, black for CMYK; grey in c1 alone for 8-bit.
  const int c1 = m_MaskRed, c2 = m_MaskGreen, c3 = m_MaskBlue, c4 = m_MaskBlack;

  if (m_DestFormat == VX_DIB_8bppMask) {
    _CompositeRow_ByteMask2Mask(d, s, m, n, clip);
  } else if (DestIs8Bit()) {
    // No Invert around these rows, since c1 is already inverted for 8-bit CMYK destinations.
    if (dA)
      _CompositeRow_ByteMask2Graya(d, s, m, c1, n, clip, dA);
    else
      _CompositeRow_ByteMask2Gray(d, s, m, c1, n, clip);
  } else if (m_bRgbByteOrder) {
    if (m_DestFormat == VX_DIB_Argb)
      _CompositeRow_ByteMask2Argb_RgbByteOrder(d, s, m, c1, c2, c3, n, B, clip);
    else
      _CompositeRow_ByteMask2Rgb_RgbByteOrder(d, s, m, c1, c2, c3, n, B, DestBpp(), clip);
  } else if (m_DestFormat == VX_DIB_Rgb || m_DestFormat == VX_DIB_Rgb32) {
    _CompositeRow_ByteMask2Rgb(d, s, m, c1, c2, c3, n, B, DestBpp(), clip);
  } else if (m_DestFormat == VX_DIB_RgbAlpha) {
    // A missing alpha row leaves the destination untouched here, whereas 8-bit grey falls back to
    // the kernel without alpha.
    if (dA) _CompositeRow_ByteMask2Rgba(d, s, m, c1, c2, c3, n, B, clip, dA);
  } else if (m_DestFormat == VX_DIB_Argb) {
    _CompositeRow_ByteMask2Argb(d, s, m, c1, c2, c3, n, B, clip);
  } else if (m_DestFormat == VX_DIB_Cmyk) {
    _CompositeRow_ByteMask2Cmyk(d, s, m, c1, c2, c3, c4, n, B, clip);
  } else if (m_DestFormat == VX_DIB_Cmyka) {
    if (dA) _CompositeRow_ByteMask2Cmyka(d, s, m, c1, c2, c3, c4, n, B, clip, dA);
  }
}

// Makes the same choices as CompositeByteMaskLine for packed bits, so a new destination format has
// to be added to both. A negative src_left is refused, as it would point before the start of the
// row.
void vx_scanline_compositor::CompositeBitMaskLine(uint8_t* dest_scan, const uint8_t* src_scan,
                                                  int src_left, int width, const uint8_t* clip_scan,
                                                  uint8_t* dst_extra_alpha) {
  if (width <= 0 || src_left < 0) return;
  uint8_t* d = dest_scan;
  const uint8_t* s = src_scan;
  const uint8_t* clip = clip_scan;
  uint8_t* dA = HasAlphaRow(m_DestFormat) ? dst_extra_alpha : nullptr;
  const int n = width;
  const int B = m_BlendType;
  const int m = m_MaskAlpha;
  const int c1 = m_MaskRed, c2 = m_MaskGreen, c3 = m_MaskBlue, c4 = m_MaskBlack;
  const int left = src_left;

  if (m_DestFormat == VX_DIB_8bppMask) {
    _CompositeRow_BitMask2Mask(d, s, m, left, n, clip);
  } else if (DestIs8Bit()) {
    if (dA)
      _CompositeRow_BitMask2Graya(d, s, m, c1, left, n, clip, dA);
    else
      _CompositeRow_BitMask2Gray(d, s, m, c1, left, n, clip);
  } else if (m_bRgbByteOrder) {
    if (m_DestFormat == VX_DIB_Argb)
      _CompositeRow_BitMask2Argb_RgbByteOrder(d, s, m, c1, c2, c3, left, n, B, clip);
    else
      _CompositeRow_BitMask2Rgb_RgbByteOrder(d, s, m, c1, c2, c3, left, n, B, DestBpp(), clip);
  } else if (m_DestFormat == VX_DIB_Rgb || m_DestFormat == VX_DIB_Rgb32) {
    _CompositeRow_BitMask2Rgb(d, s, m, c1, c2, c3, left, n, B, DestBpp(), clip);
  } else if (m_DestFormat == VX_DIB_RgbAlpha) {
    if (dA) _CompositeRow_BitMask2Rgba(d, s, m, c1, c2, c3, left, n, B, clip, dA);
  } else if (m_DestFormat == VX_DIB_Argb) {
    _CompositeRow_BitMask2Argb(d, s, m, c1, c2, c3, left, n, B, clip);
  } else if (m_DestFormat == VX_DIB_Cmyk) {
    // CMYK destinations take all four colour values, with c4 as black; the RGB kernels above get
    // three.
    _CompositeRow_BitMask2Cmyk(d, s, m, c1, c2, c3, c4, left, n, B, clip);
  } else if (m_DestFormat == VX_DIB_Cmyka) {
    if (dA) _CompositeRow_BitMask2Cmyka(d, s, m, c1, c2, c3, c4, left, n, B, clip, dA);
  }
}

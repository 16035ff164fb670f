// One row of source pixels onto one row of destination pixels, for any
// supported pair of bitmap formats. Init prepares the operation once
// (palette and mask colour converted to the destination's colours, a kernel
// selection code); the line operations then run once per row.
#ifndef VX_SCANLINE_COMPOSITOR_H
#define VX_SCANLINE_COMPOSITOR_H

#include "vx/vx_dib.h"
#include "vx/vx_system.h"

class vx_scanline_compositor {
 public:
  vx_scanline_compositor();
  ~vx_scanline_compositor();
  vx_scanline_compositor(const vx_scanline_compositor&) = delete;
  vx_scanline_compositor& operator=(const vx_scanline_compositor&) = delete;

  // Prepares the operation; 1 ready, 0 refused (a 1-bit destination; a
  // CMYK destination for a non-CMYK source, or for an RGB mask colour,
  // without a colour transform; or no memory for the converted palette).
  // `mask_color` is an ARGB word when `alpha_flag` < 256, else a CMYK word
  // whose alpha is the flag's low byte. `rgb_byte_order` applies only to
  // VX_DIB_Rgb, VX_DIB_Rgb32 and VX_DIB_Argb destinations. `icc_transform`
  // is a transform of the context's ICC module, or null. Called once.
  int Init(VX_DibFormat dest_format, VX_DibFormat src_format, const uint32_t* src_palette,
           uint32_t mask_color, int blend_type, int clip, int rgb_byte_order, int alpha_flag,
           void* icc_transform);

  // Line operations: the caller picks the one that fits the source format
  // and passes the alpha rows of the two formats (null where absent). The
  // clip row holds one coverage byte per pixel. Counts of 0 or less
  // composite nothing.
  void CompositeRgbBitmapLine(uint8_t* dest_scan, const uint8_t* src_scan, int width,
                              const uint8_t* clip_scan, const uint8_t* src_extra_alpha = nullptr,
                              uint8_t* dst_extra_alpha = nullptr);
  void CompositeCmykBitmapLine(uint8_t* dest_scan, const uint8_t* src_scan, int width,
                               const uint8_t* clip_scan, const uint8_t* src_extra_alpha = nullptr,
                               uint8_t* dst_extra_alpha = nullptr);
  void CompositePalBitmapLine(uint8_t* dest_scan, const uint8_t* src_scan, int src_left, int width,
                              const uint8_t* clip_scan, const uint8_t* src_extra_alpha = nullptr,
                              uint8_t* dst_extra_alpha = nullptr);
  void CompositeByteMaskLine(uint8_t* dest_scan, const uint8_t* src_scan, int width,
                             const uint8_t* clip_scan, uint8_t* dst_extra_alpha = nullptr);
  void CompositeBitMaskLine(uint8_t* dest_scan, const uint8_t* src_scan, int src_left, int width,
                            const uint8_t* clip_scan, uint8_t* dst_extra_alpha = nullptr);

  // The kernel selection code Init computed.
  uint32_t GetSelectionCode() const { return m_iTransparency; }
  int GetMaskAlpha() const { return m_MaskAlpha; }
  // Mask colour component 1..4 in the destination's colours.
  int GetMaskColor(int index) const;
  // Converted palette: 32-bit words, or bytes for 8-bit destinations.
  const uint32_t* GetPaletteWords() const { return (const uint32_t*)m_pSrcPalette; }
  const uint8_t* GetPaletteBytes() const { return (const uint8_t*)m_pSrcPalette; }
  int GetScratchSize() const { return m_CacheSize; }

 private:
  int InitSourceMask(uint32_t mask_color, int alpha_flag);
  int InitSourcePalette(const uint32_t* src_palette);
  // Grows the scratch row to at least `bytes`; false when memory runs out.
  bool EnsureScratch(size_t bytes);
  // The rows of destinations stored red, green, blue, by selection code.
  void CompositeRgbByteOrder(uint32_t code, uint8_t* d, const uint8_t* s, int n, int sBpp, int dBpp,
                             const uint8_t* clip);
  bool DestIs8Bit() const { return (m_DestFormat & 0xFF) == 8; }
  int DestBpp() const { return (m_DestFormat & 0xFF) / 8; }
  int SrcBpp() const { return (m_SrcFormat & 0xFF) / 8; }

  uint32_t m_iTransparency;
  VX_DibFormat m_SrcFormat;
  VX_DibFormat m_DestFormat;
  void* m_pSrcPalette;
  int m_MaskAlpha;
  int m_MaskRed;
  int m_MaskGreen;
  int m_MaskBlue;
  int m_MaskBlack;
  int m_BlendType;
  void* m_pIccTransform;
  uint8_t* m_pCacheScanline;
  int m_CacheSize;
  int m_bRgbByteOrder;
};

#endif  // VX_SCANLINE_COMPOSITOR_H

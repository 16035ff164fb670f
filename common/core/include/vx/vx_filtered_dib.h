// Base of bitmap sources that translate another source's rows on the fly
// (for instance through transfer functions). Subclasses give the translated
// format and palette and translate full rows and down-sampled pixels.
#ifndef VX_FILTERED_DIB_H
#define VX_FILTERED_DIB_H

#include "vx/vx_dib.h"

class vx_filtered_dib : public vx_dib_source {
 public:
  vx_filtered_dib();
  ~vx_filtered_dib() override;

  // Attaches the source (destroyed with this bitmap when auto_delete is
  // set) and sets up the translated image; a source whose translated rows
  // cannot be held leaves this bitmap without rows.
  void LoadSrc(const vx_dib_source* src, int auto_delete = 0);

  // The translated row, valid until the next call; null outside the bitmap.
  const uint8_t* GetScanline(int line) const override;
  void DownSampleScanline(int line, uint8_t* dest, int dest_bpp, int dest_width, int flip_x,
                          int clip_left, int clip_width) const override;

  virtual VX_DibFormat GetDestFormat() = 0;
  // A palette allocated with VX_AllocMemory, which this bitmap then frees,
  // or null.
  virtual uint32_t* GetDestPalette() = 0;
  virtual void TranslateScanline(uint8_t* dest, const uint8_t* src) const = 0;
  virtual void TranslateDownSamples(uint8_t* dest, const uint8_t* src, int pixels,
                                    int bytes_per_pixel) const = 0;

 protected:
  const vx_dib_source* m_pSrc;
  int m_bAutoDropSrc;
  uint8_t* m_pScanline;
  // Down-sampled source pixels: the source's depth, not the translated one,
  // and as many as the caller asks for.
  mutable uint8_t* m_pDownSamples;
  mutable size_t m_DownSampleBytes;
};

#endif  // VX_FILTERED_DIB_H

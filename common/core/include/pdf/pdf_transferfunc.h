// Transfer functions: a graphics state's "TR" sampled into three byte
// tables, applied to colours and, through a filtered bitmap, to images.
#ifndef PDF_TRANSFERFUNC_H
#define PDF_TRANSFERFUNC_H

#include <stdint.h>

#include "vx/vx_filtered_dib.h"
#include "vx/vx_memory.h"

class pdf_object;
class pdf_transfered_dib;

class pdf_transfer_function : public vx_object {
 public:
  pdf_transfer_function() : m_bIdentity(1) {}

  // The tables of a TR object: one function for all three tables, or an
  // array of at least three (red, green, blue); null when unusable.
  static pdf_transfer_function* Build(pdf_object* tr);

  // An RGB reference (red in the low byte) through the tables.
  uint32_t TranslateColor(uint32_t rgb) const;
  // A bitmap mapping the source's pixels row by row; with auto_delete it
  // owns the source.
  pdf_transfered_dib* TranslateImage(const vx_dib_source* source, int auto_delete) const;

  uint8_t m_Samples[768];  // red 0..255, green 256..511, blue 512..767
  int m_bIdentity;
};

class pdf_transfered_dib : public vx_filtered_dib {
 public:
  pdf_transfered_dib(const vx_dib_source* source, const pdf_transfer_function* func,
                     int auto_delete = 0);

  VX_DibFormat GetDestFormat() override;
  uint32_t* GetDestPalette() override { return nullptr; }
  void TranslateScanline(uint8_t* dest, const uint8_t* src) const override;
  void TranslateDownSamples(uint8_t* dest, const uint8_t* src, int pixels, int bpp) const override;

 private:
  const uint8_t* m_RampR;
  const uint8_t* m_RampG;
  const uint8_t* m_RampB;
};

#endif  // PDF_TRANSFERFUNC_H

// What the image source's files share.
#ifndef PDF_IMAGE_SOURCE_INTERNAL_H
#define PDF_IMAGE_SOURCE_INTERNAL_H

#include <stdint.h>

// The filter the source decodes itself.
enum {
  PDF_IMAGEDEC_NONE = 0,
  PDF_IMAGEDEC_FAX = 1,
  PDF_IMAGEDEC_DCT = 2,
  PDF_IMAGEDEC_FLATE = 3,
  PDF_IMAGEDEC_JPX = 4,
  PDF_IMAGEDEC_JBIG2 = 5,
};

// A colour component in 0 to 1 as a byte (× 255, rounded; clamped).
uint8_t PDF_ImageColorByte(float value);

// Sample `index` of `bits` bits (1 to 16) of a row packed most significant
// bit first.
inline uint32_t PDF_ImageSample(const uint8_t* row, uint64_t index, int bits) {
  if (bits == 8) return row[index];
  if (bits == 16) return (uint32_t)row[index * 2] << 8 | row[index * 2 + 1];
  uint64_t bit = index * (uint64_t)bits;
  uint32_t value = 0;
  for (int i = 0; i < bits; i++, bit++)
    value = value << 1 | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
  return value;
}

#endif  // PDF_IMAGE_SOURCE_INTERNAL_H

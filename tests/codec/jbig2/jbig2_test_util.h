// Shared helpers of the JBIG2 decoder tests.
#pragma once

#include <memory>

#include "../../../src/codec/jbig2/vx_jbig2_image.h"
#include "jbig2_test_encoder.h"

namespace jbig2test {

// Copying through GetPixel and Set means the two classes may store their rows differently.
inline Bitmap ToBitmap(const vx_jbig2_image& img) {
  Bitmap b(img.GetWidth(), img.GetHeight());
  for (int y = 0; y < img.GetHeight(); y++)
    for (int x = 0; x < img.GetWidth(); x++) b.Set(x, y, img.GetPixel(x, y));
  return b;
}

// The caller owns the result. Each pixel is written, so nothing depends on what the constructor
// leaves in memory.
inline std::unique_ptr<vx_jbig2_image> ToImage(const Bitmap& b) {
  std::unique_ptr<vx_jbig2_image> img(new vx_jbig2_image(b.width, b.height));
  for (int y = 0; y < b.height; y++)
    for (int x = 0; x < b.width; x++) img->SetPixel(x, y, b.Get(x, y));
  return img;
}

}  // namespace jbig2test

// Constructors of the format classes, used by the factories in vx_image.cpp.
#pragma once

#include "vx/vx_image.h"

vxi_image_decoder* VX_NewBmpDecoder();
vxi_image_encoder* VX_NewBmpEncoder();
vxi_image_decoder* VX_NewJpgDecoder();
vxi_image_encoder* VX_NewJpgEncoder();
vxi_image_decoder* VX_NewPngDecoder();
vxi_image_encoder* VX_NewPngEncoder();
vxi_image_decoder* VX_NewTifDecoder();
vxi_image_encoder* VX_NewTifEncoder();

// True when a declared image size may be allocated.
inline bool VX_ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= VX_IMAGE_MAX_SIDE && height <= VX_IMAGE_MAX_SIDE &&
         (uint64_t)width * (uint64_t)height <= VX_IMAGE_MAX_PIXELS;
}

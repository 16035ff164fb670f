// Shared by the format classes.
#pragma once

#include "vx/vx_image.h"

// True when a declared image size may be allocated.
inline bool VX_ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= VX_IMAGE_MAX_SIDE && height <= VX_IMAGE_MAX_SIDE &&
         (uint64_t)width * (uint64_t)height <= VX_IMAGE_MAX_PIXELS;
}

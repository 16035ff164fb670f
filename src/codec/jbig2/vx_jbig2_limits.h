// Limits of the JBIG2 decoder that keep hostile data within bounded memory
// and time.
#ifndef VX_JBIG2_LIMITS_H
#define VX_JBIG2_LIMITS_H

#include "vx/vx_jbig2.h"

// True when a width x height bitmap fits the pixel budget (both sizes
// positive and at most VX_JBIG2_MAX_PIXELS pixels in all).
inline bool VX_Jbig2SizeOk(VX_INT64 width, VX_INT64 height) {
  return width > 0 && height > 0 && width <= VX_JBIG2_MAX_PIXELS && height <= VX_JBIG2_MAX_PIXELS &&
         width * height <= VX_JBIG2_MAX_PIXELS;
}

// Adds `pixels` of decoding work to `counter` (none kept when null); false
// once a decode has spent its budget (VX_JBIG2_MAX_DECODED_PIXELS).
inline bool VX_Jbig2Charge(VX_INT64* counter, VX_INT64 pixels) {
  if (!counter) return true;
  *counter += pixels;
  return *counter <= VX_JBIG2_MAX_DECODED_PIXELS;
}

// Composition offsets beyond this are ignored.
constexpr int kJbig2MaxOffset = 1048576;

#endif  // VX_JBIG2_LIMITS_H

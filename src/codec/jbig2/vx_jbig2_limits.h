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

// Adds `units` of decoding work to `counter` (none kept when null); false,
// with the counter left just past the budget (VX_JBIG2_PAGE_WORK) so that
// nothing more is charged, when the work would not fit: it is never done.
inline bool VX_Jbig2Charge(VX_INT64* counter, VX_INT64 units) {
  if (!counter) return true;
  if (units < 0 || *counter > VX_JBIG2_PAGE_WORK || units > VX_JBIG2_PAGE_WORK - *counter) {
    *counter = VX_JBIG2_PAGE_WORK + 1;
    return false;
  }
  *counter += units;
  return true;
}

// What a pixel costs on each path, in work units of about a nanosecond of
// the release build (measured on 16384 x 16384 regions, on a loaded
// machine): the fast generic decoder, which builds the context from shifted
// rows, five; the fast refinement, which reads two bitmaps, about three
// times that; the general context, which reads each of its up to sixteen
// pixels through bounds checks, about twelve times. MMR data keep one unit
// a pixel, so that four regions of the largest size still fit a page. A page
// of VX_JBIG2_PAGE_WORK units then decodes in about a second whichever
// arithmetic paths its segments take.
constexpr VX_INT64 kJbig2MmrWork = 1;
constexpr VX_INT64 kJbig2FastWork = 5;
constexpr VX_INT64 kJbig2RefineWork = 16;
constexpr VX_INT64 kJbig2GeneralWork = 64;

// Composition offsets beyond this are ignored.
constexpr int kJbig2MaxOffset = 1048576;

#endif  // VX_JBIG2_LIMITS_H

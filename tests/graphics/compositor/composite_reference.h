// A slow, pixel-at-a-time model of the scanline compositor, written from the
// compositing rules rather than from the kernels: each pixel's source colour
// is first put into the destination's colours (through Little CMS directly
// when a transform is in use), then laid over the destination by one of a
// few rules (backdrop with alpha, opaque backdrop, grey with or without
// alpha, coverage mask).
#pragma once

#include <lcms2.h>
#include <stdint.h>

#include <vector>

#include "vx/vx_dib.h"

namespace composite_ref {

enum Line : int { kRgbLine, kCmykLine, kPalLine, kByteMaskLine, kBitMaskLine };

struct Setup {
  VX_DibFormat src;
  VX_DibFormat dst;
  int blend;
  bool clip;
  bool byte_order;
  cmsHTRANSFORM transform;  // null without a colour transform
  bool palette;             // palette sources: a palette is given
  uint32_t mask_color;      // mask sources
  int alpha_flag;
};

struct Rows {
  std::vector<uint8_t> src, src_alpha, clip, dst, dst_alpha;
  std::vector<uint32_t> palette;
  int src_left = 0;
  int n = 0;
};

// Which line operation a source format uses.
Line LineFor(VX_DibFormat src);
bool HasAlphaRow(VX_DibFormat f);
// What Init should return.
int ExpectedInit(const Setup& st);
// Composites `rows` (dst and dst_alpha updated) as the rules say.
void Composite(const Setup& st, Rows* rows);

}  // namespace composite_ref

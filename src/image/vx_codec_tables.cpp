// Resampling tables of the progressive image decoder.
#include "vx/vx_codec_tables.h"

#include <math.h>

#include <algorithm>

namespace {

// Rounded to the nearest integer, halves away from zero.
int Nearest(double x) { return (int)(x < 0 ? ceil(x - 0.5) : floor(x + 0.5)); }

// floor(a * b / c) and nearest(a * b / c) for non-negative integers, exact
// where a floating-point product might land just below an integer.
int FloorMulDiv(int64_t a, int64_t b, int64_t c) { return (int)(a * b / c); }
int NearestMulDiv(int64_t a, int64_t b, int64_t c) { return (int)((2 * a * b + c) / (2 * c)); }

}  // namespace

const int* vx_codec_weight_table::Entry(int dest) const {
  VX_ASSERT(dest >= m_DestFirst && dest < m_DestEnd);
  return m_Data.data() + (size_t)(dest - m_DestFirst) * m_Stride;
}

bool vx_codec_weight_table::Calc(int dest_len, int dest_first, int dest_end, int src_len,
                                 int src_first, int src_end, VX_BOOL interpolate) {
  m_Data.clear();
  m_DestFirst = m_DestEnd = 0;
  if (dest_len == 0 || src_len <= 0 || dest_end <= dest_first || src_end <= src_first) return false;
  const double scale = (double)src_len / dest_len;
  // A negative destination length mirrors the line.
  const double offset = dest_len < 0 ? src_len : 0;
  const double abs_scale = fabs(scale);
  // A span of |scale| pixels may touch one more pixel than its length.
  m_Stride = 2 + (size_t)ceil(abs_scale) + 1;
  m_DestFirst = dest_first;
  m_DestEnd = dest_end;
  m_Data.assign((size_t)(dest_end - dest_first) * m_Stride, 0);
  for (int d = dest_first; d < dest_end; d++) {
    int* e = m_Data.data() + (size_t)(d - dest_first) * m_Stride;
    if (abs_scale < 1) {
      const double p = d * scale + scale / 2 + offset;
      if (!interpolate) {
        e[0] = e[1] = std::max(src_first, std::min((int)floor(p), src_end - 1));
        e[2] = 65536;
        continue;
      }
      const int a = std::max(src_first, std::min((int)floor(p - 0.5), src_end - 1));
      const int b = std::max(src_first, std::min((int)floor(p + 0.5), src_end - 1));
      e[0] = a;
      e[1] = b;
      if (a == b) {
        e[2] = 65536;
      } else {
        e[3] = Nearest((p - a - 0.5) * 65536);
        e[2] = 65536 - e[3];
      }
      continue;
    }
    double start = d * scale + offset, end = (d + 1) * scale + offset;
    if (start > end) std::swap(start, end);
    int first = std::max((int)floor(start), src_first);
    int last = std::min((int)ceil(end), src_end - 1);
    if (first > last) {
      e[0] = e[1] = std::max(src_first, std::min((int)floor(start), src_end - 1));
      e[2] = 65536;
      continue;
    }
    // Each source pixel counts by how much of the destination pixel it
    // covers; the weights of one entry add up to about 65536.
    for (int j = first; j <= last; j++) {
      const double overlap = std::min<double>(j + 1, end) - std::max<double>(j, start);
      e[2 + j - first] = Nearest(std::max(0.0, overlap) / abs_scale * 65536);
    }
    if (last > first && e[2 + last - first] == 0) last--;
    e[0] = first;
    e[1] = last;
  }
  return true;
}

bool vx_codec_horz_table::Calc(int dest_width, int src_width, VX_BOOL interpolate) {
  m_Entries.clear();
  if (dest_width <= 0 || src_width <= 0) return false;
  m_Entries.assign((size_t)dest_width, VX_TwoTap{0, 0, 65536, 0});
  if (dest_width <= src_width) {
    for (int i = 0; i < dest_width; i++) {
      const int s = std::min(NearestMulDiv(i, src_width, dest_width), src_width - 1);
      m_Entries[(size_t)i] = VX_TwoTap{s, s, 65536, 0};
    }
    return true;
  }
  // Each source column lands on one destination column; the columns
  // between two landings blend the two sources by distance.
  int prev = 0;
  for (int i = 0; i < src_width; i++) {
    const int e = std::min(NearestMulDiv(i, dest_width, src_width), dest_width - 1);
    m_Entries[(size_t)e] = VX_TwoTap{i, i, 65536, 0};
    for (int j = prev + 1; j < e; j++) {
      const int w0 = interpolate ? Nearest((double)(e - j) / (e - prev) * 65536) : 65536;
      m_Entries[(size_t)j] = VX_TwoTap{i - 1, i, w0, 65536 - w0};
    }
    prev = e;
  }
  for (int j = prev + 1; j < dest_width; j++)
    m_Entries[(size_t)j] = VX_TwoTap{src_width - 1, src_width - 1, 65536, 0};
  return true;
}

bool vx_codec_vert_table::Calc(int dest_height, int src_height) {
  m_Entries.clear();
  if (dest_height <= 0 || src_height <= 0) return false;
  m_Entries.assign((size_t)dest_height, VX_TwoTap{0, 0, 65536, 0});
  if (dest_height <= src_height) {
    for (int i = 0; i < dest_height; i++) m_Entries[(size_t)i] = VX_TwoTap{i, i, 65536, 0};
    return true;
  }
  int last = 0;
  for (int n = 0; n < src_height; n++) {
    const int d = FloorMulDiv(n, dest_height, src_height);
    const int e = FloorMulDiv(n + 1, dest_height, src_height);
    m_Entries[(size_t)d] = VX_TwoTap{d, d, 65536, 0};
    last = d;
    if (e >= dest_height) break;
    for (int i = d + 1; i < e; i++) {
      const int w0 = Nearest((double)(e - i) / (e - d) * 65536);
      m_Entries[(size_t)i] = VX_TwoTap{d, e, w0, 65536 - w0};
    }
  }
  // Below the last source line there is nothing to blend with.
  for (int i = last + 1; i < dest_height; i++)
    m_Entries[(size_t)i] = VX_TwoTap{last, last, 65536, 0};
  return true;
}

// The pixel comparisons of the rendering tests, compiled with optimisation
// (see tests/CMakeLists.txt): every page of the corpus and every screen a
// test checks goes through them several times, and at -O0 under the
// sanitizers a call per pixel took a twentieth of the whole test run.
#include <stdlib.h>

#include <vector>

#include "render_test_util.h"

namespace rendertest {

namespace {

// The colours of a bitmap's rows as 0xRRGGBB, each the same as Rgb()'s:
// read straight from the scanline for the byte layouts GetPixel reads that
// way, through GetPixel for the others.
class rgb_rows {
 public:
  explicit rgb_rows(const vx_dib& bitmap)
      : m_bitmap(bitmap), m_width(bitmap.GetWidth()), m_row(m_width > 0 ? m_width : 0) {
    switch (bitmap.GetFormat()) {
      case VX_DIB_Rgb:
      case VX_DIB_RgbAlpha:
        m_bytes = 3;
        break;
      case VX_DIB_Rgb32:
      case VX_DIB_Argb:
      case VX_DIB_Cmyk:
      case VX_DIB_Cmyka:
        m_bytes = 4;
        break;
      default:
        m_bytes = 0;
    }
  }

  const uint32_t* Row(int y) {
    const uint8_t* line = m_bytes && m_bitmap.GetBuffer() ? m_bitmap.GetScanline(y) : nullptr;
    if (line) {
      for (int x = 0; x < m_width; x++, line += m_bytes)
        m_row[x] = (uint32_t)line[2] << 16 | (uint32_t)line[1] << 8 | line[0];
    } else {
      for (int x = 0; x < m_width; x++) m_row[x] = Rgb(m_bitmap, x, y);
    }
    return m_row.data();
  }

 private:
  const vx_dib& m_bitmap;
  const int m_width;
  std::vector<uint32_t> m_row;
  int m_bytes = 0;
};

bool Differs(uint32_t p, uint32_t q) {
  for (int shift = 0; shift < 24; shift += 8)
    if (abs((int)((p >> shift) & 0xFF) - (int)((q >> shift) & 0xFF)) > 32) return true;
  return false;
}

}  // namespace

double DiffShare(const vx_dib& a, const vx_dib& b) {
  if (abs(a.GetWidth() - b.GetWidth()) > 1 || abs(a.GetHeight() - b.GetHeight()) > 1) return 1;
  const int width = std::min(a.GetWidth(), b.GetWidth());
  const int height = std::min(a.GetHeight(), b.GetHeight());
  if (width <= 0 || height <= 0) return 1;
  rgb_rows ra(a), rb(b);
  int64_t differing = 0;
  for (int y = 0; y < height; y++) {
    const uint32_t *p = ra.Row(y), *q = rb.Row(y);
    for (int x = 0; x < width; x++) differing += Differs(p[x], q[x]);
  }
  return (double)differing / ((double)width * height);
}

double InkShare(const vx_dib& bitmap) {
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  rgb_rows rows(bitmap);
  int64_t inked = 0;
  for (int y = 0; y < height; y++) {
    const uint32_t* p = rows.Row(y);
    for (int x = 0; x < width; x++) inked += Inked(p[x]);
  }
  const double total = (double)width * height;
  return total > 0 ? inked / total : 0;
}

double InkDiffShare(const vx_dib& a, const vx_dib& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 1;
  const int width = a.GetWidth(), height = a.GetHeight();
  rgb_rows ra(a), rb(b);
  int64_t differing = 0, inked = 0;
  for (int y = 0; y < height; y++) {
    const uint32_t *p = ra.Row(y), *q = rb.Row(y);
    for (int x = 0; x < width; x++) {
      inked += Inked(p[x]) || Inked(q[x]);
      differing += Differs(p[x], q[x]);
    }
  }
  return inked ? (double)differing / inked : 0;
}

double InkKeptShare(const vx_dib& ours, const vx_dib& a, const vx_dib& b) {
  const int width = ours.GetWidth(), height = ours.GetHeight();
  if (a.GetWidth() != width || a.GetHeight() != height || b.GetWidth() != width ||
      b.GetHeight() != height)
    return 0;
  rgb_rows ro(ours), ra(a), rb(b);
  int64_t both = 0, kept = 0;
  for (int y = 0; y < height; y++) {
    const uint32_t *o = ro.Row(y), *p = ra.Row(y), *q = rb.Row(y);
    for (int x = 0; x < width; x++) {
      if (!Inked(p[x]) || !Inked(q[x])) continue;
      both++;
      kept += Inked(o[x]);
    }
  }
  return both ? (double)kept / both : 1;
}

int64_t StrayInk(const vx_dib& ours, const vx_dib& a, const vx_dib& b, int slack) {
  const int w = ours.GetWidth(), h = ours.GetHeight();
  if (a.GetWidth() != w || b.GetWidth() != w || a.GetHeight() != h || b.GetHeight() != h)
    return (int64_t)w * h;
  if (w <= 0 || h <= 0) return 0;
  // Where either oracle inks, as one map, then each pixel of ours looks
  // around itself in it.
  std::vector<uint8_t> theirs((size_t)w * h);
  rgb_rows ra(a), rb(b), ro(ours);
  for (int y = 0; y < h; y++) {
    const uint32_t *p = ra.Row(y), *q = rb.Row(y);
    for (int x = 0; x < w; x++) theirs[(size_t)y * w + x] = Inked(p[x]) || Inked(q[x]);
  }
  int64_t stray = 0;
  for (int y = 0; y < h; y++) {
    const uint32_t* o = ro.Row(y);
    for (int x = 0; x < w; x++) {
      if (!Inked(o[x])) continue;
      bool near = false;
      for (int v = std::max(0, y - slack); v <= std::min(h - 1, y + slack) && !near; v++)
        for (int u = std::max(0, x - slack); u <= std::min(w - 1, x + slack) && !near; u++)
          near = theirs[(size_t)v * w + u];
      stray += !near;
    }
  }
  return stray;
}

uint64_t PixelHash(const vx_dib& bitmap) {
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  rgb_rows rows(bitmap);
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < height; y++) {
    const uint32_t* p = rows.Row(y);
    for (int x = 0; x < width; x++)
      for (int shift = 16; shift >= 0; shift -= 8)
        hash = (hash ^ ((p[x] >> shift) & 0xFF)) * 1099511628211ull;
  }
  return hash;
}

}  // namespace rendertest

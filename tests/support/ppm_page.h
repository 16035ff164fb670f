// A PPM or PGM file as the outside renderers write it, read as RGB rows:
// the annotation and review-callout tests read pdftoppm's and mutool's pages with it.
#ifndef TESTS_SUPPORT_PPM_PAGE_H_
#define TESTS_SUPPORT_PPM_PAGE_H_

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "test_support.h"

namespace ppmpage {

struct ppm {
  int width = 0, height = 0;
  std::string pixels;
  bool Read(const std::string& path) {
    std::string data;
    if (!vxtest::ReadFile(path, &data)) return false;
    std::istringstream in(data);
    std::string magic;
    int maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    pixels = data.substr((size_t)in.tellg());
    if (magic == "P5" && pixels.size() == (size_t)width * height) {
      std::string rgb;
      for (char c : pixels) rgb.append(3, c);
      pixels = rgb;
      return true;
    }
    return magic == "P6" && pixels.size() == (size_t)width * height * 3;
  }
  const unsigned char* At(int x, int y) const {
    return (const unsigned char*)pixels.data() + ((size_t)y * width + x) * 3;
  }
  bool Inked(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const unsigned char* p = At(x, y);
    return p[0] < 200 || p[1] < 200 || p[2] < 200;
  }
};

// A pixel of `a` that no pixel of `b` within one pixel matches closely.
inline bool DiffersAround(const ppm& a, const ppm& b, int x, int y) {
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++) {
      int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height) continue;
      const unsigned char *p = a.At(x, y), *q = b.At(nx, ny);
      int worst = 0;
      for (int k = 0; k < 3; k++) worst = std::max(worst, std::abs(p[k] - q[k]));
      if (worst <= 96) return false;
    }
  return true;
}

// The share of pixels of a box (grown by a point) that differ beyond
// anti-aliasing both ways, on a page `page_height` points high drawn at
// `px` pixels a point; `inked` gets how many pixels `a` inks there.
inline double Differing(const ppm& a, const ppm& b, float left, float bottom, float right,
                        float top, float page_height, int px, int* inked) {
  int differ = 0, total = 0;
  *inked = 0;
  int y0 = std::max(0, (int)((page_height - top - 1) * px)),
      y1 = std::min(a.height, (int)((page_height - bottom + 1) * px));
  int x0 = std::max(0, (int)((left - 1) * px)), x1 = std::min(a.width, (int)((right + 1) * px));
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      total++;
      *inked += a.Inked(x, y);
      differ += DiffersAround(a, b, x, y) && DiffersAround(b, a, x, y);
    }
  return total ? (double)differ / total : 1;
}

}  // namespace ppmpage

#endif  // TESTS_SUPPORT_PPM_PAGE_H_

// A PPM or PGM file as the outside renderers write it, read as RGB rows:
// the annotation comparisons read pdftoppm's and mutool's pages with it.
#ifndef TESTS_READER_MODULES_COMMENTANNOT_ANNOT_PPM_H_
#define TESTS_READER_MODULES_COMMENTANNOT_ANNOT_PPM_H_

#include <sstream>
#include <string>

#include "test_support.h"

namespace annotppm {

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

}  // namespace annotppm

#endif  // TESTS_READER_MODULES_COMMENTANNOT_ANNOT_PPM_H_

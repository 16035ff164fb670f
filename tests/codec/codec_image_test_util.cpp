/*
 * Converts between in-memory image files and plain pixel rows. The PNM reader parses its header
 * through NextNumber and then copies the rows, while the TIFF reader takes each field through Get
 * in the file's own byte order and the TIFF writer emits little-endian fields through Put. Both
 * readers report failure as false, and by then some of their out parameters may already be
 * written. Nothing is kept between calls, so equal arguments give equal results.
 */
#include "codec_image_test_util.h"

#include <stdio.h>
#include <stdlib.h>

namespace vxtest_img {

namespace {

// Skips white space and # comments, then reads one decimal number. On success *pos rests on the
// first character after the last digit, so ReadPnm itself has to step over the byte that ends the
// header.
bool NextNumber(const std::string& d, size_t* pos, int* value) {
  while (*pos < d.size()) {
    char c = d[*pos];
    if (c == '#') {
      while (*pos < d.size() && d[*pos] != '\n') ++*pos;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++*pos;
    } else {
      break;
    }
  }
  if (*pos >= d.size() || d[*pos] < '0' || d[*pos] > '9') return false;
  long v = 0;
  while (*pos < d.size() && d[*pos] >= '0' && d[*pos] <= '9') v = v * 10 + (d[(*pos)++] - '0');
  *value = (int)v;
  return true;
}

uint32_t Get(const std::string& d, size_t off, int n, bool le) {
  uint32_t v = 0;
  // A field past the end reads as 0, so a directory offset outside the file gives a count of 0 and
  // ReadTiff fails for lack of strips.
  if (off + n > d.size()) return 0;
  for (int i = 0; i < n; i++) {
    // Bytes are taken most significant first: for 2A 00 in little-endian order, offset 1 is read
    // before offset 0, giving 0x2A.
    uint32_t b = (uint8_t)d[off + (le ? n - 1 - i : i)];
    v = (v << 8) | b;
  }
  return v;
}

void Put(std::string* d, uint32_t v, int n) {
  for (int i = 0; i < n; i++) d->push_back((char)((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool ReadPnm(const std::string& d, int* width, int* height, int* channels,
             std::vector<uint8_t>* pixels) {
  if (d.size() < 3 || d[0] != 'P') return false;
  char kind = d[1];
  size_t pos = 2;
  int maxval = 1;
  if (!NextNumber(d, &pos, width) || !NextNumber(d, &pos, height)) return false;
  // P4 has no maximum value in its header, so reading one there would eat into the pixel data.
  if (kind != '4' && (!NextNumber(d, &pos, &maxval) || maxval != 255)) return false;
  pos++;  // the single white space after the header
  size_t row;
  if (kind == '4') {
    *channels = 0;
    row = (*width + 7) / 8;
  } else if (kind == '5') {
    *channels = 1;
    row = *width;
  } else if (kind == '6') {
    *channels = 3;
    row = *width * 3;
  } else {
    return false;
  }
  size_t need = row * *height;
  if (pos + need > d.size()) return false;
  pixels->assign(d.begin() + pos, d.begin() + pos + need);
  return true;
}

std::string MakePnm(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  char head[64];
  if (channels == 0)
    snprintf(head, sizeof head, "P4\n%d %d\n", width, height);
  else
    snprintf(head, sizeof head, "P%d\n%d %d\n255\n", channels == 1 ? 5 : 6, width, height);
  return std::string(head) + std::string(pixels.begin(), pixels.end());
}

bool ReadTiff(const std::string& file, TiffStrips* out) {
  if (file.size() < 8) return false;
  bool le = file[0] == 'I';
  uint32_t ifd = Get(file, 4, 4, le);
  uint32_t count = Get(file, ifd, 2, le);
  std::vector<uint32_t> offsets, sizes;
  for (uint32_t i = 0; i < count; i++) {
    size_t e = ifd + 2 + 12 * i;
    uint32_t tag = Get(file, e, 2, le), type = Get(file, e + 2, 2, le);
    uint32_t n = Get(file, e + 4, 4, le);
    int tsize = type == 3 ? 2 : 4;
    auto values = [&]() {
      std::vector<uint32_t> v;
      // Values of at most four bytes in total sit in the entry itself; longer ones are found
      // through an offset. Two shorts fit, three (6 bytes) do not.
      size_t at = (uint64_t)n * tsize <= 4 ? e + 8 : Get(file, e + 8, 4, le);
      for (uint32_t k = 0; k < n; k++) v.push_back(Get(file, at + k * tsize, tsize, le));
      return v;
    };
    uint32_t first = values().empty() ? 0 : values()[0];
    switch (tag) {
      case 256:
        out->width = (int)first;
        break;
      case 257:
        out->height = (int)first;
        break;
      case 258:
        out->bits = (int)first;
        break;
      case 259:
        out->compression = (int)first;
        break;
      case 262:
        out->photometric = (int)first;
        break;
      case 273:
        offsets = values();
        break;
      case 279:
        sizes = values();
        break;
    }
  }
  if (offsets.size() != sizes.size() || offsets.empty()) return false;
  out->data.clear();
  for (size_t i = 0; i < offsets.size(); i++) {
    // The sum is made in 64 bits because a large offset plus a size could wrap in 32 bits and pass
    // the check.
    if ((uint64_t)offsets[i] + sizes[i] > file.size()) return false;
    out->data += file.substr(offsets[i], sizes[i]);
  }
  return true;
}

std::string MakeBilevelTiff(int width, int height, int compression, int photometric,
                            const std::string& data) {
  std::string f = "II";
  Put(&f, 42, 2);
  Put(&f, 8, 4);
  const int entries = 8;
  // Header, entry count, entries and next-directory offset: 8 + 2 + 96 + 4 = 110. The constant
  // must match the number of entry() calls below, or the strip offset misses the data.
  uint32_t data_offset = 8 + 2 + entries * 12 + 4;
  Put(&f, entries, 2);
  auto entry = [&](uint32_t tag, uint32_t type, uint32_t value) {
    Put(&f, tag, 2);
    Put(&f, type, 2);
    Put(&f, 1, 4);
    Put(&f, value, type == 3 ? 2 : 4);
    // Fills the four-byte value field, keeping each entry at 12 bytes.
    if (type == 3) Put(&f, 0, 2);
  };
  entry(256, 4, width);
  entry(257, 4, height);
  entry(258, 3, 1);
  entry(259, 3, compression);
  entry(262, 3, photometric);
  entry(273, 4, data_offset);
  entry(278, 4, height);
  entry(279, 4, (uint32_t)data.size());
  Put(&f, 0, 4);
  return f + data;
}

std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  // The + 1 makes seed 0 start from 1; an xorshift state of 0 would stay 0.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = (uint8_t)(x >> 7);
  }
  return v;
}

}  // namespace vxtest_img

// Helpers shared by the resampling tests: grey and colour fixtures, a
// compositor that records what it receives, and pause objects.
#ifndef STRETCH_TEST_UTIL_H
#define STRETCH_TEST_UTIL_H

#include <string.h>

#include <memory>
#include <vector>

#include "vx/vx_bitmap_composer.h"
#include "vx/vx_dib.h"
#include "vx/vx_pause.h"

// Records SetInfo and every delivered row in delivery order.
class RecordingCompositor : public vxi_scanline_compositor {
 public:
  explicit RecordingCompositor(int answer = 1) : answer_(answer) {}
  int SetInfo(int width, int height, VX_DibFormat format, uint32_t* palette) override {
    info_calls++;
    this->width = width;
    this->height = height;
    this->format = format;
    if (palette) this->palette.assign(palette, palette + 256);
    return answer_;
  }
  void ComposeScanline(int line, const uint8_t* scanline, const uint8_t* alpha) override {
    lines.push_back(line);
    const int bytes = width * ((format & 0xFF) / 8);
    rows.emplace_back(scanline, scanline + bytes);
    alpha_rows.emplace_back(alpha ? std::vector<uint8_t>(alpha, alpha + width)
                                  : std::vector<uint8_t>());
  }

  int info_calls = 0;
  int width = 0, height = 0;
  VX_DibFormat format = VX_DIB_Invalid;
  std::vector<uint32_t> palette;
  std::vector<int> lines;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<std::vector<uint8_t>> alpha_rows;

 private:
  int answer_;
};

// Asks to pause every time it is consulted.
class AlwaysPause : public vxi_pause {
 public:
  VX_BOOL NeedToPauseNow() override {
    asked++;
    return 1;
  }
  int asked = 0;
};

// A bitmap of `format` filled from a generator of bytes (x, y, channel).
template <class F>
std::unique_ptr<vx_dib> MakeBitmap(int width, int height, VX_DibFormat format, F byte_at) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  if (!dib->Create(width, height, format)) return nullptr;
  const int bytes = (format & 0xFF) / 8;
  for (int y = 0; y < height; y++) {
    uint8_t* row = (uint8_t*)dib->GetScanline(y);
    memset(row, 0, dib->GetPitch());
    for (int x = 0; x < width; x++)
      for (int c = 0; c < bytes; c++) row[x * bytes + c] = (uint8_t)byte_at(x, y, c);
  }
  return dib;
}

// One grey row of 8-bit values.
inline std::unique_ptr<vx_dib> GreyRow(const std::vector<int>& values) {
  return MakeBitmap((int)values.size(), 1, VX_DIB_8bppIndexed,
                    [&](int x, int, int) { return values[x]; });
}

#endif  // STRETCH_TEST_UTIL_H

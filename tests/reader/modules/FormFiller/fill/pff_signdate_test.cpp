// The date stamp of handwriting: 10.5 points high at the picture's vertical
// resolution, centred at the bottom edge, cut on both sides when wider than
// the picture; nothing for bad input.
#include <gtest/gtest.h>

#include <QColor>

#include <memory>

#include "PFF_Handwriting.h"
#include "vx/vx_dib.h"

namespace {

struct box {
  int left = -1, top = -1, right = -1, bottom = -1;  // inclusive; -1: no ink
};

box Ink(const vx_dib& dib) {
  box b;
  for (int y = 0; y < dib.GetHeight(); y++)
    for (int x = 0; x < dib.GetWidth(); x++) {
      const uint32_t p = dib.GetPixel(x, y);
      if (qGray((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) >= 128) continue;
      if (b.left < 0 || x < b.left) b.left = x;
      if (b.right < x) b.right = x;
      if (b.top < 0) b.top = y;
      b.bottom = y;
    }
  return b;
}

std::unique_ptr<vx_dib> White(int w, int h) {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  dib->Create(w, h, VX_DIB_Rgb);
  dib->Clear(0xFFFFFFFF);
  return dib;
}

TEST(SignDate, SizeFollowsVerticalResolutionAtTheBottomCentre) {
  const vx_string date("2026-12-15 21:40");
  struct row {
    const char* what;
    int width, height;
    float xdpi, ydpi;
    float pixels;  // the font's size in pixels
    bool wider;    // the text is wider than the picture
  } rows[] = {
      {"96 dpi", 300, 60, 96, 96, 14, false},
      {"72 dpi", 300, 60, 72, 72, 10.5f, false},
      {"horizontal resolution unused", 300, 60, 20, 96, 14, false},
      {"360 dpi (the dialog's five pixels a point)", 500, 100, 360, 360, 52.5f, false},
      {"narrow picture", 40, 30, 96, 96, 14, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::unique_ptr<vx_dib> dib = White(r.width, r.height);
    RF_AddSignDateForHandwriting(dib.get(), r.xdpi, r.ydpi, date);
    const box b = Ink(*dib);
    ASSERT_GE(b.left, 0);
    // Digits stand on the baseline: between half the size and the size high,
    // ending above the bottom edge by about the font's descent.
    const int high = b.bottom - b.top + 1;
    EXPECT_GE(high, r.pixels * 0.5f);
    EXPECT_LE(high, r.pixels * 1.0f + 1);
    EXPECT_LT(b.bottom, r.height);
    EXPECT_GE(b.bottom, r.height - 1 - r.pixels * 0.5f);
    if (r.wider) {
      // Cut on both sides: what shows is the middle of the text.
      EXPECT_LE(b.left, 4);
      EXPECT_GE(b.right, r.width - 5);
    } else {
      EXPECT_LE(std::abs(b.left - (r.width - 1 - b.right)), 3);
    }
  }

  // Nothing is drawn for what gives no stamp.
  std::unique_ptr<vx_dib> dib = White(50, 20);
  RF_AddSignDateForHandwriting(dib.get(), 96, 96, vx_string());
  RF_AddSignDateForHandwriting(dib.get(), 96, 0, date);
  RF_AddSignDateForHandwriting(nullptr, 96, 96, date);
  EXPECT_EQ(-1, Ink(*dib).left);
}

}  // namespace

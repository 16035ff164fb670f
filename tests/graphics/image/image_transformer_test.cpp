/*
 * Checks vx_image_transformer by running it over synthetic bitmaps and comparing the output with
 * independent references: an inverse-mapped nearest pixel, SwapXY, a floating-point bilinear
 * sample, or another run of the transformer itself. Most tests go through Transform, which calls
 * Start, repeats Continue until it returns 0, and then detaches the bitmap with its device
 * position. The matrices map the unit square to device space with the image's top row at v = 1, so
 * a positive d puts the bottom row first.
 */
#include "vx/vx_image_transformer.h"

#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <memory>
#include <vector>

#include "stretch_test_util.h"
#include "vx/vx_stretch_engine.h"

namespace {

// Owns the finished bitmap. The dib is null when Start refused the job; left and top give the
// device position of its pixel (0, 0), needed to relate bitmap coordinates to the matrix.
struct Result {
  std::unique_ptr<vx_dib> dib;
  int left = 0, top = 0;
};

// The transformer is local, so Detach takes the bitmap out of its storer to let it outlive this
// call. A pause object only splits the work into more Continue calls; the loop still runs to the
// end.
Result Transform(const vx_dib_source* src, const vx_matrix& m, int flags,
                 const vx_rect* clip = nullptr, vxi_pause* pause = nullptr) {
  Result r;
  vx_image_transformer t;
  if (!t.Start(src, &m, flags, clip)) return r;
  while (t.Continue(pause)) {
  }
  r.left = t.GetResultLeft();
  r.top = t.GetResultTop();
  r.dib.reset(t.GetStorer().Detach());
  return r;
}

// Start alone chooses the mode. A quarter turn with a and d zero gives 1, an upright scale gives
// 2, and a general rotation gives 3. The second case has a b of 0.04 beside an a of 100 and still
// counts as upright.
TEST(ImageTransformer, Modes) {
  auto src = MakeBitmap(4, 4, VX_DIB_8bppIndexed, [](int, int, int) { return 1; });
  struct Case {
    vx_matrix m;
    int mode;
  } cases[] = {
      {vx_matrix(0, 100, -50, 0, 5, 5), 1},
      {vx_matrix(100, 0.04f, 0, 50, 5, 5), 2},
      {vx_matrix(70.7f, 70.7f, -70.7f, 70.7f, 5, 5), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    vx_image_transformer t;
    EXPECT_EQ(1, t.Start(src.get(), &c.m, 0, nullptr));
    EXPECT_EQ(c.mode, t.GetMode());
  }
}

// Start must return 0 for matrices that have no usable inverse or no box in int coordinates. The
// singular case has determinant 10 * 40 - 20 * 20 = 0; 3e38 squared exceeds the float range; an
// offset of -3e9 lies below the smallest int.
TEST(ImageTransformer, RefusedMatrices) {
  auto src = MakeBitmap(4, 4, VX_DIB_8bppIndexed, [](int, int, int) { return 1; });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    vx_matrix m;
  } cases[] = {
      {"NaN", vx_matrix(nan, 0, 0, 10, 0, 0)},
      {"infinite", vx_matrix(10, 0, 0, inf, 0, 0)},
      {"infinite offset", vx_matrix(10, 0, 0, 10, -inf, 0)},
      {"singular", vx_matrix(10, 20, 20, 40, 0, 0)},
      {"zero", vx_matrix(0, 0, 0, 0, 0, 0)},
      {"determinant overflows", vx_matrix(3e38f, 0, 0, 3e38f, 0, 0)},
      // Finite and invertible, but corners past the int range: a Type 3
      // glyph under the font matrix [0.01 1e11 0 0.01 0 0] places its
      // image so, and the clipped corner once overflowed on negation.
      {"extreme skew", vx_matrix(1, 1e11f, 0, 1, 0, 0)},
      {"extreme negative skew", vx_matrix(1, -1e11f, 0, 1, 0, 0)},
      {"far offset", vx_matrix(10, 0, 0, 10, -3e9f, 0)},
  };
  // Each matrix is tried with and without a clip, because cutting to a small device area must not
  // make an unrepresentable box acceptable.
  const vx_rect device(0, 0, 200, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vx_image_transformer t;
    EXPECT_EQ(0, t.Start(src.get(), &c.m, 0, nullptr));
    EXPECT_EQ(0, t.Start(src.get(), &c.m, 0, &device));
    EXPECT_EQ(0, t.Continue(nullptr));
    EXPECT_EQ(nullptr, t.GetStorer().GetBitmap());
  }
  // A clip that misses the image.
  vx_matrix m(10, 0, 0, 10, 0, 0);
  // The image covers 0 to 10 on both axes and the clip begins at 50, so the intersection is empty
  // although the matrix is valid.
  vx_rect miss(50, 50, 60, 60);
  vx_image_transformer t;
  EXPECT_EQ(0, t.Start(src.get(), &m, 0, &miss));
}

// The source pixel nearest-sampled at the centre of device pixel (X, Y):
// the image's unit square has its top row at v = 1.
int ReferencePixel(const vx_dib* src, const vx_matrix& m, int X, int Y) {
  // Works backwards from device to source. For a 3 × 2 image under (3, 0, 0, 2, 10, 20), pixel
  // (10, 20) has its centre at u = 1/6, v = 1/4, giving column 0 and row floor(0.75 * 2) = 1. The
  // indices are not clamped, so the pixel's centre must lie inside the image, and the source must
  // have one byte per pixel.
  vx_matrix inv;
  inv.SetInverse(m);
  float u = X + 0.5f, v = Y + 0.5f;
  inv.TransformPoint(u, v);
  const int col = (int)floorf(u * src->GetWidth());
  const int row = (int)floorf((1 - v) * src->GetHeight());
  return src->GetScanline(row)[col];
}

TEST(ImageTransformer, QuarterTurnsAndScalesLandWhereTheMatrixSays) {
  // 3 × 2, distinct values.
  auto src = MakeBitmap(3, 2, VX_DIB_8bppIndexed, [](int x, int y, int) { return 10 * y + x + 1; });
  const vx_matrix cases[] = {
      vx_matrix(0, 3, -2, 0, 10, 20),  vx_matrix(0, 3, 2, 0, 10, 20),
      vx_matrix(0, -3, -2, 0, 10, 20), vx_matrix(0, -3, 2, 0, 10, 20),
      vx_matrix(3, 0, 0, 2, 10, 20),   vx_matrix(-3, 0, 0, 2, 10, 20),
      vx_matrix(3, 0, 0, -2, 10, 20),  vx_matrix(6, 0, 0, 4, 10, 20),
  };
  for (const vx_matrix& m : cases) {
    SCOPED_TRACE(::testing::Message() << m.a << " " << m.b << " " << m.c << " " << m.d);
    Result r = Transform(src.get(), m, VX_DIB_QUICK);
    ASSERT_TRUE(r.dib);
    // These matrices have whole-number edges, so the box is exact. For (0, 3, -2, 0, 10, 20) it
    // spans x from 8 to 10 and y from 20 to 23, a 2 × 3 result from a 3 × 2 source.
    const vx_rect box = m.GetUnitRect().GetClosestRect();
    EXPECT_EQ(box.left, r.left);
    EXPECT_EQ(box.top, r.top);
    ASSERT_EQ(box.Width(), r.dib->GetWidth());
    ASSERT_EQ(box.Height(), r.dib->GetHeight());
    for (int y = 0; y < r.dib->GetHeight(); y++)
      for (int x = 0; x < r.dib->GetWidth(); x++)
        EXPECT_EQ(ReferencePixel(src.get(), m, r.left + x, r.top + y), r.dib->GetScanline(y)[x])
            << x << "," << y;
  }
}

TEST(ImageTransformer, QuarterTurnEqualsSwapXY) {
  auto src = MakeBitmap(3, 2, VX_DIB_Rgb, [](int x, int y, int c) { return 50 * y + 10 * x + c; });
  const vx_matrix cases[] = {vx_matrix(0, 3, -2, 0, 0, 0), vx_matrix(0, 3, 2, 0, 0, 0),
                             vx_matrix(0, -3, -2, 0, 0, 0), vx_matrix(0, -3, 2, 0, 0, 0)};
  for (const vx_matrix& m : cases) {
    SCOPED_TRACE(::testing::Message() << m.b << " " << m.c);
    Result r = Transform(src.get(), m, 0);
    // The signs of c and b choose the two flips. All four combinations are covered, so exchanging
    // the arguments or inverting one of them fails in some case.
    std::unique_ptr<vx_dib> swapped(src->SwapXY(m.c > 0, m.b < 0));
    ASSERT_TRUE(r.dib && swapped);
    ASSERT_EQ(swapped->GetWidth(), r.dib->GetWidth());
    ASSERT_EQ(swapped->GetHeight(), r.dib->GetHeight());
    // The turned image is 2 pixels wide at 3 bytes each. Comparing just those 6 bytes leaves the
    // row padding out.
    for (int y = 0; y < swapped->GetHeight(); y++)
      EXPECT_EQ(0, memcmp(swapped->GetScanline(y), r.dib->GetScanline(y), 3 * 2)) << y;
  }
}

// The source is black above and 200 below. With d = 50.2 the bottom row lies at device y = 0 and
// comes first; with d = -50.2 the top row does. Either way the fractional extent of 50.2 is
// covered by 51 rows.
TEST(ImageTransformer, ScaleMirrorsRowsForPositiveD) {
  auto src = MakeBitmap(2, 2, VX_DIB_8bppIndexed, [](int, int y, int) { return y ? 200 : 0; });
  struct Case {
    float d;
    int height, first_row;
  } cases[] = {{50.2f, 51, 200}, {-50.2f, 51, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.d);
    Result r = Transform(src.get(), vx_matrix(2, 0, 0, c.d, 0, 0), VX_DIB_QUICK);
    ASSERT_TRUE(r.dib);
    EXPECT_EQ(c.height, r.dib->GetHeight());
    EXPECT_EQ(c.first_row, r.dib->GetScanline(0)[0]);
  }
}

TEST(ImageTransformer, FlatAreasStayFlat) {
  auto white = MakeBitmap(20, 20, VX_DIB_8bppIndexed, [](int, int, int) { return 255; });
  auto grey = MakeBitmap(20, 20, VX_DIB_8bppIndexed, [](int, int, int) { return 100; });
  const vx_matrix m(40, 30, -30, 40, 100, 100);  // a rotation, natural size 50 × 50
  for (int flags : {0, (int)VX_DIB_QUICK, (int)VX_DIB_BICUBIC}) {
    for (const vx_dib* src : {white.get(), grey.get()}) {
      SCOPED_TRACE(::testing::Message()
                   << "flags " << flags << " level " << (int)src->GetScanline(0)[0]);
      Result r = Transform(src, m, flags);
      ASSERT_TRUE(r.dib);
      // An 8-bit source comes out as Argb here, because the box around a rotated image has areas
      // that need to be transparent.
      ASSERT_EQ(VX_DIB_Argb, r.dib->GetFormat());
      const int level = src->GetScanline(0)[0];
      // The centre of the rotated square lies at device (100 + 5, 100 + 35).
      for (int dy = -10; dy <= 10; dy++)
        for (int dx = -10; dx <= 10; dx++) {
          // The offsets turn device coordinates into bitmap coordinates at 4 bytes per pixel. The
          // window reaches at most about 14 pixels from the centre, while the square's edges are
          // 25 away, so no edge pixel is tested.
          const uint8_t* p = r.dib->GetScanline(135 - r.top + dy) + (105 - r.left + dx) * 4;
          ASSERT_EQ(level, p[0]) << dx << "," << dy;
          ASSERT_EQ(255, p[3]);
        }
      // The corners of the bounding box lie outside the image: transparent.
      EXPECT_EQ(0u, r.dib->GetPixel(0, 0));
      EXPECT_EQ(0u, r.dib->GetPixel(r.dib->GetWidth() - 1, r.dib->GetHeight() - 1));
    }
  }
}

// The inks take all four bytes of a pixel, so alpha lives in a separate mask. That mask is 255
// over the whole box, even outside the rotated image, where the pixel itself is 0.
TEST(ImageTransformer, CmykRotationHasOpaqueMaskAndEmptyOutside) {
  auto src = MakeBitmap(10, 10, VX_DIB_Cmyk, [](int, int, int c) { return 40 + c; });
  const float s = sinf(30 * 3.14159265f / 180), co = cosf(30 * 3.14159265f / 180);
  Result r = Transform(src.get(), vx_matrix(20 * co, 20 * s, -20 * s, 20 * co, 0, 0), 0);
  ASSERT_TRUE(r.dib);
  ASSERT_EQ(VX_DIB_Cmyka, r.dib->GetFormat());
  const vx_dib* mask = r.dib->GetAlphaMaskPtr();
  ASSERT_TRUE(mask);
  for (int y = 0; y < r.dib->GetHeight(); y++)
    for (int x = 0; x < r.dib->GetWidth(); x++) ASSERT_EQ(255, mask->GetScanline(y)[x]);
  EXPECT_EQ(0u, r.dib->GetPixel(0, 0));
}

// Bilinear sample of the stretched (here: unscaled) image at index
// coordinate t (pixel i's centre at i).
double Bilinear(const vx_dib* src, int ch, double tx, double ty) {
  // Clamping repeats the edge pixels for neighbours beyond the image. The factor 3 ties this
  // helper to sources with three bytes per pixel.
  auto at = [&](int x, int y) {
    x = std::max(0, std::min(x, src->GetWidth() - 1));
    y = std::max(0, std::min(y, src->GetHeight() - 1));
    return (double)src->GetScanline(y)[x * 3 + ch];
  };
  // Floor rather than truncation keeps the fractions in 0 to 1 for negative positions too. At tx =
  // 2.25 columns 2 and 3 weigh 0.75 and 0.25; at tx = -0.25 both neighbours clamp to column 0.
  const int x0 = (int)floor(tx), y0 = (int)floor(ty);
  const double fx = tx - x0, fy = ty - y0;
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
         (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

TEST(ImageTransformer, RotationMatchesFloatBilinearReference) {
  const int w = 40, h = 30;
  auto src = MakeBitmap(w, h, VX_DIB_Rgb, [](int x, int y, int c) {
    return (int)(127 + 100 * sin(x * 0.07 + c) * cos(y * 0.05));
  });
  // A smooth image: the fixed-point walk drifts by a fraction of a pixel
  // along a row. cos = 0.8, sin = 0.6: the natural size is exactly 40 × 30, so the
  // stretch before the resampling copies the pixels unchanged.
  const vx_matrix m(32, 24, -18, 24, 7, 3);
  Result r = Transform(src.get(), m, 0);
  ASSERT_TRUE(r.dib);
  // Builds the map from source pixels to device: the first matrix turns row y into h - y, as the
  // unit square counts upwards, and the second scales by 1 / w and 1 / h before applying m. Its
  // inverse takes a device point back to a source position.
  vx_matrix m2(1, 0, 0, -1, 0, (float)h);
  m2.Concat(m.a / w, m.b / w, m.c / h, m.d / h, m.e, m.f);
  vx_matrix inv;
  inv.SetInverse(m2);
  int compared = 0;
  for (int y = 0; y < r.dib->GetHeight(); y++)
    for (int x = 0; x < r.dib->GetWidth(); x++) {
      // The image of the device pixel's centre, in index coordinates
      // (pixel i's centre at i).
      double sx = r.left + x + 0.5, sy = r.top + y + 0.5;
      inv.TransformPoint(sx, sy);
      const double tx = sx - 0.5, ty = sy - 0.5;
      // Skips positions outside the image or within a pixel of the outermost centres, where edge
      // handling rather than interpolation would decide the value.
      if (tx < 1 || ty < 1 || tx > w - 2 || ty > h - 2) continue;
      compared++;
      for (int ch = 0; ch < 3; ch++)
        ASSERT_NEAR(Bilinear(src.get(), ch, tx, ty), r.dib->GetScanline(y)[x * 4 + ch], 2.0)
            << x << "," << y << " ch " << ch;
    }
  // Guards against a loop that skips everything and passes. The compared area is about 37 × 27 =
  // 999 pixels, so 500 leaves ample room.
  EXPECT_GT(compared, 500);
}

TEST(ImageTransformer, PausedEqualsOneShot) {
  // Neighbouring pixels and rows differ, so a row skipped or repeated on resuming would show in
  // the comparison.
  auto src = MakeBitmap(1000, 1000, VX_DIB_8bppIndexed,
                        [](int x, int y, int) { return (x + 2 * y) & 0xFF; });
  const vx_matrix m(173.2f, 100, -100, 173.2f, 0, 0);
  Result one = Transform(src.get(), m, 0);
  AlwaysPause pause;
  Result paused = Transform(src.get(), m, 0, nullptr, &pause);
  ASSERT_TRUE(one.dib && paused.dib);
  // Without this check the test would pass even if the transformer never consulted the pause
  // object.
  EXPECT_GT(pause.asked, 0);
  ASSERT_EQ(one.dib->GetHeight(), paused.dib->GetHeight());
  for (int y = 0; y < one.dib->GetHeight(); y++)
    ASSERT_EQ(0, memcmp(one.dib->GetScanline(y), paused.dib->GetScanline(y), one.dib->GetPitch()));
}

}  // namespace

namespace {

// Samples that fall just outside the first column take that column, not a
// blend leaning towards the second one.
TEST(ImageTransformer, SamplesLeftOfTheImageTakeTheEdge) {
  auto src = MakeBitmap(5, 5, VX_DIB_8bppIndexed, [](int x, int, int) { return x == 0 ? 0 : 200; });
  const vx_matrix m(4, 3, -3, 4, 20, 20);  // natural size 5 × 5: no rescaling
  // Transform is not used here because the loop below also needs GetStretchClip, which its result
  // does not carry.
  vx_image_transformer t;
  ASSERT_EQ(1, t.Start(src.get(), &m, 0, nullptr));
  while (t.Continue(nullptr)) {
  }
  std::unique_ptr<vx_dib> out(t.GetStorer().Detach());
  ASSERT_TRUE(out);
  vx_matrix m2(1, 0, 0, -1, 0, 5);
  m2.Concat(m.a / 5, m.b / 5, m.c / 5, m.d / 5, m.e, m.f);
  vx_matrix inv;
  inv.SetInverse(m2);
  int checked = 0;
  for (int y = 0; y < out->GetHeight(); y++)
    for (int x = 0; x < out->GetWidth(); x++) {
      double sx = t.GetResultLeft() + x, sy = t.GetResultTop() + y;
      inv.TransformPoint(sx, sy);
      // Positions are in 1/256 of a pixel relative to the stretched clip, so one column is 256
      // units.
      const double px = (sx - t.GetStretchClip().left) * 256 + 128;
      const double py = (sy - t.GetStretchClip().top) * 256 + 128;
      // Keeps samples from about 1.4 columns to 0.08 of a column left of zero, and rows within the
      // image's 1280 units. The 20-unit margins keep rounding from deciding whether a pixel
      // belongs to the tested strip.
      if (px > -20 || px < -363 || py < 20 || py > 5 * 256 - 20) continue;
      if (out->GetScanline(y)[x * 4 + 3] != 255) continue;  // not sampled
      checked++;
      // Column 0 is 0 and all others are 200, so the slightest weight on the second column tends
      // to lift the value above 0.
      EXPECT_EQ(0, out->GetScanline(y)[x * 4]) << x << "," << y << " at " << px;
    }
  EXPECT_GT(checked, 0);
}

TEST(ImageTransformer, ClippedPartsEqualThePartOfTheWhole) {
  // Bands and tiles of one image must join without seams: a clipped
  // transform gives exactly the pixels of the whole one in its area.
  auto src = MakeBitmap(37, 23, VX_DIB_Rgb,
                        [](int x, int y, int c) { return (x * 7 + y * 13 + c * 50) % 256; });
  struct Case {
    const char* name;
    vx_matrix matrix;
    int flags;
  } cases[] = {
      {"rotated bilinear", vx_matrix(52.0f, 30.0f, 17.5f, -30.3f, 10.2f, 40.7f), 0},
      {"rotated bicubic", vx_matrix(52.0f, 30.0f, 17.5f, -30.3f, 10.2f, 40.7f), VX_DIB_BICUBIC},
      {"skewed nearest", vx_matrix(60.0f, 0.0f, 25.0f, -40.0f, 3.0f, 45.0f), VX_DIB_QUICK},
  };
  // A tile, a band one row high and a strip one column wide. The last two reach past the image and
  // leave almost no neighbouring output to hide an error in the starting position.
  const vx_rect clips[] = {vx_rect(20, 20, 41, 37), vx_rect(0, 30, 90, 31), vx_rect(33, 0, 34, 90)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result whole = Transform(src.get(), c.matrix, c.flags);
    ASSERT_TRUE(whole.dib);
    const int bytes = whole.dib->GetBPP() / 8;
    for (const vx_rect& clip : clips) {
      Result part = Transform(src.get(), c.matrix, c.flags, &clip);
      ASSERT_TRUE(part.dib);
      for (int y = 0; y < part.dib->GetHeight(); y++) {
        const uint8_t* got = part.dib->GetScanline(y);
        // Both results carry their own device origin, and the difference locates the part within
        // the whole. If the whole begins at column 10 and the part at 20, the row pointer moves 10
        // pixels, or 40 bytes at 32 bits per pixel.
        const uint8_t* want =
            whole.dib->GetScanline(part.top + y - whole.top) + (part.left - whole.left) * bytes;
        ASSERT_EQ(0, memcmp(want, got, (size_t)part.dib->GetWidth() * bytes))
            << "clip " << clip.left << "," << clip.top << " row " << y;
      }
    }
  }
}

}  // namespace

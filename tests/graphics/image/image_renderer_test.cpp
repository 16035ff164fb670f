// The image renderer checked against geometry worked out independently:
// every destination pixel whose preimage lies well inside one quadrant of
// a four-colour picture must show that quadrant's colour, and pixels whose
// preimage lies well outside the picture must be left alone.
#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <memory>
#include <string>

#include "stretch_test_util.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_image_renderer.h"
#include "vx/vx_path.h"
#include "vx/vx_region.h"
#include "vx/vx_render_device.h"
#include "vx/vx_stretch_engine.h"

namespace {

const int kDestW = 100, kDestH = 80;
const uint32_t kWhite = 0xFFFFFFFF;
// Quadrants of the picture as it stands upright: top-left, top-right,
// bottom-left, bottom-right.
const uint32_t kQuad[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// u runs to the right and v upwards, so v of 0.5 or more means the top half: (0.25, 0.75) gives 0
// and (0.75, 0.25) gives 3.
int QuadrantAt(double u, double v) { return (v >= 0.5 ? 0 : 2) + (u >= 0.5 ? 1 : 0); }

// A picture of w x h pixels in four flat quadrants.
std::unique_ptr<vx_dib> Quadrants(int w, int h) {
  return MakeBitmap(w, h, VX_DIB_Rgb, [&](int x, int y, int c) {
    // Pixel centres are mapped to the unit square, with v flipped because bitmap row 0 is the top.
    // At 40 x 30, pixel (0, 0) has u 0.0125 and v about 0.98, which is the red quadrant. Shifting
    // by 8 * c then takes blue for byte 0, green for byte 1 and red for byte 2.
    const double u = (x + 0.5) / w, v = 1 - (y + 0.5) / h;
    return (kQuad[QuadrantAt(u, v)] >> (8 * c)) & 0xFF;
  });
}

// A coverage mask with the same quadrants: 255, 0, 128, 255.
std::unique_ptr<vx_dib> QuadrantMask(int w, int h) {
  static const int kCover[4] = {255, 0, 128, 255};
  return MakeBitmap(w, h, VX_DIB_8bppMask, [&](int x, int y, int) {
    return kCover[QuadrantAt((x + 0.5) / w, 1 - (y + 0.5) / h)];
  });
}

std::unique_ptr<vx_dib> WhiteDest(int w = kDestW, int h = kDestH) {
  std::unique_ptr<vx_dib> dest(new vx_dib);
  if (!dest->Create(w, h, VX_DIB_Rgb32)) return nullptr;
  dest->Clear(kWhite);
  return dest;
}

// The top byte is forced to 255, so comparisons see the colour alone, whatever the fourth byte of
// the pixel holds.
uint32_t Rgb(const vx_dib& d, int x, int y) { return d.GetPixel(x, y) | 0xFF000000; }

// Keeps the finished bitmap together with what the renderer answered on the way. start is 0 when
// nothing was left to continue, which covers both a refused drawing and one completed inside
// Start.
struct DrawResult {
  std::unique_ptr<vx_dib> dest;
  int start = 0;
  int mode = 0;
  int steps = 0;  // Continue calls that answered 1
};

DrawResult Draw(const vx_dib_source* src, const vx_matrix& m, const vx_region* clip = nullptr,
                vxi_pause* pause = nullptr, int bitmap_alpha = 255, uint32_t color = 0,
                int alpha_flag = 0, int blend = 0, uint32_t back = kWhite) {
  DrawResult r;
  r.dest = WhiteDest();
  r.dest->Clear(back);
  // The renderer lives only within this call, while the bitmap it draws into moves out with the
  // result. Without a pause object Continue runs to the end in one call, so steps stays 0.
  vx_image_renderer renderer;
  r.start = renderer.Start(r.dest.get(), clip, src, bitmap_alpha, color, &m, 0, 0, alpha_flag,
                           nullptr, blend);
  r.mode = renderer.GetMode();
  if (r.start) {
    while (renderer.Continue(pause)) {
      r.steps++;
      // The bound ends the loop should Continue keep answering 1; the check after it then expects
      // a finished renderer.
      if (r.steps > 100000) break;
    }
  }
  EXPECT_EQ(0, renderer.Continue(nullptr));  // finished stays finished
  return r;
}

// Checks pixels whose preimage is well inside a quadrant or well outside
// the picture; `inside` gives the expected colour of a quadrant.
template <class F>
void CheckGeometry(const vx_dib& dest, const vx_matrix& m, F inside, int* checked_in) {
  // Works backwards from the destination: each pixel centre goes through the inverse matrix into
  // the unit square, where its quadrant can be read off without using the renderer's own
  // arithmetic. A failed ASSERT returns before checked_in is written, so a caller that started
  // with 0 also fails its minimum count.
  vx_matrix inv;
  inv.SetInverse(m);
  // In units of the picture: 0.08 of a picture 60 pixels wide is 4.8 pixels. Pixels that close to
  // an outer edge or to the borders between quadrants may hold mixed colours and are not checked.
  const double margin = 0.08;
  int in = 0;
  for (int y = 0; y < dest.GetHeight(); y++)
    for (int x = 0; x < dest.GetWidth(); x++) {
      float u = x + 0.5f, v = y + 0.5f;
      inv.TransformPoint(u, v);
      const bool far_out = u < -margin || u > 1 + margin || v < -margin || v > 1 + margin;
      const bool well_in = u > margin && u < 1 - margin && v > margin && v < 1 - margin &&
                           fabs(u - 0.5) > margin && fabs(v - 0.5) > margin;
      if (far_out) {
        ASSERT_EQ(kWhite, Rgb(dest, x, y)) << "outside at " << x << "," << y;
      } else if (well_in) {
        in++;
        ASSERT_EQ(inside(QuadrantAt(u, v)), Rgb(dest, x, y)) << "inside at " << x << "," << y;
      }
    }
  *checked_in = in;
}

vx_matrix Rotated(double degrees, double sx, double sy, double e, double f) {
  // At 0 degrees this gives (sx, 0, 0, -sy, e, f), an upright picture whose bottom-left corner is
  // at (e, f), as destination y grows downwards. Growing angles turn the picture clockwise on
  // screen around that corner.
  const double t = degrees * M_PI / 180;
  return vx_matrix((float)(sx * cos(t)), (float)(sx * sin(t)), (float)(sy * sin(t)),
                   (float)(-sy * cos(t)), (float)e, (float)f);
}

// A matrix that maps the unit square to the destination, with the drawing mode the renderer is
// expected to choose for it.
struct GeometryCase {
  const char* name;
  vx_matrix matrix;
  int mode;
};

// The upright entry reads as x = 60 u + 10 and y = 55 - 45 v, so the picture fills (10, 10)-(70,
// 55). The two entries with a of 0.4 and 0.6 lie on either side of the limit up to which a
// slightly skewed quarter turn is still drawn by stretching.
const GeometryCase kGeometry[] = {
    {"upright", vx_matrix(60, 0, 0, -45, 10, 55), vx_image_renderer::kStretch},
    {"mirrored left to right", vx_matrix(-60, 0, 0, -45, 70, 55), vx_image_renderer::kStretch},
    {"mirrored top to bottom", vx_matrix(60, 0, 0, 45, 10, 10), vx_image_renderer::kStretch},
    {"turned half way", vx_matrix(-60, 0, 0, 45, 70, 10), vx_image_renderer::kStretch},
    {"fractional position", vx_matrix(60.4f, 0, 0, -45.3f, 10.3f, 55.6f),
     vx_image_renderer::kStretch},
    {"quarter turn", vx_matrix(0, 50, -40, 0, 60, 10), vx_image_renderer::kStretch},
    {"quarter turn flipped x", vx_matrix(0, 50, 40, 0, 20, 10), vx_image_renderer::kStretch},
    {"quarter turn flipped y", vx_matrix(0, -50, -40, 0, 60, 70), vx_image_renderer::kStretch},
    {"three quarter turn", vx_matrix(0, -50, 40, 0, 20, 70), vx_image_renderer::kStretch},
    {"nearly a quarter turn", vx_matrix(0.4f, 50, -40, 0, 60, 10), vx_image_renderer::kStretch},
    {"a little more than nearly", vx_matrix(0.6f, 50, -40, 0, 60, 10),
     vx_image_renderer::kTransform},
    {"rotated 30 degrees", Rotated(30, 50, 35, 30, 20), vx_image_renderer::kTransform},
    {"rotated 135 degrees", Rotated(135, 45, 40, 55, 12), vx_image_renderer::kTransform},
    {"skewed", vx_matrix(50, 0, 20, -40, 10, 55), vx_image_renderer::kTransform},
    {"partly off the page", vx_matrix(80, 0, 0, -60, 50, 40), vx_image_renderer::kStretch},
    {"rotated partly off", Rotated(-20, 90, 70, -20, 50), vx_image_renderer::kTransform},
};

TEST(ImageRenderer, DrawsEveryOrientationWhereTheMatrixPutsIt) {
  auto src = Quadrants(40, 30);
  for (const GeometryCase& c : kGeometry) {
    SCOPED_TRACE(c.name);
    DrawResult r = Draw(src.get(), c.matrix);
    EXPECT_EQ(c.mode, r.mode);
    int checked = 0;
    CheckGeometry(
        *r.dest, c.matrix, [](int q) { return kQuad[q]; }, &checked);
    // Guards against an empty check: a matrix that left hardly any pixels well inside a quadrant
    // would otherwise pass unseen.
    EXPECT_GT(checked, 100);
  }
}

TEST(ImageRenderer, StraightAndQuarterTurnsEqualStretchedAndSwappedCopies) {
  // The same pixels as resampling first and turning the copy afterwards.
  auto src = Quadrants(40, 30);
  // left and top follow from the matrix. For "quarter", x = 60 - 40 v covers 20 to 60 and y = 10 +
  // 50 u covers 10 to 60, so the 50 x 40 stretched copy becomes 40 x 50 after the swap and starts
  // at (20, 10).
  struct Case {
    const char* name;
    vx_matrix matrix;
    int width, height;  // stretched size in source orientation
    int swap, flip_x, flip_y;
    int left, top;
  } cases[] = {
      {"upright", vx_matrix(60, 0, 0, -45, 10, 55), 60, 45, 0, 0, 0, 10, 10},
      {"mirrored", vx_matrix(-60, 0, 0, 45, 70, 10), -60, -45, 0, 0, 0, 10, 10},
      {"quarter", vx_matrix(0, 50, -40, 0, 60, 10), 50, 40, 1, 0, 0, 20, 10},
      {"quarter both flips", vx_matrix(0, -50, 40, 0, 20, 70), 50, 40, 1, 1, 1, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawResult r = Draw(src.get(), c.matrix);
    // A negative size mirrors the copy, which stands in for the sign of the matrix entries in the
    // "mirrored" case.
    std::unique_ptr<vx_dib> want(src->StretchTo(c.width, c.height, 0));
    ASSERT_TRUE(want);
    if (c.swap) want.reset(want->SwapXY(c.flip_x, c.flip_y));
    ASSERT_TRUE(want);
    for (int y = 0; y < kDestH; y++)
      for (int x = 0; x < kDestW; x++) {
        // Destination pixels are moved into the copy's coordinates; those that fall outside it
        // must still be white.
        const int sx = x - c.left, sy = y - c.top;
        const bool in = sx >= 0 && sy >= 0 && sx < want->GetWidth() && sy < want->GetHeight();
        ASSERT_EQ(in ? Rgb(*want, sx, sy) : kWhite, Rgb(*r.dest, x, y)) << x << "," << y;
      }
  }
}

TEST(ImageRenderer, RotatedImagesEqualTheTransformedCopy) {
  auto src = Quadrants(40, 30);
  for (const vx_matrix& m : {Rotated(30, 50, 35, 30, 20), vx_matrix(50, 0, 20, -40, 10, 55)}) {
    DrawResult r = Draw(src.get(), m);
    int left = 0, top = 0;
    vx_rect all(0, 0, kDestW, kDestH);
    // TransformTo reports in left and top where the turned copy belongs, and both are needed to
    // place it. The clip rectangle is the whole destination, so no visible part is cut off.
    std::unique_ptr<vx_dib> copy(src->TransformTo(&m, left, top, 0, &all));
    ASSERT_TRUE(copy);
    auto want = WhiteDest();
    // The copy is composited and not compared directly, because its bounding box also has corners
    // that the turned picture does not cover.
    want->CompositeBitmap(left, top, copy->GetWidth(), copy->GetHeight(), copy.get(), 0, 0);
    for (int y = 0; y < kDestH; y++)
      for (int x = 0; x < kDestW; x++) ASSERT_EQ(Rgb(*want, x, y), Rgb(*r.dest, x, y));
  }
}

// A clip of kind MaskF over (20, 15)-(80, 65): its left half lets
// everything through, a column of 128 follows, the rest is closed.
vx_region MaskRegion() {
  // In destination terms, x from 20 to 49 is open, x = 50 has coverage 128, and x from 51 to 79 is
  // closed although it still lies inside the region's box.
  vx_ref_tmpl<vx_dib> mask;
  vx_dib* m = mask.New();
  m->Create(60, 50, VX_DIB_8bppMask);
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 60; x++)
      ((uint8_t*)m->GetScanline(y))[x] = x < 30 ? 255 : (x == 30 ? 128 : 0);
  vx_region rgn(kDestW, kDestH);
  rgn.IntersectMaskF(20, 15, mask);
  return rgn;
}

TEST(ImageRenderer, ClipRegionsLimitEveryMode) {
  auto src = Quadrants(40, 30);
  vx_region rect_clip(vx_rect(25, 20, 55, 50));
  vx_region mask_clip = MaskRegion();
  ASSERT_EQ(vx_region::MaskF, mask_clip.GetType());
  const vx_matrix matrices[] = {vx_matrix(80, 0, 0, -70, 10, 75), vx_matrix(0, 70, -80, 0, 90, 5),
                                Rotated(25, 70, 60, 30, 5)};
  for (const vx_matrix& m : matrices) {
    SCOPED_TRACE(testing::Message() << m.a << " " << m.b << " " << m.c << " " << m.d);
    // The unclipped drawing is the reference: clipping may only weaken its pixels towards the
    // white background, not move or resample them.
    DrawResult full = Draw(src.get(), m);
    for (const vx_region* rgn : {&rect_clip, &mask_clip}) {
      DrawResult r = Draw(src.get(), m, rgn);
      const vx_rect box = rgn->GetBox();
      for (int y = 0; y < kDestH; y++)
        for (int x = 0; x < kDestW; x++) {
          // Outside the box coverage is 0 and white is expected; a rectangle clip counts as 255
          // throughout its box. The mask has its origin at the box corner, so it is read relative
          // to left and top.
          int cover = box.Contains(x, y) ? 255 : 0;
          if (cover && rgn->GetType() == vx_region::MaskF)
            cover = rgn->GetMask()->GetScanline(y - box.top)[x - box.left];
          const uint32_t f = Rgb(*full.dest, x, y), got = Rgb(*r.dest, x, y);
          for (int ch = 0; ch < 24; ch += 8) {
            // For a channel of 0 under coverage 128 the expected value is 255 * 127 / 255 = 127.
            // One level of difference is allowed, since the renderer may round at another point
            // than this merge of finished pixels.
            const int want = vx_alpha_merge(255, (f >> ch) & 0xFF, cover);
            ASSERT_NEAR(want, (int)(got >> ch) & 0xFF, 1) << x << "," << y << " cover " << cover;
          }
        }
    }
  }
}

TEST(ImageRenderer, MasksArePaintedInTheMaskColour) {
  auto mask = QuadrantMask(40, 30);
  struct Case {
    const char* name;
    vx_matrix matrix;
    int bitmap_alpha;
    uint32_t color;
    int alpha_flag;
  } cases[] = {
      {"straight", vx_matrix(60, 0, 0, -45, 10, 55), 255, 0xFF0000FF, 0},
      {"quarter turn", vx_matrix(0, 50, -40, 0, 60, 10), 255, 0xFF0000FF, 0},
      {"rotated", Rotated(30, 50, 35, 30, 20), 255, 0xFF0000FF, 0},
      // Bitmap alpha 128 with black: the colour becomes 0x80000000.
      {"rotated half alpha", Rotated(30, 50, 35, 30, 20), 128, 0xFF000000, 0},
      {"straight half alpha", vx_matrix(60, 0, 0, -45, 10, 55), 128, 0xFF000000, 0},
      // A CMYK black whose alpha lies in the flag: scaled there.
      {"rotated cmyk half alpha", Rotated(30, 50, 35, 30, 20), 128, 0x000000FF, 0x1FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawResult r =
        Draw(mask.get(), c.matrix, nullptr, nullptr, c.bitmap_alpha, c.color, c.alpha_flag);
    // With a flag the colour word is CMYK, so it is converted first; paint uses only the red,
    // green and blue bits of the result.
    uint32_t rgb = c.alpha_flag ? _DefaultCMYK2ARGB(c.color, 255) : c.color;
    auto paint = [&](int cover) {
      // Coverage and bitmap alpha multiply: 128 and 128 give 64, and black at 64 over white gives
      // 191 in each channel.
      const int a = cover * c.bitmap_alpha / 255;
      uint32_t out = 0xFF000000;
      for (int ch = 0; ch < 24; ch += 8)
        out |= (uint32_t)vx_alpha_merge(255, (rgb >> ch) & 0xFF, a) << ch;
      return out;
    };
    static const int kCover[4] = {255, 0, 128, 255};
    vx_matrix inv;
    inv.SetInverse(c.matrix);
    int checked = 0;
    for (int y = 0; y < kDestH; y++)
      for (int x = 0; x < kDestW; x++) {
        float u = x + 0.5f, v = y + 0.5f;
        inv.TransformPoint(u, v);
        // The same margins as in CheckGeometry, which cannot be used here because it compares
        // exactly. Coverage and alpha are rounded one after the other, so two levels of difference
        // are accepted below.
        if (!(u > 0.08 && u < 0.92 && v > 0.08 && v < 0.92 && fabs(u - 0.5) > 0.08 &&
              fabs(v - 0.5) > 0.08))
          continue;
        checked++;
        const uint32_t want = paint(kCover[QuadrantAt(u, v)]);
        const uint32_t got = Rgb(*r.dest, x, y);
        for (int ch = 0; ch < 24; ch += 8)
          ASSERT_NEAR((int)(want >> ch) & 0xFF, (int)(got >> ch) & 0xFF, 2) << x << "," << y;
      }
    EXPECT_GT(checked, 100);
  }
}

TEST(ImageRenderer, BitmapAlphaAndBlendModeReachTheComposite) {
  auto src = Quadrants(40, 30);
  // The expected colours are worked by hand. Red at alpha 128 over white keeps 255 in red and
  // leaves 127 (0x7F) in green and blue; multiplying red with grey 0x80 keeps 0x80 in red and
  // clears the other two.
  struct Case {
    const char* name;
    vx_matrix matrix;
    int bitmap_alpha;
    int blend;
    uint32_t back;
    uint32_t want_red_quadrant;
  } cases[] = {
      {"straight half alpha", vx_matrix(60, 0, 0, -45, 10, 55), 128, VX_BLEND_NORMAL, kWhite,
       0xFFFF7F7F},
      {"rotated half alpha", Rotated(30, 50, 35, 30, 20), 128, VX_BLEND_NORMAL, kWhite, 0xFFFF7F7F},
      {"straight multiply", vx_matrix(60, 0, 0, -45, 10, 55), 255, VX_BLEND_MULTIPLY, 0xFF808080,
       0xFF800000},
      {"quarter multiply", vx_matrix(0, 50, -40, 0, 60, 10), 255, VX_BLEND_MULTIPLY, 0xFF808080,
       0xFF800000},
      {"rotated multiply", Rotated(30, 50, 35, 30, 20), 255, VX_BLEND_MULTIPLY, 0xFF808080,
       0xFF800000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawResult r =
        Draw(src.get(), c.matrix, nullptr, nullptr, c.bitmap_alpha, 0, 0, c.blend, c.back);
    // The centre of the top-left quadrant.
    float x = 0.25f, y = 0.75f;
    // TransformPoint changes x and y in place. The upright matrix turns (0.25, 0.75) into (25,
    // 21.25), so pixel (25, 21) is read.
    c.matrix.TransformPoint(x, y);
    const uint32_t got = Rgb(*r.dest, (int)x, (int)y);
    for (int ch = 0; ch < 24; ch += 8)
      EXPECT_NEAR((int)(c.want_red_quadrant >> ch) & 0xFF, (int)(got >> ch) & 0xFF, 1);
  }
}

TEST(ImageRenderer, PausedAndOneShotDrawingsAreIdentical) {
  // Large enough for the stretcher and the transformer to work in steps.
  auto src = Quadrants(1000, 1000);
  const vx_matrix matrices[] = {vx_matrix(90, 0, 0, -70, 5, 75), vx_matrix(0, -70, 90, 0, 5, 75),
                                Rotated(30, 60, 50, 30, 10)};
  for (const vx_matrix& m : matrices) {
    SCOPED_TRACE(testing::Message() << m.a << " " << m.b << " " << m.c << " " << m.d);
    // This pause object asks for a stop at every opportunity, which forces as many steps as the
    // renderer offers.
    AlwaysPause pause;
    DrawResult stepped = Draw(src.get(), m, nullptr, &pause);
    DrawResult one_shot = Draw(src.get(), m);
    EXPECT_EQ(1, stepped.start);
    // More than one step proves that the drawing really was interrupted; otherwise the comparison
    // below would set two uninterrupted runs side by side.
    EXPECT_GT(stepped.steps, 1);
    EXPECT_EQ(0, one_shot.steps);
    for (int y = 0; y < kDestH; y++)
      ASSERT_EQ(0, memcmp(stepped.dest->GetScanline(y), one_shot.dest->GetScanline(y),
                          (size_t)kDestW * 4))
          << "row " << y;
    int checked = 0;
    CheckGeometry(
        *one_shot.dest, m, [](int q) { return kQuad[q]; }, &checked);
  }
  // A small picture is drawn inside Start already.
  auto small = Quadrants(40, 30);
  vx_matrix m(60, 0, 0, -45, 10, 55);
  DrawResult r = Draw(small.get(), m);
  // An answer of 0 means that no work remains, not that the drawing failed: the red pixel checked
  // next is already there.
  EXPECT_EQ(0, r.start);
  EXPECT_EQ(kQuad[0], Rgb(*r.dest, 20, 20));
}

TEST(ImageRenderer, NothingToDrawAnswersZeroAndTouchesNothing) {
  auto src = Quadrants(40, 30);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  vx_region far_clip(vx_rect(90, 70, 100, 80));
  // "singular" has the determinant 60 * 20 - 30 * 40 = 0 and so no inverse. "huge" exceeds the
  // range of a 32-bit int, and in "overflowing" even the sum of two entries exceeds the range of a
  // float. The far clip starts at (90, 70), beyond the picture's corner at (70, 55).
  struct Case {
    const char* name;
    vx_matrix matrix;
    const vx_region* clip;
    VX_DibFormat dest_format;
  } cases[] = {
      {"outside the destination", vx_matrix(60, 0, 0, -45, 200, 55), nullptr, VX_DIB_Rgb32},
      {"outside the clip", vx_matrix(60, 0, 0, -45, 10, 55), &far_clip, VX_DIB_Rgb32},
      {"infinite scale", vx_matrix(inf, 0, 0, -45, 10, 55), nullptr, VX_DIB_Rgb32},
      {"NaN offset", vx_matrix(60, 0, 0, -45, nan, 55), nullptr, VX_DIB_Rgb32},
      {"singular", vx_matrix(60, 30, 40, 20, 10, 10), nullptr, VX_DIB_Rgb32},
      {"all zero", vx_matrix(0, 0, 0, 0, 10, 10), nullptr, VX_DIB_Rgb32},
      {"huge", vx_matrix(3e9f, 0, 0, -3e9f, 0, 0), nullptr, VX_DIB_Rgb32},
      {"overflowing", vx_matrix(3e38f, 3e38f, 3e38f, -3e38f, 0, 0), nullptr, VX_DIB_Rgb32},
      {"no width at all", vx_matrix(1e-7f, 0, 0, -45, 10, 55), nullptr, VX_DIB_Rgb32},
      {"1-bit destination", vx_matrix(60, 0, 0, -45, 10, 55), nullptr, VX_DIB_1bppMask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_dib dest;
    ASSERT_EQ(1, dest.Create(kDestW, kDestH, c.dest_format));
    dest.Clear(kWhite);
    // A snapshot of the cleared bitmap serves as the reference, so whole rows can be compared in
    // either format without knowing how white is stored there.
    vx_dib before;
    ASSERT_EQ(1, before.Copy(&dest));
    vx_image_renderer renderer;
    EXPECT_EQ(0, renderer.Start(&dest, c.clip, src.get(), 255, 0, &c.matrix, 0, 0, 0, nullptr));
    EXPECT_EQ(0, renderer.Continue(nullptr));
    for (int y = 0; y < kDestH; y++)
      ASSERT_EQ(0, memcmp(before.GetScanline(y), dest.GetScanline(y), dest.GetPitch())) << y;
  }
  // One renderer gets a null destination, a null source and a null matrix in turn; each has to be
  // refused, and a refusal must not stop the next Start from being answered.
  vx_image_renderer renderer;
  vx_matrix m(60, 0, 0, -45, 10, 55);
  EXPECT_EQ(0, renderer.Start(nullptr, nullptr, src.get(), 255, 0, &m, 0, 0, 0, nullptr));
  auto dest = WhiteDest();
  EXPECT_EQ(0, renderer.Start(dest.get(), nullptr, nullptr, 255, 0, &m, 0, 0, 0, nullptr));
  EXPECT_EQ(0, renderer.Start(dest.get(), nullptr, src.get(), 255, 0, nullptr, 0, 0, 0, nullptr));
}

TEST(ImageRenderer, CancelledMidwayReleasesEverything) {
  // Destroying the renderer between steps is how a drawing is abandoned.
  auto src = Quadrants(1000, 1000);
  for (const vx_matrix& m : {vx_matrix(90, 0, 0, -70, 5, 75), Rotated(30, 60, 50, 30, 10)}) {
    auto dest = WhiteDest();
    AlwaysPause pause;
    std::unique_ptr<vx_image_renderer> renderer(new vx_image_renderer);
    ASSERT_EQ(1, renderer->Start(dest.get(), nullptr, src.get(), 255, 0, &m, 0, 0, 0, nullptr));
    // The answer 1 shows that work is still outstanding when the renderer is destroyed. The
    // destination, the source and the pause object all outlive it.
    EXPECT_EQ(1, renderer->Continue(&pause));
    renderer.reset();
  }
}

// ---------------------------------------------------------------------------
// The same drawing through the render device.

// Steps a device drawing to its end; answers the steps taken.
int RunDIBits(vx_render_device& device, const vx_dib_source* src, const vx_matrix& m,
              vxi_pause* pause, int bitmap_alpha = 255, uint32_t color = 0,
              VX_BlendMode blend = VX_BLEND_NORMAL, void** handle_out = nullptr) {
  // The handle stays null when the device has nothing to continue, and the loop is then skipped.
  // Otherwise ContinueDIBits is called until it answers 0, and CancelDIBits has to follow even
  // after a completed drawing, because it ends the life of the handle.
  void* handle = nullptr;
  EXPECT_EQ(1, device.StartDIBits(src, bitmap_alpha, color, &m, 0, handle, 0, nullptr, blend));
  if (handle_out) *handle_out = handle;
  int steps = 0;
  while (handle && device.ContinueDIBits(handle, pause) && steps < 100000) steps++;
  device.CancelDIBits(handle);
  return steps;
}

TEST(RenderDeviceDIBits, DrawsLikeTheImageRenderer) {
  auto src = Quadrants(40, 30);
  for (const GeometryCase& c : kGeometry) {
    SCOPED_TRACE(c.name);
    auto bitmap = WhiteDest();
    vx_device device;
    ASSERT_EQ(1, device.Attach(bitmap.get()));
    RunDIBits(device, src.get(), c.matrix, nullptr);
    DrawResult want = Draw(src.get(), c.matrix);
    // Whole rows are compared byte for byte, so the device may add nothing of its own to what the
    // renderer draws.
    for (int y = 0; y < kDestH; y++)
      ASSERT_EQ(0, memcmp(want.dest->GetScanline(y), bitmap->GetScanline(y), (size_t)kDestW * 4));
  }
}

TEST(RenderDeviceDIBits, DeviceClipsAndStepsApply) {
  auto big = Quadrants(1000, 1000);
  struct Case {
    const char* name;
    vx_matrix matrix;
  } cases[] = {
      {"straight", vx_matrix(90, 0, 0, -70, 5, 75)},
      {"quarter", vx_matrix(0, -70, 90, 0, 5, 75)},
      {"rotated", Rotated(30, 60, 50, 30, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unclipped, in one go.
    auto full = WhiteDest();
    // A second device without any clip draws the reference, so that the clipped result can be
    // compared pixel by pixel.
    vx_device full_device;
    full_device.Attach(full.get());
    RunDIBits(full_device, big.get(), c.matrix, nullptr);
    // Clipped by a rectangle and a triangle, in steps.
    auto clipped = WhiteDest();
    vx_device device;
    device.Attach(clipped.get());
    // The rectangle is exactly the bounding box of the triangle that follows, so the triangle
    // decides the final shape within it.
    vx_rect r(20, 10, 70, 60);
    device.SetClip_Rect(&r);
    vx_path tri;
    tri.AddPointCount(3);
    tri.SetPoint(0, 20, 10, VXPATH_MOVE);
    tri.SetPoint(1, 70, 10, VXPATH_LINE);
    tri.SetPoint(2, 20, 60, VXPATH_LINE | VXPATH_CLOSE);
    device.SetClip_PathFill(&tri, nullptr, VX_FILLRULE_NONZERO);
    AlwaysPause pause;
    EXPECT_GT(RunDIBits(device, big.get(), c.matrix, &pause), 1);
    for (int y = 0; y < kDestH; y++)
      for (int x = 0; x < kDestW; x++) {
        const uint32_t got = Rgb(*clipped, x, y);
        // The slanted edge runs from (70, 10) to (20, 60), where x + y is 80. Pixels with sums
        // from 78 to 82 may be partly covered and are left unchecked; below that the full colour
        // is expected, above it white.
        if (!r.Contains(x, y) || x + y > 82) {
          ASSERT_EQ(kWhite, got) << x << "," << y;
        } else if (x + y < 78) {
          ASSERT_EQ(Rgb(*full, x, y), got) << x << "," << y;
        }
      }
  }
}

TEST(RenderDeviceDIBits, HandlesAndBlendModes) {
  auto src = Quadrants(40, 30);
  const vx_matrix m(60, 0, 0, -45, 10, 55);
  // Multiply over mid grey halves the red quadrant.
  auto bitmap = WhiteDest();
  bitmap->Clear(0xFF808080);
  vx_device device;
  device.Attach(bitmap.get());
  RunDIBits(device, src.get(), m, nullptr, 255, 0, VX_BLEND_MULTIPLY);
  // Pixel (20, 20) lies in the red quadrant: 255 times 0x80 keeps 0x80 in red, while green and
  // blue drop to 0.
  EXPECT_EQ(0xFF800000u, Rgb(*bitmap, 20, 20));
  // Nothing visible: a handle still comes back and finishes at once.
  void* handle = nullptr;
  const vx_matrix away(60, 0, 0, -45, 500, 55);
  EXPECT_EQ(1, device.StartDIBits(src.get(), 255, 0, &away, 0, handle));
  EXPECT_NE(nullptr, handle);
  EXPECT_EQ(0, device.ContinueDIBits(handle, nullptr));
  // Even a handle with nothing to draw must be given back; cancelling null, as in the next line,
  // is allowed.
  device.CancelDIBits(handle);
  device.CancelDIBits(nullptr);
  // A device over a bitmap without pixels leaves the handle alone.
  vx_dib empty;
  vx_device bare;
  bare.Attach(&empty);
  handle = nullptr;
  // The answer is 1 although no handle comes back, so callers have to test the handle as well as
  // the return value before they continue.
  EXPECT_EQ(1, bare.StartDIBits(src.get(), 255, 0, &m, 0, handle));
  EXPECT_EQ(nullptr, handle);
  bare.CancelDIBits(handle);
}

TEST(RenderDeviceDIBits, OneBitDevicesDrawInOneGo) {
  // White sets bits, black clears them; there are no steps to follow.
  vx_dib picture;
  ASSERT_EQ(1, picture.Create(2, 1, VX_DIB_Rgb));
  picture.Clear(0xFFFFFFFF);
  picture.SetPixel(1, 0, 0xFF000000);
  // The two source pixels are stretched to four bits each. White then black gives 1111 0000, or
  // 0xF0, and the mirrored matrix gives 0000 1111, or 0x0F.
  struct Case {
    const char* name;
    vx_matrix matrix;
    uint8_t want;  // the first row's byte
  } cases[] = {
      {"upright", vx_matrix(8, 0, 0, -4, 0, 4), 0xF0},
      {"mirrored", vx_matrix(-8, 0, 0, -4, 8, 4), 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_dib bits;
    ASSERT_EQ(1, bits.Create(8, 4, VX_DIB_1bppMask));
    bits.Clear(0);
    vx_device device;
    ASSERT_EQ(1, device.Attach(&bits));
    void* handle = nullptr;
    // Nearest sampling: a 1-bit device shows no shades anyway.
    EXPECT_EQ(1, device.StartDIBits(&picture, 255, 0, &c.matrix, VX_DIB_QUICK, handle));
    // The drawing is complete when StartDIBits returns, so there is no handle to continue or
    // cancel.
    EXPECT_EQ(nullptr, handle);
    for (int y = 0; y < 4; y++) EXPECT_EQ(c.want, bits.GetScanline(y)[0]) << y;
  }
}

TEST(RenderDeviceDIBits, ClipChangesBetweenStepsDoNotReachTheDrawing) {
  // The drawing keeps the clip it started with, even when the device's
  // clip is restored away before the next step.
  auto big = Quadrants(1000, 1000);
  const vx_matrix m(90, 0, 0, -70, 5, 75);
  auto bitmap = WhiteDest();
  vx_device device;
  device.Attach(bitmap.get());
  // Saved before the triangle is set, so that RestoreState below takes the triangle away while the
  // drawing is still under way.
  device.SaveState();
  vx_path tri;
  tri.AddPointCount(3);
  tri.SetPoint(0, 0, 0, VXPATH_MOVE);
  tri.SetPoint(1, 60, 0, VXPATH_LINE);
  tri.SetPoint(2, 0, 60, VXPATH_LINE | VXPATH_CLOSE);
  device.SetClip_PathFill(&tri, nullptr, VX_FILLRULE_NONZERO);
  void* handle = nullptr;
  ASSERT_EQ(1, device.StartDIBits(big.get(), 255, 0, &m, 0, handle));
  AlwaysPause pause;
  ASSERT_EQ(1, device.ContinueDIBits(handle, &pause));
  device.RestoreState(0);
  // This rectangle does not overlap the triangle, whose slanted edge is x + y = 60, so the two
  // pixels checked at the end tell which clip was used.
  vx_rect other(50, 50, 100, 80);
  device.SetClip_Rect(&other);
  while (device.ContinueDIBits(handle, &pause)) {
  }
  device.CancelDIBits(handle);
  // (10, 10) lies inside the triangle and in the red quadrant, but outside the later rectangle.
  // (70, 70) lies inside that rectangle and the picture, so it would be painted if the new clip
  // had reached the drawing.
  EXPECT_EQ(kQuad[0], Rgb(*bitmap, 10, 10));
  EXPECT_EQ(kWhite, Rgb(*bitmap, 70, 70));
}

}  // namespace

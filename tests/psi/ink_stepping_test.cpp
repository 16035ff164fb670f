// The stamping filters no chain builds (pressure stepping, pass-through)
// and the per-pixel map grid, driven directly.
#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <vector>

#include "ink_test_util.h"
#include "vx/vxg_colormap.h"
#include "vx/vxg_pathfilter.h"

using inktest::MakeNibPaint;
using inktest::Pt;

namespace {

std::vector<VXG_RenderPoint> Drain(vxg_paint* paint) {
  std::vector<VXG_RenderPoint> out;
  VXG_RenderPoint p;
  while (paint->GetQueue()->GetPoint(&p)) out.push_back(p);
  return out;
}

struct Fixture {
  vxg_paint_mgr mgr;
  vx_dib layer;
  vxg_paint* paint = nullptr;
  explicit Fixture(int size) {
    EXPECT_TRUE(layer.Create(64, 64, VX_DIB_Argb));
    paint = MakeNibPaint(mgr, &layer, size);
  }
};

}  // namespace

TEST(InkPressureStepping, EvenStampsAlongAStraightMove) {
  Fixture f(8);  // spacing 0.25: a stamp every 2 pixels at diameter 8
  vxg_pathfilter_pressure filter(f.paint);
  EXPECT_EQ(4, filter.m_Type);
  filter.Start(Pt(4, 10, 10, 1));
  std::vector<VXG_RenderPoint> start = Drain(f.paint);
  ASSERT_EQ(1u, start.size());
  EXPECT_FLOAT_EQ(10, start[0].x);
  EXPECT_FLOAT_EQ(8, start[0].diameter);
  EXPECT_FLOAT_EQ(1, start[0].opacity);

  filter.Continue(Pt(2, 30, 10, 1));
  std::vector<VXG_RenderPoint> moved = Drain(f.paint);
  // The walk stops within a pixel of the point (at 29).
  ASSERT_EQ(9u, moved.size());
  for (size_t i = 0; i < moved.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(12 + 2.0f * i, moved[i].x);
    EXPECT_FLOAT_EQ(10, moved[i].y);
    EXPECT_FLOAT_EQ(8, moved[i].diameter);
  }
  EXPECT_FLOAT_EQ(29, filter.GetCurrent().x);

  // A point where the walk stands queues nothing and returns.
  filter.Continue(Pt(2, 29, 10, 1));
  EXPECT_TRUE(Drain(f.paint).empty());
  filter.End();
  EXPECT_TRUE(Drain(f.paint).empty());
}

TEST(InkPressureStepping, DiameterFollowsThePressure) {
  struct Case {
    const char* name;
    float from, to;  // pressures
  } cases[] = {{"harder", 0.25f, 1}, {"lighter", 1, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(16);
    vxg_pathfilter_pressure filter(f.paint);
    filter.Start(Pt(4, 5, 5, c.from));
    Drain(f.paint);
    filter.Continue(Pt(2, 5, 55, c.to));  // vertical: y is the longer axis
    std::vector<VXG_RenderPoint> stamps = Drain(f.paint);
    ASSERT_GE(stamps.size(), 3u);
    const float d0 = 16 * c.from, d1 = 16 * c.to;
    for (size_t i = 0; i < stamps.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_FLOAT_EQ(5, stamps[i].x);
      EXPECT_GE(stamps[i].diameter, fminf(d0, d1) - 1e-4);
      EXPECT_LE(stamps[i].diameter, fmaxf(d0, d1) + 1e-4);
      if (i > 0) {
        if (d1 > d0)
          EXPECT_GE(stamps[i].diameter, stamps[i - 1].diameter);
        else
          EXPECT_LE(stamps[i].diameter, stamps[i - 1].diameter);
      }
    }
    // Moved from the start's diameter towards the new one.
    EXPECT_GT(fabsf(stamps.back().diameter - d0), 1);
  }
}

TEST(InkPressureStepping, SmallNibsStampEveryPixelAndBadPointsAreDropped) {
  Fixture f(2);
  vxg_pathfilter_pressure filter(f.paint);
  filter.Start(Pt(4, 10, 10, 1));
  Drain(f.paint);
  filter.Continue(Pt(2, 10, 20, 1));  // a stamp on every pixel down to 19
  EXPECT_EQ(9u, Drain(f.paint).size());

  // Points no pen gives: nothing queued, the walk stays where it was, and
  // a far point does not hold the caller up.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (VXG_InkPoint p :
       {Pt(2, nan, 10, 1), Pt(2, 10, inf, 1), Pt(2, 10, 10, nan), Pt(2, 1e30f, 10, 1)}) {
    filter.Continue(p);
    EXPECT_TRUE(Drain(f.paint).empty());
    EXPECT_FLOAT_EQ(19, filter.GetCurrent().y);
  }
}

TEST(InkPassThrough, OneStampPerPoint) {
  struct Case {
    int size;
    float pressure;
    float diameter, opacity;
  } cases[] = {
      {1, 0.5f, 1, 0.5f},   // thin nib, light: a faint pixel
      {1, 1, 1, 1},         //
      {3, 0.5f, 2, 0.75f},  // under two pixels: two pixels, fainter
      {3, 1, 3, 1},         //
      {10, 0.1f, 2, 0.5f},  //
      {10, 0.5f, 5, 1},     //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " pressure " << c.pressure);
    Fixture f(c.size);
    vxg_pathfilter_nothing filter(f.paint);
    filter.Start(Pt(4, 3, 4, c.pressure));
    filter.Continue(Pt(2, 40, 4, c.pressure));  // far away: still one stamp
    filter.End();
    std::vector<VXG_RenderPoint> stamps = Drain(f.paint);
    ASSERT_EQ(2u, stamps.size());
    EXPECT_FLOAT_EQ(3, stamps[0].x);
    EXPECT_FLOAT_EQ(40, stamps[1].x);
    for (const VXG_RenderPoint& s : stamps) {
      EXPECT_FLOAT_EQ(c.diameter, s.diameter);
      EXPECT_FLOAT_EQ(c.opacity, s.opacity);
    }
  }
}

TEST(InkColorMap, RowsAreMadeWhenFirstAskedFor) {
  CVXG_ColorMap grid;
  EXPECT_EQ(nullptr, grid.GetScanline(0));  // nothing before Create
  ASSERT_TRUE(grid.Create(3, 2));
  EXPECT_EQ(3, grid.GetWidth());
  EXPECT_EQ(2, grid.GetHeight());
  vx_compact_string2ptr_map** row = grid.GetScanline(1);
  ASSERT_NE(nullptr, row);
  static int red, blue;
  for (int x = 0; x < 3; x++) {
    ASSERT_NE(nullptr, row[x]);
    EXPECT_TRUE(row[x]->IsEmpty());
  }
  row[0]->SetAt("red", &red);
  row[2]->SetAt("blue", &blue);
  // The same row again: the same maps, with what was put in them.
  vx_compact_string2ptr_map** again = grid.GetScanline(1);
  EXPECT_EQ(row[0], again[0]);
  EXPECT_EQ(&red, again[0]->GetValueAt("red"));
  EXPECT_EQ(&blue, again[2]->GetValueAt("blue"));
  EXPECT_EQ(nullptr, again[1]->GetValueAt("red"));
  // Rows are separate.
  EXPECT_NE(row[0], grid.GetScanline(0)[0]);

  for (int bad : {-1, 2, 1 << 30}) EXPECT_EQ(nullptr, grid.GetScanline(bad)) << bad;
  // Sizes that cannot be indexed are refused and leave an empty grid.
  struct Size {
    int w, h;
  } sizes[] = {{-1, 2}, {2, -1}, {1 << 16, 1 << 16}};
  for (const Size& s : sizes) {
    EXPECT_FALSE(grid.Create(s.w, s.h)) << s.w << "x" << s.h;
    EXPECT_EQ(0, grid.GetWidth());
    EXPECT_EQ(nullptr, grid.GetScanline(0));
  }
  // An empty grid has no rows.
  ASSERT_TRUE(grid.Create(0, 5));
  EXPECT_EQ(nullptr, grid.GetScanline(0));
  ASSERT_TRUE(grid.Create(2, 2));
  EXPECT_NE(nullptr, grid.GetScanline(1)[1]);
}

/*
 * Checks the path class: storage growth, copying and appending, arcs and ellipses built from
 * Bezier segments, rectangle detection, bounding boxes and the search for parts without area. Most
 * tests fill a path from a table of points and flags, call one method and compare points, boxes or
 * counts. Straight-line results are compared exactly, while curves are measured by their distance
 * from the true ellipse. A path must be given its point count before points are set, an order that
 * the helpers and loops here follow.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <vector>

#include "vx/vx_path.h"

namespace {

const float kPi = 3.14159265f;

// In the tables below flag 6 starts a figure, 2 is a line point and 4 a Bezier point; adding 1
// closes the figure, so 3 is a closing line point.
struct Pt {
  float x, y;
  int flag;
};

void Build(vx_path& path, std::initializer_list<Pt> pts) {
  // The count comes first because SetPoint stops the program on an index at or beyond it.
  path.SetPointCount((int)pts.size());
  int i = 0;
  for (const Pt& p : pts) path.SetPoint(i++, p.x, p.y, p.flag);
}

::testing::AssertionResult PointsAre(const vx_path& path, std::initializer_list<Pt> want) {
  // Checked before the loop so that no index runs past the path's points.
  if (path.GetPointCount() != (int)want.size())
    return ::testing::AssertionFailure()
           << "count " << path.GetPointCount() << " want " << want.size();
  int i = 0;
  for (const Pt& p : want) {
    // Exact float comparison works because the expected coordinates are small whole numbers, which
    // a float holds without rounding.
    if (path.GetPointX(i) != p.x || path.GetPointY(i) != p.y || path.GetFlag(i) != p.flag)
      return ::testing::AssertionFailure()
             << "point " << i << " is (" << path.GetPointX(i) << ", " << path.GetPointY(i) << ", "
             << path.GetFlag(i) << ") want (" << p.x << ", " << p.y << ", " << p.flag << ")";
    i++;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult BoxNear(const pdf_rect& got, const pdf_rect& want, float tol = 1e-3f) {
  // pdf_rect takes left, right, bottom, top in that order, which the tables below rely on. A NaN
  // edge fails each comparison and so fails the check.
  if (fabsf(got.left - want.left) <= tol && fabsf(got.right - want.right) <= tol &&
      fabsf(got.bottom - want.bottom) <= tol && fabsf(got.top - want.top) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (l " << got.left << ", r " << got.right << ", b " << got.bottom << ", t "
         << got.top << ") want (l " << want.left << ", r " << want.right << ", b " << want.bottom
         << ", t " << want.top << ")";
}

// Largest distance from the ellipse of the Bezier points at t = 0, 1/4, 1/2,
// 3/4, 1 of every segment, in units of the radius.
float MaxEllipseError(const vx_path& path, float cx, float cy, float rx, float ry) {
  float worst = 0;
  // Point 0 is the start; after it each segment takes two control points and an end point, and i -
  // 1 is the end of the segment before. Fewer than four points give an error of 0, so a count
  // check has to go with this one.
  for (int i = 1; i + 2 < path.GetPointCount(); i += 3) {
    float x0 = path.GetPointX(i - 1), y0 = path.GetPointY(i - 1);
    for (int k = 0; k <= 4; k++) {
      float t = k / 4.0f, u = 1 - t;
      float x = u * u * u * x0 + 3 * u * u * t * path.GetPointX(i) +
                3 * u * t * t * path.GetPointX(i + 1) + t * t * t * path.GetPointX(i + 2);
      float y = u * u * u * y0 + 3 * u * u * t * path.GetPointY(i) +
                3 * u * t * t * path.GetPointY(i + 1) + t * t * t * path.GetPointY(i + 2);
      // Scaling by the radii turns the ellipse into a unit circle, where the error is the distance
      // from 1.
      float nx = (x - cx) / rx, ny = (y - cy) / ry;
      worst = std::max(worst, fabsf(sqrtf(nx * nx + ny * ny) - 1));
    }
  }
  return worst;
}

}  // namespace

// Sizes asked for are given exactly; appending grows the storage by half
// again, so a path built piece by piece (the outlines of 200,000 clipping
// glyphs) is not copied whole for each piece.
TEST(Path, StorageGrowsExactlyWhenSizedAndByHalvesWhenAppended) {
  vx_path path;
  EXPECT_EQ(path.GetPointCount(), 0);
  // A new path owns no storage until points are asked for.
  EXPECT_EQ(path.GetPoints(), nullptr);
  path.AllocPointCount(8);
  EXPECT_EQ(path.m_AllocPointCount, 8);
  EXPECT_EQ(path.GetPointCount(), 0);
  path.SetPointCount(3);
  EXPECT_EQ(path.m_AllocPointCount, 8);
  // Ten points do not fit in 8, so the capacity grows by half to 12 instead of to the 10 needed.
  path.AddPointCount(7);
  EXPECT_EQ(path.GetPointCount(), 10);
  EXPECT_EQ(path.m_AllocPointCount, 12);
  path.AddPointCount(2);
  EXPECT_EQ(path.m_AllocPointCount, 12);
  path.AddPointCount(20);  // more than half again: exactly what is needed
  EXPECT_EQ(path.m_AllocPointCount, 32);
  // Setting a count beyond the capacity allocates exactly that many, 40 here, where growth by half
  // from 32 would give 48.
  path.SetPointCount(40);
  EXPECT_EQ(path.m_AllocPointCount, 40);
  path.SetPointCount(10);
  path.TrimPoints(12);  // at or above the count: nothing
  EXPECT_EQ(path.GetPointCount(), 10);
  path.TrimPoints(10);
  EXPECT_EQ(path.GetPointCount(), 10);
  path.TrimPoints(4);
  EXPECT_EQ(path.GetPointCount(), 4);
  EXPECT_EQ(path.m_AllocPointCount, 40);  // capacity never shrinks
  // A hundred thousand single points: a few dozen reallocations.
  vx_path built;
  // Growing by half takes about 30 steps to reach 100,000, so the limit of 40 leaves some room,
  // while growth by a fixed amount would exceed it by far.
  int growths = 0, capacity = 0;
  for (int i = 0; i < 100000; i++) {
    built.AddPointCount(1);
    if (built.m_AllocPointCount != capacity) growths++;
    capacity = built.m_AllocPointCount;
  }
  EXPECT_LT(growths, 40);
  // Negative counts end at zero and must not become a negative count or a huge size.
  path.SetPointCount(-3);
  EXPECT_EQ(path.GetPointCount(), 0);
  path.AddPointCount(-2);
  EXPECT_EQ(path.GetPointCount(), 0);
}

TEST(PathDeathTest, SetPointBeyondCountStops) {
  vx_path path;
  path.SetPointCount(2);
  // Index 2 is the first invalid one for two points. The text is matched against the message of
  // the failed check, so rewording that condition breaks this test. The call runs in a child
  // process.
  EXPECT_DEATH(path.SetPoint(2, 0, 0, VXPATH_LINE), "index < m_PointCount");
}

TEST(Path, CopyAndAppend) {
  vx_path empty;
  vx_path empty_copy(empty);
  EXPECT_EQ(empty_copy.GetPoints(), nullptr);

  vx_path a;
  a.AppendRect(0, 0, 10, 20);
  // Raises the capacity well above the five points, so that the copy below can show that it
  // allocates for the count and not for the source's capacity.
  a.AllocPointCount(50);
  vx_path b(a);
  EXPECT_EQ(b.m_AllocPointCount, 5);
  EXPECT_TRUE(PointsAre(b, {{0, 0, 6}, {0, 20, 2}, {10, 20, 2}, {10, 0, 2}, {0, 0, 3}}));

  // The matrix order is a, b, c, d, e, f with x' = a*x + c*y + e, so this one moves points 100 to
  // the right.
  vx_matrix shift(1, 0, 0, 1, 100, 0);
  b.Append(&a, &shift);
  ASSERT_EQ(b.GetPointCount(), 10);
  EXPECT_EQ(b.GetPointX(0), 0);  // the original points are not transformed
  EXPECT_EQ(b.GetPointX(5), 100);
  // Point 7 is the third of the appended points: (10, 20) moves to x = 110.
  EXPECT_EQ(b.GetPointX(7), 110);
  EXPECT_EQ(b.GetFlag(9), 3);

  // Appending a path to itself doubles it.
  a.Append(&a, nullptr);
  ASSERT_EQ(a.GetPointCount(), 10);
  EXPECT_TRUE(PointsAre(a, {{0, 0, 6},
                            {0, 20, 2},
                            {10, 20, 2},
                            {10, 0, 2},
                            {0, 0, 3},
                            {0, 0, 6},
                            {0, 20, 2},
                            {10, 20, 2},
                            {10, 0, 2},
                            {0, 0, 3}}));

  vx_matrix scale(2, 0, 0, 3, 0, 0);
  // Scales y by 3, taking 20 to 60; the null matrix after it must leave the points alone.
  a.Transform(&scale);
  EXPECT_EQ(a.GetPointY(1), 60);
  a.Transform(nullptr);
  EXPECT_EQ(a.GetPointY(1), 60);
}

// The corners run from the first point along y, then along x, and back to the start, with a fifth
// point that repeats the first and closes the figure.
TEST(Path, AppendRectKeepsCornerOrder) {
  vx_path path;
  path.AppendRect(0, 0, 10, 20);
  EXPECT_TRUE(PointsAre(path, {{0, 0, 6}, {0, 20, 2}, {10, 20, 2}, {10, 0, 2}, {0, 0, 3}}));
  vx_path reversed;
  reversed.AppendRect(10, 20, 0, 0);  // no normalisation
  EXPECT_TRUE(PointsAre(reversed, {{10, 20, 6}, {10, 0, 2}, {0, 0, 2}, {0, 20, 2}, {10, 20, 3}}));
}

// One segment covers slightly more than a quarter turn (pi/2 = 1.5708): 1.58 still fits in one and
// 1.59 needs two. Sweeps beyond a full turn are cut to four segments, so 10 radians give 1 + 3 * 4
// = 13 points. A zero sweep adds nothing.
TEST(Path, ArcSegmentCounts) {
  struct Case {
    float start, sweep;
    int points;  // move point + 3 per segment
  } cases[] = {
      {0, 0, 0},           {0, 1.58f, 4},    {0, 1.59f, 7},  {0, 10, 13},
      {0, -10, 13},        {1, -1.58f, 4},   {1, -1.59f, 7}, {0, 3.2f, 10},
      {0, 6.2831855f, 13}, {-kPi / 2, 1, 4}, {1e30f, 1, 4},  {-1e30f, 2, 7},
  };
  for (const Case& c : cases) {
    vx_path path;
    path.AppendArc_Bezier(0, 0, 1, 1, c.start, c.sweep);
    EXPECT_EQ(path.GetPointCount(), c.points) << "start " << c.start << " sweep " << c.sweep;
    if (c.points) {
      EXPECT_EQ(path.GetFlag(0), VXPATH_MOVE);
      for (int i = 1; i < path.GetPointCount(); i++) EXPECT_EQ(path.GetFlag(i), VXPATH_BEZIER);
      // The usual cubic for a quarter circle strays by about 0.0003 of the radius, so this limit
      // admits the approximation but not a misplaced control point.
      EXPECT_LT(MaxEllipseError(path, 0, 0, 1, 1), 1e-3f) << "start " << c.start;
    }
  }
}

// Non-finite angles used to loop for ever; they now add nothing.
TEST(Path, ArcRejectsNonFiniteAngles) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[][2] = {{inf, 1}, {-inf, 1}, {nan, 1}, {0, inf}, {0, -inf}, {0, nan}, {nan, nan}};
  for (const auto& b : bad) {
    vx_path path;
    path.AppendArc_Bezier(0, 0, 1, 1, b[0], b[1]);
    EXPECT_EQ(path.GetPointCount(), 0) << b[0] << " " << b[1];
    // The path is still empty from the call above, so a count of zero after this shows that
    // ArcTo_Bezier added nothing either.
    path.ArcTo_Bezier(0, 0, 1, 1, b[0], b[1]);
    EXPECT_EQ(path.GetPointCount(), 0) << b[0] << " " << b[1];
  }
}

TEST(Path, ArcStartAngles) {
  // A start of -pi/2 is drawn from 3pi/2: the move point is at the bottom.
  vx_path path;
  // With centre (10, 20) and radii 5 and 3, the start lies at 20 - 3 = 17 straight below the
  // centre, and a quarter turn leads to (15, 20).
  path.AppendArc_Bezier(10, 20, 5, 3, -kPi / 2, kPi / 2);
  EXPECT_NEAR(path.GetPointX(0), 10, 1e-4);
  EXPECT_NEAR(path.GetPointY(0), 17, 1e-4);
  EXPECT_NEAR(path.GetPointX(3), 15, 1e-4);  // ends on the +x axis
  EXPECT_NEAR(path.GetPointY(3), 20, 1e-4);
  EXPECT_LT(MaxEllipseError(path, 10, 20, 5, 3), 1e-3f);

  // A huge finite start angle is reduced at once, not stepped.
  vx_path far;
  // Neighbouring floats of this size are about 2e31 apart, so subtracting 2 pi would not change
  // the value and a stepping loop would never end. The half turn gives two segments, hence 7
  // points.
  far.AppendArc_Bezier(0, 0, 1, 1, 3e38f, kPi);
  ASSERT_EQ(far.GetPointCount(), 7);
  EXPECT_LT(MaxEllipseError(far, 0, 0, 1, 1), 1e-3f);

  // A zero sweep segment collapses onto its start.
  vx_path seg;
  // ArcTo_Bezier adds no move point, and unlike AppendArc_Bezier it still emits its three points
  // when the sweep is zero.
  seg.ArcTo_Bezier(0, 0, 2, 2, 0, 0);
  EXPECT_TRUE(PointsAre(seg, {{2, 0, 4}, {2, 0, 4}, {2, 0, 4}}));
}

TEST(Path, Ellipse) {
  vx_path path;
  // The corners give centre (10, 5) and radii 10 and 5. Drawing starts at angle zero, the point
  // (20, 5), and takes four quarter segments.
  path.AppendEllipse_Bezier(0, 0, 20, 10);
  ASSERT_EQ(path.GetPointCount(), 13);
  EXPECT_EQ(path.GetFlag(0), VXPATH_MOVE);
  EXPECT_FLOAT_EQ(path.GetPointX(0), 20);
  EXPECT_FLOAT_EQ(path.GetPointY(0), 5);
  EXPECT_EQ(path.GetFlag(12), VXPATH_BEZIER);  // not closed by a close bit
  EXPECT_NEAR(path.GetPointX(12), 20, 1e-4);
  EXPECT_NEAR(path.GetPointY(12), 5, 1e-4);
  EXPECT_LT(MaxEllipseError(path, 10, 5, 10, 5), 1e-3f);
  EXPECT_TRUE(BoxNear(path.GetBoundingBox(), pdf_rect(0, 20, 0, 10), 0.01f));

  vx_path reversed;
  // Swapped corners must give the very same points, whereas AppendRect keeps the order it is
  // given.
  reversed.AppendEllipse_Bezier(20, 10, 0, 0);
  ASSERT_EQ(reversed.GetPointCount(), 13);
  for (int i = 0; i < 13; i++) {
    EXPECT_EQ(reversed.GetPointX(i), path.GetPointX(i));
    EXPECT_EQ(reversed.GetPointY(i), path.GetPointY(i));
  }
}

// Without a matrix, four points must carry the close bit, while five must end exactly on the first
// point, closed or not; a miss of 0.001 is enough to refuse. Slanted edges, Bezier points and
// coinciding opposite corners are refused too.
TEST(Path, IsRectWithoutMatrix) {
  struct Case {
    const char* what;
    std::vector<Pt> pts;
    int want;
  } cases[] = {
      {"closed four points", {{0, 0, 6}, {0, 20, 2}, {10, 20, 2}, {10, 0, 3}}, 1},
      {"four points not closed", {{0, 0, 6}, {0, 20, 2}, {10, 20, 2}, {10, 0, 2}}, 0},
      {"five points", {{0, 0, 6}, {0, 20, 2}, {10, 20, 2}, {10, 0, 2}, {0, 0, 3}}, 1},
      {"five points, open last", {{0, 0, 6}, {0, 20, 2}, {10, 20, 2}, {10, 0, 2}, {0, 0, 2}}, 1},
      {"last misses first", {{0, 0, 6}, {0, 20, 2}, {10, 20, 2}, {10, 0, 2}, {0, 0.001f, 3}}, 0},
      {"slanted edge", {{0, 0, 6}, {0, 20, 2}, {10, 21, 2}, {10, 0, 3}}, 0},
      {"bezier point", {{0, 0, 6}, {0, 20, 4}, {10, 20, 2}, {10, 0, 3}}, 0},
      {"p1 equals p3", {{0, 0, 6}, {0, 20, 2}, {0, 0, 2}, {0, 20, 3}}, 0},
      {"three points", {{0, 0, 6}, {0, 20, 2}, {10, 20, 3}}, 0},
      {"six points", {{0, 0, 6}, {0, 20, 2}, {10, 20, 2}, {10, 0, 2}, {0, 0, 2}, {0, 0, 3}}, 0},
      {"reversed corners", {{10, 20, 6}, {10, 0, 2}, {0, 0, 2}, {0, 20, 3}}, 1},
  };
  for (const Case& c : cases) {
    vx_path path;
    path.SetPointCount((int)c.pts.size());
    for (size_t i = 0; i < c.pts.size(); i++)
      path.SetPoint((int)i, c.pts[i].x, c.pts[i].y, c.pts[i].flag);
    EXPECT_EQ(path.IsRect(), c.want) << c.what;
    // A box that no case expects, so a match below shows that the call filled it in. It is
    // compared only when the answer is 1.
    pdf_rect r(-1, -1, -1, -1);
    EXPECT_EQ(path.IsRect(nullptr, &r), c.want) << c.what;
    if (c.want) {
      EXPECT_TRUE(BoxNear(r, pdf_rect(0, 10, 0, 20))) << c.what;
    }
  }
}

// The matrix applies before the test, so the edges must be parallel to the axes afterwards. For
// the 90 degree case x' = 100 - y and y' = x, so the 10 by 20 rectangle becomes x from 80 to 100
// and y from 0 to 10.
TEST(Path, IsRectWithMatrix) {
  vx_path path;
  path.AppendRect(0, 0, 10, 20);
  struct Case {
    vx_matrix m;
    int want;
    pdf_rect rect;
  } cases[] = {
      {{0, 1, -1, 0, 100, 0}, 1, {80, 100, 0, 10}},                          // 90 degrees
      {{2, 0, 0, -1, 5, 5}, 1, {5, 25, -15, 5}},                             // scaled and flipped
      {{0.70710677f, 0.70710677f, -0.70710677f, 0.70710677f, 0, 0}, 0, {}},  // 45 degrees
      {{1, 0.5f, 0, 1, 0, 0}, 0, {}},                                        // sheared
  };
  for (const Case& c : cases) {
    pdf_rect r(-1, -1, -1, -1);
    EXPECT_EQ(path.IsRect(&c.m, &r), c.want);
    if (c.want) {
      EXPECT_TRUE(BoxNear(r, c.rect));
    }
    // The output rectangle is optional and does not affect the answer.
    EXPECT_EQ(path.IsRect(&c.m, nullptr), c.want);
  }
  // With a matrix, a four-point figure need not carry the close bit.
  vx_path open4;
  Build(open4, {{0, 0, 6}, {0, 20, 2}, {10, 20, 2}, {10, 0, 2}});
  vx_matrix id;
  // An identity matrix is thus not the same as no matrix: these four open points pass here and
  // fail on the next line.
  EXPECT_EQ(open4.IsRect(&id, nullptr), 1);
  EXPECT_EQ(open4.IsRect(), 0);
}

TEST(Path, BoundingBoxes) {
  vx_path empty;
  EXPECT_TRUE(BoxNear(empty.GetBoundingBox(), pdf_rect(0, 0, 0, 0)));
  // An empty path has nothing to stroke and gives back an inverted box, left above right, which
  // must not be taken for an area.
  EXPECT_TRUE(BoxNear(empty.GetBoundingBox(1, 10), pdf_rect(100000, -100000, 100000, -100000)));

  // The stroked box grows by the full width given, not by half of it. In the diagonal case the
  // direction is (0.6, 0.8); going 5 beyond (3, 4) gives (6, 8), and 5 to either side gives (2,
  // 11) and (10, 5), hence right 10 and top 11. In the curve case the top stays at 10 because
  // control points are not widened.
  struct Case {
    const char* what;
    std::vector<Pt> pts;
    float width;
    pdf_rect plain, stroked;
  } cases[] = {
      {"horizontal segment", {{0, 0, 6}, {10, 0, 2}}, 2, {0, 10, 0, 0}, {-2, 12, -2, 2}},
      {"vertical segment", {{0, 10, 6}, {0, 0, 2}}, 1, {0, 0, 0, 10}, {-1, 1, -1, 11}},
      {"single point figure", {{5, 5, 6}, {5, 5, 2}}, 1, {5, 5, 5, 5}, {4, 6, 4, 6}},
      // Diagonal: the square cap corners at each end.
      {"diagonal", {{0, 0, 6}, {3, 4, 2}}, 5, {0, 3, 0, 4}, {-7, 10, -7, 11}},
      // A right-angle corner: the outer miter point reaches (11, -1).
      {"corner", {{0, 0, 6}, {10, 0, 2}, {10, 10, 2}}, 1, {0, 10, 0, 10}, {-1, 11, -1, 11}},
      // Lone move point at the end contributes nothing; the first figure does.
      {"trailing move", {{0, 0, 6}, {4, 0, 2}, {50, 50, 6}}, 1, {0, 50, 0, 50}, {-1, 5, -1, 1}},
      // Bezier control points count as they are.
      {"curve",
       {{0, 0, 6}, {0, 10, 4}, {10, 10, 4}, {10, 0, 4}},
       1,
       {0, 10, 0, 10},
       {-1, 11, -1, 10}},
  };
  for (const Case& c : cases) {
    vx_path path;
    path.SetPointCount((int)c.pts.size());
    for (size_t i = 0; i < c.pts.size(); i++)
      path.SetPoint((int)i, c.pts[i].x, c.pts[i].y, c.pts[i].flag);
    EXPECT_TRUE(BoxNear(path.GetBoundingBox(), c.plain)) << c.what;
    EXPECT_TRUE(BoxNear(path.GetBoundingBox(c.width, 10), c.stroked)) << c.what;
    // The miter limit does not change the box.
    EXPECT_TRUE(BoxNear(path.GetBoundingBox(c.width, 1), c.stroked)) << c.what;
  }
}

TEST(Path, StrokedBoxOfMalformedPathsStaysInside) {
  // Paths from damaged content: no move point first, a cut Bezier triple.
  const std::vector<Pt> paths[] = {
      {{1, 1, 2}, {5, 1, 2}},
      {{0, 0, 6}, {1, 1, 4}},
      {{0, 0, 6}, {1, 1, 4}, {2, 2, 4}},
      {{3, 3, 4}},
  };
  for (const auto& pts : paths) {
    vx_path path;
    path.SetPointCount((int)pts.size());
    for (size_t i = 0; i < pts.size(); i++) path.SetPoint((int)i, pts[i].x, pts[i].y, pts[i].flag);
    pdf_rect box = path.GetBoundingBox(1, 10);
    // The exact box is left open for such input. The edges must be in order, which also rules out
    // the inverted box of an empty path.
    EXPECT_LE(box.left, box.right);
    EXPECT_LE(box.bottom, box.top);
  }
}

// The method collects segments that enclose no area because the outline runs back over itself. In
// the spike case the path goes up to 10 and back to 4, so the legs measure 10 and 6, and the piece
// from (0, 10) to (0, 4) is reported.
TEST(Path, ZeroAreaParts) {
  struct Case {
    const char* what;
    std::vector<Pt> pts;
    int answer;
    std::vector<Pt> out;
    int thin;
  } cases[] = {
      {"out and back", {{0, 0, 6}, {5, 0, 2}, {0, 0, 2}}, 1, {{0, 0, 6}, {5, 0, 2}}, 0},
      {"slanted out and back", {{0, 0, 6}, {5, 5, 2}, {0, 0, 2}}, 1, {{0, 0, 6}, {5, 5, 2}}, 1},
      {"retraced polyline",
       {{0, 0, 6}, {5, 0, 2}, {9, 0, 2}, {5, 0, 2}, {0, 0, 2}},
       1,
       {{9, 0, 6}, {5, 0, 2}, {5, 0, 6}, {0, 0, 2}},
       1},
      {"too few points", {{0, 0, 6}, {5, 0, 2}}, 0, {}, 0},
      {"triangle", {{0, 0, 6}, {5, 0, 2}, {0, 5, 3}}, 0, {}, 0},
      // A spike inside a figure: the shorter leg is kept.
      {"spike",
       {{0, 0, 6}, {0, 10, 2}, {0, 4, 2}, {8, 4, 2}, {0, 0, 3}},
       1,
       {{0, 10, 6}, {0, 4, 2}},
       1},
      // A figure that goes to a point and closes straight back.
      {"closed there and back",
       {{0, 0, 6}, {3, 4, 2}, {0, 0, 3}, {10, 10, 6}, {20, 10, 2}, {20, 20, 3}},
       1,
       {{0, 0, 6}, {3, 4, 2}},
       1},
  };
  for (const Case& c : cases) {
    vx_path path;
    path.SetPointCount((int)c.pts.size());
    for (size_t i = 0; i < c.pts.size(); i++)
      path.SetPoint((int)i, c.pts[i].x, c.pts[i].y, c.pts[i].flag);
    vx_path out;
    // Starts at zero because the call can set it but does not reset it; an old value would
    // otherwise show through in the cases that expect 0.
    int thin = 0;
    EXPECT_EQ(path.GetZeroAreaPath(out, nullptr, thin), c.answer) << c.what;
    EXPECT_EQ(thin, c.thin) << c.what;
    // Stops the test here on a mismatch, since the loop below would read beyond the points.
    ASSERT_EQ(out.GetPointCount(), (int)c.out.size()) << c.what;
    for (size_t i = 0; i < c.out.size(); i++) {
      EXPECT_EQ(out.GetPointX((int)i), c.out[i].x) << c.what << " point " << i;
      EXPECT_EQ(out.GetPointY((int)i), c.out[i].y) << c.what << " point " << i;
      EXPECT_EQ(out.GetFlag((int)i), c.out[i].flag) << c.what << " point " << i;
    }
    // thin is never cleared.
    int set = 1;
    vx_path out2;
    // Run for each case, including those that find nothing or expect 0 above, so the flag has to
    // survive on those paths as well.
    path.GetZeroAreaPath(out2, nullptr, set);
    EXPECT_EQ(set, 1);
  }
}

/*
 * Checks rectangles, vectors and matrices against worked results, mostly in tables. The order of
 * numbers differs by type: vx_rect and vx_grect take left, top, right, bottom, while pdf_rect
 * takes left, right, bottom, top, so rows have to be read with care. Comparison helpers return an
 * AssertionResult, so a failure prints the values. Matrix steps are checked by sending points
 * through the combined matrix and through the single steps, which pins the order of composition. A
 * point maps to x' = a·x + c·y + e and y' = b·x + d·y + f.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <limits>

#include "vx/vx_coordinates.h"

namespace {

const float kPi = 3.14159265358979f;

::testing::AssertionResult RectEq(const vx_rect& got, const vx_rect& want) {
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.left << ", " << got.top << ", " << got.right << ", " << got.bottom
         << ") want (" << want.left << ", " << want.top << ", " << want.right << ", " << want.bottom
         << ")";
}

::testing::AssertionResult PdfRectNear(const pdf_rect& got, const pdf_rect& want,
                                       float tol = 1e-4f) {
  if (fabsf(got.left - want.left) <= tol && fabsf(got.right - want.right) <= tol &&
      fabsf(got.bottom - want.bottom) <= tol && fabsf(got.top - want.top) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (l " << got.left << ", r " << got.right << ", b " << got.bottom << ", t "
         << got.top << ") want (l " << want.left << ", r " << want.right << ", b " << want.bottom
         << ", t " << want.top << ")";
}

::testing::AssertionResult MatrixNear(const vx_matrix& got, const vx_matrix& want,
                                      float tol = 1e-4f) {
  const float g[6] = {got.a, got.b, got.c, got.d, got.e, got.f};
  const float w[6] = {want.a, want.b, want.c, want.d, want.e, want.f};
  for (int i = 0; i < 6; i++) {
    // Written as a negated <= so that NaN counts as a difference; a plain > would let it pass.
    if (!(fabsf(g[i] - w[i]) <= tol))
      return ::testing::AssertionFailure()
             << "coefficient " << i << " got " << g[i] << " want " << w[i] << " (got [" << g[0]
             << " " << g[1] << " " << g[2] << " " << g[3] << " " << g[4] << " " << g[5] << "])";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(VxRect, IntersectUnionAndNormalize) {
  struct Case {
    vx_rect a, b, intersect, uni;
  } cases[] = {
      {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, {0, 0, 30, 30}},
      {{0, 0, 10, 10}, {5, -5, 15, 5}, {5, 0, 10, 5}, {0, -5, 15, 10}},
      // Touching edges: an empty but not reversed result keeps its values.
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, {0, 0, 20, 10}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
      // Union does not treat an empty rectangle specially.
      {{0, 0, 0, 0}, {5, 5, 6, 6}, {0, 0, 0, 0}, {0, 0, 6, 6}},
  };
  for (const Case& c : cases) {
    vx_rect r = c.a;
    // Takes the larger of the near edges and the smaller of the far ones. A reversed result, such
    // as 20 to 10 in the first row, becomes all zeros.
    r.Intersect(c.b);
    EXPECT_TRUE(RectEq(r, c.intersect));
    r = c.a;
    r.Union(c.b);
    EXPECT_TRUE(RectEq(r, c.uni));
  }
  vx_rect r(10, 20, 0, 5);
  r.Normalize();
  EXPECT_TRUE(RectEq(r, vx_rect(0, 5, 10, 20)));
}

TEST(VxRect, WidthAndHeightDoNotOverflow) {
  vx_rect r(-2147483647 - 1, 0, 2147483647, 10);
  // The true width is 4294967295, so it is cut to the largest int.
  EXPECT_EQ(r.Width(), 2147483647);
  EXPECT_EQ(r.Height(), 10);
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_TRUE(vx_rect(5, 5, 5, 9).IsEmpty());
  // The right and bottom edges are outside: a 4 by 4 rectangle holds 3 but not 4.
  EXPECT_TRUE(vx_rect(0, 0, 4, 4).Contains(3, 3));
  EXPECT_FALSE(vx_rect(0, 0, 4, 4).Contains(4, 3));
}

TEST(VxRect, Substract4) {
  struct Case {
    vx_rect me, other;
    int count;
    // Pieces come in a fixed order: the left strip at full height, the top strip from the
    // overlap's left edge to the outer right, the right strip below that, and the strip under the
    // overlap. In the first row their areas are 20 + 16 + 40 + 15 = 91, which is 100 less the 9
    // removed.
    vx_rect pieces[4];
  } cases[] = {
      {{0, 0, 10, 10},
       {2, 2, 5, 5},
       4,
       {{0, 0, 2, 10}, {2, 0, 10, 2}, {5, 2, 10, 10}, {2, 5, 5, 10}}},
      {{0, 0, 10, 10}, {0, 0, 10, 10}, 0, {}},
      // Entirely to the right: the whole rectangle and an all-zero piece.
      {{0, 0, 10, 10}, {20, 2, 30, 5}, 2, {{0, 0, 10, 10}, {0, 0, 0, 0}}},
      // The other covers everything.
      {{0, 0, 10, 10}, {-5, -5, 15, 15}, 0, {}},
      // Reversed arguments are normalised first.
      {{10, 10, 0, 0},
       {5, 5, 2, 2},
       4,
       {{0, 0, 2, 10}, {2, 0, 10, 2}, {5, 2, 10, 10}, {2, 5, 5, 10}}},
  };
  for (const Case& c : cases) {
    vx_rect me = c.me, other = c.other, out[4];
    int n = me.Substract4(other, out);
    ASSERT_EQ(n, c.count);
    for (int i = 0; i < n; i++) EXPECT_TRUE(RectEq(out[i], c.pieces[i])) << "piece " << i;
    // other is put in order in place, so the caller sees its edges change.
    EXPECT_LE(other.left, other.right);
    EXPECT_LE(other.top, other.bottom);
  }
}

TEST(VxGRect, IntegerRects) {
  struct Case {
    vx_grect r;
    vx_rect inner, outer, nearest;
  } cases[] = {
      {{-0.5f, 0.5f, 1.5f, 2.4f}, {0, 1, 1, 2}, {-1, 0, 2, 3}, {-1, 1, 2, 2}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {{-2.5f, -1.2f, -0.6f, 0.5f}, {-2, -1, -1, 0}, {-3, -2, 0, 1}, {-3, -1, -1, 1}},
  };
  for (const Case& c : cases) {
    // Inner takes the ceiling of left and top and the floor of right and bottom, so -0.5 to 1.5
    // gives 0 to 1. Outer does the reverse and gives -1 to 2.
    EXPECT_TRUE(RectEq(c.r.GetInnerRect(), c.inner));
    EXPECT_TRUE(RectEq(c.r.GetOutterRect(), c.outer));
    // Each edge goes to the nearest integer, with halves away from zero: -0.5 gives -1 and 0.5
    // gives 1.
    EXPECT_TRUE(RectEq(c.r.GetIntRect(), c.nearest));
  }
}

TEST(VxGRect, IntersectUnionNormalize) {
  vx_grect r(0, 0, 10, 10);
  r.Intersect(vx_grect(20, 20, 30, 30));
  EXPECT_TRUE(r == vx_grect(0, 0, 0, 0));
  r = vx_grect(0, 0, 10, 10);
  r.Intersect(vx_grect(2.5f, -1, 20, 4.5f));
  EXPECT_TRUE(r == vx_grect(2.5f, 0, 10, 4.5f));
  r.Union(vx_grect(-1, -2, 3, 3));
  EXPECT_TRUE(r == vx_grect(-1, -2, 10, 4.5f));
  vx_grect n(5, 6, 1, 2);
  n.Normalize();
  EXPECT_TRUE(n == vx_grect(1, 2, 5, 6));
}

// Coordinates from hostile files reach the integer conversions: they must
// saturate instead of being undefined.
TEST(VxGeometry, FloatToIntConversionsSaturate) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float in;
    int want;
  } cases[] = {
      {0.0f, 0},
      {1e30f, 2147483647},
      {-1e30f, -2147483647 - 1},
      {inf, 2147483647},
      {-inf, -2147483647 - 1},
      {nan, 0},
      {2147483648.0f, 2147483647},
      {-2147483648.0f, -2147483647 - 1},
      {-7.9f, -7},
      {123.9f, 123},
  };
  // Values within the int range are truncated toward zero, so -7.9 gives -7. 2147483648.0f is one
  // past the largest int, where a plain cast would be undefined; NaN gives 0.
  for (const Case& c : cases) EXPECT_EQ(VX_FloatToIntSat(c.in), c.want) << c.in;
  // In pdf_rect order the NaN is the bottom edge and 3e9 the top. They become the device
  // rectangle's top, 0, and its bottom, cut to the largest int.
  pdf_rect huge(-1e20f, 1e20f, nan, 3e9f);
  EXPECT_TRUE(RectEq(huge.GetOutterRect(), vx_rect(-2147483647 - 1, 0, 2147483647, 2147483647)));
  vx_grect g(-inf, -3e9f, inf, 2.5f);
  EXPECT_TRUE(RectEq(g.GetIntRect(), vx_rect(-2147483647 - 1, -2147483647 - 1, 2147483647, 3)));
  pdf_rect wide(-3e9f, 3e9f, 0, 1);
  vx_rect closest = wide.GetClosestRect();
  EXPECT_EQ(closest.left, -2147483647 - 1);
  EXPECT_EQ(closest.right, 2147483647);
}

TEST(PdfRect, ConstructFromDeviceRectKeepsAxes) {
  pdf_rect r(vx_rect(1, 2, 3, 4));
  // The device top 2 becomes bottom 2, and the device bottom 4 becomes top 4. The y values are not
  // flipped, so bottom stays the smaller one.
  EXPECT_TRUE(PdfRectNear(r, pdf_rect(1, 3, 2, 4)));
}

TEST(PdfRect, Contains) {
  const pdf_rect rev(10, 0, 10, 0);  // reversed on both axes
  struct Case {
    pdf_rect inner;
    bool want;
  } rects[] = {
      {{0, 10, 0, 10}, true}, {{2, 3, 2, 3}, true},   {{3, 2, 3, 2}, true},
      {{-1, 3, 2, 3}, false}, {{2, 11, 2, 3}, false},
  };
  for (const auto& c : rects) EXPECT_EQ(rev.Contains(c.inner), c.want);
  struct PtCase {
    float x, y;
    bool want;
  } pts[] = {{0, 0, true}, {10, 10, true}, {5, 5, true}, {10.01f, 5, false}, {5, -0.01f, false}};
  // Points on the edges belong to the rectangle, unlike vx_rect, where right and bottom are
  // outside.
  for (const auto& c : pts) EXPECT_EQ(rev.Contains(c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(PdfRect, IntersectAndUnion) {
  struct Case {
    pdf_rect a, b, intersect, uni;
  } cases[] = {
      {{0, 10, 0, 10}, {5, 15, 5, 15}, {5, 10, 5, 10}, {0, 15, 0, 15}},
      {{10, 0, 10, 0}, {15, 5, 15, 5}, {5, 10, 5, 10}, {0, 15, 0, 15}},
      {{0, 10, 0, 10}, {20, 30, 20, 30}, {0, 0, 0, 0}, {0, 30, 0, 30}},
      {{0, 10, 0, 10}, {10, 20, 0, 10}, {10, 10, 0, 10}, {0, 20, 0, 10}},
  };
  for (const Case& c : cases) {
    pdf_rect r = c.a;
    // Reversed operands are put in order first, so the second row gives the same as the first.
    // Edges that only touch leave a rectangle of zero width, while separate ones give all zeros.
    r.Intersect(c.b);
    EXPECT_TRUE(PdfRectNear(r, c.intersect));
    r = c.a;
    r.Union(c.b);
    EXPECT_TRUE(PdfRectNear(r, c.uni));
  }
}

TEST(PdfRect, IntegerRects) {
  struct Case {
    pdf_rect r;
    vx_rect inner, outer, closest;
  } cases[] = {
      {{0.4f, 10.6f, 0, 1}, {1, 0, 10, 1}, {0, 0, 11, 1}, {0, 0, 11, 1}},
      {{10.6f, 0.4f, 1, 0}, {1, 0, 10, 1}, {0, 0, 11, 1}, {0, 0, 11, 1}},
      // x: the ceiling 1 fits better (error 0.4 + 0.3 against 0.6 + 0.7);
      // y: floor and ceiling tie, the floor is taken.
      {{0.7f, 2.6f, -1.5f, 1.5f}, {1, -1, 2, 1}, {0, -2, 3, 2}, {1, -2, 3, 1}},
      // Tie between floor and ceiling takes the floor.
      {{0.5f, 1.5f, 0, 0}, {1, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(RectEq(c.r.GetInnerRect(), c.inner));
    EXPECT_TRUE(RectEq(c.r.GetOutterRect(), c.outer));
    // The result keeps the float width rounded up and starts at the floor or the ceiling of the
    // near edge. For 0.4 to 10.6 the width 10.2 becomes 11; 0 to 11 is off by 0.4 + 0.4 and 1 to
    // 12 by 0.6 + 1.4, so 0 to 11 wins.
    EXPECT_TRUE(RectEq(c.r.GetClosestRect(), c.closest));
  }
}

TEST(PdfRect, Substract4) {
  struct Case {
    pdf_rect me, other;
    int count;
    // Here y points up, so the second piece lies above the overlap, from 5 to 10, and the right
    // strip spans 0 to 5. The areas are 20 + 40 + 25 + 6 = 91.
    pdf_rect pieces[4];
  } cases[] = {
      {{0, 10, 0, 10},
       {2, 5, 2, 5},
       4,
       {{0, 2, 0, 10}, {2, 10, 5, 10}, {5, 10, 0, 5}, {2, 5, 0, 2}}},
      {{0, 10, 0, 10}, {0, 10, 0, 10}, 0, {}},
      {{0, 10, 0, 10}, {20, 30, 2, 5}, 2, {{0, 10, 0, 10}, {0, 0, 0, 0}}},
      {{10, 0, 10, 0},
       {5, 2, 5, 2},
       4,
       {{0, 2, 0, 10}, {2, 10, 5, 10}, {5, 10, 0, 5}, {2, 5, 0, 2}}},
  };
  for (const Case& c : cases) {
    pdf_rect me = c.me, other = c.other, out[4];
    int n = me.Substract4(other, out);
    ASSERT_EQ(n, c.count);
    for (int i = 0; i < n; i++) EXPECT_TRUE(PdfRectNear(out[i], c.pieces[i])) << "piece " << i;
  }
}

TEST(PdfRect, UpdateRectAndBBox) {
  pdf_rect r(0, 0, 0, 0);
  // The starting rectangle counts as the point (0, 0), and a call only widens it: after (5, -3) it
  // spans 0 to 5 by -3 to 0.
  r.UpdateRect(5, -3);
  r.UpdateRect(-2, 7);
  EXPECT_TRUE(PdfRectNear(r, pdf_rect(-2, 5, -3, 7)));
  EXPECT_TRUE(PdfRectNear(pdf_rect::GetBBox(nullptr, 0), pdf_rect()));
  vx_gpoint pts[] = {{3, 4}, {-1, 9}, {6, -2}};
  EXPECT_TRUE(PdfRectNear(pdf_rect::GetBBox(pts, 3), pdf_rect(-1, 6, -2, 9)));
  EXPECT_TRUE(PdfRectNear(pdf_rect::GetBBox(pts, 1), pdf_rect(3, 3, 4, 4)));
}

TEST(PdfRect, TransformGivesBoundingBox) {
  pdf_rect r(0, 10, 0, 20);
  vx_matrix rot90(0, 1, -1, 0, 100, 0);  // (x, y) -> (100 - y, x)
  // The edges y = 0 and y = 20 map to x = 100 and x = 80, so they come out reversed and have to be
  // sorted again.
  r.Transform(&rot90);
  EXPECT_TRUE(PdfRectNear(r, pdf_rect(80, 100, 0, 10)));
  r.Transform(nullptr);
  EXPECT_TRUE(PdfRectNear(r, pdf_rect(80, 100, 0, 10)));
}

TEST(VxVector, Rotate) {
  vx_vector v(1, 0);
  v.Rotate(kPi / 2);
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.y, 1, 1e-6);
  // Rotations add up: 90 and then 180 degrees counterclockwise end at 270, which points down the y
  // axis.
  v.Rotate(kPi);
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.y, -1, 1e-6);
}

// Each matrix operation checked against applying the steps to a point.
TEST(VxMatrix, OperationsComposeInTheStatedOrder) {
  const vx_matrix m(2, 1, -1, 3, 5, 7);
  const vx_matrix n(0.5f, -2, 4, 1, -3, 2);
  struct Pt {
    float x, y;
  } pts[] = {{0, 0}, {1, 0}, {0, 1}, {-2.5f, 3.5f}};
  // The origin shows the translation, (1, 0) and (0, 1) bring in the other coefficients, and the
  // last point mixes them.
  for (const Pt& p : pts) {
    float x1, y1, want_x, want_y, got_x, got_y;
    // Concat appends: m first, then n.
    vx_matrix mn = m;
    mn.Concat(n);
    m.TransformPoint(p.x, p.y, x1, y1);
    n.TransformPoint(x1, y1, want_x, want_y);
    mn.TransformPoint(p.x, p.y, got_x, got_y);
    EXPECT_NEAR(got_x, want_x, 1e-3);
    EXPECT_NEAR(got_y, want_y, 1e-3);
    // Six-number form is the same append.
    vx_matrix mn6 = m;
    mn6.Concat(n.a, n.b, n.c, n.d, n.e, n.f);
    EXPECT_TRUE(MatrixNear(mn6, mn));
    // Prepend: n first, then m.
    vx_matrix nm = m;
    nm.Concat(n, 1);
    n.TransformPoint(p.x, p.y, x1, y1);
    m.TransformPoint(x1, y1, want_x, want_y);
    nm.TransformPoint(p.x, p.y, got_x, got_y);
    EXPECT_NEAR(got_x, want_x, 1e-3);
    EXPECT_NEAR(got_y, want_y, 1e-3);
    // Translate after / before.
    vx_matrix t = m;
    t.Translate(10, -4);
    t.TransformPoint(p.x, p.y, got_x, got_y);
    m.TransformPoint(p.x, p.y, want_x, want_y);
    EXPECT_NEAR(got_x, want_x + 10, 1e-3);
    EXPECT_NEAR(got_y, want_y - 4, 1e-3);
    vx_matrix tp = m;
    // Prepended, the shift passes through the linear part of m: (10, -4) moves the output by (2·10
    // + 4, 10 - 12) = (24, -2).
    tp.Translate(10, -4, 1);
    tp.TransformPoint(p.x, p.y, got_x, got_y);
    m.TransformPoint(p.x + 10, p.y - 4, want_x, want_y);
    EXPECT_NEAR(got_x, want_x, 1e-3);
    EXPECT_NEAR(got_y, want_y, 1e-3);
    // Scale in output space.
    vx_matrix s = m;
    // The translation is scaled as well: the image of the origin goes from (5, 7) to (10, -21).
    s.Scale(2, -3);
    s.TransformPoint(p.x, p.y, got_x, got_y);
    m.TransformPoint(p.x, p.y, want_x, want_y);
    EXPECT_NEAR(got_x, want_x * 2, 1e-3);
    EXPECT_NEAR(got_y, want_y * -3, 1e-3);
    // Rotate after.
    vx_matrix r = m;
    r.Rotate(0.3f);
    r.TransformPoint(p.x, p.y, got_x, got_y);
    m.TransformPoint(p.x, p.y, x1, y1);
    vx_vector v(x1, y1);
    v.Rotate(0.3f);
    EXPECT_NEAR(got_x, v.x, 1e-3);
    EXPECT_NEAR(got_y, v.y, 1e-3);
    // Shear after: x += tan(beta)·y, y += tan(alpha)·x.
    vx_matrix sh = m;
    // Both shears read the unsheared point: y uses x1, not the new x.
    sh.Shear(0.2f, 0.4f);
    sh.TransformPoint(p.x, p.y, got_x, got_y);
    m.TransformPoint(p.x, p.y, x1, y1);
    EXPECT_NEAR(got_x, x1 + tanf(0.4f) * y1, 1e-3);
    EXPECT_NEAR(got_y, y1 + tanf(0.2f) * x1, 1e-3);
    // Double-precision form agrees.
    double dx = p.x, dy = p.y;
    m.TransformPoint(dx, dy);
    m.TransformPoint(p.x, p.y, want_x, want_y);
    EXPECT_NEAR(dx, want_x, 1e-4);
    EXPECT_NEAR(dy, want_y, 1e-4);
  }
}

TEST(VxMatrix, Inverse) {
  vx_matrix m(2, 1, -1, 3, 5, 7);
  vx_matrix inv;
  inv.SetInverse(m);
  vx_matrix prod = m;
  // A matrix followed by its inverse has to give the identity; the determinant here is 2·3 -
  // 1·(-1) = 7.
  prod.Concat(inv);
  EXPECT_TRUE(MatrixNear(prod, vx_matrix()));
  vx_matrix copy = m;
  copy.Inverse();
  EXPECT_TRUE(MatrixNear(copy, inv));

  // Singular: Inverse gives the identity, SetInverse leaves the target alone.
  vx_matrix singular(0, 0, 0, 0, 5, 5);
  singular.Inverse();
  EXPECT_TRUE(singular == vx_matrix());
  vx_matrix target(1, 2, 3, 4, 5, 6);
  target.SetInverse(vx_matrix(0, 0, 0, 0, 5, 5));
  EXPECT_TRUE(target == vx_matrix(1, 2, 3, 4, 5, 6));
  // 1·4 - 2·2 = 0, so this is singular without any zero in its linear part.
  target.SetInverse(vx_matrix(1, 2, 2, 4, 0, 0));  // rows dependent
  EXPECT_TRUE(target == vx_matrix(1, 2, 3, 4, 5, 6));
}

TEST(VxMatrix, ScaledAndRotatedTests) {
  struct Case {
    vx_matrix m;
    bool scaled, rotated90;
  } cases[] = {
      {{2, 0.001f, 0, 2, 0, 0}, true, false},
      {{2, 0.01f, 0, 2, 0, 0}, false, false},
      {{1, 0, 0, 1, 0, 0}, true, false},
      {{0, 1, -1, 0, 0, 0}, false, true},
      {{0.0001f, 1, -1, 0.0001f, 0, 0}, false, true},
      {{0.01f, 1, -1, 0, 0, 0}, false, false},
      {{0, 0, 0, 0, 0, 0}, false, false},
  };
  for (const Case& c : cases) {
    // The off-axis coefficients need not be exactly zero, just small beside the main ones: 0.001
    // against 2 passes as scaled, 0.01 does not. The zero matrix is neither, as its main
    // coefficients are no larger than the others.
    EXPECT_EQ(c.m.IsScaled(), c.scaled) << c.m.a << " " << c.m.b;
    EXPECT_EQ(c.m.Is90Rotated(), c.rotated90) << c.m.a << " " << c.m.b;
  }
}

TEST(VxMatrix, UnitsAndAreas) {
  struct Case {
    vx_matrix m;
    float xunit, yunit, area;
  } cases[] = {
      {{2, 0, 0, 3, 7, 7}, 2, 3, 6},
      {{0, -4, 5, 0, 0, 0}, 4, 5, 20},
      {{3, 4, -4, 3, 0, 0}, 5, 5, 25},
      {{1, 1, 2, 2, 0, 0}, sqrtf(2), sqrtf(8), 0},  // singular: flat image
      {{0, 0, 0, 0, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.m.GetXUnit(), c.xunit, 1e-4);
    EXPECT_NEAR(c.m.GetYUnit(), c.yunit, 1e-4);
    // The area is not simply the product of the units: for the flat row that would be
    // sqrt(2)·sqrt(8) = 4, while the area is 0.
    EXPECT_NEAR(c.m.GetUnitArea(), c.area, 1e-2);
    EXPECT_FALSE(isnan(c.m.GetUnitArea()));
    // A distance grows by the mean of both units, so a distance of 2 gives their sum.
    EXPECT_NEAR(c.m.TransformDistance(2), c.xunit + c.yunit, 1e-4);
  }
}

TEST(VxMatrix, TransformRectForms) {
  const vx_matrix rot90(0, 1, -1, 0, 100, 0);  // (x, y) -> (100 - y, x)
  float l = 0, r = 10, t = 20, b = 0;
  // The arguments are left, right, top, bottom and are overwritten with the result.
  rot90.TransformRect(l, r, t, b);
  EXPECT_FLOAT_EQ(l, 80);
  EXPECT_FLOAT_EQ(r, 100);
  EXPECT_FLOAT_EQ(t, 10);
  EXPECT_FLOAT_EQ(b, 0);

  vx_grect g = rot90.TransformRect(vx_grect(0, 0, 10, 20));
  EXPECT_TRUE(g == vx_grect(80, 0, 100, 10));

  // The last two numbers are sizes, so x from 80 to 100 becomes width 20.
  xfa_rectangle_tmpl<float> x(0, 0, 10, 20);
  rot90.TransformRect(x);
  EXPECT_FLOAT_EQ(x.x, 80);
  EXPECT_FLOAT_EQ(x.y, 0);
  EXPECT_FLOAT_EQ(x.width, 20);
  EXPECT_FLOAT_EQ(x.height, 10);

  EXPECT_TRUE(PdfRectNear(vx_matrix(2, 0, 0, -3, 5, 5).GetUnitRect(), pdf_rect(5, 7, 2, 5)));
  EXPECT_TRUE(PdfRectNear(vx_matrix(1, 1, -1, 1, 0, 0).GetUnitRect(), pdf_rect(-1, 1, 0, 2)));
}

TEST(VxMatrix, MatchRect) {
  struct Case {
    pdf_rect dest, src;
    vx_matrix want;
  } cases[] = {
      {{0, 100, 0, 50}, {10, 20, 5, 10}, {10, 0, 0, 10, -100, -50}},
      // Zero-width source: scale 1 on x.
      {{0, 100, 0, 50}, {10, 10, 5, 10}, {1, 0, 0, 10, -10, -50}},
      {{0, 100, 0, 50}, {10, 20, 5, 5.0005f}, {10, 0, 0, 1, -100, -5}},
  };
  for (const Case& c : cases) {
    // Nines everywhere, so a coefficient that MatchRect left unset would show.
    vx_matrix m(9, 9, 9, 9, 9, 9);
    // The scale is destination size over source size, 100 / 10 = 10, and the x offset is 0 - 10·10
    // = -100. A source height of 0.0005 counts as zero and gets scale 1 instead of 100000.
    m.MatchRect(c.dest, c.src);
    EXPECT_TRUE(MatrixNear(m, c.want, 1e-3f));
  }
  // Maps the source corners onto the destination corners.
  vx_matrix m;
  m.MatchRect(pdf_rect(1, 3, 2, 8), pdf_rect(0, 10, 0, 10));
  float x, y;
  m.TransformPoint(10, 10, x, y);
  EXPECT_NEAR(x, 3, 1e-5);
  EXPECT_NEAR(y, 8, 1e-5);
}

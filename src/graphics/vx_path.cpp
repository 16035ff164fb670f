/*
 * Builds and examines paths kept as one array of points, each flagged as a move, a line or a
 * Bezier point, with an optional close bit. A curve takes three points in a row: two controls and
 * the end. The append methods grow the array first and then fill the new slots, so a point pointer
 * taken before growth may be stale afterwards. The query methods walk the array to recognise
 * rectangles, compute bounds with or without a line width, and pull out figures that enclose no
 * area.
 */
#include "vx/vx_path.h"

#include <math.h>
#include <string.h>

#include <algorithm>

namespace {

const float kTwoPi = 6.2831855f;
const float kHalfPi = 1.5707964f;

inline int Kind(int flag) { return flag & VXPATH_KIND; }

// Exact comparison without tolerance, so a figure counts as returning to its start only if the
// coordinates are identical.
inline bool SamePoint(const vx_path_point& a, const vx_path_point& b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

vx_path::vx_path() : m_PointCount(0), m_pPoints(nullptr), m_AllocPointCount(0) {}

vx_path::vx_path(const vx_path& src) : m_PointCount(0), m_pPoints(nullptr), m_AllocPointCount(0) {
  if (src.m_PointCount <= 0) return;
  Reserve(src.m_PointCount);
  memcpy(m_pPoints, src.m_pPoints, sizeof(vx_path_point) * (size_t)src.m_PointCount);
  m_PointCount = src.m_PointCount;
}

vx_path::~vx_path() {
  if (m_pPoints) VX_FreeMemory(m_pPoints);
}

// Grows the array to exactly `count` points (AddPointCount grows it
// geometrically); capacity never shrinks.
void vx_path::Reserve(int count) {
  if (count <= m_AllocPointCount) return;
  m_pPoints =
      (vx_path_point*)VX_ReallocMemoryOrAbort(m_pPoints, sizeof(vx_path_point) * (size_t)count);
  m_AllocPointCount = count;
}

void vx_path::SetPoint(int index, float x, float y, int flag) {
  VX_ASSERT(index < m_PointCount);
  VX_ASSERT(index >= 0);
  m_pPoints[index].x = x;
  m_pPoints[index].y = y;
  m_pPoints[index].flag = flag;
}

// Points gained this way are not initialised here; the caller has to set them.
void vx_path::SetPointCount(int count) {
  if (count < 0) count = 0;
  Reserve(count);
  m_PointCount = count;
}

void vx_path::AllocPointCount(int count) { Reserve(count); }

void vx_path::AddPointCount(int count) {
  if (count <= 0) return;
  // The 64-bit sum lets a total beyond the int range be noticed instead of wrapping.
  int64_t total = (int64_t)m_PointCount + count;
  if (total > 0x7FFFFFFF) VX_OutOfMemory((size_t)total * sizeof(vx_path_point));
  // Appending grows the capacity by half again at least: paths built a
  // piece at a time (glyph outlines of a long clipping text) would
  // otherwise be copied whole for each piece.
  if (total > m_AllocPointCount) {
    int64_t grown = (int64_t)m_AllocPointCount + m_AllocPointCount / 2;
    if (grown > 0x7FFFFFFF) grown = 0x7FFFFFFF;
    // With a full capacity of 100, adding 1 point reserves 150, while adding 80 reserves the 180
    // needed.
    Reserve((int)(grown > total ? grown : total));
  }
  m_PointCount = (int)total;
}

void vx_path::TrimPoints(int count) {
  if (count >= 0 && count < m_PointCount) m_PointCount = count;
}

void vx_path::AppendRect(float x0, float y0, float x1, float y1) {
  int i = m_PointCount;
  AddPointCount(5);
  // Taken only after the growth, which may have moved the array.
  vx_path_point* p = m_pPoints + i;
  p[0] = {x0, y0, VXPATH_MOVE};
  p[1] = {x0, y1, VXPATH_LINE};
  p[2] = {x1, y1, VXPATH_LINE};
  p[3] = {x1, y0, VXPATH_LINE};
  // Repeating the first corner exactly is what lets IsRect accept this five-point shape.
  p[4] = {x0, y0, VXPATH_LINE | VXPATH_CLOSE};
}

// Adds only the two controls and the end point, so the path must already stand at the start of the
// arc. The caller keeps the sweep to about a quarter turn, as a single cubic drifts from the
// ellipse on longer arcs.
void vx_path::ArcTo_Bezier(float cx, float cy, float rx, float ry, float start, float sweep) {
  if (!isfinite(start) || !isfinite(sweep)) return;
  int i = m_PointCount;
  AddPointCount(3);
  vx_path_point* p = m_pPoints + i;
  // Handled apart because sin_h would be 0 and is a divisor below.
  if (sweep == 0) {
    // The limit of the construction below: all three points at the start.
    float x = cx + rx * cosf(start), y = cy + ry * sinf(start);
    p[0] = p[1] = p[2] = {x, y, VXPATH_BEZIER};
    return;
  }
  float h = 0.5f * sweep;
  float sin_h, cos_h;
  sincosf(h, &sin_h, &cos_h);
  // The controls are found for an arc of the unit circle centred on the x axis, then turned by phi
  // and scaled by the radii. For a quarter turn from 0, m is 0.3905, X 1.0976 and Y 0.3166, which
  // puts the first control at (1, 0.5523).
  float m = (1 - cos_h) * 4 / 3;
  float X = m + cos_h;
  float Y = sin_h - cos_h * m / sin_h;
  float phi = h + start;
  float sin_p, cos_p;
  sincosf(phi, &sin_p, &cos_p);
  p[0] = {cx + rx * (cos_p * X + sin_p * Y), cy + ry * (sin_p * X - cos_p * Y), VXPATH_BEZIER};
  p[1] = {cx + rx * (cos_p * X - sin_p * Y), cy + ry * (sin_p * X + cos_p * Y), VXPATH_BEZIER};
  p[2] = {cx + rx * cosf(start + sweep), cy + ry * sinf(start + sweep), VXPATH_BEZIER};
}

void vx_path::AppendArc_Bezier(float cx, float cy, float rx, float ry, float start, float sweep) {
  // Infinite or NaN angles would never finish the loops below; huge finite
  // start angles are reduced at once instead of by repeated subtraction.
  if (sweep == 0 || !isfinite(start) || !isfinite(sweep)) return;
  if (start > kTwoPi) start = fmodf(start, kTwoPi);
  if (start < 0) {
    // fmodf keeps the sign of its argument, so a negative rest still needs one turn added.
    start = fmodf(start, kTwoPi);
    if (start < 0) start += kTwoPi;
  }
  if (sweep > kTwoPi) sweep = kTwoPi;
  if (sweep < -kTwoPi) sweep = -kTwoPi;

  int i = m_PointCount;
  AddPointCount(1);
  // Starts a new figure; the curve pieces that follow join on to this point.
  m_pPoints[i] = {cx + rx * cosf(start), cy + ry * sinf(start), VXPATH_MOVE};

  float total = 0;
  if (sweep > 0) {
    // The tolerance prevents a tiny last piece caused by rounding. A full turn runs this loop
    // three times and leaves the fourth quarter to the call at the end, 13 points in all. A sweep
    // of 1.575 is drawn as one piece.
    while (total + kHalfPi < sweep - 0.01f) {
      ArcTo_Bezier(cx, cy, rx, ry, start, kHalfPi);
      start += kHalfPi;
      total += kHalfPi;
    }
  } else {
    while (total - kHalfPi > sweep + 0.01f) {
      ArcTo_Bezier(cx, cy, rx, ry, start, -kHalfPi);
      start -= kHalfPi;
      total -= kHalfPi;
    }
  }
  ArcTo_Bezier(cx, cy, rx, ry, start, sweep - total);
}

// The absolute values allow the two corners to come in any order.
void vx_path::AppendEllipse_Bezier(float x0, float y0, float x1, float y1) {
  AppendArc_Bezier((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, fabsf(x1 - x0) * 0.5f, fabsf(y1 - y0) * 0.5f,
                   0, kTwoPi);
}

void vx_path::Append(const vx_path* other, const vx_matrix* matrix) {
  if (!other) return;
  int count = other->m_PointCount;
  if (count <= 0) return;
  int first = m_PointCount;
  AddPointCount(count);
  // `other` may be this path, whose array has just moved.
  const vx_path_point* src = other == this ? m_pPoints : other->m_pPoints;
  // The count was read before growing, so a path appended to itself is doubled once. The matrix
  // then changes only the new points.
  memcpy(m_pPoints + first, src, sizeof(vx_path_point) * (size_t)count);
  if (matrix) {
    for (int i = first; i < m_PointCount; i++)
      matrix->TransformPoint(m_pPoints[i].x, m_pPoints[i].y);
  }
}

void vx_path::Transform(const vx_matrix* matrix) {
  if (!matrix) return;
  for (int i = 0; i < m_PointCount; i++) matrix->TransformPoint(m_pPoints[i].x, m_pPoints[i].y);
}

// Accepts four or five points whose edges each run along an axis, for example (0,0), (0,5), (9,5),
// (9,0) and back. Five points must end exactly where they began; four need the close bit on the
// last.
int vx_path::IsRect() const {
  if (m_PointCount != 4 && m_PointCount != 5) return 0;
  const vx_path_point* p = m_pPoints;
  if (m_PointCount == 5 && !SamePoint(p[4], p[0])) return 0;
  // Equal second and fourth corners mean a line drawn there and back.
  if (SamePoint(p[1], p[3])) return 0;
  if (p[0].x != p[3].x && p[0].y != p[3].y) return 0;
  for (int i = 1; i < 4; i++) {
    if (Kind(p[i].flag) != VXPATH_LINE) return 0;
    if (p[i - 1].x != p[i].x && p[i - 1].y != p[i].y) return 0;
  }
  if (m_PointCount == 5) return 1;
  return (p[3].flag & VXPATH_CLOSE) ? 1 : 0;
}

// With a matrix, the edges are tested after the transform, so a tilted square that the matrix
// turns upright passes. The output rectangle is written only on success and may be null.
int vx_path::IsRect(const vx_matrix* matrix, pdf_rect* rect) const {
  if (!matrix) {
    if (!IsRect()) return 0;
    if (rect) {
      *rect = pdf_rect(m_pPoints[0].x, m_pPoints[2].x, m_pPoints[0].y, m_pPoints[2].y);
      rect->Normalize();
    }
    return 1;
  }
  if (m_PointCount != 4 && m_PointCount != 5) return 0;
  const vx_path_point* p = m_pPoints;
  if (m_PointCount == 5) {
    if (!SamePoint(p[4], p[0]) || SamePoint(p[1], p[3])) return 0;
  } else if (p[0].x != p[3].x && p[0].y != p[3].y) {
    return 0;
  }
  float xs[5], ys[5];
  for (int i = 0; i < m_PointCount; i++) {
    matrix->TransformPoint(p[i].x, p[i].y, xs[i], ys[i]);
    if (i == 0) continue;
    if (Kind(p[i].flag) != VXPATH_LINE) return 0;
    if (xs[i] != xs[i - 1] && ys[i] != ys[i - 1]) return 0;
  }
  if (rect) {
    *rect = pdf_rect(xs[0], xs[2], ys[0], ys[2]);
    rect->Normalize();
  }
  return 1;
}

// Control points are included. A Bezier curve stays within the hull of its points, so the box
// contains it but may be larger.
pdf_rect vx_path::GetBoundingBox() const {
  if (m_PointCount <= 0) return pdf_rect();
  pdf_rect box(m_pPoints[0].x, m_pPoints[0].x, m_pPoints[0].y, m_pPoints[0].y);
  for (int i = 1; i < m_PointCount; i++) box.UpdateRect(m_pPoints[i].x, m_pPoints[i].y);
  return box;
}

namespace {

// A square cap of half-extent w at B for the segment A -> B.
void IncludeCap(pdf_rect& box, const vx_path_point& A, const vx_path_point& B, float w) {
  // A segment without length has no direction, so the cap covers a square around the point.
  if (A.x == B.x && A.y == B.y) {
    box.UpdateRect(B.x + w, B.y + w);
    box.UpdateRect(B.x - w, B.y - w);
  } else if (A.y == B.y) {
    float x = B.x < A.x ? B.x - w : B.x + w;
    box.UpdateRect(x, B.y + w);
    box.UpdateRect(x, B.y - w);
  } else if (A.x == B.x) {
    float y = B.y < A.y ? B.y - w : B.y + w;
    box.UpdateRect(B.x + w, y);
    box.UpdateRect(B.x - w, y);
  } else {
    float dx = B.x - A.x, dy = B.y - A.y;
    float len = sqrtf(dx * dx + dy * dy);
    // The direction scaled to length w. For A (0,0), B (3,4) and w = 5 it is (3,4); the cap's far
    // edge is centred at (6,8), with corners (2,11) and (10,5).
    float ux = dx * w / len, uy = dy * w / len;
    float ex = B.x + ux, ey = B.y + uy;
    box.UpdateRect(ex - uy, ey + ux);
    box.UpdateRect(ex + uy, ey - ux);
  }
}

// The outer miter corner at V between P -> V and V -> N.
void IncludeJoin(pdf_rect& box, const vx_path_point& P, const vx_path_point& V,
                 const vx_path_point& N, float w) {
  // Below this horizontal distance a segment counts as vertical, which avoids dividing by almost
  // 0. The same value decides when two slopes count as parallel.
  const float tol = 0.05f;
  float dx1 = P.x - V.x, dy1 = P.y - V.y;
  float dx2 = N.x - V.x, dy2 = N.y - V.y;
  bool vert1 = fabsf(dx1) < tol, vert2 = fabsf(dx2) < tol;
  float k1 = 0, b1 = 0, h1 = 0, k2 = 0, b2 = 0, h2 = 0;
  if (!vert1) {
    k1 = dy1 / dx1;
    b1 = V.y - V.x * k1;
    // Vertical distance between the segment's line and its parallel at distance w; for slope 1 and
    // w = 1 it is 1.414.
    h1 = fabsf(sqrtf(dx1 * dx1 + dy1 * dy1) * w / dx1);
  }
  if (!vert2) {
    k2 = dy2 / dx2;
    b2 = V.y - V.x * k2;
    h2 = fabsf(sqrtf(dx2 * dx2 + dy2 * dy2) * w / dx2);
  }
  if (vert1 && vert2) {
    // Two vertical segments that go on in the same direction have no corner to add; only a turn
    // back needs the far edge at V.
    if ((V.y > P.y) == (N.y > V.y)) return;
    float s = V.y > P.y ? 1.0f : -1.0f;
    box.UpdateRect(V.x + w, V.y + s * w);
    box.UpdateRect(V.x - w, V.y + s * w);
  } else if (vert2) {
    float x = P.x < N.x ? N.x + w : N.x - w;
    float y = k1 * x + b1 + (N.y < k1 * N.x + b1 ? h1 : -h1);
    box.UpdateRect(x, y);
  } else if (vert1) {
    float x = N.x < P.x ? P.x + w : P.x - w;
    float y = k2 * x + b2 + (P.y < k2 * P.x + b2 ? h2 : -h2);
    box.UpdateRect(x, y);
  } else if (fabsf(k1 - k2) < tol) {
    // Nearly parallel lines would meet very far away or not at all, so a cap stands in for the
    // corner: at N if the line goes on, at V if it folds back.
    if ((V.x > P.x) == (N.x > V.x))
      IncludeCap(box, V, N, w);
    else
      IncludeCap(box, P, V, w);
  } else {
    // Each line is moved to the side away from the other segment's far end, which is the outside
    // of the bend. The corner is where the two moved lines cross, and the slope check above keeps
    // the divisor from being 0.
    float b1o = b1 + (N.y < k1 * N.x + b1 ? h1 : -h1);
    float b2o = b2 + (P.y < k2 * P.x + b2 ? h2 : -h2);
    float x = (b2o - b1o) / (k1 - k2);
    float y = k1 * x + b1o;
    box.UpdateRect(x, y);
  }
}

}  // namespace

pdf_rect vx_path::GetBoundingBox(float line_width, float miter_limit) const {
  const float w = line_width;
  // Starts inside out so that the first point sets all sides. A path without points returns this
  // box unchanged.
  pdf_rect box(100000, -100000, 100000, -100000);
  const vx_path_point* p = m_pPoints;
  const int n = m_PointCount;
  int i = 0;
  while (i < n) {
    if (p[i].flag == VXPATH_BEZIER) {
      // The two control points as they are; then the end point joins on.
      box.UpdateRect(p[i].x, p[i].y);
      if (i + 1 < n) box.UpdateRect(p[i + 1].x, p[i + 1].y);
      // Moves on to the curve's end point, whose neighbour p[i - 1] is then the second control,
      // giving the direction in which the curve arrives.
      i += 2;
      if (i >= n) break;  // a truncated Bezier triple
    } else if (p[i].flag == VXPATH_MOVE) {
      // The cap reaches back beyond the figure's start.
      if (i + 1 < n) IncludeCap(box, p[i + 1], p[i], w);
      i++;
      continue;
    }
    if (i == 0) {
      // A path that does not begin with a move point: cap the lone point.
      IncludeCap(box, p[0], p[0], w);
    } else if (i == n - 1 || p[i + 1].flag == VXPATH_MOVE) {
      IncludeCap(box, p[i - 1], p[i], w);
    } else {
      IncludeJoin(box, p[i - 1], p[i], p[i + 1], w);
    }
    i++;
  }
  return box;
}

namespace {

void AppendSegment(vx_path& out, const vx_path_point& from, const vx_path_point& to) {
  int i = out.GetPointCount();
  out.AddPointCount(2);
  out.SetPoint(i, from.x, from.y, VXPATH_MOVE);
  out.SetPoint(i + 1, to.x, to.y, VXPATH_LINE);
}

}  // namespace

// Collects the parts of the path that enclose no area as separate two-point lines in out, and
// returns 1 if out holds points. The thin flag is only ever set to 1, so the caller must
// initialise it.
int vx_path::GetZeroAreaPath(vx_path& out, const vx_matrix* matrix, int& thin) const {
  const vx_path_point* p = m_pPoints;
  const int n = m_PointCount;
  if (n < 3) return 0;

  if (n == 3 && Kind(p[0].flag) == VXPATH_MOVE && Kind(p[1].flag) == VXPATH_LINE &&
      Kind(p[2].flag) == VXPATH_LINE && SamePoint(p[2], p[0])) {
    AppendSegment(out, p[0], p[1]);
    // A horizontal or vertical line leaves the flag as it was.
    if (p[0].x != p[1].x && p[0].y != p[1].y) thin = 1;
    return 1;
  }

  // Looks for a path that runs to its middle point and back over the same points. With 5 points, h
  // is 2, p[1] must equal p[3] and p[0] must equal p[4]. Each leg is then written once, from the
  // middle outwards.
  if (n % 2 == 1 && n >= 5) {
    int h = n / 2;
    bool retraced = true;
    for (int k = 0; k < h && retraced; k++) {
      const vx_path_point& a = p[h - 1 - k];
      const vx_path_point& b = p[h + 1 + k];
      retraced = SamePoint(a, b) && Kind(a.flag) != VXPATH_BEZIER && Kind(b.flag) != VXPATH_BEZIER;
    }
    if (retraced) {
      for (int k = 0; k < h; k++) AppendSegment(out, p[h - k], p[h - k - 1]);
      thin = 1;
      return 1;
    }
  }

  // Index of the move point that began the current figure.
  int f = 0;
  for (int i = 0; i < n;) {
    int kind = Kind(p[i].flag);
    if (kind == VXPATH_MOVE) {
      f = i;
      i++;
      continue;
    }
    if (kind == VXPATH_BEZIER) {
      // Curves are passed over whole, since their control points are not corners.
      i += 3;
      continue;
    }
    if (kind != VXPATH_LINE || i == 0) {
      i++;
      continue;
    }
    // After the last point of the array this wraps to the figure's start: f = 4, n = 9 and i = 8
    // give 4. That is normally a move point, which the test below leaves out.
    int next = f + (i - f + 1) % (n - f);
    int next_kind = Kind(p[next].flag);
    if (next_kind != VXPATH_BEZIER && next_kind != VXPATH_MOVE) {
      const vx_path_point& P = p[i - 1];
      const vx_path_point& C = p[i];
      const vx_path_point& N = p[next];
      // A positive product means P and N lie on the same side of C, so the line turns back on
      // itself there. The shorter leg is the doubled part: for y values 0, 10 and 4 it is the
      // stretch from 10 to 4.
      if (P.x == C.x && C.x == N.x && (C.y - P.y) * (C.y - N.y) > 0) {
        if (fabsf(C.y - N.y) > fabsf(C.y - P.y))
          AppendSegment(out, P, C);
        else
          AppendSegment(out, C, N);
      } else if (P.y == C.y && C.y == N.y && (C.x - P.x) * (C.x - N.x) > 0) {
        if (fabsf(C.x - N.x) > fabsf(C.x - P.x))
          AppendSegment(out, P, C);
        else
          AppendSegment(out, C, N);
      } else if (next_kind == VXPATH_LINE && (N.flag & VXPATH_CLOSE) &&
                 Kind(P.flag) == VXPATH_MOVE && SamePoint(N, P)) {
        // The figure is one line out and a closing line back to its start, so a single segment
        // stands for both.
        AppendSegment(out, P, C);
        thin = 1;
      }
    }
    i++;
  }
  if (n > 3 && out.GetPointCount() > 0) thin = 1;
  return out.GetPointCount() > 0 ? 1 : 0;
}

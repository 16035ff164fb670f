/*
 * Writes annotation outlines as PDF path operators: plain shapes, line endings and cloudy borders.
 * The public builders clear the output string, compute their points, rotate them where asked, and
 * append moves, lines and curves as text. They return a box around those points, curve control
 * points included, so it can be larger than the visible curve. Painting and line width are left to
 * the caller. Arcs and clouds share AppendArc, and the cloudy shapes first turn their outline into
 * a ring of bump centres for DrawCloud.
 */
#include "pdf/pdf_annot_paths.h"

#include <math.h>
#include <stdio.h>

namespace {

// Share of the way from a quarter arc's end to the corner where its tangents meet, at which the
// control point sits. The half value is for multiplying a full width instead of a radius, and the
// rest value (1 - 0.5522848) measures from the corner instead of the arc's end.
const float kBezier = 0.5522848f;
const float kBezierHalf = 0.2761424f;
const float kBezierRest = 0.44771522f;
const float kPi = 3.14159265f;
const float kOverlap = 0.34906587f;  // 20 degrees of overlap between bumps

// Strict comparisons turn away empty and inverted boxes, and also boxes with a NaN edge, since a
// comparison with NaN is false.
bool Usable(const pdf_rect& r) { return r.left < r.right && r.bottom < r.top; }

// Values that would print as "-0.000" print as "0.000".
float Clean(float v) { return fabsf(v) < 0.0005f ? 0.0f : v; }

void Move(vx_string& ap, const vx_gpoint& p) {
  char line[64];
  snprintf(line, sizeof line, "%.3f %.3f m\n", Clean(p.x), Clean(p.y));
  ap += line;
}

void Line(vx_string& ap, const vx_gpoint& p) {
  char line[64];
  snprintf(line, sizeof line, "%.3f %.3f l\n", Clean(p.x), Clean(p.y));
  ap += line;
}

void Curve(vx_string& ap, const vx_gpoint& a, const vx_gpoint& b, const vx_gpoint& c) {
  char line[160];
  snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f %.3f %.3f c\n", Clean(a.x), Clean(a.y),
           Clean(b.x), Clean(b.y), Clean(c.x), Clean(c.y));
  ap += line;
}

vx_gpoint Rotate(const vx_gpoint& p, const vx_gpoint& c, float angle) {
  // Returning early keeps unrotated points exact, with no rounding from moving them to the centre
  // and back.
  if (angle == 0) return p;
  float cs = cosf(angle), sn = sinf(angle);
  float dx = p.x - c.x, dy = p.y - c.y;
  return vx_gpoint(c.x + cs * dx - sn * dy, c.y + sn * dx + cs * dy);
}

vx_gpoint Centre(const pdf_rect& r) {
  return vx_gpoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

pdf_rect BoxOf(const vx_gpoint* pts, int n) {
  // Starting from the first point keeps the origin out of the box; n must be at least 1.
  pdf_rect box(pts[0].x, pts[0].x, pts[0].y, pts[0].y);
  for (int i = 1; i < n; i++) box.UpdateRect(pts[i].x, pts[i].y);
  return box;
}

void RotateAll(vx_gpoint* pts, int n, const vx_gpoint& c, float angle) {
  for (int i = 0; i < n; i++) pts[i] = Rotate(pts[i], c, angle);
}

vx_vector Rot(const vx_vector& v, float angle) {
  vx_vector r = v;
  r.Rotate(angle);
  return r;
}

vx_gpoint Add(const vx_gpoint& p, const vx_vector& v) { return vx_gpoint(p.x + v.x, p.y + v.y); }

// `dir` as a unit vector; a near-zero one counts as (1, 0).
vx_vector Unit(const vx_vector& dir) {
  float len = dir.Length();
  if (len < 0.0001f) return vx_vector(1, 0);
  return vx_vector(dir.x / len, dir.y / len);
}

// Appends the arc's curvetos (and the moveto when asked); the box takes in
// the start point and every control and end point.
pdf_rect AppendArc(vx_string& ap, const pdf_rect& rect, float start, float end, float angle,
                   int moveTo, vx_gpoint* first) {
  vx_gpoint c = Centre(rect);
  // The angles are ellipse parameters, which equal the true polar angles only on a circle or on
  // the axes. Points are computed around the origin without rotation, and `place` moves and turns
  // them last.
  float a = fabsf(rect.right - rect.left) / 2, b = fabsf(rect.top - rect.bottom) / 2;
  auto at = [&](float t) { return vx_gpoint(a * cosf(t), b * sinf(t)); };
  auto place = [&](const vx_gpoint& p) {
    return Rotate(vx_gpoint(c.x + p.x, c.y + p.y), c, angle);
  };
  vx_gpoint p0 = place(at(start));
  if (first) *first = p0;
  if (moveTo) Move(ap, p0);
  pdf_rect box(p0.x, p0.x, p0.y, p0.y);
  float d = end >= start ? 1.0f : -1.0f;
  // The sweep is cut at multiples of a quarter turn, because the control point rule needs pieces
  // no longer than that. From 1.0 to 3.5 the first boundary is 1.571, giving the pieces 1.0 to
  // 1.571, 1.571 to 3.142 and 3.142 to 3.5. Going backward from 1.0, the first boundary is 0.
  float boundary = floorf(2 * start / kPi) * kPi / 2;
  if (d > 0) boundary += kPi / 2;
  float t0 = start;
  // The cap ends the loop when `end` can never compare as reached, as with NaN.
  for (int guard = 0; guard < 10000; guard++) {
    bool last = d > 0 ? end <= boundary : end >= boundary;
    float t1 = last ? end : boundary;
    // A piece of no length (a backward arc starting on a quarter) has no
    // tangent intersection; it draws nothing.
    if (fabsf(t1 - t0) > 1e-6f) {
      // Here t is where the tangents at both ends meet. The divisor equals a * b * sin(t1 - t0),
      // which is not zero for a piece longer than nothing and up to a quarter turn. On a unit
      // circle from 0 to a quarter turn, t is (1, 1) and the control points are (1, 0.552) and
      // (0.552, 1).
      vx_gpoint q0 = at(t0), q3 = at(t1);
      float den = q0.x * q3.y - q3.x * q0.y;
      vx_gpoint t((a * a * (q3.y - q0.y)) / den, (b * b * (q0.x - q3.x)) / den);
      vx_gpoint c1(q0.x + kBezier * (t.x - q0.x), q0.y + kBezier * (t.y - q0.y));
      vx_gpoint c2(q3.x + kBezier * (t.x - q3.x), q3.y + kBezier * (t.y - q3.y));
      vx_gpoint pts[3] = {place(c1), place(c2), place(q3)};
      Curve(ap, pts[0], pts[1], pts[2]);
      for (const vx_gpoint& p : pts) box.UpdateRect(p.x, p.y);
    }
    if (last) break;
    boundary += d * kPi / 2;
    t0 = t1;
  }
  return box;
}

float Polar(float x, float y) { return atan2f(y, x); }

float Dist(const vx_gpoint& a, const vx_gpoint& b) { return hypotf(b.x - a.x, b.y - a.y); }

// One bump per point, each a big arc around the point and a hook around
// the next; the result box joins the big arcs' boxes to `start`.
pdf_rect DrawCloud(vx_string& ap, const vx_array_tmpl<vx_gpoint>& pts, pdf_rect box) {
  // The points form a closed ring, with the last one next to the first, and at least two must
  // differ or the radius is 0 and the divisions below fail. Bumps swell to the right of the
  // direction of travel, which is outside for a counter-clockwise ring.
  int n = pts.GetSize();
  float longest = 0;
  for (int i = 0; i < n; i++) {
    float d = Dist(pts[i], pts[(i + 1) % n]);
    if (d > longest) longest = d;
  }
  // A radius of 0.625 times the longest gap makes neighbouring circles cross and keeps the acosf
  // arguments at 0.8 or less. A gap of 8 gives radius 5, and the circles cross 3 away from the
  // line between their centres.
  float r = 0.625f * longest, dd = 2 * r;
  for (int i = 0; i < n; i++) {
    const vx_gpoint& prev = pts[(i - 1 + n) % n];
    const vx_gpoint& cur = pts[i];
    const vx_gpoint& next = pts[(i + 1) % n];
    // The angle to a neighbour, shifted by the acosf term, points at the crossing of the two
    // circles; the start lies a further 20 degrees back. On a straight run to the right with gap 8
    // and radius 5, start is 3.142 + 0.644 - 0.349 = 3.436.
    float start = Polar(prev.x - cur.x, prev.y - cur.y) + acosf(Dist(prev, cur) / dd) - kOverlap;
    float end = Polar(next.x - cur.x, next.y - cur.y) - acosf(Dist(next, cur) / dd);
    // AppendArc takes its direction from the order of the angles, so end has to be raised for the
    // bump to run forward. In the same example, -0.644 becomes 5.640.
    if (end < start) end += 2 * kPi;
    pdf_rect around(cur.x - r, cur.x + r, cur.y - r, cur.y + r);
    box.Union(AppendArc(ap, around, start, end, 0, i == 0, nullptr));
    // The big arc stopped at this same crossing, now seen from the next centre. The hook runs 20
    // degrees back along the next circle and ends exactly at the next bump's start, which is why
    // only the first bump writes a moveto. Its box is dropped because the next bump covers that
    // stretch again.
    float hook = Polar(cur.x - next.x, cur.y - next.y) + acosf(Dist(cur, next) / dd);
    pdf_rect at_next(next.x - r, next.x + r, next.y - r, next.y + r);
    AppendArc(ap, at_next, hook, hook - kOverlap, 0, 0, nullptr);
  }
  return box;
}

// Consecutive points closer than this are one point: two bumps at one place
// give no direction to draw with.
void DropRepeats(vx_array_tmpl<vx_gpoint>& pts) {
  vx_array_tmpl<vx_gpoint> kept;
  for (int i = 0; i < pts.GetSize(); i++) {
    // The comparison is with the last point kept, so a run of tiny steps still yields a new point
    // once it has moved far enough.
    if (kept.GetSize() && Dist(kept[kept.GetSize() - 1], pts[i]) < 0.0001f) continue;
    kept.Add(pts[i]);
  }
  // The ring closes on itself, so the tail is checked against the head too; one point is left at
  // least.
  while (kept.GetSize() > 1 && Dist(kept[0], kept[kept.GetSize() - 1]) < 0.0001f)
    kept.RemoveAt(kept.GetSize() - 1);
  pts.RemoveAll();
  for (int i = 0; i < kept.GetSize(); i++) pts.Add(kept[i]);
}

}  // namespace

pdf_rect pdf_annot_paths::CreateAppearanceStream_Ellipse(vx_string& ap, const pdf_rect& rect,
                                                         float angle) {
  ap = vx_string();
  if (!Usable(rect)) return pdf_rect();
  vx_gpoint c = Centre(rect);
  // These multiply the full width and height, so a width of 100 gives 27.614, the same as
  // 0.5522848 times the radius of 50.
  float kx = (rect.right - rect.left) * kBezierHalf, ky = (rect.top - rect.bottom) * kBezierHalf;
  float l = rect.left, r = rect.right, t = rect.top, b = rect.bottom;
  // Runs clockwise from the left middle: one start point, then three points for each quarter. The
  // last repeats the first, so the outline ends where it began without a closing operator.
  vx_gpoint p[13] = {{l, c.y},      {l, c.y + ky}, {c.x - kx, t}, {c.x, t},      {c.x + kx, t},
                     {r, c.y + ky}, {r, c.y},      {r, c.y - ky}, {c.x + kx, b}, {c.x, b},
                     {c.x - kx, b}, {l, c.y - ky}, {l, c.y}};
  RotateAll(p, 13, c, angle);
  Move(ap, p[0]);
  for (int i = 1; i < 13; i += 3) Curve(ap, p[i], p[i + 1], p[i + 2]);
  return BoxOf(p, 13);
}

pdf_rect pdf_annot_paths::CreateAppearanceStream_Arc(vx_string& ap, const pdf_rect& rect,
                                                     float start, float end, float angle,
                                                     int close) {
  ap = vx_string();
  if (!Usable(rect) || fabsf(end - start) <= 0.0001f) return pdf_rect();
  vx_gpoint first;
  pdf_rect box = AppendArc(ap, rect, start, end, angle, 1, &first);
  // Closes with a straight chord to the start, not through the centre. `first` is the start point
  // after rotation.
  if (close) Line(ap, first);
  return box;
}

pdf_rect pdf_annot_paths::CreateAppearanceStream_Rectangle(vx_string& ap, const pdf_rect& rect,
                                                           float angle) {
  ap = vx_string();
  if (!Usable(rect)) return pdf_rect();
  // Written as lines because the "re" operator cannot describe a box turned against the axes.
  vx_gpoint p[4] = {{rect.left, rect.top},
                    {rect.left, rect.bottom},
                    {rect.right, rect.bottom},
                    {rect.right, rect.top}};
  RotateAll(p, 4, Centre(rect), angle);
  Move(ap, p[0]);
  for (int i = 1; i < 4; i++) Line(ap, p[i]);
  Line(ap, p[0]);
  return BoxOf(p, 4);
}

pdf_rect pdf_annot_paths::CreateAppearanceStream_RoundRectangle(vx_string& ap, const pdf_rect& rect,
                                                                float& rx, float& ry, float angle) {
  ap = vx_string();
  rx = fabsf(rx);
  ry = fabsf(ry);
  if (!Usable(rect)) return pdf_rect();
  // The radii are limited to half the sides in local copies; the caller gets back only the
  // absolute values. For a box 40 wide, an rx of 30 draws with 20 and stays 30.
  float c = fminf(rx, (rect.right - rect.left) / 2), a = fminf(ry, (rect.top - rect.bottom) / 2);
  float kc = kBezierRest * c, ka = kBezierRest * a;
  float l = rect.left, r = rect.right, t = rect.top, b = rect.bottom;
  vx_gpoint p[17] = {{l, t - a},  {l, b + a},  {l, b + ka}, {l + kc, b}, {l + c, b},  {r - c, b},
                     {r - kc, b}, {r, b + ka}, {r, b + a},  {r, t - a},  {r, t - ka}, {r - kc, t},
                     {r - c, t},  {l + c, t},  {l + kc, t}, {l, t - ka}, {l, t - a}};
  RotateAll(p, 17, Centre(rect), angle);
  Move(ap, p[0]);
  // Each group of four is one straight side and the corner after it, counter-clockwise from the
  // upper end of the left side. With a radius at its limit, the matching sides shrink to no
  // length.
  for (int i = 1; i < 17; i += 4) {
    Line(ap, p[i]);
    Curve(ap, p[i + 1], p[i + 2], p[i + 3]);
  }
  return BoxOf(p, 17);
}

static pdf_rect SquareAt(vx_string& ap, const vx_gpoint& point, const vx_vector& dir, float size,
                         float extra) {
  float angle = dir.Length() < 0.000001f ? 0 : Polar(dir.x, dir.y);
  pdf_rect square(point.x - size / 2, point.x + size / 2, point.y - size / 2, point.y + size / 2);
  return pdf_annot_paths::CreateAppearanceStream_Rectangle(ap, square, angle + extra);
}

pdf_rect pdf_annot_paths::CreateLineEndingAP_Square(vx_string& ap, const vx_gpoint& point,
                                                    vx_vector& dir, float size) {
  return SquareAt(ap, point, dir, size, 0);
}

pdf_rect pdf_annot_paths::CreateLineEndingAP_Diamond(vx_string& ap, const vx_gpoint& point,
                                                     vx_vector& dir, float size) {
  // The same square turned by 45 degrees: `size` is still the side, so a size of 6 puts the tips
  // 4.243 from the point.
  return SquareAt(ap, point, dir, size, kPi / 4);
}

pdf_rect pdf_annot_paths::CreateLineEndingAP_Circle(vx_string& ap, const vx_gpoint& point,
                                                    float size) {
  // Here `size` is the radius, while the square and diamond take it as the side.
  pdf_rect circle(point.x - size, point.x + size, point.y - size, point.y + size);
  return CreateAppearanceStream_Ellipse(ap, circle, 0);
}

static pdf_rect Arrow(vx_string& ap, const vx_gpoint& point, vx_vector& dir, float size,
                      bool reversed, bool closed) {
  ap = vx_string();
  vx_vector u = Unit(dir);
  // The tip stays on `point`, and the sign decides whether the wings trail behind it or reach
  // ahead. With direction (1, 0), size 6 and the tip at the origin, the wings end at (-5.196, -3)
  // and (-5.196, 3), or at positive x when reversed.
  float k = reversed ? size : -size;
  vx_vector v(u.x * k, u.y * k);
  const float kWing = kPi / 6;
  vx_gpoint p[3] = {Add(point, Rot(v, kWing)), point, Add(point, Rot(v, -kWing))};
  Move(ap, p[0]);
  Line(ap, p[1]);
  Line(ap, p[2]);
  if (closed) Line(ap, p[0]);
  // `dir` is also an output: it comes back scaled to `size`, and pointing backward unless
  // reversed. A caller that needs the line's own direction again must keep a copy.
  dir = v;
  return BoxOf(p, 3);
}

pdf_rect pdf_annot_paths::CreateLineEndingAP_OpenArrow(vx_string& ap, const vx_gpoint& point,
                                                       vx_vector& dir, float size) {
  return Arrow(ap, point, dir, size, false, false);
}

pdf_rect pdf_annot_paths::CreateLineEndingAP_ClosedArrow(vx_string& ap, const vx_gpoint& point,
                                                         vx_vector& dir, float size) {
  return Arrow(ap, point, dir, size, false, true);
}

pdf_rect pdf_annot_paths::CreateLineEndingAP_ROpenArrow(vx_string& ap, const vx_gpoint& point,
                                                        vx_vector& dir, float size) {
  return Arrow(ap, point, dir, size, true, false);
}

pdf_rect pdf_annot_paths::CreateLineEndingAP_RClosedArrow(vx_string& ap, const vx_gpoint& point,
                                                          vx_vector& dir, float size) {
  return Arrow(ap, point, dir, size, true, true);
}

// A stroke across the line through `point`, at `turn` from its direction.
static pdf_rect Cross(vx_string& ap, const vx_gpoint& point, vx_vector& dir, float size,
                      float turn) {
  ap = vx_string();
  vx_vector u = Unit(dir);
  // Half the size goes to each side of the point. With direction (1, 0) and size 6, a quarter turn
  // gives a stroke from (0, 3) to (0, -3). `dir` returns this half-length vector before the turn.
  vx_vector v(u.x * size / 2, u.y * size / 2);
  vx_vector w = Rot(v, turn);
  vx_gpoint p[2] = {Add(point, w), vx_gpoint(point.x - w.x, point.y - w.y)};
  Move(ap, p[0]);
  Line(ap, p[1]);
  dir = v;
  return BoxOf(p, 2);
}

pdf_rect pdf_annot_paths::CreateLineEndingAP_Butt(vx_string& ap, const vx_gpoint& point,
                                                  vx_vector& dir, float size) {
  // R(-90°) v is -R(90°) v, so the second end mirrors the first.
  return Cross(ap, point, dir, size, kPi / 2);
}

pdf_rect pdf_annot_paths::CreateLineEndingAP_Slash(vx_string& ap, const vx_gpoint& point,
                                                   vx_vector& dir, float size) {
  return Cross(ap, point, dir, size, kPi / 3);
}

pdf_rect pdf_annot_paths::CreateCloudyAP_Arc(vx_string& ap, const pdf_rect& rect, float start,
                                             float end, int moveTo) {
  ap = vx_string();
  if (!Usable(rect) || fabsf(end - start) <= 0.0001f) return pdf_rect();
  // With moveTo at 0 the text starts with a curve, so it must follow a path that already has a
  // current point.
  return AppendArc(ap, rect, start, end, 0, moveTo, nullptr);
}

pdf_rect pdf_annot_paths::CreateCloudyAP_Ellipse(vx_string& ap, const pdf_rect& rect, int& count,
                                                 float angle) {
  ap = vx_string();
  if (!Usable(rect) || count < 2) return pdf_rect();
  vx_gpoint c = Centre(rect);
  float a = (rect.right - rect.left) / 2, b = (rect.top - rect.bottom) / 2;
  vx_array_tmpl<vx_gpoint> pts;
  for (int i = 0; i < count; i++) {
    // Equal parameter steps, counter-clockwise from the right end. On a flat ellipse the gaps
    // differ in length, which DrawCloud allows for by sizing its bumps by the longest.
    float t = i * 2 * kPi / count;
    pts.Add(Rotate(vx_gpoint(c.x + a * cosf(t), c.y + b * sinf(t)), c, angle));
  }
  return DrawCloud(ap, pts, rect);
}

pdf_rect pdf_annot_paths::CreateCloudyAP_Rectangle(vx_string& ap, const pdf_rect& rect, int& count,
                                                   float angle) {
  ap = vx_string();
  if (!Usable(rect) || count < 2) return rect;
  float w = rect.right - rect.left, h = rect.top - rect.bottom;
  // For a 60 by 40 box and a count of 10 the step is 20: the first half puts centres at 0, 20, 40
  // and 60 along the bottom and one 20 up the right side.
  float step = 2 * (w + h) / count;
  int half = count / 2;
  vx_array_tmpl<vx_gpoint> pts;
  vx_gpoint c = Centre(rect);
  for (int i = 0; i < half; i++) {
    float s = i * step;
    pts.Add(Rotate(
        s <= w ? vx_gpoint(rect.left + s, rect.bottom) : vx_gpoint(rect.right, rect.bottom + s - w),
        c, angle));
  }
  // The second half mirrors the first through the centre, starting at the upper right corner and
  // going along the top, then down the left side.
  for (int i = 0; i < half; i++) {
    float s = i * step;
    pts.Add(Rotate(
        s <= w ? vx_gpoint(rect.right - s, rect.top) : vx_gpoint(rect.left, rect.top - (s - w)), c,
        angle));
  }
  // An odd count loses one bump, and the caller learns the number drawn. The step still comes from
  // the count asked for, so 11 on that box gives 10 bumps at a step of 18.18.
  count = 2 * half;
  return DrawCloud(ap, pts, rect);
}

pdf_rect pdf_annot_paths::CreateCloudyAP_Polygon(vx_string& ap,
                                                 const vx_array_tmpl<vx_gpoint>& vertices,
                                                 int& count) {
  ap = vx_string();
  int nv = vertices.GetSize();
  if (nv < 2 || count < 2) return pdf_rect();
  // The edge from the last vertex back to the first counts too. Vertices that all coincide leave
  // no length to place bumps on.
  float perimeter = 0;
  for (int i = 0; i < nv; i++) perimeter += Dist(vertices[i], vertices[(i + 1) % nv]);
  if (perimeter <= 0.0001f) return pdf_rect();
  float step = perimeter / count;
  vx_array_tmpl<vx_gpoint> pts;
  int edge = 0;
  float edge_start = 0;
  for (int i = 0; i < count; i++) {
    float t = i * step;
    float len = Dist(vertices[edge], vertices[(edge + 1) % nv]);
    if (t > edge_start + len && edge < nv - 1) {
      edge_start += len;
      edge++;
      len = Dist(vertices[edge], vertices[(edge + 1) % nv]);
    }
    const vx_gpoint& from = vertices[edge];
    const vx_gpoint& to = vertices[(edge + 1) % nv];
    // An edge of no length has no direction; zeros place the centre on the vertex itself and avoid
    // dividing by zero.
    float ux = len > 0.0001f ? (to.x - from.x) / len : 0,
          uy = len > 0.0001f ? (to.y - from.y) / len : 0;
    pts.Add(vx_gpoint(from.x + ux * (t - edge_start), from.y + uy * (t - edge_start)));
  }
  // Must come before DrawCloud, which cannot handle coinciding neighbours. `count` then reports
  // the bumps left, or 0 when fewer than two remain and nothing is drawn.
  DropRepeats(pts);
  count = pts.GetSize();
  if (count < 2) {
    count = 0;
    return pdf_rect();
  }
  // Seeded with the vertices because bump centres need not fall on them; DrawCloud then adds the
  // bumps.
  pdf_rect box = BoxOf(&vertices[0], nv);
  return DrawCloud(ap, pts, box);
}

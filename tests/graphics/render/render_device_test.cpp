// Fills, strokes and clips drawn through the render device, compared with
// coverage computed independently by supersampling the ideal shapes.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"
#include "vx/vx_work_budget.h"

namespace {

// Side of the square test bitmap in pixels; the scenes' shapes and their ideal functions are laid
// out for a 64 x 64 area.
const int kSize = 64;
// Tells whether a point in device space belongs to the ideal shape. Pixel (px, py) covers px to px
// + 1 and py to py + 1.
typedef std::function<bool(double, double)> InsideFn;

// Ideal coverage of one device pixel, 16 x 16 samples.
int IdealCoverage(const InsideFn& inside, int px, int py) {
  // Samples sit at the centres of a 16 x 16 grid inside the pixel, so none falls on the pixel's
  // own border.
  int hits = 0;
  for (int j = 0; j < 16; j++)
    for (int i = 0; i < 16; i++)
      if (inside(px + (i + 0.5) / 16.0, py + (j + 0.5) / 16.0)) hits++;
  // Scales 0..256 hits to 0..255 with rounding: 128 hits give (32640 + 128) / 256 = 128, and 256
  // hits give 255.
  return (hits * 255 + 128) / 256;
}

// Share of pixels whose coverage differs from the ideal by more than 16.
double BadPixelShare(const vx_dib& mask, const InsideFn& inside) {
  int bad = 0;
  for (int y = 0; y < mask.GetHeight(); y++)
    for (int x = 0; x < mask.GetWidth(); x++) {
      int got = mask.GetScanline(y)[x];
      // The margin of 16 levels absorbs the difference between sampled and rasterised edges, so a
      // bad pixel means a shape that is really elsewhere.
      if (abs(got - IdealCoverage(inside, x, y)) > 16) bad++;
    }
  return (double)bad / (mask.GetWidth() * mask.GetHeight());
}

// Distance from a point to a segment, not to the endless line through it. A point within half the
// line width of this distance lies in a stroke with round caps, which is how the round polyline
// scene uses it.
double SegDist(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay;
  double len2 = dx * dx + dy * dy;
  // t is the foot of the perpendicular as a fraction of the segment. A segment of no length would
  // divide by 0, so t is 0 and the distance is taken to its one point.
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  // Clamping moves feet beyond either end onto the end point itself, which is what rounds the
  // caps.
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  double qx = ax + t * dx - px, qy = ay + t * dy - py;
  return sqrt(qx * qx + qy * qy);
}

// Winding number of a closed polygon around (x, y).
int Winding(const std::vector<std::pair<double, double>>& poly, double x, double y) {
  // Counts the edges crossing a ray from the point towards larger x: +1 where y grows along the
  // edge, -1 where it falls. Each edge includes its end with the smaller y and excludes the other,
  // so a ray through a corner is not counted twice, and horizontal edges count for nothing.
  int w = 0;
  for (size_t i = 0; i < poly.size(); i++) {
    // The index wraps, so the last point joins the first and the polygon need not repeat its
    // start.
    auto a = poly[i], b = poly[(i + 1) % poly.size()];
    if (a.second <= y) {
      if (b.second > y &&
          (b.first - a.first) * (y - a.second) - (x - a.first) * (b.second - a.second) > 0)
        w++;
    } else if (b.second <= y &&
               (b.first - a.first) * (y - a.second) - (x - a.first) * (b.second - a.second) < 0) {
      w--;
    }
  }
  return w;
}

// A five-pointed star around (32, 32) with radius 28, built on the first call and then returned by
// reference from the static vector.
const std::vector<std::pair<double, double>>& Star() {
  static std::vector<std::pair<double, double>> pts;
  if (!pts.empty()) return pts;
  for (int k = 0; k < 5; k++) {
    // Starts at the top, as y grows downwards, and steps by 4 * pi / 5, or 144 degrees, to each
    // second corner. The outline therefore crosses itself: the inner pentagon has winding number 2
    // or -2 and the tips 1 or -1, which is what separates the two fill rules.
    double ang = -M_PI / 2 + k * 4 * M_PI / 5;
    pts.push_back({32 + 28 * cos(ang), 32 + 28 * sin(ang)});
  }
  return pts;
}

void AppendPolygon(vx_path& path, const std::vector<std::pair<double, double>>& poly) {
  // New points go after those already in the path, so repeated calls add separate sub-paths.
  int base = path.GetPointCount();
  path.AddPointCount((int)poly.size());
  for (size_t i = 0; i < poly.size(); i++)
    path.SetPoint(
        base + (int)i, (float)poly[i].first, (float)poly[i].second,
        i == 0 ? VXPATH_MOVE : (i + 1 == poly.size() ? VXPATH_LINE | VXPATH_CLOSE : VXPATH_LINE));
}

// Like AppendPolygon but without the closing flag, so a stroke of it has two ends that get caps.
void AppendPolyline(vx_path& path, const std::vector<std::pair<double, double>>& pts) {
  int base = path.GetPointCount();
  path.AddPointCount((int)pts.size());
  for (size_t i = 0; i < pts.size(); i++)
    path.SetPoint(base + (int)i, (float)pts[i].first, (float)pts[i].second,
                  i == 0 ? VXPATH_MOVE : VXPATH_LINE);
}

// A drawing and its expected shape. The two are written independently, one through the device's
// calls and one as plain geometry, so a mistake in the renderer does not repeat itself in the
// expectation.
struct Scene {
  const char* name;
  // Draws into the device (an 8-bit mask: the pixel value is the coverage).
  std::function<int(vx_device&)> draw;
  // Works in device space, so for a scene drawn through a matrix it describes the shape after the
  // transformation.
  InsideFn ideal;
};

// Builds the list of scenes without drawing anything; the lambdas run later, in the test. Those
// made in loops capture the loop variable by value, because it is gone by the time they run.
std::vector<Scene> Scenes() {
  std::vector<Scene> s;
  s.push_back({"star even-odd",
               [](vx_device& d) {
                 vx_path p;
                 AppendPolygon(p, Star());
                 return d.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0,
                                   VX_FILLRULE_EVENODD | VX_FILL_NO_RECT_SHORTCUT);
               },
               [](double x, double y) { return Winding(Star(), x, y) % 2 != 0; }});
  // The same star as above, but here the inner pentagon is filled, since its winding number is not
  // 0.
  s.push_back({"star non-zero",
               [](vx_device& d) {
                 vx_path p;
                 AppendPolygon(p, Star());
                 return d.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0, VX_FILLRULE_NONZERO);
               },
               [](double x, double y) { return Winding(Star(), x, y) != 0; }});
  s.push_back({"ellipse of Beziers",
               [](vx_device& d) {
                 vx_path p;
                 p.AppendEllipse_Bezier(8, 12, 56, 52);
                 return d.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0, VX_FILLRULE_NONZERO);
               },
               [](double x, double y) {
                 // The bounds 8..56 and 12..52 give the centre (32, 32) and radii of 24 and 20, so
                 // a point is inside when the scaled squares add up to at most 1.
                 double u = (x - 32) / 24, v = (y - 32) / 20;
                 return u * u + v * v <= 1;
               }});
  s.push_back(
      {"scaled triangle",
       [](vx_device& d) {
         vx_path p;
         AppendPolygon(p, {{1, 1}, {7, 2}, {3, 7}});
         // Scales by 8, so (1, 1), (7, 2) and (3, 7) become the (8, 8), (56, 16) and (24, 56) of
         // the ideal triangle.
         vx_matrix m(8, 0, 0, 8, 0, 0);
         return d.DrawPath(&p, &m, nullptr, 0xFF000000, 0, VX_FILLRULE_NONZERO);
       },
       [](double x, double y) {
         static const std::vector<std::pair<double, double>> tri = {{8, 8}, {56, 16}, {24, 56}};
         return Winding(tri, x, y) != 0;
       }});
  for (double width : {1.0, 3.0, 7.5}) {
    s.push_back({"round polyline",
                 [width](vx_device& d) {
                   vx_path p;
                   AppendPolyline(p, {{8, 8}, {50, 20}, {20, 50}, {56, 56}});
                   vx_graph_state st;
                   st.m_fWidth = (float)width;
                   // Cap 1 and join 1 are the round kinds, so the stroke is exactly the set of
                   // points within half the width of a segment.
                   st.m_nCap = 1;
                   st.m_nJoin = 1;
                   return d.DrawPath(&p, nullptr, &st, 0, 0xFF000000, 0);
                 },
                 [width](double x, double y) {
                   return SegDist(x, y, 8, 8, 50, 20) <= width / 2 ||
                          SegDist(x, y, 50, 20, 20, 50) <= width / 2 ||
                          SegDist(x, y, 20, 50, 56, 56) <= width / 2;
                 }});
  }
  s.push_back({"butt caps",
               [](vx_device& d) {
                 vx_path p;
                 AppendPolyline(p, {{10, 20.5}, {54, 20.5}});
                 // An x of 30.3 puts the sides of this 6 wide stroke at 27.3 and 33.3, so both
                 // edges have partly covered pixels.
                 AppendPolyline(p, {{30.3, 30}, {30.3, 60}});
                 vx_graph_state st;
                 // The cap style is left at its default, which must end the stroke exactly at the
                 // end points: the ideal runs from x = 10 to 54 and no further.
                 st.m_fWidth = 6;
                 return d.DrawPath(&p, nullptr, &st, 0, 0xFF000000, 0);
               },
               [](double x, double y) {
                 return (x >= 10 && x <= 54 && fabs(y - 20.5) <= 3) ||
                        (y >= 30 && y <= 60 && fabs(x - 30.3) <= 3);
               }});
  s.push_back({"square caps",
               [](vx_device& d) {
                 vx_path p;
                 AppendPolyline(p, {{10, 20.5}, {54, 20.5}});
                 vx_graph_state st;
                 st.m_fWidth = 6;
                 // Cap 2 lengthens the line by half its width at both ends: 10 - 3 = 7 and 54 + 3
                 // = 57.
                 st.m_nCap = 2;
                 return d.DrawPath(&p, nullptr, &st, 0, 0xFF000000, 0);
               },
               [](double x, double y) { return x >= 7 && x <= 57 && fabs(y - 20.5) <= 3; }});
  // Join 0 is the miter and 2 the bevel. They share the two bars and differ in the small outer
  // square at the corner.
  for (int join : {0, 2}) {
    s.push_back({join == 0 ? "miter corner" : "bevel corner",
                 [join](vx_device& d) {
                   vx_path p;
                   AppendPolyline(p, {{10, 10}, {50, 10}, {50, 50}});
                   vx_graph_state st;
                   st.m_fWidth = 8;
                   st.m_nJoin = join;
                   return d.DrawPath(&p, nullptr, &st, 0, 0xFF000000, 0);
                 },
                 [join](double x, double y) {
                   bool h = x >= 10 && x <= 50 && fabs(y - 10) <= 4;
                   bool v = y >= 10 && y <= 50 && fabs(x - 50) <= 4;
                   // The two bars leave this 4 x 4 square open on the outside of the turn; a miter
                   // join fills it completely.
                   bool corner = x >= 50 && x <= 54 && y >= 6 && y <= 10;
                   // A bevel keeps the half of the square next to the corner point. At (53, 8) the
                   // sum is 3 + 2 = 5, so that point belongs to the miter but not to the bevel.
                   if (join == 2) corner = corner && (x - 50) + (10 - y) <= 4;
                   return h || v || corner;
                 }});
  }
  // Phase 0 starts with a full dash, 2 starts inside a dash, and 7 starts inside a gap.
  for (float phase : {0.0f, 2.0f, 7.0f}) {
    s.push_back({"dashes with phase",
                 [phase](vx_device& d) {
                   vx_path p;
                   AppendPolyline(p, {{4, 32}, {60, 32}});
                   vx_graph_state st;
                   st.m_fWidth = 4;
                   st.SetDashCount(2);
                   st.m_pDashes[0] = 6;
                   st.m_pDashes[1] = 4;
                   st.m_fDashPhase = phase;
                   return d.DrawPath(&p, nullptr, &st, 0, 0xFF000000, 0);
                 },
                 [phase](double x, double y) {
                   if (x < 4 || x > 60 || fabs(y - 32) > 2) return false;
                   // The pattern is 6 on and 4 off, so it repeats every 10. With phase 7 the line
                   // begins at t = 7 in the gap, and the first dash starts 3 units later, at x =
                   // 7.
                   double t = fmod(x - 4 + phase, 10.0);
                   return t < 6;
                 }});
  }
  // A line from far off the bitmap: dashes are made for the visible part
  // only, each where the whole line's pattern puts it; the same through a
  // closed sub-path that leaves the bitmap and comes back.
  s.push_back({"dashes of a line from far off the bitmap",
               [](vx_device& d) {
                 vx_path p;
                 // The visible part starts 100000 units into the line. That is a multiple of the
                 // period 10, so dashes in view begin at x = 0, 10, 20 and so on.
                 AppendPolyline(p, {{-100000, 32}, {60, 32}});
                 vx_graph_state st;
                 st.m_fWidth = 4;
                 st.SetDashCount(2);
                 st.m_pDashes[0] = 6;
                 st.m_pDashes[1] = 4;
                 return d.DrawPath(&p, nullptr, &st, 0, 0xFF000000, 0);
               },
               [](double x, double y) {
                 if (x > 60 || fabs(y - 32) > 2) return false;
                 return fmod(x + 100000, 10.0) < 6;
               }});
  s.push_back({"dashes after a detour off the bitmap",
               [](vx_device& d) {
                 vx_path p;
                 // Up 10028, across 10 and down 10028 makes 20066 before the line runs along y =
                 // 32. 20066 mod 10 is 6, the start of a gap, so the first dash there begins at x
                 // = 18. Losing count of the skipped length would move it.
                 AppendPolyline(p, {{4, 32}, {4, -9996}, {14, -9996}, {14, 32}, {60, 32}});
                 vx_graph_state st;
                 st.m_fWidth = 4;
                 st.SetDashCount(2);
                 st.m_pDashes[0] = 6;
                 st.m_pDashes[1] = 4;
                 return d.DrawPath(&p, nullptr, &st, 0, 0xFF000000, 0);
               },
               [](double x, double y) {
                 // Up and down the two verticals (10028 each, dashed from
                 // 0 and from 20066), then along y = 32 from 20066.
                 if (fabs(x - 4) <= 2 && y <= 32) return fmod(32 - y, 10.0) < 6;
                 if (fabs(x - 14) <= 2 && y <= 32) return fmod(10038 + 10028 - (32 - y), 10.0) < 6;
                 if (x < 14 || x > 60 || fabs(y - 32) > 2) return false;
                 return fmod(20066 + x - 14, 10.0) < 6;
               }});
  s.push_back({"rect clip of a disc",
               [](vx_device& d) {
                 // The clip takes whole pixels with right and bottom exclusive, so the ideal uses
                 // x < 40 and y < 50. The disc itself has its centre at (32, 32) and a radius of
                 // 28.
                 vx_rect r(10, 20, 40, 50);
                 d.SetClip_Rect(&r);
                 vx_path p;
                 p.AppendEllipse_Bezier(4, 4, 60, 60);
                 return d.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0, VX_FILLRULE_NONZERO);
               },
               [](double x, double y) {
                 return (x - 32) * (x - 32) + (y - 32) * (y - 32) <= 28 * 28 && x >= 10 && x < 40 &&
                        y >= 20 && y < 50;
               }});
  s.push_back(
      {"triangle clip of a square",
       [](vx_device& d) {
         vx_path tri;
         AppendPolygon(tri, {{4, 4}, {60, 10}, {20, 60}});
         // The clip has slanted edges, so its own partial coverage must show in the result along
         // the sides of the triangle that cross the square.
         d.SetClip_PathFill(&tri, nullptr, VX_FILLRULE_NONZERO);
         vx_path p;
         p.AppendRect(8, 8, 56, 56);
         return d.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0,
                           VX_FILLRULE_NONZERO | VX_FILL_NO_RECT_SHORTCUT);
       },
       [](double x, double y) {
         static const std::vector<std::pair<double, double>> tri = {{4, 4}, {60, 10}, {20, 60}};
         return Winding(tri, x, y) != 0 && x >= 8 && x <= 56 && y >= 8 && y <= 56;
       }});
  s.push_back({"nested clips",
               [](vx_device& d) {
                 // Three clips in a row: a circle, the rectangle x < 40 and the triangle x + y <=
                 // 64. Each must narrow the one before instead of replacing it.
                 vx_path c1;
                 c1.AppendEllipse_Bezier(0, 0, 64, 64);
                 d.SetClip_PathFill(&c1, nullptr, VX_FILLRULE_NONZERO);
                 // Saving the state must leave the circle in force for the clips set afterwards;
                 // the scene never restores, so it draws with all three.
                 d.SaveState();
                 vx_rect r(0, 0, 40, 64);
                 d.SetClip_Rect(&r);
                 vx_path c2;
                 AppendPolygon(c2, {{0, 0}, {64, 0}, {0, 64}});
                 d.SetClip_PathFill(&c2, nullptr, VX_FILLRULE_EVENODD);
                 vx_path p;
                 p.AppendRect(0, 0, 64, 64);
                 return d.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0,
                                   VX_FILLRULE_NONZERO | VX_FILL_NO_RECT_SHORTCUT);
               },
               [](double x, double y) {
                 return (x - 32) * (x - 32) + (y - 32) * (y - 32) <= 32 * 32 && x < 40 &&
                        x + y <= 64;
               }});
  s.push_back({"stroke clip",
               [](vx_device& d) {
                 vx_path line;
                 AppendPolyline(line, {{4, 32}, {60, 32}});
                 vx_graph_state st;
                 st.m_fWidth = 10;
                 // The clip is the area the stroke would paint: a band 5 above and below y = 32,
                 // with flat ends at x = 4 and x = 60.
                 d.SetClip_PathStroke(&line, nullptr, &st);
                 vx_path p;
                 p.AppendEllipse_Bezier(12, 12, 52, 52);
                 return d.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0, VX_FILLRULE_NONZERO);
               },
               [](double x, double y) {
                 // The ellipse from 12 to 52 is a circle of radius 20, hence the 400.
                 return fabs(y - 32) <= 5 && x >= 4 && x <= 60 &&
                        (x - 32) * (x - 32) + (y - 32) * (y - 32) <= 400;
               }});
  return s;
}

TEST(RenderDevice, ScenesMatchIdealCoverage) {
  for (const Scene& scene : Scenes()) {
    SCOPED_TRACE(scene.name);
    // A new device for each scene, so that neither pixels nor clips carry over to the next.
    vx_device device;
    ASSERT_EQ(1, device.Create(kSize, kSize, VX_DIB_8bppMask));
    device.GetBitmap()->Clear(0);
    EXPECT_EQ(1, scene.draw(device));
    // The bitmap has 4096 pixels, so at most 40 of them may be off.
    EXPECT_LT(BadPixelShare(*device.GetBitmap(), scene.ideal), 0.01);
  }
}

// Dashes are taken from the device's work budget; a stroke the budget
// cannot pay for, or with more dashes than one path may have, is left
// undrawn and the budget marked cut.
TEST(RenderDevice, DashesArePaidFromTheBudgetAndCapped) {
  // Each case either draws its dashed stroke or leaves it out completely; cut says whether the
  // budget must have recorded that.
  struct Case {
    const char* name;
    float dash;   // on and off length
    int zigzags;  // 0: one line across the bitmap
    // A negative value means that no budget is attached to the device.
    int64_t budget;
    bool drawn, cut;
  } cases[] = {
      {"30 dashes, budget enough", 1, 0, 100, true, false},
      {"30 dashes, budget short", 1, 0, 10, false, true},
      {"over a million dashes in view", 0.001f, 40, INT64_MAX, false, true},
      {"no budget given", 1, 0, -1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_device device;
    ASSERT_EQ(1, device.Create(kSize, kSize, VX_DIB_8bppMask));
    device.GetBitmap()->Clear(0);
    // Created in every case but attached only for values from 0 up. In the case without a budget
    // it stays untouched and must report that nothing was cut.
    vx_work_budget budget(c.budget);
    if (c.budget >= 0) device.SetWorkBudget(&budget);
    vx_path p;
    if (c.zigzags == 0) {
      AppendPolyline(p, {{2, 32}, {62, 32}});
    } else {
      // 40 strokes across the bitmap, each about 60 long, give some 2400 units of line. With 0.001
      // on and 0.001 off that makes about 1.2 million dashes, and since y only goes from 2 to 62
      // none of them can be dropped as out of view.
      std::vector<std::pair<double, double>> points;
      for (int i = 0; i <= c.zigzags; i++) points.push_back({i % 2 ? 62.0 : 2.0, 2.0 + i * 1.5});
      AppendPolyline(p, points);
    }
    vx_graph_state st;
    st.m_fWidth = 2;
    // The single entry serves as both the on and the off length, so a line of 60 units with entry
    // 1 has 60 / 2 = 30 dashes.
    st.SetDashCount(1);
    st.m_pDashes[0] = c.dash;
    // The answer is 1 even when the stroke is left out, so a caller learns of it from the budget
    // and not from the return value.
    EXPECT_EQ(1, device.DrawPath(&p, nullptr, &st, 0, 0xFF000000, 0));
    int painted = 0;
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) painted += device.GetBitmap()->GetScanline(y)[x] != 0;
    EXPECT_EQ(c.drawn, painted > 0);
    EXPECT_EQ(c.cut, budget.IsCut() != 0);
  }
}

// The pixel rectangle the shortcut fills, found on a mask device.
vx_rect FilledBox(const vx_dib& mask, bool* exact) {
  // Starts inside out, so the first painted pixel sets each side. An empty mask returns this start
  // value with exact still true.
  vx_rect box(kSize, kSize, 0, 0);
  *exact = true;
  for (int y = 0; y < mask.GetHeight(); y++)
    for (int x = 0; x < mask.GetWidth(); x++) {
      int v = mask.GetScanline(y)[x];
      if (v == 0) continue;
      // A value between 0 and 255 means an anti-aliased edge, which the shortcut must not produce.
      if (v != 255) *exact = false;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  return box;
}

TEST(RenderDevice, RectangleShortcutFillsWholePixels) {
  struct Case {
    float x0, y0, x1, y1;
    vx_rect want;
  } cases[] = {
      {10.2f, 10, 20.7f, 30, vx_rect(10, 10, 21, 30)},
      {10.6f, 10, 20.2f, 30, vx_rect(10, 10, 20, 30)},
      {5, 10, 5, 30, vx_rect(5, 10, 6, 30)},
      {10, 12.5f, 20, 12.5f, vx_rect(10, 12, 20, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << ".." << c.x1 << " x " << c.y0 << ".." << c.y1);
    vx_device device;
    ASSERT_EQ(1, device.Create(kSize, kSize, VX_DIB_8bppMask));
    device.GetBitmap()->Clear(0);
    vx_path p;
    p.AppendRect(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(1, device.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0, VX_FILLRULE_NONZERO));
    bool exact;
    vx_rect got = FilledBox(*device.GetBitmap(), &exact);
    EXPECT_TRUE(exact);
    EXPECT_EQ(c.want, got);
  }
  // Without the shortcut the same rectangle is anti-aliased.
  vx_device device;
  ASSERT_EQ(1, device.Create(kSize, kSize, VX_DIB_8bppMask));
  device.GetBitmap()->Clear(0);
  vx_path p;
  p.AppendRect(10.2f, 10, 20.7f, 30);
  device.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0,
                  VX_FILLRULE_NONZERO | VX_FILL_NO_RECT_SHORTCUT);
  // Column 10 is covered from 10.2 to 11, which is 0.8 * 255 = 204, and column 20 from 20 to 20.7,
  // which is 0.7 * 255 = 178.5.
  EXPECT_NEAR(204, device.GetBitmap()->GetScanline(20)[10], 3);
  EXPECT_NEAR(178, device.GetBitmap()->GetScanline(20)[20], 3);
}

// Sum of coverage along one row or column.
int Ink(const vx_dib& mask) {
  // Adds up the coverage of the whole mask, row by row; one fully covered pixel contributes 255.
  int sum = 0;
  for (int y = 0; y < mask.GetHeight(); y++)
    for (int x = 0; x < mask.GetWidth(); x++) sum += mask.GetScanline(y)[x];
  return sum;
}

// A stroke thinner than one device pixel is widened to one pixel instead of fading out, so each of
// these widths must leave the same amount of ink.
TEST(RenderDevice, ThinLinesAreOneDevicePixel) {
  struct Case {
    const char* name;
    float width;
    float scale;
  } cases[] = {
      {"width 0 (hairline)", 0, 1},
      {"width 0.1", 0.1f, 1},
      {"width 0 under a scale", 0, 4},
      {"width 1", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_device device;
    ASSERT_EQ(1, device.Create(kSize, kSize, VX_DIB_8bppMask));
    device.GetBitmap()->Clear(0);
    vx_path p;
    // Dividing by the scale cancels the matrix: the device geometry is the same in each case, and
    // only the way the width is handled can make a difference.
    AppendPolyline(p, {{10 / c.scale, 20.5f / c.scale},
                       {30 / c.scale, 20.5f / c.scale},
                       {30 / c.scale, 40 / c.scale}});
    vx_graph_state st;
    st.m_fWidth = c.width;
    vx_matrix m(c.scale, 0, 0, c.scale, 0, 0);
    EXPECT_EQ(1, device.DrawPath(&p, &m, &st, 0, 0xFF000000, 0));
    // About one pixel of ink per unit of length (40 pixels of line).
    EXPECT_NEAR(40 * 255, Ink(*device.GetBitmap()), 3 * 255);
  }
}

// A path of two points encloses no area, yet with a fill colour and no graph state it must appear
// as a line one pixel thick, whichever fill mode is given.
TEST(RenderDevice, TwoPointPathIsACosmeticLine) {
  for (int fill_mode : {0, (int)VX_FILLRULE_NONZERO}) {
    SCOPED_TRACE(fill_mode);
    vx_device device;
    ASSERT_EQ(1, device.Create(kSize, kSize, VX_DIB_8bppMask));
    device.GetBitmap()->Clear(0);
    vx_path p;
    AppendPolyline(p, {{10, 20.5f}, {50, 20.5f}});
    EXPECT_EQ(1, device.DrawPath(&p, nullptr, nullptr, 0xFF000000, 0, fill_mode));
    // y = 20.5 is the centre of row 20, so a line one pixel thick covers that row fully and leaves
    // row 19 empty.
    EXPECT_EQ(255, device.GetBitmap()->GetScanline(20)[30]);
    EXPECT_EQ(0, device.GetBitmap()->GetScanline(19)[30]);
  }
}

TEST(RenderDevice, ZeroLengthSegmentPaintsAMark) {
  vx_device device;
  ASSERT_EQ(1, device.Create(kSize, kSize, VX_DIB_8bppMask));
  device.GetBitmap()->Clear(0);
  vx_path p;
  AppendPolyline(p, {{20, 20.5f}, {20, 20.5f}, {20, 20.5f}});
  // Cuts the three equal points to two, leaving a move followed by a line of no length.
  p.SetPointCount(2);
  vx_graph_state st;
  st.m_fWidth = 1;
  // Calls the driver directly, so the handling that vx_device::DrawPath gives to paths of two
  // points plays no part here.
  EXPECT_EQ(1, device.GetDeviceDriver()->DrawPath(&p, nullptr, &st, 0, 0xFF000000, 0, 0, nullptr,
                                                  VX_BLEND_NORMAL));
  // Asks for most of one full pixel's coverage: a segment of no length must not vanish.
  EXPECT_GT(Ink(*device.GetBitmap()), 200);
}

TEST(RenderDevice, BadGeometryIsRefusedAndDrawsNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // x replaces the first coordinate of an otherwise ordinary triangle, and matrix is applied on
  // top, so each case has one bad ingredient.
  struct Case {
    const char* name;
    float x;
    vx_matrix matrix;
    bool stroke;
  } cases[] = {
      {"infinite point", inf, vx_matrix(), false},
      {"NaN point", nan, vx_matrix(), true},
      {"NaN matrix", 10, vx_matrix(nan, 0, 0, 1, 0, 0), false},
      {"overflowing matrix", 10, vx_matrix(3e38f, 0, 0, 3e38f, 0, 0), false},
      {"singular matrix stroke", 10, vx_matrix(0, 0, 0, 0, 5, 5), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_device device;
    ASSERT_EQ(1, device.Create(kSize, kSize, VX_DIB_8bppMask));
    device.GetBitmap()->Clear(0);
    vx_path p;
    AppendPolygon(p, {{c.x, 10}, {50, 12}, {30, 50}});
    vx_graph_state st;
    // Depending on the case, either the fill or the stroke is requested, never both. The answer
    // must be 0 with no pixel touched, even though two of the three points are usable. In the
    // overflow case 3e38 * 10 is beyond the range of a float.
    EXPECT_EQ(0, device.DrawPath(&p, &c.matrix, c.stroke ? &st : nullptr, c.stroke ? 0 : 0xFF000000,
                                 c.stroke ? 0xFF000000 : 0, c.stroke ? 0 : VX_FILLRULE_NONZERO));
    EXPECT_EQ(0, Ink(*device.GetBitmap()));
    // A singular matrix only flattens a clip area to nothing; non-finite
    // values are refused.
    if (c.matrix.a != 0) {
      // NaN compares unequal to 0, so the NaN matrix reaches this check too; only the all-zero
      // matrix is left out.
      EXPECT_EQ(0, device.SetClip_PathFill(&p, &c.matrix, VX_FILLRULE_NONZERO));
    }
  }
}

TEST(RenderDevice, CapsAndCompatibleFormats) {
  struct Case {
    VX_DibFormat format;
    // Compared as a whole word, so a capability bit gained or lost in a format makes the test
    // fail.
    int caps;
    // The format for a bitmap that exchanges pixels with the device. It can differ from the
    // device's own: Rgb32 and 1bppMask both answer Rgb.
    VX_DibFormat compatible;
  } cases[] = {
      {VX_DIB_Rgb, 0x1B1, VX_DIB_Rgb},           {VX_DIB_Rgb32, 0x1B1, VX_DIB_Rgb},
      {VX_DIB_Argb, 0x1F1, VX_DIB_Argb},         {VX_DIB_1bppMask, 0x1B3, VX_DIB_Rgb},
      {VX_DIB_8bppMask, 0x1B5, VX_DIB_8bppMask}, {VX_DIB_Cmyk, 0x3B1, VX_DIB_Cmyk},
      {VX_DIB_Cmyka, 0x3F1, VX_DIB_Cmyka},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    vx_device device;
    ASSERT_EQ(1, device.Create(8, 6, c.format));
    EXPECT_EQ(c.caps, device.GetRenderCaps());
    EXPECT_EQ(c.compatible, device.GetCompatibleFormat());
    EXPECT_EQ(8, device.GetDeviceCaps(VX_CAPS_WIDTH));
    EXPECT_EQ(6, device.GetDeviceCaps(VX_CAPS_HEIGHT));
    EXPECT_EQ(0, device.GetDeviceCaps(VX_CAPS_PHYSICAL_WIDTH));
    EXPECT_EQ(vx_rect(0, 0, 8, 6), device.GetClipBox());
  }
  // A device without a bitmap: attaching null and creating one of width 0 must both answer 0.
  vx_device none;
  EXPECT_EQ(0, none.Attach(nullptr));
  EXPECT_EQ(0, none.Create(0, 5, VX_DIB_Rgb));
}

// Reading pixels back into the device's compatible bitmap, whose format may
// differ from the target's (Rgb for an Rgb32 target): the pixels convert,
// and the part of the bitmap off the device keeps what it held.
TEST(RenderDevice, GetDIBitsIntoTheCompatibleFormat) {
  const VX_DibFormat formats[] = {VX_DIB_Rgb, VX_DIB_Rgb32, VX_DIB_Argb};
  for (VX_DibFormat format : formats) {
    SCOPED_TRACE(format);
    vx_device device;
    ASSERT_EQ(1, device.Create(8, 6, format));
    vx_rect all(0, 0, 8, 6);
    ASSERT_EQ(1, device.FillRect(&all, 0xFF3366CC));
    vx_dib back;
    ASSERT_EQ(1, device.CreateCompatibleBitmap(&back, 4, 4));
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++) back.SetPixel(x, y, 0xFF000000);
    // Pixel (x, y) of the bitmap reads device pixel (x - 1, y + 3). Column 0 falls left of the
    // device and row 3 lands on y = 6, just below it, so those keep their black.
    ASSERT_EQ(1, device.GetDIBits(&back, -1, 3));
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++) {
        const bool on_device = x >= 1 && y < 3;
        // The top byte is forced to 0xFF on both sides, so the comparison covers the colour alone
        // in each format.
        EXPECT_EQ(on_device ? 0xFF3366CCu : 0xFF000000u, back.GetPixel(x, y) | 0xFF000000u)
            << x << "," << y;
      }
  }
}

TEST(RenderDevice, SaveAndRestoreClips) {
  vx_device device;
  ASSERT_EQ(1, device.Create(kSize, kSize, VX_DIB_Rgb));
  device.RestoreState(0);  // nothing saved: no change
  EXPECT_EQ(vx_rect(0, 0, kSize, kSize), device.GetClipBox());
  device.SaveState();
  vx_rect r1(10, 10, 40, 40);
  device.SetClip_Rect(&r1);
  device.SaveState();
  vx_rect r2(20, 0, 64, 30);
  device.SetClip_Rect(&r2);
  // The second rectangle is intersected with the first: left 20 and bottom 30 come from r2, top 10
  // and right 40 from r1.
  EXPECT_EQ(vx_rect(20, 10, 40, 30), device.GetClipBox());
  // With 1 the saved clip is put back and also stays saved, so it can be restored again after r2
  // has narrowed the clip once more. With 0 it is put back and dropped, which is why two such
  // calls below lead back to the full bitmap.
  device.RestoreState(1);
  EXPECT_EQ(vx_rect(10, 10, 40, 40), device.GetClipBox());
  device.SetClip_Rect(&r2);
  device.RestoreState(1);
  EXPECT_EQ(vx_rect(10, 10, 40, 40), device.GetClipBox());
  device.RestoreState(0);
  device.RestoreState(0);
  EXPECT_EQ(vx_rect(0, 0, kSize, kSize), device.GetClipBox());
  // A clip path that encloses nothing clips everything away.
  vx_path empty;
  // Three points on one line, so the polygon has no area.
  AppendPolygon(empty, {{10, 10}, {20, 10}, {30, 10}});
  device.SetClip_PathFill(&empty, nullptr, VX_FILLRULE_NONZERO);
  EXPECT_TRUE(device.GetClipBox().IsEmpty());
  vx_rect all(0, 0, kSize, kSize);
  device.GetBitmap()->Clear(0xFFFFFFFF);
  // Drawing under an empty clip counts as done: the answer is 1 and the white pixels stay.
  EXPECT_EQ(1, device.FillRect(&all, 0xFF000000));
  EXPECT_EQ(0xFFFFFFFFu, device.GetBitmap()->GetPixel(30, 30));
}

// The expected colours follow channel by channel. Multiply gives 0xFF * 0x80 / 0xFF = 0x80 for
// red, 0 for green and 0x80 * 0x80 / 0xFF = 0x40 for blue. Screen over black returns the colour
// itself, and darken takes the smaller value of each channel.
TEST(RenderDevice, FillRectHonoursTheBlendMode) {
  struct Case {
    VX_BlendMode blend;
    uint32_t back;
    uint32_t color;
    uint32_t want;
  } cases[] = {
      {VX_BLEND_NORMAL, 0xFF808080, 0xFF204060, 0xFF204060},
      {VX_BLEND_MULTIPLY, 0xFF808080, 0xFFFF0080, 0xFF800040},
      {VX_BLEND_SCREEN, 0xFF000000, 0xFF123456, 0xFF123456},
      {VX_BLEND_DARKEN, 0xFF4080C0, 0xFF8080FF, 0xFF4080C0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blend);
    vx_device device;
    ASSERT_EQ(1, device.Create(8, 8, VX_DIB_Rgb32));
    device.GetBitmap()->Clear(c.back);
    vx_rect r(2, 2, 5, 5);
    EXPECT_EQ(1, device.FillRect(&r, c.color, 0, nullptr, c.blend));
    EXPECT_EQ(c.want, device.GetBitmap()->GetPixel(3, 3) | 0xFF000000);
    // Pixel (1, 1) lies just outside the rectangle, so it must keep the backdrop whatever the
    // blend mode.
    EXPECT_EQ(c.back, device.GetBitmap()->GetPixel(1, 1) | 0xFF000000);
  }
}

TEST(RenderDevice, SetPixelOutsideTheBitmapDrawsNothing) {
  // Points just past each side, and then the limits of int, where computing x + 1 for the far side
  // of a one-pixel rectangle would overflow.
  const struct {
    int x, y;
  } points[] = {{-1, 0}, {8, 3}, {3, -1}, {3, 8}, {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, INT_MAX}};
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    vx_device device;
    ASSERT_EQ(1, device.Create(8, 8, VX_DIB_Rgb32));
    device.GetBitmap()->Clear(0xFFFFFFFF);
    // A point off the bitmap is not an error: the answer is 1, and the loop below checks that no
    // pixel changed.
    EXPECT_EQ(1, device.SetPixel(p.x, p.y, 0xFF000000, 0, nullptr));
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++)
        ASSERT_EQ(0xFFFFFFFFu, device.GetBitmap()->GetPixel(x, y) | 0xFF000000);
  }
}

TEST(RenderDevice, StretchDIBitsMirrorsNegativeSizes) {
  vx_dib picture;
  ASSERT_EQ(1, picture.Create(2, 1, VX_DIB_Rgb));
  picture.Clear(0xFFFFFFFF);  // SetPixel blends with what is there
  picture.SetPixel(0, 0, 0xFFFF0000);
  picture.SetPixel(1, 0, 0xFF0000FF);
  struct Case {
    const char* name;
    // A negative width runs leftwards from left, so 4 and -4 cover the same columns 0 to 3 as 0
    // and 4, with the picture's first column at the right.
    int left, width;
    uint32_t at_left, at_right;
  } cases[] = {
      {"upright", 0, 4, 0xFFFF0000, 0xFF0000FF},
      {"mirrored", 4, -4, 0xFF0000FF, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_device device;
    ASSERT_EQ(1, device.Create(8, 4, VX_DIB_Rgb));
    device.GetBitmap()->Clear(0xFFFFFFFF);
    EXPECT_EQ(1, device.StretchDIBits(&picture, c.left, 0, c.width, 2));
    EXPECT_EQ(c.at_left, device.GetBitmap()->GetPixel(0, 1));
    EXPECT_EQ(c.at_right, device.GetBitmap()->GetPixel(3, 1));
    // Column 5 is past the four destination columns, so the backdrop must remain.
    EXPECT_EQ(0xFFFFFFFFu, device.GetBitmap()->GetPixel(5, 1));
  }
  // Wholly outside the clip: done, nothing drawn.
  vx_device device;
  ASSERT_EQ(1, device.Create(8, 4, VX_DIB_Rgb));
  device.GetBitmap()->Clear(0xFFFFFFFF);
  EXPECT_EQ(1, device.SetDIBits(&picture, 20, 0));
  // Covers columns 16 to 19, still to the right of the 8 pixel wide device once the negative width
  // is resolved.
  EXPECT_EQ(1, device.StretchDIBits(&picture, 20, 0, -4, 2));
  EXPECT_EQ(0xFFFFFFFFu, device.GetBitmap()->GetPixel(0, 0));
}

TEST(SpanRenderer, PixelRules) {
  // Full cover on ARGB gives edge pixels the whole colour; a grey device
  // without extra alpha still blends by coverage.
  vx_path tri;
  // The corners lie off the pixel grid and the sides slant, so the triangle has many partly
  // covered edge pixels for the two devices to treat differently.
  AppendPolygon(tri, {{2.5, 2.5}, {30, 4}, {10, 28}});
  vx_device argb;
  ASSERT_EQ(1, argb.Create(32, 32, VX_DIB_Argb));
  argb.GetBitmap()->Clear(0);
  argb.DrawPath(&tri, nullptr, nullptr, 0xFF102030, 0, VX_FILLRULE_NONZERO | VX_FILL_SOLID_COVER);
  vx_device grey;
  ASSERT_EQ(1, grey.Create(32, 32, VX_DIB_8bppMask));
  grey.GetBitmap()->Clear(0);
  grey.DrawPath(&tri, nullptr, nullptr, 0xFF102030, 0, VX_FILLRULE_NONZERO | VX_FILL_SOLID_COVER);
  int partial_grey = 0;
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      uint32_t p = argb.GetBitmap()->GetPixel(x, y);
      // With the solid cover flag a pixel is either untouched or has the full colour; no mixed
      // value may appear at the edge.
      EXPECT_TRUE(p == 0 || p == 0xFF102030) << x << "," << y;
      int g = grey.GetBitmap()->GetScanline(y)[x];
      if (g != 0 && g != 255) partial_grey++;
    }
  EXPECT_GT(partial_grey, 10);

  // On a transparent ARGB pixel a half-alpha colour keeps its components.
  vx_rect px(1, 1, 2, 2);
  argb.GetBitmap()->Clear(0);
  argb.FillRect(&px, 0x80FF4020);
  // Mixing with the empty backdrop must not darken the colour: the pixel takes the alpha 0x80 and
  // keeps red, green and blue unscaled.
  EXPECT_EQ(0x80FF4020u, argb.GetBitmap()->GetPixel(1, 1));

  // 1-bit device without palette: white sets bits, black clears them.
  vx_device bits;
  ASSERT_EQ(1, bits.Create(16, 4, VX_DIB_1bppMask));
  bits.GetBitmap()->Clear(0);
  // Columns 3 to 10 of one row. The leftmost pixel is the highest bit of its byte, so columns 3 to
  // 7 give 0x1F in the first byte and 8 to 10 give 0xE0 in the second.
  vx_rect row(3, 1, 11, 2);
  bits.FillRect(&row, 0xFFFFFFFF);
  EXPECT_EQ(0x1F, bits.GetBitmap()->GetScanline(1)[0]);
  EXPECT_EQ(0xE0, bits.GetBitmap()->GetScanline(1)[1]);
  vx_rect one(5, 1, 6, 2);
  bits.FillRect(&one, 0x80FFFFFF);  // below full: left alone
  bits.FillRect(&one, 0xFF000000);
  // Black clears column 5, which is bit 0x04, and 0x1F without it is 0x1B.
  EXPECT_EQ(0x1B, bits.GetBitmap()->GetScanline(1)[0]);
}

// An opaque rectangle fill in each byte layout: the colour lands exactly
// inside the rectangle and the clip box, RGB32's fourth byte and every
// pixel outside stay as they were; under a clip mask it matches the same
// rectangle drawn as a path.
TEST(SpanRenderer, OpaqueRectFill) {
  // One byte layout per case. The colour formats store blue first, so 0x204060 reads 60 40 20 in
  // memory, while CMYK stores its components in the order they are written. For rgb32 the fourth
  // byte must still be the backdrop's 0x5A.
  struct fill_case {
    const char* name;
    VX_DibFormat format;
    uint32_t back;
    uint32_t color;
    int alpha_flag;
    std::vector<uint8_t> pixel;  // the filled pixel's bytes in memory
  } cases[] = {
      {"rgb", VX_DIB_Rgb, 0xFF808080, 0xFF204060, 0, {0x60, 0x40, 0x20}},
      {"rgb32", VX_DIB_Rgb32, 0x5A808080, 0xFF204060, 0, {0x60, 0x40, 0x20, 0x5A}},
      {"argb", VX_DIB_Argb, 0x00000000, 0xFF204060, 0, {0x60, 0x40, 0x20, 0xFF}},
      {"mask", VX_DIB_8bppMask, 0x00000000, 0xFF204060, 0, {0xFF}},
      {"cmyk", VX_DIB_Cmyk, 0x00000000, 0x10203040, 0x1FF, {0x10, 0x20, 0x30, 0x40}},
  };
  const vx_rect fill(1, 1, 7, 5);
  for (const fill_case& c : cases) {
    for (int clip = 0; clip < 2; clip++) {
      SCOPED_TRACE(std::string(c.name) + (clip ? ", clip box" : ""));
      vx_device device;
      ASSERT_EQ(1, device.Create(8, 6, c.format));
      vx_dib* bitmap = device.GetBitmap();
      bitmap->Clear(c.back);
      // Cuts the fill on three sides: of columns 1 to 6 and rows 1 to 4, columns 2 to 5 and rows 1
      // to 3 remain.
      const vx_rect box(2, 0, 6, 4);
      if (clip) device.SetClip_Rect(&box);
      const int Bpp = bitmap->GetBPP() / 8;
      // Taken after Clear and before the fill, so that pixels outside can be compared with what
      // memory really held, including a fourth byte that GetPixel might not report as stored.
      std::vector<uint8_t> before(bitmap->GetBuffer(),
                                  bitmap->GetBuffer() + bitmap->GetPitch() * bitmap->GetHeight());
      ASSERT_EQ(1, device.FillRect(&fill, c.color, c.alpha_flag, nullptr));
      for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) {
          // The box's top is 0, so its upper side needs no test here.
          const bool inside = x >= fill.left && x < fill.right && y >= fill.top &&
                              y < fill.bottom &&
                              (!clip || (x >= box.left && x < box.right && y < box.bottom));
          const size_t at = (size_t)y * bitmap->GetPitch() + (size_t)x * Bpp;
          // Compares raw bytes rather than GetPixel words, since the memory layout itself is what
          // this test is about.
          std::vector<uint8_t> got(bitmap->GetBuffer() + at, bitmap->GetBuffer() + at + Bpp);
          std::vector<uint8_t> want(before.begin() + at, before.begin() + at + Bpp);
          if (inside) want = c.pixel;
          EXPECT_EQ(want, got) << x << "," << y;
        }
    }
  }
  // Under a triangular clip mask the fill takes the mask's coverage, as a
  // path fill of the same rectangle does.
  vx_path tri, rect;
  AppendPolygon(tri, {{0.5, 0.5}, {15.5, 2}, {4, 11.5}});
  AppendPolygon(rect, {{1, 1}, {14, 1}, {14, 10}, {1, 10}});
  vx_device by_rect, by_path;
  // Both devices get the same backdrop and the same clip, so the one difference left is how the
  // rectangle is drawn.
  for (vx_device* d : {&by_rect, &by_path}) {
    ASSERT_EQ(1, d->Create(16, 12, VX_DIB_Rgb32));
    d->GetBitmap()->Clear(0xFFFFFFFF);
    d->SetClip_PathFill(&tri, nullptr, VX_FILLRULE_NONZERO);
  }
  const vx_rect area(1, 1, 14, 10);
  by_rect.FillRect(&area, 0xFF204060);
  by_path.DrawPath(&rect, nullptr, nullptr, 0xFF204060, 0, VX_FILLRULE_NONZERO);
  int partial = 0;
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 16; x++) {
      const uint32_t p = by_rect.GetBitmap()->GetPixel(x, y);
      EXPECT_EQ(by_path.GetBitmap()->GetPixel(x, y), p) << x << "," << y;
      // Counts pixels that are neither white nor the full colour. Without some of these, equal
      // results would not show that the mask's coverage was applied.
      if ((p | 0xFF000000) != 0xFFFFFFFF && (p | 0xFF000000) != 0xFF204060) partial++;
    }
  EXPECT_GT(partial, 5);
}

TEST(SpanRenderer, FormatsAndColourKinds) {
  // A triangle filled anti-aliased: a fully covered pixel and the answer.
  struct Case {
    const char* name;
    VX_DibFormat format;
    uint32_t back;
    uint32_t color;
    int alpha_flag;
    // What DrawPath must return; 0 means that the colour kind does not fit the device, and the
    // pixel must then still hold the backdrop.
    int answer;
    uint32_t inside;
  } cases[] = {
      {"rgb opaque", VX_DIB_Rgb, 0xFFFFFFFF, 0xFF204060, 0, 1, 0xFF204060},
      {"rgb32 half", VX_DIB_Rgb32, 0xFFFFFFFF, 0x80000000, 0, 1, 0xFF7F7F7F},
      {"argb half over clear", VX_DIB_Argb, 0x00000000, 0x80FF0000, 0, 1, 0x80FF0000},
      // Stored C, M, Y, K in memory: the pixel word reads them backwards.
      {"cmyk colour on cmyk", VX_DIB_Cmyk, 0, 0x10203040, 0x1FF, 1, 0x40302010},
      {"argb colour on cmyk refused", VX_DIB_Cmyk, 0, 0xFF000000, 0, 0, 0},
      {"cmyk black on rgb", VX_DIB_Rgb, 0xFFFFFFFF, 0x000000FF, 0x1FF, 1,
       _DefaultCMYK2ARGB(0x000000FF, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_device device;
    ASSERT_EQ(1, device.Create(32, 32, c.format));
    device.GetBitmap()->Clear(c.back);
    vx_path tri;
    AppendPolygon(tri, {{2, 2}, {30, 4}, {10, 28}});
    EXPECT_EQ(c.answer, device.DrawPath(&tri, nullptr, nullptr, c.color, 0, VX_FILLRULE_NONZERO,
                                        c.alpha_flag));
    // Pixel (12, 10) is well inside the triangle, so it has full coverage and shows the plain
    // mixing result. Black at alpha 0x80 over white leaves 255 - 128 = 127, or 0x7F.
    uint32_t got = device.GetBitmap()->GetPixel(12, 10);
    // The two formats without an alpha channel are compared with the top byte forced to 0xFF; ARGB
    // and CMYK use all four bytes.
    if (c.format == VX_DIB_Rgb || c.format == VX_DIB_Rgb32) got |= 0xFF000000;
    EXPECT_EQ(c.inside, got);
  }
}

TEST(SpanRenderer, KnockoutStrokeReplacesTheFill) {
  // A half-transparent stroke over its own fill, drawn as one layer: where
  // the stroke covers fully, it mixes with the backdrop, not with the fill.
  vx_device device;
  ASSERT_EQ(1, device.Create(40, 40, VX_DIB_Rgb));
  device.GetBitmap()->Clear(0xFFFFFFFF);
  vx_path p;
  p.AppendRect(8, 8, 32, 32);
  vx_graph_state st;
  // A width of 6 around the edge y = 8 covers rows 5 to 10, and the fill begins at row 8, so rows
  // 8 to 10 are where stroke and fill overlap.
  st.m_fWidth = 6;
  EXPECT_EQ(1, device.DrawPath(&p, nullptr, &st, 0xFF0000FF, 0x80FF0000,
                               VX_FILLRULE_NONZERO | VX_FILL_STROKE_ONE_LAYER));
  // In the overlap. Half red over white gives FF 7F 7F; over the blue fill, green would be close
  // to 0.
  uint32_t on_stroke = device.GetBitmap()->GetPixel(20, 8);
  EXPECT_NEAR(0xFF, (int)(on_stroke >> 16) & 0xFF, 2);
  EXPECT_NEAR(0x7F, (int)(on_stroke >> 8) & 0xFF, 2);  // white backdrop shows through
  EXPECT_NEAR(0x7F, (int)on_stroke & 0xFF, 2);
  EXPECT_EQ(0xFF0000FFu, device.GetBitmap()->GetPixel(20, 20));  // fill inside
  // Drawn in two layers the stroke would mix with the blue fill.
  vx_device layered;
  ASSERT_EQ(1, layered.Create(40, 40, VX_DIB_Rgb));
  layered.GetBitmap()->Clear(0xFFFFFFFF);
  layered.DrawPath(&p, nullptr, &st, 0xFF0000FF, 0x80FF0000, VX_FILLRULE_NONZERO);
  // Blue is near 0x7F whichever backdrop the stroke mixes with. Green tells them apart: it is 0
  // over the blue fill and 0x7F over white.
  EXPECT_GT((int)layered.GetBitmap()->GetPixel(20, 9) & 0xFF, 0x70);
  EXPECT_LT((int)(layered.GetBitmap()->GetPixel(20, 9) >> 8) & 0xFF, 0x10);
}

TEST(RenderDevice, BitmapsOfEveryKindReachTheDevice) {
  // A 2 x 1 picture: red on the left, blue on the right, in several formats.
  vx_dib rgb;
  ASSERT_EQ(1, rgb.Create(2, 1, VX_DIB_Rgb));
  rgb.Clear(0xFFFFFFFF);  // SetPixel blends with what is there
  rgb.SetPixel(0, 0, 0xFFFF0000);
  rgb.SetPixel(1, 0, 0xFF0000FF);
  vx_dib pal;
  // The same picture through a palette: index 0 is red and index 1 is blue.
  ASSERT_EQ(1, pal.Create(2, 1, VX_DIB_8bppIndexed));
  pal.SetPaletteEntry(0, 0xFFFF0000);
  pal.SetPaletteEntry(1, 0xFF0000FF);
  ((uint8_t*)pal.GetScanline(0))[0] = 0;
  ((uint8_t*)pal.GetScanline(0))[1] = 1;
  vx_dib half;
  ASSERT_EQ(1, half.Create(2, 1, VX_DIB_Argb));
  // Both pixels have alpha 0x80, so placed on white the red one must come out as FF 7F 7F.
  half.SetPixel(0, 0, 0x80FF0000);
  half.SetPixel(1, 0, 0x800000FF);
  // The same two-pixel picture goes through plain placing, stretching, mirroring and blending, and
  // one pixel of the result is looked at in each case.
  struct Case {
    const char* name;
    const vx_dib* picture;
    int left, width;  // StretchDIBits destination; width 2 is SetDIBits
    VX_BlendMode blend;
    uint32_t back;
    // Column read back from row 1. Stretched from column 2 to a width of 6, each picture pixel
    // covers three columns, so column 7 is blue. Mirrored from 12 with width -8 it covers 4 to 11,
    // with blue on 4 to 7. In the huge case the picture's middle falls on column 0, so the device
    // shows only blue.
    int probe_x;
    uint32_t want;
  } cases[] = {
      {"rgb placed", &rgb, 3, 2, VX_BLEND_NORMAL, 0xFFFFFFFF, 3, 0xFFFF0000},
      {"palette placed", &pal, 3, 2, VX_BLEND_NORMAL, 0xFFFFFFFF, 4, 0xFF0000FF},
      {"alpha placed", &half, 3, 2, VX_BLEND_NORMAL, 0xFFFFFFFF, 3, 0xFFFF7F7F},
      {"multiply placed", &rgb, 3, 2, VX_BLEND_MULTIPLY, 0xFF808080, 3, 0xFF800000},
      {"palette stretched", &pal, 2, 6, VX_BLEND_NORMAL, 0xFFFFFFFF, 7, 0xFF0000FF},
      {"multiply stretched", &rgb, 2, 6, VX_BLEND_MULTIPLY, 0xFF808080, 2, 0xFF800000},
      // Mirrored and cut by the device's right edge: the part that shows
      // is the mirrored picture's left part, which is blue.
      {"mirrored past the edge", &rgb, 12, -8, VX_BLEND_NORMAL, 0xFFFFFFFF, 7, 0xFF0000FF},
      // A destination far larger than the device: only its visible rows
      // are made.
      {"huge destination", &rgb, -50000, 100000, VX_BLEND_NORMAL, 0xFFFFFFFF, 7, 0xFF0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vx_device device;
    ASSERT_EQ(1, device.Create(10, 4, VX_DIB_Rgb32));
    device.GetBitmap()->Clear(c.back);
    // A width of 2 is the picture's own size and goes through the unscaled call; other widths take
    // the stretching one.
    if (c.width == 2)
      EXPECT_EQ(1, device.SetDIBits(c.picture, c.left, 1, c.blend));
    else
      EXPECT_EQ(1, device.StretchDIBits(c.picture, c.left, 1, c.width, 2, 0, nullptr, c.blend));
    const uint32_t got = device.GetBitmap()->GetPixel(c.probe_x, 1) | 0xFF000000;
    // Compares channel by channel with a margin of 1, as rounding may differ between the blending
    // and stretching routes.
    for (int ch = 0; ch < 24; ch += 8)
      EXPECT_NEAR((int)(c.want >> ch) & 0xFF, (int)(got >> ch) & 0xFF, 1) << std::hex << got;
    // The picture's top is row 1, so row 0 above the probe must still show the backdrop.
    EXPECT_EQ(c.back, device.GetBitmap()->GetPixel(c.probe_x, 0) | 0xFF000000);
  }
  // Masks are painted in their colour, through the clip.
  vx_dib mask;
  ASSERT_EQ(1, mask.Create(4, 1, VX_DIB_8bppMask));
  memset((uint8_t*)mask.GetScanline(0), 255, 4);
  vx_device device;
  ASSERT_EQ(1, device.Create(10, 4, VX_DIB_Rgb));
  device.GetBitmap()->Clear(0xFFFFFFFF);
  // The mask is placed on columns 2 to 5 and the clip ends before column 5, so column 4 is painted
  // and column 5 stays white.
  vx_rect clip(0, 0, 5, 4);
  device.SetClip_Rect(&clip);
  EXPECT_EQ(1, device.SetBitMask(&mask, 2, 2, 0xFF00FF00));
  EXPECT_EQ(0xFF00FF00u, device.GetBitmap()->GetPixel(4, 2));
  EXPECT_EQ(0xFFFFFFFFu, device.GetBitmap()->GetPixel(5, 2));
  // Stretched and mirrored: a mask whose left half is closed shows on the
  // right once mirrored.
  ((uint8_t*)mask.GetScanline(0))[0] = ((uint8_t*)mask.GetScanline(0))[1] = 0;
  device.GetBitmap()->Clear(0xFFFFFFFF);
  // From 8 with width -8 the mask covers columns 0 to 7 at two columns per mask pixel. Its open
  // right half lands on columns 0 to 3, which is why column 1 is painted.
  EXPECT_EQ(1, device.StretchBitMask(&mask, 8, 0, -8, 1, 0xFF0000FF));
  EXPECT_EQ(0xFF0000FFu, device.GetBitmap()->GetPixel(1, 0));
  EXPECT_EQ(0xFFFFFFFFu, device.GetBitmap()->GetPixel(6, 0));
}

}  // namespace

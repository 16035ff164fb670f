// Circle tangents, polygon smoothing and the outline filters.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ink_test_util.h"
#include "test_support.h"
#include "vx/vx_png.h"
#include "vx/vx_render_device.h"
#include "vx/vxg_ink.h"

using inktest::MakeNibPaint;
using inktest::Pt;

namespace {

std::string Q(const std::string& s) { return vxtest::ShellQuote(s); }

bool WritePng(const vx_dib& dib, const std::string& path) {
  vx_png_module png;
  return png.EncodeRows(dib.GetBuffer(), dib.GetWidth(), dib.GetHeight(), dib.GetPitch(),
                        dib.GetFormat(), nullptr,
                        vxi_stream_writer::CreateFileStreamWriter(path.c_str()), TRUE, FALSE);
}

}  // namespace

TEST(InkGeometry, Tangents) {
  struct Case {
    const char* what;
    float x1, y1, r1, x2, y2, r2;
    int ok;
    // Each tangent is stored as x and y on the first circle, then x and y on the second. Going
    // along positive x, left is the side with positive y.
    float left[4], right[4];
  } cases[] = {
      {"equal circles along x", 0, 0, 1, 10, 0, 1, 1, {0, 1, 10, 1}, {0, -1, 10, -1}},
      {"equal circles along y", 0, 0, 2, 0, 10, 2, 1, {-2, 0, -2, 10}, {2, 0, 2, 10}},
      {"one inside the other", 0, 0, 5, 3, 0, 1, 0, {}, {}},
      {"coincident centres", 4, 4, 1, 4, 4, 2, 0, {}, {}},
      // r1 − r2 = d/2: θ = 60°, touching at (r·cos 60°, ±r·sin 60°).
      {"shrinking", 0, 0, 4, 4, 0, 2, 1, {2, 3.4641f, 5, 1.7320f}, {2, -3.4641f, 5, -1.7320f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVXG_Tangency t;
    ASSERT_EQ(c.ok, t.CalculateTangency(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2));
    // No common outer tangent exists when one circle lies inside the other, so there is nothing to
    // read and the wanted arrays are empty.
    if (!c.ok) continue;
    float l[4], r[4];
    t.GetLeft(l[0], l[1], l[2], l[3]);
    t.GetRight(r[0], r[1], r[2], r[3]);
    for (int i = 0; i < 4; i++) {
      EXPECT_NEAR(c.left[i], l[i], 1e-3) << "left " << i;
      EXPECT_NEAR(c.right[i], r[i], 1e-3) << "right " << i;
    }
  }
}

TEST(InkGeometry, PolygonToBezier) {
  // The first point is repeated at the end, so five points describe four edges and the last corner
  // is the first one again.
  std::vector<VXG_PointF> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  vx_path straight;
  VXG_PolygonToBezier(&straight, square, 0);
  // One move point and three Bézier points per edge make 1 + 4 * 3 = 13. Edge e has its control
  // points at 1 + 3e and 2 + 3e and its end at 3 + 3e.
  ASSERT_EQ(13, straight.GetPointCount());
  EXPECT_EQ(VXPATH_MOVE, straight.GetFlag(0));
  EXPECT_EQ(VXPATH_BEZIER | VXPATH_CLOSE, straight.GetFlag(12));
  // Smoothing 0: each control point sits on its edge's end points.
  for (int e = 0; e < 4; e++) {
    EXPECT_FLOAT_EQ(square[e].x, straight.GetPointX(1 + 3 * e));
    EXPECT_FLOAT_EQ(square[e].y, straight.GetPointY(1 + 3 * e));
    EXPECT_FLOAT_EQ(square[e + 1].x, straight.GetPointX(2 + 3 * e));
    EXPECT_FLOAT_EQ(square[e + 1].y, straight.GetPointY(2 + 3 * e));
  }
  // Smoothed: at every corner, the first included, the incoming and
  // outgoing control points are collinear with the corner.
  vx_path smooth;
  VXG_PolygonToBezier(&smooth, square, 0.5f);
  for (int e = 0; e < 4; e++) {
    // For e = 0 this gives points 2, 3 and 4. For e = 3 the corner is point 12, which lies on the
    // start, so the outgoing control point wraps round to 1.
    int in = 2 + 3 * e, corner = 3 + 3 * e, out = (e == 3) ? 1 : 4 + 3 * e;
    float ax = smooth.GetPointX(corner) - smooth.GetPointX(in);
    float ay = smooth.GetPointY(corner) - smooth.GetPointY(in);
    float bx = smooth.GetPointX(out) - smooth.GetPointX(corner);
    float by = smooth.GetPointY(out) - smooth.GetPointY(corner);
    // A cross product of zero puts the three points on one line. The positive dot product below
    // adds that the curve goes on in the same direction and does not fold back at the corner.
    EXPECT_NEAR(0, ax * by - ay * bx, 1e-3) << "corner " << e;
    EXPECT_GT(ax * bx + ay * by, 0) << "corner " << e;
  }
  // An open polygon is still closed by the close flag.
  vx_path open;
  VXG_PolygonToBezier(&open, {{0, 0}, {10, 0}, {5, 8}}, 0.5f);
  // Three points that do not return to the start have two edges, so 1 + 2 * 3 = 7. The closing
  // side gets no curve of its own, only the flag on point 6.
  EXPECT_EQ(7, open.GetPointCount());
  EXPECT_TRUE(open.GetFlag(6) & VXPATH_CLOSE);
}

TEST(InkOutline, FilterSetAndSinglePoint) {
  vxg_paint_mgr mgr;
  vx_dib layer;
  ASSERT_TRUE(layer.Create(60, 60, VX_DIB_Argb));
  vxg_paint* paint = MakeNibPaint(mgr, &layer, 10);
  // Filters 1 and 2 exclude each other, and the paint starts with 1. So 2 is refused until 1 is
  // removed, and afterwards 1 is refused while 2 is set.
  EXPECT_EQ(0, paint->AddPathFilter(2));
  EXPECT_EQ(1, paint->RemovePathFilter(1));
  EXPECT_EQ(1, paint->AddPathFilter(2));
  EXPECT_EQ(0, paint->AddPathFilter(1));
  EXPECT_EQ(1, paint->RemovePathFilter(2));
  EXPECT_EQ(1, paint->AddPathFilter(3));
  vxg_ink_path* ink = paint->GetInkPath();
  // The stroke begins and ends at the same place and has no direction, so the outline has to fall
  // back to a single circle.
  ink->AddPoint(Pt(4, 30, 30, 1));
  ink->AddPoint(Pt(8, 30, 30, 1));
  vx_path* path = nullptr;
  ASSERT_EQ(1, ink->GeneratePSI(1, path));
  ASSERT_TRUE(path);
  // One closed circle of radius 5 about the pixel centre.
  pdf_rect box = path->GetBoundingBox();
  // Pixel index 30 has its centre at 30.5, and a diameter of 10 gives a radius of 5, hence the
  // limits 25.5 and 35.5.
  EXPECT_NEAR(25.5f, box.left, 0.6f);
  EXPECT_NEAR(35.5f, box.right, 0.6f);
  EXPECT_TRUE(path->GetFlag(path->GetPointCount() - 1) & VXPATH_CLOSE);
  // GeneratePSI hands the path over through its reference argument, and the caller deletes it.
  delete path;
  mgr.GetCanvas()->AttachLayer(nullptr);
}

TEST(InkOutline, StraightOutlineMatchesARoundCappedLine) {
  if (!vxtest::RequireTool("convert") || !vxtest::RequireTool("compare")) return;
  std::string dir = vxtest::ScratchDir();
  struct Case {
    const char* what;
    int size;
    float x0, y0, x1, y1;
  } cases[] = {
      {"horizontal at 12", 12, 20, 40, 150, 40},
      {"diagonal at 9", 9, 20, 20, 140, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxg_paint_mgr mgr;
    vx_dib layer;
    ASSERT_TRUE(layer.Create(170, 120, VX_DIB_Argb));
    layer.Clear(0);
    vxg_paint* paint = MakeNibPaint(mgr, &layer, c.size);
    paint->RemovePathFilter(1);
    ASSERT_EQ(1, paint->AddPathFilter(3));
    vxg_ink_path* ink = paint->GetInkPath();
    const int steps = 12;
    // Thirteen evenly spaced points make up the stroke, with separate flags for the first and the
    // last. On the horizontal case step 6 lies at x = 85 and is sent as 84.5.
    for (int i = 0; i <= steps; i++) {
      float t = (float)i / steps;
      int flags = i == 0 ? 4 : i == steps ? 10 : 2;
      // Input points are pixel indices; the ink path moves them to centres.
      ink->AddPoint(Pt(flags, c.x0 + (c.x1 - c.x0) * t - 0.5f, c.y0 + (c.y1 - c.y0) * t - 0.5f, 1));
    }
    vx_path* path = nullptr;
    ASSERT_EQ(1, ink->GeneratePSI(1, path));
    ASSERT_TRUE(path);
    vx_device dev;
    ASSERT_TRUE(dev.Attach(&layer));
    // With the non-zero rule, parts of the outline that overlap in the same direction stay filled
    // instead of cancelling out.
    ASSERT_TRUE(dev.DrawPath(path, nullptr, nullptr, 0xFF000000, 0, VX_FILLRULE_NONZERO));
    delete path;
    std::string ours = dir + "/ours.png", theirs = dir + "/theirs.png";
    ASSERT_TRUE(WritePng(layer, ours));
    char draw[200];
    // These are the coordinates without the half pixel taken off above, since the ink path adds it
    // back; both lines then share the same axis.
    snprintf(draw, sizeof draw, "line %g,%g %g,%g", c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(0, vxtest::RunCommand("convert -size 170x120 xc:none -fill none -stroke black "
                                    "-strokewidth " +
                                    std::to_string(c.size) + " -draw 'stroke-linecap round " +
                                    draw + "' " + Q(theirs)));
    std::string ob = dir + "/ob.png", tb = dir + "/tb.png", od = dir + "/od.png",
                td = dir + "/td.png";
    // Both pictures are reduced to black and white masks of their alpha, so different smoothing at
    // the edges does not count as a difference.
    for (auto& pr : {std::make_pair(ours, ob), std::make_pair(theirs, tb)})
      ASSERT_EQ(0, vxtest::RunCommand("convert " + Q(pr.first) + " -alpha extract -threshold 50% " +
                                      Q(pr.second)));
    // Growing a mask by one pixel gives the tolerance: an edge may be off by that much before it
    // is reported.
    ASSERT_EQ(0, vxtest::RunCommand("convert " + Q(ob) + " -morphology Dilate Disk:1 " + Q(od)));
    ASSERT_EQ(0, vxtest::RunCommand("convert " + Q(tb) + " -morphology Dilate Disk:1 " + Q(td)));
    // Darken keeps the darker pixel, so only what is white in both masks stays white. The pixels
    // in which this differs from `a` are those of `a` outside the grown mask, and their number is
    // returned.
    auto outside = [&](const std::string& a, const std::string& dil) {
      std::string both = dir + "/both.png", out;
      vxtest::RunCommand("convert " + Q(a) + " " + Q(dil) + " -compose Darken -composite " +
                         Q(both));
      // compare writes its count to standard error, hence the redirection, and its exit status is
      // not zero for images that differ, so only the number is used.
      vxtest::RunCommand("compare -metric AE " + Q(a) + " " + Q(both) + " null: 2>&1", &out);
      return atol(out.c_str());
    };
    // Both directions are needed: an empty or too thin outline would pass this check alone and
    // fails the next one.
    EXPECT_EQ(0, outside(ob, td)) << "ours outside theirs";
    EXPECT_EQ(0, outside(tb, od)) << "theirs outside ours";
    mgr.GetCanvas()->AttachLayer(nullptr);
  }
}

TEST(InkOutline, VectorPathsFillWithTheInk) {
  struct Case {
    const char* what;
    VXG_Color color;
    uint32_t want;
  } cases[] = {
      {"red", VXG_Color::Rgb(1, 0, 0), 0xFFFF0000},
      {"green", VXG_Color::Rgb(0, 1, 0), 0xFF00FF00},
      {"blue", VXG_Color::Rgb(0, 0, 1), 0xFF0000FF},
      {"grey", VXG_Color::Gray(0.5f), 0xFF808080},
  };
  // The wanted pixels are opaque ARGB values. Grey 0.5 is 127.5 of 255, rounded to 128 or 0x80.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vxg_paint_mgr mgr;
    vx_dib layer;
    ASSERT_TRUE(layer.Create(80, 60, VX_DIB_Argb));
    layer.Clear(0);
    vxg_paint* paint = MakeNibPaint(mgr, &layer, 12);
    mgr.GetCanvas()->SetFGColor(&c.color);
    paint->RemovePathFilter(1);
    ASSERT_EQ(1, paint->AddPathFilter(2));
    // Each entry holds the flags, x and y of one point, and together they form a horizontal stroke
    // along y = 30.
    const float track[][3] = {{4, 10, 30}, {2, 40, 30}, {10, 70, 30}};
    for (auto& t : track) {
      // The stroke is drawn piece by piece, with Prepare, one point and Render each time, so the
      // pieces have to join without gaps.
      ASSERT_EQ(1, paint->Prepare());
      paint->GetInkPath()->AddPoint(Pt((int)t[0], t[1], t[2], 1));
      ASSERT_EQ(3, paint->Render(nullptr));
    }
    // A width of 12 covers about y 24 to 36. Column 40 is where two pieces meet and column 12 lies
    // near the start, while (40, 5) is outside and stays empty.
    EXPECT_EQ(c.want, layer.GetPixel(40, 30));
    EXPECT_EQ(c.want, layer.GetPixel(12, 30));
    EXPECT_EQ(0u, layer.GetPixel(40, 5));
    mgr.GetCanvas()->AttachLayer(nullptr);
  }
}

// Figures for the ink tool, printed for the closing note rather than held
// to a clock: per point of a 200 Hz pen stroke the engine's render, the
// flush and the foreground repaint, beside the 5 ms a point has at that
// rate; and the commit's scan of a 3840 × 2160 layer beside ImageMagick's
// trim box of the same layer, which must be the same box.
#include <math.h>

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>

#include "../PathAnnot/pa_fixture.h"
#include "vx/vx_dib.h"

using namespace pafix;

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Text(const vx_rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

class flush_view : public ink_view {
 public:
  using ink_view::ink_view;
  void InvalidateForegroundView(const vx_rect* rect) override {
    if (rect) dirty.push_back(*rect);
  }
  std::vector<vx_rect> dirty;
};

TEST(IA_ToolBench, PenStrokeAndCommitScan) {
  VX_REQUIRE_TOOL("convert");
  annot_doc t(WriteDoc("ink_bench.pdf"), 3);
  t.d.view.reset();
  flush_view* view = new flush_view(&t.d.reader, t.doc());
  t.d.view.reset(view);
  view->foreground.resize(1920, 1080);
  view->current = view->GetPageView(0);
  view->current->SetPageViewRect(vx_rect(0, 0, 900, 900));
  auto* tool = dynamic_cast<CIA_ToolHandler*>(t.Use("tool_ink"));
  ASSERT_NE(nullptr, tool);
  ASSERT_EQ(1920, tool->GetLayer()->GetWidth());

  // Two seconds of handwriting loops sampled at 200 Hz.
  const int kPoints = 400;
  std::vector<vx_point> track;
  for (int i = 0; i < kPoints; i++) {
    double s = i / 200.0;
    track.push_back(
        vx_point((int)(100 + 300 * s + 40 * cos(s * 18)), (int)(400 + 60 * sin(s * 18))));
  }
  QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  screen.fill(Qt::white);
  double worst = 0, total = 0, later_worst = 0, first = 0;
  _RF_PointerInfo pen;
  for (int i = 0; i < kPoints; i++) {
    pen.m_fPressure = 0.3f + 0.5f * (float)fabs(sin(i / 30.0));
    view->dirty.clear();
    double t0 = Now();
    if (i == 0)
      t.doc()->OnLButtonDown(view->current, pen, track[i]);
    else if (i + 1 == kPoints)
      t.doc()->OnLButtonUp(view->current, pen, track[i]);
    else
      t.doc()->OnMouseMove(view->current, pen, track[i]);
    vx_rect area;
    for (const vx_rect& r : view->dirty) {
      if (area.IsEmpty())
        area = r;
      else
        area.Union(r);
    }
    if (!area.IsEmpty()) {
      QPainter painter(&screen);
      painter.setClipRect(QRect(area.left, area.top, area.Width(), area.Height()));
      tool->OnDrawForeground(view->current, &painter, area);
    }
    double dt = (Now() - t0) * 1e3;
    total += dt;
    worst = std::max(worst, dt);
    // The first point apart: what a press pays before the ink shows.
    if (i == 0) first = dt;
    if (i > 0) later_worst = std::max(later_worst, dt);
  }
  double mean = total / kPoints;
  printf(
      "ink point (render, flush, repaint): first %.3f ms, mean %.3f ms, worst %.3f ms, worst "
      "after the first %.3f ms; ratio to 5 ms: mean %.3f, worst after the first %.3f\n",
      first, mean, worst, later_worst, mean / 5, later_worst / 5);
  RecordProperty("point_mean_ms", std::to_string(mean));
  RecordProperty("point_worst_ms", std::to_string(worst));
  RecordProperty("point_first_ms", std::to_string(first));
  EXPECT_FALSE(CIA_ToolHandler::PaintedBox(tool->GetLayer()).IsEmpty());

  // The commit's scan on a 4K layer with strokes near two corners.
  vx_dib layer;
  ASSERT_TRUE(layer.Create(3840, 2160, VX_DIB_Argb));
  layer.Clear(0);
  for (int i = 0; i < 300; i++) {
    layer.SetPixel(211 + i, 333 + i / 3, 0xFF000000);
    layer.SetPixel(3500 + i / 2, 1900 + i / 5, 0x80000000);
  }
  double s0 = Now();
  vx_rect box;
  const int kScans = 5;
  for (int i = 0; i < kScans; i++) box = CIA_ToolHandler::PaintedBox(&layer);
  double ours = (Now() - s0) * 1e3 / kScans;
  EXPECT_EQ("211,333,3650,1960", Text(box));

  std::string png = vxtest::ScratchDir() + "/layer.png";
  QImage image(layer.GetBuffer(), 3840, 2160, (int)layer.GetPitch(), QImage::Format_ARGB32);
  ASSERT_TRUE(image.save(QString::fromStdString(png)));
  std::string out;
  double c0 = Now();
  ASSERT_EQ(0,
            vxtest::RunCommand("convert " + vxtest::ShellQuote(png) + " -format %@ info:", &out));
  double theirs = (Now() - c0) * 1e3;
  int w = 0, h = 0, x = 0, y = 0;
  ASSERT_EQ(4, sscanf(out.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y)) << out;
  EXPECT_EQ(Text(vx_rect(x, y, x + w, y + h)), Text(box)) << out;
  printf("commit scan of 3840 x 2160: ours %.3f ms, convert %.3f ms (ratio %.4f)\n", ours, theirs,
         ours / theirs);
  RecordProperty("scan_ms", std::to_string(ours));
  RecordProperty("convert_ms", std::to_string(theirs));
}

}  // namespace

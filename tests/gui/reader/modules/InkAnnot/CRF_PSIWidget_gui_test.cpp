// The handwriting canvas on a real display, driven by synthetic tablet and
// mouse events: pressure widens the line, the eraser end clears to
// transparent, a puck is left to Qt, tiny moves add nothing, a tap makes a
// dot, an origin image takes no ink until Clear drops it, and ruled rows
// sit where the row pitch puts them. Screenshots go to $VX_SCREENSHOT_DIR.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "InkAnnot/CRF_PSIWidget.h"
#include "test_support.h"
#include "vx/vx_dib.h"

namespace {

QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

uint8_t Alpha(const vx_dib* dib, int x, int y) { return (uint8_t)(dib->GetPixel(x, y) >> 24); }

int InkedPixels(const vx_dib* dib) {
  int n = 0;
  for (int y = 0; y < dib->GetHeight(); y++)
    for (int x = 0; x < dib->GetWidth(); x++) n += Alpha(dib, x, y) != 0;
  return n;
}

bool SameBits(const vx_dib* a, const vx_dib* b) {
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  for (int y = 0; y < a->GetHeight(); y++)
    for (int x = 0; x < a->GetWidth(); x++)
      if (a->GetPixel(x, y) != b->GetPixel(x, y)) return false;
  return true;
}

struct canvas {
  explicit canvas(int w = 300, int h = 120) : widget(new CRF_PSIWidget(nullptr)) {
    widget->setFixedSize(w, h);
    widget->move(40, 40);
    widget->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
  }
  // Sends one tablet event; answers whether the widget accepted it.
  bool Tablet(QEvent::Type type, QPoint at, QTabletEvent::PointerType pointer, double pressure) {
    QTabletEvent e(type, QPointF(at), QPointF(widget->mapToGlobal(at)), QTabletEvent::Stylus,
                   pointer, pressure, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton,
                   type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
    e.setAccepted(false);
    QApplication::sendEvent(widget.get(), &e);
    return e.isAccepted();
  }
  void Stroke(const std::vector<QPoint>& points, QTabletEvent::PointerType pointer,
              double pressure) {
    Tablet(QEvent::TabletPress, points.front(), pointer, pressure);
    for (size_t i = 1; i < points.size(); i++)
      Tablet(QEvent::TabletMove, points[i], pointer, pressure);
    Tablet(QEvent::TabletRelease, points.back(), pointer, pressure);
  }
  // A horizontal line from x0 to x1 at y, one point every 4 pixels.
  void Line(int x0, int x1, int y, QTabletEvent::PointerType pointer, double pressure) {
    std::vector<QPoint> points;
    for (int x = x0; x <= x1; x += 4) points.push_back(QPoint(x, y));
    Stroke(points, pointer, pressure);
  }
  std::unique_ptr<CRF_PSIWidget> widget;
};

TEST(PSICanvas, PressureWidensTheLine) {
  canvas c(300, 200);
  ASSERT_NE(c.widget->GetCanvas(), nullptr);
  c.widget->SetInkDiameter(12);
  const double pressures[] = {0.2, 0.5, 1.0};
  std::vector<int> widths;
  int y = 40;
  for (double p : pressures) {
    c.Line(40, 260, y, QTabletEvent::Pen, p);
    // Only this line's band: the others are 60 pixels away.
    int n = 0;
    for (int row = y - 25; row <= y + 25; row++) n += Alpha(c.widget->GetCanvas(), 150, row) >= 128;
    widths.push_back(n);
    y += 60;
  }
  EXPECT_GT(widths[0], 0);
  EXPECT_LE(widths[0], widths[1]);
  EXPECT_LT(widths[0], widths[2]) << widths[0] << " " << widths[1] << " " << widths[2];
  // Full pressure draws about the nib's diameter; the ink is black.
  EXPECT_GE(widths[2], 9);
  EXPECT_LE(widths[2], 15);
  EXPECT_EQ(c.widget->GetCanvas()->GetPixel(150, 160) & 0xFFFFFF, 0u);
  EXPECT_TRUE(c.widget->IsModified());
  QTest::qWait(50);
  c.widget->grab().save(ShotPath("psi-canvas-pressure.png"));
}

TEST(PSICanvas, EraserEndClearsToTransparent) {
  canvas c;
  c.widget->SetInkDiameter(6);
  c.Line(20, 280, 60, QTabletEvent::Pen, 1.0);
  ASSERT_EQ(Alpha(c.widget->GetCanvas(), 150, 60), 255);
  ASSERT_EQ(Alpha(c.widget->GetCanvas(), 60, 60), 255);
  // The eraser end across the middle of the line (its nib is the square
  // of the pen's diameter).
  c.Stroke({QPoint(150, 20), QPoint(150, 40), QPoint(150, 60), QPoint(150, 80), QPoint(150, 100)},
           QTabletEvent::Eraser, 1.0);
  EXPECT_EQ(Alpha(c.widget->GetCanvas(), 150, 60), 0);
  EXPECT_EQ(Alpha(c.widget->GetCanvas(), 148, 60), 0);
  // Far from the eraser the ink stays.
  EXPECT_EQ(Alpha(c.widget->GetCanvas(), 60, 60), 255);
  QTest::qWait(50);
  c.widget->grab().save(ShotPath("psi-canvas-eraser.png"));
  // Back to the pen: it draws again over the erased place.
  c.Line(100, 200, 60, QTabletEvent::Pen, 1.0);
  EXPECT_EQ(Alpha(c.widget->GetCanvas(), 150, 60), 255);
}

TEST(PSICanvas, OnlyPenAndEraserAreTaken) {
  canvas c;
  struct row {
    QTabletEvent::PointerType pointer;
    bool taken;
  } rows[] = {{QTabletEvent::Pen, true},
              {QTabletEvent::Eraser, true},
              {QTabletEvent::Cursor, false},
              {QTabletEvent::UnknownPointer, false}};
  for (const row& r : rows) {
    canvas fresh;
    EXPECT_EQ(fresh.Tablet(QEvent::TabletPress, QPoint(50, 50), r.pointer, 1), r.taken)
        << r.pointer;
    EXPECT_EQ(fresh.Tablet(QEvent::TabletMove, QPoint(90, 50), r.pointer, 1), r.taken);
    EXPECT_EQ(fresh.Tablet(QEvent::TabletRelease, QPoint(90, 50), r.pointer, 1), r.taken);
    if (!r.taken) {
      // A puck leaves no ink and no change.
      EXPECT_EQ(InkedPixels(fresh.widget->GetCanvas()), 0);
      EXPECT_FALSE(fresh.widget->IsModified());
    }
  }
}

TEST(PSICanvas, TinyMovesAddNothingAndATapMakesADot) {
  // The same start and end with moves under 2 pixels from the last ink
  // point between them, and without: the same pixels.
  canvas jitter, plain;
  jitter.Stroke({QPoint(50, 50), QPoint(51, 50), QPoint(50, 51), QPoint(51, 51), QPoint(49, 50),
                 QPoint(120, 60)},
                QTabletEvent::Pen, 0.8);
  plain.Stroke({QPoint(50, 50), QPoint(120, 60)}, QTabletEvent::Pen, 0.8);
  EXPECT_GT(InkedPixels(plain.widget->GetCanvas()), 0);
  EXPECT_TRUE(SameBits(jitter.widget->GetCanvas(), plain.widget->GetCanvas()));
  // A move 2 pixels away does count.
  canvas moved;
  moved.Stroke({QPoint(50, 50), QPoint(52, 50), QPoint(120, 60)}, QTabletEvent::Pen, 0.8);
  EXPECT_FALSE(SameBits(moved.widget->GetCanvas(), plain.widget->GetCanvas()));

  // Press and release in one place: a dot around it, nothing far away.
  struct tap {
    const char* how;
    std::function<void(canvas&)> draw;
  } taps[] = {
      {"pen", [](canvas& c) { c.Stroke({QPoint(150, 60)}, QTabletEvent::Pen, 1.0); }},
      {"mouse",
       [](canvas& c) {
         QTest::mousePress(c.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 60));
         QTest::mouseRelease(c.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 60));
       }},
      {"right button",
       [](canvas& c) {
         QTest::mousePress(c.widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(150, 60));
         QTest::mouseRelease(c.widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(150, 60));
       }},
  };
  for (const tap& t : taps) {
    canvas c;
    c.widget->SetInkDiameter(8);
    t.draw(c);
    const vx_dib* ink = c.widget->GetCanvas();
    EXPECT_EQ(Alpha(ink, 150, 60), 255) << t.how;
    EXPECT_GT(InkedPixels(ink), 20) << t.how;
    EXPECT_LT(InkedPixels(ink), 200) << t.how;
    EXPECT_EQ(Alpha(ink, 150, 80), 0) << t.how;
    EXPECT_TRUE(c.widget->IsModified()) << t.how;
  }
}

TEST(PSICanvas, MouseStrokeDraws) {
  canvas c;
  QTest::mousePress(c.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  for (int x = 34; x <= 250; x += 4) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 30 + x / 10), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(c.widget.get(), &move);
  }
  QTest::mouseRelease(c.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 55));
  EXPECT_EQ(Alpha(c.widget->GetCanvas(), 140, 44), 255);
  EXPECT_EQ(Alpha(c.widget->GetCanvas(), 140, 90), 0);
}

// A 30 × 10 picture: red left half, blue right half.
std::unique_ptr<vx_dib> TwoColours() {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(30, 10, VX_DIB_Rgb));
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 30; x++) dib->SetPixel(x, y, x < 15 ? 0xFFFF0000 : 0xFF0000FF);
  return dib;
}

TEST(PSICanvas, OriginImageTakesNoInkUntilCleared) {
  std::unique_ptr<vx_dib> origin = TwoColours();
  std::unique_ptr<CRF_PSIWidget> w(new CRF_PSIWidget(nullptr));
  w->SetOriginImage(origin.get());
  w->setFixedSize(300, 100);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  const vx_dib* ink = w->GetCanvas();
  ASSERT_NE(ink, nullptr);
  // Stretched over the whole canvas.
  EXPECT_EQ(ink->GetPixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(ink->GetPixel(140, 90), 0xFFFF0000u);
  EXPECT_EQ(ink->GetPixel(160, 10), 0xFF0000FFu);
  EXPECT_EQ(ink->GetPixel(290, 90), 0xFF0000FFu);
  EXPECT_FALSE(w->IsModified());
  std::unique_ptr<vx_dib> before(ink->Clone());

  // No input draws: pen, mouse, nor direct points.
  QTabletEvent press(QEvent::TabletPress, QPointF(50, 50), QPointF(50, 50), QTabletEvent::Stylus,
                     QTabletEvent::Pen, 1, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton,
                     Qt::LeftButton);
  QApplication::sendEvent(w.get(), &press);
  QTest::mousePress(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  w->MoveTo(vx_point(20, 20), 0, 1);
  w->LineTo(vx_point(200, 60), 0, 1);
  w->EndLine(vx_point(220, 60), 0, 1);
  EXPECT_TRUE(SameBits(before.get(), w->GetCanvas()));
  EXPECT_FALSE(w->IsModified());
  // The picture comes back at every resize.
  w->setFixedSize(200, 50);
  QTest::qWait(20);
  EXPECT_EQ(w->GetCanvas()->GetWidth(), 200);
  EXPECT_EQ(w->GetCanvas()->GetPixel(190, 45), 0xFF0000FFu);

  // Clear drops the picture: the canvas is empty and takes ink again.
  w->Clear();
  EXPECT_EQ(w->GetOriginImage(), nullptr);
  EXPECT_EQ(InkedPixels(w->GetCanvas()), 0);
  EXPECT_TRUE(w->IsCleared());
  EXPECT_FALSE(w->IsModified());
  w->MoveTo(vx_point(20, 25), 0, 1);
  w->LineTo(vx_point(100, 25), 0, 1);
  w->EndLine(vx_point(180, 25), 0, 1);
  EXPECT_EQ(Alpha(w->GetCanvas(), 100, 25), 255);
  EXPECT_TRUE(w->IsModified());
  // A resize after that keeps no picture.
  w->setFixedSize(210, 50);
  QTest::qWait(20);
  EXPECT_EQ(InkedPixels(w->GetCanvas()), 0);
}

TEST(PSICanvas, SetImageCentresThePicture) {
  canvas c(100, 50);
  c.Line(10, 90, 5, QTabletEvent::Pen, 1.0);
  std::unique_ptr<vx_dib> picture = TwoColours();
  c.widget->SetImage(picture.get());
  const vx_dib* ink = c.widget->GetCanvas();
  // Left (100 - 30) / 2 = 35, top (50 - 10) / 2 = 20; the rest cleared.
  EXPECT_EQ(ink->GetPixel(35, 20), 0xFFFF0000u);
  EXPECT_EQ(ink->GetPixel(64, 29), 0xFF0000FFu);
  EXPECT_EQ(Alpha(ink, 34, 20), 0);
  EXPECT_EQ(Alpha(ink, 65, 29), 0);
  EXPECT_EQ(Alpha(ink, 35, 19), 0);
  EXPECT_EQ(Alpha(ink, 50, 5), 0);
  EXPECT_EQ(InkedPixels(ink), 300);
  EXPECT_TRUE(c.widget->IsModified());
}

TEST(PSICanvas, RuledRowsForMultiLineInput) {
  // Row height 40 at scale 1.5: a pitch of 60 pixels, five lines in 300.
  EXPECT_EQ(CRF_PSIWidget::RowLines(300, 40, 1.5f), (std::vector<int>{60, 120, 180, 240, 300}));
  EXPECT_EQ(CRF_PSIWidget::RowLines(299, 40, 1.5f), (std::vector<int>{60, 120, 180, 240}));
  EXPECT_EQ(CRF_PSIWidget::RowLines(100, 12.5f, 2.0f), (std::vector<int>{25, 50, 75, 100}));
  // No row height rules nothing rather than every pixel row.
  EXPECT_TRUE(CRF_PSIWidget::RowLines(300, 0, 1.5f).empty());
  EXPECT_TRUE(CRF_PSIWidget::RowLines(300, NAN, 1.5f).empty());

  canvas c(300, 300);
  c.widget->SetMultiLine(1);
  c.widget->SetRowHeightAndScale(40, 1.5f);
  c.widget->update();
  QTest::qWait(50);
  const QImage shot = c.widget->grab().toImage();
  shot.save(ShotPath("psi-canvas-rows.png"));
  auto greyIn = [&](int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x <= x1; x++) n += shot.pixel(x, y) != qRgb(255, 255, 255);
    return n;
  };
  // Dashed lines from x = 7 to 292 on the rows, white paper between.
  for (int y : {60, 120, 180, 240}) {
    EXPECT_GT(greyIn(y, 7, 292), 40) << y;
    EXPECT_EQ(greyIn(y, 0, 5), 0) << y;
    EXPECT_EQ(greyIn(y, 294, 299), 0) << y;
  }
  for (int y : {30, 90, 150, 210, 270}) EXPECT_EQ(greyIn(y, 0, 299), 0) << y;
  // Single-line input has no rows.
  c.widget->SetMultiLine(0);
  c.widget->update();
  QTest::qWait(50);
  const QImage plain = c.widget->grab().toImage();
  for (int y = 0; y < 300; y++)
    for (int x = 0; x < 300; x += 7) ASSERT_EQ(plain.pixel(x, y), qRgb(255, 255, 255));
}

TEST(PSICanvas, TouchIsLeftToQt) {
  canvas c;
  c.widget->setAttribute(Qt::WA_AcceptTouchEvents);
  // Not taken, so Qt turns the touch into mouse input.
  QTouchEvent touch(QEvent::TouchBegin);
  touch.setAccepted(true);
  QApplication::sendEvent(c.widget.get(), &touch);
  EXPECT_FALSE(touch.isAccepted());
  EXPECT_EQ(InkedPixels(c.widget->GetCanvas()), 0);
}

// The figure for the closing note, not held to a clock: one pen event on a
// 2500 × 500 canvas until the repaint has run, beside the 16 ms of a
// 60 Hz frame.
TEST(PSICanvasBench, TabletEventToRepaint) {
  canvas c(2500, 500);
  ASSERT_EQ(c.widget->GetCanvas()->GetWidth(), 2500);
  const int kPoints = 400;
  using clock = std::chrono::steady_clock;
  double total = 0;
  std::vector<double> times;
  for (int i = 0; i < kPoints; i++) {
    const QPoint at(100 + i * 5, 250 + (int)(120 * std::sin(i / 15.0)));
    const QEvent::Type type = i == 0             ? QEvent::TabletPress
                              : i + 1 == kPoints ? QEvent::TabletRelease
                                                 : QEvent::TabletMove;
    const auto t0 = clock::now();
    c.Tablet(type, at, QTabletEvent::Pen, 0.3 + 0.6 * std::fabs(std::sin(i / 40.0)));
    QApplication::processEvents();  // the update the engine's flush asked for
    const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    total += ms;
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  const double mean = total / kPoints, p95 = times[kPoints * 95 / 100];
  std::printf(
      "[bench] psi canvas 2500x500: tablet event to repaint mean %.3f ms, median %.3f ms, "
      "95th %.3f ms, worst %.3f ms; frame 16 ms; ratios mean/16 = %.3f, 95th/16 = %.3f\n",
      mean, times[kPoints / 2], p95, times.back(), mean / 16.0, p95 / 16.0);
  EXPECT_GT(InkedPixels(c.widget->GetCanvas()), 1000);
}

}  // namespace

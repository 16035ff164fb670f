// The handwriting dialog on a real display, through the form filler's
// handwriting hook that every reader window fills: the canvas size, pen
// and title for a field, fitting a wide field to the screen, the outcomes
// of Complete, Clear and Cancel, the page's switch that hides Clear, and
// the picture flattened onto white or kept transparent. A synthetic pen
// draws; screenshots go to $VX_SCREENSHOT_DIR.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabletEvent>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InkAnnot/CRF_PSIWidget.h"
#include "PFF_Handwriting.h"
#include "RF_HandwrittingDlg.h"
#include "VexoReader.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"
#include "vx/vx_dib.h"

namespace {

QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

void Pen(CRF_PSIWidget* canvas, QEvent::Type type, QPoint at, double pressure) {
  QTabletEvent e(type, QPointF(at), QPointF(canvas->mapToGlobal(at)), QTabletEvent::Stylus,
                 QTabletEvent::Pen, pressure, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton,
                 type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
  QApplication::sendEvent(canvas, &e);
}

// A horizontal pen stroke across the canvas at height y.
void Stroke(CRF_PSIWidget* canvas, int x0, int x1, int y) {
  Pen(canvas, QEvent::TabletPress, QPoint(x0, y), 1);
  for (int x = x0 + 4; x < x1; x += 4) Pen(canvas, QEvent::TabletMove, QPoint(x, y), 1);
  Pen(canvas, QEvent::TabletRelease, QPoint(x1, y), 1);
}

// What the dialog showed while it ran.
struct seen {
  int shown = 0;
  QSize canvas;
  QString title;
  int pen = 0;
  float ppp = 0;
  bool clearVisible = false;
};

class HandwritingDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    RF_SetHandwritingDialog(nullptr);
    // The window's constructor installs the dialog in the hook.
    m_pWindow.reset(new VexoReader(nullptr, 1));
    m_pWindow->m_bDisableClearHandwriting = 0;
    // No screen adaptation: a field point is five canvas pixels.
    CRF_App* app = CRF_App::Get();
    app->m_fXScale = 1 / app->GetXDPIRatio();
    app->m_fYScale = 1 / app->GetYDPIRatio();
  }
  void TearDown() override {
    RF_SetHandwrittingDlgShownHook(nullptr);
    m_pWindow.reset();
    RF_SetHandwritingDialog(nullptr);
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // Runs the dialog through the hook; `steps` acts on it once shown.
  vx_dib* Run(const pdf_rect& rect, float fontSize, int multiLine, int flatten, vx_dib* current,
              std::function<void(RF_HandwrittingDlg*)> steps, int& cleared, float& xdpi,
              float& ydpi) {
    RF_SetHandwrittingDlgShownHook([this, steps](RF_HandwrittingDlg* dlg) {
      m_Seen.shown++;
      m_Seen.canvas = dlg->GetCanvas()->size();
      m_Seen.title = dlg->windowTitle();
      m_Seen.pen = dlg->GetCanvas()->GetInkDiameter();
      m_Seen.ppp = dlg->GetPixelsPerPoint();
      m_Seen.clearVisible = dlg->GetClearButton()->isVisible();
      steps(dlg);
    });
    return RF_AquireHandwrittingDialog(m_pWindow.get(), nullptr, rect, fontSize, multiLine, flatten,
                                       current, cleared, xdpi, ydpi);
  }
  QString m_Folder;
  std::unique_ptr<VexoReader> m_pWindow;
  seen m_Seen;
};

void DrawAndComplete(RF_HandwrittingDlg* dlg) {
  const QSize size = dlg->GetCanvas()->size();
  Stroke(dlg->GetCanvas(), 10, size.width() - 10, size.height() / 2);
  QTest::mouseClick(dlg->GetCompleteButton(), Qt::LeftButton);
}

TEST_F(HandwritingDialog, CanvasSizePenAndResolutionForAField) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  ASSERT_GE(area.width(), 700) << "the display is too small for the canvases";
  CRF_App* app = CRF_App::Get();
  struct row {
    const char* name;
    float adapt;    // the screen adaptation of dialog sizes
    pdf_rect rect;  // left, right, bottom, top
    int width, height, pen;
    const char* title;
    float dpi;
  } rows[] = {
      {"100 x 20 pt", 1, pdf_rect(50, 150, 300, 320), 500, 100, 5, "Scale ratio: 5", 360},
      {"zero width", 1, pdf_rect(80, 80, 300, 320), 188, 100, 5, "Scale ratio: 5", 360},
      {"zero height", 1, pdf_rect(50, 150, 300, 300), 500, 188, 5, "Scale ratio: 5", 360},
      {"adapted screen", 1.25f, pdf_rect(50, 150, 300, 320), 625, 125, 6, "Scale ratio: 6.25", 450},
      {"too wide", 1, pdf_rect(0, 400, 300, 320), 0, 0, 0, nullptr, 0},  // fitted below
  };
  for (const row& r : rows) {
    // Cancels the display's own DPI ratio, so the row's adaptation holds.
    app->m_fXScale = r.adapt / app->GetXDPIRatio();
    app->m_fYScale = r.adapt / app->GetYDPIRatio();
    m_Seen = seen();
    int cleared = 0;
    float xdpi = 0, ydpi = 0;
    std::unique_ptr<vx_dib> picture(
        Run(r.rect, 0, 0, 1, nullptr, DrawAndComplete, cleared, xdpi, ydpi));
    ASSERT_EQ(m_Seen.shown, 1) << r.name;
    ASSERT_NE(picture, nullptr) << r.name;
    EXPECT_EQ(picture->GetWidth(), m_Seen.canvas.width()) << r.name;
    EXPECT_EQ(picture->GetHeight(), m_Seen.canvas.height()) << r.name;
    EXPECT_EQ(xdpi, ydpi) << r.name;
    EXPECT_EQ(cleared, 0) << r.name;
    // Placed back at its resolution the picture covers the field (a field
    // side of nothing takes the canvas's 187.5 default instead).
    if (r.rect.Width() > 0) {
      EXPECT_NEAR(picture->GetWidth() / xdpi * 72, r.rect.Width(), 36.0 / xdpi) << r.name;
    }
    if (r.rect.Height() > 0) {
      EXPECT_NEAR(picture->GetHeight() / ydpi * 72, r.rect.Height(), 36.0 / ydpi) << r.name;
    }
    if (r.width) {
      EXPECT_EQ(m_Seen.canvas, QSize(r.width, r.height)) << r.name;
      EXPECT_EQ(m_Seen.title, QString::fromUtf8(r.title)) << r.name;
      EXPECT_EQ(m_Seen.pen, r.pen) << r.name;
      EXPECT_NEAR(xdpi, r.dpi, 0.01) << r.name;
    } else {
      // Scaled down by the width ratio: the canvas fills the room beside
      // the frame, and the title and resolution fall with the scale.
      const int room = area.width() - 32;
      ASSERT_LT(room, 2000);
      EXPECT_EQ(m_Seen.canvas.width(), room) << r.name;
      EXPECT_NEAR(m_Seen.canvas.height(), 100.0 * room / 2000, 0.51) << r.name;
      EXPECT_NEAR(m_Seen.ppp, 5.0f * room / 2000, 1e-4) << r.name;
      EXPECT_EQ(m_Seen.title,
                QStringLiteral("Scale ratio: %1").arg(QString::number(m_Seen.ppp, 'g', 6)));
      EXPECT_NE(m_Seen.title, QStringLiteral("Scale ratio: 5"));
      EXPECT_EQ(m_Seen.pen, (int)m_Seen.ppp);
    }
  }
}

// A 100 × 20 picture: black bar on white, as a field's earlier writing.
std::unique_ptr<vx_dib> EarlierWriting() {
  std::unique_ptr<vx_dib> dib(new vx_dib);
  EXPECT_TRUE(dib->Create(100, 20, VX_DIB_Rgb));
  dib->Clear(0xFFFFFFFF);
  for (int x = 10; x < 90; x++) dib->SetPixel(x, 10, 0xFF000000);
  return dib;
}

TEST_F(HandwritingDialog, CompleteClearAndCancel) {
  auto click = [](QPushButton* (RF_HandwrittingDlg::*button)() const) {
    return
        [button](RF_HandwrittingDlg* dlg) { QTest::mouseClick((dlg->*button)(), Qt::LeftButton); };
  };
  auto draw = [](RF_HandwrittingDlg* dlg) { Stroke(dlg->GetCanvas(), 20, 400, 40); };
  auto steps = [](std::vector<std::function<void(RF_HandwrittingDlg*)>> list) {
    return [list](RF_HandwrittingDlg* dlg) {
      for (auto& step : list) step(dlg);
    };
  };
  const auto complete = click(&RF_HandwrittingDlg::GetCompleteButton);
  const auto clear = click(&RF_HandwrittingDlg::GetClearButton);
  const auto cancel = click(&RF_HandwrittingDlg::GetCancelButton);
  struct row {
    const char* name;
    bool current;
    std::function<void(RF_HandwrittingDlg*)> steps;
    bool picture;
    int cleared;  // -1: left as the caller set it
    bool outputsTouched;
  } rows[] = {
      {"complete without drawing", true, complete, false, -1, false},
      {"the earlier writing takes no ink", true, steps({draw, complete}), false, -1, false},
      {"clear and complete", true, steps({clear, complete}), false, 1, false},
      {"clear, draw, complete", true, steps({clear, draw, complete}), true, -1, true},
      {"draw and complete", false, steps({draw, complete}), true, -1, true},
      {"clear without a picture", false, steps({clear, complete}), false, -1, false},
      {"draw and cancel", false, steps({draw, cancel}), false, -1, false},
      {"clear and cancel", true, steps({clear, cancel}), false, -1, false},
      {"draw and close", false, steps({draw, [](RF_HandwrittingDlg* dlg) { dlg->close(); }}), false,
       -1, false},
  };
  for (const row& r : rows) {
    std::unique_ptr<vx_dib> current = r.current ? EarlierWriting() : nullptr;
    RF_SetHandwrittingDlgShownHook(r.steps);
    // Called directly: the hook's dispatcher resets the outputs first.
    int cleared = -7;
    float xdpi = -1, ydpi = -2;
    std::unique_ptr<vx_dib> picture(RF_ShowHandwrittingDialog(m_pWindow.get(), nullptr,
                                                              pdf_rect(50, 150, 300, 320), 0, 0, 1,
                                                              current.get(), cleared, xdpi, ydpi));
    EXPECT_EQ(picture != nullptr, r.picture) << r.name;
    EXPECT_EQ(cleared, r.cleared == -1 ? -7 : r.cleared) << r.name;
    if (r.outputsTouched) {
      EXPECT_FLOAT_EQ(xdpi, 360) << r.name;
      EXPECT_FLOAT_EQ(ydpi, 360) << r.name;
    } else {
      EXPECT_EQ(xdpi, -1) << r.name;
      EXPECT_EQ(ydpi, -2) << r.name;
    }
    if (picture) {
      // Ink where the stroke went, and only there: the earlier writing
      // is gone after Clear.
      EXPECT_EQ(picture->GetPixel(200, 40) & 0xFFFFFF, 0u) << r.name;
      EXPECT_EQ(picture->GetPixel(250, 50), 0xFFFFFFFFu) << r.name;
    }
  }
}

TEST_F(HandwritingDialog, PageSwitchHidesClear) {
  for (int disable : {1, 0}) {
    m_pWindow->m_bDisableClearHandwriting = disable;
    m_Seen = seen();
    int cleared = 0;
    float xdpi = 0, ydpi = 0;
    delete Run(
        pdf_rect(0, 100, 0, 20), 0, 0, 1, nullptr,
        [](RF_HandwrittingDlg* dlg) { dlg->cancel_pressed(); }, cleared, xdpi, ydpi);
    EXPECT_EQ(m_Seen.shown, 1);
    EXPECT_EQ(m_Seen.clearVisible, disable == 0) << disable;
  }
}

TEST_F(HandwritingDialog, FlattenedOnWhiteOrKeptTransparent) {
  for (int flatten : {1, 0}) {
    int cleared = 0;
    float xdpi = 0, ydpi = 0;
    std::unique_ptr<vx_dib> picture(
        Run(pdf_rect(0, 100, 0, 20), 0, 0, flatten, nullptr, DrawAndComplete, cleared, xdpi, ydpi));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->HasAlpha(), flatten == 0) << flatten;
    // The stroke at mid-height is black ink; the corner is paper.
    EXPECT_EQ(picture->GetPixel(250, 50), 0xFF000000u) << flatten;
    EXPECT_EQ(picture->GetPixel(3, 3), flatten ? 0xFFFFFFFFu : 0u) << flatten;
  }
}

TEST_F(HandwritingDialog, MultiLineRowsPictureAndMessage) {
  int cleared = 0;
  float xdpi = 0, ydpi = 0;
  QImage shot;
  auto steps = [&shot](RF_HandwrittingDlg* dlg) {
    dlg->showMessage(QStringLiteral("Write in the box"));
    EXPECT_EQ(dlg->GetMessageLabel()->text(), QStringLiteral("Write in the box"));
    // 200 × 100 pixels at 144 dpi are 100 × 50 points: drawn that size,
    // centred on the 500 × 200 canvas.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setDotsPerMeterX(5669);
    picture.setDotsPerMeterY(5669);
    dlg->showImage(picture);
    const vx_dib* ink = dlg->GetCanvas()->GetCanvas();
    EXPECT_EQ(ink->GetPixel(200, 75), 0xFFFF0000u);
    EXPECT_EQ(ink->GetPixel(299, 124), 0xFFFF0000u);
    EXPECT_EQ(ink->GetPixel(199, 75) >> 24, 0u);
    EXPECT_EQ(ink->GetPixel(300, 124) >> 24, 0u);
    EXPECT_EQ(ink->GetPixel(250, 74) >> 24, 0u);
    EXPECT_EQ(ink->GetPixel(250, 125) >> 24, 0u);
    Stroke(dlg->GetCanvas(), 30, 470, 30);
    Stroke(dlg->GetCanvas(), 60, 440, 160);
    QTest::qWait(150);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = dlg->frameGeometry();
    shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    QTest::mouseClick(dlg->GetCompleteButton(), Qt::LeftButton);
  };
  // A multi-line field of 100 × 40 points with 12-point text: rows every
  // 60 pixels.
  std::unique_ptr<vx_dib> picture(
      Run(pdf_rect(0, 100, 0, 40), 12, 1, 1, nullptr, steps, cleared, xdpi, ydpi));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetPixel(250, 100), 0xFFFF0000u);
  EXPECT_EQ(picture->GetPixel(250, 30) & 0xFFFFFF, 0u);
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(ShotPath("psi-handwriting-dialog.png")));
}

}  // namespace

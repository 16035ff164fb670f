// The thumbnails panel: cells of the panel layout, the pictures beside
// pdftoppm's, clicks and drags that move the main view, the red frame,
// scroll actions, and closing before the frame's view.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "../framework/document/docmodel_fixture.h"
#include "VexoPanels.h"
#include "vexo_window_fixture.h"

using namespace vexofix;

namespace {

// Letter pages, each with a differently placed block of colour, turned
// by `rotate` degrees.
std::string LetterFile(const std::string& name, int pages, int rotate = 0) {
  std::string kids;
  for (int i = 0; i < pages; i++) kids += std::to_string(3 + 2 * i) + " 0 R ";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>"};
  for (int i = 0; i < pages; i++) {
    const std::string content = std::to_string(0.2 + 0.1 * (i % 6)) + " 0.3 0.7 rg " +
                                std::to_string(50 + 40 * (i % 8)) + " " +
                                std::to_string(100 + 50 * (i % 9)) + " 220 300 re f 0 0 0 RG 8 w " +
                                "60 60 m 550 730 l S";
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " +
                     std::to_string(rotate) + " /Contents " + std::to_string(4 + 2 * i) +
                     " 0 R >>");
    bodies.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                     "\nendstream");
  }
  std::string path = vxtest::ScratchDir() + "/" + name;
  vxtest::WriteFile(path, pdfopen::BuildPdf(bodies).data);
  return path;
}

bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 64 && std::abs(qGreen(a) - qGreen(b)) <= 64 &&
         std::abs(qBlue(a) - qBlue(b)) <= 64;
}

// The share of pixels of `a` that no pixel of `b` within one pixel matches.
double Differing(const QImage& a, const QImage& b) {
  int differ = 0;
  for (int y = 0; y < a.height(); y++)
    for (int x = 0; x < a.width(); x++) {
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; dy++)
        for (int dx = -1; dx <= 1 && !found; dx++) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < b.width() && ny < b.height())
            found = Near(a.pixel(x, y), b.pixel(nx, ny));
        }
      differ += !found;
    }
  const int total = a.width() * a.height();
  return total > 0 ? (double)differ / total : 1;
}

TEST(VexoThumbnailWidget, CellsPicturesAndClicks) {
  VX_REQUIRE_TOOL("pdftoppm");
  shown_window s(1200, 900);
  const std::string path = LetterFile("thumbs.pdf", 6);
  VexoPDFViewer* f = s.Open(path);
  ASSERT_TRUE(f);
  f->SetNavigateMode(RF_NAVIGATE_THUMBNAILS);
  Flush();
  VexoThumbnailWidget* panel =
      qobject_cast<VexoThumbnailWidget*>(f->GetNavigateStack()->currentWidget());
  ASSERT_TRUE(panel);
  VexoThumbnailView* view = panel->GetThumbnailView();
  CRF_PDFViewer* viewer = view->GetViewer();
  ASSERT_TRUE(viewer);
  // Each page is drawn at 0.18 of its size at the screen's DPI, in a cell
  // 20 by 31 pixels larger: the distance from one page to the next.
  auto expectCells = [viewer](int dpiX, int dpiY) {
    const int w = qRound(612 * 0.18 * dpiX / 72), h = qRound(792 * 0.18 * dpiY / 72);
    for (int i = 0; i < viewer->GetPageCount(); i++) {
      const vx_rect r = viewer->GetPage(i)->GetLayoutRect();
      EXPECT_EQ(r.Width(), w) << i;
      EXPECT_EQ(r.Height(), h) << i;
      if (i == 0) continue;
      const vx_rect p = viewer->GetPage(i - 1)->GetLayoutRect();
      if (p.top == r.top)
        EXPECT_EQ(r.left - p.left, w + 20) << i;
      else
        EXPECT_EQ(r.top - p.top, h + 31) << i;
    }
  };
  expectCells(viewer->GetDPIX(), viewer->GetDPIY());
  // At 96 dpi a Letter cell is 167 by 221 pixels.
  viewer->SetDPI(96, 96);
  viewer->ZoomtoPage(1, 0.18, -1, -1, 1);
  expectCells(96, 96);
  EXPECT_EQ(viewer->GetPage(0)->GetLayoutRect().Width() + 20, 167);
  EXPECT_EQ(viewer->GetPage(0)->GetLayoutRect().Height() + 31, 221);
  view->repaint();
  Flush();
  const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep) {
    QDir().mkpath(QString::fromLocal8Bit(keep));
    shot.save(QString::fromLocal8Bit(keep) + "/thumbnails.png");
  }
  // Each visible thumbnail beside pdftoppm's page at 147 pixels wide
  // (not the current one, which carries the red frame).
  const std::string dir = vxtest::ScratchDir();
  for (int i = 1; i < 3; i++) {
    SCOPED_TRACE(i);
    const std::string out = dir + "/thumb" + std::to_string(i);
    ASSERT_EQ(0, vxtest::RunCommand("pdftoppm -scale-to-x 147 -scale-to-y -1 -f " +
                                        std::to_string(i + 1) + " -l " + std::to_string(i + 1) +
                                        " -singlefile " + vxtest::ShellQuote(path) + " " +
                                        vxtest::ShellQuote(out),
                                    nullptr));
    QImage theirs(QString::fromStdString(out + ".ppm"));
    ASSERT_FALSE(theirs.isNull());
    theirs = theirs.convertToFormat(QImage::Format_RGB32);
    const vx_rect r = viewer->GetPage(i)->GetPageRect(0);
    const QImage ours = shot.copy(r.left, r.top, theirs.width(), theirs.height());
    EXPECT_LT(Differing(ours, theirs), 0.03);
    EXPECT_LT(Differing(theirs, ours), 0.03);
  }
  // A click on the third thumbnail moves the main view; the red frame
  // follows onto it.
  CRF_DocView* main = s.Doc()->GetCurrentDocView();
  const QRect before = view->LastFrame();
  EXPECT_FALSE(before.isEmpty());
  const vx_rect third = viewer->GetPage(2)->GetPageRect(0);
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                    QPoint((third.left + third.right) / 2, (third.top + third.bottom) / 2));
  Flush();
  EXPECT_EQ(main->GetCurrentPageIndex(), 2);
  EXPECT_EQ(view->GetCurrentPageIndex(), 2);
  view->repaint();
  EXPECT_TRUE(QRect(third.left, third.top, third.Width() + 1, third.Height() + 1)
                  .intersects(view->LastFrame()));
  // Between thumbnails nothing happens.
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(third.right + 5, third.top - 8));
  Flush();
  EXPECT_EQ(main->GetCurrentPageIndex(), 2);
}

// With the whole page in the main view, the red frame covers the current
// page's thumbnail, whichever way the page or the view is turned.
TEST(VexoThumbnailWidget, RedFrameOnTurnedPages) {
  for (int rotate : {0, 90, 180, 270}) {
    for (int viewTurns : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "page " << rotate << " view turns " << viewTurns);
      shown_window s(1200, 900);
      VexoPDFViewer* f = s.Open(LetterFile("turned" + std::to_string(rotate) + ".pdf", 3, rotate));
      ASSERT_TRUE(f);
      CRF_DocView* main = s.Doc()->GetCurrentDocView();
      for (int i = 0; i < viewTurns; i++) main->RotateClockwise();
      main->SwitchFitMode(3);  // the whole page
      Flush();
      f->SetNavigateMode(RF_NAVIGATE_THUMBNAILS);
      Flush();
      VexoThumbnailWidget* panel =
          qobject_cast<VexoThumbnailWidget*>(f->GetNavigateStack()->currentWidget());
      ASSERT_TRUE(panel);
      VexoThumbnailView* view = panel->GetThumbnailView();
      view->repaint();
      Flush();
      const vx_rect cell = view->GetViewer()->GetPage(view->GetCurrentPageIndex())->GetPageRect(0);
      const QRect page(cell.left, cell.top, cell.Width(), cell.Height());
      const QRect frame = view->LastFrame();
      ASSERT_FALSE(frame.isEmpty());
      // Landscape thumbnails get a landscape frame and the other way round.
      EXPECT_EQ(page.width() > page.height(), frame.width() > frame.height());
      EXPECT_NEAR(frame.left(), page.left(), 3);
      EXPECT_NEAR(frame.top(), page.top(), 3);
      EXPECT_NEAR(frame.width(), page.width(), 4);
      EXPECT_NEAR(frame.height(), page.height(), 4);
    }
  }
}

TEST(VexoThumbnailWidget, ScrollActionsAndClosing) {
  shown_window s(900, 500);
  VexoPDFViewer* f = s.Open(LetterFile("thumbs_many.pdf", 40));
  ASSERT_TRUE(f);
  f->SetNavigateMode(RF_NAVIGATE_THUMBNAILS);
  Flush();
  VexoThumbnailWidget* panel =
      qobject_cast<VexoThumbnailWidget*>(f->GetNavigateStack()->currentWidget());
  ASSERT_TRUE(panel);
  VexoThumbnailView* view = panel->GetThumbnailView();
  CRF_PDFViewer* viewer = view->GetViewer();
  ASSERT_GT(viewer->GetCanvasHeight(), view->height());
  QScrollBar* bar = panel->findChildren<QScrollBar*>().value(1);
  for (QScrollBar* b : panel->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Vertical) bar = b;
  ASSERT_TRUE(bar && bar->isVisible());
  struct row {
    QAbstractSlider::SliderAction action;
    int expected;  // -1: the bottom
  };
  const int H = view->height();
  const row rows[] = {{QAbstractSlider::SliderPageStepAdd, H},
                      {QAbstractSlider::SliderPageStepAdd, 2 * H},
                      {QAbstractSlider::SliderPageStepSub, H},
                      {QAbstractSlider::SliderToMaximum, -1},
                      {QAbstractSlider::SliderToMinimum, 0}};
  for (const row& r : rows) {
    bar->triggerAction(r.action);
    const int want = r.expected < 0 ? viewer->GetCanvasHeight() - H : r.expected;
    EXPECT_EQ(viewer->GetScrollPosY(), want) << r.action;
    EXPECT_EQ(bar->value(), viewer->GetScrollPosY());
  }
  // The frame closes the thumbnails' viewer before its own view.
  ASSERT_TRUE(f->ClosePDFViewer());
  EXPECT_EQ(view->GetViewer(), nullptr);
  Flush();
}

}  // namespace

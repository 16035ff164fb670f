// The ink tool in the reader's page view on a real display: strokes drawn
// with the mouse and a pen (pressure, eraser end) show on the view's
// foreground layer while the batch is drawn and become one annotation
// when the tool is put down. Screenshots of both are kept for a person to
// look at; the second is compared with pdftoppm's rendering of the saved
// file.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTabletEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../../../../reader/framework/document/docmodel_fixture.h"
#include "InkAnnot/IA_Annot.h"
#include "InkAnnot/IA_AnnotHandler.h"
#include "VexoPDFView.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_document.h"

using namespace docfix;

namespace {

// An unset or empty VX_SCREENSHOT_DIR falls back to the scratch directory. The folder is made
// here, missing parents included, because QImage::save creates none and would fail.
QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

// The page has no /Contents, so the dark pixels counted on it later come from the ink. Its width
// of 200 points is the number the test divides by to find the view's scale.
std::string BlankPage() {
  std::string path = vxtest::ScratchDir() + "/ink_page_view.pdf";
  vxtest::WriteFile(path, pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                             "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 "
                                             "200] /Resources << >> >>"})
                              .data);
  return path;
}

// A base class of view_doc rather than a member, since C++ builds bases first: the module is
// installed before the app, the reader and the document exist.
struct module_installed {
  module_installed() { IA_InstallModule(); }
};

struct app_scope {
  app_scope() {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  }
  ~app_scope() { CRF_App::Destroy(); }
};

// When the file does not parse, the constructor returns early with doc null, shown false and no
// frame or view. A test has to check doc and shown first, because Shot and the stroke methods use
// view unchecked.
struct view_doc : module_installed {
  view_doc() {
    path = BlankPage();
    reader.install = [](CRF_Document* d) {
      CRF_Reader::From(d->GetReader())->CRF_Reader::InstallMessageHandlers(d);
    };
    doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
    if (!doc) return;
    doc->SetInitialized(1);
    reader.SetCurrentDocumentIndex(0);
    frame.reset(new CRF_PdfFrame(doc));
    view.reset(new VexoPDFView(nullptr));
    view->resize(420, 420);
    RF_LayoutScroll saved;
    saved.m_Layout.m_nFitMode = RF_ZOOM_VALUE;
    saved.m_Layout.m_dbZoom = 2;
    view->InitPDFView(frame.get(), doc, &saved);
    doc->SetCurrentDocView(view.get());
    view->SetScrolls();
    view->move(30, 30);
    view->show();
    view->activateWindow();
    // The view takes pen events only in the active window; a bare X
    // server has no window manager to make it so.
    QApplication::setActiveWindow(view.get());
    shown = QTest::qWaitForWindowExposed(view.get());
    view->RenderNow(0);
  }
  ~view_doc() {
    // Putting the tool down commits a batch still being drawn, so it comes first, while the page
    // and its view exist. The view and the frame then go before the document they were set up
    // with.
    if (doc) doc->SetCurrentToolHandler(nullptr);
    view.reset();
    frame.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
    // The focused view made the reader the application's current one.
    if (CRF_App* a = CRF_App::Get()) a->RemoveReader(&reader);
  }
  // Reads the screen, not the widget, so a window lying over the view would be captured too. The
  // wait lets pending paints reach the display. The grab starts at the view's corner, so pixel (x,
  // y) is view point (x, y) on a screen with a device pixel ratio of 1.
  QImage Shot() {
    QTest::qWait(150);
    QCoreApplication::processEvents();
    QPoint origin = view->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), view->width(), view->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // By Qt's convention a move names no causing button and lists the held ones in buttons.
  // sendEvent returns only after the event is handled, so the event can live on the stack and the
  // tool's state is current afterwards.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, view->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(view.get(), &e);
  }
  // points must not be empty, because front() and back() are read unchecked. The release repeats
  // the last point and brings no new position.
  void MouseStroke(std::vector<QPoint> points) {
    Mouse(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
    for (size_t i = 1; i < points.size(); i++) Mouse(QEvent::MouseMove, points[i], Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
  }
  void Tablet(QEvent::Type type, QPoint at, QTabletEvent::PointerType pointer, double pressure) {
    QTabletEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), QTabletEvent::Stylus, pointer,
                   pressure, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton,
                   type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
    QApplication::sendEvent(view.get(), &e);
  }
  void PenStroke(std::vector<QPoint> points, QTabletEvent::PointerType pointer, double pressure) {
    Tablet(QEvent::TabletPress, points.front(), pointer, pressure);
    for (size_t i = 1; i < points.size(); i++)
      Tablet(QEvent::TabletMove, points[i], pointer, pressure);
    Tablet(QEvent::TabletRelease, points.back(), pointer, 0);
  }
  // Members are destroyed in reverse order, so app, declared first, outlives the reader, the frame
  // and the view. doc is a plain pointer that the destructor closes by hand.
  app_scope app;
  std::string path;
  pdfopen::context_scope ctx;
  test_reader reader;
  CRF_Document* doc = nullptr;
  std::unique_ptr<CRF_PdfFrame> frame;
  std::unique_ptr<VexoPDFView> view;
  bool shown = false;
};

// Counts pixels with a grey value below 128. QRect's bottom() and right() are inclusive, hence <=:
// a 200 by 200 rectangle at (50, 50) covers rows 50 to 249. Clamping keeps pixel() inside the
// image, and a rectangle wholly outside counts 0.
int DarkIn(const QImage& image, const QRect& r) {
  int n = 0;
  for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); y++)
    for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); x++)
      n += qGray(image.pixel(x, y)) < 128;
  return n;
}

TEST(IA_PageViewGui, BatchDrawnShownAndCommitted) {
  VX_REQUIRE_TOOL("pdftoppm");
  view_doc d;
  ASSERT_NE(nullptr, d.doc);
  ASSERT_TRUE(d.shown);
  d.doc->SetCurrentToolHandler(d.doc->GetToolHandlerByName("tool_ink"));
  auto* tool = dynamic_cast<CIA_ToolHandler*>(d.doc->GetCurrentToolHandler());
  ASSERT_NE(nullptr, tool);
  ASSERT_NE(nullptr, tool->GetLayer());
  CRF_PageView* pv = d.view->GetPageView(0);
  ASSERT_NE(nullptr, pv);
  vx_rect page = pv->GetPageViewRect();
  QPoint o(page.left, page.top);

  // A cross with the mouse, a wave with the pen, then the eraser across
  // the wave's end.
  d.MouseStroke(
      {o + QPoint(60, 60), o + QPoint(120, 120), o + QPoint(180, 180), o + QPoint(240, 240)});
  d.MouseStroke(
      {o + QPoint(60, 240), o + QPoint(120, 180), o + QPoint(180, 120), o + QPoint(240, 60)});
  std::vector<QPoint> wave;
  // 41 points from x 60 to 340, with y within 20 of 320. For i = 5 the sine of 1.67 is 0.995, and
  // the cast cuts 19.9 to 19, giving (95, 339).
  for (int i = 0; i <= 40; i++)
    wave.push_back(o + QPoint(60 + i * 7, 320 + (int)(20 * std::sin(i / 3.0))));
  d.PenStroke(wave, QTabletEvent::Pen, 0.37);
  d.PenStroke({o + QPoint(300, 300), o + QPoint(340, 340)}, QTabletEvent::Eraser, 1);
  EXPECT_EQ(4, tool->CountBatchStrokes());
  EXPECT_EQ(0, d.doc->GetPage(0)->CountAnnots());
  QImage drawing = d.Shot();
  drawing.save(ShotPath("ink-batch-drawing.png"));
  // The batch shows on the foreground while nothing is committed.
  EXPECT_GT(DarkIn(drawing, QRect(o + QPoint(50, 50), QSize(200, 200))), 100);

  d.doc->SetCurrentToolHandler(nullptr);
  ASSERT_EQ(1, d.doc->GetPage(0)->CountAnnots());
  CIA_Annot* ink = dynamic_cast<CIA_Annot*>(d.doc->GetPage(0)->GetAnnotAt(0));
  ASSERT_NE(nullptr, ink);
  d.view->InvalidateView(nullptr);
  d.view->RenderNow(0);
  QImage committed = d.Shot();
  committed.save(ShotPath("ink-batch-committed.png"));
  ASSERT_TRUE(d.doc->Save(nullptr, 0));

  // pdftoppm at the view's scale, placed where the view shows the page.
  float scale = (float)page.Width() / 200;
  std::string prefix = vxtest::ScratchDir() + "/ink-view-poppler";
  std::string out;
  // 72 dpi is one pixel per point, so a page shown 400 pixels wide gives scale 2 and 144 dpi;
  // adding 0.5 rounds to the nearest whole number. 2>&1 puts error text into out, which is printed
  // on failure.
  ASSERT_EQ(0, vxtest::RunCommand("pdftoppm -png -r " + std::to_string((int)(72 * scale + 0.5f)) +
                                      " " + vxtest::ShellQuote(d.path) + " " +
                                      vxtest::ShellQuote(prefix) + " 2>&1",
                                  &out))
      << out;
  QImage oracle(QString::fromStdString(prefix + "-1.png"));
  ASSERT_FALSE(oracle.isNull());
  vx_rect box = pv->ViewRectFromDocRect(ink->GetRect());
  int differ = 0, total = 0, dark_ours = 0, dark_oracle = 0;
  for (int y = box.top; y < box.bottom; y++)
    for (int x = box.left; x < box.right; x++) {
      if (x < 0 || y < 0 || x >= committed.width() || y >= committed.height()) continue;
      // committed is indexed in view pixels and oracle in page pixels, so the page's corner is
      // subtracted: with page.left at 10, x 130 is compared with ox 120.
      int ox = x - page.left, oy = y - page.top;
      if (ox < 0 || oy < 0 || ox >= oracle.width() || oy >= oracle.height()) continue;
      int a = qGray(committed.pixel(x, y)), b = qGray(oracle.pixel(ox, oy));
      total++;
      dark_ours += a < 128;
      dark_oracle += b < 128;
      // Either side of an edge may take a partly covered pixel.
      bool near = false;
      // Grey values up to 96 apart count as equal, against the pixel itself or one of its eight
      // neighbours. Ours at 0 does not match an oracle pixel of 255, but passes when a neighbour
      // is 60.
      for (int dy = -1; dy <= 1 && !near; dy++)
        for (int dx = -1; dx <= 1 && !near; dx++) {
          int px = ox + dx, py = oy + dy;
          if (px < 0 || py < 0 || px >= oracle.width() || py >= oracle.height()) continue;
          near = std::abs(a - qGray(oracle.pixel(px, py))) <= 96;
        }
      differ += !near;
    }
  // Stops before the division below when the box and the page share too few pixels, or none.
  ASSERT_GT(total, 1000);
  // Two blank pictures would agree everywhere, so both must show ink.
  EXPECT_GT(dark_ours, 100);
  EXPECT_GT(dark_oracle, 100);
  EXPECT_LT((double)differ / total, 0.01) << differ << " of " << total;
}

}  // namespace

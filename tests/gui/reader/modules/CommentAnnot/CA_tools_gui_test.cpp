// The highlight tool on a real display: a page canvas that passes the
// mouse to the document, dragged over "Hello" with QTest. The selection
// while dragging and the highlight after the release are saved as
// screenshots for a person to look at; the second is compared with
// pdftoppm's rendering of the saved file.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "../../../../reader/framework/document/docmodel_fixture.h"
#include "CommentAnnot/CA_AnnotHandler.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

using namespace docfix;

namespace {

// Checks that a mouse drag over text leaves a highlight that looks alike on the screen and in
// another renderer. gui_doc parses the file HelloPage writes and joins a canvas_view and a
// page_canvas to it: mouse events go from the canvas to the document, and repaint requests come
// back through InvalidateView. The canvas paints a stored page image with the document's live
// drawing on top, so that image has to be rendered again once the annotations change. Three pixels
// stand for one PDF point, which makes the 100-point page 300 pixels square.
const int kScale = 3, kSize = 100 * kScale;

// An unset or empty VX_SCREENSHOT_DIR falls back to the scratch directory; mkpath creates missing
// parents and accepts a directory that exists.
QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

std::string HelloPage() {
  // The text starts at x = 10 with its baseline at y = 50. PDF heights grow upwards, so the
  // baseline is pixel row (100 - 50) * 3 = 150.
  std::string content = "BT /F1 20 Tf 10 50 Td (Hello) Tj ET";
  std::string path = vxtest::ScratchDir() + "/highlight_gui.pdf";
  vxtest::WriteFile(
      path, pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << "
                               "/Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
                               "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                                   content + "\nendstream",
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})
                .data);
  return path;
}

// The page and its annotations as the engine and their handlers draw them.
QImage RenderPage(CRF_Document* doc, CRF_PageView* view) {
  vx_dib bitmap;
  // A bitmap, rendering or device that fails gives a null QImage, which paints nothing.
  if (!bitmap.Create(kSize, kSize, VX_DIB_Rgb32)) return QImage();
  pdf_page page;
  page.Load(doc->GetPDFDocument(), doc->GetPDFDocument()->GetPage(0), TRUE);
  pdf_page_render_params params;
  params.m_Width = params.m_Height = kSize;
  params.m_Scale = (float)kScale;
  int incomplete = 0;
  if (PDF_RenderPage(&page, &bitmap, params, &incomplete) != PDF_RENDER_DONE) return QImage();
  // The device draws into the bitmap that already holds the page, so the annotations land on top
  // of the text.
  vx_device device;
  if (!device.Attach(&bitmap)) return QImage();
  doc->GetPage(0)->DrawAnnots(view, &device, view->GetDisplayMatrix());
  QImage image(kSize, kSize, QImage::Format_RGB32);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) image.setPixel(x, y, 0xFF000000 | bitmap.GetPixel(x, y));
  return image;
}

class page_canvas : public QWidget {
 public:
  page_canvas(CRF_Document* doc, CRF_PageView* view) : m_pDoc(doc), m_pView(view) {
    setFixedSize(kSize, kSize);
    // Without tracking, Qt delivers moves just while a button is held.
    setMouseTracking(true);
  }
  QImage page;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The page image fills the widget, so it goes first; drawn after OnDraw it would hide the
    // selection.
    painter.drawImage(0, 0, page);
    vx_rect clip(0, 0, kSize, kSize);
    m_pDoc->OnDraw(m_pView, &painter, clip);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) m_pDoc->OnLButtonDown(m_pView, m_Info, At(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override { m_pDoc->OnMouseMove(m_pView, m_Info, At(e)); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) m_pDoc->OnLButtonUp(m_pView, m_Info, At(e));
  }

 private:
  static vx_point At(QMouseEvent* e) { return vx_point(e->pos().x(), e->pos().y()); }
  CRF_Document* m_pDoc;
  CRF_PageView* m_pView;
  _RF_PointerInfo m_Info;
};

class canvas_view : public CRF_DocView {
 public:
  canvas_view(CRF_Reader* reader, CRF_Document* doc) : CRF_DocView(reader, doc) {
    doc->AddDocView(this);
    doc->SetCurrentDocView(this);
  }
  ~canvas_view() override {
    // Undoes the constructor's AddDocView, so the document keeps no pointer to a dead view.
    if (m_pDocument) m_pDocument->DeleteDocView(this);
  }
  void InvalidateView(const vx_rect*) override {
    // The rectangle is ignored and the whole widget repaints. update() queues the paint, so
    // nothing shows until the event loop runs.
    if (canvas) canvas->update();
  }
  QWidget* GetViewWnd() override { return canvas; }
  QWidget* canvas = nullptr;
};

// A base of gui_doc, because bases are built before members: the module is installed before the
// reader exists and before the file is parsed.
struct module_installed {
  module_installed() { CA_InstallModule(); }
};

struct gui_doc : module_installed {
  gui_doc() {
    path = HelloPage();
    reader.install = [](CRF_Document* doc) {
      // The qualified call runs CRF_Reader's own InstallMessageHandlers and bypasses virtual
      // dispatch.
      CRF_Reader::From(doc->GetReader())->CRF_Reader::InstallMessageHandlers(doc);
    };
    doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
    if (!doc) return;
    doc->SetInitialized(1);
    view.reset(new canvas_view(&reader, doc));
    page = view->GetPageView(0);
    // With the page rectangle equal to the widget's, a mouse position is a view position without
    // any offset. It is set before RenderPage asks for the display matrix.
    page->SetPageViewRect(vx_rect(0, 0, kSize, kSize));
    canvas.reset(new page_canvas(doc, page));
    canvas->page = RenderPage(doc, page);
    view->canvas = canvas.get();
    canvas->move(40, 40);
    canvas->show();
    shown = QTest::qWaitForWindowExposed(canvas.get());
  }
  ~gui_doc() {
    canvas.reset();
    // The view's destructor calls the document, so the view goes before the document is closed.
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  QImage Shot() {
    // Runs the event loop so that queued paints reach the screen before the grab, which reads the
    // display and not the widget.
    QTest::qWait(100);
    QScreen* screen = QGuiApplication::primaryScreen();
    QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
    return screen->grabWindow(0, origin.x(), origin.y(), kSize, kSize).toImage();
  }
  std::string path;
  pdfopen::context_scope ctx;
  test_reader reader;
  CRF_Document* doc = nullptr;
  std::unique_ptr<canvas_view> view;
  CRF_PageView* page = nullptr;
  std::unique_ptr<page_canvas> canvas;
  bool shown = false;
};

TEST(HighlightToolGui, DragOverHelloSelectsThenHighlights) {
  VX_REQUIRE_TOOL("pdftoppm");
  gui_doc g;
  ASSERT_NE(g.doc, nullptr);
  ASSERT_TRUE(g.shown);
  g.doc->SetCurrentToolHandler(g.doc->GetToolHandlerByName("tool_highlight"));
  ASSERT_NE(nullptr, g.doc->GetCurrentToolHandler());
  // In pixels (33, 135) to (165, 135). Row 135 is PDF height 100 - 45 = 55, five points above the
  // baseline and so inside the letters.
  QPoint from(11 * kScale, 45 * kScale), to(55 * kScale, 45 * kScale);
  QTest::mousePress(g.canvas.get(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(g.canvas.get(), (from + to) / 2);
  QTest::mouseMove(g.canvas.get(), to);
  // While dragging: the translucent blue selection over the word.
  QImage selecting = g.Shot();
  ASSERT_TRUE(selecting.save(ShotPath("markup_selection.png"), "PNG"));
  // Pixel (51, 114) is PDF (17, 62): between the stems of the H and above its bar, so the sample
  // is tinted paper and not black ink.
  QRgb blue = selecting.pixel(17 * kScale, (100 - 62) * kScale);
  EXPECT_LT(qRed(blue), 160);
  EXPECT_GT(qBlue(blue), 240);
  QTest::mouseRelease(g.canvas.get(), Qt::LeftButton, Qt::NoModifier, to);
  QTest::qWait(50);
  ASSERT_EQ(1, g.doc->GetPage(0)->CountAnnots());

  // After the release: the page with its highlight, and the same file as
  // pdftoppm draws it once saved.
  ASSERT_TRUE(g.doc->Save(nullptr, 0));
  // The canvas still holds the image from before the drag; an update alone would paint the page
  // without its highlight.
  g.canvas->page = RenderPage(g.doc, g.page);
  g.canvas->update();
  QImage highlighted = g.Shot();
  ASSERT_TRUE(highlighted.save(ShotPath("markup_highlight.png"), "PNG"));
  std::string prefix = vxtest::ScratchDir() + "/poppler";
  // 216 dpi is 72 * 3, so both pictures have the same pixel grid and can be compared point by
  // point.
  ASSERT_EQ(0, vxtest::RunCommand("pdftoppm -r 216 -png " + vxtest::ShellQuote(g.path) + " " +
                                  vxtest::ShellQuote(prefix)));
  QImage theirs(QString::fromStdString(prefix + "-1.png"));
  // A missing or unreadable picture loads as a null image of width 0 and stops the test here,
  // before any pixel is read.
  ASSERT_EQ(kSize, theirs.width());
  int yellow_ours = 0, yellow_theirs = 0, differ = 0, total = 0;
  // Rows 108 to 161 and columns 30 to 164 around the word: 54 * 135 = 7290 pixels. The limits
  // below are then 2430 yellow pixels and 729 differing ones.
  for (int y = (100 - 64) * kScale; y < (100 - 46) * kScale; y++)
    for (int x = 10 * kScale; x < 55 * kScale; x++) {
      QRgb a = highlighted.pixel(x, y), b = theirs.pixel(x, y);
      auto yellow = [](QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) < 16; };
      yellow_ours += yellow(a);
      yellow_theirs += yellow(b);
      int worst = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
      // A pixel differs when its worst channel is more than 96 apart, which lets light
      // antialiasing differences pass.
      differ += worst > 96;
      total++;
    }
  EXPECT_GT(yellow_ours, total / 3);
  EXPECT_GT(yellow_theirs, total / 3);
  // The glyphs' edges differ between the two fonts; the yellow does not.
  EXPECT_LT(differ, total / 10);
}

}  // namespace

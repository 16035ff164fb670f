// The select and snapshot tools on a real display: a page drawn by the
// engine in a window that passes the mouse to the document, dragged over
// with QTest. Dragging across "Hello" puts "Hello" on the clipboard (the
// selection, drawn over the page, is saved as a screenshot for a person to
// look at); a 100 × 50 snapshot band puts that crop of the canvas there,
// and nothing while copying is not allowed.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "../../../../reader/framework/document/docmodel_fixture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "vx/vx_dib.h"

using namespace docfix;

namespace {

const int kScale = 3, kSize = 100 * kScale;

QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

// A 100 × 100 page: "Hello" in 20 pt Helvetica at (10, 50) over a pale
// band, so the snapshot has something to show.
std::string HelloPage() {
  std::string content =
      "0.9 0.95 1 rg 0 20 100 15 re f 0 0 0 rg BT /F1 20 Tf 10 50 Td (Hello) Tj ET";
  std::string path = vxtest::ScratchDir() + "/select_gui.pdf";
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

// The page as the engine draws it at kScale.
QImage RenderPage(CRF_Document* doc) {
  vx_dib bitmap;
  if (!bitmap.Create(kSize, kSize, VX_DIB_Rgb32)) return QImage();
  pdf_page page;
  page.Load(doc->GetPDFDocument(), doc->GetPDFDocument()->GetPage(0), TRUE);
  pdf_page_render_params params;
  params.m_Width = params.m_Height = kSize;
  params.m_Scale = (float)kScale;
  int incomplete = 0;
  if (PDF_RenderPage(&page, &bitmap, params, &incomplete) != PDF_RENDER_DONE) return QImage();
  QImage image(kSize, kSize, QImage::Format_RGB32);
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) image.setPixel(x, y, 0xFF000000 | bitmap.GetPixel(x, y));
  return image;
}

// The window: the page, then what the current tool draws over it; mouse
// input goes to the document as the page view's.
class page_canvas : public QWidget {
 public:
  page_canvas(CRF_Document* doc, CRF_PageView* view, const QImage& page)
      : m_pDoc(doc), m_pView(view), m_Page(page) {
    setFixedSize(kSize, kSize);
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, m_Page);
    vx_rect clip(0, 0, kSize, kSize);
    m_pDoc->OnDraw(m_pView, &painter, clip);
    m_pDoc->OnDrawForeground(m_pView, &painter, clip);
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
  QImage m_Page;
  _RF_PointerInfo m_Info;
};

// A document view whose window is the canvas.
class canvas_view : public CRF_DocView {
 public:
  canvas_view(CRF_Reader* reader, CRF_Document* doc) : CRF_DocView(reader, doc) {
    doc->AddDocView(this);
    doc->SetCurrentDocView(this);
  }
  ~canvas_view() override {
    if (m_pDocument) m_pDocument->DeleteDocView(this);
  }
  void InvalidateView(const vx_rect*) override {
    if (canvas) canvas->update();
  }
  void InvalidateForegroundView(const vx_rect*) override {
    if (canvas) canvas->update();
  }
  QWidget* GetViewWnd() override { return canvas; }
  QWidget* canvas = nullptr;
};

struct gui_doc {
  gui_doc() {
    reader.install = [](CRF_Document* doc) {
      CRF_Reader::From(doc->GetReader())->CRF_Reader::InstallMessageHandlers(doc);
    };
    doc = CRF_Document::ParseFile(&reader, W(HelloPage()).c_str(), RF_OPEN_LOCAL);
    if (!doc) return;
    view.reset(new canvas_view(&reader, doc));
    page = view->GetPageView(0);
    page->SetPageViewRect(vx_rect(0, 0, kSize, kSize));
    image = RenderPage(doc);
    canvas.reset(new page_canvas(doc, page, image));
    view->canvas = canvas.get();
    canvas->move(40, 40);
    canvas->show();
    shown = QTest::qWaitForWindowExposed(canvas.get());
  }
  ~gui_doc() {
    canvas.reset();
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(canvas.get(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas.get(), (from + to) / 2);
    QTest::mouseMove(canvas.get(), to);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, Qt::NoModifier, to);
    QTest::qWait(50);
  }
  pdfopen::context_scope ctx;
  test_reader reader;
  CRF_Document* doc = nullptr;
  std::unique_ptr<canvas_view> view;
  CRF_PageView* page = nullptr;
  QImage image;
  std::unique_ptr<page_canvas> canvas;
  bool shown = false;
};

TEST(SelectToolGui, DraggingAcrossHelloCopiesIt) {
  gui_doc g;
  ASSERT_NE(g.doc, nullptr);
  ASSERT_TRUE(g.shown);
  ASSERT_FALSE(g.image.isNull());
  g.doc->SetCurrentToolHandler(g.doc->GetToolHandlerByName("tool_select"));
  QApplication::clipboard()->setText("before");
  // From the leading half of the H to the trailing half of the o.
  g.Drag(QPoint(11 * kScale, 45 * kScale), QPoint(55 * kScale, 45 * kScale));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Hello");

  // The selection stays drawn over the page: a translucent blue over the
  // white between the H's stems, nothing beyond the word.
  QTest::qWait(100);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  QPoint origin = g.canvas->mapToGlobal(QPoint(0, 0));
  QImage shot = screen->grabWindow(0, origin.x(), origin.y(), kSize, kSize).toImage();
  ASSERT_TRUE(shot.save(ShotPath("text_selection.png"), "PNG"));
  QRgb inside = shot.pixel(17 * kScale, (100 - 62) * kScale);
  EXPECT_LT(qRed(inside), 160);
  EXPECT_GT(qBlue(inside), 240);
  EXPECT_EQ(shot.pixel(80 * kScale, 20 * kScale) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(SnapshotToolGui, BandCopiesThatCropOfTheCanvas) {
  gui_doc g;
  ASSERT_NE(g.doc, nullptr);
  ASSERT_TRUE(g.shown);
  g.doc->SetCurrentToolHandler(g.doc->GetToolHandlerByName("tool_snapshot"));
  QApplication::clipboard()->setText("before");
  QPoint from(20, 130), to(120, 180);
  g.Drag(from, to);
  QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.width(), 100);
  EXPECT_EQ(copied.height(), 50);
  QImage crop = g.image.copy(QRect(from, QSize(100, 50)));
  copied = copied.convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 100; x++)
      if ((copied.pixel(x, y) & 0xFFFFFF) != (crop.pixel(x, y) & 0xFFFFFF)) differing++;
  EXPECT_EQ(differing, 0);
  ASSERT_TRUE(copied.save(ShotPath("snapshot_band.png"), "PNG"));

  // With the document's copy permission or the reader's copy switch off
  // the clipboard keeps its text.
  struct {
    const char* name;
    unsigned permissions;
    int copy_switch;
  } refusals[] = {{"permission off", ~0x10u, 1}, {"switch off", 0xFFFFFFFFu, 0}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    g.doc->SetPermissions(r.permissions);
    g.reader.m_bCopy = r.copy_switch;
    QApplication::clipboard()->setText("kept");
    g.Drag(from, to);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
  }
}

}  // namespace

// The free-text tools on a real display: a page canvas that passes the
// mouse, the keys and the input method's commits to the document. A
// callout is dragged out and typed into; a typewriter shows its editing
// frame and, selected, its marks. Screenshots while editing and after are
// saved for a person to look at; the last is compared with pdftoppm's
// rendering of the saved file.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "../../../../reader/framework/document/docmodel_fixture.h"
#include "FreeText/FT_AnnotHandler.h"
#include "FreeText/FT_Module.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_page_render.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

using namespace docfix;

namespace {

// Drives the callout and typewriter tools through real widget events and checks the annotations
// they leave, both as objects and as pixels. gui_doc opens a blank page and ties a canvas_view to
// a page_canvas; input flows from the canvas into the document's OnLButton, OnMouseMove and OnChar
// calls. Changes come back through InvalidateView, which marks the canvas dirty, and the next
// paint renders the page again before the document draws its editor and frames over it. Both tests
// share this set-up, each with its own instance. Two pixels stand for one PDF point, so the
// 200-point page is 400 pixels square.
const int kScale = 2, kPage = 200, kSize = kPage * kScale;

QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

std::string BlankPage() {
  std::string path = vxtest::ScratchDir() + "/freetext_gui.pdf";
  // The page has no content stream and no fonts, so whatever ink appears later comes from the
  // annotations.
  vxtest::WriteFile(path, pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                             "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 "
                                             "200] /Resources << >> >>"})
                              .data);
  return path;
}

QImage RenderPage(CRF_Document* doc, CRF_PageView* view) {
  vx_dib bitmap;
  if (!bitmap.Create(kSize, kSize, VX_DIB_Rgb32)) return QImage();
  pdf_page page;
  page.Load(doc->GetPDFDocument(), doc->GetPDFDocument()->GetPage(0), TRUE);
  pdf_page_render_params params;
  params.m_Width = params.m_Height = kSize;
  params.m_Scale = (float)kScale;
  int incomplete = 0;
  if (PDF_RenderPage(&page, &bitmap, params, &incomplete) != PDF_RENDER_DONE) return QImage();
  vx_device device;
  if (!device.Attach(&bitmap)) return QImage();
  // Annotations are drawn after the page and into the same bitmap. The display matrix comes from
  // the view, so its page rectangle must be set before the first paint.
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
    setMouseTracking(true);
    // A plain widget takes no keyboard focus, and Qt sends key presses to the focused widget.
    setFocusPolicy(Qt::StrongFocus);
    // Qt passes input method events from the platform to widgets that carry this attribute.
    setAttribute(Qt::WA_InputMethodEnabled);
  }
  // Starts true so that the first paint renders the page. InvalidateView sets it again; a bare
  // update() repaints the stored image and would miss a changed annotation.
  bool dirty = true;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Each change repaints the whole view, editor and frames included.
    if (dirty) m_Page = RenderPage(m_pDoc, m_pView);
    dirty = false;
    QPainter painter(this);
    painter.drawImage(0, 0, m_Page);
    vx_rect clip(0, 0, kSize, kSize);
    // Drawn on every paint, dirty or not, so the editor and frames are never part of the stored
    // image.
    m_pDoc->OnDraw(m_pView, &painter, clip);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) m_pDoc->OnLButtonDown(m_pView, m_Info, At(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override { m_pDoc->OnMouseMove(m_pView, m_Info, At(e)); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) m_pDoc->OnLButtonUp(m_pView, m_Info, At(e));
  }
  // Qt sends this in place of the second press. The base class would pass it to mousePressEvent,
  // and the document would see another OnLButtonDown.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) m_pDoc->OnLButtonDblClk(m_pView, m_Info, At(e));
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) {
      // The code lies above 0xFFFF, the largest value a QChar can give, so it cannot be mistaken
      // for a typed character. Returning here keeps the key's own text from being sent as well.
      m_pDoc->OnChar(0x1000000, 1, 0);
      return;
    }
    // One call for each UTF-16 unit: a character beyond the basic plane arrives as two calls, and
    // a key without text, such as Shift, sends nothing.
    for (QChar c : e->text()) m_pDoc->OnChar(c.unicode(), 1, 0);
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    // Just committed text is forwarded; text still being composed does not reach the document.
    for (QChar c : e->commitString()) m_pDoc->OnChar(c.unicode(), 1, 0);
    e->accept();
  }

 private:
  static vx_point At(QMouseEvent* e) { return vx_point(e->pos().x(), e->pos().y()); }
  CRF_Document* m_pDoc;
  CRF_PageView* m_pView;
  _RF_PointerInfo m_Info;
  QImage m_Page;
};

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
    // The canvas is null until gui_doc assigns it, and requests before that are dropped. The new
    // canvas loses nothing by it, since it starts dirty.
    if (canvas) {
      canvas->dirty = true;
      canvas->update();
    }
  }
  // Answers null until gui_doc has fetched the page view and stored it here.
  CRF_PageView* GetCurrentPageView() const override { return page; }
  QWidget* GetViewWnd() override { return canvas; }
  page_canvas* canvas = nullptr;
  CRF_PageView* page = nullptr;
};

// Being a base, it runs before the members of gui_doc are built, so FT_InstallModule is called
// before app_scope creates the CRF_App.
struct module_installed {
  module_installed() { FT_InstallModule(); }
};

// Ties the global CRF_App to a scope and points it at the scratch directory. As the first member
// of gui_doc it is built before the reader and destroyed after it.
struct app_scope {
  app_scope() {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  }
  ~app_scope() { CRF_App::Destroy(); }
};

struct gui_doc : module_installed {
  gui_doc() {
    path = BlankPage();
    reader.install = [](CRF_Document* doc) {
      CRF_Reader::From(doc->GetReader())->CRF_Reader::InstallMessageHandlers(doc);
    };
    doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
    if (!doc) return;
    doc->SetInitialized(1);
    reader.SetCurrentDocumentIndex(0);
    view.reset(new canvas_view(&reader, doc));
    page = view->GetPageView(0);
    // Makes widget pixels and view pixels the same, which both the mouse events and the At()
    // helper rely on.
    page->SetPageViewRect(vx_rect(0, 0, kSize, kSize));
    view->page = page;
    canvas.reset(new page_canvas(doc, page));
    view->canvas = canvas.get();
    canvas->move(40, 40);
    canvas->show();
    canvas->activateWindow();
    canvas->setFocus();
    shown = QTest::qWaitForWindowExposed(canvas.get());
  }
  ~gui_doc() {
    view->canvas = nullptr;
    canvas.reset();
    // The view deregisters itself from the document when destroyed, so this has to come before
    // CloseDocument.
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  QImage Shot() {
    // Lets the queued repaint, and the page rendering inside it, finish before the screen is read.
    QTest::qWait(100);
    QScreen* screen = QGuiApplication::primaryScreen();
    QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
    return screen->grabWindow(0, origin.x(), origin.y(), kSize, kSize).toImage();
  }
  // Turns page points into widget pixels so that tests can aim in PDF coordinates: (20, 170)
  // becomes about (40, 60), since (200 - 170) * 2 = 60.
  QPoint At(float x, float y) {
    vx_point p = page->ViewPointFromDocPoint(vx_gpoint(x, y));
    return QPoint(p.x, p.y);
  }
  // Null when no handler is registered for the type or when it is of another class.
  CFT_AnnotHandler* Handler() {
    return dynamic_cast<CFT_AnnotHandler*>(doc->GetAnnotHandlerByType("FreeText"));
  }
  app_scope app;
  std::string path;
  pdfopen::context_scope ctx;
  test_reader reader;
  CRF_Document* doc = nullptr;
  std::unique_ptr<canvas_view> view;
  CRF_PageView* page = nullptr;
  std::unique_ptr<page_canvas> canvas;
  bool shown = false;
};

// Compares channel by channel. With the default tolerance 117 matches 111 to 123; a tolerance of 0
// asks for the exact colour.
bool Near(QRgb c, int r, int g, int b, int tol = 6) {
  return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol &&
         std::abs(qBlue(c) - b) <= tol;
}

// Pixels of a colour along the frame line of a view rectangle.
int FramePixels(const QImage& image, const vx_rect& r, int red, int green, int blue) {
  int n = 0;
  for (int x = r.left; x < r.right; x++)
    for (int y : {r.top, r.bottom - 1})
      if (image.valid(x, y) && Near(image.pixel(x, y), red, green, blue)) n++;
  return n;
}

TEST(FreeTextToolsGui, CalloutTypedInPlace) {
  VX_REQUIRE_TOOL("pdftoppm");
  gui_doc g;
  ASSERT_NE(g.doc, nullptr);
  ASSERT_TRUE(g.shown);
  g.doc->SetCurrentToolHandler(g.doc->GetToolHandlerByName("tool_callout"));
  ASSERT_NE(g.doc->GetCurrentToolHandler(), nullptr);
  // The drag runs right and down the page, from (20, 170) to (60, 120) in points, with one stop
  // halfway.
  QPoint tip = g.At(20, 170), box = g.At(60, 120);
  QTest::mousePress(g.canvas.get(), Qt::LeftButton, Qt::NoModifier, tip);
  QTest::mouseMove(g.canvas.get(), (tip + box) / 2);
  QTest::mouseMove(g.canvas.get(), box);
  QImage preview = g.Shot();
  ASSERT_TRUE(preview.save(ShotPath("freetext_callout_drag.png"), "PNG"));
  QTest::mouseRelease(g.canvas.get(), Qt::LeftButton, Qt::NoModifier, box);
  QTest::qWait(50);
  ASSERT_EQ(g.doc->GetPage(0)->CountAnnots(), 1);
  CFT_Annot* co = dynamic_cast<CFT_Annot*>(g.doc->GetPage(0)->GetAnnotAt(0));
  ASSERT_NE(co, nullptr);
  // Releasing the button must both create the callout and open its editor; the typing below
  // depends on that.
  ASSERT_TRUE(g.Handler()->GetCOHandler()->IsEditing(co));

  // Keys, then an input-method commit.
  QTest::keyClicks(g.canvas.get(), "Hello ");
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("世界"));
  // sendEvent returns after the event is handled, so both characters have been passed to OnChar
  // before the shot.
  QApplication::sendEvent(g.canvas.get(), &commit);
  QImage editing = g.Shot();
  ASSERT_TRUE(editing.save(ShotPath("freetext_callout_editing.png"), "PNG"));
  // Escape ends the editing; the contents are read after it, once the editor has closed.
  QTest::keyClick(g.canvas.get(), Qt::Key_Escape);
  QTest::qWait(50);
  EXPECT_FALSE(g.Handler()->GetCOHandler()->IsEditing());
  EXPECT_EQ(std::string(co->GetContents().UTF8Encode().c_str()), "Hello 世界");

  ASSERT_TRUE(g.doc->Save(nullptr, 0));
  // Marks the canvas dirty so that the shot shows the finished annotation from a new rendering.
  g.view->InvalidateView(nullptr);
  QImage after = g.Shot();
  ASSERT_TRUE(after.save(ShotPath("freetext_callout_after.png"), "PNG"));
  std::string prefix = vxtest::ScratchDir() + "/poppler_ft";
  // 144 dpi is 72 * 2, so pdftoppm's page is also 400 pixels wide and shares the pixel grid.
  ASSERT_EQ(0, vxtest::RunCommand("pdftoppm -r 144 -png " + vxtest::ShellQuote(g.path) + " " +
                                  vxtest::ShellQuote(prefix)));
  QImage theirs(QString::fromStdString(prefix + "-1.png"));
  ASSERT_EQ(theirs.width(), kSize);
  // The red border and leader, and dark-red text, in both renderings.
  vx_rect r = g.page->ViewRectFromDocRect(co->GetRect());
  int red_ours = 0, red_theirs = 0, differ = 0, total = 0;
  // Wide enough for the border, the dark text and their softened edges, while white and black both
  // fail it.
  auto reddish = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110; };
  for (int y = r.top; y < r.bottom; y++)
    for (int x = r.left; x < r.right; x++) {
      QRgb a = after.pixel(x, y), b = theirs.pixel(x, y);
      red_ours += reddish(a);
      red_theirs += reddish(b);
      int worst = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
      differ += worst > 96;
      total++;
    }
  // Both counts need a floor, so a picture without the callout fails by itself.
  EXPECT_GT(red_ours, 100);
  EXPECT_GT(red_theirs, 100);
  // The gap must stay under half the larger count: 400 against 250 passes with 150 < 200, and 400
  // against 190 fails with 210.
  EXPECT_LT(std::abs(red_ours - red_theirs), std::max(red_ours, red_theirs) / 2);
  // Glyph shapes may differ between the fonts; the picture does not.
  EXPECT_LT(differ, total / 8);
}

TEST(FreeTextToolsGui, TypewriterFrames) {
  gui_doc g;
  ASSERT_NE(g.doc, nullptr);
  ASSERT_TRUE(g.shown);
  CRF_Setting* s = CRF_App::Get()->GetSetting();
  g.doc->SetCurrentToolHandler(g.doc->GetToolHandlerByName("tool_typewriter"));
  // A single click is enough here: the annotation exists and its editor is open without a drag.
  QTest::mouseClick(g.canvas.get(), Qt::LeftButton, Qt::NoModifier, g.At(40, 100));
  QTest::qWait(50);
  ASSERT_EQ(g.doc->GetPage(0)->CountAnnots(), 1);
  CFT_Annot* tw = dynamic_cast<CFT_Annot*>(g.doc->GetPage(0)->GetAnnotAt(0));
  ASSERT_NE(tw, nullptr);
  CFT_Edit* edit = g.Handler()->GetTWHandler()->GetEdit();
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(g.canvas.get(), "Typed");
  pdf_rect t = edit->GetTextBBox();
  // Keeps the part of the text box that lies inside the edit box, which is where the frame is
  // expected.
  t.Intersect(edit->GetTextEditBBox());
  vx_rect frame = g.page->ViewRectFromDocRect(t);
  // The frame is looked for one pixel outside the text: (80, 190, 130, 210) would become (79, 189,
  // 131, 211).
  frame = vx_rect(frame.left - 1, frame.top - 1, frame.right + 1, frame.bottom + 1);
  QImage editing = g.Shot();
  ASSERT_TRUE(editing.save(ShotPath("freetext_typewriter_editing.png"), "PNG"));
  // One row can give at most Width() matches, so a larger count needs pixels from both the top and
  // the bottom line.
  EXPECT_GT(FramePixels(editing, frame, 117, 157, 184), frame.Width());
  QTest::keyClick(g.canvas.get(), Qt::Key_Escape);

  // Selected, with black text: frame and marks in (170, 170, 170).
  tw->SetTextColor(0);
  tw->ResetAppearance(0);
  g.doc->SetSelectedAnnot(tw);
  // Asks for a new page rendering, so the shot has the black text as well as the selection marks.
  g.view->InvalidateView(nullptr);
  vx_rect box = g.page->ViewRectFromDocRect(tw->GetRect());
  box = vx_rect(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
  QImage selected = g.Shot();
  ASSERT_TRUE(selected.save(ShotPath("freetext_typewriter_selected.png"), "PNG"));
  // The marks (white discs ringed in the colour) cover much of a small
  // frame: count the colour around the box.
  vx_rect around(box.left - 13, box.top - 13, box.right + 13, box.bottom + 13);
  // Counts exact matches in the box widened by 13 pixels on each side. valid() is tested first, so
  // a box near the page edge reads nothing outside the image.
  int grey = 0;
  for (int y = around.top; y < around.bottom; y++)
    for (int x = around.left; x < around.right; x++)
      grey += selected.valid(x, y) && Near(selected.pixel(x, y), 170, 170, 170, 0);
  EXPECT_GT(grey, 20);
  // One matching pixel is enough, because the marks may hide nearly all of the line.
  EXPECT_GT(FramePixels(selected, box, 170, 170, 170), 0);
  (void)s;
}

}  // namespace

// Every annotation tool of the reader window's annotation menu on a real
// display: the tool chosen through its action, a drag (or click) with the
// mouse over the page view as a person makes it, the document saved, and
// the saved file read back with qpdf --json: one annotation per tool with
// its subtype, quad points for the text markup, its intent where it has
// one. Screenshots of the page after all tools go to $VX_SCREENSHOT_DIR.
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../reader/framework/document/docmodel_fixture.h"
#include "CommentAnnot/CA_AnnotHandler.h"
#include "FreeText/FT_Module.h"
#include "InkAnnot/IA_AnnotHandler.h"
#include "PathAnnot/PA_Module.h"
#include "VexoPDFView.h"
#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "framework/reader/rf_app.h"

using namespace docfix;

namespace {

QString ShotPath(const char* name) {
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + QLatin1String(name);
}

// A 300 × 300 page with four lines of text, one per markup tool, at
// y = 250, 210, 170 and 130, from x = 20.
std::string TextPage() {
  std::string content =
      "BT /F1 18 Tf 20 250 Td (Highlight these words) Tj 0 -40 Td "
      "(Underline these words) Tj 0 -40 Td (Strike out these words) Tj 0 -40 Td "
      "(Replace these words) Tj ET";
  std::string path = vxtest::ScratchDir() + "/annot_tools_window.pdf";
  vxtest::WriteFile(
      path, pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << "
                               "/Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
                               "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                                   content + "\nendstream",
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})
                .data);
  return path;
}

struct modules_installed {
  modules_installed() {
    CA_InstallModule();
    FT_InstallModule();
    PA_InstallModule();
    IA_InstallModule();
  }
};

struct app_scope {
  app_scope() {
    QString folder = QString::fromStdString(vxtest::ScratchDir());
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  }
  ~app_scope() {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
};

// The reader window without questions: a close with changes discards.
class quiet_window : public VexoReader {
 public:
  quiet_window() : VexoReader(nullptr, 1) {}
  int MessageBoxWarning(const QString&, const QString&, QMessageBox::StandardButtons buttons,
                        QMessageBox::StandardButton) override {
    return buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
  }
};

struct window_doc : modules_installed {
  window_doc() {
    path = TextPage();
    window.reset(new quiet_window);
    window->resize(900, 800);
    window->show();
    shown = QTest::qWaitForWindowExposed(window.get());
    RF_LayoutScroll layout;
    layout.m_Layout.m_nFitMode = RF_ZOOM_VALUE;
    layout.m_Layout.m_dbZoom = 2;
    if (!window->OpenFile(W(path).c_str(), 0, &layout)) return;
    VexoPDFViewer* frame = window->GetActivePDFViewer();
    doc = frame ? frame->GetDocument() : nullptr;
    view = frame ? frame->GetCurrentPDFView() : nullptr;
    if (!view) return;
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    view->RenderNow(0);
    QCoreApplication::processEvents();
  }
  ~window_doc() { window.reset(); }
  // The view point of a page point.
  QPoint At(float x, float y) {
    CRF_PageView* pv = view->GetPageView(0);
    vx_point p = pv->ViewPointFromDocPoint(vx_gpoint(x, y));
    return QPoint(p.x, p.y);
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, view->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  }
  // A press, moves in steps, a release: what a hand on a mouse sends.
  void Drag(QPoint from, QPoint to) {
    Mouse(QEvent::MouseMove, from, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 8; i++)
      Mouse(QEvent::MouseMove, from + (to - from) * i / 8, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCoreApplication::processEvents();
  }
  void Choose(const char* action) {
    // The hand first: choosing the tool again must reach it.
    window->GetAction(QStringLiteral("actionSelectZoom_HandTool"))->trigger();
    window->GetAction(QString::fromLatin1(action))->trigger();
    QCoreApplication::processEvents();
  }
  app_scope app;
  pdfopen::context_scope ctx;
  std::string path;
  std::unique_ptr<quiet_window> window;
  CRF_Document* doc = nullptr;
  VexoPDFView* view = nullptr;
  bool shown = false;
};

struct saved_annot {
  std::string subtype, intent, contents;
  int quads = 0;  // numbers in /QuadPoints
  bool line_ends = false;
};

// The page's annotations of the saved file, as qpdf reads them.
std::vector<saved_annot> SavedAnnots(const std::string& path) {
  std::string out;
  if (vxtest::RunCommand("qpdf --json " + vxtest::ShellQuote(path), &out) != 0) return {};
  // qpdf's JSON: "qpdf": [header, {"obj:N G R": {"value": dictionary}}].
  QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  QJsonObject objects = root.value("qpdf").toArray().at(1).toObject();
  std::vector<saved_annot> found;
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    QJsonObject o = it.value().toObject().value("value").toObject();
    if (o.value("/Type").toString() != "/Annot") continue;
    saved_annot a;
    a.subtype = o.value("/Subtype").toString().toStdString();
    a.intent = o.value("/IT").toString().toStdString();
    a.contents = o.value("/Contents").toString().toStdString();
    a.quads = o.value("/QuadPoints").toArray().size();
    a.line_ends = o.contains("/LE");
    found.push_back(a);
  }
  return found;
}

TEST(VexoReaderAnnotToolsGui, EachToolMakesItsAnnotationAndItIsSaved) {
  VX_REQUIRE_TOOL("qpdf");
  window_doc w;
  ASSERT_TRUE(w.shown);
  ASSERT_NE(nullptr, w.doc);
  ASSERT_NE(nullptr, w.view);

  // Text markup: a drag along a line of text, from inside its first word
  // to inside its last.
  const struct {
    const char* action;
    float y;
  } markup[] = {{"actionAnnotTool_Highlight", 256},
                {"actionAnnotTool_Underline", 216},
                {"actionAnnotTool_Strikeout", 176},
                {"actionAnnotTool_Replace", 136}};
  for (const auto& m : markup) {
    SCOPED_TRACE(m.action);
    w.Choose(m.action);
    ASSERT_NE(nullptr, w.doc->GetCurrentToolHandler());
    w.Drag(w.At(24, m.y), w.At(150, m.y));
  }
  // A caret where a drag over two letters ends.
  w.Choose("actionAnnotTool_Caret");
  w.Drag(w.At(24, 256), w.At(40, 256));
  // A line and an arrow over the empty lower part of the page.
  w.Choose("actionAnnotTool_Line");
  w.Drag(w.At(20, 100), w.At(140, 60));
  w.Choose("actionAnnotTool_Arrow");
  w.Drag(w.At(160, 100), w.At(280, 60));
  // A text box and a callout, each typed into and left.
  w.Choose("actionAnnotTool_Textbox");
  w.Drag(w.At(20, 50), w.At(120, 20));
  QTest::keyClicks(w.view, "Box 1");
  w.Choose("actionAnnotTool_Callout");
  w.Drag(w.At(150, 40), w.At(230, 20));
  QTest::keyClicks(w.view, "Tip 2");
  w.Choose("actionSelectZoom_HandTool");
  w.Drag(w.At(290, 290), w.At(290, 290));
  // Ink: two strokes, made one annotation when the tool is put down.
  w.Choose("actionAnnotTool_Ink");
  w.Drag(w.At(200, 290), w.At(280, 270));
  w.Drag(w.At(200, 270), w.At(280, 290));
  w.Choose("actionSelectZoom_HandTool");
  EXPECT_EQ(nullptr, w.doc->GetCurrentToolHandler());
  w.view->InvalidateView(nullptr);
  w.view->RenderNow(0);
  QTest::qWait(100);
  QPoint origin = w.view->mapToGlobal(QPoint(0, 0));
  QGuiApplication::primaryScreen()
      ->grabWindow(0, origin.x(), origin.y(), w.view->width(), w.view->height())
      .save(ShotPath("annot-tools-window.png"));

  EXPECT_TRUE(w.doc->IsModified());
  ASSERT_TRUE(w.doc->Save(nullptr, 1));
  std::string check;
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(w.path), &check)) << check;
  std::multimap<std::string, saved_annot> by;
  for (const saved_annot& a : SavedAnnots(w.path)) by.emplace(a.subtype, a);
  auto one = [&](const std::string& subtype, const std::string& intent) {
    for (auto it = by.lower_bound(subtype); it != by.upper_bound(subtype); ++it)
      if (it->second.intent == intent) return &it->second;
    return static_cast<saved_annot*>(nullptr);
  };
  for (const char* markupType : {"/Highlight", "/Underline"}) {
    const saved_annot* a = one(markupType, "");
    ASSERT_TRUE(a) << markupType;
    EXPECT_GE(a->quads, 8) << markupType;
    EXPECT_EQ(a->quads % 8, 0) << markupType;
  }
  // The plain strike-out and the replacement's, which a caret heads.
  const saved_annot* strike = one("/StrikeOut", "");
  ASSERT_TRUE(strike);
  EXPECT_GE(strike->quads, 8);
  const saved_annot* replaced = one("/StrikeOut", "/StrikeOutTextEdit");
  ASSERT_TRUE(replaced);
  EXPECT_GE(replaced->quads, 8);
  EXPECT_TRUE(one("/Caret", "/Replace"));
  EXPECT_TRUE(one("/Caret", "u:Caret") || one("/Caret", "/Caret")) << by.count("/Caret");
  // A plain line has no intent; an arrow is one, with its ending.
  const saved_annot* line = one("/Line", "");
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->line_ends);
  const saved_annot* arrow = one("/Line", "/LineArrow");
  ASSERT_TRUE(arrow);
  EXPECT_TRUE(arrow->line_ends);
  EXPECT_EQ(by.count("/FreeText"), 2u);
  bool box = false, callout = false;
  for (auto it = by.lower_bound("/FreeText"); it != by.upper_bound("/FreeText"); ++it) {
    box = box || it->second.contents.find("Box 1") != std::string::npos;
    callout = callout || (it->second.intent == "/FreeTextCallout" &&
                          it->second.contents.find("Tip 2") != std::string::npos);
  }
  EXPECT_TRUE(box);
  EXPECT_TRUE(callout);
  EXPECT_EQ(by.count("/Ink"), 1u);
}

}  // namespace

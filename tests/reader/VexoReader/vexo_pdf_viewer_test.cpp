// The document frame offscreen: the splitter's division, navigation and
// right-hand panel modes, split views, full screen and scroll bars, the
// rich-text overlay and the terms panel.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "PFF_Module.h"
#include "VexoPanels.h"
#include "VexoTextEdit.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "vexo_window_fixture.h"

namespace {

using namespace vexofix;

// Checks the pure division function alone, with no window involved. The sizes run navigation pane,
// document, right pane, and a hidden pane gets 0 while the document takes its share.
TEST(VexoPDFViewerLayout, SplitterDivisionTable) {
  struct row {
    int width;
    bool left, right;
    // Each share is truncated on its own and the lost pixels go to no pane. At width 1003 with the
    // right pane shown, three quarters is 752.25 and one quarter 250.75, giving 752 and 250, one
    // pixel short of the width.
    QList<int> sizes;
  } rows[] = {
      {1000, false, false, {0, 1000, 0}}, {1000, true, false, {250, 750, 0}},
      {1000, false, true, {0, 750, 250}}, {1000, true, true, {250, 500, 250}},
      {1001, true, false, {250, 750, 0}}, {1001, true, true, {250, 500, 250}},
      {1003, false, true, {0, 752, 250}},
  };
  for (const row& r : rows)
    EXPECT_EQ(VexoPDFViewer::RelayoutSizes(r.width, r.left, r.right), r.sizes)
        << r.width << " " << r.left << r.right;
}

TEST(VexoPDFViewerLayout, PanelModesShowHideAndRecord) {
  shown_window s;
  VexoPDFViewer* f = s.Open(FormFile("modes.pdf"));
  ASSERT_TRUE(f);
  f->RelayoutPDFViewer();
  // The width is read once and every later expectation is computed from it. The checks compare the
  // sizes the frame asked for, not the splitter's own, because QSplitter may adjust what it is
  // given to fit handles and minimum widths.
  const int w = f->GetMainSplitter()->width();
  EXPECT_EQ(f->LastRelayoutSizes(), VexoPDFViewer::RelayoutSizes(w, false, false));

  f->SetNavigateMode(RF_NAVIGATE_THUMBNAILS);
  EXPECT_EQ(f->GetNavigateMode(), 2);
  EXPECT_FALSE(f->GetNavigateStack()->isHidden());
  EXPECT_EQ(s.window->GetNavigateMode(), 2);
  EXPECT_EQ(f->LastRelayoutSizes(), VexoPDFViewer::RelayoutSizes(w, true, false));
  // Index 1 is the document pane, which must keep some width while a side panel is open.
  EXPECT_EQ(f->GetMainSplitter()->sizes()[1] > 0, true);

  f->SetRightPanelMode(2);
  EXPECT_EQ(s.window->GetDocumentRightPanelMode(), 2);
  // The thumbnails are still open, so adding the right panel must give the division with both
  // sides shown.
  EXPECT_EQ(f->LastRelayoutSizes(), VexoPDFViewer::RelayoutSizes(w, true, true));

  // Clicking the shown panel's button hides it and records mode 0.
  s.window->events.clear();
  QTest::mouseClick(f->GetNavigateBar()->m_pThumbnail, Qt::LeftButton);
  EXPECT_EQ(f->GetNavigateMode(), 0);
  EXPECT_TRUE(f->GetNavigateStack()->isHidden());
  EXPECT_EQ(s.window->GetNavigateMode(), 0);
  // The journal was emptied just before the click, so this demands exactly one layout event from
  // it and nothing else.
  EXPECT_EQ(s.window->events, (journal{"viewerLayoutChanged"}));
  // The right panel stays open when the navigation panel closes, so only the left flag drops.
  EXPECT_EQ(f->LastRelayoutSizes(), VexoPDFViewer::RelayoutSizes(w, false, true));

  // A click on another button shows that panel.
  QTest::mouseClick(f->GetNavigateBar()->m_pSignature, Qt::LeftButton);
  EXPECT_EQ(f->GetNavigateMode(), 5);
  // The tip bar has its own signature button, which must follow the panel even though the click
  // came from the navigation bar.
  EXPECT_TRUE(f->GetTipBar()->IsSignaturePanelButtonChecked());
  ASSERT_TRUE(f->GetSignatureWidget());
  EXPECT_EQ(f->GetNavigateStack()->currentWidget(), f->GetSignatureWidget());

  // Out-of-range modes show nothing and record 0.
  f->SetNavigateMode((RF_NavigateMode)7);
  // The signature panel was open, so the bad value has to close it, uncheck the tip bar button and
  // overwrite the remembered mode, not merely be ignored.
  EXPECT_EQ(f->GetNavigateMode(), 0);
  EXPECT_TRUE(f->GetNavigateStack()->isHidden());
  EXPECT_FALSE(f->GetTipBar()->IsSignaturePanelButtonChecked());
  EXPECT_EQ(s.window->GetNavigateMode(), 0);
  f->SetRightPanelMode(4);
  EXPECT_EQ(f->GetRightPanelMode(), 0);
  EXPECT_TRUE(f->GetRightStack()->isHidden());
  EXPECT_EQ(s.window->GetDocumentRightPanelMode(), 0);
  // Both bad modes have been applied by now, so the document pane gets the full width again.
  EXPECT_EQ(f->LastRelayoutSizes(), VexoPDFViewer::RelayoutSizes(w, false, false));

  // The view source: made once, emptied on the next request.
  f->SetRightPanelMode(3);
  ASSERT_TRUE(f->GetSourceEditor());
  f->UpdateSource(QStringLiteral("<b>source</b>"));
  EXPECT_EQ(f->GetSourceEditor()->toPlainText(), QStringLiteral("<b>source</b>"));
  QPlainTextEdit* editor = f->GetSourceEditor();
  f->SetRightPanelMode(3);
  EXPECT_EQ(f->GetSourceEditor(), editor);
  EXPECT_TRUE(editor->toPlainText().isEmpty());

  // The window's remembered modes reach the next frame.
  s.window->SetNavigateMode(1, true);
  // The frame tested here is the one already open: the call on the window has to reach it
  // directly, beyond being stored.
  EXPECT_EQ(f->GetNavigateMode(), 1);
}

TEST(VexoPDFViewerSplit, HalvesRestoresAndFollowsFocus) {
  shown_window s;
  VexoPDFViewer* f = s.Open(FormFile("split.pdf"));
  ASSERT_TRUE(f);
  VexoPDFView* first = f->GetFirstPDFView();
  // A zoom and a scroll offset give the first view a distinctive state. With default values, the
  // later comparison would pass even if the second view copied nothing.
  first->Zoom(2.0f);
  first->Scroll(0, 40, 0);
  Flush();
  QSplitter* views = f->GetViewsSplitter();
  // Taken before the split, while one view has the whole splitter, as the reference for both
  // halves.
  const int total = views->width();

  f->SetViewSplitted(1);
  Flush();
  ASSERT_TRUE(f->IsViewSplitted());
  VexoPDFView* second = f->GetSecondPDFView();
  ASSERT_TRUE(second);
  QList<int> sizes = views->sizes();
  // The list is indexed right after this, so a wrong length has to stop the test here.
  ASSERT_EQ(sizes.size(), 2);
  // An odd number of pixels cannot be halved evenly, hence the allowance of one.
  EXPECT_LE(std::abs(sizes[0] - sizes[1]), 1) << sizes[0] << " " << sizes[1];
  // The handle takes its width out of both halves. With a total of 801 and a handle of 5, each
  // view gets 398 against a nominal 400, which is within the handle's width.
  EXPECT_LE(std::abs(sizes[0] - total / 2), views->handleWidth()) << total;
  // The second view takes the first's layout and place.
  EXPECT_FLOAT_EQ(second->GetZoom(), first->GetZoom());
  EXPECT_EQ(second->GetCurrentScrollPos().y, first->GetCurrentScrollPos().y);
  EXPECT_EQ(second->GetCurrentPageIndex(), first->GetCurrentPageIndex());
  // A second split changes nothing.
  f->SetViewSplitted(1);
  EXPECT_EQ(f->GetSecondPDFView(), second);

  // Focus in the second view makes it current.
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  // sendEvent delivers at once, so the result can be checked without flushing, and the test does
  // not depend on the platform granting real focus.
  QApplication::sendEvent(second, &in);
  EXPECT_EQ(f->GetCurrentPDFView(), second);
  // The document keeps its own current view, which must change together with the frame's. The cast
  // makes the comparison use the base class pointer that the document holds.
  EXPECT_EQ(s.Doc()->GetCurrentDocView(), static_cast<CRF_DocView*>(second));

  // The widths of the moment of unsplitting come back.
  const int handle = views->handleWidth();
  // An uneven division, so that restored widths cannot be mistaken for a fresh halving. The handle
  // is subtracted to make the parts fill the splitter: a total of 900 with a handle of 6 gives 300
  // and 594.
  views->setSizes(QList<int>{total / 3, total - total / 3 - handle});
  // Read back instead of reusing the requested numbers, since QSplitter may have adjusted them.
  const QList<int> kept = views->sizes();
  f->SetViewSplitted(0);
  EXPECT_FALSE(f->IsViewSplitted());
  EXPECT_EQ(f->GetSecondPDFView(), nullptr);
  // The second view was current when the split ended, so the frame must hand that role back to the
  // first. The pointer to the second view is not used from here on.
  EXPECT_EQ(f->GetCurrentPDFView(), first);
  f->SetViewSplitted(1);
  Flush();
  EXPECT_EQ(views->sizes(), kept);
}

TEST(VexoPDFViewerFullScreen, PanelsComeBackAndTipRequestsWait) {
  shown_window s;
  VexoPDFViewer* f = s.Open(FormFile("full.pdf"));
  ASSERT_TRUE(f);
  VexoPDFView* view = f->GetCurrentPDFView();
  // The starting state mixes a visible panel with a hidden tip bar. Leaving full screen must
  // restore each as it was, which neither showing everything nor hiding everything would satisfy.
  f->SetNavigateMode(RF_NAVIGATE_BOOKMARKS);
  f->ShowTipBar(false);
  ASSERT_TRUE(f->IsNavigatePanelVisible());

  s.window->ShowFullScreen(1);
  EXPECT_TRUE(f->IsFullScreen());
  EXPECT_FALSE(f->IsNavigatePanelVisible());
  EXPECT_FALSE(f->IsTipBarVisible());
  EXPECT_TRUE(f->GetHScrollBar()->isHidden());
  EXPECT_TRUE(f->GetVScrollBar()->isHidden());
  ASSERT_TRUE(view->m_pExitFullScreenButton);
  EXPECT_FALSE(view->m_pExitFullScreenButton->isHidden());
  // A second request changes nothing (it would save the hidden panel).
  s.window->ShowFullScreen(1);
  // One request to leave is enough after two to enter, so the requests are not counted.
  s.window->ShowFullScreen(0);
  EXPECT_FALSE(f->IsFullScreen());
  EXPECT_TRUE(f->IsNavigatePanelVisible());
  EXPECT_FALSE(f->IsTipBarVisible());
  EXPECT_TRUE(view->m_pExitFullScreenButton->isHidden());

  // A tip bar asked for meanwhile shows on leaving.
  s.window->ShowFullScreen(1);
  f->ShowTipBar(true);
  // The request is only remembered while full screen lasts; it takes effect after the exit below.
  EXPECT_FALSE(f->IsTipBarVisible());
  // The exit button leaves through the window.
  QTest::mouseClick(static_cast<QPushButton*>(view->m_pExitFullScreenButton), Qt::LeftButton);
  EXPECT_FALSE(f->IsFullScreen());
  // The window keeps its own flag, and its reset shows that the button went through the window and
  // did not just change the frame.
  EXPECT_EQ(s.window->m_bFullScreen, 0);
  EXPECT_TRUE(f->IsTipBarVisible());
  EXPECT_TRUE(f->IsNavigatePanelVisible());
}

TEST(VexoPDFViewerScrollBars, HiddenWhenContentFits) {
  shown_window s;
  VexoPDFViewer* f = s.Open(FormFile("bars.pdf"));
  ASSERT_TRUE(f);
  VexoPDFView* view = f->GetCurrentPDFView();
  view->SwitchFitMode(RF_ZOOM_FITPAGE);
  Flush();
  // Bar visibility is worked out from the current canvas and view sizes, so it is recomputed after
  // each zoom has settled.
  f->SetScrollBarSizes();
  EXPECT_TRUE(f->GetHScrollBar()->isHidden());
  EXPECT_TRUE(f->GetVScrollBar()->isHidden());
  // Large enough for the page to overflow the view in both directions, so both bars must appear.
  view->Zoom(20.0f);
  Flush();
  f->SetScrollBarSizes();
  EXPECT_FALSE(f->GetHScrollBar()->isHidden());
  EXPECT_FALSE(f->GetVScrollBar()->isHidden());
  CRF_PDFViewer* viewer = view->GetViewer();
  // The maximum is the last offset that still fills the view. For a canvas 2000 high and a view
  // 600 high it is 1400, which shows rows 1400 to 1999.
  EXPECT_EQ(f->GetVScrollBar()->maximum(), viewer->GetCanvasHeight() - view->height());
  EXPECT_EQ(f->GetVScrollBar()->pageStep(), view->height());
}

// ---- rich-text overlay

CRF_Widget* WidgetNamed(CRF_Document* doc, const char* name) {
  // Searches the first page only, and loads its annotations before counting them. The first
  // annotation with the full field name decides: if it is not a widget, the cast yields null, as
  // does finding no match.
  CRF_Page* page = doc->GetPage(0);
  page->LoadAnnots();
  for (int i = 0; i < page->CountAnnots(); i++)
    if (PDF_GetFullName(page->GetAnnotAt(i)->GetAnnotDict()) == vx_wstring::FromUTF8(name))
      return dynamic_cast<CRF_Widget*>(page->GetAnnotAt(i));
  return nullptr;
}

// The field's /Rect as qpdf reads it from the file: the field's widget
// object, then that object's /Rect.
bool QpdfRect(const std::string& path, const char* name, double rect[4]) {
  std::string out;
  // Looks up the field by full name to get its object reference, say "7 0 R", then reads the entry
  // "obj:7 0 R" from the object table. The four numbers come out as one line separated by spaces.
  const std::string query = "(.acroform.fields[] | select(.fullname==\"" + std::string(name) +
                            "\") | .annotation.object) as $o | .qpdf[1][\"obj:\" + $o]"
                            ".value[\"/Rect\"] | map(tostring) | join(\" \")";
  if (vxtest::RunCommand("qpdf --json --json-key=acroform --json-key=qpdf " +
                             vxtest::ShellQuote(path) + " | jq -r " + vxtest::ShellQuote(query),
                         &out) != 0)
    return false;
  // All four numbers must parse. Empty output from the pipeline therefore counts as failure even
  // when the command itself reported success.
  return sscanf(out.c_str(), "%lf %lf %lf %lf", &rect[0], &rect[1], &rect[2], &rect[3]) == 4;
}

TEST(VexoPDFViewerOverlay, FollowsTheFieldAtEveryZoom) {
  // Both tools are needed for an independent reading of the rectangle, so without them the test
  // ends here.
  if (!vxtest::RequireTool("qpdf") || !vxtest::RequireTool("jq")) return;
  shown_window s;
  // The flag value is 2 to the power 25, the PDF rich text bit for text fields. The value carries
  // a bold word so that lost markup can be noticed further down.
  const std::string path = FormFile("rich.pdf", "/Ff 33554432 /V (<p>plain <b>bold</b></p>)");
  double rect[4];
  // The expected rectangle comes from the file through qpdf, so an error in the library's own
  // rectangle handling cannot cancel itself out.
  ASSERT_TRUE(QpdfRect(path, "a", rect));
  VexoPDFViewer* f = s.Open(path);
  ASSERT_TRUE(f);
  VexoPDFView* view = f->GetCurrentPDFView();
  CRF_Widget* widget = WidgetNamed(s.Doc(), "a");
  ASSERT_TRUE(widget);

  // Null arguments change nothing; a reposition with nothing shown does nothing.
  f->ShowRTFReader(nullptr, widget);
  f->ShowRTFReader(view->GetCurrentPageView(), nullptr);
  f->RepositionRTFReader();
  Flush();
  EXPECT_TRUE(f->GetRTFView()->isHidden());

  for (double zoom : {1.0, 2.0}) {
    view->Zoom((float)zoom);
    Flush();
    CRF_PageView* pv = view->GetCurrentPageView();
    ASSERT_TRUE(pv);
    f->ShowRTFReader(pv, widget);
    EXPECT_FALSE(f->GetRTFView()->isHidden());
    // The file's rectangle through the page view's matrix.
    const vx_matrix m = pv->GetDisplayMatrix();
    // The file's order is left, bottom, right, top, so this maps the top left corner and the next
    // line the bottom right. With a = 2, d = -2, f = 200, the other terms 0 and a rectangle of 10
    // 20 60 40, the corners land at (20, 120) and (120, 160).
    const double x0 = m.a * rect[0] + m.c * rect[3] + m.e, y0 = m.b * rect[0] + m.d * rect[3] + m.f;
    const double x1 = m.a * rect[2] + m.c * rect[1] + m.e, y1 = m.b * rect[2] + m.d * rect[1] + m.f;
    const QRect g = f->GetRTFView()->geometry();
    EXPECT_NEAR(g.left(), std::min(x0, x1), 1.0) << zoom;
    EXPECT_NEAR(g.top(), std::min(y0, y1), 1.0) << zoom;
    // QRect's right() and bottom() name the last pixel inside, one less than the edge, hence the
    // added 1.
    EXPECT_NEAR(g.right() + 1, std::max(x0, x1), 1.0) << zoom;
    EXPECT_NEAR(g.bottom() + 1, std::max(y0, y1), 1.0) << zoom;
    const QTransform t = f->GetRTFView()->transform();
    // The overlay is laid out at the display scale of 1.3325416 and stretched to the page's actual
    // scale, so a matrix scale of 2 needs a factor of about 1.501.
    EXPECT_NEAR(t.m11(), std::fabs(m.a) / 1.3325416f, 1e-4);
    EXPECT_NEAR(t.m22(), std::fabs(m.d) / 1.3325416f, 1e-4);
  }
  // Following a scroll, through the posted reposition (1014), at a zoom
  // where the page scrolls.
  view->Zoom(10.0f);
  Flush();
  f->ShowRTFReader(view->GetCurrentPageView(), widget);
  const QRect before = f->GetRTFView()->geometry();
  const int y = view->GetCurrentScrollPos().y;
  view->Scroll(0, y + 40, 0);
  Flush();
  // A scroll that was clamped to the old position would make the next check meaningless, so the
  // test stops unless the page really moved.
  ASSERT_NE(view->GetCurrentScrollPos().y, y);
  EXPECT_NE(f->GetRTFView()->geometry(), before);
  // The corner has to match exactly here, since the expected value comes from the page view's own
  // conversion to whole pixels.
  const vx_rect vr = view->GetCurrentPageView()->ViewRectFromDocRect(widget->GetRect());
  EXPECT_EQ(f->GetRTFView()->geometry().topLeft(), QPoint(vr.left, vr.top));
  // A page at the display scale itself gives an identity transform.
  const float unit = 1.3325416f * 72.0f / (float)view->logicalDpiX();
  view->Zoom(unit);
  Flush();
  f->ShowRTFReader(view->GetCurrentPageView(), widget);
  const vx_matrix m = view->GetCurrentPageView()->GetDisplayMatrix();
  // Page sizes are whole pixels: the display scale is met to a pixel of
  // the 100-point page, and the transform is the identity to as much.
  ASSERT_NEAR(std::fabs(m.a), 1.3325416, 0.01);
  EXPECT_NEAR(f->GetRTFView()->transform().m11(), 1.0, 0.01);
  EXPECT_NEAR(f->GetRTFView()->transform().m22(), 1.0, 0.01);
  // The tolerance is much tighter than above because the factor is compared with the scale the
  // page really got, rounding included.
  EXPECT_NEAR(f->GetRTFView()->transform().m11(), std::fabs(m.a) / 1.3325416f, 1e-5);
  EXPECT_EQ(f->GetRTFView()->transform().m12(), 0.0);
  // The rich value keeps its markup.
  EXPECT_TRUE(f->GetRTFEditor()->toHtml().contains(QStringLiteral("font-weight:600")) ||
              f->GetRTFEditor()->toHtml().contains(QStringLiteral("font-weight:700")));

  // A double click fires the field's JSON and selects no word.
  s.window->events.clear();
  // The click goes to the viewport, the child that receives mouse input in a QTextEdit. By default
  // a double click there selects the word under it, which the next line rules out.
  QTest::mouseDClick(f->GetRTFEditor()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(f->GetRTFEditor()->textCursor().hasSelection());
  ASSERT_EQ(s.window->events.size(), 1u);
  const std::string& fired = s.window->events[0];
  // Searching backwards from position 0 can only match at the start, so this tests for the prefix.
  // What follows the prefix is the JSON.
  ASSERT_EQ(fired.rfind("richTextFieldDoubleClicked:", 0), 0u) << fired;
  const std::string json = vxtest::ScratchDir() + "/field.json";
  vxtest::WriteFile(json, fired.substr(strlen("richTextFieldDoubleClicked:")));
  std::string name;
  ASSERT_EQ(vxtest::RunCommand("jq -r .name " + vxtest::ShellQuote(json), &name), 0);
  // jq ends its output with a newline, which belongs to the expected text.
  EXPECT_EQ(name, "a\n");

  f->HideRTFReader();
  EXPECT_TRUE(f->GetRTFView()->isHidden());
}

TEST(VexoPDFViewerOverlay, LoadsNoResourcesButDataUrls) {
  // A red picture on disk that the markup names; a data: picture beside it.
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  const QString file = QString::fromStdString(vxtest::ScratchDir() + "/red.png");
  // The picture must really exist on disk; otherwise the absence of red would say nothing about
  // loading being refused.
  ASSERT_TRUE(red.save(file));
  QImage green(8, 8, QImage::Format_RGB32);
  green.fill(Qt::green);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "PNG");
  }
  VexoTextEdit edit;
  edit.resize(200, 100);
  // The file is named both as a URL and as a bare path, since either form could lead to a load.
  // Passing both arguments to one arg() call substitutes them in a single pass, so a percent sign
  // in the path is not taken for a placeholder.
  edit.setHtml(QStringLiteral("<p><b>bold</b><img src=\"file://%1\"><img src=\"%1\">"
                              "<img src=\"data:image/png;base64,%2\"></p>")
                   .arg(file, QString::fromLatin1(png.toBase64())));
  // grab() renders the viewport into a pixmap without the widget having to be shown.
  const QImage shot = edit.viewport()->grab().toImage();
  int reds = 0, greens = 0;
  for (int y = 0; y < shot.height(); y++)
    for (int x = 0; x < shot.width(); x++) {
      const QColor c = shot.pixelColor(x, y);
      // The thresholds accept slightly altered colours but reject black text and the white
      // background.
      if (c.red() > 200 && c.green() < 50 && c.blue() < 50) reds++;
      if (c.green() > 200 && c.red() < 50 && c.blue() < 50) greens++;
    }
  EXPECT_EQ(reds, 0);
  // Some green proves that pictures are drawn at all, which gives the zero count of red its
  // meaning.
  EXPECT_GT(greens, 0);
  EXPECT_TRUE(edit.toHtml().contains(QStringLiteral("font-weight:600")));
  // The decoder on its own.
  EXPECT_EQ(VexoRichTextDocument::DecodeDataUrl(QUrl(QStringLiteral("data:text/plain,a%20b")))
                .toByteArray(),
            QByteArray("a b"));
  EXPECT_TRUE(VexoRichTextDocument::DecodeDataUrl(QUrl::fromLocalFile(file)).isNull());
  EXPECT_TRUE(
      VexoRichTextDocument::DecodeDataUrl(QUrl(QStringLiteral("http://127.0.0.1/x.png"))).isNull());
}

// ---- terms panel

TEST(VexoPDFViewerTerms, CategoriesLoadTheirDictionaries) {
  struct row {
    const char* dicts;  // the form configuration's dictionaries
    QStringList terms;
  } rows[] = {
      {"A,B", {"a1", "a2", "b1"}},
      {"B", {"b1"}},
      {"", {}},
  };
  for (const row& r : rows) {
    shown_window s;
    // The category string holds two names with an empty entry between them. The empty entry must
    // add no terms, and a named category without a dictionary is skipped: with only B configured,
    // the result is b1 alone.
    VexoPDFViewer* f = s.Open(FormFile("terms.pdf", "/Tabrix << /TermCategory (A;;B) >>"));
    ASSERT_TRUE(f);
    CRF_Document* doc = s.Doc();
    CRF_InterForm* form = RF_GetInterForm(doc, 1);
    ASSERT_TRUE(form);
    CRF_DictConfig* dicts = CRF_DictConfig::Create();
    const QString have = QString::fromLatin1(r.dicts);
    // The row's string is only searched for the letters, so the comma is there for the reader.
    if (have.contains(QLatin1Char('A'))) {
      CRF_DCDict* a = dicts->AddDict(L"A");
      a->m_Words.Add(vx_wstring(L"a1"));
      a->m_Words.Add(vx_wstring(L"a2"));
    }
    if (have.contains(QLatin1Char('B'))) dicts->AddDict(L"B")->m_Words.Add(vx_wstring(L"b1"));
    // The dictionaries are in place before the terms panel opens and a control is selected,
    // because the terms are looked up from them.
    s.window->SetGlobalDictConfig(dicts);
    f->SetRightPanelMode(2);
    ASSERT_TRUE(f->GetTermsWidget());
    CRF_Widget* a = WidgetNamed(doc, "a");
    ASSERT_TRUE(a);
    f->SetSelectedControl(a->GetFormControl());
    EXPECT_EQ(f->GetTermsWidget()->Terms(), r.terms) << r.dicts;
    // A field without a category empties the panel.
    f->SetSelectedControl(WidgetNamed(doc, "b")->GetFormControl());
    EXPECT_TRUE(f->GetTermsWidget()->Terms().isEmpty());
    // Having no selected control must be accepted as well, and leaves the panel empty.
    f->SetSelectedControl(nullptr);
    EXPECT_TRUE(f->GetTermsWidget()->Terms().isEmpty());
  }
}

TEST(VexoPDFViewerTerms, TypedIntoAFocusedTextFieldOnly) {
  // The form filler types into fields.
  PFF_InstallModule();
  shown_window s;
  VexoPDFViewer* f = s.Open(FormFile("typing.pdf"));
  ASSERT_TRUE(f);
  CRF_Document* doc = s.Doc();
  CRF_Widget* a = WidgetNamed(doc, "a");
  ASSERT_TRUE(a);
  // Nothing focused: nothing changes.
  f->insertDictToForm(QStringLiteral("term"));
  EXPECT_EQ(a->GetWidgetValue(), vx_wstring());
  doc->SetFocusAnnot(a);
  // If focus were refused, the rest would only repeat the unfocused case above, so the test
  // reports that and stops.
  if (doc->GetFocusAnnot() != a) {
    ADD_FAILURE() << "the text field takes no focus";
    return;
  }
  f->insertDictToForm(QStringLiteral("term"));
  // Focus is dropped before the value is read, so the typed term has to be in the field once
  // editing has ended.
  doc->SetFocusAnnot(nullptr);
  EXPECT_EQ(a->GetWidgetValue(), vx_wstring(L"term"));
}

}  // namespace

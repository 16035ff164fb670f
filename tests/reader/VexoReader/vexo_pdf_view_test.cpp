// The reader's page view offscreen: navigation and zoom against the page
// viewer, pointer, pen, wheel and key routing to a recording tool and
// field, posted commands, field tips and the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "../framework/document/docmodel_fixture.h"
#include "VexoPDFView.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_module_commands.h"
#include "framework/reader/rf_modules.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_dib.h"

namespace {

using docfix::journal;

// A frame that records what the view asks of it.
class recording_frame : public CRF_PdfFrame {
 public:
  explicit recording_frame(CRF_Document* doc) : CRF_PdfFrame(doc) {}
  // Logs each call, not each change of state, so the journal also shows a needless second request.
  void ShowFullScreen(int show) override {
    full = show;
    log.push_back(show ? "fullscreen" : "normal");
  }
  int IsFullScreen() const override { return full; }
  // Bar 0 is the horizontal one and any other value the vertical one. The positions are plain
  // fields, so a test can compare `frame->y` with the view's own scroll position.
  int GetScrollBarPos(int bar) override { return bar == 0 ? x : y; }
  void SetScrollBarPos(int bar, int pos) override { (bar == 0 ? x : y) = pos; }
  int full = 0, x = 0, y = 0;
  journal log;
};

// The view with the tips it would show kept.
class recording_view : public VexoPDFView {
 public:
  recording_view() : VexoPDFView(nullptr) {}
  // Keeps the text, then passes the call on, so the view's own tip handling still runs.
  void SetTips(int show, const QPoint& at, const QRect& rect, const QString& text) override {
    tips.push_back(text);
    VexoPDFView::SetTips(show, at, rect, text);
  }
  std::vector<QString> tips;
};

class saving_reader : public docfix::test_reader {
 public:
  // Returns the running count, which is non-zero from the first call on.
  int Save() override { return ++saves; }
  int saves = 0;
};

// A module answering as "module_signature" and "module_form_filler" that
// records the commands it is given.
journal* g_commands = nullptr;
// One class serves for both modules, and the name given to the constructor decides which one it
// answers as. Each command ends in one journal line of the form what@page, so a test can check
// kind, order and page together.
class command_module : public IRF_Module, public IRF_SignatureCommands, public IRF_FillCommands {
 public:
  explicit command_module(const char* name) : m_Name(name) {}
  vx_string GetModuleName() const override { return m_Name; }
  int AddCertifySignature(CRF_PageView* v, const pdf_rect&) override { return Log("certify", v); }
  int AddSignSignature(CRF_PageView* v, const pdf_rect&) override { return Log("sign", v); }
  // The widget name from `docfix::Name` comes out empty for the signature field of these tests, so
  // the expected entry reads `signfield:@0`.
  int AddSignSignatureByField(CRF_PageView* v, CRF_Annot* w) override {
    return Log("signfield:" + docfix::Name(w), v);
  }
  int AddReviewSignature(CRF_PageView* v, const vx_gpoint&, const pdf_rect&,
                         const pdf_form_control*,
                         const vx_array_tmpl<tag_RectPointInfo>& r) override {
    // The number of rectangles is part of the entry: an empty array gives `review0`.
    return Log("review" + std::to_string(r.GetSize()), v);
  }
  // Accepts any widget, so the tests see whether the view sends the command, without the real
  // module's own check for signed fields.
  int IsSimpleSignatureField(CRF_Annot*) override { return 1; }
  // Logs the picker kind and the option: the date-time control with option 7 on page 0 gives
  // `fill1/7@0`. The tests below also meet 2 for time, 3 for dictionary and 4 for handwriting.
  int FillTextField(int kind, CRF_PageView* v, CRF_Annot*, CPDW_Edit*, int option, vxi_xml2_node*,
                    CRF_DCDict*) override {
    return Log("fill" + std::to_string(kind) + "/" + std::to_string(option), v);
  }

 private:
  int Log(const std::string& what, CRF_PageView* v) {
    // Does nothing while no journal is set, so a module may outlive the test's recording. A null
    // page view is logged as page -1.
    if (g_commands) g_commands->push_back(what + "@" + std::to_string(v ? v->GetPageIndex() : -1));
    return 1;
  }
  vx_string m_Name;
};
// Has the shape of an entry in the reader's module factory table. A test puts it into slot 6
// before it builds its reader and restores the slot afterwards.
IRF_Module* MakeSignature(CRF_Reader*) { return new command_module("module_signature"); }
IRF_Module* MakeFiller(CRF_Reader*) { return new command_module("module_form_filler"); }

// A widget handler that takes the focus and records keys as code/flags.
class key_handler : public IRF_AnnotHandler {
 public:
  // The journal is borrowed and must stay alive as long as events can reach the handler.
  explicit key_handler(journal* log) : m_pLog(log) {}
  vx_string GetType() const override { return "Widget"; }
  // Together with `OnSetFocus` below this accepts any widget, read-only ones included, so a test
  // can focus a field without the real form's rules.
  int CanAnswer(CRF_Annot*) const override { return 1; }
  int OnSetFocus(CRF_Annot*) override { return 1; }
  int OnLButtonDown(CRF_PageView*, CRF_Annot* a, _RF_PointerInfo&, vx_point) override {
    m_pLog->push_back("ldown:" + docfix::Name(a));
    return 1;
  }
  // The code is logged in hexadecimal, then the count and the modifier flags: Ctrl+V arrives as
  // `char 56 1 2`, 56 being the letter V.
  int OnChar(CRF_Annot*, unsigned int c, unsigned int n, unsigned int f) override {
    char line[64];
    snprintf(line, sizeof(line), "char %X %u %u", c, n, f);
    m_pLog->push_back(line);
    return 1;
  }
  // Leaves the repeat count out, so an entry holds only the code and the flags: the left arrow
  // gives `keydown 1000012 0`.
  int OnKeyDown(CRF_Annot*, unsigned int c, unsigned int, unsigned int f) override {
    char line[64];
    snprintf(line, sizeof(line), "keydown %X %u", c, f);
    m_pLog->push_back(line);
    return 1;
  }

 private:
  journal* m_pLog;
};

// A tool that records presses and the pen's pressure.
class pen_tool : public IRF_ToolHandler {
 public:
  pen_tool(const char* name, journal* log) : m_Name(name), m_pLog(log) {}
  vx_string GetName() const override { return m_Name; }
  int OnLButtonDown(CRF_PageView*, _RF_PointerInfo& info, vx_point) override {
    char line[80];
    // Two decimals are enough to compare a pressure of 0.37 as text, free of floating-point noise.
    // The last number is 1 for the eraser end.
    snprintf(line, sizeof(line), "down %.2f %d", info.m_fPressure, info.m_bEraser);
    m_pLog->push_back(line);
    return take;
  }
  int OnLButtonUp(CRF_PageView*, _RF_PointerInfo&, vx_point) override {
    m_pLog->push_back("up");
    return take;
  }
  // The answer to both press and release. Non-zero tells the view that the tool took the event, so
  // that the press starts no hand drag.
  int take = 1;

 private:
  vx_string m_Name;
  journal* m_pLog;
};

// One dictionary serves as both field and widget. `rect` is left, bottom, right, top in points,
// and `extra` adds raw entries such as the read-only flag.
std::string Text(const std::string& name, const std::string& rect, const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [" + rect + "] " +
         extra + " >>";
}

// Pages of 100 × 100 points; page 1 holds the fields of the tab tests:
// "ro" read-only, then "a", "b", "c" and "d" in reading order, and the
// signature field "sig".
std::string FormPdf(const std::string& file, int pages) {
  // One entry per page: the first page lists all the widgets, the others stay empty. The numbers
  // must match the order of `bodies`, whose first object is 5, so moving a body means changing
  // this list and `/Fields` as well.
  std::vector<std::string> annots = {"5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R"};
  for (int i = 1; i < pages; i++) annots.push_back("");
  std::vector<std::string> bodies = {
      Text("ro", "5 85 25 95", "/Ff 1"),  // 5
      Text("a", "5 65 25 75"),            // 6
      Text("b", "5 45 25 55"),            // 7
      Text("c", "5 25 25 35"),            // 8
      Text("d", "5 5 25 15"),             // 9
      // Read-only, so that the tab order passes it by.
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Ff 1 /Rect [60 60 90 90] >>",  // 10
  };
  return docfix::WriteDoc(file, annots, bodies,
                          "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] >>");
}

// A reader, a document of `pages` pages and a shown view of the size.
struct view_doc {
  // With `real_form` off, the widgets get the recording key handler; with it on, they get the
  // reader's own handlers. The qualified call to `CRF_Reader` skips virtual dispatch and so
  // reaches the base version. The hook is set before the file is parsed, so that it is in place
  // for the new document.
  view_doc(int pages, int w, int h, double zoom = 0, bool real_form = false) {
    if (!real_form)
      reader.install = [this](CRF_Document* d) { d->RegisterAnnotHandler(new key_handler(&keys)); };
    else
      reader.install = [this](CRF_Document* d) { reader.CRF_Reader::InstallMessageHandlers(d); };
    doc = CRF_Document::ParseFile(&reader, docfix::W(FormPdf("view.pdf", pages)).c_str(),
                                  RF_OPEN_LOCAL);
    if (!doc) return;
    doc->SetInitialized(1);
    frame.reset(new recording_frame(doc));
    view.reset(new recording_view);
    view->resize(w, h);
    RF_LayoutScroll saved;
    // A zoom of 0 leaves the default layout alone; a positive one fixes the scale, so that scroll
    // distances can be worked out in advance.
    if (zoom > 0) {
      saved.m_Layout.m_nFitMode = RF_ZOOM_VALUE;
      saved.m_Layout.m_dbZoom = zoom;
    }
    view->InitPDFView(frame.get(), doc, &saved);
    // Scroll actions work only for the document's current view, so the tests need this before they
    // drive the view.
    doc->SetCurrentDocView(view.get());
    view->SetScrolls();
    view->show();
    view->RenderNow(0);
  }
  // The view goes while the document is still open. A test that closes the document itself must
  // set `doc` to null, or it would be closed twice here.
  ~view_doc() {
    view.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  // Searches the first page only, which holds all the fields of the test form; null if the name is
  // unknown.
  CRF_Annot* Widget(const char* name) {
    CRF_Page* page = doc->GetPage(0);
    page->LoadAnnots();
    for (int i = 0; i < page->CountAnnots(); i++)
      if (PDF_GetFullName(page->GetAnnotAt(i)->GetAnnotDict()) == vx_wstring::FromUTF8(name))
        return page->GetAnnotAt(i);
    return nullptr;
  }
  std::string FocusName() {
    CRF_Annot* a = doc->GetFocusAnnot();
    // The returned string is made before the temporary from `UTF8Encode` is destroyed, so the
    // pointer is still good when it is read.
    return a ? PDF_GetFullName(a->GetAnnotDict()).UTF8Encode().c_str() : "none";
  }
  int ScrollY() { return view->GetCurrentScrollPos().y; }
  int ScrollX() { return view->GetCurrentScrollPos().x; }

  pdfopen::context_scope ctx;
  saving_reader reader;
  journal keys;
  CRF_Document* doc = nullptr;
  // Declared before the view and so destroyed after it, since the view holds a raw pointer to the
  // frame.
  std::unique_ptr<recording_frame> frame;
  std::unique_ptr<recording_view> view;
};

// Runs what the view has posted. Until then a posted command has not reached its module, which the
// command tests check on both sides of this call.
void FlushViewEvents() {
  for (int i = 0; i < 3; i++) QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

TEST(VexoPDFViewNavigation, PagesZoomTurnsAndHistory) {
  // Twelve pages give the indexes 0 to 11, so 12 is the first index past the end.
  view_doc d(12, 400, 300, 1);
  ASSERT_TRUE(d.doc && d.view->GetViewer());
  VexoPDFView& v = *d.view;
  struct page_case {
    const char* what;
    std::function<void()> act;
    int page;
  } pages[] = {
      {"last page", [&]() { v.GotoLastPage(); }, 11},
      {"next on the last page stays", [&]() { v.GotoNextPage(); }, 11},
      {"below the pages: the first", [&]() { v.GotoPage(-1); }, 0},
      {"prev on the first stays", [&]() { v.GotoPrevPage(); }, 0},
      {"past the pages: the last", [&]() { v.GotoPage(12); }, 11},
      {"far past", [&]() { v.GotoPage(1000000); }, 11},
      {"a page", [&]() { v.GotoPage(4); }, 4},
  };
  // The rows run in order and build on each other: staying on the last page means something only
  // after the row that went there. Indexes outside the range end at the nearest page.
  for (const page_case& c : pages) {
    c.act();
    EXPECT_EQ(v.GetCurrentPageIndex(), c.page) << c.what;
  }
  struct zoom_case {
    const char* what;
    std::function<void()> act;
    double zoom;
  } zooms[] = {
      {"Zoom(1000) clamps", [&]() { v.Zoom(1000); }, 64},
      {"ZoomIn at 64 changes nothing", [&]() { v.ZoomIn(); }, 64},
      {"Zoom(0.01) clamps", [&]() { v.Zoom(0.01f); }, 0.0833},
      {"ZoomOut at the first step changes nothing", [&]() { v.ZoomOut(); }, 0.0833},
      {"a step up", [&]() { v.ZoomIn(); }, 0.125},
      {"fit mode 0 changes nothing", [&]() { v.SwitchFitMode(0); }, 0.125},
  };
  // These rows build on each other too: the clamp at 64 is the starting point for the step that
  // must change nothing, and the lower clamp is where the step up to 0.125 begins.
  for (const zoom_case& c : zooms) {
    c.act();
    EXPECT_NEAR(v.GetZoom(), c.zoom, 1e-4) << c.what;
  }
  // Rotation counts quarter turns from 0 to 3 and wraps both ways: back from 0 gives 3, and one
  // turn forward from 3 gives 0.
  EXPECT_EQ(v.GetRotation(), 0);
  v.RotateInverseClockwise();
  EXPECT_EQ(v.GetRotation(), 3);
  v.RotateClockwise();
  EXPECT_EQ(v.GetRotation(), 0);
  for (int i = 0; i < 4; i++) v.RotateClockwise();
  EXPECT_EQ(v.GetRotation(), 0);

  // History: 3, 7, back, forward.
  v.Zoom(1);
  // The zoom is back at 1 by now. At 0.125 a page would be about 17 pixels high, and many would
  // share the 300-pixel view.
  v.GotoPage(3);
  v.GotoPage(7);
  ASSERT_TRUE(v.CanGotoPreviousView());
  v.GotoPreviousView();
  EXPECT_EQ(v.GetCurrentPageIndex(), 3);
  ASSERT_TRUE(v.CanGotoNextView());
  v.GotoNextView();
  EXPECT_EQ(v.GetCurrentPageIndex(), 7);
}

// A new show mode keeps the page being read (it used to open at page 1).
TEST(VexoPDFViewNavigation, ShowModeSwitchKeepsThePage) {
  view_doc d(12, 400, 300, 1);
  ASSERT_TRUE(d.doc);
  // A page near the end shows a jump back to the start clearly.
  d.view->GotoPage(9);
  for (int mode : {RF_SHOW_SINGLE, RF_SHOW_FACING_CONTINUOUS, RF_SHOW_CONTINUOUS}) {
    d.view->SwitchLayout(mode);
    EXPECT_EQ(d.view->GetShowMode(), mode);
    // Facing pages are shown in pairs, so the current index may be the pair's first page, 8,
    // instead of 9.
    EXPECT_GE(d.view->GetCurrentPageIndex(), 8) << mode;
    EXPECT_LE(d.view->GetCurrentPageIndex(), 9) << mode;
  }
  // The last mode shows single pages again, so the exact page must have survived the pairing.
  EXPECT_EQ(d.view->GetCurrentPageIndex(), 9);
}

TEST(VexoPDFViewNavigation, ScrollStepsAndSplitViews) {
  view_doc d(12, 600, 800, 2);
  ASSERT_TRUE(d.doc);
  VexoPDFView& v = *d.view;
  // Line steps: (height / 20) × zoom.
  EXPECT_EQ(v.GetLineStepY(), 80);
  // Horizontal steps come from the width in the same way: 600 / 20 × 2 = 60.
  EXPECT_EQ(v.GetLineStepX(), 60);
  struct scroll_case {
    int action;
    int dy;
  } cases[] = {{3, 800}, {1, 80}, {2, -80}, {4, -800}};
  // The actions take the scroll position from 0 to 800, 880, 800 and back to 0, so no step is cut
  // short at an edge. Page steps equal the view height.
  for (const scroll_case& c : cases) {
    const int before = d.ScrollY();
    v.OnViewer_VScroll(c.action);
    EXPECT_EQ(d.ScrollY() - before, c.dy) << c.action;
    EXPECT_EQ(d.frame->y, d.ScrollY()) << "scroll bar follows";
  }
  // Action 6 goes to the bottom, where the last view height of canvas shows, and action 5 returns
  // to the top.
  v.OnViewer_VScroll(6);
  EXPECT_EQ(d.ScrollY(), v.GetViewer()->GetCanvasHeight() - 800);
  v.OnViewer_VScroll(5);
  EXPECT_EQ(d.ScrollY(), 0);

  // The other half of a split: scroll actions while it is not the
  // document's current view do nothing.
  recording_view second;
  second.resize(600, 800);
  // Shares the frame and the document with the first view and takes its starting layout from it.
  second.InitPDFView(d.frame.get(), d.doc, &v);
  // Says outright which view is current, so the result does not depend on what setting up the
  // second one did.
  d.doc->SetCurrentDocView(&v);
  const int before = second.GetCurrentScrollPos().y;
  second.OnViewer_VScroll(3);
  EXPECT_EQ(second.GetCurrentScrollPos().y, before);
  d.doc->SetCurrentDocView(&second);
  second.OnViewer_VScroll(3);
  EXPECT_EQ(second.GetCurrentScrollPos().y, before + 800);
  // Makes the first view current again and closes the second while the document and the frame they
  // share are still there.
  d.doc->SetCurrentDocView(&v);
  second.ClosePDFView();
}

// The page point under the fingers stays under them (pages of 100 points
// stay larger than the view at every zoom used).
TEST(VexoPDFViewNavigation, PinchKeepsThePointUnderTheFingers) {
  view_doc d(3, 400, 300, 8);
  ASSERT_TRUE(d.doc);
  VexoPDFView& v = *d.view;
  v.Scroll(40, 40, 0);
  // From zoom 8 the factors give 4, 16 and 800, the last one cut to the maximum of 64. At 4 a page
  // is about 533 pixels wide, still wider than the 400-pixel view.
  for (float factor : {0.5f, 2.0f, 100.0f}) {
    // Each round starts from 8 again, because the pinch before it left another zoom behind.
    v.Zoom(8);
    // Deep enough into the page that no scroll clamps at an edge.
    v.GotoPage(0);
    v.Scroll(300, 600, 0);
    CRF_PageView* pv = v.GetCurrentPageView();
    ASSERT_TRUE(pv);
    const vx_point at(150, 120);
    // Noted before the pinch. After it, the same page point is mapped back to the view and must
    // land within one pixel of the fingers, which allows for whole-pixel scrolling.
    const vx_gpoint doc_point = pv->DocPointFromViewPoint(at);
    v.Pinch(pv, at, at, factor);
    EXPECT_NEAR(v.GetZoom(), std::min(64.0, 8.0 * factor), 1e-3);
    const vx_point now = pv->ViewPointFromDocPoint(doc_point);
    EXPECT_LE(std::abs(now.x - at.x), 1) << factor;
    EXPECT_LE(std::abs(now.y - at.y), 1) << factor;
  }
  // A cancelled pinch changes nothing.
  v.Zoom(2);
  // Kept so that the test can tell a full return from one that restores the zoom but leaves the
  // pages moved.
  const vx_point scroll = v.GetCurrentScrollPos();
  v.PinchStarted();
  v.PinchUpdated(QPointF(100, 100), 3);
  v.PinchCanceled();
  EXPECT_NEAR(v.GetZoom(), 2, 1e-4);
  EXPECT_EQ(v.GetCurrentScrollPos().x, scroll.x);
  EXPECT_EQ(v.GetCurrentScrollPos().y, scroll.y);
}

TEST(VexoPDFViewInput, DragWheelPenAndTaps) {
  view_doc d(3, 300, 200, 3);
  ASSERT_TRUE(d.doc);
  VexoPDFView& v = *d.view;
  // A press on the margin drags the pages with the closed hand.
  v.Scroll(0, 100, 0);
  const int x0 = d.ScrollX(), y0 = d.ScrollY();
  const QPoint margin(3, 150);
  QMouseEvent press(QEvent::MouseButtonPress, margin, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&v, &press);
  EXPECT_TRUE(v.IsHandDragging());
  QMouseEvent move(QEvent::MouseMove, margin + QPoint(-30, -40), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&v, &move);
  // The pages follow the hand: moving the pointer 30 left and 40 up raises the scroll position by
  // 30 and 40.
  EXPECT_EQ(d.ScrollX() - x0, 30);
  EXPECT_EQ(d.ScrollY() - y0, 40);
  EXPECT_EQ(v.cursor().shape(), Qt::ClosedHandCursor);
  QMouseEvent release(QEvent::MouseButtonRelease, margin + QPoint(-30, -40), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&v, &release);
  EXPECT_FALSE(v.IsHandDragging());

  // A press the tool takes starts no drag.
  journal log;
  pen_tool* tool = new pen_tool("tool_ink", &log);
  d.doc->RegisterToolHandler(tool);
  d.doc->SetCurrentToolHandler(tool);
  CRF_PageView* pv = v.GetCurrentPageView();
  ASSERT_TRUE(pv);
  const vx_rect r = pv->GetPageViewRect();
  // With the pages scrolled, the page's corner can lie outside the view at negative coordinates.
  // Clamping to 0 first keeps the point inside both the view and the page.
  const QPoint on_page(std::max(r.left, 0) + 20, std::max(r.top, 0) + 20);
  QMouseEvent take(QEvent::MouseButtonPress, on_page, Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&v, &take);
  EXPECT_FALSE(v.IsHandDragging());
  QMouseEvent up(QEvent::MouseButtonRelease, on_page, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&v, &up);

  // Ctrl+wheel zooms one step; Ctrl+Shift+wheel scrolls.
  const float zoom = v.GetZoom();
  // An angle delta of 120 is one notch of an ordinary wheel, here one zoom step up from 3 to 4.
  QWheelEvent ctrl(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&v, &ctrl);
  EXPECT_NEAR(v.GetZoom(), 4.0, 1e-4) << zoom;
  const int y1 = d.ScrollY();
  // One notch the other way with Shift added: the zoom must stay at 4 while the pages scroll down
  // by 120 pixels.
  QWheelEvent shifted(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier | Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&v, &shifted);
  EXPECT_NEAR(v.GetZoom(), 4.0, 1e-4);
  EXPECT_EQ(d.ScrollY() - y1, 120);

  // The pen reaches the ink tool with its pressure, the eraser too.
  v.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
  // Fetched again, because zooming and scrolling have moved the page since the first rectangle was
  // read.
  pv = v.GetCurrentPageView();
  const vx_rect r2 = pv->GetPageViewRect();
  const QPointF pen(std::max(r2.left, 0) + 20, std::max(r2.top, 0) + 20);
  log.clear();
  // The same press with both ends of the pen: only the eraser flag may differ, and an accepted
  // event shows that the view handled it itself.
  for (QTabletEvent::PointerType type : {QTabletEvent::Pen, QTabletEvent::Eraser}) {
    QTabletEvent down(QEvent::TabletPress, pen, v.mapToGlobal(pen.toPoint()), QTabletEvent::Stylus,
                      type, 0.37, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton, Qt::LeftButton);
    QApplication::sendEvent(&v, &down);
    EXPECT_TRUE(down.isAccepted());
    QTabletEvent lift(QEvent::TabletRelease, pen, v.mapToGlobal(pen.toPoint()),
                      QTabletEvent::Stylus, type, 0, 0, 0, 0, 0, 0, Qt::NoModifier, 1,
                      Qt::LeftButton, Qt::NoButton);
    QApplication::sendEvent(&v, &lift);
  }
  // The exact list also rules out doubled presses, such as one from the pen and one more from a
  // mouse event.
  EXPECT_EQ(log, (journal{"down 0.37 0", "up", "down 0.37 1", "up"}));
  // Another tool gets the pen as mouse: the tablet event is left.
  pen_tool* other = new pen_tool("tool_other", &log);
  d.doc->RegisterToolHandler(other);
  d.doc->SetCurrentToolHandler(other);
  QTabletEvent down(QEvent::TabletPress, pen, v.mapToGlobal(pen.toPoint()), QTabletEvent::Stylus,
                    QTabletEvent::Pen, 0.37, 0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton,
                    Qt::LeftButton);
  QApplication::sendEvent(&v, &down);
  EXPECT_FALSE(down.isAccepted());
  d.doc->SetCurrentToolHandler(nullptr);

  // Taps in the side quarters turn pages; the middle does nothing.
  v.Zoom(1);
  v.GotoPage(1);
  // In a view 300 pixels wide the side quarters end at 75 and 225: x 10 turns back, 150 does
  // nothing and 290 turns forward.
  v.TapFinished(QPointF(10, 5));
  EXPECT_EQ(v.GetCurrentPageIndex(), 0);
  v.TapFinished(QPointF(150, 5));
  EXPECT_EQ(v.GetCurrentPageIndex(), 0);
  v.TapFinished(QPointF(290, 5));
  EXPECT_EQ(v.GetCurrentPageIndex(), 1);
}

TEST(VexoPDFViewKeys, HandToolTable) {
  // At this size a page step is the height, 300, and a line step is 300 / 20 × 2 = 30; the table's
  // distances come from these.
  view_doc d(12, 400, 300, 2);
  ASSERT_TRUE(d.doc);
  VexoPDFView& v = *d.view;
  struct key_case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int dy;  // scroll change; INT_MIN: to the bottom; INT_MAX: not checked
    double zoom;
  } cases[] = {
      {Qt::Key_Space, Qt::NoModifier, 300, 2},      {Qt::Key_Space, Qt::ShiftModifier, -300, 2},
      {Qt::Key_Space, Qt::ControlModifier, 300, 2}, {Qt::Key_PageDown, Qt::NoModifier, 300, 2},
      {Qt::Key_PageUp, Qt::NoModifier, -300, 2},    {Qt::Key_Down, Qt::NoModifier, 30, 2},
      {Qt::Key_Up, Qt::NoModifier, -30, 2},         {Qt::Key_End, Qt::NoModifier, INT_MIN, 2},
      {Qt::Key_Plus, Qt::NoModifier, INT_MAX, 3},   {Qt::Key_Minus, Qt::NoModifier, INT_MAX, 2},
  };
  // The rows run in order: the scroll position goes 300, 0, 300, 600, 300, 330, 300 and then to
  // the bottom, so no step meets an edge before End. Plus takes the zoom from 2 to 3 and Minus
  // takes it back.
  for (const key_case& c : cases) {
    const int before = d.ScrollY();
    QTest::keyClick(&v, c.key, c.mods);
    if (c.dy == INT_MIN) {
      EXPECT_EQ(d.ScrollY(), v.GetViewer()->GetCanvasHeight() - 300);
    } else if (c.dy != INT_MAX) {
      EXPECT_EQ(d.ScrollY() - before, c.dy) << c.key;
    }
    EXPECT_NEAR(v.GetZoom(), c.zoom, 1e-4) << c.key;
  }
  QTest::keyClick(&v, Qt::Key_Home);
  EXPECT_EQ(d.ScrollY(), 0);
  QTest::keyClick(&v, Qt::Key_S, Qt::ControlModifier);
  // With Shift added the key must not save, so the count stays at 1.
  QTest::keyClick(&v, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(d.reader.saves, 1);
  // The first Escape comes outside full screen and must leave no entry. After it F11 enters,
  // Escape leaves, and F11 enters and leaves again, which makes the four entries.
  QTest::keyClick(&v, Qt::Key_Escape);
  QTest::keyClick(&v, Qt::Key_F11);
  QTest::keyClick(&v, Qt::Key_Escape);
  QTest::keyClick(&v, Qt::Key_F11);
  QTest::keyClick(&v, Qt::Key_F11);
  EXPECT_EQ(d.frame->log, (journal{"fullscreen", "normal", "fullscreen", "normal"}));
}

// Escape puts the tool in use down, full screen first: a person leaves the
// ink pen with it, as in the reader window of vxview.
TEST(VexoPDFViewKeys, EscapePutsTheToolDown) {
  view_doc d(1, 300, 300, 1);
  ASSERT_TRUE(d.doc);
  VexoPDFView& v = *d.view;
  journal log;
  pen_tool* pen = new pen_tool("tool_ink", &log);
  d.doc->RegisterToolHandler(pen);
  d.doc->SetCurrentToolHandler(pen);
  QTest::keyClick(&v, Qt::Key_F11);
  QTest::keyClick(&v, Qt::Key_Escape);
  EXPECT_EQ(d.frame->log, (journal{"fullscreen", "normal"}));
  // Leaving full screen uses up that Escape, so the tool is still in hand; the next one puts it
  // down.
  EXPECT_EQ(pen, d.doc->GetCurrentToolHandler());
  QTest::keyClick(&v, Qt::Key_Escape);
  EXPECT_EQ(nullptr, d.doc->GetCurrentToolHandler());
  // With no tool and no full screen left there is nothing to undo, and the frame must not be asked
  // again.
  QTest::keyClick(&v, Qt::Key_Escape);
  EXPECT_EQ(nullptr, d.doc->GetCurrentToolHandler());
  EXPECT_EQ(d.frame->log, (journal{"fullscreen", "normal"}));
}

// With a focused field keys go to it: Escape as a character, Ctrl+V as
// paste, Ctrl+B nowhere, text one call per code point.
TEST(VexoPDFViewKeys, FieldKeysAndInputMethod) {
  view_doc d(1, 300, 300, 1);
  ASSERT_TRUE(d.doc);
  VexoPDFView& v = *d.view;
  d.doc->SetFocusAnnot(d.Widget("a"));
  ASSERT_EQ(d.FocusName(), "a");
  // Drops whatever setting the focus may have logged, so the list below starts with the first key.
  d.keys.clear();
  QTest::keyClick(&v, Qt::Key_Escape);
  QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&v, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(&v, Qt::Key_Left);
  // Carries only text, with no key code. The character U+1D11E takes two UTF-16 units, so it must
  // arrive as one code point and not as two surrogates.
  QKeyEvent clef(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xF0\x9D\x84\x9E"));
  QApplication::sendEvent(&v, &clef);
  QInputMethodEvent commit;
  // Commits two characters at once, U+00E9 and U+1D11E, which must reach the field as two calls.
  commit.setCommitString(QString::fromUtf8("\xC3\xA9\xF0\x9D\x84\x9E"));
  QApplication::sendEvent(&v, &commit);
  // Escape and Ctrl+V arrive through `OnChar`, the arrow through `OnKeyDown`. Ctrl+B has no entry
  // at all.
  EXPECT_EQ(d.keys, (journal{"char 1000000 1 0", "char 56 1 2", "keydown 1000012 0",
                             "char 1D11E 1 0", "char E9 1 0", "char 1D11E 1 0"}));
}

// Tab and Shift+Tab follow the form's tab order, passing over read-only,
// not-applicable and void fields; Return on a signature field signs once.
TEST(VexoPDFViewKeys, TabOrderAndSigning) {
  RF_ModuleFactory* factories = RF_GetModuleFactories();
  // The factory table is shared by the whole process, so the slot is saved here and put back at
  // the end. It has to be set before the reader is built.
  RF_ModuleFactory saved_sig = factories[6];
  factories[6] = MakeSignature;
  journal commands;
  g_commands = &commands;
  {
    // Uses the reader's own widget handlers: the recording handler would accept any field and hide
    // the rules under test.
    view_doc d(1, 300, 300, 1, true);
    ASSERT_TRUE(d.doc);
    VexoPDFView& v = *d.view;
    CRF_InterForm* form = RF_GetInterForm(d.doc, 1);
    ASSERT_TRUE(form);
    // Together with the read-only flags this leaves only `a` and `d` for Tab to stop at.
    ASSERT_TRUE(form->SetFieldNA(vx_wstring(L"b"), 1, vx_wstring(L"none")));
    ASSERT_TRUE(form->SetFieldVoid(vx_wstring(L"c"), 1, vx_wstring(L"none")));
    std::vector<std::string> seen;
    // From no focus Tab goes to a, then d, then wraps round to a. Shift+Tab from a wraps back to
    // d.
    for (int i = 0; i < 3; i++) {
      QTest::keyClick(&v, Qt::Key_Tab);
      seen.push_back(d.FocusName());
    }
    QTest::keyClick(&v, Qt::Key_Tab, Qt::ShiftModifier);
    seen.push_back(d.FocusName());
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "d", "a", "d"}));
    d.doc->SetFocusAnnot(nullptr);
    // Some platforms report Shift+Tab as this key of its own. With no focus, going backwards
    // starts at the last field.
    QTest::keyClick(&v, Qt::Key_Backtab);
    EXPECT_EQ(d.FocusName(), "d");

    // Tab passes this field by, so it gets the focus directly.
    d.doc->SetFocusAnnot(d.Widget("sig"));
    if (d.FocusName() == "sig") {
      QTest::keyClick(&v, Qt::Key_Return);
      EXPECT_EQ(commands, (journal{"signfield:@0"}));
    } else {
      // Reports the failure without leaving the test, so the factory slot is still restored below.
      ADD_FAILURE() << "the signature field takes no focus";
    }
  }
  g_commands = nullptr;
  factories[6] = saved_sig;
}

TEST(VexoPDFViewCommands, PostedInOrderDroppedOnClose) {
  RF_ModuleFactory* factories = RF_GetModuleFactories();
  RF_ModuleFactory saved_sig = factories[6], saved_fill = factories[4];
  factories[6] = MakeSignature;
  factories[4] = MakeFiller;
  journal commands;
  g_commands = &commands;
  {
    view_doc d(2, 300, 300, 1);
    ASSERT_TRUE(d.doc);
    VexoPDFView& v = *d.view;
    CRF_PageView* pv = v.GetPageView(0);
    CRF_Annot* a = d.Widget("a");
    // Two commands for different modules, posted one after the other: they must run in that order,
    // and neither before the events are flushed.
    v.AddSignSignature(pv, pdf_rect());
    v.FillTextFieldByDatetimeControl(pv, a, nullptr, 7);
    EXPECT_TRUE(commands.empty()) << "runs after the current call";
    FlushViewEvents();
    EXPECT_EQ(commands, (journal{"sign@0",
                                 "fill1/7"
                                 "@0"}));
    commands.clear();
    // Kind 5 is no picker.
    VexoFillTextFieldEvent* odd = new VexoFillTextFieldEvent;
    odd->m_nKind = 5;
    odd->m_nPage = 0;
    odd->m_wsWidget = L"a";
    QCoreApplication::postEvent(&v, odd);
    vx_array_tmpl<tag_RectPointInfo> rects;
    v.AddReviewSignature(pv, vx_gpoint(), pdf_rect(), nullptr, rects);
    v.AddCertifySignature(pv, pdf_rect());
    v.AddSignSignatureByField(pv, d.Widget("sig"));
    v.FillTextFieldByTimeControl(pv, a, nullptr);
    v.FillTextFieldByDictionaryControl(pv, a, nullptr, nullptr, nullptr);
    v.FillTextFieldByHandwriting(pv, a);
    FlushViewEvents();
    // The entries follow the order of posting, across both modules.
    EXPECT_EQ(commands, (journal{"review0@0", "certify@0", "signfield:@0", "fill2/0@0", "fill3/0@0",
                                 "fill4/0@0"}));
    commands.clear();
    // Posted, then the view closes: nothing runs, nothing dangles.
    v.AddSignSignature(pv, pdf_rect());
    v.FillTextFieldByHandwriting(pv, a);
    v.ExecuteJavaScript(a, pdf_aaction::KeyStroke, L"1");
    v.JumpAndFocusWidget(a);
    v.JumpAndFocusWidget(L"a", false);
    v.ClosePDFView();
    // A second close must be harmless, as the view's owner may close it once more.
    v.ClosePDFView();
    FlushViewEvents();
    EXPECT_TRUE(commands.empty());
    // The jumps to a widget were dropped too: either of them would have moved the focus to `a`.
    EXPECT_EQ(d.FocusName(), "none");
  }
  {
    // The same with the document closing first.
    view_doc d(2, 300, 300, 1);
    ASSERT_TRUE(d.doc);
    CRF_PageView* pv = d.view->GetPageView(0);
    CRF_Annot* a = d.Widget("a");
    d.view->AddSignSignature(pv, pdf_rect());
    d.view->FillTextFieldByHandwriting(pv, a);
    d.view->ExecuteJavaScript(a, pdf_aaction::KeyStroke, L"1");
    d.view->JumpAndFocusWidget(a);
    // The view is still alive with events waiting, so they must not reach the page view or widget
    // they were posted for. `doc` is then cleared to keep the destructor from closing it again.
    CRF_Document::CloseDocument(&d.reader, d.doc);
    d.doc = nullptr;
    FlushViewEvents();
    EXPECT_TRUE(commands.empty());
  }
  // Without the modules the commands do nothing.
  factories[6] = nullptr;
  // With both slots empty the reader has no module to answer, and the posted commands must end
  // quietly. The journal stays set, so a stray call would show.
  factories[4] = nullptr;
  {
    view_doc d(1, 300, 300, 1);
    ASSERT_TRUE(d.doc);
    d.view->AddSignSignature(d.view->GetPageView(0), pdf_rect());
    d.view->FillTextFieldByHandwriting(d.view->GetPageView(0), d.Widget("a"));
    FlushViewEvents();
    EXPECT_TRUE(commands.empty());
  }
  g_commands = nullptr;
  // Restored after the last view and its reader are gone, so the next test finds the table as it
  // was.
  factories[6] = saved_sig;
  factories[4] = saved_fill;
}

TEST(VexoPDFViewTips, DescriptionMessagesAndEscaping) {
  struct tip_case {
    const char* description;
    QStringList messages;
    const char* expected;
  } cases[] = {
      {"", {}, ""},
      {"d", {}, "d"},
      {"", {"m1", "m2"}, "m1<br>m2"},
      {"d", {"m1", "m2"}, "d<br>m1<br>m2"},
      {"<img src=file:///etc/hostname>",
       {"a & b"},
       "&lt;img src=file:///etc/hostname&gt;<br>a &amp; b"},
  };
  // The parts are escaped one by one and then joined with `<br>`, so a tag in the data shows as
  // text while the line breaks still work. An empty description adds no break in front.
  for (const tip_case& c : cases)
    EXPECT_EQ(VexoPDFView::BuildFieldTip(c.description, c.messages).toStdString(), c.expected);

  // Through a tool-tip event over a field: its query messages, escaped,
  // only while queries are on.
  view_doc d(1, 300, 300, 1);
  ASSERT_TRUE(d.doc);
  CRF_PageView* pv = d.view->GetPageView(0);
  d.doc->SetTipMessageList("a", {"<img src=file:///etc/hostname>", "m2"});
  // Sets the hovered field directly, so the test needs no mouse move over the widget.
  d.doc->SetMouseOverAnnot(pv, d.Widget("a"));
  QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), d.view->mapToGlobal(QPoint(20, 20)));
  // Sends the same event with queries on and then off. Both calls record a tip, and the second one
  // is empty.
  d.reader.m_bQuery = 1;
  QApplication::sendEvent(d.view.get(), &help);
  d.reader.m_bQuery = 0;
  QApplication::sendEvent(d.view.get(), &help);
  ASSERT_EQ(d.view->tips.size(), 2u);
  EXPECT_EQ(d.view->tips[0].toStdString(), "&lt;img src=file:///etc/hostname&gt;<br>m2");
  EXPECT_EQ(d.view->tips[1].toStdString(), "");
  // Over nothing the tip hides and the event is left.
  d.doc->SetMouseOverAnnot(nullptr, nullptr);
  QHelpEvent none(QEvent::ToolTip, QPoint(2, 2), d.view->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(d.view.get(), &none);
  EXPECT_FALSE(none.isAccepted());
  // Unchanged: over nothing the view ignores the event and does not ask for another tip.
  EXPECT_EQ(d.view->tips.size(), 2u);
}

TEST(VexoPDFViewClipboard, CopiesTheInsidePart) {
  view_doc d(1, 200, 150, 1);
  ASSERT_TRUE(d.doc);
  vx_dib* canvas = d.view->GetViewer()->GetRenderData(0);
  ASSERT_TRUE(canvas);
  QClipboard* clip = QApplication::clipboard();
  // A marker: if copying an empty or outside rectangle touched the clipboard, this text would be
  // gone.
  clip->setText("kept");
  d.view->CopyToClipboard(vx_rect(50, 50, 50, 90));    // empty
  d.view->CopyToClipboard(vx_rect(300, 10, 400, 20));  // outside
  EXPECT_EQ(clip->text().toStdString(), "kept");
  // Sticks out of the 200 × 150 view at the top and right. The part inside runs from 150 to 200
  // and from 0 to 60, so the picture is 50 × 60.
  d.view->CopyToClipboard(vx_rect(150, -40, 260, 60));
  QImage got = clip->image();
  ASSERT_EQ(got.width(), 50);
  ASSERT_EQ(got.height(), 60);
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 50; x++) {
      // The pitch counts bytes, so the row is found before the cast to 32-bit pixels. Column x of
      // the copy is canvas column 150 + x, and the mask leaves the alpha byte out.
      const uint32_t ours = reinterpret_cast<const uint32_t*>(
          canvas->GetBuffer() + (size_t)y * canvas->GetPitch())[150 + x];
      ASSERT_EQ(got.pixel(x, y) & 0xFFFFFF, ours & 0xFFFFFF) << x << "," << y;
    }
}

}  // namespace

namespace {

// A tile of one colour, as the reader's watermark pictures.
vx_dib* Tile(uint32_t argb) {
  // Returned as a raw pointer and handed straight to the reader; the test does not delete it.
  vx_dib* dib = new vx_dib;
  dib->Create(32, 32, VX_DIB_Argb);
  dib->Clear(argb);
  return dib;
}

// The watermark of a void document wins over not applicable; the reader's
// N/A switch marks a document that is not marked itself. Over white page
// areas the multiplied watermark shows its own colour.
TEST(VexoPDFViewPainting, Watermarks) {
  view_doc d(1, 200, 200, 1);
  ASSERT_TRUE(d.doc);
  // Two clearly different colours, so a pixel tells which watermark was painted.
  d.reader.SetFileNAImage(Tile(0xFF2040C0));
  d.reader.SetFileVoidImage(Tile(0xFFC02020));
  pdf_document* pdf = d.doc->GetPDFDocument();
  struct mark_case {
    const char* what;
    int status;
    int reader_na;
    uint32_t colour;  // 0: none, white stays
  } cases[] = {
      {"plain", PDF_FILESTATUS_NORMAL, 0, 0xFFFFFF},
      {"not applicable", PDF_FILESTATUS_NA, 0, 0x2040C0},
      {"void", PDF_FILESTATUS_VOID, 0, 0xC02020},
      {"void and the reader's N/A", PDF_FILESTATUS_VOID, 1, 0xC02020},
      {"the reader's N/A alone", PDF_FILESTATUS_NORMAL, 1, 0x2040C0},
  };
  for (const mark_case& c : cases) {
    // Status and switch are both set for each case, so nothing carries over from the one before.
    pdf->SetFileStatus(c.status, vx_wstring(L"test"));
    d.reader.m_bIsNA = c.reader_na;
    // Paints the view into a picture on the spot, so the new status shows without waiting for a
    // paint event.
    const QImage shot = d.view->grab().toImage();
    // Page space (50, 95): white, above every field.
    CRF_PageView* pv = d.view->GetPageView(0);
    // The topmost field ends at y 95, so y 97 is bare page. Multiplying white by the tile's colour
    // gives that colour itself, which makes an exact comparison possible.
    const vx_point at = pv->ViewPointFromDocPoint(vx_gpoint(50, 97));
    EXPECT_EQ(shot.pixel(at.x, at.y) & 0xFFFFFF, c.colour) << c.what;
    // The canvas around the page stays grey.
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, 0xABABABu) << c.what;
  }
  d.reader.m_bIsNA = 0;
}

}  // namespace

namespace {

// Closing while the pointer is over a page: the document forgets that
// page view before it goes (it was read after being freed); a second
// close does nothing.
TEST(VexoPDFViewLifecycle, CloseWithThePointerOverAPage) {
  view_doc d(2, 300, 300, 1);
  ASSERT_TRUE(d.doc);
  CRF_PageView* pv = d.view->GetPageView(0);
  ASSERT_TRUE(pv);
  const vx_rect r = pv->GetPageViewRect();
  // A move with no button held: hovering is enough to make the document remember the page view.
  QMouseEvent move(QEvent::MouseMove, QPoint(r.left + 10, r.top + 10), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(d.view.get(), &move);
  // Fatal, because closing the view proves nothing unless the document really holds the pointer
  // first.
  ASSERT_EQ(d.doc->GetMouseOverPageView(), pv);
  d.view->ClosePDFView();
  EXPECT_EQ(d.doc->GetMouseOverPageView(), nullptr);
  // The document must also drop the view from its own list, not only the hovered page.
  EXPECT_EQ(d.doc->CountDocViews(), 0);
  d.view->ClosePDFView();
  EXPECT_EQ(d.view->GetDocument(), nullptr);
}

}  // namespace

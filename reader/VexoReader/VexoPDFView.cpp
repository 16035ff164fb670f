/*
 * Shows a paged document in a Qt widget: the viewer object lays out and renders the pages into one
 * canvas, and paintEvent puts that canvas on screen with watermark, annotations and tool marks
 * over it. Mouse, pen, gesture and key events become calls on the bound document, and a left press
 * that no handler takes drags the pages. Navigation changes the viewer first and then runs
 * ScrollFollowUp or Refresh, which bring scroll bars, current page, page view rectangles and
 * rendering back in step. Rendering runs in short slices from a timer. Signature, fill, script and
 * focus commands are posted as events and look up their field again on arrival. InitPDFView must
 * bind a document first; ClosePDFView undoes that.
 */
#include "VexoPDFView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGestureEvent>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QTabletEvent>
#include <QTapAndHoldGesture>
#include <QTapGesture>
#include <QToolTip>
#include <QWheelEvent>
#include <QtDebug>
#include <cmath>

#include "CQV_ValueInputDialog.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_draw.h"
#include "framework/base/rf_geometry.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_utility.h"
#include "framework/document/rf_action_handler.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_input_method.h"
#include "framework/reader/rf_module_commands.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_link.h"
#include "pdf/pdf_page.h"
#include "vx/vx_dib.h"
#include "vx/vx_pause.h"
#include "vx/vx_render_device.h"

namespace {

// Canvas colour in a window. Full screen uses black instead, and OnDrawBkgnd switches between the
// two.
const unsigned kCanvasGrey = RF_VIEWER_CANVAS_GREY;

// Hands control back to the event loop after a slice of rendering.
class render_slice : public vxi_pause {
 public:
  // The clock starts here, so the object must be made right before the render call it limits.
  explicit render_slice(int ms) : m_nBudget(ms) { m_Timer.start(); }
  // A budget of zero or less never asks for a pause. With 25, the answer turns true once 25 ms
  // have passed.
  VX_BOOL NeedToPauseNow() override { return m_nBudget > 0 && m_Timer.elapsed() >= m_nBudget; }

 private:
  QElapsedTimer m_Timer;
  int m_nBudget;
};

// The right and bottom of a vx_rect lie just outside it, while a QRect built from two corners
// includes both. Left 10 and right 20 give the columns 10 to 19, a width of 10; without the minus
// one each rectangle would grow by a pixel.
QRect ToQRect(const vx_rect& r) {
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The QImage only refers to the dib's pixels and copies nothing, so the dib must outlive the image
// and the drawing done with it. The pitch is passed because a row may take more bytes than its
// pixels need.
QImage WrapDib(vx_dib* dib) {
  return QImage(dib->GetBuffer(), dib->GetWidth(), dib->GetHeight(), (int)dib->GetPitch(),
                QImage::Format_RGB32);
}

// Hover-grab mode (the mouse grabbed while over the view) belongs to an
// interface mode this application never runs in: the shell always starts
// in the mode that activates and refocuses on a press.
bool IsHoverGrabMode() { return false; }

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. A plain cast cuts toward zero, so
// -2.7 would become -2 and positions left of or above the view would be off by one.
int Nearest(double v) { return (int)(v + (v < 0 ? -0.5 : 0.5)); }

}  // namespace

// ------------------------------------------------------------ foreground

VexoPDFForegroundView::VexoPDFForegroundView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Pointer events belong to the view below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Passes the new size to the tool through the document, with the same routing as paintEvent: a
// captured page view alone while there is one, otherwise the visible ones. Without a VexoPDFView
// as parent the cast gives null and nothing happens.
void VexoPDFForegroundView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  VexoPDFView* view = qobject_cast<VexoPDFView*>(parentWidget());
  CRF_Document* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !doc->GetCurrentToolHandler()) return;
  const vx_size size(width(), height());
  if (doc->IsPageViewCaptured()) {
    CRF_PageView* captured = view->m_pCapturedPageView;
    if (captured && captured->m_bVisible) doc->OnSizeForeground(captured, size);
    return;
  }
  for (int i = 0; i < view->CountPageViews(); i++) {
    CRF_PageView* pv = view->FindPageView(i);
    if (pv && pv->m_bVisible) doc->OnSizeForeground(pv, size);
  }
}

// Draws only what the current tool puts above the pages; with no tool the layer stays empty. The
// page views are those of the parent view, since this widget keeps no state of its own.
void VexoPDFForegroundView::paintEvent(QPaintEvent* event) {
  VexoPDFView* view = qobject_cast<VexoPDFView*>(parentWidget());
  CRF_Document* doc = view ? view->GetDocument() : nullptr;
  const QRect box = event->region().boundingRect();
  if (!doc || box.isEmpty() || !doc->GetCurrentToolHandler()) return;
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  painter.setClipRect(box);
  vx_rect clip(box.x(), box.y(), box.right(), box.bottom());
  if (doc->IsPageViewCaptured()) {
    CRF_PageView* captured = view->m_pCapturedPageView;
    if (captured && captured->m_bVisible) doc->OnDrawForeground(captured, &painter, clip);
    // The captured page view has the tool to itself, so the others get no call even when they are
    // visible.
    return;
  }
  for (int i = 0; i < view->CountPageViews(); i++) {
    CRF_PageView* pv = view->FindPageView(i);
    if (pv && pv->m_bVisible) doc->OnDrawForeground(pv, &painter, clip);
  }
}

// ------------------------------------------------------------ life cycle

VexoPDFView::VexoPDFView(QWidget* parent)
    : QWidget(parent),
      CRF_DocView(nullptr, nullptr),
      m_pFrame(nullptr),
      m_pViewer(nullptr),
      m_pForegroundView(nullptr),
      m_nCurPage(0),
      m_nLineStepX(0),
      m_nLineStepY(0),
      m_bPressWithoutGrab(0),
      m_bHandDrag(0),
      m_bPenDown(0),
      m_nGestureMode(0),
      m_bToolOnly(0),
      m_bPinchStarted(0),
      m_pPinchSnapshot(nullptr),
      m_nHeightBeforeKeyboard(0),
      m_pInputMethod(nullptr),
      m_nSlices(0),
      m_bRenderComplete(false),
      m_pExitFullScreenButton(nullptr) {
  if (IsHoverGrabMode()) setAttribute(Qt::WA_NativeWindow);
  // Makes the parent the filter of this view: the parent sees the view's events before the view
  // does.
  if (parent) installEventFilter(parent);
  // Qt deletes this child with its parent, so the destructor leaves it alone. It stays hidden
  // until ShowForegroundView is called with 1.
  m_pForegroundView = new VexoPDFForegroundView(this);
  m_pForegroundView->hide();
  m_pInputMethod = RF_CreateInputMethod(this, this);
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_MouseTracking);
  // Moves must arrive with no button down too, because hovering sets the annotation under the
  // pointer and the cursor.
  setMouseTracking(true);
  setAttribute(Qt::WA_InputMethodEnabled);
  // The canvas covers the whole widget: nothing to clear underneath.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Single shot: each unfinished slice has to start the timer again, which RenderNow does.
  m_RenderTimer.setSingleShot(true);
  connect(&m_RenderTimer, &QTimer::timeout, this, [this]() { RenderSlice(); });
}

// The timer stops first so that no slice starts on a half-destroyed view. The viewer is deleted
// and cleared before ClosePDFView, so a call that reaches the view while the document lets go
// finds no viewer and returns early.
VexoPDFView::~VexoPDFView() {
  m_RenderTimer.stop();
  if (m_bPressureEvent) QCoreApplication::instance()->removeNativeEventFilter(this);
  delete m_pPinchSnapshot;
  m_pPinchSnapshot = nullptr;
  DetachViewers();
  delete m_pViewer;
  m_pViewer = nullptr;
  ClosePDFView();
  delete m_pInputMethod;
  m_pInputMethod = nullptr;
}

CRF_Reader* VexoPDFView::GetRFReader() const { return CRF_Reader::From(m_pReader); }

// Gives -1 without a document, which keeps the page tests false: with page 0 current, IsLastPage
// compares -1 with 1 and CanGotoNextPage compares 0 with -2.
int VexoPDFView::GetPageCount() const { return m_pDocument ? m_pDocument->GetPageCount() : -1; }

int VexoPDFView::IsFacing() const {
  const int mode = GetShowMode();
  return mode == RF_SHOW_FACING || mode == RF_SHOW_FACING_CONTINUOUS;
}

// Either the reader or the frame can hold the full screen state, and one of them is enough.
bool VexoPDFView::IsFullScreen() const {
  CRF_Reader* reader = GetRFReader();
  return (reader && reader->m_bFullScreen) || (m_pFrame && m_pFrame->IsFullScreen());
}

// Overwrites the previous document without leaving it, so ClosePDFView has to run before.
// AddDocView here is undone by DeleteDocView there.
void VexoPDFView::Bind(CRF_PdfFrame* frame, CRF_Document* doc) {
  m_pFrame = frame;
  m_pDocument = doc;
  m_pReader = doc ? doc->GetReader() : nullptr;
  if (doc) doc->AddDocView(this);
}

// Opens the document in this view. With a source view that has a viewer, the new one takes over
// its rotation, fit, show mode, zoom and scroll position, and the document's opening scripts are
// not run again; otherwise it opens at the current page and runs them.
void VexoPDFView::InitPDFView(CRF_PdfFrame* frame, CRF_Document* doc, VexoPDFView* source) {
  ClosePDFView();
  Bind(frame, doc);
  // An empty document stays bound but gets no viewer, hence the viewer tests throughout the class.
  if (!doc || doc->GetPageCount() <= 0) return;
  delete m_pViewer;
  m_pViewer = CRF_PDFViewer::Create(this, 0, 1, 400);
  const int dpiX = qApp ? (int)logicalDpiX() : 96, dpiY = qApp ? (int)logicalDpiY() : 96;
  m_pViewer->SetDPI(dpiX, dpiY);
  RF_LayoutParam layout;
  if (source && source->GetViewer()) {
    layout.m_nRotate = source->GetRotation();
    layout.m_nFitMode = source->GetFitMode();
    layout.m_nShowMode = source->GetShowMode();
    layout.m_dbZoom = source->GetViewer()->GetZoom();
  }
  m_pViewer->SetSize(width(), height());
  m_pViewer->InitLayout(layout);
  m_pViewer->m_pEventHandler = this;
  m_pViewer->m_RenderOptions = RF_ViewerRenderOptions();
  m_pViewer->m_RenderOptions.m_dwBackColor = IsFullScreen() ? 0x000000 : kCanvasGrey;
  if (source && source->GetViewer()) {
    // Scroll takes distances, not positions, so the view goes to the first page before the
    // source's offsets are added.
    m_pViewer->GotoPage(0, 1);
    m_pViewer->Scroll(source->GetViewer()->GetScrollPosX(), source->GetViewer()->GetScrollPosY(),
                      0);
    ScrollFollowUp(true, true);
    return;
  }
  // The index may be left over from an earlier document; GotoPage brings it into the range of this
  // one.
  GotoPage(m_nCurPage);
  // The scripts and the open action run last, with the viewer in place, because an open action can
  // move the view.
  doc->ProcJavascriptInit();
  doc->ProcOpenAction();
}

// Opens with a saved layout, or with the default one when saved is null. Unlike the overload with
// a source view, it runs the document's opening scripts in both cases.
void VexoPDFView::InitPDFView(CRF_PdfFrame* frame, CRF_Document* doc, RF_LayoutScroll* saved) {
  ClosePDFView();
  Bind(frame, doc);
  if (!doc || doc->GetPageCount() <= 0) return;
  delete m_pViewer;
  m_pViewer = CRF_PDFViewer::Create(this, 0, 1, 400);
  m_pViewer->SetDPI((int)logicalDpiX(), (int)logicalDpiY());
  m_pViewer->SetSize(width(), height());
  m_pViewer->InitLayout(saved ? saved->m_Layout : RF_LayoutParam());
  m_pViewer->m_pEventHandler = this;
  m_pViewer->m_RenderOptions = RF_ViewerRenderOptions();
  m_pViewer->m_RenderOptions.m_dwBackColor = IsFullScreen() ? 0x000000 : kCanvasGrey;
  if (saved) {
    m_pViewer->GotoPage(0, 1);
    ScrollFollowUp(true, true);
  } else {
    GotoPage(m_nCurPage);
  }
  doc->ProcJavascriptInit();
  doc->ProcOpenAction();
}

void VexoPDFView::DropPostedCommands() {
  // Relies on the event numbers of the posted commands being consecutive, with the signature event
  // first and the jump event last; a new command type belongs between them. Only events addressed
  // to this view are removed, and Qt deletes them.
  for (int type = VEXO_EVENT_SIGNATURE; type <= VEXO_EVENT_JUMP_AND_FOCUS; type++)
    QCoreApplication::removePostedEvents(this, type);
}

// Can be called with no document bound: then it only drops the queue and stops the timer. Both
// come first because a queued command or a render slice must not run against a document that is
// being left.
void VexoPDFView::ClosePDFView() {
  DropPostedCommands();
  m_RenderTimer.stop();
  if (!m_pDocument) return;
  // The document lets go of this view first: it still holds the page
  // view under the pointer, which it reads while letting go.
  CRF_Document* doc = m_pDocument;
  doc->DeleteDocView(this);
  ClearPageViews();
  m_pDocument = nullptr;
}

// The same clean-up as ClosePDFView when the document is the one that closes; the base class then
// does the letting go.
void VexoPDFView::OnDocumentClosing() {
  DropPostedCommands();
  m_RenderTimer.stop();
  CRF_DocView::OnDocumentClosing();
}

// ------------------------------------------------------------ frame forwarders

void VexoPDFView::UpdateToolBarUi() {
  if (m_pFrame) m_pFrame->UpdateToolBarUi();
}
// Bar 0 is the horizontal one and bar 1 the vertical one, as ScrollFollowUp uses them. Without a
// frame the position reads as 0.
int VexoPDFView::GetScrollBarPos(int bar) { return m_pFrame ? m_pFrame->GetScrollBarPos(bar) : 0; }
void VexoPDFView::SetScrollBarPos(int bar, int pos) {
  if (m_pFrame) m_pFrame->SetScrollBarPos(bar, pos);
}
void VexoPDFView::SetScrollBarSizes() {
  if (m_pFrame) m_pFrame->SetScrollBarSizes();
}
void VexoPDFView::UpdateUI() {
  if (m_pFrame) m_pFrame->UpdateUI();
}
// Puts the present view on the history that GotoPreviousView and GotoNextView walk through.
void VexoPDFView::AddRecord(int) {
  if (m_pViewer) m_pViewer->AddRecord();
}
void VexoPDFView::ShowTipPanel(int show) {
  if (m_pFrame) m_pFrame->ShowTipBar(show != 0);
}
IRF_DocumenTip* VexoPDFView::GetDocumentTip() {
  return m_pFrame ? m_pFrame->GetDocumentTip() : nullptr;
}
int VexoPDFView::IsNavigatePanelVisible() {
  return m_pFrame ? m_pFrame->IsNavigatePanelVisible() : 0;
}
int VexoPDFView::GetNavigateMode() {
  return m_pFrame ? m_pFrame->GetNavigateMode() : RF_NAVIGATE_NONE;
}
void VexoPDFView::SetNavigateMode(RF_NavigateMode mode) {
  if (m_pFrame) m_pFrame->SetNavigateMode(mode);
}
void VexoPDFView::ReloadSignaturesNaviga(int showHistory) {
  if (m_pFrame) m_pFrame->ReloadSignaturesNaviga(showHistory);
}
void VexoPDFView::ShowRTFReader(CRF_PageView* view, CRF_Annot* widget) {
  if (m_pFrame) m_pFrame->ShowRTFReader(view, widget);
}
void VexoPDFView::HideRTFReader() {
  if (m_pFrame) m_pFrame->HideRTFReader();
}

// The layout lives in the viewer alone. Without one these getters answer with defaults: continuous
// pages, fit to width, no rotation and a zoom of 1.
int VexoPDFView::GetShowMode() const {
  return m_pViewer ? m_pViewer->m_Layout.m_nShowMode : RF_SHOW_CONTINUOUS;
}
int VexoPDFView::GetFitMode() const {
  return m_pViewer ? m_pViewer->m_Layout.m_nFitMode : RF_ZOOM_FITWIDTH;
}
// Counts quarter turns, 0 to 3, not degrees.
int VexoPDFView::GetRotation() const { return m_pViewer ? m_pViewer->m_Layout.m_nRotate : 0; }
float VexoPDFView::GetZoom() const { return m_pViewer ? (float)m_pViewer->GetZoom() : 1.0f; }
vx_point VexoPDFView::GetCurrentScrollPos() const {
  return m_pViewer ? vx_point(m_pViewer->GetScrollPosX(), m_pViewer->GetScrollPosY()) : vx_point();
}
int VexoPDFView::GetCurrentPageIndex() const { return m_nCurPage; }
CRF_PageView* VexoPDFView::GetCurrentPageView() const {
  return const_cast<VexoPDFView*>(this)->GetPageView(m_nCurPage);
}
QWidget* VexoPDFView::GetForegroundViewWnd() { return m_pForegroundView; }
vx_rect VexoPDFView::GetClientRect() const { return vx_rect(0, 0, width(), height()); }
// Position in the view, so it changes with each scroll and zoom. A missing page or viewer gives an
// empty rectangle, which callers test with IsEmpty.
vx_rect VexoPDFView::GetPageRect(int index) const {
  CRF_PDFViewerPage* page = m_pViewer ? m_pViewer->GetPage(index) : nullptr;
  return page ? page->GetPageRect(0) : vx_rect();
}

IRF_InputMethod* VexoPDFView::GetInputMethod() { return m_pInputMethod; }
void VexoPDFView::RecordHeightBeforeVirtualKeyboardAppeared() {
  m_nHeightBeforeKeyboard = height();
}

bool VexoPDFView::inputMethodVisible() {
  CRF_App* app = CRF_App::Get();
  QInputMethod* im = app ? app->GetInputMethod() : nullptr;
  return im && im->isVisible();
}

// ------------------------------------------------------------ rendering

void VexoPDFView::ScheduleRender() {
  // Cleared before the timer fires, so IsRenderComplete answers false from the moment of the
  // change. Several calls before the event loop runs again share one timer shot.
  m_bRenderComplete = false;
  if (!m_RenderTimer.isActive()) m_RenderTimer.start(0);
}

// Renders until done or until the budget is used up, and returns true when nothing is left. Every
// status other than "to be continued" counts as done, a failed one included; otherwise a page that
// cannot be rendered would keep the timer going forever.
bool VexoPDFView::RenderNow(int budgetMs) {
  if (!m_pViewer) return false;
  render_slice pause(budgetMs);
  const int status = m_pViewer->ContinueRendering(&pause);
  m_bRenderComplete = status != RF_RENDER_TOBECONTINUED;
  if (!m_bRenderComplete) {
    if (!m_RenderTimer.isActive()) m_RenderTimer.start(0);
  } else {
    // A slice may still be scheduled from before; it would find no work left.
    m_RenderTimer.stop();
  }
  return m_bRenderComplete;
}

bool VexoPDFView::IsRenderComplete() const { return m_pViewer && m_bRenderComplete; }

void VexoPDFView::RenderSlice() {
  if (!m_pViewer || !m_pDocument) return;
  // Slices of about 25 ms keep input responsive between them, since the rest waits for the next
  // timer shot.
  const bool done = RenderNow(25);
  // A long render shows its progress now and then; a short one once.
  if (done || ++m_nSlices % 4 == 0) update();
  // Reset so that the next render counts its own slices from the start.
  if (done) m_nSlices = 0;
}

void VexoPDFView::OnDrawBkgnd(vx_dib* canvas) {
  // The viewer cleared it with the render options' colour, which the
  // view keeps at its background; full screen may have changed since.
  const unsigned colour = IsFullScreen() ? 0x000000 : kCanvasGrey;
  if (m_pViewer && m_pViewer->m_RenderOptions.m_dwBackColor != colour) {
    m_pViewer->m_RenderOptions.m_dwBackColor = colour;
    // The option colour carries no alpha, so the opaque bits are added. Clearing here corrects the
    // frame under way; from the next one on the viewer clears with the new colour itself.
    canvas->Clear(0xFF000000u | colour);
  }
}

// Draws the four edges of the page within the client area, and outside full screen a shadow as
// well. The loop relies on the edge values running without a gap from left to bottom.
void VexoPDFView::OnDrawPageShawdow(vx_dib* canvas, CRF_PDFViewerPage* page) {
  vx_device device;
  if (!device.Attach(canvas)) return;
  vx_rect r = page->GetPageRect(0);
  vx_rect c = GetClientRect();
  for (int side = RF_DRAWLINE_LEFT; side <= RF_DRAWLINE_BOTTOM; side++)
    RF_DrawLine(&device, r, c, (RF_DrawLineType)side);
  if (!IsFullScreen()) RF_DrawShawdow(&device, r);
}

// A page coming into view asks for its page view, while one going out is only looked up: if it has
// none, there is nothing to mark as hidden.
void VexoPDFView::OnPageVisible(CRF_PDFViewerPage* page, int visible) {
  CRF_PageView* pv = visible ? GetPageView(page->GetIndex()) : FindPageView(page->GetIndex());
  if (!pv) return;
  pv->m_bVisible = visible;
  pv->SetPageViewRect(page->GetPageRect(0));
}

void VexoPDFView::OnRenderError(int index) {
  // Page indexes count from 0 and people count from 1, so index 0 is logged as page 1.
  RF_Log(RF_LOG_READER, "page %d could not be rendered; it shows blank", index + 1);
}

// Copies the viewer's page positions into the page views, which convert between view and document
// coordinates. It has to run after each scroll, zoom or relayout, or clicks and drawing would use
// the old places.
void VexoPDFView::SyncPageViews() {
  if (!m_pViewer || !m_pDocument) return;
  const vx_rect client = GetClientRect();
  for (int i = 0; i < m_pViewer->GetPageCount(); i++) {
    vx_rect rect = m_pViewer->GetPage(i)->GetPageRect(0);
    vx_rect shown = rect;
    shown.Intersect(client);
    // A page counts as visible when at least one pixel of it lies in the client area. In a view
    // 600 high, a page starting at 590 is visible and one starting at 600 is not.
    const bool visible = !rect.IsEmpty() && !shown.IsEmpty();
    CRF_PageView* pv = visible ? GetPageView(i) : FindPageView(i);
    if (!pv) continue;
    // Hidden pages that have a page view get their new place too, so no stale rectangle is left
    // behind.
    pv->SetPageViewRect(rect);
    pv->m_bVisible = visible;
  }
}

// The void mark wins over the other one when both apply. The image stays with the reader:
// paintEvent uses it without deleting it.
vx_dib* VexoPDFView::WatermarkFor() const {
  CRF_Reader* reader = GetRFReader();
  if (!m_pDocument || !reader) return nullptr;
  if (m_pDocument->IsFileVoid()) return reader->GetFileVoidImage();
  if (reader->m_bIsNA || m_pDocument->IsFileNA()) return reader->GetFileNAImage();
  return nullptr;
}

// Paints from the bottom up: the canvas, with the watermark blended into a copy if there is one,
// then the annotations, then the marks of the current tool. It renders no page itself, so a
// repaint during a long render shows the canvas as far as it has got.
void VexoPDFView::paintEvent(QPaintEvent*) {
  vx_dib* canvas = m_pViewer && m_pDocument ? m_pViewer->GetRenderData(0) : nullptr;
  if (!canvas) {
    QPainter painter(this);
    // The widget is declared opaque, so Qt clears nothing; without this fill old pixels would stay
    // on screen.
    painter.fillRect(rect(), QColor(171, 171, 171));
    return;
  }
  // During a pinch the snapshot is merely scaled, which is quick but coarse; sharp pages come with
  // the real zoom in PinchFinished.
  if (m_bPinchStarted && m_pPinchSnapshot) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(171, 171, 171));
    qDebug("image size = %d x %d; pinching matrix: { %f, %f, %f, %f, %f, %f }",
           m_pPinchSnapshot->GetWidth(), m_pPinchSnapshot->GetHeight(), m_matPinch.m11(),
           m_matPinch.m12(), m_matPinch.m21(), m_matPinch.m22(), m_matPinch.dx(), m_matPinch.dy());
    painter.setWorldTransform(QTransform(m_matPinch));
    painter.drawImage(0, 0, WrapDib(m_pPinchSnapshot));
    return;
  }
  // The viewer's pages already carry their annotations (the content
  // provider draws them with each page): only the watermark needs a copy.
  vx_dib* mark = WatermarkFor();
  std::unique_ptr<vx_dib> copy;
  if (mark) {
    // The mark goes into a clone because the viewer keeps its canvas between repaints: blending
    // there would multiply the mark in again at each paint and darken it step by step. If the
    // clone fails, the pages are shown without the mark.
    copy.reset(canvas->Clone());
    vx_device device;
    if (copy && device.Attach(copy.get())) {
      for (int i = 0; i < CountPageViews(); i++) {
        CRF_PageView* pv = FindPageView(i);
        if (!pv || !pv->m_bVisible) continue;
        const vx_rect r = pv->GetPageViewRect();
        // Each visible page gets a tile made for its own display matrix, so the mark follows zoom
        // and rotation.
        vx_dib* tile = CRF_Utility::StretchTiledDIBByMatrix(mark, pv->GetDisplayMatrix());
        // Multiplying keeps the page readable under the mark: a white pixel of the tile, 255,
        // leaves the page value x at x * 255 / 255 = x.
        CRF_Utility::RenderTiledDIB(&device, r.left, r.top, r.Width(), r.Height(),
                                    VX_BLEND_MULTIPLY, tile);
        delete tile;
      }
    }
  }
  QPainter painter(this);
  painter.drawImage(0, 0, WrapDib(copy ? copy.get() : canvas));
  // WrapDib copied no pixels, so the clone may go only now, after drawImage has returned.
  copy.reset();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  vx_rect client = GetClientRect();
  for (int i = 0; i < CountPageViews(); i++) {
    CRF_PageView* pv = FindPageView(i);
    if (pv && pv->m_bVisible && pv->GetPage())
      pv->GetPage()->DrawAnnotsByPainter(pv, &painter, client);
  }
  if (!m_pDocument->GetCurrentToolHandler()) return;
  // Same routing as in the foreground layer: a captured page view is the only one the tool draws
  // on.
  if (m_pDocument->IsPageViewCaptured()) {
    if (m_pCapturedPageView && m_pCapturedPageView->m_bVisible)
      m_pDocument->OnDraw(m_pCapturedPageView, &painter, client);
    return;
  }
  for (int i = 0; i < CountPageViews(); i++) {
    CRF_PageView* pv = FindPageView(i);
    if (pv && pv->m_bVisible) m_pDocument->OnDraw(pv, &painter, client);
  }
}

void VexoPDFView::InvalidateView(const vx_rect* rect) {
  // A handler's repaint: what changed on the pages is drawn again.
  if (m_pViewer) {
    if (rect)
      m_pViewer->InvalidateRect(*rect);
    else
      m_pViewer->SetViewerChanged();
  }
  // The update below can still show the old canvas; the render scheduled here repaints once the
  // changed area has been drawn again. A null rectangle stands for the whole view.
  ScheduleRender();
  if (rect)
    update(ToQRect(*rect));
  else
    update();
  m_pForegroundView->update();
}

// Repaints the upper layer alone and leaves the page canvas as it is, which is what makes it cheap
// for marks that follow the pointer.
void VexoPDFView::InvalidateForegroundView(const vx_rect* rect) {
  if (rect)
    m_pForegroundView->update(ToQRect(*rect));
  else
    m_pForegroundView->update();
}

// Only the value 1 shows the layer; any other number hides it.
void VexoPDFView::ShowForegroundView(int show) { m_pForegroundView->setVisible(show == 1); }

// Takes the picture from the viewer's canvas, cut to the client area, so what paintEvent adds on
// top is not in it. An empty or inverted rectangle copies nothing.
void VexoPDFView::CopyToClipboard(vx_rect r) {
  if (!m_pDocument || r.left >= r.right || r.top >= r.bottom) return;
  vx_rect part = r;
  part.Intersect(GetClientRect());
  vx_dib* canvas = m_pViewer ? m_pViewer->GetRenderData(0) : nullptr;
  if (part.IsEmpty() || !canvas) return;
  // QImage::copy makes its own pixels. The clipboard keeps the image for longer than the canvas
  // behind WrapDib is sure to stay unchanged.
  QImage copy = WrapDib(canvas).copy(ToQRect(part));
  QApplication::clipboard()->setImage(copy, QClipboard::Clipboard);
}

// ------------------------------------------------------------ navigation

bool VexoPDFView::IsCurrentScrollable() const {
  // Several views can show one document; only its current view reacts to scroll commands.
  return m_pDocument && m_pDocument->GetCurrentDocView() == this && m_bEnableScroll;
}

// Sets the scroll bar ranges and the line steps, for the document's current view only, since
// another view must not overwrite the bars of the one in use.
void VexoPDFView::SetScrolls() {
  if (!m_pDocument || m_pDocument->GetCurrentDocView() != this || !m_pViewer) return;
  SetScrollBarSizes();
  const double z = m_pViewer->GetZoom();
  // A line step is a twentieth of the view times the zoom: a view 800 high at zoom 1.5 moves 40 *
  // 1.5 = 60. The first division is on whole numbers, so 810 also gives 40.
  m_nLineStepY = (int)((height() / 20) * z);
  m_nLineStepX = (int)((width() / 20) * z);
  UpdateUI();
  UpdateToolBarUi();
}

// Brings the view in line with the viewer after its layout may have changed. It sets the ranges of
// the scroll bars where ScrollFollowUp sets their positions, which is why navigation runs both.
void VexoPDFView::Refresh() {
  if (!m_pViewer) return;
  m_nCurPage = m_pViewer->GetCurPageIndex();
  SyncPageViews();
  SetScrolls();
  ScheduleRender();
  update();
  m_pForegroundView->update();
}

// Runs after each move of the viewer. The flags choose which scroll bar is set; the page views,
// the rendering and the repaint follow in any case.
void VexoPDFView::ScrollFollowUp(bool horizontal, bool vertical) {
  if (!m_pViewer) return;
  if (horizontal) SetScrollBarPos(0, m_pViewer->GetScrollPosX());
  if (vertical) SetScrollBarPos(1, m_pViewer->GetScrollPosY());
  // The viewer decides which page is current after a scroll. An index set by a caller beforehand
  // holds only up to here.
  m_nCurPage = m_pViewer->GetCurPageIndex();
  SyncPageViews();
  ScheduleRender();
  update();
  m_pForegroundView->update();
  UpdateUI();
}

// Puts the layout settings right before a page is opened: a document of one page falls back to
// show mode 0, the colours return to black on white, and the margins follow the full screen state.
void VexoPDFView::AdjustLayoutData() {
  if (!m_pViewer) return;
  if (!m_pDocument || m_pDocument->GetPageCount() <= 1) {
    m_pViewer->SetShowMode(0, m_pViewer->m_Layout.m_nShowOption);
    m_pViewer->SetInversed(0);
  }
  m_pViewer->m_Layout.m_bFlag = 0;
  m_pViewer->SetReplaceColor(0);
  m_pViewer->m_RenderOptions.m_nColorMode = 0;
  m_pViewer->m_RenderOptions.m_dwPaperColor = 0xFFFFFF;
  m_pViewer->m_RenderOptions.m_dwInkColor = 0x000000;
  const int m = IsFullScreen() ? 1 : 8;
  // The setters run only when a value differs, so turning pages in an unchanged window sets no
  // margins again.
  if (m_pViewer->m_Layout.m_nHMargin != m || m_pViewer->m_Layout.m_nPageSpace != m) {
    m_pViewer->SetMargin(m, m);
    m_pViewer->SetPageSpace(m);
  }
  if (m_pViewer->m_Layout.m_nShowMode != GetShowMode()) m_pViewer->SetShowMode(GetShowMode(), 2);
}

// Any index outside the pages goes to the first or last page.
void VexoPDFView::GotoPagePreview(int page, int flag) {
  if (!m_pDocument || !m_pViewer) return;
  const int count = GetPageCount();
  // With ten pages, 12 becomes 9 and -3 becomes 0.
  page = page < 0 ? 0 : (page >= count ? count - 1 : page);
  m_nCurPage = page;
  AdjustLayoutData();
  m_pViewer->GotoPage(page, flag);
  // Recorded after the jump, so that the history holds the place reached, not the one left.
  m_pViewer->AddRecord();
  ScrollFollowUp(true, true);
  Refresh();
}

// As above, but opens the page at a point given in the page's own coordinates, the kind
// GetPageVisibleLTPoint returns.
void VexoPDFView::GotoPagePreview(int page, float x, float y) {
  if (!m_pDocument || !m_pViewer) return;
  const int count = GetPageCount();
  page = page < 0 ? 0 : (page >= count ? count - 1 : page);
  m_nCurPage = page;
  AdjustLayoutData();
  m_pViewer->GotoPage(page, x, y);
  m_pViewer->AddRecord();
  ScrollFollowUp(true, true);
  Refresh();
}

// Returns 0 only when there is no document. An index out of range is brought into range and still
// counts as a success.
int VexoPDFView::GotoPage(int index) {
  if (!m_pDocument) return 0;
  GotoPagePreview(index, 1);
  return 1;
}

int VexoPDFView::GotoPage(RF_Dest&) { return 0; }

int VexoPDFView::GotoPage(pdf_dest& dest) {
  if (!m_pDocument || !m_pViewer || !dest.GetObject()) return 0;
  pdf_document* pdf = m_pDocument->GetPDFDocument();
  const int index = pdf ? dest.GetPageIndex(pdf) : -1;
  // A target page that cannot be found counts as the first page here; the viewer resolves the
  // destination on its own, and ScrollFollowUp then takes the page it reports.
  m_nCurPage = index < 0 ? 0 : index;
  AdjustLayoutData();
  m_pViewer->GotoPage(dest);
  m_pViewer->AddRecord();
  ScrollFollowUp(true, true);
  Refresh();
  return 1;
}

void VexoPDFView::GotoPageView(int page, float x, float y) { GotoPagePreview(page, x, y); }
int VexoPDFView::IsFirstPage() const { return m_nCurPage == 0; }
int VexoPDFView::IsLastPage() const { return GetPageCount() == m_nCurPage + 1; }
void VexoPDFView::GotoFirstPage() { GotoPagePreview(0, 1); }
void VexoPDFView::GotoLastPage() { GotoPagePreview(GetPageCount() - 1, 1); }
int VexoPDFView::CanGotoNextPage() const { return m_nCurPage < GetPageCount() - 1; }
int VexoPDFView::CanGotoPrevPage() const { return m_nCurPage > 0; }
// On the last page it stays there (the index clamps), rather than wrap.
void VexoPDFView::GotoNextPage() { GotoPagePreview(m_nCurPage + 1, 1); }
// On the first page the index becomes -1, which clamps back to 0.
void VexoPDFView::GotoPrevPage() { GotoPagePreview(m_nCurPage - 1, 1); }

int VexoPDFView::CanGotoPreviousView() {
  return m_pDocument && m_pViewer && m_pViewer->HasPrevView();
}
int VexoPDFView::CanGotoNextView() { return m_pDocument && m_pViewer && m_pViewer->HasNextView(); }
// Adds no record, unlike the other moves, because it walks through the history itself.
// GotoNextView does the same in the other direction.
void VexoPDFView::GotoPreviousView() {
  if (!m_pDocument || !m_pViewer) return;
  m_pViewer->PrevView();
  ScrollFollowUp(true, true);
  Refresh();
}
void VexoPDFView::GotoNextView() {
  if (!m_pDocument || !m_pViewer) return;
  m_pViewer->NextView();
  ScrollFollowUp(true, true);
  Refresh();
}

// The common end of zooming by step, by value and by fit mode. Pinch goes its own way, because it
// has to scroll between the zoom and the record.
void VexoPDFView::ZoomToPreview(int mode, double zoom, int x, int y) {
  if (!m_pDocument || !m_pViewer) return;
  m_pViewer->ZoomtoPage(mode, zoom, x, y, 1);
  m_pViewer->AddRecord();
  ScrollFollowUp(true, true);
  Refresh();
}

void VexoPDFView::ZoomIn() {
  if (!m_pDocument || !m_pViewer) return;
  const double z = m_pViewer->GetZoom();
  // The scale table is taken as sorted, with entry 0 the smallest and entry 18 the largest, so at
  // the largest scale the command does nothing. The last argument picks the direction: 0 for the
  // next larger scale, 1 for the next smaller.
  if (z < g_dbScales[18]) ZoomToPreview(RF_ZOOM_VALUE, RF_GetPredefinedPageScale(z, 0), -1, -1);
}

void VexoPDFView::ZoomOut() {
  if (!m_pDocument || !m_pViewer) return;
  const double z = m_pViewer->GetZoom();
  if (z > g_dbScales[0]) ZoomToPreview(RF_ZOOM_VALUE, RF_GetPredefinedPageScale(z, 1), -1, -1);
}

void VexoPDFView::Zoom(float s) {
  if (!m_pDocument) return;
  double z = s;
  // NaN is no zoom at all: clamping would show it as the smallest one.
  if (std::isnan(z)) return;
  // Values beyond the table, infinities included, are held at its ends instead of being refused.
  if (!(z >= g_dbScales[0])) z = g_dbScales[0];
  if (z > g_dbScales[18]) z = g_dbScales[18];
  ZoomToPreview(RF_ZOOM_VALUE, z, -1, -1);
}

// Mode 0 is no fit mode and leaves the view as it is.
void VexoPDFView::SwitchFitMode(int mode) {
  if (!m_pDocument || mode == 0) return;
  ZoomToPreview(mode, 1.0, -1, -1);
}

// Zooms by the factor and then scrolls so that the document point that was under "at" comes to
// stand under "anchor". With both the same, the place between the fingers stays put.
int VexoPDFView::Pinch(CRF_PageView* view, const vx_point& at, const vx_point& anchor,
                       float factor) {
  if (!m_pDocument || !m_pViewer || !view) return 0;
  const int i = view->GetPageIndex();
  // Must be read before the zoom, while the page view still has the old scale.
  const vx_gpoint d = view->DocPointFromViewPoint(at);
  m_pViewer->ZoomtoPage(RF_ZOOM_VALUE, (double)(GetZoom() * factor), -1, -1, 1);
  CRF_PDFViewerPage* page = m_pViewer->GetPage(i);
  CRF_Page* rfPage = view->GetPage();
  pdf_page* pdfPage = rfPage ? rfPage->GetPDFPage() : nullptr;
  if (page && pdfPage) {
    // Where the page point now stands in the view; the scroll moves it
    // under the anchor.
    const vx_rect r = page->GetPageRect(1);
    vx_matrix m;
    pdfPage->GetDisplayMatrix(m, r.left, r.top, r.right - r.left, r.bottom - r.top,
                              m_pViewer->m_Layout.m_nRotate);
    float x = d.x, y = d.y;
    m.TransformPoint(x, y);
    // If the point lands at y 540 with the scroll position at 1200 and the anchor at 300, the new
    // position is 540 + 1200 - 300 = 1440. The pages move up by 240, which takes the point from
    // 540 to 300.
    m_pViewer->ScrollToPosY(Nearest(y) + m_pViewer->GetScrollPosY() - anchor.y, 1, 0);
    m_pViewer->ScrollToPosX(Nearest(x) + m_pViewer->GetScrollPosX() - anchor.x);
  }
  m_pViewer->AddRecord();
  ScrollFollowUp(true, true);
  Refresh();
  return 1;
}

void VexoPDFView::RotateClockwise() {
  if (!m_pDocument || !m_pViewer) return;
  m_pViewer->SetPageRotate((GetRotation() + 1) % 4);
  GotoPagePreview(m_nCurPage, 1);
}

void VexoPDFView::RotateInverseClockwise() {
  if (!m_pDocument || !m_pViewer) return;
  // Three quarter turns forward equal one back, and the sum never goes below zero: 0 becomes 3,
  // and 1 becomes 4 % 4 = 0.
  m_pViewer->SetPageRotate((GetRotation() + 3) % 4);
  GotoPagePreview(m_nCurPage, 1);
}

// The page being read stays, at the point of it shown at the top left,
// rather than the new layout opening at the first page.
void VexoPDFView::SwitchLayout(int mode) {
  if (!m_pDocument || !m_pViewer || mode == GetShowMode()) return;
  const int i = m_nCurPage;
  // Read before the mode changes, because the new layout moves the page rectangles this point is
  // worked out from.
  vx_gpoint lt = GetPageVisibleLTPoint(i);
  m_pViewer->SetShowMode(mode, m_pViewer->m_Layout.m_nShowOption);
  GotoPagePreview(i, lt.x, lt.y);
}

// Converts the first visible corner of the page into document coordinates. A page that is out of
// view, or has no page view, gives (0, 0).
vx_gpoint VexoPDFView::GetPageVisibleLTPoint(int index) {
  CRF_PageView* pv = FindPageView(index);
  if (!pv || !pv->m_bVisible) return vx_gpoint(0, 0);
  vx_rect r = pv->GetPageViewRect();
  r.Intersect(GetClientRect());
  if (r.IsEmpty()) return vx_gpoint(0, 0);
  return pv->DocPointFromViewPoint(vx_point(r.left, r.top));
}

// The part of the page inside the client area, in document coordinates; empty when the page is out
// of view.
pdf_rect VexoPDFView::GetPageVisibleRect(int index) {
  vx_rect r = GetPageRect(index);
  r.Intersect(GetClientRect());
  CRF_PageView* pv = GetPageView(index);
  if (r.IsEmpty() || !pv) return pdf_rect();
  return pv->DocRectFromViewRect(r);
}

// Scroll commands from outside pass only for the current view. The ScrollScreen methods themselves
// check just that scrolling is enabled.
void VexoPDFView::OnViewer_HScroll(int action) {
  if (IsCurrentScrollable()) ScrollScreen_By_HScroll(action);
}

void VexoPDFView::OnViewer_VScroll(int action) {
  if (IsCurrentScrollable()) ScrollScreen_By_VScroll(action);
}

// Actions 1 and 2 move a line right or left, 3 and 4 a whole view width, 5 and 6 go to the start
// or the end, and 7 takes the position of the frame's scroll bar. Returns 1 whenever scrolling is
// possible, even if nothing moved.
int VexoPDFView::ScrollScreen_By_HScroll(int action) {
  if (!m_pDocument || !m_bEnableScroll || !m_pViewer) return 0;
  const int before = m_pViewer->GetScrollPosX();
  const int W = width();
  switch (action) {
    case 1:
      m_pViewer->Scroll(m_nLineStepX, 0, 0);
      break;
    case 2:
      m_pViewer->Scroll(-m_nLineStepX, 0, 0);
      break;
    case 3:
      m_pViewer->Scroll(W, 0, 0);
      break;
    case 4:
      m_pViewer->Scroll(-W, 0, 0);
      break;
    case 5:
      m_pViewer->ScrollToPosX(0);
      break;
    case 6:
      // The end is where the right edge of the canvas meets that of the view: a canvas 2000 wide
      // in a view of 800 scrolls to 1200.
      m_pViewer->ScrollToPosX(m_pViewer->GetCanvasWidth() - W);
      break;
    case 7:
      m_pViewer->ScrollToPosX(GetScrollBarPos(0));
      break;
    default:
      break;
  }
  // The scroll bars, the page views and the render are touched only after a real move, so a key
  // held down at the edge costs nothing.
  if (m_pViewer->GetScrollPosX() != before) ScrollFollowUp(true, false);
  return 1;
}

// The vertical counterpart with the same numbers: 1 and 2 move a line down or up, 3 and 4 a view
// height down or up, 5 and 6 go to the top or the bottom, and 7 follows the scroll bar.
int VexoPDFView::ScrollScreen_By_VScroll(int action) {
  if (!m_pDocument || !m_bEnableScroll || !m_pViewer) return 0;
  const int before = m_pViewer->GetScrollPosY();
  const int H = height();
  switch (action) {
    case 1:
      m_pViewer->Scroll(0, m_nLineStepY, 0);
      break;
    case 2:
      m_pViewer->Scroll(0, -m_nLineStepY, 0);
      break;
    case 3:
      m_pViewer->Scroll(0, H, 0);
      break;
    case 4:
      m_pViewer->Scroll(0, -H, 0);
      break;
    case 5:
      m_pViewer->ScrollToPosY(0, 1, 0);
      break;
    case 6:
      m_pViewer->ScrollToPosY(m_pViewer->GetCanvasHeight() - H, 1, 0);
      break;
    case 7:
      m_pViewer->ScrollToPosY(GetScrollBarPos(1), 1, 0);
      break;
    default:
      break;
  }
  if (m_pViewer->GetScrollPosY() != before) ScrollFollowUp(false, true);
  return 1;
}

void VexoPDFView::ScrollScreen_By_MouseWheel(short delta) {
  if (!m_pDocument || !m_bEnableScroll || !m_pViewer) return;
  const int before = m_pViewer->GetScrollPosY();
  // The sign turns around because a positive wheel delta means toward the top: a usual notch of
  // 120 scrolls by -120.
  m_pViewer->Scroll(0, -delta, 0);
  if (m_pViewer->GetScrollPosY() != before) ScrollFollowUp(false, true);
}

// Takes distances, and follows up on both axes even when the viewer could not move.
void VexoPDFView::Scroll(int dx, int dy, int flag) {
  if (!m_pDocument || !m_pViewer) return;
  m_pViewer->Scroll(dx, dy, flag);
  ScrollFollowUp(true, true);
}

void VexoPDFView::SetScrollY(int y) {
  if (!m_pDocument || !m_pViewer) return;
  m_pViewer->ScrollToPosY(y, 1, 0);
  if (m_pViewer->GetScrollPosY() != y) ScrollFollowUp(false, true);
}

// Only the bars and the screen are brought up to date here; the viewer is left as it is.
void VexoPDFView::OnZoomPage(int) {
  if (m_pDocument) {
    SetScrolls();
    update();
  }
}

void VexoPDFView::OnGotoPage(int) {
  if (m_pDocument) {
    SetScrolls();
    update();
  }
}

void VexoPDFView::GoToPageDialog() {
  if (!m_pDocument) return;
  CRF_App* app = CRF_App::Get();
  CRF_Reader* reader = GetRFReader();
  QWidget* parent = app && reader ? app->GetDialogParentWidget(reader) : nullptr;
  // The dialog counts pages from 1 and the view from 0, so an answer of 5 opens index 4.
  CQV_ValueInputDialog dialog(reader, 1, GetPageCount(), parent ? parent : this);
  RFSA_CenterWidget(&dialog);
  // A number outside the document still goes: the view keeps to its pages.
  if (dialog.exec() == QDialog::Accepted) GotoPage(dialog.GetValue() - 1);
}

// ------------------------------------------------------------ geometry events

void VexoPDFView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  qDebug("VexoPDFView::focusInEvent");
  if (!m_pDocument) return;
  // Focus decides which view of the document is current, and with it which view scrolls and sets
  // the scroll bars.
  m_pDocument->SetCurrentDocView(this);
  UpdateUI();
  UpdateToolBarUi();
}

void VexoPDFView::focusOutEvent(QFocusEvent* event) {
  qDebug("VexoPDFView::focusOutEvent");
  QWidget::focusOutEvent(event);
}

void VexoPDFView::resizeEvent(QResizeEvent* event) {
  // Lays out again only when the size really differs from the viewer's. Positions are followed up
  // before SetScrolls sets the ranges and line steps for the new size.
  if (m_pViewer && (m_pViewer->GetWidth() != width() || m_pViewer->GetHeight() != height())) {
    m_pViewer->SetSize(width(), height());
    ScrollFollowUp(true, true);
    SetScrolls();
  }
  // The upper layer must match the view exactly, because both use the same coordinates. Its own
  // resizeEvent then passes the size on to the tool.
  m_pForegroundView->setGeometry(0, 0, width(), height());
  QWidget::resizeEvent(event);
  if (!m_pDocument) return;
  if (m_pDocument->GetCurrentToolHandler()) {
    const vx_size size(width(), height());
    if (m_pDocument->IsPageViewCaptured()) {
      if (m_pCapturedPageView && m_pCapturedPageView->m_bVisible)
        m_pDocument->OnSize(m_pCapturedPageView, size);
    } else {
      for (int i = 0; i < CountPageViews(); i++) {
        CRF_PageView* pv = FindPageView(i);
        if (pv && pv->m_bVisible) m_pDocument->OnSize(pv, size);
      }
    }
  }
  UpdateUI();
  UpdateToolBarUi();
}

// Returning false lets each native event go on to its normal handling.
bool VexoPDFView::nativeEventFilter(const QByteArray&, void*, long*) { return false; }

void VexoPDFView::EnablePressureEvent(int on) {
  // Both sides are reduced to yes or no, so a repeated call neither installs the filter twice nor
  // removes it twice.
  if ((on != 0) == (m_bPressureEvent != 0)) return;
  if (on)
    QCoreApplication::instance()->installNativeEventFilter(this);
  else
    QCoreApplication::instance()->removeNativeEventFilter(this);
  m_bPressureEvent = on;
}

// ------------------------------------------------------------ pointer

CRF_PageView* VexoPDFView::GetPageViewAtPoint(const QPoint& point, int* index) {
  // Works from the viewer's own page positions, so the answer is right even before SyncPageViews
  // has run. Gives null in the gaps between pages, and index is written only on a hit.
  if (!m_pViewer || !m_pDocument) return nullptr;
  for (int i = 0; i < m_pViewer->GetPageCount(); i++) {
    const vx_rect r = m_pViewer->GetPage(i)->GetPageRect(0);
    // Left and top belong to the page, right and bottom do not: with a page from 0 to 600, x 599
    // hits and 600 misses, so pages that touch never both claim a point.
    if (point.x() < r.left || point.x() >= r.right || point.y() < r.top || point.y() >= r.bottom)
      continue;
    CRF_PageView* pv = GetPageView(i);
    if (pv) pv->SetPageViewRect(r);
    if (index) *index = i;
    return pv;
  }
  return nullptr;
}

CRF_Annot* VexoPDFView::GetAnnotAtPoint(const QPoint& point) {
  CRF_PageView* pv = GetPageViewAtPoint(point);
  return pv && pv->GetPage() ? pv->GetPage()->GetAnnot(pv, vx_point(point.x(), point.y()))
                             : nullptr;
}

// Takes a press from mouse, pen or gesture to the page view concerned. Returns false only without
// a document; a press that no handler took still counts as dealt with.
bool VexoPDFView::pointerPressEvent(Qt::MouseButton button, _RF_PointerInfo& info,
                                    const QPoint& point) {
  if (!m_pDocument) return false;
  qDebug("pointerPressEvent");
  if (IsHoverGrabMode())
    m_bPressWithoutGrab = 1;
  else
    grabMouse();
  CRF_PageView* h = GetPageViewAtPoint(point);
  CRF_PageView* target = nullptr;
  // A captured page view gets the press wherever it falls, so a tool at work on one page does not
  // lose it to another.
  if (m_pDocument->IsPageViewCaptured() && m_pCapturedPageView) {
    target = m_pCapturedPageView;
  } else {
    m_pCapturedPageView = h;
    target = h;
  }
  const vx_point at(point.x(), point.y());
  if (target) {
    m_pDocument->SetMouseOverAnnot(target, target->GetPage()->GetAnnot(target, at));
  } else {
    m_pDocument->SetMouseOverAnnot(nullptr, nullptr);
    // An empty text makes Qt hide the tip that is showing.
    QToolTip::showText(QPoint(), QString());
  }
  // The handlers receive 0 while m_bToolOnly is set, which GestureEvent does for a cancelled tap
  // away from the focused annotation.
  const int reach = m_bToolOnly ? 0 : 1;
  if (button == Qt::LeftButton) {
    if (target && m_pDocument->OnLButtonDown(target, info, at, reach)) return true;
    // Nobody took it: the press drags the pages.
    m_bHandDrag = 1;
    m_ptLastDrag = point;
  } else if (button == Qt::MiddleButton) {
    if (target && m_pDocument->OnMButtonDown(target, info, at)) return true;
  } else if (button == Qt::RightButton) {
    if (target && m_pDocument->OnRButtonDown(target, info, at)) return true;
  }
  // Reached only when no handler took the press, so a cursor set by a handler is not overwritten.
  SetCursorStyle();
  return true;
}

bool VexoPDFView::pointerReleaseEvent(Qt::MouseButton button, _RF_PointerInfo& info,
                                      const QPoint& point) {
  if (!m_pDocument) return false;
  qDebug("pointerReleaseEvent");
  if (IsHoverGrabMode())
    m_bPressWithoutGrab = 0;
  else
    releaseMouse();
  // Cleared before the handlers run and for any button, so the drag ends even when a handler takes
  // the release.
  m_bHandDrag = 0;
  // A tool that captured its page view gets the release even when the pointer has left that page.
  CRF_PageView* target =
      m_pDocument->IsPageViewCaptured() ? m_pCapturedPageView : GetPageViewAtPoint(point);
  const vx_point at(point.x(), point.y());
  const int reach = m_bToolOnly ? 0 : 1;
  if (target) {
    if (button == Qt::LeftButton && m_pDocument->OnLButtonUp(target, info, at, reach)) return true;
    if (button == Qt::MiddleButton && m_pDocument->OnMButtonUp(target, info, at)) return true;
    if (button == Qt::RightButton && m_pDocument->OnRButtonUp(target, info, at)) return true;
  }
  SetCursorStyle();
  return true;
}

// Keeps the page view under the pointer up to date, tells the tool when it changes, passes the
// move on, and drags the pages if nobody took it.
bool VexoPDFView::pointerMoveEvent(_RF_PointerInfo& info, const QPoint& point) {
  if (!m_pDocument) return false;
  CRF_PageView* h = GetPageViewAtPoint(point);
  CRF_PageView* c = m_pCapturedPageView;
  const vx_point at(point.x(), point.y());
  CRF_PageView* target = nullptr;
  if (!m_pDocument->IsPageViewCaptured()) {
    // Either side can be null when the pointer comes from or goes to a gap between pages. Leaving
    // is reported before entering, so the tool ends with one page before it starts on the next.
    if (h != c) {
      IRF_ToolHandler* tool = m_pDocument->GetCurrentToolHandler();
      if (tool && c) tool->OnMouseLeave(c, info, at);
      m_pCapturedPageView = h;
      if (tool && h) tool->OnMouseEnter(h, info, at);
    }
    target = h;
  } else {
    target = c;
  }
  if (target) {
    m_pDocument->SetMouseOverAnnot(target, target->GetPage()->GetAnnot(target, at));
    if (m_pDocument->OnMouseMove(target, info, at, m_bToolOnly ? 0 : 1)) return true;
  } else {
    m_pDocument->SetMouseOverAnnot(nullptr, nullptr);
    QToolTip::showText(QPoint(), QString());
  }
  // Dragging from y 200 to 215 gives a distance of 15 and scrolls by -15, so the paper follows the
  // hand. The last point then moves along, so the next step counts only the new distance.
  const QPoint d = point - m_ptLastDrag;
  if (QWidget::mouseGrabber() == this && !d.isNull() && m_bHandDrag && m_pViewer) {
    m_pViewer->Scroll(-d.x(), -d.y(), 1);
    ScrollFollowUp(true, true);
    m_ptLastDrag = point;
  }
  SetCursorStyle();
  return true;
}

void VexoPDFView::SetCursorStyle() {
  // With a tool in use or an annotation focused, the cursor is left to them. Otherwise it is a
  // closed hand while dragging, an open one over the view and an arrow elsewhere.
  if (!m_pDocument || m_pDocument->GetCurrentToolHandler() || m_pDocument->GetFocusAnnot()) return;
  CRF_Reader* reader = GetRFReader();
  CRF_SystemHandler* system = reader ? reader->GetSystemHandler() : nullptr;
  RF_CursorType type = RF_CURSOR_ARROW;
  if (QWidget::mouseGrabber() == this && m_bHandDrag)
    type = RF_CURSOR_CLOSEDHAND;
  else if (rect().contains(mapFromGlobal(QCursor::pos())))
    type = RF_CURSOR_OPENHAND;
  // The system handler sets it on the reader's active view; this view's
  // own cursor is set here so that a second view shows it too.
  setCursor(system ? system->CursorFor(type) : QCursor(Qt::ArrowCursor));
}

// A mouse gives modifiers only; pressure and eraser keep the defaults of the record, and
// tabletEvent fills them in for a pen.
static _RF_PointerInfo MouseInfo(Qt::KeyboardModifiers modifiers) {
  _RF_PointerInfo info;
  info.m_nFlag = (int)RF_System2RFFlags(modifiers);
  return info;
}

void VexoPDFView::mousePressEvent(QMouseEvent* event) {
  if (!m_pDocument) return;
  CRF_App* app = CRF_App::Get();
  if (window() && !window()->isActiveWindow()) activateWindow();
  // The reader becomes current before the press is dealt with, so what the press sets off finds
  // this reader as the current one.
  if (app && GetRFReader()) app->SetCurrentReader(GetRFReader());
  // Setting the focus on a widget that already has it does nothing in Qt. Dropping it first brings
  // a fresh focusInEvent, which makes this the document's current view.
  clearFocus();
  setFocus(Qt::MouseFocusReason);
  // A touch can also arrive as mouse events; while a gesture is under way they are left out, or
  // each touch would count twice. Activation and focus above still happen.
  if (m_nGestureMode) return;
  qDebug("mousePressEvent");
  _RF_PointerInfo info = MouseInfo(event->modifiers());
  pointerPressEvent(event->button(), info, event->localPos().toPoint());
  QWidget::mousePressEvent(event);
}

void VexoPDFView::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_pDocument || m_nGestureMode) return;
  qDebug("mouseReleaseEvent");
  _RF_PointerInfo info = MouseInfo(event->modifiers());
  pointerReleaseEvent(event->button(), info, event->localPos().toPoint());
  // Cleared after the release, so that the release reaches the same handlers as the press before
  // it.
  m_bToolOnly = 0;
  QWidget::mouseReleaseEvent(event);
}

void VexoPDFView::mouseMoveEvent(QMouseEvent* event) {
  if (!m_pDocument || m_nGestureMode) return;
  _RF_PointerInfo info = MouseInfo(event->modifiers());
  pointerMoveEvent(info, event->localPos().toPoint());
  QWidget::mouseMoveEvent(event);
}

void VexoPDFView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!m_pDocument || m_nGestureMode) return;
  const QPoint point = event->localPos().toPoint();
  m_pCapturedPageView = GetPageViewAtPoint(point);
  _RF_PointerInfo info = MouseInfo(event->modifiers());
  const vx_point at(point.x(), point.y());
  int taken = 0;
  if (m_pCapturedPageView) {
    if (event->button() == Qt::MiddleButton)
      taken = m_pDocument->OnMButtonDblClk(m_pCapturedPageView, info, at);
    else if (event->button() == Qt::LeftButton)
      taken = m_pDocument->OnLButtonDblClk(m_pCapturedPageView, info, at);
    else if (event->button() == Qt::RightButton)
      taken = m_pDocument->OnRButtonDblClk(m_pCapturedPageView, info, at);
  }
  // The base class treats a double click as a press, so one that no handler wants comes back
  // through mousePressEvent and can still start a drag.
  if (!taken) QWidget::mouseDoubleClickEvent(event);
}

void VexoPDFView::wheelEvent(QWheelEvent* event) {
  if (!m_pDocument || !m_pViewer) return;
  // A sideways wheel counts when there is no vertical part, so it scrolls the pages as well.
  const int delta = event->angleDelta().y() ? event->angleDelta().y() : event->angleDelta().x();
  // Only Ctrl alone zooms; with a further modifier held, the wheel scrolls. A delta of 0 does
  // neither.
  if (event->modifiers() == Qt::ControlModifier) {
    if (delta < 0) ZoomOut();
    if (delta > 0) ZoomIn();
    return;
  }
  // The whole canvas fits in the view, so there is nothing to scroll, and the tool is not told of
  // the wheel either.
  if (height() >= m_pViewer->GetCanvasHeight()) return;
  ScrollScreen_By_MouseWheel((short)delta);
  if (!m_pDocument->GetCurrentToolHandler()) return;
  _RF_PointerInfo info = MouseInfo(event->modifiers());
  const QPoint p = event->position().toPoint();
  const vx_point at(p.x(), p.y());
  if (m_pDocument->IsPageViewCaptured()) {
    if (m_pCapturedPageView && m_pCapturedPageView->m_bVisible)
      m_pDocument->OnMouseWheel(m_pCapturedPageView, info, (short)delta, at);
    return;
  }
  for (int i = 0; i < CountPageViews(); i++) {
    CRF_PageView* pv = FindPageView(i);
    if (pv && pv->m_bVisible) m_pDocument->OnMouseWheel(pv, info, (short)delta, at);
  }
}

void VexoPDFView::tabletEvent(QTabletEvent* event) {
  qDebug("VexoPDFView::tabletEvent");
  if (!m_pDocument || !window() || !window()->isActiveWindow()) return;
  IRF_ToolHandler* tool = m_pDocument->GetCurrentToolHandler();
  // Only the ink tool takes the pen directly, since pressure and eraser matter to it; other tools
  // work from mouse events.
  if (!tool || tool->GetName() != "tool_ink") {
    // Qt then delivers the pen as mouse events.
    event->ignore();
    return;
  }
  if (event->pointerType() != QTabletEvent::Pen && event->pointerType() != QTabletEvent::Eraser) {
    event->ignore();
    return;
  }
  event->accept();
  _RF_PointerInfo info;
  info.m_nFlag = (int)RF_System2RFFlags(event->modifiers());
  info.m_fPressure = (float)event->pressure();
  info.m_bEraser = event->pointerType() == QTabletEvent::Eraser ? 1 : 0;
  const QPoint point = event->posF().toPoint();
  switch (event->type()) {
    case QEvent::TabletPress:
      // Moves and releases count only after a press seen here, so a pen hovering over the page
      // draws nothing.
      m_bPenDown = 1;
      m_bToolOnly = 0;
      pointerPressEvent(Qt::LeftButton, info, point);
      break;
    case QEvent::TabletMove:
      if (m_bPenDown) pointerMoveEvent(info, point);
      break;
    case QEvent::TabletRelease:
      if (m_bPenDown) {
        m_bPenDown = 0;
        pointerReleaseEvent(Qt::LeftButton, info, point);
      }
      break;
    default:
      break;
  }
}

void VexoPDFView::enterEvent(QEvent* event) {
  if (IsHoverGrabMode()) grabMouse();
  QWidget::enterEvent(event);
}

void VexoPDFView::leaveEvent(QEvent* event) {
  if (IsHoverGrabMode() && !m_bPressWithoutGrab) releaseMouse();
  QWidget::leaveEvent(event);
}

// ------------------------------------------------------------ gestures

void VexoPDFView::PinchStarted() {
  if (!m_pDocument) return;
  // Mode 4 stands for a pinch, 1 for a tap and 2 for a hold. Any of them keeps the mouse handlers
  // out.
  m_nGestureMode = 4;
  if (m_pDocument->GetFocusAnnot()) m_pDocument->SetFocusAnnot(nullptr);
  m_bPinchStarted = 1;
  m_matPinch = QMatrix();
  delete m_pPinchSnapshot;
  m_pPinchSnapshot = nullptr;
  // A private copy, because render slices still pending may go on changing the viewer's canvas
  // while the fingers move.
  vx_dib* canvas = m_pViewer ? m_pViewer->GetRenderData(0) : nullptr;
  if (canvas) m_pPinchSnapshot = canvas->Clone();
}

void VexoPDFView::PinchUpdated(const QPointF& c, float s) {
  if (!m_pDocument) return;
  // Scales about the centre c, which stays where it is. With c.x 300 and s 2 the shift is 300 * (1
  // - 2) = -300, so x 300 maps to 600 - 300 = 300 and x 350 to 400. The factor is the total since
  // the start, so the matrix is built anew and not multiplied onto the last one.
  m_matPinch = QMatrix(s, 0, 0, s, c.x() * (1 - s), c.y() * (1 - s));
  update();
}

// Ends the preview and makes the zoom real, once, with the same centre and total factor. The
// snapshot goes first so that the repaint after the zoom shows the pages.
void VexoPDFView::PinchFinished(const QPointF& c, float s) {
  if (!m_pDocument) return;
  m_bPinchStarted = 0;
  m_matPinch = QMatrix();
  delete m_pPinchSnapshot;
  m_pPinchSnapshot = nullptr;
  const vx_point p((int)c.x(), (int)c.y());
  Pinch(GetCurrentPageView(), p, p, s);
  // Cleared last, so mouse handling stays off until the zoom is complete.
  m_nGestureMode = 0;
}

// Needs no document, because the snapshot has to be freed in any case. The mode is cleared only if
// it is the pinch's own, so another gesture under way keeps its state.
void VexoPDFView::PinchCanceled() {
  m_bPinchStarted = 0;
  m_matPinch = QMatrix();
  delete m_pPinchSnapshot;
  m_pPinchSnapshot = nullptr;
  if (m_nGestureMode == 4) {
    m_nGestureMode = 0;
    update();
  }
}

// Tries in turn: an annotation under the finger gets the release, a focused annotation elsewhere
// loses its focus, and only then does the tap turn a page.
void VexoPDFView::TapFinished(const QPointF& at) {
  if (!m_pDocument) return;
  m_nGestureMode = 0;
  const QPoint p((int)at.x(), (int)at.y());
  _RF_PointerInfo info;
  if (GetAnnotAtPoint(p)) {
    m_bToolOnly = 0;
    pointerReleaseEvent(Qt::LeftButton, info, p);
    return;
  }
  m_pDocument->SetMouseOverAnnot(nullptr, nullptr);
  QToolTip::showText(QPoint(), QString());
  if (m_pDocument->GetFocusAnnot()) {
    m_pDocument->SetFocusAnnot(nullptr);
    // The tap that takes the focus away does nothing else; turning the page takes another tap.
    return;
  }
  // The outer quarters turn pages and the middle half does nothing: in a view 800 wide, x below
  // 200 goes back and x above 600 goes on.
  const int q = width() / 4;
  if (at.x() < q) {
    if (CanGotoPrevPage()) GotoPrevPage();
  } else if (at.x() > 3 * q) {
    if (CanGotoNextPage()) GotoNextPage();
  }
}

// One event can carry several gestures, so each kind is looked for on its own, and m_nGestureMode
// tells which of them has the lead.
void VexoPDFView::GestureEvent(QGestureEvent* event) {
  if (QGesture* g = event->gesture(Qt::PinchGesture)) {
    QPinchGesture* pinch = static_cast<QPinchGesture*>(g);
    if (m_pDocument) {
      switch (pinch->state()) {
        case Qt::GestureStarted:
          PinchStarted();
          break;
        case Qt::GestureUpdated:
          // Qt gives the pinch centre in screen coordinates, while the matrix and the zoom work in
          // those of the view.
          PinchUpdated(mapFromGlobal(pinch->centerPoint().toPoint()),
                       (float)pinch->totalScaleFactor());
          break;
        case Qt::GestureFinished:
          PinchFinished(mapFromGlobal(pinch->centerPoint().toPoint()),
                        (float)pinch->totalScaleFactor());
          break;
        case Qt::GestureCanceled:
          PinchCanceled();
          break;
        default:
          break;
      }
    }
  }
  if (QGesture* g = event->gesture(Qt::TapGesture)) {
    QTapGesture* tap = static_cast<QTapGesture*>(g);
    const QPoint p((int)tap->position().x(), (int)tap->position().y());
    if (m_pDocument) {
      if (tap->state() == Qt::GestureStarted) {
        m_nGestureMode = 1;
      } else if (tap->state() == Qt::GestureCanceled) {
        // A cancelled tap goes on as an ordinary left press at the same spot. The mode returns to
        // 0 first, so the mouse events that follow are handled again and can drag.
        m_nGestureMode = 0;
        m_bToolOnly = 1;
        CRF_Annot* focus = m_pDocument->GetFocusAnnot();
        // On the focused annotation itself the press goes through in full, so touch can work
        // inside the field being edited.
        if (focus && GetAnnotAtPoint(p) == focus) m_bToolOnly = 0;
        m_bPenDown = 1;
        _RF_PointerInfo info;
        pointerPressEvent(Qt::LeftButton, info, p);
      } else if (tap->state() == Qt::GestureFinished && m_nGestureMode == 1) {
        TapFinished(tap->position());
      }
    }
  }
  if (QGesture* g = event->gesture(Qt::TapAndHoldGesture)) {
    QTapAndHoldGesture* hold = static_cast<QTapAndHoldGesture*>(g);
    const QPoint p = mapFromGlobal(QPoint((int)hold->position().x(), (int)hold->position().y()));
    _RF_PointerInfo info;
    if (m_pDocument) {
      if (hold->state() == Qt::GestureStarted) {
        m_nGestureMode = 2;
        // A long touch acts as the right button: the press when the hold begins, the release when
        // it ends.
        pointerPressEvent(Qt::RightButton, info, p);
      } else if (hold->state() == Qt::GestureFinished && m_nGestureMode == 2) {
        m_nGestureMode = 0;
        pointerReleaseEvent(Qt::RightButton, info, p);
      } else if (hold->state() == Qt::GestureCanceled && m_nGestureMode == 2) {
        m_nGestureMode = 0;
      }
    }
  }
  event->accept();
}

// ------------------------------------------------------------ keys

namespace {

// Where Tab starts with no field focused: the first field of the page in
// view (Shift+Tab: the last up to it), not the document's first; past the
// last field it wraps as the tab order does.
CRF_Widget* TabStartInView(CRF_InterForm* form, int page, bool back) {
  const std::vector<CRF_Widget*>& order = form->GetVisualOrderWidgetArray();
  const int count = static_cast<int>(order.size());
  // A field without a page counts as page -1, before all real pages.
  auto pageOf = [](CRF_Widget* w) { return w->GetPage() ? w->GetPage()->GetPageIndex() : -1; };
  // Fields that cannot be filled in are skipped: read-only ones and those marked as not applicable
  // or void by the tests here.
  auto fillable = [](CRF_Widget* w) {
    pdf_form_field* field = w ? w->GetFormField() : nullptr;
    return field && !field->IsReadOnly() && !field->IsFieldNA() && !field->IsFieldVoid();
  };
  // Used when no field matches below: Tab then starts at the first field of all, Shift+Tab at the
  // last.
  int start = back ? count - 1 : 0;
  // Each loop runs on to its end, so the last match wins; the second runs downward, which makes
  // that the first match in tab order. With fields on pages 0, 0, 2 and 3 and page 1 in view, Tab
  // starts at index 2 and Shift+Tab at index 1.
  if (back) {
    for (int i = 0; i < count; i++)
      if (order[i] && pageOf(order[i]) <= page) start = i;
  } else {
    for (int i = count - 1; i >= 0; i--)
      if (order[i] && pageOf(order[i]) >= page) start = i;
  }
  for (int n = 0; n < count; n++) {
    // Adding count keeps the backward index from going negative: from start 1, the third step back
    // of four fields is (1 - 3 + 4) % 4 = 2. With no fields the loop never runs, so nothing is
    // divided by zero.
    CRF_Widget* widget = order[back ? (start - n + count) % count : (start + n) % count];
    if (fillable(widget)) return widget;
  }
  return nullptr;
}

}  // namespace

void VexoPDFView::HandleTabKey(bool back) {
  if (!m_pDocument) return;
  CRF_Annot* focus = m_pDocument->GetFocusAnnot();
  CRF_Annot* current = m_pDocument->GetCurrentAnnot();
  // A comment (or anything but a widget) holding the focus keeps it.
  if (current && current->m_bFocus && !current->IsWidget()) return;
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  if (!form) return;
  // The order must be set up before any field is looked up in it.
  form->InitTabOrder();
  // Null both when nothing has the focus and when the focused annotation is no widget; the search
  // then starts from the page in view.
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(focus);
  CRF_Widget* next = !widget ? TabStartInView(form, GetCurrentPageIndex(), back)
                     : back  ? form->FindPrevTabWidget(widget)
                             : form->FindNextTabWidget(widget);
  if (next) m_pDocument->TabToWidget(next);
}

bool VexoPDFView::HandleReturnKey() {
  if (!m_pDocument) return false;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(m_pDocument->GetFocusAnnot());
  // False hands the key back to normal handling. Past this test the answer is true even if nothing
  // gets signed, so the key never reaches a signature field as a typed character.
  if (!widget || widget->GetFieldType() != 7) return false;
  CRF_PageView* pv = GetCurrentPageView();
  IRF_SignatureCommands* sign = RF_GetSignatureCommands(CRF_Reader::From(m_pDocument->GetReader()));
  if (pv && sign && sign->IsSimpleSignatureField(widget)) sign->AddSignSignatureByField(pv, widget);
  return true;
}

// Goes through three stages: edit commands, then viewer keys when no annotation has the focus,
// then the focused annotation, which gets either key codes or characters.
void VexoPDFView::keyPressEvent(QKeyEvent* event) {
  if (!m_pDocument) return;
  const unsigned k = RF_System2RFKeycode((unsigned)event->key());
  const unsigned f = RF_System2RFFlags(event->modifiers());
  const QString t = event->text();
  qDebug("keyPressEvent : nKeyCode=0x%04x, flags=0x%04x, text_code: %s", k, f,
         t.toLocal8Bit().constData());
  // Undo, redo and saving with the field committed come first.
  if (EditCommandKeyPress(event)) return;
  if (!m_pDocument->GetFocusAnnot()) {
    HandToolKeyPress(event);
    return;
  }
  const int count = event->count() > 0 ? event->count() : 1;
  switch (event->key()) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      m_pDocument->OnKeyDown(k, count, f);
      return;
    // These keys reach the annotation as characters, under their translated key codes, so they are
    // taken here and not from the event's text.
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      m_pDocument->OnChar(k, count, f);
      return;
    default:
      break;
  }
  if (t.isEmpty()) return;
  if (f == 0 || f == 1 || f == 0x10) {
    // One call per character: a pair of UTF-16 halves is one code point.
    for (uint ch : t.toUcs4()) m_pDocument->OnChar(ch, 1, f);
  } else if (f == 2) {
    static const char kCommands[] = "CVXAZcvxaz";
    // strchr also finds the zero that ends the string, so a key code of 0 is ruled out first; the
    // limit of 0x80 keeps the search to plain ASCII codes.
    if (k < 0x80 && k && strchr(kCommands, (int)k)) m_pDocument->OnChar(k, 1, 2);
  }
}

void VexoPDFView::HandToolKeyPress(QKeyEvent* event) {
  if (!m_pDocument || m_pDocument->GetFocusAnnot()) return;
  // Keypad keys carry a modifier of their own, which would spoil the exact comparisons below.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  // Only scrolling keys depend on being the current view; zoom, full screen and Escape work
  // regardless.
  const bool current = IsCurrentScrollable();
  CRF_Reader* reader = GetRFReader();
  switch (event->key()) {
    case Qt::Key_S:
      if (mods == Qt::ControlModifier && reader) reader->Save();
      break;
    case Qt::Key_Escape:
      // Full screen first; else the tool in use goes down (back to the
      // hand), its pending strokes becoming their annotation.
      if (IsFullScreen() && m_pFrame)
        m_pFrame->ShowFullScreen(0);
      else if (m_pDocument->GetCurrentToolHandler())
        m_pDocument->SetCurrentToolHandler(nullptr);
      break;
    case Qt::Key_F11:
      if (m_pFrame) m_pFrame->ShowFullScreen(IsFullScreen() ? 0 : 1);
      break;
    case Qt::Key_Space:
      // Space pages down and Shift+Space pages up, by one view height.
      if (current) ScrollScreen_By_VScroll(mods == Qt::ShiftModifier ? 4 : 3);
      break;
    case Qt::Key_Plus:
    // The equals key counts too, so on keyboards where plus shares that key no Shift is needed.
    case Qt::Key_Equal:
      ZoomIn();
      break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      ZoomOut();
      break;
    case Qt::Key_Home:
      if (current) ScrollScreen_By_VScroll(5);
      break;
    case Qt::Key_End:
      if (current) ScrollScreen_By_VScroll(6);
      break;
    case Qt::Key_Up:
      if (current) ScrollScreen_By_VScroll(2);
      break;
    case Qt::Key_Down:
      if (current) ScrollScreen_By_VScroll(1);
      break;
    case Qt::Key_PageUp:
      if (current) ScrollScreen_By_VScroll(4);
      break;
    case Qt::Key_PageDown:
      if (current) ScrollScreen_By_VScroll(3);
      break;
    case Qt::Key_Left:
      if (current) ScrollScreen_By_HScroll(2);
      break;
    case Qt::Key_Right:
      if (current) ScrollScreen_By_HScroll(1);
      break;
    default:
      break;
  }
}

// A release that no handler takes goes on to Qt's default handling.
void VexoPDFView::keyReleaseEvent(QKeyEvent* event) {
  if (m_pDocument && m_pDocument->OnKeyUp(RF_System2RFKeycode((unsigned)event->key()),
                                          event->count() > 0 ? event->count() : 1,
                                          RF_System2RFFlags(event->modifiers())))
    return;
  QWidget::keyReleaseEvent(event);
}

void VexoPDFView::inputMethodEvent(QInputMethodEvent* event) {
  if (!m_pDocument) return;
  const QString text = event->commitString();
  // While text is still being composed nothing is committed yet, so such events end here and only
  // finished text reaches the document.
  if (text.isEmpty()) return;
  qDebug("inputMethodEvent : text=\"%s\"", text.toLocal8Bit().constData());
  // Taken by code point, so a character made of two UTF-16 halves arrives whole.
  for (uint ch : text.toUcs4()) m_pDocument->OnChar(ch, 1, 0);
}

// ------------------------------------------------------------ dispatch

bool VexoPDFView::event(QEvent* e) {
  CRF_App* app = CRF_App::Get();
  // Moves and paints come too often to log and would bury the rest.
  if (m_pReader && app && app->m_bEventLog && e->type() != QEvent::MouseMove &&
      e->type() != QEvent::Paint)
    RF_Log(RF_LOG_GENERAL, "VexoPDFView event: %s",
           qt_event_type_string(e->type()).toLocal8Bit().constData());
  // The posted commands have numbers outside Qt's named event types, hence the switch on int.
  switch ((int)e->type()) {
    case QEvent::KeyPress: {
      QKeyEvent* key = static_cast<QKeyEvent*>(e);
      // Tab is caught here because QWidget::event would use it to move the focus between widgets
      // before keyPressEvent saw it. Shift+Tab can come as a key of its own or as Tab with Shift,
      // so both forms are tested.
      if (key->key() == Qt::Key_Backtab ||
          (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
        HandleTabKey(true);
        return true;
      }
      if (key->key() == Qt::Key_Tab) {
        HandleTabKey(false);
        return true;
      }
      // Return, Enter or Space on a focused signature field signs it.
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
           key->key() == Qt::Key_Space) &&
          HandleReturnKey())
        return true;
      // The base class passes the key on to keyPressEvent.
      return QWidget::event(e);
    }
    case QEvent::ToolTip:
      ShowFieldTip(e);
      return true;
    case QEvent::Gesture:
      GestureEvent(static_cast<QGestureEvent*>(e));
      return true;
    case VEXO_EVENT_SIGNATURE:
      // The cast relies on this event number being posted with this class alone, as the posting
      // methods here do; the same holds for the cases below.
      HandleSignatureEvent(static_cast<VexoSignatureEvent*>(e));
      return true;
    case VEXO_EVENT_FILL_TEXT_FIELD:
      HandleFillTextFieldEvent(static_cast<VexoFillTextFieldEvent*>(e));
      return true;
    case VEXO_EVENT_EXECUTE_JAVASCRIPT:
      HandleExecuteJavascriptEvent(static_cast<VexoExecuteJavascriptEvent*>(e));
      return true;
    case VEXO_EVENT_JUMP_AND_FOCUS:
      HandleJumpAndFocusWidgetEvent(static_cast<VexoJumpAndFocusWidgetEvent*>(e));
      return true;
    default:
      return QWidget::event(e);
  }
}

// Joins the description and the messages with line breaks. The parts are escaped because the
// joined text is read as HTML, where a less-than sign in a description would otherwise start a
// tag. With nothing to say the result is empty, and SetTips then hides the tip.
QString VexoPDFView::BuildFieldTip(const QString& description, const QStringList& messages) {
  QStringList parts;
  if (!description.isEmpty()) parts << description.toHtmlEscaped();
  for (const QString& m : messages) parts << m.toHtmlEscaped();
  return parts.join("<br>");
}

// Builds the tip from the description in the data specification, found by the widget's name there,
// and from the field's messages if queries are on. Anything but a widget under the pointer hides
// the tip and leaves the event unhandled.
void VexoPDFView::ShowFieldTip(QEvent* event) {
  CRF_Annot* annot = m_pDocument ? m_pDocument->GetMouseOverAnnot() : nullptr;
  CRF_PageView* pv = m_pDocument ? m_pDocument->GetMouseOverPageView() : nullptr;
  if (!annot || !annot->IsWidget() || !pv) {
    QToolTip::hideText();
    event->ignore();
    return;
  }
  CRF_Reader* reader = GetRFReader();
  QString description;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  CRF_DataSpecConfig* config = reader ? reader->GetDataSpecConfig() : nullptr;
  const vx_wstring ds = widget ? widget->GetDSName() : vx_wstring();
  CRF_DataSpec* def = config && !ds.IsEmpty() ? config->GetDataSpec(ds.c_str()) : nullptr;
  if (def) description = RF_VXWS2QString(def->m_Desc.c_str());
  QStringList messages;
  if (reader && reader->IsQueryOn())
    messages = m_pDocument->GetTipMessageList(
        RF_VXWS2QString(PDF_GetFullName(annot->GetAnnotDict()).c_str()));
  const QString text = BuildFieldTip(description, messages);
  const vx_rect r = pv->ViewRectFromDocRect(annot->GetRect());
  const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // The annotation under the pointer is kept per document, not per view, so the tip is shown by
  // the view its page view belongs to; the coordinates are that view's.
  CRF_DocView* owner = pv->GetDocView();
  owner->SetTips(1, centre, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), text);
}

void VexoPDFView::SetTips(int show, const QPoint& at, const QRect& rect, const QString& text) {
  qDebug() << "SetTips" << text;
  if (show && !text.isEmpty())
    QToolTip::showText(mapToGlobal(at), text, this, rect, 2147483647);
  else
    QToolTip::hideText();
}

// ------------------------------------------------------------ posted commands

namespace {

// The full name lets a posted command find its field again later; without a widget it is empty.
vx_wstring FullNameOf(CRF_Annot* widget) {
  return widget ? PDF_GetFullName(widget->GetAnnotDict()) : vx_wstring();
}

// The page view wins when there is one, then the widget's own page; -1 means that no page is
// known.
int PageOf(CRF_PageView* view, CRF_Annot* widget) {
  if (view) return view->GetPageIndex();
  return widget && widget->GetPage() ? widget->GetPage()->GetPageIndex() : -1;
}

}  // namespace

// Finds a widget by page and full name. If several widgets of the page share the name, the first
// one is taken; an empty name finds nothing.
CRF_Annot* VexoPDFView::FindWidgetOnPage(int index, const vx_wstring& fullName) {
  CRF_Page* page = m_pDocument && !fullName.IsEmpty() ? m_pDocument->GetPage(index) : nullptr;
  if (!page) return nullptr;
  page->LoadAnnots();
  for (int i = 0; i < page->CountAnnots(); i++) {
    CRF_Annot* annot = page->GetAnnotAt(i);
    if (annot->IsWidget() && PDF_GetFullName(annot->GetAnnotDict()) == fullName) return annot;
  }
  return nullptr;
}

// Posted and not run at once, so the work begins only after the caller has returned to the event
// loop. Qt takes over the event and deletes it, so it must come from the heap; low priority lets
// other waiting events go first.
void VexoPDFView::AddCertifySignature(CRF_PageView* view, const pdf_rect& rect) {
  VexoSignatureEvent* e = new VexoSignatureEvent;
  e->m_bCertify = true;
  e->m_nPage = PageOf(view, nullptr);
  e->m_Rect = rect;
  QCoreApplication::postEvent(this, e, Qt::LowEventPriority);
}

// Sets neither the certify flag, nor the review flag, nor a field name, and HandleSignatureEvent
// takes that combination as a plain signature in the rectangle.
void VexoPDFView::AddSignSignature(CRF_PageView* view, const pdf_rect& rect) {
  VexoSignatureEvent* e = new VexoSignatureEvent;
  e->m_nPage = PageOf(view, nullptr);
  e->m_Rect = rect;
  QCoreApplication::postEvent(this, e, Qt::LowEventPriority);
}

// Posts the field's name instead of the widget, since the annotation may be gone or rebuilt by the
// time the event arrives.
void VexoPDFView::AddSignSignatureByField(CRF_PageView* view, CRF_Annot* widget) {
  VexoSignatureEvent* e = new VexoSignatureEvent;
  e->m_nPage = PageOf(view, widget);
  e->m_wsField = FullNameOf(widget);
  QCoreApplication::postEvent(this, e, Qt::LowEventPriority);
}

void VexoPDFView::AddReviewSignature(CRF_PageView* view, const vx_gpoint& point,
                                     const pdf_rect& rect, const pdf_form_control* control,
                                     const vx_array_tmpl<tag_RectPointInfo>& rects) {
  VexoSignatureEvent* e = new VexoSignatureEvent;
  e->m_bReview = true;
  e->m_nPage = PageOf(view, nullptr);
  e->m_ReviewPoint = point;
  e->m_pReviewControl = control;
  // Copied one by one, because the caller's array may no longer exist when the event is handled.
  for (int i = 0; i < rects.GetSize(); i++) e->m_ReviewRects.Add(rects[i]);
  e->m_Rect = rect;
  QCoreApplication::postEvent(this, e, Qt::LowEventPriority);
}

// The common end of the four fill commands. The widget travels both as a name, for the search, and
// as a pointer, which the handler only compares and never follows.
void VexoPDFView::PostFill(int kind, CRF_PageView* view, CRF_Annot* widget, CPDW_Edit* edit,
                           int option, vxi_xml2_node* node, CRF_DCDict* dict) {
  VexoFillTextFieldEvent* e = new VexoFillTextFieldEvent;
  e->m_nKind = kind;
  e->m_nPage = PageOf(view, widget);
  e->m_wsWidget = FullNameOf(widget);
  e->m_pPostedWidget = widget;
  e->m_pEdit = edit;
  e->m_nOption = option;
  e->m_pNode = node;
  e->m_pDict = dict;
  QCoreApplication::postEvent(this, e, Qt::LowEventPriority);
}

void VexoPDFView::FillTextFieldByDatetimeControl(CRF_PageView* view, CRF_Annot* widget,
                                                 CPDW_Edit* edit, int option) {
  PostFill(RF_FILL_DATETIME, view, widget, edit, option, nullptr, nullptr);
}
void VexoPDFView::FillTextFieldByTimeControl(CRF_PageView* view, CRF_Annot* widget,
                                             CPDW_Edit* edit) {
  PostFill(RF_FILL_TIME, view, widget, edit, 0, nullptr, nullptr);
}
void VexoPDFView::FillTextFieldByDictionaryControl(CRF_PageView* view, CRF_Annot* widget,
                                                   CPDW_Edit* edit, vxi_xml2_node* node,
                                                   void* dict) {
  PostFill(RF_FILL_DICTIONARY, view, widget, edit, 0, node, static_cast<CRF_DCDict*>(dict));
}
void VexoPDFView::FillTextFieldByHandwriting(CRF_PageView* view, CRF_Annot* widget) {
  // There is no edit control to hand over for handwriting.
  PostFill(RF_FILL_HANDWRITING, view, widget, nullptr, 0, nullptr, nullptr);
}

// The script text travels with the event, while the field is looked up again by page and name. The
// trigger is stored as an int and turned back when it is run.
void VexoPDFView::ExecuteJavaScript(CRF_Annot* widget, pdf_aaction::AActionType trigger,
                                    const vx_wstring& script) {
  VexoExecuteJavascriptEvent* e = new VexoExecuteJavascriptEvent;
  e->m_nPage = PageOf(nullptr, widget);
  e->m_wsWidget = FullNameOf(widget);
  e->m_nTrigger = (int)trigger;
  e->m_wsScript = script;
  QCoreApplication::postEvent(this, e, Qt::LowEventPriority);
}

// Sets no page, only the name and the flag: the handler tells the two kinds of jump apart by
// whether a page number is given.
void VexoPDFView::JumpAndFocusWidget(const vx_wstring& fullName, bool flag) {
  VexoJumpAndFocusWidgetEvent* e = new VexoJumpAndFocusWidgetEvent;
  e->m_wsField = fullName;
  e->m_bFlag = flag;
  QCoreApplication::postEvent(this, e, Qt::LowEventPriority);
}

// Carries the widget's page, so the handler can focus it the way Tab does.
void VexoPDFView::JumpAndFocusWidget(CRF_Annot* widget) {
  VexoJumpAndFocusWidgetEvent* e = new VexoJumpAndFocusWidgetEvent;
  e->m_wsField = FullNameOf(widget);
  e->m_nPage = PageOf(nullptr, widget);
  QCoreApplication::postEvent(this, e, Qt::LowEventPriority);
}

// Tests in a fixed order: certify, review, signature by field, and last the plain rectangle for an
// event with nothing else set.
void VexoPDFView::HandleSignatureEvent(VexoSignatureEvent* e) {
  if (!m_pDocument) return;
  IRF_SignatureCommands* sign = RF_GetSignatureCommands(GetRFReader());
  if (!sign) return;
  CRF_PageView* pv = GetPageView(e->m_nPage);
  if (!pv) {
    RF_Log(RF_LOG_READER, "signature command for page %d dropped: no page view", e->m_nPage + 1);
    return;
  }
  if (e->m_bCertify) {
    sign->AddCertifySignature(pv, e->m_Rect);
  } else if (e->m_bReview) {
    sign->AddReviewSignature(pv, e->m_ReviewPoint, e->m_Rect, e->m_pReviewControl,
                             e->m_ReviewRects);
  } else if (!e->m_wsField.IsEmpty()) {
    CRF_Annot* widget = FindWidgetOnPage(e->m_nPage, e->m_wsField);
    // A field removed since the command was posted ends it here without signing anything.
    if (widget) sign->AddSignSignatureByField(pv, widget);
  } else {
    sign->AddSignSignature(pv, e->m_Rect);
  }
}

void VexoPDFView::HandleFillTextFieldEvent(VexoFillTextFieldEvent* e) {
  // Relies on the fill kinds being numbered without a gap from date and time up to handwriting; a
  // new kind outside that range would be dropped here.
  if (!m_pDocument || e->m_nKind < RF_FILL_DATETIME || e->m_nKind > RF_FILL_HANDWRITING) return;
  IRF_FillCommands* fill = RF_GetFillCommands(GetRFReader());
  if (!fill) return;
  CRF_PageView* pv = GetPageView(e->m_nPage);
  CRF_Annot* widget = FindWidgetOnPage(e->m_nPage, e->m_wsWidget);
  if (!pv || !widget) {
    RF_Log(RF_LOG_READER, "fill command dropped: its field is no longer on page %d",
           e->m_nPage + 1);
    return;
  }
  // The edit control belongs to the widget posted; another widget found
  // by the name now finds its own.
  CPDW_Edit* edit = widget == e->m_pPostedWidget ? e->m_pEdit : nullptr;
  fill->FillTextField(e->m_nKind, pv, widget, edit, e->m_nOption, e->m_pNode, e->m_pDict);
}

// Runs the script on the field as it is now. The field, its form and the action handler must all
// still be found, otherwise nothing is run.
void VexoPDFView::HandleExecuteJavascriptEvent(VexoExecuteJavascriptEvent* e) {
  if (!m_pDocument) return;
  CRF_Annot* widget = FindWidgetOnPage(e->m_nPage, e->m_wsWidget);
  if (!widget || !GetPageView(e->m_nPage)) {
    RF_Log(RF_LOG_READER, "field script dropped: its field is no longer on page %d",
           e->m_nPage + 1);
    return;
  }
  IRF_FormLayer* form = m_pDocument->GetFormLayer(0);
  pdf_form_field* field = form ? form->GetFieldOfAnnot(widget) : nullptr;
  IRF_DocumentServices* services = RF_GetDocumentServices();
  CRF_ActionHandler* handler = services ? services->GetActionHandler() : nullptr;
  if (!field || !handler) return;
  RF_FieldAction record;
  // The value is read when the script runs, not when it was posted, so input made in between is
  // included.
  record.m_wsValue = field->GetFieldValue();
  handler->RunFieldJavaScript(m_pDocument, field, (pdf_aaction::AActionType)e->m_nTrigger, record,
                              e->m_wsScript);
}

void VexoPDFView::HandleJumpAndFocusWidgetEvent(VexoJumpAndFocusWidgetEvent* e) {
  if (!m_pDocument) return;
  if (e->m_nPage >= 0) {
    // A neighbour in the tab order (a picker's Tab): focused as Tab does.
    CRF_Annot* widget = FindWidgetOnPage(e->m_nPage, e->m_wsField);
    if (widget) m_pDocument->TabToWidget(widget);
    return;
  }
  // With no page given, the document itself searches for the field by its full name; an empty name
  // does nothing.
  if (!e->m_wsField.IsEmpty()) m_pDocument->JumpAndFocusWidget(e->m_wsField, e->m_bFlag);
}

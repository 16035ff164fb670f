/*
 * Ties page views to their document view, converts between page and view coordinates, and runs
 * field scripts later from the event loop. Scripts and jumps are posted to the application with
 * the view's serial instead of its pointer, and the serial is looked up when the call arrives, so
 * a call that outlives its view does nothing. Queued scripts also watch their widgets and are
 * dropped when the widget or its page view goes. The frame at the end passes its calls to the
 * document's current view.
 */
#include <QCoreApplication>
#include <QMap>

#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_page.h"

namespace {

// The live views by serial: a posted script or jump finds its view here,
// or learns that it is gone.
QMap<quint64, CRF_DocView*>& LiveViews() {
  static QMap<quint64, CRF_DocView*> views;
  return views;
}
// Counts up and is not reused, so a late call cannot reach a newer view that happens to lie at the
// same address.
quint64 g_nNextViewSerial = 1;

}  // namespace

CRF_PageView::CRF_PageView(CRF_DocView* docView, CRF_Page* page)
    : m_pDocView(docView),
      m_pPage(page),
      m_nPageIndex(page ? page->GetPageIndex() : -1),
      m_bVisible(0) {}

// Maps page coordinates into m_PageViewRect, turned by the document view's rotation. The result is
// only as current as that rectangle; without an engine page it is a default matrix.
vx_matrix CRF_PageView::GetDisplayMatrix() const {
  vx_matrix matrix;
  pdf_page* page = m_pPage ? m_pPage->GetPDFPage() : nullptr;
  if (!page) return matrix;
  int rotate = m_pDocView ? m_pDocView->GetRotation() : 0;
  page->GetDisplayMatrix(matrix, m_PageViewRect.left, m_PageViewRect.top, m_PageViewRect.Width(),
                         m_PageViewRect.Height(), rotate);
  return matrix;
}

vx_gpoint CRF_PageView::DocPointFromViewPoint(vx_point point) const {
  vx_matrix inverse;
  inverse.SetInverse(GetDisplayMatrix());
  vx_gpoint out((float)point.x, (float)point.y);
  inverse.TransformPoint(out);
  return out;
}

vx_point CRF_PageView::ViewPointFromDocPoint(vx_gpoint point) const {
  GetDisplayMatrix().TransformPoint(point);
  return vx_point(VX_RoundToInt(point.x), VX_RoundToInt(point.y));
}

pdf_rect CRF_PageView::DocRectFromViewRect(vx_rect rect) const {
  vx_matrix inverse;
  inverse.SetInverse(GetDisplayMatrix());
  pdf_rect out((float)rect.left, (float)rect.right, (float)rect.top, (float)rect.bottom);
  // View y grows downward and page y upward, so the edges are put in order before the transform.
  out.Normalize();
  out.Transform(inverse);
  return out;
}

vx_rect CRF_PageView::ViewRectFromDocRect(pdf_rect rect) const {
  rect.Normalize();
  rect.Transform(GetDisplayMatrix());
  return rect.GetOutterRect();
}

float CRF_PageView::ViewLineWidthFromDoc(float width) const {
  return GetDisplayMatrix().TransformDistance(width);
}

void CRF_PageView::InvalidateRect(const vx_rect* rect) {
  if (m_pDocView) m_pDocView->InvalidateView(rect);
}

CRF_DocView::CRF_DocView(IRF_DocumentHost* reader, CRF_Document* document)
    : m_pReader(reader),
      m_pDocument(document),
      m_bEnableScroll(1),
      m_bEnableInteract(1),
      m_bPressureEvent(0),
      m_pCapturedPageView(nullptr),
      m_nCaretX(0),
      m_nCaretY(0),
      m_ScriptWatch(this),
      m_nViewSerial(g_nNextViewSerial++) {
  LiveViews().insert(m_nViewSerial, this);
}

CRF_DocView::~CRF_DocView() {
  // First of all, so that calls already posted no longer find this view.
  LiveViews().remove(m_nViewSerial);
  // The viewers stop before the operations they call are gone.
  DetachViewers();
  ClearPageViews();
  // Handlers called while the page views closed may have queued more. Nothing may stay queued, or
  // a widget would keep m_ScriptWatch as an observer after it is gone.
  DropScripts(nullptr, nullptr);
}

void CRF_DocView::OnDocumentClosing() {
  DetachViewers();
  ClearPageViews();
  // Cleared last, as closing the page views calls handlers that may still ask for the document.
  m_pDocument = nullptr;
}

CRF_PageView* CRF_DocView::GetPageView(int index) {
  if (!m_pDocument || index < 0 || index >= m_pDocument->GetPageCount()) return nullptr;
  // The array grows to the full page count at once, but page views are made singly: asking for
  // index 3 of 10 gives ten entries with one filled. Hence callers that walk the array must expect
  // nulls.
  if (index >= m_PageViews.GetSize() && !m_PageViews.SetSize(m_pDocument->GetPageCount()))
    return nullptr;
  if (!m_PageViews[index]) {
    CRF_Page* page = m_pDocument->GetPage(index);
    if (!page) return nullptr;
    m_PageViews[index] = new CRF_PageView(this, page);
  }
  return m_PageViews[index];
}

CRF_PageView* CRF_DocView::FindPageView(int index) const {
  return index >= 0 && index < m_PageViews.GetSize() ? m_PageViews[index] : nullptr;
}

int CRF_DocView::GetPageViewIndex(CRF_PageView* view) const {
  return view ? m_PageViews.Find(view) : -1;
}

void CRF_DocView::ClearPageViews() {
  // Taken out first, so that what the reader's handlers do on hearing of
  // a closing page view never reaches it through this view again.
  std::vector<CRF_PageView*> closing;
  for (int i = 0; i < m_PageViews.GetSize(); i++) closing.push_back(m_PageViews[i]);
  m_PageViews.RemoveAll();
  m_pCapturedPageView = nullptr;
  for (CRF_PageView* view : closing) {
    if (!view) continue;
    // Queue entries point to the page view, so they go before it is deleted.
    DropScripts(view, nullptr);
    if (m_pReader) m_pReader->OnPageClose(view);
    delete view;
  }
}

void CRF_DocView::JumpAndFocusWidget(const vx_wstring& fullName, bool flag) {
  if (m_pDocument) m_pDocument->DeliverFocusRequest(fullName);
}

void CRF_DocView::JumpAndFocusWidget(CRF_Annot* widget) {
  CRF_Page* page = widget ? widget->GetPage() : nullptr;
  QCoreApplication* app = QCoreApplication::instance();
  if (!page || !m_pDocument || !app) return;
  // The call runs later, when the view or widget may be gone. If the pages were reordered
  // meanwhile, the index leads to a page without this widget and the jump is dropped.
  const quint64 serial = m_nViewSerial;
  const int index = page->GetPageIndex();
  QMetaObject::invokeMethod(
      app,
      [serial, index, widget]() {
        CRF_DocView* view = LiveViews().value(serial, nullptr);
        CRF_Document* doc = view ? view->GetDocument() : nullptr;
        CRF_Page* page = doc ? doc->GetPage(index) : nullptr;
        // Compared, never followed, until it is known to be on the page.
        if (page && page->IsValidAnnot(widget)) doc->TabToWidget(widget);
      },
      Qt::QueuedConnection);
}

void CRF_DocView::script_watch::OnObjectDestroyed(void* object) {
  m_pView->DropScripts(nullptr, static_cast<CRF_Annot*>(object));
}

// Drops the scripts of a page view or of a widget; two nulls drop the whole queue. Queued entries
// have neither pointer null, so a null argument matches nothing by itself.
void CRF_DocView::DropScripts(CRF_PageView* view, CRF_Annot* widget) {
  for (size_t i = 0; i < m_Scripts.size();) {
    const queued_script& q = m_Scripts[i];
    const bool all = !view && !widget;
    if (all || q.view == view || q.widget == widget) {
      // Copied out, since q refers to the entry erased next.
      CRF_Annot* gone = q.widget;
      m_Scripts.erase(m_Scripts.begin() + i);
      bool still = false;
      // A widget is observed once however many scripts it has, so the observer stays until its
      // last one leaves: with two queued, dropping the first keeps it.
      for (const queued_script& other : m_Scripts) still = still || other.widget == gone;
      // A widget being destroyed has told its observers already.
      if (!still && gone != widget) gone->RemoveObserver(&m_ScriptWatch);
      continue;
    }
    i++;
  }
}

void CRF_DocView::ExecuteJavaScript(CRF_Annot* widget, pdf_aaction::AActionType trigger,
                                    const vx_wstring& script) {
  CRF_Page* page = widget ? widget->GetPage() : nullptr;
  QCoreApplication* app = QCoreApplication::instance();
  if (!page || !m_pDocument || script.IsEmpty() || !app) return;
  CRF_PageView* view = GetPageView(page->GetPageIndex());
  if (!view) return;
  widget->AddObserver(&m_ScriptWatch);
  // Each entry posts one call, and each call takes the front entry, so scripts run in order. A
  // dropped entry leaves its call behind: with A and B queued and A dropped, the first call runs B
  // and the second finds the queue empty.
  m_Scripts.push_back(queued_script{view, widget, trigger, script});
  const quint64 serial = m_nViewSerial;
  QMetaObject::invokeMethod(
      app,
      [serial]() {
        if (CRF_DocView* live = LiveViews().value(serial, nullptr)) live->RunQueuedScript();
      },
      Qt::QueuedConnection);
}

int CRF_DocView::RunQueuedScript() {
  if (m_Scripts.empty()) return 0;
  // Copied and taken out before it runs, because the script may queue others or close the view.
  // For the same reason no member is touched after the handler returns.
  queued_script q = m_Scripts.front();
  m_Scripts.erase(m_Scripts.begin());
  bool still = false;
  for (const queued_script& other : m_Scripts) still = still || other.widget == q.widget;
  if (!still) q.widget->RemoveObserver(&m_ScriptWatch);
  CRF_Document* doc = m_pDocument;
  IRF_FormLayer* form = doc ? doc->GetFormLayer(0) : nullptr;
  pdf_form_field* field = form ? form->GetFieldOfAnnot(q.widget) : nullptr;
  IRF_DocumentServices* services = RF_GetDocumentServices();
  CRF_ActionHandler* handler = services ? services->GetActionHandler() : nullptr;
  // Still 1, as an entry was used up even though nothing ran.
  if (!field || !handler) return 1;
  RF_FieldAction record;
  record.m_wsValue = field->GetFieldValue();
  handler->RunFieldJavaScript(doc, field, q.trigger, record, q.script);
  return 1;
}

IRF_DocumentHost* CRF_PdfFrame::GetReader() const {
  return m_pDocument ? m_pDocument->GetReader() : nullptr;
}

// Asked anew on each call, so the frame follows a change of the current view.
CRF_DocView* CRF_PdfFrame::GetPDFView() const {
  return m_pDocument ? m_pDocument->GetCurrentDocView() : nullptr;
}

int CRF_PdfFrame::GetRotation() const {
  CRF_DocView* view = GetPDFView();
  return view ? view->GetRotation() : 0;
}

// No view gives -1, which is distinct from the first page, 0.
int CRF_PdfFrame::GetCurrentPageIndex() const {
  CRF_DocView* view = GetPDFView();
  return view ? view->GetCurrentPageIndex() : -1;
}

int CRF_PdfFrame::GotoPage(int index) {
  CRF_DocView* view = GetPDFView();
  return view ? view->GotoPage(index) : 0;
}

void CRF_PdfFrame::InvalidateView(const vx_rect* rect) {
  CRF_DocView* view = GetPDFView();
  if (view) view->InvalidateView(rect);
}

// Defines a const getter that asks the current view, or gives the fallback without one. With 0 for
// both, a frame without a view is on neither the first nor the last page.
#define RF_FRAME_FORWARD(type, name, fallback) \
  type CRF_PdfFrame::name() const {            \
    CRF_DocView* view = GetPDFView();          \
    return view ? view->name() : (fallback);   \
  }
RF_FRAME_FORWARD(int, IsFirstPage, 0)
RF_FRAME_FORWARD(int, IsLastPage, 0)
RF_FRAME_FORWARD(int, CanGotoNextPage, 0)
RF_FRAME_FORWARD(int, CanGotoPrevPage, 0)
RF_FRAME_FORWARD(int, GetFitMode, 0)
#undef RF_FRAME_FORWARD

#define RF_FRAME_ACTION(name)         \
  void CRF_PdfFrame::name() {         \
    CRF_DocView* view = GetPDFView(); \
    if (view) view->name();           \
  }
RF_FRAME_ACTION(GotoFirstPage)
RF_FRAME_ACTION(GotoPrevPage)
RF_FRAME_ACTION(GotoNextPage)
RF_FRAME_ACTION(GotoLastPage)
RF_FRAME_ACTION(ZoomIn)
RF_FRAME_ACTION(ZoomOut)
RF_FRAME_ACTION(PrintDocument)
#undef RF_FRAME_ACTION

void CRF_PdfFrame::Zoom(float zoom) {
  CRF_DocView* view = GetPDFView();
  if (view) view->Zoom(zoom);
}

void CRF_PdfFrame::SwitchFitMode(int fitMode) {
  CRF_DocView* view = GetPDFView();
  if (view) view->SwitchFitMode(fitMode);
}

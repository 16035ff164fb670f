#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_page.h"

CRF_PageView::CRF_PageView(CRF_DocView* docView, CRF_Page* page)
    : m_pDocView(docView),
      m_pPage(page),
      m_nPageIndex(page ? page->GetPageIndex() : -1),
      m_bVisible(0) {}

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
      m_nCaretY(0) {}

CRF_DocView::~CRF_DocView() {
  // The viewers stop before the operations they call are gone.
  DetachViewers();
  ClearPageViews();
}

void CRF_DocView::OnDocumentClosing() {
  DetachViewers();
  ClearPageViews();
  m_pDocument = nullptr;
}

CRF_PageView* CRF_DocView::GetPageView(int index) {
  if (!m_pDocument || index < 0 || index >= m_pDocument->GetPageCount()) return nullptr;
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
  for (int i = 0; i < m_PageViews.GetSize(); i++) delete m_PageViews[i];
  m_PageViews.RemoveAll();
  m_pCapturedPageView = nullptr;
}

void CRF_DocView::JumpAndFocusWidget(const vx_wstring& fullName, bool flag) {
  if (m_pDocument) m_pDocument->DeliverFocusRequest(fullName);
}

IRF_DocumentHost* CRF_PdfFrame::GetReader() const {
  return m_pDocument ? m_pDocument->GetReader() : nullptr;
}

CRF_DocView* CRF_PdfFrame::GetPDFView() const {
  return m_pDocument ? m_pDocument->GetCurrentDocView() : nullptr;
}

int CRF_PdfFrame::GetRotation() const {
  CRF_DocView* view = GetPDFView();
  return view ? view->GetRotation() : 0;
}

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

/*
 * Shows a document through a page viewer that takes its pages from this view. Bind creates the
 * viewer; until then the getters give defaults and navigation does nothing. The methods that move,
 * zoom, turn or lay out the pages first change the viewer and then call ViewChanged, which copies
 * the new page positions to the page views and asks for a repaint. Coordinate conversion relies on
 * those copies.
 */
#include "framework/document/rf_viewer_docview.h"

#include <algorithm>

#include "framework/base/rf_geometry.h"

CRF_ViewerDocView::CRF_ViewerDocView(IRF_DocumentHost* reader, CRF_Document* document)
    : CRF_DocView(reader, document), m_pViewer(nullptr), m_nWidth(0), m_nHeight(0) {
  if (document) document->AddDocView(this);
}

CRF_ViewerDocView::~CRF_ViewerDocView() {
  // The viewer goes first, since it holds this view as its provider and event handler. The
  // document is null here if it closed earlier, and then there is nothing to unregister from.
  delete m_pViewer;
  m_pViewer = nullptr;
  if (m_pDocument) m_pDocument->DeleteDocView(this);
}

// May be called again: the old viewer is replaced, its position and history with it. Without a
// document or pages it returns false and leaves the present viewer alone.
bool CRF_ViewerDocView::Bind(int width, int height, int dpiX, int dpiY,
                             const RF_LayoutParam* layout) {
  if (!m_pDocument || m_pDocument->GetPageCount() <= 0) return false;
  delete m_pViewer;
  // Large documents measure their pages as they come into view.
  m_pViewer = CRF_PDFViewer::Create(this, 0, 1, 400);
  if (!m_pViewer) return false;
  m_nWidth = width;
  m_nHeight = height;
  m_pViewer->SetDPI(dpiX, dpiY);
  m_pViewer->SetSize(width, height);
  m_pViewer->InitLayout(layout ? *layout : RF_LayoutParam());
  // Attached after size and layout are set, so that those steps send no events to this view.
  m_pViewer->m_pEventHandler = this;
  m_pViewer->GotoPage(0, 0);
  m_pViewer->AddRecord();
  ViewChanged();
  return true;
}

void CRF_ViewerDocView::Resize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  if (!m_pViewer) return;
  // Read before the size changes, so that the view can return to the same page in the new layout.
  int current = m_pViewer->GetCurPageIndex();
  m_pViewer->SetSize(width, height);
  m_pViewer->GotoPage(current, 0);
  ViewChanged();
}

// Must follow every change to the viewer's layout or position. In a client area 600 high, a page
// from 700 to 1500 is out of sight: no page view is made for it, but one that exists gets the new
// rectangle and is marked invisible.
void CRF_ViewerDocView::ViewChanged() {
  if (!m_pViewer || !m_pDocument) return;
  for (int i = 0; i < m_pViewer->GetPageCount(); i++) {
    // Page views are made for pages in sight; the others keep up once made.
    CRF_PDFViewerPage* page = m_pViewer->GetPage(i);
    vx_rect rect = page->GetPageRect(0);
    vx_rect shown = rect;
    shown.Intersect(GetClientRect());
    CRF_PageView* view = FindPageView(i);
    if (!view && !shown.IsEmpty()) view = GetPageView(i);
    if (!view) continue;
    view->SetPageViewRect(rect);
    view->m_bVisible = !shown.IsEmpty();
  }
  InvalidateView(nullptr);
}

void CRF_ViewerDocView::OnLayoutChanged() {}
void CRF_ViewerDocView::OnScrollChanged() {}
void CRF_ViewerDocView::OnGotoPage(int) {}

int CRF_ViewerDocView::GetShowMode() const {
  return m_pViewer ? m_pViewer->m_Layout.m_nShowMode : RF_SHOW_SINGLE;
}
int CRF_ViewerDocView::GetFitMode() const {
  return m_pViewer ? m_pViewer->m_Layout.m_nFitMode : RF_ZOOM_VALUE;
}
int CRF_ViewerDocView::GetRotation() const { return m_pViewer ? m_pViewer->m_Layout.m_nRotate : 0; }
float CRF_ViewerDocView::GetZoom() const { return m_pViewer ? (float)m_pViewer->GetZoom() : 1.0f; }
vx_point CRF_ViewerDocView::GetCurrentScrollPos() const {
  return m_pViewer ? vx_point(m_pViewer->GetScrollPosX(), m_pViewer->GetScrollPosY()) : vx_point();
}
int CRF_ViewerDocView::GetCurrentPageIndex() const {
  return m_pViewer ? m_pViewer->GetCurPageIndex() : 0;
}
CRF_PageView* CRF_ViewerDocView::GetCurrentPageView() const {
  // The cast is needed because GetPageView makes the page view if there is none yet.
  return const_cast<CRF_ViewerDocView*>(this)->GetPageView(GetCurrentPageIndex());
}

int CRF_ViewerDocView::GotoPage(int index) {
  if (!m_pViewer) return 0;
  m_pViewer->GotoPage(index, 1);
  ViewChanged();
  return 1;
}

int CRF_ViewerDocView::GotoPage(pdf_dest& dest) {
  if (!m_pViewer) return 0;
  m_pViewer->GotoPage(dest);
  ViewChanged();
  return 1;
}

void CRF_ViewerDocView::GotoPageView(int page, float x, float y) {
  if (!m_pViewer) return;
  // Recorded before and after the jump, so that the history holds both the place left and the
  // place reached.
  m_pViewer->AddRecord();
  m_pViewer->GotoPage(page, x, y);
  m_pViewer->AddRecord();
  ViewChanged();
}

void CRF_ViewerDocView::AddRecord(int) {
  if (m_pViewer) m_pViewer->AddRecord();
}

int CRF_ViewerDocView::IsFirstPage() const { return GetCurrentPageIndex() <= 0; }

int CRF_ViewerDocView::IsLastPage() const {
  if (!m_pViewer) return 1;
  // Facing pages move in twos. With 10 pages and index 8, 8 + 2 reaches 10, so the pair 8 and 9 is
  // the last; single pages end at index 9.
  int step = m_pViewer->m_Layout.m_bFacing ? 2 : 1;
  return GetCurrentPageIndex() + step >= m_pViewer->GetPageCount();
}

void CRF_ViewerDocView::GotoFirstPage() { GotoPage(0); }
void CRF_ViewerDocView::GotoLastPage() {
  if (m_pViewer) GotoPage(m_pViewer->GetPageCount() - 1);
}
int CRF_ViewerDocView::CanGotoNextPage() const { return !IsLastPage(); }
int CRF_ViewerDocView::CanGotoPrevPage() const { return !IsFirstPage(); }

void CRF_ViewerDocView::GotoNextPage() {
  if (!m_pViewer || !CanGotoNextPage()) return;
  int step = m_pViewer->m_Layout.m_bFacing ? 2 : 1;
  m_pViewer->GotoPage(GetCurrentPageIndex() + step, 1);
  ViewChanged();
}

void CRF_ViewerDocView::GotoPrevPage() {
  if (!m_pViewer || !CanGotoPrevPage()) return;
  int step = m_pViewer->m_Layout.m_bFacing ? 2 : 1;
  // From index 1 in a facing layout the step would lead to -1, so it stops at 0.
  m_pViewer->GotoPage(std::max(0, GetCurrentPageIndex() - step), 1);
  ViewChanged();
}

int CRF_ViewerDocView::CanGotoPreviousView() { return m_pViewer && m_pViewer->HasPrevView(); }
int CRF_ViewerDocView::CanGotoNextView() { return m_pViewer && m_pViewer->HasNextView(); }

void CRF_ViewerDocView::GotoPreviousView() {
  if (!m_pViewer) return;
  m_pViewer->PrevView();
  ViewChanged();
}

void CRF_ViewerDocView::GotoNextView() {
  if (!m_pViewer) return;
  m_pViewer->NextView();
  ViewChanged();
}

// The zoom ladder's next step.
void CRF_ViewerDocView::ZoomIn() {
  // The factor moves the lookup just off the current zoom, so that a zoom lying on a step does not
  // find itself again: 1.0 is looked up as 1.001 here and as about 0.999 in ZoomOut.
  if (m_pViewer) Zoom((float)RF_GetPredefinedPageScale(m_pViewer->GetZoom() * 1.001, 0));
}

void CRF_ViewerDocView::ZoomOut() {
  if (m_pViewer) Zoom((float)RF_GetPredefinedPageScale(m_pViewer->GetZoom() / 1.001, 1));
}

void CRF_ViewerDocView::Zoom(float zoom) {
  if (!m_pViewer) return;
  m_pViewer->ZoomtoPage(RF_ZOOM_VALUE, zoom);
  ViewChanged();
}

void CRF_ViewerDocView::RotateClockwise() {
  if (!m_pViewer) return;
  m_pViewer->SetPageRotate(m_pViewer->m_Layout.m_nRotate + 1);
  ViewChanged();
}

void CRF_ViewerDocView::RotateInverseClockwise() {
  if (!m_pViewer) return;
  // Three quarter turns clockwise equal one turn back, and the value never goes negative: from 0
  // it passes 3, not -1.
  m_pViewer->SetPageRotate(m_pViewer->m_Layout.m_nRotate + 3);
  ViewChanged();
}

void CRF_ViewerDocView::SwitchLayout(int showMode) {
  if (!m_pViewer) return;
  m_pViewer->SetShowMode(showMode, m_pViewer->m_Layout.m_nShowOption);
  ViewChanged();
}

void CRF_ViewerDocView::SwitchFitMode(int fitMode) {
  // Modes outside this range are ignored, so the check depends on the order of the RF_ZOOM
  // constants.
  if (!m_pViewer || fitMode < RF_ZOOM_ACTUAL || fitMode > RF_ZOOM_FITHEIGHT) return;
  m_pViewer->ZoomtoPage(fitMode, m_pViewer->GetZoom());
  ViewChanged();
}

vx_rect CRF_ViewerDocView::GetClientRect() const { return vx_rect(0, 0, m_nWidth, m_nHeight); }

vx_rect CRF_ViewerDocView::GetPageRect(int index) const {
  CRF_PDFViewerPage* page = m_pViewer ? m_pViewer->GetPage(index) : nullptr;
  return page ? page->GetPageRect(0) : vx_rect();
}

// Clips the page to the client area and converts the rest to page coordinates; empty when the page
// is out of sight. The conversion uses the rectangle stored in the page view, so ViewChanged must
// have run since the last move.
pdf_rect CRF_ViewerDocView::GetPageVisibleRect(int index) {
  vx_rect rect = GetPageRect(index);
  rect.Intersect(GetClientRect());
  CRF_PageView* view = GetPageView(index);
  if (rect.IsEmpty() || !view) return pdf_rect();
  return view->DocRectFromViewRect(rect);
}

void CRF_ViewerDocView::ScrollBy(int dx, int dy) {
  if (!m_pViewer) return;
  m_pViewer->Scroll(dx, dy);
  ViewChanged();
}

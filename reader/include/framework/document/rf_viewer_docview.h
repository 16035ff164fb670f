// A document view that shows its document through a page viewer: the
// navigation, zoom, turn and history operations of the document view,
// built on the viewer, for windows to derive from (they paint the
// viewer's render bitmap and repaint on InvalidateView).
#ifndef RF_VIEWER_DOCVIEW_H
#define RF_VIEWER_DOCVIEW_H

#include "framework/document/rf_docmodel.h"
#include "framework/viewer/rf_pdfviewer.h"

class CRF_ViewerDocView : public CRF_DocView, public IRF_PDFViewerEventHandler {
 public:
  CRF_ViewerDocView(IRF_DocumentHost* reader, CRF_Document* document);
  ~CRF_ViewerDocView() override;

  // Makes the viewer for a document of at least one page at the size and
  // DPI, with the layout (null: the defaults), and shows the first page.
  // False without pages.
  bool Bind(int width, int height, int dpiX, int dpiY, const RF_LayoutParam* layout = nullptr);
  CRF_PDFViewer* GetViewer() const { return m_pViewer; }
  void Resize(int width, int height);

  int GetShowMode() const override;
  int GetFitMode() const override;
  int GetRotation() const override;
  float GetZoom() const override;
  vx_point GetCurrentScrollPos() const override;
  int GetCurrentPageIndex() const override;
  CRF_PageView* GetCurrentPageView() const override;
  int GotoPage(int index) override;
  int GotoPage(pdf_dest& dest) override;
  void GotoPageView(int page, float x, float y) override;
  void AddRecord(int unused) override;
  int IsFirstPage() const override;
  void GotoFirstPage() override;
  int IsLastPage() const override;
  void GotoLastPage() override;
  int CanGotoNextPage() const override;
  void GotoNextPage() override;
  int CanGotoPrevPage() const override;
  void GotoPrevPage() override;
  int CanGotoPreviousView() override;
  void GotoPreviousView() override;
  int CanGotoNextView() override;
  void GotoNextView() override;
  void ZoomIn() override;
  void ZoomOut() override;
  void Zoom(float zoom) override;
  void RotateClockwise() override;
  void RotateInverseClockwise() override;
  void SwitchLayout(int showMode) override;
  void SwitchFitMode(int fitMode) override;
  vx_rect GetClientRect() const override;
  vx_rect GetPageRect(int index) const override;
  pdf_rect GetPageVisibleRect(int page) override;
  // Scrolls by pixels; the current page follows.
  void ScrollBy(int dx, int dy);

  // Viewer callbacks.
  void OnLayoutChanged() override;
  void OnScrollChanged() override;
  void OnGotoPage(int index) override;

 protected:
  // Gives every page view its rectangle from the viewer and repaints.
  void ViewChanged();
  CRF_PDFViewer* m_pViewer;
  int m_nWidth;
  int m_nHeight;
};

#endif  // RF_VIEWER_DOCVIEW_H

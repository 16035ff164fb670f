// The thumbnails panel: a page viewer of its own over the frame's
// document view, in the panel layout at a fixed small scale; a click goes
// to a page, and the part of the current page that the main view shows is
// framed in red.
#ifndef VEXO_THUMBNAIL_WIDGET_H
#define VEXO_THUMBNAIL_WIDGET_H

#include <QWidget>

#include "framework/viewer/rf_pdfviewer.h"

class CRF_Document;
class CRF_Reader;
class QScrollBar;
class VexoNavigateBackWidget;

class VexoThumbnailView : public QWidget, public IRF_PDFViewerEventHandler {
  Q_OBJECT
 public:
  explicit VexoThumbnailView(QWidget* parent);
  ~VexoThumbnailView() override;
  void SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
  void InitPDFViewer(CRF_Document* doc);
  void SetCurrentPageIndex(int index);
  int GetCurrentPageIndex() const { return m_nCurrentPage; }
  // Drops the viewer; the frame calls it before its own view closes.
  void CloseViewer();
  CRF_PDFViewer* GetViewer() const { return m_pViewer; }
  void SetScrolls();
  void Scroll(int dx, int dy, int flag);
  // The index of the thumbnail under the point, -1 for none.
  int PageAtPoint(QPoint point) const;
  // The red frame of the last paint (empty when none was drawn).
  QRect LastFrame() const { return m_LastFrame; }

  void OnDrawBkgnd(vx_dib* bitmap) override;
  void OnDrawPageShawdow(vx_dib* bitmap, CRF_PDFViewerPage* page) override;
  void OnLayoutChanged() override;

 public slots:
  void OnViewer_HScroll(int action);
  void OnViewer_VScroll(int action);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void ScrollAction(bool horizontal, int action);
  void FollowSliders();
  CRF_Document* m_pDocument = nullptr;
  CRF_PDFViewer* m_pViewer = nullptr;
  int m_nCurrentPage = 0;
  QScrollBar* m_pHBar = nullptr;
  QScrollBar* m_pVBar = nullptr;
  int m_nLineStepX = 0;
  int m_nLineStepY = 0;
  bool m_bDragging = false;
  QPoint m_Last;
  QRect m_LastFrame;
};

class VexoThumbnailWidget : public QWidget {
  Q_OBJECT
 public:
  VexoThumbnailWidget(CRF_Reader* reader, QWidget* parent, CRF_Document* doc = nullptr);
  VexoThumbnailView* GetThumbnailView() const { return m_pView; }

 private:
  CRF_Reader* m_pReader;
  VexoNavigateBackWidget* m_pHeader;
  VexoThumbnailView* m_pView;
  QScrollBar* m_pHBar;
  QScrollBar* m_pVBar;
};

#endif  // VEXO_THUMBNAIL_WIDGET_H

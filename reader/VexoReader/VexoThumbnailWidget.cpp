/*
 * Runs a second page viewer over the document's current view, paints its canvas into a widget and
 * draws a red frame around what the main view shows. Bar actions, the wheel and dragging each move
 * the viewer first; FollowSliders then copies its scroll position back to the bars, so the viewer
 * holds the position and the bars only mirror it. The viewer calls back for the background, the
 * page borders and layout changes. The panel hands over the bars before it calls InitPDFViewer,
 * because that ends in SetScrolls, which sets them up.
 */
#include "VexoThumbnailWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "VexoNavigateBar.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_page.h"
#include "vx/vx_dib.h"

namespace {

// Entry 3 of the thumbnail scales (0.0312, 0.0625, 0.125, 0.18, ...).
const double kThumbScale = 0.18;

// The QImage wraps the bitmap's own buffer without copying, so the painter writes straight into
// the dib. The pitch goes along because a row may be longer than its pixels.
void FillDib(vx_dib* dib, unsigned argb, const QRect& r) {
  if (!dib) return;
  QImage image(dib->GetBuffer(), dib->GetWidth(), dib->GetHeight(), (int)dib->GetPitch(),
               QImage::Format_RGB32);
  QPainter p(&image);
  // fromRgb ignores the alpha byte and gives an opaque colour: 0xFFF5F5F5 fills with 245, 245,
  // 245.
  p.fillRect(r, QColor::fromRgb(argb));
}

}  // namespace

VexoThumbnailView::VexoThumbnailView(QWidget* parent) : QWidget(parent) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

VexoThumbnailView::~VexoThumbnailView() { CloseViewer(); }

void VexoThumbnailView::SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
  m_pHBar = horizontal;
  m_pVBar = vertical;
  // actionTriggered comes from the user's actions and not from setValue, so the setValue calls in
  // SetScrolls and FollowSliders do not come back here as new scrolls.
  connect(m_pHBar, &QScrollBar::actionTriggered, this, &VexoThumbnailView::OnViewer_HScroll);
  connect(m_pVBar, &QScrollBar::actionTriggered, this, &VexoThumbnailView::OnViewer_VScroll);
}

void VexoThumbnailView::InitPDFViewer(CRF_Document* doc) {
  // The old viewer goes first, so a document without a current view leaves m_pViewer null, and
  // painting and scrolling then do nothing.
  CloseViewer();
  m_pDocument = doc;
  CRF_DocView* view = doc ? doc->GetCurrentDocView() : nullptr;
  if (!view) return;
  m_pViewer = CRF_PDFViewer::Create(view, 1, 0, 0);
  CRF_App* app = CRF_App::Get();
  const int dpiX = app ? (int)app->GetXDPI() : logicalDpiX();
  const int dpiY = app ? (int)app->GetYDPI() : logicalDpiY();
  m_pViewer->SetDPI(dpiX > 0 ? dpiX : 96, dpiY > 0 ? dpiY : 96);
  // The handler is set before the size and the zoom, so that a callback they raise already reaches
  // this view.
  m_pViewer->m_pEventHandler = this;
  m_pViewer->SetPageRotate(view->GetRotation());
  m_pViewer->m_RenderOptions.m_dwBackColor = 0xF5F5F5;
  m_pViewer->m_RenderOptions.m_dwPaperColor = 0xFFFFFF;
  m_pViewer->m_RenderOptions.m_dwInkColor = 0x000000;
  // A widget that has no size yet still gives the viewer at least one pixel each way.
  m_pViewer->SetSize(std::max(1, width()), std::max(1, height()));
  m_pViewer->ZoomtoPage(1, kThumbScale, -1, -1, 1);
  m_nCurrentPage = std::max(0, view->GetCurrentPageIndex());
  m_pViewer->GotoPage(m_nCurrentPage, 1);
  SetScrolls();
}

// Moves only the red frame, at the next paint; the viewer is not scrolled to the page.
void VexoThumbnailView::SetCurrentPageIndex(int index) {
  if (index == m_nCurrentPage) return;
  m_nCurrentPage = index;
  update();
}

// The view owns the viewer. With both pointers cleared, later paint, wheel and drag events stop at
// their null checks, and a second call does nothing.
void VexoThumbnailView::CloseViewer() {
  delete m_pViewer;
  m_pViewer = nullptr;
  m_pDocument = nullptr;
}

// Fits the bars to the canvas; needed after each change of widget size or layout. A bar shows only
// when the canvas is larger than the widget: a canvas 900 high in a widget of 600 gives the range
// 0 to 300 and a page step of 600.
void VexoThumbnailView::SetScrolls() {
  if (!m_pViewer) return;
  const int W = width(), H = height();
  const int cw = m_pViewer->GetCanvasWidth(), ch = m_pViewer->GetCanvasHeight();
  if (m_pHBar) {
    // In the panel's grid, showing or hiding a bar changes this widget's size, which comes back
    // through resizeEvent as another SetScrolls.
    m_pHBar->setVisible(W < cw);
    if (W < cw) {
      m_pHBar->setRange(0, cw - W);
      m_pHBar->setPageStep(W);
      m_pHBar->setValue(m_pViewer->GetScrollPosX());
    }
  }
  if (m_pVBar) {
    m_pVBar->setVisible(H < ch);
    if (H < ch) {
      m_pVBar->setRange(0, ch - H);
      m_pVBar->setPageStep(H);
      m_pVBar->setValue(m_pViewer->GetScrollPosY());
    }
  }
  // A line step is a twentieth of the side, in whole pixels, times the zoom: for a height of 600
  // and a zoom of 0.18, 30 * 0.18 = 5.4 gives 5.
  m_nLineStepX = (int)((W / 20) * m_pViewer->GetZoom());
  m_nLineStepY = (int)((H / 20) * m_pViewer->GetZoom());
  m_pViewer->SetViewerChanged();
}

// Call it after each move of the viewer: the bars take the position the viewer ended at, not the
// one that was asked for.
void VexoThumbnailView::FollowSliders() {
  if (!m_pViewer) return;
  if (m_pHBar) m_pHBar->setValue(m_pViewer->GetScrollPosX());
  if (m_pVBar) m_pVBar->setValue(m_pViewer->GetScrollPosY());
  update();
}

void VexoThumbnailView::Scroll(int dx, int dy, int flag) {
  if (!m_pViewer) return;
  m_pViewer->Scroll(dx, dy, flag);
  FollowSliders();
}

void VexoThumbnailView::ScrollAction(bool horizontal, int action) {
  if (!m_pViewer) return;
  const int visible = horizontal ? width() : height();
  const int step = horizontal ? m_nLineStepX : m_nLineStepY;
  const int canvas = horizontal ? m_pViewer->GetCanvasWidth() : m_pViewer->GetCanvasHeight();
  QScrollBar* bar = horizontal ? m_pHBar : m_pVBar;
  // `by` moves relative to the present position, `to` goes to an absolute one; both touch one axis
  // only.
  auto by = [&](int d) { horizontal ? m_pViewer->Scroll(d, 0, 0) : m_pViewer->Scroll(0, d, 0); };
  auto to = [&](int pos) {
    horizontal ? m_pViewer->ScrollToPosX(pos) : m_pViewer->ScrollToPosY(pos, 1, 0);
  };
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      by(step);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      by(-step);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      by(visible);
      break;
    case QAbstractSlider::SliderPageStepSub:
      by(-visible);
      break;
    case QAbstractSlider::SliderToMinimum:
      to(0);
      break;
    case QAbstractSlider::SliderToMaximum:
      // The last position at which the canvas still fills the widget, equal to the bar's maximum
      // in SetScrolls.
      to(canvas - visible);
      break;
    case QAbstractSlider::SliderMove:
      // While actionTriggered is being handled, sliderPosition already holds the dragged position
      // and value() still the old one.
      if (bar) to(bar->sliderPosition());
      break;
    default:
      return;
  }
  // Once this slot returns, Qt takes the bar's slider position as its value. setValue resets that
  // position too, so the bar ends where the viewer is and not at its own step.
  FollowSliders();
}

void VexoThumbnailView::OnViewer_HScroll(int action) { ScrollAction(true, action); }

void VexoThumbnailView::OnViewer_VScroll(int action) { ScrollAction(false, action); }

// Takes widget coordinates. The right and bottom edges are exclusive: a thumbnail from 10 to 110
// holds x = 10 but not x = 110.
int VexoThumbnailView::PageAtPoint(QPoint point) const {
  for (int i = 0; m_pViewer && i < m_pViewer->GetPageCount(); i++) {
    CRF_PDFViewerPage* page = m_pViewer->GetPage(i);
    vx_rect r = page ? page->GetPageRect(0) : vx_rect();
    if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
      return i;
  }
  return -1;
}

void VexoThumbnailView::paintEvent(QPaintEvent*) {
  // Cleared first, so that each early return below leaves LastFrame() empty.
  m_LastFrame = QRect();
  if (!m_pViewer) return;
  // Thumbnails are small: the visible ones render at once.
  m_pViewer->ContinueRendering(nullptr);
  vx_dib* canvas = m_pViewer->GetRenderData(0);
  if (!canvas) return;
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
  p.drawImage(0, 0,
              QImage(canvas->GetBuffer(), canvas->GetWidth(), canvas->GetHeight(),
                     (int)canvas->GetPitch(), QImage::Format_RGB32)
                  .copy());
  // The frame needs the thumbnail's place, the main view and the PDF page; if one is missing, the
  // thumbnails stay on screen without a frame.
  CRF_PDFViewerPage* page = m_pViewer->GetPage(m_nCurrentPage);
  CRF_DocView* view = m_pDocument ? m_pDocument->GetCurrentDocView() : nullptr;
  CRF_Page* rfPage = m_pDocument ? m_pDocument->GetPage(m_nCurrentPage) : nullptr;
  pdf_page* pdfPage = rfPage ? rfPage->GetPDFPage() : nullptr;
  if (!page || !view || !pdfPage) return;
  const vx_rect cell = page->GetPageRect(0);
  if (cell.IsEmpty()) return;
  // Page space onto the thumbnail, then the main view's visible part.
  vx_matrix m;
  // The rotation is that of the thumbnail viewer, so the frame matches the page as drawn here.
  pdfPage->GetDisplayMatrix(m, cell.left, cell.top, cell.Width(), cell.Height(),
                            m_pViewer->m_Layout.m_nRotate);
  pdf_rect visible = view->GetPageVisibleRect(m_nCurrentPage);
  if (visible.right <= visible.left && visible.top <= visible.bottom) return;
  float l = visible.left, r = visible.right, t = visible.top, b = visible.bottom;
  m.TransformRect(l, r, t, b);
  // PDF y grows upwards and a rotation can swap sides, so the transformed edges are sorted: l = 80
  // and r = 20 give x0 = 20 and a width of 60.
  const float x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b), y1 = std::max(t, b);
  m_LastFrame = QRect((int)x0, (int)y0, (int)(x1 - x0), (int)(y1 - y0));
  p.setPen(QPen(QColor(255, 0, 0), 3));
  p.setBrush(Qt::NoBrush);
  p.drawRect(m_LastFrame);
}

void VexoThumbnailView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_pViewer) return;
  // The viewer gets the new size before SetScrolls reads the canvas size from it.
  m_pViewer->SetSize(std::max(1, width()), std::max(1, height()));
  SetScrolls();
  update();
}

void VexoThumbnailView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  grabMouse();
  m_bDragging = true;
  m_Last = event->pos();
}

void VexoThumbnailView::mouseMoveEvent(QMouseEvent* event) {
  if (!m_bDragging || !m_pViewer) return;
  const QPoint d = event->pos() - m_Last;
  // Negated so that the page follows the pointer: 10 pixels down asks for a scroll of -10. m_Last
  // then moves on, so each event carries only its own distance.
  m_pViewer->Scroll(-d.x(), -d.y(), 1);
  m_Last = event->pos();
  FollowSliders();
}

void VexoThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
  releaseMouse();
  if (event->button() != Qt::LeftButton) return;
  m_bDragging = false;
  // The page is the one under the release point. Releasing over the current page, or between
  // pages, changes nothing.
  const int index = PageAtPoint(event->pos());
  CRF_DocView* view = m_pDocument ? m_pDocument->GetCurrentDocView() : nullptr;
  if (index < 0 || !view || !view->GetPageView(index) || index == m_nCurrentPage) return;
  view->GotoPage(index);
  m_nCurrentPage = index;
  update();
}

void VexoThumbnailView::wheelEvent(QWheelEvent* event) {
  // Accepted even when nothing can scroll, so the wheel does not pass on to the parent widget.
  event->accept();
  if (!m_pViewer || m_pViewer->GetCanvasHeight() <= height()) return;
  // The angle is used directly as pixels: a usual notch of 120 away from the user scrolls 120 up.
  m_pViewer->Scroll(0, -event->angleDelta().y(), 0);
  FollowSliders();
}

void VexoThumbnailView::OnDrawBkgnd(vx_dib* bitmap) {
  if (bitmap) FillDib(bitmap, 0xFFF5F5F5, QRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
}

void VexoThumbnailView::OnDrawPageShawdow(vx_dib* bitmap, CRF_PDFViewerPage* page) {
  if (!bitmap || !page) return;
  const vx_rect r = page->GetPageRect(0);
  QImage image(bitmap->GetBuffer(), bitmap->GetWidth(), bitmap->GetHeight(),
               (int)bitmap->GetPitch(), QImage::Format_RGB32);
  QPainter p(&image);
  p.setClipRect(QRect(0, 0, width(), height()));
  p.setPen(Qt::black);
  p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
  const QColor shadow(202, 202, 202);
  // A QRect made of two points includes both: with right = 100 the strip covers columns 101 to
  // 103. It starts 2 below the top, and the lower strip 2 in from the left, which gives the look
  // of a dropped shadow.
  p.fillRect(QRect(QPoint(r.right + 1, r.top + 2), QPoint(r.right + 3, r.bottom + 1)), shadow);
  p.fillRect(QRect(QPoint(r.left + 2, r.bottom + 1), QPoint(r.right + 3, r.bottom + 3)), shadow);
}

// A new layout can change the canvas size, so the bar ranges are worked out again before the
// repaint.
void VexoThumbnailView::OnLayoutChanged() {
  SetScrolls();
  update();
}

// ------------------------------------------------------------ panel

VexoThumbnailWidget::VexoThumbnailWidget(CRF_Reader* reader, QWidget* parent, CRF_Document* doc)
    : QWidget(parent), m_pReader(reader) {
  setObjectName(QStringLiteral("thumbnailWidget"));
  setFocusPolicy(Qt::ClickFocus);
  m_pHeader = new VexoNavigateBackWidget(this);
  m_pHeader->SetLabelText(tr("Thumbnails"));
  m_pHBar = new QScrollBar(Qt::Horizontal, this);
  m_pVBar = new QScrollBar(Qt::Vertical, this);
  m_pView = new VexoThumbnailView(this);
  QWidget* framed = new QWidget(this);
  framed->setObjectName(QStringLiteral("qv_thumbnail_widget"));
  QGridLayout* grid = new QGridLayout(framed);
  grid->setContentsMargins(1, 1, 1, 1);
  grid->setSpacing(0);
  // addWidget makes `framed` the parent of the view and both bars; a hidden bar takes no room in
  // the grid.
  grid->addWidget(m_pView, 1, 1);
  grid->addWidget(m_pVBar, 1, 2);
  grid->addWidget(m_pHBar, 2, 1);
  VexoLayOutPanel(this, m_pHeader, nullptr, framed);
  m_pView->SetScrollBars(m_pHBar, m_pVBar);
  // The frame's own document; the reader's current one only without it.
  m_pView->InitPDFViewer(doc ? doc : reader ? reader->GetCurrentDocument() : nullptr);
}

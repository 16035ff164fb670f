/*
 * Turns mouse and tablet events into ink in an ARGB bitmap and paints that bitmap over the
 * widget's background. The handlers round a position to whole pixels and go through Ink, which
 * adds the point to the current tool's path and renders it; Flush turns a changed rectangle into a
 * repaint request, which paintEvent serves. Either a pen or an eraser is current, and making one
 * drops the pointer to the other. The bitmap is made in resizeEvent, so input before that draws
 * nothing, and a resize discards the ink written so far.
 */
#include "InkAnnot/CRF_PSIWidget.h"

#include <math.h>

#include <memory>

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QTabletEvent>

#include "vx/vx_dib.h"
#include "vx/vxg_pen.h"

namespace {

// The paint's host only has to be non-null; the engine never reads it.
char g_PaintOwner;

vx_point Rounded(const QPointF& p) { return vx_point((int)lround(p.x()), (int)lround(p.y())); }

float Pressure(qreal pressure) {
  if (!std::isfinite(pressure)) return 1.0f;
  return pressure < 0 ? 0.0f : (pressure > 1 ? 1.0f : (float)pressure);
}

// Copies `image` (any format) into the ARGB canvas at (left, top). Copying
// an RGB picture straight into the layer would leave its alpha at 0, so it
// goes through an ARGB copy first.
void PutImage(vx_dib* canvas, const vx_dib* image, int left, int top) {
  // Owns the ARGB copy until the transfer is done; an image already in ARGB is used directly. If
  // the conversion fails, the canvas stays as it was.
  std::unique_ptr<vx_dib> converted;
  const vx_dib* source = image;
  if (image->GetFormat() != VX_DIB_Argb) {
    converted.reset(image->CloneConvert(VX_DIB_Argb));
    if (!converted) return;
    source = converted.get();
  }
  canvas->TransferBitmap(left, top, source->GetWidth(), source->GetHeight(), source, 0, 0);
}

}  // namespace

CRF_PSIWidget::CRF_PSIWidget(QWidget* parent) : QWidget(parent) { CreatePen(); }

CRF_PSIWidget::~CRF_PSIWidget() {
  // The manager goes first, while the bitmap attached to its canvas still exists.
  delete m_pPaintMgr;
  delete m_pCanvas;
}

// When the constructor calls this there is no bitmap yet; resizeEvent attaches one later.
void CRF_PSIWidget::CreatePen() {
  m_pPen = VXG_MakePenOrEraser(m_pPaintMgr, 0, m_nInkDiameter, m_pCanvas, this, &g_PaintOwner);
  m_pEraser = nullptr;
}

void CRF_PSIWidget::CreateEraser() {
  m_pEraser = VXG_MakePenOrEraser(m_pPaintMgr, 1, m_nInkDiameter, m_pCanvas, this, &g_PaintOwner);
  // CurrentPaint prefers the pen, so a pen pointer left set here would keep the eraser from being
  // used.
  m_pPen = nullptr;
}

void CRF_PSIWidget::SetInkDiameter(int d) {
  m_nInkDiameter = d;
  if (m_pPen)
    VXG_SetPenDiameter(m_pPaintMgr, m_pPen, 0, d);
  else if (m_pEraser)
    VXG_SetPenDiameter(m_pPaintMgr, m_pEraser, 1, d);
}

void CRF_PSIWidget::SetBackgroundTransparent(int transparent) {
  // paintEvent reads this same attribute to decide whether to fill the background with white.
  setAttribute(Qt::WA_TranslucentBackground, transparent != 0);
}

void CRF_PSIWidget::SetRowHeightAndScale(float rowHeight, float scale) {
  m_fRowHeight = rowHeight;
  m_fScale = scale;
}

std::vector<int> CRF_PSIWidget::RowLines(int height, float rowHeight, float scale) {
  std::vector<int> lines;
  const float pitch = rowHeight * scale;
  // A row height of nothing (or nonsense) rules no rows rather than
  // looping over the whole height.
  if (!std::isfinite(pitch) || pitch < 1.0f) return lines;
  const int count = (int)floorf((float)height / pitch);
  // Each line is rounded from its own multiple of the pitch, so rounding errors don't add up: a
  // pitch of 10.4 gives 10, 21, 31. A height of 100 with rows of 20 at scale 1.5 has a pitch of 30
  // and gives 30, 60, 90.
  for (int i = 1; i <= count; i++) lines.push_back((int)lroundf(i * pitch));
  return lines;
}

void CRF_PSIWidget::Ink(vx_point point, int kind, float pressure, int checkDistance) {
  vxg_paint* paint = CurrentPaint();
  if (!paint || m_pOriginImage || !m_pCanvas || !paint->Prepare()) return;
  // A skipped point does not become m_LastPoint, so slow movement adds up until it is far enough.
  // After (10, 10), the point (11, 11) is 1.41 away and dropped, while (12, 10) is exactly 2 away
  // and kept. Start and end points are exempt, so a stroke keeps both its ends.
  if (checkDistance && kind == VXG_PT_MOVE) {
    const double dx = point.x - m_LastPoint.x, dy = point.y - m_LastPoint.y;
    if (sqrt(dx * dx + dy * dy) < 2.0) return;
  }
  VXG_InkPoint p;
  p.flags = kind;
  p.x = (float)point.x;
  p.y = (float)point.y;
  p.pressure = pressure;
  paint->GetInkPath()->AddPoint(p);
  paint->Render(nullptr);
  m_LastPoint = point;
  m_bModified = 1;
}

void CRF_PSIWidget::AddPoint(vx_point point, int kind, int, float pressure) {
  Ink(point, kind, pressure, 1);
}

void CRF_PSIWidget::MoveTo(vx_point point, int, float pressure) {
  Ink(point, VXG_PT_START, pressure, 0);
}

void CRF_PSIWidget::LineTo(vx_point point, int, float pressure) {
  AddPoint(point, VXG_PT_MOVE, 0, pressure);
}

void CRF_PSIWidget::EndLine(vx_point point, int, float pressure) {
  Ink(point, VXG_PT_END, pressure, 0);
}

// The picture is drawn into the ink bitmap and no pointer to it is kept, so unlike the origin
// image it does not come back after a resize. A null or empty image just clears the canvas, which
// still counts as a modification.
void CRF_PSIWidget::SetImage(vx_dib* image) {
  if (m_pCanvas) {
    m_pCanvas->Clear(0);
    if (image && image->GetWidth() > 0 && image->GetHeight() > 0) {
      const int left = (m_pCanvas->GetWidth() - image->GetWidth()) / 2;
      const int top = (m_pCanvas->GetHeight() - image->GetHeight()) / 2;
      PutImage(m_pCanvas, image, left, top);
    }
    m_bModified = 1;
  }
  update();
}

void CRF_PSIWidget::Clear() {
  CreatePen();  // attaches the canvas
  // The origin image blocks all ink; keeping it would leave a cleared
  // canvas the user can no longer write on.
  m_pOriginImage = nullptr;
  if (m_pCanvas) m_pCanvas->Clear(0);
  m_bModified = 0;
  m_bCleared = 1;
  update();
}

void CRF_PSIWidget::Flush(const vx_rect& rect) {
  // The rectangle's right and bottom are exclusive, but QRect built from two points includes both
  // corners: left 10 and right 20 must become columns 10 to 19.
  update(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
}

bool CRF_PSIWidget::nativeEventFilter(const QByteArray&, void*, long*) { return false; }

bool CRF_PSIWidget::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      // Returning true keeps the event from QWidget::event, while ignore() leaves it marked as not
      // accepted.
      e->ignore();
      return true;
    default:
      return QWidget::event(e);
  }
}

void CRF_PSIWidget::mousePressEvent(QMouseEvent* e) { MoveTo(Rounded(e->localPos()), 0, 1.0f); }

void CRF_PSIWidget::mouseReleaseEvent(QMouseEvent* e) { EndLine(Rounded(e->localPos()), 0, 1.0f); }

void CRF_PSIWidget::mouseMoveEvent(QMouseEvent* e) {
  AddPoint(Rounded(e->localPos()), VXG_PT_MOVE, 0, 1.0f);
}

void CRF_PSIWidget::tabletEvent(QTabletEvent* e) {
  const int eraser = e->pointerType() == QTabletEvent::Eraser;
  if (e->pointerType() != QTabletEvent::Pen && !eraser) {
    // A puck or cursor: Qt hands it on as mouse input.
    e->ignore();
    return;
  }
  // Turning the stylus over changes tools; the tool in use is kept otherwise, so one stroke's
  // points go to the same path.
  if (eraser && !m_pEraser)
    CreateEraser();
  else if (!eraser && !m_pPen)
    CreatePen();
  m_pPaintMgr->GetCanvas()->AttachLayer(m_pCanvas);
  const vx_point at = Rounded(e->posF());
  const float pressure = Pressure(e->pressure());
  switch (e->type()) {
    case QEvent::TabletMove:
      AddPoint(at, VXG_PT_MOVE, 0, pressure);
      break;
    case QEvent::TabletPress:
      Ink(at, VXG_PT_START, pressure, 0);
      break;
    case QEvent::TabletRelease:
      Ink(at, VXG_PT_END, pressure, 0);
      break;
    default:
      break;
  }
  // Qt sends mouse events for tablet events that are not accepted, which would draw the stroke a
  // second time at full pressure.
  e->accept();
}

void CRF_PSIWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  delete m_pCanvas;
  m_pCanvas = nullptr;
  // Detached here because the new bitmap may fail or the size may be zero; the manager must not go
  // on pointing at the deleted one.
  if (m_pPaintMgr) m_pPaintMgr->GetCanvas()->AttachLayer(nullptr);
  const int w = width(), h = height();
  if (w > 0 && h > 0) {
    vx_dib* canvas = new vx_dib;
    if (canvas->Create(w, h, VX_DIB_Argb)) {
      canvas->Clear(0);
      m_pCanvas = canvas;
    } else {
      delete canvas;
    }
  }
  if (m_pCanvas && m_pPaintMgr) m_pPaintMgr->GetCanvas()->AttachLayer(m_pCanvas);
  // The origin image is stretched from the original each time, so repeated resizes do not degrade
  // it.
  if (m_pCanvas && m_pOriginImage && m_pOriginImage->GetWidth() > 0 &&
      m_pOriginImage->GetHeight() > 0) {
    std::unique_ptr<vx_dib> stretched(m_pOriginImage->StretchTo(w, h, 0));
    if (stretched) PutImage(m_pCanvas, stretched.get(), 0, 0);
  }
  m_bModified = 0;
}

void CRF_PSIWidget::paintEvent(QPaintEvent* e) {
  if (!m_pCanvas || e->region().isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  painter.setClipRegion(e->region());
  if (!testAttribute(Qt::WA_TranslucentBackground)) painter.fillRect(rect(), Qt::white);
  // The rows are drawn on the widget and not into the bitmap, so whoever reads GetCanvas gets the
  // ink without them.
  if (m_bMultiLine) {
    QPen pen(QColor(211, 212, 219));
    pen.setWidthF(m_fScale * 0.5);
    // Qt measures dashes in pen widths: at scale 2 the pen is 1 wide, giving dashes of 1 and gaps
    // of 2.
    pen.setDashPattern({1, 2});
    painter.setPen(pen);
    const int left = (int)(5 * m_fScale);
    const int right = (int)(m_pCanvas->GetWidth() - 5 * m_fScale);
    for (int y : RowLines(m_pCanvas->GetHeight(), m_fRowHeight, m_fScale))
      painter.drawLine(left, y, right, y);
  }
  // This QImage wraps the bitmap's memory without copying it, so the canvas must not be replaced
  // while it is in use.
  const QImage ink(m_pCanvas->GetBuffer(), m_pCanvas->GetWidth(), m_pCanvas->GetHeight(),
                   (int)m_pCanvas->GetPitch(), QImage::Format_ARGB32);
  painter.drawImage(0, 0, ink);
}

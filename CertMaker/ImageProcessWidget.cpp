/*
 * Shows a picture centred in the widget and lets the mouse draw, move and resize a selection over
 * it. UpdateImage builds m_Matrix, the one mapping from picture pixels to widget coordinates;
 * painting uses it forwards, CropImage inverted. The selection is kept in widget coordinates, so a
 * new picture or a resize clears it. A press fixes the kind of drag for OnMoving, moves apply it,
 * and the release settles the result.
 */
#include "ImageProcessWidget.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace {

// Side of a handle square and also the least side of a newly drawn selection; the offset of 6 in
// RF_GetSelectRects is half of it and has to change with it.
const int kHandle = 12;

QPoint Rounded(const QPointF& point) {
  return QPoint(static_cast<int>(point.x() + 0.5), static_cast<int>(point.y() + 0.5));
}

QPoint EventPoint(const QMouseEvent* event) { return event->localPos().toPoint(); }

}  // namespace

// Appends eight squares clockwise from the top left corner without clearing `rects`. The order is
// a contract: RF_GetSelectMoveType turns index i into move type 2 + i, which the cases of OnMoving
// rely on.
void RF_GetSelectRects(const QRect& rect, QVector<QRect>& rects) {
  int midX = (rect.left() + rect.right()) / 2;
  int midY = (rect.top() + rect.bottom()) / 2;
  const QPoint centres[] = {{rect.left(), rect.top()},     {midX, rect.top()},
                            {rect.right(), rect.top()},    {rect.right(), midY},
                            {rect.right(), rect.bottom()}, {midX, rect.bottom()},
                            {rect.left(), rect.bottom()},  {rect.left(), midY}};
  for (const QPoint& c : centres) rects.append(QRect(c.x() - 6, c.y() - 6, kHandle, kHandle));
}

int RF_GetSelectMoveType(const QRect& rect, const QPoint& point) {
  QVector<QRect> handles;
  RF_GetSelectRects(rect, handles);
  // Handles are tested before the inside because they overlap it. The right middle handle has
  // index 3 and gives 5, the case that moves the right edge.
  for (int i = 0; i < handles.size(); ++i)
    if (handles[i].contains(point)) return 2 + i;
  return rect.contains(point) ? 1 : 0;
}

void RF_DrawSelectControlPoint(QPainter* painter, const QRect& rect, QColor color, bool fill) {
  QPainterPath path;
  path.addEllipse(QRectF(rect.x(), rect.y(), rect.width(), rect.height()));
  if (fill) {
    painter->fillPath(path, QBrush(color));
  } else {
    painter->strokePath(path, QPen(color, 1));
  }
}

// One short side is enough: a drag of 200 by 11 is too small, one of 12 by 12 is not.
bool IsTooSmallRectangle(const QPoint& a, const QPoint& b) {
  return std::abs(a.x() - b.x()) < kHandle || std::abs(a.y() - b.y()) < kHandle;
}

ImageProcessWidget::ImageProcessWidget(QWidget* parent)
    : QWidget(parent), m_Saved(0, 0, 0, 0), m_Select(0, 0, 0, 0) {}

void ImageProcessWidget::UpdateImage(const QImage& image) {
  m_Image = image;
  m_Matrix.reset();
  m_Select = QRect(0, 0, 0, 0);
  emit selectionChanged(m_Select);
  if (m_Image.isNull()) {
    update();
    return;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  float sx = screen ? static_cast<float>(screen->logicalDotsPerInchX()) : 96.0f;
  float sy = screen ? static_cast<float>(screen->logicalDotsPerInchY()) : 96.0f;
  // Dots per metre to dots per inch. A picture 600 pixels wide at 11811 dots per metre is 2
  // inches, so 192 units on a 96 dpi screen.
  float px = static_cast<float>(m_Image.dotsPerMeterX()) / 39.37008f;
  float py = static_cast<float>(m_Image.dotsPerMeterY()) / 39.37008f;
  // A picture without a resolution counts as 300 dpi; this also keeps the divisions below from
  // dividing by zero.
  if (px <= 0) px = 300 / 1.0f;
  if (py <= 0) py = 300 / 1.0f;
  float w = static_cast<float>(m_Image.width()) / px * sx;
  float h = static_cast<float>(m_Image.height()) / py * sy;
  float vw = static_cast<float>(width());
  float vh = static_cast<float>(height());
  // The fit shrinks but never enlarges a picture.
  float t = (w > vw || h > vh) ? std::min(vw / w, vh / h) : 1.0f;
  float s = w / static_cast<float>(m_Image.width()) * t;
  float dx = (vw - static_cast<float>(m_Image.width()) * s) * 0.5f;
  float dy = (vh - static_cast<float>(m_Image.height()) * s) * 0.5f;
  // A picture x lands at x * s + dx: QTransform applies the call made last to the point first, so
  // swapping these two lines would scale the margins as well.
  m_Matrix.translate(dx, dy);
  m_Matrix.scale(s, s);
  update();
}

bool ImageProcessWidget::CanCrop() const { return m_Select.isValid(); }

QImage ImageProcessWidget::CropImage() const {
  if (!m_Select.isValid()) return QImage();
  QRect select = m_Select.normalized();
  QPoint a = ImagePointFromViewPoint(select.topLeft());
  QPoint b = ImagePointFromViewPoint(select.bottomRight());
  QRect area = QRect(a, b).normalized();
  // QImage::copy fills what lies outside with zeros: the background entry
  // of a two-colour picture.
  return m_Image.copy(area);
}

QPoint ImageProcessWidget::ImagePointFromViewPoint(const QPoint& point) const {
  return Rounded(m_Matrix.inverted().map(QPointF(point)));
}

QPoint ImageProcessWidget::ViewPointFromImagePoint(const QPoint& point) const {
  return Rounded(m_Matrix.map(QPointF(point)));
}

// The cleared QRect(0, 0, 0, 0) is not valid, so without a selection a press starts a new one.
int ImageProcessWidget::GetMoveType(const QPoint& point) const {
  return m_Select.isValid() ? RF_GetSelectMoveType(m_Select, point) : 0;
}

void ImageProcessWidget::OnMoving(int, const QPoint& press, const QPoint& current) {
  switch (m_nMoveType) {
    case 1:
      // Offsets the rectangle saved at the press by the whole distance so far, so repeated moves
      // do not add up.
      m_Select = m_Saved.translated(current - press);
      break;
    case 2:
      // QRect's edge setters leave the opposite edge where it is, so the selection changes size
      // instead of moving.
      m_Select.setLeft(current.x());
      m_Select.setTop(current.y());
      break;
    case 3:
      m_Select.setTop(current.y());
      break;
    case 4:
      m_Select.setRight(current.x());
      m_Select.setTop(current.y());
      break;
    case 5:
      m_Select.setRight(current.x());
      break;
    case 6:
      m_Select.setRight(current.x());
      m_Select.setBottom(current.y());
      break;
    case 7:
      m_Select.setBottom(current.y());
      break;
    case 8:
      m_Select.setLeft(current.x());
      m_Select.setBottom(current.y());
      break;
    case 9:
      m_Select.setLeft(current.x());
      break;
    default:
      break;
  }
}

void ImageProcessWidget::mousePressEvent(QMouseEvent* event) {
  grabMouse();
  m_bPressed = true;
  m_Press = m_Current = EventPoint(event);
  m_nMoveType = GetMoveType(m_Press);
  if (m_nMoveType != 0)
    m_Saved = m_Select;
  else
    m_Select = QRect(m_Press, m_Press);
  emit selectionChanged(m_Select);
}

void ImageProcessWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!m_bPressed) return;
  m_Current = EventPoint(event);
  // Normalizing lets a new selection be drawn in any direction from the press point.
  if (m_nMoveType == 0)
    m_Select = QRect(m_Press, m_Current).normalized();
  else
    OnMoving(m_nMoveType, m_Press, m_Current);
  emit selectionChanged(m_Select);
  update();
}

void ImageProcessWidget::mouseReleaseEvent(QMouseEvent* event) {
  releaseMouse();
  if (!m_bPressed) return;
  m_bPressed = false;
  m_Current = EventPoint(event);
  if (m_nMoveType != 0) {
    OnMoving(m_nMoveType, m_Press, m_Current);
  } else if (IsTooSmallRectangle(m_Press, m_Current)) {
    // A plain click outside the selection therefore clears it.
    m_Select = QRect(0, 0, 0, 0);
  } else {
    m_Select = QRect(m_Press, m_Current).normalized();
  }
  emit selectionChanged(m_Select);
  m_Press = m_Current;
  update();
}

void ImageProcessWidget::paintEvent(QPaintEvent* event) {
  QRect area = event->region().boundingRect();
  if (area.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  painter.setClipRect(area);
  painter.fillRect(area, QColor(255, 255, 255, 0));
  painter.setTransform(m_Matrix);
  if (!m_Image.isNull()) painter.drawImage(QPoint(0, 0), m_Image);
  if (!m_Select.isValid()) return;
  // The selection is in widget coordinates; under m_Matrix it would be scaled and shifted a second
  // time.
  painter.resetTransform();
  painter.setPen(QPen(QColor(255, 0, 0)));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(m_Select);
  QVector<QRect> handles;
  RF_GetSelectRects(m_Select, handles);
  for (const QRect& handle : handles) {
    RF_DrawSelectControlPoint(&painter, handle, QColor(255, 255, 255), true);
    RF_DrawSelectControlPoint(&painter, handle, QColor(255, 0, 0), false);
  }
}

void ImageProcessWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Margins and scale depend on the widget's size, so the matrix is rebuilt, which also drops the
  // selection.
  UpdateImage(m_Image);
}

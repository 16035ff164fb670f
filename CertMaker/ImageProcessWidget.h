// The seal-mask dialog's crop view: the picture at its physical size
// (shrunk to fit), a selection with eight handles, moved and resized with
// the mouse, and the part of the picture under it.
#ifndef IMAGE_PROCESS_WIDGET_H
#define IMAGE_PROCESS_WIDGET_H

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTransform>
#include <QVector>
#include <QWidget>

class QPainter;

// Selection geometry shared with the view's painting.
void RF_GetSelectRects(const QRect& rect, QVector<QRect>& rects);
int RF_GetSelectMoveType(const QRect& rect, const QPoint& point);
void RF_DrawSelectControlPoint(QPainter* painter, const QRect& rect, QColor color, bool fill);
bool IsTooSmallRectangle(const QPoint& a, const QPoint& b);

class ImageProcessWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ImageProcessWidget(QWidget* parent = nullptr);

  void UpdateImage(const QImage& image);
  bool CanCrop() const;
  QImage CropImage() const;
  QPoint ImagePointFromViewPoint(const QPoint& point) const;
  QPoint ViewPointFromImagePoint(const QPoint& point) const;
  int GetMoveType(const QPoint& point) const;
  void OnMoving(int, const QPoint& press, const QPoint& current);
  QRect Selection() const { return m_Select; }
  const QTransform& Matrix() const { return m_Matrix; }

 signals:
  void selectionChanged(QRect select_rect);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage m_Image;
  QTransform m_Matrix;
  bool m_bPressed = false;
  QPoint m_Press;
  QPoint m_Current;
  int m_nMoveType = 0;
  QRect m_Saved;
  QRect m_Select;
};

#endif  // IMAGE_PROCESS_WIDGET_H

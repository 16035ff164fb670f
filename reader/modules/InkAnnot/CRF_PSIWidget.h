// The handwriting canvas: a widget on which the user writes with a tablet
// pen (with pressure), erases with the pen's other end, or writes with the
// mouse. The ink engine draws into a 32-bit bitmap with alpha covering the
// whole widget, which the handwriting dialog reads afterwards. It can show
// ruled rows for multi-line input, a picture centred on it, and an origin
// image stretched over it (the field's earlier writing), which takes no ink.
#ifndef READER_MODULES_INKANNOT_CRF_PSIWIDGET_H
#define READER_MODULES_INKANNOT_CRF_PSIWIDGET_H

#include <QAbstractNativeEventFilter>
#include <QWidget>

#include <vector>

#include "vx/vx_coordinates.h"
#include "vx/vxg_ink.h"

class vx_dib;

class CRF_PSIWidget : public QWidget, public QAbstractNativeEventFilter, public vxgi_notify {
 public:
  explicit CRF_PSIWidget(QWidget* parent);
  ~CRF_PSIWidget() override;

  // The pen's diameter in pixels (the eraser rubs its square).
  void SetInkDiameter(int d);
  int GetInkDiameter() const { return m_nInkDiameter; }
  void SetBackgroundTransparent(int transparent);
  // These take effect at the next resize or paint.
  void SetMultiLine(int multiLine) { m_bMultiLine = multiLine; }
  void SetRowHeightAndScale(float rowHeight, float scale);
  // Not owned; the caller keeps it alive while it is set. Stretched over
  // the canvas at every resize; while set, no input draws.
  void SetOriginImage(vx_dib* image) { m_pOriginImage = image; }
  vx_dib* GetOriginImage() const { return m_pOriginImage; }

  // A stroke's start, continuation (at least 2 pixels from the last ink
  // point) and end; the int is not used.
  void MoveTo(vx_point point, int, float pressure);
  void LineTo(vx_point point, int, float pressure);
  void EndLine(vx_point point, int, float pressure);
  // kind: VXG_PT_START, VXG_PT_MOVE or VXG_PT_END.
  void AddPoint(vx_point point, int kind, int, float pressure);

  // Clears the canvas and draws the picture unscaled and centred.
  void SetImage(vx_dib* image);
  // Empties the canvas, drops the origin image (so that writing can start
  // afresh) and any eraser; sets the cleared flag.
  void Clear();

  // The ink layer (null before the first layout); owned by the widget.
  vx_dib* GetCanvas() const { return m_pCanvas; }
  int IsModified() const { return m_bModified; }
  int IsCleared() const { return m_bCleared; }
  // y of every ruled row line for a canvas of `height` pixels.
  static std::vector<int> RowLines(int height, float rowHeight, float scale);

  void Flush(const vx_rect& rect) override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

 protected:
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void tabletEvent(QTabletEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void CreatePen();
  void CreateEraser();
  vxg_paint* CurrentPaint() const { return m_pPen ? m_pPen : m_pEraser; }
  // Hands one point to the current paint and renders it; `checkDistance`
  // drops continuation points too close to the last one.
  void Ink(vx_point point, int kind, float pressure, int checkDistance);

  vxg_paint_mgr* m_pPaintMgr = nullptr;
  vxg_paint* m_pPen = nullptr;
  vxg_paint* m_pEraser = nullptr;
  // Pen and eraser smooth their tracks with path filter 4 (VXG_MakePenOrEraser).
  int m_nInkDiameter = 5;
  vx_dib* m_pCanvas = nullptr;
  int m_bMultiLine = 0;
  float m_fRowHeight = 1.0f;
  float m_fScale = 1.0f;
  vx_point m_LastPoint;
  vx_dib* m_pOriginImage = nullptr;
  uint8_t m_bModified = 0;
  uint8_t m_bCleared = 0;
};

#endif  // READER_MODULES_INKANNOT_CRF_PSIWIDGET_H

// A frameless dialog with a title band of its own (title text and a close
// button); it moves when dragged by the title band only.
#ifndef CVX_DIALOG_H
#define CVX_DIALOG_H

#include <QLabel>
#include <QPoint>

#include "framework/reader/rf_dialog_bases.h"

class PushButton;

class CVX_TitleWidget : public QWidget {
  Q_OBJECT
 public:
  CVX_TitleWidget(QWidget* parent, const QString& title);
  QLabel* TitleLabel() const { return m_pTitle; }
  PushButton* CloseButton() const { return m_pClose; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* m_pTitle = nullptr;
  PushButton* m_pClose = nullptr;
};

class CVX_Dialog : public CQV_Dialog {
  Q_OBJECT
 public:
  static constexpr int kTitleHeight = 26;
  static constexpr int kBorderWidth = 1;

  CVX_Dialog(CRF_Reader* reader, QWidget* parent, const QString& title);
  CVX_TitleWidget* TitleWidget() const { return m_pTitle; }
  // The title band in the dialog's coordinates.
  QRect TitleRect() const;

 public slots:
  void closeButtonClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CVX_TitleWidget* m_pTitle = nullptr;
  QPoint m_DragOffset;
  bool m_bDragging = false;
  bool m_bInTitle = false;
};

#endif  // CVX_DIALOG_H

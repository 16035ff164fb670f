// A push button drawn with a picture per state: the image file itself when
// normal, and beside it "<base>_hover.<suffix>", "_pressed." and
// "_disable." variants where those files exist.
#ifndef PUSHBUTTON_H
#define PUSHBUTTON_H

#include <QPushButton>

class PushButton : public QPushButton {
  Q_OBJECT
 public:
  enum State : int { kDisabled = 0, kNormal = 1, kHover = 2, kPressed = 3 };

  explicit PushButton(QWidget* parent = nullptr);
  PushButton(const QString& imagePath, QWidget* parent = nullptr);
  void setButtonIcon(const QString& imagePath);
  void setEnable(bool enable);
  int State() const { return m_nState; }
  // The picture file drawn for a state.
  QString PicturePath(int state) const;

 protected:
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetState(int state);

  QString m_ImagePath;
  int m_nState = kNormal;
};

#endif  // PUSHBUTTON_H

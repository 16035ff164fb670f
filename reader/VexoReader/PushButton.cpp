#include "PushButton.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {}

PushButton::PushButton(const QString& imagePath, QWidget* parent) : QPushButton(parent) {
  setButtonIcon(imagePath);
}

void PushButton::setButtonIcon(const QString& imagePath) {
  m_ImagePath = imagePath;
  setFixedSize(QPixmap(imagePath).size());
  update();
}

void PushButton::setEnable(bool enable) {
  setEnabled(enable);
  if (enable) m_nState = kNormal;
  update();
}

void PushButton::SetState(int state) {
  m_nState = state;
  update();
}

void PushButton::enterEvent(QEvent* event) {
  QPushButton::enterEvent(event);
  SetState(kHover);
}

void PushButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  SetState(kNormal);
}

void PushButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QPushButton::mousePressEvent(event);
  SetState(kPressed);
}

void PushButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_nState != kPressed) return;
  // A release outside the button takes nothing back and clicks nothing.
  if (!rect().contains(event->pos())) return;
  SetState(kHover);
  emit clicked();
}

QString PushButton::PicturePath(int state) const {
  const char* mark = state == kDisabled  ? "_disable."
                     : state == kHover   ? "_hover."
                     : state == kPressed ? "_pressed."
                                         : nullptr;
  if (!mark) return m_ImagePath;
  QFileInfo info(m_ImagePath);
  return info.absolutePath() + QLatin1Char('/') + info.baseName() + QLatin1String(mark) +
         info.suffix();
}

void PushButton::paintEvent(QPaintEvent*) {
  if (!isEnabled()) m_nState = kDisabled;
  QPixmap picture(PicturePath(m_nState));
  if (picture.isNull()) picture = QPixmap(m_ImagePath);
  if (picture.isNull()) return;
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), picture);
}

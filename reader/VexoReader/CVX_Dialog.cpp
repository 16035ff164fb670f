#include "CVX_Dialog.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>

#include "PushButton.h"

// ------------------------------------------------------------ title

CVX_TitleWidget::CVX_TitleWidget(QWidget* parent, const QString& title) : QWidget(parent) {
  m_pTitle = new QLabel(title, this);
  QPalette palette = m_pTitle->palette();
  palette.setColor(QPalette::All, QPalette::WindowText, Qt::white);
  m_pTitle->setPalette(palette);
  m_pTitle->setFont(QFont(QStringLiteral("Microsoft YaHei"), 10));
  m_pTitle->setMaximumHeight(CVX_Dialog::kTitleHeight);
  m_pClose = new PushButton(QStringLiteral(":/button/Resources/button/closeDialog.png"), this);
  setFixedHeight(CVX_Dialog::kTitleHeight);
}

void CVX_TitleWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_pTitle->move(2, 2);
  m_pClose->move(width() - m_pClose->width() - 2, 2);
}

// ------------------------------------------------------------ dialog

CVX_Dialog::CVX_Dialog(CRF_Reader* reader, QWidget* parent, const QString& title)
    : CQV_Dialog(reader, parent) {
  m_pTitle = new CVX_TitleWidget(this, title);
  connect(m_pTitle->CloseButton(), &QPushButton::clicked, this, &CVX_Dialog::closeButtonClicked);
  setMouseTracking(true);
  setAutoFillBackground(false);
  setCursor(Qt::ArrowCursor);
  setWindowFlags(Qt::FramelessWindowHint);
  setAttribute(Qt::WA_Hover, true);
  installEventFilter(this);
}

QRect CVX_Dialog::TitleRect() const {
  return QRect(QPoint(kBorderWidth, kBorderWidth),
               QPoint(width() - 1 - kBorderWidth, kBorderWidth + kTitleHeight - 1));
}

void CVX_Dialog::closeButtonClicked() { close(); }

bool CVX_Dialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this && event->type() == QEvent::HoverMove && !m_bDragging)
    m_bInTitle = TitleRect().contains(static_cast<QHoverEvent*>(event)->pos());
  return CQV_Dialog::eventFilter(watched, event);
}

void CVX_Dialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_bDragging = true;
    m_DragOffset = event->globalPos() - pos();
  }
  CQV_Dialog::mousePressEvent(event);
}

void CVX_Dialog::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_bDragging = false;
  CQV_Dialog::mouseReleaseEvent(event);
}

void CVX_Dialog::mouseMoveEvent(QMouseEvent* event) {
  if (m_bDragging && m_bInTitle) move(event->globalPos() - m_DragOffset);
  CQV_Dialog::mouseMoveEvent(event);
}

void CVX_Dialog::resizeEvent(QResizeEvent* event) {
  CQV_Dialog::resizeEvent(event);
  m_pTitle->resize(size());
}

void CVX_Dialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor edge(0x66, 0x66, 0x66, 100);
  painter.setPen(edge);
  painter.drawRect(1, 1, width() - 2, height() - 2);
  const QColor fill(0x66, 0x66, 0x66);
  const QRect title = TitleRect();
  painter.fillRect(title, fill);
  painter.fillRect(QRect(QPoint(kBorderWidth, title.bottom() + 1),
                         QPoint(width() - 1 - kBorderWidth, height() - 1 - kBorderWidth)),
                   fill);
}

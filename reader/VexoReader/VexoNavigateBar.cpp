#include "VexoNavigateBar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "VexoPDFViewer.h"
#include "framework/reader/rf_dialog_bases.h"

namespace {

QString ButtonStyle(const QString& image) {
  return QStringLiteral(
             "QPushButton{border-image: url(:/VexoReader/Resources/%1.png);}"
             "QPushButton:checked{border-image: url(:/VexoReader/Resources/%1_Selected.png);}"
             "QPushButton::!checked:hover{border-image: "
             "url(:/VexoReader/Resources/%1_Hover.png);}"
             "QPushButton{margin:6px 6px 6px 6px;}")
      .arg(image);
}

}  // namespace

VexoNavigateBar::VexoNavigateBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("navigateBar"));
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setFixedWidth(RFSA_AdaptWidth(43));
  m_pGroup = new QButtonGroup(this);
  m_pGroup->setExclusive(true);
  m_pBookmark =
      AddButton(QStringLiteral("Bookmark"), tr("Bookmarks"), QStringLiteral("Navigate_Bookmark"));
  m_pThumbnail = AddButton(QStringLiteral("Thumbnail"), tr("Thumbnails"),
                           QStringLiteral("Navigate_Thumbnail"));
  m_pAttachment = AddButton(QStringLiteral("Attachment"), tr("Attachments"),
                            QStringLiteral("Navigate_Attachment"));
  m_pAnnotAttachment = AddButton(QStringLiteral("AnnotAttachment"), tr("Annotation attachments"),
                                 QStringLiteral("Navigate_AnnotAttachment"));
  m_pSignature = AddButton(QStringLiteral("Signature"), tr("Signatures"),
                           QStringLiteral("Navigate_Signature"));
  m_pHide = new QPushButton(this);
  m_pHide->setObjectName(QStringLiteral("Hide"));
  m_pHide->setCheckable(true);
  m_pHide->setFixedSize(0, 0);
  m_pGroup->addButton(m_pHide);

  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->addWidget(m_pBookmark);
  layout->addWidget(m_pThumbnail);
  layout->addWidget(m_pAnnotAttachment);
  layout->addWidget(m_pSignature);
  layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
  // The attachment button sits at the bottom whatever the bar's height.
  layout->addWidget(m_pAttachment);
  layout->setContentsMargins(3, RFSA_AdaptHeight(0), 2, RFSA_AdaptHeight(20));
  layout->setSpacing(2);
  // No panel at start: hide is checked, without telling anyone.
  const QSignalBlocker block(m_pHide);
  m_pHide->setChecked(true);
}

QPushButton* VexoNavigateBar::AddButton(const QString& name, const QString& text,
                                        const QString& image) {
  QPushButton* button = new QPushButton(this);
  button->setObjectName(name);
  button->setToolTip(text);
  button->setAccessibleName(text);
  button->setCheckable(true);
  button->setFixedSize(RFSA_AdaptWidth(32), RFSA_AdaptHeight(32));
  button->setStyleSheet(ButtonStyle(image));
  m_pGroup->addButton(button);
  return button;
}

QPushButton* VexoNavigateBar::ButtonOfMode(int mode) const {
  switch (mode) {
    case 1:
      return m_pBookmark;
    case 2:
      return m_pThumbnail;
    case 3:
      return m_pAttachment;
    case 4:
      return m_pAnnotAttachment;
    case 5:
      return m_pSignature;
    default:
      return m_pHide;
  }
}

QPair<int, int> VexoNavigateBar::TabRows() const {
  const int T = RFSA_AdaptHeight(0), R = RFSA_AdaptHeight(32), B = RFSA_AdaptHeight(20);
  const int H = height();
  if (m_pBookmark->isChecked()) return qMakePair(T, T + R);
  if (m_pThumbnail->isChecked()) return qMakePair(T + R + 1, T + 2 * R + 1);
  if (m_pAnnotAttachment->isChecked()) return qMakePair(T + 2 * R + 3, T + 3 * R + 3);
  if (m_pSignature->isChecked()) return qMakePair(T + 3 * R + 5, T + 4 * R + 5);
  if (m_pAttachment->isChecked()) return qMakePair(H - B - R - 2, H - B - 2);
  return qMakePair(-1, -1);
}

void VexoNavigateBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
  const int W = width(), H = height(), T = RFSA_AdaptHeight(0);
  // Rectangles from inclusive corners.
  auto fill = [&p](int x0, int y0, int x1, int y1, const QColor& c) {
    p.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), c);
  };
  auto line = [&p](int x0, int y0, int x1, int y1, const QColor& c) {
    p.setPen(c);
    p.drawLine(x0, y0, x1, y1);
  };
  const QColor edge(51, 51, 51), panel(230, 230, 230), outline(102, 102, 102);
  if (m_pHide->isChecked()) {
    fill(1, T, W - 3, H - 2, QColor(103, 103, 103));
    line(W - 2, T, W - 2, H - 1 - T, QColor(167, 167, 167));
    line(W - 1, T, W - 1, H - 1 - T, Qt::black);
  } else {
    fill(1, T, W - 2, H - 2, QColor(205, 205, 205));
    const QPair<int, int> tab = TabRows();
    const bool first = m_pBookmark->isChecked();
    fill(1, tab.first, W - 1, tab.second, panel);
    const int left = first ? 0 : 2;
    line(left, tab.first, left, tab.second, outline);
    if (!first) line(left, tab.first, W - 1, tab.first, outline);
    line(left, tab.second, W - 1, tab.second, outline);
    // The right edge above and below the tab; the tab stays open towards
    // the panel.
    if (tab.first > T) line(W - 1, T, W - 1, tab.first, outline);
    line(W - 1, tab.second, W - 1, H - 1, outline);
    line(left + 1, tab.second - 1, W - 1, tab.second - 1, panel);
    line(W - 2, tab.first + 1, W - 2, tab.second - 1, panel);
    line(W - 1, tab.first + 1, W - 1, tab.second - 1, panel);
  }
  line(0, 0, 0, H, edge);
  line(0, H - 1, W, H - 1, edge);
}

// ------------------------------------------------------------ header

void VexoPaintPanelGrey(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, QColor(230, 230, 230));
  widget->setPalette(pal);
}

void VexoLayOutPanel(QWidget* panel, QWidget* header, QWidget* strip, QWidget* content) {
  if (!strip) {
    strip = new QWidget(panel);
    strip->setFixedHeight(RFSA_AdaptHeight(28));
    VexoPaintPanelGrey(strip);
  }
  QWidget* container = new QWidget(panel);
  VexoPaintPanelGrey(container);
  QHBoxLayout* inner = new QHBoxLayout(container);
  inner->setSpacing(0);
  inner->setContentsMargins(5, 0, 5, 3);
  inner->addWidget(content);
  QVBoxLayout* layout = new QVBoxLayout(panel);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(header);
  layout->addWidget(strip);
  layout->addWidget(container);
}

VexoNavigateBackWidget::VexoNavigateBackWidget(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("navigateBack"));
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  const QString background =
      QStringLiteral("border-image: url(:/VexoReader/Resources/Navigate_Caption_Background.png);");
  setStyleSheet(background);
  setFixedHeight(RFSA_AdaptHeight(43));
  m_pLabel = new QLabel(this);
  m_pLabel->setTextFormat(Qt::PlainText);
  m_pLabel->move(5, 0);
  m_pLabel->setFixedHeight(RFSA_AdaptHeight(43));
  m_pLabel->setStyleSheet(background);
  m_pClose = new QPushButton(this);
  m_pClose->setObjectName(QStringLiteral("navigateClose"));
  m_pClose->setToolTip(tr("Close"));
  m_pClose->setFixedSize(RFSA_AdaptWidth(16), RFSA_AdaptWidth(16));
  m_pClose->setStyleSheet(QStringLiteral(
      "QPushButton{border-image: url(:/VexoReader/Resources/Navigate_Close_Default.png);}"
      "QPushButton:hover{border-image: url(:/VexoReader/Resources/Navigate_Close_Selected.png);}"
      "QPushButton:pressed{border-image: "
      "url(:/VexoReader/Resources/Navigate_Close_Selected.png);}"));
  connect(m_pClose, &QPushButton::clicked, this, &VexoNavigateBackWidget::on_Navigate_Back_clicked);
}

void VexoNavigateBackWidget::SetLabelText(const QString& text) {
  m_pLabel->setText(text);
  m_pLabel->adjustSize();
  m_pLabel->setFixedHeight(RFSA_AdaptHeight(43));
}

void VexoNavigateBackWidget::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  m_pClose->move(width() - RFSA_AdaptWidth(16) - RFSA_AdaptWidth(5),
                 (RFSA_AdaptHeight(43) - RFSA_AdaptWidth(16)) / 2);
}

void VexoNavigateBackWidget::on_Navigate_Back_clicked() {
  // The frame is found by type up the parents rather than by a fixed
  // number of steps, so a panel placed one level deeper still closes.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (VexoPDFViewer* frame = qobject_cast<VexoPDFViewer*>(w)) {
      frame->HideNavigatePanel();
      return;
    }
}

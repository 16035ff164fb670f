/*
 * Supplies two popup dialogs and a small button bar, which leave the decisions to their owner. The
 * popups differ in their base class but share flags and behaviour: each turns its resize and close
 * events into signals. The bar just builds the requested buttons and exposes them for connecting.
 */
#include "ZAZPluginPopups.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cmath>

Qt::WindowFlags ZAZPopupFlags() {
  return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

// An available area of 1920 x 1040 gives 1186.56 x 642.72, rounded to 1187 x 643. Without a screen
// a fixed size is used.
QSize ZAZPopupSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return QSize(800, 600);
  const QRect available = screen->availableGeometry();
  const float share = 0.618f;
  return QSize(static_cast<int>(std::lround(available.width() * share)),
               static_cast<int>(std::lround(available.height() * share)));
}

ZAZBrowserPopupDialog::ZAZBrowserPopupDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("pluginPopup"));
  setWindowFlags(ZAZPopupFlags());
}

// The base class handles the event first, so listeners run after the dialog's own resize work.
void ZAZBrowserPopupDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  emit resized();
}

void ZAZBrowserPopupDialog::closeEvent(QCloseEvent* event) {
  // Emitted before the base class handles the close, so listeners still find the dialog open.
  emit closing();
  QDialog::closeEvent(event);
}

ZAZBrowserSecondPopupDialog::ZAZBrowserSecondPopupDialog(QWidget* parent)
    : CQV_Dialog(nullptr, parent) {
  setObjectName(QStringLiteral("readerDialogPopup"));
  setWindowFlags(ZAZPopupFlags());
}

void ZAZBrowserSecondPopupDialog::resizeEvent(QResizeEvent* event) {
  CQV_Dialog::resizeEvent(event);
  emit resized();
}

void ZAZBrowserSecondPopupDialog::closeEvent(QCloseEvent* event) {
  emit closing();
  CQV_Dialog::closeEvent(event);
}

// A button left out stays null, and its getter returns null.
ZAZFlowToolbar::ZAZFlowToolbar(QWidget* parent, bool withShowToolbars, bool withExit)
    : QWidget(parent), m_pShowToolbars(nullptr), m_pExit(nullptr) {
  setObjectName(QStringLiteral("flowToolbar"));
  // A plain QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (withShowToolbars) {
    m_pShowToolbars = new QPushButton(
        QIcon(QStringLiteral(":/VexoReader/Resources/new_ui/tool_toolbar.png")), QString(), this);
    m_pShowToolbars->setObjectName(QStringLiteral("btnShowToolbar"));
    m_pShowToolbars->setToolTip(tr("Show tool bars"));
    layout->addWidget(m_pShowToolbars);
  }
  if (withExit) {
    m_pExit = new QPushButton(QIcon(QStringLiteral(":/VexoReader/Resources/new_ui/tool_exit.png")),
                              QString(), this);
    m_pExit->setObjectName(QStringLiteral("btnExit"));
    m_pExit->setToolTip(tr("Exit"));
    layout->addWidget(m_pExit);
  }
  // Explicitly hidden, the bar does not appear together with its parent; the owner has to show it.
  hide();
}

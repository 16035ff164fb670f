/*
 * Lays out a fixed-size window with a read-only text area above an OK button, then fills the text
 * with the credits HTML. Positions are set by hand, adapted by the RFSA helpers, and the window is
 * centred after that.
 */
#include "VexoCreditsDialog.h"

#include <QHBoxLayout>

#include "ZazAboutDialog.h"

VexoCreditsDialog::VexoCreditsDialog(CRF_Reader* reader, QWidget* parent)
    : CQV_Dialog(reader, parent) {
  setObjectName(QStringLiteral("VexoCreditsDialog"));
  setWindowIcon(QIcon(QStringLiteral(":/VexoReader/Resources/vexo.png")));
  setFixedSize(640, 480);
  setWindowTitle(tr("Third-party Libraries"));
  horizontalLayoutWidget = new QWidget(this);
  horizontalLayoutWidget->setObjectName(QStringLiteral("horizontalLayoutWidget"));
  horizontalLayoutWidget->setGeometry(0, 0, 641, 441);
  QHBoxLayout* layout = new QHBoxLayout(horizontalLayoutWidget);
  layout->setSpacing(6);
  layout->setContentsMargins(0, 0, 0, 0);
  creditsTextEdit = new QTextEdit(horizontalLayoutWidget);
  creditsTextEdit->setObjectName(QStringLiteral("creditsTextEdit"));
  creditsTextEdit->setReadOnly(true);
  creditsTextEdit->setStyleSheet(QStringLiteral("QTextEdit{background:#fbfbfb;border:0px}"));
  layout->addWidget(creditsTextEdit);
  pushButton = new QPushButton(tr("OK"), this);
  pushButton->setObjectName(QStringLiteral("pushButton"));
  // The text area ends at y 441 and the button spans 448 to 476, inside the 480 pixel height.
  pushButton->setGeometry(530, 448, 93, 28);
  connect(pushButton, &QPushButton::clicked, this, &QDialog::accept);

  // These helpers receive only the widget, so the sizes and geometry they work on must already be
  // set.
  RFSA_AdaptWidgetMinimumSize(this);
  RFSA_AdaptWidgetMaximumSize(this);
  RFSA_AdaptWidgetSize(this);
  RFSA_AdaptWidgetGeometry(horizontalLayoutWidget);
  RFSA_AdaptWidgetGeometry(pushButton);
  RFSA_CenterWidget(this);
  creditsTextEdit->setHtml(VexoCreditsHtml());
}

/*
 * Builds the styled panel that a dialog puts its controls on.
 */
#include "VexoSmallDialogs.h"

#include <QHBoxLayout>
#include <QWidget>

QWidget* VX_MakeDialogRoot(QWidget* dialog, const QSize& size) {
  QWidget* root = new QWidget(dialog);
  root->setObjectName(QStringLiteral("__tabrix_dialog_root_widget__"));
  // The selector matches the object name set above, so the border does not spread to widgets
  // placed inside.
  root->setStyleSheet(
      QStringLiteral("QWidget#__tabrix_dialog_root_widget__  {background-color:#e5e5e5;border:2px "
                     "solid #e3e3e3;}"));
  root->setFixedSize(size);
  QHBoxLayout* layout = new QHBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root, 0, Qt::AlignHCenter | Qt::AlignVCenter);
  return root;
}

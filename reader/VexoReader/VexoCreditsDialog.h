// "Third-party Libraries": the credits page alone.
#ifndef VEXOCREDITSDIALOG_H
#define VEXOCREDITSDIALOG_H

#include <QPushButton>
#include <QTextEdit>

#include "framework/reader/rf_dialog_bases.h"

class VexoCreditsDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  VexoCreditsDialog(CRF_Reader* reader, QWidget* parent);

  // These widgets are children of the dialog, directly or through one another, and Qt deletes them
  // with it.
  QWidget* horizontalLayoutWidget;
  QTextEdit* creditsTextEdit;
  QPushButton* pushButton;
};

#endif  // VEXOCREDITSDIALOG_H

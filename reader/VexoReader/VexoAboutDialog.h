// The small older About box; its button opens the credits window.
#ifndef VEXOABOUTDIALOG_H
#define VEXOABOUTDIALOG_H

#include <QLabel>
#include <QPushButton>

#include "framework/reader/rf_dialog_bases.h"

class VexoAboutDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  VexoAboutDialog(CRF_Reader* reader, QWidget* parent);

  QLabel* label_4;
  QLabel* label;
  QLabel* label_3;
  QLabel* label_2;
  QPushButton* acknowledgementButton;
  QPushButton* okButton;

 public slots:
  void on_acknowledgementButton_clicked();
  void on_okButton_clicked();

 private:
  QWidget* m_pParent;
};

#endif  // VEXOABOUTDIALOG_H

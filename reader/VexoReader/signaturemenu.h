// The seal password pop-up: a prompt, a hidden-text field and OK, shown as
// a menu under the control that asked. Return or OK accepts; Escape or a
// click elsewhere closes it unaccepted.
#ifndef SIGNATUREMENU_H
#define SIGNATUREMENU_H

#include "framework/reader/rf_dialog_bases.h"

class QLabel;
class QLineEdit;
class QPushButton;

class signaturemenu : public CQV_Menu {
  Q_OBJECT
 public:
  signaturemenu(CRF_Reader* reader, QWidget* parent);
  QString textValue() const;
  void setLabelText(const QString& text);
  QLineEdit* LineEdit() const { return m_pLineEdit; }
  QPushButton* OkButton() const { return m_pButton; }

  int m_nAccepted = 0;

 public slots:
  void MenuAccept();
  void linefocus();

 private:
  QLineEdit* m_pLineEdit = nullptr;
  QLabel* m_pLabel = nullptr;
  QPushButton* m_pButton = nullptr;
};

#endif  // SIGNATUREMENU_H

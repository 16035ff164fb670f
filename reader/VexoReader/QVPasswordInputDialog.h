// A small modal dialog that asks for a password (hidden, digits hint).
#ifndef QV_PASSWORD_INPUT_DIALOG_H
#define QV_PASSWORD_INPUT_DIALOG_H

#include "framework/reader/rf_dialog_bases.h"

class QLabel;
class QLineEdit;
class QPushButton;

class QVPasswordInputDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  QVPasswordInputDialog(CRF_Reader* reader, QWidget* parent);
  QString GetPassword() const;
  QLineEdit* LineEdit() const { return m_pLineEdit; }

 public slots:
  void on_okButton_clicked();
  void on_cancelButton_clicked();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* m_pLabel = nullptr;
  QLineEdit* m_pLineEdit = nullptr;
  QPushButton* m_pOkButton = nullptr;
  QPushButton* m_pCancelButton = nullptr;
};

#endif  // QV_PASSWORD_INPUT_DIALOG_H

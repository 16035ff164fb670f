// The numeric input dialog (the page view's go-to-page dialog): digits
// only; a number outside the bounds shows in red but is still accepted,
// the caller decides what to do with it.
#ifndef CQV_VALUE_INPUT_DIALOG_H
#define CQV_VALUE_INPUT_DIALOG_H

#include "framework/reader/rf_dialog_bases.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class CQV_ValueInputDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  CQV_ValueInputDialog(CRF_Reader* reader, QWidget* parent);
  CQV_ValueInputDialog(CRF_Reader* reader, int lower, int upper, QWidget* parent);
  void setMaxMinValue(int lower, int upper);
  // The entered number; 0 before any input and after a number too large
  // for an int.
  int GetValue() const { return m_nValue; }
  QLineEdit* LineEdit() const { return m_pLineEdit; }
  QDialogButtonBox* ButtonBox() const { return m_pButtonBox; }

 public slots:
  void textChanged(const QString& text);
  void EditPressed();

 private:
  void SetupUi();
  void CheckColour(long long number);

  QWidget* m_pRoot = nullptr;
  QDialogButtonBox* m_pButtonBox = nullptr;
  QLineEdit* m_pLineEdit = nullptr;
  QLabel* m_pLabel = nullptr;
  int m_nLower = 0;
  int m_nUpper = 0;
  int m_nValue = 0;
};

#endif  // CQV_VALUE_INPUT_DIALOG_H

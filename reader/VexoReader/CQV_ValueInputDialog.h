// A small modal dialog that asks for one whole number within a range (the
// page to go to). The page-facing dialog options come with the page API.
#ifndef CQV_VALUE_INPUT_DIALOG_H
#define CQV_VALUE_INPUT_DIALOG_H

#include <QDialog>

class QSpinBox;

class CQV_ValueInputDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CQV_ValueInputDialog(QWidget* parent);
  // A range whose maximum lies below the minimum becomes the minimum alone.
  void SetRange(int minimum, int maximum);
  void SetValue(int value);
  int GetValue() const;

 private:
  QSpinBox* m_pSpin;
};

#endif  // CQV_VALUE_INPUT_DIALOG_H

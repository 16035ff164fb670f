#include "CQV_ValueInputDialog.h"

#include <QDialogButtonBox>
#include <QSpinBox>
#include <QVBoxLayout>

CQV_ValueInputDialog::CQV_ValueInputDialog(QWidget* parent) : QDialog(parent) {
  setModal(true);
  QVBoxLayout* layout = new QVBoxLayout(this);
  m_pSpin = new QSpinBox(this);
  layout->addWidget(m_pSpin);
  QDialogButtonBox* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CQV_ValueInputDialog::SetRange(int minimum, int maximum) {
  m_pSpin->setRange(minimum, maximum < minimum ? minimum : maximum);
}

void CQV_ValueInputDialog::SetValue(int value) { m_pSpin->setValue(value); }

int CQV_ValueInputDialog::GetValue() const { return m_pSpin->value(); }

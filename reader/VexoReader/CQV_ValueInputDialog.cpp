#include "CQV_ValueInputDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "VexoSmallDialogs.h"

CQV_ValueInputDialog::CQV_ValueInputDialog(CRF_Reader* reader, QWidget* parent)
    : CQV_Dialog(reader, parent) {
  SetupUi();
}

CQV_ValueInputDialog::CQV_ValueInputDialog(CRF_Reader* reader, int lower, int upper,
                                           QWidget* parent)
    : CQV_Dialog(reader, parent), m_nLower(lower), m_nUpper(upper) {
  SetupUi();
}

void CQV_ValueInputDialog::SetupUi() {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("CQV_ValueInputDialog"));
  resize(174, 86);
  m_pRoot = VX_MakeDialogRoot(this, QSize(172, 84));
  m_pLabel = new QLabel(m_pRoot);
  m_pLabel->setObjectName(QStringLiteral("label"));
  m_pLabel->setGeometry(10, 0, 152, 19);
  m_pLineEdit = new QLineEdit(m_pRoot);
  m_pLineEdit->setObjectName(QStringLiteral("lineEdit"));
  m_pLineEdit->setGeometry(10, 24, 152, 30);
  m_pLineEdit->setMinimumHeight(30);
  m_pLineEdit->setMaxLength(32767);
  m_pLineEdit->setClearButtonEnabled(true);
  m_pLineEdit->setInputMask(QString());
  m_pLineEdit->setText(QString());
  m_pLineEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_pLineEdit));
  m_pButtonBox = new QDialogButtonBox(m_pRoot);
  m_pButtonBox->setObjectName(QStringLiteral("buttonBox"));
  m_pButtonBox->setGeometry(4, 55, 164, 32);
  m_pButtonBox->setOrientation(Qt::Horizontal);
  m_pButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setWindowTitle(tr("Jump Page"));
  m_pLabel->setText(tr("Jump Page:"));
  m_pLineEdit->setPlaceholderText(tr("Enter the page number"));
  RFSA_AdaptWidgetSize(this);
  RFSA_AdaptWidgetGeometry(m_pLabel);
  RFSA_AdaptWidgetGeometry(m_pLineEdit);
  RFSA_AdaptWidgetGeometry(m_pButtonBox);
  m_pRoot->setFixedSize(RFSA_AdaptSize(QSize(172, 84)));
  connect(m_pLineEdit, &QLineEdit::textEdited, this, &CQV_ValueInputDialog::textChanged);
  connect(m_pLineEdit, &QLineEdit::returnPressed, this, &CQV_ValueInputDialog::EditPressed);
}

void CQV_ValueInputDialog::setMaxMinValue(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
}

void CQV_ValueInputDialog::textChanged(const QString& text) {
  if (text.isEmpty()) return;
  bool ok = false;
  const int number = text.toInt(&ok, 10);
  if (ok) {
    m_nValue = number;
    CheckColour(number);
  } else {
    // Too large for an int: no page, and shown as out of range.
    m_nValue = 0;
    CheckColour(static_cast<long long>(m_nUpper) + 1);
  }
}

void CQV_ValueInputDialog::EditPressed() { accept(); }

void CQV_ValueInputDialog::CheckColour(long long number) {
  const bool outside = number < m_nLower || number > m_nUpper;
  QPalette palette = this->palette();
  palette.setColor(QPalette::All, QPalette::Text, outside ? QColor(Qt::red) : QColor(Qt::black));
  setPalette(palette);
  // The style sheets of the dialog and its root stop the palette from
  // reaching the field, where the number is shown: it gets the colour too.
  QPalette field = m_pLineEdit->palette();
  field.setColor(QPalette::All, QPalette::Text, outside ? QColor(Qt::red) : QColor(Qt::black));
  m_pLineEdit->setPalette(field);
}

#include "QVPasswordInputDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

#include "VexoSmallDialogs.h"

QVPasswordInputDialog::QVPasswordInputDialog(CRF_Reader* reader, QWidget* parent)
    : CQV_Dialog(reader, parent) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("QVPasswordInputDialog"));
  resize(218, 128);
  QWidget* root = VX_MakeDialogRoot(this, QSize(218, 128));
  m_pLabel = new QLabel(root);
  m_pLabel->setObjectName(QStringLiteral("label"));
  m_pLabel->setGeometry(10, 10, 201, 32);
  m_pLineEdit = new QLineEdit(root);
  m_pLineEdit->setObjectName(QStringLiteral("lineEdit"));
  m_pLineEdit->setGeometry(10, 50, 201, 32);
  m_pLineEdit->setEchoMode(QLineEdit::Password);
  m_pLineEdit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                   Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText |
                                   Qt::ImhDigitsOnly);
  m_pOkButton = new QPushButton(root);
  m_pOkButton->setObjectName(QStringLiteral("okButton"));
  m_pOkButton->setGeometry(10, 85, 100, 32);
  m_pOkButton->setAutoDefault(true);
  m_pCancelButton = new QPushButton(root);
  m_pCancelButton->setObjectName(QStringLiteral("cancelButton"));
  m_pCancelButton->setGeometry(110, 85, 100, 32);
  setWindowTitle(tr("Tips"));
  m_pLabel->setText(tr("Please input password:"));
  m_pOkButton->setText(tr("Ok"));
  m_pCancelButton->setText(tr("Cancel"));
  QMetaObject::connectSlotsByName(this);
}

QString QVPasswordInputDialog::GetPassword() const { return m_pLineEdit->text(); }

void QVPasswordInputDialog::on_okButton_clicked() { accept(); }

void QVPasswordInputDialog::on_cancelButton_clicked() { reject(); }

void QVPasswordInputDialog::showEvent(QShowEvent* event) {
  CQV_Dialog::showEvent(event);
  m_pLineEdit->setFocus();
}

#include "VexoAboutDialog.h"

#include <QPixmap>

#include "VexoCreditsDialog.h"

VexoAboutDialog::VexoAboutDialog(CRF_Reader* reader, QWidget* parent)
    : CQV_Dialog(reader, parent), m_pParent(parent) {
  setObjectName(QStringLiteral("VexoAboutDialog"));
  setWindowIcon(QIcon(QStringLiteral(":/VexoReader/Resources/vexo.png")));
  setFixedSize(412, 137);
  setWindowTitle(tr("About"));
  label_4 = new QLabel(this);
  label_4->setObjectName(QStringLiteral("label_4"));
  label_4->setGeometry(20, 20, 61, 61);
  label_4->setPixmap(QPixmap(QStringLiteral(":/VexoReader/Resources/vexo.png")));
  label_4->setScaledContents(true);
  label = new QLabel(tr("Tabrix 1.0"), this);
  label->setObjectName(QStringLiteral("label"));
  label->setGeometry(100, 20, 291, 16);
  label_3 = new QLabel(tr("Made by the Lumivo developers"), this);
  label_3->setObjectName(QStringLiteral("label_3"));
  label_3->setGeometry(100, 40, 281, 16);
  label_2 = new QLabel(this);
  label_2->setObjectName(QStringLiteral("label_2"));
  label_2->setGeometry(100, 60, 261, 16);
  label_2->setTextFormat(Qt::RichText);
  label_2->setText(
      QStringLiteral("<a href=\"https://www.lumivo.example/\">www.lumivo.example</a>"));
  label_2->setOpenExternalLinks(true);
  acknowledgementButton = new QPushButton(tr("Third-party Libraries"), this);
  acknowledgementButton->setObjectName(QStringLiteral("acknowledgementButton"));
  acknowledgementButton->setGeometry(90, 100, 93, 28);
  okButton = new QPushButton(tr("OK"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setGeometry(230, 100, 93, 28);
  QMetaObject::connectSlotsByName(this);
  RFSA_AdaptWidgetMinimumSize(this);
  RFSA_AdaptWidgetMaximumSize(this);
  RFSA_AdaptWidgetSize(this);
  for (QWidget* w : {static_cast<QWidget*>(label_4), static_cast<QWidget*>(label),
                     static_cast<QWidget*>(label_3), static_cast<QWidget*>(label_2),
                     static_cast<QWidget*>(acknowledgementButton), static_cast<QWidget*>(okButton)})
    RFSA_AdaptWidgetGeometry(w);
  RFSA_CenterWidget(this);
}

void VexoAboutDialog::on_okButton_clicked() { accept(); }

void VexoAboutDialog::on_acknowledgementButton_clicked() {
  accept();
  VexoCreditsDialog credits(GetReader(), m_pParent);
  credits.exec();
}

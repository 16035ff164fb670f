#include "field_replace_dialog.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "designer_fields.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"

namespace {

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }
vx_wstring W(const QString& text) { return RF_QString2VXWS(text); }

}  // namespace

VexoFieldReplaceDialog::VexoFieldReplaceDialog(CRF_Reader* reader, QWidget* parent)
    : CQV_Dialog(reader, parent) {
  setObjectName("VexoFieldReplaceDialog");
  setWindowTitle(tr("Field Replace"));
  setFixedSize(466, 210);
  m_pLabel = new QLabel(tr("String:"), this);
  m_pLabel->setObjectName("label");
  m_pLabel->setGeometry(20, 50, 81, 31);
  m_pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_pSource = new QLineEdit(this);
  m_pSource->setObjectName("sourceStringLineEdit");
  m_pSource->setGeometry(110, 50, 319, 31);
  m_pSource->setMinimumHeight(21);
  m_pLabel2 = new QLabel(tr("Replace by:"), this);
  m_pLabel2->setObjectName("label_2");
  m_pLabel2->setGeometry(18, 100, 83, 31);
  m_pLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_pReplace = new QLineEdit(this);
  m_pReplace->setObjectName("replaceStringLineEdit");
  m_pReplace->setGeometry(110, 100, 319, 31);
  // What a replace left alone and why; the dialog stays open while it
  // shows something.
  m_pReason = new QLabel(this);
  m_pReason->setObjectName("reasonLabel");
  m_pReason->setGeometry(20, 134, 426, 24);
  m_pReason->setWordWrap(true);
  m_pReason->setStyleSheet(QStringLiteral("color: #b00020;"));
  m_pReason->hide();
  m_pReplaceButton = new QPushButton(tr("Replace"), this);
  m_pReplaceButton->setObjectName("replacePushButton");
  m_pReplaceButton->setGeometry(220, 160, 93, 31);
  m_pCancelButton = new QPushButton(tr("Cancel"), this);
  m_pCancelButton->setObjectName("cancelPushButton");
  m_pCancelButton->setGeometry(330, 160, 93, 31);
  connect(m_pReplaceButton, &QPushButton::clicked, this,
          &VexoFieldReplaceDialog::on_replacePushButton_clicked);
  connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  AdaptSceenForUI();
  RFSA_CenterWidget(this);
}

void VexoFieldReplaceDialog::AdaptSceenForUI() {
  RFSA_AdaptWidgetMinimumSize(this);
  RFSA_AdaptWidgetMaximumSize(this);
  RFSA_AdaptWidgetSize(this);
  for (QWidget* child : {static_cast<QWidget*>(m_pLabel), static_cast<QWidget*>(m_pSource),
                         static_cast<QWidget*>(m_pLabel2), static_cast<QWidget*>(m_pReplace),
                         static_cast<QWidget*>(m_pReplaceButton),
                         static_cast<QWidget*>(m_pCancelButton), static_cast<QWidget*>(m_pReason)})
    RFSA_AdaptWidgetGeometry(child);
}

void VexoFieldReplaceDialog::on_replacePushButton_clicked() {
  QString source = m_pSource->text();
  if (source.isEmpty()) {
    m_pSource->setFocus();
    return;
  }
  QString target = m_pReplace->text();
  if (target == source) {
    accept();
    return;
  }
  CRF_Reader* reader = GetReader();
  ReplaceInDocument(reader ? reader->GetCurrentDocument() : nullptr, source, target);
  if (m_Reasons.isEmpty()) {
    accept();
    return;
  }
  // Something was left alone: the person reads why and may type again.
  QString text = m_Reasons.first();
  if (m_Reasons.size() > 1)
    text += QLatin1Char(' ') + tr("(and %1 more)").arg(m_Reasons.size() - 1);
  if (!m_Replaced.isEmpty())
    text = tr("%1 renamed.").arg(m_Replaced.size()) + QLatin1Char(' ') + text;
  m_pReason->setText(text);
  // The buttons move below the reason, the dialog grows to hold both.
  const int top = m_pReplace->geometry().bottom() + 6;
  const int height = m_pReason->heightForWidth(m_pReason->width());
  m_pReason->setGeometry(m_pReason->x(), top, m_pReason->width(), height);
  const int buttons = top + height + 8;
  m_pReplaceButton->move(m_pReplaceButton->x(), buttons);
  m_pCancelButton->move(m_pCancelButton->x(), buttons);
  setFixedHeight(qMax(this->height(), buttons + m_pCancelButton->height() + 16));
  m_pReason->show();
  m_pReplace->setFocus();
  m_pReplace->selectAll();
}

int VexoFieldReplaceDialog::ReplaceInDocument(CRF_Document* document, const QString& source,
                                              const QString& target) {
  m_Replaced.clear();
  m_Refused.clear();
  m_Reasons.clear();
  if (!document || source.isEmpty() || source == target) return 0;
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  if (!pdfForm) return 0;
  QStringList names;
  int count = pdfForm->CountFields();
  for (int i = 0; i < count; i++) {
    pdf_form_field* field = pdfForm->GetField(static_cast<unsigned>(i));
    if (field) names << Q(field->GetFullName());
  }
  int changed = 0;
  for (const QString& oldName : names) {
    if (!oldName.contains(source, Qt::CaseSensitive)) {
      qDebug().noquote() << "Field ignore1:" << oldName;
      continue;
    }
    QString newName = oldName;
    newName.replace(source, target, Qt::CaseSensitive);
    vx_wstring oldW = W(oldName), newW = W(newName);
    if (!RF_IsValidFieldName(newW)) {
      qWarning().noquote() << "Field replace refused, empty name part:" << oldName << "->"
                           << newName;
      m_Refused << oldName + QStringLiteral(" -> ") + newName;
      m_Reasons << tr("%1 would become \"%2\", a name with an empty part.").arg(oldName, newName);
      continue;
    }
    pdf_form_field* field = pdfForm->GetField(0, oldW);
    pdf_form_field* other = pdfForm->GetField(0, newW);
    if (!field || (other && other != field)) {
      qDebug().noquote() << "Field ignore2:" << oldName << "->" << newName;
      m_Refused << oldName + QStringLiteral(" -> ") + newName;
      m_Reasons << tr("%1 is not renamed: %2 is the name of another field.").arg(oldName, newName);
      continue;
    }
    if (other == field) {
      // The new name is an ancestor of this field: nothing to move.
      m_Refused << oldName + QStringLiteral(" -> ") + newName;
      m_Reasons << tr("%1 is not renamed: %2 already holds it.").arg(oldName, newName);
      continue;
    }
    vx_array_tmpl<pdf_form_control*> olds, news;
    for (int k = 0; k < field->CountControls(); k++) olds.Add(field->GetControl(k));
    int moved = 0;
    for (int k = 0; k < olds.GetSize(); k++) {
      pdf_form_control* control = olds[k];
      if (RF_RenameDesignerControl(form, control, newW)) moved++;
      news.Add(control);
    }
    if (!moved) {
      m_Refused << oldName + QStringLiteral(" -> ") + newName;
      m_Reasons << tr("%1 is not renamed: the form refused the name %2.").arg(oldName, newName);
      continue;
    }
    if (document->m_pFrame) document->m_pFrame->UpdateControls(olds, news);
    qDebug().noquote() << "Field replace:" << oldName << "->" << newName;
    m_Replaced << oldName + QStringLiteral(" -> ") + newName;
    changed++;
  }
  if (changed) document->SetModified(1, 1);
  if (!changed && m_Reasons.isEmpty())
    m_Reasons << tr("No field name contains \"%1\".").arg(source);
  return changed;
}

/*
 * Asks for the reason of a clearing, chosen from a list or typed. A choice in the box is copied
 * into the text field, and GetReason reads only that field, so a listed reason can still be
 * edited. Each change of the text updates the Clear button, which is enabled only while there is
 * text. exec() returns 1 after Clear and 0 after Cancel.
 */
#include "Signature/SG_ClearDialog.h"

#include <QHBoxLayout>

#include "Signature/SG_Module.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_reader.h"

// Fixes only the row height; the width remains what the base class computes.
QSize SG_SignClearDlgItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(32);
  return size;
}

SG_SignClearDlg::SG_SignClearDlg(CSG_Module* module, QWidget* parent)
    : CQV_Dialog(module ? module->GetReader() : nullptr, parent), m_pModule(module) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setObjectName("SG_SignClearDlg");
  setWindowTitle(tr("Clear Signature"));
  resize(368, 183);
  m_pRoot = new QWidget(this);
  m_pRoot->setObjectName("__tabrix_dialog_root_widget__");
  m_pRoot->setFixedSize(368, 181);
  m_pCancelButton = new QPushButton(tr("Cancel"), m_pRoot);
  m_pCancelButton->setObjectName("cancelButton");
  m_pCancelButton->setGeometry(250, 140, 101, 31);
  m_pReasonTextEdit = new QTextEdit(m_pRoot);
  m_pReasonTextEdit->setObjectName("reasonTextEdit");
  m_pReasonTextEdit->setGeometry(83, 60, 271, 61);
  m_pReasonTextEdit->setFrameShape(QFrame::StyledPanel);
  m_pReasonTextEdit->setFrameShadow(QFrame::Plain);
  // Reasons are plain text: what the user pastes is not interpreted.
  m_pReasonTextEdit->setAcceptRichText(false);
  m_pClearButton = new QPushButton(tr("Clear"), m_pRoot);
  m_pClearButton->setObjectName("clearButton");
  m_pClearButton->setGeometry(140, 140, 101, 31);
  m_pLabel = new QLabel(tr("Reason:"), m_pRoot);
  m_pLabel->setObjectName("label");
  m_pLabel->setGeometry(10, 20, 71, 31);
  m_pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_pLabel->setTextFormat(Qt::PlainText);
  m_pReasonComboBox = new QComboBox(m_pRoot);
  m_pReasonComboBox->setObjectName("reasonComboBox");
  m_pReasonComboBox->setGeometry(83, 20, 271, 31);
  connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_pClearButton, &QPushButton::clicked, this, &SG_SignClearDlg::on_clearButton_clicked);
  connect(m_pReasonTextEdit, &QTextEdit::textChanged, this,
          &SG_SignClearDlg::on_reasonTextEdit_textChanged);
  connect(m_pReasonComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &SG_SignClearDlg::on_reasonComboBox_currentIndexChanged);
  QHBoxLayout* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pRoot, 0, Qt::AlignHCenter | Qt::AlignVCenter);
  m_pReasonTextEdit->setPlaceholderText(tr("Please choose or input your reason!"));
  m_pReasonComboBox->setItemDelegate(new SG_SignClearDlgItemDelegate(m_pReasonComboBox));
  InitializeReasonComboBox();
  // Set last: adding the first item to the empty box makes it current and signals a change, which
  // the handler must not take for a choice by the user.
  m_bInitialised = 1;
}

vx_wstring SG_SignClearDlg::GetReason() const {
  return RF_QString2VXWS(m_pReasonTextEdit->toPlainText());
}

// The index is -1 when the box has no current item. The text comes from the item's data, not its
// caption, so choosing "Empty" clears the field instead of writing that word. Setting the text
// signals textChanged, which in turn updates the Clear button.
void SG_SignClearDlg::on_reasonComboBox_currentIndexChanged(int index) {
  if (!m_bInitialised || index < 0) return;
  m_pReasonTextEdit->setPlainText(m_pReasonComboBox->itemData(index).toString());
}

void SG_SignClearDlg::on_reasonTextEdit_textChanged() { UpdateButtonStates(); }

// 1 equals QDialog::Accepted and is the value SG_AskClearReason tests for.
void SG_SignClearDlg::on_clearButton_clicked() { done(1); }

void SG_SignClearDlg::UpdateButtonStates() {
  m_pClearButton->setEnabled(!m_pReasonTextEdit->toPlainText().isEmpty());
}

// Puts an item with empty data first, then the reader's reasons with the same text as caption and
// data. The dialog therefore opens with no reason, showing the placeholder, and Clear stays
// disabled until one is chosen or typed. Without a reader the list has just the empty item.
void SG_SignClearDlg::InitializeReasonComboBox() {
  m_pReasonComboBox->addItem(tr("Empty"), QString());
  CRF_Reader* reader = m_pModule ? m_pModule->GetReader() : nullptr;
  if (reader) {
    for (const QString& reason : reader->m_SignatureReasons)
      m_pReasonComboBox->addItem(reason, reason);
  }
  if (m_pReasonComboBox->count() > 0)
    m_pReasonTextEdit->setPlainText(m_pReasonComboBox->itemData(0).toString());
  // Called directly, because setting an empty text in an empty field need not signal a change, and
  // the button would then keep its initial enabled state.
  UpdateButtonStates();
}

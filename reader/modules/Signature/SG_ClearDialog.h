// The dialog that asks for the reason before a signature is cleared: a
// list of predefined reasons, the reason's text and "Clear" / "Cancel".
#ifndef SG_CLEARDIALOG_H
#define SG_CLEARDIALOG_H

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextEdit>

#include "framework/reader/rf_dialog_bases.h"
#include "vx/vx_string.h"

class CSG_Module;

class SG_SignClearDlgItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class SG_SignClearDlg : public CQV_Dialog {
  Q_OBJECT
 public:
  SG_SignClearDlg(CSG_Module* module, QWidget* parent);
  // The plain text of the reason box.
  vx_wstring GetReason() const;
  QComboBox* ReasonBox() const { return m_pReasonComboBox; }
  QTextEdit* ReasonText() const { return m_pReasonTextEdit; }
  QPushButton* ClearButton() const { return m_pClearButton; }
  QPushButton* CancelButton() const { return m_pCancelButton; }

 private slots:
  void on_reasonComboBox_currentIndexChanged(int index);
  void on_reasonTextEdit_textChanged();
  void on_clearButton_clicked();

 private:
  void UpdateButtonStates();
  void InitializeReasonComboBox();

  QWidget* m_pRoot = nullptr;
  QPushButton* m_pCancelButton = nullptr;
  QTextEdit* m_pReasonTextEdit = nullptr;
  QPushButton* m_pClearButton = nullptr;
  QLabel* m_pLabel = nullptr;
  QComboBox* m_pReasonComboBox = nullptr;
  unsigned m_bInitialised = 0;
  CSG_Module* m_pModule;
};

#endif  // SG_CLEARDIALOG_H

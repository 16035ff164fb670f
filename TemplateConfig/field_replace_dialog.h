// "Field Replace": renames every field of the current document whose full
// name holds a string, replacing each occurrence. Locks and form
// configuration entries follow; the designer frame hears of every widget
// replaced.
#ifndef TEMPLATECONFIG_FIELD_REPLACE_DIALOG_H
#define TEMPLATECONFIG_FIELD_REPLACE_DIALOG_H

#include <QStringList>

#include "framework/reader/rf_dialog_bases.h"

class CRF_Document;
class QLabel;
class QLineEdit;
class QPushButton;

class VexoFieldReplaceDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  VexoFieldReplaceDialog(CRF_Reader* reader, QWidget* parent);
  void AdaptSceenForUI();

  QLineEdit* GetSourceEdit() const { return m_pSource; }
  QLineEdit* GetReplaceEdit() const { return m_pReplace; }
  // The renames done and the names refused by the last replace, as
  // "old -> new" lines.
  QStringList GetReplaced() const { return m_Replaced; }
  QStringList GetRefused() const { return m_Refused; }
  // Why the last replace left names alone, one line per reason, as the
  // dialog shows them while it stays open.
  QStringList GetReasons() const { return m_Reasons; }
  QLabel* GetReasonLabel() const { return m_pReason; }

  // The work of the replace button on a document; the number of fields
  // renamed.
  int ReplaceInDocument(CRF_Document* document, const QString& source, const QString& target);

 private slots:
  void on_replacePushButton_clicked();

 private:
  QLabel* m_pLabel;
  QLineEdit* m_pSource;
  QLabel* m_pLabel2;
  QLineEdit* m_pReplace;
  QPushButton* m_pReplaceButton;
  QPushButton* m_pCancelButton;
  QLabel* m_pReason;
  QStringList m_Replaced;
  QStringList m_Refused;
  QStringList m_Reasons;
};

#endif  // TEMPLATECONFIG_FIELD_REPLACE_DIALOG_H

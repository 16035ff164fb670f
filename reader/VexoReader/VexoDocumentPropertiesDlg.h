// "Document Attributes": the current document's file, information and
// page, and what the user may do with it. It only displays.
#ifndef VEXODOCUMENTPROPERTIESDLG_H
#define VEXODOCUMENTPROPERTIESDLG_H

#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>

#include "framework/reader/rf_dialog_bases.h"

class CRF_Document;

// Non-zero when every form field of the document is read-only or it has
// none; makes the document's form layer when it has none yet.
int IsAllFieldsLocked(CRF_Document* document);

class VexoDocumentPropertiesDlg : public CQV_Dialog {
  Q_OBJECT
 public:
  VexoDocumentPropertiesDlg(CRF_Reader* reader, QWidget* parent);

  void AdaptSceenForUI();
  void InitDocumentAttributes();
  void InitSecurity();
  // A value label by object name ("titleLabel", "printLabel" ...).
  QLabel* Value(const QString& name) const { return m_Values.value(name); }

  QTabWidget* tabWidget;
  QPushButton* okButton;

 private:
  QMap<QString, QLabel*> m_Values;
  QList<QWidget*> m_Adapted;
};

#endif  // VEXODOCUMENTPROPERTIESDLG_H

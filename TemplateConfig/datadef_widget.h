// The designer's data-definition panel: the trial's definitions by
// table, narrowed by a search key. A double-click on one binds the selected
// field to it, or, with the field-select tool, every picked field.
#ifndef TEMPLATECONFIG_DATADEF_WIDGET_H
#define TEMPLATECONFIG_DATADEF_WIDGET_H

#include <QDockWidget>
#include <QString>
#include <QStringList>

#include "vx/vx_string.h"

class CQV_TreeWidget;
class CRF_DataSpec;
class CRF_Document;
class CRF_LogicalScript;
class CRF_Reader;
class QLineEdit;
class QTreeWidgetItem;

class VexoDataDefWidget : public QDockWidget {
  Q_OBJECT
 public:
  VexoDataDefWidget(CRF_Reader* reader, QWidget* parent = nullptr);
  ~VexoDataDefWidget() override;

  void LoadDefinitionsFromDocument(CRF_Document* document);
  void ReloadDefinitionsFromDocument(CRF_Document* document);
  // Binds every control picked with the field-select tool, naming them
  // base name + number from `first`. Controls whose new name belongs to a
  // field of another kind, and renames the form refuses, are skipped and
  // listed in one "Tips" box. The number of controls bound.
  int BatchApplyDataSpec(CRF_Document* document, CRF_DataSpec* def, CRF_LogicalScript* script,
                         const vx_wstring& baseName, int first);
  // The new field name and first number an extension gives (Algorithms of
  // the double-click); exposed for the window and tests.
  static QString NewFieldName(const CRF_DataSpec* def, const QString& extension, bool batch,
                              int* first);

  QLineEdit* GetSearchEdit() const { return m_pSearchEdit; }
  QLineEdit* GetExtentEdit() const { return m_pExtentEdit; }
  CQV_TreeWidget* GetTree() const { return m_pTree; }
  // What the last "Tips" box said (its text and details), for the window.
  QString GetLastTips() const { return m_LastTips; }

 private slots:
  void on_defTreeWidget_itemDoubleClicked(QTreeWidgetItem* item, int column);
  void on_fieldSearchLineEdit_returnPressed();
  void on_fieldExtentLineEdit_returnPressed();

 private:
  void SingleApply(CRF_Document* document, CRF_DataSpec* def, const vx_wstring& newName);
  void ShowTips(const QString& details);

  CRF_Reader* m_pReader;
  QLineEdit* m_pSearchEdit;
  QLineEdit* m_pExtentEdit;
  CQV_TreeWidget* m_pTree;
  QString m_LastTips;
};

#endif  // TEMPLATECONFIG_DATADEF_WIDGET_H

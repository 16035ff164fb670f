// The designer's field list: one item per page, under it the page's
// widgets in reading order, radio widgets gathered under a group item per
// field and page. Clicking an item selects its widget in the document;
// renames and export-value changes update the items in place.
#ifndef TEMPLATECONFIG_FIELDS_WIDGET_H
#define TEMPLATECONFIG_FIELDS_WIDGET_H

#include <QDockWidget>
#include <QMap>
#include <QString>

#include "vx/vx_array.h"

class CRF_Document;
class CRF_Reader;
class QTreeWidget;
class QTreeWidgetItem;
class pdf_form_control;

class VexoFieldsWidget : public QDockWidget {
  Q_OBJECT
 public:
  enum ItemType : int { WidgetItem = 1, GroupItem = 2 };

  VexoFieldsWidget(CRF_Reader* reader, QWidget* parent = nullptr);
  ~VexoFieldsWidget() override;

  void LoadFieldsFromDocument(CRF_Document* document);
  void ReloadFieldsFromDocument(CRF_Document* document);
  void SetSelectedControl(pdf_form_control* control);
  pdf_form_control* GetSelectedControl() const;
  void UpdateControl(pdf_form_control* control);
  void UpdateControls(vx_array_tmpl<pdf_form_control*>& oldControls,
                      vx_array_tmpl<pdf_form_control*>& newControls);

  QTreeWidget* GetTree() const { return m_pTree; }
  QTreeWidgetItem* GetControlItem(pdf_form_control* control) const {
    return m_ControlMap.value(control, nullptr);
  }

 signals:
  void widgetClicked(pdf_form_control* pControl);

 private slots:
  void on_itemClicked(QTreeWidgetItem* item, int column);

 private:
  CRF_Reader* m_pReader;
  QTreeWidget* m_pTree;
  QMap<pdf_form_control*, QTreeWidgetItem*> m_ControlMap;
};

// The radio group item of a full field name (the first in pre-order), or
// null.
QTreeWidgetItem* FindFieldTreeItem(QTreeWidget* tree, const QString& fieldName);
// Where the item goes among the parent's children: before the first child
// of a greater widget index, else at the end.
int FindInsertIndex(QTreeWidgetItem* parent, QTreeWidgetItem* item);

#endif  // TEMPLATECONFIG_FIELDS_WIDGET_H

// The dictionaries panel on the right of a document frame: the reader's
// global dictionaries as a tree; a click on an entry types its text into
// the focused fillable text field. The form configuration's dictionaries
// are loaded into a second tree that stays hidden.
#ifndef VEXO_DICT_WIDGET_H
#define VEXO_DICT_WIDGET_H

#include <QStyledItemDelegate>
#include <QWidget>

class CQV_TreeWidget;
class CRF_Document;
class CRF_Reader;
class QTreeWidgetItem;

class VexoDictItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class VexoDictWidget : public QWidget {
  Q_OBJECT
 public:
  VexoDictWidget(CRF_Reader* reader, QWidget* parent);
  ~VexoDictWidget() override;
  void LoadDictsFromDocument(CRF_Document* doc);
  void ReloadDictsFromDocument(CRF_Document* doc);
  // Types the text into the focused field when every condition holds;
  // whether it did.
  bool InsertIntoFocusedField(const QString& text);
  CQV_TreeWidget* GetDictTree() const { return m_pDictTree; }
  CQV_TreeWidget* GetFormConfigTree() const { return m_pFormTree; }

 public slots:
  void on_dictTreeWidget_itemClicked(QTreeWidgetItem* item, int column);
  void on_dictTreeWidget_itemDoubleClicked(QTreeWidgetItem* item, int column);

 private:
  CRF_Reader* m_pReader;
  CQV_TreeWidget* m_pDictTree;
  CQV_TreeWidget* m_pFormTree;
};

#endif  // VEXO_DICT_WIDGET_H

// The bookmarks panel: the document's outline as a collapsed tree; a
// double click goes to the item's destination, else runs its action.
#ifndef VEXO_BOOKMARK_WIDGET_H
#define VEXO_BOOKMARK_WIDGET_H

#include <QWidget>

class CQV_TreeWidget;
class CRF_Document;
class QTreeWidgetItem;
class VexoNavigateBackWidget;

class VexoBookmarkWidget : public QWidget {
  Q_OBJECT
 public:
  VexoBookmarkWidget(CRF_Document* doc, QWidget* parent);
  void LoadBookmarksFromDocument(CRF_Document* doc);
  // Goes to the item's bookmark; false when it has none to follow.
  bool DoLink(QTreeWidgetItem* item);
  CQV_TreeWidget* GetTree() const { return m_pTree; }
  VexoNavigateBackWidget* GetHeader() const { return m_pHeader; }
  CRF_Document* m_pDocument;

 public slots:
  void onDoubleClickItem(QTreeWidgetItem* item, int column);

 private:
  VexoNavigateBackWidget* m_pHeader;
  CQV_TreeWidget* m_pTree;
};

#endif  // VEXO_BOOKMARK_WIDGET_H

/*
 * Builds the outline panel and follows its items. The constructor loads the tree once, storing in
 * each item the object number of its bookmark. A double click hands the item to DoLink, which
 * looks the object up again in the document and goes to its destination or runs its action.
 */
#include "VexoBookmarkWidget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

#include "VexoNavigateBar.h"
#include "framework/document/rf_action_handler.h"
#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "pdf/pdf_bookmark.h"
#include "pdf/pdf_document.h"

VexoBookmarkWidget::VexoBookmarkWidget(CRF_Document* doc, QWidget* parent)
    : QWidget(parent), m_pDocument(doc) {
  setObjectName(QStringLiteral("bookmarkWidget"));
  m_pHeader = new VexoNavigateBackWidget(this);
  m_pHeader->SetLabelText(tr("Bookmarks"));
  m_pTree = new CQV_TreeWidget(this);
  m_pTree->setObjectName(QStringLiteral("qv_bookmark_tree"));
  m_pTree->setColumnCount(1);
  m_pTree->setFrameShape(QFrame::NoFrame);
  m_pTree->setHeaderHidden(true);
  m_pTree->setTextElideMode(Qt::ElideNone);
  connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, &VexoBookmarkWidget::onDoubleClickItem);
  VexoLayOutPanel(this, m_pHeader, nullptr, m_pTree);
  LoadBookmarksFromDocument(doc);
}

// Appends to the tree without clearing it. The flat list is nested by depth: parents holds the
// chain of open ancestors, so its size is the depth a new item may take. For depths 0, 1, 1, 0 the
// second and third items go under the first, and the fourth is top level again.
void VexoBookmarkWidget::LoadBookmarksFromDocument(CRF_Document* doc) {
  pdf_document* pdf = doc ? doc->GetPDFDocument() : nullptr;
  if (!pdf) return;
  // The engine's walk visits each item once and stops at its depth bound,
  // so looping outlines end.
  vx_array_tmpl<pdf_dictionary*> items;
  vx_array_tmpl<int> depths;
  pdf_bookmark_tree(pdf).EnumItems(items, &depths);
  const QIcon icon(QStringLiteral(":/VexoReader/Resources/Navigate_Bookmark_Icon.png"));
  QList<QTreeWidgetItem*> parents;
  for (int i = 0; i < items.GetSize(); i++) {
    const int depth = depths[i];
    while (parents.size() > depth) parents.removeLast();
    const vx_wstring title = pdf_bookmark(items[i]).GetTitle();
    QTreeWidgetItem* item =
        parents.isEmpty() ? new QTreeWidgetItem(m_pTree) : new QTreeWidgetItem(parents.last());
    item->setText(0, QString::fromWCharArray(title.c_str(), title.GetLength()));
    item->setData(0, Qt::DecorationRole, icon);
    // The number finds the item again; a pointer could outlive it.
    item->setData(0, Qt::UserRole, items[i]->GetObjNum());
    // An item whose depth skips a level hangs under the last known parent and is not itself kept
    // as one.
    if (parents.size() == depth) parents.append(item);
  }
  m_pTree->collapseAll();
}

void VexoBookmarkWidget::onDoubleClickItem(QTreeWidgetItem* item, int) {
  if (item) DoLink(item);
}

bool VexoBookmarkWidget::DoLink(QTreeWidgetItem* item) {
  pdf_document* pdf = m_pDocument ? m_pDocument->GetPDFDocument() : nullptr;
  // Number 0 means there is nothing to look up, so such an item is not followed.
  const uint32_t objnum = item ? item->data(0, Qt::UserRole).toUInt() : 0;
  pdf_object* obj = pdf && objnum ? pdf->GetIndirectObject(objnum) : nullptr;
  if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) return false;
  pdf_bookmark bookmark(obj->GetDict());
  // m_pDocument cannot be null here, since obj was found through it.
  CRF_DocView* view = m_pDocument->GetCurrentDocView();
  pdf_dest dest = bookmark.GetDest(pdf);
  // A destination settles the result: without a view this returns false and the action is not
  // tried.
  if (!dest.IsNull()) return view && view->GotoPage(dest);
  pdf_action action = bookmark.GetAction();
  if (action.IsNull()) return false;
  CRF_ActionHandler* handler = CRF_App::Get() ? CRF_App::Get()->GetActionHandler() : nullptr;
  return handler && handler->DoAction_BookMark(&bookmark, action, (pdf_aaction::AActionType)3,
                                               m_pDocument, view);
}

// Drop-down rows of the settings dialogs' combo boxes: 32 scaled pixels high.
#ifndef CRF_MENU_ITEM_DELEGATE_H
#define CRF_MENU_ITEM_DELEGATE_H

#include <QStyledItemDelegate>

class CRF_MenuItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit CRF_MenuItemDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  // The base width; the height RFSA_AdaptHeight(32).
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

#endif  // CRF_MENU_ITEM_DELEGATE_H

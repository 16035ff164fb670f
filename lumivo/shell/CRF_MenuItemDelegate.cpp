/*
 * Keeps the row width the base delegate computes and replaces only the height with a scaled one.
 */
#include "CRF_MenuItemDelegate.h"

#include "framework/reader/rf_dialog_bases.h"

QSize CRF_MenuItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(RFSA_AdaptHeight(32));
  return size;
}

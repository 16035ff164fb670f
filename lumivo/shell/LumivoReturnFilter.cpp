/*
 * Swallows Return and Enter before a dialog's push buttons see them, using one filter object for
 * all buttons that exist when Install runs.
 */
#include "LumivoReturnFilter.h"

#include <QKeyEvent>
#include <QPushButton>

bool LV_IsReturnKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void LumivoReturnFilter::Install(QWidget* dialog) {
  LumivoReturnFilter* filter = new LumivoReturnFilter(dialog);
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    button->installEventFilter(filter);
}

bool LumivoReturnFilter::eventFilter(QObject* watched, QEvent* event) {
  if (LV_IsReturnKey(event)) {
    // An ignored key goes on to the button's parent widget, although the button itself never gets
    // it.
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

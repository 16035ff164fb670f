#include "FormFiller/pickers/PFF_PickerMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"

PFF_PickerMenu::PFF_PickerMenu(CRF_Reader* reader, CRF_Widget* widget, QWidget* parent)
    : CQV_Menu(reader, parent), m_pWidget(widget) {}

void PFF_PickerMenu::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->accept();
    m_bAccepted = 1;
    hide();
    JumpToTabField();
    return;
  }
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
      (!TabNeedsNativeKey() || event->nativeVirtualKey() != 0)) {
    event->accept();
    hide();
    JumpToNeighbour(key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
    return;
  }
  CQV_Menu::keyPressEvent(event);
}

void PFF_PickerMenu::JumpToTabField() {
  if (!m_pWidget) return;
  const vx_wstring next = m_pWidget->GetTabField();
  CRF_Document* doc = m_pWidget->GetDocument();
  CRF_DocView* view = doc ? doc->GetCurrentDocView() : nullptr;
  if (!next.IsEmpty() && view) view->JumpAndFocusWidget(next, false);
}

void PFF_PickerMenu::JumpToNeighbour(bool previous) {
  if (!m_pWidget) return;
  CRF_Document* doc = m_pWidget->GetDocument();
  CRF_InterForm* form = m_pWidget->GetInterForm();
  if (!doc || !form) return;
  CRF_Widget* other =
      previous ? form->FindPrevTabWidget(m_pWidget) : form->FindNextTabWidget(m_pWidget);
  CRF_DocView* view = doc->GetCurrentDocView();
  if (other && view) view->JumpAndFocusWidget(other);
}

// Presses inside the pop-up belong to its own controls: the menu neither
// closes nor triggers its one entry.
void PFF_PickerMenu::mousePressEvent(QMouseEvent* event) {
  if (rect().contains(event->pos())) {
    event->accept();
    return;
  }
  CQV_Menu::mousePressEvent(event);
}

void PFF_PickerMenu::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->pos())) {
    event->accept();
    return;
  }
  CQV_Menu::mouseReleaseEvent(event);
}

// The menu turns a focus move into a Tab key, which closes the picker and
// goes on to the next field. A focused part that hides (the calendar's year
// box once its typing ends, as a day is clicked) moves the focus too: that
// is no Tab, and the focus goes to the picker's next part instead.
bool PFF_PickerMenu::focusNextPrevChild(bool next) {
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus != this && isAncestorOf(focus) && !focus->isVisible())
    return QWidget::focusNextPrevChild(next);
  return CQV_Menu::focusNextPrevChild(next);
}

void PFF_PickerMenu::mouseDoubleClickEvent(QMouseEvent* event) {
  if (rect().contains(event->pos())) {
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

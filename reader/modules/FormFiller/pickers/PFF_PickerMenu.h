// What the field pickers share on top of the common pop-up menu: the
// field's widget, the accepted flag the caller reads, Return and Enter
// (accept, then on to the field's tab field), Tab (close, then the next or
// previous field), and presses inside the pop-up that neither close nor
// trigger the menu.
#ifndef PFF_PICKERMENU_H
#define PFF_PICKERMENU_H

#include "framework/reader/rf_dialog_bases.h"

class CRF_Widget;

class PFF_PickerMenu : public CQV_Menu {
 public:
  PFF_PickerMenu(CRF_Reader* reader, CRF_Widget* widget, QWidget* parent);
  CRF_Widget* GetWidget() const { return m_pWidget; }

  int m_bAccepted = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A part that hides while it has the focus hands it on inside the picker.
  bool focusNextPrevChild(bool next) override;
  // Whether Tab needs a native key (the date picker's keyboard-made Tab
  // events carry none and go on to the menu).
  virtual bool TabNeedsNativeKey() const { return false; }

 private:
  void JumpToTabField();
  void JumpToNeighbour(bool previous);
  CRF_Widget* m_pWidget;
};

#endif  // PFF_PICKERMENU_H

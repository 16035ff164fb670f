// Button windows made while a button field is clicked: they keep the
// mouse state and the checked state; the filler draws their faces.
#ifndef PDW_BUTTON_H
#define PDW_BUTTON_H

#include "PDFWindow/pdw_wnd.h"

// Base of the button windows. A press captures the mouse and sets m_bMouseDown, and this class's
// own release handler undoes both; each runs the plain window's handler first.
class CPDW_Button : public CPDW_Wnd {
 public:
  vx_string GetClassName() const override { return "PDW Button Class"; }
  int OnLButtonDown(const vx_gpoint& point, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;
  int IsMouseDown() const { return m_bMouseDown; }

 protected:
  void OnCreate(PDW_CREATEPARAM& param) override;

 private:
  int m_bMouseDown = 0;
};

// Adds no state of its own, only a focus rectangle that leaves out the border.
class CPDW_PushButton : public CPDW_Button {
 public:
  vx_string GetClassName() const override { return "PDW PushButton Class"; }
  pdf_rect GetFocusRect() const override;
};

// Input flips the state unless the box is read-only. SetCheck makes no such test and stores the
// value it is given.
class CPDW_CheckBox : public CPDW_Button {
 public:
  vx_string GetClassName() const override { return "PDW CheckBox Class"; }
  int OnChar(unsigned ch, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;
  void SetCheck(int checked) { m_bChecked = checked; }
  int IsChecked() const { return m_bChecked; }

 private:
  int m_bChecked = 0;
};

// Input can only switch it on; switching it off takes SetCheck(0), so clearing the other buttons
// of a group is up to the caller.
class CPDW_RadioButton : public CPDW_Button {
 public:
  vx_string GetClassName() const override { return "PDW RadioButton Class"; }
  int OnChar(unsigned ch, unsigned flags) override;
  int OnLButtonUp(const vx_gpoint& point, unsigned flags) override;
  void SetCheck(int checked) { m_bChecked = checked; }
  int IsChecked() const { return m_bChecked; }

 private:
  int m_bChecked = 0;
};

#endif  // PDW_BUTTON_H

/*
 * Turns mouse and character input into button state. The base class tracks the press and the mouse
 * capture, a check box flips on a character or a button release, and a radio button only switches
 * on.
 */
#include "PDFWindow/pdw_button.h"

void CPDW_Button::OnCreate(PDW_CREATEPARAM& param) { param.eCursorType = RF_CURSOR_ARROW; }

int CPDW_Button::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonDown(point, flags);
  m_bMouseDown = 1;
  SetCapture();
  return 1;
}

int CPDW_Button::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonUp(point, flags);
  ReleaseCapture();
  m_bMouseDown = 0;
  return 1;
}

pdf_rect CPDW_PushButton::GetFocusRect() const {
  // The focus rectangle is the window pulled in by the border width, so it lies inside the border.
  return CPDW_Utils::DeflateRect(GetWindowRect(), static_cast<float>(GetBorderWidth()));
}

// A read-only box keeps its state whatever is typed or clicked.
int CPDW_CheckBox::OnChar(unsigned ch, unsigned flags) {
  if (IsReadOnly()) return 0;
  // The character itself is not examined: whichever one arrives flips a writable box.
  m_bChecked = !m_bChecked;
  return 1;
}

int CPDW_CheckBox::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  if (IsReadOnly()) return 0;
  m_bChecked = !m_bChecked;
  return 1;
}

int CPDW_RadioButton::OnChar(unsigned ch, unsigned flags) {
  if (IsReadOnly()) return 0;
  m_bChecked = 1;
  return 1;
}

int CPDW_RadioButton::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  if (IsReadOnly()) return 0;
  m_bChecked = 1;
  return 1;
}

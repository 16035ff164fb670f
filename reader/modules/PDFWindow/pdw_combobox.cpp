/*
 * Joins an edit, a drop button and a list in one window, which grows to make room for the open
 * list and later returns to its old rectangle. Presses on the button and releases in the list
 * arrive at OnNotify, while OnKeyDown and OnChar route keys to the edit or the list. A choice made
 * in the list is copied to the edit by SetSelectText, which also updates m_nSelect; -1 there means
 * that no option is chosen. The filler is asked before the list opens or a key steps through it,
 * and can refuse.
 */
#include "PDFWindow/pdw_combobox.h"

#include <algorithm>

#include "vx/vx_graphstate.h"
#include "vx/vx_render_device.h"

namespace {

const float kEpsilon = 0.0001f;
const float kButtonWidth = 13;
// Both scroll-bar flags of a window's record.
const unsigned kScrollFlags = PDWS_VSCROLL | 0x10000000u;

// Puts x in the low 16 bits and y in the 16 above, fractions cut off: (3, 2) gives 0x20003. Going
// through unsigned keeps the shift of a negative y well defined, and the mask stops a negative x
// from spilling into y.
long long PackPoint(const vx_gpoint& point) {
  const int x = static_cast<int>(point.x);
  const int y = static_cast<int>(point.y);
  return static_cast<long long>((static_cast<unsigned>(y) << 16) |
                                (static_cast<unsigned>(x) & 0xFFFF));
}

}  // namespace

// ---------------------------------------------------------------- drop button

bool CPDW_CBButton::HasTriangle() const {
  // The triangle spans 6 by 3 units, so a button that small or smaller shows none. The stream and
  // the direct drawing share this test and therefore agree.
  const pdf_rect r = GetWindowRect();
  return IsVisible() && r.right - r.left - 6 > kEpsilon && r.top - r.bottom - 3 > kEpsilon;
}

int CPDW_CBButton::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonDown(point, flags);
  SetCapture();
  // The parent combo box answers this by opening or closing its list, which can move this button.
  if (CPDW_Wnd* parent = GetParentWindow())
    parent->OnNotify(this, PNM_LBUTTONDOWN, 0, PackPoint(point));
  return 1;
}

int CPDW_CBButton::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonUp(point, flags);
  ReleaseCapture();
  return 1;
}

void CPDW_CBButton::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  CPDW_Wnd::GetThisAppearanceStream(stream);
  if (!HasTriangle()) return;
  const vx_gpoint c = GetCenterPoint();
  // The base appearance is already in the stream, so the triangle lies on top of it. Around a
  // centre of (50, 10) its corners are (47, 11.5), (53, 11.5) and (50, 8.5).
  stream << "q\n0 g\n"
         << c.x - 3 << " " << c.y + 1.5f << " m\n"
         << c.x + 3 << " " << c.y + 1.5f << " l\n"
         << c.x << " " << c.y - 1.5f << " l\n"
         << c.x - 3 << " " << c.y + 1.5f << " l f\nQ\n";
}

void CPDW_CBButton::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Wnd::DrawThisAppearance(device, matrix);
  if (!HasTriangle()) return;
  const vx_gpoint c = GetCenterPoint();
  const vx_gpoint points[4] = {
      {c.x - 3, c.y + 1.5f}, {c.x + 3, c.y + 1.5f}, {c.x, c.y - 1.5f}, {c.x - 3, c.y + 1.5f}};
  CPDW_Utils::DrawFillArea(device, matrix, points, 4, vx_argb_encode(GetTransparency(), 0, 0, 0));
}

// ---------------------------------------------------------------- drop-down list

int CPDW_CBListBox::OnKeyDownWithExit(unsigned key, unsigned flags, int& exit) {
  if (!StepSelection(key, flags)) return 0;
  // The edit takes the new text before the change is announced, so a listener that reads the combo
  // box sees the new choice. A key that moves nothing returns 0 above and announces nothing.
  if (m_pComboBox) m_pComboBox->SetSelectText();
  OnNotifySelChanged(1, exit);
  return 1;
}

int CPDW_CBListBox::OnCharWithExit(unsigned ch, unsigned flags, int& exit) {
  if (!SelectByChar(ch, flags)) return 0;
  if (m_pComboBox) m_pComboBox->SetSelectText();
  OnNotifySelChanged(1, exit);
  return 1;
}

int CPDW_CBListBox::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonUp(point, flags);
  // A release counts only if the press began in this list, and one outside the client area chooses
  // nothing.
  if (!m_bMouseDown) return 1;
  ReleaseCapture();
  m_bMouseDown = 0;
  if (!ClientHitTest(point)) return 1;
  // The combo box first takes the text and closes the list; the change is announced after that,
  // and a set exit turns the result into 0.
  if (m_pComboBox) m_pComboBox->OnNotify(this, PNM_LBUTTONUP, 0, PackPoint(point));
  int exit = 0;
  OnNotifySelChanged(0, exit);
  return exit ? 0 : 1;
}

// ---------------------------------------------------------------- combo box

void CPDW_ComboBox::OnCreate(PDW_CREATEPARAM& param) {
  // The combo box itself never scrolls; its list does.
  param.dwFlags &= ~kScrollFlags;
}

// Each creator returns at once if its child already exists, so a repeated call does not replace
// one.
void CPDW_ComboBox::CreateChildWnd(const PDW_CREATEPARAM& param) {
  CreateEdit(param);
  CreateButton(param);
  CreateListBox(param);
}

void CPDW_ComboBox::CreateEdit(const PDW_CREATEPARAM& param) {
  if (m_pEdit) return;
  PDW_CREATEPARAM p = param;
  p.pParentWnd = this;
  // The flags are set afresh rather than added to, so the combo box's own flags reach the edit
  // only where they are copied below.
  p.dwFlags = PDWS_CHILD | PDWS_BORDER | PDWS_VISIBLE | PES_CENTER | PES_AUTOSCROLL | PES_UNDO;
  if (HasFlag(PDWS_AUTOFONTSIZE)) p.dwFlags |= PDWS_AUTOFONTSIZE;
  // Without custom text the edit only displays the chosen option.
  if (!HasFlag(PCBS_ALLOWCUSTOMTEXT)) p.dwFlags |= PDWS_READONLY;
  p.nBorderStyle = PDW_BORDER_SOLID;
  p.dwBorderWidth = 0;
  p.rcRectWnd = pdf_rect();
  m_pEdit = new CPDW_CBEdit;
  // Linked before Create, so the edit can already reach its combo box while it is being created.
  m_pEdit->SetComboBox(this);
  m_pEdit->Create(p);
}

void CPDW_ComboBox::CreateButton(const PDW_CREATEPARAM& param) {
  if (m_pButton) return;
  PDW_CREATEPARAM p = param;
  p.pParentWnd = this;
  p.dwFlags = PDWS_CHILD | PDWS_BORDER | PDWS_BACKGROUND | PDWS_VISIBLE;
  const float gray = 220.0f / 255;
  p.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_RGB, gray, gray, gray);
  p.nBorderStyle = PDW_BORDER_BEVELED;
  p.dwBorderWidth = 2;
  p.sBorderColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  p.eCursorType = RF_CURSOR_ARROW;
  p.rcRectWnd = pdf_rect();
  m_pButton = new CPDW_CBButton;
  m_pButton->Create(p);
}

void CPDW_ComboBox::CreateListBox(const PDW_CREATEPARAM& param) {
  if (m_pList) return;
  PDW_CREATEPARAM p = param;
  p.pParentWnd = this;
  // Unlike the edit and the button, the list is created without the visible flag; RePosChildWnd
  // shows it when the pop-up opens.
  p.dwFlags = PDWS_CHILD | PDWS_BORDER | PDWS_BACKGROUND | PDWS_VSCROLL | PLBS_HOVERSEL;
  p.nBorderStyle = PDW_BORDER_SOLID;
  p.dwBorderWidth = 1;
  // An automatic size is replaced by a fixed 12 for the list, since the size fitted to the field
  // does not apply to its rows.
  p.fFontSize = HasFlag(PDWS_AUTOFONTSIZE) ? 12.0f : GetCreationParam().fFontSize;
  // The open list lies over other page content, so a transparent border becomes black here and a
  // transparent background white.
  if (p.sBorderColor.nColorType == PDW_COLORTYPE_TRANSPARENT) {
    p.sBorderColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  }
  if (p.sBackgroundColor.nColorType == PDW_COLORTYPE_TRANSPARENT) {
    p.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_GRAY, 1);
  }
  p.eCursorType = RF_CURSOR_ARROW;
  p.rcRectWnd = pdf_rect();
  m_pList = new CPDW_CBListBox(this);
  m_pList->Create(p);
}

void CPDW_ComboBox::RePosChildWnd() {
  const pdf_rect c = GetClientRect();
  pdf_rect button = c;
  // A client from 0 to 100 gives a button from 87 to 100 and an edit from 0 to 86. If the client
  // is narrower than the button, the button fills it and the edit shrinks to zero width.
  button.left = std::max(c.right - kButtonWidth, c.left);
  pdf_rect edit = c;
  edit.right = std::max(button.left - 1, c.left);
  if (!m_bPopup) {
    if (m_pButton) m_pButton->Move(button, 1, 0);
    if (m_pEdit) m_pEdit->Move(edit, 1, 0);
    if (m_pList) m_pList->SetVisible(0);
    return;
  }
  // While open, the window is the old field plus the list, so the field's part is worked out from
  // the old height. With an old window from 0 to 20, a border of 1 and 60 added on top, the button
  // and edit keep 1 to 19 and the list gets 20 to 80.
  const float h = m_rcOldWindow.top - m_rcOldWindow.bottom;
  const float inner = h - 2 * GetBorderWidth();
  pdf_rect list = GetWindowRect();
  if (m_nPopupWhere == 1) {
    button.top = edit.top = c.bottom + inner;
    list.bottom += h;
  } else {
    button.bottom = edit.bottom = c.top - inner;
    list.top -= h;
  }
  if (m_pButton) m_pButton->Move(button, 1, 0);
  if (m_pEdit) m_pEdit->Move(edit, 1, 0);
  if (m_pList) {
    m_pList->SetVisible(1);
    m_pList->Move(list, 1, 0);
    // Scrolling comes after the move, when the list has its final size.
    m_pList->ScrollToListItem(m_nSelect);
  }
}

float CPDW_ComboBox::ListContentHeight() const {
  if (!m_pList) return 0;
  const pdf_rect r = m_pList->GetContentRect();
  return r.top - r.bottom;
}

void CPDW_ComboBox::CloseList() {
  if (!m_bPopup || !(ListContentHeight() > kEpsilon)) return;
  // RePosChildWnd lays out by this flag, so it is cleared before the window moves back.
  m_bPopup = 0;
  Move(m_rcOldWindow, 1, 1);
}

void CPDW_ComboBox::SetPopup(int open) {
  // Asking for the state it is already in does nothing; open is reduced to 0 or 1 for the
  // comparison.
  if (!m_pList || (open ? 1 : 0) == m_bPopup) return;
  const float h = ListContentHeight();
  if (!(h > kEpsilon)) return;
  if (!open) {
    m_bPopup = 0;
    Move(m_rcOldWindow, 1, 1);
    return;
  }
  // Opening needs a filler to choose the side and the height; closing, handled above, does not.
  if (!m_pFillerNotify) return;
  int exit = 0;
  m_pFillerNotify->OnPopupPreOpen(GetAttachedData(), 0, exit);
  if (exit) return;
  const float borders = 2.0f * m_pList->GetBorderWidth();
  // From four options on, the least height is three rows plus the borders; shorter lists set no
  // minimum. Ten rows of 12 with a border of 1 ask for 38 to 122.
  const float popup_min = m_pList->GetCount() >= 4 ? 3 * m_pList->GetFirstHeight() + borders : 0;
  const float popup_max = h + borders;
  int where = 0;
  float height = 0;
  m_pFillerNotify->QueryWherePopup(GetAttachedData(), popup_min, popup_max, where, height);
  // A height of zero from the filler cancels the opening before any state has changed.
  if (!(height > kEpsilon)) return;
  m_bPopup = 1;
  // The old rectangle, the flag and the side must all be set before Move, because the layout of
  // the open window reads them.
  m_rcOldWindow = GetWindowRect();
  pdf_rect grown = m_rcOldWindow;
  if (where == 1) {
    grown.top += height;
  } else {
    grown.bottom -= height;
  }
  m_nPopupWhere = where == 1 ? 1 : 0;
  Move(grown, 1, 1);
  m_pFillerNotify->OnPopupPostOpen(GetAttachedData(), 0, exit);
}

void CPDW_ComboBox::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  if (msg == PNM_LBUTTONUP && wnd && wnd == m_pList) {
    // The text is copied before the list closes, and focus returns to the edit so that typing can
    // go on there.
    SetSelectText();
    if (m_pEdit) {
      if (IsEditable()) m_pEdit->SelectAll();
      m_pEdit->SetFocus();
    }
    CloseList();
    return;
  }
  if (msg == PNM_LBUTTONDOWN && wnd && wnd == m_pButton) {
    SetPopup(!m_bPopup);
    return;
  }
  CPDW_Wnd::OnNotify(wnd, msg, wparam, lparam);
}

// Tells the filler about a selection step with the same two calls that frame a real opening,
// though no list opens. Either call can refuse, and both come before the selection moves; without
// a filler the step is allowed.
bool CPDW_ComboBox::ReportPopupStep(unsigned flags) {
  if (!m_pFillerNotify) return true;
  int exit = 0;
  m_pFillerNotify->OnPopupPreOpen(GetAttachedData(), flags, exit);
  if (exit) return false;
  m_pFillerNotify->OnPopupPostOpen(GetAttachedData(), flags, exit);
  return !exit;
}

// Stepping in the list, reported as the filler's pop-up opens and closes.
int CPDW_ComboBox::OnKeyDown(unsigned key, unsigned flags) {
  if (!m_pEdit || !m_pList) return 0;
  const bool down = key == PDW_KEY_DOWN;
  if (down || key == PDW_KEY_UP) {
    const int current = m_pList->GetCurSel();
    // With nothing chosen (-1) and three options, down is possible and up is not. At either end
    // the key counts as handled, and the filler hears nothing.
    const bool can_move = down ? current < m_pList->GetCount() - 1 : current > 0;
    if (!can_move) return 1;
    if (!ReportPopupStep(flags)) return 0;
    int exit = 0;
    m_pList->OnKeyDownWithExit(key, flags, exit);
    return exit ? 0 : 1;
  }
  // Only an edit of the text leaves no option chosen: a key a closed list
  // does not take (End, Delete, a step past the last option) keeps the
  // one shown, which is the field's value.
  if (!IsEditable()) return 0;
  m_nSelect = -1;
  return m_pEdit->OnKeyDown(key, flags);
}

int CPDW_ComboBox::OnChar(unsigned ch, unsigned flags) {
  if (!m_pEdit || !m_pList) return 0;
  if (IsEditable()) {
    // Typed text need not match an option, so the choice is dropped before the edit gets the
    // character.
    m_nSelect = -1;
    return m_pEdit->OnChar(ch, flags);
  }
  if (!ReportPopupStep(flags)) return 0;
  int exit = 0;
  if (m_pList->OnCharWithExit(ch, flags, exit)) return exit ? 0 : 1;
  return 0;
}

void CPDW_ComboBox::SetFocus() {
  // The edit takes the focus on behalf of the whole combo box.
  if (m_pEdit) m_pEdit->SetFocus();
}

void CPDW_ComboBox::KillFocus() {
  // The window returns to its closed size before the base class handles the loss of focus.
  CloseList();
  CPDW_Wnd::KillFocus();
}

// Only the edit's state counts; choices made through SetSelectText change it by replacing the
// edit's text.
int CPDW_ComboBox::IsModified() const { return m_pEdit ? m_pEdit->IsModified() : 0; }

vx_wstring CPDW_ComboBox::GetListTooltip(const vx_gpoint& point) {
  if (!m_pList || !m_pList->GetWindowRect().Contains(point.x, point.y)) return vx_wstring();
  return m_pList->GetListTooltip(point);
}

// ---------------------------------------------------------------- text and selection

vx_wstring CPDW_ComboBox::GetText() const { return m_pEdit ? m_pEdit->GetText() : vx_wstring(); }

void CPDW_ComboBox::SetText(const wchar_t* text) {
  // Changes the edit alone: the list's selection and m_nSelect stay as they were.
  if (m_pEdit) m_pEdit->SetText(text);
}

void CPDW_ComboBox::AddString(const wchar_t* text) {
  if (m_pList) m_pList->AddString(text);
}

void CPDW_ComboBox::SetSelect(int index) {
  if (!m_pList) return;
  m_pList->Select(index);
  // The text is read back from the list, so Select has to come first. m_nSelect keeps index as
  // given, so callers should pass one the list has.
  if (m_pEdit) m_pEdit->SetText(m_pList->GetText().c_str());
  m_nSelect = index;
}

void CPDW_ComboBox::SetEditSel(int start, int end) {
  if (m_pEdit) m_pEdit->SetSel(start, end);
}

void CPDW_ComboBox::GetEditSel(int& start, int& end) const {
  // Both stay at -1 when there is no edit to ask.
  start = end = -1;
  if (m_pEdit) m_pEdit->GetSel(start, end);
}

void CPDW_ComboBox::SelectAll() {
  if (m_pEdit && IsEditable()) m_pEdit->SelectAll();
}

void CPDW_ComboBox::ClearSelection() {
  // The text in the edit is left standing.
  if (m_pList) m_pList->ClearSelection();
  m_nSelect = -1;
}

void CPDW_ComboBox::SetSelectText() {
  if (!m_pEdit || !m_pList) return;
  // Selecting everything first makes ReplaceSel swap the whole text; the second SelectAll leaves
  // the new text highlighted.
  m_pEdit->SelectAll();
  m_pEdit->ReplaceSel(m_pList->GetText().c_str());
  m_pEdit->SelectAll();
  m_nSelect = m_pList->GetCurSel();
}

void CPDW_ComboBox::SetFillerNotify(IPDW_Filler_Notify* notify) {
  // Children that do not exist yet are skipped, so call this after creation for the edit and the
  // list to receive it.
  m_pFillerNotify = notify;
  if (m_pEdit) m_pEdit->SetFillerNotify(notify);
  if (m_pList) m_pList->SetFillerNotify(notify);
}

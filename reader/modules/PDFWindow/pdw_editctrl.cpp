#include "PDFWindow/pdw_editctrl.h"

#include <assert.h>

#include "PDFWindow/pdw_caret.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "pdf/pdf_vt_iterator.h"

namespace {

// Class styles the control itself reads (the text field owns the rest).
const unsigned kStyleRight = 0x0008u;
const unsigned kStyleRichText = 0x1000u;

}  // namespace

CPDW_EditCtrl::CPDW_EditCtrl() : m_pEdit(IVXE_Edit::NewEdit()) {
  assert(m_pEdit != nullptr && "m_pEdit != nullptr");
}

CPDW_EditCtrl::~CPDW_EditCtrl() { IVXE_Edit::DelEdit(m_pEdit); }

// ---------------------------------------------------------------- creation

void CPDW_EditCtrl::OnCreate(PDW_CREATEPARAM& param) { param.eCursorType = RF_CURSOR_IBEAM; }

void CPDW_EditCtrl::CreateChildWnd(const PDW_CREATEPARAM& param) {
  if (!IsReadOnly()) CreateEditCaret(param);
}

void CPDW_EditCtrl::CreateEditCaret(const PDW_CREATEPARAM& param) {
  if (m_pEditCaret) return;
  PDW_CREATEPARAM p = param;
  p.dwFlags = PDWS_CHILD | PDWS_NOREFRESHCLIP;
  p.nBorderStyle = PDW_BORDER_SOLID;
  p.dwBorderWidth = 0;
  p.pParentWnd = this;
  p.rcRectWnd = pdf_rect();
  m_pEditCaret = new CPDW_Caret;
  m_pEditCaret->Create(p);
}

void CPDW_EditCtrl::OnCreated() {
  SetFontSize(GetCreationParam().fFontSize);
  m_pEdit->SetFontMap(GetFontMap());
  m_pEdit->SetNotify(this);
  m_pEdit->Initialize();
}

void CPDW_EditCtrl::RePosChildWnd() { m_pEdit->SetPlateRect(GetClientRect(), 1); }

void CPDW_EditCtrl::SetCursor() {
  if (!IsValid() || !GetSystemHandler()) return;
  // Text turned on the screen asks for the vertical text cursor (3), which
  // handlers without one show as an arrow.
  GetSystemHandler()->SetCursor(IsWndHorV() ? RF_CURSOR_IBEAM : static_cast<RF_CursorType>(3));
}

// ---------------------------------------------------------------- forwarders

float CPDW_EditCtrl::GetFontSize() const { return m_pEdit->GetFontSize(); }
void CPDW_EditCtrl::SetFontSize(float size) { m_pEdit->SetFontSize(size, 1); }
int CPDW_EditCtrl::IsModified() const { return m_pEdit->IsModified(); }
void CPDW_EditCtrl::SetAutoFontSize(int on, int paint) { m_pEdit->SetAutoFontSize(on, paint); }
int CPDW_EditCtrl::IsAutoFontSize() const { return m_pEdit->IsAutoFontSize(); }
int CPDW_EditCtrl::IsTextFull() const { return m_pEdit->IsTextFull(); }
void CPDW_EditCtrl::SetText(const wchar_t* text) { m_pEdit->SetText(text, 1, nullptr, nullptr); }

void CPDW_EditCtrl::InsertText(const wchar_t* text) {
  if (!IsReadOnly()) m_pEdit->InsertText(text, 1, nullptr, nullptr);
}

void CPDW_EditCtrl::InsertWord(unsigned word, int charset) {
  if (!IsReadOnly()) m_pEdit->InsertWord(static_cast<wchar_t>(word), charset, nullptr);
}

void CPDW_EditCtrl::InsertReturn() {
  if (!IsReadOnly()) m_pEdit->InsertReturn(nullptr, nullptr);
}

void CPDW_EditCtrl::Delete() {
  if (!IsReadOnly()) m_pEdit->Delete();
}

void CPDW_EditCtrl::Backspace() {
  if (!IsReadOnly()) m_pEdit->Backspace();
}

void CPDW_EditCtrl::Clear() {
  if (!IsReadOnly()) m_pEdit->Clear();
}

void CPDW_EditCtrl::Undo() {
  if (CanUndo()) m_pEdit->Undo();
}

void CPDW_EditCtrl::Redo() {
  if (CanRedo()) m_pEdit->Redo();
}

int CPDW_EditCtrl::CanUndo() const { return !IsReadOnly() && m_pEdit->CanUndo(); }
int CPDW_EditCtrl::CanRedo() const { return !IsReadOnly() && m_pEdit->CanRedo(); }
void CPDW_EditCtrl::SelectAll() { m_pEdit->SelectAll(); }
void CPDW_EditCtrl::SetSel(int start, int end) { m_pEdit->SetSel(start, end); }
void CPDW_EditCtrl::GetSel(int& start, int& end) const { m_pEdit->GetSel(start, end); }
vx_wstring CPDW_EditCtrl::GetText() const { return m_pEdit->GetText(); }

vx_wstring CPDW_EditCtrl::GetText(int start, int end) const {
  const pdf_vt_wordrange range(m_pEdit->WordIndexToWordPlace(start),
                               m_pEdit->WordIndexToWordPlace(end));
  return m_pEdit->GetRangeText(range);
}

void CPDW_EditCtrl::GetTextRange(const pdf_rect& rect, int& start, int& end) const {
  start = m_pEdit->WordPlaceToWordIndex(m_pEdit->SearchWordPlace(vx_gpoint(rect.left, rect.top)));
  end = m_pEdit->WordPlaceToWordIndex(m_pEdit->SearchWordPlace(vx_gpoint(rect.right, rect.bottom)));
}

int CPDW_EditCtrl::GetCaret() const { return m_pEdit->GetCaret(); }
void CPDW_EditCtrl::SetCaret(int index) { m_pEdit->SetCaret(index); }
int CPDW_EditCtrl::GetTotalWords() const { return m_pEdit->GetTotalWords(); }
void CPDW_EditCtrl::SetScrollPos(const vx_gpoint& point) { m_pEdit->SetScrollPos(point); }
vx_gpoint CPDW_EditCtrl::GetScrollPos() const { return m_pEdit->GetScrollPos(); }
pdf_rect CPDW_EditCtrl::GetContentRect() const { return m_pEdit->GetContentRect(); }
void CPDW_EditCtrl::Paint() { m_pEdit->Paint(); }
void CPDW_EditCtrl::EnableEditRefresh(int enable) { m_pEdit->EnableRefresh(enable); }

// ---------------------------------------------------------------- caret

void CPDW_EditCtrl::GetCaretInfo(vx_gpoint& head, vx_gpoint& foot) const {
  IVXE_Iterator* it = m_pEdit->GetIterator();
  if (!it) return;
  it->SetAt(m_pEdit->GetCaret());
  pdf_vt_word word;
  pdf_vt_line line;
  if (it->GetWord(word)) {
    head = vx_gpoint(word.ptPos.x + word.fWidth, word.ptPos.y + word.fAscent);
    foot = vx_gpoint(word.ptPos.x + word.fWidth, word.ptPos.y + word.fDescent);
  } else if (it->GetLine(line)) {
    head = vx_gpoint(line.ptPos.x, line.ptPos.y + line.fAscent);
    foot = vx_gpoint(line.ptPos.x, line.ptPos.y + line.fDescent);
  }
}

void CPDW_EditCtrl::GetCaretPos(int& x, int& y) const {
  vx_gpoint head, foot;
  GetCaretInfo(head, foot);
  PDWtoWnd(head, x, y);
}

pdf_font* CPDW_EditCtrl::GetCaretFont() const {
  IVXE_FontMap* map = m_pEdit->GetFontMap();
  if (!map) return nullptr;
  int index = 0;
  IVXE_Iterator* it = m_pEdit->GetIterator();
  pdf_vt_word word;
  pdf_vt_section section;
  if (it) it->SetAt(m_pEdit->GetCaret());
  if (it && it->GetWord(word)) {
    index = word.nFont;
  } else if (HasFlag(kStyleRichText) && it && it->GetSection(section)) {
    index = section.WordDefaults.nFont;
  }
  return map->GetPDFFont(index);
}

float CPDW_EditCtrl::GetCaretFontSize() const {
  IVXE_Iterator* it = m_pEdit->GetIterator();
  pdf_vt_word word;
  pdf_vt_section section;
  if (it) it->SetAt(m_pEdit->GetCaret());
  if (it && it->GetWord(word)) return word.fSize;
  if (HasFlag(kStyleRichText) && it && it->GetSection(section)) return section.WordDefaults.fSize;
  return GetFontSize();
}

void CPDW_EditCtrl::SetEditCaret(int visible) {
  vx_gpoint head, foot;
  if (visible) GetCaretInfo(head, foot);
  IOnSetCaret(visible, head, foot, m_pEdit->GetCaretWordPlace());
}

int CPDW_EditCtrl::IsWndHorV() const {
  const vx_matrix m = GetWindowMatrix();
  vx_gpoint a(0, 1), b(1, 1);
  m.TransformPoint(a);
  m.TransformPoint(b);
  return a.y == b.y;
}

void CPDW_EditCtrl::SetCaret(int visible, const vx_gpoint& head, const vx_gpoint& foot) {
  if (!m_pEditCaret) return;
  if (!IsFocused() || m_pEdit->IsSelected()) visible = 0;
  vx_gpoint h = head, f = foot;
  if (HasFlag(kStyleRight)) {
    h.x -= 1;
    f.x -= 1;
  }
  m_pEditCaret->SetCaret(visible, h, f);
}

// ---------------------------------------------------------------- keys

int CPDW_EditCtrl::OnKeyDown(unsigned key, unsigned flags) {
  if (m_bMouseDown) return 1;
  CPDW_Wnd::OnKeyDown(key, flags);
  const int shift = PDW_IsShiftKeyPressed(flags);
  const int control = PDW_IsControlKeyPressed(flags);
  switch (key) {
    case PDW_KEY_INSERT:
      if (shift) PasteText();
      return 1;
    case PDW_KEY_DELETE:
      if (m_pEdit->IsSelected()) {
        if (shift) {
          CutText();
        } else {
          Clear();
        }
      } else {
        Delete();
      }
      return 1;
    case PDW_KEY_HOME:
      m_pEdit->OnVK_HOME(shift, control);
      return 1;
    case PDW_KEY_END:
      m_pEdit->OnVK_END(shift, control);
      return 1;
    case PDW_KEY_LEFT:
      m_pEdit->OnVK_LEFT(shift, control);
      return 1;
    case PDW_KEY_UP:
      m_pEdit->OnVK_UP(shift, 0);
      return 1;
    case PDW_KEY_RIGHT:
      m_pEdit->OnVK_RIGHT(shift, control);
      return 1;
    case PDW_KEY_DOWN:
      m_pEdit->OnVK_DOWN(shift, 0);
      return 1;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Y':
    case 'Z':
    case 'a':
    case 'c':
    case 'v':
    case 'x':
    case 'y':
    case 'z':
      // Shortcuts arrive again as characters.
      return 1;
    default:
      return control ? 0 : 1;
  }
}

int CPDW_EditCtrl::OnChar(unsigned ch, unsigned flags) {
  if (m_bMouseDown) return 1;
  CPDW_Wnd::OnChar(ch, flags);
  if (ch == 10 || ch == 27) return 0;
  if (PDW_IsControlKeyPressed(flags) && !PDW_IsAltKeyPressed(flags)) {
    switch (ch) {
      case 'A':
      case 'a':
        m_pEdit->SelectAll();
        return 1;
      case 'C':
      case 'c':
        CopyText();
        return 1;
      case 'V':
      case 'v':
        PasteText();
        return 1;
      case 'X':
      case 'x':
        CutText();
        return 1;
      case 'Y':
      case 'y':
      case 'Z':
      case 'z':
        // Ctrl+Shift+Z and Ctrl+Y redo.
        if (!IsReadOnly()) {
          if (PDW_IsShiftKeyPressed(flags) || ch == 'Y' || ch == 'y') {
            if (m_pEdit->CanRedo()) m_pEdit->Redo();
          } else if (m_pEdit->CanUndo()) {
            m_pEdit->Undo();
          }
        }
        return 1;
      default:
        if (ch < 0x20) return 0;
        break;
    }
  }
  if (IsReadOnly()) return 1;
  const int selected = m_pEdit->IsSelected();
  m_pEdit->Clear();
  switch (ch) {
    case PDW_KEY_BACKSPACE:
      if (!selected) m_pEdit->Backspace();
      break;
    case PDW_KEY_RETURN:
    case PDW_KEY_ENTER:
      InsertReturn();
      break;
    default:
      if (ch) InsertWord(ch, GetCharSet());
      break;
  }
  return 1;
}

// ---------------------------------------------------------------- mouse

int CPDW_EditCtrl::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonDown(point, flags);
  if (ClientHitTest(point)) {
    if (m_bMouseDown) InvalidateRect(nullptr);
    m_bMouseDown = 1;
    SetCapture();
    m_pEdit->OnMouseDown(point, PDW_IsShiftKeyPressed(flags), PDW_IsControlKeyPressed(flags));
  }
  return 1;
}

int CPDW_EditCtrl::OnMouseMove(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnMouseMove(point, flags);
  if (m_bMouseDown) m_pEdit->OnMouseMove(point, 0, 0);
  return 1;
}

int CPDW_EditCtrl::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonUp(point, flags);
  if (m_bMouseDown) {
    if (ClientHitTest(point) && !IsFocused()) SetFocus();
    ReleaseCapture();
    m_bMouseDown = 0;
  }
  return 1;
}

// ---------------------------------------------------------------- notifications

void CPDW_EditCtrl::IOnSetScrollInfoY(float plate_min, float plate_max, float content_min,
                                      float content_max, float small_step, float big_step) {
  const bool overflow =
      NotifyVScrollInfo(plate_min, plate_max, content_min, content_max, small_step, big_step);
  ShowVScrollBar(overflow ? 1 : 0);
}

void CPDW_EditCtrl::IOnSetScrollPosY(float y) {
  OnNotify(this, PNM_SETSCROLLPOS, SBT_VSCROLL, reinterpret_cast<long long>(&y));
}

void CPDW_EditCtrl::IOnSetCaret(int visible, const vx_gpoint& head, const vx_gpoint& foot,
                                const pdf_vt_wordplace& place) {
  PDW_CARET_INFO info;
  info.bVisible = IsReadOnly() ? 0 : visible;
  info.ptHead = head;
  info.ptFoot = foot;
  OnNotify(this, PNM_SETCARETINFO, reinterpret_cast<long long>(&info), 0);
}

void CPDW_EditCtrl::IOnContentChange(const pdf_rect& content) {
  if (IsValid() && m_pEditNotify) m_pEditNotify->OnContentChange(content);
}

void CPDW_EditCtrl::IOnInvalidateRect(pdf_rect* rect) { InvalidateRect(rect); }

void CPDW_EditCtrl::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  CPDW_Wnd::OnNotify(wnd, msg, wparam, lparam);
  switch (msg) {
    case PNM_SETSCROLLINFO:
    case PNM_SETSCROLLPOS:
      if (wparam == SBT_VSCROLL) {
        if (CPDW_ScrollBar* bar = GetVScrollBar()) bar->OnNotify(wnd, msg, wparam, lparam);
      }
      break;
    case PNM_SCROLLWINDOW:
      if (wparam == SBT_VSCROLL && lparam) {
        const float y = *reinterpret_cast<const float*>(lparam);
        m_pEdit->SetScrollPos(vx_gpoint(m_pEdit->GetScrollPos().x, y));
      }
      break;
    case PNM_SETCARETINFO:
      if (wparam) {
        const PDW_CARET_INFO* info = reinterpret_cast<const PDW_CARET_INFO*>(wparam);
        SetCaret(info->bVisible, info->ptHead, info->ptFoot);
      }
      break;
    default:
      break;
  }
}

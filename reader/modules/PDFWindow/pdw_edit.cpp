#include "PDFWindow/pdw_edit.h"

#include <assert.h>
#include <math.h>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_caret.h"
#include "PDFWindow/pdw_combobox.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_simplefont.h"
#include "pdf/pdf_vt_iterator.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

const float kScrollBarWidth = 12;
const int kMaxSuggestions = PDW_MENU_SUGGEST_LAST - PDW_MENU_SUGGEST + 1;

PDW_RichTextToPlain g_RichTextToPlain = nullptr;

bool IsLatin(wchar_t ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == 39 || ch == 45 ||
         (ch >= 0xC0 && ch <= 0x2AF);
}

bool IsArabic(wchar_t ch) { return (ch >= 0x600 && ch <= 0x6FF) || (ch >= 0xFB50 && ch <= 0xFEFC); }

}  // namespace

void PDW_SetRichTextToPlain(PDW_RichTextToPlain convert) { g_RichTextToPlain = convert; }

CPDW_Edit::CPDW_Edit() {}

CPDW_Edit::~CPDW_Edit() { assert(m_bFocus == 0 && "m_bFocus == 0"); }

// ---------------------------------------------------------------- creation

void CPDW_Edit::OnCreated() {
  CPDW_EditCtrl::OnCreated();
  if (CPDW_ScrollBar* bar = GetVScrollBar()) {
    bar->RemoveFlag(PDWS_AUTOTRANSPARENT);
    bar->SetTransparency(255);
  }
  SetParamByFlag();
  m_rcOldWindow = GetWindowRect();
  m_pEdit->SetOprNotify(this);
  m_pEdit->EnableOprNotify(1);
}

void CPDW_Edit::SetParamByFlag() {
  m_pEdit->SetAlignmentH(HasFlag(PES_RIGHT) ? 2 : HasFlag(PES_MIDDLE) ? 1 : 0, 0);
  m_pEdit->SetAlignmentV(HasFlag(PES_BOTTOM) ? 2 : HasFlag(PES_CENTER) ? 1 : 0, 0);
  if (HasFlag(PES_PASSWORD)) m_pEdit->SetPasswordChar(L'*', 0);
  m_pEdit->SetMultiLine(HasFlag(PES_MULTILINE), 0);
  m_pEdit->SetAutoReturn(HasFlag(PES_AUTORETURN), 0);
  m_pEdit->SetAutoFontSize(HasFlag(PDWS_AUTOFONTSIZE), 0);
  m_pEdit->SetAutoScroll(HasFlag(PES_AUTOSCROLL), 0);
  m_pEdit->EnableUndo(HasFlag(PES_UNDO));
  // Typing undoes a word at a time, as in text editors.
  m_pEdit->GroupTyping(HasFlag(PES_UNDO));
  if (HasFlag(PES_TEXTOVERFLOW)) {
    SetClipRect(pdf_rect());
    m_pEdit->SetTextOverflow(1, 0);
  } else if (m_pEditCaret) {
    m_pEditCaret->SetClipRect(GetClientRect());
  }
  if (HasFlag(PES_SPELLCHECK)) m_pSpellCheck = GetCreationParam().pSpellCheck;
}

// ---------------------------------------------------------------- geometry

pdf_rect CPDW_Edit::GetClientRect() const {
  pdf_rect client = CPDW_Utils::DeflateRect(
      GetWindowRect(), static_cast<float>(GetBorderWidth() + GetInnerBorderWidth()));
  CPDW_ScrollBar* bar = GetVScrollBar();
  if (bar && bar->IsVisible()) client.right -= kScrollBarWidth;
  return client;
}

void CPDW_Edit::RePosChildWnd() {
  if (CPDW_ScrollBar* bar = GetVScrollBar()) {
    const pdf_rect& r = m_rcOldWindow;
    bar->Move(pdf_rect(r.right, r.right + kScrollBarWidth, r.bottom, r.top), 1, 0);
  }
  if (m_pEditCaret && !HasFlag(PES_TEXTOVERFLOW)) m_pEditCaret->SetClipRect(GetClientRect());
  CPDW_EditCtrl::RePosChildWnd();
}

void CPDW_Edit::ShowVScrollBar(int show) {
  CPDW_ScrollBar* bar = GetVScrollBar();
  if (!bar) return;
  if (show && !bar->IsVisible()) {
    bar->SetVisible(1);
    m_rcOldWindow = GetWindowRect();
    pdf_rect wider = m_rcOldWindow;
    wider.right += kScrollBarWidth;
    Move(wider, 1, 1);
  } else if (!show && bar->IsVisible()) {
    bar->SetVisible(0);
    Move(m_rcOldWindow, 1, 1);
  }
}

int CPDW_Edit::IsVScrollBarVisible() const {
  CPDW_ScrollBar* bar = GetVScrollBar();
  return bar && bar->IsVisible();
}

int CPDW_Edit::WndHitTest(const vx_gpoint& point) const {
  if (!HasFlag(PES_TEXTOVERFLOW)) return CPDW_EditCtrl::WndHitTest(point);
  if (!IsValid() || !IsVisible()) return 0;
  pdf_rect area = GetWindowRect();
  area.Union(m_pEdit->GetContentRect());
  return area.Contains(point.x, point.y);
}

// ---------------------------------------------------------------- settings

int CPDW_Edit::IsTextFull() const { return m_pEdit->IsTextFull(); }

void CPDW_Edit::SetText(const wchar_t* text) {
  if (HasFlag(PES_RICH) && g_RichTextToPlain) {
    const vx_wstring plain = g_RichTextToPlain(vx_wstring(text));
    m_pEdit->SetText(plain.c_str(), 1, nullptr, nullptr);
    return;
  }
  m_pEdit->SetText(text, 1, nullptr, nullptr);
}

void CPDW_Edit::InsertText(const wchar_t* text) { m_pEdit->InsertText(text, 1, nullptr, nullptr); }

void CPDW_Edit::ReplaceSel(const wchar_t* text) {
  m_pEdit->Clear();
  m_pEdit->InsertText(text, 1, nullptr, nullptr);
}

void CPDW_Edit::SetAlignFormatH(int format, int paint) {
  m_pEdit->SetAlignmentH(format, paint);
  const unsigned styles[3] = {PES_LEFT, PES_MIDDLE, PES_RIGHT};
  if (format < 0 || format > 2) return;
  RemoveFlag(PES_LEFT | PES_MIDDLE | PES_RIGHT);
  AddFlag(styles[format]);
}

void CPDW_Edit::SetAlignFormatV(int format, int paint) {
  m_pEdit->SetAlignmentV(format, paint);
  const unsigned styles[3] = {PES_TOP, PES_CENTER, PES_BOTTOM};
  if (format < 0 || format > 2) return;
  RemoveFlag(PES_TOP | PES_CENTER | PES_BOTTOM);
  AddFlag(styles[format]);
}

void CPDW_Edit::SetHorzScale(int scale, int paint) { m_pEdit->SetHorzScale(scale, paint); }
void CPDW_Edit::SetCharSpace(float space, int paint) { m_pEdit->SetCharSpace(space, paint); }
void CPDW_Edit::SetLineLeading(float leading, int paint) {
  m_pEdit->SetLineLeading(leading, paint);
}
void CPDW_Edit::SetLimitChar(int limit) { m_pEdit->SetLimitChar(limit, 1); }

void CPDW_Edit::EnableSpellCheck(int on) {
  if (on) {
    AddFlag(PES_SPELLCHECK);
  } else {
    RemoveFlag(PES_SPELLCHECK);
  }
}

void CPDW_Edit::SetCharArray(int cells) {
  if (cells <= 0 || !HasFlag(PES_CHARARRAY)) return;
  m_pEdit->SetCharArray(cells, 1);
  m_pEdit->SetTextOverflow(1, 1);
  if (!HasFlag(PDWS_AUTOFONTSIZE) || !GetFontMap()) return;
  const float size = GetCharArrayAutoFontSize(GetFontMap()->GetPDFFont(0), GetClientRect(), cells);
  if (size > 0) {
    m_pEdit->SetAutoFontSize(0, 1);
    m_pEdit->SetFontSize(size, 1);
  }
}

float CPDW_Edit::GetCharArrayAutoFontSize(pdf_font* font, const pdf_rect& rect, int cells) {
  if (!font || cells <= 0) return 0;
  if (font->GetFontType() == PDFFONT_TYPE1 &&
      static_cast<pdf_type1_font*>(font)->IsStandardFont()) {
    return 0;
  }
  const int* box = font->GetFontBBox();
  const float box_width = static_cast<float>(box[2] - box[0]);
  const float box_height = static_cast<float>(box[3] - box[1]);
  // A font without a usable box gives no size: the engine keeps its own
  // rather than an infinite one.
  if (!(box_width > 0) || !(box_height > 0)) return 0;
  const float by_width = (rect.right - rect.left) / cells * 1000 / box_width;
  const float by_height = (rect.top - rect.bottom) * 1000 / box_height;
  const float size = by_width < by_height ? by_width : by_height;
  return isfinite(size) && size > 0 ? size : 0;
}

// ---------------------------------------------------------------- selection and words

pdf_vt_wordrange CPDW_Edit::GetSelectWordRange() const {
  if (!m_pEdit->IsSelected()) return pdf_vt_wordrange();
  int start = -1, end = -1;
  m_pEdit->GetSel(start, end);
  return pdf_vt_wordrange(m_pEdit->WordIndexToWordPlace(start), m_pEdit->WordIndexToWordPlace(end));
}

int CPDW_Edit::CanSelectAll() const {
  int start = -1, end = -1;
  m_pEdit->GetSel(start, end);
  return !(start == 0 && end == m_pEdit->GetTotalWords() && m_pEdit->IsSelected());
}

int CPDW_Edit::CanClear() const { return !IsReadOnly() && m_pEdit->IsSelected(); }

int CPDW_Edit::CanCopy() const {
  return !HasFlag(PES_PASSWORD) && !HasFlag(PES_NOREAD) && m_pEdit->IsSelected();
}

int CPDW_Edit::CanCut() const { return CanCopy() && !IsReadOnly(); }

int CPDW_Edit::CanPaste() { return !IsReadOnly() && ClipboardText().GetLength() > 0; }

pdf_vt_wordrange CPDW_Edit::GetSameWordsRange(const pdf_vt_wordplace& place, int latin,
                                              int arabic) const {
  IVXE_Iterator* it = m_pEdit->GetIterator();
  if (!it) return pdf_vt_wordrange();
  if (!latin && !arabic) return pdf_vt_wordrange(place, place);
  auto of_class = [&](wchar_t ch) { return latin ? IsLatin(ch) : IsArabic(ch); };
  pdf_vt_wordplace start = place, end = place;
  pdf_vt_word word;
  it->SetAt(place);
  while (it->NextWord()) {
    if (!it->GetWord(word) || !of_class(word.wChar)) break;
    end = it->GetAt();
  }
  it->SetAt(place);
  while (true) {
    if (!it->GetWord(word) || !of_class(word.wChar)) {
      start = it->GetAt();
      break;
    }
    if (!it->PrevWord()) break;
  }
  return pdf_vt_wordrange(start, end);
}

pdf_vt_wordrange CPDW_Edit::GetLatinWordsRange(const vx_gpoint& point) const {
  return GetSameWordsRange(m_pEdit->SearchWordPlace(point), 1, 0);
}

pdf_vt_wordrange CPDW_Edit::GetLatinWordsRange(const pdf_vt_wordplace& place) const {
  return GetSameWordsRange(place, 1, 0);
}

pdf_vt_wordrange CPDW_Edit::GetArabicWordsRange(const pdf_vt_wordplace& place) const {
  return GetSameWordsRange(place, 0, 1);
}

pdf_vt_wordrange CPDW_Edit::CombineWordRange(const pdf_vt_wordrange& a, const pdf_vt_wordrange& b) {
  pdf_vt_wordrange out;
  out.wpBegin = a.wpBegin < b.wpBegin ? a.wpBegin : b.wpBegin;
  out.wpEnd = a.wpEnd < b.wpEnd ? b.wpEnd : a.wpEnd;
  return out;
}

vx_gpoint CPDW_Edit::GetWordRightBottomPoint(const pdf_vt_wordplace& place) const {
  IVXE_Iterator* it = m_pEdit->GetIterator();
  if (!it) return vx_gpoint();
  const pdf_vt_wordplace saved = it->GetAt();
  it->SetAt(place);
  vx_gpoint point;
  pdf_vt_word word;
  if (it->GetWord(word))
    point = vx_gpoint(word.ptPos.x + word.fWidth, word.ptPos.y + word.fDescent);
  it->SetAt(saved);
  return point;
}

// ---------------------------------------------------------------- clipboard

vx_wstring CPDW_Edit::ClipboardText() {
  IRF_SystemHandler* handler = GetSystemHandler();
  return handler ? handler->GetClipboardText(GetAttachedHWnd()) : vx_wstring();
}

void CPDW_Edit::CopyText() {
  if (!CanCopy()) return;
  if (IRF_SystemHandler* handler = GetSystemHandler()) {
    handler->SetClipboardText(GetAttachedHWnd(), m_pEdit->GetSelText());
  }
}

void CPDW_Edit::CutText() {
  if (!CanCut()) return;
  CopyText();
  m_pEdit->Clear();
}

void CPDW_Edit::PasteText() {
  if (!CanPaste()) return;
  vx_wstring text = ClipboardText();
  if (m_pFillerNotify) {
    int start = -1, end = -1;
    m_pEdit->GetSel(start, end);
    int exit = 0;
    if (!BeforeKeyStroke(0, 0, text, start, end, exit)) return;
  }
  if (!text.IsEmpty()) {
    Clear();
    const int before = m_pEdit->GetText().GetLength();
    InsertText(text.c_str());
    // A field with a length limit takes what fits: the person is told the
    // rest is not there.
    const int kept = m_pEdit->GetText().GetLength() - before;
    if (kept < text.GetLength() && m_pFillerNotify)
      m_pFillerNotify->OnTextCut(GetAttachedData(), kept < 0 ? 0 : kept, text.GetLength());
  }
  if (m_pFillerNotify) {
    int exit = 0;
    m_pFillerNotify->OnAfterKeyStroke(1, GetAttachedData(), exit);
  }
}

// ---------------------------------------------------------------- keystrokes

bool CPDW_Edit::BeforeKeyStroke(int key_code, unsigned flags, vx_wstring& change, int start,
                                int end, int& exit) {
  int rc = 1;
  exit = 0;
  m_pFillerNotify->OnBeforeKeyStroke(1, GetAttachedData(), key_code, flags, change, vx_wstring(),
                                     start, end, 1, rc, exit);
  return rc != 0 && !exit;
}

bool CPDW_Edit::AfterKeyStroke() {
  if (!m_pFillerNotify) return true;
  int exit = 0;
  m_pFillerNotify->OnAfterKeyStroke(1, GetAttachedData(), exit);
  return !exit;
}

int CPDW_Edit::OnChar(unsigned ch, unsigned flags) {
  if (m_bMouseDown) return 1;
  if (PDW_IsControlKeyPressed(flags)) return CPDW_EditCtrl::OnChar(ch, flags);
  if (m_pFillerNotify) {
    int start = -1, end = -1;
    m_pEdit->GetSel(start, end);
    int key_code = 0;
    vx_wstring change;
    if (ch == PDW_KEY_RETURN || ch == PDW_KEY_ENTER) {
      key_code = static_cast<int>(ch);
    } else if (ch == PDW_KEY_BACKSPACE) {
      key_code = static_cast<int>(ch);
      // The character before the caret; nothing lies before the start.
      if (start == end && start > 0) --start;
    } else {
      const wchar_t one[2] = {static_cast<wchar_t>(ch), 0};
      change = vx_wstring(one);
    }
    int rc = 1, exit = 0;
    m_pFillerNotify->OnBeforeKeyStroke(1, GetAttachedData(), key_code, flags, change, vx_wstring(),
                                       start, end, 1, rc, exit);
    if (rc == 0) return 1;
    if (exit) return 0;
  }
  const int result = CPDW_EditCtrl::OnChar(ch, flags);
  if (!AfterKeyStroke()) return 0;
  return result;
}

int CPDW_Edit::OnKeyDown(unsigned key, unsigned flags) {
  if (m_bMouseDown) return 1;
  if (key != PDW_KEY_DELETE) return CPDW_EditCtrl::OnKeyDown(key, flags);
  if (m_pFillerNotify) {
    int start = -1, end = -1;
    m_pEdit->GetSel(start, end);
    if (start == end) end = start + 1;
    vx_wstring change;
    int exit = 0;
    if (!BeforeKeyStroke(static_cast<int>(key), flags, change, start, end, exit)) return 0;
  }
  const int result = CPDW_EditCtrl::OnKeyDown(key, flags);
  if (!AfterKeyStroke()) return 0;
  return result;
}

// ---------------------------------------------------------------- mouse

int CPDW_Edit::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonDown(point, flags);
  if (HasFlag(PES_TEXTOVERFLOW) || ClientHitTest(point)) {
    if (m_bMouseDown) InvalidateRect(nullptr);
    m_bMouseDown = 1;
    SetCapture();
    m_pEdit->OnMouseDown(point, PDW_IsShiftKeyPressed(flags), PDW_IsControlKeyPressed(flags));
  }
  return 1;
}

int CPDW_Edit::OnLButtonDblClk(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonDblClk(point, flags);
  if (HasFlag(PES_TEXTOVERFLOW) || ClientHitTest(point)) m_pEdit->SelectAll();
  return 1;
}

int CPDW_Edit::OnMouseWheel(short delta, const vx_gpoint& point, unsigned flags) {
  if (!HasFlag(PES_MULTILINE)) return 0;
  const vx_gpoint old = m_pEdit->GetScrollPos();
  vx_gpoint pos = old;
  pos.y += delta > 0 ? GetFontSize() : -GetFontSize();
  SetScrollPos(pos);
  const vx_gpoint now = m_pEdit->GetScrollPos();
  return now.x != old.x || now.y != old.y;
}

int CPDW_Edit::OnRButtonUp(const vx_gpoint& point, unsigned flags) {
  if (m_bMouseDown) return 0;
  CPDW_Wnd::OnRButtonUp(point, flags);
  if (!HasFlag(PES_TEXTOVERFLOW) && !ClientHitTest(point)) return 1;
  IRF_SystemHandler* handler = GetSystemHandler();
  if (!handler) return 0;
  SetFocus();
  const pdf_vt_wordrange word_range = GetLatinWordsRange(point);
  const vx_wstring word_text = m_pEdit->GetRangeText(word_range);
  void* menu = handler->CreatePopupMenu();
  if (!menu) return 0;
  vx_gpoint menu_point = point;
  std::vector<vx_string> suggestions;
  if (!IsReadOnly() && HasFlag(PES_SPELLCHECK) && m_pSpellCheck && !word_text.IsEmpty()) {
    const vx_string utf8 = vx_string::FromUnicode(word_text);
    if (!m_pSpellCheck->CheckWord(utf8.c_str())) {
      m_pSpellCheck->GetSuggestWords(utf8.c_str(), suggestions);
      if (static_cast<int>(suggestions.size()) > kMaxSuggestions) {
        suggestions.resize(kMaxSuggestions);
      }
      for (size_t i = 0; i < suggestions.size(); ++i) {
        handler->AppendMenuItem(menu, PDW_MENU_SUGGEST + static_cast<int>(i),
                                vx_wstring::FromUTF8(suggestions[i].AsStringC()));
      }
      if (!suggestions.empty()) handler->AppendMenuItem(menu, 0, vx_wstring());
      menu_point = GetWordRightBottomPoint(word_range.wpEnd);
    }
  }
  IPDW_Provider* provider = GetProvider();
  auto text_of = [&](int id, const wchar_t* fallback) {
    return provider ? provider->LoadPopupMenuString(this, id) : vx_wstring(fallback);
  };
  handler->AppendMenuItem(menu, PDW_MENU_CUT, text_of(PDW_MENU_CUT, L"Cu&t"));
  handler->AppendMenuItem(menu, PDW_MENU_COPY, text_of(PDW_MENU_COPY, L"&Copy"));
  handler->AppendMenuItem(menu, PDW_MENU_PASTE, text_of(PDW_MENU_PASTE, L"&Paste"));
  handler->AppendMenuItem(menu, PDW_MENU_DELETE, text_of(PDW_MENU_DELETE, L"&Delete"));
  if (m_pComboBox && !m_pEdit->GetText().IsEmpty()) {
    handler->AppendMenuItem(menu, PDW_MENU_CLEAR, text_of(PDW_MENU_CLEAR, L"Clear"));
  }
  const int selected = m_pEdit->IsSelected();
  if (ClipboardText().IsEmpty()) handler->EnableMenuItem(menu, PDW_MENU_PASTE, 0);
  if (!selected) {
    handler->EnableMenuItem(menu, PDW_MENU_CUT, 0);
    handler->EnableMenuItem(menu, PDW_MENU_COPY, 0);
    handler->EnableMenuItem(menu, PDW_MENU_DELETE, 0);
  }
  if (IsReadOnly()) {
    handler->EnableMenuItem(menu, PDW_MENU_CUT, 0);
    handler->EnableMenuItem(menu, PDW_MENU_PASTE, 0);
    handler->EnableMenuItem(menu, PDW_MENU_DELETE, 0);
  }
  if (HasFlag(PES_PASSWORD) || HasFlag(PES_NOREAD)) {
    handler->EnableMenuItem(menu, PDW_MENU_CUT, 0);
    handler->EnableMenuItem(menu, PDW_MENU_COPY, 0);
  }
  handler->AppendMenuItem(menu, 0, vx_wstring());
  handler->AppendMenuItem(menu, PDW_MENU_SELECTALL, text_of(PDW_MENU_SELECTALL, L"&Select All"));
  if (m_pEdit->GetTotalWords() == 0) handler->EnableMenuItem(menu, PDW_MENU_SELECTALL, 0);

  int x = 0, y = 0;
  PDWtoWnd(menu_point, x, y);
  handler->ClientToScreen(GetAttachedHWnd(), x, y);
  handler->SetCursor(RF_CURSOR_ARROW);
  const int chosen = handler->TrackPopupMenu(menu, x, y, GetAttachedHWnd());
  switch (chosen) {
    case PDW_MENU_CUT:
      CutText();
      break;
    case PDW_MENU_COPY:
      CopyText();
      break;
    case PDW_MENU_PASTE:
      PasteText();
      break;
    case PDW_MENU_DELETE:
      Clear();
      break;
    case PDW_MENU_CLEAR:
      m_pEdit->SelectAll();
      m_pEdit->Clear();
      if (m_pComboBox) m_pComboBox->ClearSelection();
      break;
    case PDW_MENU_SELECTALL:
      SelectAll();
      break;
    default:
      if (chosen >= PDW_MENU_SUGGEST && chosen <= PDW_MENU_SUGGEST_LAST &&
          chosen - PDW_MENU_SUGGEST < static_cast<int>(suggestions.size())) {
        m_pEdit->SetSel(m_pEdit->WordPlaceToWordIndex(word_range.wpBegin),
                        m_pEdit->WordPlaceToWordIndex(word_range.wpEnd));
        m_pEdit->Clear();
        const vx_wstring replacement =
            vx_wstring::FromUTF8(suggestions[chosen - PDW_MENU_SUGGEST].AsStringC());
        m_pEdit->InsertText(replacement.c_str(), 1, nullptr, nullptr);
      }
      break;
  }
  handler->DestroyMenu(menu);
  return 1;
}

// ---------------------------------------------------------------- focus

void CPDW_Edit::OnSetFocus() {
  SetEditCaret(1);
  if (IPDW_FocusHandler* handler = GetFocusHandler()) handler->OnSetFocus(this);
  m_bFocus = 1;
}

void CPDW_Edit::OnKillFocus() {
  ShowVScrollBar(0);
  m_pEdit->ResetUndo();
  m_pEdit->SelectNone();
  SetCaret(0, vx_gpoint(), vx_gpoint());
  if (IPDW_FocusHandler* handler = GetFocusHandler()) handler->OnKillFocus(this);
  m_bFocus = 0;
}

// ---------------------------------------------------------------- engine operations

void CPDW_Edit::RefreshSpellWords(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {
  if (!HasFlag(PES_SPELLCHECK)) return;
  m_pEdit->RefreshWordRange(CombineWordRange(GetLatinWordsRange(place), GetLatinWordsRange(old)));
}

void CPDW_Edit::OnInsertWord(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {
  RefreshSpellWords(place, old);
  if (m_pEditNotify) m_pEditNotify->OnInsertWord(place, old);
}

void CPDW_Edit::OnInsertReturn(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {
  RefreshSpellWords(place, old);
  if (m_pEditNotify) m_pEditNotify->OnInsertReturn(place, old);
}

void CPDW_Edit::OnBackSpace(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {
  RefreshSpellWords(place, old);
  if (m_pEditNotify) m_pEditNotify->OnBackSpace(place, old);
}

void CPDW_Edit::OnDelete(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {
  RefreshSpellWords(place, old);
  if (m_pEditNotify) m_pEditNotify->OnDelete(place, old);
}

void CPDW_Edit::OnClear(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {
  RefreshSpellWords(place, old);
  if (m_pEditNotify) m_pEditNotify->OnClear(place, old);
}

void CPDW_Edit::OnInsertText(const pdf_vt_wordplace& place, const pdf_vt_wordplace& old) {
  RefreshSpellWords(place, old);
  if (m_pEditNotify) m_pEditNotify->OnInsertText(place, old);
}

void CPDW_Edit::OnAddUndo(IVXE_UndoItem* item) {
  if (m_pEditNotify) m_pEditNotify->OnAddUndo(this);
}

// ---------------------------------------------------------------- streams

vx_string CPDW_Edit::GetSelectAppearanceStream(const vx_gpoint& offset) const {
  const pdf_vt_wordrange range = GetSelectWordRange();
  return CPDW_Utils::GetEditSelAppStream(m_pEdit, offset, &range);
}

vx_string CPDW_Edit::GetTextAppearanceStream(const vx_gpoint& offset) const {
  const pdf_vt_wordrange all = m_pEdit->GetWholeWordRange();
  const vx_string text =
      CPDW_Utils::GetEditAppStream(m_pEdit, offset, &all, 1, m_pEdit->GetPasswordChar());
  if (text.IsEmpty()) return vx_string();
  vx_bytetext_buf out;
  out << "BT\n" << CPDW_Utils::GetColorAppStream(GetTextColor(), 1) << text << "ET\n";
  return out.GetString();
}

vx_string CPDW_Edit::GetCaretAppearanceStream(const vx_gpoint& offset) const {
  return m_pEditCaret ? m_pEditCaret->GetCaretAppearanceStream(offset) : vx_string();
}

void CPDW_Edit::GeneratePageObjects(pdf_pageobjects* objects, const vx_gpoint& offset,
                                    std::vector<pdf_pageobject_text*>& made) {
  const pdf_vt_wordrange all = m_pEdit->GetWholeWordRange();
  IVXE_Edit::GeneratePageObjects(
      objects, m_pEdit, offset, &all,
      CPDW_Utils::PDWColorToDeviceARGB(GetTextColor(), GetTransparency()), made);
}

void CPDW_Edit::GeneratePageObjects(pdf_pageobjects* objects, const vx_gpoint& offset) {
  std::vector<pdf_pageobject_text*> made;
  GeneratePageObjects(objects, offset, made);
}

vx_string CPDW_Edit::CombStream() const {
  const int cells = m_pEdit->GetCharArray();
  const int style = GetBorderStyle();
  if (cells <= 0 || (style != PDW_BORDER_SOLID && style != PDW_BORDER_DASH)) return vx_string();
  const pdf_rect c = GetClientRect();
  const CPDW_Dash dash = GetBorderDash();
  vx_bytetext_buf out;
  out << "q\n"
      << GetBorderWidth() << " w\n"
      << CPDW_Utils::GetColorAppStream(GetBorderColor(), 0) << " 2 J 0 j\n";
  if (style == PDW_BORDER_DASH) {
    out << "[" << dash.nDash << " " << dash.nGap << "] " << dash.nPhase << " d\n";
  }
  for (int i = 1; i < cells; ++i) {
    const float x = c.left + i * (c.right - c.left) / cells;
    out << x << " " << c.bottom << " m\n" << x << " " << c.top << " l S\n";
  }
  out << "Q\n";
  return out.GetString();
}

void CPDW_Edit::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  CPDW_Wnd::GetThisAppearanceStream(stream);
  stream << CombStream();
  const pdf_rect client = GetClientRect();
  const int overflow = HasFlag(PES_TEXTOVERFLOW);
  const pdf_vt_wordrange whole = m_pEdit->GetWholeWordRange();
  const pdf_vt_wordrange sel = GetSelectWordRange();
  const pdf_vt_wordrange visible = overflow ? whole : m_pEdit->GetVisibleWordRange();
  const pdf_vt_wordrange before(whole.wpBegin, sel.wpBegin);
  const pdf_vt_wordrange after(sel.wpEnd, whole.wpEnd);
  const wchar_t mask = m_pEdit->GetPasswordChar();
  const int continuous = m_pEdit->GetCharArray() > 0 ? 0 : 1;
  const vx_string text_fill = CPDW_Utils::GetColorAppStream(GetTextColor(), 1);
  vx_bytetext_buf text;
  const pdf_vt_wordrange sel_visible = CPDW_Utils::OverlapWordRange(visible, sel);
  if (m_pEdit->IsSelected()) {
    const vx_string highlight = CPDW_Utils::GetEditSelAppStream(m_pEdit, vx_gpoint(), &sel_visible);
    if (!highlight.IsEmpty()) {
      text << CPDW_Utils::GetColorAppStream(
                  CPDW_Color(PDW_COLORTYPE_RGB, 0, 51.0f / 255, 113.0f / 255), 1)
           << highlight;
    }
  }
  auto part = [&](const pdf_vt_wordrange& range, const vx_string& fill) {
    const pdf_vt_wordrange shown = CPDW_Utils::OverlapWordRange(visible, range);
    const vx_string s =
        CPDW_Utils::GetEditAppStream(m_pEdit, vx_gpoint(), &shown, continuous, mask);
    if (!s.IsEmpty()) text << "BT\n" << fill << s << "ET\n";
  };
  if (m_pEdit->IsSelected()) {
    part(before, text_fill);
    part(sel, CPDW_Utils::GetColorAppStream(CPDW_Color(PDW_COLORTYPE_GRAY, 1), 1));
    part(after, text_fill);
  } else {
    part(whole, text_fill);
  }
  if (HasFlag(PES_SPELLCHECK) && m_pSpellCheck) {
    const vx_string marks =
        CPDW_Utils::GetSpellCheckAppStream(m_pEdit, m_pSpellCheck, vx_gpoint(), &visible);
    if (!marks.IsEmpty()) {
      text << CPDW_Utils::GetColorAppStream(CPDW_Color(PDW_COLORTYPE_RGB, 1, 0, 0), 0) << marks;
    }
  }
  if (text.GetLength() == 0) return;
  stream << "q\n/Tx BMC\n";
  if (!overflow) {
    stream << client.left << " " << client.bottom << " " << client.right - client.left << " "
           << client.top - client.bottom << " re W n\n";
  }
  stream << text << "EMC\nQ\n";
}

void CPDW_Edit::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Wnd::DrawThisAppearance(device, matrix);
  const int cells = m_pEdit->GetCharArray();
  const int style = GetBorderStyle();
  if (cells > 0 && (style == PDW_BORDER_SOLID || style == PDW_BORDER_DASH)) {
    const pdf_rect c = GetClientRect();
    vx_path path;
    path.SetPointCount(2 * (cells - 1));
    for (int i = 1; i < cells; ++i) {
      const float x = c.left + i * (c.right - c.left) / cells;
      path.SetPoint(2 * (i - 1), x, c.bottom, VXPATH_MOVE);
      path.SetPoint(2 * (i - 1) + 1, x, c.top, VXPATH_LINE);
    }
    if (path.GetPointCount() > 0) {
      vx_graph_state state;
      state.m_fWidth = static_cast<float>(GetBorderWidth());
      if (style == PDW_BORDER_DASH && state.SetDashCount(2)) {
        const CPDW_Dash dash = GetBorderDash();
        state.m_pDashes[0] = static_cast<float>(dash.nDash);
        state.m_pDashes[1] = static_cast<float>(dash.nGap);
        state.m_fDashPhase = static_cast<float>(dash.nPhase);
      }
      device->DrawPath(&path, matrix, &state, 0,
                       CPDW_Utils::PDWColorToDeviceARGB(GetBorderColor(), 255), 0);
    }
  }
  const int alpha = GetTransparency();
  const unsigned text = CPDW_Utils::PDWColorToDeviceARGB(GetTextColor(), alpha);
  const unsigned stroke = CPDW_Utils::PDWColorToDeviceARGB(GetTextStrokeColor(), alpha);
  if (HasFlag(PES_TEXTOVERFLOW)) {
    IVXE_Edit::DrawEdit(device, matrix, m_pEdit, text, stroke, pdf_rect(), vx_gpoint(), nullptr);
  } else {
    const pdf_vt_wordrange visible = m_pEdit->GetVisibleWordRange();
    IVXE_Edit::DrawEdit(device, matrix, m_pEdit, text, stroke, GetClientRect(), vx_gpoint(),
                        &visible);
  }
  if (HasFlag(PES_SPELLCHECK) && m_pSpellCheck) {
    const pdf_rect clip = HasFlag(PES_TEXTOVERFLOW) ? pdf_rect() : GetClientRect();
    const pdf_vt_wordrange visible = m_pEdit->GetVisibleWordRange();
    CPDW_Utils::DrawEditSpellCheck(device, matrix, m_pEdit, clip, vx_gpoint(), &visible,
                                   m_pSpellCheck);
  }
}

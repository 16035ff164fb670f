/*
 * Keeps a column of text items, each measured by its own edit, and turns clicks, drags, keys and
 * typed letters into changes of selection, caret and scroll position. CVX_List stacks the items in
 * list space and maps them below the plate's top; CVX_ListCtrl applies the scroll position on top
 * of that and tells its owner what to repaint. Input follows one path: find an index, change the
 * selection, move the caret, then scroll the item into view. Multiple selection is first noted in
 * m_aSelItems and takes effect in SelectItems. Hit tests and scrolling read stored rectangles, so
 * ReArrange must follow any change of items.
 */
#include "PDFEdit/vxe_list.h"

#include <assert.h>
#include <math.h>

#include <algorithm>

namespace {

const float kEpsilon = 0.0001f;

bool FloatEqual(float a, float b) { return fabsf(a - b) < kEpsilon; }

// Sets a flag for the duration of one notification.
class notify_guard {
 public:
  // The destructor writes 0, not the earlier value, so guards must not nest; callers test the flag
  // and return before making one.
  explicit notify_guard(int& flag) : m_Flag(flag) { m_Flag = 1; }
  ~notify_guard() { m_Flag = 0; }

 private:
  int& m_Flag;
};

}  // namespace

// ---------------------------------------------------------------- item

CVX_ListItem::CVX_ListItem() : m_pEdit(IVXE_Edit::NewEdit()) {
  assert(m_pEdit != nullptr && "m_pEdit != nullptr");
  m_pEdit->EnableRefresh(0);
  m_pEdit->SetAlignmentV(1, 1);
  m_pEdit->EnableRefresh(1);
  m_pEdit->Initialize();
}

CVX_ListItem::~CVX_ListItem() { IVXE_Edit::DelEdit(m_pEdit); }

void CVX_ListItem::SetFontMap(IVXE_FontMap* font_map) {
  if (font_map) m_pEdit->SetFontMap(font_map);
}

void CVX_ListItem::SetText(const wchar_t* text) { m_pEdit->SetText(text); }

void CVX_ListItem::SetFontSize(float size) { m_pEdit->SetFontSize(size, 1); }

// Taken from the edit's current content; the rectangle kept in the item follows a new height only
// when ReArrange runs again.
float CVX_ListItem::GetItemHeight() const { return m_pEdit->GetContentRect().Height(); }

wchar_t CVX_ListItem::GetFirstChar() const {
  // An empty item gives 0, which matches no typed letter in FindNext.
  vx_wstring text = GetText();
  return text.IsEmpty() ? 0 : text.c_str()[0];
}

vx_wstring CVX_ListItem::GetText() const { return m_pEdit->GetText(); }

// ------------------------------------------------------- pending records

void CPLST_Select::Add(int item) {
  // An item has at most one record: a later Add or Sub rewrites its state, so the last request
  // before SelectItems wins.
  int pos = Find(item);
  if (pos >= 0)
    m_Items[pos].state = 1;
  else
    m_Items.push_back(record{item, 1});
}

void CPLST_Select::Add(int from, int to) {
  // The ends may come in either order and both count: an anchor at 5 and a click on 2 mark items
  // 2, 3, 4 and 5.
  for (int i = std::min(from, to); i <= std::max(from, to); i++) Add(i);
}

void CPLST_Select::Sub(int item) {
  int pos = Find(item);
  if (pos >= 0) m_Items[pos].state = -1;
}

void CPLST_Select::Sub(int from, int to) {
  for (int i = std::min(from, to); i <= std::max(from, to); i++) Sub(i);
}

int CPLST_Select::Find(int item) const {
  for (size_t i = 0; i < m_Items.size(); i++)
    if (m_Items[i].item == item) return static_cast<int>(i);
  return -1;
}

int CPLST_Select::GetItemIndex(int pos) const {
  return pos >= 0 && pos < GetCount() ? m_Items[pos].item : -1;
}

int CPLST_Select::GetState(int pos) const {
  return pos >= 0 && pos < GetCount() ? m_Items[pos].state : 0;
}

void CPLST_Select::DeselectAll() {
  // Only marks the records, so an item added again before SelectItems turns from -1 to 1 and is
  // neither cleared nor repainted. With 1 to 3 selected and a new range of 2 to 4, item 1 is
  // cleared, 4 is set, and 2 and 3 stay untouched.
  for (record& r : m_Items) r.state = -1;
}

void CPLST_Select::Done() {
  // Goes backwards because erase moves later records down, and those have been visited already.
  // Records that stay drop to 0, ready for the next DeselectAll to mark.
  for (size_t i = m_Items.size(); i-- > 0;) {
    if (m_Items[i].state == -1)
      m_Items.erase(m_Items.begin() + i);
    else
      m_Items[i].state = 0;
  }
}

// ---------------------------------------------------------------- list

CVX_List::~CVX_List() {
  for (CVX_ListItem* item : m_ListItems) delete item;
}

pdf_rect CVX_List::GetContentRect() const {
  return pdf_rect(m_rcPlate.left, m_rcPlate.left, m_rcPlate.top - m_rcContent.bottom,
                  m_rcPlate.top);
}

IVXE_Edit* CVX_List::GetItemEdit(int index) const {
  return IsValid(index) ? m_ListItems[index]->GetEdit() : nullptr;
}

int CVX_List::IsItemSelected(int index) const {
  return IsValid(index) ? m_ListItems[index]->IsSelected() : 0;
}

float CVX_List::GetFirstHeight() const {
  // An empty list gives 1, so the small step that SetScrollInfo reports is not 0.
  return m_ListItems.empty() ? 1.0f : m_ListItems[0]->GetItemHeight();
}

wchar_t CVX_List::Toupper(wchar_t ch) { return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch; }

int CVX_List::FindNext(int index, wchar_t ch) const {
  // Always from the first item: typing a letter again finds the same item.
  for (int i = 0; i < GetCount(); i++) {
    if (Toupper(m_ListItems[i]->GetFirstChar()) == Toupper(ch)) return i;
  }
  // Without a match the caller's own index comes back, which OnChar reads as nothing to do.
  return index;
}

void CVX_List::Empty() {
  for (CVX_ListItem* item : m_ListItems) delete item;
  m_ListItems.clear();
}

void CVX_List::ReArrange(int from) {
  float y = 0;
  // Continues from the bottom of the item before, which must already be arranged. With items 12
  // high and from = 2, y starts at 24 and item 2 runs from 24 to 36.
  if (from >= 1 && from <= GetCount()) y = m_ListItems[from - 1]->GetRect().bottom;
  for (int i = std::max(from, 0); i < GetCount(); i++) {
    CLST_Rect r;
    r.top = y;
    r.bottom = y + m_ListItems[i]->GetItemHeight();
    m_ListItems[i]->SetRect(r);
    y = r.bottom;
  }
  m_rcContent = CLST_Rect();
  m_rcContent.bottom = y;
}

pdf_rect CVX_List::GetItemRect(int index) const {
  if (!IsValid(index)) return pdf_rect();
  const CLST_Rect& r = m_ListItems[index]->GetRect();
  // Flips list space into the plate's upward y: with the plate's top at 200, an item from 12 to 24
  // gets bottom 176 and top 188.
  return pdf_rect(m_rcPlate.left, m_rcPlate.right, m_rcPlate.top - r.bottom, m_rcPlate.top - r.top);
}

int CVX_List::GetItemIndex(const vx_gpoint& point) const {
  // Index 0 does not exist in an empty list, so callers still rely on IsValid.
  if (m_ListItems.empty()) return 0;
  float y = m_rcPlate.top - point.y;
  bool above = true, below = true;
  for (int i = 0; i < GetCount(); i++) {
    const CLST_Rect& r = m_ListItems[i]->GetRect();
    // Half open, so a point on the edge two items share belongs to the later one.
    if (y >= r.top && y < r.bottom) return i;
    if (!(y < r.top + kEpsilon)) above = false;
    if (!(y > r.bottom - kEpsilon)) below = false;
  }
  // A point beyond either end picks the nearest item, which lets a drag outside the list keep
  // selecting.
  if (above) return 0;
  if (below) return GetCount() - 1;
  return -1;
}

int CVX_List::GetFirstSelected() const {
  for (int i = 0; i < GetCount(); i++)
    if (m_ListItems[i]->IsSelected()) return i;
  return -1;
}

int CVX_List::GetLastSelected() const {
  for (int i = GetCount() - 1; i >= 0; i--)
    if (m_ListItems[i]->IsSelected()) return i;
  return -1;
}

void CVX_List::AddItem(const wchar_t* text) {
  CVX_ListItem* item = new CVX_ListItem;
  // The item gets the font map and size the list holds now; setting either on the list later
  // affects only items added after that.
  item->SetFontMap(m_pFontMap);
  item->SetFontSize(m_fFontSize);
  item->SetText(text);
  m_ListItems.push_back(item);
}

vx_wstring CVX_List::GetItemText(int index) const {
  return IsValid(index) ? m_ListItems[index]->GetText() : vx_wstring();
}

void CVX_List::SetItemSelect(int index, int on) {
  if (IsValid(index)) m_ListItems[index]->SetSelect(on);
}

void CVX_List::SetItemCaret(int index, int on) {
  if (IsValid(index)) m_ListItems[index]->SetCaret(on);
}

// ------------------------------------------------------------- control

vx_gpoint CVX_ListCtrl::InToOut(const vx_gpoint& p) const {
  // A scroll y equal to the plate's top leaves points where they are; a lower one raises the
  // content. With top 200 and scroll y 180, an item edge at 80 shows at 100.
  return vx_gpoint(p.x - m_ptScrollPos.x + m_rcPlate.left, p.y - m_ptScrollPos.y + m_rcPlate.top);
}

vx_gpoint CVX_ListCtrl::OutToIn(const vx_gpoint& p) const {
  return vx_gpoint(p.x + m_ptScrollPos.x - m_rcPlate.left, p.y + m_ptScrollPos.y - m_rcPlate.top);
}

pdf_rect CVX_ListCtrl::InToOut(const pdf_rect& r) const {
  vx_gpoint lb = InToOut(vx_gpoint(r.left, r.bottom));
  vx_gpoint rt = InToOut(vx_gpoint(r.right, r.top));
  return pdf_rect(lb.x, rt.x, lb.y, rt.y);
}

pdf_rect CVX_ListCtrl::OutToIn(const pdf_rect& r) const {
  vx_gpoint lb = OutToIn(vx_gpoint(r.left, r.bottom));
  vx_gpoint rt = OutToIn(vx_gpoint(r.right, r.top));
  return pdf_rect(lb.x, rt.x, lb.y, rt.y);
}

void CVX_ListCtrl::SetPlateRect(const pdf_rect& rect) {
  // Stored first, because the scroll limits and the scroll report below are measured against the
  // new plate.
  m_rcPlate = rect;
  m_ptScrollPos.x = rect.left;
  SetScrollPos(vx_gpoint(rect.left, rect.top));
  ReArrange(0);
  InvalidateItem(-1);
}

pdf_rect CVX_ListCtrl::GetContentRect() const { return InToOut(CVX_List::GetContentRect()); }

pdf_rect CVX_ListCtrl::GetItemRect(int index) const {
  if (!IsValid(index)) return pdf_rect();
  return InToOut(CVX_List::GetItemRect(index));
}

int CVX_ListCtrl::GetItemIndex(const vx_gpoint& point) const {
  return CVX_List::GetItemIndex(OutToIn(point));
}

void CVX_ListCtrl::Empty() {
  CVX_List::Empty();
  // The selection, caret, anchor and pending records named items that are
  // gone; left behind they would select or repaint items added later.
  m_aSelItems.Clear();
  m_nSelItem = -1;
  m_nFootIndex = -1;
  m_nCaretIndex = -1;
  m_bCtrlSel = 0;
  // Deleting the items leaves the old content height here, and SetScrollInfo would report it.
  m_rcContent = CLST_Rect();
  // The owner's scroll bar must learn that nothing is left to scroll.
  m_ptScrollPos.y = m_rcPlate.top;
  SetScrollInfo();
  InvalidateItem(-1);
}

void CVX_ListCtrl::ReArrange(int from) {
  // The base must run first: it works out the content height that is then reported.
  CVX_List::ReArrange(from);
  SetScrollInfo();
}

void CVX_ListCtrl::SetScrollInfo() {
  // Notices raised while the owner handles another are dropped, so a handler that calls back into
  // the list cannot start an endless loop.
  if (!m_pNotify || m_bNotifyFlag) return;
  notify_guard guard(m_bNotifyFlag);
  m_pNotify->IOnSetScrollInfoY(m_rcPlate.bottom, m_rcPlate.top, m_rcPlate.top - m_rcContent.bottom,
                               m_rcPlate.top, GetFirstHeight(), m_rcPlate.Height());
}

void CVX_ListCtrl::InvalidateItem(int index) {
  if (!m_pNotify || m_bNotifyFlag) return;
  pdf_rect rect = m_rcPlate;
  // -1 stands for the whole plate; a single item is repainted with a margin of 1 on each side.
  if (index != -1) {
    rect = GetItemRect(index);
    rect.left -= 1;
    rect.right += 1;
    rect.bottom -= 1;
    rect.top += 1;
  }
  notify_guard guard(m_bNotifyFlag);
  m_pNotify->IOnInvalidateRect(&rect);
}

void CVX_ListCtrl::SetSingleSelect(int index) {
  if (!IsValid(index) || m_nSelItem == index) return;
  if (m_nSelItem >= 0) {
    SetItemSelect(m_nSelItem, 0);
    InvalidateItem(m_nSelItem);
  }
  SetItemSelect(index, 1);
  InvalidateItem(index);
  m_nSelItem = index;
}

void CVX_ListCtrl::SetMultipleSelect(int index, int on) {
  // Compared as numbers, so `on` has to be 0 or 1.
  if (!IsValid(index) || IsItemSelected(index) == on) return;
  SetItemSelect(index, on);
  InvalidateItem(index);
}

void CVX_ListCtrl::SelectItems() {
  for (int i = 0; i < m_aSelItems.GetCount(); i++) {
    int state = m_aSelItems.GetState(i);
    if (state == -1) SetMultipleSelect(m_aSelItems.GetItemIndex(i), 0);
    if (state == 1) SetMultipleSelect(m_aSelItems.GetItemIndex(i), 1);
  }
  // Without this the same records would be applied again by the next call.
  m_aSelItems.Done();
}

void CVX_ListCtrl::Select(int index) {
  if (!IsValid(index)) return;
  if (!m_bMultiple) return SetSingleSelect(index);
  // Adds to what is already selected, whereas single mode replaces it.
  m_aSelItems.Add(index);
  SelectItems();
}

void CVX_ListCtrl::SetCaret(int index) {
  if (!m_bMultiple || !IsValid(index) || index == m_nCaretIndex) return;
  int old = m_nCaretIndex;
  SetItemCaret(old, 0);
  SetItemCaret(index, 1);
  m_nCaretIndex = index;
  // With no caret before, old is -1: SetItemCaret ignored it, and the whole plate is repainted.
  InvalidateItem(old >= 0 ? old : -1);
  InvalidateItem(index);
}

int CVX_ListCtrl::IsItemVisible(int index) const {
  pdf_rect item = GetItemRect(index);
  // An item cut off by either edge counts as not visible.
  return item.top <= m_rcPlate.top && item.bottom >= m_rcPlate.bottom;
}

void CVX_ListCtrl::ScrollIntoView(int index) {
  if (!IsItemVisible(index)) ScrollToListItem(index);
}

void CVX_ListCtrl::OnMouseDown(const vx_gpoint& point, int bShift, int bCtrl) {
  int index = GetItemIndex(point);
  if (m_bMultiple) {
    // Without an anchor a Shift range would start at index -1, reaching
    // item 0: the range starts here instead.
    if (!IsValid(m_nFootIndex)) m_nFootIndex = index;
    if (bCtrl) {
      // Ctrl toggles one item and keeps the direction in m_bCtrlSel, so that a drag from here goes
      // on selecting or deselecting.
      if (IsItemSelected(index)) {
        m_aSelItems.Sub(index);
        m_bCtrlSel = 0;
      } else {
        m_aSelItems.Add(index);
        m_bCtrlSel = 1;
      }
      SelectItems();
      m_nFootIndex = index;
    } else {
      m_aSelItems.DeselectAll();
      if (bShift) {
        // The anchor stays, so a second Shift click measures from the same item again.
        m_aSelItems.Add(m_nFootIndex, index);
      } else {
        m_aSelItems.Add(index);
        m_nFootIndex = index;
      }
      SelectItems();
    }
    SetCaret(index);
  } else {
    SetSingleSelect(index);
  }
  ScrollIntoView(index);
}

void CVX_ListCtrl::OnMouseMove(const vx_gpoint& point, int, int bCtrl) {
  int index = GetItemIndex(point);
  if (m_bMultiple) {
    if (!IsValid(m_nFootIndex)) m_nFootIndex = index;
    if (bCtrl) {
      // No DeselectAll here: items a Ctrl drag has passed keep their change when the pointer turns
      // back.
      if (m_bCtrlSel)
        m_aSelItems.Add(m_nFootIndex, index);
      else
        m_aSelItems.Sub(m_nFootIndex, index);
    } else {
      // The range is rebuilt from the anchor on each move, so it shrinks as the pointer returns.
      m_aSelItems.DeselectAll();
      m_aSelItems.Add(m_nFootIndex, index);
    }
    SelectItems();
    SetCaret(index);
  } else {
    SetSingleSelect(index);
  }
  ScrollIntoView(index);
}

void CVX_ListCtrl::OnVK(int index, int bShift, int bCtrl) {
  if (m_bMultiple) {
    if (!IsValid(m_nFootIndex)) m_nFootIndex = index;
    // Ctrl moves the caret and leaves the selection alone. An index out of range, as from Up on
    // the first item, changes nothing: SetCaret, SetSingleSelect and ScrollToListItem each reject
    // it.
    if (IsValid(index) && !bCtrl) {
      m_aSelItems.DeselectAll();
      if (bShift) {
        m_aSelItems.Add(m_nFootIndex, index);
      } else {
        m_aSelItems.Add(index);
        m_nFootIndex = index;
      }
      SelectItems();
    }
    SetCaret(index);
  } else {
    SetSingleSelect(index);
  }
  ScrollIntoView(index);
}

void CVX_ListCtrl::OnVK_UP(int bShift, int bCtrl) {
  int current = m_bMultiple ? m_nCaretIndex : m_nSelItem;
  if (current < 0) return;  // nothing selected: Up stays put
  OnVK(current - 1, bShift, bCtrl);
}

void CVX_ListCtrl::OnVK_DOWN(int bShift, int bCtrl) {
  int current = m_bMultiple ? m_nCaretIndex : m_nSelItem;
  // With nothing current, -1 + 1 makes Down start at the first item.
  OnVK(current + 1, bShift, bCtrl);
}

void CVX_ListCtrl::OnVK_LEFT(int bShift, int bCtrl) { OnVK(0, bShift, bCtrl); }
void CVX_ListCtrl::OnVK_HOME(int bShift, int bCtrl) { OnVK(0, bShift, bCtrl); }
void CVX_ListCtrl::OnVK_RIGHT(int bShift, int bCtrl) { OnVK(GetCount() - 1, bShift, bCtrl); }
void CVX_ListCtrl::OnVK_END(int bShift, int bCtrl) { OnVK(GetCount() - 1, bShift, bCtrl); }

int CVX_ListCtrl::OnChar(wchar_t ch, int bShift, int bCtrl) {
  int index = GetLastSelected();
  int found = FindNext(index, ch);
  if (found == index) return 0;
  OnVK(found, bShift, bCtrl);
  return 1;
}

void CVX_ListCtrl::SetScrollPos(const vx_gpoint& point) { SetScrollPosY(point.y); }

void CVX_ListCtrl::SetScrollPosY(float y) {
  if (FloatEqual(y, m_ptScrollPos.y)) return;
  pdf_rect content = CVX_List::GetContentRect();
  if (m_rcPlate.Height() > content.Height()) {
    y = m_rcPlate.top;
  } else if (y - content.top >= kEpsilon) {
    y = content.top;
  }
  // Stored before the flag test, so a handler that scrolls the list does move it, though no
  // further notice follows.
  m_ptScrollPos.y = y;
  if (!m_pNotify || m_bNotifyFlag) return;
  notify_guard guard(m_bNotifyFlag);
  pdf_rect plate = m_rcPlate;
  m_pNotify->IOnInvalidateRect(&plate);
  m_pNotify->IOnSetScrollPosY(y);
}

void CVX_ListCtrl::ScrollToListItem(int index) {
  if (!IsValid(index)) return;
  pdf_rect plate = m_rcPlate;
  pdf_rect in = CVX_List::GetItemRect(index);
  pdf_rect out = GetItemRect(index);
  // The item lies below the plate: its bottom is brought to the plate's bottom. With a plate from
  // 100 to 200 and an unscrolled item from 80 to 92, scroll y becomes 180 and the item shows from
  // 100 to 112. An item reaching past both edges meets neither test and stays put.
  if (plate.bottom - out.bottom >= kEpsilon && plate.top - out.top >= kEpsilon) {
    SetScrollPosY(in.bottom + plate.Height());
  } else if (out.top - plate.top >= kEpsilon && out.bottom - plate.bottom >= kEpsilon) {
    SetScrollPosY(in.top);
  }
}

void CVX_ListCtrl::SetTopItem(int index) {
  if (IsValid(index)) SetScrollPosY(CVX_List::GetItemRect(index).top);
}

int CVX_ListCtrl::GetTopItem() const {
  int index = GetItemIndex(vx_gpoint(m_rcPlate.left, m_rcPlate.top));
  // The item under the plate's top may be cut off; the next one is preferred if it shows whole.
  if (IsItemVisible(index)) return index;
  if (IsValid(index + 1) && IsItemVisible(index + 1)) return index + 1;
  return index;
}

void CVX_ListCtrl::AddString(const wchar_t* text) {
  AddItem(text);
  ReArrange(GetCount() - 1);
}

void CVX_ListCtrl::Cancel() {
  m_aSelItems.DeselectAll();
  if (!m_bMultiple && m_nSelItem >= 0) SetItemSelect(m_nSelItem, 0);
  m_nSelItem = -1;
  InvalidateItem(-1);
}

vx_wstring CVX_ListCtrl::GetText() const {
  return GetItemText(m_bMultiple ? m_nCaretIndex : m_nSelItem);
}

IVXE_List* IVXE_List::NewList() { return new CVX_ListCtrl; }

// The interface's destructor is protected and not virtual, so deletion needs the concrete class;
// the pointer must come from NewList.
void IVXE_List::DelList(IVXE_List* list) { delete static_cast<CVX_ListCtrl*>(list); }

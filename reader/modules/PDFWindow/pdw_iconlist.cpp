/*
 * Builds a three-level window tree, a frame holding a list that holds the rows, and keeps
 * selection, scrolling and painting in step across it. Calls on the frame pass down to the list
 * and on to the row at that index; they are dropped while the children do not exist, so creation
 * has to come first. Presses, drags and keys reach the list, which recolours the old and new rows,
 * reports the change and scrolls the new row into view. Scroll ranges and positions travel between
 * list and scroll bar as notifications through the frame, with addresses of local values that must
 * be read during the call.
 */
#include "PDFWindow/pdw_iconlist.h"

#include "PDFWindow/pdw_scrollbar.h"

// ---------------------------------------------------------------- row

void CPDW_IconList_Item::CreateChildWnd(const PDW_CREATEPARAM& param) {
  // The row keeps this pointer for later calls but never deletes it; the label is created as a
  // child window of the row.
  m_pText = new CPDW_Label;
  // Starting from a copy keeps the creation settings that are not replaced below.
  PDW_CREATEPARAM p = param;
  p.pParentWnd = this;
  p.dwFlags = PDWS_CHILD | PDWS_VISIBLE | PLS_LEFT | PLS_VCENTER;
  p.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  p.fFontSize = 12;
  m_pText->Create(p);
}

void CPDW_IconList_Item::RePosChildWnd() {
  pdf_rect c = GetClientRect();
  // The label starts 40 from the left because the icon is drawn from 10 to 30, which leaves a gap
  // of 10. The pdf_rect arguments run left, right, bottom, top.
  if (m_pText) m_pText->Move(pdf_rect(c.left + 40, c.right, c.bottom, c.top), 1, 0);
}

void CPDW_IconList_Item::SetSelect(int selected) {
  // An unchanged state returns early and so saves a repaint.
  if (m_bSelected == selected) return;
  m_bSelected = selected;
  // Gray 1 is white, for the dark selection fill; gray 0 is black, for an unselected row.
  if (m_pText) m_pText->SetTextColor(CPDW_Color(PDW_COLORTYPE_GRAY, selected ? 1.0f : 0.0f));
  InvalidateRect();
}

void CPDW_IconList_Item::SetText(const wchar_t* text) {
  // Text set before the label exists is lost, not kept for later.
  if (m_pText) m_pText->SetText(text);
}

vx_wstring CPDW_IconList_Item::GetText() const {
  return m_pText ? m_pText->GetText() : vx_wstring();
}

void CPDW_IconList_Item::OnSetFocus() {
  // Undoes the half gray that OnKillFocus sets, picking white or black again from the selection
  // state.
  if (m_pText) m_pText->SetTextColor(CPDW_Color(PDW_COLORTYPE_GRAY, m_bSelected ? 1.0f : 0.0f));
  InvalidateRect();
}

void CPDW_IconList_Item::OnKillFocus() {
  if (m_pText) m_pText->SetTextColor(CPDW_Color(PDW_COLORTYPE_GRAY, 0.5f));
  InvalidateRect();
}

void CPDW_IconList_Item::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Wnd::DrawThisAppearance(device, matrix);
  pdf_rect c = GetClientRect();
  if (m_bSelected) {
    CPDW_Wnd* parent = GetParentWindow();
    // Focus is compared with the parent, not with this row, because the list takes the focus
    // itself on a press. A selected row is dark blue while the list has the focus and light gray
    // otherwise.
    bool focused = parent && GetFocused() == parent;
    CPDW_Color fill = focused ? CPDW_Color(PDW_COLORTYPE_RGB, 0, 0.2f, 0.443f)
                              : CPDW_Color(PDW_COLORTYPE_GRAY, 0.75f);
    CPDW_Utils::DrawFillRect(device, matrix, c, fill, GetTransparency());
  }
  // The icon gets 20 units of width, equal to the row height that GetItemHeight reports, so it is
  // square in a row of that height.
  pdf_rect icon(c.left + 10, c.left + 30, c.bottom, c.top);
  // The outline takes the label's current colour, so it turns white on selection and half gray on
  // focus loss along with the text.
  CPDW_Color stroke = m_pText ? m_pText->GetTextColor() : CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  CPDW_Color fill = IsEnabled() ? m_crIcon : CPDW_Color(PDW_COLORTYPE_GRAY, 0.5f);
  // An index without an icon, such as the initial -1, draws nothing.
  CPDW_Utils::DrawIconAppStream(device, matrix, m_nIconIndex, icon, fill, stroke,
                                GetTransparency());
}

// ---------------------------------------------------------------- rows

void CPDW_IconList_Content::CreateChildWnd(const PDW_CREATEPARAM& param) {
  // The number of rows is fixed here; no method of this class adds or removes rows later.
  for (int i = 0; i < m_nListCount; i++) {
    CPDW_IconList_Item* item = new CPDW_IconList_Item;
    PDW_CREATEPARAM p = param;
    p.pParentWnd = this;
    p.dwFlags = PDWS_CHILD | PDWS_VISIBLE | PDWS_NOREFRESHCLIP;
    item->Create(p);
  }
  SetItemSpace(4);
  ResetContent(0);
  if (CPDW_Wnd* parent = GetParentWindow()) {
    // Measured after the rows exist and ResetContent has run, since the range sent to the frame
    // describes the content as it now stands.
    pdf_rect area = GetScrollArea(), c = GetClientRect();
    PDW_SCROLL_INFO info;
    info.fContentMin = area.bottom;
    info.fContentMax = area.top;
    // Despite its name the plate width holds the visible height, which also serves as the big
    // scroll step.
    info.fPlateWidth = c.top - c.bottom;
    info.fBigStep = c.top - c.bottom;
    info.fSmallStep = 13;
    parent->OnNotify(this, PNM_SETSCROLLINFO, SBT_VSCROLL, reinterpret_cast<long long>(&info));
  }
}

int CPDW_IconList_Content::CountItems() const {
  int n = 0;
  // Children are matched by class name, so a null entry or some other kind of child window is not
  // counted as a row.
  for (CPDW_Wnd* child : m_aChildren)
    if (child && child->GetClassName() == "PWD IconListItem Class") n++;
  return n;
}

CPDW_IconList_Item* CPDW_IconList_Content::GetListItem(int index) const {
  if (index < 0 || index >= static_cast<int>(m_aChildren.size())) return nullptr;
  CPDW_Wnd* child = m_aChildren[index];
  // This check is what justifies the static_cast below; the literal must equal the one returned by
  // the row's GetClassName.
  if (!child || child->GetClassName() != "PWD IconListItem Class") return nullptr;
  return static_cast<CPDW_IconList_Item*>(child);
}

void CPDW_IconList_Content::SetListData(int index, void* data) {
  if (CPDW_IconList_Item* item = GetListItem(index)) item->SetData(data);
}

void CPDW_IconList_Content::SetListIcon(int index, int icon) {
  if (CPDW_IconList_Item* item = GetListItem(index)) item->SetIcon(icon);
}

void CPDW_IconList_Content::SetListString(int index, const wchar_t* text) {
  if (CPDW_IconList_Item* item = GetListItem(index)) item->SetText(text);
}

vx_wstring CPDW_IconList_Content::GetListString(int index) const {
  CPDW_IconList_Item* item = GetListItem(index);
  return item ? item->GetText() : vx_wstring();
}

void CPDW_IconList_Content::SetIconFillColor(const CPDW_Color& color) {
  for (int i = 0; i < static_cast<int>(m_aChildren.size()); i++) {
    if (CPDW_IconList_Item* item = GetListItem(i)) {
      item->SetIconFillColor(color);
      // The row's setter only stores the colour, so the repaint has to be asked for here.
      item->InvalidateRect();
    }
  }
}

int CPDW_IconList_Content::FindItemIndex(const vx_gpoint& point) const {
  int found = 0;
  for (int i = 0; i < static_cast<int>(m_aChildren.size()); i++) {
    CPDW_IconList_Item* item = GetListItem(i);
    if (!item) continue;
    // The row's rectangle is mapped into the list's coordinates so that it can be compared with
    // the point.
    pdf_rect r = item->ChildToParent(item->GetWindowRect());
    // Y grows upward and the scan keeps the last match. With tops at 100, 76 and 52, a point at 60
    // gives row 1. A point at 78, in the gap below a 20-high row 0, still gives row 0, and a point
    // below everything gives the last row.
    if (r.top > point.y) found = i;
  }
  return found;
}

void CPDW_IconList_Content::SelectItem(int index, int select) {
  if (CPDW_IconList_Item* item = GetListItem(index)) item->SetSelect(select);
}

void CPDW_IconList_Content::SetSelect(int index) {
  // A repeated index stops here, so a drag within one row reports its selection once.
  if (!GetListItem(index) || index == m_nSelectIndex) return;
  // On the first selection the old index is -1, which finds no row and does nothing.
  SelectItem(m_nSelectIndex, 0);
  SelectItem(index, 1);
  // Stored before the report, so a target that asks for the selection gets the new row, and one
  // that selects the same row again returns at once.
  m_nSelectIndex = index;
  if (IPDW_IconList_Notify* notify = GetNotify()) notify->OnNoteListSelChanged(index);
  ScrollToItem(index);
}

void CPDW_IconList_Content::ScrollToItem(int index) {
  CPDW_IconList_Item* item = GetListItem(index);
  if (!item) return;
  pdf_rect r = item->ChildToParent(item->GetWindowRect());
  pdf_rect c = GetClientRect();
  vx_gpoint pos = GetScrollPos();
  // The position moves by just the overhang. With a client from 0 to 100, a row top at 110 raises
  // y by 10 and a row bottom at -24 lowers it by 24; a fully visible row leaves it alone.
  float y = pos.y;
  if (r.top > c.top)
    y += r.top - c.top;
  else if (r.bottom < c.bottom)
    y -= c.bottom - r.bottom;
  else
    return;
  SetScrollPos(vx_gpoint(pos.x, y));
  ResetFace();
  InvalidateRect();
  // Read back instead of reusing y, so the scroll bar shows the position the list really holds.
  float now = GetScrollPos().y;
  if (CPDW_Wnd* parent = GetParentWindow())
    parent->OnNotify(this, PNM_SETSCROLLPOS, SBT_VSCROLL, reinterpret_cast<long long>(&now));
}

int CPDW_IconList_Content::OnLButtonDown(const vx_gpoint& point, unsigned) {
  // Capture keeps the drag coming to this window when the mouse leaves it; OnLButtonUp releases
  // it.
  SetCapture();
  SetFocus();
  m_bMouseDown = 1;
  // In an empty list the search yields 0, which SetSelect ignores because no such row exists.
  SetSelect(FindItemIndex(point));
  return 1;
}

int CPDW_IconList_Content::OnMouseMove(const vx_gpoint& point, unsigned) {
  // Moves without a press change nothing, yet still count as handled.
  if (m_bMouseDown) SetSelect(FindItemIndex(point));
  return 1;
}

int CPDW_IconList_Content::OnLButtonUp(const vx_gpoint&, unsigned) {
  m_bMouseDown = 0;
  ReleaseCapture();
  return 1;
}

int CPDW_IconList_Content::OnKeyDown(unsigned key, unsigned) {
  // Up and Down are consumed even when the selection cannot move. With five rows, Down on row 4
  // does nothing, and neither key does anything while nothing is selected.
  if (key == PDW_KEY_UP) {
    if (m_nSelectIndex > 0) SetSelect(m_nSelectIndex - 1);
    return 1;
  }
  if (key == PDW_KEY_DOWN) {
    if (m_nSelectIndex >= 0 && m_nSelectIndex < CountItems() - 1) SetSelect(m_nSelectIndex + 1);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- window

void CPDW_IconList::CreateChildWnd(const PDW_CREATEPARAM& param) {
  // Assigned before Create, because the list reports its scroll range while being created and
  // OnNotify then uses this pointer.
  m_pListContent = new CPDW_IconList_Content(m_nListCount);
  PDW_CREATEPARAM p = param;
  p.pParentWnd = this;
  p.dwFlags = PDWS_CHILD | PDWS_VISIBLE;
  p.rcRectWnd = GetClientRect();
  m_pListContent->Create(p);
}

void CPDW_IconList::RePosChildWnd() {
  CPDW_Wnd::RePosChildWnd();
  // Also runs when OnNotify shows or hides the bar, fitting the rows to the client area again.
  if (m_pListContent) m_pListContent->Move(GetClientRect(), 1, 0);
}

void CPDW_IconList::OnCreated() {
  if (CPDW_ScrollBar* bar = GetVScrollBar()) {
    bar->RemoveFlag(PDWS_AUTOTRANSPARENT);
    bar->SetTransparency(255);
  }
}

void CPDW_IconList::SetFocus() {
  // The list gets the focus in place of the frame, since it handles the keys and its rows compare
  // the focus with it.
  if (m_pListContent) m_pListContent->SetFocus();
}

void CPDW_IconList::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  CPDW_Wnd::OnNotify(wnd, msg, wparam, lparam);
  // For scroll messages wparam names the bar; anything but the vertical one ends here, after the
  // base class has seen it.
  if (wparam != SBT_VSCROLL) return;
  CPDW_ScrollBar* bar = GetVScrollBar();
  switch (msg) {
    case PNM_SCROLLWINDOW:
      if (m_pListContent && lparam) {
        // From bar to list: lparam is the address of a float holding the new position.
        m_pListContent->SetScrollPos(vx_gpoint(0, *reinterpret_cast<const float*>(lparam)));
        m_pListContent->ResetFace();
        m_pListContent->InvalidateRect();
      }
      break;
    case PNM_SETSCROLLPOS:
      // From list to bar only; the list has already moved itself.
      if (bar) bar->OnNotify(this, msg, wparam, lparam);
      break;
    case PNM_SETSCROLLINFO:
      if (bar && lparam) {
        const PDW_SCROLL_INFO* info = reinterpret_cast<const PDW_SCROLL_INFO*>(lparam);
        // The bar is needed only when the content is taller than the view: content from -236 to 0
        // in a view of 200 shows it, while equal heights hide it.
        if (info->fPlateWidth < info->fContentMax - info->fContentMin) {
          if (!bar->IsVisible()) {
            bar->SetVisible(1);
            RePosChildWnd();
          }
        } else if (bar->IsVisible()) {
          bar->SetVisible(0);
          RePosChildWnd();
        }
        // A new range starts from position 0, set before the bar receives the range.
        if (m_pListContent) m_pListContent->SetScrollPos(vx_gpoint(0, 0));
        bar->OnNotify(this, msg, wparam, lparam);
      }
      break;
    default:
      break;
  }
}

int CPDW_IconList::OnMouseWheel(short delta, const vx_gpoint&, unsigned) {
  if (!m_pListContent) return 0;
  pdf_rect area = m_pListContent->GetScrollArea(), c = m_pListContent->GetClientRect();
  float clientHeight = c.top - c.bottom;
  // Content that fits is not scrolled, and 0 tells the caller that the wheel was not used.
  if (area.top - area.bottom <= clientHeight) return 0;
  float y = m_pListContent->GetScrollPos().y;
  // Only the sign of delta counts; each event moves 30 units.
  float next = delta > 0 ? y + 30 : y - 30;
  if (next > area.top) next = area.top;
  // The position is the y at the top of the view, so the lowest one still fills the view. With
  // content from -236 to 0 and a height of 200 the limit is -36: from -20 a step down gives -50,
  // held to -36.
  if (next < area.bottom + clientHeight) next = area.bottom + clientHeight;
  if (next < area.bottom) next = area.bottom;
  // At either end the event is consumed without a repaint.
  if (next == y) return 1;
  m_pListContent->SetScrollPos(vx_gpoint(0, next));
  m_pListContent->ResetFace();
  m_pListContent->InvalidateRect();
  if (CPDW_ScrollBar* bar = GetVScrollBar())
    bar->OnNotify(this, PNM_SETSCROLLPOS, SBT_VSCROLL, reinterpret_cast<long long>(&next));
  return 1;
}

void CPDW_IconList::SetSelect(int index) {
  if (m_pListContent) m_pListContent->SetSelect(index);
}

void CPDW_IconList::SetTopItem(int index) {
  // Brings the row just into view, so it meets the top edge only when it lay above it; a visible
  // row does not move.
  if (m_pListContent) m_pListContent->ScrollToItem(index);
}

int CPDW_IconList::GetSelect() const { return m_pListContent ? m_pListContent->GetSelect() : -1; }

void CPDW_IconList::SetNotify(IPDW_IconList_Notify* notify) {
  if (m_pListContent) m_pListContent->SetNotify(notify);
}

void CPDW_IconList::EnableNotify(int enable) {
  if (m_pListContent) m_pListContent->EnableNotify(enable);
}

void CPDW_IconList::SetListData(int index, void* data) {
  if (m_pListContent) m_pListContent->SetListData(index, data);
}

void CPDW_IconList::SetListIcon(int index, int icon) {
  if (m_pListContent) m_pListContent->SetListIcon(index, icon);
}

void CPDW_IconList::SetListString(int index, const wchar_t* text) {
  if (m_pListContent) m_pListContent->SetListString(index, text);
}

vx_wstring CPDW_IconList::GetListString(int index) const {
  return m_pListContent ? m_pListContent->GetListString(index) : vx_wstring();
}

void CPDW_IconList::SetIconFillColor(const CPDW_Color& color) {
  if (m_pListContent) m_pListContent->SetIconFillColor(color);
}

float CPDW_IconList::GetContentHeight() const {
  if (!m_pListContent) return 0;
  pdf_rect area = m_pListContent->GetScrollArea();
  return area.top - area.bottom;
}

void CPDW_IconList::SetScrollPos(float y) {
  if (!m_pListContent) return;
  // Callers count downward from 0 while the list's y grows upward, so 50 is stored as -50;
  // GetScrollPos flips the sign back.
  m_pListContent->SetScrollPos(vx_gpoint(0, -y));
  m_pListContent->ResetFace();
  m_pListContent->InvalidateRect();
}

float CPDW_IconList::GetScrollPos() const {
  return m_pListContent ? -m_pListContent->GetScrollPos().y : 0;
}

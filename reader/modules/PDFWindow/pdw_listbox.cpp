/*
 * Turns keys, clicks and wheel steps into calls on a list model and paints the model's items; a
 * second, separate class stacks child windows and scrolls them. For the list box, input goes down
 * into m_pList, and the model answers through a CPDW_List_Notify with scroll ranges, positions and
 * dirty rectangles. The scroll bar's own movement comes back through OnNotify to the model.
 * Handled keys, button releases and wheel steps also offer the current text to the form filler.
 * The sink exists from OnCreated to OnDestroy, whereas the model lives as long as the box.
 */
#include "PDFWindow/pdw_listbox.h"

#include <assert.h>

#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_scrollbar.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_render_device.h"

namespace {

// Used for the content stream; DrawThisAppearance spells the same colour as 0, 51, 113 for the
// device. Change both together, or a selected item looks different on screen and in the stream.
const CPDW_Color kSelectBackground(PDW_COLORTYPE_RGB, 0, 51.0f / 255, 113.0f / 255);

}  // namespace

// ---------------------------------------------------------------- list notify

CPDW_List_Notify::CPDW_List_Notify(CPDW_ListBox* list) : m_pList(list) {
  assert(m_pList != nullptr && "m_pList != nullptr");
}

void CPDW_List_Notify::IOnSetScrollInfoY(float plate_min, float plate_max, float content_min,
                                         float content_max, float small_step, float big_step) {
  m_pList->OnListScrollInfoY(plate_min, plate_max, content_min, content_max, small_step, big_step);
}

void CPDW_List_Notify::IOnSetScrollPosY(float y) {
  // The message carries the address of the parameter y, so the pointer is good only until this
  // call returns. A receiver has to read the float at once and not keep the pointer.
  m_pList->OnNotify(m_pList, PNM_SETSCROLLPOS, SBT_VSCROLL, reinterpret_cast<long long>(&y));
}

void CPDW_List_Notify::IOnInvalidateRect(pdf_rect* rect) { m_pList->InvalidateRect(rect); }

// ---------------------------------------------------------------- list box

CPDW_ListBox::CPDW_ListBox() : m_pList(IVXE_List::NewList()) {
  assert(m_pList != nullptr && "m_pList != nullptr");
}

CPDW_ListBox::~CPDW_ListBox() {
  IVXE_List::DelList(m_pList);
  delete m_pListNotify;
}

void CPDW_ListBox::OnCreated() {
  // Drops the sink of an earlier creation, so that creating the window again does not leak it. On
  // first creation the pointer is null and the delete does nothing.
  delete m_pListNotify;
  m_pList->SetFontMap(GetFontMap());
  m_pListNotify = new CPDW_List_Notify(this);
  m_pList->SetNotify(m_pListNotify);
  m_bHoverSel = HasFlag(PLBS_HOVERSEL);
  m_pList->SetMultipleSel(HasFlag(PLBS_MULTIPLESEL));
  m_pList->SetFontSize(GetCreationParam().fFontSize);
  // The bar is made fully opaque, 255 being full alpha, because item text wider than the client
  // may be drawn beneath it.
  if (CPDW_ScrollBar* bar = GetVScrollBar()) {
    bar->RemoveFlag(PDWS_AUTOTRANSPARENT);
    bar->SetTransparency(255);
  }
}

void CPDW_ListBox::OnDestroy() {
  // The model outlives the window and is freed in the destructor, so it must let go of the sink
  // before the sink is deleted. Clearing the member afterwards keeps the destructor from deleting
  // it twice.
  m_pList->SetNotify(nullptr);
  delete m_pListNotify;
  m_pListNotify = nullptr;
}

void CPDW_ListBox::RePosChildWnd() {
  CPDW_Wnd::RePosChildWnd();
  // The plate is the area the model lays its items out in, so it has to follow the window at each
  // layout. A new plate may bring a new scroll report, which OnListScrollInfoY handles.
  m_pList->SetPlateRect(GetListRect());
}

pdf_rect CPDW_ListBox::GetListRect() const {
  // Takes both border widths off the window rectangle but leaves the scroll bar's strip in. With a
  // border of 1 and an inner border of 1, a window from 0 to 100 gives a list from 2 to 98.
  return CPDW_Utils::DeflateRect(GetWindowRect(),
                                 static_cast<float>(GetBorderWidth() + GetInnerBorderWidth()));
}

void CPDW_ListBox::OnListScrollInfoY(float plate_min, float plate_max, float content_min,
                                     float content_max, float small_step, float big_step) {
  const bool overflow =
      NotifyVScrollInfo(plate_min, plate_max, content_min, content_max, small_step, big_step);
  const int visible = overflow ? 1 : 0;
  CPDW_ScrollBar* bar = GetVScrollBar();
  if (!bar) return;
  // Laying out again only when visibility flips ends the loop between layout and report:
  // RePosChildWnd sets the plate, the model may report once more, and by then the bar already has
  // the wanted state.
  if (bar->IsVisible() != visible) {
    bar->SetVisible(visible);
    RePosChildWnd();
  }
}

void CPDW_ListBox::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  CPDW_Wnd::OnNotify(wnd, msg, wparam, lparam);
  switch (msg) {
    case PNM_SCROLLWINDOW:
      if (wparam == SBT_VSCROLL && lparam) {
        // lparam is the address of a float, and zero is turned away above. The x position stays 0
        // because this list scrolls vertically only.
        m_pList->SetScrollPos(vx_gpoint(0, *reinterpret_cast<const float*>(lparam)));
      }
      break;
    case PNM_SETSCROLLINFO:
    case PNM_SETSCROLLPOS:
      if (wparam == SBT_VSCROLL) {
        // These two messages travel from the model to the bar, while PNM_SCROLLWINDOW above
        // travels from the bar to the model. Keeping the directions apart stops a position from
        // being echoed back.
        if (CPDW_ScrollBar* bar = GetVScrollBar()) bar->OnNotify(wnd, msg, wparam, lparam);
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- forwarders

vx_wstring CPDW_ListBox::GetText() const { return m_pList->GetText(); }
void CPDW_ListBox::AddString(const wchar_t* text) { m_pList->AddString(text); }
void CPDW_ListBox::Select(int index) { m_pList->Select(index); }
void CPDW_ListBox::SetCaret(int index) { m_pList->SetCaret(index); }
void CPDW_ListBox::SetTopVisibleIndex(int index) { m_pList->SetTopItem(index); }
void CPDW_ListBox::ScrollToListItem(int index) { m_pList->ScrollToListItem(index); }
// ResetContent empties the model, while Reset and ClearSelection below both go to Cancel.
void CPDW_ListBox::ResetContent() { m_pList->Empty(); }
void CPDW_ListBox::Reset() { m_pList->Cancel(); }
void CPDW_ListBox::ClearSelection() { m_pList->Cancel(); }
int CPDW_ListBox::IsMultipleSel() const { return m_pList->IsMultipleSel(); }
int CPDW_ListBox::GetCaretIndex() const { return m_pList->GetCaret(); }
int CPDW_ListBox::GetCurSel() const { return m_pList->GetSelect(); }
int CPDW_ListBox::IsItemSelected(int index) const { return m_pList->IsItemSelected(index); }
int CPDW_ListBox::GetCount() const { return m_pList->GetCount(); }
int CPDW_ListBox::FindNext(int index, wchar_t ch) const { return m_pList->FindNext(index, ch); }
pdf_rect CPDW_ListBox::GetContentRect() const { return m_pList->GetContentRect(); }
float CPDW_ListBox::GetFirstHeight() const { return m_pList->GetFirstHeight(); }
float CPDW_ListBox::GetFontSize() const { return m_pList->GetFontSize(); }
void CPDW_ListBox::SetFontSize(float size) { m_pList->SetFontSize(size); }

int CPDW_ListBox::GetTopVisibleIndex() {
  // Asking for the index can move the view, which is why this method is not const. An index read
  // before the call may no longer be the top one after it.
  m_pList->ScrollToListItem(m_pList->GetFirstSelected());
  return m_pList->GetTopItem();
}

void CPDW_ListBox::OnNotifySelChanged(int key_down, int& exit) {
  if (!m_pFillerNotify) return;
  vx_wstring change = GetText();
  int rc = 1;
  // rc is filled in for the call's sake and not read afterwards; exit alone decides whether the
  // second report follows. Callers pass exit in as 0, and it stays untouched when there is no
  // filler.
  m_pFillerNotify->OnBeforeKeyStroke(0, GetAttachedData(), 0, 0, change, vx_wstring(), 0,
                                     change.GetLength(), key_down, rc, exit);
  if (!exit) m_pFillerNotify->OnAfterKeyStroke(0, GetAttachedData(), exit);
}

// ---------------------------------------------------------------- keys and mouse

bool CPDW_ListBox::StepSelection(unsigned key, unsigned flags) {
  // True means that the key belongs to the list, not that the selection moved. OnKeyDown therefore
  // reports to the filler even when Down is pressed on the last item.
  const int shift = PDW_IsShiftKeyPressed(flags);
  const int control = PDW_IsControlKeyPressed(flags);
  switch (key) {
    case PDW_KEY_HOME:
      m_pList->OnVK_HOME(shift, control);
      return true;
    case PDW_KEY_END:
      m_pList->OnVK_END(shift, control);
      return true;
    case PDW_KEY_LEFT:
      m_pList->OnVK_LEFT(shift, control);
      return true;
    case PDW_KEY_UP:
      m_pList->OnVK_UP(shift, control);
      return true;
    case PDW_KEY_RIGHT:
      m_pList->OnVK_RIGHT(shift, control);
      return true;
    case PDW_KEY_DOWN:
      m_pList->OnVK_DOWN(shift, control);
      return true;
    default:
      return false;
  }
}

bool CPDW_ListBox::SelectByChar(unsigned ch, unsigned flags) {
  // The model's answer decides here, unlike with the arrow keys: a character it does not take
  // makes OnChar return 0 and sends no report.
  return m_pList->OnChar(static_cast<wchar_t>(ch), PDW_IsShiftKeyPressed(flags),
                         PDW_IsControlKeyPressed(flags)) != 0;
}

int CPDW_ListBox::OnKeyDown(unsigned key, unsigned flags) {
  CPDW_Wnd::OnKeyDown(key, flags);
  if (!StepSelection(key, flags)) return 0;
  int exit = 0;
  OnNotifySelChanged(1, exit);
  return 1;
}

int CPDW_ListBox::OnChar(unsigned ch, unsigned flags) {
  CPDW_Wnd::OnChar(ch, flags);
  if (!SelectByChar(ch, flags)) return 0;
  int exit = 0;
  OnNotifySelChanged(1, exit);
  return 1;
}

int CPDW_ListBox::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonDown(point, flags);
  // A press outside the client is swallowed without starting a drag: m_bMouseDown stays 0, so
  // later moves and the release leave the model and the capture alone.
  if (!ClientHitTest(point)) return 1;
  m_bMouseDown = 1;
  SetFocus();
  SetCapture();
  m_pList->OnMouseDown(point, PDW_IsShiftKeyPressed(flags), PDW_IsControlKeyPressed(flags));
  return 1;
}

int CPDW_ListBox::OnMouseMove(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnMouseMove(point, flags);
  // Hover selection pauses while this window holds the mouse, because a drag then steers the
  // selection through the model's OnMouseMove below.
  if (m_bHoverSel && !IsCaptureMouse() && ClientHitTest(point)) {
    m_pList->Select(m_pList->GetItemIndex(point));
  }
  if (m_bMouseDown) {
    m_pList->OnMouseMove(point, PDW_IsShiftKeyPressed(flags), PDW_IsControlKeyPressed(flags));
  }
  return 1;
}

int CPDW_ListBox::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  CPDW_Wnd::OnLButtonUp(point, flags);
  // Capture is given back only if a press in this box took it. The filler is told of the release
  // either way, with key_down 0 to tell it from a key.
  if (m_bMouseDown) {
    ReleaseCapture();
    m_bMouseDown = 0;
  }
  int exit = 0;
  OnNotifySelChanged(0, exit);
  return 1;
}

int CPDW_ListBox::OnMouseWheel(short delta, const vx_gpoint& point, unsigned flags) {
  const int shift = PDW_IsShiftKeyPressed(flags);
  const int control = PDW_IsControlKeyPressed(flags);
  // Only the sign of delta counts, so -120 and -360 both step down by one item. The wheel moves
  // the selection like an arrow key and does not merely scroll.
  if (delta < 0) {
    m_pList->OnVK_DOWN(shift, control);
  } else {
    m_pList->OnVK_UP(shift, control);
  }
  int exit = 0;
  OnNotifySelChanged(0, exit);
  return 1;
}

// ---------------------------------------------------------------- geometry

pdf_rect CPDW_ListBox::GetFocusRect() const {
  // With multiple selection the caret can sit on an item apart from the selected ones, so the
  // focus frame goes round the caret's item, cut to the client to stay inside the box.
  if (!m_pList->IsMultipleSel()) return CPDW_Wnd::GetFocusRect();
  pdf_rect r = m_pList->GetItemRect(m_pList->GetCaret());
  r.Intersect(GetClientRect());
  return r;
}

vx_wstring CPDW_ListBox::GetListTooltip(const vx_gpoint& point) {
  const int index = m_pList->GetItemIndex(point);
  IVXE_Edit* edit = index >= 0 ? m_pList->GetItemEdit(index) : nullptr;
  if (!edit) return vx_wstring();
  const pdf_rect content = edit->GetContentRect();
  const pdf_rect client = GetClientRect();
  // The tooltip appears just for text that does not fit: in a client 100 wide, an item 140 wide
  // returns its text and one 90 wide returns an empty string.
  if (content.right - content.left > client.right - client.left) return edit->GetText();
  return vx_wstring();
}

// ---------------------------------------------------------------- drawing

bool CPDW_ListBox::VisibleItemRect(int index, pdf_rect& rect, vx_gpoint& offset) const {
  const pdf_rect plate = m_pList->GetPlateRect();
  rect = m_pList->GetItemRect(index);
  // y grows upwards, so an item lies above the plate when its bottom is over the plate's top. An
  // item that merely touches an edge still counts as visible. On false, rect is already
  // overwritten but offset is not.
  if (rect.bottom > plate.top || rect.top < plate.bottom) return false;
  // Text is placed from the left edge at mid-height: an item from 88 to 100 gives y 94.
  offset = vx_gpoint(rect.left, (rect.top + rect.bottom) / 2);
  IVXE_Edit* edit = m_pList->GetItemEdit(index);
  const pdf_rect client = GetClientRect();
  const pdf_rect content = edit ? edit->GetContentRect() : pdf_rect();
  // Text wider than the client may run under the scroll bar.
  rect.Intersect(content.right - content.left > client.right - client.left ? GetListRect()
                                                                           : client);
  return true;
}

void CPDW_ListBox::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Wnd::DrawThisAppearance(device, matrix);
  const unsigned text = CPDW_Utils::PDWColorToDeviceARGB(GetTextColor(), 255);
  const unsigned stroke = CPDW_Utils::PDWColorToDeviceARGB(GetTextStrokeColor(), 255);
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    pdf_rect r;
    vx_gpoint offset;
    if (!VisibleItemRect(i, r, offset)) continue;
    IVXE_Edit* edit = m_pList->GetItemEdit(i);
    if (!edit) continue;
    if (m_pList->IsItemSelected(i)) {
      CPDW_Utils::DrawFillRect(device, matrix, r, vx_argb_encode(255, 0, 51, 113));
      // A selected item is painted as a filled bar first and then white text over it; the reverse
      // order would hide the text.
      IVXE_Edit::DrawEdit(device, matrix, edit, vx_argb_encode(255, 255, 255, 255), 0,
                          GetListRect(), offset, nullptr);
    } else {
      IVXE_Edit::DrawEdit(device, matrix, edit, text, stroke, GetListRect(), offset, nullptr);
    }
  }
}

void CPDW_ListBox::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  CPDW_Wnd::GetThisAppearanceStream(stream);
  // Items are collected apart, because the wrapper around them is written only if something was
  // produced. An empty list thus adds nothing after the base window's stream.
  vx_bytetext_buf items;
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    pdf_rect r;
    vx_gpoint offset;
    if (!VisibleItemRect(i, r, offset)) continue;
    IVXE_Edit* edit = m_pList->GetItemEdit(i);
    if (!edit) continue;
    const bool selected = m_pList->IsItemSelected(i) != 0;
    if (selected) items << CPDW_Utils::GetRectFillAppStream(r, kSelectBackground);
    const vx_string text = CPDW_Utils::GetEditAppStream(edit, offset, nullptr, 1, 0);
    // A selected item without text keeps its highlight, which is already in the buffer, but gets
    // no empty BT/ET pair.
    if (text.IsEmpty()) continue;
    items << "BT\n"
          << CPDW_Utils::GetColorAppStream(
                 selected ? CPDW_Color(PDW_COLORTYPE_RGB, 1, 1, 1) : GetTextColor(), 1)
          << text << "ET\n";
  }
  if (items.GetLength() == 0) return;
  const pdf_rect c = GetClientRect();
  // The clip set by "re W n" lasts until the matching Q, so q and Q must stay paired around the
  // items. A client from 2 to 98 across and 2 to 48 up writes "2 2 96 46 re W n".
  stream << "/Tx BMC\nq\n"
         << c.left << " " << c.bottom << " " << c.right - c.left << " " << c.top - c.bottom
         << " re W n\n"
         << items << "Q\nEMC\n";
}

// ---------------------------------------------------------------- child-window list

void CPDW_ListCtrl::SetScrollPos(const vx_gpoint& point) {
  // Stores the position alone; the children move once ResetAll gives them new matrices, so callers
  // follow up with ResetFace. For content from 0 down to -300, a y of 10 becomes 0 and -400
  // becomes -300. The visible height is not considered here, so CPDW_Note::OnMouseWheel applies
  // its own tighter limit.
  vx_gpoint p = point;
  if (p.x < m_rcContent.left) p.x = m_rcContent.left;
  if (p.x > m_rcContent.right) p.x = m_rcContent.right;
  if (p.y < m_rcContent.bottom) p.y = m_rcContent.bottom;
  if (p.y > m_rcContent.top) p.y = m_rcContent.top;
  m_ptScrollPos = p;
}

void CPDW_ListCtrl::ResetAll(int move, int start) {
  const pdf_rect c = GetClientRect();
  const float width = c.right - c.left;
  const int count = static_cast<int>(m_aChildren.size());
  float y = -m_fTopSpace;
  // A partial layout continues below the child before start, whose rectangle must therefore be up
  // to date. Otherwise the stack begins under the top space.
  if (start >= 1 && start <= count && m_aChildren[start - 1]) {
    y = m_aChildren[start - 1]->GetWindowRect().bottom - m_fItemSpace;
  }
  for (int i = start < 0 ? 0 : start; i < count; ++i) {
    CPDW_Wnd* child = m_aChildren[i];
    if (!child) continue;
    // The matrix carries the whole scroll offset, so scrolling leaves the stored rectangles alone.
    // With the client's top at 200 and a scroll y of -50 the shift is 250, which puts content y
    // -50 at the top edge.
    child->SetChildMatrix(vx_matrix(1, 0, 0, 1, c.left - m_ptScrollPos.x, c.top - m_ptScrollPos.y));
    if (!move) continue;
    const float left = child->GetItemLeftMargin();
    const float right = child->GetItemRightMargin();
    const float h = child->GetItemHeight(width - left - right);
    child->Move(pdf_rect(left, width - right, y - h, y), 1, 0);
    y = y - h - m_fItemSpace;
  }
  // Takes back the gap added after the last child. With top, bottom and item space 4 and heights
  // 20 and 30, y ends at -62 and the content bottom is -62 + 4 - 4 = -62.
  if (move) m_rcContent = pdf_rect(0, width, y + m_fItemSpace - m_fBottomSpace, 0);
}

void CPDW_ListCtrl::ResetContent(int start) {
  if (start < 0) start = 0;
  if (start < static_cast<int>(m_aChildren.size())) ResetAll(1, start);
}

float CPDW_ListCtrl::GetContentsHeight(float width) {
  const float border = static_cast<float>(GetBorderWidth());
  // When the borders use up the width, no child is asked for a height and just the outer spacing
  // is returned.
  if (width <= 2 * border) return m_fTopSpace + m_fBottomSpace;
  const float w = width - 2 * border;
  float height = m_fTopSpace;
  for (CPDW_Wnd* child : m_aChildren) {
    if (!child) continue;
    height += child->GetItemHeight(w - child->GetItemLeftMargin() - child->GetItemRightMargin()) +
              m_fItemSpace;
  }
  // Must agree with the bottom that ResetAll computes. Spaces of 4 and heights 20 and 30 give 4 +
  // 24 + 34 - 4 + 4 = 62.
  return height - m_fItemSpace + m_fBottomSpace;
}

int CPDW_ListCtrl::GetItemIndex(CPDW_Wnd* child) const {
  for (size_t i = 0; i < m_aChildren.size(); ++i) {
    if (m_aChildren[i] == child) return static_cast<int>(i);
  }
  return -1;
}

vx_gpoint CPDW_ListCtrl::InToOut(const vx_gpoint& point) const {
  const pdf_rect c = GetClientRect();
  // Applies the same shift as the child matrix in ResetAll, and OutToIn undoes it. The three have
  // to change together, or hit tests miss what is drawn.
  return vx_gpoint(point.x + c.left - m_ptScrollPos.x, point.y + c.top - m_ptScrollPos.y);
}

vx_gpoint CPDW_ListCtrl::OutToIn(const vx_gpoint& point) const {
  const pdf_rect c = GetClientRect();
  return vx_gpoint(point.x - c.left + m_ptScrollPos.x, point.y - c.top + m_ptScrollPos.y);
}

pdf_rect CPDW_ListCtrl::InToOut(const pdf_rect& rect) const {
  const vx_gpoint a = InToOut(vx_gpoint(rect.left, rect.bottom));
  const vx_gpoint b = InToOut(vx_gpoint(rect.right, rect.top));
  return pdf_rect(a.x, b.x, a.y, b.y);
}

pdf_rect CPDW_ListCtrl::OutToIn(const pdf_rect& rect) const {
  const vx_gpoint a = OutToIn(vx_gpoint(rect.left, rect.bottom));
  const vx_gpoint b = OutToIn(vx_gpoint(rect.right, rect.top));
  return pdf_rect(a.x, b.x, a.y, b.y);
}

void CPDW_ListCtrl::DrawChildAppearance(vx_render_device* device, vx_matrix* matrix) {
  const pdf_rect c = GetClientRect();
  // The saved state confines the clip to the children; RestoreState at the end must be reached, or
  // later windows would be drawn clipped.
  device->SaveState();
  float l = c.left, r = c.right, t = c.top, b = c.bottom;
  if (matrix) matrix->TransformRect(l, r, t, b);
  vx_rect clip(static_cast<int>(l), static_cast<int>(b), static_cast<int>(r), static_cast<int>(t));
  device->SetClip_Rect(&clip);
  for (CPDW_Wnd* child : m_aChildren) {
    if (!child) continue;
    const pdf_rect placed = child->ChildToParent(child->GetWindowRect());
    // Children wholly above or below the client are skipped, and here touching an edge counts as
    // outside.
    if (placed.bottom >= c.top || placed.top <= c.bottom) continue;
    const vx_matrix own = child->GetChildMatrix();
    if (own.IsIdentity()) {
      child->DrawAppearance(device, matrix);
    } else {
      vx_matrix m = own;
      // The child's own shift comes first and the page matrix second, since the shift is measured
      // in page units.
      if (matrix) m.Concat(*matrix);
      child->DrawAppearance(device, &m);
    }
  }
  device->RestoreState(0);
}

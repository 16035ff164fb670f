/*
 * Builds a pop-up note from a header, a scrolling contents list and resize grips. The contents
 * list holds the text edit as its first child and replies after it, and a reply is again an item
 * with its own contents list. Height changes climb from the edit through list and item to the root
 * note, which adjusts its scroll bar; relayout requests run down the same tree and drop cached
 * heights. The edit's notifications are switched off during layout, because measuring would
 * otherwise start another layout. Items reach the owner's callbacks through the root note.
 */
#include "PDFWindow/pdw_note.h"

#include <assert.h>
#include <math.h>

#include "PDFWindow/pdw_utils.h"

namespace {

// Notifications between the parts of a note.
const unsigned kRelayout = 8;        // lay the receiver's children out again
const unsigned kHeightChanged = 11;  // an item's height may have changed

CPDW_Color Gray(float g) { return CPDW_Color(PDW_COLORTYPE_GRAY, g); }

// White text on dark backgrounds, black on light ones.
CPDW_Color WhiteOrBlack(const CPDW_Color& background) {
  // A true result is taken as a dark background here: it selects gray 1, which is white, and false
  // selects gray 0, black.
  return CPDW_Utils::IsBlackOrWhite(background) ? Gray(1.0f) : Gray(0.0f);
}

float TextWidth(CPDW_Label* label) {
  // Empty text counts as no width at all, so callers add their own margin of 1 to the result.
  if (!label || label->GetText().IsEmpty()) return 0;
  pdf_rect c = label->GetContentRect();
  return c.right - c.left;
}

float TextHeight(CPDW_Label* label) {
  if (!label) return 0;
  pdf_rect c = label->GetContentRect();
  float h = c.top - c.bottom;
  // An empty label still reserves one line, so the rows below it do not move up: a font size of 10
  // gives 12.
  return h > 0 ? h : label->GetFontSize() * 1.2f;
}

bool Inside(const pdf_rect& outer, const pdf_rect& inner) {
  // Shared edges count as inside, so a part may fill its client completely.
  return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
         inner.top <= outer.top;
}

// Moves a part and shows it only when it lies inside the client rectangle.
void Place(CPDW_Wnd* wnd, const pdf_rect& rect, const pdf_rect& client) {
  if (!wnd) return;
  wnd->Move(rect, 1, 0);
  // A part that does not fit is hidden whole and not cut: a label 12 high disappears from a client
  // 10 high. The size test also hides rectangles whose right edge was pushed past their left by
  // the limits in the layout code.
  wnd->SetVisible(Inside(client, rect) && rect.right > rect.left && rect.top > rect.bottom);
}

bool Holds(const CPDW_Wnd* wnd, const vx_gpoint& p) {
  // The point is in the coordinates of the window's parent, and ChildToParent brings the rectangle
  // there, scroll shift included. Null and hidden windows hold no point, so callers need no test
  // of their own.
  if (!wnd || !wnd->IsVisible()) return false;
  pdf_rect r = wnd->ChildToParent(wnd->GetWindowRect());
  return p.x >= r.left && p.x <= r.right && p.y >= r.bottom && p.y <= r.top;
}

PDW_CREATEPARAM ChildParam(const PDW_CREATEPARAM& param, CPDW_Wnd* parent, unsigned flags) {
  PDW_CREATEPARAM p = param;
  p.pParentWnd = parent;
  // The flags replace those of the parent instead of joining them, so styles such as a border do
  // not spread to the parts. Fields not set here, such as colours, are inherited from param.
  p.dwFlags = PDWS_CHILD | PDWS_VISIBLE | flags;
  // A copied matrix would apply the parent's shift to the part a second time.
  p.mtChild.SetIdentity();
  return p;
}

}  // namespace

// ---------------------------------------------------------------- options

void CPDW_Note_Options::CreateChildWnd(const PDW_CREATEPARAM& param) {
  m_pText = new CPDW_Label;
  m_pText->Create(ChildParam(param, this, PLS_LEFT | PLS_VCENTER));
}

void CPDW_Note_Options::SetTextColor(const CPDW_Color& color) {
  CPDW_Wnd::SetTextColor(color);
  if (m_pText) m_pText->SetTextColor(color);
}

void CPDW_Note_Options::SetText(const vx_wstring& text) {
  // The label is made in CreateChildWnd, so the window must have been created before its text is
  // set.
  assert(m_pText != nullptr && "m_pText != nullptr");
  m_pText->SetText(text.c_str());
}

pdf_rect CPDW_Note_Options::GetContentRect() const {
  return m_pText ? m_pText->GetContentRect() : pdf_rect();
}

void CPDW_Note_Options::RePosChildWnd() {
  if (!m_pText) return;
  pdf_rect c = GetClientRect();
  // The 15 units at the right are kept for the triangle, so a window 40 wide leaves 25 for the
  // label and one of 15 or less shows just the triangle. RePosNoteChildren adds the same 15 to the
  // label's width.
  if (c.right - c.left > 15) {
    m_pText->Move(pdf_rect(c.left, c.right - 15, c.bottom, c.top), 1, 0);
    m_pText->SetVisible(IsVisible());
  } else {
    m_pText->SetVisible(0);
  }
}

void CPDW_Note_Options::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Wnd::DrawThisAppearance(device, matrix);
  pdf_rect c = GetClientRect();
  // 7.5 is the middle of the 15-unit strip. y grows upwards, so the corner at cy - 1.5 makes the
  // triangle point down.
  float cx = c.right - 7.5f, cy = (c.top + c.bottom) / 2;
  vx_gpoint triangle[3] = {vx_gpoint(cx - 2, cy + 1), vx_gpoint(cx + 2, cy + 1),
                           vx_gpoint(cx, cy - 1.5f)};
  CPDW_Utils::DrawFillArea(device, matrix, triangle, 3,
                           CPDW_Utils::PDWColorToDeviceARGB(GetTextColor(), GetTransparency()));
}

// ---------------------------------------------------------------- the text

void CPDW_Note_Edit::RePosChildWnd() {
  CPDW_Edit::RePosChildWnd();
  pdf_rect c = GetClientRect();
  // The cached height belongs to one width, so a new client width marks it stale.
  if (c.right - c.left != m_fWidth) m_bSizeChanged = 1;
}

float CPDW_Note_Edit::GetItemHeight(float width) {
  if (width <= 0) return 0;
  // Measuring wraps the whole text anew, so the height is kept until the text or the width
  // changes.
  if (!m_bSizeChanged && width == m_fWidth) return m_fItemHeight;
  IVXE_Edit* edit = GetEdit();
  if (!edit) return 0;
  // The former value is saved and put back, not set to 1, because a list that is restacking has
  // switched notifications off already and needs them to stay off.
  int notify = m_bEnableNotify;
  m_bEnableNotify = 0;
  pdf_rect plate = edit->GetPlateRect();
  // A plate 10000 deep lets the text wrap at the wanted width without running out of height. The
  // real plate is restored once the content has been read, so the view keeps its place.
  edit->SetPlateRect(pdf_rect(0, width, -10000, 0), 1);
  pdf_rect content = edit->GetContentRect();
  edit->SetPlateRect(plate, 1);
  m_bEnableNotify = notify;
  float height = content.top - content.bottom;
  // An empty edit still gets one line of 1.2 times the font size to click into.
  float line = GetFontSize() * 1.2f;
  m_fItemHeight = height > line ? height : line;
  m_fWidth = width;
  m_bSizeChanged = 0;
  return m_fItemHeight;
}

void CPDW_Note_Edit::SetText(const wchar_t* text) {
  CPDW_Edit::SetText(text);
  m_bSizeChanged = 1;
}

void CPDW_Note_Edit::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  if (msg == PNM_SETSCROLLINFO && wparam == SBT_VSCROLL && lparam) {
    const PDW_SCROLL_INFO* info = reinterpret_cast<const PDW_SCROLL_INFO*>(lparam);
    // A changed content range means that the text now needs another height, so the parent list is
    // told to restack. The tolerance of 0.0001 keeps rounding from causing endless layouts. While
    // notifications are off, the last range is not updated, so a later report is still compared
    // with the one last acted on.
    if (m_bEnableNotify && (fabsf(info->fContentMin - m_fLastContentMin) >= 0.0001f ||
                            fabsf(info->fContentMax - m_fLastContentMax) >= 0.0001f)) {
      m_fLastContentMin = info->fContentMin;
      m_fLastContentMax = info->fContentMax;
      m_bSizeChanged = 1;
      if (CPDW_Wnd* parent = GetParentWindow()) parent->OnNotify(this, kHeightChanged);
    }
    // The scroll range stops here and does not reach the base edit: the edit grows to its full
    // height, and the note scrolls the list around it.
    return;
  }
  CPDW_Edit::OnNotify(wnd, msg, wparam, lparam);
}

void CPDW_Note_Edit::OnSetFocus() {
  // Spell checking is tied to the focus and goes off again in OnKillFocus.
  EnableSpellCheck(1);
  CPDW_Edit::OnSetFocus();
}

void CPDW_Note_Edit::OnKillFocus() {
  EnableSpellCheck(0);
  CPDW_Edit::OnKillFocus();
  // The item reports its text when the edit lets go of it.
  CPDW_Wnd* list = GetParentWindow();
  // The edit's parent is the contents list and the list's parent is the item. The class name is
  // checked before the cast because the cast itself checks nothing.
  CPDW_Wnd* owner = list ? list->GetParentWindow() : nullptr;
  if (owner && (owner->GetClassName() == "PDW NoteItem Class")) {
    CPDW_NoteItem* item = static_cast<CPDW_NoteItem*>(owner);
    if (IPDW_NoteNotify* notify = item->GetNoteNotify()) notify->OnSetContents(item);
  }
}

// ---------------------------------------------------------------- small parts

void CPDW_Note_LBBox::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  pdf_rect c = GetClientRect();
  float cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
  unsigned color = CPDW_Utils::PDWColorToDeviceARGB(GetTextColor(), 255);
  CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(c.left, c.top), vx_gpoint(c.right, c.bottom),
                             color, 1);
  // The shorter second line runs from the middle of the left side to the middle of the bottom,
  // parallel to the diagonal of a square box. CPDW_Note_RBBox mirrors both lines.
  CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(c.left, cy), vx_gpoint(cx, c.bottom), color,
                             1);
}

void CPDW_Note_RBBox::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  pdf_rect c = GetClientRect();
  float cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
  unsigned color = CPDW_Utils::PDWColorToDeviceARGB(GetTextColor(), 255);
  CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(c.right, c.top), vx_gpoint(c.left, c.bottom),
                             color, 1);
  CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(c.right, cy), vx_gpoint(cx, c.bottom), color,
                             1);
}

void CPDW_Note_Icon::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Utils::DrawIconAppStream(device, matrix, m_nType, GetClientRect(), GetBackgroundColor(),
                                Gray(0), GetTransparency());
}

unsigned CPDW_Note_ReviewState::ReviewStateColor(int state) {
  switch (state) {
    case 1:
      return 0xFF00A000;  // accepted: green
    case 2:
      return 0xFFD00000;  // rejected: red
    case 3:
      return 0xFFE07000;  // cancelled: orange
    case 4:
      return 0xFF808080;  // completed: gray
    default:
      // Zero stands for "no mark", and DrawReviewState returns on it before drawing anything.
      return 0;
  }
}

void CPDW_Note_ReviewState::DrawReviewState(int state, const pdf_rect& rect, int alpha,
                                            vx_render_device* device, vx_matrix* matrix) {
  unsigned color = ReviewStateColor(state);
  if (!color) return;
  // The table's alpha is replaced by the caller's, so state 1 with alpha 128 is drawn in
  // 0x8000A000.
  color = (color & 0xFFFFFF) | ((unsigned)(alpha & 0xFF) << 24);
  float w = rect.right - rect.left, h = rect.top - rect.bottom;
  // Turns fractions of the rectangle into points, with y counted from the bottom. In a 20 by 20
  // rectangle at the origin, (0.4, 0.15) is (8, 3).
  auto at = [&](float fx, float fy) { return vx_gpoint(rect.left + fx * w, rect.bottom + fy * h); };
  switch (state) {
    case 1:
    case 4: {
      // States 1 and 4 share the tick; state 4 first fills a lighter shape, which must lie beneath
      // the strokes.
      if (state == 4) {
        vx_gpoint area[4] = {at(0.1f, 0.5f), at(0.4f, 0.15f), at(0.9f, 0.85f), at(0.4f, 0.4f)};
        CPDW_Utils::DrawFillArea(device, matrix, area, 4,
                                 (0xBFBFBFu & 0xFFFFFF) | ((unsigned)(alpha & 0xFF) << 24));
      }
      CPDW_Utils::DrawStrokeLine(device, matrix, at(0.1f, 0.5f), at(0.4f, 0.15f), color, 2);
      CPDW_Utils::DrawStrokeLine(device, matrix, at(0.4f, 0.15f), at(0.9f, 0.85f), color, 2);
      break;
    }
    case 2:
      CPDW_Utils::DrawStrokeLine(device, matrix, at(0.15f, 0.15f), at(0.85f, 0.85f), color, 2);
      CPDW_Utils::DrawStrokeLine(device, matrix, at(0.15f, 0.85f), at(0.85f, 0.15f), color, 2);
      break;
    case 3: {
      // The frame is pulled in by its own line width of 1.5, so the stroke does not spill over the
      // rectangle.
      pdf_rect ring = CPDW_Utils::DeflateRect(rect, 1.5f);
      CPDW_Utils::DrawStrokeRect(device, matrix, ring, color, 1.5f);
      CPDW_Utils::DrawStrokeLine(device, matrix, at(0.2f, 0.2f), at(0.8f, 0.8f), color, 1.5f);
      break;
    }
    default:
      break;
  }
}

void CPDW_Note_ReviewState::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  DrawReviewState(m_nState, GetClientRect(), GetTransparency(), device, matrix);
}

int CPDW_Note_CloseBox::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  // The flag and the inset border last until OnLButtonUp undoes both, and the flag also shifts the
  // cross while the button is down.
  m_bMouseDown = 1;
  SetBorderStyle(PDW_BORDER_INSET);
  return CPDW_Button::OnLButtonDown(point, flags);
}

int CPDW_Note_CloseBox::OnLButtonUp(const vx_gpoint& point, unsigned flags) {
  m_bMouseDown = 0;
  SetBorderStyle(PDW_BORDER_BEVELED);
  return CPDW_Button::OnLButtonUp(point, flags);
}

void CPDW_Note_CloseBox::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  CPDW_Button::DrawThisAppearance(device, matrix);
  pdf_rect c = CPDW_Utils::DeflateRect(GetClientRect(), 2);
  // A pressed button moves its cross half a unit right and down, which goes with the inset border.
  float d = m_bMouseDown ? 0.5f : 0;
  unsigned color = CPDW_Utils::PDWColorToDeviceARGB(GetTextColor(), 255);
  CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(c.left + d, c.top - d),
                             vx_gpoint(c.right + d, c.bottom - d), color, 1);
  CPDW_Utils::DrawStrokeLine(device, matrix, vx_gpoint(c.left + d, c.bottom - d),
                             vx_gpoint(c.right + d, c.top - d), color, 1);
}

// ---------------------------------------------------------------- contents

void CPDW_Note_Contents::CreateChildWnd(const PDW_CREATEPARAM& param) {
  // The edit has to be the first child: CountSubItems, GetSubItems and DeleteSubItem take index 0
  // to be the edit and count replies from 1.
  m_pEdit = new CPDW_Note_Edit;
  PDW_CREATEPARAM p = ChildParam(
      param, this, PES_MULTILINE | PES_AUTORETURN | PES_UNDO | PES_SPELLCHECK | PES_TEXTOVERFLOW);
  p.sBackgroundColor = CPDW_Color();
  p.dwBorderWidth = 0;
  m_pEdit->Create(p);
}

void CPDW_Note_Contents::SetText(const vx_wstring& text) {
  assert(m_pEdit != nullptr && "pEdit != nullptr");
  // With notifications off, the new text does not restack the list. The caller has to do that
  // afterwards, as CPDW_NoteItem::SetContents does with Restack.
  m_pEdit->EnableNotify(0);
  m_pEdit->SetText(text.c_str());
  m_pEdit->EnableNotify(1);
}

vx_wstring CPDW_Note_Contents::GetText() const {
  return m_pEdit ? m_pEdit->GetText() : vx_wstring();
}

CPDW_NoteItem* CPDW_Note_Contents::CreateSubItem() {
  CPDW_NoteItem* item = new CPDW_NoteItem;
  PDW_CREATEPARAM p = ChildParam(GetCreationParam(), this, PDWS_BACKGROUND);
  // The reply starts with an empty rectangle and gets its place at the next restack, which is left
  // to the caller.
  p.rcRectWnd = pdf_rect();
  item->Create(p);
  return item;
}

int CPDW_Note_Contents::CountSubItems() const {
  // The edit is not a reply, so it is taken off; a list without children would give -1 and is
  // reported as 0.
  int n = static_cast<int>(m_aChildren.size()) - 1;
  return n < 0 ? 0 : n;
}

CPDW_NoteItem* CPDW_Note_Contents::GetSubItems(int index) const {
  // Reply 0 is child 1. With three children the valid indexes are 0 and 1, and others give null.
  if (index < 0 || index + 1 >= static_cast<int>(m_aChildren.size())) return nullptr;
  CPDW_Wnd* child = m_aChildren[index + 1];
  if (!child || child->GetClassName() != "PDW NoteItem Class") return nullptr;
  return static_cast<CPDW_NoteItem*>(child);
}

void CPDW_Note_Contents::DeleteSubItem(CPDW_NoteItem* item) {
  int index = GetItemIndex(item);
  // Refuses both the edit at index 0 and a window that is not in this list, which gives -1.
  if (index < 1) return;
  item->Destroy();
  delete item;
  // After the removal, later replies have moved up by one and take their new index as number.
  // Deleting reply 2 of 3 leaves the former third at index 2, now numbered 2.
  for (int i = index; i < static_cast<int>(m_aChildren.size()); i++) {
    CPDW_Wnd* child = m_aChildren[i];
    if (child && child->GetClassName() == "PDW NoteItem Class")
      static_cast<CPDW_NoteItem*>(child)->ResetSubjectName(i);
  }
  // Starts one child earlier, because that child surely exists. When the last reply is deleted,
  // index equals the child count, and ResetContent would return without shrinking the scroll area.
  Restack(index > 0 ? index - 1 : 0);
}

void CPDW_Note_Contents::Restack(int start) {
  // Layout moves and measures the edit, which could report new ranges and start a restack inside
  // this one. The owner gets a single message at the end instead.
  if (m_pEdit) m_pEdit->EnableNotify(0);
  ResetContent(start);
  if (m_pEdit) m_pEdit->EnableNotify(1);
  if (CPDW_Wnd* owner = GetParentWindow()) owner->OnNotify(this, kHeightChanged);
  InvalidateRect();
}

void CPDW_Note_Contents::SetEditFocus(int atEnd) {
  if (!m_pEdit) return;
  m_pEdit->SetFocus();
  int end = m_pEdit->GetText().GetLength();
  // Equal start and end make an empty selection, which is just the caret. The focus is set first
  // so that the caret position chosen here is the one that remains.
  m_pEdit->SetSel(atEnd ? end : 0, atEnd ? end : 0);
}

void CPDW_Note_Contents::EnableModify(int enable) {
  for (CPDW_Wnd* child : m_aChildren) {
    if (!child) continue;
    if (child == m_pEdit) {
      if (enable)
        m_pEdit->RemoveFlag(PDWS_READONLY);
      else
        m_pEdit->AddFlag(PDWS_READONLY);
    } else if (child->GetClassName() == "PDW NoteItem Class") {
      // Replies are handled by their own contents list, so the setting goes down through replies
      // of replies. EnableRead walks the tree in the same way with another flag.
      CPDW_NoteItem* item = static_cast<CPDW_NoteItem*>(child);
      if (item->GetContents_()) item->GetContents_()->EnableModify(enable);
    }
  }
}

void CPDW_Note_Contents::EnableRead(int enable) {
  for (CPDW_Wnd* child : m_aChildren) {
    if (!child) continue;
    if (child == m_pEdit) {
      if (enable)
        m_pEdit->RemoveFlag(PES_NOREAD);
      else
        m_pEdit->AddFlag(PES_NOREAD);
    } else if (child->GetClassName() == "PDW NoteItem Class") {
      CPDW_NoteItem* item = static_cast<CPDW_NoteItem*>(child);
      if (item->GetContents_()) item->GetContents_()->EnableRead(enable);
    }
  }
}

CPDW_NoteItem* CPDW_Note_Contents::GetHitNoteItem(const vx_gpoint& point) {
  vx_gpoint inner = OutToIn(point);
  for (CPDW_Wnd* child : m_aChildren) {
    if (!child || child->GetClassName() != "PDW NoteItem Class") continue;
    if (Holds(child, point) || Holds(child, inner)) {
      CPDW_NoteItem* item = static_cast<CPDW_NoteItem*>(child);
      // The point is brought into the item's coordinates before the search goes deeper. The
      // innermost reply wins: a click on a reply to a reply returns that one, not the item around
      // it.
      vx_gpoint local = child->ParentToChild(point);
      CPDW_NoteItem* deeper = item->GetHitNoteItem(local);
      return deeper ? deeper : item;
    }
  }
  return nullptr;
}

int CPDW_Note_Contents::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  // The point is in this list's coordinates, and the child gets it in its own. A click on the free
  // space below the children puts the caret at the end of the text.
  for (CPDW_Wnd* child : m_aChildren) {
    if (Holds(child, point)) return child->OnLButtonDown(child->ParentToChild(point), flags);
  }
  SetEditFocus(1);
  return 1;
}

void CPDW_Note_Contents::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  CPDW_ListCtrl::OnNotify(wnd, msg, wparam, lparam);
  if (msg == kRelayout) {
    // Replies drop their cached heights before the restack. In the other order ResetContent would
    // stack them by heights that belong to the old width.
    for (CPDW_Wnd* child : m_aChildren)
      if (child && child->GetClassName() == "PDW NoteItem Class") child->OnNotify(this, kRelayout);
    if (m_pEdit) m_pEdit->EnableNotify(0);
    ResetContent(0);
    if (m_pEdit) m_pEdit->EnableNotify(1);
  } else if (msg == kHeightChanged && wnd != this) {
    // Children above the changed one keep their place, so stacking starts at its index. A reply's
    // cached height is dropped first, since ResetContent asks for it at once.
    int index = GetItemIndex(wnd);
    if (index >= 0) {
      if (wnd->GetClassName() == "PDW NoteItem Class")
        static_cast<CPDW_NoteItem*>(wnd)->InvalidateHeight();
      if (m_pEdit) m_pEdit->EnableNotify(0);
      ResetContent(index);
      if (m_pEdit) m_pEdit->EnableNotify(1);
      for (int i = index + 1; i < static_cast<int>(m_aChildren.size()); i++)
        if (m_aChildren[i]) m_aChildren[i]->OnNotify(this, kRelayout);
    }
    // Passes the change on to the item around this list, which passes it to the next list until
    // the root note is reached.
    if (CPDW_Wnd* owner = GetParentWindow()) owner->OnNotify(this, kHeightChanged);
  }
}

// ---------------------------------------------------------------- item

void CPDW_NoteItem::CreateChildWnd(const PDW_CREATEPARAM& param) {
  CPDW_Color text = WhiteOrBlack(param.sBackgroundColor);
  m_pContents = new CPDW_Note_Contents;
  PDW_CREATEPARAM p = ChildParam(param, this, PDWS_BACKGROUND);
  p.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_RGB, 240 / 255.0f, 240 / 255.0f, 240 / 255.0f);
  p.dwBorderWidth = 0;
  // The spacing is set before Create, so a layout during creation already uses it.
  m_pContents->SetItemSpace(4.0f);
  m_pContents->SetTopSpace(4.0f);
  m_pContents->SetBottomSpace(4.0f);
  m_pContents->Create(p);

  m_pReviewState = new CPDW_Note_ReviewState;
  m_pReviewState->Create(ChildParam(param, this, 0));

  m_pSubject = new CPDW_Label;
  PDW_CREATEPARAM s = ChildParam(param, this, PLS_LEFT | PLS_TOP);
  s.sTextColor = text;
  m_pSubject->Create(s);
  m_pDateTime = new CPDW_Label;
  PDW_CREATEPARAM d = ChildParam(param, this, PLS_RIGHT | PLS_TOP);
  d.sTextColor = text;
  m_pDateTime->Create(d);
}

int CPDW_NoteItem::GetItemIndex() const {
  CPDW_Wnd* parent = GetParentWindow();
  // A reply sits in a contents list, so an item with another parent, such as the root, has no
  // index and gives -1. Since the edit is child 0, the first reply gets 1, which is also the
  // number in its subject.
  if (!parent || parent->GetClassName() != "PDW NoteContents Class") return -1;
  return static_cast<CPDW_Note_Contents*>(parent)->GetItemIndex(const_cast<CPDW_NoteItem*>(this));
}

void CPDW_NoteItem::RePosChildWnd() {
  // Creating one part may lead to a layout before the others exist, so nothing is placed until the
  // four are there.
  if (!m_pSubject || !m_pDateTime || !m_pContents || !m_pReviewState) return;
  pdf_rect c = GetClientRect();
  float x = c.left;
  if (m_pReviewState->GetReviewState()) {
    Place(m_pReviewState, pdf_rect(c.left, c.left + 14, c.top - 14, c.top), c);
    x = c.left + 14;
  } else {
    m_pReviewState->SetVisible(0);
  }
  float sw = TextWidth(m_pSubject) + 1, sh = TextHeight(m_pSubject);
  float sl = x + 2, sr = sl + sw > c.right ? c.right : sl + sw;
  Place(m_pSubject, pdf_rect(sl, sr, c.top - sh, c.top), c);
  float dw = TextWidth(m_pDateTime) + 1, dh = TextHeight(m_pDateTime);
  // The date is aligned right but gives way to the subject. In a client 200 wide, a subject of 60
  // ends at 63 and a date of 80 runs from 117 to 198; in one 100 wide the date starts at 63
  // instead of 17.
  float dr = c.right - 2, dl = dr - dw < sr ? sr : dr - dw;
  Place(m_pDateTime, pdf_rect(dl, dr, c.top - dh, c.top), c);
  // The 3 units above the contents and the 1.5 below add up to the 4.5 in GetItemHeight. Change
  // them together, or the text is cut or leaves a gap.
  Place(m_pContents, pdf_rect(c.left + 1, c.right - 1, c.bottom + 1.5f, c.top - dh - 3), c);
  m_pContents->ResetContent(0);
  SetClipRect(CPDW_Utils::InflateRect(GetWindowRect(), 1.0f));
}

float CPDW_NoteItem::GetItemHeight(float width) {
  if (width <= 0) return 0;
  // The cached height is returned whatever the width, so a change of width must arrive as
  // kRelayout, which sets m_bSizeChanged.
  if (!m_bSizeChanged) return m_fItemHeight;
  float border = static_cast<float>(GetBorderWidth());
  // A border of 1 and a date line of 12 give 2 + 4.5 + 12 = 18.5, to which the height of the
  // contents is added.
  float height = 2 * border + 4.5f + TextHeight(m_pDateTime);
  if (width > 2 * border && m_pContents)
    height += m_pContents->GetContentsHeight(width - 2 * border);
  m_fItemHeight = height;
  m_bSizeChanged = 0;
  return height;
}

CPDW_Note* CPDW_NoteItem::GetNote() const {
  const CPDW_Wnd* wnd = this;
  // Climbs from this item to the root through lists and items at whatever depth the reply has. The
  // result is null if the chain ends before a root item is found.
  while (wnd) {
    if (wnd->GetClassName() == "PDW NoteItem Class" &&
        static_cast<const CPDW_NoteItem*>(wnd)->IsRootItem())
      return static_cast<const CPDW_NoteItem*>(wnd)->GetNote();
    wnd = wnd->GetParentWindow();
  }
  return nullptr;
}

IPDW_NoteNotify* CPDW_NoteItem::GetNoteNotify() const {
  CPDW_Note* note = GetNote();
  return note ? note->GetNoteNotify() : nullptr;
}

void CPDW_NoteItem::SetWhiteOrBlackText(const CPDW_Color& background) {
  CPDW_Color text = WhiteOrBlack(background);
  SetTextColor(text);
  if (m_pSubject) m_pSubject->SetTextColor(text);
  if (m_pDateTime) m_pDateTime->SetTextColor(text);
}

void CPDW_NoteItem::SetBkColor(const CPDW_Color& color) {
  SetBackgroundColor(color);
  SetWhiteOrBlackText(color);
  InvalidateRect();
  if (IPDW_NoteNotify* notify = GetNoteNotify()) notify->OnSetBkColor(this);
}

void CPDW_NoteItem::SetSubjectName(const vx_wstring& name) {
  assert(m_pSubject != nullptr && "m_pSubject != nullptr");
  m_pSubject->SetText(name.c_str());
  // A new subject width can move the date, so the header is laid out before the owner hears of the
  // change.
  RePosChildWnd();
  if (IPDW_NoteNotify* notify = GetNoteNotify()) notify->OnSetSubjectName(this);
}

vx_wstring CPDW_NoteItem::GetSubjectName() const {
  return m_pSubject ? m_pSubject->GetText() : vx_wstring();
}

void CPDW_NoteItem::ResetSubjectName(int index) {
  // A negative index asks for the item's present place in its list.
  if (index < 0) index = GetItemIndex();
  CPDW_Note* note = GetNote();
  // A reply string "Reply %d" with index 2 and author "A" gives "Reply 2 - A"; without an author
  // the dash is left out too.
  vx_wstring subject =
      CPDW_Note::FormatReplyString(note ? note->GetReplyString() : vx_wstring(), index);
  if (!m_wsAuthor.IsEmpty()) {
    subject += L" - ";
    subject += m_wsAuthor;
  }
  SetSubjectName(subject);
}

void CPDW_NoteItem::SetAuthorName(const vx_wstring& name) {
  m_wsAuthor = name;
  // A reply shows its author within the subject, so the subject is rebuilt. The owner therefore
  // hears of the subject first and then of the author.
  ResetSubjectName(-1);
  if (IPDW_NoteNotify* notify = GetNoteNotify()) notify->OnSetAuthorName(this);
}

void CPDW_NoteItem::SetDateTime(const pdf_datetime& time, const vx_wstring& text) {
  assert(m_pDateTime != nullptr && "m_pDateTime != nullptr");
  m_DateTime = time;
  vx_wstring shown = text;
  if (shown.IsEmpty())
    shown.Format(L"%d/%d/%d %02d:%02d:%02d", time.month, time.day, time.year % 100, time.hour,
                 time.minute, time.second);
  float before = TextWidth(m_pDateTime);
  m_pDateTime->SetText(shown.c_str());
  // The date's left edge depends on its width alone, so a text of equal width needs no new layout.
  if (TextWidth(m_pDateTime) != before) RePosChildWnd();
  if (IPDW_NoteNotify* notify = GetNoteNotify()) notify->OnSetDateTime(this);
}

void CPDW_NoteItem::SetContents(const vx_wstring& text) {
  assert(m_pContents != nullptr && "m_pContents != nullptr");
  m_pContents->SetText(text);
  // The cached height is dropped before the restack, because the lists further up ask for it while
  // the change climbs.
  m_bSizeChanged = 1;
  m_pContents->Restack(0);
  if (IPDW_NoteNotify* notify = GetNoteNotify()) notify->OnSetContents(this);
}

vx_wstring CPDW_NoteItem::GetContents() const {
  return m_pContents ? m_pContents->GetText() : vx_wstring();
}

void CPDW_NoteItem::SetReviewState(int state) {
  if (m_pReviewState) m_pReviewState->SetReviewState(state);
  // A mark takes 14 units at the left of a reply's header, so showing or hiding it moves the
  // subject.
  RePosChildWnd();
  InvalidateRect();
}

IPDW_NoteItem* CPDW_NoteItem::CreateSubItem() {
  assert(m_pContents != nullptr && "m_pContents != nullptr");
  CPDW_NoteItem* item = m_pContents->CreateSubItem();
  // The owner learns of the item before the subject, date and contents below are set, so the
  // callbacks they send refer to an item it has already been told about.
  if (IPDW_NoteNotify* notify = GetNoteNotify()) notify->OnNoteItemCreated(item);
  // The count includes the new reply, so the first one is numbered 1, as its list index will say
  // later.
  item->ResetSubjectName(m_pContents->CountSubItems());
  IRF_SystemHandler* system = GetSystemHandler();
  item->SetDateTime(system ? system->GetLocalTime() : pdf_datetime(), vx_wstring());
  item->SetContents(vx_wstring());
  m_bSizeChanged = 1;
  // The reply has an empty rectangle up to here; the restack gives it its place and passes the new
  // height upwards.
  m_pContents->Restack(0);
  return item;
}

int CPDW_NoteItem::CountSubItems() const { return m_pContents ? m_pContents->CountSubItems() : 0; }

IPDW_NoteItem* CPDW_NoteItem::GetSubItems(int index) const {
  return m_pContents ? m_pContents->GetSubItems(index) : nullptr;
}

void CPDW_NoteItem::DeleteSubItem(IPDW_NoteItem* item) {
  if (!item || !m_pContents) return;
  CPDW_NoteItem* wnd = static_cast<CPDW_NoteItem*>(item);
  if (m_pContents->GetItemIndex(wnd) < 1) return;
  // The order matters: losing the focus lets the edit report its text while the item still exists,
  // then the owner is told of the deletion, and only then is the item freed. The pointer must not
  // be used after this call.
  wnd->KillFocus();
  if (IPDW_NoteNotify* notify = GetNoteNotify()) notify->OnNoteItemDeleted(item);
  m_bSizeChanged = 1;
  m_pContents->DeleteSubItem(wnd);
}

void CPDW_NoteItem::SetSel(int start, int end) {
  if (m_pContents && m_pContents->GetEdit()) m_pContents->GetEdit()->SetSel(start, end);
}

void CPDW_NoteItem::GetSel(int& start, int& end) const {
  start = end = 0;
  if (m_pContents && m_pContents->GetEdit()) m_pContents->GetEdit()->GetSel(start, end);
}

IPDW_NoteItem* CPDW_NoteItem::GetParentItem() const {
  CPDW_Wnd* list = GetParentWindow();
  // Between an item and its parent item lies a contents list, hence two steps up. The root has no
  // such pair above it and gives null.
  CPDW_Wnd* owner = list ? list->GetParentWindow() : nullptr;
  if (!owner || owner->GetClassName() != "PDW NoteItem Class") return nullptr;
  return static_cast<CPDW_NoteItem*>(owner);
}

CPDW_Edit* CPDW_NoteItem::GetEdit() const { return m_pContents ? m_pContents->GetEdit() : nullptr; }

CPDW_NoteItem* CPDW_NoteItem::GetHitNoteItem(const vx_gpoint& point) {
  if (!m_pContents) return nullptr;
  return m_pContents->GetHitNoteItem(m_pContents->ParentToChild(point));
}

CPDW_NoteItem* CPDW_NoteItem::GetFocusedNoteItem() const {
  CPDW_Wnd* focused = GetFocused();
  if (!focused || focused->GetClassName() != "PDW Edit Class") return nullptr;
  // Goes from the focused edit to its list and on to the item, whichever item of the tree that is,
  // not necessarily this one.
  CPDW_Wnd* list = focused->GetParentWindow();
  CPDW_Wnd* owner = list ? list->GetParentWindow() : nullptr;
  if (!owner || owner->GetClassName() != "PDW NoteItem Class") return nullptr;
  return static_cast<CPDW_NoteItem*>(owner);
}

void CPDW_NoteItem::SetFocus() {
  if (m_pContents) m_pContents->SetEditFocus(0);
}

int CPDW_NoteItem::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  if (m_pContents && Holds(m_pContents, point))
    return m_pContents->OnLButtonDown(m_pContents->ParentToChild(point), flags);
  // A click on the header puts the caret at the start of the text, unlike a click on the free
  // space in the contents, which puts it at the end.
  if (m_pContents) m_pContents->SetEditFocus(0);
  return 1;
}

int CPDW_NoteItem::OnRButtonUp(const vx_gpoint& point, unsigned flags) {
  // Returning 0 leaves a right click on the contents unhandled here; the item's menu belongs to
  // its header.
  if (m_pContents && Holds(m_pContents, point)) return 0;
  if (m_pContents) m_pContents->SetEditFocus(0);
  if (IPDW_NoteNotify* notify = GetNoteNotify()) {
    int x = 0, y = 0;
    PDWtoWnd(point, x, y);
    // The popup position goes from page to window and then to screen coordinates; without a system
    // handler it stays relative to the window.
    if (IRF_SystemHandler* system = GetSystemHandler())
      system->ClientToScreen(GetAttachedHWnd(), x, y);
    notify->OnPopupMenu(this, x, y);
  }
  return 1;
}

void CPDW_NoteItem::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  CPDW_Wnd::OnNotify(wnd, msg, wparam, lparam);
  if (msg == kRelayout) {
    m_bSizeChanged = 1;
    // The contents list is resized first, so that the relayout sent to it next stacks its children
    // at the new width.
    RePosChildWnd();
    if (m_pContents) m_pContents->OnNotify(this, kRelayout);
  } else if (msg == kHeightChanged && wnd == m_pContents) {
    // The item cannot tell how much the contents changed, so it marks its whole height for a new
    // sum and lets the parent list ask for it.
    m_bSizeChanged = 1;
    if (CPDW_Wnd* parent = GetParentWindow()) parent->OnNotify(this, kHeightChanged);
  }
}

// ---------------------------------------------------------------- note

vx_wstring CPDW_Note::FormatReplyString(const vx_wstring& format, int index) {
  vx_wstring out;
  const wchar_t* s = format.c_str();
  int n = format.GetLength();
  for (int i = 0; i < n; i++) {
    // Expands %d and %% by hand and leaves other percent signs as they are, so a caller's text is
    // not used as a format string. "%s %d%%" with index 3 becomes "%s 3%".
    if (s[i] == L'%' && i + 1 < n && s[i + 1] == L'd') {
      out += vx_wstring::FromFormat(L"%d", index);
      i++;
    } else if (s[i] == L'%' && i + 1 < n && s[i + 1] == L'%') {
      out += L"%";
      i++;
    } else {
      wchar_t one[2] = {s[i], 0};
      out += one;
    }
  }
  return out;
}

void CPDW_Note::CreateChildWnd(const PDW_CREATEPARAM& param) {
  // The shared parts come first, since the note's layout places them along with its own.
  CPDW_NoteItem::CreateChildWnd(param);
  CPDW_Color text = WhiteOrBlack(param.sBackgroundColor);
  auto part = [&](CPDW_Wnd* wnd, unsigned flags) {
    PDW_CREATEPARAM p = ChildParam(param, this, flags);
    p.sTextColor = text;
    wnd->Create(p);
  };
  m_pAuthor = new CPDW_Label;
  part(m_pAuthor, PLS_LEFT | PLS_TOP);
  m_pCloseBox = new CPDW_Note_CloseBox;
  {
    PDW_CREATEPARAM p = ChildParam(param, this, PDWS_BORDER);
    p.sTextColor = text;
    p.nBorderStyle = PDW_BORDER_BEVELED;
    p.dwBorderWidth = 2;
    m_pCloseBox->Create(p);
  }
  m_pIcon = new CPDW_Note_Icon;
  part(m_pIcon, 0);
  m_pOptions = new CPDW_Note_Options;
  part(m_pOptions, 0);
  m_pLBBox = new CPDW_Note_LBBox;
  {
    PDW_CREATEPARAM p = ChildParam(param, this, 0);
    p.sTextColor = text;
    // The cursor shape is part of the creation parameters, so the grips show the resize direction
    // without handling mouse moves here.
    p.eCursorType = RF_CURSOR_SIZEBDIAG;
    m_pLBBox->Create(p);
  }
  m_pRBBox = new CPDW_Note_RBBox;
  {
    PDW_CREATEPARAM p = ChildParam(param, this, 0);
    p.sTextColor = text;
    p.eCursorType = RF_CURSOR_SIZEFDIAG;
    m_pRBBox->Create(p);
  }
  m_pContentsBar = new CPDW_ScrollBar(SBT_VSCROLL);
  {
    PDW_CREATEPARAM p = ChildParam(param, this, PDWS_BACKGROUND);
    p.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_RGB, 240 / 255.0f, 240 / 255.0f, 240 / 255.0f);
    m_pContentsBar->Create(p);
  }
}

void CPDW_Note::RePosChildWnd() {
  RePosNoteChildren();
  // The scroll bar depends on the content height, the height on the width, and the width on the
  // bar. The first relayout measures, ResetScrollBar shows or hides the bar, and the second
  // relayout wraps the text at the width that results.
  if (m_pContents) m_pContents->OnNotify(this, kRelayout);
  ResetScrollBar();
  if (m_pContents) m_pContents->OnNotify(this, kRelayout);
}

void CPDW_Note::RePosNoteChildren() {
  // m_bResizing keeps a layout set off by moving a part from starting over within this one. There
  // is no return between setting and clearing it, and there must be none, or the note would stop
  // laying itself out.
  if (m_bResizing || !m_pAuthor || !m_pIcon || !m_pCloseBox || !m_pOptions || !m_pContents) return;
  m_bResizing = 1;
  pdf_rect c = GetClientRect();
  pdf_rect icon(c.left, c.left + 14, c.top - 16, c.top - 2);
  Place(m_pIcon, icon, c);
  pdf_rect close(c.right - 15, c.right - 1, c.top - 15, c.top - 1);
  Place(m_pCloseBox, close, c);
  float dw = TextWidth(m_pDateTime) + 1, dh = TextHeight(m_pDateTime);
  // The date is fixed first and the subject gets what remains, the reverse of a reply's header. In
  // a client 200 wide, the icon ends at 14 and the close box starts at 185; a date of 80 runs from
  // 102 to 183, and the subject starts at 16 and may reach 101.
  float dr = close.left - 2, dl = dr - dw < icon.right + 1 ? icon.right + 1 : dr - dw;
  pdf_rect date(dl, dr, c.top - 2 - dh, c.top - 2);
  Place(m_pDateTime, date, c);
  float sw = TextWidth(m_pSubject) + 1, sh = TextHeight(m_pSubject);
  float sl = icon.right + 2, sr = sl + sw > date.left - 1 ? date.left - 1 : sl + sw;
  pdf_rect subject(sl, sr, c.top - 2 - sh, c.top - 2);
  Place(m_pSubject, subject, c);
  float ow = TextWidth(m_pOptions->GetLabel()) + 15, oh = TextHeight(m_pOptions->GetLabel());
  float ol = c.right - ow < icon.right + 1 ? icon.right + 1 : c.right - ow;
  pdf_rect options(ol, c.right, subject.bottom - 4 - oh, subject.bottom - 4);
  Place(m_pOptions, options, c);
  if (m_pReviewState->GetReviewState())
    Place(m_pReviewState, pdf_rect(c.left, c.left + 14, c.top - 34, c.top - 20), c);
  else
    m_pReviewState->SetVisible(0);
  float aw = TextWidth(m_pAuthor) + 1, ah = TextHeight(m_pAuthor);
  // The author shares the second row with the options, which keep their width, so a long name is
  // cut one unit before them.
  float al = subject.left, ar = al + aw > options.left - 1 ? options.left - 1 : al + aw;
  pdf_rect author(al, ar, subject.bottom - 4 - ah, subject.bottom - 4);
  Place(m_pAuthor, author, c);
  Place(m_pLBBox, pdf_rect(c.left, c.left + 7, c.bottom, c.bottom + 7), c);
  Place(m_pRBBox, pdf_rect(c.right - 7, c.right, c.bottom, c.bottom + 7), c);
  bool bar = ScrollBarShouldVisible();
  // The 12 units match the width of the bar placed below: in a client 200 wide, the contents end
  // at 185 and the bar runs from 185 to 197. The 14 at the bottom leave room for the 7-unit grips.
  pdf_rect contents(c.left + 3, c.right - 3 - (bar ? 12 : 0), c.bottom + 14, author.bottom - 3);
  Place(m_pContents, contents, c);
  if (m_pContentsBar) {
    m_pContentsBar->Move(pdf_rect(c.right - 15, c.right - 3, contents.bottom, contents.top), 1, 0);
    m_pContentsBar->SetVisible(bar && Inside(c, m_pContentsBar->GetWindowRect()));
  }
  m_bResizing = 0;
}

bool CPDW_Note::ScrollBarShouldVisible() const {
  if (!m_pContents) return false;
  pdf_rect area = m_pContents->GetScrollArea(), c = m_pContents->GetClientRect();
  // The small slack keeps rounding from calling up a bar when content and view are equally high.
  return area.top - area.bottom > c.top - c.bottom + 0.0001f;
}

void CPDW_Note::ResetScrollBar() {
  if (!m_pContentsBar || !m_pContents) return;
  bool show = ScrollBarShouldVisible();
  // Acts only when the bar has to appear or vanish. The width then changes and lines wrap
  // differently, so the old scroll position means little and the view returns to the top.
  if (show != (m_pContentsBar->IsVisible() != 0)) {
    RePosNoteChildren();
    m_pContents->SetScrollPos(vx_gpoint(0, 0));
    m_pContents->InvalidateRect();
  }
}

void CPDW_Note::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  // Calls the plain window's handler and not the item's, so a height change ends its climb at the
  // root.
  CPDW_Wnd::OnNotify(wnd, msg, wparam, lparam);
  if (msg == kHeightChanged && wnd == m_pContents) {
    ResetScrollBar();
    if (m_pContentsBar && m_pContentsBar->IsVisible()) {
      pdf_rect area = m_pContents->GetScrollArea(), c = m_pContents->GetClientRect();
      PDW_SCROLL_INFO info;
      // Content runs from 0 down, so the minimum is the bottom. Content 300 high in a view of 120
      // gives a range of -300 to 0 and a plate of 120. The struct is local and must be read during
      // the call.
      info.fContentMin = area.bottom;
      info.fContentMax = area.top;
      info.fPlateWidth = c.top - c.bottom;
      info.fBigStep = c.top - c.bottom;
      info.fSmallStep = 13;
      m_pContentsBar->OnNotify(this, PNM_SETSCROLLINFO, SBT_VSCROLL,
                               reinterpret_cast<long long>(&info));
    }
    m_pContents->InvalidateRect();
  } else if ((msg == PNM_SETSCROLLPOS || msg == PNM_SCROLLWINDOW) && wparam == SBT_VSCROLL &&
             lparam && wnd == m_pContentsBar) {
    m_pContents->SetScrollPos(vx_gpoint(0, *reinterpret_cast<const float*>(lparam)));
    // Scrolling needs new matrices but no new layout, so ResetFace is enough after the position is
    // stored.
    m_pContents->ResetFace();
    m_pContents->InvalidateRect();
  }
}

int CPDW_Note::OnMouseWheel(short delta, const vx_gpoint&, unsigned) {
  if (!m_pContents) return 0;
  pdf_rect area = m_pContents->GetScrollArea(), c = m_pContents->GetClientRect();
  float visible = c.top - c.bottom;
  if (area.top - area.bottom <= visible) return 0;
  float y = m_pContents->GetScrollPos().y + (delta > 0 ? 30 : -30);
  if (y > area.top) y = area.top;
  // The lowest position still fills the view. With content down to -300 and 120 visible the limit
  // is -180, so a step of 30 from -170 stops there and not at -200.
  if (y < area.bottom + visible) y = area.bottom + visible;
  m_pContents->SetScrollPos(vx_gpoint(0, y));
  m_pContents->ResetFace();
  m_pContents->InvalidateRect();
  if (m_pContentsBar)
    m_pContentsBar->OnNotify(this, PNM_SETSCROLLPOS, SBT_VSCROLL, reinterpret_cast<long long>(&y));
  return 1;
}

int CPDW_Note::NoteHitTest(const vx_gpoint& point) const {
  // The result is a code for the part: 0 contents or bar, 1 header and free area, 2 left grip, 3
  // right grip, 4 close box, 5 options. The order decides where parts overlap, with the labels and
  // the icon winning.
  if (Holds(m_pSubject, point) || Holds(m_pDateTime, point) || Holds(m_pAuthor, point) ||
      Holds(m_pIcon, point))
    return 1;
  if (Holds(m_pContents, point) || Holds(m_pContentsBar, point)) return 0;
  if (Holds(m_pCloseBox, point)) return 4;
  if (Holds(m_pLBBox, point)) return 2;
  if (Holds(m_pRBBox, point)) return 3;
  if (Holds(m_pOptions, point)) return 5;
  return 1;
}

int CPDW_Note::OnLButtonDown(const vx_gpoint& point, unsigned flags) {
  if (Holds(m_pOptions, point)) {
    // The focus is dropped before the menu opens, so that text still being edited is reported to
    // the owner first.
    KillFocus();
    if (CPDW_MsgControl* control = GetMsgControl()) control->KillFocus();
    if (IPDW_NoteNotify* notify = GetNoteNotify()) {
      int x = 0, y = 0;
      PDWtoWnd(point, x, y);
      if (IRF_SystemHandler* system = GetSystemHandler())
        system->ClientToScreen(GetAttachedHWnd(), x, y);
      notify->OnPopupMenu(x, y);
    }
    return 1;
  }
  if (Holds(m_pContents, point))
    return m_pContents->OnLButtonDown(m_pContents->ParentToChild(point), flags);
  if (Holds(m_pCloseBox, point))
    return m_pCloseBox->OnLButtonDown(m_pCloseBox->ParentToChild(point), flags);
  return CPDW_Wnd::OnLButtonDown(point, flags);
}

int CPDW_Note::OnRButtonUp(const vx_gpoint& point, unsigned flags) {
  // Goes past the item's handler on purpose of the call, so a right click on the root's header
  // does not open an item menu here.
  return CPDW_Wnd::OnRButtonUp(point, flags);
}

void CPDW_Note::SetBkColor(const CPDW_Color& color) {
  SetBackgroundColor(color);
  CPDW_Color text = WhiteOrBlack(color);
  // Recolours the subject and the date; the loop below takes the parts that only the root note
  // has.
  SetWhiteOrBlackText(color);
  for (CPDW_Wnd* part : {static_cast<CPDW_Wnd*>(m_pCloseBox), static_cast<CPDW_Wnd*>(m_pAuthor),
                         static_cast<CPDW_Wnd*>(m_pOptions), static_cast<CPDW_Wnd*>(m_pLBBox),
                         static_cast<CPDW_Wnd*>(m_pRBBox)})
    if (part) part->SetTextColor(text);
  InvalidateRect();
  if (IPDW_NoteNotify* notify = GetNoteNotify()) notify->OnSetBkColor(this);
}

void CPDW_Note::SetSubjectName(const vx_wstring& name) {
  CPDW_NoteItem::SetSubjectName(name);
  RePosChildWnd();
}

void CPDW_Note::SetAuthorName(const vx_wstring& name) {
  assert(m_pAuthor != nullptr && "m_pAuthor != nullptr");
  // The root shows its author in a label of its own, so neither the subject nor m_wsAuthor
  // changes, unlike with a reply.
  m_pAuthor->SetText(name.c_str());
  RePosChildWnd();
  if (IPDW_NoteNotify* notify = GetNoteNotify()) notify->OnSetAuthorName(this);
}

vx_wstring CPDW_Note::GetAuthorName() const {
  return m_pAuthor ? m_pAuthor->GetText() : vx_wstring();
}

void CPDW_Note::SetOptionsText(const vx_wstring& text) {
  if (m_pOptions) m_pOptions->SetText(text);
  // The options' width limits the author's label, so the header is laid out again.
  RePosChildWnd();
}

void CPDW_Note::SetIconType(int type) {
  if (m_pIcon) m_pIcon->SetIconType(type);
}

void CPDW_Note::EnableModify(int enable) {
  m_bEnableModify = enable;
  if (m_pContents) m_pContents->EnableModify(enable);
}

void CPDW_Note::EnableRead(int enable) {
  if (m_pContents) m_pContents->EnableRead(enable);
}

pdf_rect CPDW_Note::GetDateTimeRect() const {
  return m_pDateTime ? m_pDateTime->GetWindowRect() : pdf_rect();
}

bool CPDW_Note::IsValidItem(IPDW_NoteItem* item) const {
  if (!item) return false;
  // Climbs from the item to see whether it ends at this note; the note itself counts as valid. The
  // item is read on the way, so the pointer must refer to an item that still exists.
  const CPDW_Wnd* wnd = static_cast<CPDW_NoteItem*>(item);
  while (wnd) {
    if (wnd == this) return true;
    wnd = wnd->GetParentWindow();
  }
  return false;
}

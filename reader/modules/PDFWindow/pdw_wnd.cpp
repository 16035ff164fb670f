// Window base of the in-page controls. Every window of a tree shares one
// message control; the window that made it alone frees it.
#include "PDFWindow/pdw_wnd.h"

#include <assert.h>

#include <algorithm>
#include <map>

#include "PDFWindow/pdw_scrollbar.h"
#include "vx/vx_render_device.h"

namespace {

// Identifier to running timer. Ticks come on the GUI thread only.
std::map<int, CPDW_Timer*>& Timers() {
  // Built on the first call, so the map exists before the first timer is entered. It holds plain
  // pointers, and a timer takes its own entry out in KillPDWTimer.
  static std::map<int, CPDW_Timer*> timers;
  return timers;
}

bool OnPath(const std::vector<CPDW_Wnd*>& path, const CPDW_Wnd* wnd) {
  return std::find(path.begin(), path.end(), wnd) != path.end();
}

// Adds a half and cuts off the fraction: 10.4 gives 10 and 10.5 gives 11.
int RoundHalfUp(float v) { return static_cast<int>(v + 0.5f); }

// The matrix works in place on four floats in the order left, right, top, bottom, while the
// pdf_rect constructor wants bottom before top. Mixing up the two orders would turn the result
// upside down.
pdf_rect TransformRect(const vx_matrix& m, const pdf_rect& r) {
  float left = r.left, right = r.right, top = r.top, bottom = r.bottom;
  m.TransformRect(left, right, top, bottom);
  return pdf_rect(left, right, bottom, top);
}

}  // namespace

// ---------------------------------------------------------------- message control

bool CPDW_MsgControl::IsWndCaptureMouse(const CPDW_Wnd* wnd) const {
  return wnd && OnPath(m_aMousePath, wnd);
}

// True for the focus holder and for its ancestors as well, which is how a key finds its way down
// from the root.
bool CPDW_MsgControl::IsWndCaptureKeyboard(const CPDW_Wnd* wnd) const {
  return wnd && OnPath(m_aKeyboardPath, wnd);
}

// Stores the holder first and the root last, so each ancestor finds itself on the path and passes
// mouse events down without a hit test. The path is a snapshot of the parent links at this moment.
// A null wnd leaves nothing captured.
void CPDW_MsgControl::SetCapture(CPDW_Wnd* wnd) {
  m_aMousePath.clear();
  m_pMainMouseWnd = wnd;
  for (CPDW_Wnd* w = wnd; w; w = w->GetParentWindow()) m_aMousePath.push_back(w);
}

void CPDW_MsgControl::ReleaseCapture() {
  m_pMainMouseWnd = nullptr;
  m_aMousePath.clear();
}

// Moves the focus to wnd, which must not be null; KillFocus is the call that leaves nobody
// focused. Focusing the present holder again skips OnKillFocus but still rebuilds the path and
// calls OnSetFocus.
void CPDW_MsgControl::SetFocus(CPDW_Wnd* wnd) {
  if (m_pMainKeyboardWnd != wnd) {
    // The front entry is the window that had the focus; its ancestors are not told. The old path
    // is still in place during the call, so IsFocused on that window still answers true.
    if (!m_aKeyboardPath.empty()) m_aKeyboardPath.front()->OnKillFocus();
    m_pMainKeyboardWnd = nullptr;
    m_aKeyboardPath.clear();
  }
  m_aKeyboardPath.clear();
  m_pMainKeyboardWnd = wnd;
  for (CPDW_Wnd* w = wnd; w; w = w->GetParentWindow()) m_aKeyboardPath.push_back(w);
  // Comes after the path is complete, so the handler already sees itself as focused.
  wnd->OnSetFocus();
}

void CPDW_MsgControl::KillFocus() {
  if (!m_aKeyboardPath.empty()) m_aKeyboardPath.front()->OnKillFocus();
  m_pMainKeyboardWnd = nullptr;
  m_aKeyboardPath.clear();
}

// ---------------------------------------------------------------- timers

CPDW_TimerHandler::~CPDW_TimerHandler() { delete m_pTimer; }

// The timer object is made once and then reused, so a second call restarts it with the new
// interval. The system handler is read only at that first call and must be set by then.
void CPDW_TimerHandler::BeginTimer(int elapse_ms) {
  if (!m_pTimer) m_pTimer = new CPDW_Timer(this, GetSystemHandler());
  m_pTimer->SetPDWTimer(elapse_ms);
}

// Stops the ticks but keeps the timer object for the next BeginTimer.
void CPDW_TimerHandler::EndTimer() {
  if (m_pTimer) m_pTimer->KillPDWTimer();
}

CPDW_Timer::CPDW_Timer(CPDW_TimerHandler* attached, IRF_SystemHandler* system_handler)
    : m_pAttached(attached), m_pSystemHandler(system_handler) {
  assert(m_pAttached != nullptr && "m_pAttached != nullptr");
  assert(m_pSystemHandler != nullptr && "m_pSystemHandler != nullptr");
}

// Removes the map entry along with the system timer, so a later tick finds nothing instead of a
// dead object.
CPDW_Timer::~CPDW_Timer() { KillPDWTimer(); }

int CPDW_Timer::SetPDWTimer(int elapse_ms) {
  // Stopping the old timer first keeps one object to one map entry, under the identifier it now
  // holds.
  KillPDWTimer();
  m_nTimerID = m_pSystemHandler->SetTimer(elapse_ms, CPDW_Timer::TimerProc);
  // A refused timer (-1) is not entered: it never ticks and must not be
  // killed later as if it were someone else's.
  if (m_nTimerID > 0) {
    Timers()[m_nTimerID] = this;
  } else {
    m_nTimerID = 0;
  }
  // Zero means that no timer is running, a refused one included.
  return m_nTimerID;
}

// Zero stands for no timer, so a second call returns at once. The identifier is cleared last
// because both the system handler and the map still need it.
void CPDW_Timer::KillPDWTimer() {
  if (m_nTimerID == 0) return;
  m_pSystemHandler->KillTimer(m_nTimerID);
  Timers().erase(m_nTimerID);
  m_nTimerID = 0;
}

void CPDW_Timer::TimerProc(int id) {
  auto found = Timers().find(id);
  // A tick whose identifier has left the map is dropped.
  if (found == Timers().end()) return;
  // The handler may end or restart its own timer from here, which changes the map; the iterator is
  // not used after this call.
  if (found->second->m_pAttached) found->second->m_pAttached->TimerProc();
}

// ---------------------------------------------------------------- window

CPDW_Wnd::CPDW_Wnd() {}

// Destroy has to run before delete. It cannot be left to this destructor, because the overrides of
// derived classes are no longer reachable here.
CPDW_Wnd::~CPDW_Wnd() { assert(m_bCreated == 0 && "m_bCreated == 0"); }

IRF_SystemHandler* CPDW_Wnd::GetSystemHandler() const { return m_sPrivateParam.pSystemHandler; }

// Builds the window and then its children from the stored copy of param. A second call on a live
// window does nothing. The sequence matters: OnCreate may change the settings, the rectangles are
// derived from them, and the message control must exist before the children copy the parameters.
void CPDW_Wnd::Create(const PDW_CREATEPARAM& param) {
  if (m_bCreated) return;
  m_sPrivateParam = param;
  // Receives the stored copy by reference, so a subclass can still adjust flags or rectangle
  // before anything is derived from them.
  OnCreate(m_sPrivateParam);
  m_sPrivateParam.rcRectWnd.Normalize();
  m_rcWindow = m_sPrivateParam.rcRectWnd;
  m_rcClip = CPDW_Utils::InflateRect(m_rcWindow, 1.0f);
  CreateMsgControl();
  if (m_sPrivateParam.pParentWnd) m_sPrivateParam.pParentWnd->OnNotify(this, PNM_ADDCHILD);
  // Children start from this window's settings, message control included. Clearing the class
  // styles turns flags 0x84000003 into 0x84000000, as the low bits belong to this class. The
  // matrix is reset because GetChildToRoot multiplies the matrices of all levels, and an inherited
  // one would count twice.
  PDW_CREATEPARAM child = m_sPrivateParam;
  child.dwFlags &= ~PDWS_CLASSSTYLES;
  child.mtChild.SetIdentity();
  CreateVScrollBar(child);
  CreateChildWnd(child);
  m_bVisible = HasFlag(PDWS_VISIBLE) ? 1 : 0;
  OnCreated();
  RePosChildWnd();
  // Set last: up to here InvalidateRect and SetVisible return at once, so building the tree causes
  // no repaint.
  m_bCreated = 1;
}

// Takes the subtree down in the reverse sense of Create. Focus goes first, while the control and
// the windows on its path still exist; the children go before the control they share; the
// parameters are wiped at the end because the earlier steps read them.
void CPDW_Wnd::Destroy() {
  KillFocus();
  OnDestroy();
  if (m_bCreated) {
    // Each child's Destroy sends PNM_REMOVECHILD, which takes its entry out of this list. Going
    // from the back leaves the lower indexes valid, and the range check covers a teardown that
    // removes more than one entry.
    for (int i = static_cast<int>(m_aChildren.size()) - 1; i >= 0; --i) {
      if (i >= static_cast<int>(m_aChildren.size())) continue;
      CPDW_Wnd* child = m_aChildren[i];
      if (!child) continue;
      child->Destroy();
      // Children belong to their parent, so they must have been made with new.
      delete child;
    }
    if (m_sPrivateParam.pParentWnd) m_sPrivateParam.pParentWnd->OnNotify(this, PNM_REMOVECHILD);
    m_bCreated = 0;
  }
  DestroyMsgControl();
  // Drops the pointers to parent, handlers and control. The defaults of the fields below are not
  // zero (width 1, transparency 255, font size 9, dash 3), so they are cleared by hand.
  m_sPrivateParam = PDW_CREATEPARAM();
  m_sPrivateParam.dwBorderWidth = 0;
  m_sPrivateParam.nTransparency = 0;
  m_sPrivateParam.fFontSize = 0;
  m_sPrivateParam.sDash = CPDW_Dash(0, 0, 0);
  m_aChildren.clear();
  m_pVScrollBar = nullptr;
}

// On a live window, reset asks for a new layout of the children and refresh for a repaint, both
// only if the rectangle changed. Before creation just the rectangle is stored, and Create then
// replaces it with the one from its parameters.
void CPDW_Wnd::Move(const pdf_rect& rect, int reset, int refresh) {
  if (m_bCreated) {
    const pdf_rect old = m_rcWindow;
    m_rcWindow = rect;
    m_rcWindow.Normalize();
    if (old != rect) {
      if (reset) RePosChildWnd();
      if (refresh) InvalidateRectMove(old, rect);
    }
  } else {
    m_rcWindow = rect;
    m_rcWindow.Normalize();
  }
  // Keeps GetOriginWindowRect in step with the window.
  m_sPrivateParam.rcRectWnd = m_rcWindow;
}

// One request covers both the area left behind and the area newly taken.
void CPDW_Wnd::InvalidateRectMove(const pdf_rect& old_rect, const pdf_rect& new_rect) {
  pdf_rect both = old_rect;
  both.Union(new_rect);
  InvalidateRect(&both);
}

void CPDW_Wnd::AddChild(CPDW_Wnd* wnd) { m_aChildren.push_back(wnd); }

// Unlinks the window without deleting it, and does nothing if it is not in the list.
void CPDW_Wnd::RemoveChild(CPDW_Wnd* wnd) {
  for (int i = static_cast<int>(m_aChildren.size()) - 1; i >= 0; --i) {
    if (m_aChildren[i] == wnd) {
      m_aChildren.erase(m_aChildren.begin() + i);
      return;
    }
  }
}

// Searches the whole subtree, and a window counts as its own child.
bool CPDW_Wnd::IsChild(const CPDW_Wnd* wnd) const {
  if (wnd == this) return true;
  for (const CPDW_Wnd* child : m_aChildren) {
    if (child && child->IsChild(wnd)) return true;
  }
  return false;
}

CPDW_Wnd* CPDW_Wnd::GetRootWnd() {
  CPDW_Wnd* w = this;
  while (w->GetParentWindow()) w = w->GetParentWindow();
  return w;
}

// Keeps the child list in step with creation and destruction. An override has to pass these two
// codes on, or Destroy will not find the children it should delete.
void CPDW_Wnd::OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam, long long lparam) {
  if (msg == PNM_ADDCHILD) {
    AddChild(wnd);
  } else if (msg == PNM_REMOVECHILD) {
    RemoveChild(wnd);
  }
}

void CPDW_Wnd::CreateMsgControl() {
  // A window that was handed no control makes one and so becomes its owner; its children receive
  // it through their parameters.
  if (!m_sPrivateParam.pMsgControl) m_sPrivateParam.pMsgControl = new CPDW_MsgControl(this);
}

// The other windows of the tree hold the same pointer, so they must leave it alone here. Destroy
// clears the pointer straight afterwards.
void CPDW_Wnd::DestroyMsgControl() {
  CPDW_MsgControl* control = m_sPrivateParam.pMsgControl;
  if (control && control->IsWndCreated(this)) delete control;
}

void CPDW_Wnd::CreateScrollBar(const PDW_CREATEPARAM& param) { CreateVScrollBar(param); }

bool CPDW_Wnd::NotifyVScrollInfo(float plate_min, float plate_max, float content_min,
                                 float content_max, float small_step, float big_step) {
  PDW_SCROLL_INFO info;
  info.fContentMin = content_min;
  info.fContentMax = content_max;
  info.fPlateWidth = plate_max - plate_min;
  info.fBigStep = big_step;
  info.fSmallStep = small_step;
  // The structure lives on this stack frame and travels as an address in lparam, so a receiver
  // must read it during the call and not keep the pointer.
  OnNotify(this, PNM_SETSCROLLINFO, SBT_VSCROLL, reinterpret_cast<long long>(&info));
  // Compared in double so that the 0.0001 margin is not lost to rounding.
  const double overflow = (static_cast<double>(content_max) - content_min) -
                          (static_cast<double>(plate_max) - plate_min);
  // Content from 0 to 120 on a plate from 0 to 100 overflows by 20 and gives true; content of
  // exactly 100 gives false.
  return overflow >= 0.0001;
}

// Makes the bar once, and only for a window with PDWS_VSCROLL. The rectangle is still that of the
// whole window until RePosChildWnd moves the bar to its strip.
void CPDW_Wnd::CreateVScrollBar(const PDW_CREATEPARAM& param) {
  if (m_pVScrollBar || !HasFlag(PDWS_VSCROLL)) return;
  PDW_CREATEPARAM p = param;
  // Replaces the inherited flags instead of adding to them, so the bar takes over neither the
  // border nor PDWS_VISIBLE from its owner.
  p.dwFlags = PDWS_CHILD | PDWS_BACKGROUND | PDWS_AUTOTRANSPARENT | PDWS_NOREFRESHCLIP;
  p.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_GRAY, 1);
  p.nTransparency = 150;
  // Makes the bar announce itself to this window. It thereby enters the child list, through which
  // Destroy deletes it.
  p.pParentWnd = this;
  p.eCursorType = RF_CURSOR_ARROW;
  m_pVScrollBar = new CPDW_ScrollBar(SBT_VSCROLL);
  m_pVScrollBar->Create(p);
}

// Removing PDWS_VSCROLL hides the bar from layout and client area even though the object still
// exists.
CPDW_ScrollBar* CPDW_Wnd::GetVScrollBar() const {
  return HasFlag(PDWS_VSCROLL) ? m_pVScrollBar : nullptr;
}

// Puts the bar in a strip 12 units wide along the right edge, inside the borders. With a window
// from 0 to 100 and a border of 1, it spans 87 to 99. The bar lays out its own children but asks
// for no repaint.
void CPDW_Wnd::RePosChildWnd() {
  CPDW_ScrollBar* bar = GetVScrollBar();
  if (!bar) return;
  const pdf_rect r = CPDW_Utils::DeflateRect(
      GetWindowRect(), static_cast<float>(GetBorderWidth() + GetInnerBorderWidth()));
  bar->Move(pdf_rect(r.right - 12, r.right, r.bottom, r.top), 1, 0);
}

// ---------------------------------------------------------------- flags and state

void CPDW_Wnd::SetVisible(int visible) {
  if (!m_bCreated) return;
  // Children are set even when this window already has the wanted state, since their own states
  // may differ.
  for (CPDW_Wnd* child : m_aChildren) {
    if (child) child->SetVisible(visible);
  }
  if (visible != m_bVisible) {
    m_bVisible = visible;
    RePosChildWnd();
    // InvalidateRect does not look at visibility, so the area is also repainted when the window
    // has just been hidden.
    InvalidateRect(nullptr);
  }
}

// If this window already has the state, its children are not visited. Otherwise they change first,
// and the hook runs once the whole subtree has switched.
void CPDW_Wnd::EnableWindow(int enable) {
  if (enable == m_bEnabled) return;
  for (CPDW_Wnd* child : m_aChildren) {
    if (child) child->EnableWindow(enable);
  }
  m_bEnabled = enable;
  if (enable) {
    OnEnabled();
  } else {
    OnDisabled();
  }
}

// Turning refresh back on repaints nothing by itself; requests made in the meantime are lost.
void CPDW_Wnd::EnableRefresh(int enable) {
  if (enable == m_bRefreshEnabled) return;
  for (CPDW_Wnd* child : m_aChildren) {
    if (child) child->EnableRefresh(enable);
  }
  m_bRefreshEnabled = enable;
}

// ---------------------------------------------------------------- colours and border

CPDW_Color CPDW_Wnd::GetBackgroundColor() const { return m_sPrivateParam.sBackgroundColor; }
CPDW_Color CPDW_Wnd::GetTextColor() const { return m_sPrivateParam.sTextColor; }
CPDW_Color CPDW_Wnd::GetTextStrokeColor() const { return m_sPrivateParam.sTextStrokeColor; }
void CPDW_Wnd::SetTextColor(const CPDW_Color& color) { m_sPrivateParam.sTextColor = color; }
void CPDW_Wnd::SetTextStrokeColor(const CPDW_Color& color) {
  m_sPrivateParam.sTextStrokeColor = color;
}
float CPDW_Wnd::GetFontSize() const { return m_sPrivateParam.fFontSize; }
void CPDW_Wnd::SetFontSize(float size) { m_sPrivateParam.fFontSize = size; }

// Without PDWS_BORDER the getters of colour and width report no border and the setters drop their
// value, so the flag must be set before the border is configured.
CPDW_Color CPDW_Wnd::GetBorderColor() const {
  return HasFlag(PDWS_BORDER) ? m_sPrivateParam.sBorderColor : CPDW_Color();
}

void CPDW_Wnd::SetBorderColor(const CPDW_Color& color) {
  if (HasFlag(PDWS_BORDER)) m_sPrivateParam.sBorderColor = color;
}

int CPDW_Wnd::GetBorderWidth() const {
  return HasFlag(PDWS_BORDER) ? m_sPrivateParam.dwBorderWidth : 0;
}

void CPDW_Wnd::SetBorderWidth(int width) {
  if (HasFlag(PDWS_BORDER)) m_sPrivateParam.dwBorderWidth = width;
}

void CPDW_Wnd::SetBorderStyle(int style) {
  if (HasFlag(PDWS_BORDER)) m_sPrivateParam.nBorderStyle = style;
}

void CPDW_Wnd::SetBorderDash(const CPDW_Dash& dash) {
  if (HasFlag(PDWS_BORDER)) m_sPrivateParam.sDash = dash;
}

// Gives the lit edges of the two styles drawn with depth; the other styles get a default colour.
CPDW_Color CPDW_Wnd::GetBorderLeftTopColor(int style) const {
  if (style == PDW_BORDER_BEVELED) return CPDW_Color(PDW_COLORTYPE_GRAY, 1);
  if (style == PDW_BORDER_INSET) return CPDW_Color(PDW_COLORTYPE_GRAY, 0.5f);
  return CPDW_Color();
}

CPDW_Color CPDW_Wnd::GetBorderRightBottomColor(int style) const {
  if (style == PDW_BORDER_BEVELED) return CPDW_Utils::DevideColor(GetBackgroundColor(), 2);
  if (style == PDW_BORDER_INSET) return CPDW_Color(PDW_COLORTYPE_GRAY, 0.75f);
  return CPDW_Color();
}

// Overwrites the value in the whole subtree, including the scroll bar's own 150.
void CPDW_Wnd::SetTransparency(int transparency) {
  for (CPDW_Wnd* child : m_aChildren) {
    if (child) child->SetTransparency(transparency);
  }
  m_sPrivateParam.nTransparency = transparency;
}

// ---------------------------------------------------------------- geometry

pdf_rect CPDW_Wnd::GetWindowRect() const { return m_rcWindow; }

// What remains of the window inside its borders and left of the scroll bar.
pdf_rect CPDW_Wnd::GetClientRect() const {
  pdf_rect client = CPDW_Utils::DeflateRect(
      m_rcWindow, static_cast<float>(GetBorderWidth() + GetInnerBorderWidth()));
  if (CPDW_ScrollBar* bar = GetVScrollBar()) client.right -= bar->GetScrollBarWidth();
  client.Normalize();
  // In a window from 0 to 10 with a border of 2 and a bar of 12, the right side becomes 8 - 12 =
  // -4. Normalizing gives -4 to 2, which sticks out of the window, so the result is an empty
  // rectangle instead of a reversed one.
  if (!CPDW_Utils::ContainsRect(m_rcWindow, client)) return pdf_rect();
  return client;
}

void CPDW_Wnd::SetClipRect(const pdf_rect& rect) {
  m_rcClip = rect;
  m_rcClip.Normalize();
}

vx_gpoint CPDW_Wnd::GetCenterPoint() const {
  const pdf_rect r = GetClientRect();
  return vx_gpoint((r.left + r.right) / 2, (r.bottom + r.top) / 2);
}

pdf_rect CPDW_Wnd::GetClientCenterSquare() const {
  return CPDW_Utils::GetCenterSquare(GetClientRect());
}

pdf_rect CPDW_Wnd::GetWindowCenterSquare() const {
  return CPDW_Utils::GetCenterSquare(CPDW_Utils::DeflateRect(GetWindowRect(), 0.1f));
}

pdf_rect CPDW_Wnd::GetFocusRect() const { return CPDW_Utils::InflateRect(GetWindowRect(), 1); }

// The point must already be in this window's own space; callers convert it with ParentToChild
// first.
int CPDW_Wnd::WndHitTest(const vx_gpoint& point) const {
  return IsValid() && IsVisible() && GetWindowRect().Contains(point.x, point.y);
}

int CPDW_Wnd::ClientHitTest(const vx_gpoint& point) const {
  return IsValid() && IsVisible() && GetClientRect().Contains(point.x, point.y);
}

// Without PDWS_CHILD the stored matrix is ignored.
vx_matrix CPDW_Wnd::GetChildMatrix() const {
  return HasFlag(PDWS_CHILD) ? m_sPrivateParam.mtChild : vx_matrix();
}

vx_gpoint CPDW_Wnd::ChildToParent(const vx_gpoint& point) const {
  const vx_matrix m = GetChildMatrix();
  // Skipping the identity keeps the coordinates exactly as they came in.
  if (m.IsIdentity()) return point;
  vx_gpoint out = point;
  m.TransformPoint(out);
  return out;
}

pdf_rect CPDW_Wnd::ChildToParent(const pdf_rect& rect) const {
  const vx_matrix m = GetChildMatrix();
  if (m.IsIdentity()) return rect;
  return TransformRect(m, rect);
}

vx_gpoint CPDW_Wnd::ParentToChild(const vx_gpoint& point) const {
  vx_matrix m = GetChildMatrix();
  if (m.IsIdentity()) return point;
  // Inverts a local copy; the stored matrix stays as it is.
  m.Inverse();
  vx_gpoint out = point;
  m.TransformPoint(out);
  return out;
}

pdf_rect CPDW_Wnd::ParentToChild(const pdf_rect& rect) const {
  vx_matrix m = GetChildMatrix();
  if (m.IsIdentity()) return rect;
  m.Inverse();
  return TransformRect(m, rect);
}

// Goes up from this window to the root, applying the nearest matrix first; the order must stay, as
// matrix products do not commute.
vx_matrix CPDW_Wnd::GetChildToRoot() const {
  vx_matrix m;
  if (!HasFlag(PDWS_CHILD)) return m;
  for (const CPDW_Wnd* w = this; w; w = w->GetParentWindow()) m.Concat(w->GetChildMatrix());
  return m;
}

// The provider adds the last step, from the root to the view. Without one the result stays in root
// space.
vx_matrix CPDW_Wnd::GetWindowMatrix() const {
  vx_matrix m = GetChildToRoot();
  if (IPDW_Provider* provider = GetProvider()) {
    m.Concat(provider->GetWindowMatrix(GetAttachedData()));
  }
  return m;
}

void CPDW_Wnd::PDWtoWnd(const vx_gpoint& point, int& x, int& y) const {
  vx_gpoint p = point;
  GetWindowMatrix().TransformPoint(p);
  x = RoundHalfUp(p.x);
  y = RoundHalfUp(p.y);
}

vx_rect CPDW_Wnd::PDWtoWnd(const pdf_rect& rect) const {
  const pdf_rect r = TransformRect(GetWindowMatrix(), rect);
  // Bottom goes in second place and top in fourth, the same order InvalidateRect uses.
  return vx_rect(RoundHalfUp(r.left), RoundHalfUp(r.bottom), RoundHalfUp(r.right),
                 RoundHalfUp(r.top));
}

// Takes a rectangle in this window's own space, or null for the whole window, and works on a copy
// so the caller's rectangle is unchanged. Nothing is sent without a system handler and an attached
// window.
void CPDW_Wnd::InvalidateRect(pdf_rect* rect) {
  if (!m_bCreated || !m_bRefreshEnabled) return;
  pdf_rect r = rect ? *rect : GetWindowRect();
  // The clip rectangle is in window space too, so it has to be applied before the transform.
  if (!HasFlag(PDWS_NOREFRESHCLIP) && !m_rcClip.IsEmpty()) r.Intersect(m_rcClip);
  r = TransformRect(GetWindowMatrix(), r);
  IRF_SystemHandler* handler = GetSystemHandler();
  if (!handler || !GetAttachedHWnd()) return;
  // Two extra units per side leave room for rounding: 10.4 to 20.6 becomes 8 to 23.
  handler->InvalidateRect(GetAttachedHWnd(),
                          vx_rect(RoundHalfUp(r.left) - 2, RoundHalfUp(r.bottom) - 2,
                                  RoundHalfUp(r.right) + 2, RoundHalfUp(r.top) + 2));
}

// ---------------------------------------------------------------- focus and capture

bool CPDW_Wnd::IsFocused() const {
  return GetMsgControl() && GetMsgControl()->IsMainCaptureKeyboard(this);
}

CPDW_Wnd* CPDW_Wnd::GetFocused() const {
  return GetMsgControl() ? GetMsgControl()->GetFocusedWindow() : nullptr;
}

void CPDW_Wnd::SetFocus() {
  if (CPDW_MsgControl* control = GetMsgControl()) control->SetFocus(this);
}

// Also acts when a descendant has the focus, as this window is then on the path. Focus elsewhere
// in the tree is left alone.
void CPDW_Wnd::KillFocus() {
  CPDW_MsgControl* control = GetMsgControl();
  if (control && control->IsWndCaptureKeyboard(this)) control->KillFocus();
}

void CPDW_Wnd::SetCapture() {
  if (CPDW_MsgControl* control = GetMsgControl()) control->SetCapture(this);
}

// The control is shared, so this ends the capture whichever window of the tree holds it.
void CPDW_Wnd::ReleaseCapture() {
  for (CPDW_Wnd* child : m_aChildren) {
    if (child) child->ReleaseCapture();
  }
  if (CPDW_MsgControl* control = GetMsgControl()) control->ReleaseCapture();
}

bool CPDW_Wnd::IsWndCaptureMouse(const CPDW_Wnd* wnd) const {
  return GetMsgControl() && GetMsgControl()->IsWndCaptureMouse(wnd);
}

bool CPDW_Wnd::IsWndCaptureKeyboard(const CPDW_Wnd* wnd) const {
  return GetMsgControl() && GetMsgControl()->IsWndCaptureKeyboard(wnd);
}

void CPDW_Wnd::SetCursor() {
  if (IsValid() && GetSystemHandler()) {
    GetSystemHandler()->SetCursor(static_cast<RF_CursorType>(m_sPrivateParam.eCursorType));
  }
}

// ---------------------------------------------------------------- events

CPDW_Wnd* CPDW_Wnd::ChildOnKeyboardPath() const {
  for (CPDW_Wnd* child : m_aChildren) {
    if (child && IsWndCaptureKeyboard(child)) return child;
  }
  return nullptr;
}

CPDW_Wnd* CPDW_Wnd::ChildOnMousePath() const {
  for (CPDW_Wnd* child : m_aChildren) {
    if (child && IsWndCaptureMouse(child)) return child;
  }
  return nullptr;
}

// Passes a key one level down the focus path through the virtual handler of the child. The focused
// window itself has no child on the path, so the base gives 0 there and a subclass must override
// the handler to use the key.
#define PDW_ROUTE_KEY(name)                                        \
  int CPDW_Wnd::name(unsigned code, unsigned flags) {              \
    if (!IsValid() || !IsVisible() || !IsEnabled()) return 0;      \
    if (!GetMsgControl() || !IsWndCaptureKeyboard(this)) return 0; \
    CPDW_Wnd* child = ChildOnKeyboardPath();                       \
    return child ? child->name(code, flags) : 0;                   \
  }

PDW_ROUTE_KEY(OnKeyDown)
PDW_ROUTE_KEY(OnKeyUp)
PDW_ROUTE_KEY(OnChar)
#undef PDW_ROUTE_KEY

template <class Fn>
int CPDW_Wnd::RouteMouse(const vx_gpoint& point, Fn fn) {
  if (!IsValid() || !IsVisible() || !IsEnabled()) return 0;
  // During a capture the path decides and no hit test is made, so a drag goes on when the pointer
  // leaves the holder. With no child on the path, this window is the holder itself.
  if (IsWndCaptureMouse(this)) {
    if (CPDW_Wnd* child = ChildOnMousePath()) return fn(child, child->ParentToChild(point));
    SetCursor();
    return 0;
  }
  for (CPDW_Wnd* child : m_aChildren) {
    if (!child) continue;
    const vx_gpoint local = child->ParentToChild(point);
    // The first hit in list order gets the event, and its answer is final even if it is 0; later
    // children are not tried.
    if (child->WndHitTest(local)) return fn(child, local);
  }
  if (WndHitTest(point)) SetCursor();
  return 0;
}

// The lambda calls the same handler on the chosen child, so the routing goes on recursively with
// the point converted by one level per step.
#define PDW_ROUTE_MOUSE(name)                                                   \
  int CPDW_Wnd::name(const vx_gpoint& point, unsigned flags) {                  \
    return RouteMouse(point, [flags](CPDW_Wnd* child, const vx_gpoint& local) { \
      return child->name(local, flags);                                         \
    });                                                                         \
  }

PDW_ROUTE_MOUSE(OnLButtonDblClk)
PDW_ROUTE_MOUSE(OnLButtonDown)
PDW_ROUTE_MOUSE(OnLButtonUp)
PDW_ROUTE_MOUSE(OnMButtonDblClk)
PDW_ROUTE_MOUSE(OnMButtonDown)
PDW_ROUTE_MOUSE(OnMButtonUp)
PDW_ROUTE_MOUSE(OnRButtonDblClk)
PDW_ROUTE_MOUSE(OnRButtonDown)
PDW_ROUTE_MOUSE(OnRButtonUp)
PDW_ROUTE_MOUSE(OnMouseMove)
#undef PDW_ROUTE_MOUSE

int CPDW_Wnd::OnMouseWheel(short delta, const vx_gpoint& point, unsigned flags) {
  if (!IsValid() || !IsVisible() || !IsEnabled()) return 0;
  SetCursor();
  // The wheel follows the focus, not the capture.
  if (!IsWndCaptureKeyboard(this)) return 0;
  CPDW_Wnd* child = ChildOnKeyboardPath();
  // The point is converted for the child's use but plays no part in choosing it.
  return child ? child->OnMouseWheel(delta, child->ParentToChild(point), flags) : 0;
}

// ---------------------------------------------------------------- drawing

void CPDW_Wnd::GetAppearanceStream(vx_string& stream) {
  if (!IsValid()) return;
  vx_bytetext_buf text;
  if (IsVisible()) {
    GetThisAppearanceStream(text);
    GetChildAppearanceStream(text);
  }
  // Appends to what the caller already has; a valid but hidden window adds empty text.
  stream += text.GetString();
}

void CPDW_Wnd::GetAppearanceStream(vx_bytetext_buf& stream) {
  if (!IsValid() || !IsVisible()) return;
  GetThisAppearanceStream(stream);
  GetChildAppearanceStream(stream);
}

void CPDW_Wnd::GetThisAppearanceStream(vx_bytetext_buf& stream) {
  const pdf_rect r = GetWindowRect();
  // An empty or reversed rectangle paints nothing.
  if (!(r.left < r.right && r.bottom < r.top)) return;
  vx_bytetext_buf local;
  // Background comes before border, because later operators in a content stream paint over earlier
  // ones.
  if (HasFlag(PDWS_BACKGROUND)) local << CPDW_Utils::GetRectFillAppStream(r, GetBackgroundColor());
  if (HasFlag(PDWS_BORDER)) {
    const int style = GetBorderStyle();
    local << CPDW_Utils::GetBorderAppStream(
        r, static_cast<float>(m_sPrivateParam.dwBorderWidth), GetBorderColor(),
        GetBorderLeftTopColor(style), GetBorderRightBottomColor(style), style, GetBorderDash());
  }
  stream << local;
}

void CPDW_Wnd::GetChildAppearanceStream(vx_bytetext_buf& stream) {
  for (CPDW_Wnd* child : m_aChildren) {
    if (!child || !child->IsValid() || !child->IsVisible()) continue;
    child->GetThisAppearanceStream(stream);
    child->GetChildAppearanceStream(stream);
  }
}

void CPDW_Wnd::DrawAppearance(vx_render_device* device, vx_matrix* matrix) {
  if (!IsValid() || !IsVisible()) return;
  DrawThisAppearance(device, matrix);
  DrawChildAppearance(device, matrix);
}

void CPDW_Wnd::DrawThisAppearance(vx_render_device* device, vx_matrix* matrix) {
  const pdf_rect r = GetWindowRect();
  if (!(r.left < r.right && r.bottom < r.top)) return;
  if (HasFlag(PDWS_BACKGROUND)) {
    // Here the fill stops at the inner edge of the borders, so a border drawn with transparency
    // does not blend with the background colour.
    const pdf_rect inside =
        CPDW_Utils::DeflateRect(r, static_cast<float>(GetBorderWidth() + GetInnerBorderWidth()));
    CPDW_Utils::DrawFillRect(device, matrix, inside, GetBackgroundColor(), GetTransparency());
  }
  if (HasFlag(PDWS_BORDER)) {
    const int style = GetBorderStyle();
    CPDW_Utils::DrawBorder(device, matrix, r, static_cast<float>(GetBorderWidth()),
                           GetBorderColor(), GetBorderLeftTopColor(style),
                           GetBorderRightBottomColor(style), style, GetBorderDash(),
                           GetTransparency());
  }
}

void CPDW_Wnd::DrawChildAppearance(vx_render_device* device, vx_matrix* matrix) {
  for (CPDW_Wnd* child : m_aChildren) {
    if (!child) continue;
    const vx_matrix own = child->GetChildMatrix();
    if (child->HasFlag(PDWS_CHILD) && !own.IsIdentity()) {
      vx_matrix m = own;
      // The child's matrix comes first and the caller's second, leading from child space through
      // this window to the device. A null matrix means there is no further step. The local copy
      // lives long enough, as it is needed only during the call.
      if (matrix) m.Concat(*matrix);
      child->DrawAppearance(device, &m);
    } else {
      child->DrawAppearance(device, matrix);
    }
  }
}

// The root of the in-page window trees: windows in page space that route
// mouse and keyboard events, hold focus and capture, invalidate through the
// system handler and paint as content-stream text or on a render device.
#ifndef PDW_WND_H
#define PDW_WND_H

#include <vector>

#include "PDFWindow/pdw_utils.h"
#include "PDFWindow/rf_isystem_handler.h"
#include "vx/vx_buffer.h"
#include "vx/vx_coordinates.h"

class CPDW_Edit;
class CPDW_ScrollBar;
class CPDW_Wnd;
class IVXE_FontMap;
class vx_render_device;

// Key codes as the view delivers them (Qt's values).
enum {
  PDW_KEY_BACKSPACE = 0x01000003,
  PDW_KEY_RETURN = 0x01000004,
  PDW_KEY_ENTER = 0x01000005,
  PDW_KEY_INSERT = 0x01000006,
  PDW_KEY_DELETE = 0x01000007,
  PDW_KEY_HOME = 0x01000010,
  PDW_KEY_END = 0x01000011,
  PDW_KEY_LEFT = 0x01000012,
  PDW_KEY_UP = 0x01000013,
  PDW_KEY_RIGHT = 0x01000014,
  PDW_KEY_DOWN = 0x01000015,
  PDW_KEY_SPACE = 0x20
};

// Modifier flags that come with keys and mouse events (the framework's).
enum : unsigned { PDW_MOD_SHIFT = 0x01u, PDW_MOD_CONTROL = 0x02u, PDW_MOD_ALT = 0x04u };
// The modifiers are separate bits, so flags of 0x03 answer 1 for both shift and control and 0 for
// alt.
inline int PDW_IsShiftKeyPressed(unsigned flags) { return (flags & PDW_MOD_SHIFT) != 0; }
inline int PDW_IsControlKeyPressed(unsigned flags) { return (flags & PDW_MOD_CONTROL) != 0; }
inline int PDW_IsAltKeyPressed(unsigned flags) { return (flags & PDW_MOD_ALT) != 0; }

// Style flags: the high half is inherited by children, the low half is
// each window class's own.
enum : unsigned {
  // Without this flag a window's matrix is ignored and its space is taken to be that of its
  // parent.
  PDWS_CHILD = 0x80000000u,
  PDWS_BORDER = 0x40000000u,
  PDWS_BACKGROUND = 0x20000000u,
  // Read during Create to make the bar. Adding it later with AddFlag makes none.
  PDWS_VSCROLL = 0x08000000u,
  // Only the starting state: Create copies it to m_bVisible, and SetVisible then changes that
  // field and not the flag.
  PDWS_VISIBLE = 0x04000000u,
  PDWS_READONLY = 0x01000000u,
  PDWS_AUTOFONTSIZE = 0x00800000u,
  PDWS_AUTOTRANSPARENT = 0x00400000u,
  // Lets InvalidateRect go beyond the clip rectangle.
  PDWS_NOREFRESHCLIP = 0x00200000u,
  // Mask of the bits Create strips from the parameters it hands to children.
  PDWS_CLASSSTYLES = 0x0000FFFFu
};

// Notification codes from a child to its parent.
enum {
  PNM_ADDCHILD = 0,
  PNM_REMOVECHILD = 1,
  // Carries SBT_VSCROLL in wparam and the address of a PDW_SCROLL_INFO in lparam.
  PNM_SETSCROLLINFO = 2,
  PNM_SETSCROLLPOS = 3,
  PNM_SCROLLWINDOW = 4,
  PNM_LBUTTONDOWN = 5,
  PNM_LBUTTONUP = 6,
  PNM_MOUSEMOVE = 7,
  PNM_SETCARETINFO = 9
};

// Supplied by the owner of a window tree and shared by its windows through the creation
// parameters. The matrix is asked for again at each conversion, so a change of zoom or scroll
// position takes effect without telling the windows.
class IPDW_Provider {
 public:
  // Root space of the tree to view space.
  virtual vx_matrix GetWindowMatrix(void* attached_data) = 0;
  virtual vx_wstring LoadPopupMenuString(CPDW_Edit* edit, int item_id) = 0;
  virtual int CanUndo(CPDW_Edit* edit) = 0;
  virtual int CanRedo(CPDW_Edit* edit) = 0;
  virtual int Undo(CPDW_Edit* edit) = 0;
  virtual int Redo(CPDW_Edit* edit) = 0;

 protected:
  // Protected, so the object cannot be deleted through this interface; the windows only borrow it.
  ~IPDW_Provider() {}
};

// CPDW_Wnd hands this down with the parameters and does not call it; subclasses reach it through
// GetFocusHandler.
class IPDW_FocusHandler {
 public:
  virtual void OnSetFocus(CPDW_Wnd* wnd) = 0;
  virtual void OnKillFocus(CPDW_Wnd* wnd) = 0;

 protected:
  ~IPDW_FocusHandler() {}
};

class CPDW_MsgControl;

// Both the input of Create and, as m_sPrivateParam, the live settings of the window. Copying it is
// how a child inherits from its parent. The pointers are borrowed, except that the window which
// made pMsgControl frees it.
struct PDW_CREATEPARAM {
  // In the parent's space before mtChild is applied, that is in the window's own space. Create
  // puts its sides in order, and Move keeps it current.
  pdf_rect rcRectWnd;
  IRF_SystemHandler* pSystemHandler = nullptr;
  IVXE_FontMap* pFontMap = nullptr;
  IPDW_Provider* pProvider = nullptr;
  IPDW_FocusHandler* pFocusHandler = nullptr;
  unsigned dwFlags = 0;
  CPDW_Color sBackgroundColor;
  void* hAttachedWnd = nullptr;
  IPDW_SpellCheck* pSpellCheck = nullptr;
  int nBorderStyle = PDW_BORDER_SOLID;
  int dwBorderWidth = 1;
  CPDW_Color sBorderColor;
  CPDW_Color sTextColor;
  CPDW_Color sTextStrokeColor;
  int nTransparency = 255;
  float fFontSize = 9.0f;
  CPDW_Dash sDash = CPDW_Dash(3, 0, 0);
  void* pAttachedData = nullptr;
  // Null for the root of a tree. It must be set before Create, which announces the window to its
  // parent.
  CPDW_Wnd* pParentWnd = nullptr;
  // Null makes the window create its own control. A child must receive its parent's, or focus and
  // capture would be tracked separately.
  CPDW_MsgControl* pMsgControl = nullptr;
  int eCursorType = RF_CURSOR_ARROW;
  // Leads from this window's space to its parent's.
  vx_matrix mtChild;
};

// Shared by all windows of one tree: who holds the mouse and the keyboard.
class CPDW_MsgControl {
 public:
  // The creator is kept only for comparison, to decide who frees the control.
  explicit CPDW_MsgControl(CPDW_Wnd* creator) : m_pCreatedWnd(creator) {}

  bool IsWndCreated(const CPDW_Wnd* wnd) const { return m_pCreatedWnd == wnd; }
  bool IsMainCaptureMouse(const CPDW_Wnd* wnd) const { return m_pMainMouseWnd == wnd; }
  bool IsWndCaptureMouse(const CPDW_Wnd* wnd) const;
  // Matches the focus holder alone, whereas IsWndCaptureKeyboard also accepts its ancestors.
  bool IsMainCaptureKeyboard(const CPDW_Wnd* wnd) const { return m_pMainKeyboardWnd == wnd; }
  bool IsWndCaptureKeyboard(const CPDW_Wnd* wnd) const;
  CPDW_Wnd* GetFocusedWindow() const { return m_pMainKeyboardWnd; }

  void SetCapture(CPDW_Wnd* wnd);
  void ReleaseCapture();
  void SetFocus(CPDW_Wnd* wnd);
  void KillFocus();

  // Front is the holder and back is the root; empty means no capture. The pointers are not owned.
  std::vector<CPDW_Wnd*> m_aMousePath;
  std::vector<CPDW_Wnd*> m_aKeyboardPath;

 private:
  CPDW_Wnd* m_pCreatedWnd;
  CPDW_Wnd* m_pMainMouseWnd = nullptr;
  CPDW_Wnd* m_pMainKeyboardWnd = nullptr;
};

class CPDW_Timer;

// Base for objects that need one repeating tick. It owns at most one timer, made on the first
// BeginTimer and freed with the handler.
class CPDW_TimerHandler {
 public:
  CPDW_TimerHandler() {}
  virtual ~CPDW_TimerHandler();
  // A copy would share m_pTimer and delete it a second time.
  CPDW_TimerHandler(const CPDW_TimerHandler&) = delete;
  CPDW_TimerHandler& operator=(const CPDW_TimerHandler&) = delete;

  void BeginTimer(int elapse_ms);
  void EndTimer();
  // Runs at each tick of the timer; the base ignores it.
  virtual void TimerProc() {}
  virtual IRF_SystemHandler* GetSystemHandler() const = 0;

 private:
  CPDW_Timer* m_pTimer = nullptr;
};

// Ties one system timer to one handler. The system calls back with a bare identifier, so the
// static TimerProc looks the object up in a map.
class CPDW_Timer {
 public:
  CPDW_Timer(CPDW_TimerHandler* attached, IRF_SystemHandler* system_handler);
  virtual ~CPDW_Timer();
  // The map stores the address of this object, so it must not be copied.
  CPDW_Timer(const CPDW_Timer&) = delete;
  CPDW_Timer& operator=(const CPDW_Timer&) = delete;

  // The new identifier (the system's -1 when it could not set one).
  int SetPDWTimer(int elapse_ms);
  void KillPDWTimer();
  // The system handler's tick: finds the timer of the identifier.
  static void TimerProc(int id);

 private:
  int m_nTimerID = 0;
  CPDW_TimerHandler* m_pAttached;
  // Has to outlive the timer, whose destructor still calls KillTimer on it. The timer keeps this
  // pointer itself, so it can be stopped even after Destroy has cleared the window's parameters.
  IRF_SystemHandler* m_pSystemHandler;
};

// Lives in two stages: construct and Create, then Destroy and delete. Events enter at the root and
// move down by virtual calls, one child per level, while repaint requests go straight from a
// window to the system handler. Rectangles and points are in the window's own space unless a
// method converts them.
class CPDW_Wnd : public CPDW_TimerHandler {
 public:
  CPDW_Wnd();
  ~CPDW_Wnd() override;

  IRF_SystemHandler* GetSystemHandler() const override;
  virtual vx_string GetClassName() const { return "PDW Wnd Class"; }
  virtual void InvalidateRect(pdf_rect* rect = nullptr);

  // The base handlers return what the chosen child returned, or 0 when there is none.
  virtual int OnKeyDown(unsigned key, unsigned flags);
  virtual int OnKeyUp(unsigned key, unsigned flags);
  virtual int OnChar(unsigned ch, unsigned flags);
  virtual int OnLButtonDblClk(const vx_gpoint& point, unsigned flags);
  virtual int OnLButtonDown(const vx_gpoint& point, unsigned flags);
  virtual int OnLButtonUp(const vx_gpoint& point, unsigned flags);
  virtual int OnMButtonDblClk(const vx_gpoint& point, unsigned flags);
  virtual int OnMButtonDown(const vx_gpoint& point, unsigned flags);
  virtual int OnMButtonUp(const vx_gpoint& point, unsigned flags);
  virtual int OnRButtonDblClk(const vx_gpoint& point, unsigned flags);
  virtual int OnRButtonDown(const vx_gpoint& point, unsigned flags);
  virtual int OnRButtonUp(const vx_gpoint& point, unsigned flags);
  virtual int OnMouseMove(const vx_gpoint& point, unsigned flags);
  virtual int OnMouseWheel(short delta, const vx_gpoint& point, unsigned flags);

  virtual void SetFocus();
  virtual void KillFocus();
  virtual void OnNotify(CPDW_Wnd* wnd, unsigned msg, long long wparam = 0, long long lparam = 0);
  virtual void SetTextColor(const CPDW_Color& color);
  virtual void SetTextStrokeColor(const CPDW_Color& color);
  virtual void SetVisible(int visible);

  virtual pdf_rect GetFocusRect() const;
  virtual CPDW_Color GetBackgroundColor() const;
  virtual CPDW_Color GetBorderColor() const;
  virtual CPDW_Color GetTextColor() const;
  virtual CPDW_Color GetTextStrokeColor() const;
  virtual float GetFontSize() const;
  // Extra space between border and content; a larger value shrinks the client area, the drawn
  // background and the scroll bar strip together.
  virtual int GetInnerBorderWidth() const { return 0; }
  virtual CPDW_Color GetBorderLeftTopColor(int style) const;
  virtual CPDW_Color GetBorderRightBottomColor(int style) const;
  virtual int IsModified() const { return 0; }
  virtual void SetFontSize(float size);
  virtual pdf_rect GetWindowRect() const;
  virtual pdf_rect GetClientRect() const;
  virtual int WndHitTest(const vx_gpoint& point) const;
  virtual vx_gpoint ChildToParent(const vx_gpoint& point) const;
  virtual pdf_rect ChildToParent(const pdf_rect& rect) const;
  virtual vx_gpoint ParentToChild(const vx_gpoint& point) const;
  virtual pdf_rect ParentToChild(const pdf_rect& rect) const;
  virtual float GetItemHeight(float limit) { return 0; }
  virtual float GetItemLeftMargin() { return 0; }
  virtual float GetItemRightMargin() { return 0; }
  virtual void SetCursor();
  virtual vx_wstring GetListTooltip(const vx_gpoint& point) { return vx_wstring(); }

  void Create(const PDW_CREATEPARAM& param);
  void Destroy();
  // True from the end of Create until Destroy has taken the children down; input and drawing are
  // ignored outside that time.
  int IsValid() const { return m_bCreated; }
  void Move(const pdf_rect& rect, int reset, int refresh);
  void InvalidateRectMove(const pdf_rect& old_rect, const pdf_rect& new_rect);

  const PDW_CREATEPARAM& GetCreationParam() const { return m_sPrivateParam; }
  pdf_rect GetOriginWindowRect() const { return m_sPrivateParam.rcRectWnd; }
  void AddChild(CPDW_Wnd* wnd);
  void RemoveChild(CPDW_Wnd* wnd);
  bool IsChild(const CPDW_Wnd* wnd) const;
  CPDW_Wnd* GetRootWnd();
  CPDW_Wnd* GetParentWindow() const { return m_sPrivateParam.pParentWnd; }
  const std::vector<CPDW_Wnd*>& GetChildren() const { return m_aChildren; }
  CPDW_MsgControl* GetMsgControl() const { return m_sPrivateParam.pMsgControl; }
  CPDW_ScrollBar* GetVScrollBar() const;

  // For a mask of several bits, one set bit is enough.
  bool HasFlag(unsigned flag) const { return (m_sPrivateParam.dwFlags & flag) != 0; }
  // Changes the flag word alone: no repaint, no new scroll bar and no change of visibility
  // follows.
  void AddFlag(unsigned flag) { m_sPrivateParam.dwFlags |= flag; }
  void RemoveFlag(unsigned flag) { m_sPrivateParam.dwFlags &= ~flag; }
  bool IsReadOnly() const { return HasFlag(PDWS_READONLY); }
  int IsVisible() const { return m_bVisible; }
  int IsEnabled() const { return m_bEnabled; }
  void EnableWindow(int enable);
  void EnableRefresh(int enable);

  // Stores the colour without a repaint; the caller invalidates when the change should show.
  void SetBackgroundColor(const CPDW_Color& color) { m_sPrivateParam.sBackgroundColor = color; }
  void SetBorderColor(const CPDW_Color& color);
  int GetBorderWidth() const;
  void SetBorderWidth(int width);
  int GetBorderStyle() const { return m_sPrivateParam.nBorderStyle; }
  void SetBorderStyle(int style);
  CPDW_Dash GetBorderDash() const { return m_sPrivateParam.sDash; }
  void SetBorderDash(const CPDW_Dash& dash);
  int GetTransparency() const { return m_sPrivateParam.nTransparency; }
  void SetTransparency(int transparency);
  IVXE_FontMap* GetFontMap() const { return m_sPrivateParam.pFontMap; }
  // Affects this window alone; existing children keep the map they were created with.
  void SetFontMap(IVXE_FontMap* font_map) { m_sPrivateParam.pFontMap = font_map; }

  pdf_rect GetClipRect() const { return m_rcClip; }
  void SetClipRect(const pdf_rect& rect);
  vx_gpoint GetCenterPoint() const;
  pdf_rect GetClientCenterSquare() const;
  pdf_rect GetWindowCenterSquare() const;
  int ClientHitTest(const vx_gpoint& point) const;

  vx_matrix GetChildMatrix() const;
  void SetChildMatrix(const vx_matrix& matrix) { m_sPrivateParam.mtChild = matrix; }
  vx_matrix GetChildToRoot() const;
  vx_matrix GetWindowMatrix() const;
  void PDWtoWnd(const vx_gpoint& point, int& x, int& y) const;
  vx_rect PDWtoWnd(const pdf_rect& rect) const;

  bool IsFocused() const;
  CPDW_Wnd* GetFocused() const;
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptureMouse() const { return IsWndCaptureMouse(this); }
  bool IsWndCaptureMouse(const CPDW_Wnd* wnd) const;
  bool IsWndCaptureKeyboard(const CPDW_Wnd* wnd) const;

  IPDW_Provider* GetProvider() const { return m_sPrivateParam.pProvider; }
  IPDW_FocusHandler* GetFocusHandler() const { return m_sPrivateParam.pFocusHandler; }
  void* GetAttachedHWnd() const { return m_sPrivateParam.hAttachedWnd; }
  void* GetAttachedData() const { return m_sPrivateParam.pAttachedData; }

  void GetAppearanceStream(vx_string& stream);
  void GetAppearanceStream(vx_bytetext_buf& stream);
  void DrawAppearance(vx_render_device* device, vx_matrix* matrix);

 protected:
  // Where a subclass creates its children. The parent in param is still this window's own parent,
  // so it must be set to this before a child's Create.
  virtual void CreateChildWnd(const PDW_CREATEPARAM& param) {}
  virtual void RePosChildWnd();
  virtual void GetThisAppearanceStream(vx_bytetext_buf& stream);
  virtual void GetChildAppearanceStream(vx_bytetext_buf& stream);
  virtual void DrawThisAppearance(vx_render_device* device, vx_matrix* matrix);
  virtual void DrawChildAppearance(vx_render_device* device, vx_matrix* matrix);
  virtual void OnCreate(PDW_CREATEPARAM& param) {}
  // Called while m_bCreated is still 0, so InvalidateRect has no effect in it.
  virtual void OnCreated() {}
  // Called while the children are still alive and the parameters still set.
  virtual void OnDestroy() {}
  // Called by the message control, on the window that takes or loses the focus and not on its
  // ancestors.
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}

  void CreateMsgControl();
  void DestroyMsgControl();
  void CreateScrollBar(const PDW_CREATEPARAM& param);
  // Sends a text or list model's vertical range to this window as
  // PNM_SETSCROLLINFO; true when the content overflows the plate, that is
  // when a scroll bar should show.
  bool NotifyVScrollInfo(float plate_min, float plate_max, float content_min, float content_max,
                         float small_step, float big_step);

  PDW_CREATEPARAM m_sPrivateParam;
  // Owned: Destroy destroys and deletes them. List order is also the order of drawing and of hit
  // testing.
  std::vector<CPDW_Wnd*> m_aChildren;
  // A second pointer to an entry of m_aChildren, so it must not be deleted separately.
  CPDW_ScrollBar* m_pVScrollBar = nullptr;
  pdf_rect m_rcWindow;
  // Limits repaint requests, in window space. Create sets it to the window grown by 1, and an
  // empty rectangle switches the limit off.
  pdf_rect m_rcClip;
  int m_bCreated = 0;
  int m_bVisible = 0;
  int m_bEnabled = 1;
  // At 0, InvalidateRect drops its requests.
  int m_bRefreshEnabled = 1;

 private:
  // Lets the control call the protected focus hooks.
  friend class CPDW_MsgControl;
  void CreateVScrollBar(const PDW_CREATEPARAM& param);
  // Child on the keyboard or mouse path, in list order.
  CPDW_Wnd* ChildOnKeyboardPath() const;
  CPDW_Wnd* ChildOnMousePath() const;
  // Defined in pdw_wnd.cpp, where the handlers that use it are; other files cannot instantiate it
  // from this declaration.
  template <class Fn>
  int RouteMouse(const vx_gpoint& point, Fn fn);
};

#endif  // PDW_WND_H

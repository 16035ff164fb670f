// What the framework, its modules and the in-page widgets ask of the
// windowing system, one object per reader: repaints, the clipboard,
// coordinate mapping, cursors, pop-up menus, timers and the local time.
// No Qt types and no reader: the framework implements it on Qt and adds
// the reader there. Windows are untyped pointers.
#ifndef RF_ISYSTEM_HANDLER_H
#define RF_ISYSTEM_HANDLER_H

#include "pdf/pdf_datetime.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_string.h"

// Cursor shapes; any other value shows the arrow.
enum RF_CursorType : int {
  RF_CURSOR_ARROW = 0,
  RF_CURSOR_OPENHAND = 1,
  RF_CURSOR_CLOSEDHAND = 2,
  RF_CURSOR_IBEAM = 4,
  RF_CURSOR_CROSS = 6,
  RF_CURSOR_POINTINGHAND = 8,
  RF_CURSOR_SIZEVER = 9,
  RF_CURSOR_SIZEHOR = 10,
  RF_CURSOR_SIZEFDIAG = 11,
  RF_CURSOR_SIZEBDIAG = 12,
  RF_CURSOR_SIZEALL = 13
};

class IRF_SystemHandler {
 public:
  virtual ~IRF_SystemHandler() {}
  // Right and bottom edges are exclusive.
  virtual void InvalidateRect(void* window, vx_rect rect) = 0;
  virtual vx_wstring GetClipboardText(void* window) = 0;
  virtual int SetClipboardText(void* window, vx_wstring text) = 0;
  virtual void ClientToScreen(void* window, int& x, int& y) = 0;
  virtual void ScreenToClient(void* window, int& x, int& y) = 0;
  virtual void SetCursor(RF_CursorType type) = 0;
  virtual void ShowCursor(int show) = 0;
  virtual void Beep(int type) = 0;
  // Menu handles belong to the caller until DestroyMenu; id 0 is a
  // separator, so TrackPopupMenu's 0 means nothing was chosen.
  virtual void* CreatePopupMenu() = 0;
  virtual int AppendMenuItem(void* menu, int id, vx_wstring text) = 0;
  virtual int EnableMenuItem(void* menu, int id, int enable) = 0;
  virtual int TrackPopupMenu(void* menu, int x, int y, void* window) = 0;
  virtual void DestroyMenu(void* menu) = 0;
  // -1 when no timer could be set.
  virtual int SetTimer(int elapse, void (*callback)(int)) = 0;
  virtual void KillTimer(int id) = 0;
  virtual pdf_datetime GetLocalTime() = 0;
};

#endif  // RF_ISYSTEM_HANDLER_H

// A system handler that records what windows ask of it and runs timers
// only when a test ticks them; its clipboard is a string and its pop-up
// menu a list that answers with a chosen item.
#ifndef PDW_TEST_SUPPORT_H
#define PDW_TEST_SUPPORT_H

#include <map>
#include <vector>

#include "PDFWindow/pdw_wnd.h"
#include "PDFWindow/rf_isystem_handler.h"

class recording_handler : public IRF_SystemHandler {
 public:
  void InvalidateRect(void* window, vx_rect rect) override { invalidated.push_back(rect); }
  vx_wstring GetClipboardText(void*) override { return clipboard; }
  int SetClipboardText(void*, vx_wstring text) override {
    clipboard = text;
    ++clipboard_sets;
    return 1;
  }
  void ClientToScreen(void*, int&, int&) override {}
  void ScreenToClient(void*, int&, int&) override {}
  void SetCursor(RF_CursorType type) override { cursors.push_back(type); }
  void ShowCursor(int) override {}
  void Beep(int) override {}
  void* CreatePopupMenu() override {
    menu.clear();
    menu_open = true;
    return &menu;
  }
  int AppendMenuItem(void*, int id, vx_wstring text) override {
    menu.push_back(menu_item{id, text, true});
    return 1;
  }
  int EnableMenuItem(void*, int id, int enable) override {
    for (menu_item& item : menu) {
      if (item.id == id) item.enabled = enable != 0;
    }
    return 1;
  }
  int TrackPopupMenu(void*, int x, int y, void*) override {
    menu_x = x;
    menu_y = y;
    return menu_choice;
  }
  void DestroyMenu(void*) override { menu_open = false; }
  int SetTimer(int elapse, void (*callback)(int)) override {
    if (refuse_timers) return -1;
    const int id = ++last_id;
    timers[id] = callback;
    elapses[id] = elapse;
    return id;
  }
  void KillTimer(int id) override {
    timers.erase(id);
    killed.push_back(id);
  }
  pdf_datetime GetLocalTime() override { return pdf_datetime(); }

  // One tick of every running timer.
  void Tick() {
    std::map<int, void (*)(int)> now = timers;
    for (auto& t : now) {
      if (timers.count(t.first)) t.second(t.first);
    }
  }

  // Enabled state of an item; false when absent.
  bool Enabled(int id) const {
    for (const menu_item& item : menu) {
      if (item.id == id) return item.enabled;
    }
    return false;
  }
  bool Has(int id) const {
    for (const menu_item& item : menu) {
      if (item.id == id) return true;
    }
    return false;
  }

  struct menu_item {
    int id;
    vx_wstring text;
    bool enabled;
  };
  vx_wstring clipboard;
  int clipboard_sets = 0;
  std::vector<menu_item> menu;
  bool menu_open = false;
  int menu_choice = 0;
  int menu_x = 0, menu_y = 0;
  std::vector<vx_rect> invalidated;
  std::vector<RF_CursorType> cursors;
  std::map<int, void (*)(int)> timers;
  std::map<int, int> elapses;
  std::vector<int> killed;
  bool refuse_timers = false;
  int last_id = 0;
};

// A visible, bordered control over rect reporting to handler: black
// 12-point text and a black one-point border, with the given flags.
inline PDW_CREATEPARAM BorderedParam(recording_handler* handler, IVXE_FontMap* map, unsigned flags,
                                     const pdf_rect& rect) {
  PDW_CREATEPARAM p;
  p.pSystemHandler = handler;
  p.hAttachedWnd = handler;
  p.pFontMap = map;
  p.dwFlags = PDWS_VISIBLE | PDWS_BORDER | flags;
  p.dwBorderWidth = 1;
  p.sBorderColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  p.sTextColor = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
  p.rcRectWnd = rect;
  p.fFontSize = 12;
  return p;
}

#endif  // PDW_TEST_SUPPORT_H

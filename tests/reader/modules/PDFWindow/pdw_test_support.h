// A system handler that records what windows ask of it and runs timers
// only when a test ticks them.
#ifndef PDW_TEST_SUPPORT_H
#define PDW_TEST_SUPPORT_H

#include <map>
#include <vector>

#include "PDFWindow/rf_isystem_handler.h"

class recording_handler : public IRF_SystemHandler {
 public:
  void InvalidateRect(void* window, vx_rect rect) override { invalidated.push_back(rect); }
  vx_wstring GetClipboardText(void*) override { return vx_wstring(); }
  int SetClipboardText(void*, vx_wstring) override { return 0; }
  void ClientToScreen(void*, int&, int&) override {}
  void ScreenToClient(void*, int&, int&) override {}
  void SetCursor(RF_CursorType type) override { cursors.push_back(type); }
  void ShowCursor(int) override {}
  void Beep(int) override {}
  void* CreatePopupMenu() override { return nullptr; }
  int AppendMenuItem(void*, int, vx_wstring) override { return 0; }
  int EnableMenuItem(void*, int, int) override { return 0; }
  int TrackPopupMenu(void*, int, int, void*) override { return 0; }
  void DestroyMenu(void*) override {}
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

  std::vector<vx_rect> invalidated;
  std::vector<RF_CursorType> cursors;
  std::map<int, void (*)(int)> timers;
  std::map<int, int> elapses;
  std::vector<int> killed;
  bool refuse_timers = false;
  int last_id = 0;
};

#endif  // PDW_TEST_SUPPORT_H

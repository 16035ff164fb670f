// The system handler on Qt widgets; every window pointer is a QWidget*.
#ifndef RF_SYSTEM_HANDLER_H
#define RF_SYSTEM_HANDLER_H

#include <QCursor>
#include <memory>

#include "PDFWindow/rf_isystem_handler.h"

class CRF_Reader;
class CRF_TimerService;

class CRF_SystemHandler : public IRF_SystemHandler {
 public:
  explicit CRF_SystemHandler(CRF_Reader* reader);
  ~CRF_SystemHandler() override {}

  CRF_Reader* GetReader() { return m_pReader; }
  void InvalidateRect(void* window, vx_rect rect) override;
  vx_wstring GetClipboardText(void* window) override;
  int SetClipboardText(void* window, vx_wstring text) override;
  void ClientToScreen(void* window, int& x, int& y) override;
  void ScreenToClient(void* window, int& x, int& y) override;
  void SetCursor(RF_CursorType type) override;
  void ShowCursor(int) override {}
  void Beep(int) override;
  void* CreatePopupMenu() override;
  int AppendMenuItem(void* menu, int id, vx_wstring text) override;
  int EnableMenuItem(void* menu, int id, int enable) override;
  int TrackPopupMenu(void* menu, int x, int y, void* window) override;
  void DestroyMenu(void* menu) override;
  pdf_datetime GetLocalTime() override;

  // The cursor a type shows.
  QCursor CursorFor(RF_CursorType type) const;

 protected:
  QCursor m_OpenHand;
  QCursor m_ClosedHand;
  CRF_Reader* m_pReader;
};

// Timers run on QTimer and tick on the GUI thread.
class CRF_LinuxSystemHandler : public CRF_SystemHandler {
 public:
  explicit CRF_LinuxSystemHandler(CRF_Reader* reader);
  ~CRF_LinuxSystemHandler() override;
  int SetTimer(int elapse, void (*callback)(int)) override;
  void KillTimer(int id) override;

 private:
  std::unique_ptr<CRF_TimerService> m_pTimers;
};

// The caller owns the handler.
CRF_SystemHandler* RF_CreateSystemHandler(CRF_Reader* reader);

#endif  // RF_SYSTEM_HANDLER_H

// The framework's view of one reader window. For now it holds what the
// application object needs of every reader: the application event handlers
// in registration order with their fan-out, and the window that parents the
// reader's dialogs. The reader windows derive from it.
#ifndef RF_READER_H
#define RF_READER_H

#include "vx/vx_array.h"

class CRF_Setting;
class QWidget;

// Told when its reader's application becomes active or inactive and when
// the settings were saved.
class IRF_AppEventHandler {
 public:
  virtual ~IRF_AppEventHandler() {}
  virtual void OnActivateApp(int active) = 0;
  virtual void OnSettingChanged(CRF_Setting* setting) = 0;
};

class CRF_Reader {
 public:
  CRF_Reader();
  // Every application event handler must have been unregistered by its
  // owner before the reader goes.
  virtual ~CRF_Reader();

  // 0 for a null handler; else appends it (twice registered, twice called).
  int RegisterAppEventHandler(IRF_AppEventHandler* handler);
  // Removes the first registration of the handler.
  void UnregisterAppEventHandler(IRF_AppEventHandler* handler);
  int CountAppEventHandlers() const { return m_AppEventHandlerArray.GetSize(); }

  // Call every handler registered when the fan-out starts, in registration
  // order; handlers registered meanwhile wait for the next fan-out.
  void OnActivateApp(int active);
  void OnSettingChanged(CRF_Setting* setting);

  QWidget* GetMainWidget() const { return m_pMainWidget; }
  void SetMainWidget(QWidget* widget) { m_pMainWidget = widget; }

 private:
  CRF_Reader(const CRF_Reader&) = delete;
  CRF_Reader& operator=(const CRF_Reader&) = delete;

  vx_array_tmpl<IRF_AppEventHandler*> m_AppEventHandlerArray;
  QWidget* m_pMainWidget;
};

#endif  // RF_READER_H

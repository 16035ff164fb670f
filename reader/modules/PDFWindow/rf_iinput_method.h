// The bridge to the platform's input method, as text controls inside a
// page use it: a control registers itself and enters input status (with
// its rectangle) when it gains the focus, and exits and unregisters when
// it loses it. No Qt types.
#ifndef RF_IINPUT_METHOD_H
#define RF_IINPUT_METHOD_H

#include "vx/vx_coordinates.h"

// What receives composed text; the framework's bridge keeps none yet.
class IRF_InputMethodHandler {
 public:
  virtual ~IRF_InputMethodHandler() {}
};

class IRF_InputMethod {
 public:
  virtual ~IRF_InputMethod() {}
  virtual void RegisterInputHandler(IRF_InputMethodHandler* handler) = 0;
  virtual void UnRegisterInputHandler() = 0;
  virtual void EnterInputStatus(const vx_rect& rect) = 0;
  virtual void ExitInputStatus() = 0;
};

#endif  // RF_IINPUT_METHOD_H

// The on-screen keyboard of the page: the platform's own input panel does
// the work (CRF_App::InputMethodVisible), so these calls do nothing.
#ifndef RF_VIRTUAL_KEYBOARD_H
#define RF_VIRTUAL_KEYBOARD_H

class VirtualKeyboard {
 public:
  void show();
  void close();
  void showWindowsKeyboard();
  bool closeWindowKeyboard();
};

#endif  // RF_VIRTUAL_KEYBOARD_H

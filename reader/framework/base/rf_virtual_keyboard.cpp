#include "framework/base/rf_virtual_keyboard.h"

void VirtualKeyboard::show() {}

void VirtualKeyboard::close() {}

void VirtualKeyboard::showWindowsKeyboard() {}

bool VirtualKeyboard::closeWindowKeyboard() { return false; }

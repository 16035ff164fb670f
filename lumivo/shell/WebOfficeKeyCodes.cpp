// Windows virtual-key codes to Qt keys, for an office editor's key events
// should one be attached.
#include <Qt>

#include "WebOfficeActiveX.h"

namespace {

// One entry per virtual-key code 0x00 to 0xFF; Qt::Key_unknown where Qt has
// no key (mouse buttons, reserved and OEM-specific codes).
int KeyOf(int vk) {
  if (vk >= 0x30 && vk <= 0x39) return Qt::Key_0 + (vk - 0x30);
  if (vk >= 0x41 && vk <= 0x5A) return Qt::Key_A + (vk - 0x41);
  if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + (vk - 0x60);  // number pad
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  switch (vk) {
    case 0x03:
      return Qt::Key_Cancel;
    case 0x08:
      return Qt::Key_Backspace;
    case 0x09:
      return Qt::Key_Tab;
    case 0x0C:
      return Qt::Key_Clear;
    case 0x0D:
      return Qt::Key_Return;
    case 0x10:
      return Qt::Key_Shift;
    case 0x11:
      return Qt::Key_Control;
    case 0x12:
      return Qt::Key_Alt;
    case 0x13:
      return Qt::Key_Pause;
    case 0x14:
      return Qt::Key_CapsLock;
    case 0x15:
      return Qt::Key_Kana_Shift;
    case 0x17:
      return Qt::Key_Hangul_Jeonja;
    case 0x18:
      return Qt::Key_Hangul_End;
    case 0x19:
      return Qt::Key_Kanji;
    case 0x1B:
      return Qt::Key_Escape;
    case 0x1C:
      return Qt::Key_Henkan;
    case 0x1D:
      return Qt::Key_Muhenkan;
    case 0x1F:
      return Qt::Key_Mode_switch;
    case 0x20:
      return Qt::Key_Space;
    case 0x21:
      return Qt::Key_PageUp;
    case 0x22:
      return Qt::Key_PageDown;
    case 0x23:
      return Qt::Key_End;
    case 0x24:
      return Qt::Key_Home;
    case 0x25:
      return Qt::Key_Left;
    case 0x26:
      return Qt::Key_Up;
    case 0x27:
      return Qt::Key_Right;
    case 0x28:
      return Qt::Key_Down;
    case 0x29:
      return Qt::Key_Select;
    case 0x2A:
      return Qt::Key_Printer;
    case 0x2B:
      return Qt::Key_Execute;
    case 0x2C:
      return Qt::Key_Print;
    case 0x2D:
      return Qt::Key_Insert;
    case 0x2E:
      return Qt::Key_Delete;
    case 0x2F:
      return Qt::Key_Help;
    case 0x5B:
    case 0x5C:
      return Qt::Key_Meta;
    case 0x5D:
      return Qt::Key_Menu;
    case 0x5F:
      return Qt::Key_Sleep;
    case 0x6A:
      return Qt::Key_Asterisk;
    case 0x6B:
      return Qt::Key_Plus;
    case 0x6C:
      return Qt::Key_Comma;
    case 0x6D:
      return Qt::Key_Minus;
    case 0x6E:
      return Qt::Key_Period;
    case 0x6F:
      return Qt::Key_Slash;
    case 0x90:
      return Qt::Key_NumLock;
    case 0x91:
      return Qt::Key_ScrollLock;
    case 0xA0:
    case 0xA1:
      return Qt::Key_Shift;
    case 0xA2:
    case 0xA3:
      return Qt::Key_Control;
    case 0xA4:
    case 0xA5:
      return Qt::Key_Alt;
    case 0xA6:
      return Qt::Key_Back;
    case 0xA7:
      return Qt::Key_Forward;
    case 0xA8:
      return Qt::Key_Refresh;
    case 0xA9:
      return Qt::Key_Stop;
    case 0xAA:
      return Qt::Key_Search;
    case 0xAB:
      return Qt::Key_Favorites;
    case 0xAC:
      return Qt::Key_HomePage;
    case 0xAD:
      return Qt::Key_VolumeMute;
    case 0xAE:
      return Qt::Key_VolumeDown;
    case 0xAF:
      return Qt::Key_VolumeUp;
    case 0xB0:
      return Qt::Key_MediaNext;
    case 0xB1:
      return Qt::Key_MediaPrevious;
    case 0xB2:
      return Qt::Key_MediaStop;
    case 0xB3:
      return Qt::Key_MediaTogglePlayPause;
    case 0xB4:
      return Qt::Key_LaunchMail;
    case 0xB5:
      return Qt::Key_LaunchMedia;
    case 0xB6:
      return Qt::Key_Launch0;
    case 0xB7:
      return Qt::Key_Launch1;
    case 0xBA:
      return Qt::Key_Semicolon;
    case 0xBB:
      return Qt::Key_Equal;
    case 0xBC:
      return Qt::Key_Comma;
    case 0xBD:
      return Qt::Key_Minus;
    case 0xBE:
      return Qt::Key_Period;
    case 0xBF:
      return Qt::Key_Slash;
    case 0xC0:
      return Qt::Key_QuoteLeft;
    case 0xDB:
      return Qt::Key_BracketLeft;
    case 0xDC:
      return Qt::Key_Backslash;
    case 0xDD:
      return Qt::Key_BracketRight;
    case 0xDE:
      return Qt::Key_Apostrophe;
    case 0xFA:
      return Qt::Key_Play;
    case 0xFB:
      return Qt::Key_Zoom;
    case 0xFE:
      return Qt::Key_Clear;
    default:
      return Qt::Key_unknown;
  }
}

}  // namespace

int qt_translateKeyCode(int key) {
  if (key < 0 || key > 0xFF) return 0;
  const int qt = KeyOf(key);
  return qt == Qt::Key_unknown ? 0 : qt;
}

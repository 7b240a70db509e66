/*
 * Turns Qt's key codes, mouse buttons and modifiers into the virtual key numbers, button bits and
 * shift-state bits that the controls report. The event overload handles keypad keys first and
 * falls back to the plain key mapping for everything else.
 */
#include "platform/KeyCodes.h"

#include <QKeyEvent>

namespace platform {

int VirtualKeyOf(int k) {
  // Letters, digits and F1 to F24 form unbroken runs in both numberings, so an offset maps them:
  // Key_C is two past Key_A and gives 'A' + 2, which is 67.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    default: return 0;
  }
}

int VirtualKeyOf(const QKeyEvent& event) {
  const int k = event.key();
  // Keypad digits and operators have keys of their own.
  if (event.modifiers() & Qt::KeypadModifier) {
    // Keypad digits run upward from 0x60 by offset, so keypad 7 gives 0x67. The same keys without
    // the keypad modifier fall through to the plain digit mapping.
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return 0x60 + (k - Qt::Key_0);
    if (k == Qt::Key_Asterisk) return 0x6A;
    if (k == Qt::Key_Plus) return 0x6B;
    if (k == Qt::Key_Minus) return 0x6D;
    if (k == Qt::Key_Period) return 0x6E;
    if (k == Qt::Key_Slash) return 0x6F;
  }
  return VirtualKeyOf(k);
}

int MouseButtonCode(int b) {
  int code = 0;
  // The bits combine, so left and middle held together give 5.
  if (b & Qt::LeftButton) code |= 1;
  if (b & Qt::RightButton) code |= 2;
  if (b & Qt::MiddleButton) code |= 4;
  return code;
}

int ShiftStateCode(int m) {
  int code = 0;
  // Shift with Ctrl gives 3.
  if (m & Qt::ShiftModifier) code |= 1;
  if (m & Qt::ControlModifier) code |= 2;
  if (m & Qt::AltModifier) code |= 4;
  return code;
}

}  // namespace platform

// Key codes as the controls report them to their hosts: the classic virtual
// key numbers (Up 38, Page Down 34, A 65 ...), whatever keyboard produced them.
#pragma once

class QKeyEvent;

namespace platform {

constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18;
constexpr int VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32;
constexpr int VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36;
constexpr int VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;
constexpr int VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112;

// The virtual key number of a Qt key (Qt::Key_...); 0 for a key without one.
int VirtualKeyOf(int qtKey);
// The key of a key event, keypad keys included.
int VirtualKeyOf(const QKeyEvent& event);

// The mouse button numbers (left 1, right 2, middle 4) and the shift-state
// bits (Shift 1, Ctrl 2, Alt 4) that the controls' mouse events carry.
int MouseButtonCode(int qtButtons);
int ShiftStateCode(int qtModifiers);

}  // namespace platform

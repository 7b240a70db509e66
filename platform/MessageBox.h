// Message boxes as the editor asks for them: a text and a style number that
// combines the buttons (0 OK, 3 Yes/No/Cancel, 4 Yes/No), the icon (16 stop,
// 48 exclamation, 64 information) and 256 for the second button as default.
// The box has no title of its own; it shows the program's name.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace platform {

constexpr int MB_OK = 0;
constexpr int MB_YESNOCANCEL = 3;
constexpr int MB_YESNO = 4;
constexpr int MB_ICONSTOP = 16;
constexpr int MB_ICONEXCLAMATION = 48;
constexpr int MB_ICONINFORMATION = 64;
constexpr int MB_DEFBUTTON2 = 256;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box modally over owner (or the active window) and returns the
// button pressed: IDOK, IDCANCEL, IDYES or IDNO.
int MsgBox(QWidget* owner, const std::string& text, int style);

// Tests stand in for the user: while a handler is set, no box is shown and
// the handler's answer is returned instead.
using MessageBoxHandler = std::function<int(const std::string& text, int style)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// The same box with a title of the caller's own.
int MsgBox(QWidget* owner, const std::string& text, int style, const std::string& title);

}  // namespace platform

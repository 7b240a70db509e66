// Message boxes as the editor asks for them: a text and a style number that
// combines the buttons (0 OK, 3 Yes/No/Cancel, 4 Yes/No), the icon (16 stop,
// 48 exclamation, 64 information) and 256 for the second button as default.
// The box has no title of its own; it shows the program's name.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace platform {

constexpr int BoxOk = 0;
constexpr int BoxYesNoCancel = 3;
constexpr int BoxYesNo = 4;
constexpr int BoxStop = 16;
constexpr int BoxExclamation = 48;
constexpr int BoxInformation = 64;
constexpr int BoxSecondDefault = 256;

constexpr int AnswerOk = 1;
constexpr int AnswerCancel = 2;
constexpr int AnswerYes = 6;
constexpr int AnswerNo = 7;

// Shows the box modally over owner (or the active window) and returns the
// button pressed: AnswerOk, AnswerCancel, AnswerYes or AnswerNo.
int MsgBox(QWidget* owner, const std::string& text, int style);

// Tests stand in for the user: while a handler is set, no box is shown and
// the handler's answer is returned instead.
using MessageBoxHandler = std::function<int(const std::string& text, int style)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// The same box with a title of the caller's own.
int MsgBox(QWidget* owner, const std::string& text, int style, const std::string& title);

}  // namespace platform

// Window-style helpers over Qt widgets, and the frame shared by the editor's
// small fixed dialogs.
#pragma once

#include <string>

class QComboBox;
class QDialog;
class QPushButton;
class QWidget;

// Draws the command button as a standard push button.
void SetPushButtonStyle(QPushButton& Button);
// 0 flat, 1 thin, 2 sunken; other values change nothing. A QFrame takes the
// style as its own frame; other widgets get a frame laid over their edge.
void SetBorderStyle(QWidget& Window, int Style);
// The dropped list DropWidth pixels wide at least, and about DropHeight
// pixels high together with the combo itself.
void SetComboDropSize(QComboBox& Combo, int DropWidth, int DropHeight);

// A fixed dialog: the caption, a client area of width x height pixels at 96
// dpi, Tahoma 8.25, a close box and no minimise or maximise box.
void SetFixedDialogFrame(QDialog& Dialog, const std::string& Caption, int Width, int Height);
// A 70 x 26 command button at (Left, Top), drawn as a standard push button.
QPushButton* MakeDialogButton(QDialog& Dialog, const std::string& Caption, int Left, int Top);

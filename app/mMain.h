// The application's start and end around the main window, and the window's
// own services: the layout of its controls on every resize, the size limits,
// the clipboard watch that keeps the Paste commands in step, and the font
// list of the text tool.
#pragma once

#include <string>
#include <vector>

class QComboBox;
class fMain;

// Steps 2 to 23 of the start-up: the window icon, the document, the undo
// history, the toolbars, the menu shortcuts and the window's hooks. The
// option strips build the font bar and fill their lists, the font list
// among them, when they are built (DrawToolOptions.h).
void InitApplication(fMain& Main);
// The file path that the command line names: its arguments joined by single
// spaces, so that a path with spaces that the shell split is whole again and
// two paths are one path that names no file. A double quote is a legal
// character of a file name here, so nothing is stripped.
std::string CommandLinePath(const std::vector<std::string>& Arguments);
// Releases what the start-up took: the clipboard watch, the size limits and
// the dialogs. Safe to call more than once.
void TerminateApplication(fMain& Main);

// Places the controls in the client area of the main window.
void ArrangeMainControls(fMain& Main);
// Keeps the main window's outer size within its limits and makes it watch
// the clipboard; the watch reports the clipboard's state once at once.
void HookMainWindow(fMain& Main);
bool IsMainWindowHooked();

// The outer size limits of the main window, in pixels.
constexpr int kMainMinWidth = 626;
constexpr int kMainMinHeight = 515;
constexpr int kMainMaxSize = 10000;

// One font family offered to the enumeration: outline (scalable) faces join
// the font list, in sorted place; others are skipped. Always 1: go on.
int EnumFontFamProc(const std::string& FaceName, bool IsOutline, QComboBox& cbFont);
// Offers every installed family to EnumFontFamProc, once, by its plain name;
// the generic names ("Serif", "Sans Serif", "Monospace") are no family.
void EnumFontFamilies(QComboBox& cbFont);
// A family's name without the foundry that the font database adds in
// brackets when several foundries make it: "C059 [urw]" is "C059".
std::string PlainFamilyName(const std::string& Family);

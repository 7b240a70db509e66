// Modal showing of the editor's own dialogs. Tests stand in for the user: a
// handler set here runs once the dialog is up, inside its modal loop, and
// drives its controls (ticks options, clicks OK or Cancel, presses the close
// box) as a person would.
#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace platform {

// Shows the dialog modally with owner as its parent window (nullptr: none)
// and returns when it has been hidden or closed; the result is QDialog's.
int ExecModal(QDialog& dialog, QWidget* owner);

using ModalHandler = std::function<void(QDialog& dialog)>;
// While a handler is set every ExecModal calls it; a dialog the handler left
// open is rejected so that a test never waits for a person.
void SetModalHandler(ModalHandler handler);

}  // namespace platform

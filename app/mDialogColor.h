// The colour dialog with sixteen custom colours that last for the run: at the
// first showing the default screen colour, the screen colour of that moment
// and fourteen button-face colours; afterwards whatever the user left there.
#pragma once

#include <cstdint>
#include <functional>

class QColorDialog;
class QWidget;

// The chosen COLORREF, or -1 when the dialog was cancelled. FullOpen asks for
// the custom-colour part expanded (Qt's dialog always shows it).
int32_t ShowColorDialog(QWidget* owner, uint32_t InitColor, bool FullOpen);

// The next dialog fills the custom colours afresh, as the first of a run does;
// tests start from a new run this way.
void ResetCustomColors();

// Tests stand in for the user: the handler gets the dialog, ready to show,
// and picks a colour, defines custom colours and accepts or rejects it. A
// dialog the handler leaves open counts as cancelled.
using ColorDialogHandler = std::function<void(QColorDialog& dialog)>;
void SetColorDialogHandler(ColorDialogHandler handler);

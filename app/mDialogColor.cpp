/*
 * Shows a non-native Qt colour dialog that starts from a COLORREF and returns the chosen one, or
 * -1. When a test handler is set, it drives the dialog in place of exec. The custom colours are
 * filled once per run, or again after ResetCustomColors.
 */
#include "app/mDialogColor.h"

#include <QColorDialog>

#include "app/AppState.h"
#include "platform/Profile.h"
#include "platform/QtBridge.h"
#include "platform/SysColor.h"

namespace {

bool m_bCustomColorsSet = false;

ColorDialogHandler& Handler() {
  static ColorDialogHandler handler;
  return handler;
}

void pvFillCustomColors() {
  QColorDialog::setCustomColor(0, platform::QColorOf(kDefaultColorScreen));
  QColorDialog::setCustomColor(1, platform::QColorOf(g_lColorScreen));
  const QColor face = platform::QColorOf(platform::OleTranslateColor(0x8000000Fu));
  // Slots 0 and 1 hold the two screen colours; every later slot gets the same single colour.
  for (int i = 2; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, face);
  m_bCustomColorsSet = true;
}

}  // namespace

void ResetCustomColors() { m_bCustomColorsSet = false; }

void SetColorDialogHandler(ColorDialogHandler handler) { Handler() = std::move(handler); }

int32_t ShowColorDialog(QWidget* owner, uint32_t InitColor, bool FullOpen) {
  // Qt's dialog always shows its custom colours, so FullOpen asks nothing more.
  (void)FullOpen;
  // The custom colours last for the run only; Qt would keep them for later runs.
  platform::DiscardToolkitSettings();
  if (!m_bCustomColorsSet) pvFillCustomColors();

  QColorDialog dialog(platform::QColorOf(InitColor), owner);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  int result = QDialog::Rejected;
  if (Handler()) {
    Handler()(dialog);
    // A dialog that the handler left open never finished, so its result is not used.
    result = dialog.isVisible() ? QDialog::Rejected : dialog.result();
  } else {
    result = dialog.exec();
  }
  if (result != QDialog::Accepted) return -1;
  return int32_t(platform::ColorRefOf(dialog.selectedColor()));
}

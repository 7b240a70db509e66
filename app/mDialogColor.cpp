#include "app/mDialogColor.h"

#include <QColorDialog>

#include "app/AppState.h"
#include "platform/Profile.h"
#include "platform/SysColor.h"

namespace {

bool m_bCustomColorsSet = false;

ColorDialogHandler& Handler() {
  static ColorDialogHandler handler;
  return handler;
}

QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
uint32_t ToColorRef(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

void pvFillCustomColors() {
  QColorDialog::setCustomColor(0, FromColorRef(kDefaultColorScreen));
  QColorDialog::setCustomColor(1, FromColorRef(g_lColorScreen));
  const QColor face = FromColorRef(platform::OleTranslateColor(0x8000000Fu));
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

  QColorDialog dialog(FromColorRef(InitColor), owner);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  int result = QDialog::Rejected;
  if (Handler()) {
    Handler()(dialog);
    result = dialog.isVisible() ? QDialog::Rejected : dialog.result();
  } else {
    result = dialog.exec();
  }
  if (result != QDialog::Accepted) return -1;
  return int32_t(ToColorRef(dialog.selectedColor()));
}

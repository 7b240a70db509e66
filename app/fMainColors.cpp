// The main window's colours: what the start-up already relies on.
#include "app/AppState.h"
#include "app/fMain.h"

void fMain::ucAlphaPicker_Change(uint8_t Value) {
  ucAlphaPicker->setToolTip(QString("Alpha = %1").arg(Value));
  for (::ucColor* swatch : {ucColorA, ucColorB}) {
    swatch->SetAlpha(Value);
    swatch->Refresh();
  }
  ucIconCanvas->CanvasEx.Alpha(Value);
  ucIconCanvas->Refresh();
}

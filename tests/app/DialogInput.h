// Clicks on the controls of the editor's dialogs, as a person makes them.
#pragma once

#include <QRadioButton>

#include "tests/widgets/MouseKeyInput.h"

namespace test_input {

inline void ClickOn(QWidget* w) { Click(w, QRectF(w->rect()).center()); }
// An option button takes clicks on its mark and caption only: click the mark.
inline void ClickOption(QRadioButton* o) { Click(o, QPointF(6, o->height() / 2.0)); }

}  // namespace test_input

// Clicks on the controls of the editor's dialogs, as a person makes them.
#pragma once

#include <QRadioButton>
#include <functional>

#include "platform/ModalDialog.h"
#include "tests/widgets/MouseKeyInput.h"

namespace test_input {

inline void ClickOn(QWidget* w) { Click(w, QRectF(w->rect()).center()); }
// An option button takes clicks on its mark and caption only: click the mark.
inline void ClickOption(QRadioButton* o) { Click(o, QPointF(6, o->height() / 2.0)); }

// Shows the dialog as the main window does (Get, then a modal showing) and
// lets the script act as the user; true when the dialog was cancelled.
template <class Dialog>
bool ShowAsTheMainWindowDoes(const std::function<void(Dialog&)>& user,
                             const std::function<void(Dialog&)>& prepare = nullptr) {
  platform::SetModalHandler([&](QDialog& d) { user(static_cast<Dialog&>(d)); });
  Dialog& d = Dialog::Get();
  if (prepare) prepare(d);
  platform::ExecModal(d, nullptr);
  platform::SetModalHandler(nullptr);
  return d.Cancel();
}

}  // namespace test_input

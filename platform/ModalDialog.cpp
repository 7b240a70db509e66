/*
 * Shows a dialog application-modal under its owner; a set test handler is queued to run inside
 * exec()'s loop, and a dialog it leaves visible is rejected.
 */
#include "platform/ModalDialog.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {
ModalHandler& Handler() {
  static ModalHandler handler;
  return handler;
}
}  // namespace

void SetModalHandler(ModalHandler handler) { Handler() = std::move(handler); }

int ExecModal(QDialog& dialog, QWidget* owner) {
  if (owner && dialog.parentWidget() != owner) {
    const Qt::WindowFlags flags = dialog.windowFlags();
    dialog.setParent(owner, flags | Qt::Dialog);
  }
  dialog.setWindowModality(Qt::ApplicationModal);
  if (Handler()) {
    QPointer<QDialog> guard(&dialog);
    ModalHandler handler = Handler();
    // The zero-delay timer fires only once exec() is looping; the guard skips a dialog already
    // destroyed.
    QTimer::singleShot(0, &dialog, [guard, handler] {
      if (!guard) return;
      handler(*guard);
      if (guard && guard->isVisible()) guard->reject();
    });
  }
  return dialog.exec();
}

}  // namespace platform

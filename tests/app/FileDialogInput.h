// The real file dialog, driven as a person drives it: once the dialog is up,
// the script acts on it with synthetic keys. No handler stands in for it.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "tests/widgets/MouseKeyInput.h"

namespace test_input {

inline QLineEdit* NameBoxOf(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>("fileNameEdit"); }

// Acts once on the next file dialog that shows. A dialog still open a few
// seconds after the script acted is cancelled, so that a script the dialog
// did not take ends the test instead of hanging it.
inline void WhenTheFileDialogShows(std::function<void(QFileDialog&)> user) {
  auto* timer = new QTimer(qApp);
  auto acted = std::make_shared<QPointer<QFileDialog>>();
  auto polls = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, acted, polls, user] {
    if (acted->isNull() && *polls == 0) {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      *acted = dialog;
      ++*polls;
      user(*dialog);
      return;
    }
    if (!acted->isNull() && (*acted)->isVisible() && ++*polls < 300) return;
    if (!acted->isNull() && (*acted)->isVisible()) (*acted)->reject();
    timer->stop();
    timer->deleteLater();
  });
  timer->start(10);
}

// Enter in the name box: accepts the name it holds.
inline void PressEnter(QFileDialog& dialog) { Key(NameBoxOf(dialog), Qt::Key_Return); }

}  // namespace test_input

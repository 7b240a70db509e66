// Widgets and the clipboard need one application object for the whole run;
// the benchmark runner owns main, so the first benchmark that needs it makes it.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "platform/MessageBox.h"

namespace bench {

inline void EnsureApp() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "vexa_bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

// A run of the editor's own windows kept apart from the user's: its settings
// and undo files go to a folder of the run, and every message box takes the
// given answer without being shown, counted in messages.
struct PrivateRun {
  QTemporaryDir folder;
  int messages = 0;
  explicit PrivateRun(int answer) {
    EnsureApp();
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    qputenv("TMP", folder.path().toUtf8());
    platform::SetMessageBoxHandler([this, answer](const std::string&, int) {
      ++messages;
      return answer;
    });
  }
  ~PrivateRun() { platform::SetMessageBoxHandler(nullptr); }
  PrivateRun(const PrivateRun&) = delete;
  PrivateRun& operator=(const PrivateRun&) = delete;
};

}  // namespace bench

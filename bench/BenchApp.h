// Widgets and the clipboard need one application object for the whole run;
// the benchmark runner owns main, so the first benchmark that needs it makes it.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>

namespace bench {

inline void EnsureApp() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "vexa_bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

}  // namespace bench

// The floor that Qt itself sets for the editor's start-up on this machine: a
// bare main window of the editor's designed size with a one-menu bar, timed
// with the same stage marks as the editor.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <memory>

#include "app/StartupMarks.h"

int main(int argc, char** argv) {
  const bool marks = StartupMarks::Wanted();
  if (marks) StartupMarks::Print("main");
  QApplication app(argc, argv);
  if (marks) StartupMarks::Print("application");
  QMainWindow window;
  window.menuBar()->addMenu("File");
  window.resize(637, 511);
  if (marks) StartupMarks::Print("window");
  if (marks) StartupMarks::Print("loaded");
  std::unique_ptr<StartupMarks> probe;
  if (marks) probe = std::make_unique<StartupMarks>(window);
  window.show();
  return app.exec();
}

// The editor's program: one main window, whose start-up reads the command
// line; the program ends when the last window closes.
#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "app/StartupMarks.h"
#include "app/fMain.h"
#include "platform/FontConfigLoad.h"
#include "platform/SysColor.h"

int main(int argc, char** argv) {
  const bool marks = StartupMarks::Wanted();
  if (marks) StartupMarks::Print("main");

  // Taken before Qt reads its own options out of the list: every argument
  // is a file path as it stands, its bytes unconverted (a name need not be
  // valid text in any encoding).
  std::vector<std::string> arguments(argv + 1, argv + argc);

  // Read while Qt loads its platform: the first text the window lays out needs it.
  platform::FontConfigurationLoad fonts;

  QApplication app(argc, argv);
  QApplication::setApplicationName("Vexa");
  QApplication::setPalette(platform::SchemePalette());
  fonts.Wait();
  if (marks) StartupMarks::Print("application");

  auto* window = new fMain;
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (marks) StartupMarks::Print("window");
  window->Form_LoadArguments(arguments);
  if (marks) StartupMarks::Print("loaded");
  std::unique_ptr<StartupMarks> probe;
  if (marks) probe = std::make_unique<StartupMarks>(*window);
  window->show();
  return app.exec();
}

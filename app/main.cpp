// The editor's program: one main window, whose start-up reads the command
// line; the program ends when the last window closes.
#include <QApplication>

#include <memory>

#include "app/StartupMarks.h"
#include "app/fMain.h"
#include "platform/SysColor.h"

int main(int argc, char** argv) {
  const bool marks = StartupMarks::Wanted();
  if (marks) StartupMarks::Print("main");

  // Taken before Qt reads its own options out of the list: every argument
  // is a file path as it stands.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  QApplication app(argc, argv);
  QApplication::setApplicationName("Vexa");
  QApplication::setPalette(platform::SchemePalette());
  if (marks) StartupMarks::Print("application");

  auto* window = new fMain;
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (marks) StartupMarks::Print("window");
  window->Form_Load(arguments);
  if (marks) StartupMarks::Print("loaded");
  std::unique_ptr<StartupMarks> probe;
  if (marks) probe = std::make_unique<StartupMarks>(*window);
  window->show();
  return app.exec();
}

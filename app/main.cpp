// The editor's program: one main window, whose start-up reads the command
// line; the program ends when the last window closes.
#include <QApplication>

#include "app/fMain.h"
#include "platform/SysColor.h"

int main(int argc, char** argv) {
  // Taken before Qt reads its own options out of the list: every argument
  // is a file path as it stands.
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  QApplication app(argc, argv);
  QApplication::setApplicationName("Vexa");
  QApplication::setPalette(platform::SchemePalette());

  auto* window = new fMain;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->Form_Load(arguments);
  window->show();
  return app.exec();
}

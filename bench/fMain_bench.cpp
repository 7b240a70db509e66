// Opening a document in the main window, from the file to the painted
// window: the reader, the undo history's first snapshots, the format list,
// the palette records and the first redraw of every control.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/fMain.h"
#include "platform/MessageBox.h"

namespace {

struct MainWindowBench {
  QTemporaryDir folder;
  std::unique_ptr<fMain> window;

  MainWindowBench() {
    // The editor's settings and undo files stay in a folder of this run.
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    qputenv("TMP", folder.path().toUtf8());
    platform::SetMessageBoxHandler([](const std::string&, int) { return platform::IDOK; });
    window = std::make_unique<fMain>();
    window->Form_Load({});
    window->show();
    QCoreApplication::processEvents();
  }
  ~MainWindowBench() { window->Form_Unload(); }

  // A document of formats of every depth, square sides from 64 down.
  std::string Document(int formats) {
    const std::string path = folder.filePath(QString("doc%1.ico").arg(formats)).toStdString();
    cIcon doc;
    const int depths[] = {1, 4, 8, 24, 32};
    for (int i = 0; i < formats; ++i) doc.AddFormat(int16_t(64 - i / 5), int16_t(64 - i / 5), depths[i % 5]);
    doc.SaveToFile(path);
    return path;
  }
};

MainWindowBench& Bench() {
  if (!QCoreApplication::instance()) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char program[] = "vexa_bench";
    static char* argv[] = {program, nullptr};
    static QApplication application(argc, argv);
  }
  static MainWindowBench bench;
  return bench;
}

void BM_OpenToFirstPaint(benchmark::State& state) {
  MainWindowBench& b = Bench();
  const std::string path = b.Document(int(state.range(0)));
  for (auto _ : state) {
    b.window->pvOpenFile(path);
    QCoreApplication::processEvents();
    b.window->repaint();
  }
  state.counters["formats"] = double(g_oIcon.Count());
}
BENCHMARK(BM_OpenToFirstPaint)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

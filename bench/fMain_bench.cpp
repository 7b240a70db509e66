// Opening a document in the main window, from the file to the painted
// window: the reader, the undo history's first snapshots, the format list,
// the palette records and the first redraw of every control.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/fMain.h"
#include "app/mDialogFile.h"
#include "bench/BenchApp.h"
#include "platform/MessageBox.h"

namespace {

struct MainWindowBench {
  bench::PrivateRun run{platform::AnswerOk};
  std::unique_ptr<fMain> window;
  // The file the Open dialog answers with.
  std::string chosen;

  MainWindowBench() {
    SetFileDialogHandler([this](const tFileDialogRequest&) {
      tFileDialogAnswer answer;
      answer.Cancel = false;
      answer.Name = chosen;
      return answer;
    });
    window = std::make_unique<fMain>();
    window->Form_Load({});
    window->show();
    QCoreApplication::processEvents();
  }
  ~MainWindowBench() {
    window->Form_Unload();
    SetFileDialogHandler(nullptr);
  }

  // A document of formats of every depth, square sides from 64 down.
  std::string Document(int formats) {
    const std::string path = run.folder.filePath(QString("doc%1.ico").arg(formats)).toStdString();
    cIcon doc;
    const int depths[] = {1, 4, 8, 24, 32};
    for (int i = 0; i < formats; ++i) doc.AddFormat(int16_t(64 - i / 5), int16_t(64 - i / 5), depths[i % 5]);
    doc.SaveToFile(path);
    return path;
  }
};

MainWindowBench& Bench() {
  static MainWindowBench bench;
  return bench;
}

void BM_OpenToFirstPaint(benchmark::State& state) {
  MainWindowBench& b = Bench();
  b.chosen = b.Document(int(state.range(0)));
  for (auto _ : state) {
    b.window->mnuFile[FileOpen]->trigger();
    QCoreApplication::processEvents();
    b.window->repaint();
  }
  state.counters["formats"] = double(g_oIcon.Count());
}
BENCHMARK(BM_OpenToFirstPaint)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

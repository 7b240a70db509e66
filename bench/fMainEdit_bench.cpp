// Each 32-bit effect, and each flip and rotation, on a 256 x 256 format
// through the main window's whole command: the filter, the canvas taken up
// again, the row redrawn and the undo snapshot written. A command must
// finish well inside 100 ms on the largest format.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/fMain.h"
#include "app/mUndo.h"
#include "bench/BenchApp.h"
#include "bench/PhotoIcon.h"
#include "bench/PhotoLike.h"
#include "platform/MessageBox.h"

namespace {

constexpr int kSide = 256;

struct EditBench {
  bench::PrivateRun run{platform::AnswerOk};
  std::unique_ptr<fMain> window;

  EditBench() {
    const std::string path = run.folder.filePath("large.ico").toStdString();
    WritePhotoIcon(path, kSide);
    window = std::make_unique<fMain>();
    window->Form_Load({QString::fromStdString(path)});
    window->show();
    QCoreApplication::processEvents();
  }
  ~EditBench() { window->Form_Unload(); }

  // The effect's item in the Opacity, Color and Enhance submenus, in turn.
  QAction* Effect(int effect) const {
    if (effect < AlphaScanlines + 1) return window->mnuAlpha[size_t(effect)];
    effect -= AlphaScanlines + 1;
    if (effect < ColorNegative + 1) return window->mnuColor[size_t(effect)];
    return window->mnuEnhance[size_t(effect - ColorNegative - 1)];
  }

  // Puts the photo back so that every run filters the same picture.
  void Restore() {
    MakePhotoLike(g_oIcon.oXORDIB(0), kSide, kSide);
    window->ucIconCanvas->Initialize();
  }
};

EditBench& Bench() {
  static EditBench bench;
  return bench;
}

const char* const kEffectNames[] = {"shadow", "blurred shadow", "fade",    "scan lines", "colourise",
                                    "grey",   "negative",       "soften",  "sharpen",    "despeckle"};

void BM_EffectCommand(benchmark::State& state) {
  EditBench& b = Bench();
  const int effect = int(state.range(0));
  state.SetLabel(kEffectNames[effect]);
  for (auto _ : state) {
    state.PauseTiming();
    b.Restore();
    emit b.window->mnuEffectTop->aboutToShow();
    state.ResumeTiming();
    b.Effect(effect)->trigger();
  }
  state.counters["undo states"] = UndoPosition(0);
}
BENCHMARK(BM_EffectCommand)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// Flips and rotations of the whole format.
void BM_TransformCommand(benchmark::State& state) {
  EditBench& b = Bench();
  const int item = int(state.range(0));
  QAction* command = b.window->mnuEffect[size_t(item)];
  for (auto _ : state) command->trigger();
}
BENCHMARK(BM_TransformCommand)
    ->Arg(EffectFlipHorizontal)
    ->Arg(EffectFlipVertical)
    ->Arg(EffectRotateLeft)
    ->Arg(EffectRotateRight)
    ->Unit(benchmark::kMillisecond);

}  // namespace

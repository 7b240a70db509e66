// The optimal palette applied to the largest format through the menu item's
// whole path: the 32-bit copy, the octree and sort, the question answered
// Yes, the diffused dither, the palette grid, the canvas and the snapshot.
#include <benchmark/benchmark.h>

#include <QAction>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/fMain.h"
#include "bench/BenchApp.h"
#include "bench/PhotoIcon.h"
#include "platform/MessageBox.h"

namespace {

void BM_ApplyOptimalPaletteWithDither(benchmark::State& state) {
  const bench::PrivateRun run(platform::AnswerYes);

  const int side = int(state.range(0));
  const std::string path = run.folder.filePath("photo.ico").toStdString();
  WritePhotoIcon(path, side);
  auto window = std::make_unique<fMain>();
  window->Form_Load({QString::fromStdString(path)});
  cDIB& image = g_oIcon.oXORDIB(0);
  const std::vector<uint8_t> original(image.lpBits(), image.lpBits() + image.Size());

  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(image.lpBits(), original.data(), original.size());
    state.ResumeTiming();
    window->mnuPalettePredefined[PredefinedOptimal]->trigger();
  }
  window->Form_Unload();
}
BENCHMARK(BM_ApplyOptimalPaletteWithDither)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

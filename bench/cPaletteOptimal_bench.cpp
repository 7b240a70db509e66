/*
 * Times building the optimal palette from a square photo-like image at 256 and 1024 pixels a side,
 * reusing one palette object and reporting the image's pixels as items processed.
 */
#include <benchmark/benchmark.h>

#include "bench/PhotoLike.h"
#include "imaging/cPalette.h"

// The optimal palette of an imported image: 255 colours, eight levels.
static void BM_CreateOptimal(benchmark::State& state) {
  const int side = int(state.range(0));
  cDIB img;
  MakePhotoLike(img, side, side);
  cPalette pal;
  for (auto _ : state) {
    pal.CreateOptimal(img, 255, 8);
    benchmark::DoNotOptimize(pal.lpPalette());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_CreateOptimal)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/PhotoLike.h"
#include "imaging/cDIBDither.h"
#include "imaging/cPalette.h"

// An imported image's 8-bit format: its optimal palette, with error diffusion.
static void BM_DitherToColorPalette(benchmark::State& state) {
  const int side = int(state.range(0));
  cDIB photo, scratch, out;
  MakePhotoLike(photo, side, side);
  photo.CloneTo(scratch);
  out.Create(side, side, 8);
  cPalette pal;
  pal.CreateOptimal(photo, 255, 8);
  pal.Entries(256);
  pal.SortPalette();
  pal.BuildLogicalPalette();
  cDIBDither dither;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(scratch.lpBits(), photo.lpBits(), size_t(photo.Size()));  // the input is working memory
    state.ResumeTiming();
    pal.BuildLogicalPalette();  // a fresh look-up each time, as for one import
    dither.DitherToColorPalette(pal, scratch, out, true);
    benchmark::DoNotOptimize(out.lpBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_DitherToColorPalette)->Arg(1024)->Unit(benchmark::kMillisecond);

#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/PhotoLike.h"
#include "imaging/cDIBDither.h"
#include "imaging/cPalette.h"

namespace {

// The optimal palette of an import's 8-bit format, as the import builds it.
void MakeOptimal(cPalette& pal, cDIB& photo) {
  pal.CreateOptimal(photo, 255, 8);
  pal.Entries(256);
  pal.SortPalette();
  pal.BuildLogicalPalette();
}

// An imported image's 8-bit format: its optimal palette, with error diffusion.
void BM_DitherToColorPalette(benchmark::State& state) {
  const int side = int(state.range(0));
  cDIB photo, scratch, out;
  MakePhotoLike(photo, side, side);
  photo.CloneTo(scratch);
  out.Create(side, side, 8);
  cPalette pal;
  MakeOptimal(pal, photo);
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

// The whole of it: palette from the image, then the diffused conversion.
void BM_OptimalPaletteDithered(benchmark::State& state) {
  const int side = int(state.range(0));
  cDIB photo, scratch, out;
  MakePhotoLike(photo, side, side);
  photo.CloneTo(scratch);
  out.Create(side, side, 8);
  cDIBDither dither;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(scratch.lpBits(), photo.lpBits(), size_t(photo.Size()));
    state.ResumeTiming();
    cPalette pal;
    MakeOptimal(pal, photo);
    dither.DitherToColorPalette(pal, scratch, out, true);
    benchmark::DoNotOptimize(out.lpBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_OptimalPaletteDithered)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/PhotoLike.h"
#include "imaging/cDIBDither.h"
#include "imaging/cPalette.h"

namespace {

// The optimal palette of an import's 8-bit format, as the import builds it.
void MakeOptimal(cPalette& pal, cDIB& photo) {
  pal.CreateOptimal(photo, 255, 8);
  pal.SetEntries(256);
  pal.SortPalette();
  pal.BuildLogicalPalette();
}

// A photo-like image, the scratch copy a conversion works in, and its 8-bit output.
struct Inputs {
  cDIB photo, scratch, out;
  explicit Inputs(int side) {
    MakePhotoLike(photo, side, side);
    photo.CloneTo(scratch);
    out.Create(side, side, 8);
  }
  // The input is working memory: each run starts from the photo again, untimed.
  void Restore(benchmark::State& state) {
    state.PauseTiming();
    std::memcpy(scratch.lpBits(), photo.lpBits(), size_t(photo.Size()));
    state.ResumeTiming();
  }
};

// An imported image's 8-bit format: its optimal palette, with error diffusion.
void BM_DitherToColorPalette(benchmark::State& state) {
  const int side = int(state.range(0));
  Inputs in(side);
  cPalette pal;
  MakeOptimal(pal, in.photo);
  cDIBDither dither;
  for (auto _ : state) {
    in.Restore(state);
    pal.BuildLogicalPalette();  // a fresh look-up each time, as for one import
    dither.DitherToColorPalette(pal, in.scratch, in.out, true);
    benchmark::DoNotOptimize(in.out.lpBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_DitherToColorPalette)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// The whole of it: palette from the image, then the diffused conversion.
void BM_OptimalPaletteDithered(benchmark::State& state) {
  const int side = int(state.range(0));
  Inputs in(side);
  cDIBDither dither;
  for (auto _ : state) {
    in.Restore(state);
    cPalette pal;
    MakeOptimal(pal, in.photo);
    dither.DitherToColorPalette(pal, in.scratch, in.out, true);
    benchmark::DoNotOptimize(in.out.lpBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}
BENCHMARK(BM_OptimalPaletteDithered)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

/*
 * Times the high-quality shrink of one 1024 x 1024 photo-like picture into square outputs of 48,
 * 32, 16 and 256 pixels.
 */
#include <benchmark/benchmark.h>

#include "bench/PhotoLike.h"
#include "imaging/mGDIp.h"

// High-quality shrinking of an imported image to a format's size.
static void BM_ResampleHighQuality(benchmark::State& state) {
  const int side = int(state.range(0));
  cDIB photo, out;
  MakePhotoLike(photo, 1024, 1024);
  out.Create(side, side, 32);
  for (auto _ : state) {
    out.Reset();
    mGDIp::ResampleDIB32(photo, out, true);
    benchmark::DoNotOptimize(out.lpBits());
  }
  // Items are source pixels, 1,048,576 per iteration whatever the output side, so the rates of the
  // sizes compare directly.
  state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_ResampleHighQuality)->Arg(48)->Arg(32)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

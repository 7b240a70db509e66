// Each pixel effect on a 1024 x 1024 image of mixed colours and alphas; the
// neighbourhood filters also on an opaque photo-like image (argument 1). The
// image is restored before every run, outside the timing, so that effects
// that wear an image down (fade, despeckle) always see the same pixels.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/PhotoLike.h"
#include "imaging/cDIB.h"
#include "imaging/mARGBFilter.h"

namespace {

constexpr int kSide = 1024;

const cDIB& Master() {
  static cDIB master;
  if (!master.hDIB()) {
    master.Create(kSide, kSide, 32);
    uint32_t seed = 12345;
    auto* px = reinterpret_cast<uint32_t*>(master.lpBits());
    for (int i = 0; i < kSide * kSide; ++i) {
      seed = seed * 1664525u + 1013904223u;
      uint32_t p = seed;
      // A quarter of the pixels fully transparent, a quarter opaque.
      switch ((seed >> 29) & 3) {
        case 0: p &= 0x00FFFFFFu; break;
        case 1: p |= 0xFF000000u; break;
        default: break;
      }
      px[i] = p;
    }
  }
  return master;
}

const cDIB& Photo() {
  static cDIB photo;
  if (!photo.hDIB()) MakePhotoLike(photo, kSide, kSide);
  return photo;
}

template <typename Effect>
void Run(benchmark::State& state, Effect effect, const cDIB& master = Master()) {
  cDIB img;
  master.CloneTo(img);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(img.lpBits(), master.lpBits(), size_t(master.Size()));
    state.ResumeTiming();
    effect(img);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_Soften(benchmark::State& s) {
  Run(s, [](cDIB& d) { mARGBFilter::Soften(d, 75); }, s.range(0) ? Photo() : Master());
}
void BM_Sharpen(benchmark::State& s) {
  Run(s, [](cDIB& d) { mARGBFilter::Sharpen(d, 75); }, s.range(0) ? Photo() : Master());
}
void BM_Despeckle(benchmark::State& s) {
  Run(s, [](cDIB& d) { mARGBFilter::Despeckle(d); }, s.range(0) ? Photo() : Master());
}
void BM_Colorize(benchmark::State& s) { Run(s, [](cDIB& d) { mARGBFilter::Colorize(d, 0x3080F0); }); }
void BM_GreyScale(benchmark::State& s) { Run(s, [](cDIB& d) { mARGBFilter::GreyScale(d); }); }
void BM_Negative(benchmark::State& s) { Run(s, [](cDIB& d) { mARGBFilter::Negative(d); }); }
void BM_DropShadow(benchmark::State& s) { Run(s, [](cDIB& d) { mARGBFilter::DropShadow(d, 1, 1, 75); }); }
void BM_BlurredShadow(benchmark::State& s) { Run(s, [](cDIB& d) { mARGBFilter::DropShadow(d, 0, 0, 100); }); }
void BM_Fade(benchmark::State& s) { Run(s, [](cDIB& d) { mARGBFilter::Fade(d); }); }
void BM_Scanlines(benchmark::State& s) { Run(s, [](cDIB& d) { mARGBFilter::Scanlines(d); }); }

}  // namespace

BENCHMARK(BM_Soften)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Despeckle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Colorize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropShadow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurredShadow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scanlines)->Unit(benchmark::kMillisecond);

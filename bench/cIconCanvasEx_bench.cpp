// The canvas redraws the whole stroke on every pointer move, so one redraw of
// a long stroke must fit well inside a 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "editing/cIconCanvasEx.h"

namespace {

// A 1,000-point wandering stroke over a 64 x 64 format, press point twice.
std::vector<PointF> LongStroke() {
  std::vector<PointF> pts;
  // The stroke starts at the centre; the 999 points after it stay within 4 to 60 on both axes,
  // since 32 ± 28 bounds each coordinate, so the whole stroke lies inside the 64 x 64 format.
  pts.push_back({32, 32});
  for (int i = 0; i < 999; ++i) {
    // A step of 0.05 takes t from 0 to 49.9 over the 999 points, giving many loops rather than one
    // curve.
    const double t = i * 0.05;
    pts.push_back({float(32 + 28 * std::sin(t) * std::cos(t * 0.31)), float(32 + 28 * std::cos(t * 1.7))});
  }
  return pts;
}

void MakeFormat(cDIB& xorDib, cDIB& andDib, int bpp) {
  xorDib.Create(64, 64, bpp);
  // Colour tables only exist at 8 bits or less; the uint8_t casts wrap large products, so for
  // example entry 40 gets red 280 - 256 = 24.
  if (bpp <= 8) {
    for (int i = 0; i < xorDib.hDIB()->TableSize(); ++i)
      xorDib.hDIB()->Table()[i] = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29), 0};
  }
  andDib.Create(64, 64, 1);
  // Entry 1 of the 1-bit mask's table is set to white.
  andDib.hDIB()->Table()[1] = {255, 255, 255, 0};
}

void BM_PencilRedraw(benchmark::State& state) {
  const int bpp = int(state.range(0));
  cIconCanvasEx e;
  e.SetColorLngA(0x3366CC);
  cDIB x, m;
  MakeFormat(x, m, bpp);
  const auto pts = LongStroke();
  for (auto _ : state) {
    // At 32 bits one ARGB pass carries colour and alpha; below that, the stroke is drawn twice,
    // into the colour image and into the mask, and both passes are timed.
    if (bpp == 32) {
      e.DrawPencil(x, pts, PaintTargetARGB);
    } else {
      e.DrawPencil(x, pts, PaintTargetColor);
      e.DrawPencil(m, pts, PaintTargetMask);
    }
    benchmark::DoNotOptimize(x.lpBits());
  }
}
BENCHMARK(BM_PencilRedraw)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_BrushRedraw(benchmark::State& state) {
  const int bpp = int(state.range(0));
  const int width = int(state.range(1));
  cIconCanvasEx e;
  e.SetColorLngA(0x3366CC);
  e.SetBrushLineWidth(width);
  e.SetAntialias(true);  // takes effect at 32 bits only
  e.SetAlpha(200);
  cDIB x, m;
  MakeFormat(x, m, bpp);
  const auto pts = LongStroke();
  for (auto _ : state) {
    if (bpp == 32) {
      e.DrawBrush(x, pts, PaintTargetARGB);
    } else {
      e.DrawBrush(x, pts, PaintTargetColor);
      e.DrawBrush(m, pts, PaintTargetMask);
    }
    benchmark::DoNotOptimize(x.lpBits());
  }
}
BENCHMARK(BM_BrushRedraw)->Args({8, 3})->Args({32, 3})->Args({8, 9})->Args({32, 9})->Unit(benchmark::kMicrosecond);

void BM_FloodFill(benchmark::State& state) {
  const int bpp = int(state.range(0));
  cIconCanvasEx e;
  e.SetFillToleranceH(360);
  e.SetFillToleranceS(100);
  e.SetFillToleranceL(100);
  e.SetFillToleranceA(255);
  cDIB x, m;
  MakeFormat(x, m, bpp);
  for (auto _ : state) {
    // The reset is untimed, so each timed fill starts from the same images at point (10, 10).
    state.PauseTiming();
    x.Reset();
    m.Reset();
    state.ResumeTiming();
    e.SetColorLngA(0x3366CC);
    e.FloodFill(x, m, 10, 10);
    benchmark::DoNotOptimize(x.lpBits());
  }
}
BENCHMARK(BM_FloodFill)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

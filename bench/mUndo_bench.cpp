// Cost of one undo snapshot and one restore at the largest format a user
// makes (256 x 256 at 32 bits, by import) and at the largest drawn one
// (64 x 64). A snapshot follows every stroke, so at 64 x 64 it must stay far
// below one frame.
#include <benchmark/benchmark.h>

#include "app/AppState.h"
#include "app/mUndo.h"

namespace {

void Setup(int side, int bpp) {
  g_oIcon.Destroy();
  g_aImagePalette.clear();
  g_oIcon.AddFormat(int16_t(side), int16_t(side), bpp);
  tImagePalette record;
  record.Palette.resize(bpp <= 8 ? size_t(4) << bpp : 1024);
  if (bpp <= 8) g_oIcon.oXORDIB(0).GetPalette(record.Palette.data());
  g_aImagePalette.push_back(record);
  UndoInitialize();
  UndoResetAll();
}

void Teardown() {
  UndoTerminate();
  g_oIcon.Destroy();
  g_aImagePalette.clear();
}

// At the limit of 50 states, where every snapshot also drops the oldest: the
// steady cost of a long editing session.
void BM_UndoSaveState(benchmark::State& state) {
  Setup(int(state.range(0)), int(state.range(1)));
  for (int i = 0; i < kUndoMaxStates; ++i) UndoSaveState(0);
  for (auto _ : state) UndoSaveState(0);
  Teardown();
}
BENCHMARK(BM_UndoSaveState)->Args({64, 8})->Args({64, 32})->Args({256, 32})->Unit(benchmark::kMicrosecond);

// Below the limit: a write and nothing else.
void BM_UndoSaveStateFresh(benchmark::State& state) {
  Setup(int(state.range(0)), int(state.range(1)));
  int states = 1;
  for (auto _ : state) {
    if (states == kUndoMaxStates) {
      state.PauseTiming();
      UndoClearAll();
      UndoResetAll();
      states = 1;
      state.ResumeTiming();
    }
    UndoSaveState(0);
    ++states;
  }
  Teardown();
}
BENCHMARK(BM_UndoSaveStateFresh)->Args({64, 8})->Args({64, 32})->Args({256, 32})->Unit(benchmark::kMicrosecond);

// One Undo: the whole file read, checked and copied into the format.
void BM_Undo(benchmark::State& state) {
  Setup(int(state.range(0)), int(state.range(1)));
  UndoSaveState(0);
  for (auto _ : state) {
    Undo(0);
    state.PauseTiming();
    Redo(0);
    state.ResumeTiming();
  }
  Teardown();
}
BENCHMARK(BM_Undo)->Args({64, 8})->Args({64, 32})->Args({256, 32})->Unit(benchmark::kMicrosecond);

}  // namespace

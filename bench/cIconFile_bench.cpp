// Loading and saving the icon of today: 16, 24, 32, 48 and 64 pixels at 8 and
// 32 bits per pixel, in memory and through a file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/cIcon.h"

namespace {

void FillModernIcon(cIcon& doc) {
  for (int side : {16, 24, 32, 48, 64})
    for (int bpp : {8, 32}) doc.AddFormat(int16_t(side), int16_t(side), bpp);
}

std::vector<uint8_t> ModernIconBytes() {
  cIcon doc;
  FillModernIcon(doc);
  std::vector<uint8_t> bytes;
  doc.SaveToMemory(bytes);
  return bytes;
}

std::string BenchPath() { return "/tmp/vexa_bench_" + std::to_string(::getpid()) + ".ico"; }

void BM_IconLoadFromMemory(benchmark::State& state) {
  const std::vector<uint8_t> bytes = ModernIconBytes();
  cIcon doc;
  for (auto _ : state) benchmark::DoNotOptimize(doc.LoadFromMemory(bytes.data(), bytes.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_IconLoadFromMemory);

void BM_IconSaveToMemory(benchmark::State& state) {
  cIcon doc;
  FillModernIcon(doc);
  std::vector<uint8_t> bytes;
  for (auto _ : state) benchmark::DoNotOptimize(doc.SaveToMemory(bytes));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_IconSaveToMemory);

void BM_IconLoadFromFile(benchmark::State& state) {
  cIcon doc;
  FillModernIcon(doc);
  const std::string path = BenchPath();
  doc.SaveToFile(path);
  for (auto _ : state) benchmark::DoNotOptimize(doc.LoadFromFile(path));
  std::remove(path.c_str());
}
BENCHMARK(BM_IconLoadFromFile);

void BM_IconSaveToFile(benchmark::State& state) {
  cIcon doc;
  FillModernIcon(doc);
  const std::string path = BenchPath();
  for (auto _ : state) benchmark::DoNotOptimize(doc.SaveToFile(path));
  std::remove(path.c_str());
}
BENCHMARK(BM_IconSaveToFile);

}  // namespace

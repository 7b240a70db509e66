// Loading and saving the icon of today: 16, 24, 32, 48 and 64 pixels at 8 and
// 32 bits per pixel, in memory and through a file; and loading a file with as
// many formats as the reader takes, which the sort must keep fast.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/cIcon.h"
#include "platform/ByteOrder.h"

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

// A file of count 1-bit images one pixel high, their widths running down from
// 32 to 1 over and over, so the sort has work and meets many equal keys.
std::vector<uint8_t> ManyFormatBytes(int count) {
  const size_t image = 40 + 8 + 4 + 4, first = 6 + 16 * size_t(count);
  std::vector<uint8_t> b(first + image * size_t(count), 0);
  platform::WriteLe16(b.data() + 2, 1);
  platform::WriteLe16(b.data() + 4, uint16_t(count));
  for (int k = 0; k < count; ++k) {
    const size_t e = 6 + 16 * size_t(k), at = first + image * size_t(k);
    const uint32_t width = 32 - uint32_t(k % 32);
    b[e] = uint8_t(width);
    b[e + 1] = 1;
    platform::WriteLe32(b.data() + e + 8, uint32_t(image));
    platform::WriteLe32(b.data() + e + 12, uint32_t(at));
    platform::WriteLe32(b.data() + at, 40);
    platform::WriteLe32(b.data() + at + 4, width);
    platform::WriteLe32(b.data() + at + 8, 2);
    platform::WriteLe16(b.data() + at + 12, 1);
    platform::WriteLe16(b.data() + at + 14, 1);
  }
  return b;
}

void BM_IconLoadManyFormats(benchmark::State& state) {
  const std::vector<uint8_t> bytes = ManyFormatBytes(int(state.range(0)));
  cIcon doc;
  if (!doc.LoadFromMemory(bytes.data(), bytes.size())) state.SkipWithError("the file does not load");
  for (auto _ : state) benchmark::DoNotOptimize(doc.LoadFromMemory(bytes.data(), bytes.size()));
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_IconLoadManyFormats)->Arg(16383)->Arg(32767)->Unit(benchmark::kMillisecond);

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

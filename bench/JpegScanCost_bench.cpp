// What the JPEG decoder really takes for each 8 x 8 block of each scan that
// carries almost no data, the figure the import's forecast of a JPEG's work
// rests on (kJpegNanosecondsPerBlockScan). A grey 8192 x 8192 frame
// (1024 x 1024 blocks) is given its encoder's own 6 scans, then one kind of
// them over and over up to 16, the file the forecast once let through, and
// decoded as the import drives Qt's decoder (reduced to the working side,
// full quality). Counters: wall_ns and cpu_ns, the whole decode's wall and
// processor time over its 16 million block passes, as the forecast counts
// them; marginal_ns, the processor time one more scan adds (22 scans against
// 6), which shows how much of it is the frame's own work; constant, the
// forecast's figure, and margin, constant / wall_ns, which must stay above 1.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/ImportLimits.h"
#include "tests/support/ImageBombs.h"

namespace {

constexpr int kSide = 8192;
constexpr int64_t kBlocks = int64_t(kSide / 8) * (kSide / 8);
constexpr int kFewScans = 6, kManyScans = 22;

// The encoder's scans of a grey 16 x 16 picture declaring 8192 x 8192, then
// scan `repeat` of them until there are `scans`.
QByteArray Repeating(int repeat, int scans) {
  QImage grey(16, 16, QImage::Format_Grayscale8);
  grey.fill(128);
  const fixtures::JpegScans parts = fixtures::SplitProgressiveJpeg(grey);
  if (parts.scans.size() != size_t(kFewScans)) return QByteArray();
  QByteArray b = parts.head;
  for (const QByteArray& scan : parts.scans) b += scan;
  for (int i = kFewScans; i < scans; ++i) b += parts.scans[size_t(repeat)];
  return fixtures::JpegDeclaring(b + QByteArray("\xFF\xD9", 2), kSide, kSide);
}

struct Timing {
  double wall = -1, cpu = -1;  // seconds, best of three
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The decode of the file as the import does it; negative times when it fails.
Timing Decode(const QByteArray& file) {
  Timing best;
  for (int run = 0; run < 3; ++run) {
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return Timing{};
    QImageReader reader(&buffer, "jpeg");
    reader.setScaledSize(QSize(platform::kJpegWorkingSide, platform::kJpegWorkingSide));
    reader.setQuality(100);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    QImage image;
    if (!reader.read(&image) || image.isNull()) return Timing{};
    const double cpu = CpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best.wall = best.wall < 0 ? wall : std::min(best.wall, wall);
    best.cpu = best.cpu < 0 ? cpu : std::min(best.cpu, cpu);
  }
  return best;
}

const char* const kScanNames[] = {"DC first",          "AC 1-5 first", "AC 6-63 first",
                                  "AC 1-63 refine Al1", "DC refine",    "AC 1-63 refine Al0"};
constexpr int kSixteen = 16;

void BM_JpegCheapScanCost(benchmark::State& state) {
  const int repeat = int(state.range(0));
  state.SetLabel(kScanNames[repeat]);
  const QByteArray few = Repeating(repeat, kFewScans), sixteen = Repeating(repeat, kSixteen),
                   many = Repeating(repeat, kManyScans);
  if (few.isEmpty() || sixteen.isEmpty() || many.isEmpty()) {
    state.SkipWithError("the encoder wrote another script");
    return;
  }
  Timing worst{0, 0};
  double marginal = 0;
  for (auto _ : state) {
    const Timing a = Decode(few), b = Decode(sixteen), c = Decode(many);
    if (a.wall < 0 || b.wall < 0 || c.wall < 0) {
      state.SkipWithError("the decoder failed");
      return;
    }
    worst.wall = std::max(worst.wall, b.wall);
    worst.cpu = std::max(worst.cpu, b.cpu);
    marginal = std::max(marginal, (c.cpu - a.cpu) * 1e9 / double((kManyScans - kFewScans) * kBlocks));
    state.SetIterationTime(b.wall);
  }
  const double passes = double(kSixteen * kBlocks);
  state.counters["wall_ns"] = worst.wall * 1e9 / passes;
  state.counters["cpu_ns"] = worst.cpu * 1e9 / passes;
  state.counters["marginal_ns"] = marginal;
  state.counters["constant"] = double(platform::kJpegNanosecondsPerBlockScan);
  state.counters["margin"] = double(platform::kJpegNanosecondsPerBlockScan) * passes / (worst.wall * 1e9);
}
BENCHMARK(BM_JpegCheapScanCost)->DenseRange(0, 5)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

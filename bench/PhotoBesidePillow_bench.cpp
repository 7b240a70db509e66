// Importing the progressive camera photo of 8000 x 6000 (written by Pillow
// with progressive=True at quality 90, the usual scan script of 10 scans)
// beside Pillow's own reduced-size decode of the same file (Image.draft to
// the import's working size, then load), in one run: rounds of ours and
// rounds of Pillow's take turns, so that a busy machine slows both alike.
// Ours is the import's whole load (read, weighed, decoded at a reduced
// size, fitted to the preview, drawn). Each round's time is the best of a
// few runs; the counters give the medians, the ratio ours / Pillow's of each
// round (r1, r2, ...) and their median (ratio), and the processor time of
// each side (ours_cpu_ms, pillow_cpu_ms), which a loaded machine disturbs
// less. Without python3 or Pillow the photo is written by Qt's encoder (the
// same script) and only ours is timed.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/fImport.h"
#include "bench/BenchApp.h"
#include "bench/PhotoLike.h"
#include "bench/PythonScript.h"
#include "bench/Rounds.h"
#include "platform/ImportLimits.h"
#include "platform/MessageBox.h"
#include "platform/QtBridge.h"

extern char** environ;

namespace {

constexpr int kWidth = 8000, kHeight = 6000;
constexpr int kRounds = 7;
constexpr int kRunsPerRound = 3;

// Reads the picture as raw BGRA rows, bottom row first, writes it to the path
// given as a progressive JPEG of quality 90, then answers each line "runs"
// with the best time in nanoseconds of that many reduced-size decodes.
constexpr const char* kPillowScript = R"(
import sys, time
try:
    from PIL import Image
except ImportError:
    sys.exit(3)
src = sys.stdin.buffer
path, w, h, side = src.readline().split()
w, h, side = int(w), int(h), int(side)
im = Image.frombytes("RGB", (w, h), src.read(w * h * 4), "raw", "BGRX", 0, -1)
im.save(path.decode(), "JPEG", quality=90, progressive=True)
del im
print("ready", flush=True)
for line in src:
    best = cpu = None
    for _ in range(int(line)):
        t, c = time.perf_counter_ns(), time.process_time_ns()
        with Image.open(path.decode()) as photo:
            photo.draft("RGB", (side, side * h // w))
            photo.load()
        t, c = time.perf_counter_ns() - t, time.process_time_ns() - c
        best = t if best is None or t < best else best
        cpu = c if cpu is None or c < cpu else cpu
    print(best, cpu, flush=True)
)";

// The Python process that wrote the photo; not ready when Python or Pillow is missing.
class Pillow {
 public:
  explicit Pillow(const std::string& path, const cDIB& photo) {
    signal(SIGPIPE, SIG_IGN);  // a Python that quits early is a failed write, not the end of the run
    // Debian's own interpreter first: the one python3-pil serves.
    for (const char* python : {"/usr/bin/python3", "python3"})
      if (Start(python, path, photo)) break;
  }
  ~Pillow() { Stop(); }
  Pillow(const Pillow&) = delete;
  Pillow& operator=(const Pillow&) = delete;

  bool Ready() const { return m_ready; }
  // Best wall time in nanoseconds of runs of the reduced decode, and best
  // processor time in cpu; -1 on failure.
  double Time(int runs, double& cpu) {
    const std::string line = std::to_string(runs) + "\n";
    std::string answer;
    if (!m_ready || !m_script.WriteAll(line.data(), line.size()) || !m_script.ReadLine(answer)) return m_ready = false, -1;
    char* rest = nullptr;
    const double wall = std::strtod(answer.c_str(), &rest);
    cpu = std::strtod(rest, nullptr);
    return wall;
  }

 private:
  bool Start(const char* python, const std::string& path, const cDIB& photo) {
    if (!m_script.Start(python, kPillowScript)) return false;
    const std::string header = path + " " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " " +
                               std::to_string(platform::kJpegWorkingSide) + "\n";
    std::string ready;
    if (m_script.WriteAll(header.data(), header.size()) && m_script.WriteAll(photo.lpBits(), size_t(photo.Size())) &&
        m_script.ReadLine(ready) && ready == "ready")
      return m_ready = true;
    Stop();
    return false;
  }
  void Stop() {
    m_script.Stop();
    m_ready = false;
  }

  PythonScript m_script;
  bool m_ready = false;
};

// Processor time of the whole process (every thread the import starts), in nanoseconds.
double ProcessCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Qt's encoder writes the same scan script when Pillow is not there.
bool WriteWithQt(const cDIB& photo, const QString& path) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&out, "jpeg");
  writer.setProgressiveScanWrite(true);
  writer.setQuality(90);
  return writer.write(platform::ArgbCopyOf(*photo.hDIB()).convertToFormat(QImage::Format_RGB32)) && out.flush();
}

void BM_ImportProgressivePhotoBesidePillowDraft(benchmark::State& state) {
  bench::PrivateRun run(platform::AnswerOk);
  const QString path = run.folder.filePath("photo.jpg");
  cDIB photo;
  if (!MakePhotoLike(photo, kWidth, kHeight)) {
    state.SkipWithError("cannot make the photo");
    return;
  }
  Pillow pillow(path.toStdString(), photo);
  if (!pillow.Ready() && !WriteWithQt(photo, path)) {
    state.SkipWithError("cannot write the photo");
    return;
  }
  photo.Destroy();  // the import alone is measured
  fImport& d = fImport::Get();
  std::vector<double> oursNs, pillowNs, oursCpuNs, pillowCpuNs;
  int round = 0;
  for (auto _ : state) {
    double pillowBest = -1, pillowCpu = -1;
    if (round % 2 == 1) pillowBest = pillow.Time(kRunsPerRound, pillowCpu);
    double best = 0, bestCpu = 0;
    for (int r = 0; r < kRunsPerRound; ++r) {
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = ProcessCpuNs();
      if (!d.ImportFromFile(path.toStdString())) {
        state.SkipWithError("the photo was refused");
        return;
      }
      const double cpu = ProcessCpuNs() - cpuStart;
      const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      best = r == 0 ? ns : std::min(best, ns);
      bestCpu = r == 0 ? cpu : std::min(bestCpu, cpu);
    }
    if (round % 2 == 0) pillowBest = pillow.Time(kRunsPerRound, pillowCpu);
    state.SetIterationTime(best / 1e9);
    oursNs.push_back(best);
    oursCpuNs.push_back(bestCpu);
    if (pillowBest > 0) {
      pillowNs.push_back(pillowBest);
      pillowCpuNs.push_back(pillowCpu);
    }
    ++round;
  }
  fImport::Unload();
  state.counters["ours_ms"] = Median(oursNs) / 1e6;
  state.counters["ours_cpu_ms"] = Median(oursCpuNs) / 1e6;
  if (!CountRatios(state, oursNs, pillowNs, "Pillow not available: ours only")) return;
  state.counters["pillow_ms"] = Median(pillowNs) / 1e6;
  state.counters["pillow_cpu_ms"] = Median(pillowCpuNs) / 1e6;
}
BENCHMARK(BM_ImportProgressivePhotoBesidePillowDraft)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

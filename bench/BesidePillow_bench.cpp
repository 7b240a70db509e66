// Quantising, softening and sharpening a 1024 x 1024 photo-like picture beside
// Pillow doing the same on the same pixels, in one run: a Python process with
// Pillow holds the picture, and rounds of ours and rounds of Pillow's take
// turns, so that a busy machine slows both alike. Each round's time is the
// best of a few runs; the counters give the medians over the rounds, the
// ratio ours / Pillow's of each round (r1, r2, ...) and their median (ratio).
// Without python3 or Pillow only our side is timed.
//
// The pairings, as near as Pillow comes:
// - the import's optimal palette (octree, 255 colours, eight levels, sorted)
//   and the conversion into 8 bits with Floyd-Steinberg diffusion beside
//   im.quantize(palette=im.quantize(255, method=Image.Quantize.FASTOCTREE),
//   dither=Image.Dither.FLOYDSTEINBERG): Pillow's octree for RGB, which
//   ignores dither when it builds the palette itself, then the diffused
//   conversion to that palette;
// - the same without diffusion beside the same calls with
//   dither=Image.Dither.NONE, and beside the octree's own mapping alone,
//   im.quantize(255, method=Image.Quantize.FASTOCTREE) (OctreeMapping);
// - Soften 75 (3 x 3, two corners left out) beside ImageFilter.SMOOTH (3 x 3;
//   SMOOTH_MORE is 5 x 5);
// - Sharpen 75 (3 x 3) beside ImageFilter.SHARPEN (3 x 3).
// Pillow works on the picture as RGB: it is opaque, and our filters keep alpha.
// Pillow converts on one thread; ours takes as many as the machine gives (up
// to four, counter threads), and the OneThread pairings hold it to one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/PhotoLike.h"
#include "imaging/cDIB.h"
#include "imaging/cDIBDither.h"
#include "imaging/cPalette.h"
#include "imaging/mARGBFilter.h"
#include "platform/WorkThreads.h"

extern char** environ;

namespace {

constexpr int kSide = 1024;
constexpr int kRounds = 9;
constexpr int kRunsPerRound = 3;

// Reads the picture as raw BGRA rows, bottom row first, then answers each
// line "name runs" with the best time in nanoseconds of that many runs.
constexpr const char* kPillowScript = R"(
import sys, time
try:
    from PIL import Image, ImageFilter
except ImportError:
    sys.exit(3)
src = sys.stdin.buffer
w, h = map(int, src.readline().split())
im = Image.frombytes("RGB", (w, h), src.read(w * h * 4), "raw", "BGRX", 0, -1)
octree = lambda: im.quantize(255, method=Image.Quantize.FASTOCTREE)
ops = {
    "dithered": lambda: im.quantize(palette=octree(), dither=Image.Dither.FLOYDSTEINBERG),
    "plain": lambda: im.quantize(palette=octree(), dither=Image.Dither.NONE),
    "octree": octree,
    "smooth": lambda: im.filter(ImageFilter.SMOOTH),
    "sharpen": lambda: im.filter(ImageFilter.SHARPEN),
}
print("ready", flush=True)
for line in src:
    name, runs = line.decode().split()
    best = None
    for _ in range(int(runs)):
        t = time.perf_counter_ns()
        ops[name]()
        t = time.perf_counter_ns() - t
        best = t if best is None or t < best else best
    print(best, flush=True)
)";

// The Python process holding the picture; absent when Python or Pillow is.
class Pillow {
 public:
  static Pillow& Instance() {
    static Pillow pillow;
    return pillow;
  }
  bool Ready() const { return m_ready; }
  // Best time in nanoseconds of runs of the named operation; -1 on failure.
  double Time(const char* name, int runs) {
    if (!m_ready) return -1;
    const std::string line = std::string(name) + " " + std::to_string(runs) + "\n";
    std::string answer;
    if (!WriteAll(line.data(), line.size()) || !ReadLine(answer)) {
      m_ready = false;
      return -1;
    }
    return std::strtod(answer.c_str(), nullptr);
  }
  Pillow(const Pillow&) = delete;
  Pillow& operator=(const Pillow&) = delete;

 private:
  Pillow() {
    signal(SIGPIPE, SIG_IGN);  // a Python that quits early is a failed write, not the end of the run
    // Debian's own interpreter first: the one python3-pil serves.
    for (const char* python : {"/usr/bin/python3", "python3"})
      if (Start(python)) break;
  }
  ~Pillow() {
    if (m_in >= 0) close(m_in);  // end of input ends the script
    if (m_out >= 0) close(m_out);
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
  }

  bool Start(const char* python) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string name = python, flag = "-c", script = kPillowScript;
    char* argv[] = {name.data(), flag.data(), script.data(), nullptr};
    const int rc = posix_spawnp(&m_pid, python, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
    if (rc != 0) {
      m_pid = -1;
      Stop();
      return false;
    }
    cDIB photo;
    MakePhotoLike(photo, kSide, kSide);
    const std::string header = std::to_string(kSide) + " " + std::to_string(kSide) + "\n";
    std::string ready;
    if (WriteAll(header.data(), header.size()) && WriteAll(photo.lpBits(), size_t(photo.Size())) &&
        ReadLine(ready) && ready == "ready") {
      m_ready = true;
      return true;
    }
    Stop();
    return false;
  }
  void Stop() {
    close(m_in);
    close(m_out);
    m_in = m_out = -1;
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  bool WriteAll(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
      const ssize_t n = write(m_in, p, size);
      if (n <= 0) return false;
      p += n;
      size -= size_t(n);
    }
    return true;
  }
  bool ReadLine(std::string& line) {
    line.clear();
    char c;
    while (read(m_out, &c, 1) == 1) {
      if (c == '\n') return true;
      line += c;
    }
    return false;
  }

  pid_t m_pid = -1;
  int m_in = -1, m_out = -1;
  bool m_ready = false;
};

const cDIB& Photo() {
  static cDIB photo;
  if (!photo.hDIB()) MakePhotoLike(photo, kSide, kSide);
  return photo;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One iteration per round: prepare (untimed) and ours, best of the runs, then
// Pillow's; the order swaps each round so that neither side always goes first.
void SideBySide(benchmark::State& state, const char* pillowName, const std::function<void()>& prepare,
                const std::function<void()>& ours) {
  Pillow& pillow = Pillow::Instance();
  std::vector<double> oursNs, pillowNs;
  int round = 0;
  for (auto _ : state) {
    double pillowBest = -1;
    if (round % 2 == 1) pillowBest = pillow.Time(pillowName, kRunsPerRound);
    double best = 0;
    for (int run = 0; run < kRunsPerRound; ++run) {
      prepare();
      const auto start = std::chrono::steady_clock::now();
      ours();
      const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - start).count());
      best = run == 0 ? ns : std::min(best, ns);
    }
    if (round % 2 == 0) pillowBest = pillow.Time(pillowName, kRunsPerRound);
    state.SetIterationTime(best / 1e9);
    oursNs.push_back(best);
    if (pillowBest > 0) pillowNs.push_back(pillowBest);
    ++round;
  }
  state.counters["ours_ms"] = Median(oursNs) / 1e6;
  if (pillowNs.size() != oursNs.size()) {
    state.SetLabel("Pillow not available: ours only");
    return;
  }
  std::vector<double> ratios;
  for (size_t r = 0; r < oursNs.size(); ++r) {
    ratios.push_back(oursNs[r] / pillowNs[r]);
    state.counters["r" + std::to_string(r + 1)] = ratios.back();
  }
  state.counters["pillow_ms"] = Median(pillowNs) / 1e6;
  state.counters["ratio"] = Median(ratios);
}

// The import's 8-bit format: optimal palette, sorted, then the conversion of
// a scratch copy (restored untimed before each run).
void Quantise(benchmark::State& state, const char* pillowName, bool diffuse, int threads = 0) {
  cDIB scratch, out;
  Photo().CloneTo(scratch);
  out.Create(kSide, kSide, 8);
  cDIBDither dither;
  dither.SetThreadCount(threads);
  state.counters["threads"] = threads > 0 ? threads : std::min(4, platform::UsableProcessors());
  SideBySide(
      state, pillowName,
      [&] { std::memcpy(scratch.lpBits(), Photo().lpBits(), size_t(Photo().Size())); },
      [&] {
        cPalette pal;
        pal.CreateOptimal(scratch, 255, 8);
        pal.SetEntries(256);
        pal.SortPalette();
        pal.BuildLogicalPalette();
        dither.DitherToColorPalette(pal, scratch, out, diffuse);
        benchmark::DoNotOptimize(out.lpBits());
      });
}

void Filter(benchmark::State& state, const char* pillowName, void (*effect)(cDIB&, int)) {
  cDIB img;
  Photo().CloneTo(img);
  SideBySide(
      state, pillowName, [&] { std::memcpy(img.lpBits(), Photo().lpBits(), size_t(Photo().Size())); },
      [&] {
        effect(img, 75);
        benchmark::ClobberMemory();
      });
}

void BM_QuantiseDitheredBesidePillow(benchmark::State& s) { Quantise(s, "dithered", true); }
void BM_QuantiseBesidePillow(benchmark::State& s) { Quantise(s, "plain", false); }
void BM_QuantiseDitheredBesidePillowOneThread(benchmark::State& s) { Quantise(s, "dithered", true, 1); }
void BM_QuantiseBesidePillowOneThread(benchmark::State& s) { Quantise(s, "plain", false, 1); }
void BM_QuantiseBesidePillowOctreeMapping(benchmark::State& s) { Quantise(s, "octree", false); }
void BM_SoftenBesidePillow(benchmark::State& s) { Filter(s, "smooth", mARGBFilter::Soften); }
void BM_SharpenBesidePillow(benchmark::State& s) { Filter(s, "sharpen", mARGBFilter::Sharpen); }

}  // namespace

BENCHMARK(BM_QuantiseDitheredBesidePillow)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantiseBesidePillow)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantiseDitheredBesidePillowOneThread)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantiseBesidePillowOneThread)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantiseBesidePillowOctreeMapping)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftenBesidePillow)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharpenBesidePillow)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// Quantising, softening and sharpening a photo-like picture beside Pillow
// doing the same on the same pixels, in one run, at the sizes of the formats
// (256, 48, 32 and 16 pixels square) and at 1024: a Python process with
// Pillow holds the pictures, and rounds of ours and rounds of Pillow's take
// turns, so that a busy machine slows both alike. Each round's time is the
// best of a few runs (more for the small pictures); the counters give the
// medians over the rounds, the ratio ours / Pillow's of each round (r1, r2,
// ...) and their median (ratio). Without python3 or Pillow only our side is
// timed.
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
// Both convert on one thread.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/PhotoLike.h"
#include "bench/PythonScript.h"
#include "bench/Rounds.h"
#include "imaging/cDIB.h"
#include "imaging/cDIBDither.h"
#include "imaging/cPalette.h"
#include "imaging/mARGBFilter.h"

extern char** environ;

namespace {

constexpr int kSides[] = {256, 48, 32, 16, 1024};
constexpr int kRounds = 9;

// Runs of each side in a round: at least 3, and enough that a round of the
// small pictures outlasts the clock's and the pipe's own noise.
int RunsPerRound(int side) { return std::clamp((1 << 20) / (side * side), 3, 100); }

// Reads the pictures, each "w h" then raw BGRA rows, bottom row first, until
// "end", then answers each line "name side runs" with the best time in
// nanoseconds of that many runs on the picture of that side.
constexpr const char* kPillowScript = R"(
import sys, time
try:
    from PIL import Image, ImageFilter
except ImportError:
    sys.exit(3)
src = sys.stdin.buffer
pictures = {}
while True:
    line = src.readline().split()
    if line == [b"end"]:
        break
    w, h = map(int, line)
    pictures[w] = Image.frombytes("RGB", (w, h), src.read(w * h * 4), "raw", "BGRX", 0, -1)
octree = lambda im: im.quantize(255, method=Image.Quantize.FASTOCTREE)
ops = {
    "dithered": lambda im: im.quantize(palette=octree(im), dither=Image.Dither.FLOYDSTEINBERG),
    "plain": lambda im: im.quantize(palette=octree(im), dither=Image.Dither.NONE),
    "octree": octree,
    "smooth": lambda im: im.filter(ImageFilter.SMOOTH),
    "sharpen": lambda im: im.filter(ImageFilter.SHARPEN),
}
print("ready", flush=True)
for line in src:
    name, side, runs = line.decode().split()
    op, im = ops[name], pictures[int(side)]
    best = None
    for _ in range(int(runs)):
        t = time.perf_counter_ns()
        op(im)
        t = time.perf_counter_ns() - t
        best = t if best is None or t < best else best
    print(best, flush=True)
)";

// The photo-like picture of each side, made once.
const cDIB& Photo(int side) {
  static cDIB photos[std::size(kSides)];
  const size_t k = size_t(std::find(std::begin(kSides), std::end(kSides), side) - std::begin(kSides));
  if (!photos[k].hDIB()) MakePhotoLike(photos[k], side, side);
  return photos[k];
}

// The Python process holding the pictures; absent when Python or Pillow is.
class Pillow {
 public:
  static Pillow& Instance() {
    static Pillow pillow;
    return pillow;
  }
  bool Ready() const { return m_ready; }
  // Best time in nanoseconds of runs of the named operation on the picture
  // of that side; -1 on failure.
  double Time(const char* name, int side, int runs) {
    if (!m_ready) return -1;
    const std::string line = std::string(name) + " " + std::to_string(side) + " " + std::to_string(runs) + "\n";
    std::string answer;
    if (!m_script.WriteAll(line.data(), line.size()) || !m_script.ReadLine(answer)) {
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
  bool Start(const char* python) {
    if (!m_script.Start(python, kPillowScript)) return false;
    bool sent = true;
    for (int side : kSides) {
      const cDIB& photo = Photo(side);
      const std::string header = std::to_string(side) + " " + std::to_string(side) + "\n";
      sent = sent && photo.hDIB() && m_script.WriteAll(header.data(), header.size()) &&
             m_script.WriteAll(photo.lpBits(), size_t(photo.Size()));
    }
    std::string ready;
    if (sent && m_script.WriteAll("end\n", 4) && m_script.ReadLine(ready) && ready == "ready") {
      m_ready = true;
      return true;
    }
    m_script.Stop();
    return false;
  }

  PythonScript m_script;
  bool m_ready = false;
};


// One iteration per round: prepare (untimed) and ours, best of the runs, then
// Pillow's; the order swaps each round so that neither side always goes first.
void SideBySide(benchmark::State& state, const char* pillowName, int side, const std::function<void()>& prepare,
                const std::function<void()>& ours) {
  Pillow& pillow = Pillow::Instance();
  const int runs = RunsPerRound(side);
  std::vector<double> oursNs, pillowNs;
  int round = 0;
  for (auto _ : state) {
    double pillowBest = -1;
    if (round % 2 == 1) pillowBest = pillow.Time(pillowName, side, runs);
    double best = 0;
    for (int run = 0; run < runs; ++run) {
      prepare();
      const auto start = std::chrono::steady_clock::now();
      ours();
      const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - start).count());
      best = run == 0 ? ns : std::min(best, ns);
    }
    if (round % 2 == 0) pillowBest = pillow.Time(pillowName, side, runs);
    state.SetIterationTime(best / 1e9);
    oursNs.push_back(best);
    if (pillowBest > 0) pillowNs.push_back(pillowBest);
    ++round;
  }
  state.counters["ours_us"] = Median(oursNs) / 1e3;
  if (!CountRatios(state, oursNs, pillowNs, "Pillow not available: ours only")) return;
  state.counters["pillow_us"] = Median(pillowNs) / 1e3;
}

// The import's 8-bit format: optimal palette, sorted, then the conversion of
// a scratch copy (restored untimed before each run).
void Quantise(benchmark::State& state, const char* pillowName, bool diffuse) {
  const int side = int(state.range(0));
  const cDIB& photo = Photo(side);
  cDIB scratch, out;
  photo.CloneTo(scratch);
  out.Create(side, side, 8);
  cDIBDither dither;
  SideBySide(
      state, pillowName, side, [&] { std::memcpy(scratch.lpBits(), photo.lpBits(), size_t(photo.Size())); },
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
  const int side = int(state.range(0));
  const cDIB& photo = Photo(side);
  cDIB img;
  photo.CloneTo(img);
  SideBySide(
      state, pillowName, side, [&] { std::memcpy(img.lpBits(), photo.lpBits(), size_t(photo.Size())); },
      [&] {
        effect(img, 75);
        benchmark::ClobberMemory();
      });
}

void BM_QuantiseDitheredBesidePillow(benchmark::State& s) { Quantise(s, "dithered", true); }
void BM_QuantiseBesidePillow(benchmark::State& s) { Quantise(s, "plain", false); }
void BM_QuantiseBesidePillowOctreeMapping(benchmark::State& s) { Quantise(s, "octree", false); }
void BM_SoftenBesidePillow(benchmark::State& s) { Filter(s, "smooth", mARGBFilter::Soften); }
void BM_SharpenBesidePillow(benchmark::State& s) { Filter(s, "sharpen", mARGBFilter::Sharpen); }

void AtEverySide(benchmark::internal::Benchmark* b) {
  for (int side : kSides) b->Arg(side);
  b->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_QuantiseDitheredBesidePillow)->Apply(AtEverySide);
BENCHMARK(BM_QuantiseBesidePillow)->Apply(AtEverySide);
BENCHMARK(BM_QuantiseBesidePillowOctreeMapping)->Apply(AtEverySide);
BENCHMARK(BM_SoftenBesidePillow)->Apply(AtEverySide);
BENCHMARK(BM_SharpenBesidePillow)->Apply(AtEverySide);

// Rounds of ours beside another program's, timed in turns: their median and
// the ratio of each round, as the side-by-side benchmarks report them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Gives each round's ratio ours / theirs (r1, r2, ...) and their median
// (ratio); false, with a label saying so, when the other side was not timed.
inline bool CountRatios(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& theirs,
                        const char* missing) {
  if (theirs.size() != ours.size()) {
    state.SetLabel(missing);
    return false;
  }
  std::vector<double> ratios;
  for (size_t r = 0; r < ours.size(); ++r) {
    ratios.push_back(ours[r] / theirs[r]);
    state.counters["r" + std::to_string(r + 1)] = ratios.back();
  }
  state.counters["ratio"] = Median(ratios);
  return true;
}

// Where the calling thread's time went, as the kernel counts it: time on a
// core and time ready to run but waiting for one. A test that claims a thread
// keeps answering can take out the waits a busy machine imposes, and so judge
// the program and not the load it runs beside.
#pragma once

#include <cstdint>
#include <cstdio>

namespace test_time {

struct tThreadTime {
  bool Known = false;      // the kernel keeps these counts (schedstat)
  int64_t OnCpuMs = 0;     // run on a core
  int64_t WaitingMs = 0;   // ready, waiting for a core
};

inline tThreadTime ThisThreadTime() {
  tThreadTime t;
  if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
    unsigned long long onCpuNs = 0, waitingNs = 0;
    t.Known = std::fscanf(f, "%llu %llu", &onCpuNs, &waitingNs) == 2;
    std::fclose(f);
    t.OnCpuMs = int64_t(onCpuNs / 1000000);
    t.WaitingMs = int64_t(waitingNs / 1000000);
  }
  return t;
}

}  // namespace test_time

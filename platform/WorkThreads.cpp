/*
 * Counts usable processors, runs one job on the caller and helper threads, tolerating helpers that
 * fail to start, and waits on an atomic counter by spinning, then yielding.
 */
#include "platform/WorkThreads.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform {

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Falls back to hardware_concurrency when the affinity call fails; both are floored at 1, since
  // hardware_concurrency may give 0.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

void RunShared(int helpers, const std::function<void(int)>& work) {
  std::vector<std::thread> threads;
  try {
    threads.reserve(size_t(std::max(helpers, 0)));
    // Helpers are numbered from 1; number 0 is the calling thread's.
    for (int n = 1; n <= helpers; ++n) threads.emplace_back(work, n);
  } catch (const std::system_error&) {
    // No thread to spare: those that started, and this one, do it all.
  } catch (const std::bad_alloc&) {
  }
  // The caller does its share before joining, so it is never idle while the helpers work.
  work(0);
  for (std::thread& t : threads) t.join();
}

int WaitAtLeast(const std::atomic<int>& value, int least) {
  for (int spins = 0;; ++spins) {
    const int now = value.load(std::memory_order_acquire);
    if (now >= least) return now;
    // The first 1000 polls spin with a pause hint; later polls give up the processor.
    if (spins < 1000) {
#if defined(__x86_64__) || defined(__i386__)
      _mm_pause();
#endif
    } else {
      std::this_thread::yield();
    }
  }
}

}  // namespace platform

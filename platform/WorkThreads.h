// Threads that share one piece of work with the thread that asks for it.
#pragma once

#include <atomic>
#include <functional>

namespace platform {

// How many processors this process may run on (its affinity mask), at least 1.
int UsableProcessors();

// Runs work(0) on the calling thread and work(1) ... work(helpers) on threads
// beside it, and returns when every one has returned. A thread that cannot
// start is one helper fewer, so the work must share itself out as it goes
// (a counter the runs take from), never by the helper's number alone.
void RunShared(int helpers, const std::function<void(int)>& work);

// Waits until value holds at least least, and gives what it holds: some
// spins for the other thread's next store, then giving up the processor in
// between, for a machine with more threads than processors.
int WaitAtLeast(const std::atomic<int>& value, int least);

}  // namespace platform

// Runs decoding work for untrusted data in a program of its own, started
// fresh (vfork and an immediate exec, nothing of the editor run in between),
// so that a crash, a hang or a runaway allocation inside a third-party
// decoder costs only that process: the editor sees a failed read and keeps
// its document. A fresh program also holds none of the locks the editor's
// other threads (readers, Qt's plugin loader, fontconfig) may hold at the
// moment of the start.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct IsolationLimits {
  // The processor time the child may take, checked as it runs (every few
  // milliseconds); its wall time from the start to its end may be three times
  // this, so that a child that waits is stopped too.
  int timeLimitMs = 2000;
  size_t outputLimit = size_t(16) << 20;  // bytes the child may hand back
  // The whole result's size as its first bytes tell it, 0 while they tell
  // nothing yet: room for that much is taken once, so a large result is
  // neither copied as it grows nor given room for the limit it may not reach.
  size_t (*resultSize)(std::string_view head) = nullptr;
};

// Starts program with args (args[0] is the program's name as it sees it) and
// input as its standard input, and hands back what it wrote to its standard
// output. False when the program failed (an exit status other than 0), died,
// ran past its time, produced more than outputLimit bytes, could not be
// started, or when cancel became true meanwhile; result is then empty. The
// child runs in a process group of its own, which is killed before the call
// returns, so nothing it started outlives it; it ends with the calling thread
// should the editor be killed meanwhile; it keeps no descriptor of the editor
// but input (the display connection included) and the pipe of its result,
// may write no file and gets /dev/null as its error stream. input -1 gives it
// /dev/null. Its memory is the program's own to limit, as the decoder does
// first thing (LimitOwnAddressSpace).
bool RunProgram(const std::string& program, const std::vector<std::string>& args, int input, std::string& result,
                const IsolationLimits& limits, const std::atomic<bool>* cancel = nullptr);

// Caps this process's address space at what it has mapped now plus bytes;
// false when the cap could not be set. Under AddressSanitizer, which reserves
// far more address space than any cap allows, nothing is capped and the call
// succeeds.
bool LimitOwnAddressSpace(int64_t bytes);

}  // namespace platform

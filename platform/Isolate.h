// Runs decoding work for untrusted data in a child process of its own, so that
// a crash, a hang or a runaway allocation inside a third-party decoder costs
// only the child: the editor sees a failed read and keeps its document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct IsolationLimits {
  int timeLimitMs = 2000;                      // wall time from the start to the child's end, and its processor time
  size_t outputLimit = size_t(16) << 20;       // bytes the child may hand back
  int64_t memoryLimit = int64_t(1) << 30;      // address space the child may add (not under AddressSanitizer)
};

// Forks, runs work in the child and hands back what it put into its string.
// False when the work reported failure, the child died, ran past a limit or
// produced more than outputLimit bytes; result is then empty. The child runs
// in a process group of its own, which is killed before the call returns, so
// nothing it started outlives it, and ends with the editor should the editor
// be killed meanwhile; it keeps no file descriptor of the editor
// (the display connection included) but the pipe of its result, writes no
// files and shares no output with the parent but the result.
bool RunIsolated(const std::function<bool(std::string& out)>& work, std::string& result,
                 const IsolationLimits& limits = IsolationLimits());

}  // namespace platform

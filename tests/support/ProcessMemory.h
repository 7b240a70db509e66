// This process's own memory as /proc tells it, for the tests that hold a
// read or a dialog to a peak.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace test_support {

// A size field of /proc/self/status ("VmHWM:", "VmRSS:") in bytes; -1 when it is missing.
inline int64_t MemoryField(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field))) * 1024;
  return -1;
}

// Starts the peak (VmHWM) again from what is resident now; false when the
// system refuses.
inline bool ResetPeak() {
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5" << std::flush;
  return bool(reset);
}

}  // namespace test_support

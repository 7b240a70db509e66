// The system's font configuration, read on a thread of its own while the
// program starts: parsing it is a large part of the first text a window lays
// out, and nothing needs it before the application object exists.
#pragma once

#include <thread>

namespace platform {

class FontConfigurationLoad {
 public:
  // Starts reading the configuration; without a thread the first font lookup reads it.
  FontConfigurationLoad();
  ~FontConfigurationLoad() { Wait(); }
  FontConfigurationLoad(const FontConfigurationLoad&) = delete;
  FontConfigurationLoad& operator=(const FontConfigurationLoad&) = delete;

  // Waits until the configuration is read, so that no lookup reads it a second time.
  void Wait();

 private:
  std::thread m_thread;
};

}  // namespace platform

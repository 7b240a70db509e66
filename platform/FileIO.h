// Whole-file reads and safe writes: a write goes to a temporary file in the
// target's folder and is renamed over the target only when it is complete, so
// a failed save never destroys the file that was there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// False when the file is missing, unreadable or larger than maxBytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes = int64_t(1) << 30);
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data);
bool FileExists(const std::string& path);
int64_t FileLength(const std::string& path);  // -1 when missing

}  // namespace platform

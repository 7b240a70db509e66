// Whole-file reads and safe writes: a write goes to a temporary file in the
// target's folder, is synced and renamed over the target only when it is
// complete, and the folder is synced after the rename, so neither a failed
// save nor a power cut destroys the file that was there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// False when the file is missing, unreadable or larger than maxBytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes = int64_t(1) << 30);
// False when the file could not be written and renamed, or its folder not synced.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data);
bool FileExists(const std::string& path);
int64_t FileLength(const std::string& path);  // -1 when missing

}  // namespace platform

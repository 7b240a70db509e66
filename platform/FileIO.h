// Whole-file reads and safe writes: a write goes to a temporary file in the
// target's folder, is synced and renamed over the target only when it is
// complete, and the folder is synced after the rename, so neither a failed
// save nor a power cut destroys the file that was there.
//
// Paths are the file system's bytes as they stand (no text conversion), so a
// name that is not UTF-8 opens and saves like any other.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// False when the file is missing, unreadable, not a regular file or larger
// than maxBytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes = int64_t(1) << 30);
// Reads the file's first headBytes, then as much of the file in all as
// needed(bytes, count, fileSize) asks of the bytes read so far, again and
// again until it asks for no more than it has, so that a reader that knows
// from the headers what it can use never reads the rest. False as
// ReadWholeFile. With openFile, the file is left open for the caller, who
// closes that descriptor.
bool ReadFileAsNeeded(const std::string& path, std::vector<uint8_t>& out, size_t headBytes,
                      const std::function<size_t(const uint8_t*, size_t, int64_t)>& needed, int* openFile = nullptr);
// False when any step failed: the folder could not be opened, a write, the
// sync or the close of the temporary file failed (a full disk among others),
// or the rename. The temporary file is then removed and an old file of that
// name is left byte for byte as it was. The one failure after the rename is
// the sync of the folder: the new file is in place, but may not survive a
// power cut, so the write still counts as failed. A link is followed: its
// target is replaced.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data);
bool FileExists(const std::string& path);  // a regular file
int64_t FileLength(const std::string& path);  // -1 when missing
// Anything at all has that name: a file, a folder, a link (even a broken one).
bool PathExists(const std::string& path);

// The steps of WriteFileAtomic, for tests that make one of them fail as a
// full or failing disk would. A failing write first writes half of what it
// was given, as a disk that fills up midway does.
enum class WriteStep { None, Write, Sync, Close, Rename, FolderSync };
// The step fails with the error in every later WriteFileAtomic until the
// seam is set back to None.
void FailWriteStep(WriteStep step, int error = ENOSPC);

}  // namespace platform

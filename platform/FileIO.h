// Whole-file reads and safe writes: a write goes to a temporary file in the
// target's folder, is synced and renamed over the target only when it is
// complete, and the folder is synced after the rename, so neither a failed
// save nor a power cut destroys the file that was there.
//
// A save keeps the file what it was: its owner, group, mode, access list and
// extended attributes, and its other hard-link names. Where the temporary
// file cannot take all of these, the file is written in place instead: a
// synced copy of its old bytes is made first (beside it, else in the user's
// state folder, $XDG_STATE_HOME/Vexa or ~/.local/state/Vexa), put back on
// any failure and removed once the new bytes are synced, so that even a
// kill or a power cut midway leaves the old bytes on the disk. Where no copy
// can be made, the save is refused and the file left as it was.
//
// Paths are the file system's bytes as they stand (no text conversion), so a
// name that is not UTF-8 opens and saves like any other.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

// A file named inside a folder that is held open, so that what is read or
// written is in that folder even when its path has since been swapped.
struct FileAt {
  int folder = -1;
  std::string name;
};

// False when the file is missing, unreadable, not a regular file or larger
// than maxBytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes = int64_t(1) << 30);
// The same for a file in a held folder; a link in that name is not followed.
bool ReadWholeFile(const FileAt& file, std::vector<uint8_t>& out, int64_t maxBytes = int64_t(1) << 30);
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
// target is written, and a dangling link's target is created. A file the
// caller may not write (read-only, another user's) is refused (EACCES) and
// left as it is. Written in place, a failed save puts the old bytes back
// from their copy; where even that fails, the copy stays (OldBytesKeptIn).
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data);
bool FileExists(const std::string& path);  // a regular file
int64_t FileLength(const std::string& path);  // -1 when missing
// Anything at all has that name: a file, a folder, a link (even a broken one).
bool PathExists(const std::string& path);

// How a whole file is written. Durable is WriteFileAtomic's way. Private is
// for files that only this run reads and that need not outlive a power cut:
// mode 0600 whatever the old file had, no sync of the file or the folder.
enum class WriteMode { Durable, Private };
// Writes the whole file at that name of the held folder, or leaves it as it
// was; the one writer behind WriteFileAtomic and the private files.
bool WriteFileAt(const FileAt& file, const uint8_t* data, size_t size, WriteMode mode);

// After a save in place that failed and could not put the old bytes back:
// the path of the copy that holds them, left for the user. Empty after any
// other save on this thread.
std::string OldBytesKeptIn();

// The steps of WriteFileAtomic, for tests that make one of them fail as a
// full or failing disk would. A failing write first writes half of what it
// was given, as a disk that fills up midway does. Chown and Chmod are the
// temporary file taking the old owner and mode. A save in place takes, in
// order: UnnamedCopy (a file without a name for the copy; failing, it
// stands for a file system without them, and the copy is named from the
// start), Copy (the old bytes into their copy), CopySync (the copy's name
// and folder), Write, Truncate, Sync, Close, then DropCopy (the copy's
// removal, watched only) or, after a failure, Restore (the old bytes back).
enum class WriteStep {
  None, Write, Sync, Close, Rename, FolderSync, Chown, Chmod,
  UnnamedCopy, Copy, CopySync, Truncate, Restore, DropCopy
};
// The step fails with the error in every later WriteFileAtomic until the
// seam is set back to None.
void FailWriteStep(WriteStep step, int error = ENOSPC);
// The same for several steps at once.
void FailWriteSteps(std::initializer_list<WriteStep> steps, int error = ENOSPC);
// Called just before each step of every later write (nullptr: no call), so
// that a test can hold a save midway.
void WatchWriteSteps(void (*watcher)(WriteStep step));

}  // namespace platform

// A folder of files that must not outlive the program, whichever way it
// ends: besides the ordinary shutdown, a SIGTERM, SIGINT or SIGHUP (a logout,
// a closed terminal, a kill) and a lost display connection, after which the
// toolkit ends the program through exit(), or a SIGPIPE from writing to it.
// The same goes for the temporary file of a save that a signal interrupts,
// and for a file that it was writing in place, which gets its old bytes back.
// The signal handler uses only calls that are safe in a handler, on names
// and open descriptors taken beforehand, then lets the signal end the
// program as it would have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Watches one folder at a time, a later call replacing the earlier one.
// folderFd is an open descriptor of the folder and baseFd one of the folder
// it was made in under that name, both kept open by the caller until
// ForgetFolderAtExit. The folder is expected to hold plain files only. Its
// own entry goes only while that name still holds the same folder.
void RemoveFolderAtExit(int baseFd, const std::string& name, int folderFd);
// Stops watching the folder of that descriptor, when it is the one watched.
void ForgetFolderAtExit(int folderFd);
// Removes such a folder now, as the handler would: its entries through
// folderFd, then its own entry in baseFd while that name still holds the
// same folder. True when the folder's entry is gone.
bool RemoveFolderNow(int baseFd, const std::string& name, int folderFd);

// The file a save is about to create in the folder of folderFd (kept open
// until ForgetFileAtExit), removed if the program ends before the save has
// renamed or removed it. One file at a time.
void RemoveFileAtExit(int folderFd, const std::string& name);
void ForgetFileAtExit();

// A file being written in place, with a synced copy of its old bytes in
// copyFd (named copyName in the folder of copyFolderFd; all kept open by the
// caller): if the program ends before ForgetRestoreAtExit, the copy's first
// size bytes are written back over the file through fd, and the copy is
// removed once they are on the disk; when they cannot be, the copy stays.
// Only the thread that called this writes them back, so that the restore
// never runs beside that thread's own writes: a signal taken by another
// thread is handed on to it. One file at a time.
void RestoreFileAtExit(int fd, int copyFd, int64_t size, int copyFolderFd, const std::string& copyName);
void ForgetRestoreAtExit();

// Writes the first size bytes of fromFd over toFd, cuts toFd to that length
// and syncs it; false (with errno) when any of it failed. Only calls that
// are safe in a signal handler.
bool CopyFileBytes(int fromFd, int toFd, int64_t size);

}  // namespace platform

// Files private to one running copy of the program: a folder made with a
// random name and mode 0700, and files in it written whole (mode 0600, under
// a temporary name, then renamed into place), through the folder's own
// descriptor so that a swapped path leads nowhere. The folder goes with the
// program, also when a signal or a lost display ends it; one left by a copy
// that died harder is removed by the next start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileIO.h"

namespace platform {

// The folder that temporary files go under, as the environment's bytes:
// TMP, else TEMP, else TMPDIR, each only when it names a folder by an
// absolute path, else /tmp; "" when not even that is a folder.
std::string TemporaryBase();

// The id of the calling thread.
uint32_t CurrentThreadId();

// A new private folder under base, "Vexa-<process id>-<random>", removed
// with its contents when the object goes or the program ends. Path() is ""
// when it could not be made. The folder stays locked (flock) while it is in
// use, so no other copy takes it for abandoned, whatever its name says.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string& base);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // The folder as it was made, held open: files reached through it stay in
  // it even when its path is swapped for something else. -1 without one.
  int Descriptor() const { return m_fd; }

 private:
  std::string m_path;
  std::string m_name;
  int m_baseFd = -1;
  int m_fd = -1;
};

// Removes the private folders under base that copies of the program left
// behind: only real folders (no links) of this user, named for a process
// that no longer runs and locked by no one. Their plain files go with them;
// anything else keeps a folder where it is. Returns the number removed.
int RemoveAbandonedFolders(const std::string& base);

// Writes the whole file or nothing: the bytes go to a sibling temporary file
// (mode 0600, not synced) which then replaces the target.
bool WritePrivateFile(const std::string& path, const uint8_t* data, size_t size);
bool WritePrivateFile(const FileAt& file, const uint8_t* data, size_t size);
// Renames a file, replacing a file of the new name.
bool RenameFile(const std::string& from, const std::string& to);
bool RenameFile(const FileAt& from, const FileAt& to);
bool RemoveFile(const std::string& path);
bool RemoveFile(const FileAt& file);
// The names (not paths) of the plain files in a folder, sorted.
std::vector<std::string> ListFileNames(const std::string& folder);
std::vector<std::string> ListFileNames(int folderFd);

}  // namespace platform

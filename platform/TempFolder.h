// Files private to one running copy of the program: a folder made with the
// system's safe call (random name, mode 0700) and files in it written whole
// (mode 0600, under a temporary name, then renamed into place).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The folder that temporary files go under: TMP when set and not empty, else
// TEMP, else the system's temporary folder.
std::string TemporaryBase();

// The id of the calling thread.
uint32_t CurrentThreadId();

// A new private folder under base, removed with its contents when the object
// goes. Path() is "" when it could not be made.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string& base);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Writes the whole file or nothing: the bytes go to a sibling temporary file
// (mode 0600, truncated) which then replaces the target.
bool WritePrivateFile(const std::string& path, const uint8_t* data, size_t size);
// Renames a file, replacing a file of the new name.
bool RenameFile(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
// The names (not paths) of the plain files in a folder.
std::vector<std::string> ListFileNames(const std::string& folder);

}  // namespace platform

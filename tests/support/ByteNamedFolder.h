// A folder of a test's own in the temporary folder, removed with all it
// holds when it goes out of scope, whatever bytes the names inside hold.
// Qt's temporary folder reads names as UTF-8 and cannot remove a file whose
// name is not, so tests that make such files make them here.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class ByteNamedFolder {
 public:
  ByteNamedFolder() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::string name = (base / "vexa-test-XXXXXX").string();
    if (::mkdtemp(name.data())) m_path = name;
  }
  ~ByteNamedFolder() {
    if (m_path.empty()) return;
    std::error_code ignored;  // nothing is left to do about a folder that will not go
    std::filesystem::remove_all(m_path, ignored);
  }
  ByteNamedFolder(const ByteNamedFolder&) = delete;
  ByteNamedFolder& operator=(const ByteNamedFolder&) = delete;

  bool isValid() const { return !m_path.empty(); }
  // The folder's path, empty when it could not be made.
  const std::string& path() const { return m_path; }
  std::string filePath(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// A folder of a test's own in the temporary folder, removed with everything
// in it by its bytes: Qt's temporary folder cannot remove a name that is not
// UTF-8, and the tests of such names would leave it behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexa-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool isValid() const { return !m_path.empty(); }
  const std::string& path() const { return m_path; }
  std::string filePath(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

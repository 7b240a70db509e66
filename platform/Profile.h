// Private-profile (INI) files of sections and "key=value" lines: sections and
// keys match case-insensitively, values are taken as they stand (no escapes,
// one pair of enclosing quotes dropped), a missing file, section or key gives
// the default. Files are UTF-8 and are written whole, under a temporary name
// that replaces the old file only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A settings file is a few hundred bytes; a larger file than this is not
// read, so none is written either.
constexpr int64_t kMaxProfileBytes = int64_t(1) << 20;

class Profile {
 public:
  // Reads the file; a missing or unreadable file gives an empty profile.
  bool Load(const std::string& path);
  // Load for a change of the file: true when it was read or does not exist
  // yet (a link whose target does not exist counts so: the save creates the
  // target). A file that exists but cannot be read (too large, no
  // permission, a loop of links) is not this program's to replace with the
  // few keys it knows.
  bool LoadForUpdate(const std::string& path);
  // Writes the lines (making the file's folders); false, writing nothing,
  // when the file would be larger than Load reads.
  bool Save(const std::string& path) const;

  std::string Get(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  // Replaces the key in place, or adds it at the end of its section, or adds
  // the section at the end. False, changing nothing, for a value with a line
  // break, which the file cannot hold.
  bool Set(const std::string& section, const std::string& key, const std::string& value);

  const std::vector<std::string>& Lines() const { return m_lines; }

 private:
  std::vector<std::string> m_lines;
};

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path);
// Creates the file (and its folder) when missing; false when the value
// cannot be stored, the file cannot be read or cannot be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path);

// Qt's own dialogs keep their history, last folder and custom colours in a
// file of the toolkit's beside the program's settings. The program stores
// nothing between runs beyond its own settings file, so from this call on
// the toolkit's settings are neither read nor written. Safe to call again.
void DiscardToolkitSettings();

}  // namespace platform

#include "platform/Profile.h"

#include <sys/stat.h>

#include <QSettings>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/FileIO.h"
#include "platform/TextCase.h"

namespace platform {

namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The section a line opens, or false when it opens none.
bool SectionOf(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  const size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

// The key and value of a line, or false for blanks, comments and lines without "=".
bool PairOf(const std::string& line, std::string& key, std::string& value) {
  const std::string t = Trim(line);
  if (t.empty() || t.front() == ';') return false;
  const size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return !key.empty();
}

// Makes the folder of the file and those above it, by the path's bytes.
bool MakeFolderOf(const std::string& path) {
  const size_t at = path.find_last_of('/');
  if (at == std::string::npos || at == 0) return true;
  const std::filesystem::path folder(path.substr(0, at));
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

// No file is there to lose: nothing of that name, or a link whose target
// does not exist yet, which the save creates as it does an icon's.
bool NoFileYet(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

bool Profile::Load(const std::string& path) {
  m_lines.clear();
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, kMaxProfileBytes)) return false;
  std::string text(bytes.begin(), bytes.end());
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    m_lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

bool Profile::LoadForUpdate(const std::string& path) { return Load(path) || NoFileYet(path); }

bool Profile::Save(const std::string& path) const {
  std::string text;
  for (const std::string& line : m_lines) text += line + "\n";
  // A file the reader would refuse is never written: the old one stays readable.
  if (int64_t(text.size()) > kMaxProfileBytes) return false;
  if (!MakeFolderOf(path)) return false;
  return WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string Profile::Get(const std::string& section, const std::string& key, const std::string& defaultValue) const {
  bool inSection = false;
  std::string name, k, v;
  for (const std::string& line : m_lines) {
    if (SectionOf(line, name)) inSection = SameTextNoCase(name, section);
    else if (inSection && PairOf(line, k, v) && SameTextNoCase(k, key)) return v;
  }
  return defaultValue;
}

bool Profile::Set(const std::string& section, const std::string& key, const std::string& value) {
  // A line break would end the value early and start lines of its own.
  if (value.find_first_of("\r\n") != std::string::npos) return false;
  const std::string pair = key + "=" + value;
  bool inSection = false;
  size_t last = std::string::npos;  // the section's last non-blank line
  std::string name, k, v;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (SectionOf(m_lines[i], name)) {
      if (inSection) break;
      inSection = SameTextNoCase(name, section);
      if (inSection) last = i;
    } else if (inSection) {
      if (PairOf(m_lines[i], k, v) && SameTextNoCase(k, key)) {
        m_lines[i] = pair;
        return true;
      }
      if (!Trim(m_lines[i]).empty()) last = i;
    }
  }
  if (last != std::string::npos) {
    m_lines.insert(m_lines.begin() + long(last) + 1, pair);
    return true;
  }
  if (!m_lines.empty() && !Trim(m_lines.back()).empty()) m_lines.emplace_back();
  m_lines.push_back("[" + section + "]");
  m_lines.push_back(pair);
  return true;
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path) {
  Profile p;
  p.Load(path);
  return p.Get(section, key, defaultValue);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path) {
  Profile p;
  return p.LoadForUpdate(path) && p.Set(section, key, value) && p.Save(path);
}

void DiscardToolkitSettings() {
  // A folder that can never exist: every read finds nothing and every write
  // fails quietly, whatever the dialogs keep.
  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, "/dev/null/");
}

}  // namespace platform

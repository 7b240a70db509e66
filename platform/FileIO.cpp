#include "platform/FileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {
QString Path(const std::string& p) { return QString::fromStdString(p); }
}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes) {
  QFile f(Path(path));
  if (path.empty() || !f.open(QIODevice::ReadOnly)) return false;
  const int64_t n = f.size();
  if (n < 0 || n > maxBytes) return false;
  try {
    out.resize(size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return n == 0 || f.read(reinterpret_cast<char*>(out.data()), n) == n;
}

bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data) {
  if (path.empty()) return false;
  QSaveFile f(Path(path));
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (!data.empty() && f.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) != qint64(data.size())) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

bool FileExists(const std::string& path) { return !path.empty() && QFileInfo(Path(path)).isFile(); }

int64_t FileLength(const std::string& path) {
  QFileInfo fi(Path(path));
  return fi.isFile() ? fi.size() : -1;
}

}  // namespace platform

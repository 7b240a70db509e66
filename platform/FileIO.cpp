#include "platform/FileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {
QString Path(const std::string& p) { return QString::fromStdString(p); }

// Makes a rename in the folder durable: until the folder itself is synced, a
// power cut may bring back the old entry. Folders on file systems that cannot
// sync them count as synced. A link is synced where its target lies, where
// the saved file was renamed.
bool SyncFolderOf(const QString& file) {
  const QString target = QFileInfo(file).canonicalFilePath();
  const QByteArray folder = QFile::encodeName(QFileInfo(target.isEmpty() ? file : target).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}
}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes) {
  QFile f(Path(path));
  // Only regular files: opening a pipe or a device named as a document would
  // wait for a writer, or read without end.
  if (path.empty() || !QFileInfo(f).isFile() || !f.open(QIODevice::ReadOnly)) return false;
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
  return f.commit() && SyncFolderOf(Path(path));
}

bool FileExists(const std::string& path) { return !path.empty() && QFileInfo(Path(path)).isFile(); }

int64_t FileLength(const std::string& path) {
  QFileInfo fi(Path(path));
  return fi.isFile() ? fi.size() : -1;
}

}  // namespace platform

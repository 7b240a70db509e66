#include "platform/TempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/ExitCleanup.h"

namespace platform {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

std::string TemporaryBase() {
  for (const char* name : {"TMP", "TEMP"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return value.toStdString();
  }
  return QDir::tempPath().toStdString();
}

uint32_t CurrentThreadId() { return uint32_t(::gettid()); }

namespace {

constexpr char kFolderPrefix[] = "Vexa-";

// The process a private folder's name gives, or 0 when the name is not one
// of ours: "Vexa-", the decimal id, "-", six characters.
pid_t OwnerOfName(const char* name) {
  const size_t prefix = sizeof kFolderPrefix - 1;
  if (std::strncmp(name, kFolderPrefix, prefix) != 0) return 0;
  const char* p = name + prefix;
  int64_t pid = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 10; ++p, ++digits) pid = pid * 10 + (*p - '0');
  if (digits == 0 || *p != '-' || std::strlen(p + 1) != 6 || pid <= 0 || pid > INT32_MAX) return 0;
  return pid_t(pid);
}

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Removes the plain files of a folder through its descriptor; false when
// anything else is in it or an entry could not be removed.
bool EmptyFolder(int fd) {
  DIR* dir = ::fdopendir(::dup(fd));
  if (!dir) return false;
  bool emptied = true;
  while (const struct dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    emptied &= ::unlinkat(fd, e->d_name, 0) == 0;
  }
  ::closedir(dir);
  return emptied;
}

}  // namespace

int RemoveAbandonedFolders(const std::string& base) {
  const int baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (baseFd < 0) return 0;
  DIR* dir = ::fdopendir(::dup(baseFd));
  int removed = 0;
  while (dir) {
    const struct dirent* e = ::readdir(dir);
    if (!e) break;
    const pid_t owner = OwnerOfName(e->d_name);
    if (owner == 0 || owner == ::getpid() || ProcessRuns(owner)) continue;
    // Opened without following a link, then checked on what was opened: a
    // link or another user's folder planted under that name is left alone.
    const int fd = ::openat(baseFd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // The lock settles it: a copy that still runs (in another process
    // namespace, say, where its id means nothing here) holds it.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && EmptyFolder(fd) && ::unlinkat(baseFd, e->d_name, AT_REMOVEDIR) == 0)
      ++removed;
    ::close(fd);
  }
  if (dir) ::closedir(dir);
  ::close(baseFd);
  return removed;
}

PrivateFolder::PrivateFolder(const std::string& base) {
  RemoveAbandonedFolders(base);
  // QTemporaryDir makes the folder with a random name and mode 0700, failing
  // rather than reusing a folder someone else made.
  QTemporaryDir dir(QDir(Q(base)).filePath(QString("%1%2-XXXXXX").arg(kFolderPrefix).arg(::getpid())));
  if (!dir.isValid()) return;
  const std::string path = dir.path().toStdString();
  m_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    return;  // QTemporaryDir removes it
  }
  dir.setAutoRemove(false);
  m_path = path;
  RemoveFolderAtExit(m_path, m_fd);
}

PrivateFolder::~PrivateFolder() {
  if (m_path.empty()) return;
  QDir(Q(m_path)).removeRecursively();
  ForgetFolderAtExit(m_fd);
  ::close(m_fd);
}

bool WritePrivateFile(const std::string& path, const uint8_t* data, size_t size) {
  if (path.empty()) return false;
  const std::string temp = path + ".part";
  QFile::remove(Q(temp));
  {
    QFile f(Q(temp));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
      return false;
    const bool written = size == 0 || f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    f.close();
    if (!written || f.error() != QFileDevice::NoError) {
      QFile::remove(Q(temp));
      return false;
    }
  }
  if (!RenameFile(temp, path)) {
    QFile::remove(Q(temp));
    return false;
  }
  return true;
}

bool RenameFile(const std::string& from, const std::string& to) {
  // POSIX rename replaces the target in one step.
  return !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

std::vector<std::string> ListFileNames(const std::string& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  const QStringList list = QDir(Q(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  names.reserve(size_t(list.size()));
  for (const QString& n : list) names.push_back(n.toStdString());
  return names;
}

}  // namespace platform

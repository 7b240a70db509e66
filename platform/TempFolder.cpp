#include "platform/TempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ExitCleanup.h"

namespace platform {

namespace {

// A folder the environment names that can hold private folders: an absolute
// path, so nothing lands in the working folder, of a folder that exists.
bool UsableBase(const char* value) {
  struct stat st;
  return value && value[0] == '/' && ::stat(value, &st) == 0 && S_ISDIR(st.st_mode);
}

// folder + "/" + name, without doubling a slash the folder ends with.
std::string Joined(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string TemporaryBase() {
  // TMPDIR and /tmp are the system's own rule, as Qt follows it; taken as
  // bytes, since a folder's name need not be UTF-8.
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (UsableBase(value)) return value;
  }
  return UsableBase("/tmp") ? "/tmp" : "";
}

uint32_t CurrentThreadId() { return uint32_t(::gettid()); }

namespace {

constexpr char kFolderPrefix[] = "Vexa-";
constexpr size_t kRandomChars = 6;

// The process a private folder's name gives, or 0 when the name is not one
// of ours: "Vexa-", the decimal id, "-", six characters.
pid_t OwnerOfName(const char* name) {
  const size_t prefix = sizeof kFolderPrefix - 1;
  if (std::strncmp(name, kFolderPrefix, prefix) != 0) return 0;
  const char* p = name + prefix;
  int64_t pid = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 10; ++p, ++digits) pid = pid * 10 + (*p - '0');
  if (digits == 0 || *p != '-' || std::strlen(p + 1) != kRandomChars || pid <= 0 || pid > INT32_MAX) return 0;
  return pid_t(pid);
}

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// A new folder "Vexa-<pid>-<random>" in the base, mode 0700, made by this
// call and no one else (mkdirat fails on any name that exists).
bool MakeFolder(int baseFd, std::string& name) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 32; ++attempt) {
    unsigned char random[kRandomChars];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return false;
    name = kFolderPrefix + std::to_string(::getpid()) + "-";
    for (unsigned char r : random) name += kChars[r % (sizeof kChars - 1)];
    if (::mkdirat(baseFd, name.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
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
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && RemoveFolderNow(baseFd, e->d_name, fd))
      ++removed;
    ::close(fd);
  }
  if (dir) ::closedir(dir);
  ::close(baseFd);
  return removed;
}

PrivateFolder::PrivateFolder(const std::string& base) {
  if (base.empty()) return;
  RemoveAbandonedFolders(base);
  m_baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_baseFd < 0) return;
  if (MakeFolder(m_baseFd, m_name)) {
    m_fd = ::openat(m_baseFd, m_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // What was opened must be the folder just made: this user's, private.
    struct stat st;
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
      m_path = Joined(base, m_name);
      RemoveFolderAtExit(m_baseFd, m_name, m_fd);
      return;
    }
    if (m_fd >= 0) {
      RemoveFolderNow(m_baseFd, m_name, m_fd);
      ::close(m_fd);
    }
    m_fd = -1;
  }
  ::close(m_baseFd);
  m_baseFd = -1;
}

PrivateFolder::~PrivateFolder() {
  if (m_fd < 0) return;
  RemoveFolderNow(m_baseFd, m_name, m_fd);
  ForgetFolderAtExit(m_fd);
  ::close(m_fd);
  ::close(m_baseFd);
}

namespace {

// The folder of a path and the name in it, the folder held open.
struct Opened {
  int folder = -1;
  std::string name;
  explicit Opened(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!path.empty() && !name.empty()) folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~Opened() {
    if (folder >= 0) ::close(folder);
  }
  FileAt At() const { return {folder, name}; }
};

}  // namespace

bool WritePrivateFile(const std::string& path, const uint8_t* data, size_t size) {
  const Opened at(path);
  return WritePrivateFile(at.At(), data, size);
}

bool WritePrivateFile(const FileAt& file, const uint8_t* data, size_t size) {
  return WriteFileAt(file, data, size, WriteMode::Private);
}

bool RenameFile(const std::string& from, const std::string& to) {
  // POSIX rename replaces the target in one step.
  return !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
}

bool RenameFile(const FileAt& from, const FileAt& to) {
  return from.folder >= 0 && to.folder >= 0 && !from.name.empty() && !to.name.empty() &&
         ::renameat(from.folder, from.name.c_str(), to.folder, to.name.c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

bool RemoveFile(const FileAt& file) {
  return file.folder >= 0 && !file.name.empty() && ::unlinkat(file.folder, file.name.c_str(), 0) == 0;
}

std::vector<std::string> ListFileNames(const std::string& folder) {
  if (folder.empty()) return {};
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<std::string> names = ListFileNames(fd);
  ::close(fd);
  return names;
}

std::vector<std::string> ListFileNames(int folderFd) {
  std::vector<std::string> names;
  const int copy = folderFd >= 0 ? ::dup(folderFd) : -1;
  DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!dir) {
    if (copy >= 0) ::close(copy);
    return names;
  }
  // The copy shares the descriptor's reading position: start from the top.
  ::rewinddir(dir);
  while (const struct dirent* e = ::readdir(dir)) {
    struct stat st;
    const bool plain = e->d_type == DT_REG ||
                       (e->d_type == DT_UNKNOWN && ::fstatat(folderFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISREG(st.st_mode));
    if (plain) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform

#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ExitCleanup.h"

namespace platform {

namespace {

int g_failError = 0;
void (*g_watcher)(WriteStep) = nullptr;
uint32_t g_failSteps = 0;  // the steps that fail, one bit each
// The copy a failed save in place had to leave; per thread, like errno.
thread_local std::string g_keptCopy;

constexpr uint32_t Bit(WriteStep step) { return uint32_t(1) << int(step); }

// Closes a descriptor when its scope ends, unless it was handed on.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Every byte from offset on, through short writes and interruptions; a
// write that takes nothing counts as a full disk.
bool WriteAll(int fd, const uint8_t* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= size_t(n);
    offset += n;
  }
  return true;
}

// A sync that the file system does not offer (EINVAL) counts as done.
bool SyncNow(int fd) { return ::fsync(fd) == 0 || errno == EINVAL; }

// Some file systems (network ones) report a failed write only when a
// descriptor of the file is closed; closing a copy asks while the file is
// still open, so that a failure can still be mended.
bool CloseCopy(int fd) {
  const int copy = ::dup(fd);
  return copy >= 0 && (::close(copy) == 0 || errno == EINTR);
}

// out grown to n bytes, its bytes from out.size() on read from fd at their
// own offsets, whatever the descriptor's position.
bool ReadUpTo(int fd, std::vector<uint8_t>& out, size_t n) {
  size_t done = out.size();
  try {
    out.resize(n);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return false;
  }
  while (done < n) {
    const ssize_t r = ::pread(fd, out.data() + done, n - done, off_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;  // an error, or the file shrank while being read
    done += size_t(r);
  }
  return true;
}

// The size of an open regular file; -1 for anything else.
int64_t RegularFileSize(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return -1;
  return st.st_size;
}

bool ReadOpened(int fd, std::vector<uint8_t>& out, int64_t maxBytes) {
  out.clear();
  const int64_t n = RegularFileSize(fd);
  return n >= 0 && n <= maxBytes && ReadUpTo(fd, out, size_t(n));
}

// The file a save writes: a link's target, followed link by link so that a
// dangling link's target is created; a relative target lies in the link's
// own folder.
bool ResolvedTarget(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;  // a new file
    if (!S_ISLNK(st.st_mode)) return true;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf) return false;
    std::string next(buf, size_t(n));
    const size_t slash = target.find_last_of('/');
    if (next[0] != '/' && slash != std::string::npos) next.insert(0, target, 0, slash + 1);
    target = std::move(next);
  }
  errno = ELOOP;
  return false;
}

// The names of a file's extended attributes, the access list among them;
// false when they cannot be listed.
bool AttributeNames(int fd, std::vector<std::string>& names) {
  names.clear();
  ssize_t n = ::flistxattr(fd, nullptr, 0);
  if (n < 0) return errno == ENOTSUP;  // a file system without them
  std::vector<char> list(size_t(n) + 1);
  n = ::flistxattr(fd, list.data(), list.size());
  if (n < 0) return false;
  for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(list.data() + at)) + 1) names.emplace_back(list.data() + at);
  return true;
}

// Gives the new file exactly the extended attributes of the old one.
bool CopyAttributes(int from, int to) {
  std::vector<std::string> names, present;
  if (!AttributeNames(from, names) || !AttributeNames(to, present)) return false;
  for (const std::string& name : present)
    if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(to, name.c_str()) != 0)
      return false;
  for (const std::string& name : names) {
    ssize_t n = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (n < 0) return false;
    std::vector<char> value(size_t(n) + 1);
    n = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (n < 0 || ::fsetxattr(to, name.c_str(), value.data(), size_t(n), 0) != 0) return false;
  }
  return true;
}

// A name that no file has yet, as far as anyone can guess: the stem and
// eight random characters.
bool RandomName(const std::string& stem, std::string& name) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[8];
  if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return false;
  name = stem;
  for (unsigned char r : random) name += kChars[r % (sizeof kChars - 1)];
  return true;
}

// The folder's path as the system knows it now, for telling the user.
std::string FolderPath(int folder) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), buf, sizeof buf);
  return n > 0 && size_t(n) < sizeof buf ? std::string(buf, size_t(n)) : std::string();
}

// The user's own folder for the copy of a file's old bytes where the file's
// folder takes none: $XDG_STATE_HOME/Vexa (an absolute path only), else
// ~/.local/state/Vexa, its missing folders made private. -1 when there is
// none, or it is not the user's alone.
int OpenStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  std::string path;
  if (state && state[0] == '/') path = state;
  else if (home && home[0] == '/') path = std::string(home) + "/.local/state";
  else {
    errno = ENOENT;
    return -1;
  }
  path += "/Vexa";
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string level = path.substr(0, at);
    if (!level.empty() && ::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    if (at == std::string::npos) break;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// One whole-file write at a name in a held folder.
class Writer {
 public:
  Writer(const FileAt& file, const uint8_t* data, size_t size, WriteMode mode)
      : m_folder(file.folder), m_name(file.name), m_data(data), m_size(size), m_durable(mode == WriteMode::Durable) {}
  ~Writer() { DropTemporary(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  bool Run();

 private:
  // True (with errno set) when the test seam makes this step fail. Only
  // durable writes pass the seam: the private files are not saves.
  bool SeamFails(WriteStep step) const {
    if (!m_durable) return false;
    if (g_watcher) g_watcher(step);
    if ((g_failSteps & Bit(step)) == 0) return false;
    errno = g_failError;
    return true;
  }
  // A failing write first writes half, as a disk that fills up midway does.
  bool Write(int fd) const {
    const bool fails = SeamFails(WriteStep::Write);
    if (!WriteAll(fd, m_data, fails ? m_size / 2 : m_size, 0)) return false;
    if (fails) errno = g_failError;
    return !fails;
  }
  bool Sync(int fd, WriteStep step) const { return !SeamFails(step) && SyncNow(fd); }

  // Closes and removes the temporary file, if there is one, keeping errno.
  void DropTemporary() {
    const int error = errno;
    if (m_temp.fd >= 0) ::close(m_temp.fd);
    m_temp.fd = -1;
    if (!m_tempName.empty()) ::unlinkat(m_folder, m_tempName.c_str(), 0);
    m_tempName.clear();
    ForgetFileAtExit();
    errno = error;
  }
  bool CreateTemporary(mode_t mode);
  bool TakeIdentity(int oldFd, const struct stat& old);
  bool ReplaceByRename();
  bool WriteInPlace(int fd, const struct stat& old);
  bool CopyOldBytes(int readFd, int64_t size);
  bool CopyOldBytesInto(int folder, int readFd, int64_t size);
  void DropCopy();

  int m_folder;
  const std::string& m_name;
  const uint8_t* m_data;
  size_t m_size;
  bool m_durable;
  Fd m_temp;
  std::string m_tempName;  // while the temporary file has a name
  // The copy of the old bytes of a file written in place, and its folder:
  // the target's own or the state folder (then held in m_stateFolder).
  Fd m_copy;
  Fd m_stateFolder;
  int m_copyFolder = -1;
  std::string m_copyName;
};

bool Writer::Run() {
  if (m_folder < 0 || m_name.empty() || m_name.find('/') != std::string::npos || (!m_data && m_size)) {
    errno = EINVAL;
    return false;
  }
  struct stat old;
  const bool replaces = ::fstatat(m_folder, m_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replaces && errno != ENOENT) return false;
  if (replaces && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (!m_durable) return CreateTemporary(0600) && ReplaceByRename();
  g_keptCopy.clear();
  // A new file gets the usual mode; one that replaces another is private
  // until it has taken the old one's owner and mode.
  if (!replaces) return CreateTemporary(0666) && ReplaceByRename();

  // A file this user may not write is not replaced behind its back.
  if (::faccessat(m_folder, m_name.c_str(), W_OK, AT_EACCESS) != 0) return false;
  Fd current{::openat(m_folder, m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat st;
  if (current.fd < 0 || ::fstat(current.fd, &st) != 0 || st.st_dev != old.st_dev || st.st_ino != old.st_ino)
    return false;
  // A rename would split the file from its other names, or leave it
  // without what the new file could not take.
  if (old.st_nlink == 1 && CreateTemporary(0600)) {
    if (TakeIdentity(current.fd, old)) return ReplaceByRename();
    DropTemporary();
  }
  return WriteInPlace(current.fd, old);
}

// A name beside the target that no file has yet, created with O_EXCL so that
// nothing of another program is ever written over. The name is handed to
// the exit cleanup before the file exists, so that no signal leaves it.
bool Writer::CreateTemporary(mode_t mode) {
  // Short enough for any file system, however long the target's name.
  const std::string stem = "." + m_name.substr(0, 200) + ".";
  for (int attempt = 0; attempt < 32; ++attempt) {
    std::string name;
    if (!RandomName(stem, name)) return false;
    RemoveFileAtExit(m_folder, name);
    m_temp.fd = ::openat(m_folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (m_temp.fd >= 0) {
      m_tempName = std::move(name);
      return true;
    }
    ForgetFileAtExit();
    if (errno != EEXIST) return false;
  }
  return false;
}

// The temporary file takes the old one's attributes (its access list among
// them), owner, group and mode, widened from private to exactly that mode;
// false when any of them does not hold.
bool Writer::TakeIdentity(int oldFd, const struct stat& old) {
  if (!CopyAttributes(oldFd, m_temp.fd)) return false;
  // Taking an owner clears the set-id bits, so the mode comes after.
  if (SeamFails(WriteStep::Chown) || ::fchown(m_temp.fd, old.st_uid, old.st_gid) != 0) return false;
  if (SeamFails(WriteStep::Chmod) || ::fchmod(m_temp.fd, old.st_mode & 07777) != 0) return false;
  struct stat now;
  return ::fstat(m_temp.fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == (old.st_mode & 07777);
}

bool Writer::ReplaceByRename() {
  bool ok = Write(m_temp.fd) && (!m_durable || Sync(m_temp.fd, WriteStep::Sync));
  // Linux frees the descriptor even when close fails or is interrupted.
  const int closed = ::close(m_temp.fd);
  m_temp.fd = -1;
  if (ok && (SeamFails(WriteStep::Close) || (closed != 0 && errno != EINTR))) ok = false;
  if (ok && (SeamFails(WriteStep::Rename) ||
             ::renameat(m_folder, m_tempName.c_str(), m_folder, m_name.c_str()) != 0))
    ok = false;
  if (!ok) return false;
  m_tempName.clear();
  ForgetFileAtExit();
  return !m_durable || Sync(m_folder, WriteStep::FolderSync);
}

// Overwrites the file itself, which so keeps everything it has. A synced
// copy of the old bytes is on the disk before the first byte changes and
// goes only once the new ones are synced, so that whatever ends the save
// (a failure, a signal, a kill, a power cut) leaves the old file, the new
// one, or the old bytes in the copy. A failure puts them back from it.
bool Writer::WriteInPlace(int readFd, const struct stat& old) {
  Fd f{::openat(m_folder, m_name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat st;
  if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || st.st_dev != old.st_dev || st.st_ino != old.st_ino) return false;
  const int64_t size = RegularFileSize(readFd);
  if (size < 0) return false;
  // No copy, no save: the file is not touched.
  if (!CopyOldBytes(readFd, size)) return false;
  RestoreFileAtExit(f.fd, m_copy.fd, size, m_copyFolder, m_copyName);
  const bool done = Write(f.fd) && !SeamFails(WriteStep::Truncate) && ::ftruncate(f.fd, off_t(m_size)) == 0 &&
                    Sync(f.fd, WriteStep::Sync) && !SeamFails(WriteStep::Close) && CloseCopy(f.fd);
  if (done) {
    // From here a signal only takes the copy with it.
    RemoveFileAtExit(m_copyFolder, m_copyName);
    ForgetRestoreAtExit();
    // Watched only: a copy that cannot be removed leaves the save standing.
    if (g_watcher) g_watcher(WriteStep::DropCopy);
    DropCopy();
    return true;
  }
  const int error = errno;
  if (!SeamFails(WriteStep::Restore) && CopyFileBytes(m_copy.fd, f.fd, size)) {
    ForgetRestoreAtExit();
    DropCopy();
  } else {
    // The copy is all that holds the old bytes now: it stays, and the
    // caller can tell the user where.
    ForgetRestoreAtExit();
    const std::string folder = FolderPath(m_copyFolder);
    g_keptCopy = folder.empty() ? m_copyName : folder + "/" + m_copyName;
    m_copyName.clear();
  }
  errno = error;
  return false;
}

// The copy goes beside the file, where the folder takes it, else into the
// state folder; the error is the first place's when neither does.
bool Writer::CopyOldBytes(int readFd, int64_t size) {
  if (CopyOldBytesInto(m_folder, readFd, size)) return true;
  const int error = errno;
  m_stateFolder.fd = OpenStateFolder();
  if (m_stateFolder.fd >= 0 && CopyOldBytesInto(m_stateFolder.fd, readFd, size)) return true;
  errno = error;
  return false;
}

// The copy is written and synced as a file without a name where the file
// system offers one, and named only then, so that a copy found under its
// name is always whole; then its folder is synced.
bool Writer::CopyOldBytesInto(int folder, int readFd, int64_t size) {
  m_copyFolder = folder;
  // Short enough for any file system, however long the target's name.
  const std::string stem = m_name.substr(0, 200) + ".old-";
  // The seam failing here stands for a file system that has no such files.
  const bool offered = !SeamFails(WriteStep::UnnamedCopy);
  m_copy.fd = offered ? ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
  const bool unnamed = m_copy.fd >= 0;
  if (!unnamed) {
    if (offered && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    for (int attempt = 0; attempt < 32 && m_copy.fd < 0; ++attempt) {
      std::string name;
      if (!RandomName(stem, name)) return false;
      RemoveFileAtExit(folder, name);
      m_copy.fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (m_copy.fd >= 0) m_copyName = std::move(name);
      else ForgetFileAtExit();
      if (m_copy.fd < 0 && errno != EEXIST) return false;
    }
    if (m_copy.fd < 0) return false;
  }
  bool ok = !SeamFails(WriteStep::Copy) && CopyFileBytes(readFd, m_copy.fd, size) && !SeamFails(WriteStep::CopySync);
  for (int attempt = 0; ok && unnamed && m_copyName.empty() && attempt < 32; ++attempt) {
    std::string name;
    ok = RandomName(stem, name);
    if (!ok) break;
    // Without the right to link a descriptor itself, through its /proc name.
    if (::linkat(m_copy.fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ||
        ((errno == ENOENT || errno == EPERM) &&
         ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(m_copy.fd)).c_str(), folder, name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0))
      m_copyName = std::move(name);
    else ok = errno == EEXIST;
  }
  ok = ok && !m_copyName.empty() && SyncNow(folder);
  // Whole now, the copy is no longer the exit's to remove.
  ForgetFileAtExit();
  if (!ok) DropCopy();
  return ok;
}

// Closes the copy and removes its name, if it has one, keeping errno; the
// folder is synced so that the name does not come back after a power cut.
void Writer::DropCopy() {
  const int error = errno;
  if (!m_copyName.empty()) {
    if (::unlinkat(m_copyFolder, m_copyName.c_str(), 0) == 0) SyncNow(m_copyFolder);
    m_copyName.clear();
  }
  ForgetFileAtExit();
  if (m_copy.fd >= 0) ::close(m_copy.fd);
  m_copy.fd = -1;
  errno = error;
}

}  // namespace

void FailWriteStep(WriteStep step, int error) { FailWriteSteps({step}, error); }

void FailWriteSteps(std::initializer_list<WriteStep> steps, int error) {
  g_failSteps = 0;
  for (WriteStep step : steps)
    if (step != WriteStep::None) g_failSteps |= Bit(step);
  g_failError = error;
}

std::string OldBytesKeptIn() { return g_keptCopy; }

void WatchWriteSteps(void (*watcher)(WriteStep step)) { g_watcher = watcher; }

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes) {
  if (path.empty()) return false;
  // Non-blocking, and only regular files: opening a pipe or a device named as
  // a document would wait for a writer, or read without end.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  return ReadOpened(f.fd, out, maxBytes);
}

bool ReadWholeFile(const FileAt& file, std::vector<uint8_t>& out, int64_t maxBytes) {
  if (file.folder < 0 || file.name.empty()) return false;
  Fd f{::openat(file.folder, file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW)};
  return ReadOpened(f.fd, out, maxBytes);
}

bool WriteFileAt(const FileAt& file, const uint8_t* data, size_t size, WriteMode mode) {
  return Writer(file, data, size, mode).Run();
}

bool ReadFileAsNeeded(const std::string& path, std::vector<uint8_t>& out, size_t headBytes,
                      const std::function<size_t(const uint8_t*, size_t, int64_t)>& needed, int* openFile) {
  out.clear();
  if (path.empty()) return false;
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  const int64_t n = RegularFileSize(f.fd);
  if (n < 0 || !ReadUpTo(f.fd, out, size_t(std::min<int64_t>(n, int64_t(headBytes))))) return false;
  for (;;) {
    const size_t want = std::min<size_t>(size_t(n), needed(out.data(), out.size(), n));
    if (want > out.size()) {
      if (!ReadUpTo(f.fd, out, want)) return false;
      continue;
    }
    out.resize(want);
    if (openFile) {
      *openFile = f.fd;
      f.fd = -1;
    }
    return true;
  }
}

bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data) {
  if (path.empty()) return false;
  std::string target;
  if (!ResolvedTarget(path, target)) return false;
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return false;
  // Opened first: a folder that cannot be synced fails the save before
  // anything in it has changed.
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return false;
  return WriteFileAt({dir.fd, name}, data.data(), data.size(), WriteMode::Durable);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileLength(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

}  // namespace platform

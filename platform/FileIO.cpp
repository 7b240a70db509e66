#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace platform {

namespace {

WriteStep g_failStep = WriteStep::None;
int g_failError = 0;

// True (with errno set) when the test seam makes this step fail.
bool SeamFails(WriteStep step) {
  if (g_failStep != step) return false;
  errno = g_failError;
  return true;
}

// Closes a descriptor when its scope ends, unless it was handed on.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Every byte, through short writes and interruptions; a write that takes
// nothing counts as a full disk.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  if (g_failStep == WriteStep::Write) size /= 2;
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return !SeamFails(WriteStep::Write);
}

// A sync that the file system does not offer (EINVAL) counts as done.
bool Sync(int fd, WriteStep step) {
  if (SeamFails(step)) return false;
  return ::fsync(fd) == 0 || errno == EINVAL;
}

// The file a save replaces: the target of a link, so that the link stays.
std::string ResolvedTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A name beside the target that no file has yet, created with O_EXCL so that
// nothing of another program is ever written over.
int CreateTemporary(const std::string& folder, const std::string& name, std::string& temp) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Short enough for any file system, however long the target's name.
  const std::string stem = folder + "/." + name.substr(0, 200) + ".";
  for (int attempt = 0; attempt < 32; ++attempt) {
    unsigned char random[8];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
    temp = stem;
    for (unsigned char r : random) temp += kChars[r % (sizeof kChars - 1)];
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void FailWriteStep(WriteStep step, int error) {
  g_failStep = step;
  g_failError = error;
}

namespace {

// Non-blocking, and only regular files: opening a pipe or a device named as
// a document would wait for a writer, or read without end. -1 on failure.
int OpenRegularFile(const std::string& path, int64_t& size) {
  if (path.empty()) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
    size = st.st_size;
    return fd;
  }
  if (fd >= 0) ::close(fd);
  return -1;
}

// out grown to n bytes, its bytes from out.size() on read from fd.
bool ReadUpTo(int fd, std::vector<uint8_t>& out, size_t n) {
  size_t done = out.size();
  try {
    out.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  while (done < n) {
    const ssize_t r = ::read(fd, out.data() + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;  // an error, or the file shrank while being read
    done += size_t(r);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes) {
  out.clear();
  int64_t n = 0;
  Fd f{OpenRegularFile(path, n)};
  return f.fd >= 0 && n <= maxBytes && ReadUpTo(f.fd, out, size_t(n));
}

bool ReadFileAsNeeded(const std::string& path, std::vector<uint8_t>& out, size_t headBytes,
                      const std::function<size_t(const uint8_t*, size_t, int64_t)>& needed, int* openFile) {
  out.clear();
  int64_t n = 0;
  Fd f{OpenRegularFile(path, n)};
  if (f.fd < 0 || !ReadUpTo(f.fd, out, size_t(std::min<int64_t>(n, int64_t(headBytes))))) return false;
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
  const std::string target = ResolvedTarget(path);
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return false;

  struct stat old;
  const bool replaces = ::stat(target.c_str(), &old) == 0;
  if (replaces && !S_ISREG(old.st_mode)) return false;
  // Opened first: a folder that cannot be synced fails the save before
  // anything in it has changed.
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return false;

  std::string temp;
  Fd file{CreateTemporary(folder, name, temp)};
  if (file.fd < 0) return false;
  // The new file keeps the old one's permissions. A file system without
  // them (FAT) refuses the change, which loses nothing.
  if (replaces) (void)::fchmod(file.fd, old.st_mode & 07777);

  bool ok = WriteAll(file.fd, data.data(), data.size()) && Sync(file.fd, WriteStep::Sync);
  // Some file systems (network ones) report a failed write only at close.
  // Linux frees the descriptor even when close fails or is interrupted.
  const int closed = ::close(file.fd);
  file.fd = -1;
  if (ok && (SeamFails(WriteStep::Close) || (closed != 0 && errno != EINTR))) ok = false;
  if (ok && (SeamFails(WriteStep::Rename) || ::rename(temp.c_str(), target.c_str()) != 0)) ok = false;
  if (!ok) {
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return false;
  }
  return Sync(dir.fd, WriteStep::FolderSync);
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

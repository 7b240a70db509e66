#include "platform/ExitCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

struct Target {
  char name[NAME_MAX + 1];
  int baseFd;  // the folder that holds the name; -1 for a file's target
  int fd;
};

// A file written in place, the copy of its old bytes (its name in its
// folder), and the thread that writes the file.
struct Restore {
  int fd;
  int copyFd;
  int64_t size;
  Target copy;
  pid_t writer;
};

// The target's fields from a name, when it is one name of at most NAME_MAX.
bool MakeTarget(int baseFd, const std::string& name, int fd, Target& t) {
  if (name.empty() || name.size() > NAME_MAX || name.find('/') != std::string::npos || fd < 0) return false;
  std::memcpy(t.name, name.c_str(), name.size() + 1);
  t.baseFd = baseFd;
  t.fd = fd;
  return true;
}

// Two slots, so that a new value is written into the one no handler reads
// while the other is still watched; the switch itself is one atomic store.
template <class T>
struct Watch {
  static_assert(std::atomic<T*>::is_always_lock_free, "the handler reads it");
  T slots[2];
  int next = 0;
  std::atomic<T*> current{nullptr};

  void Set(const T& value) {
    T& slot = slots[next];
    next ^= 1;
    slot = value;
    current.store(&slot);
  }
};
Watch<Target> g_folder;
Watch<Target> g_file;
Watch<Restore> g_restore;

// SIGPIPE: a write to the display connection after the X server went away.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

// The name in the base folder still holds the folder that was made there:
// not a link or another folder swapped in since.
bool StillThere(const Target& t) {
  struct stat held, named;
  return ::fstat(t.fd, &held) == 0 && ::fstatat(t.baseFd, t.name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Unlinks every entry of the folder through its descriptor, then the
// folder's own entry. Only calls that are safe in a signal handler.
bool RemoveFolder(const Target& t) {
  alignas(8) char buffer[4096];
  // The program may still write a file while this runs on another thread.
  for (int pass = 0; pass < 3; ++pass) {
    if (::lseek(t.fd, 0, SEEK_SET) != 0) return false;
    ssize_t n;
    while ((n = ::getdents64(t.fd, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(t.fd, name, 0);
        at += entry->d_reclen;
      }
    }
    if (!StillThere(t)) return false;
    if (::unlinkat(t.baseFd, t.name, AT_REMOVEDIR) == 0) return true;
    if (errno != ENOTEMPTY && errno != EEXIST) return false;
  }
  return false;
}

// Puts the old bytes back from the copy and then drops the copy; a copy
// whose bytes could not be put back stays for the user.
void RestoreFile(const Restore& r) {
  if (!CopyFileBytes(r.copyFd, r.fd, r.size)) return;
  if (::unlinkat(r.copy.fd, r.copy.name, 0) == 0) ::fsync(r.copy.fd);
}

// Only the writing thread restores the file: on another thread the writer
// could go on cutting or syncing it after the restore.
void RemoveNow() {
  Restore* r = g_restore.current.load();
  if (r && r->writer == ::gettid() && g_restore.current.compare_exchange_strong(r, nullptr)) RestoreFile(*r);
  if (Target* t = g_file.current.exchange(nullptr)) ::unlinkat(t->fd, t->name, 0);
  if (Target* t = g_folder.current.exchange(nullptr)) RemoveFolder(*t);
}

// A signal taken while another thread writes a file in place is handed on
// to that thread, whose handler restores the file and ends the program; this
// one waits meanwhile. A writer that never takes it (it blocks the signal)
// leaves the synced copy on the disk after a few seconds.
void HandOnToWriter(int sig) {
  const Restore* r = g_restore.current.load();
  if (!r || r->writer == ::gettid() || ::tgkill(::getpid(), r->writer, sig) != 0) return;
  const struct timespec step = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 300; ++i) ::nanosleep(&step, nullptr);
}

void OnSignal(int sig) {
  const int saved = errno;
  HandOnToWriter(sig);
  RemoveNow();
  // Ended by the same signal, as without this handler: the parent sees it.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  ::sigemptyset(&plain.sa_mask);
  ::sigaction(sig, &plain, nullptr);
  ::raise(sig);
  errno = saved;
}

void InstallOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : kSignals) {
    struct sigaction old {};
    // A signal the program was started to ignore (nohup) stays ignored.
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = OnSignal;
    ::sigemptyset(&act.sa_mask);
    for (int other : kSignals) ::sigaddset(&act.sa_mask, other);
    ::sigaction(sig, &act, nullptr);
  }
  std::atexit(RemoveNow);
}

}  // namespace

void RemoveFolderAtExit(int baseFd, const std::string& name, int folderFd) {
  Target t;
  if (baseFd < 0 || !MakeTarget(baseFd, name, folderFd, t)) return;
  InstallOnce();
  g_folder.Set(t);
}

void ForgetFolderAtExit(int folderFd) {
  Target* t = g_folder.current.load();
  if (t && t->fd == folderFd) g_folder.current.compare_exchange_strong(t, nullptr);
}

bool RemoveFolderNow(int baseFd, const std::string& name, int folderFd) {
  Target t;
  return baseFd >= 0 && MakeTarget(baseFd, name, folderFd, t) && RemoveFolder(t);
}

void RemoveFileAtExit(int folderFd, const std::string& name) {
  Target t;
  if (!MakeTarget(-1, name, folderFd, t)) return;
  InstallOnce();
  g_file.Set(t);
}

void ForgetFileAtExit() { g_file.current.store(nullptr); }

void RestoreFileAtExit(int fd, int copyFd, int64_t size, int copyFolderFd, const std::string& copyName) {
  Restore r;
  if (fd < 0 || copyFd < 0 || size < 0 || !MakeTarget(-1, copyName, copyFolderFd, r.copy)) return;
  r.fd = fd;
  r.copyFd = copyFd;
  r.size = size;
  r.writer = ::gettid();
  InstallOnce();
  g_restore.Set(r);
}

void ForgetRestoreAtExit() { g_restore.current.store(nullptr); }

bool CopyFileBytes(int fromFd, int toFd, int64_t size) {
  // On the stack: the handler may not allocate.
  uint8_t buffer[32 * 1024];
  for (int64_t at = 0; at < size;) {
    const size_t want = size_t(std::min<int64_t>(size - at, int64_t(sizeof buffer)));
    const ssize_t got = ::pread(fromFd, buffer, want, off_t(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;  // the copy is shorter than it was made
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t n = ::pwrite(toFd, buffer + done, size_t(got - done), off_t(at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        return false;
      }
      done += n;
    }
    at += got;
  }
  return ::ftruncate(toFd, off_t(size)) == 0 && (::fsync(toFd) == 0 || errno == EINVAL);
}

}  // namespace platform

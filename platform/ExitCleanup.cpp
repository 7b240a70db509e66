#include "platform/ExitCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A file's old bytes, to write back over it.
struct Restore {
  int fd;
  const uint8_t* bytes;
  size_t size;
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

// Writes the old bytes back over the file and cuts it to their length.
// Only calls that are safe in a signal handler.
void RestoreFile(const Restore& r) {
  size_t done = 0;
  while (done < r.size) {
    const ssize_t n = ::pwrite(r.fd, r.bytes + done, r.size - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
  if (::ftruncate(r.fd, off_t(r.size)) == 0) ::fsync(r.fd);
}

void RemoveNow() {
  if (Restore* r = g_restore.current.exchange(nullptr)) RestoreFile(*r);
  if (Target* t = g_file.current.exchange(nullptr)) ::unlinkat(t->fd, t->name, 0);
  if (Target* t = g_folder.current.exchange(nullptr)) RemoveFolder(*t);
}

void OnSignal(int sig) {
  const int saved = errno;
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

void RestoreFileAtExit(int fd, const uint8_t* bytes, size_t size) {
  if (fd < 0 || (!bytes && size)) return;
  InstallOnce();
  g_restore.Set({fd, bytes, size});
}

void ForgetRestoreAtExit() { g_restore.current.store(nullptr); }

}  // namespace platform

#include "platform/ExitCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

struct Target {
  char path[PATH_MAX];
  int fd;
};

// Two slots, so that a new folder is written into the one no handler reads
// while the other is still watched; the switch itself is one atomic store.
Target g_slots[2];
int g_nextSlot = 0;
std::atomic<Target*> g_current{nullptr};
static_assert(std::atomic<Target*>::is_always_lock_free, "the handler reads it");

// SIGPIPE: a write to the display connection after the X server went away.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

// Unlinks every entry of the folder through its descriptor, then the folder.
// Only calls that are safe in a signal handler.
void RemoveNow() {
  Target* t = g_current.exchange(nullptr);
  if (!t) return;
  alignas(8) char buffer[4096];
  // The program may still write a file while this runs on another thread.
  for (int pass = 0; pass < 3; ++pass) {
    if (::lseek(t->fd, 0, SEEK_SET) != 0) break;
    ssize_t n;
    while ((n = ::getdents64(t->fd, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(t->fd, name, 0);
        at += entry->d_reclen;
      }
    }
    if (::rmdir(t->path) == 0 || errno == ENOENT) break;
  }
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

void RemoveFolderAtExit(const std::string& path, int folderFd) {
  if (path.empty() || path.size() >= PATH_MAX || folderFd < 0) return;
  InstallOnce();
  Target& slot = g_slots[g_nextSlot];
  g_nextSlot ^= 1;
  std::memcpy(slot.path, path.c_str(), path.size() + 1);
  slot.fd = folderFd;
  g_current.store(&slot);
}

void ForgetFolderAtExit(int folderFd) {
  Target* t = g_current.load();
  if (t && t->fd == folderFd) g_current.compare_exchange_strong(t, nullptr);
}

}  // namespace platform

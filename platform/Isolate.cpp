#include "platform/Isolate.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VEXA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXA_ASAN 1
#endif
#endif

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The child's end of the pipe, after every other descriptor is gone.
constexpr int kResultFd = 3;

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Leaves the child with /dev/null as its standard streams and the pipe as its
// only other descriptor: what the editor has open (files, sockets, the display
// connection) is no business of a decoder.
bool KeepOnlyThePipe(int out) {
  const int pipe = ::fcntl(out, F_DUPFD, kResultFd);
  if (pipe < 0) return false;
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) return false;
  for (int fd = 0; fd < kResultFd; ++fd)
    if (::dup2(null, fd) < 0) return false;
  if (pipe != kResultFd && ::dup2(pipe, kResultFd) < 0) return false;
  if (::close_range(kResultFd + 1, ~0u, 0) != 0) {
    rlimit files{};
    const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536 ? files.rlim_cur : 65536;
    for (int fd = kResultFd + 1; fd < int(last); ++fd) ::close(fd);
  }
  return true;
}

#ifndef VEXA_ASAN
// The process's address space in bytes, 0 when it cannot be read.
int64_t MappedBytes() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[64] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  return n > 0 ? std::strtoll(text, nullptr, 10) * ::sysconf(_SC_PAGESIZE) : 0;
}
#endif

[[noreturn]] void RunChild(const std::function<bool(std::string&)>& work, int out, const IsolationLimits& limits,
                           pid_t parent) {
  // The child ends with the editor even when the editor is killed before it
  // can end the child (the signal follows the forking thread, which waits
  // for the child); an editor that ended before this took hold is no longer
  // the parent.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(1);
  ::setpgid(0, 0);
  if (!KeepOnlyThePipe(out)) ::_exit(1);
  const rlim_t seconds = rlim_t((limits.timeLimitMs + 999) / 1000);
  rlimit cpu{seconds, seconds + 1};
  ::setrlimit(RLIMIT_CPU, &cpu);
  rlimit files{0, 0};  // a decoder that tries to write a file gets an error
  ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &files);
#ifndef VEXA_ASAN
  // The limit counts from what the editor has mapped already (libraries,
  // thread stacks, its own memory), which the child inherits. The sanitizer
  // reserves far more address space than any limit allows.
  const rlim_t room = rlim_t(MappedBytes() + limits.memoryLimit);
  rlimit as{room, room};
  ::setrlimit(RLIMIT_AS, &as);
#endif
  std::string result;
  bool ok = false;
  try {
    ok = work(result);
  } catch (...) {
    ok = false;
  }
  if (!ok || !WriteAll(kResultFd, result.data(), result.size())) ::_exit(1);
  ::_exit(0);
}

// Whether the child has ended; it stays unreaped, so its process group id
// cannot pass to another process meanwhile.
bool Ended(pid_t pid) {
  siginfo_t info{};
  const int r = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  return (r == 0 && info.si_pid == pid) || (r < 0 && errno != EINTR);
}

// Reads the child's result until it closes the pipe or ends (a process it
// started may hold the pipe open), then waits for its end; false when the
// deadline passes or the result grows past its limit first.
bool ReadResult(int fd, pid_t pid, Clock::time_point deadline, size_t limit, std::string& result) {
  constexpr int kSliceMs = 10;
  char buffer[65536];
  bool open = true, ended = false;
  while (open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // Once the child has ended, what it wrote is all in the pipe already.
    const int r = ::poll(&p, 1, ended ? 0 : int(std::min<int64_t>(left, kSliceMs)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) {
      if (ended) break;
      ended = Ended(pid);
      continue;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) open = false;
    if (result.size() + size_t(n) > limit) return false;
    result.append(buffer, size_t(n));
  }
  // A child that closed its pipe and lingers counts as overrunning.
  for (auto pause = std::chrono::microseconds(200); !ended; pause = std::min(pause * 2, std::chrono::microseconds(5000))) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    ended = Ended(pid);
  }
  return true;
}

}  // namespace

bool RunIsolated(const std::function<bool(std::string& out)>& work, std::string& result,
                 const IsolationLimits& limits) {
  result.clear();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limits.timeLimitMs);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    RunChild(work, fds[1], limits, parent);
  }
  // Set here too, so the group exists before anything below signals it.
  ::setpgid(pid, pid);
  ::close(fds[1]);

  const bool withinLimits = ReadResult(fds[0], pid, deadline, limits.outputLimit, result);
  ::close(fds[0]);
  // The child is a zombie or still running: either way its group id is still
  // its own, so this reaches whatever it started and nothing else.
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const bool ok = withinLimits && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) result.clear();
  return ok;
}

}  // namespace platform

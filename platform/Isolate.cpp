#include "platform/Isolate.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

[[noreturn]] void RunChild(const std::function<bool(std::string&)>& work, int out, const IsolationLimits& limits) {
  // Nothing the decoder prints reaches the editor's own streams.
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
  }
  const rlim_t seconds = rlim_t((limits.timeLimitMs + 999) / 1000);
  rlimit cpu{seconds, seconds + 1};
  ::setrlimit(RLIMIT_CPU, &cpu);
  rlimit files{0, 0};  // a decoder that tries to write a file gets an error
  ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &files);
#ifndef VEXA_ASAN
  // The sanitizer reserves far more address space than any limit allows.
  rlimit as{rlim_t(limits.memoryLimit), rlim_t(limits.memoryLimit)};
  ::setrlimit(RLIMIT_AS, &as);
#endif
  std::string result;
  bool ok = false;
  try {
    ok = work(result);
  } catch (...) {
    ok = false;
  }
  if (!ok || !WriteAll(out, result.data(), result.size())) ::_exit(1);
  ::_exit(0);
}

}  // namespace

bool RunIsolated(const std::function<bool(std::string& out)>& work, std::string& result,
                 const IsolationLimits& limits) {
  result.clear();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    RunChild(work, fds[1], limits);
  }
  ::close(fds[1]);

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(limits.timeLimitMs);
  bool ended = false, withinLimits = true;
  char buffer[65536];
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      withinLimits = false;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int r = ::poll(&p, 1, int(left));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      withinLimits = false;
      break;
    }
    if (r == 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
    } else if (result.size() + size_t(n) > limits.outputLimit) {
      withinLimits = false;
      break;
    } else {
      result.append(buffer, size_t(n));
    }
  }
  ::close(fds[0]);
  if (!withinLimits) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const bool ok = withinLimits && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) result.clear();
  return ok;
}

}  // namespace platform

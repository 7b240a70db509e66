#include "platform/Isolate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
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

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The child's time limit counts the processor time it takes, checked as it
// runs, so a loaded machine does not fail an ordinary picture; a child that
// waits instead of working is stopped at this many times its limit of wall
// time.
constexpr int kWallTimes = 3;

// Everything the child does between the start and the exec: system calls
// only, no allocation, no lock, so that a lock another thread of the editor
// held at the start cannot stop it, and nothing written to the memory it
// borrows from the editor but its own stack. It comes with every signal
// held, and first gives each signal the editor handles its default action,
// so no handler of the editor's runs in it. The descriptors are then moved
// above the standard ones, which any of them may be, and put in place;
// every other descriptor is closed.
[[noreturn]] void ExecChild(const char* program, char* const* argv, char* const* env, int input, int out, int null,
                            pid_t parent, int timeLimitMs) {
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction action {};
    if (::sigaction(sig, nullptr, &action) != 0 || action.sa_handler == SIG_IGN || action.sa_handler == SIG_DFL)
      continue;
    action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(sig, &action, nullptr);
  }
  // The child ends with the editor even when the editor is killed before it
  // can end the child (the signal follows the forking thread, which waits
  // for the child); an editor that ended before this took hold is no longer
  // the parent.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
  ::setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int in = ::fcntl(input >= 0 ? input : null, F_DUPFD, 3);
  const int result = ::fcntl(out, F_DUPFD, 3);
  const int err = ::fcntl(null, F_DUPFD, 3);
  if (in < 0 || result < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(result, 1) < 0 || ::dup2(err, 2) < 0)
    ::_exit(127);
  if (::close_range(3, ~0u, 0) != 0) {
    rlimit files{};
    const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < 65536 ? files.rlim_cur : 65536;
    for (int fd = 3; fd < int(last); ++fd) ::close(fd);
  }
  const rlim_t seconds = rlim_t((timeLimitMs + 999) / 1000);
  const rlimit cpu{seconds, seconds + 1};
  // A decoder that tries to write a file gets an error, not a signal; an
  // ignored signal stays ignored across the exec.
  const rlimit files{0, 0};
  ::signal(SIGXFSZ, SIG_IGN);
  if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_FSIZE, &files) != 0) ::_exit(127);
  ::execve(program, argv, env);
  ::_exit(127);
}

// Whether the child has ended; it stays unreaped, so its process group id
// cannot pass to another process meanwhile.
bool Ended(pid_t pid) {
  siginfo_t info{};
  const int r = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  return (r == 0 && info.si_pid == pid) || (r < 0 && errno != EINTR);
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// The processor time the child has taken, in milliseconds; 0 when it cannot be read.
int64_t ProcessorMs(clockid_t clock) {
  timespec t{};
  return ::clock_gettime(clock, &t) == 0 ? int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000 : 0;
}

// Reads the child's result until it closes the pipe or ends (a process it
// started may hold the pipe open), then waits for its end; false when the
// deadline passes, the read is cancelled or the result grows past its limit
// first.
bool ReadResult(int fd, pid_t pid, Clock::time_point deadline, int processorMs, size_t limit,
                size_t (*resultSize)(std::string_view), const std::atomic<bool>* cancel, std::string& result) {
  clockid_t clock{};
  const bool timed = ::clock_getcpuclockid(pid, &clock) == 0;
  constexpr int kSliceMs = 10;
  constexpr size_t kChunk = size_t(1) << 18;
  const std::unique_ptr<char[]> buffer(new char[kChunk]);
  bool open = true, ended = false, sized = resultSize == nullptr;
  while (open) {
    if (Cancelled(cancel) || (timed && ProcessorMs(clock) > processorMs)) return false;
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
    const ssize_t n = ::read(fd, buffer.get(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) open = false;
    if (result.size() + size_t(n) > limit) return false;
    result.append(buffer.get(), size_t(n));
    // Growing by doubling would copy a large picture's pixels into twice
    // their size, both resident meanwhile.
    if (!sized) {
      const size_t whole = resultSize(result);
      sized = whole > 0;
      if (sized && whole <= limit) result.reserve(whole);
    }
  }
  // A child that closed its pipe and lingers counts as overrunning.
  for (auto pause = std::chrono::microseconds(200); !ended; pause = std::min(pause * 2, std::chrono::microseconds(5000))) {
    if (Clock::now() >= deadline || Cancelled(cancel)) return false;
    std::this_thread::sleep_for(pause);
    ended = Ended(pid);
  }
  return true;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool RunProgram(const std::string& program, const std::vector<std::string>& args, int input, std::string& result,
                const IsolationLimits& limits, const std::atomic<bool>* cancel) {
  result.clear();
  if (program.empty() || Cancelled(cancel)) return false;
  // Everything the child needs is made before it starts.
  std::vector<std::string> strings = args.empty() ? std::vector<std::string>{program} : args;
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  // The child's environment is the editor's, with its allocator asked to back
  // large blocks with huge pages: a decoder fills hundreds of megabytes once,
  // and faulting them in page by page cost it more than the decoding.
  std::string tunables = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0) env.push_back(*e);
  env.push_back(tunables.data());
  env.push_back(nullptr);
  Fd null{::open("/dev/null", O_RDWR | O_CLOEXEC)};
  int fds[2];
  if (null.fd < 0 || ::pipe2(fds, O_CLOEXEC) != 0) return false;
  Fd readEnd{fds[0]}, writeEnd{fds[1]};
  // A picture's pixels pass in fewer, larger reads.
  ::fcntl(readEnd.fd, F_SETPIPE_SZ, 1 << 20);
  const auto deadline = Clock::now() + std::chrono::milliseconds(int64_t(limits.timeLimitMs) * kWallTimes);
  const pid_t parent = ::getpid();
  // The child borrows the editor's memory until its exec, this thread waiting
  // meanwhile: a fork would copy the page tables of the whole editor and have
  // every page the editor writes afterwards fault afresh, which cost more
  // than the decode of a small picture, and several times the listing of a
  // large folder.
  sigset_t all, held;
  ::sigfillset(&all);
  if (::pthread_sigmask(SIG_BLOCK, &all, &held) != 0) return false;
  const pid_t pid = ::vfork();
  if (pid == 0) ExecChild(program.c_str(), argv.data(), env.data(), input, writeEnd.fd, null.fd, parent, limits.timeLimitMs);
  ::pthread_sigmask(SIG_SETMASK, &held, nullptr);
  if (pid < 0) return false;
  // Set here too, so the group exists before anything below signals it.
  ::setpgid(pid, pid);
  ::close(writeEnd.fd);
  writeEnd.fd = -1;

  const bool withinLimits = ReadResult(readEnd.fd, pid, deadline, limits.timeLimitMs, limits.outputLimit, limits.resultSize, cancel, result);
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

bool LimitOwnAddressSpace(int64_t bytes) {
#ifdef VEXA_ASAN
  (void)bytes;
  return true;
#else
  // The cap counts from what is mapped already (the program, its libraries).
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[64] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return false;
  const int64_t mapped = std::strtoll(text, nullptr, 10) * ::sysconf(_SC_PAGESIZE);
  const rlimit as{rlim_t(mapped + bytes), rlim_t(mapped + bytes)};
  return mapped > 0 && ::setrlimit(RLIMIT_AS, &as) == 0;
#endif
}

}  // namespace platform

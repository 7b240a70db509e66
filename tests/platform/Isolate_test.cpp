#include "platform/Isolate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Sanitized.h"

using platform::IsolationLimits;
using platform::RunProgram;

namespace {

// The shell runs each child's script: a fresh program, as the decoder is.
bool Shell(const std::string& script, std::string& out, const IsolationLimits& limits = IsolationLimits(),
           const std::atomic<bool>* cancel = nullptr, int input = -1) {
  return RunProgram("/bin/sh", {"sh", "-c", script}, input, out, limits, cancel);
}

// Whether the process is gone or a zombie waiting to be reaped.
bool Dead(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

bool DiesWithin(pid_t pid, std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  while (!Dead(pid) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return Dead(pid);
}

// The children of a process, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  DIR* dir = ::opendir("/proc");
  if (!dir) return children;
  while (const dirent* e = ::readdir(dir)) {
    const pid_t pid = pid_t(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text) || text.rfind(')') == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(text.c_str() + text.rfind(')') + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      children.push_back(pid);
  }
  ::closedir(dir);
  return children;
}

}  // namespace

TEST(Isolate, HandsBackWhatTheChildWrote) {
  std::string out;
  // More than one pipe buffer, so the parent has to keep reading while the child writes.
  ASSERT_TRUE(Shell("head -c 3000000 /dev/zero | tr '\\0' x; printf end", out));
  EXPECT_EQ(out.size(), 3000003u);
  EXPECT_EQ(out.substr(out.size() - 3), "end");
  // The input descriptor is its standard input.
  const int input = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  ASSERT_TRUE(Shell("head -c 4", out, IsolationLimits(), nullptr, input));
  ::close(input);
  EXPECT_EQ(out, "\x7F" "ELF");
}

TEST(Isolate, AChildThatFailsCrashesOrOverrunsCostsOnlyItself) {
  IsolationLimits tight;
  tight.timeLimitMs = 300;
  tight.outputLimit = 1000;
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"reports failure", "printf partial; exit 1"},
      {"crashes", "kill -SEGV $$"},
      {"aborts", "kill -ABRT $$"},
      {"hangs", "exec sleep 100"},
      {"spins", "while :; do :; done"},
      {"writes too much", "head -c 5000 /dev/zero"},
      // The pipe closed, the parent must not wait on.
      {"closes its pipe and lingers", "exec >&-; exec sleep 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "old";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Shell(c.script, out, tight));
    EXPECT_TRUE(out.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
  std::string out = "old";
  EXPECT_FALSE(RunProgram("/nonexistent/decoder", {}, -1, out, tight));
  EXPECT_TRUE(out.empty());
}

// The child shares the editor's memory until its exec, with every signal
// held: it starts its program with none held, and the calling thread gets
// back the signals it held before, whatever they were.
TEST(Isolate, TheChildStartsWithNoSignalHeldAndTheCallerKeepsItsOwn) {
  struct sigaction counting {}, before {};
  static std::atomic<int> taken{0};
  counting.sa_handler = [](int) { ++taken; };
  ASSERT_EQ(::sigaction(SIGUSR1, &counting, &before), 0);
  sigset_t usr2, held;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr2, &held), 0);
  std::string out;
  EXPECT_TRUE(Shell("grep '^SigBlk:' /proc/self/status", out));
  EXPECT_EQ(out, "SigBlk:\t0000000000000000\n");
  sigset_t now;
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &now), 0);
  EXPECT_EQ(sigismember(&now, SIGUSR2), 1);
  EXPECT_EQ(sigismember(&now, SIGUSR1), 0);
  EXPECT_EQ(sigismember(&now, SIGTERM), sigismember(&held, SIGTERM));
  // A signal sent to the caller reaches its own handler.
  ::raise(SIGUSR1);
  EXPECT_EQ(taken, 1);
  ::pthread_sigmask(SIG_SETMASK, &held, nullptr);
  ::sigaction(SIGUSR1, &before, nullptr);
}

// A cancelled read ends its child at once, however long it was given.
TEST(Isolate, ACancelledChildIsKilledAtOnce) {
  IsolationLimits patient;
  patient.timeLimitMs = 60000;
  std::atomic<bool> cancel{false};
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
  });
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Shell("echo started; exec sleep 100", out, patient, &cancel));
  const auto took = std::chrono::steady_clock::now() - start;
  canceller.join();
  EXPECT_LT(took, std::chrono::milliseconds(1000));
  EXPECT_TRUE(ChildrenOf(::getpid()).empty()) << "the child outlived its cancelled read";
  // Already cancelled: nothing is started.
  EXPECT_FALSE(Shell("echo started", out, patient, &cancel));
}

TEST(Isolate, TheChildCannotWriteFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("written").toStdString();
  std::string out;
  ASSERT_TRUE(Shell("if printf data > '" + path + "'; then printf written; else printf refused; fi", out));
  EXPECT_EQ(out, "refused");
  std::ifstream check(path);
  std::string content;
  check >> content;
  EXPECT_TRUE(content.empty());
}

TEST(Isolate, TheChildKeepsNothingOfTheEditorAndTakesWhatItStartedWithIt) {
  // A descriptor the editor holds open without close-on-exec, as a display connection is.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  std::string out;
  ASSERT_TRUE(Shell("ls /proc/$$/fd | tr '\\n' ' '; "
                    "[ \"$(cut -d' ' -f5 /proc/$$/stat)\" = $$ ] && printf 'own group ' || printf 'editor group '; "
                    "sleep 100 & printf %s $!",
                    out));
  ::close(held);
  const size_t last = out.rfind(' ');
  // The standard streams alone: the input (/dev/null), the result's pipe, the error stream.
  EXPECT_EQ(out.substr(0, last), "0 1 2 own group");
  const pid_t grandchild = pid_t(std::stol(out.substr(last + 1)));
  EXPECT_TRUE(DiesWithin(grandchild, std::chrono::seconds(2))) << "a process the child started outlived it";
}

// An editor killed during a read leaves no decoder behind: a copy of the
// test forked to start one, killed as a user's signal or the system would.
TEST(Isolate, TheChildEndsWithAKilledEditor) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    const pid_t editor = ::fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
      IsolationLimits patient;
      patient.timeLimitMs = 60000;
      std::string out;
      RunProgram("/bin/sleep", {"sleep", "100"}, -1, out, patient);
      ::_exit(0);
    }
    pid_t started = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (started == 0 && std::chrono::steady_clock::now() < until) {
      const std::vector<pid_t> children = ChildrenOf(editor);
      if (!children.empty()) started = children.front();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(editor, signal);
    int status = 0;
    ::waitpid(editor, &status, 0);
    ASSERT_GT(started, 0) << "the child never started";
    const bool dead = DiesWithin(started, std::chrono::seconds(2));
    if (!dead) ::kill(-started, SIGKILL);
    EXPECT_TRUE(dead) << "the child outlived the editor";
  }
}

// The decoder caps its own address space before it reads anything.
TEST(Isolate, AProcessCapsItsOwnAddressSpace) {
  if (test_support::Sanitized()) GTEST_SKIP() << "the sanitizer's reservations leave no room for a cap";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!platform::LimitOwnAddressSpace(int64_t(64) << 20)) ::_exit(2);
    // Kept where the compiler cannot see them unused, so the allocations stay.
    static void* volatile small = nullptr;
    static void* volatile large = nullptr;
    small = std::malloc(size_t(16) << 20);
    large = std::malloc(size_t(256) << 20);
    ::_exit(!small ? 3 : large ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

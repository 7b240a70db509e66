#include "platform/Isolate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::IsolationLimits;
using platform::RunIsolated;

TEST(Isolate, HandsBackWhatTheChildMade) {
  std::string out;
  // More than one pipe buffer, so the parent has to keep reading while the child writes.
  ASSERT_TRUE(RunIsolated([](std::string& r) { r.assign(300000, 'x'); r += "end"; return true; }, out));
  EXPECT_EQ(out.size(), 300003u);
  EXPECT_EQ(out.substr(out.size() - 3), "end");
}

TEST(Isolate, AChildThatFailsCrashesOrOverrunsCostsOnlyItself) {
  IsolationLimits tight;
  tight.timeLimitMs = 300;
  tight.outputLimit = 1000;
  struct Case {
    const char* name;
    std::function<bool(std::string&)> work;
  } cases[] = {
      {"reports failure", [](std::string& r) { r = "partial"; return false; }},
      {"crashes", [](std::string&) { std::raise(SIGSEGV); return true; }},
      {"aborts", [](std::string&) -> bool { std::abort(); }},
      {"throws", [](std::string&) -> bool { throw std::runtime_error("decoder"); }},
      {"hangs", [](std::string&) { for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10)); return true; }},
      {"spins", [](std::string&) { volatile unsigned n = 0; for (;;) n = n + 1; return true; }},
      {"writes too much", [](std::string& r) { r.assign(5000, 'x'); return true; }},
      // Closing every descriptor past the standard ones closes the pipe; the parent must not wait on.
      {"closes its pipe and lingers", [](std::string&) { ::close_range(3, ~0u, 0); for (;;) ::pause(); return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "old";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunIsolated(c.work, out, tight));
    EXPECT_TRUE(out.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
}

TEST(Isolate, TheChildCannotWriteFilesNorChangeTheParent) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("written").toStdString();
  int parentValue = 1;
  std::string out;
  RunIsolated(
      [&](std::string& r) {
        parentValue = 2;
        std::ofstream f(path);
        f << "data";
        f.close();
        r = f.fail() ? "refused" : "written";
        return true;
      },
      out);
  EXPECT_EQ(out, "refused");
  EXPECT_EQ(parentValue, 1);
  std::ifstream check(path);
  std::string content;
  check >> content;
  EXPECT_TRUE(content.empty());
}

// Whether the process is gone or a zombie waiting to be reaped.
bool Dead(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

TEST(Isolate, TheChildKeepsNothingOfTheEditorAndTakesWhatItStartedWithIt) {
  // A descriptor the editor holds open without close-on-exec, as a display connection is.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  std::string out;
  ASSERT_TRUE(RunIsolated(
      [held](std::string& r) {
        int open = 0;
        for (int fd = 3; fd < 1024; ++fd) open += ::fcntl(fd, F_GETFD) >= 0 ? 1 : 0;
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
          for (;;) ::pause();
        }
        r = std::to_string(open) + " " + (::fcntl(held, F_GETFD) < 0 ? "closed" : "held") + " " +
            (::getpgrp() == ::getpid() ? "own group" : "editor's group") + " " + std::to_string(grandchild);
        return grandchild > 0;
      },
      out));
  ::close(held);
  // The pipe of the result is the one descriptor past the standard ones.
  const size_t last = out.rfind(' ');
  EXPECT_EQ(out.substr(0, last), "1 closed own group");
  const pid_t grandchild = pid_t(std::stol(out.substr(last + 1)));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!Dead(grandchild) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(Dead(grandchild)) << "a process the child started outlived it";
}

// An editor killed during a conversion leaves no converter behind: a copy of
// the test forked to start one, killed as a user's signal or the system would.
TEST(Isolate, TheChildEndsWithAKilledEditor) {
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    // Where the child tells its id, shared across both forks.
    void* page = ::mmap(nullptr, sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    auto* child = static_cast<volatile pid_t*>(page);
    *child = 0;
    const pid_t editor = ::fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
      IsolationLimits patient;
      patient.timeLimitMs = 60000;
      std::string out;
      RunIsolated([child](std::string&) { *child = ::getpid(); for (;;) ::pause(); return true; }, out, patient);
      ::_exit(0);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (*child == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const pid_t started = *child;
    ::kill(editor, signal);
    int status = 0;
    ::waitpid(editor, &status, 0);
    ::munmap(page, sizeof(pid_t));
    ASSERT_GT(started, 0) << "the child never started";
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!Dead(started) && std::chrono::steady_clock::now() < gone)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool dead = Dead(started);
    if (!dead) ::kill(-started, SIGKILL);
    EXPECT_TRUE(dead) << "the child outlived the editor";
  }
}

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

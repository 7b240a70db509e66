// Test entry point: a headless GUI application exists for the whole run, since
// the clipboard, fonts and widgets need one.
#include <QApplication>
#include <gtest/gtest.h>
#include <cstdlib>

#include "DefaultSignals.h"

namespace {

// A test may start a copy of this program to run one test of its own; that
// copy must run it whole, not a shard of it, and must not write its results
// over this run's. GoogleTest has chosen this run's shard before environments
// are set up, so the variables can go then.
class ForgetShardForChildren : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT"})
      unsetenv(name);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The exit cleanup's tests signal this program and copies forked from it;
  // its handlers go in once a process, so the signals start at their defaults.
  test_signals::SetDefaultActions();
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ForgetShardForChildren);
  return RUN_ALL_TESTS();
}

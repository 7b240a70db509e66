#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/FileIO.h"

using namespace platform;

namespace {

TEST(PrivateFile, ReplacesTheTargetWholeOrLeavesItAsItWas) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("state.tmp").toStdString();
  const std::vector<uint8_t> first(1000, 1), second = {2, 2};
  ASSERT_TRUE(WritePrivateFile(path, first.data(), first.size()));
  ASSERT_TRUE(WritePrivateFile(path, second.data(), second.size()));
  std::vector<uint8_t> read;
  ASSERT_TRUE(ReadWholeFile(path, read));
  EXPECT_EQ(read, second) << "truncated, not overwritten from the start";

  // A folder in the target's place makes the write fail; nothing is left behind.
  const std::string blocked = dir.filePath("blocked.tmp").toStdString();
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(blocked)));
  EXPECT_FALSE(WritePrivateFile(blocked, second.data(), second.size()));
  EXPECT_FALSE(WritePrivateFile("", second.data(), second.size()));
  EXPECT_EQ(ListFileNames(dir.path().toStdString()), std::vector<std::string>{"state.tmp"});
}

TEST(PrivateFile, RenameReplacesAndRemoveTakesOnlyFiles) {
  QTemporaryDir dir;
  const std::string a = dir.filePath("a").toStdString(), b = dir.filePath("b").toStdString();
  const uint8_t one = 1, two = 2;
  ASSERT_TRUE(WritePrivateFile(a, &one, 1));
  ASSERT_TRUE(WritePrivateFile(b, &two, 1));
  EXPECT_TRUE(RenameFile(a, b));
  std::vector<uint8_t> read;
  ASSERT_TRUE(ReadWholeFile(b, read));
  EXPECT_EQ(read, std::vector<uint8_t>{1});
  EXPECT_FALSE(RenameFile(a, b)) << "the source is gone";
  ASSERT_TRUE(QDir().mkdir(dir.filePath("sub")));
  EXPECT_FALSE(RemoveFile(dir.filePath("sub").toStdString()));
  EXPECT_TRUE(RemoveFile(b));
  EXPECT_TRUE(ListFileNames(dir.path().toStdString()).empty());
}

}  // namespace

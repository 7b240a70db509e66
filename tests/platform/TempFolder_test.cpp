#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "tests/support/EndedProcess.h"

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

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// Only this user's real, unlocked folders named for a process that has ended
// are taken; whatever could belong to someone else or to a running copy stays.
TEST(PrivateFolder, AFolderLeftByACopyThatEndedIsRemovedAtTheNextStart) {
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  const std::string ended = std::to_string(EndedProcess());
  auto folder = [&](const std::string& name) {
    const std::string path = base + "/" + name;
    EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << name;
    const uint8_t byte = 1;
    EXPECT_TRUE(WritePrivateFile(path + "/Vexa1000000000.tmp", &byte, 1));
    return path;
  };
  const std::string abandoned = folder("Vexa-" + ended + "-abcdef");
  const std::string target = folder("elsewhere");
  const std::string link = base + "/Vexa-" + ended + "-linked";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string theirs = folder("Vexa-" + ended + "-theirs");
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  const std::string locked = folder("Vexa-" + ended + "-locked");
  const int lock = ::open(locked.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  const std::string running = folder("Vexa-" + std::to_string(::getppid()) + "-alive1");
  const std::string nested = folder("Vexa-" + ended + "-nested");
  ASSERT_EQ(::mkdir((nested + "/inner").c_str(), 0700), 0);
  const std::string otherName = folder("Vexa-" + ended + "-toolong");
  const std::string older = folder("Vexa-Ab12Cd");
  const std::string plainFile = base + "/Vexa-" + ended + "-aFile1";
  const uint8_t byte = 2;
  ASSERT_TRUE(WritePrivateFile(plainFile, &byte, 1));

  const PrivateFolder mine(base);
  ::close(lock);
  ASSERT_FALSE(mine.Path().empty());
  EXPECT_EQ(QFileInfo(QString::fromStdString(mine.Path())).fileName().toStdString().rfind(
                "Vexa-" + std::to_string(::getpid()) + "-", 0),
            0u);
  EXPECT_FALSE(Exists(abandoned));
  for (const std::string& kept : {target, link, theirs, locked, running, nested, otherName, older, plainFile}) {
    SCOPED_TRACE(kept);
    EXPECT_TRUE(Exists(kept));
  }
  EXPECT_TRUE(Exists(target + "/Vexa1000000000.tmp")) << "nothing is followed through the link";
  EXPECT_EQ(RemoveAbandonedFolders(base), 1) << "unlocked now";
  EXPECT_FALSE(Exists(locked));
}

// A signal that ends the program takes the folder with it, and the program
// still ends by that signal. The child only raises it: what runs there is
// the handler alone.
TEST(PrivateFolder, ASignalThatEndsTheProgramRemovesTheFolder) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    QTemporaryDir base;
    const PrivateFolder folder(base.path().toStdString());
    ASSERT_FALSE(folder.Path().empty());
    const std::vector<uint8_t> bytes(5000, 7);
    for (const char* name : {"/a.tmp", "/b.tmp", "/c.tmp.part"})
      ASSERT_TRUE(WritePrivateFile(folder.Path() + name, bytes.data(), bytes.size()));
    const pid_t child = ::fork();
    if (child == 0) {
      ::raise(sig);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, sig);
    EXPECT_FALSE(Exists(folder.Path()));
  }
}

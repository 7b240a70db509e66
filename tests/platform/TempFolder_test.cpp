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
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "tests/support/EndedProcess.h"
#include "tests/support/ByteNamedFolder.h"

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

// The signal that ended a forked child which only raised sig, 0 when none
// did: what ran there is the handler alone.
int ChildEndedBy(int sig) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::raise(sig);
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return 0;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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
    EXPECT_EQ(ChildEndedBy(sig), sig);
    EXPECT_FALSE(Exists(folder.Path()));
  }
}

namespace {

// Sets (nullptr: clears) an environment variable for one scope.
class Env {
 public:
  Env(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~Env() {
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

}  // namespace

// The temporary folder is taken from the environment as its bytes; a value
// that names no folder by an absolute path counts as unset, so the private
// folder never lands in the working folder.
TEST(TemporaryBase, UsesTheEnvironmentsBytesAndSkipsWhatNamesNoFolder) {
  ByteNamedFolder dir;
  const std::string d = dir.path();
  const std::string latin1 = d + "/temp\xe9";
  ASSERT_EQ(::mkdir(latin1.c_str(), 0700), 0);
  const std::string file = d + "/plain";
  const uint8_t byte = 1;
  ASSERT_TRUE(WritePrivateFile(file, &byte, 1));
  const std::string missing = d + "/missing", mine = d;
  struct Case {
    const char* name;
    const char *tmp, *temp, *tmpdir;
    std::string expected;
  } cases[] = {
      {"TMP", mine.c_str(), latin1.c_str(), nullptr, mine},
      {"TEMP after an empty TMP", "", mine.c_str(), nullptr, mine},
      {"a missing TMPDIR", nullptr, nullptr, missing.c_str(), "/tmp"},
      {"a TMPDIR that is not UTF-8", nullptr, nullptr, latin1.c_str(), latin1},
      {"a relative TMP, then TMPDIR", "tmp", nullptr, latin1.c_str(), latin1},
      {"a file, a missing folder", file.c_str(), missing.c_str(), nullptr, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Env tmp("TMP", c.tmp), temp("TEMP", c.temp), tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(TemporaryBase(), c.expected);
    const PrivateFolder folder(TemporaryBase());
    ASSERT_FALSE(folder.Path().empty());
    EXPECT_EQ(folder.Path().rfind(c.expected + "/Vexa-", 0), 0u) << folder.Path();
    struct stat st;
    EXPECT_EQ(::fstat(folder.Descriptor(), &st), 0);
    EXPECT_TRUE(Exists(folder.Path())) << "made where its path says";
  }
  const std::vector<std::string> names = ListFileNames(latin1);
  EXPECT_TRUE(names.empty()) << "removed again";
}

// Someone who may rename entries of the base folder swaps the private folder
// for a link to the user's files. Neither the end of the program nor a
// signal follows the link: the files there stay, the link stays.
TEST(PrivateFolder, ASwappedFolderIsNeverFollowedWhenRemoved) {
  for (bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "signal" : "exit");
    QTemporaryDir dir;
    const std::string base = dir.filePath("base").toStdString(), precious = dir.filePath("precious").toStdString();
    ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(precious.c_str(), 0700), 0);
    const uint8_t byte = 7;
    ASSERT_TRUE(WritePrivateFile(precious + "/thesis.txt", &byte, 1));
    std::string path, moved = dir.filePath("moved").toStdString();
    {
      std::optional<PrivateFolder> folder(std::in_place, base);
      path = folder->Path();
      ASSERT_FALSE(path.empty());
      ASSERT_TRUE(WritePrivateFile(FileAt{folder->Descriptor(), "a.tmp"}, &byte, 1));
      ASSERT_EQ(::rename(path.c_str(), moved.c_str()), 0);
      ASSERT_EQ(::symlink(precious.c_str(), path.c_str()), 0);
      ASSERT_TRUE(WritePrivateFile(FileAt{folder->Descriptor(), "b.tmp"}, &byte, 1));
      if (bySignal) {
        EXPECT_EQ(ChildEndedBy(SIGTERM), SIGTERM);
      }
    }
    EXPECT_EQ(ListFileNames(precious), std::vector<std::string>{"thesis.txt"});
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(ListFileNames(moved).empty()) << "the folder's own files went";
  }
}

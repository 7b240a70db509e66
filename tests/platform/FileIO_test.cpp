// Safe writes: the new file replaces the old one only when complete, and the
// folder is synced after the rename so the new entry survives a power cut; a
// full disk or any failing step leaves the old file as it was.
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/SmallDisk.h"

namespace {

struct FolderSync {
  std::string folder;
  std::string watchedContent;  // what the watched file held when its folder was synced
};

std::vector<FolderSync>* g_folderSyncs = nullptr;
std::string g_watched;

std::string Content(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
}

}  // namespace

// Every sync of this process passes here first, so the test sees which
// folders are synced and what the file held at that moment.
extern "C" int fsync(int fd) {
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
  struct stat st;
  if (g_folderSyncs && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
    g_folderSyncs->push_back({std::string(buf, size_t(n > 0 ? n : 0)), Content(g_watched)});
  }
  return real(fd);
}

TEST(FileIO, SafeWriteSyncsTheFolderAfterTheRename) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("a.ico").toStdString();
  const std::string folder = QFileInfo(dir.path()).canonicalFilePath().toStdString();
  ASSERT_TRUE(platform::WriteFileAtomic(path, {'o', 'l', 'd'}));

  std::vector<FolderSync> syncs;
  g_watched = path;
  g_folderSyncs = &syncs;
  const bool written = platform::WriteFileAtomic(path, {'n', 'e', 'w'});
  g_folderSyncs = nullptr;
  ASSERT_TRUE(written);
  EXPECT_EQ(Content(path), "new");
  bool syncedAfterRename = false;
  for (const FolderSync& s : syncs) syncedAfterRename |= s.folder == folder && s.watchedContent == "new";
  EXPECT_TRUE(syncedAfterRename) << syncs.size() << " folder syncs";
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ico"});
}

// A pipe or a folder named where a document is expected is refused at once,
// instead of waiting for a writer that never comes.
TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string fifo = dir.filePath("pipe.ico").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> out;
  EXPECT_FALSE(platform::ReadWholeFile(fifo, out));
  EXPECT_FALSE(platform::ReadWholeFile(dir.path().toStdString(), out));
  const std::string file = dir.filePath("a.ico").toStdString();
  ASSERT_TRUE(platform::WriteFileAtomic(file, {1, 2, 3}));
  EXPECT_TRUE(platform::ReadWholeFile(file, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
  return bytes;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> out;
  return platform::ReadWholeFile(path, out) ? out : std::vector<uint8_t>{};
}

QStringList Entries(const std::string& folder) {
  return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// A save onto a real full disk: the write fails, the old file keeps every
// byte and nothing of the new one is left. 13,270 bytes is an icon of a few
// formats; 40,000 bytes lies beyond any write buffer.
TEST(WriteFileAtomic, AFullDiskKeepsTheOldFileAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    size_t oldSize;  // 0: a new name
    size_t newSize;
    int64_t keepFree;
  } cases[] = {
      {"small file, disk full", 13270, 2000, 0},
      {"large file, disk full", 13270, 40000, 0},
      {"8 KiB left", 13270, 13270, 8192},
      {"new name, 8 KiB left", 0, 13270, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk disk;
    if (disk.Path().empty()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const std::string path = disk.File("a.ico");
    const std::vector<uint8_t> before = Pattern(c.oldSize, 1), after = Pattern(c.newSize, 2);
    if (c.oldSize) {
      ASSERT_TRUE(platform::WriteFileAtomic(path, before));
    }
    ASSERT_TRUE(disk.Fill(c.keepFree));

    errno = 0;
    EXPECT_FALSE(platform::WriteFileAtomic(path, after));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(platform::PathExists(path), c.oldSize != 0);
    if (c.oldSize) {
      EXPECT_EQ(Bytes(path), before);
    }
    EXPECT_EQ(Entries(disk.Path()), c.oldSize ? QStringList({"a.ico", "filler"}) : QStringList{"filler"});

    // With the room back the same save goes through.
    disk.Empty();
    EXPECT_TRUE(platform::WriteFileAtomic(path, after));
    EXPECT_EQ(Bytes(path), after);
  }
}

// Each step that can fail, failing in turn through the seam, for a file below
// and above any write buffer and for a new name.
TEST(WriteFileAtomic, EachFailingStepKeepsTheOldFile) {
  const std::pair<platform::WriteStep, const char*> steps[] = {{platform::WriteStep::Write, "write"},
                                                               {platform::WriteStep::Sync, "sync"},
                                                               {platform::WriteStep::Close, "close"},
                                                               {platform::WriteStep::Rename, "rename"}};
  for (const auto& [step, stepName] : steps)
    for (size_t size : {size_t(2000), size_t(40000)})
      for (bool replaces : {true, false}) {
        SCOPED_TRACE(std::string(stepName) + " " + std::to_string(size) + (replaces ? " replacing" : " new"));
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString(), path = folder + "/a.ico";
        const std::vector<uint8_t> before = Pattern(13270, 1);
        if (replaces) {
          ASSERT_TRUE(platform::WriteFileAtomic(path, before));
        }
        platform::FailWriteStep(step, EIO);
        errno = 0;
        const bool written = platform::WriteFileAtomic(path, Pattern(size, 2));
        const int error = errno;
        platform::FailWriteStep(platform::WriteStep::None);
        EXPECT_FALSE(written);
        EXPECT_EQ(error, EIO);
        if (replaces) {
          EXPECT_EQ(Bytes(path), before);
        }
        EXPECT_EQ(Entries(folder), replaces ? QStringList{"a.ico"} : QStringList{});
      }

  // A folder that cannot be synced after the rename: the new file is in place
  // but may not outlive a power cut, so the save is reported as failed.
  QTemporaryDir dir;
  const std::string path = dir.filePath("a.ico").toStdString();
  ASSERT_TRUE(platform::WriteFileAtomic(path, Pattern(100, 1)));
  platform::FailWriteStep(platform::WriteStep::FolderSync, EIO);
  const bool written = platform::WriteFileAtomic(path, Pattern(200, 2));
  platform::FailWriteStep(platform::WriteStep::None);
  EXPECT_FALSE(written);
  EXPECT_EQ(Bytes(path), Pattern(200, 2));
  EXPECT_EQ(Entries(dir.path().toStdString()), QStringList{"a.ico"});
}

// The file keeps its permissions, a link keeps pointing at the file it named,
// and a name that is not UTF-8 is written and read under its own bytes.
TEST(WriteFileAtomic, KeepsPermissionsLinksAndTheNamesBytes) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string file = folder + "/real.ico", link = folder + "/link.ico";
  ASSERT_TRUE(platform::WriteFileAtomic(file, {1}));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.ico", link.c_str()), 0);
  ASSERT_TRUE(platform::WriteFileAtomic(link, {2, 3}));
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Bytes(file), (std::vector<uint8_t>{2, 3}));

  const std::string latin1 = folder + "/lat\xe9.ico";
  ASSERT_TRUE(platform::WriteFileAtomic(latin1, {4, 5, 6}));
  EXPECT_TRUE(platform::FileExists(latin1));
  EXPECT_EQ(platform::FileLength(latin1), 3);
  EXPECT_EQ(Bytes(latin1), (std::vector<uint8_t>{4, 5, 6}));
  EXPECT_FALSE(platform::FileExists(folder + "/lat\xc3\xa9.ico")) << "no re-encoded twin";
}

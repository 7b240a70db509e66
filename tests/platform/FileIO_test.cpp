// Safe writes: the new file replaces the old one only when complete, and the
// folder is synced after the rename so the new entry survives a power cut.
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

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

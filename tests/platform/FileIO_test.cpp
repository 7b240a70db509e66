// Safe writes: the new file replaces the old one only when complete, and the
// folder is synced after the rename so the new entry survives a power cut; a
// full disk or any failing step leaves the old file as it was.
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/OtherUser.h"
#include "tests/support/ByteNamedFolder.h"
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

namespace {
bool g_failChmod = false;
}  // namespace

// A change of mode that the file system refuses, as a real one would.
extern "C" int fchmod(int fd, mode_t mode) {
  using Real = int (*)(int, mode_t);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fchmod"));
  if (g_failChmod) {
    errno = EPERM;
    return -1;
  }
  return real(fd, mode);
}

TEST(FileIO, SafeWriteSyncsTheFolderAfterTheRename) {
  ByteNamedFolder dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("a.ico");
  const std::string folder = std::filesystem::canonical(dir.path()).string();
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
  EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ico"});
}

// A pipe or a folder named where a document is expected is refused at once,
// instead of waiting for a writer that never comes.
TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
  ByteNamedFolder dir;
  ASSERT_TRUE(dir.isValid());
  const std::string fifo = dir.filePath("pipe.ico");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> out;
  EXPECT_FALSE(platform::ReadWholeFile(fifo, out));
  EXPECT_FALSE(platform::ReadWholeFile(dir.path(), out));
  const std::string file = dir.filePath("a.ico");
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

// A save with one step failing with EIO through the seam: its result and
// the error it left.
std::pair<bool, int> SaveFailing(platform::WriteStep step, const std::string& path, const std::vector<uint8_t>& data) {
  platform::FailWriteStep(step, EIO);
  errno = 0;
  const bool written = platform::WriteFileAtomic(path, data);
  const int error = errno;
  platform::FailWriteStep(platform::WriteStep::None);
  return {written, error};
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
        ByteNamedFolder dir;
        const std::string folder = dir.path(), path = folder + "/a.ico";
        const std::vector<uint8_t> before = Pattern(13270, 1);
        if (replaces) {
          ASSERT_TRUE(platform::WriteFileAtomic(path, before));
        }
        const auto [written, error] = SaveFailing(step, path, Pattern(size, 2));
        EXPECT_FALSE(written);
        EXPECT_EQ(error, EIO);
        if (replaces) {
          EXPECT_EQ(Bytes(path), before);
        }
        EXPECT_EQ(Entries(folder), replaces ? QStringList{"a.ico"} : QStringList{});
      }

  // A folder that cannot be synced after the rename: the new file is in place
  // but may not outlive a power cut, so the save is reported as failed.
  ByteNamedFolder dir;
  const std::string path = dir.filePath("a.ico");
  ASSERT_TRUE(platform::WriteFileAtomic(path, Pattern(100, 1)));
  platform::FailWriteStep(platform::WriteStep::FolderSync, EIO);
  const bool written = platform::WriteFileAtomic(path, Pattern(200, 2));
  platform::FailWriteStep(platform::WriteStep::None);
  EXPECT_FALSE(written);
  EXPECT_EQ(Bytes(path), Pattern(200, 2));
  EXPECT_EQ(Entries(dir.path()), QStringList{"a.ico"});
}

// The file keeps its permissions, a link keeps pointing at the file it named,
// and a name that is not UTF-8 is written and read under its own bytes.
TEST(WriteFileAtomic, KeepsPermissionsLinksAndTheNamesBytes) {
  ByteNamedFolder dir;
  const std::string folder = dir.path();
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

namespace {

struct stat Stat(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// The temporary files of a save in progress: hidden names after the target.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const QString& e : Entries(folder))
    if (e.startsWith('.')) found.push_back(folder + "/" + e.toStdString());
  return found;
}

// Extended attributes as a name and value list, the access list among them.
std::vector<std::pair<std::string, std::string>> Attributes(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  char names[4096];
  const ssize_t n = ::llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t v = ::lgetxattr(path.c_str(), names + at, value, sizeof value);
    out.emplace_back(names + at, std::string(value, size_t(v > 0 ? v : 0)));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// An access list as the kernel stores it: owner rw, user nobody rw, group r,
// mask rw, others nothing.
std::string AccessList() {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  const uint32_t version = 2;
  const Entry entries[] = {{0x01, 6, UINT32_MAX}, {0x02, 6, kNobody}, {0x04, 4, UINT32_MAX},
                           {0x10, 6, UINT32_MAX}, {0x20, 0, UINT32_MAX}};
  std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
  bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return bytes;
}

}  // namespace

// A save keeps what the file is beside its bytes. Each row is a file that a
// rename of a new file over it would change: its owner (root saving another
// user's file), its extended attributes and access list, a second name, a
// mode the new file could not take.
TEST(WriteFileAtomic, TheSavedFileKeepsItsOwnerModeAttributesAndOtherNames) {
  struct Case {
    const char* name;
    bool needsRoot;
    std::function<bool(const std::string& path)> prepare;  // false: not on this system
    platform::WriteStep failing;
  };
  const Case cases[] = {
      {"another user's private file", true,
       [](const std::string& p) { return ::chown(p.c_str(), kNobody, kNobody) == 0 && ::chmod(p.c_str(), 0600) == 0; },
       platform::WriteStep::None},
      {"an extended attribute and an access list", false,
       [](const std::string& p) {
         const std::string acl = AccessList();
         return ::setxattr(p.c_str(), "user.vexa.note", "kept", 4, 0) == 0 &&
                ::setxattr(p.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
       },
       platform::WriteStep::None},
      {"a second hard link", false,
       [](const std::string& p) { return ::link(p.c_str(), (p + ".other").c_str()) == 0; }, platform::WriteStep::None},
      {"owner not taken", false, [](const std::string& p) { return ::chmod(p.c_str(), 0640) == 0; },
       platform::WriteStep::Chown},
      {"mode not taken", false, [](const std::string& p) { return ::chmod(p.c_str(), 0600) == 0; },
       platform::WriteStep::Chmod},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !RunningAsRoot()) continue;
    ByteNamedFolder dir;
    const std::string path = dir.filePath("a.ico");
    ASSERT_TRUE(platform::WriteFileAtomic(path, Pattern(3000, 1)));
    if (!c.prepare(path)) {
      ADD_FAILURE() << "cannot set up: " << std::strerror(errno);
      continue;
    }
    const struct stat before = Stat(path);
    const auto attributes = Attributes(path);
    platform::FailWriteStep(c.failing, EPERM);
    const bool written = platform::WriteFileAtomic(path, Pattern(5000, 2));
    platform::FailWriteStep(platform::WriteStep::None);
    EXPECT_TRUE(written);
    EXPECT_EQ(Bytes(path), Pattern(5000, 2));
    const struct stat after = Stat(path);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(Attributes(path), attributes);
    if (before.st_nlink > 1) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(Bytes(path + ".other"), Pattern(5000, 2)) << "both names hold the new bytes";
    }
    EXPECT_TRUE(Temporaries(dir.path()).empty());
  }
}

// The new bytes are readable by no one who could not read the old ones, at
// any step of the save, whatever the umask and also when the file system
// refuses the change of mode.
TEST(WriteFileAtomic, TheTemporaryFileIsNeverMoreOpenThanTheOldFile) {
  static std::string folder;
  static mode_t widest = 0;
  ByteNamedFolder dir;
  folder = dir.path();
  const std::string path = dir.filePath("a.ico");
  ASSERT_TRUE(platform::WriteFileAtomic(path, {1}));
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const mode_t mask = ::umask(0);
  platform::WatchWriteSteps([](platform::WriteStep) {
    for (const std::string& t : Temporaries(folder)) widest |= Stat(t).st_mode & 0777;
  });
  for (bool refused : {false, true}) {
    g_failChmod = refused;
    EXPECT_TRUE(platform::WriteFileAtomic(path, Pattern(100, 3)));
  }
  g_failChmod = false;
  platform::FailWriteStep(platform::WriteStep::Write, EIO);
  EXPECT_FALSE(platform::WriteFileAtomic(path, Pattern(100, 4)));
  platform::FailWriteStep(platform::WriteStep::None);
  platform::WatchWriteSteps(nullptr);
  ::umask(mask);
  EXPECT_NE(widest, 0u) << "the watcher saw a temporary file";
  EXPECT_EQ(widest & ~mode_t(0600), 0u) << std::oct << widest;
  EXPECT_EQ(Stat(path).st_mode & 0777, 0600u);
}

// Written in place (a file with a second name), a failing step or a real
// full disk still leaves the old bytes under both names.
TEST(WriteFileAtomic, AFailedSaveInPlaceLeavesTheOldFileWhole) {
  for (platform::WriteStep step : {platform::WriteStep::Write, platform::WriteStep::Sync, platform::WriteStep::Close})
    for (size_t size : {size_t(1000), size_t(40000)}) {
      SCOPED_TRACE(std::to_string(int(step)) + " " + std::to_string(size));
      ByteNamedFolder dir;
      const std::string path = dir.filePath("a.ico"), other = dir.filePath("b.ico");
      ASSERT_TRUE(platform::WriteFileAtomic(path, Pattern(13270, 1)));
      ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
      const auto [written, error] = SaveFailing(step, path, Pattern(size, 2));
      EXPECT_FALSE(written);
      EXPECT_EQ(error, EIO);
      EXPECT_EQ(Bytes(path), Pattern(13270, 1));
      EXPECT_EQ(Stat(path).st_ino, Stat(other).st_ino);
      EXPECT_EQ(Entries(dir.path()), QStringList({"a.ico", "b.ico"}));
    }

  SmallDisk disk;
  if (disk.Path().empty()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  // The copy of the old bytes finds no room in the state folder either.
  const std::string state = disk.File("state");
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
  const char* oldState = std::getenv("XDG_STATE_HOME");
  const std::string keptState = oldState ? oldState : "";
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  const std::string path = disk.File("a.ico"), other = disk.File("b.ico");
  ASSERT_TRUE(platform::WriteFileAtomic(path, Pattern(13270, 1)));
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  ASSERT_TRUE(disk.Fill(0));
  errno = 0;
  EXPECT_FALSE(platform::WriteFileAtomic(path, Pattern(40000, 2)));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(Bytes(other), Pattern(13270, 1));
  EXPECT_EQ(Stat(path).st_ino, Stat(other).st_ino);
  disk.Empty();
  EXPECT_TRUE(platform::WriteFileAtomic(path, Pattern(40000, 2)));
  EXPECT_EQ(Bytes(other), Pattern(40000, 2));
  if (oldState) ::setenv("XDG_STATE_HOME", keptState.c_str(), 1);
  else ::unsetenv("XDG_STATE_HOME");
}

// A link stays a link and its target is written; a dangling link's target
// is made, a relative one beside the link that names it.
TEST(WriteFileAtomic, ALinkIsFollowedToItsTargetEvenOneNotMadeYet) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it names
    std::string target;                                      // the file that must hold the bytes
  };
  ByteNamedFolder dir;
  const std::string d = dir.path();
  ASSERT_EQ(::mkdir((d + "/sub").c_str(), 0700), 0);
  ASSERT_TRUE(platform::WriteFileAtomic(d + "/real.ico", {9}));
  const Case cases[] = {
      {"to a file", {{"/l1.ico", "real.ico"}}, "/real.ico"},
      {"dangling, relative", {{"/l2.ico", "new2.ico"}}, "/new2.ico"},
      {"dangling, into a folder", {{"/sub/l3.ico", "../new3.ico"}}, "/new3.ico"},
      {"dangling, absolute", {{"/l4.ico", d + "/sub/new4.ico"}}, "/sub/new4.ico"},
      {"a chain", {{"/l5.ico", "sub/l6.ico"}, {"/sub/l6.ico", "new6.ico"}}, "/sub/new6.ico"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [link, names] : c.links) ASSERT_EQ(::symlink(names.c_str(), (d + link).c_str()), 0);
    ASSERT_TRUE(platform::WriteFileAtomic(d + c.links.front().first, {4, 5}));
    for (const auto& [link, names] : c.links) EXPECT_TRUE(S_ISLNK(Stat(d + link).st_mode)) << link;
    EXPECT_TRUE(S_ISREG(Stat(d + c.target).st_mode));
    EXPECT_EQ(Bytes(d + c.target), (std::vector<uint8_t>{4, 5}));
  }
  EXPECT_TRUE(Temporaries(d).empty());
  EXPECT_TRUE(Temporaries(d + "/sub").empty());
}

// A file the user may not write is refused and left byte for byte: their
// own read-only file, and root's file in the user's own folder (which a
// rename could replace). As root the user is nobody in a forked child.
TEST(WriteFileAtomic, AFileTheUserMayNotWriteIsRefused) {
  ByteNamedFolder dir;
  const std::string folder = dir.filePath("home");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string readOnly = folder + "/own.ico", roots = folder + "/roots.ico";
  ASSERT_TRUE(platform::WriteFileAtomic(readOnly, Pattern(2000, 1)));
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  if (RunningAsRoot()) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(readOnly.c_str(), kNobody, kNobody), 0);
    ASSERT_TRUE(platform::WriteFileAtomic(roots, Pattern(2000, 1)));
    ASSERT_EQ(::chmod(roots.c_str(), 0644), 0);
  }
  const std::vector<std::string> refused = RunningAsRoot() ? std::vector{readOnly, roots} : std::vector{readOnly};
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    const struct stat before = Stat(path);
    EXPECT_TRUE(InChildAsOtherUser([&] {
      errno = 0;
      return !platform::WriteFileAtomic(path, Pattern(100, 2)) && errno == EACCES;
    })) << "refused with EACCES";
    EXPECT_EQ(Bytes(path), Pattern(2000, 1));
    EXPECT_EQ(Stat(path).st_ino, before.st_ino);
    EXPECT_EQ(Stat(path).st_uid, before.st_uid);
  }
  EXPECT_TRUE(Temporaries(folder).empty());
}

namespace {

int g_heldPipe = -1;

// Holds the save at its sync, after telling the test so: the temporary file
// is complete and not yet renamed.
void HoldAtSync(platform::WriteStep step) {
  if (step != platform::WriteStep::Sync) return;
  const char byte = 1;
  (void)::write(g_heldPipe, &byte, 1);
  for (;;) ::pause();
}

}  // namespace

// A signal that ends the program during a save takes the temporary file
// with it and leaves the old file as it was, also one written in place
// (here for its second name), which gets its old bytes back.
TEST(WriteFileAtomic, ASignalDuringASaveLeavesNoTemporaryFile) {
  enum Kind { New, Replacing, InPlace };
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    for (Kind kind : {New, Replacing, InPlace}) {
      SCOPED_TRACE(std::to_string(sig) + " " + std::to_string(kind));
      const bool replaces = kind != New;
      ByteNamedFolder dir;
      const std::string path = dir.filePath("doc.ico");
      if (replaces) {
        ASSERT_TRUE(platform::WriteFileAtomic(path, Pattern(3000, 1)));
      }
      if (kind == InPlace) {
        ASSERT_EQ(::link(path.c_str(), dir.filePath("other.ico").c_str()), 0);
      }
      int fds[2];
      ASSERT_EQ(::pipe(fds), 0);
      const pid_t child = ::fork();
      if (child == 0) {
        g_heldPipe = fds[1];
        platform::WatchWriteSteps(HoldAtSync);
        platform::WriteFileAtomic(path, Pattern(40000, 2));
        ::_exit(0);
      }
      ::close(fds[1]);
      char byte = 0;
      ASSERT_EQ(::read(fds[0], &byte, 1), 1) << "the save was not held";
      ::close(fds[0]);
      EXPECT_EQ(Temporaries(dir.path()).size(), kind == InPlace ? 0u : 1u) << "held with its temporary file";
      if (kind == InPlace) {
        EXPECT_EQ(Bytes(path), Pattern(40000, 2)) << "held with the new bytes in place";
      }
      ::kill(child, sig);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, sig);
      EXPECT_TRUE(Temporaries(dir.path()).empty());
      EXPECT_EQ(Entries(dir.path()), kind == New        ? QStringList{}
                                     : kind == InPlace ? QStringList({"doc.ico", "other.ico"})
                                                       : QStringList{"doc.ico"});
      if (replaces) {
        EXPECT_EQ(Bytes(path), Pattern(3000, 1));
      }
    }
}

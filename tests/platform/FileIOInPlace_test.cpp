// A save in place (a file that a rename would change: a second name, a
// folder the user may not write) keeps a synced copy of the old bytes on the
// disk while it rewrites the file, so that a kill at any moment leaves the
// old file, the new one, or the old bytes in the copy; never a mix alone.
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ByteNamedFolder.h"
#include "tests/support/OtherUser.h"
#include "tests/support/SmallDisk.h"

namespace {

// What the calls below do in a child that a test holds: stop halfway
// through a write of the copy or of the file, or right after the file's cut,
// until the test kills the child; or, on any thread but the writer, take
// 300 ms after a cut, as a slow disk in the signal handler's restore would.
enum class Hold { None, CopyWrite, FileWrite, FileCut, SlowCutElsewhere };
Hold g_hold = Hold::None;
ino_t g_target = 0;  // the saved file
int g_heldPipe = -1;
pid_t g_writer = 0;

ino_t InodeOf(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}

void Sleep(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// Tells the test that the child is held where it wanted, then waits for
// the kill.
[[noreturn]] void HeldHere() {
  const char byte = 1;
  (void)::write(g_heldPipe, &byte, 1);
  for (;;) ::pause();
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  using Real = ssize_t (*)(int, const void*, size_t, off_t);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pwrite"));
  if ((g_hold == Hold::FileWrite && InodeOf(fd) == g_target) ||
      (g_hold == Hold::CopyWrite && InodeOf(fd) != g_target)) {
    (void)real(fd, buf, n / 2, offset);
    HeldHere();
  }
  return real(fd, buf, n, offset);
}

extern "C" int ftruncate(int fd, off_t length) {
  using Real = int (*)(int, off_t);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ftruncate"));
  const int result = real(fd, length);
  const int error = errno;
  if (g_hold == Hold::FileCut && InodeOf(fd) == g_target) HeldHere();
  if (g_hold == Hold::SlowCutElsewhere && ::gettid() != g_writer) Sleep(300);
  errno = error;
  return result;
}

namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + (i >> 11));
  return bytes;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> out;
  return platform::ReadWholeFile(path, out) ? out : std::vector<uint8_t>{};
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

// Sets an environment variable for one scope; forked children take it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_had) ::setenv(m_name, m_old.c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

// A document to save in place and the folders a copy may go to. Beside:
// the file has a second name in a folder the user may write, so the copy
// goes beside it. Not beside: a single file in a folder the user may not
// write (root's, as root with the user nobody; read-only otherwise), so
// the copy goes to the user's state folder.
struct InPlaceFile {
  ByteNamedFolder dir;
  std::string folder, path, state, stateCopies;
  std::unique_ptr<ScopedEnv> env;
  bool otherUser = false;

  bool Make(bool beside, const std::vector<uint8_t>& bytes) {
    if (!dir.isValid() || ::chmod(dir.path().c_str(), 0755) != 0) return false;
    folder = dir.filePath(beside ? "open" : "locked");
    path = folder + "/doc.ico";
    state = dir.filePath("state");
    stateCopies = state + "/Vexa";
    env = std::make_unique<ScopedEnv>("XDG_STATE_HOME", state);
    if (::mkdir(folder.c_str(), 0755) != 0 || ::mkdir(state.c_str(), 0700) != 0 ||
        !platform::WriteFileAtomic(path, bytes))
      return false;
    if (beside) return ::link(path.c_str(), (folder + "/other.ico").c_str()) == 0;
    otherUser = RunningAsRoot();
    if (otherUser)
      return ::chown(path.c_str(), kNobody, kNobody) == 0 && ::chown(state.c_str(), kNobody, kNobody) == 0;
    return ::chmod(folder.c_str(), 0555) == 0;
  }
  ~InPlaceFile() {
    if (!folder.empty()) ::chmod(folder.c_str(), 0755);  // so that the folder can go
  }

  // Every copy of old bytes, wherever it went.
  std::vector<std::string> Copies() const {
    std::vector<std::string> found;
    for (const std::string& f : {folder, stateCopies})
      for (const std::string& n : Names(f))
        if (n.rfind("doc.ico.old-", 0) == 0) found.push_back(f + "/" + n);
    return found;
  }
  // In a child of the test: the user of the test.
  bool BecomeTheUser() const {
    return !otherUser || (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
                          ::setresuid(kNobody, kNobody, kNobody) == 0);
  }
};

enum Left { Old, New, Mix };

Left WhatIsLeft(const std::vector<uint8_t>& now, const std::vector<uint8_t>& before,
                const std::vector<uint8_t>& after) {
  return now == before ? Old : now == after ? New : Mix;
}

platform::WriteStep g_heldAt = platform::WriteStep::None;

void HoldAtStep(platform::WriteStep step) {
  if (step == g_heldAt) HeldHere();
}

// Waits for a child, killing it after timeoutMs; its wait status.
int Reap(pid_t child, long timeoutMs) {
  int status = 0;
  for (long waited = 0; ::waitpid(child, &status, WNOHANG) == 0; waited += 10) {
    if (waited >= timeoutMs) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    Sleep(10);
  }
  return status;
}

}  // namespace

// A child saving in place is killed with SIGKILL at each step of the save
// (held at the step's seam) and inside the system calls that change the
// bytes (held halfway through them). The old icon is 19,790 bytes, the new
// one 19,478, so a file cut too late keeps the old one's last 312 bytes.
// Where the file system cannot hold the copy unnamed until it is whole, a
// kill before the file is touched may leave an unfinished copy beside it.
TEST(InPlaceSave, AKillAtAnyPointLeavesTheOldFileTheNewOneOrTheCopy) {
  using platform::WriteStep;
  struct Case {
    const char* name;
    WriteStep step;  // held at this step's seam
    Hold hold;       // or inside a call
    Left left;
    bool copy;  // a copy with the old bytes is on the disk
  } cases[] = {
      {"before the copy", WriteStep::Copy, Hold::None, Old, false},
      {"halfway through the copy", WriteStep::None, Hold::CopyWrite, Old, false},
      {"copy written, not yet named", WriteStep::CopySync, Hold::None, Old, false},
      {"copy named, file untouched", WriteStep::Write, Hold::None, Old, true},
      {"halfway through the new bytes", WriteStep::None, Hold::FileWrite, Mix, true},
      {"new bytes written, old tail not cut", WriteStep::Truncate, Hold::None, Mix, true},
      {"right after the cut", WriteStep::None, Hold::FileCut, New, true},
      {"before the file's sync", WriteStep::Sync, Hold::None, New, true},
      {"before the close", WriteStep::Close, Hold::None, New, true},
      {"before the copy is removed", WriteStep::DropCopy, Hold::None, New, true},
      {"not killed", WriteStep::None, Hold::None, New, false},
  };
  const std::vector<uint8_t> before = Pattern(19790, 1), after = Pattern(19478, 2);
  enum Where { Beside, BesideNamedAtOnce, InTheStateFolder };
  for (Where where : {Beside, BesideNamedAtOnce, InTheStateFolder})
    for (const Case& c : cases) {
      const bool beside = where != InTheStateFolder;
      SCOPED_TRACE(std::string(c.name) + (where == Beside              ? ", copy beside"
                                          : where == BesideNamedAtOnce ? ", copy beside, named at once"
                                                                       : ", copy in the state folder"));
      const bool held = c.step != WriteStep::None || c.hold != Hold::None;
      // Named at once, a copy is there from its start.
      const bool unfinishedCopy = where == BesideNamedAtOnce && held && c.left == Old && !c.copy;
      InPlaceFile f;
      ASSERT_TRUE(f.Make(beside, before)) << std::strerror(errno);
      int fds[2];
      ASSERT_EQ(::pipe(fds), 0);
      struct stat st {};
      ASSERT_EQ(::stat(f.path.c_str(), &st), 0);
      const ino_t target = st.st_ino;
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(fds[0]);
        g_heldPipe = fds[1];
        g_target = target;
        g_heldAt = c.step;
        g_hold = c.hold;
        platform::WatchWriteSteps(HoldAtStep);
        if (where == BesideNamedAtOnce) platform::FailWriteStep(WriteStep::UnnamedCopy, EOPNOTSUPP);
        ::_exit(f.BecomeTheUser() && platform::WriteFileAtomic(f.path, after) ? 0 : 1);
      }
      ::close(fds[1]);
      char byte = 0;
      EXPECT_EQ(::read(fds[0], &byte, 1) == 1, held);
      ::close(fds[0]);
      if (held) ::kill(child, SIGKILL);
      const int status = Reap(child, 20000);
      if (held) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save went through";
      }
      EXPECT_EQ(WhatIsLeft(Bytes(f.path), before, after), c.left);
      const std::vector<std::string> copies = f.Copies();
      ASSERT_EQ(copies.size(), c.copy || unfinishedCopy ? 1u : 0u);
      if (c.copy) {
        EXPECT_EQ(Bytes(copies[0]), before) << "a copy under its name is whole";
        EXPECT_EQ(copies[0].substr(0, copies[0].rfind('/')), beside ? f.folder : f.stateCopies);
        struct stat st {};
        ASSERT_EQ(::stat(copies[0].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << "private to the user";
      }
      if (beside) {
        EXPECT_EQ(Bytes(f.folder + "/other.ico"), Bytes(f.path)) << "one file under both names";
      }
    }
}

// The same at any moment of a large save, killed on a timer: 8 MB written
// over 8 MB, killed at eighths of the time a whole save took just before,
// so that the kills land in every phase (copying, rewriting, syncing)
// however fast the disk is.
TEST(InPlaceSave, AKillAtAnyMomentOfALargeSaveNeverLeavesAMixAlone) {
  const std::vector<uint8_t> before = Pattern(8 << 20, 1), after = Pattern(8 << 20, 2);
  long wholeMs = 0;
  {
    InPlaceFile f;
    ASSERT_TRUE(f.Make(true, before));
    struct timespec t0, t1;
    ::clock_gettime(CLOCK_MONOTONIC, &t0);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(platform::WriteFileAtomic(f.path, after) ? 0 : 1);
    const int status = Reap(child, 60000);
    ::clock_gettime(CLOCK_MONOTONIC, &t1);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    wholeMs = (t1.tv_sec - t0.tv_sec) * 1000 + (t1.tv_nsec - t0.tv_nsec) / 1000000;
  }
  for (int eighth = 0; eighth < 8; ++eighth) {
    const long delayMs = wholeMs * eighth / 8;
    SCOPED_TRACE(std::to_string(delayMs) + " ms of " + std::to_string(wholeMs));
    InPlaceFile f;
    ASSERT_TRUE(f.Make(true, before));
    const pid_t child = ::fork();
    if (child == 0) ::_exit(platform::WriteFileAtomic(f.path, after) ? 0 : 1);
    Sleep(delayMs);
    ::kill(child, SIGKILL);
    const int status = Reap(child, 60000);
    ASSERT_NE(status, -1);
    const Left left = WhatIsLeft(Bytes(f.path), before, after);
    const std::vector<std::string> copies = f.Copies();
    ASSERT_LE(copies.size(), 1u);
    if (!copies.empty()) {
      EXPECT_EQ(Bytes(copies[0]), before);
    }
    EXPECT_TRUE(left != Mix || copies.size() == 1) << "a mix with no copy of the old bytes";
  }
}

// SIGTERM at each step of a save in place: the old bytes go back and the
// copy goes with the program, also an unfinished one that was named from
// its start; once the new bytes are synced, only the copy goes.
TEST(InPlaceSave, ASignalAtAnyStepLeavesOneWholeFileAndNoCopy) {
  using platform::WriteStep;
  const std::vector<uint8_t> before = Pattern(19790, 1), after = Pattern(19478, 2);
  for (bool namedAtOnce : {false, true})
    for (WriteStep step : {WriteStep::Copy, WriteStep::CopySync, WriteStep::Write, WriteStep::Truncate, WriteStep::Sync,
                           WriteStep::DropCopy}) {
      SCOPED_TRACE(std::to_string(int(step)) + (namedAtOnce ? " named at once" : ""));
      InPlaceFile f;
      ASSERT_TRUE(f.Make(true, before));
      int fds[2];
      ASSERT_EQ(::pipe(fds), 0);
      const pid_t child = ::fork();
      if (child == 0) {
        g_heldPipe = fds[1];
        g_heldAt = step;
        platform::WatchWriteSteps(HoldAtStep);
        if (namedAtOnce) platform::FailWriteStep(WriteStep::UnnamedCopy, EOPNOTSUPP);
        platform::WriteFileAtomic(f.path, after);
        ::_exit(0);
      }
      ::close(fds[1]);
      char byte = 0;
      EXPECT_EQ(::read(fds[0], &byte, 1), 1) << "held";
      ::close(fds[0]);
      ::kill(child, SIGTERM);
      const int status = Reap(child, 20000);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
      EXPECT_EQ(WhatIsLeft(Bytes(f.path), before, after), step == WriteStep::DropCopy ? New : Old);
      EXPECT_TRUE(f.Copies().empty());
    }
}

namespace {

pthread_t g_otherThread;

// At the held step, the signal goes to another thread of the program, and
// the writer goes on after a moment, as it would when the signal came from
// outside the process.
void SignalAnotherThread(platform::WriteStep step) {
  if (step != g_heldAt) return;
  ::pthread_kill(g_otherThread, SIGTERM);
  Sleep(100);
}

}  // namespace

// SIGTERM taken by another thread while the main thread writes in place:
// the old bytes go back only once the writer has stopped, so its cut or
// sync can never land after the restore, and the program ends by the signal.
TEST(InPlaceSave, ASignalOnAnotherThreadPutsTheOldFileBackWhole) {
  const std::vector<uint8_t> before = Pattern(19790, 1), after = Pattern(19478, 2);
  using platform::WriteStep;
  for (WriteStep step : {WriteStep::Write, WriteStep::Truncate, WriteStep::Sync, WriteStep::Close}) {
    SCOPED_TRACE(int(step));
    InPlaceFile f;
    ASSERT_TRUE(f.Make(true, before));
    const pid_t child = ::fork();
    if (child == 0) {
      g_writer = ::gettid();
      // The other thread only waits, taking no signal of its own accord.
      if (::pthread_create(&g_otherThread, nullptr, [](void*) -> void* {
            for (;;) ::pause();
          }, nullptr) != 0)
        ::_exit(2);
      g_heldAt = step;
      g_hold = Hold::SlowCutElsewhere;
      platform::WatchWriteSteps(SignalAnotherThread);
      platform::WriteFileAtomic(f.path, after);
      for (;;) ::pause();  // the signal ends the program
    }
    const int status = Reap(child, 20000);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(WhatIsLeft(Bytes(f.path), before, after), Old);
    EXPECT_TRUE(f.Copies().empty()) << "the copy goes once the old bytes are back";
  }
}

// A save whose step fails and whose restore fails too says where the copy
// with the old bytes is; that copy stays, and a later save forgets it.
TEST(InPlaceSave, AFailedRestoreNamesTheCopyThatHoldsTheOldBytes) {
  using platform::WriteStep;
  const std::vector<uint8_t> before = Pattern(19790, 1), after = Pattern(19478, 2);
  for (WriteStep failing : {WriteStep::Write, WriteStep::Truncate, WriteStep::Sync, WriteStep::Close}) {
    SCOPED_TRACE(int(failing));
    InPlaceFile f;
    ASSERT_TRUE(f.Make(true, before));
    platform::FailWriteSteps({failing, WriteStep::Restore}, EIO);
    errno = 0;
    const bool written = platform::WriteFileAtomic(f.path, after);
    const int error = errno;
    platform::FailWriteStep(WriteStep::None);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EIO);
    const std::string kept = platform::OldBytesKeptIn();
    const std::vector<std::string> copies = f.Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(std::filesystem::path(kept), std::filesystem::canonical(copies[0])) << "the path told is the copy's";
    EXPECT_EQ(Bytes(kept), before);

    // Only the step failing, what the file held goes back and nothing is told.
    const std::vector<uint8_t> held = Bytes(f.path);
    platform::FailWriteStep(failing, EIO);
    EXPECT_FALSE(platform::WriteFileAtomic(f.path, Pattern(30000, 3)));
    platform::FailWriteStep(WriteStep::None);
    EXPECT_EQ(platform::OldBytesKeptIn(), "");
    EXPECT_EQ(Bytes(f.path), held);
    EXPECT_TRUE(platform::WriteFileAtomic(f.path, after));
    EXPECT_EQ(Bytes(f.path), after);
    EXPECT_EQ(f.Copies(), copies) << "the user's copy is left to the user";
  }
}

// Where no copy fits anywhere (beside the file and the state folder on one
// full disk) the save is refused and the file left byte for byte, even a
// smaller icon that would fit over the old one; with the state folder on
// another disk the same save goes through in place.
TEST(InPlaceSave, NoRoomForTheCopyRefusesTheSave) {
  struct Case {
    const char* name;
    bool stateOnTheFullDisk;
    size_t newSize;
    bool saved;
  } cases[] = {
      {"no room anywhere, smaller icon", true, 6000, false},
      {"no room anywhere, larger icon", true, 20000, false},
      {"room in the state folder, smaller icon", false, 6000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDisk disk;
    if (disk.Path().empty()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    ByteNamedFolder elsewhere;
    const std::string state = c.stateOnTheFullDisk ? disk.File("state") : elsewhere.filePath("state");
    ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
    ScopedEnv env("XDG_STATE_HOME", state);
    const std::string path = disk.File("a.ico"), other = disk.File("b.ico");
    const std::vector<uint8_t> before = Pattern(13270, 1), after = Pattern(c.newSize, 2);
    ASSERT_TRUE(platform::WriteFileAtomic(path, before));
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    ASSERT_TRUE(disk.Fill(0));
    struct stat was {};
    ASSERT_EQ(::stat(path.c_str(), &was), 0);

    errno = 0;
    EXPECT_EQ(platform::WriteFileAtomic(path, after), c.saved);
    if (!c.saved) {
      EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_EQ(Bytes(other), c.saved ? after : before);
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_nlink, 2u);
    if (!c.saved) {
      EXPECT_TRUE(now.st_mtim.tv_sec == was.st_mtim.tv_sec && now.st_mtim.tv_nsec == was.st_mtim.tv_nsec)
          << "not written at all";
    }
    // a.ico, b.ico, the filler and the state folder when it is on this disk
    EXPECT_EQ(Names(disk.Path()).size(), c.stateOnTheFullDisk ? 4u : 3u);
    EXPECT_TRUE(Names(state + "/Vexa").empty());
    if (!c.stateOnTheFullDisk) {
      EXPECT_TRUE(platform::PathExists(state + "/Vexa")) << "the copy went there";
    }
  }
}

// The saves that must go in place keep working, and keep what the file is:
// a second name, a single file in a folder the user may not write, and (as
// root, with the user nobody) root's file that the user may write, in the
// user's own folder, whose owner a rename would change.
TEST(InPlaceSave, SavesThatCannotRenameKeepWorking) {
  struct Case {
    const char* name;
    bool needsRoot;
    bool beside;
  } cases[] = {
      {"a second name", false, true},
      {"a folder the user may not write", false, false},
      {"another user's file the user may write", true, true},
  };
  const std::vector<uint8_t> before = Pattern(19790, 1), after = Pattern(25000, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !RunningAsRoot()) continue;
    InPlaceFile f;
    ASSERT_TRUE(f.Make(c.beside, before));
    if (c.needsRoot) {
      ASSERT_EQ(::unlink((f.folder + "/other.ico").c_str()), 0);
      ASSERT_EQ(::chmod(f.path.c_str(), 0666), 0);
      ASSERT_EQ(::chown(f.folder.c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown(f.state.c_str(), kNobody, kNobody), 0);
      f.otherUser = true;
    }
    struct stat was {};
    ASSERT_EQ(::stat(f.path.c_str(), &was), 0);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(f.BecomeTheUser() && platform::WriteFileAtomic(f.path, after) ? 0 : 1);
    const int status = Reap(child, 20000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saved";
    EXPECT_EQ(Bytes(f.path), after);
    struct stat now {};
    ASSERT_EQ(::stat(f.path.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(now.st_nlink, was.st_nlink);
    EXPECT_TRUE(f.Copies().empty());
    EXPECT_EQ(Names(f.folder).size(), size_t(was.st_nlink)) << "nothing else left beside it";
  }
}

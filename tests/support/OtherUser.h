// Another user for the tests of what a user may not do. As root (as the
// tests run in CI) a forked child takes the uid and gid of nobody; as anyone
// else the child runs as that user, who is then "the user" of the test. No
// user is ever added to the system.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

constexpr uid_t kNobody = 65534;

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// Runs fn in a forked child, as nobody when this process is root; true when
// fn returned true there. The child ends with _exit, running no handler of
// this process.
template <class F>
bool InChildAsOtherUser(F fn) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    bool ok = true;
    if (RunningAsRoot())
      ok = ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
    ::_exit(ok && fn() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

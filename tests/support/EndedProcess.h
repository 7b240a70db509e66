// The id of a process that has ended, for tests of what a copy of the
// program that died left behind: a child that exits at once, reaped.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

inline pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

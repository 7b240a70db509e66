// A Python script run beside a benchmark, spoken to through its standard
// input and output: the benchmarks that time Pillow on the same pictures as
// ours keep one running for the whole run.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

extern char** environ;

class PythonScript {
 public:
  PythonScript() = default;
  ~PythonScript() { Stop(); }
  PythonScript(const PythonScript&) = delete;
  PythonScript& operator=(const PythonScript&) = delete;

  // Starts the script under that interpreter (looked up on the path when it
  // has no slash); false when it cannot be started.
  bool Start(const char* python, const char* script) {
    Stop();
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string name = python, flag = "-c", text = script;
    char* argv[] = {name.data(), flag.data(), text.data(), nullptr};
    const int rc = posix_spawnp(&m_pid, python, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
    if (rc != 0) {
      m_pid = -1;
      Stop();
      return false;
    }
    return true;
  }
  // Ends the script: the end of its input ends it.
  void Stop() {
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    m_in = m_out = -1;
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  bool WriteAll(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
      const ssize_t n = write(m_in, p, size);
      if (n <= 0) return false;
      p += n;
      size -= size_t(n);
    }
    return true;
  }
  bool ReadLine(std::string& line) {
    line.clear();
    char c;
    while (read(m_out, &c, 1) == 1) {
      if (c == '\n') return true;
      line += c;
    }
    return false;
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1, m_out = -1;
};

// A private X server for tests that need a real one: Xvfb on a display number
// it picks itself, stopped when the object goes.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test_x {

class XvfbServer {
 public:
  // screen as Xvfb takes it, such as "640x480x24". A server that names its
  // display but then serves no client (it can still fail after it listens,
  // setting up its keyboard) is ended and another started, a few times.
  explicit XvfbServer(const char* screen = "640x480x24") {
    for (int attempt = 0; attempt < 3; ++attempt) {
      Launch(screen);
      if (m_display >= 0 && Serves()) return;
      Kill();
      m_display = -1;
    }
  }
  ~XvfbServer() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // The display number; -1 when the server did not come up.
  int Display() const { return m_display; }
  // ":N", for DISPLAY.
  std::string Name() const { return ":" + std::to_string(m_display); }
  // Ends the server at once, as a crash or a lost connection would.
  void Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  void Launch(const char* screen) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      // Without -noreset the server resets itself whenever its last client
      // leaves (the probe below, or one xdotool call of a test), and refuses
      // a client that connects during the reset.
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (m_pid < 0) {
      ::close(fds[0]);
      return;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) m_display = std::atoi(number.c_str());
  }

  // True when a client is served to the end of its first request (xdotool
  // asks the screen's size); without xdotool the server is taken at its word.
  bool Serves() const {
    // Made before the fork: the child of a threaded program only execs.
    const std::string display = "DISPLAY=" + Name();
    char* const argv[] = {const_cast<char*>("xdotool"), const_cast<char*>("getdisplaygeometry"), nullptr};
    char* const envp[] = {const_cast<char*>(display.c_str()), nullptr};
    const pid_t client = ::fork();
    if (client < 0) return false;
    if (client == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execvpe("xdotool", argv, envp);
      ::_exit(127);
    }
    int status = 0;
    for (int waited = 0; waited < 1000; ++waited) {
      if (::waitpid(client, &status, WNOHANG) == client)
        return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 127);
      ::usleep(10000);
    }
    ::kill(client, SIGKILL);
    ::waitpid(client, nullptr, 0);
    return false;
  }

  pid_t m_pid = -1;
  int m_display = -1;
};

// The environment for a copy of the test program that runs on the server:
// the real X platform and the variable that tells the copy what it is. The X
// libraries keep caches until exit, which the leak checker would count.
inline QProcessEnvironment EnvironmentOn(const XvfbServer& server, const char* marker) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", QString::fromStdString(server.Name()));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert(marker, "1");
  env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
  return env;
}

}  // namespace test_x

// Start-up of the built editor as a person meets it: wall time from exec of
// the program to its first painted main window, on the headless platform and
// on an X server of its own, split into the stages the program marks, beside
// a bare Qt window that shows what Qt itself costs on this machine at this
// moment; and what each shared library of the editor costs at load.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Rounds.h"
#include "platform/TempFolder.h"

extern char** environ;

// Where the build put the programs; empty when it built none.
#ifndef VEXA_EXECUTABLE
#define VEXA_EXECUTABLE ""
#define VEXA_BARE_WINDOW ""
#define VEXA_LIBRARY_LOAD ""
#endif

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A child process with one of its output channels on a pipe and the other
// going nowhere (the window system's warnings are not the figure).
class Child {
 public:
  static constexpr int kSilenceMs = 30000;

  // Starts program with args; env entries "NAME=value" replace or add to
  // this process's environment, "NAME" alone removes it. ReadLine reads the
  // channel given, 1 standard output or 2 standard error.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& env = {}, int channel = 1) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], channel);
    posix_spawn_file_actions_addopen(&actions, 3 - channel, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& v) {
        return v.substr(0, v.find('=')) == name;
      });
      if (!replaced) envStore.push_back(entry);
    }
    for (const std::string& v : env)
      if (v.find('=') != std::string::npos) envStore.push_back(v);
    std::vector<char*> argv, envp;
    for (std::string& a : argStore) argv.push_back(a.data());
    for (std::string& e : envStore) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    m_started = NowNs();
    const int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      m_pid = -1;
      return false;
    }
    m_out = out[0];
    return true;
  }

  ~Child() {
    if (m_out >= 0) close(m_out);
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      Wait();
    }
  }

  // One line of output without its end; false at the end of the output, or
  // when the child has been silent for a while (a hung start is no figure).
  bool ReadLine(std::string& line) {
    size_t end;
    while ((end = m_pending.find('\n')) == std::string::npos) {
      pollfd ready{m_out, POLLIN, 0};
      char chunk[4096];
      const ssize_t n = m_out >= 0 && poll(&ready, 1, kSilenceMs) == 1 ? read(m_out, chunk, sizeof chunk) : 0;
      if (n <= 0) {
        line = std::move(m_pending);
        m_pending.clear();
        return !line.empty();
      }
      m_pending.append(chunk, size_t(n));
    }
    line = m_pending.substr(0, end);
    m_pending.erase(0, end + 1);
    return true;
  }

  // Waits for the end and gives its exit code, -1 when it did not exit.
  int Wait() {
    int status = 0;
    const pid_t pid = m_pid;
    m_pid = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int64_t StartedNs() const { return m_started; }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  int64_t m_started = 0;
  std::string m_pending;
};

// An X server on a display number it picks itself, started on first use
// and ended with the benchmark run.
class XServer {
 public:
  static const std::string& Display() {
    static XServer server;
    return server.m_display;
  }

 private:
  XServer() {
    // -noreset: a server that resets itself when its last client leaves refuses
    // a client that connects during the reset.
    if (access(kXvfb, X_OK) != 0 ||
        !m_server.Start(kXvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}))
      return;
    std::string number;
    if (m_server.ReadLine(number) && !number.empty()) m_display = ":" + number;
  }
  static constexpr const char* kXvfb = "/usr/bin/Xvfb";
  Child m_server;
  std::string m_display;
};

// A folder for the settings, undo and runtime files of one start, removed
// with everything in it: the editor writes its settings in a folder of its
// own below it, which a folder that removes only plain files would leave.
class RunFolder {
 public:
  RunFolder() {
    const std::string base = platform::TemporaryBase();
    std::string path = base + "/vexa-bench-XXXXXX";
    if (!base.empty() && mkdtemp(path.data())) m_path = path;
  }
  ~RunFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // Empty when no folder could be made.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

std::string Executable(const char* path) { return access(path, X_OK) == 0 ? path : std::string(); }

// The editor to time: the one built here, or another build named by
// VEXA_STARTUP_EDITOR, so that two builds can be compared in one session.
std::string Editor() {
  const char* other = std::getenv("VEXA_STARTUP_EDITOR");
  return Executable(other && *other ? other : VEXA_EXECUTABLE);
}

// The stages the editor marks, in the order it passes them.
constexpr const char* kStages[] = {"main", "application", "window", "loaded", "painted"};

// One start of a program with stage marks on: the time of each mark from
// the exec. False when it did not reach its first paint and exit cleanly.
bool StartOnce(const std::string& program, const std::vector<std::string>& env, std::map<std::string, double>& ms) {
  // Settings and undo files of the run stay in a folder of its own.
  const RunFolder folder;
  if (folder.Path().empty()) return false;
  std::vector<std::string> all = env;
  all.push_back("VEXA_STARTUP_MARKS=1");
  all.push_back("XDG_CONFIG_HOME=" + folder.Path());
  all.push_back("XDG_RUNTIME_DIR=" + folder.Path());
  all.push_back("TMP=" + folder.Path());
  Child editor;
  if (!editor.Start(program, {}, all)) return false;
  std::string line;
  ms.clear();
  while (editor.ReadLine(line)) {
    std::istringstream in(line);
    std::string stage;
    long long ns = 0;
    if (in >> stage >> ns) ms[stage] = double(ns - editor.StartedNs()) / 1e6;
  }
  return editor.Wait() == 0 && ms.count("painted") == 1;
}

enum class Platform { Offscreen, X11 };

// Each counter is the time in milliseconds spent reaching that mark since
// the one before: "main" holds the loader, relocation and static constructors.
// A null program is the editor.
void BM_StartupToFirstPaint(benchmark::State& state, const char* program, Platform platform) {
  const std::string path = program ? Executable(program) : Editor();
  if (path.empty()) return state.SkipWithError("the program is not built");
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "DISPLAY"};
  if (platform == Platform::X11) {
    if (XServer::Display().empty()) return state.SkipWithError("needs Xvfb");
    env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + XServer::Display()};
  }
  std::map<std::string, double> ms;
  // The first start reads the program and its libraries into the page cache.
  static std::set<std::string> warm;
  if (warm.insert(path + env.front()).second && !StartOnce(path, env, ms))
    return state.SkipWithError("the program did not reach its first paint");
  for (auto _ : state) {
    if (!StartOnce(path, env, ms)) return state.SkipWithError("the program did not reach its first paint");
    state.SetIterationTime(ms["painted"] / 1e3);
  }
  double previous = 0;
  for (const char* stage : kStages) {
    state.counters[stage] = benchmark::Counter(ms[stage] - previous);
    previous = ms[stage];
  }
}

// The editor beside the bare window in the same run: the two start in turn,
// so that whatever else the machine does weighs on both alike. The time is
// the editor's median; the counters are both medians and their ratio.
void BM_StartupBesideBareWindow(benchmark::State& state, Platform platform) {
  // VEXA_STARTUP_ROUNDS gives fewer for a quick look.
  const char* asked = std::getenv("VEXA_STARTUP_ROUNDS");
  const int rounds = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 25;
  const std::string editor = Editor(), bare = Executable(VEXA_BARE_WINDOW);
  if (editor.empty() || bare.empty()) return state.SkipWithError("the programs are not built");
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "DISPLAY"};
  if (platform == Platform::X11) {
    if (XServer::Display().empty()) return state.SkipWithError("needs Xvfb");
    env = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + XServer::Display()};
  }
  std::map<std::string, double> ms;
  // The first starts read the programs and their libraries into the page cache.
  if (!StartOnce(bare, env, ms) || !StartOnce(editor, env, ms))
    return state.SkipWithError("a program did not reach its first paint");
  std::vector<double> editorMs, bareMs;
  for (auto _ : state) {
    for (int i = 0; i < rounds; ++i) {
      if (!StartOnce(bare, env, ms)) return state.SkipWithError("the bare window did not reach its first paint");
      bareMs.push_back(ms["painted"]);
      if (!StartOnce(editor, env, ms)) return state.SkipWithError("the editor did not reach its first paint");
      editorMs.push_back(ms["painted"]);
    }
    state.SetIterationTime(Median(editorMs) / 1e3);
  }
  state.counters["editor_ms"] = Median(editorMs);
  state.counters["bare_ms"] = Median(bareMs);
  state.counters["ratio"] = Median(editorMs) / Median(bareMs);
}
BENCHMARK_CAPTURE(BM_StartupBesideBareWindow, Offscreen, Platform::Offscreen)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupBesideBareWindow, X11, Platform::X11)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One run per repetition; the figures are the median over repetitions, as
// other work on the machine makes single runs wander.
void MedianOfRuns(benchmark::internal::Benchmark* b) {
  b->Iterations(1)
      ->Repetitions(15)
      ->ReportAggregatesOnly()
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}
#define STARTUP_BENCHMARK(name, program, platform) \
  BENCHMARK_CAPTURE(BM_StartupToFirstPaint, name, program, platform)->Apply(MedianOfRuns)
STARTUP_BENCHMARK(Editor_Offscreen, nullptr, Platform::Offscreen);
STARTUP_BENCHMARK(BareWindow_Offscreen, VEXA_BARE_WINDOW, Platform::Offscreen);
STARTUP_BENCHMARK(Editor_X11, nullptr, Platform::X11);
STARTUP_BENCHMARK(BareWindow_X11, VEXA_BARE_WINDOW, Platform::X11);

// The shared libraries that the editor loads from exec to its first painted
// window, the platform's plugins and what they need included, in the order
// the loader starts them: every library after the libraries it depends on.
const std::vector<std::string>& StartupLibraries() {
  static const std::vector<std::string> found = [] {
    std::vector<std::string> libs;
    const std::string vexa = Editor();
    if (vexa.empty()) return libs;
    const RunFolder folder;
    std::vector<std::string> env = {"LD_DEBUG=files", "VEXA_STARTUP_MARKS=1", "XDG_CONFIG_HOME=" + folder.Path(),
                                    "XDG_RUNTIME_DIR=" + folder.Path(), "TMP=" + folder.Path()};
    if (!XServer::Display().empty()) {
      env.push_back("QT_QPA_PLATFORM=xcb");
      env.push_back("DISPLAY=" + XServer::Display());
    } else {
      env.push_back("QT_QPA_PLATFORM=offscreen");
    }
    Child editor;
    if (folder.Path().empty() || !editor.Start(vexa, {}, env, 2)) return libs;
    const std::string init = "calling init: ";
    std::string line;
    while (editor.ReadLine(line)) {
      const size_t at = line.find(init);
      if (at == std::string::npos) continue;
      const std::string path = line.substr(at + init.size());
      // The loader itself is in every process already.
      if (path.find("/ld-linux") == std::string::npos) libs.push_back(path);
    }
    if (editor.Wait() != 0) libs.clear();
    return libs;
  }();
  return found;
}

// "libQt6Gui.so.6" for a path that ends so, as the counter's name.
std::string ShortName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Every library of the editor's start-up loaded into a fresh process after
// the libraries it depends on, so each counter is that library's own cost at
// load in milliseconds; the time is their sum.
void BM_SharedLibraryLoad(benchmark::State& state) {
  const std::string loader = Executable(VEXA_LIBRARY_LOAD);
  const std::vector<std::string>& libs = StartupLibraries();
  if (loader.empty() || libs.empty()) return state.SkipWithError("the editor or the loader is not built");
  std::map<std::string, double> ms;
  for (auto _ : state) {
    Child run;
    if (!run.Start(loader, libs)) return state.SkipWithError("the loader did not start");
    double total = 0;
    std::string line;
    while (run.ReadLine(line)) {
      std::istringstream in(line);
      long long ns = 0;
      std::string path;
      if (!(in >> ns >> path)) continue;
      ms[ShortName(path)] = double(ns) / 1e6;
      total += double(ns) / 1e6;
    }
    if (run.Wait() != 0) return state.SkipWithError("a library did not load");
    state.SetIterationTime(total / 1e3);
  }
  for (const auto& [name, value] : ms) state.counters[name] = benchmark::Counter(value);
}
BENCHMARK(BM_SharedLibraryLoad)->Apply(MedianOfRuns);

}  // namespace

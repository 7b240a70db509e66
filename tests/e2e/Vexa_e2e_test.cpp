// The built editor as a person uses it: started on an X server of its own
// with an icon named on the command line, used with real pointer and key
// input, saved with Ctrl+S and closed through the File menu; the file is then
// read back through the document's reader.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <string>

#include "imaging/cIcon.h"
#include "imaging/cPalette.h"

namespace {

constexpr int kSide = 32;

// Runs a helper program to its end and gives its standard output.
QString RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// An X server on a display number it picks itself, for the length of one test.
class XServer {
 public:
  bool Start() {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) return false;
    m_process.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!m_process.waitForStarted(5000)) return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000 && !m_process.canReadLine()) m_process.waitForReadyRead(200);
    m_display = ":" + QString::fromLatin1(m_process.readLine()).trimmed();
    return m_display.size() > 1;
  }
  ~XServer() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.terminate();
      if (!m_process.waitForFinished(5000)) m_process.kill();
      m_process.waitForFinished();
    }
  }
  const QString& Display() const { return m_display; }

 private:
  QProcess m_process;
  QString m_display;
};

// Reads "KEY=value" lines of xdotool's --shell output.
std::map<std::string, int> ShellValues(const QString& text) {
  std::map<std::string, int> values;
  for (const QString& line : text.split('\n')) {
    const int eq = int(line.indexOf('='));
    if (eq > 0) values[line.left(eq).toStdString()] = line.mid(eq + 1).toInt();
  }
  return values;
}

// The pixels of a row that the stroke made opaque (mask bit 0).
int OpaqueInRow(const cDIB& mask, int y) {
  const int stride = mask.BytesPerScanline();
  const uint8_t* row = mask.lpBits() + size_t(mask.Height() - 1 - y) * size_t(stride);
  int n = 0;
  for (int x = 0; x < mask.Width(); ++x) n += ((row[x / 8] >> (7 - x % 8)) & 1) == 0;
  return n;
}

// The editor running on its own X server over a document in a folder of
// the test's own; the window's client area is at (X, Y), W x H.
class Session {
 public:
  ~Session() {
    if (m_editor.state() != QProcess::NotRunning) {
      m_editor.kill();
      m_editor.waitForFinished();
    }
  }

  // Writes the document with one blank format, starts the editor on it and
  // waits for its window; the reason when that cannot be done here.
  std::string Start(int bpp) {
    const QString vexa = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../app/vexa");
    m_xdotool = QStandardPaths::findExecutable("xdotool");
    if (!QFileInfo(vexa).isExecutable() || m_xdotool.isEmpty()) return "needs the built editor and xdotool";
    if (!m_x.Start()) return "needs Xvfb";
    if (!m_folder.isValid()) return "no temporary folder";
    m_bpp = bpp;
    m_path = m_folder.filePath("drawing.ico").toStdString();
    cIcon blank;
    if (blank.AddFormat(kSide, kSide, bpp) < 0 || !blank.SaveToFile(m_path)) return "cannot write the document";
    QDir(m_folder.path()).mkdir("config");
    QDir(m_folder.path()).mkdir("tmp");

    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("DISPLAY", m_x.Display());
    m_env.remove("QT_QPA_PLATFORM");
    m_env.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
    m_env.insert("TMP", m_folder.filePath("tmp"));
    // Leaks of the window system's libraries at exit are not the editor's.
    m_env.insert("ASAN_OPTIONS", "detect_leaks=0");
    m_editor.setProcessEnvironment(m_env);
    m_editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_editor.start(vexa, {QString::fromStdString(m_path)});
    if (!m_editor.waitForStarted(10000)) return "the editor did not start";
    return std::string();
  }

  // True once the window is shown; its geometry is then known.
  bool FindWindow() {
    QElapsedTimer t;
    t.start();
    while (m_window.isEmpty() && t.elapsed() < 30000 && m_editor.state() == QProcess::Running) {
      m_window = Tool({"search", "--onlyvisible", "--name", "^Vexa$"}).section('\n', 0, 0);
      if (m_window.isEmpty()) QThread::msleep(200);
    }
    if (m_window.isEmpty()) return false;
    QThread::msleep(500);
    std::map<std::string, int> g = ShellValues(Tool({"getwindowgeometry", "--shell", m_window}));
    X = g["X"], Y = g["Y"], W = g["WIDTH"], H = g["HEIGHT"];
    return true;
  }

  QString Tool(const QStringList& args) const { return RunTool(m_xdotool, args, m_env); }
  // A left click at a point of the client area.
  void ClickAt(int x, int y) {
    Tool({"mousemove", QString::number(X + x), QString::number(Y + y), "sleep", "0.2", "mousemove",
          QString::number(X + x + 1), QString::number(Y + y), "sleep", "0.2", "click", "1", "sleep", "0.4"});
  }
  void Keys(const QStringList& keys) {
    QStringList args = {"windowfocus", "--sync", m_window, "sleep", "0.3"};
    for (const QString& k : keys) args << "key" << k << "sleep" << "0.4";
    Tool(args);
  }

  // Ctrl+S, then waits for the file to change.
  void Save() {
    const QDateTime before = QFileInfo(QString::fromStdString(m_path)).lastModified();
    Keys({"ctrl+s"});
    QElapsedTimer t;
    t.start();
    while (QFileInfo(QString::fromStdString(m_path)).lastModified() == before && t.elapsed() < 10000)
      QThread::msleep(100);
  }

  // File menu, then its last item; true when the editor ended cleanly.
  bool QuitFromFileMenu() {
    Tool({"mousemove", QString::number(X + 15), QString::number(Y + 8), "sleep", "0.3", "click", "1", "sleep", "0.5",
          "key", "Up", "sleep", "0.3", "key", "Return"});
    const bool quit = m_editor.waitForFinished(15000);
    if (!quit) {
      m_editor.kill();
      m_editor.waitForFinished();
    }
    return quit && m_editor.exitStatus() == QProcess::NormalExit && m_editor.exitCode() == 0;
  }

  // Ctrl+S, the File menu's last item, and the file read back: still the
  // one format it was made with.
  void SaveQuitAndReadBack(cIcon& saved) {
    Save();
    EXPECT_TRUE(QuitFromFileMenu()) << "the editor did not quit cleanly from its File menu";
    ASSERT_TRUE(saved.LoadFromFile(m_path)) << "the saved file does not read back";
    ASSERT_EQ(saved.Count(), 1);
    ASSERT_EQ(saved.BPP(0), m_bpp);
  }

  int X = 0, Y = 0, W = 0, H = 0;

 private:
  XServer m_x;
  QTemporaryDir m_folder;
  QString m_xdotool;
  QProcessEnvironment m_env;
  QProcess m_editor;
  QString m_window;
  std::string m_path;
  int m_bpp = 0;
};

}  // namespace

TEST(EditorUnderX, DrawsAStrokeSavesItWithCtrlSAndQuits) {
  Session s;
  const std::string reason = s.Start(8);
  if (!reason.empty()) GTEST_SKIP() << reason;
  ASSERT_TRUE(s.FindWindow()) << "the editor's window never appeared";
  ASSERT_GT(s.W, 600);
  ASSERT_GT(s.H, 400);

  // The canvas fills the right part of the window below the option strips;
  // its middle row is well inside the enlarged format.
  const int cx = s.X + (250 + s.W) / 2, cy = s.Y + (120 + s.H - 20) / 2;
  QStringList stroke = {"mousemove", QString::number(cx - 60), QString::number(cy), "sleep", "0.3",
                        "mousedown", "1", "sleep", "0.2"};
  for (int dx = -40; dx <= 60; dx += 20) stroke << "mousemove" << QString::number(cx + dx) << QString::number(cy) << "sleep" << "0.1";
  stroke << "mouseup" << "1" << "sleep" << "0.3";
  s.Tool(stroke);
  cIcon saved;
  ASSERT_NO_FATAL_FAILURE(s.SaveQuitAndReadBack(saved));
  // One horizontal stroke: the opaque pixels lie in one or two rows.
  int best = 0, total = 0;
  for (int y = 0; y < kSide; ++y) {
    const int n = OpaqueInRow(saved.oANDDIB(0), y);
    best = std::max(best, n);
    total += n;
  }
  EXPECT_GE(best, 6) << "no stroke in the saved file";
  EXPECT_LE(total, 2 * best + 2) << "the stroke should be one line";
}

// A colour from the palette grid, the flood fill, the negative effect by its
// Shift key and Ctrl+Z with the fill's tolerance box holding the focus: the
// saved format is the filled one, every pixel the picked colour and opaque.
TEST(EditorUnderX, PicksAColourFillsUndoesAnEffectAndSaves) {
  Session s;
  const std::string reason = s.Start(32);
  if (!reason.empty()) GTEST_SKIP() << reason;
  ASSERT_TRUE(s.FindWindow()) << "the editor's window never appeared";

  // The palette grid stands below the alpha slider at x 147, rows of 11
  // pixels from y 112; row 3, column 0 is entry 24 of the spectrum.
  s.ClickAt(152, 150);
  // The flood fill is the seventh tool of the drawing-tool bar.
  s.ClickAt(447, 66);
  s.ClickAt((250 + s.W) / 2, (120 + s.H - 20) / 2);
  s.Keys({"shift+n", "ctrl+z"});
  cIcon saved;
  ASSERT_NO_FATAL_FAILURE(s.SaveQuitAndReadBack(saved));
  cPalette spectrum;
  spectrum.CreateSpectrum();
  const uint8_t* entry = spectrum.lpPalette() + 4 * 24;
  const uint32_t want = 0xFF000000u | uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
  int wrong = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) wrong += saved.oXORDIB(0).hDIB()->Value(x, y) != want;
  EXPECT_EQ(wrong, 0) << "every pixel is the picked colour, opaque, without the undone negative";
}

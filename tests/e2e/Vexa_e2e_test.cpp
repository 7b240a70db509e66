// The built editor as a person uses it: started on an X server of its own
// with an icon named on the command line, used with real pointer and key
// input, saved with Ctrl+S and closed through the File menu; the file is then
// read back through the document's reader.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <optional>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <string>

#include "imaging/cIcon.h"
#include "imaging/cPalette.h"
#include "tests/e2e/EditorProcess.h"

namespace {

constexpr int kSide = 32;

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

  // Writes the document with one blank format (or, with pngNamedIco, a PNG
  // picture under the icon's name, as files from the web often are), starts
  // the editor on it; the reason when that cannot be done here.
  std::string Start(int bpp, bool pngNamedIco = false) {
    const QString vexa = EditorPath();
    m_xdotool = QStandardPaths::findExecutable("xdotool");
    if (vexa.isEmpty() || m_xdotool.isEmpty()) return "needs the built editor and xdotool";
    m_x.emplace("1024x768x24");
    if (m_x->Display() < 0) return "needs Xvfb";
    if (!m_folder.isValid()) return "no temporary folder";
    m_bpp = bpp;
    m_path = m_folder.filePath("drawing.ico").toStdString();
    QImage png(kSide, kSide, QImage::Format_ARGB32);
    png.fill(Qt::red);
    cIcon blank;
    if (pngNamedIco ? !png.save(QString::fromStdString(m_path), "PNG")
                    : blank.AddFormat(kSide, kSide, bpp) < 0 || !blank.SaveToFile(m_path))
      return "cannot write the document";
    QDir(m_folder.path()).mkdir("config");
    QDir(m_folder.path()).mkdir("tmp");

    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("DISPLAY", QString::fromStdString(m_x->Name()));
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

  // Answers the message box that stands before the main window with Return;
  // true when there was one.
  bool DismissMessage() {
    QString box;
    QElapsedTimer t;
    t.start();
    while (box.isEmpty() && t.elapsed() < 30000 && m_editor.state() == QProcess::Running) {
      box = Tool({"search", "--onlyvisible", "--name", "^Vexa$"}).section('\n', 0, 0);
      // The main window bears the same name, and is far larger.
      if (!box.isEmpty() && ShellValues(Tool({"getwindowgeometry", "--shell", box}))["WIDTH"] >= 600) return false;
      if (box.isEmpty()) QThread::msleep(200);
    }
    if (box.isEmpty()) return false;
    QThread::msleep(300);
    Tool({"windowfocus", "--sync", box, "sleep", "0.3", "key", "Return", "sleep", "0.5"});
    return true;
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

  // One horizontal pencil stroke across the middle of the canvas, which
  // fills the right part of the window below the option strips.
  void DrawStroke() {
    const int cx = X + (250 + W) / 2, cy = Y + (120 + H - 20) / 2;
    QStringList stroke = {"mousemove", QString::number(cx - 60), QString::number(cy), "sleep", "0.3",
                          "mousedown", "1", "sleep", "0.2"};
    for (int dx = -40; dx <= 60; dx += 20)
      stroke << "mousemove" << QString::number(cx + dx) << QString::number(cy) << "sleep" << "0.1";
    stroke << "mouseup" << "1" << "sleep" << "0.3";
    Tool(stroke);
  }

  // Ctrl+S on an untitled document opens the Save dialog: the path is typed
  // into its name box and accepted. True once the file exists.
  bool SaveAsTyping(const std::string& path) {
    Keys({"ctrl+s"});
    QString dialog;
    QElapsedTimer t;
    t.start();
    while (dialog.isEmpty() && t.elapsed() < 15000) {
      dialog = Tool({"search", "--onlyvisible", "--name", "^Save$"}).section('\n', 0, 0);
      if (dialog.isEmpty()) QThread::msleep(200);
    }
    if (dialog.isEmpty()) return false;
    QThread::msleep(500);
    // "type" takes every later word as text, so it ends its command.
    Tool({"windowfocus", "--sync", dialog, "sleep", "0.3", "key", "ctrl+a", "type", "--delay", "20",
          QString::fromStdString(path)});
    Tool({"sleep", "0.3", "key", "Return"});
    t.restart();
    while (!QFileInfo::exists(QString::fromStdString(path)) && t.elapsed() < 10000) QThread::msleep(100);
    return QFileInfo::exists(QString::fromStdString(path));
  }

  std::string Folder() const { return m_folder.path().toStdString(); }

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
  std::optional<test_x::XvfbServer> m_x;
  QTemporaryDir m_folder;
  QString m_xdotool;
  QProcessEnvironment m_env;
  QProcess m_editor;
  QString m_window;
  std::string m_path;
  int m_bpp = 0;
};

// One horizontal stroke: the opaque pixels lie in one or two rows.
void ExpectOneStroke(const cIcon& saved) {
  int best = 0, total = 0;
  for (int y = 0; y < kSide; ++y) {
    const int n = OpaqueInRow(saved.oANDDIB(0), y);
    best = std::max(best, n);
    total += n;
  }
  EXPECT_GE(best, 6) << "no stroke in the saved file";
  EXPECT_LE(total, 2 * best + 2) << "the stroke should be one line";
}

}  // namespace

TEST(EditorUnderX, DrawsAStrokeSavesItWithCtrlSAndQuits) {
  Session s;
  const std::string reason = s.Start(8);
  if (!reason.empty()) GTEST_SKIP() << reason;
  ASSERT_TRUE(s.FindWindow()) << "the editor's window never appeared";
  ASSERT_GT(s.W, 600);
  ASSERT_GT(s.H, 400);

  s.DrawStroke();
  cIcon saved;
  ASSERT_NO_FATAL_FAILURE(s.SaveQuitAndReadBack(saved));
  ExpectOneStroke(saved);
}

// A PNG picture named .ico cannot be opened: the message is answered, the
// default document that stands in is drawn on and saved under a new name
// with Ctrl+S. The file is a valid icon (reserved field 0, type 1) that the
// document's own reader reads back with the stroke.
TEST(EditorUnderX, AFailedOpenThenASaveWritesAValidIcon) {
  Session s;
  const std::string reason = s.Start(8, true);
  if (!reason.empty()) GTEST_SKIP() << reason;
  ASSERT_TRUE(s.DismissMessage()) << "no message about the file that could not be opened";
  ASSERT_TRUE(s.FindWindow()) << "the editor's window never appeared";
  s.DrawStroke();
  const std::string path = s.Folder() + "/saved.ico";
  ASSERT_TRUE(s.SaveAsTyping(path)) << "the Save dialog did not write the file";
  EXPECT_TRUE(s.QuitFromFileMenu()) << "the editor did not quit cleanly: the saved document should ask nothing";

  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray header = file.read(4);
  ASSERT_EQ(header.size(), 4);
  EXPECT_EQ(header, QByteArray("\0\0\1\0", 4)) << "reserved 0, type icon";
  cIcon saved;
  ASSERT_TRUE(saved.LoadFromFile(path));
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.BPP(0), 8);
  ExpectOneStroke(saved);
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

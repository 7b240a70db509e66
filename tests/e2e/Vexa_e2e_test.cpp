// The built editor as a person uses it: started on an X server of its own
// with an icon named on the command line, one pencil stroke drawn with real
// pointer input, saved with Ctrl+S, closed through the File menu; the file is
// then read back through the document's reader.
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

}  // namespace

TEST(EditorUnderX, DrawsAStrokeSavesItWithCtrlSAndQuits) {
  const QString vexa = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../app/vexa");
  const QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (!QFileInfo(vexa).isExecutable() || xdotool.isEmpty()) GTEST_SKIP() << "needs the built editor and xdotool";
  XServer x;
  if (!x.Start()) GTEST_SKIP() << "needs Xvfb";

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath("drawing.ico").toStdString();
  {
    cIcon blank;
    ASSERT_GE(blank.AddFormat(kSide, kSide, 8), 0);
    ASSERT_TRUE(blank.SaveToFile(path));
  }
  QDir(folder.path()).mkdir("config");
  QDir(folder.path()).mkdir("tmp");

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", x.Display());
  env.remove("QT_QPA_PLATFORM");
  env.insert("XDG_CONFIG_HOME", folder.filePath("config"));
  env.insert("TMP", folder.filePath("tmp"));
  // Leaks of the window system's libraries at exit are not the editor's.
  env.insert("ASAN_OPTIONS", "detect_leaks=0");

  QProcess editor;
  editor.setProcessEnvironment(env);
  editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  editor.start(vexa, {QString::fromStdString(path)});
  ASSERT_TRUE(editor.waitForStarted(10000));

  QString window;
  QElapsedTimer t;
  t.start();
  while (window.isEmpty() && t.elapsed() < 30000 && editor.state() == QProcess::Running) {
    window = RunTool(xdotool, {"search", "--onlyvisible", "--name", "^Vexa$"}, env).section('\n', 0, 0);
    if (window.isEmpty()) QThread::msleep(200);
  }
  ASSERT_FALSE(window.isEmpty()) << "the editor's window never appeared";
  QThread::msleep(500);
  std::map<std::string, int> g = ShellValues(RunTool(xdotool, {"getwindowgeometry", "--shell", window}, env));
  const int X = g["X"], Y = g["Y"], W = g["WIDTH"], H = g["HEIGHT"];
  ASSERT_GT(W, 600);
  ASSERT_GT(H, 400);

  // The canvas fills the right part of the window below the option strips;
  // its middle row is well inside the enlarged format.
  const int cx = X + (250 + W) / 2, cy = Y + (120 + H - 20) / 2;
  QStringList stroke = {"mousemove", QString::number(cx - 60), QString::number(cy), "sleep", "0.3",
                        "mousedown", "1", "sleep", "0.2"};
  for (int dx = -40; dx <= 60; dx += 20) stroke << "mousemove" << QString::number(cx + dx) << QString::number(cy) << "sleep" << "0.1";
  stroke << "mouseup" << "1" << "sleep" << "0.3";
  RunTool(xdotool, stroke, env);

  const QDateTime before = QFileInfo(QString::fromStdString(path)).lastModified();
  RunTool(xdotool, {"windowfocus", "--sync", window, "sleep", "0.3", "key", "ctrl+s"}, env);
  t.restart();
  while (QFileInfo(QString::fromStdString(path)).lastModified() == before && t.elapsed() < 10000) QThread::msleep(100);

  // File menu, then its last item.
  RunTool(xdotool, {"mousemove", QString::number(X + 15), QString::number(Y + 8), "sleep", "0.3", "click", "1", "sleep",
                "0.5", "key", "Up", "sleep", "0.3", "key", "Return"},
      env);
  const bool quit = editor.waitForFinished(15000);
  if (!quit) {
    editor.kill();
    editor.waitForFinished();
  }
  EXPECT_TRUE(quit) << "the editor did not quit from its File menu";
  EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(editor.exitCode(), 0);

  cIcon saved;
  ASSERT_TRUE(saved.LoadFromFile(path)) << "the saved file does not read back";
  ASSERT_EQ(saved.Count(), 1);
  ASSERT_EQ(saved.BPP(0), 8);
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

// The built editor ended from outside: by a signal (a kill, a logout, Ctrl+C
// in its terminal) or by losing its display. Its private undo folder goes
// with it, and a folder that an earlier copy left behind is removed by the
// next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <string>

#include "tests/e2e/EditorProcess.h"
#include "tests/support/DefaultSignals.h"
#include "tests/support/EndedProcess.h"

namespace {

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The editor over folders of the test's own, with a folder that a copy that
// has ended left in its temporary folder.
class EditorRun {
 public:
  // The reason when the run cannot be made here.
  std::string Start(const QProcessEnvironment& base) {
    const QString vexa = EditorPath();
    if (vexa.isEmpty()) return "needs the built editor";
    if (!m_folder.isValid()) return "no temporary folder";
    QDir(m_folder.path()).mkdir("config");
    QDir(m_folder.path()).mkdir("tmp");
    m_stale = Tmp() + "/Vexa-" + QString::number(EndedProcess()) + "-abcdef";
    QDir().mkdir(m_stale);
    QFile(m_stale + "/Vexa1000000000.tmp").open(QIODevice::WriteOnly);

    QProcessEnvironment env = base;
    env.insert("XDG_CONFIG_HOME", m_folder.filePath("config"));
    env.insert("TMP", Tmp());
    // Leaks of the window system's libraries at a forced end are not the editor's.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    m_editor.setProcessEnvironment(env);
    m_editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The editor must take the signals the test sends, whatever this run was started with.
    m_editor.setChildProcessModifier(test_signals::SetDefaultActions);
    m_editor.start(vexa, {});
    return m_editor.waitForStarted(10000) ? std::string() : "the editor did not start";
  }
  ~EditorRun() {
    if (m_editor.state() != QProcess::NotRunning) {
      m_editor.kill();
      m_editor.waitForFinished();
    }
  }

  // Waits until the editor's own undo folder holds its first state; true then.
  bool WaitForUndoFolder() {
    const QString mine = "Vexa-" + QString::number(m_editor.processId()) + "-";
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && m_editor.state() == QProcess::Running) {
      for (const QString& name : Entries(Tmp()))
        if (name.startsWith(mine) && !Entries(Tmp() + "/" + name).isEmpty()) return true;
      QThread::msleep(100);
    }
    return false;
  }

  QProcess& Editor() { return m_editor; }
  QString Tmp() const { return m_folder.filePath("tmp"); }
  const QString& Stale() const { return m_stale; }

 private:
  QTemporaryDir m_folder;
  QString m_stale;
  QProcess m_editor;
};

}  // namespace

TEST(EditorLeaving, ASignalTakesTheUndoFolderWithIt) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    EditorRun run;
    const std::string reason = run.Start(env);
    if (!reason.empty()) GTEST_SKIP() << reason;
    ASSERT_TRUE(run.WaitForUndoFolder()) << "the editor made no undo folder";
    EXPECT_FALSE(QFileInfo::exists(run.Stale())) << "the folder of a copy that ended is still there";

    ASSERT_EQ(::kill(pid_t(run.Editor().processId()), sig), 0);
    ASSERT_TRUE(run.Editor().waitForFinished(20000));
    EXPECT_EQ(run.Editor().exitStatus(), QProcess::CrashExit) << "ended by the signal, as without the cleanup";
    EXPECT_EQ(Entries(run.Tmp()), QStringList{});
  }
}

// Qt ends a program whose X connection broke through exit().
TEST(EditorLeaving, ALostDisplayTakesTheUndoFolderWithIt) {
  test_x::XvfbServer x("1024x768x24");
  if (x.Display() < 0) GTEST_SKIP() << "needs Xvfb";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  env.insert("DISPLAY", QString::fromStdString(x.Name()));
  EditorRun run;
  const std::string reason = run.Start(env);
  if (!reason.empty()) GTEST_SKIP() << reason;
  ASSERT_TRUE(run.WaitForUndoFolder()) << "the editor made no undo folder";
  x.Kill();
  ASSERT_TRUE(run.Editor().waitForFinished(20000)) << "the editor went on without its display";
  EXPECT_EQ(Entries(run.Tmp()), QStringList{});
}

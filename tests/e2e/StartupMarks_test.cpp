// The built editor started with its start-up marks on, as the start-up
// benchmark runs it: it passes every stage in order, reaches its first paint
// and then ends through its ordinary shutdown, which leaves the settings
// written and no undo file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <string>
#include <vector>

#include "imaging/cIcon.h"
#include "platform/FileIO.h"
#include "platform/Profile.h"
#include "tests/e2e/EditorProcess.h"
#include "tests/support/ByteNamedFolder.h"

namespace {

// Folders of the test's own for the settings and the undo files, and the
// environment of a run with the start-up marks on, which ends by itself
// after the first paint.
struct MarksRun {
  MarksRun() {
    QDir(folder.path()).mkdir("config");
    QDir(folder.path()).mkdir("tmp");
    env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VEXA_STARTUP_MARKS", "1");
    env.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    env.insert("TMP", folder.filePath("tmp"));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
  }
  std::string Ini() const { return folder.filePath("config/Vexa/Vexa.ini").toStdString(); }

  // Runs the editor with arguments given as bytes, as a shell passes them
  // (QProcess would pass text); true when it ended by itself with status 0.
  bool RunWithBytes(const QString& vexa, const std::vector<std::string>& args) {
    std::vector<std::string> words = {vexa.toStdString()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> vars;
    for (const QString& v : env.toStringList()) vars.push_back(v.toStdString());
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    for (std::string& v : vars) envp.push_back(v.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    QElapsedTimer t;
    t.start();
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (t.elapsed() > 60000) {
        // A message box waits for an answer nobody gives.
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return false;
      }
      QThread::msleep(50);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  QTemporaryDir folder;
  QProcessEnvironment env;
};

TEST(EditorStartupMarks, MarksEachStageInOrderThenShutsDownCleanly) {
  const QString vexa = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../app/vexa");
  if (!QFileInfo(vexa).isExecutable()) GTEST_SKIP() << "needs the built editor";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QDir(folder.path()).mkdir("config");
  QDir(folder.path()).mkdir("tmp");

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VEXA_STARTUP_MARKS", "1");
  env.insert("XDG_CONFIG_HOME", folder.filePath("config"));
  env.insert("TMP", folder.filePath("tmp"));
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  QProcess editor;
  editor.setProcessEnvironment(env);
  editor.start(vexa, {});
  ASSERT_TRUE(editor.waitForStarted(10000));
  const bool ended = editor.waitForFinished(60000);
  if (!ended) {
    editor.kill();
    editor.waitForFinished();
  }
  ASSERT_TRUE(ended) << "the editor did not close after its first paint";
  EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(editor.exitCode(), 0);

  const QStringList lines = QString::fromLatin1(editor.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  const QStringList stages = {"main", "application", "window", "loaded", "painted"};
  ASSERT_EQ(lines.size(), stages.size()) << lines.join(" | ").toStdString();
  qint64 previous = 0;
  for (qsizetype i = 0; i < stages.size(); ++i) {
    SCOPED_TRACE(stages[i].toStdString());
    const QStringList parts = lines[i].split(' ');
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0], stages[i]);
    bool number = false;
    const qint64 ns = parts[1].toLongLong(&number);
    EXPECT_TRUE(number);
    EXPECT_GE(ns, previous);
    previous = ns;
  }

  EXPECT_TRUE(QFileInfo::exists(folder.filePath("config/Vexa/Vexa.ini"))) << "the settings were not written";
  QDir tmp(folder.filePath("tmp"));
  EXPECT_TRUE(tmp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
      << "left behind: " << tmp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ").toStdString();
}

// A file name in Latin-1, as older systems and archives hand them over, is
// opened by its bytes: no message stops the start, and the settings
// remember the path byte for byte.
TEST(EditorStartupMarks, OpensAFileWhoseNameIsNotUtf8) {
  const QString vexa = EditorPath();
  if (vexa.isEmpty()) GTEST_SKIP() << "needs the built editor";
  MarksRun run;
  ASSERT_TRUE(run.folder.isValid());
  // A folder that can remove the Latin-1 name too.
  const ByteNamedFolder files;
  ASSERT_TRUE(files.isValid());
  const std::string path = files.filePath("lat\xe9.ico");
  cIcon doc;
  ASSERT_EQ(doc.AddFormat(16, 16, 4), 0);
  ASSERT_TRUE(doc.SaveToFile(path));
  ASSERT_TRUE(run.RunWithBytes(vexa, {path})) << "the editor did not open the file and close after its first paint";
  EXPECT_EQ(platform::GetPrivateProfileString("Paths", "OpenSavePath", "", run.Ini()), path);
}

// A stored window size beyond any screen gives a first window inside the
// screen, and that is what the exit stores; the other sections stay.
TEST(EditorStartupMarks, AHugeStoredWindowStartsInsideTheScreen) {
  const QString vexa = EditorPath();
  if (vexa.isEmpty()) GTEST_SKIP() << "needs the built editor";
  MarksRun run;
  ASSERT_TRUE(run.folder.isValid());
  QDir(run.folder.path()).mkpath("config/Vexa");
  const std::string ini = "[Forms]\nMainWidth=1e308\nMainHeight=1e308\nMainLeft=-3e38\n\n[Links]\ngov=https://example.org/\n";
  ASSERT_TRUE(platform::WriteFileAtomic(run.Ini(), std::vector<uint8_t>(ini.begin(), ini.end())));
  ASSERT_TRUE(run.RunWithBytes(vexa, {}));

  // The editor runs on the same offscreen screen as this test.
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  auto pixels = [&](const char* key) {
    return std::stod(platform::GetPrivateProfileString("Forms", key, "nan", run.Ini())) / 15;
  };
  EXPECT_LE(pixels("MainWidth"), room.width());
  EXPECT_LE(pixels("MainHeight"), room.height());
  EXPECT_GE(pixels("MainLeft"), room.left());
  EXPECT_GE(pixels("MainTop"), room.top());
  EXPECT_EQ(platform::GetPrivateProfileString("Links", "gov", "", run.Ini()), "https://example.org/");
}

}  // namespace

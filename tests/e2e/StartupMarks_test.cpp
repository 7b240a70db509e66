// The built editor started with its start-up marks on, as the start-up
// benchmark runs it: it passes every stage in order, reaches its first paint
// and then ends through its ordinary shutdown, which leaves the settings
// written and no undo file behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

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

}  // namespace

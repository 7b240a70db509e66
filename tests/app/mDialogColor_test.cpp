#include "app/mDialogColor.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "app/AppState.h"
#include "app/mDialogFile.h"
#include "platform/SysColor.h"

namespace {

uint32_t ColorRefOf(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// The custom colours fill once per run, so one test follows a whole run.
TEST(ColorDialog, ColoursGoInAndOutAsColorRefsAndCustomColoursLastForTheRun) {
  ResetCustomColors();  // other tests of this process may have shown a dialog already
  g_lColorScreen = 0x00563412;  // red 0x12, green 0x34, blue 0x56
  std::vector<uint32_t> custom;
  uint32_t shownColor = 0;
  SetColorDialogHandler([&](QColorDialog& d) {
    shownColor = ColorRefOf(d.currentColor());
    custom.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i) custom.push_back(ColorRefOf(QColorDialog::customColor(i)));
    d.setCurrentColor(QColor(1, 2, 3));
    QColorDialog::setCustomColor(5, QColor(9, 8, 7));  // as "Add to Custom Colors" does
    d.accept();
  });
  EXPECT_EQ(ShowColorDialog(nullptr, 0x00CCBBAA, true), 0x00030201);
  EXPECT_EQ(shownColor, 0x00CCBBAAu);
  ASSERT_EQ(custom.size(), 16u);
  EXPECT_EQ(custom[0], 16435350u);
  EXPECT_EQ(custom[1], 0x00563412u);
  const uint32_t face = platform::OleTranslateColor(0x8000000Fu);
  for (size_t i = 2; i < 16; ++i) EXPECT_EQ(custom[i], face) << i;

  // The next dialog of the run offers what the user left, and takes no new
  // screen colour.
  g_lColorScreen = 0;
  SetColorDialogHandler([&](QColorDialog& d) {
    custom.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i) custom.push_back(ColorRefOf(QColorDialog::customColor(i)));
    d.reject();
  });
  EXPECT_EQ(ShowColorDialog(nullptr, 0, false), -1);
  ASSERT_EQ(custom.size(), 16u);
  EXPECT_EQ(custom[1], 0x00563412u);
  EXPECT_EQ(custom[5], 0x00070809u);

  // A dialog nobody answers counts as cancelled.
  SetColorDialogHandler([](QColorDialog& d) { d.show(); });
  EXPECT_EQ(ShowColorDialog(nullptr, 0x123456, true), -1);
  SetColorDialogHandler(nullptr);
  g_lColorScreen = kDefaultColorScreen;
}

// Run by the test below in a process of its own, whose configuration folder
// it then inspects: Qt writes what its dialogs keep when the program ends.
TEST(ColorDialog, DISABLED_BothDialogsUsedInARunOfTheirOwn) {
  const char* home = std::getenv("VEXA_CHILD_CONFIG_HOME");
  ASSERT_NE(home, nullptr);
  setenv("XDG_CONFIG_HOME", home, 1);
  ResetCustomColors();
  SetColorDialogHandler([](QColorDialog& d) {
    QColorDialog::setCustomColor(3, QColor(9, 8, 7));
    d.setCurrentColor(QColor(1, 2, 3));
    d.accept();
  });
  EXPECT_EQ(ShowColorDialog(nullptr, 0, true), 0x00030201);
  SetColorDialogHandler(nullptr);

  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkdir("icons"));
  SetFileDialogHandler([&](const tFileDialogRequest&) {
    return tFileDialogAnswer{false, folder.filePath("icons/new.ico").toStdString(), 0};
  });
  int filterIndex = 0;
  EXPECT_EQ(ShowFileDialog(nullptr, folder.path().toStdString() + "/", "Icon|*.ico", filterIndex, "Save", false,
                           kFileViewList),
            folder.filePath("icons/new.ico").toStdString());
  SetFileDialogHandler(nullptr);
}

// The custom colours, the file dialog's history and its last folder are not
// stored for later runs: the program's only lasting file is its settings file.
TEST(ColorDialog, NeitherDialogStoresAnythingForLaterRuns) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEXA_CHILD_CONFIG_HOME", home.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  QProcess child;
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=ColorDialog.DISABLED_BothDialogsUsedInARunOfTheirOwn"});
  ASSERT_TRUE(child.waitForFinished(30000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
  ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
  const QStringList left = QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

}  // namespace

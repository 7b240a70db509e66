/*
 * Tests ShowFileDialog, GetSelectedFilterPattern and SplitFileFilter. FileDialogTest swaps the
 * dialog and message boxes for scripted handlers. Each request is recorded and answered by its
 * attempt number, and each box's text and style are kept with a reply from a list.
 * RealFileDialogTest drives the real QFileDialog by key presses, with folder and file names that
 * are no UTF-8. A further test times the event loop while the dialog lists /proc. Handlers set in
 * SetUp are cleared in TearDown, so no later test calls into a destroyed fixture.
 */
#include "app/mDialogFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "platform/TempFolder.h"
#include "platform/MessageBox.h"
#include "tests/app/FileDialogInput.h"
#include "tests/support/ThreadTime.h"

namespace {

// Entries are numbered from 1: entry 1 is *.ico and entry 2 is *.cur, as the cases with a filter
// index of 2 show.
const char* const kIconOrCursor = "Icon|*.ico|Cursor|*.cur";
// Entry 1 holds several patterns joined by ';'. A save under it adds no extension, and the
// selected pattern reads back as "".
const char* const kImages = "All supported images|*.png;*.gif;*.bmp|PNG images|*.png|GIF images|*.gif";

// A folder holding flag.ico, a.cur and README, a user who answers from a
// script, and message boxes answered from another.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // One byte is enough for a file to exist. flag.ico triggers overwrite prompts, a.cur is there
    // for the open cases, and README has no extension.
    for (const char* name : {"flag.ico", "a.cur", "README"}) ASSERT_TRUE(platform::WriteFileAtomic(Path(name), {1}));
    SetFileDialogHandler([this](const tFileDialogRequest& r) {
      m_requests.push_back(r);
      // An attempt past the end of m_answers gets a default answer, which acts as a cancel. A
      // script of two answers therefore ends the dialog if it would open a third time.
      return size_t(r.Attempt) < m_answers.size() ? m_answers[size_t(r.Attempt)] : tFileDialogAnswer{};
    });
    platform::SetMessageBoxHandler([this](const std::string& text, int style) {
      m_messages.push_back(text);
      m_styles.push_back(style);
      // With no replies every box is answered No. Otherwise the n-th box gets replies[(n-1) %
      // size], so one reply repeats for every box.
      return m_replies.empty() ? platform::AnswerNo : m_replies[(m_messages.size() - 1) % m_replies.size()];
    });
  }
  void TearDown() override {
    SetFileDialogHandler(nullptr);
    platform::SetMessageBoxHandler(nullptr);
  }
  std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
  // With filter index 0 the cases end on the type the dialog opened with, as "a new name gets the
  // type's extension" shows.
  static tFileDialogAnswer Type(const std::string& name, int filterIndex = 0) { return {false, name, filterIndex}; }

  QTemporaryDir m_dir;
  std::vector<tFileDialogAnswer> m_answers;
  std::vector<int> m_replies;
  std::vector<tFileDialogRequest> m_requests;
  std::vector<std::string> m_messages;
  std::vector<int> m_styles;
};

TEST_F(FileDialogTest, ChosenNamesBecomePathsByTheExtensionAndOverwriteRules) {
  struct Case {
    const char* what;
    bool isOpen;
    const char* filter;
    std::vector<tFileDialogAnswer> answers;
    std::vector<int> replies;  // to the message boxes, in turn
    const char* result;        // name in the folder; "" for a cancel
    std::vector<std::string> messages;
    const char* pattern;  // GetSelectedFilterPattern afterwards
  };
  // Trace of "declining the overwrite": attempt 0 types flag, which becomes flag.ico. That file
  // exists, so a box asks and gets No. The dialog returns as attempt 1 with flag2, which becomes
  // flag2.ico and is returned. With only one answer, attempt 1 is a cancel and gives "".
  const Case cases[] = {
      {"a new name gets the type's extension", false, kIconOrCursor, {Type("new")}, {}, "new.ico", {}, "*.ico"},
      {"typing an existing name without its extension asks first", false, kIconOrCursor, {Type("flag")},
       {platform::AnswerYes}, "flag.ico", {"flag.ico already exists.\nDo you want to replace it?"}, "*.ico"},
      {"declining the overwrite keeps the dialog open", false, kIconOrCursor, {Type("flag"), Type("flag2")},
       {platform::AnswerNo}, "flag2.ico", {"flag.ico already exists.\nDo you want to replace it?"}, "*.ico"},
      {"declining and cancelling saves nothing", false, kIconOrCursor, {Type("flag.ico")}, {platform::AnswerNo}, "",
       {"flag.ico already exists.\nDo you want to replace it?"}, "*.ico"},
      {"a name with an extension keeps it", false, kIconOrCursor, {Type("flag.v2")}, {}, "flag.v2", {}, "*.ico"},
      {"changing the type replaces the typed extension", false, kIconOrCursor, {Type("flower.ico", 2)}, {},
       "flower.cur", {}, "*.cur"},
      {"a type of several patterns adds nothing", false, kImages, {Type("picture")}, {}, "picture", {}, ""},
      {"an open dialog adds no extension", true, kIconOrCursor, {Type("README")}, {}, "README", {}, "*.ico"},
      {"an open dialog wants an existing file", true, kIconOrCursor, {Type("missing.ico"), Type("a.cur", 2)}, {},
       "a.cur", {"missing.ico\nFile not found.\nCheck the file name and try again."}, "*.cur"},
      {"a cancelled dialog gives nothing", true, kImages, {tFileDialogAnswer{}}, {}, "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_answers = c.answers;
    m_replies = c.replies;
    m_messages.clear();
    // Index 1 selects entry 1, *.ico for kIconOrCursor. start.ico itself does not exist.
    int index = 1;
    const std::string result =
        ShowFileDialog(nullptr, Path("start.ico"), c.filter, index, c.isOpen ? "Load" : "Save", c.isOpen, kFileViewList);
    // An empty result in a case means a cancel. It is compared to an empty string, not to
    // Path("").
    EXPECT_EQ(result, *c.result ? Path(c.result) : std::string());
    EXPECT_EQ(m_messages, c.messages);
    // The pattern is whatever the last call left behind, so it is checked after each case.
    EXPECT_EQ(GetSelectedFilterPattern(), c.pattern);
  }
  // m_styles is never cleared, so front() is the style of the very first box: the overwrite prompt
  // of the second case.
  EXPECT_EQ(m_styles.front(), platform::BoxYesNo | platform::BoxExclamation | platform::BoxSecondDefault);
}

TEST_F(FileDialogTest, FilterIndexComesFromTheStartNameAndFallsBackToTheFirstEntry) {
  struct Case {
    const char* start;
    const char* filter;
    int index;     // passed in
    int selected;  // the entry the dialog opens with, also stored back
  };
  // With index 0 the entry follows the start name's extension, ignoring case: a.cur and A.CUR both
  // give 2. a.png in kImages gives 2, PNG images, not the combined entry 1. Out-of-range indexes
  // such as 3 and -2, a missing extension, an empty name or an extension no entry has all fall
  // back to 1. A valid index such as 1 is kept even against a.cur.
  const Case cases[] = {
      {"a.cur", kIconOrCursor, 0, 2}, {"A.CUR", kIconOrCursor, 0, 2}, {"a.cur", "Cursor|*.cur", 0, 1},
      {"a.ico", "Cursor|*.cur", 0, 1}, {"a.png", kImages, 0, 2},       {"a.cur", kIconOrCursor, 1, 1},
      {"a.cur", kIconOrCursor, 3, 1}, {"a.cur", kIconOrCursor, -2, 1}, {"", kIconOrCursor, 0, 1},
      {"noext", kIconOrCursor, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.filter + " " + std::to_string(c.index));
    m_requests.clear();
    // One default answer cancels at once; only the request is inspected.
    m_answers = {tFileDialogAnswer{}};
    int index = c.index;
    const std::string start = *c.start ? Path(c.start) : std::string();
    ShowFileDialog(nullptr, start, c.filter, index, "Save", false, kFileViewList);
    // The index is written back with the entry the dialog opened with.
    EXPECT_EQ(index, c.selected);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].FilterIndex, c.selected);
  }
}

TEST_F(FileDialogTest, TheUserSeesTheFiltersTitleStartNameAndFolder) {
  ASSERT_TRUE(QDir().mkpath(m_dir.filePath("pictures")));
  m_answers = {tFileDialogAnswer{}};
  int index = 1;
  ShowFileDialog(nullptr, Path("pictures/cat.png"), kImages, index, "Import", true, kFileViewThumbnails);
  ASSERT_EQ(m_requests.size(), 1u);
  const tFileDialogRequest& r = m_requests[0];
  const std::vector<std::pair<std::string, std::string>> filters = {
      {"All supported images", "*.png;*.gif;*.bmp"}, {"PNG images", "*.png"}, {"GIF images", "*.gif"}};
  EXPECT_EQ(r.Filters, filters);
  EXPECT_EQ(r.Title, "Import");
  EXPECT_TRUE(r.IsOpen);
  EXPECT_EQ(r.ViewCommand, kFileViewThumbnails);
  EXPECT_EQ(r.FileName, Path("pictures/cat.png"));
  // Folder is compared as an absolute path, so its written form may differ while naming the same
  // folder.
  EXPECT_EQ(QDir(QString::fromStdString(r.Folder)).absolutePath(), m_dir.filePath("pictures"));
}

TEST_F(FileDialogTest, PathsLongerThanAWindowsPathPassWhole) {
  std::string folder = m_dir.path().toStdString();
  // Six levels of 61 bytes each, plus the temporary folder, already pass the 260-character Windows
  // limit.
  for (int i = 0; i < 6; ++i) folder += "/" + std::string(60, char('a' + i));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  const std::string name = std::string(120, 'n');
  // The answer is a full path rather than a name in the folder, and it still gains .ico.
  m_answers = {Type(folder + "/" + name)};
  int index = 0;
  const std::string result = ShowFileDialog(nullptr, folder + "/old.ico", kIconOrCursor, index, "Save", false,
                                            kFileViewList);
  EXPECT_EQ(result, folder + "/" + name + ".ico");
  EXPECT_GT(result.size(), 500u);
  ASSERT_EQ(m_requests.size(), 1u);
  EXPECT_EQ(m_requests[0].FileName, folder + "/old.ico");
}

// The real dialog, in a folder that holds a folder and a file whose names are
// no UTF-8, with the working folder moved to an empty folder of its own.
class RealFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_base = m_dir.path().toStdString() + "/";
    // mkdir takes the raw bytes, which a QString path could not carry.
    ASSERT_EQ(mkdir((m_base + "dir\xe9").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((m_base + "work").c_str(), 0700), 0);
    for (const char* name : {"dir\xe9/doc.ico", "lat\xe9.ico"})
      ASSERT_TRUE(platform::WriteFileAtomic(m_base + name, {1}));
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    m_oldWork = old;
    ASSERT_EQ(chdir((m_base + "work").c_str()), 0);
    platform::SetMessageBoxHandler([this](const std::string& text, int) {
      m_messages.push_back(text);
      // Every overwrite prompt is accepted, so a save of an existing file returns that file.
      return platform::AnswerYes;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxHandler(nullptr);
    // The old working folder is restored before QTemporaryDir removes the folder that holds work.
    ASSERT_EQ(chdir(m_oldWork.c_str()), 0);
    // Qt cannot name these, so its own clean-up would leave them.
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing in TearDown.
    for (const char* name : {"dir\xe9", "lat\xe9.ico"}) std::filesystem::remove_all(m_base + name, ignored);
  }

  QTemporaryDir m_dir;
  std::string m_base, m_oldWork;
  std::vector<std::string> m_messages;
};

TEST_F(RealFileDialogTest, ANameOrFolderThatIsNoUtf8IsAnsweredWithItsOwnBytes) {
  using test_input::Key;
  using Keys = std::function<void(QLineEdit*)>;
  // Return accepts the name the box already offers.
  const Keys enter = [](QLineEdit* box) { Key(box, Qt::Key_Return); };
  struct Case {
    const char* what;
    const char* start;  // in the folder
    Keys keys;          // typed into the name box
    const char* result;
    std::vector<std::string> messages;
    bool isOpen = false;
  };
  // In the second case the message shows the replacement character where the byte was, while the
  // result keeps the byte itself.
  const Case cases[] = {
      {"the offered name in a folder that is no UTF-8 is the file itself", "dir\xe9/doc.ico", enter,
       "dir\xe9/doc.ico", {"doc.ico already exists.\nDo you want to replace it?"}},
      {"the offered name that is no UTF-8 is the file itself", "lat\xe9.ico", enter, "lat\xe9.ico",
       {"lat\uFFFD.ico already exists.\nDo you want to replace it?"}},
      {"a name typed in that folder keeps the folder's bytes", "dir\xe9/doc.ico",
       [](QLineEdit* box) {
         Key(box, Qt::Key_End);
         // Seven backspaces remove doc.ico and leave whatever the box shows before the name.
         for (int i = 0; i < 7; ++i) Key(box, Qt::Key_Backspace);
         test_input::Type(box, "new");
         Key(box, Qt::Key_Return);
       },
       "dir\xe9/new.ico", {}},
      {"a name typed over the whole box goes to the folder the dialog shows", "dir\xe9/doc.ico",
       [](QLineEdit* box) {
         // Ctrl+A selects the whole box, so the typed name replaces the folder part too. The
         // expected result lies in m_base.
         Key(box, Qt::Key_A, QString(), Qt::ControlModifier);
         test_input::Type(box, "other");
         Key(box, Qt::Key_Return);
       },
       "other.ico", {}},
      {"a name typed after that folder alone keeps its bytes", "dir\xe9/",
       [](QLineEdit* box) {
         Key(box, Qt::Key_End);
         test_input::Type(box, "fresh");
         Key(box, Qt::Key_Return);
       },
       "dir\xe9/fresh.ico", {}},
      {"an open dialog opens the file itself", "dir\xe9/doc.ico", enter, "dir\xe9/doc.ico", {}, true},
      {"an open dialog opens the file named in bytes", "lat\xe9.ico", enter, "lat\xe9.ico", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_messages.clear();
    // The hook runs when the dialog shows and feeds this case's keys to its name box.
    test_input::WhenTheFileDialogShows([&c](QFileDialog& d) { c.keys(test_input::NameBoxOf(d)); });
    int index = 0;
    EXPECT_EQ(ShowFileDialog(nullptr, m_base + c.start, "Icon|*.ico", index, "Save", c.isOpen, kFileViewList),
              m_base + c.result);
    EXPECT_EQ(m_messages, c.messages);
  }
  // No case created anything in the working folder.
  EXPECT_TRUE(platform::ListFileNames(m_base + "work").empty());

  // No start name, in a working folder that is no UTF-8: the name typed goes there.
  ASSERT_EQ(chdir((m_base + "dir\xe9").c_str()), 0);
  test_input::WhenTheFileDialogShows([](QFileDialog& d) {
    QLineEdit* box = test_input::NameBoxOf(d);
    Key(box, Qt::Key_End);
    test_input::Type(box, "palette");
    Key(box, Qt::Key_Return);
  });
  int index = 0;
  // With no start name, the working folder is used and the single pattern adds .pal.
  EXPECT_EQ(ShowFileDialog(nullptr, "", "JASC palette|*.pal", index, "Save", false, kFileViewList),
            m_base + "dir\xe9/palette.pal");
}

// A folder whose files block a reader: /proc, with its kernel log that a
// read waits on until the kernel writes, as a file of a share that stalls
// would. The list tells its files by their names and opens none, so the
// dialog answers all the while and lists the folder, in either view.
TEST(FileDialogOnFilesThatBlock, AnswersWhileItListsTheFolder) {
  // A kernel log this test cannot read would not block a reader, so there would be nothing to
  // show.
  if (::access("/proc/kmsg", R_OK) != 0) GTEST_SKIP() << "the kernel log is not readable here";
  for (const int view : {kFileViewList, kFileViewThumbnails}) {
    SCOPED_TRACE(view);
    // From the dialog's showing, the longest gap between ticks less the time
    // the thread was ready to run but a busy machine gave it no core: what is
    // left is time the dialog itself spent working or waiting on something.
    QElapsedTimer clock;
    // All values are milliseconds since the dialog showed. last is the previous tick.
    qint64 last = 0, longest = 0, longestByTheClock = 0;
    test_time::tThreadTime lastTime;
    auto measure = [&] {
      const qint64 now = clock.elapsed();
      const test_time::tThreadTime time = test_time::ThisThreadTime();
      const qint64 gap = now - last;
      // If either sample lacks known waiting time, nothing is subtracted and the whole gap counts.
      const qint64 waited = time.Known && lastTime.Known ? time.WaitingMs - lastTime.WaitingMs : 0;
      longest = std::max(longest, gap - waited);
      longestByTheClock = std::max(longestByTheClock, gap);
      last = now;
      lastTime = time;
    };
    // The tick fires every 20 ms while the event loop runs, so a long gap means the loop was held
    // up.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, measure);
    bool listed = false;
    test_input::WhenTheFileDialogShows([&](QFileDialog& d) {
      clock.start();
      lastTime = test_time::ThisThreadTime();
      tick.start(20);
      // The dialog stays up a while, and until its list holds the folder's
      // files (or the script's time runs out and the dialog is cancelled).
      auto* check = new QTimer(&d);
      QObject::connect(check, &QTimer::timeout, &d, [&d, &clock, &listed, &measure] {
        // The first 1500 ms keep the dialog up, giving a blocking read time to show as a gap.
        if (clock.elapsed() < 1500) return;
        const auto* list = d.findChild<QListView*>("listView");
        const QAbstractItemModel* model = list ? list->model() : nullptr;
        if (model) {
          const QModelIndex root = list->rootIndex();
          for (int row = 0; row < model->rowCount(root) && !listed; ++row)
            listed = model->index(row, 0, root).data().toString() == "version";
        }
        if (!listed) return;
        // The gap since the last tick is counted before reject ends the loop.
        measure();  // the time since the last tick counts too
        d.reject();
      });
      check->start(20);
    });
    int index = 0;
    // The check timer always rejects, so the dialog returns "".
    EXPECT_EQ(ShowFileDialog(nullptr, "/proc/", "All files|*", index, "Open", true, view), "");
    // On failure, the clock-only gap is reported alongside for comparison.
    EXPECT_LT(longest, 1000) << "the dialog stopped answering (" << longestByTheClock << " ms by the clock)";
    EXPECT_TRUE(listed);
  }
}

TEST(FileFilter, SplitsIntoDescriptionAndPatternPairs) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(SplitFileFilter("Icon|*.ico|Cursor|*.cur"), (Pairs{{"Icon", "*.ico"}, {"Cursor", "*.cur"}}));
  // A trailing description with no pattern is dropped.
  EXPECT_EQ(SplitFileFilter("JASC palette|*.pal|dangling"), (Pairs{{"JASC palette", "*.pal"}}));
  // An empty filter gives no pairs.
  EXPECT_EQ(SplitFileFilter(""), Pairs{});
}

}  // namespace

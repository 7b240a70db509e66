#include "app/mDialogFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "platform/MessageBox.h"

namespace {

const char* const kIconOrCursor = "Icon|*.ico|Cursor|*.cur";
const char* const kImages = "All supported images|*.png;*.gif;*.bmp|PNG images|*.png|GIF images|*.gif";

// A folder holding flag.ico, a.cur and README, a user who answers from a
// script, and message boxes answered from another.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    for (const char* name : {"flag.ico", "a.cur", "README"}) ASSERT_TRUE(platform::WriteFileAtomic(Path(name), {1}));
    SetFileDialogHandler([this](const tFileDialogRequest& r) {
      m_requests.push_back(r);
      return size_t(r.Attempt) < m_answers.size() ? m_answers[size_t(r.Attempt)] : tFileDialogAnswer{};
    });
    platform::SetMessageBoxHandler([this](const std::string& text, int style) {
      m_messages.push_back(text);
      m_styles.push_back(style);
      return m_replies.empty() ? platform::AnswerNo : m_replies[(m_messages.size() - 1) % m_replies.size()];
    });
  }
  void TearDown() override {
    SetFileDialogHandler(nullptr);
    platform::SetMessageBoxHandler(nullptr);
  }
  std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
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
    int index = 1;
    const std::string result =
        ShowFileDialog(nullptr, Path("start.ico"), c.filter, index, c.isOpen ? "Load" : "Save", c.isOpen, kFileViewList);
    EXPECT_EQ(result, *c.result ? Path(c.result) : std::string());
    EXPECT_EQ(m_messages, c.messages);
    EXPECT_EQ(GetSelectedFilterPattern(), c.pattern);
  }
  EXPECT_EQ(m_styles.front(), platform::BoxYesNo | platform::BoxExclamation | platform::BoxSecondDefault);
}

TEST_F(FileDialogTest, FilterIndexComesFromTheStartNameAndFallsBackToTheFirstEntry) {
  struct Case {
    const char* start;
    const char* filter;
    int index;     // passed in
    int selected;  // the entry the dialog opens with, also stored back
  };
  const Case cases[] = {
      {"a.cur", kIconOrCursor, 0, 2}, {"A.CUR", kIconOrCursor, 0, 2}, {"a.cur", "Cursor|*.cur", 0, 1},
      {"a.ico", "Cursor|*.cur", 0, 1}, {"a.png", kImages, 0, 2},       {"a.cur", kIconOrCursor, 1, 1},
      {"a.cur", kIconOrCursor, 3, 1}, {"a.cur", kIconOrCursor, -2, 1}, {"", kIconOrCursor, 0, 1},
      {"noext", kIconOrCursor, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.filter + " " + std::to_string(c.index));
    m_requests.clear();
    m_answers = {tFileDialogAnswer{}};
    int index = c.index;
    const std::string start = *c.start ? Path(c.start) : std::string();
    ShowFileDialog(nullptr, start, c.filter, index, "Save", false, kFileViewList);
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
  EXPECT_EQ(QDir(QString::fromStdString(r.Folder)).absolutePath(), m_dir.filePath("pictures"));
}

TEST_F(FileDialogTest, PathsLongerThanAWindowsPathPassWhole) {
  std::string folder = m_dir.path().toStdString();
  for (int i = 0; i < 6; ++i) folder += "/" + std::string(60, char('a' + i));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  const std::string name = std::string(120, 'n');
  m_answers = {Type(folder + "/" + name)};
  int index = 0;
  const std::string result = ShowFileDialog(nullptr, folder + "/old.ico", kIconOrCursor, index, "Save", false,
                                            kFileViewList);
  EXPECT_EQ(result, folder + "/" + name + ".ico");
  EXPECT_GT(result.size(), 500u);
  ASSERT_EQ(m_requests.size(), 1u);
  EXPECT_EQ(m_requests[0].FileName, folder + "/old.ico");
}

TEST(FileFilter, SplitsIntoDescriptionAndPatternPairs) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(SplitFileFilter("Icon|*.ico|Cursor|*.cur"), (Pairs{{"Icon", "*.ico"}, {"Cursor", "*.cur"}}));
  EXPECT_EQ(SplitFileFilter("JASC palette|*.pal|dangling"), (Pairs{{"JASC palette", "*.pal"}}));
  EXPECT_EQ(SplitFileFilter(""), Pairs{});
}

}  // namespace

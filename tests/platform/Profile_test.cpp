#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileIO.h"

using namespace platform;

namespace {

std::string WriteText(const QTemporaryDir& dir, const std::string& text) {
  const std::string path = dir.filePath("t.ini").toStdString();
  EXPECT_TRUE(WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end())));
  return path;
}

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadWholeFile(path, bytes);
  return std::string(bytes.begin(), bytes.end());
}

TEST(Profile, ReadsSectionsAndKeysAsThePlatformDoes) {
  QTemporaryDir dir;
  const std::string path = WriteText(dir,
                                     "\xEF\xBB\xBF; a comment=not a key\r\n"
                                     "[Forms]\r\n"
                                     "  MainWidth = 9450 \r\n"
                                     "MainTop=-120\r\n"
                                     "[paths]\n"
                                     "OpenSavePath=/home/a b/flag=1.ico\n"
                                     "Quoted=\"  spaced  \"\n"
                                     "Half=\"open\n"
                                     "Twice=first\n"
                                     "Twice=second\n"
                                     "[Empty]\n"
                                     "NoEquals\n"
                                     "Chinese=图标\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Forms", "MainWidth", "9450"},      {"FORMS", "maintop", "-120"},
      {"Paths", "OpenSavePath", "/home/a b/flag=1.ico"},
      {"Paths", "Quoted", "  spaced  "},  {"Paths", "Half", "\"open"},
      {"Paths", "Twice", "first"},         {"Empty", "NoEquals", "default"},
      {"Empty", "Chinese", "图标"},        {"Forms", "OpenSavePath", "default"},
      {"Missing", "MainWidth", "default"}, {"", "a comment", "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "default", path), c.expected);
  }
  EXPECT_EQ(GetPrivateProfileString("Forms", "MainWidth", "d", dir.filePath("none.ini").toStdString()), "d");
}

TEST(Profile, WritesKeysInPlaceAtTheEndOfTheirSectionOrInANewSection) {
  QTemporaryDir dir;
  const std::string path = WriteText(dir,
                                     "; kept\n"
                                     "[Forms]\n"
                                     "MainWidth=1\n"
                                     "MainHeight=2\n"
                                     "\n"
                                     "[Color]\n"
                                     "ColorScreen=3\n");
  Profile p;
  ASSERT_TRUE(p.Load(path));
  p.Set("forms", "MAINWIDTH", "10");
  p.Set("Forms", "MainTop", "20");
  p.Set("Paths", "ImportPath", "/a/b.png");
  p.Set("Color", "ColorScreen", "line\nbreak");  // refused: it would start lines of its own
  ASSERT_TRUE(p.Save(path));
  EXPECT_EQ(ReadText(path),
            "; kept\n"
            "[Forms]\n"
            "MAINWIDTH=10\n"
            "MainHeight=2\n"
            "MainTop=20\n"
            "\n"
            "[Color]\n"
            "ColorScreen=3\n"
            "\n"
            "[Paths]\n"
            "ImportPath=/a/b.png\n");
}

TEST(Profile, WritingCreatesTheFileAndItsFolder) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("deeper/still/Vexa.ini").toStdString();
  ASSERT_TRUE(WritePrivateProfileString("Links", "Home", "https://example.org/", path));
  EXPECT_EQ(ReadText(path), "[Links]\nHome=https://example.org/\n");
  EXPECT_EQ(GetPrivateProfileString("links", "home", "", path), "https://example.org/");
  // A folder standing where the file should be is a failure, not a crash.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("blocked.ini")));
  EXPECT_FALSE(WritePrivateProfileString("Links", "Home", "x", dir.filePath("blocked.ini").toStdString()));
}

// A settings file kept elsewhere through a link (a folder of dotfiles) is
// written where the link points: a dangling link's target is created, as a
// save creates an icon's, and the link stays a link. What no write could
// reach is refused and leaves the links alone.
TEST(Profile, ALinkIsFollowedAndADanglingOnesTargetCreated) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in the folder, its target
    const char* target;  // the file written, in the folder; null when the write is refused
  };
  const Case cases[] = {
      {"a relative target", {{"Vexa.ini", "real.ini"}}, "real.ini"},
      {"a relative target in a folder below", {{"Vexa.ini", "kept/real.ini"}}, "kept/real.ini"},
      {"an absolute target", {{"Vexa.ini", "@/kept/real.ini"}}, "kept/real.ini"},
      {"a link to a dangling link", {{"Vexa.ini", "second.ini"}, {"second.ini", "kept/real.ini"}}, "kept/real.ini"},
      {"a target in a folder that does not exist", {{"Vexa.ini", "missing/real.ini"}}, nullptr},
      {"a loop of links", {{"Vexa.ini", "second.ini"}, {"second.ini", "Vexa.ini"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    ASSERT_TRUE(QDir().mkpath(dir.filePath("kept")));
    for (const auto& [name, to] : c.links) {
      const std::string target = to[0] == '@' ? folder + to.substr(2) : to;
      ASSERT_EQ(::symlink(target.c_str(), (folder + name).c_str()), 0) << name;
    }
    const std::string path = folder + "Vexa.ini";
    EXPECT_EQ(WritePrivateProfileString("Color", "ColorScreen", "255", path), c.target != nullptr);
    EXPECT_TRUE(std::filesystem::is_symlink(path)) << "the link stays";
    if (!c.target) {
      EXPECT_FALSE(std::filesystem::exists(dir.filePath("missing").toStdString()));
      continue;
    }
    EXPECT_EQ(ReadText(folder + c.target), "[Color]\nColorScreen=255\n");
    // The next change is written to the same file, the old keys kept.
    EXPECT_TRUE(WritePrivateProfileString("Paths", "ImportPath", "/a.png", path));
    EXPECT_EQ(ReadText(folder + c.target), "[Color]\nColorScreen=255\n\n[Paths]\nImportPath=/a.png\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
  }
}

// Folders are made by their bytes: one whose name is no UTF-8 is the one used.
TEST(Profile, WritingMakesFoldersNamedInBytesThatAreNoUtf8) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/conf\xe9";
  const std::string path = folder + "/Vexa/Vexa.ini";
  ASSERT_TRUE(WritePrivateProfileString("Links", "Home", "https://example.org/", path));
  EXPECT_EQ(ReadText(path), "[Links]\nHome=https://example.org/\n");
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
    made.push_back(entry.path().filename().native());
  EXPECT_EQ(made, std::vector<std::string>{"conf\xe9"}) << "no folder under another name";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);  // Qt cannot name it
}

// The writer never makes a file the reader would refuse: a file of exactly
// the size the reader takes is written back, one that a change would take
// past it is left as it was.
TEST(Profile, AFileLargerThanTheReaderTakesIsNeverWritten) {
  const std::string head = "[Forms]\nMainWidth=1\n;";
  const std::string full = head + std::string(size_t(kMaxProfileBytes) - head.size() - 1, 'x') + "\n";
  struct Case {
    const char* what;
    const char* key;  // set in "Forms", or nullptr
    const char* value;
    bool written;
  } cases[] = {
      {"unchanged at the limit", nullptr, nullptr, true},
      {"a value of the same length", "MainWidth", "2", true},
      {"a new key past the limit", "MainHeight", "2", false},
      {"a longer value past the limit", "MainWidth", "10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const std::string path = WriteText(dir, full);
    Profile p;
    ASSERT_TRUE(p.Load(path));
    if (c.key) ASSERT_TRUE(p.Set("Forms", c.key, c.value));
    EXPECT_EQ(p.Save(path), c.written);
    const std::string text = ReadText(path);
    EXPECT_LE(int64_t(text.size()), kMaxProfileBytes);
    EXPECT_EQ(text == full, !c.written || !c.key) << "a refused save leaves the file as it was";
    EXPECT_TRUE(p.Load(path)) << "the file reads back";
  }
}

TEST(Profile, AValueThatCannotBeStoredIsReportedAndLeavesTheFileAlone) {
  QTemporaryDir dir;
  const std::string path = WriteText(dir, "[Paths]\nOpenSavePath=/a\n");
  for (const char* value : {"/b\n[Forms]\nMainWidth=1", "/c\r"}) {
    SCOPED_TRACE(value);
    Profile p;
    ASSERT_TRUE(p.Load(path));
    EXPECT_FALSE(p.Set("Paths", "OpenSavePath", value));
    EXPECT_FALSE(WritePrivateProfileString("Paths", "OpenSavePath", value, path));
    EXPECT_EQ(ReadText(path), "[Paths]\nOpenSavePath=/a\n");
  }
  Profile p;
  EXPECT_TRUE(p.Set("Paths", "OpenSavePath", "/d"));
}

}  // namespace

// A file that cannot be read is not replaced by one holding the single key
// written: everything else in it would be lost.
TEST(Profile, AFileThatCannotBeReadIsNotReplaced) {
  QTemporaryDir dir;
  std::string big = "[Links]\nHome=https://example.org/\n";
  big += std::string(1100 * 1024, ';') + "\n";
  const std::string path = WriteText(dir, big);
  Profile p;
  EXPECT_FALSE(p.Load(path));
  EXPECT_FALSE(p.LoadForUpdate(path));
  EXPECT_FALSE(WritePrivateProfileString("Forms", "MainWidth", "1", path));
  EXPECT_EQ(ReadText(path), big);
  EXPECT_TRUE(p.LoadForUpdate(dir.filePath("new.ini").toStdString())) << "a missing file may be created";
}

// Nothing the toolkit keeps for its dialogs reaches the configuration folder.
TEST(Profile, ToolkitSettingsAreNotWritten) {
  QTemporaryDir home;
  const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  DiscardToolkitSettings();
  {
    QSettings s(QSettings::UserScope, "QtProject");
    s.setValue("FileDialog/lastVisited", "file:///secret");
    s.sync();
  }
  EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  qputenv("XDG_CONFIG_HOME", oldHome);
}

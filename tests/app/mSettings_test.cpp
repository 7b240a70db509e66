#include "app/mSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/fMain.h"
#include "platform/FileIO.h"
#include "platform/Profile.h"
#include "tests/app/TestEnv.h"
#include "tests/support/OtherUser.h"

namespace {

// Every test of this binary runs with a configuration folder of its own, so
// that neither Vexa.ini nor the state Qt keeps for its own dialogs reaches
// the user's folder. Qt writes that state when the program ends, before this
// object goes.
struct PrivateConfigHome {
  PrivateConfigHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexa-app-tests-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
      path = pattern;
      setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
  }
  ~PrivateConfigHome() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};
const PrivateConfigHome g_configHome;

using test_env::ScopedEnv;

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  platform::ReadWholeFile(path, bytes);
  return std::string(bytes.begin(), bytes.end());
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_home.isValid());
    m_env.emplace("XDG_CONFIG_HOME", m_home.path().toUtf8().constData());
    g_lColorScreen = 0;
    g_sOpenSavePath = g_sImportPath = g_sPalettePath = "stale";
  }
  void TearDown() override {
    m_env.reset();
    g_lColorScreen = kDefaultColorScreen;
    g_sOpenSavePath.clear();
    g_sImportPath.clear();
    g_sPalettePath.clear();
  }
  std::string IniPath() const { return GetAppFolder() + "Vexa.ini"; }
  void WriteIni(const std::string& text) {
    std::filesystem::create_directories(GetAppFolder());
    ASSERT_TRUE(platform::WriteFileAtomic(IniPath(), std::vector<uint8_t>(text.begin(), text.end())));
  }
  // Where the window goes without a stored position: centred on the screen.
  static QPoint Centred(int width, int height) {
    const QSize s = QGuiApplication::primaryScreen()->geometry().size();
    auto axis = [](int screen, int window) {
      const int twips = (screen * 15 - window * 15) / 2;  // whole twips, truncated
      return int(std::lround(twips / 15.0));
    };
    return {axis(s.width(), width), axis(s.height(), height)};
  }

  QTemporaryDir m_home;
  std::optional<ScopedEnv> m_env;
};

TEST_F(SettingsTest, TheFileLivesInTheConfigurationFolderQtGives) {
  const std::string folder = GetAppFolder();
  EXPECT_EQ(folder.rfind(m_home.path().toStdString() + "/", 0), 0u) << folder;
  EXPECT_EQ(folder.back(), '/');
}

TEST_F(SettingsTest, WithoutAFileTheWindowIsCentredAtItsDefaultSize) {
  ASSERT_NEAR(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0, 0.01);
  QWidget w;
  LoadSettings(w);
  EXPECT_EQ(w.size(), QSize(630, 515));
  EXPECT_EQ(w.pos(), Centred(630, 515));
  EXPECT_FALSE(w.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
  EXPECT_EQ(g_lColorScreen, 16435350u);
  EXPECT_EQ(g_sOpenSavePath, "");
  EXPECT_EQ(g_sImportPath, "");
  EXPECT_EQ(g_sPalettePath, "");
}

TEST_F(SettingsTest, SavedSettingsComeBackAtTheNextStart) {
  QWidget w;
  w.resize(700, 600);
  w.move(40, -3);
  g_lColorScreen = 0x123456;
  g_sOpenSavePath = "/home/用户/my icons/flag;1=2.ico";
  g_sImportPath = "/tmp/" + std::string(400, 'p') + ".png";  // longer than any Windows path
  g_sPalettePath = "";
  SaveSettings(w);
  EXPECT_EQ(ReadText(IniPath()),
            "[Forms]\n"
            "MainWidth=10500\n"
            "MainHeight=9000\n"
            "MainTop=-45\n"
            "MainLeft=600\n"
            "MainWindowState=0\n"
            "\n"
            "[Color]\n"
            "ColorScreen=1193046\n"
            "\n"
            "[Paths]\n"
            "OpenSavePath=/home/用户/my icons/flag;1=2.ico\n"
            "ImportPath=" + g_sImportPath + "\n"
            "PalettePath=\n");

  const std::string importPath = g_sImportPath;
  g_lColorScreen = 0;
  g_sOpenSavePath = g_sImportPath = g_sPalettePath = "stale";
  QWidget next;
  LoadSettings(next);
  EXPECT_EQ(next.size(), QSize(700, 600));
  EXPECT_EQ(next.pos(), QPoint(40, 0)) << "stored as it was, restored wholly on the screen";
  EXPECT_EQ(g_lColorScreen, 0x123456u);
  EXPECT_EQ(g_sOpenSavePath, "/home/用户/my icons/flag;1=2.ico");
  EXPECT_EQ(g_sImportPath, importPath);
  EXPECT_EQ(g_sPalettePath, "");
}

TEST_F(SettingsTest, AMaximisedExitKeepsTheGeometryOfTheLastNormalExit) {
  {
    QWidget w;
    w.resize(700, 600);
    w.move(40, 30);
    SaveSettings(w);
  }
  QWidget w;
  LoadSettings(w);
  w.resize(790, 790);  // as the window manager sizes a maximised window
  w.move(0, 0);
  w.setWindowState(Qt::WindowMaximized);
  SaveSettings(w);
  const std::string text = ReadText(IniPath());
  EXPECT_NE(text.find("MainWidth=10500\nMainHeight=9000\nMainTop=450\nMainLeft=600\nMainWindowState=2\n"),
            std::string::npos)
      << text;

  QWidget next;
  LoadSettings(next);
  EXPECT_EQ(next.size(), QSize(700, 600)) << "the normal geometry is applied first";
  EXPECT_EQ(next.pos(), QPoint(40, 30));
  EXPECT_TRUE(next.windowState() & Qt::WindowMaximized);
}

TEST_F(SettingsTest, StoredValuesThatCannotBeUsedFallBackOrAreClamped) {
  const QPoint centred = Centred(630, 515);
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* ini;
    std::function<void(const QWidget&)> check;
  };
  const Case cases[] = {
      {"[Forms]\nMainWidth=wide\nMainHeight=\n", [](const QWidget& w) { EXPECT_EQ(w.size(), QSize(630, 515)); }},
      {"[Forms]\nMainWidth=9450,0\nMainHeight=8250.6\n", [](const QWidget& w) { EXPECT_EQ(w.size(), QSize(630, 550)); }},
      {"[Forms]\nMainWidth=0\nMainHeight=-7725\n", [](const QWidget& w) { EXPECT_EQ(w.size(), QSize(626, 515)); }},
      {"[Forms]\nMainWidth=9000\nMainHeight=1500\n", [](const QWidget& w) { EXPECT_EQ(w.size(), QSize(626, 515)); }},
      {"[Forms]\nMainWidth=1e30\nMainHeight=nan\n",
       [&](const QWidget& w) { EXPECT_EQ(w.size(), QSize(room.width(), 515)); }},
      {"[Forms]\nMainLeft=-150\nMainTop=-45\n", [&](const QWidget& w) { EXPECT_EQ(w.pos(), room.topLeft()); }},
      {"[Forms]\nMainLeft=-300000\nMainTop=450\n", [&](const QWidget& w) { EXPECT_EQ(w.pos(), centred); }},
      {"[Forms]\nMainLeft=600\nMainTop=1e300\n", [&](const QWidget& w) { EXPECT_EQ(w.pos(), QPoint(40, centred.y())); }},
      {"[Forms]\nMainLeft=left\nMainTop=450\n", [&](const QWidget& w) { EXPECT_EQ(w.pos(), QPoint(centred.x(), 30)); }},
      {"[Forms]\nMainWindowState=1\n", [](const QWidget& w) { EXPECT_EQ(w.windowState(), Qt::WindowNoState); }},
      {"[Forms]\nMainWindowState=7\n", [](const QWidget& w) { EXPECT_EQ(w.windowState(), Qt::WindowNoState); }},
      {"[Forms]\nMainWindowState=max\n", [](const QWidget& w) { EXPECT_EQ(w.windowState(), Qt::WindowNoState); }},
      {"[Color]\nColorScreen=-1\n", [](const QWidget&) { EXPECT_EQ(g_lColorScreen, kDefaultColorScreen); }},
      {"[Color]\nColorScreen=16777216\n", [](const QWidget&) { EXPECT_EQ(g_lColorScreen, kDefaultColorScreen); }},
      {"[Color]\nColorScreen=12.5\n", [](const QWidget&) { EXPECT_EQ(g_lColorScreen, kDefaultColorScreen); }},
      {"[Color]\nColorScreen=blue\n", [](const QWidget&) { EXPECT_EQ(g_lColorScreen, kDefaultColorScreen); }},
      {"[Color]\nColorScreen=255\n", [](const QWidget&) { EXPECT_EQ(g_lColorScreen, 255u); }},
      {"\x01\x02garbage\xFF\n[Forms\nMainWidth\n", [](const QWidget& w) { EXPECT_EQ(w.size(), QSize(630, 515)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteIni(c.ini);
    g_lColorScreen = 0;
    QWidget w;
    LoadSettings(w);
    c.check(w);
  }
}

TEST_F(SettingsTest, IniValuesOfOtherSectionsAreReadAndWrittenByName) {
  EXPECT_EQ(ReadIniValue("Vexa.ini", "Links", "Home", ""), "");
  WriteIniValue("Vexa.ini", "Links", "Home", "https://example.org/vexa");
  EXPECT_EQ(ReadIniValue("Vexa.ini", "Links", "Home", ""), "https://example.org/vexa");
  EXPECT_EQ(ReadIniValue("Vexa.ini", "links", "HOME", ""), "https://example.org/vexa");
  EXPECT_EQ(ReadIniValue("Vexa.ini", "Links", "Other", "fallback"), "fallback");
  // The links survive the settings written at exit.
  QWidget w;
  SaveSettings(w);
  EXPECT_EQ(ReadIniValue("Vexa.ini", "Links", "Home", ""), "https://example.org/vexa");
}

// A stored size beyond the screen gives a window as large as the screen's
// room, and the whole window stays on that screen, its menu in reach.
TEST_F(SettingsTest, TheWindowFitsTheScreenItLandsOn) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_GT(room.width(), 700);
  ASSERT_GT(room.height(), 600);
  auto twips = [](int pixels) { return std::to_string(pixels * 15); };
  const struct {
    std::string ini;
    QRect expected;
  } cases[] = {
      {"[Forms]\nMainWidth=1e308\nMainHeight=1e308\n", room},
      {"[Forms]\nMainWidth=1e308\nMainHeight=3e38\nMainLeft=600\nMainTop=450\n", room},
      {"[Forms]\nMainWidth=10500\nMainHeight=9000\nMainLeft=" + twips(room.right() - 100) + "\nMainTop=450\n",
       QRect(room.right() + 1 - 700, 30, 700, 600)},
      {"[Forms]\nMainWidth=10500\nMainHeight=9000\nMainLeft=600\nMainTop=" + twips(room.bottom() - 50) + "\n",
       QRect(40, room.bottom() + 1 - 600, 700, 600)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteIni(c.ini);
    QWidget w;
    LoadSettings(w);
    EXPECT_EQ(QRect(w.pos(), w.size()), c.expected);
    // What the exit writes back starts the next run the same way.
    SaveSettings(w);
    QWidget next;
    LoadSettings(next);
    EXPECT_EQ(QRect(next.pos(), next.size()), c.expected);
  }
}

// A settings file that could not be read (here: over 1 MB) gives the
// defaults and is left byte for byte as it was, its links and every other
// section with it.
TEST_F(SettingsTest, AFileThatCannotBeReadIsLeftUntouched) {
  std::string text = "[Links]\ngov=https://example.org/vexa\n[Other]\nKept=1\n";
  while (text.size() < 1100 * 1024) text += "; padding line of the file that nobody reads\n";
  WriteIni(text);
  QWidget w;
  LoadSettings(w);
  EXPECT_EQ(w.size(), QSize(630, 515));
  w.resize(700, 600);
  SaveSettings(w);
  WriteIniValue("Vexa.ini", "Links", "t", "https://example.org/t");
  EXPECT_EQ(ReadText(IniPath()), text);

  // A folder in the file's place is left as well.
  std::filesystem::remove(IniPath());
  std::filesystem::create_directory(IniPath());
  SaveSettings(w);
  EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
}

// The folder is built from the environment's bytes by Qt's rule: the real
// file under a name that is no UTF-8 is read and written, no other is made.
TEST_F(SettingsTest, TheFolderIsTheOneTheEnvironmentNamesInItsBytes) {
  const std::string home = m_home.path().toStdString();
  const std::string app = QFile::encodeName(QCoreApplication::applicationName()).toStdString();
  struct Case {
    const char* what;
    std::string config;  // XDG_CONFIG_HOME; "-" leaves it unset
    std::string folder;  // where the file is
  };
  const Case cases[] = {
      {"a configuration home that is no UTF-8", home + "/conf\xe9", home + "/conf\xe9/" + app + "/"},
      {"no configuration home", "-", home + "/h\xe9/.config/" + app + "/"},
      {"an empty configuration home", "", home + "/h\xe9/.config/" + app + "/"},
      {"a relative configuration home", "conf", home + "/h\xe9/.config/" + app + "/"},
  };
  const ScopedEnv homeEnv("HOME", (home + "/h\xe9").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnv config("XDG_CONFIG_HOME", c.config == "-" ? nullptr : c.config.c_str());
    EXPECT_EQ(GetAppFolder(), c.folder);
    std::filesystem::create_directories(c.folder);
    const std::string stored = "[Color]\nColorScreen=255\n";
    ASSERT_TRUE(platform::WriteFileAtomic(c.folder + "Vexa.ini", std::vector<uint8_t>(stored.begin(), stored.end())));
    QWidget w;
    LoadSettings(w);
    EXPECT_EQ(g_lColorScreen, 255u);
    g_lColorScreen = 0x123456;
    SaveSettings(w);
    EXPECT_NE(ReadText(c.folder + "Vexa.ini").find("ColorScreen=1193046\n"), std::string::npos);
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(home)) made.push_back(entry.path().filename());
    const std::string top = c.folder.substr(home.size() + 1, c.folder.find('/', home.size() + 1) - home.size() - 1);
    EXPECT_EQ(made, std::vector<std::string>{top}) << "no folder under another name";
    // Qt cannot name these, so its own clean-up would leave them.
    std::error_code ignored;
    for (const char* name : {"/conf\xe9", "/h\xe9"}) std::filesystem::remove_all(home + name, ignored);
  }
}

// A file of exactly the size the reader takes would grow past it with the
// keys of an exit: it is left as it is, and the next start still reads it.
TEST_F(SettingsTest, AFileAtTheReadersLimitStaysReadable) {
  std::string text = "[Color]\nColorScreen=255\n";
  while (text.size() + 50 < size_t(platform::kMaxProfileBytes)) text += "; padding line of the file the reader reads\n";
  text += ";" + std::string(size_t(platform::kMaxProfileBytes) - text.size() - 2, 'x') + "\n";
  ASSERT_EQ(text.size(), 1048576u);
  WriteIni(text);
  QWidget w;
  LoadSettings(w);
  EXPECT_EQ(g_lColorScreen, 255u);
  g_lColorScreen = 0x123456;
  SaveSettings(w);
  EXPECT_EQ(ReadText(IniPath()), text);
  LoadSettings(w);
  EXPECT_EQ(g_lColorScreen, 255u) << "the next start reads the file";
}

// Vexa.ini may be a link to a file kept elsewhere (a folder of dotfiles)
// that does not exist yet: the main window's exit creates it with the
// settings, the link stays, and the next start reads them through it.
TEST_F(SettingsTest, AnExitCreatesTheTargetOfADanglingLink) {
  const std::string kept = m_home.path().toStdString() + "/dotfiles/vexa.ini";
  std::filesystem::create_directories(GetAppFolder());
  std::filesystem::create_directories(std::filesystem::path(kept).parent_path());
  ASSERT_EQ(::symlink(kept.c_str(), IniPath().c_str()), 0);
  {
    fMain w;
    w.Form_Load({});
    w.show();
    QCoreApplication::processEvents();
    g_lColorScreen = 0x123456;
    g_sOpenSavePath = "/icons/flag.ico";
    ASSERT_TRUE(w.close());
    ASSERT_TRUE(w.IsUnloaded());
  }
  EXPECT_TRUE(std::filesystem::is_symlink(IniPath()));
  const std::string text = ReadText(kept);
  EXPECT_NE(text.find("[Forms]\nMainWidth="), std::string::npos) << text;
  EXPECT_NE(text.find("ColorScreen=1193046\n"), std::string::npos) << text;
  EXPECT_NE(text.find("OpenSavePath=/icons/flag.ico\n"), std::string::npos) << text;

  g_lColorScreen = 0;
  g_sOpenSavePath = "stale";
  QWidget next;
  LoadSettings(next);
  EXPECT_EQ(g_lColorScreen, 0x123456u);
  EXPECT_EQ(g_sOpenSavePath, "/icons/flag.ico");
}

// A settings file the user made read-only keeps its old values: the exit
// leaves it byte for byte. As root the user is nobody in a forked child,
// owning the file and its folder.
TEST_F(SettingsTest, AReadOnlySettingsFileIsLeftUntouchedAtExit) {
  const std::string text = "[Color]\nColorScreen=255\n[Other]\nKept=1\n";
  WriteIni(text);
  ASSERT_EQ(::chmod(IniPath().c_str(), 0444), 0);
  if (RunningAsRoot()) {
    ASSERT_EQ(::chmod(m_home.path().toUtf8().constData(), 0755), 0);
    for (std::string at = GetAppFolder(); at.size() > size_t(m_home.path().toUtf8().size()) + 1;
         at = std::filesystem::path(at).parent_path().string())
      ASSERT_EQ(::chown(std::filesystem::path(at).string().c_str(), kNobody, kNobody), 0) << at;
    ASSERT_EQ(::chown(IniPath().c_str(), kNobody, kNobody), 0);
  }
  QWidget w;
  LoadSettings(w);
  EXPECT_EQ(g_lColorScreen, 255u);
  w.resize(700, 600);
  g_lColorScreen = 7;
  g_sOpenSavePath = "/changed.ico";
  EXPECT_TRUE(InChildAsOtherUser([&] {
    SaveSettings(w);
    return true;
  }));
  EXPECT_EQ(ReadText(IniPath()), text);
  EXPECT_EQ(std::filesystem::status(IniPath()).permissions(), std::filesystem::perms(0444));
}

}  // namespace

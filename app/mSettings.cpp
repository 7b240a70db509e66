#include "app/mSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/AppState.h"
#include "app/mMain.h"
#include "platform/NumericText.h"
#include "platform/Profile.h"

namespace {

constexpr const char* kIniFile = "Vexa.ini";
constexpr int kDefaultWidth = 630, kDefaultHeight = 515;  // pixels

std::string IniPath() { return GetAppFolder() + kIniFile; }

const QScreen* ScreenOf(const QWidget& w) {
  const QScreen* s = w.screen();
  return s ? s : QGuiApplication::primaryScreen();
}

// Twips per pixel: 1440 to the inch, 15 at 96 dots per inch.
double TwipsX(const QWidget& w) {
  const QScreen* s = ScreenOf(w);
  return s && s->logicalDotsPerInchX() > 0 ? 1440.0 / s->logicalDotsPerInchX() : 15.0;
}
double TwipsY(const QWidget& w) {
  const QScreen* s = ScreenOf(w);
  return s && s->logicalDotsPerInchY() > 0 ? 1440.0 / s->logicalDotsPerInchY() : 15.0;
}

// A stored number, written with either decimal separator; false when the
// text is no number.
bool ReadNumber(const platform::Profile& p, const char* section, const char* key, double& value) {
  std::string text = p.Get(section, key, "");
  std::replace(text.begin(), text.end(), ',', '.');
  return platform::ParseNumber(text, value);
}

// A 32-bit float as the shortest decimal text that reads back the same,
// always with "." whatever the locale.
std::string FloatText(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Within the main window's size limits, so a stored size can always be used.
int ClampSide(double pixels, int minimum) {
  if (!(pixels >= minimum)) return minimum;  // also NaN
  return pixels > kMainMaxSize ? kMainMaxSize : platform::RoundToInt(pixels);
}

// The default position along one axis: the screen's size minus the window's,
// in twips, rounded, then halved with truncation.
double CentredTwips(int screenPixels, int windowPixels, double twips) {
  return double(platform::RoundToInt(screenPixels * twips - windowPixels * twips) / 2);
}

bool OnSomeScreen(const QRect& r) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::any_of(screens.begin(), screens.end(), [&](const QScreen* s) { return s->geometry().intersects(r); });
}

}  // namespace

std::string GetAppFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString() + "/";
}

void WriteIniValue(const std::string& FileName, const std::string& Section, const std::string& Key,
                   const std::string& Value) {
  platform::WritePrivateProfileString(Section, Key, Value, GetAppFolder() + FileName);
}

std::string ReadIniValue(const std::string& FileName, const std::string& Section, const std::string& Key,
                         const std::string& Default) {
  return platform::GetPrivateProfileString(Section, Key, Default, GetAppFolder() + FileName);
}

std::string LinkAddress(const std::string& key) { return ReadIniValue(kIniFile, "Links", key, ""); }

std::vector<std::string> LinkAddresses(const std::vector<std::string>& keys) {
  platform::Profile p;
  p.Load(IniPath());
  std::vector<std::string> addresses;
  addresses.reserve(keys.size());
  for (const std::string& key : keys) addresses.push_back(p.Get("Links", key, ""));
  return addresses;
}

void LoadSettings(QWidget& mainWindow) {
  platform::Profile p;
  p.Load(IniPath());
  const double tx = TwipsX(mainWindow), ty = TwipsY(mainWindow);

  double v = 0;
  const int width = ClampSide(ReadNumber(p, "Forms", "MainWidth", v) ? v / tx : kDefaultWidth, kMainMinWidth);
  const int height = ClampSide(ReadNumber(p, "Forms", "MainHeight", v) ? v / ty : kDefaultHeight, kMainMinHeight);
  mainWindow.resize(width, height);

  const QScreen* screen = ScreenOf(mainWindow);
  const QSize screenSize = screen ? screen->geometry().size() : QSize(width, height);
  const double centredTop = CentredTwips(screenSize.height(), height, ty);
  const double centredLeft = CentredTwips(screenSize.width(), width, tx);
  // A position far outside any screen is no position (and would overflow).
  auto position = [&](const char* key, double twips, double fallback) {
    double stored = 0;
    return ReadNumber(p, "Forms", key, stored) && std::abs(stored / twips) < 1e6 ? stored : fallback;
  };
  double top = position("MainTop", ty, centredTop);
  double left = position("MainLeft", tx, centredLeft);
  if (!OnSomeScreen(QRect(platform::RoundToInt(left / tx), platform::RoundToInt(top / ty), width, height))) {
    top = centredTop;
    left = centredLeft;
  }
  mainWindow.move(platform::RoundToInt(left / tx), platform::RoundToInt(top / ty));

  // Only normal and maximised are restored: a window that starts minimised
  // looks to the user as if the program never started.
  if (ReadNumber(p, "Forms", "MainWindowState", v) && v == 2)
    mainWindow.setWindowState(mainWindow.windowState() | Qt::WindowMaximized);

  g_lColorScreen = kDefaultColorScreen;
  if (ReadNumber(p, "Color", "ColorScreen", v) && v >= 0 && v <= 0xFFFFFF && v == std::floor(v))
    g_lColorScreen = uint32_t(v);

  g_sOpenSavePath = p.Get("Paths", "OpenSavePath", "");
  g_sImportPath = p.Get("Paths", "ImportPath", "");
  g_sPalettePath = p.Get("Paths", "PalettePath", "");
}

void SaveSettings(const QWidget& mainWindow) {
  platform::Profile p;
  p.Load(IniPath());
  const Qt::WindowStates state = mainWindow.windowState();
  const int stateNumber = state & Qt::WindowMinimized ? 1 : state & (Qt::WindowMaximized | Qt::WindowFullScreen) ? 2 : 0;
  if (stateNumber == 0) {
    const double tx = TwipsX(mainWindow), ty = TwipsY(mainWindow);
    p.Set("Forms", "MainWidth", FloatText(float(mainWindow.width() * tx)));
    p.Set("Forms", "MainHeight", FloatText(float(mainWindow.height() * ty)));
    p.Set("Forms", "MainTop", FloatText(float(mainWindow.pos().y() * ty)));
    p.Set("Forms", "MainLeft", FloatText(float(mainWindow.pos().x() * tx)));
  }
  p.Set("Forms", "MainWindowState", std::to_string(stateNumber));
  p.Set("Color", "ColorScreen", std::to_string(int32_t(g_lColorScreen)));
  p.Set("Paths", "OpenSavePath", g_sOpenSavePath);
  p.Set("Paths", "ImportPath", g_sImportPath);
  p.Set("Paths", "PalettePath", g_sPalettePath);
  p.Save(IniPath());
}

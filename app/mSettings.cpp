#include "app/mSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "app/AppState.h"
#include "app/mMain.h"
#include "platform/NumericText.h"
#include "platform/Rounding.h"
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

// Within the minimum and the room there is: on a screen smaller than the
// minimum, the minimum wins.
int ClampSide(double pixels, int minimum, int room) {
  const int maximum = std::max(minimum, room);
  if (!(pixels >= minimum)) return minimum;  // also NaN
  return pixels >= maximum ? maximum : platform::RoundEven(pixels);
}

// The default position along one axis: the screen's size minus the window's,
// in twips, rounded, then halved with truncation.
double CentredTwips(int screenPixels, int windowPixels, double twips) {
  return double(platform::RoundEven(screenPixels * twips - windowPixels * twips) / 2);
}

// The screen a window at r lands on: the one that holds its top-left corner,
// else the one it overlaps most; null when it overlaps none.
const QScreen* LandingScreen(const QRect& r) {
  if (const QScreen* s = QGuiApplication::screenAt(r.topLeft())) return s;
  const QScreen* best = nullptr;
  int64_t bestArea = 0;
  for (const QScreen* s : QGuiApplication::screens()) {
    const QRect overlap = s->geometry().intersected(r);
    const int64_t area = int64_t(overlap.width()) * overlap.height();
    if (!overlap.isEmpty() && area > bestArea) {
      best = s;
      bestArea = area;
    }
  }
  return best;
}

// The start of a span of the given length kept inside [low, low + room).
int KeepInside(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

void FitWindowToScreen(QWidget& window, const QScreen& screen) {
  const QRect room = screen.availableGeometry();
  // Nothing until the window system has framed the window.
  const QSize frame = window.frameGeometry().size() - window.geometry().size();
  const int width = ClampSide(window.width() + frame.width(), kMainMinWidth, room.width()) - frame.width();
  const int height = ClampSide(window.height() + frame.height(), kMainMinHeight, room.height()) - frame.height();
  if (window.size() != QSize(width, height)) window.resize(width, height);
  const QPoint at(KeepInside(window.x(), width + frame.width(), room.left(), room.width()),
                  KeepInside(window.y(), height + frame.height(), room.top(), room.height()));
  if (window.pos() != at) window.move(at);
}

std::string GetAppFolder() {
  // Qt's rule for the configuration folder, on the environment's bytes: Qt
  // gives the folder as text, which loses bytes that are no UTF-8.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && *home ? home : "/") + "/.config";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  for (const QString& part : {QCoreApplication::organizationName(), QCoreApplication::applicationName()})
    if (!part.isEmpty()) folder += "/" + QFile::encodeName(part).toStdString();
  return folder + "/";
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

  // A stored size far beyond any screen is only kept from overflowing here;
  // the screen the window lands on sets its real limit below.
  double v = 0;
  int width = ClampSide(ReadNumber(p, "Forms", "MainWidth", v) ? v / tx : kDefaultWidth, kMainMinWidth, kMainMaxSize);
  int height =
      ClampSide(ReadNumber(p, "Forms", "MainHeight", v) ? v / ty : kDefaultHeight, kMainMinHeight, kMainMaxSize);

  // A position far outside any screen is no position (and would overflow).
  auto stored = [&](const char* key, double twips) -> std::optional<double> {
    double value = 0;
    if (ReadNumber(p, "Forms", key, value) && std::abs(value / twips) < 1e6) return value;
    return std::nullopt;
  };
  std::optional<double> top = stored("MainTop", ty), left = stored("MainLeft", tx);
  const QScreen* primary = ScreenOf(mainWindow);
  const QSize primarySize = primary ? primary->geometry().size() : QSize(width, height);
  auto place = [&](const std::optional<double>& value, bool vertical) {
    return value ? *value
                 : vertical ? CentredTwips(primarySize.height(), height, ty) : CentredTwips(primarySize.width(), width, tx);
  };
  const QScreen* screen = LandingScreen(QRect(platform::RoundEven(place(left, false) / tx),
                                              platform::RoundEven(place(top, true) / ty), width, height));
  if (!screen) {
    // On no screen at all: centred on the main one.
    screen = primary;
    top.reset();
    left.reset();
  }
  if (screen) {
    const QRect room = screen->availableGeometry();
    width = ClampSide(width, kMainMinWidth, room.width());
    height = ClampSide(height, kMainMinHeight, room.height());
  }
  mainWindow.resize(width, height);
  // The defaults follow the size just applied.
  mainWindow.move(platform::RoundEven(place(left, false) / tx), platform::RoundEven(place(top, true) / ty));
  // The whole window on that screen: its menu and frame stay in reach.
  if (screen) FitWindowToScreen(mainWindow, *screen);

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
  // A file that could not be read is left as it is, with all it holds.
  if (!p.LoadForUpdate(IniPath())) return;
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

// The settings that outlive a run, in Vexa.ini in the user's configuration
// folder: the main window's size, position and state (twips), the screen
// colour and the three remembered paths. Read once at start-up and written
// once at exit; bad stored values fall back to their defaults.
#pragma once

#include <string>
#include <vector>

class QScreen;
class QWidget;

// Applies the stored geometry and state to the main window, the colour to
// g_lColorScreen and the paths to the three path globals. The size is kept
// within the room of the screen the window lands on (never below the
// window's minimum) and the whole window on that screen.
void LoadSettings(QWidget& mainWindow);
// Writes the geometry only while the window is in the normal state, then the
// state, the colour and the paths. A settings file that exists but could not
// be read is left untouched.
void SaveSettings(const QWidget& mainWindow);
// Keeps the window's outer rectangle, with as much of its frame as the window
// system has reported, within the screen's available area and the window's
// minimum size.
void FitWindowToScreen(QWidget& window, const QScreen& screen);

// The folder of the settings file, ending with "/": XDG_CONFIG_HOME when it
// is an absolute path, else $HOME/.config, then the application's folder, as
// Qt places it, taken as the environment's bytes (tests point XDG_CONFIG_HOME
// elsewhere).
std::string GetAppFolder();
void WriteIniValue(const std::string& FileName, const std::string& Section, const std::string& Key,
                   const std::string& Value);
std::string ReadIniValue(const std::string& FileName, const std::string& Section, const std::string& Key,
                         const std::string& Default);

// The web-page address stored under the key in the settings file's "Links"
// section; empty when there is none.
std::string LinkAddress(const std::string& key);
// The addresses of several keys, in their order, from one reading of the file.
std::vector<std::string> LinkAddresses(const std::vector<std::string>& keys);

// The settings that outlive a run, in Vexa.ini in the user's configuration
// folder: the main window's size, position and state (twips), the screen
// colour and the three remembered paths. Read once at start-up and written
// once at exit; bad stored values fall back to their defaults.
#pragma once

#include <string>
#include <vector>

class QWidget;

// Applies the stored geometry and state to the main window, the colour to
// g_lColorScreen and the paths to the three path globals.
void LoadSettings(QWidget& mainWindow);
// Writes the geometry only while the window is in the normal state, then the
// state, the colour and the paths.
void SaveSettings(const QWidget& mainWindow);

// The folder of the settings file, ending with "/": the XDG configuration
// location Qt gives for the application (tests point XDG_CONFIG_HOME elsewhere).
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

#include "app/mSettings.h"

#include <QStandardPaths>

void LoadSettings(QWidget& mainWindow) { (void)mainWindow; }
void SaveSettings(const QWidget& mainWindow) { (void)mainWindow; }

std::string GetAppFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString() + "/";
}

void WriteIniValue(const std::string& FileName, const std::string& Section, const std::string& Key,
                   const std::string& Value) {
  (void)FileName, (void)Section, (void)Key, (void)Value;
}

std::string ReadIniValue(const std::string& FileName, const std::string& Section, const std::string& Key,
                         const std::string& Default) {
  (void)FileName, (void)Section, (void)Key;
  return Default;
}

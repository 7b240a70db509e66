#include "platform/TempFolder.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace platform {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

std::string TemporaryBase() {
  for (const char* name : {"TMP", "TEMP"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return value.toStdString();
  }
  return QDir::tempPath().toStdString();
}

uint32_t CurrentThreadId() { return uint32_t(::gettid()); }

PrivateFolder::PrivateFolder(const std::string& base) {
  // QTemporaryDir makes the folder with a random name and mode 0700, failing
  // rather than reusing a folder someone else made.
  QTemporaryDir dir(QDir(Q(base)).filePath("Vexa-XXXXXX"));
  if (!dir.isValid()) return;
  dir.setAutoRemove(false);
  m_path = dir.path().toStdString();
}

PrivateFolder::~PrivateFolder() {
  if (!m_path.empty()) QDir(Q(m_path)).removeRecursively();
}

bool WritePrivateFile(const std::string& path, const uint8_t* data, size_t size) {
  if (path.empty()) return false;
  const std::string temp = path + ".part";
  QFile::remove(Q(temp));
  {
    QFile f(Q(temp));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
      return false;
    const bool written = size == 0 || f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    f.close();
    if (!written || f.error() != QFileDevice::NoError) {
      QFile::remove(Q(temp));
      return false;
    }
  }
  if (!RenameFile(temp, path)) {
    QFile::remove(Q(temp));
    return false;
  }
  return true;
}

bool RenameFile(const std::string& from, const std::string& to) {
  // POSIX rename replaces the target in one step.
  return !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

std::vector<std::string> ListFileNames(const std::string& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  const QStringList list = QDir(Q(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  names.reserve(size_t(list.size()));
  for (const QString& n : list) names.push_back(n.toStdString());
  return names;
}

}  // namespace platform

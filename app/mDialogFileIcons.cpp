/*
 * Gives a file dialog's list its icons and type names by extension alone: folders keep the
 * provider's folder icon and type, and other files take the themed icon and description of the
 * type their name suggests.
 */
#include "app/mDialogFileIcons.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// The type the name promises; nothing is opened.
QMimeType TypeByName(const QFileInfo& info) {
  // Built on the first call and reused by every later one.
  static const QMimeDatabase types;
  return types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

}  // namespace

QIcon cFileIcons::icon(const QFileInfo& info) const {
  if (info.isDir()) return QFileIconProvider::icon(QFileIconProvider::Folder);
  const QIcon themed = QIcon::fromTheme(TypeByName(info).iconName());
  // A type with no icon in the current theme falls back to the plain file icon.
  return themed.isNull() ? QFileIconProvider::icon(QFileIconProvider::File) : themed;
}

QString cFileIcons::type(const QFileInfo& info) const {
  if (info.isDir()) return QFileIconProvider::type(info);
  return TypeByName(info).comment();
}

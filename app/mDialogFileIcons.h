// The icons and type names of a file dialog's list, told from the names
// alone. Qt's own provider reads a file's first bytes to tell its type, on
// the thread that draws the dialog: a named pipe, a device or a file of a
// stalled network share in the folder would then freeze the dialog.
#pragma once

#include <QFileIconProvider>

class cFileIcons : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

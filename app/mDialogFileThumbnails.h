// The thumbnails view of a file dialog's list: every file that the dialog's
// filter lists shows a small picture of itself, read in the background the
// way an import reads it and under the same limits, so the dialog never waits
// for a picture. Files not yet read, or that do not read, show their usual
// icon; folders and other files keep theirs.
#pragma once

#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QFileDialog;

// The side of the square a thumbnail fits into, in pixels.
constexpr int kThumbnailSide = 96;

// The picture of a file fitted into side x side (never enlarged), read as an
// import reads it; null when the file does not read. The one place that
// decides how thumbnails are read.
QImage ReadThumbnailImage(const std::string& path, int side);

// Tests stand in for the reader: while one is set, thumbnails are read with it.
using ThumbnailReader = std::function<QImage(const std::string& path, int side)>;
void SetThumbnailReader(ThumbnailReader reader);

class cFileThumbnails {
 public:
  cFileThumbnails();
  // Stops reading: pictures not begun are dropped, one under way is waited
  // for. Declare it before the dialog it serves, which uses it until it goes.
  ~cFileThumbnails();
  cFileThumbnails(const cFileThumbnails&) = delete;
  cFileThumbnails& operator=(const cFileThumbnails&) = delete;

  // Shows the dialog's file list as thumbnails for the files that match the
  // patterns ("*.png"); the view stays so across changes of folder. One
  // dialog per object.
  void Attach(QFileDialog& dialog, const QStringList& patterns);

 private:
  struct tState;
  class cProvider;
  std::shared_ptr<tState> m_state;
  std::unique_ptr<cProvider> m_provider;
};

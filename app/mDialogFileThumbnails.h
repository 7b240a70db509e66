// The thumbnails view of a file dialog's list: every file that the dialog's
// filter lists shows a small picture of itself, read in the background the
// way an import reads it, in the decoder program under the same limits, so
// the dialog never waits for a picture and a hostile file costs only its own
// tile's deadline. Files not yet read, or that do not read, show their usual
// icon; folders and other files keep theirs.
#pragma once

#include <QImage>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QFileDialog;

// The side of the square a thumbnail fits into, in pixels.
constexpr int kThumbnailSide = 96;
// The most pictures read at once, for all thumbnails views of the run
// together: a file that reads slowly holds back its own tile only. The
// decoding happens in the decoder programs; the editor holds only the tiles.
constexpr int kThumbnailReaders = 3;

// The longest a folder's pictures wait for the folder to be listed, sorted
// and painted, which decoders started meanwhile would slow several times
// over: one that lists slower than this is on a disk or a share that the
// decoders hardly slow.
constexpr int kListingHoldMs = 1000;

// The picture of a file fitted into side x side (never enlarged), read and
// drawn as an import reads it, in a run of the decoder program of its own,
// which is stopped at the import's deadline (a second of processor time for
// a raster picture, two for a metafile) or once cancel becomes true; null
// when the file does not read within that. The one place that decides how
// thumbnails are read.
QImage ReadThumbnailImage(const std::string& path, int side, const std::atomic<bool>* cancel = nullptr);

// Tests stand in for the reader: while one is set, thumbnails are read with it.
using ThumbnailReader = std::function<QImage(const std::string& path, int side)>;
void SetThumbnailReader(ThumbnailReader reader);

class cFileThumbnails {
 public:
  cFileThumbnails();
  // Stops reading: pictures not begun are dropped, the decoders under way are
  // killed (waiting only the moment that takes; a stand-in reader of a test
  // is not waited for) and their pictures go nowhere. Declare it before the
  // dialog it serves, which uses it until it goes.
  ~cFileThumbnails();
  cFileThumbnails(const cFileThumbnails&) = delete;
  cFileThumbnails& operator=(const cFileThumbnails&) = delete;

  // Shows the dialog's file list as thumbnails for the files that match the
  // patterns ("*.png"); the view stays so across changes of folder, and a
  // change of folder drops the old folder's pictures not begun and stops
  // those under way. The pictures on screen are read first, once their
  // folder is listed. One dialog per object.
  void Attach(QFileDialog& dialog, const QStringList& patterns);

 private:
  struct tState;
  struct tView;
  class cProvider;
  std::shared_ptr<tState> m_state;
  std::unique_ptr<tView> m_view;
  std::unique_ptr<cProvider> m_provider;
};

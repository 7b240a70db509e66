#include "app/mDialogFileThumbnails.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIconEngine>
#include <QListView>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <map>
#include <mutex>

#include "platform/ImageFile.h"

namespace {

ThumbnailReader& Reader() {
  static ThumbnailReader reader;
  return reader;
}

// One file's thumbnail as the background reading fills it in.
struct tSlot {
  enum State { Unread, Queued, Done };
  State state = Unread;
  QImage image;  // null until read, and for a file that does not read
};

}  // namespace

QImage ReadThumbnailImage(const std::string& path, int side) {
  const std::unique_ptr<platform::GpBitmap> small = platform::LoadImageThumbnail(path, side);
  return small ? small->Image().copy() : QImage();
}

void SetThumbnailReader(ThumbnailReader reader) { Reader() = std::move(reader); }

// What the dialog's icons, the reading thread and the view share. The slots
// are reached from Qt's file-information thread as well, under the lock.
struct cFileThumbnails::tState {
  std::mutex lock;
  std::map<QString, std::shared_ptr<tSlot>> m_slots;
  bool stopped = false;
  // One picture at a time: the reader may set process-wide decoder limits for
  // the length of a read.
  QThreadPool pool;
  // In the user-interface thread: the view to repaint, and the object whose
  // thread receives the news that a picture is read.
  QPointer<QListView> view;
  QObject notifier;

  tState() { pool.setMaxThreadCount(1); }

  std::shared_ptr<tSlot> SlotFor(const QString& key) {
    const std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<tSlot>& slot = m_slots[key];
    if (!slot) slot = std::make_shared<tSlot>();
    return slot;
  }

  // The slot's picture; a slot not yet read is queued for reading.
  QImage Request(const std::shared_ptr<tSlot>& slot, const QString& path) {
    const std::lock_guard<std::mutex> guard(lock);
    if (slot->state == tSlot::Unread && !stopped) {
      slot->state = tSlot::Queued;
      const ThumbnailReader custom = Reader();
      pool.start([this, slot, path = path.toStdString(), custom] {
        const QImage image = custom ? custom(path, kThumbnailSide) : ReadThumbnailImage(path, kThumbnailSide);
        {
          const std::lock_guard<std::mutex> done(lock);
          slot->image = image;
          slot->state = tSlot::Done;
        }
        // Dropped unread when the thumbnails have gone meanwhile.
        QMetaObject::invokeMethod(
            &notifier, [this] {
              if (view) view->viewport()->update();
            },
            Qt::QueuedConnection);
      });
    }
    return slot->image;
  }
};

namespace {

// A file's icon in the thumbnails view: its picture once read, centred in a
// thin frame, else the file's usual icon. Painting never reads the file; it
// only asks for it to be read.
class cThumbnailEngine : public QIconEngine {
 public:
  using tRequest = std::function<QImage()>;
  cThumbnailEngine(tRequest request, QIcon plain) : m_request(std::move(request)), m_plain(std::move(plain)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QImage image = m_request ? m_request() : QImage();
    if (image.isNull()) {
      m_plain.paint(painter, rect, Qt::AlignCenter, mode, state);
      return;
    }
    // At its own size, or smaller where the place is smaller (the list's small icons).
    QSize size = image.size();
    if (size.width() > rect.width() || size.height() > rect.height()) size.scale(rect.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(rect.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
    if (rect.width() >= kThumbnailSide / 2) {
      painter->setPen(QColor(0xC8, 0xC8, 0xC8));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixels(size);
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    paint(&painter, QRect(QPoint(), size), mode, state);
    return pixels;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new cThumbnailEngine(m_request, m_plain); }
  QString key() const override { return QStringLiteral("VexaThumbnail"); }

 private:
  tRequest m_request;
  QIcon m_plain;
};

}  // namespace

class cFileThumbnails::cProvider : public QFileIconProvider {
 public:
  cProvider(std::weak_ptr<tState> state, QStringList patterns)
      : m_state(std::move(state)), m_patterns(std::move(patterns)) {}

  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override {
    QIcon plain = QFileIconProvider::icon(info);
    const std::shared_ptr<tState> state = m_state.lock();
    if (!state || !info.isFile() || !QDir::match(m_patterns, info.fileName())) return plain;
    // A file that changes is read again.
    const QString path = info.absoluteFilePath();
    const QString key =
        path + '\n' + QString::number(info.size()) + '\n' + QString::number(info.lastModified().toMSecsSinceEpoch());
    std::shared_ptr<tSlot> slot = state->SlotFor(key);
    std::weak_ptr<tState> weak = m_state;
    return QIcon(new cThumbnailEngine(
        [weak, slot, path] {
          const std::shared_ptr<tState> s = weak.lock();
          return s ? s->Request(slot, path) : QImage();
        },
        plain));
  }

 private:
  std::weak_ptr<tState> m_state;
  QStringList m_patterns;
};

cFileThumbnails::cFileThumbnails() : m_state(std::make_shared<tState>()) {}

cFileThumbnails::~cFileThumbnails() {
  {
    const std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->stopped = true;
  }
  m_state->pool.clear();
  m_state->pool.waitForDone();
}

void cFileThumbnails::Attach(QFileDialog& dialog, const QStringList& patterns) {
  // The dialog keeps using the first provider it was given.
  if (m_provider) return;
  m_provider = std::make_unique<cProvider>(m_state, patterns);
  dialog.setIconProvider(m_provider.get());
  dialog.setViewMode(QFileDialog::List);
  auto* view = dialog.findChild<QListView*>("listView");
  if (!view) return;
  m_state->view = view;
  // Large tiles in rows, each picture above its name.
  view->setViewMode(QListView::IconMode);
  view->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
  const int textLines = 2 * view->fontMetrics().height();
  view->setGridSize(QSize(kThumbnailSide + 28, kThumbnailSide + textLines + 12));
  view->setFlow(QListView::LeftToRight);
  view->setWrapping(true);
  view->setWordWrap(true);
  view->setMovement(QListView::Static);
  view->setResizeMode(QListView::Adjust);
  view->setUniformItemSizes(true);
}

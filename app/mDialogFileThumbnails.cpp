#include "app/mDialogFileThumbnails.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIconEngine>
#include <QListView>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/mDialogFileIcons.h"
#include "platform/ImageFile.h"

namespace {

// Qt's decoders go with the application object: once it is going, nothing
// more is read. Set up before the program runs and with nothing to destroy,
// so a reading thread may look at it at any time, the end included.
std::atomic<bool> g_ending{false};

ThumbnailReader& Reader() {
  static ThumbnailReader reader;
  return reader;
}

// One file's thumbnail as the background reading fills it in.
struct tSlot {
  enum State { Unread, Queued, Reading, Done };
  State state = Unread;
  QImage image;  // null until read, and for a file that does not read
};

// The threads that read thumbnails, shared by every view of the run. They are
// threads of their own, never waited for: neither a closing dialog nor the
// end of the program (whose thread pools Qt waits for) waits for a decode.
// Each thread holds the readers alive while it runs, so one still reading at
// exit finds everything it uses in place.
class cReaders {
 public:
  static const std::shared_ptr<cReaders>& Get() {
    static const std::shared_ptr<cReaders> readers = [] {
      qAddPostRoutine([] { g_ending = true; });
      return std::make_shared<cReaders>();
    }();
    return readers;
  }

  // Runs the task after those asked for since the list last began painting
  // and before all others: the tiles being painted are on screen now, where
  // those asked for earlier (while a folder was being listed and laid out
  // anew with every batch of names) may be long gone. It runs on one of at
  // most kThumbnailReaders threads; a thread that cannot start leaves it
  // queued for the next.
  static void Start(const void* owner, const void* key, std::function<void()> task) {
    const std::shared_ptr<cReaders>& self = Get();
    int staff = 0;
    {
      const std::lock_guard<std::mutex> guard(self->m_lock);
      self->Queue(tTask{owner, key, self->m_paint, std::move(task)});
      if (!self->Held(owner)) staff = self->Wanted();
    }
    self->Staff(staff);
  }

  // The task of that key, still queued, goes where Start would put it now.
  static void Hurry(const void* key) {
    const std::shared_ptr<cReaders>& self = Get();
    const std::lock_guard<std::mutex> guard(self->m_lock);
    const auto found = std::find_if(self->m_queue.begin(), self->m_queue.end(),
                                    [key](const tTask& queued) { return queued.key == key; });
    if (found == self->m_queue.end() || found->paint == self->m_paint) return;
    tTask task = std::move(*found);
    self->m_queue.erase(found);
    task.paint = self->m_paint;
    self->Queue(std::move(task));
  }

  // A list begins painting: what it asks for from now on comes first.
  static void NewPaint() {
    const std::shared_ptr<cReaders>& self = Get();
    const std::lock_guard<std::mutex> guard(self->m_lock);
    ++self->m_paint;
  }

  // The owner's tasks not begun are dropped.
  static void Drop(const void* owner) {
    const std::shared_ptr<cReaders>& self = Get();
    const std::lock_guard<std::mutex> guard(self->m_lock);
    std::erase_if(self->m_queue, [owner](const tTask& queued) { return queued.owner == owner; });
  }

  // The owner's tasks stay queued, none begun, until it lets them go.
  static void Hold(const void* owner) {
    const std::shared_ptr<cReaders>& self = Get();
    const std::lock_guard<std::mutex> guard(self->m_lock);
    if (!self->Held(owner)) self->m_held.push_back(owner);
  }
  static void Release(const void* owner) {
    const std::shared_ptr<cReaders>& self = Get();
    int staff = 0;
    {
      const std::lock_guard<std::mutex> guard(self->m_lock);
      if (std::erase(self->m_held, owner) == 0) return;
      staff = self->Wanted();
    }
    self->Staff(staff);
  }

 private:
  struct tTask {
    const void* owner;
    const void* key;
    uint64_t paint;  // the painting it was asked for in
    std::function<void()> run;
  };

  // After the tasks of the painting under way, which lead the queue.
  void Queue(tTask task) {
    const auto after = std::find_if(m_queue.begin(), m_queue.end(),
                                    [this](const tTask& queued) { return queued.paint != m_paint; });
    m_queue.insert(after, std::move(task));
  }

  bool Held(const void* owner) const { return std::find(m_held.begin(), m_held.end(), owner) != m_held.end(); }

  // The threads to start for the tasks that may run now, counted as
  // running from here on.
  int Wanted() {
    const auto runnable =
        std::count_if(m_queue.begin(), m_queue.end(), [this](const tTask& queued) { return !Held(queued.owner); });
    const int wanted = int(std::min<std::ptrdiff_t>(runnable, kThumbnailReaders - m_threads));
    m_threads += std::max(wanted, 0);
    return wanted;
  }

  void Staff(int threads) {
    for (int i = 0; i < threads; ++i) {
      try {
        std::thread([self = Get()] { self->Work(); }).detach();
      } catch (const std::system_error&) {
        const std::lock_guard<std::mutex> guard(m_lock);
        --m_threads;
      }
    }
  }

  // A thread's life: the queued tasks in turn, until none is left that may run.
  void Work() {
    for (;;) {
      std::function<void()> task;
      {
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto next =
            std::find_if(m_queue.begin(), m_queue.end(), [this](const tTask& queued) { return !Held(queued.owner); });
        if (next == m_queue.end()) {
          --m_threads;
          return;
        }
        task = std::move(next->run);
        m_queue.erase(next);
      }
      task();
    }
  }

  std::mutex m_lock;
  std::deque<tTask> m_queue;
  std::vector<const void*> m_held;
  uint64_t m_paint = 0;
  int m_threads = 0;
};

// Tells the readers each time the list begins to paint, and starts again
// the wait for the list to be still.
class cPaintWatch : public QObject {
 public:
  explicit cPaintWatch(QTimer& stillness) : m_stillness(stillness) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    cReaders::NewPaint();
    if (m_stillness.isActive()) m_stillness.start();
    return false;
  }

 private:
  QTimer& m_stillness;
};

}  // namespace

QImage ReadThumbnailImage(const std::string& path, int side, const std::atomic<bool>* cancel) {
  if (g_ending) return QImage();
  const std::unique_ptr<platform::GpBitmap> small = platform::LoadImageThumbnail(path, side, cancel);
  return small ? small->Image().copy() : QImage();
}

void SetThumbnailReader(ThumbnailReader reader) { Reader() = std::move(reader); }

// What the dialog's icons and the reading threads share; it outlives the
// thumbnails while a read holds it. The slots are reached from Qt's
// file-information thread as well, under the lock.
struct cFileThumbnails::tState : std::enable_shared_from_this<tState> {
  using tCancel = std::shared_ptr<std::atomic<bool>>;
  std::mutex lock;
  std::map<QString, std::shared_ptr<tSlot>> m_slots;
  // Tells the view that a picture is read; empty once the thumbnails have gone.
  std::function<void()> shown;
  // Set when the reads asked for so far are no longer wanted (a change of
  // folder, the end of the view): their decoders are stopped.
  tCancel cancel = std::make_shared<std::atomic<bool>>(false);
  // The decoders running for this view, and news of their end.
  int decoding = 0;
  std::condition_variable decoded;

  std::shared_ptr<tSlot> SlotFor(const QString& key) {
    const std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<tSlot>& slot = m_slots[key];
    if (!slot) slot = std::make_shared<tSlot>();
    return slot;
  }

  // The slot's picture; a slot not yet read is queued for reading.
  QImage Request(const std::shared_ptr<tSlot>& slot, const QString& path) {
    const std::lock_guard<std::mutex> guard(lock);
    if (slot->state == tSlot::Queued) cReaders::Hurry(slot.get());
    if (slot->state == tSlot::Unread && shown) {
      slot->state = tSlot::Queued;
      cReaders::Start(this, slot.get(), [self = shared_from_this(), slot, path = path.toStdString(), custom = Reader(),
                             cancel = cancel] { self->Read(*slot, path, custom, cancel); });
    }
    return slot->image;
  }

  // Pictures not begun are dropped and those under way stopped; they are
  // read again when next shown.
  void DropQueued() {
    const std::lock_guard<std::mutex> guard(lock);
    StopReads();
    for (auto& [key, slot] : m_slots)
      if (slot->state == tSlot::Queued) slot->state = tSlot::Unread;
  }

  // While the folder shown is being listed, its pictures are asked for but
  // not begun: decoders started meanwhile (each start loads some forty
  // libraries) take the processor from the listing of a folder of
  // thousands, and hold the readers with tiles that the listing's next
  // batch moves off the screen.
  void HoldReads() { cReaders::Hold(this); }
  void ReleaseReads() { cReaders::Release(this); }

  // Stops the news and every read, and waits the moment it takes the
  // decoders under way to be killed, so none outlives the view.
  void Detach() {
    std::unique_lock<std::mutex> guard(lock);
    shown = nullptr;
    StopReads();
    cReaders::Release(this);
    decoded.wait_for(guard, std::chrono::milliseconds(kStopWaitMs), [this] { return decoding == 0; });
  }

 private:
  // A stopped decoder is killed within a few milliseconds of the word.
  static constexpr int kStopWaitMs = 400;

  void StopReads() {
    cReaders::Drop(this);
    *cancel = true;
    cancel = std::make_shared<std::atomic<bool>>(false);
  }

  void Read(tSlot& slot, const std::string& path, const ThumbnailReader& custom, const tCancel& stop) {
    {
      const std::lock_guard<std::mutex> guard(lock);
      if (slot.state != tSlot::Queued || *stop) return;  // dropped after it left the queue
      slot.state = tSlot::Reading;
      if (!custom) ++decoding;
    }
    const QImage image = custom ? custom(path, kThumbnailSide) : ReadThumbnailImage(path, kThumbnailSide, stop.get());
    const std::lock_guard<std::mutex> guard(lock);
    if (!custom && --decoding == 0) decoded.notify_all();
    if (*stop && !custom) {
      // Stopped, not failed: read again when next shown.
      slot.state = tSlot::Unread;
      return;
    }
    slot.image = image;
    slot.state = tSlot::Done;
    if (shown) shown();
  }
};

// How long the list stays still, once its folder is listed, before the
// pictures go ahead: Qt sorts the names and lays out and paints the tiles
// after the listing, each a moment after the last.
constexpr int kStillMs = 30;

// The user-interface side: the view to repaint, and the object in whose
// thread the news that a picture is read arrives; news sent to it after it
// has gone is dropped.
struct cFileThumbnails::tView {
  QPointer<QListView> list;
  QObject notifier;
  QTimer listing;  // ends the hold of a listing that takes too long
  QTimer still;    // ends the hold once the listed folder is shown
  cPaintWatch paints{still};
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

class cFileThumbnails::cProvider : public cFileIcons {
 public:
  // Qt's matching of a name against patterns builds them anew at every
  // call, which for each file of a large folder cost the listing a second
  // per few thousand names: "*.png" becomes a test of the name's end, any
  // other pattern an expression made once.
  cProvider(std::weak_ptr<tState> state, const QStringList& patterns) : m_state(std::move(state)) {
    const auto literal = [](const QString& text) {
      return std::none_of(text.begin(), text.end(), [](QChar c) { return QStringView(u"*?[]\\").contains(c); });
    };
    for (const QString& pattern : patterns) {
      const QString ending = pattern.mid(1);
      if (pattern.startsWith('*') && literal(ending))
        m_endings.push_back(ending);
      else
        m_patterns.push_back(QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(pattern, QRegularExpression::UnanchoredWildcardConversion),
            QRegularExpression::CaseInsensitiveOption));
    }
  }

  using cFileIcons::icon;
  QIcon icon(const QFileInfo& info) const override {
    if (!IsPicture(info)) return cFileIcons::icon(info);
    // The file's slot is found when its tile is first painted: the time in
    // its key costs a conversion to local time, which every name of a large
    // folder would make the listing wait for.
    return QIcon(new cThumbnailEngine(
        [weak = m_state, info, path = QString(), slot = std::shared_ptr<tSlot>()]() mutable {
          const std::shared_ptr<tState> s = weak.lock();
          if (!s) return QImage();
          if (!slot) {
            path = info.absoluteFilePath();
            slot = s->SlotFor(KeyOf(path, info));
          }
          return s->Request(slot, path);
        },
        KindOf(info).icon));
  }

  QString type(const QFileInfo& info) const override {
    return IsPicture(info) ? KindOf(info).type : cFileIcons::type(info);
  }

 private:
  // The usual icon and type name of a picture, which its kind decides.
  struct tKind {
    QIcon icon;
    QString type;
  };

  bool IsPicture(const QFileInfo& info) const {
    return !m_state.expired() && info.isFile() && Matches(info.fileName());
  }

  // Looked up once per kind instead of once per file of a large folder.
  tKind KindOf(const QFileInfo& info) const {
    const QString kind = info.suffix().toLower();
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      const auto found = m_kinds.find(kind);
      if (found != m_kinds.end()) return found->second;
    }
    tKind found{cFileIcons::icon(info), cFileIcons::type(info)};
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_kinds.emplace(kind, std::move(found)).first->second;
  }

  // A file that changes is read again.
  static QString KeyOf(const QString& path, const QFileInfo& info) {
    return path + '\n' + QString::number(info.size()) + '\n' + QString::number(info.lastModified().toMSecsSinceEpoch());
  }

  bool Matches(const QString& name) const {
    for (const QString& ending : m_endings)
      if (name.endsWith(ending, Qt::CaseInsensitive)) return true;
    for (const QRegularExpression& pattern : m_patterns) {
      const QRegularExpressionMatch match = pattern.match(name);
      if (match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == name.size()) return true;
    }
    return false;
  }

  std::weak_ptr<tState> m_state;
  QStringList m_endings;
  std::vector<QRegularExpression> m_patterns;
  mutable std::mutex m_lock;
  mutable std::map<QString, tKind> m_kinds;
};

cFileThumbnails::cFileThumbnails() : m_state(std::make_shared<tState>()), m_view(std::make_unique<tView>()) {}

cFileThumbnails::~cFileThumbnails() { m_state->Detach(); }

void cFileThumbnails::Attach(QFileDialog& dialog, const QStringList& patterns) {
  // The dialog keeps using the first provider it was given.
  if (m_provider) return;
  m_provider = std::make_unique<cProvider>(m_state, patterns);
  tView* const shown = m_view.get();
  const auto repaint = [shown] {
    if (shown->list) shown->list->viewport()->update();
  };
  {
    const std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->shown = [shown, repaint] { QMetaObject::invokeMethod(&shown->notifier, repaint, Qt::QueuedConnection); };
  }
  dialog.setIconProvider(m_provider.get());
  dialog.setViewMode(QFileDialog::List);
  auto* view = dialog.findChild<QListView*>("listView");
  if (view) {
    shown->list = view;
    view->viewport()->installEventFilter(&shown->paints);
  }
  // Every change of folder, the user's or the program's, passes through the
  // dialog's model; the pictures still to read are then the old folder's.
  // The new folder's wait until it is listed, sorted and painted, as the
  // first folder's do: the tiles then on screen are read first, and the
  // listing runs at its own speed.
  if (auto* model = dialog.findChild<QFileSystemModel*>()) {
    const auto release = [state = m_state, shown] {
      shown->listing.stop();
      shown->still.stop();
      state->ReleaseReads();
    };
    const auto stir = [shown] {
      if (shown->still.isActive()) shown->still.start();
    };
    shown->listing.setSingleShot(true);
    shown->listing.setInterval(kListingHoldMs);
    shown->still.setSingleShot(true);
    shown->still.setInterval(kStillMs);
    QObject::connect(&shown->listing, &QTimer::timeout, &shown->notifier, release);
    QObject::connect(&shown->still, &QTimer::timeout, &shown->notifier, release);
    QObject::connect(model, &QFileSystemModel::rootPathChanged, &shown->notifier, [state = m_state, shown, repaint] {
      shown->still.stop();
      state->DropQueued();
      state->HoldReads();
      shown->listing.start();
      repaint();
    });
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &shown->notifier,
                     [shown, model, release](const QString& folder) {
                       if (QDir::cleanPath(folder) != QDir::cleanPath(model->rootPath())) return;
                       if (shown->list && shown->list->isVisible())
                         shown->still.start();
                       else
                         release();
                     });
    QObject::connect(model, &QFileSystemModel::layoutChanged, &shown->notifier, stir);
    QObject::connect(model, &QFileSystemModel::rowsInserted, &shown->notifier, stir);
    m_state->HoldReads();
    shown->listing.start();
  }
  if (!view) return;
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

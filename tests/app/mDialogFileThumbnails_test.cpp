#include "app/mDialogFileThumbnails.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QIcon>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/mDialogFile.h"
#include "platform/FileIO.h"
#include "support/ImageBombs.h"
#include "support/ImageFixtures.h"
#include "support/ProcessMemory.h"
#include "support/Sanitized.h"
#include "tests/app/DialogInput.h"

namespace {

// Runs the event loop until done() holds, for at most ms.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// A read held back until a test opens its gate, or for 30 s at most, far
// beyond any time a test allows. The counts live as long as the reads that
// use them, which may end after the test that made them.
struct tGate {
  std::atomic<bool> open{false};
  std::atomic<int> begun{0}, ended{0};
};

// Reads that a test holds back: a file whose name begins with a gate's
// prefix waits for that gate, every other file is read at once.
struct tHeldReads {
  std::mutex lock;
  std::vector<std::pair<QString, std::shared_ptr<tGate>>> gates;
  std::atomic<int> running{0}, mostAtOnce{0};

  std::shared_ptr<tGate> GateFor(const QString& name) {
    const std::lock_guard<std::mutex> guard(lock);
    for (const auto& [prefix, gate] : gates)
      if (name.startsWith(prefix)) return gate;
    return nullptr;
  }
  QImage Read(const std::string& path, int side) {
    const std::shared_ptr<tGate> gate = GateFor(QFileInfo(QString::fromStdString(path)).fileName());
    const int now = ++running;
    int most = mostAtOnce;
    while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
    }
    if (gate) {
      ++gate->begun;
      for (int i = 0; i < 3000 && !gate->open; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QImage image = ReadThumbnailImage(path, side);
    --running;
    if (gate) ++gate->ended;
    return image;
  }
};

class ThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  // The reading threads serve every test: none leaves a read behind for the next.
  void TearDown() override {
    std::vector<std::shared_ptr<tGate>> gates;
    {
      const std::lock_guard<std::mutex> guard(m_held->lock);
      for (const auto& entry : m_held->gates) gates.push_back(entry.second);
    }
    for (const auto& gate : gates) {
      gate->open = true;
      EXPECT_TRUE(WaitFor([&] { return gate->ended == gate->begun; }, 35000));
    }
    SetThumbnailReader(nullptr);
  }

  std::string Write(const std::string& name, const QByteArray& bytes) {
    const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
    EXPECT_TRUE(platform::WriteFileAtomic(path, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return path;
  }
  QString Folder() const { return m_dir.path(); }

  // Holds back the reads of files whose names begin with prefix; the first
  // call puts the holding reader in place.
  std::shared_ptr<tGate> Hold(const QString& prefix) {
    auto gate = std::make_shared<tGate>();
    {
      const std::lock_guard<std::mutex> guard(m_held->lock);
      m_held->gates.emplace_back(prefix, gate);
    }
    SetThumbnailReader([held = m_held](const std::string& path, int side) { return held->Read(path, side); });
    return gate;
  }
  int MostReadsAtOnce() const { return m_held->mostAtOnce; }

 private:
  QTemporaryDir m_dir;
  std::shared_ptr<tHeldReads> m_held = std::make_shared<tHeldReads>();
};

// The dialog's file list, and what the icon of one of its files shows at its centre.
QListView* ListOf(QFileDialog& dialog) { return dialog.findChild<QListView*>("listView"); }
QRgb IconCentre(QFileDialog& dialog, const QString& name) {
  QListView* view = ListOf(dialog);
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
    const QModelIndex index = model->index(row, 0, view->rootIndex());
    if (index.data().toString() != name) continue;
    const QImage shown = index.data(Qt::DecorationRole).value<QIcon>().pixmap(kThumbnailSide).toImage();
    return shown.pixel(shown.width() / 2, shown.height() / 2);
  }
  return 0;
}
bool Lists(QFileDialog& dialog, int rows) {
  QListView* view = ListOf(dialog);
  return view && view->model()->rowCount(view->rootIndex()) >= rows;
}

}  // namespace

TEST_F(ThumbnailsTest, APictureIsReadFittedAndWithinTheImportLimits) {
  const struct {
    const char* name;
    QByteArray bytes;
    int w, h;  // 0 x 0: does not read
  } cases[] = {
      {"wide.png", fixtures::Encode(fixtures::Solid(300, 150, 0xFF336699u), "PNG"), 96, 48},
      {"tall.bmp", fixtures::Encode(fixtures::Solid(1, 500, 0xFF336699u), "BMP"), 1, 96},
      {"small.png keeps its size", fixtures::Encode(fixtures::Solid(16, 16, 0xFF336699u), "PNG"), 16, 16},
      {"declaring 20000 x 20.png", fixtures::PngDeclaring(20000, 20), 0, 0},
      {"junk.png", QByteArray("not a picture"), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage got = ReadThumbnailImage(Write(c.name, c.bytes), kThumbnailSide);
    ASSERT_EQ(got.isNull(), c.w == 0);
    if (got.isNull()) continue;
    EXPECT_EQ(got.size(), QSize(c.w, c.h));
    EXPECT_EQ(got.pixel(got.width() / 2, got.height() / 2), 0xFF336699u);
  }
  EXPECT_TRUE(ReadThumbnailImage(Write("missing-side.png", fixtures::Encode(fixtures::Solid(4, 4, ~0u), "PNG")), 0)
                  .isNull());
}

TEST_F(ThumbnailsTest, PicturesAreReadInTheBackgroundWhileTheDialogGoesOn) {
  Write("red.png", fixtures::Encode(fixtures::Solid(40, 20, 0xFFFF0000u), "PNG"));
  Write("notes.txt", QByteArray("text"));
  ASSERT_TRUE(QDir(Folder()).mkdir("sub"));
  // The reader holds the first picture back until the test lets it go.
  std::atomic<bool> release{false}, reading{false};
  std::atomic<int> calls{0};
  std::atomic<bool> onTheDialogsThread{false};
  QThread* const dialogThread = QThread::currentThread();
  SetThumbnailReader([&](const std::string& path, int side) {
    ++calls;
    onTheDialogsThread = QThread::currentThread() == dialogThread;
    reading = true;
    for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadThumbnailImage(path, side);
  });
  {
    cFileThumbnails thumbnails;
    QFileDialog dialog(nullptr, QString(), Folder());  // never where an earlier test left Qt
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter("Images (*.png *.jpg)");
    thumbnails.Attach(dialog, {"*.png", "*.jpg"});
    dialog.setDirectory(Folder());
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return Lists(dialog, 2); }));  // sub and red.png
    QListView* view = ListOf(dialog);
    EXPECT_EQ(view->viewMode(), QListView::IconMode);
    EXPECT_EQ(view->iconSize(), QSize(kThumbnailSide, kThumbnailSide));

    // Showing the icon asks for the picture; the dialog's thread goes on meanwhile.
    IconCentre(dialog, "red.png");
    ASSERT_TRUE(WaitFor([&] { return bool(reading); }));
    EXPECT_FALSE(onTheDialogsThread);
    EXPECT_NE(IconCentre(dialog, "red.png"), 0xFFFF0000u) << "the usual icon until the picture is read";
    release = true;
    EXPECT_TRUE(WaitFor([&] { return IconCentre(dialog, "red.png") == 0xFFFF0000u; }));
    EXPECT_EQ(calls, 1) << "each picture is read once";

    // Through a change of folder and back the view stays.
    dialog.setDirectory(QDir(Folder()).filePath("sub"));
    dialog.setDirectory(Folder());
    ASSERT_TRUE(WaitFor([&] { return Lists(dialog, 2); }));
    EXPECT_EQ(view->viewMode(), QListView::IconMode);
    EXPECT_EQ(IconCentre(dialog, "red.png"), 0xFFFF0000u);
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(ThumbnailsTest, ClosingDropsThePicturesNotBegunAndWaitsForNone) {
  const int files = kThumbnailReaders + 4;
  for (int i = 0; i < files; ++i)
    Write("held-" + std::to_string(i) + ".png", fixtures::Encode(fixtures::Solid(8, 8, 0xFF00FF00u), "PNG"));
  const std::shared_ptr<tGate> held = Hold("held-");
  QElapsedTimer closing;
  {
    cFileThumbnails thumbnails;
    QFileDialog dialog(nullptr, QString(), Folder());  // never where an earlier test left Qt
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    thumbnails.Attach(dialog, {"*.png"});
    dialog.setDirectory(Folder());
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return Lists(dialog, files); }));
    for (int i = 0; i < files; ++i) IconCentre(dialog, QString("held-%1.png").arg(i));
    ASSERT_TRUE(WaitFor([&] { return held->begun == kThumbnailReaders; }));
    closing.start();
  }
  EXPECT_LT(closing.elapsed(), 500) << "closing waits for no read";
  EXPECT_EQ(held->ended, 0);
  held->open = true;
  ASSERT_TRUE(WaitFor([&] { return held->ended == kThumbnailReaders; }));
  // The readers, free again, find nothing left of the closed dialog's.
  WaitFor([] { return false; }, 300);
  EXPECT_EQ(held->begun, kThumbnailReaders);
}

TEST_F(ThumbnailsTest, ANewFolderShowsItsPicturesWhileAReadOfTheOldOneIsStuck) {
  const QDir top(Folder());
  ASSERT_TRUE(top.mkdir("old") && top.mkdir("new"));
  const QByteArray green = fixtures::Encode(fixtures::Solid(8, 8, 0xFF00FF00u), "PNG");
  // The stuck file comes first in the list, so it is asked for first.
  const int oldFiles = 1 + kThumbnailReaders + 3;
  Write("old/0-stuck.png", green);
  for (int i = 1; i < oldFiles; ++i) Write("old/held-" + std::to_string(i) + ".png", green);
  for (const char* name : {"new/a.png", "new/b.png", "new/c.png"}) Write(name, green);
  const std::shared_ptr<tGate> stuck = Hold("0-stuck");
  const std::shared_ptr<tGate> held = Hold("held-");

  cFileThumbnails thumbnails;
  QFileDialog dialog(nullptr, QString(), Folder());  // never where an earlier test left Qt
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  thumbnails.Attach(dialog, {"*.png"});
  dialog.setDirectory(top.filePath("old"));
  // Not shown: the pictures are asked for in the order below, not the order of painting.
  ASSERT_TRUE(WaitFor([&] { return Lists(dialog, oldFiles); }));
  IconCentre(dialog, "0-stuck.png");
  for (int i = 1; i < oldFiles; ++i) IconCentre(dialog, QString("held-%1.png").arg(i));
  // Every reader is busy with the old folder, the rest of which waits.
  ASSERT_TRUE(WaitFor([&] { return stuck->begun == 1 && held->begun == kThumbnailReaders - 1; }));

  dialog.setDirectory(top.filePath("new"));
  ASSERT_TRUE(WaitFor([&] { return Lists(dialog, 3) && IconCentre(dialog, "a.png") != 0; }));
  for (const char* name : {"a.png", "b.png", "c.png"}) IconCentre(dialog, name);
  // The held reads end, the stuck one does not: the new folder's pictures come next.
  held->open = true;
  EXPECT_TRUE(WaitFor([&] {
    return IconCentre(dialog, "a.png") == 0xFF00FF00u && IconCentre(dialog, "b.png") == 0xFF00FF00u &&
           IconCentre(dialog, "c.png") == 0xFF00FF00u;
  }));
  EXPECT_EQ(stuck->ended, 0) << "the stuck read is still under way";
  EXPECT_EQ(held->begun, kThumbnailReaders - 1) << "the old folder's pictures not begun were dropped";
  EXPECT_LE(MostReadsAtOnce(), kThumbnailReaders);
}

namespace {

// The visible file dialog that the program runs.
QFileDialog* ShownFileDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

}  // namespace

TEST_F(ThumbnailsTest, CancelClosesTheImportDialogAtOnceWhileAPictureIsBeingRead) {
  Write("0-slow.png", fixtures::Encode(fixtures::Solid(8, 8, 0xFF00FF00u), "PNG"));
  Write("fast.png", fixtures::Encode(fixtures::Solid(8, 8, 0xFF00FF00u), "PNG"));
  const std::shared_ptr<tGate> slow = Hold("0-slow");
  QElapsedTimer sinceCancel;
  bool clicked = false;
  // The user waits for the slow picture to be under way, then clicks Cancel.
  QTimer::singleShot(0, [&] {
    QFileDialog* const dialog = ShownFileDialog();
    if (!dialog) return;
    if (WaitFor([&] { return Lists(*dialog, 2); })) IconCentre(*dialog, "0-slow.png");
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
    if (cancel && WaitFor([&] { return slow->begun == 1; })) {
      clicked = true;
      sinceCancel.start();
      test_input::ClickOn(cancel);
    }
    if (!clicked) dialog->reject();
  });
  int index = 1;
  const std::string chosen = ShowFileDialog(nullptr, Folder().toStdString() + "/", "PNG images|*.png", index, "Import",
                                            true, kFileViewThumbnails);
  const qint64 ms = clicked ? sinceCancel.elapsed() : -1;
  ASSERT_TRUE(clicked);
  EXPECT_EQ(chosen, "");
  EXPECT_LT(ms, 500);
  EXPECT_EQ(slow->ended, 0) << "the picture was still being read";
}

// A read under way when the program ends. Registered before any thumbnail
// exists, the exit handler runs once what the thumbnails made is gone; the
// read ends meanwhile and its thread finds what it uses in place.
namespace {
std::atomic<bool> g_exiting{false}, g_readEnded{false};
}  // namespace

TEST(ThumbnailsAtExit, DISABLED_AReadStillUnderWayWhenTheProgramEnds) {
  std::atexit([] {
    g_exiting = true;
    for (int i = 0; i < 200 && !g_readEnded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // what the reading thread does after
    if (g_readEnded) std::fputs("read ended during exit\n", stdout);
    std::fflush(stdout);
  });
  const QString folder = qEnvironmentVariable("VEXA_THUMBNAILS_FOLDER");
  static std::atomic<int> begun{0};
  SetThumbnailReader([](const std::string& path, int side) {
    ++begun;
    QImage image = ReadThumbnailImage(path, side);
    for (int i = 0; i < 2000 && !g_exiting; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked for now, a picture is no longer read.
    if (!ReadThumbnailImage(path, side).isNull()) std::fputs("read during exit\n", stdout);
    g_readEnded = true;
    return image;
  });
  cFileThumbnails thumbnails;
  QFileDialog dialog(nullptr, QString(), folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  thumbnails.Attach(dialog, {"*.png"});
  dialog.setDirectory(folder);
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return Lists(dialog, 1); }));
  IconCentre(dialog, "slow.png");
  ASSERT_TRUE(WaitFor([&] { return begun == 1; }));
}

TEST(ThumbnailsAtExit, AReadUnderWayNeitherHoldsTheProgramNorOutlivesWhatItUses) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QByteArray png = fixtures::Encode(fixtures::Solid(8, 8, 0xFF00FF00u), "PNG");
  ASSERT_TRUE(platform::WriteFileAtomic(folder.filePath("slow.png").toStdString(),
                                        std::vector<uint8_t>(png.begin(), png.end())));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEXA_THUMBNAILS_FOLDER", folder.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=ThumbnailsAtExit.DISABLED_*"});
  // The read would go on for 20 s if anything waited for it.
  const bool ended = child.waitForFinished(15000);
  if (!ended) {
    child.kill();
    child.waitForFinished();
  }
  const std::string output = QString::fromLocal8Bit(child.readAll()).toStdString();
  ASSERT_TRUE(ended) << output;
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(child.exitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_NE(output.find("read ended during exit"), std::string::npos) << output;
  EXPECT_EQ(output.find("read during exit"), std::string::npos) << output;
}

TEST(FileDialogView, TheImportDialogShowsThumbnailsAndTheOthersAList) {
  for (int view : {kFileViewList, kFileViewThumbnails}) {
    SCOPED_TRACE(view);
    QListView::ViewMode seen = QListView::ListMode;
    QSize iconSize;
    SetFileDialogHandler([&](const tFileDialogRequest&) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w))
          if (QListView* list = dialog->findChild<QListView*>("listView")) {
            seen = list->viewMode();
            iconSize = list->iconSize();
          }
      return tFileDialogAnswer{};
    });
    int index = 1;
    ShowFileDialog(nullptr, "", "PNG images|*.png|JPG images|*.jpg", index, "Import", true, view);
    EXPECT_EQ(seen, view == kFileViewThumbnails ? QListView::IconMode : QListView::ListMode);
    if (view == kFileViewThumbnails) {
      EXPECT_EQ(iconSize, QSize(kThumbnailSide, kThumbnailSide));
    }
  }
  SetFileDialogHandler(nullptr);
}

namespace {

// The decoder programs this process has running: its children, from /proc.
int DecodersRunning() {
  int running = 0;
  const QDir proc("/proc");
  for (const QString& entry : proc.entryList(QDir::Dirs)) {
    bool number = false;
    entry.toInt(&number);
    if (!number) continue;
    QFile stat(proc.filePath(entry + "/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) continue;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() > 1 && fields[1].toInt() == int(::getpid()) && fields[0] != "Z") ++running;
  }
  return running;
}

// A grey JPEG of 8192 x 8192 in six full scans: within every limit the
// headers show, it still keeps a decoder busy for a good part of its time.
QByteArray SlowJpeg() { return fixtures::GreyJpegOfScans(6, false, 8192); }

}  // namespace

// The first tiles of a folder of thousands of pictures come at once: no
// decoder starts while the folder is being listed (each start slowed the
// listing several times over), and then the tiles on screen are read first.
TEST_F(ThumbnailsTest, AFolderOfThousandsOfPicturesShowsItsFirstTilesAtOnce) {
  const QByteArray green = fixtures::Encode(fixtures::Solid(8, 8, 0xFF00FF00u), "PNG");
  for (int i = 0; i < 3000; ++i) {
    QFile file(QDir(Folder()).filePath(QString("%1.png").arg(i, 4, 10, QChar('0'))));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(green) == green.size());
  }
  // The reads of the folder's pictures that began while it was being listed,
  // before the longest hold passed. Shared with reads that may end later.
  struct tListing {
    QString folder;
    std::chrono::steady_clock::time_point change;
    std::atomic<bool> listed{false};
    std::atomic<int> early{0};
  };
  const auto listing = std::make_shared<tListing>();
  listing->folder = QDir::cleanPath(Folder());
  cFileThumbnails thumbnails;
  QFileDialog dialog(nullptr, QString(), QDir::tempPath());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  thumbnails.Attach(dialog, {"*.png"});
  auto* model = dialog.findChild<QFileSystemModel*>();
  ASSERT_TRUE(model);
  QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [listing](const QString& folder) {
    if (QDir::cleanPath(folder) == listing->folder) listing->listed = true;
  });
  dialog.show();
  listing->change = std::chrono::steady_clock::now();
  SetThumbnailReader([listing](const std::string& path, int side) {
    const bool ours = QFileInfo(QString::fromStdString(path)).path() == listing->folder;
    if (ours && !listing->listed &&
        std::chrono::steady_clock::now() - listing->change < std::chrono::milliseconds(kListingHoldMs))
      ++listing->early;
    return ReadThumbnailImage(path, side);
  });
  QElapsedTimer sinceChange;
  sinceChange.start();
  dialog.setDirectory(Folder());
  // The list paints its first tiles, which asks for them; the test only looks.
  ASSERT_TRUE(WaitFor([&] { return Lists(dialog, 1) && IconCentre(dialog, "0000.png") == 0xFF00FF00u; }, 30000));
  const qint64 ms = sinceChange.elapsed();
  EXPECT_EQ(listing->early, 0) << "pictures were read while the folder was being listed";
  // A quiet machine shows it within a third of a second, a loaded two-core
  // one within about half a second, a sanitized build (whose decoder takes
  // twice as long to start) on one within a second and a half.
  EXPECT_LT(ms, test_support::Sanitized() ? 3000 : 1000);
}

// Files that keep the decoders busy among small pictures: the small ones are
// shown, Cancel closes the dialog at once, and no decoder is left running
// after it. (The hostile files the headers give away are refused before any
// decoding, so files within the limits stand in for a slow decode.) They are
// listed after the small ones and are four times as many as the readers, so
// that some are still being read at Cancel however loaded the machine.
TEST_F(ThumbnailsTest, CancelStopsTheDecodersOfHostileFiles) {
  const QByteArray hostile = SlowJpeg();
  ASSERT_FALSE(hostile.isEmpty());
  constexpr int kHostile = 4 * kThumbnailReaders;
  for (int i = 0; i < kHostile; ++i) Write("slow-" + std::to_string(i) + ".jpg", hostile);
  const QByteArray green = fixtures::Encode(fixtures::Solid(8, 8, 0xFF00FF00u), "PNG");
  for (const char* name : {"a.png", "b.png", "c.png"}) Write(name, green);
  QElapsedTimer sinceCancel;
  bool clicked = false, othersShown = false;
  int decodersAtCancel = 0;
  QTimer::singleShot(0, [&] {
    QFileDialog* const dialog = ShownFileDialog();
    if (!dialog) return;
    if (WaitFor([&] { return Lists(*dialog, kHostile + 3); })) {
      for (const char* name : {"a.png", "b.png", "c.png"}) IconCentre(*dialog, name);
      for (int i = 0; i < kHostile; ++i) IconCentre(*dialog, QString("slow-%1.jpg").arg(i));
    }
    // A hostile file holds only its own tile: the others are read meanwhile.
    othersShown = WaitFor(
        [&] {
          return IconCentre(*dialog, "a.png") == 0xFF00FF00u && IconCentre(*dialog, "b.png") == 0xFF00FF00u &&
                 IconCentre(*dialog, "c.png") == 0xFF00FF00u;
        },
        15000);
    WaitFor([] { return DecodersRunning() > 0; }, 2000);
    decodersAtCancel = DecodersRunning();
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
    if (cancel) {
      clicked = true;
      sinceCancel.start();
      test_input::ClickOn(cancel);
    }
    if (!clicked) dialog->reject();
  });
  int index = 1;
  const std::string chosen = ShowFileDialog(nullptr, Folder().toStdString() + "/", "Pictures|*.png;*.jpg", index,
                                            "Import", true, kFileViewThumbnails);
  const qint64 ms = clicked ? sinceCancel.elapsed() : -1;
  ASSERT_TRUE(clicked);
  EXPECT_TRUE(othersShown);
  EXPECT_EQ(chosen, "");
  EXPECT_LT(ms, 500);
  EXPECT_GT(decodersAtCancel, 0) << "the slow files were no longer being read";
  EXPECT_EQ(DecodersRunning(), 0) << "a decoder outlived the dialog";
}

namespace {

// The reads of hostile files under way at once, at most; and the reads ended.
struct tHostileReads {
  std::atomic<int> running{0}, mostAtOnce{0}, ended{0};
};

}  // namespace

// Hostile files decoded three at once, each of which makes its decoder fill
// 344 MB (an RLE bitmap of 8192 x 8192 whose data ends at once, made into a
// 32-bit copy) or 149 MB (the slow JPEG's coefficients), raise the editor's
// own peak by about a dozen megabytes: the decoding is the decoder programs'.
// Decoded in the editor itself, the same files raised it by 680 MB. Measured
// in a fresh process of this program, whose memory is its own.
TEST_F(ThumbnailsTest, HostileDecodesAtOnceKeepTheEditorsPeakWithin512MB) {
  constexpr char kFolderOf[] = "VEXA_TEST_THUMBNAILS_PEAK_OF";
  const QByteArray bomb = fixtures::BmpRle8Bomb(8192);
  const QByteArray slow = SlowJpeg();
  const QByteArray green = fixtures::Encode(fixtures::Solid(8, 8, 0xFF00FF00u), "PNG");
  // Listed first, so the readers begin with the bitmaps.
  std::vector<std::pair<QString, const QByteArray*>> files;
  for (int i = 0; i < kThumbnailReaders; ++i) files.emplace_back(QString("hostile-bmp-%1.bmp").arg(i), &bomb);
  for (int i = 0; i < kThumbnailReaders; ++i) files.emplace_back(QString("hostile-jpg-%1.jpg").arg(i), &slow);
  for (const char* name : {"small-a.png", "small-b.png", "small-c.png"}) files.emplace_back(name, &green);

  if (qEnvironmentVariableIsSet(kFolderOf)) {
    const QString folder = qEnvironmentVariable(kFolderOf);
    const auto reads = std::make_shared<tHostileReads>();
    SetThumbnailReader([reads](const std::string& path, int side) {
      const bool isHostile = QFileInfo(QString::fromStdString(path)).fileName().startsWith("hostile-");
      if (isHostile) {
        const int now = ++reads->running;
        int most = reads->mostAtOnce;
        while (now > most && !reads->mostAtOnce.compare_exchange_weak(most, now)) {
        }
      }
      QImage image = ReadThumbnailImage(path, side);
      if (isHostile) --reads->running;
      ++reads->ended;
      return image;
    });
    if (!test_support::ResetPeak()) GTEST_SKIP() << "the peak cannot be reset";
    const int64_t before = test_support::MemoryField("VmHWM:");
    ASSERT_GT(before, 0);
    bool allRead = false, smallShown = false;
    // The user looks at every tile, waits for all to be read, and closes the dialog.
    QTimer::singleShot(0, [&] {
      QFileDialog* const dialog = ShownFileDialog();
      if (!dialog) return;
      if (WaitFor([&] { return Lists(*dialog, int(files.size())); }))
        for (const auto& file : files) IconCentre(*dialog, file.first);
      allRead = WaitFor([&] { return reads->ended == int(files.size()); }, 60000);
      smallShown =
          IconCentre(*dialog, "small-a.png") == 0xFF00FF00u && IconCentre(*dialog, "small-c.png") == 0xFF00FF00u;
      dialog->reject();
    });
    int index = 1;
    ShowFileDialog(nullptr, folder.toStdString() + "/", "Pictures|*.bmp;*.jpg;*.png", index, "Import", true,
                   kFileViewThumbnails);
    const int64_t grown = test_support::MemoryField("VmHWM:") - before;
    EXPECT_TRUE(allRead);
    EXPECT_TRUE(smallShown);
    EXPECT_GE(reads->mostAtOnce, kThumbnailReaders) << "fewer hostile decodes ran at once";
    EXPECT_LT(grown, int64_t(512) << 20) << "the peak grew by " << (grown >> 20) << " MB";
    return;
  }
  if (test_support::Sanitized()) GTEST_SKIP() << "the sanitizer's own memory would be counted";
  ASSERT_FALSE(slow.isEmpty());
  for (const auto& [name, bytes] : files) Write(name.toStdString(), *bytes);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kFolderOf, Folder());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess fresh;
  fresh.setProcessEnvironment(env);
  fresh.setProcessChannelMode(QProcess::MergedChannels);
  fresh.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=ThumbnailsTest.HostileDecodesAtOnceKeepTheEditorsPeakWithin512MB"});
  const bool ended = fresh.waitForFinished(120000);
  if (!ended) {
    fresh.kill();
    fresh.waitForFinished();
  }
  const std::string output = QString::fromLocal8Bit(fresh.readAll()).toStdString();
  ASSERT_TRUE(ended) << output;
  if (output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << output;
  EXPECT_EQ(fresh.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(fresh.exitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

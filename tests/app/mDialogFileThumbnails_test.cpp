#include "app/mDialogFileThumbnails.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QIcon>
#include <QListView>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/mDialogFile.h"
#include "platform/FileIO.h"
#include "support/ImageFixtures.h"

namespace {

// Runs the event loop until done() holds, for at most ms.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

class ThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  void TearDown() override { SetThumbnailReader(nullptr); }

  std::string Write(const std::string& name, const QByteArray& bytes) {
    const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
    EXPECT_TRUE(platform::WriteFileAtomic(path, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return path;
  }
  QString Folder() const { return m_dir.path(); }

 private:
  QTemporaryDir m_dir;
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

TEST_F(ThumbnailsTest, ClosingDropsPicturesNotBegunAndWaitsForTheOneUnderWay) {
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
    Write(name, fixtures::Encode(fixtures::Solid(8, 8, 0xFF00FF00u), "PNG"));
  std::atomic<int> begun{0}, ended{0};
  SetThumbnailReader([&](const std::string& path, int side) {
    ++begun;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ++ended;
    return ReadThumbnailImage(path, side);
  });
  {
    cFileThumbnails thumbnails;
    QFileDialog dialog(nullptr, QString(), Folder());  // never where an earlier test left Qt
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    thumbnails.Attach(dialog, {"*.png"});
    dialog.setDirectory(Folder());
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return Lists(dialog, 4); }));
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) IconCentre(dialog, name);
    ASSERT_TRUE(WaitFor([&] { return begun > 0; }));
  }
  EXPECT_EQ(begun, ended) << "no reading outlives the thumbnails";
  EXPECT_LT(begun, 4);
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

// The main window's import commands and its screen-capture button, with the
// real import and capture dialogs driven as a user would.
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QMimeData>
#include <QPushButton>

#include "app/fCapture.h"
#include "app/fImport.h"
#include "tests/app/fMainFixture.h"
#include "tests/support/ImageFixtures.h"
#include "widgets/ucIconInfo.h"
#include "widgets/ucToolbar.h"

using namespace mainfx;

namespace {

class MainImport : public MainWindow {
 protected:
  // The import and capture dialogs are unloaded first; the base TearDown then unloads and destroys
  // the main window and clears the handlers.
  void TearDown() override {
    fImport::Unload();
    fCapture::Unload();
    MainWindow::TearDown();
  }
  // Writes a 40 x 40 solid-colour PNG into the test's own folder and returns its full path, ready
  // to be queued as the file dialog's answer.
  std::string WritePng(const std::string& name) {
    const std::string path = Path(name);
    WriteBytes(path, fixtures::Encode(fixtures::Solid(40, 40, 0xFFCC2200u), "PNG").toStdString());
    return path;
  }
  // Queues the import dialog's next answer: size box 2 (32 x 32) checked, then OK or Cancel. It
  // runs when the window shows fImport through the modal handler.
  void AnswerImport(bool ok) {
    dialogActions.push_back([ok](QDialog& d) {
      auto& dialog = static_cast<fImport&>(d);
      dialog.chkSize(2)->setChecked(true);  // 32 x 32
      (ok ? dialog.cmdOk() : dialog.cmdCancel())->click();
    });
  }
};

// The import asks for exactly one file, with the title Import, filter 1 and the thumbnail view,
// then opens one fImport.
TEST_F(MainImport, AConfirmedImportGivesAnUntitledDocumentThatAsksToBeSaved) {
  Load();
  const std::string png = WritePng("flower.png");
  AnswerFile(png);
  AnswerImport(true);
  w->mnuFile[FileImport]->trigger();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Title, "Import");
  EXPECT_EQ(requests[0].FilterIndex, 1);
  EXPECT_EQ(requests[0].ViewCommand, kFileViewThumbnails);
  EXPECT_EQ(dialogs, std::vector<std::string>{"fImport"});
  EXPECT_EQ(g_sImportPath, png);
  EXPECT_EQ(Rows(), std::vector<std::string>{"32x32 ARGB color"}) << "the imported format replaces the old one";
  EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");
  EXPECT_FALSE(IsSaved());
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
}

TEST_F(MainImport, ACancelledOrFailedImportKeepsTheOldDocument) {
  Load();
  const std::vector<std::string> before = Rows();
  AnswerFile(WritePng("a.png"));
  AnswerImport(false);
  w->mnuFile[FileImport]->trigger();
  EXPECT_EQ(Rows(), before);
  EXPECT_TRUE(IsSaved());

  // No import answer is queued here; bytes that are no image end in one message box of style 48,
  // and the document stays as it was.
  const std::string junk = Path("junk.png");
  WriteBytes(junk, "not an image at all");
  AnswerFile(junk);
  w->mnuFile[FileImport]->trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unexpected error importing image.");
  EXPECT_EQ(boxes[0].style, 48);
  EXPECT_EQ(Rows(), before);
  EXPECT_TRUE(IsSaved());
}

// The stroke leaves the document unsaved, so the import first asks to save; the queued Cancel
// answers that box.
TEST_F(MainImport, ImportAsksToSaveBeforeItsDialogAndStopsOnCancel) {
  Load();
  Stroke(0, 0, 5, 5);
  answers.push_back(platform::AnswerCancel);
  w->mnuFile[FileImport]->trigger();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(requests.empty()) << "no file dialog after Cancel";
}

TEST_F(MainImport, ImportFromTheClipboardNeedsABitmapThere) {
  Load();
  // SetUp cleared the clipboard, so this first trigger opens no dialog.
  w->mnuFile[FileImportClipboard]->trigger();
  EXPECT_TRUE(dialogs.empty());
  QApplication::clipboard()->setMimeData([] {
    auto* data = new QMimeData;
    data->setData("image/png", fixtures::Encode(fixtures::Solid(20, 10, 0xFF0000FFu), "PNG"));
    return data;
  }());
  // Lets the clipboard change arrive before the second trigger reads it.
  QCoreApplication::processEvents();
  AnswerImport(true);
  w->mnuFile[FileImportClipboard]->trigger();
  EXPECT_EQ(dialogs, std::vector<std::string>{"fImport"});
  EXPECT_EQ(Rows(), std::vector<std::string>{"32x32 ARGB color"});
  EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");
  EXPECT_FALSE(IsSaved());
}

TEST_F(MainImport, TheCaptureButtonDisablesTheWindowUntilTheCaptureEnds) {
  Load();
  // The capture dialog does not pass through the modal handler; the test reaches it through
  // fCapture::Get and cancels it by its own button.
  emit w->ucToolbarMain->ButtonClick(MainScreenCapture, 0, 0, 0, 0);
  fCapture& capture = fCapture::Get();
  EXPECT_TRUE(capture.isVisible());
  EXPECT_FALSE(w->isEnabled());
  capture.cmdCancel()->click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(capture.isVisible());
  EXPECT_TRUE(w->isEnabled());
}

}  // namespace

// The save prompt before a command replaces a changed document: Yes shows
// Save as, also for a document with a name, and the command goes on only
// when the document was saved.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>

#include <algorithm>
#include <functional>

#include "app/fImport.h"
#include "tests/app/fMainFixture.h"
#include "tests/support/ImageFixtures.h"

using namespace mainfx;

namespace {

const char kPrompt[] = "Current icon has been changed.\r\n\r\nSave changes before continuing ?";

class SavePrompt : public MainWindow {
 protected:
  void TearDown() override {
    fImport::Unload();
    MainWindow::TearDown();
  }
  // A changed icon of one 32 x 32 format, saved under a name of its own.
  void OpenChanged() {
    named = Path("named.ico");
    ASSERT_TRUE(WriteDocument(named, {{32, 32, 8}}));
    Load({QString::fromStdString(named)});
    Stroke(2, 2, 20, 2);
    ASSERT_FALSE(IsSaved());
  }
  std::string named;
};

}  // namespace

// Yes shows the Save as dialog on the document's own name; replacing the
// file there writes it and closes.
TEST_F(SavePrompt, YesOnATitledDocumentShowsSaveAsWithItsName) {
  OpenChanged();
  answers = {platform::AnswerYes, platform::AnswerYes};
  AnswerFile(named);
  EXPECT_TRUE(Close());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kPrompt);
  EXPECT_EQ(boxes[1].text, "named.ico already exists.\nDo you want to replace it?");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Title, "Save");
  EXPECT_FALSE(requests[0].IsOpen);
  EXPECT_EQ(requests[0].FileName, named);
  cIcon written;
  ASSERT_TRUE(written.LoadFromFile(named));
  EXPECT_EQ(written.oANDDIB(0).hDIB()->Value(10, 2), 0u) << "the stroke was saved";
}

// New, Open and the two imports ask before they replace the document; after
// Yes they go on only when Save as wrote it. A cancelled dialog or a failed
// write leaves the changed document and asks nothing more.
TEST_F(SavePrompt, CommandsStopWhenTheSaveAfterYesDoesNotHappen) {
  struct Command {
    const char* name;
    std::function<void()> prepare;  // the command's own answers before it asks
    std::function<void()> run;
    size_t requestsBefore;  // file dialogs the command shows before it asks
    std::function<bool()> wentOn;
  };
  const std::string other = Path("other.ico");
  ASSERT_TRUE(WriteDocument(other, {{16, 16, 4}, {48, 48, 32}}));
  const auto none = [] {};
  const Command commands[] = {
      {"new", [this] { AnswerNew(2); }, [this] { w->mnuFile_Click(FileNew); }, 0,
       [] { return g_oIcon.ResourceType() == rtCursor; }},
      {"open", [this, &other] { AnswerFile(other); }, [this] { w->mnuFile_Click(FileOpen); }, 1,
       [this] { return Rows().size() == 2; }},
      {"import a file", none, [this] { w->mnuFile_Click(FileImport); }, 0,
       [this] { return requests.size() == 2 && requests[1].Title == "Import"; }},
      {"import the clipboard",
       [] {
         QApplication::clipboard()->setMimeData([] {
           auto* data = new QMimeData;
           data->setData("image/png", fixtures::Encode(fixtures::Solid(20, 10, 0xFF0000FFu), "PNG"));
           return data;
         }());
         QCoreApplication::processEvents();
       },
       [this] { w->mnuFile_Click(FileImportClipboard); }, 0,
       [this] { return std::find(dialogs.begin(), dialogs.end(), "fImport") != dialogs.end(); }},
  };
  enum Save { Saved, Cancelled, Failed };
  const char* saveNames[] = {"written", "cancelled", "failed"};
  for (const Command& c : commands)
    for (Save save : {Saved, Cancelled, Failed}) {
      SCOPED_TRACE(testing::Message() << c.name << ", save " << saveNames[save]);
      TearDown();
      SetUp();
      OpenChanged();
      c.prepare();
      answers = {platform::AnswerYes};
      QFile::remove(QString::fromStdString(Path("kept.ico")));
      if (save == Saved) AnswerFile(Path("kept.ico"));
      if (save == Cancelled) CancelFile();
      if (save == Failed) AnswerFile(UnwritablePath());
      c.run();

      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes[0].text, kPrompt);
      ASSERT_GT(requests.size(), c.requestsBefore);
      EXPECT_EQ(requests[c.requestsBefore].Title, "Save");
      EXPECT_EQ(requests[c.requestsBefore].FileName, named);
      if (save == Saved) {
        EXPECT_TRUE(c.wentOn());
        continue;
      }
      EXPECT_FALSE(c.wentOn());
      EXPECT_EQ(requests.size(), c.requestsBefore + 1) << "no dialog after the save";
      ASSERT_EQ(boxes.size(), save == Failed ? 2u : 1u);
      if (save == Failed) {
        EXPECT_EQ(boxes[1].text, "Unexpected error saving resource.");
      }
      EXPECT_EQ(Rows(), std::vector<std::string>{"32x32 256 colors"});
      EXPECT_EQ(g_oIcon.oANDDIB(0).hDIB()->Value(10, 2), 0u) << "the drawing is still there";
      EXPECT_FALSE(IsSaved());
    }
}

// Saved, then moved through the history by Undo and Redo: back at the saved
// state the document is its file and File > Exit asks nothing; anywhere else
// it asks.
TEST_F(SavePrompt, ExitAsksOnlyAwayFromTheSavedStateAfterUndoAndRedo) {
  struct Case {
    const char* what;
    std::vector<int> steps;
    bool asks;
  } cases[] = {
      {"undo, redo", {EditUndo, EditRedo}, false},
      {"undo twice, redo twice", {EditUndo, EditUndo, EditRedo, EditRedo}, false},
      {"undo", {EditUndo}, true},
      {"undo twice, redo", {EditUndo, EditUndo, EditRedo}, true},
      {"undo to the opened file's state", {EditUndo, EditUndo}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    OpenChanged();
    Stroke(2, 6, 20, 6);
    Choose(w->mnuFileTop, w->mnuFile[FileSave]);
    ASSERT_TRUE(IsSaved());
    for (int step : c.steps) Choose(w->mnuEditTop, w->mnuEdit[step]);
    answers = {platform::AnswerCancel};
    Choose(w->mnuFileTop, w->mnuFile[FileExit]);
    EXPECT_EQ(w->IsUnloaded(), !c.asks);
    std::vector<std::string> texts;
    for (const Box& b : boxes) texts.push_back(b.text);
    EXPECT_EQ(texts, c.asks ? std::vector<std::string>{kPrompt} : std::vector<std::string>{});
  }
}

// A moved hot spot is saved with the cursor and nowhere else: closing asks
// about it, and Yes writes it, so it is not lost at exit.
TEST_F(SavePrompt, AMovedHotSpotIsAskedAboutAndSavedOnClosing) {
  const std::string cursor = Path("pointer.cur");
  ASSERT_TRUE(WriteDocument(cursor, {{32, 32, 1}}, rtCursor));
  Load({QString::fromStdString(cursor)});
  w->ucToolbarDrawTools_ButtonClick(ToolSetHotSpot);
  w->ucIconCanvas_MouseDown(1, 0, 5, 7, false);
  answers = {platform::AnswerYes, platform::AnswerYes};
  AnswerFile(cursor);
  EXPECT_TRUE(Close());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, "Current cursor has been changed.\r\n\r\nSave changes before continuing ?");
  cIcon written;
  ASSERT_TRUE(written.LoadFromFile(cursor));
  EXPECT_EQ(written.HotSpotX(0), 5);
  EXPECT_EQ(written.HotSpotY(0), 7);
}

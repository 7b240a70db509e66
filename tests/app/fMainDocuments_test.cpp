// The main window's documents and formats: New, Open, Save and Save as with
// their extension rules, adding and removing formats, the status texts and
// the clipboard watch.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "imaging/cDIB.h"
#include "platform/Clipboard.h"
#include "platform/FileIO.h"
#include "platform/TempFolder.h"
#include "tests/app/FileDialogInput.h"
#include "tests/app/fMainFixture.h"
#include "tests/support/SmallDisk.h"

using namespace mainfx;

namespace {

// The exact save prompt, with its CRLF pairs and the space before the question mark. It is
// compared whole, so any change to the window's wording breaks the tests that use it.
const char kPrompt[] = "Current icon has been changed.\r\n\r\nSave changes before continuing ?";

// Reloads a written file into a fresh cIcon and captions each image with the same FormatCaption
// the list uses. The result can then be compared directly with Rows(). A file that fails to load
// gives an empty vector, so the comparison fails instead of crashing.
std::vector<std::string> FileRows(const std::string& path) {
  cIcon doc;
  std::vector<std::string> rows;
  if (!doc.LoadFromFile(path)) return rows;
  for (int i = 0; i < doc.Count(); ++i) rows.push_back(fMain::FormatCaption(doc.Width(i), doc.Height(i), doc.BPP(i)));
  return rows;
}

// Reads the whole file into a vector. The read's success flag is not checked here; callers only
// compare the contents of two reads.
std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  platform::ReadWholeFile(path, bytes);
  return bytes;
}

// The working folder moved to another for one scope.
class ScopedWorkingFolder {
 public:
  // Records the current folder with getcwd into a 4096-byte buffer. If getcwd fails, m_old stays
  // empty and no move is tried. m_moved is true only when the old folder is known and chdir
  // succeeded.
  explicit ScopedWorkingFolder(const std::string& folder) {
    char old[4096];
    m_old = getcwd(old, sizeof old) ? old : "";
    m_moved = !m_old.empty() && chdir(folder.c_str()) == 0;
  }
  // Moves back only if the constructor moved. A failed return is recorded as a test failure rather
  // than thrown from the destructor.
  ~ScopedWorkingFolder() {
    if (m_moved && chdir(m_old.c_str()) != 0) ADD_FAILURE() << "cannot return to " << m_old;
  }
  // Lets a test assert that the move really happened before it relies on the new working folder.
  bool Moved() const { return m_moved; }

 private:
  std::string m_old;
  bool m_moved = false;
};

}  // namespace

// ---- New ----

TEST_F(MainWindow, NewMakesABlankIconOrCursor) {
  // Type is the answer given to the New dialog (1 and 2 here). Row is the single caption expected
  // in the list. hotSpot is whether the hot-spot tool button is enabled, and hotSpotText is the
  // label's expected text.
  struct Case {
    int type;
    const char* row;
    bool hotSpot;
    const char* hotSpotText;  // an icon's entry holds planes and bit count there
  } cases[] = {{1, "32x32 256 colors", false, "1,8"}, {2, "32x32 Monochrome", true, "0,0"}};
  // TearDown and SetUp rebuild the fixture for each case, so the first document's state cannot
  // leak into the second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    TearDown();
    SetUp();
    Load({});
    // Queues the New dialog's answer; it must be set before the click that opens the dialog.
    AnswerNew(c.type);
    w->ucToolbarMain_ButtonClick(MainNew);
    EXPECT_EQ(g_oIcon.ResourceType(), c.type);
    EXPECT_EQ(Rows(), std::vector<std::string>{c.row});
    EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");
    EXPECT_EQ(w->ucToolbarDrawTools->IsButtonEnabled(ToolSetHotSpot), c.hotSpot);
    EXPECT_EQ(w->lblHotSpotV->text().toStdString(), c.hotSpotText);
    // A fresh document counts as saved and raises no message box.
    EXPECT_TRUE(IsSaved());
    EXPECT_TRUE(boxes.empty());
  }
}

// A changed document is asked about only after the New dialog returns a type. AnswerNew(0) cancels
// the dialog and nothing is asked. With type 2 and Cancel at the prompt, the icon stays an icon.
// The dialogs list shows that both clicks opened the dialog.
TEST_F(MainWindow, NewAsksToSaveOnlyAfterItsOwnDialog) {
  Load();
  // The stroke marks the document as changed, so the prompt becomes due.
  Stroke(0, 0, 4, 4);
  AnswerNew(0);
  w->mnuFile_Click(FileNew);
  EXPECT_TRUE(boxes.empty()) << "a cancelled dialog asks nothing";
  EXPECT_FALSE(IsSaved());

  AnswerNew(2);
  // Message boxes take their answers from this queue, in order.
  answers = {platform::AnswerCancel};
  w->mnuFile_Click(FileNew);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kPrompt);
  EXPECT_EQ(g_oIcon.ResourceType(), rtIcon) << "cancelled at the prompt";
  EXPECT_EQ(dialogs, (std::vector<std::string>{"fNew", "fNew"}));
}

// A hot-spot tool left over from a cursor gives way when the document becomes
// an icon, and its press does nothing there.
TEST_F(MainWindow, AnIconDocumentLeavesTheHotSpotTool) {
  Load();
  AnswerNew(2);
  w->mnuFile_Click(FileNew);
  w->ucToolbarDrawTools_ButtonClick(ToolBrush);
  // The button is checked first and then clicked, which selects the hot-spot tool on the cursor
  // document.
  w->ucToolbarDrawTools->CheckButton(ToolSetHotSpot, true);
  w->ucToolbarDrawTools_ButtonClick(ToolSetHotSpot);
  ASSERT_EQ(w->ucIconCanvas->Tool(), ToolSetHotSpot);
  ASSERT_FALSE(w->ucToolbarPixelMask->isVisibleTo(w.get()));

  AnswerNew(1);
  w->mnuFile_Click(FileNew);
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolBrush);
  EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonChecked(ToolBrush));
  EXPECT_FALSE(w->ucToolbarDrawTools->IsButtonChecked(ToolSetHotSpot));
  EXPECT_TRUE(w->fraDrawTools[ToolBrush]->isVisibleTo(w.get()));
  EXPECT_FALSE(w->fraDrawTools[ToolSetHotSpot]->isVisibleTo(w.get()));
  EXPECT_TRUE(w->ucToolbarPixelMask->isVisibleTo(w.get()));

  // Even when the tool is forced, an icon's press keeps its directory entry
  // (planes and bit count, where a cursor keeps its hot spot).
  w->ucIconCanvas->SetTool(ToolSetHotSpot);
  // A press at 5,7. The next test reads the same third and fourth arguments back as a cursor's hot
  // spot.
  w->ucIconCanvas_MouseDown(1, 0, 5, 7, false);
  // The icon's entry keeps 1 and 8, the same pair the New test shows as "1,8". IsSaved staying
  // true shows the press changed nothing.
  EXPECT_EQ(g_oIcon.HotSpotX(0), 1);
  EXPECT_EQ(g_oIcon.HotSpotY(0), 8);
  EXPECT_TRUE(IsSaved());
}

TEST_F(MainWindow, SettingACursorsHotSpotShowsItAndCountsAsAChange) {
  Load();
  AnswerNew(2);
  w->mnuFile_Click(FileNew);
  w->ucToolbarDrawTools_ButtonClick(ToolSetHotSpot);
  // On a cursor, the press point becomes the hot spot, the label shows it and the document counts
  // as changed.
  w->ucIconCanvas_MouseDown(1, 0, 5, 7, false);
  EXPECT_EQ(g_oIcon.HotSpotX(0), 5);
  EXPECT_EQ(g_oIcon.HotSpotY(0), 7);
  EXPECT_EQ(w->lblHotSpotV->text(), "5,7");
  EXPECT_FALSE(IsSaved());
}

// ---- Open ----

TEST_F(MainWindow, OpenLoadsTheChosenFile) {
  Load();
  const std::string path = Path("pair.ico");
  // Written in the order 48x48 then 16x16; the list below shows them in key order, 16x16 first.
  ASSERT_TRUE(WriteDocument(path, {{48, 48, 32}, {16, 16, 8}}));
  AnswerFile(path);
  w->ucToolbarMain_ButtonClick(MainOpen);
  // Exactly one dialog request, checked field by field: the two filters in order, the filter
  // index, the title and the open flag.
  ASSERT_EQ(requests.size(), 1u);
  const tFileDialogRequest& r = requests[0];
  EXPECT_EQ(r.Filters, (std::vector<std::pair<std::string, std::string>>{{"Icon", "*.ico"}, {"Cursor", "*.cur"}}));
  EXPECT_EQ(r.FilterIndex, 1);
  EXPECT_EQ(r.Title, "Load");
  EXPECT_TRUE(r.IsOpen);

  EXPECT_EQ(Rows(), (std::vector<std::string>{"16x16 256 colors", "48x48 ARGB color"}));
  EXPECT_EQ(w->ucIconInfo->TextFile(), path);
  EXPECT_EQ(g_sOpenSavePath, path);
  // The expected text is built with the default QLocale, so the byte count's grouping matches
  // whatever locale the window uses.
  EXPECT_EQ(w->ucIconInfo->TextInfo1(), "2 image/s: " + QLocale().toString(g_oIcon.ImagesSize()).toStdString() +
                                            " bytes");
  EXPECT_TRUE(IsSaved());
  // Undo is disabled because an opened document starts with an empty history.
  EXPECT_FALSE(w->mnuEdit[EditUndo]->isEnabled());
  EXPECT_TRUE(boxes.empty());
  // A 32-bit format enables the alpha controls once selected.
  w->ucIconList->SetListIndex(1);
  EXPECT_TRUE(w->ucAlphaPicker->isEnabled());
  EXPECT_TRUE(w->mnuCanvas[CanvasAntialias]->isEnabled());
}

TEST_F(MainWindow, AFailedOpenGivesAnUntitledDocumentThatAsksToBeSaved) {
  Load();
  AnswerNew(2);
  w->mnuFile_Click(FileNew);
  const std::string path = Path("broken.ico");
  // Six bytes the loader rejects, as the error box below shows.
  WriteBytes(path, std::string("\0\0\1\0\1\0", 6));
  AnswerFile(path);
  w->mnuFile_Click(FileOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unexpected error loading resource.");
  EXPECT_EQ(boxes[0].style, 48);
  // The default document of the cursor it replaced, under the failed name.
  EXPECT_EQ(Rows(), std::vector<std::string>{"32x32 Monochrome"});
  EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");
  // The failed path is still remembered, while the shown name stays untitled and the document
  // counts as unsaved, so closing will ask.
  EXPECT_EQ(g_sOpenSavePath, path);
  EXPECT_FALSE(IsSaved());
}

TEST_F(MainWindow, OpenAsksToSaveOnlyOnceAFileIsChosen) {
  Load();
  Stroke(0, 0, 9, 0);
  // With the file dialog cancelled, no prompt appears even though the document is changed.
  CancelFile();
  w->mnuFile_Click(FileOpen);
  EXPECT_TRUE(boxes.empty());

  const std::string path = Path("other.ico");
  ASSERT_TRUE(WriteDocument(path, {{24, 24, 4}}));
  AnswerFile(path);
  // A file is chosen this time, so the prompt appears; Cancel keeps the old document and its
  // change.
  answers = {platform::AnswerCancel};
  w->mnuFile_Click(FileOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Rows(), std::vector<std::string>{"32x32 256 colors"}) << "cancelled at the prompt";
  EXPECT_FALSE(IsSaved());
}

// ---- Save and Save as ----

// The extension of the chosen type is added unless the name already ends with it.
TEST_F(MainWindow, SaveAsAddsTheTypesExtension) {
  // The type selects the extension. The ending is compared without regard to case, so "flag.ICO"
  // is kept. Any other ending, such as ".png", gets the extension appended.
  struct Case {
    int type;
    const char* typed;
    const char* written;
  } cases[] = {
      {1, "flag", "flag.ico"},
      {1, "flag.ICO", "flag.ICO"},
      {1, "flag.png", "flag.png.ico"},
      {2, "arrow", "arrow.cur"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TearDown();
    SetUp();
    Load();
    // Type 2 makes the document a cursor first, so the dialog offers the single "*.cur" filter.
    if (c.type == 2) {
      AnswerNew(2);
      w->mnuFile_Click(FileNew);
    }
    // The stroke makes the document changed, so IsSaved turning true proves the save happened.
    Stroke(0, 0, 5, 5);
    AnswerFile(Path(c.typed));
    w->ucToolbarMain_ButtonClick(MainSaveAs);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Title, "Save");
    EXPECT_FALSE(requests[0].IsOpen);
    EXPECT_EQ(requests[0].Filters.size(), 1u);
    EXPECT_EQ(requests[0].Filters[0].second, c.type == 1 ? "*.ico" : "*.cur");
    const std::string written = Path(c.written);
    // The written file reloads to the same rows the list shows.
    EXPECT_EQ(FileRows(written), Rows());
    EXPECT_EQ(g_sOpenSavePath, written);
    EXPECT_EQ(w->ucIconInfo->TextFile(), written);
    EXPECT_TRUE(IsSaved());
    EXPECT_TRUE(boxes.empty());
  }
}

// The dialog asked about the name it returned; a file the added extension
// would replace is asked about once more.
TEST_F(MainWindow, SaveAsAsksBeforeReplacingTheFileTheExtensionNames) {
  // The file named by the appended extension already exists. With No, nothing is written, the
  // document stays untitled and unsaved, and SaveAsFromMenu returns false. With Yes, the file is
  // replaced by the document's single 32x32 format.
  Load();
  const std::string existing = Path("flag.png.ico");
  ASSERT_TRUE(WriteDocument(existing, {{16, 16, 1}}));
  Stroke(0, 0, 5, 5);
  AnswerFile(Path("flag.png"));
  answers = {platform::AnswerNo};
  EXPECT_FALSE(SaveAsFromMenu());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "flag.png.ico already exists.\nDo you want to replace it?");
  EXPECT_EQ(boxes[0].style, 4 + 48 + 256);
  EXPECT_EQ(FileRows(existing), std::vector<std::string>{"16x16 Monochrome"});
  EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");
  EXPECT_FALSE(IsSaved());

  AnswerFile(Path("flag.png"));
  answers = {platform::AnswerYes};
  EXPECT_TRUE(SaveAsFromMenu());
  EXPECT_EQ(FileRows(existing), std::vector<std::string>{"32x32 256 colors"});
  EXPECT_TRUE(IsSaved());
}

// An untitled document's dialog starts in the folder of the remembered path.
TEST_F(MainWindow, SaveAsStartsAnUntitledDocumentInTheRememberedFolder) {
  // A remembered path with a folder starts the dialog in that folder, keeping the trailing slash.
  // A bare name or an empty path gives an empty start.
  struct Case {
    const char* remembered;
    const char* start;
  } cases[] = {{"/icons/old.ico", "/icons/"}, {"old.ico", ""}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    TearDown();
    SetUp();
    Load();
    // Set before the click, because the dialog's start name is derived from it when the dialog
    // opens.
    g_sOpenSavePath = c.remembered;
    CancelFile();
    w->mnuFile_Click(FileSaveAs);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].FileName, c.start);
    // Cancelled: the folder part is what stays remembered.
    EXPECT_EQ(g_sOpenSavePath, c.start);
    EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");
  }
}

// A document whose folder or name is no UTF-8: Save as through the real
// dialog, Enter and Yes to the question write the file that was opened, and
// nothing lands in the working folder or beside the file.
TEST_F(MainWindow, SaveAsOfADocumentNamedInBytesThatAreNoUtf8WritesThatFile) {
  // Both test folders are created inside the fixture's temporary folder, with a name byte that is
  // not valid UTF-8.
  const std::string base = folder.path().toStdString() + "/";
  ASSERT_EQ(mkdir((base + "dir\xe9").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((base + "work").c_str(), 0700), 0);
  // The working folder is moved to an empty "work" folder, so any file written by a relative name
  // would show up there.
  const ScopedWorkingFolder work(base + "work");
  ASSERT_TRUE(work.Moved());
  struct Case {
    const char* name;
    const char* question;
  } cases[] = {{"dir\xe9/doc.ico", "doc.ico already exists.\nDo you want to replace it?"},
               {"lat\xe9.ico", "lat\uFFFD.ico already exists.\nDo you want to replace it?"}};
  // Collects every box text so the whole sequence can be compared, which catches extra questions
  // as well as wrong ones.
  auto Texts = [this] {
    std::vector<std::string> texts;
    for (const Box& b : boxes) texts.push_back(b.text);
    return texts;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    TearDown();
    SetUp();
    // A null handler lets the real file dialog open; it is driven by the Enter press queued below.
    SetFileDialogHandler(nullptr);
    const std::string path = base + c.name;
    ASSERT_TRUE(WriteDocument(path, {{32, 32, 8}}));
    const std::vector<uint8_t> before = Bytes(path);
    // Opens the file the way a command-line argument would. show and processEvents make the window
    // visible before the dialog is needed.
    w->Form_LoadArguments({path});
    w->show();
    QCoreApplication::processEvents();
    Stroke(0, 0, 5, 5);
    // Enter accepts the dialog's preset name, which is the opened file, so the only question is
    // whether to replace it.
    test_input::WhenTheFileDialogShows(test_input::PressEnter);
    answers = {platform::AnswerYes};
    EXPECT_TRUE(SaveAsFromMenu());
    EXPECT_EQ(Texts(), std::vector<std::string>{c.question});
    EXPECT_TRUE(Bytes(path) != before) << "the stroke was written into the file that was opened";
    EXPECT_EQ(FileRows(path), Rows());
    EXPECT_EQ(g_sOpenSavePath, path);
    // The path is split at its last slash into its folder and its file name.
    const std::string folderOfFile = path.substr(0, path.find_last_of('/'));
    const std::string nameOfFile = path.substr(path.find_last_of('/') + 1);
    // Every name in the folder must be the opened file. A temporary or second file left beside it
    // fails here.
    for (const std::string& n : platform::ListFileNames(folderOfFile))
      EXPECT_EQ(n, nameOfFile) << "a second file beside the one that was opened";
    EXPECT_TRUE(platform::ListFileNames(base + "work").empty());
    // Close succeeds without adding a box, since the document was saved.
    EXPECT_TRUE(Close());
    EXPECT_EQ(Texts(), std::vector<std::string>{c.question}) << "the saved document asks nothing at exit";
  }
  // Qt cannot name these, so its own clean-up would leave them.
  std::error_code ignored;
  // The error_code overload of remove_all does not throw, and any failure is ignored.
  for (const char* name : {"dir\xe9", "lat\xe9.ico"}) std::filesystem::remove_all(base + name, ignored);
}

TEST_F(MainWindow, SaveWritesANamedDocumentWithoutADialog) {
  const std::string path = Path("named.ico");
  ASSERT_TRUE(WriteDocument(path, {{32, 32, 8}}));
  Load({QString::fromStdString(path)});
  AnswerNewFormat(4, 0);  // 16 x 16 ARGB
  w->ucToolbarFormat_ButtonClick(FormatAdd);
  ASSERT_FALSE(IsSaved());
  w->mnuFile[FileSave]->trigger();
  // No dialog request at all: Save writes to the document's known path.
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(IsSaved());
  // The new 16x16 format is stored ahead of the 32x32 one, in key order.
  EXPECT_EQ(FileRows(path), (std::vector<std::string>{"16x16 ARGB color", "32x32 256 colors"}));
}

TEST_F(MainWindow, AFailedSaveKeepsTheDocumentAndItsNewName) {
  Load();
  Stroke(0, 0, 5, 5);
  // The chosen name cannot be written. The save fails, but the window still takes the new name and
  // path.
  const std::string bad = UnwritablePath();
  AnswerFile(bad);
  w->mnuFile_Click(FileSaveAs);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unexpected error saving resource.");
  EXPECT_EQ(boxes[0].style, 48);
  EXPECT_FALSE(IsSaved());
  EXPECT_EQ(g_sOpenSavePath, bad);
  EXPECT_EQ(w->ucIconInfo->TextFile(), bad);
  EXPECT_EQ(Rows().size(), 1u);
}

// A save onto a full disk (a real one where a small file system can be
// mounted, else the same failure through the seam) says so, keeps the old
// file byte for byte, leaves nothing else behind and keeps the document
// changed; Save as to a new name on that disk leaves no file at all.
TEST_F(MainWindow, ASaveOntoAFullDiskKeepsTheOldFileAndTheChanges) {
  // SmallDisk's Path is empty when no small file system could be mounted. In that case the write
  // step is made to fail with ENOSPC through platform::FailWriteStep instead.
  SmallDisk disk;
  const bool real = !disk.Path().empty();
  const std::string where = real ? disk.Path() : folder.path().toStdString();
  const std::string path = where + "/drawing.ico";
  ASSERT_TRUE(WriteDocument(path, {{48, 48, 32}, {32, 32, 8}, {16, 16, 4}}));
  std::vector<uint8_t> before;
  ASSERT_TRUE(platform::ReadWholeFile(path, before));
  Load({QString::fromStdString(path)});
  Stroke(0, 0, 9, 9);
  if (real) {
    ASSERT_TRUE(disk.Fill(0));
  } else {
    platform::FailWriteStep(platform::WriteStep::Write, ENOSPC);
  }
  // The listing is taken before both saves, so any temporary file left behind shows up as a
  // difference.
  const QStringList entries = QDir(QString::fromStdString(where)).entryList(QDir::Files | QDir::Hidden);

  w->mnuFile[FileSave]->trigger();
  AnswerFile(where + "/other.ico");
  w->mnuFile_Click(FileSaveAs);
  // The seam is reset right after the two saves, so the file reads and Close below behave
  // normally; the reset is harmless on the real-disk path.
  platform::FailWriteStep(platform::WriteStep::None);

  // Two boxes: one from Save and one from Save as to the new name.
  ASSERT_EQ(boxes.size(), 2u);
  for (const Box& b : boxes) {
    EXPECT_EQ(b.text, "Unexpected error saving resource.");
    EXPECT_EQ(b.style, 48);
  }
  EXPECT_FALSE(IsSaved());
  std::vector<uint8_t> after;
  ASSERT_TRUE(platform::ReadWholeFile(path, after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(QDir(QString::fromStdString(where)).entryList(QDir::Files | QDir::Hidden), entries);
  // Cancel at the close prompt makes Close return false, which proves the document is still
  // changed.
  answers = {platform::AnswerCancel};
  EXPECT_FALSE(Close()) << "closing asks about the unsaved drawing";
  // Frees the mounted disk's space after the test.
  if (real) disk.Empty();
}

// ---- Formats ----

TEST_F(MainWindow, AddFormatPutsTheNewFormatInKeyOrderAndMakesItCurrent) {
  Load();
  AnswerNewFormat(4, 0);  // ARGB, 16 x 16
  w->ucToolbarFormat_ButtonClick(FormatAdd);
  // The new 16x16 row sorts ahead of the 32x32 one and becomes current at index 0.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"16x16 ARGB color", "32x32 256 colors"}));
  EXPECT_EQ(g_nImageIdx, 0);
  EXPECT_EQ(w->ucIconList->ListIndex(), 0);
  // One palette record per format. The 256-colour format's record holds 1024 entries, 256 times 4;
  // the same ratio gives 64 for the 16-colour format in the next test.
  EXPECT_EQ(g_aImagePalette.size(), 2u);
  EXPECT_EQ(g_aImagePalette[1].Palette.size(), 1024u);
  // Both formats report an undo position of 1.
  EXPECT_EQ(UndoPosition(0), 1);
  EXPECT_EQ(UndoPosition(1), 1);
  EXPECT_FALSE(IsSaved());
  EXPECT_TRUE(w->ucAlphaPicker->isEnabled());
  EXPECT_EQ(w->ucIconInfo->TextInfo1(), "2 image/s: 3,344 bytes");
  EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");

  // A format that exists is refused and nothing changes.
  AnswerNewFormat(2, 2);  // 256 colours, 32 x 32
  w->ucToolbarFormat_ButtonClick(FormatAdd);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "This format already exists. Choose another format.");
  EXPECT_EQ(boxes[0].style, 64);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(g_nImageIdx, 0);

  // A cancelled dialog adds nothing.
  AnswerNewFormat(-1, 0);
  w->ucToolbarFormat_ButtonClick(FormatAdd);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(MainWindow, RemoveFormatAsksAndTheNextFormatTakesItsPlace) {
  const std::string path = Path("three.ico");
  // Three formats with distinct bit counts, so each palette record can be told apart after a
  // removal.
  ASSERT_TRUE(WriteDocument(path, {{16, 16, 4}, {24, 24, 8}, {32, 32, 32}}));
  Load({QString::fromStdString(path)});
  ASSERT_TRUE(IsSaved());
  g_aImagePalette[2].IdxA = 40;  // the last format's record must follow it

  // Selects the 24x24 row, the middle one.
  w->ucIconList->SetListIndex(1);
  // With No, nothing is removed and the document stays saved.
  answers = {platform::AnswerNo};
  w->ucToolbarFormat_ButtonClick(FormatRemove);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Do you want to remove the <24x24 256 colors> format from the current icon ?\r\n\r\n"
            "This action can not be undone.");
  EXPECT_EQ(boxes[0].style, 52);
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_TRUE(IsSaved());

  answers = {platform::AnswerYes};
  // With Yes, the middle row goes and index 1 now holds the 32x32 format that followed it. Its
  // record moves with it and keeps IdxA 40. The palette records shrink to two, and the first keeps
  // its 64 entries, 16 times 4.
  w->ucToolbarFormat_ButtonClick(FormatRemove);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"16x16 16 colors", "32x32 ARGB color"}));
  EXPECT_EQ(g_nImageIdx, 1) << "the format after the removed one";
  ASSERT_EQ(g_aImagePalette.size(), 2u);
  EXPECT_EQ(g_aImagePalette[0].Palette.size(), 64u);
  EXPECT_EQ(g_aImagePalette[1].IdxA, 40);
  // Two undo histories remain, matching the two formats left.
  EXPECT_EQ(UndoHistoryCount(), 2);
  // The file still holds the removed format: closing must ask.
  EXPECT_FALSE(IsSaved());

  // Removing the last row makes the new last one current.
  answers = {platform::AnswerYes};
  // Index 1 is now the last row; removing it makes the remaining row at index 0 current.
  w->ucToolbarFormat_ButtonClick(FormatRemove);
  EXPECT_EQ(Rows(), std::vector<std::string>{"16x16 16 colors"});
  EXPECT_EQ(g_nImageIdx, 0);

  // The only format stays, for a cursor too.
  boxes.clear();
  w->ucToolbarFormat_ButtonClick(FormatRemove);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot remove the only image in an icon.");
  EXPECT_EQ(boxes[0].style, 64);
  EXPECT_EQ(Rows().size(), 1u);
}

// ---- Texts ----

TEST_F(MainWindow, FormatCaptionsAndTheImageCountText) {
  // Bit counts 1, 4, 8, 24 and 32 map to their words. 2 has none, so "7x9 " ends in a bare space.
  struct Caption {
    int w, h, bpp;
    const char* text;
  } captions[] = {{16, 16, 1, "16x16 Monochrome"}, {24, 24, 4, "24x24 16 colors"}, {32, 32, 8, "32x32 256 colors"},
                  {48, 48, 24, "48x48 True color"}, {64, 13, 32, "64x13 ARGB color"}, {7, 9, 2, "7x9 "}};
  for (const Caption& c : captions) EXPECT_EQ(fMain::FormatCaption(c.w, c.h, c.bpp), c.text);

  // ImagesInfoText groups the byte count by the default locale: commas for US English, periods for
  // German and none for the C locale.
  struct Info {
    QLocale locale;
    int count, bytes;
    const char* text;
  } infos[] = {{QLocale(QLocale::English, QLocale::UnitedStates), 1, 2216, "1 image/s: 2,216 bytes"},
               {QLocale(QLocale::German, QLocale::Germany), 3, 1234567, "3 image/s: 1.234.567 bytes"},
               {QLocale::c(), 2, 744, "2 image/s: 744 bytes"}};
  for (const Info& i : infos) {
    QLocale::setDefault(i.locale);
    EXPECT_EQ(fMain::ImagesInfoText(i.count, i.bytes), i.text);
  }
}

// ---- Clipboard ----

TEST_F(MainWindow, TheClipboardWatchEnablesPasteForABitmap) {
  // CopyToClipboard returns nonzero on success. processEvents lets the clipboard change reach the
  // window before anything is checked.
  Load();
  cDIB bitmap;
  ASSERT_TRUE(bitmap.Create(4, 4, 24));
  ASSERT_NE(bitmap.CopyToClipboard(), 0u);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->ucToolbarMain->IsButtonEnabled(MainPaste));
  EXPECT_TRUE(w->mnuFile[FileImportClipboard]->isEnabled());
  EXPECT_TRUE(w->chkImportColorBAsScreen->isEnabled());
  // Disabled because the current format is the default 256-colour one, not a 32-bit one.
  EXPECT_FALSE(w->chkImport32bppOpaque->isEnabled()) << "an 8-bit format";

  // The canvas's own copy is kept when text follows it, and dropped for another bitmap.
  w->ucIconCanvas->SelectAll();
  w->ucIconCanvas->Copy();
  QCoreApplication::processEvents();
  ASSERT_TRUE(w->ucIconCanvas->IsPrivateClipboardAvailable());
  EXPECT_FALSE(w->chkImportColorBAsScreen->isEnabled()) << "the private copy is pasted";
  // Text on the clipboard disables Paste and clipboard import, but the private copy survives.
  QApplication::clipboard()->setText("words");
  QCoreApplication::processEvents();
  EXPECT_FALSE(w->ucToolbarMain->IsButtonEnabled(MainPaste));
  EXPECT_FALSE(w->mnuFile[FileImportClipboard]->isEnabled());
  EXPECT_TRUE(w->ucIconCanvas->IsPrivateClipboardAvailable());
  // Another bitmap enables Paste again and drops the private copy.
  ASSERT_NE(bitmap.CopyToClipboard(), 0u);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->ucToolbarMain->IsButtonEnabled(MainPaste));
  EXPECT_FALSE(w->ucIconCanvas->IsPrivateClipboardAvailable());
}

// The bitmap is placed before Load, so the window must read the clipboard at start rather than
// wait for a change signal.
TEST_F(MainWindow, AStartWithABitmapOnTheClipboardEnablesPaste) {
  cDIB bitmap;
  ASSERT_TRUE(bitmap.Create(2, 2, 32));
  ASSERT_NE(bitmap.CopyToClipboard(), 0u);
  Load();
  EXPECT_TRUE(w->ucToolbarMain->IsButtonEnabled(MainPaste));
  EXPECT_TRUE(w->mnuFile[FileImportClipboard]->isEnabled());
}

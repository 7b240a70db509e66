// Start-up and shutdown of the main window: what a start without arguments
// shows, the command line, the save prompt and what closing releases.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <fstream>

#include "app/Form1.h"
#include "platform/Browser.h"
#include "pushbutton/kavobutton.h"
#include "tests/app/fMainFixture.h"
#include "tests/support/ByteNamedFolder.h"

using namespace mainfx;

namespace {

const char kPrompt[] = "Current icon has been changed.\r\n\r\nSave changes before continuing ?";
const char kCursorPrompt[] = "Current cursor has been changed.\r\n\r\nSave changes before continuing ?";

std::vector<int> VisibleStrips(const fMain& w) {
  std::vector<int> shown;
  for (int i = 1; i <= fMain::kDrawToolStrips; ++i)
    if (w.fraDrawTools[size_t(i)]->isVisibleTo(&w)) shown.push_back(i);
  return shown;
}

}  // namespace

TEST_F(MainWindow, StartsWithOneBlankIconAndThePencil) {
  Load();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Rows(), std::vector<std::string>{"32x32 256 colors"});
  EXPECT_EQ(w->ucIconList->ListIndex(), 0);
  EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");
  EXPECT_EQ(w->ucIconInfo->TextInfo1(), "1 image/s: 2,216 bytes");
  EXPECT_TRUE(IsSaved());
  EXPECT_EQ(g_oIcon.ResourceType(), rtIcon);

  // The pencil with its empty strip, all pixels painted, the option lists at their first items.
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolPencil);
  EXPECT_EQ(g_lLastTool, ToolPencil);
  EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonChecked(ToolPencil));
  EXPECT_EQ(VisibleStrips(*w), std::vector<int>{ToolPencil});
  EXPECT_TRUE(w->ucToolbarPixelMask->isVisibleTo(w.get()));
  EXPECT_TRUE(w->ucToolbarPixelMask->IsButtonChecked(PixelMaskPaintAll));
  for (QComboBox* list : {w->cbStraightLineWidth, w->cbBrushLineWidth, w->cbEraserBrushLineWidth,
                          w->cbShapeLineWidth}) {
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->currentText(), "1");
  }
  EXPECT_EQ(w->cbShape->currentText(), "Rectangle");
  EXPECT_EQ(w->cbFontSize->count(), 68);
  EXPECT_EQ(w->cbFontSize->currentText(), "8");
  const cIconCanvasEx& engine = w->ucIconCanvas->CanvasEx;
  EXPECT_EQ(engine.BrushLineWidth(), 1);
  EXPECT_EQ(engine.ShapeLineWidth(), 1);
  EXPECT_FLOAT_EQ(engine.Font()->Size, 8.0f);
  // Tahoma is chosen only where it is installed; nothing stands in for it.
  const int tahoma = w->cbFont->findText("Tahoma", Qt::MatchExactly | Qt::MatchCaseSensitive);
  EXPECT_EQ(w->cbFont->currentIndex(), tahoma);

  // The slider's change ran: full alpha everywhere, although it is disabled below 32 bits.
  EXPECT_EQ(w->ucAlphaPicker->Value(), 255);
  EXPECT_EQ(w->ucAlphaPicker->toolTip(), "Alpha = 255");
  EXPECT_EQ(engine.Alpha(), 255);
  EXPECT_FALSE(w->ucAlphaPicker->isEnabled());
  EXPECT_FALSE(w->mnuCanvas[CanvasAntialias]->isEnabled());

  // Commands that follow the document and the clipboard.
  EXPECT_FALSE(w->ucToolbarDrawTools->IsButtonEnabled(ToolSetHotSpot));
  EXPECT_FALSE(w->mnuEdit[EditUndo]->isEnabled());
  EXPECT_FALSE(w->mnuEdit[EditRedo]->isEnabled());
  EXPECT_FALSE(w->ucToolbarMain->IsButtonEnabled(MainUndo));
  EXPECT_FALSE(w->ucToolbarMain->IsButtonEnabled(MainRedo));
  EXPECT_FALSE(w->ucToolbarMain->IsButtonEnabled(MainPaste));
  EXPECT_FALSE(w->mnuFile[FileImportClipboard]->isEnabled());
  EXPECT_FALSE(w->mnuFile[FileResourceExplorer]->isVisible());
  EXPECT_TRUE(IsMainWindowHooked());

  // Colours A and B: the spectrum table's black and white.
  EXPECT_EQ(w->ucColorA->Color(), 0u);
  EXPECT_EQ(w->ucColorB->Color(), 0xFFFFFFu);
  EXPECT_EQ(engine.ColorLngA(), 0u);
  EXPECT_EQ(engine.ColorLngB(), 0xFFFFFFu);
  EXPECT_EQ(w->ucColorScreen->Color(), g_lColorScreen);
  EXPECT_EQ(w->picPreview->BackColor(), g_lColorScreen);
}

// The option strips' controls wait until something reaches them or the
// window has painted once; either way they come up in the window's state.
TEST_F(MainWindow, BuildsTheToolStripsWhenFirstReachedOrAfterTheFirstPaint) {
  auto built = [&] { return !w->fraDrawTools[ToolText]->findChildren<QComboBox*>().isEmpty(); };
  Load();
  EXPECT_FALSE(built()) << "built before anything needed them";
  w->show();
  for (int i = 0; i < 50 && !built(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(built()) << "not built after the first paint";
  const QList<QComboBox*> lists = w->fraDrawTools[ToolText]->findChildren<QComboBox*>();
  ASSERT_EQ(lists.size(), 2);
  EXPECT_EQ(lists[1]->count(), 68) << "the font sizes";
  EXPECT_EQ(lists[1]->currentText(), "8");

  TearDown();
  SetUp();
  Load();
  ASSERT_FALSE(built());
  // Reached before any paint: built on the spot, lists filled, handlers run,
  // and the 8-bit format's state applied.
  EXPECT_EQ(w->cbFontSize->count(), 68);
  EXPECT_TRUE(built());
  EXPECT_FLOAT_EQ(w->ucIconCanvas->CanvasEx.Font()->Size, 8.0f);
  EXPECT_FALSE(w->chkPickAlpha->isEnabled());
  EXPECT_FALSE(w->ucARGBTolerance[0]->isEnabled());
  EXPECT_EQ(w->lblHotSpotV->text(), QString("%1,%2").arg(g_oIcon.HotSpotX(0)).arg(g_oIcon.HotSpotY(0)));
  // A caption is sized to its text when its strip first shows.
  w->ucToolbarDrawTools_ButtonClick(ToolEraser);
  EXPECT_GT(w->lblEraserTolerance->width(), 0);
  EXPECT_EQ(w->lblEraserTolerance->size(), w->lblEraserTolerance->sizeHint());
}

// Reaching a control builds its own strip and no other, and comparing one
// with a widget builds nothing. A strip built late shows the engine's
// options and the window's state as they are then, whatever changed while
// it waited.
TEST_F(MainWindow, EachStripIsBuiltAloneAndShowsTheStateOfItsTime) {
  auto builtStrips = [&] {
    std::vector<int> built;
    for (int i = 1; i <= fMain::kDrawToolStrips; ++i)
      if (!w->fraDrawTools[size_t(i)]->findChildren<QWidget*>().isEmpty()) built.push_back(i);
    return built;
  };
  const std::string path = Path("doc.cur");
  ASSERT_TRUE(WriteDocument(path, {{32, 32, 32}, {16, 16, 8}}, rtCursor));
  Load({QString::fromStdString(path)});
  const int is32 = g_oIcon.BPP(0) == 32 ? 0 : 1, is8 = 1 - is32;
  w->ucIconList->SetListIndex(is32);
  ASSERT_EQ(g_nImageIdx, is32);
  EXPECT_FALSE(w->focusWidget() == w->txtText);
  EXPECT_EQ(builtStrips(), std::vector<int>{});
  // The engine draws with the options' start values before any strip shows them.
  cIconCanvasEx& engine = w->ucIconCanvas->CanvasEx;
  EXPECT_EQ(engine.ShapeLineWidth(), 1);
  EXPECT_FLOAT_EQ(engine.Font()->Size, 8.0f);

  EXPECT_TRUE(w->chkPickAlpha->isEnabled()) << "a 32-bit format";
  EXPECT_EQ(builtStrips(), std::vector<int>{ToolColorSelector});

  // The 8-bit format is chosen while the flood fill's strip waits.
  g_oIcon.SetHotSpotX(is8, 3);
  g_oIcon.SetHotSpotY(is8, 9);
  w->ucIconList->SetListIndex(is8);
  ASSERT_EQ(g_nImageIdx, is8);
  EXPECT_FALSE(w->chkPickAlpha->isEnabled()) << "a built strip follows";
  EXPECT_FALSE(w->ucARGBTolerance[0]->isEnabled()) << "a strip built later reads the depth";
  EXPECT_FALSE(w->lblTolerance->isEnabled());
  EXPECT_EQ(w->lblHotSpotV->text(), "3,9");

  engine.SetShape(ShapeEllipse);
  engine.SetBrushLineWidth(7);
  engine.SetEraserTolerance(40);
  engine.SetText("Hi");
  EXPECT_EQ(w->cbShape->currentText(), "Ellipse");
  EXPECT_EQ(w->cbBrushLineWidth->currentText(), "7");
  EXPECT_EQ(w->ucEraserTolerance->Value(), 40);
  EXPECT_EQ(w->txtText->text(), "Hi");
  // Building shows the options and changes none of them.
  EXPECT_EQ(engine.Shape(), ShapeEllipse);
  EXPECT_EQ(engine.BrushLineWidth(), 7);
  EXPECT_EQ(engine.EraserTolerance(), 40);
  EXPECT_EQ(engine.ShapeLineWidth(), 1);
}

TEST_F(MainWindow, LabelsTheShiftShortcutsOfElevenItems) {
  Load();
  const std::vector<std::pair<QAction*, std::string>> items = {
      {w->mnuCanvas[CanvasAntialias], "抗锯齿\tShift+A"}, {w->mnuAlpha[AlphaShadow], "阴影\tShift+S"},
      {w->mnuAlpha[AlphaBlurredShadow], "模糊阴影\tShift+B"}, {w->mnuAlpha[AlphaFade], "衰减\tShift+F"},
      {w->mnuAlpha[AlphaScanlines], "扫描线\tShift+L"},      {w->mnuColor[ColorColorize], "上色 A\tShift+C"},
      {w->mnuColor[ColorGreyScale], "灰度\tShift+G"},        {w->mnuColor[ColorNegative], "负片\tShift+N"},
      {w->mnuEnhance[EnhanceSoften], "柔和\tShift+O"},       {w->mnuEnhance[EnhanceSharpen], "锐化\tShift+H"},
      {w->mnuEnhance[EnhanceDespeckle], "去斑\tShift+D"},
  };
  for (const auto& [item, caption] : items) EXPECT_EQ(item->text().toStdString(), caption);
}

// Arguments are file paths as they stand, in bytes that need not be UTF-8;
// one that cannot be read gives the default document and still counts as
// saved.
TEST_F(MainWindow, OpensTheFileNamedOnTheCommandLine) {
  struct Case {
    const char* name;
    const char* bytes;  // written as the file's content; null: a valid cursor of two formats
    bool opens;
    uint8_t type = 0;  // not 0: the valid cursor with this type field
  } cases[] = {
      {"two formats.cur", nullptr, true},
      {"say \"hi\".cur", nullptr, true},  // quotes belong to the name
      {"lat\xe9.cur", nullptr, true},      // Latin-1: its bytes are no UTF-8
      {"missing.ico", "", false},
      {"hostile.ico", "\0\0\1\0\xFF\x7F\x20\x20\0\0", false},
      {"neither icon nor cursor.cur", nullptr, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    boxes.clear();
    // A folder that can remove the Latin-1 name too.
    const ByteNamedFolder files;
    ASSERT_TRUE(files.isValid());
    const std::string path = files.filePath(c.name);
    if (!c.bytes) ASSERT_TRUE(WriteDocument(path, {{32, 32, 4}, {16, 16, 1}}, rtCursor));
    else if (std::string(c.name) != "missing.ico") WriteBytes(path, std::string(c.bytes, 10));
    if (c.type) {
      std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(2);
      f.put(char(c.type));
    }
    w->Form_LoadArguments({path});
    w->show();
    EXPECT_TRUE(IsSaved());
    if (c.opens) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(Rows(), (std::vector<std::string>{"16x16 Monochrome", "32x32 16 colors"}));
      EXPECT_EQ(w->ucIconInfo->TextFile(), path);
      EXPECT_EQ(g_sOpenSavePath, path);
      EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonEnabled(ToolSetHotSpot));
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Unexpected error opening resource.");
      EXPECT_EQ(boxes[0].style, 48);
      EXPECT_EQ(Rows(), std::vector<std::string>{"32x32 256 colors"});
      EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");
    }
    // Every format has its first state and nothing to undo.
    for (int i = 0; i < g_oIcon.Count(); ++i) EXPECT_EQ(UndoPosition(int16_t(i)), 1);
  }
}

// The arguments together are one path: a path with a space that the shell
// split opens, and two paths name no file, even when each names one.
TEST_F(MainWindow, TakesTheCommandLineArgumentsAsOnePath) {
  for (const bool split : {true, false}) {
    SCOPED_TRACE(split ? "a path split at its space" : "two paths");
    TearDown();
    SetUp();
    boxes.clear();
    for (const char* file : {"two formats.cur", "a.cur", "b.cur"})
      ASSERT_TRUE(WriteDocument(Path(file), {{32, 32, 4}, {16, 16, 1}}, rtCursor));
    w->Form_LoadArguments(split ? std::vector<std::string>{Path("two"), "formats.cur"}
                                : std::vector<std::string>{Path("a.cur"), Path("b.cur")});
    w->show();
    EXPECT_TRUE(IsSaved());
    if (split) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(w->ucIconInfo->TextFile(), Path("two formats.cur"));
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Unexpected error opening resource.");
      EXPECT_EQ(Rows(), std::vector<std::string>{"32x32 256 colors"});
      EXPECT_EQ(w->ucIconInfo->TextFile(), "[Untitled]");
    }
  }
}

TEST_F(MainWindow, ClosesUnaskedWhileNothingChanged) {
  Load();
  EXPECT_TRUE(Close());
  EXPECT_TRUE(boxes.empty());
}

// The prompt after a stroke: Cancel keeps the window; No closes without
// saving; Yes saves first and closes only when the save succeeded.
TEST_F(MainWindow, AsksToSaveAChangedDocumentBeforeClosing) {
  struct Case {
    const char* name;
    int answer;
    int fileAnswer;  // 0 none asked, 1 a good name, 2 cancel, 3 a name that cannot be written
    bool closes;
    bool written;
  } cases[] = {
      {"cancel", platform::AnswerCancel, 0, false, false},
      {"no", platform::AnswerNo, 0, true, false},
      {"yes and save", platform::AnswerYes, 1, true, true},
      {"yes, then the dialog cancelled", platform::AnswerYes, 2, false, false},
      {"yes, then the write failed", platform::AnswerYes, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Load();
    Stroke(2, 2, 20, 2);
    ASSERT_FALSE(IsSaved());
    boxes.clear();
    answers = {c.answer};
    const std::string target = Path("saved.ico");
    QFile::remove(QString::fromStdString(target));
    if (c.fileAnswer == 1) AnswerFile(target);
    if (c.fileAnswer == 2) CancelFile();
    if (c.fileAnswer == 3) AnswerFile(UnwritablePath());

    EXPECT_EQ(Close(), c.closes);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, kPrompt);
    EXPECT_EQ(boxes[0].style, 67);
    EXPECT_EQ(requests.size(), c.fileAnswer ? 1u : 0u);
    if (c.fileAnswer == 3) {
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[1].text, "Unexpected error saving resource.");
    }
    EXPECT_EQ(QFile::exists(QString::fromStdString(target)), c.written);
    if (!c.closes) {
      // The drawing is still there to save.
      EXPECT_FALSE(IsSaved());
      EXPECT_EQ(Rows().size(), 1u);
    }
  }
}

TEST_F(MainWindow, NamesACursorInThePrompt) {
  Load();
  AnswerNew(2);
  w->mnuFile_Click(FileNew);
  Stroke(1, 1, 5, 5);
  answers = {platform::AnswerNo};
  EXPECT_TRUE(Close());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kCursorPrompt);
}

TEST_F(MainWindow, AsksOnceAFormatDroppedItsOldestStateEvenAfterASave) {
  Load();
  for (int i = 0; i <= kUndoMaxStates; ++i) UndoSaveState(0);
  ASSERT_TRUE(IsHistoryTruncated());
  AnswerFile(Path("kept.ico"));
  w->mnuFile_Click(FileSave);
  ASSERT_TRUE(IsSaved());
  answers = {platform::AnswerCancel};
  EXPECT_FALSE(Close());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kPrompt);
}

// The edit whose snapshot could not be written is saved, then undone: the
// screen no longer shows the file, and closing asks.
TEST_F(MainWindow, AnUndoneEditThatWasSavedWithoutItsSnapshotStillCountsAsAChange) {
  Load();
  // A folder where the stroke's snapshot would go makes that write fail.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(UndoSnapshotFileName(0, 1))));
  Stroke(2, 2, 20, 2);
  ASSERT_EQ(boxes.size(), 1u) << "the undo history could not be saved";
  const std::string path = Path("kept.ico");
  AnswerFile(path);
  w->mnuFile_Click(FileSave);
  ASSERT_TRUE(IsSaved());
  ASSERT_TRUE(w->mnuEdit[EditUndo]->isEnabled());
  w->mnuEdit_Click(EditUndo);
  cIcon file;
  ASSERT_TRUE(file.LoadFromFile(path));
  EXPECT_NE(0, std::memcmp(file.oANDDIB(0).lpBits(), g_oIcon.oANDDIB(0).lpBits(), size_t(file.oANDDIB(0).Size())))
      << "the undo took the stroke off the screen";
  EXPECT_FALSE(IsSaved());
  answers = {platform::AnswerCancel};
  EXPECT_FALSE(Close());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, kPrompt);
}

TEST_F(MainWindow, ShutdownDeletesTheUndoFilesWritesTheSettingsAndStopsWatching) {
  Load();
  Stroke(0, 0, 3, 3);
  const std::string undoFolder = UndoFolder();
  ASSERT_FALSE(undoFolder.empty());
  ASSERT_TRUE(QFile::exists(QString::fromStdString(UndoSnapshotFileName(0, 1))));
  g_sOpenSavePath = "/kept/path.ico";
  answers = {platform::AnswerNo};
  ASSERT_TRUE(Close());

  EXPECT_FALSE(QFile::exists(QString::fromStdString(UndoSnapshotFileName(0, 1))));
  EXPECT_FALSE(QDir(QString::fromStdString(undoFolder)).exists());
  EXPECT_EQ(ReadIniValue("Vexa.ini", "Paths", "OpenSavePath", ""), "/kept/path.ico");
  EXPECT_FALSE(IsMainWindowHooked());
}

TEST_F(MainWindow, ACancelledCloseWritesNoSettings) {
  Load();
  Stroke(0, 0, 3, 3);
  answers = {platform::AnswerCancel};
  ASSERT_FALSE(Close());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(GetAppFolder() + "Vexa.ini")));
  EXPECT_TRUE(IsMainWindowHooked());
}

TEST_F(MainWindow, ExitRunsTheCloseRequest) {
  Load();
  Stroke(0, 0, 3, 3);
  answers = {platform::AnswerCancel};
  w->mnuFile[FileExit]->trigger();
  EXPECT_FALSE(w->IsUnloaded());
  answers = {platform::AnswerNo};
  w->mnuFile[FileExit]->trigger();
  EXPECT_TRUE(w->IsUnloaded());
  EXPECT_EQ(boxes.size(), 2u);
}

// The Help menu's about box takes its two addresses from the settings file and
// stays open when the main window unloads.
TEST_F(MainWindow, AboutBoxOpensFromHelpWithTheSettingsAddressesAndOutlivesTheWindow) {
  WriteIniValue("Vexa.ini", "Links", "Feedback", "https://vexa.example/feedback");
  Load();
  std::vector<std::string> opened;
  platform::SetWebPageHandler([&](const std::string& address) { opened.push_back(address); });
  w->mnuHelp[HelpAbout]->trigger();
  Form1* about = Form1::Instance();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->parentWidget(), nullptr);
  for (QWidget* b : {static_cast<QWidget*>(about->kavobutton2), static_cast<QWidget*>(about->kavobutton1)}) {
    const QPointF at(b->width() / 2.0, b->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(b, &release);
  }
  EXPECT_EQ(opened, std::vector<std::string>{"https://vexa.example/feedback"}) << "the shop has no address";
  w->Form_Unload();
  EXPECT_EQ(Form1::Instance(), about);
  EXPECT_TRUE(about->isVisible());
  platform::SetWebPageHandler(nullptr);
  delete about;
}

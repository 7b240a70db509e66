// The main window's Edit, Canvas and Effects commands through the real
// window: undo and redo with the saved flag, the clipboard commands and the
// popup, the grid and antialiasing switches, the ten 32-bit effects from
// their menu items and Shift keys, flips, rotations and Escape.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <functional>
#include <span>

#include "app/fMainMenus.h"
#include "app/fMaskFix.h"
#include "platform/Clipboard.h"
#include "tests/app/fMainCanvasInput.h"

using namespace mainfx;

namespace {

// A pixel of the 32-bit test picture, 0xAARRGGBB.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

class Edit : public CanvasWindow {
 protected:
  // A 16 x 16 32-bit picture on which every effect shows: an opaque field of
  // (100, 50, 200) with one speckle of (200, 150, 0) at (5, 5), and the right
  // column and the bottom row clear, coloured (10, 20, 30) under alpha 0.
  void OpenPicture32() {
    Open({{16, 16, 32}});
    cDIB& d = Color();
    for (int y = 0; y < d.Height(); ++y)
      for (int x = 0; x < d.Width(); ++x)
        d.hDIB()->SetValue(x, y, x == 15 || y == 15 ? Argb(0, 10, 20, 30) : Argb(255, 100, 50, 200));
    d.hDIB()->SetValue(5, 5, Argb(255, 200, 150, 0));
    Reopened();
  }
};

// The window's focus is on the control or on a part of it.
bool HoldsFocus(const QWidget* control) {
  const QWidget* focus = control->window()->focusWidget();
  return focus == control || control->isAncestorOf(focus);
}

// A pixel an effect must give, worked out from the filter's rules; a blend
// whose exact value is a half may round either way.
struct PixelCheck {
  int x, y;
  uint32_t argb;
  int tolerance = 0;
};

struct EffectCase {
  const char* name;
  std::function<QAction*(fMain&)> item;
  char key;
  std::vector<PixelCheck> pixels;
};

// Colour A is pure red while these run. Luma for colouring is
// (299 R + 587 G + 114 B) \ 2550: 32 for the field, 57 for the speckle, 7
// for the clear pixels; grey is the same sum \ 1000: 82 and 147.
const std::vector<EffectCase>& Effects() {
  static const std::vector<EffectCase> cases = {
      // The shadow layer at (14, 4) averages its 3 x 3 alphas with itself
      // counted twice: (255 + 6 x 255) \ 10 = 178, drawn at (15, 5) at 75 %:
      // 133.5; at (14, 14) it is (255 + 4 x 255) \ 10 = 127, at 75 %: 95.25.
      // Opaque pixels cover their shadow.
      {"shadow", [](fMain& w) { return w.mnuAlpha[AlphaShadow]; }, 'S',
       {{15, 5, Argb(134, 0, 0, 0), 1}, {15, 15, Argb(95, 0, 0, 0), 0}, {2, 2, Argb(255, 100, 50, 200)}}},
      // Unmoved: at (15, 5) (0 + 3 x 255) \ 7 = 109 at full opacity.
      {"blurred shadow", [](fMain& w) { return w.mnuAlpha[AlphaBlurredShadow]; }, 'B',
       {{15, 5, Argb(109, 0, 0, 0), 0}, {5, 5, Argb(255, 200, 150, 0)}}},
      // Alpha x memory row \ 15: the top row keeps it, row 5 (memory row
      // 10) has 170, row 14 (memory row 1) 17.
      {"fade", [](fMain& w) { return w.mnuAlpha[AlphaFade]; }, 'F',
       {{2, 0, Argb(255, 100, 50, 200)}, {2, 5, Argb(170, 100, 50, 200)}, {2, 14, Argb(17, 100, 50, 200)}}},
      // Halved on even memory rows: the odd rows from the top.
      {"scan lines", [](fMain& w) { return w.mnuAlpha[AlphaScanlines]; }, 'L',
       {{2, 5, Argb(127, 100, 50, 200)}, {2, 4, Argb(255, 100, 50, 200)}}},
      // Red's hue 0 at saturation 100: red = luma x 255 / 100 rounded.
      {"colourise", [](fMain& w) { return w.mnuColor[ColorColorize]; }, 'C',
       {{2, 2, Argb(255, 82, 0, 0)}, {5, 5, Argb(255, 145, 0, 0)}, {15, 5, Argb(0, 18, 0, 0)}}},
      {"grey", [](fMain& w) { return w.mnuColor[ColorGreyScale]; }, 'G',
       {{2, 2, Argb(255, 82, 82, 82)}, {5, 5, Argb(255, 147, 147, 147)}}},
      // 255 minus each channel; a clear pixel keeps its colour.
      {"negative", [](fMain& w) { return w.mnuColor[ColorNegative]; }, 'N',
       {{2, 2, Argb(255, 155, 205, 55)}, {15, 5, Argb(0, 10, 20, 30)}}},
      // (26 x own + the six neighbours) / 32: the speckle (5800, 4200, 1200)
      // / 32, its left neighbour (3300, 1700, 6200) / 32; the speckle is the
      // lower-left neighbour of (6, 4), which leaves it out.
      {"soften", [](fMain& w) { return w.mnuEnhance[EnhanceSoften]; }, 'O',
       {{5, 5, Argb(255, 181, 131, 38)}, {4, 5, Argb(255, 103, 53, 194)}, {6, 4, Argb(255, 100, 50, 200)}}},
      // (34 x own - the nine) / 25: the speckle (5800, 4550, -1600) / 25,
      // its left neighbour (2400, 1150, 5200) / 25.
      {"sharpen", [](fMain& w) { return w.mnuEnhance[EnhanceSharpen]; }, 'H',
       {{5, 5, Argb(255, 232, 182, 0)}, {4, 5, Argb(255, 96, 46, 208)}}},
      // Each of the four passes moves the speckle 4 towards its neighbours;
      // the edges are never visited.
      {"despeckle", [](fMain& w) { return w.mnuEnhance[EnhanceDespeckle]; }, 'D',
       {{5, 5, Argb(255, 184, 134, 16)}, {0, 0, Argb(255, 100, 50, 200)}}},
  };
  return cases;
}

// Each check of a case against the current format, as text for a failure.
void ExpectPixels(const cDIB& d, const std::vector<PixelCheck>& pixels) {
  for (const PixelCheck& p : pixels) {
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
    const uint32_t got = d.hDIB()->Value(p.x, p.y);
    for (int shift : {24, 16, 8, 0})
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((p.argb >> shift) & 0xFF), p.tolerance)
          << std::hex << got << " for " << p.argb;
  }
}

// Opens the Effects menu and closes it again, as a look at its items.
void OpenEffectsMenu(fMain& w) {
  w.mnuEffectTop->popup(QPoint(0, 0));
  w.mnuEffectTop->hide();
}

}  // namespace

// ---- Undo and Redo ----

TEST_F(Edit, UndoAndRedoFollowTheHistoryAndMarkADocumentThatDiffersFromItsFile) {
  Open({{32, 32, 8}});
  const std::vector<uint8_t> opened = ColorBytes();
  EXPECT_FALSE(UndoEnabled());
  EXPECT_FALSE(RedoEnabled());

  Stroke(2, 2, 9, 2);
  const std::vector<uint8_t> stroked = ColorBytes();
  EXPECT_TRUE(UndoEnabled());
  EXPECT_FALSE(RedoEnabled());

  w->ucToolbarMain_ButtonClick(MainUndo);
  EXPECT_EQ(ColorBytes(), opened);
  EXPECT_FALSE(UndoEnabled());
  EXPECT_TRUE(RedoEnabled());
  EXPECT_TRUE(IsSaved()) << "undone to the opened state, the document is its file again";
  // The canvas works on the restored state: the next stroke does not bring the undone one back.
  Stroke(2, 20, 9, 20);
  EXPECT_EQ(Mask().hDIB()->Value(5, 2), 1u);
  EXPECT_EQ(Mask().hDIB()->Value(5, 20), 0u);
  w->mnuEdit[EditUndo]->trigger();

  w->ucToolbarMain_ButtonClick(MainRedo);
  EXPECT_EQ(ColorBytes(), stroked);
  EXPECT_TRUE(UndoEnabled());
  EXPECT_FALSE(RedoEnabled());

  // Saved, then undone: the document is no longer its file, and closing asks.
  w->mnuFile_Click(FileSave);
  ASSERT_TRUE(IsSaved());
  w->mnuEdit[EditUndo]->trigger();
  EXPECT_FALSE(IsSaved());
  answers = {platform::AnswerCancel};
  EXPECT_FALSE(Close());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Current icon has been changed.\r\n\r\nSave changes before continuing ?");
}

// Each format keeps its own place in the history: after a save, undoing in
// any format that was edited before it is a change.
TEST_F(Edit, UndoingAnyFormatPastTheSaveCountsAsAChange) {
  Open({{16, 16, 8}, {32, 32, 8}});
  Stroke(1, 1, 5, 1);
  w->ucIconList->SetListIndex(1);
  Stroke(1, 1, 5, 1);
  w->mnuFile_Click(FileSave);
  ASSERT_TRUE(IsSaved());
  w->ucIconList->SetListIndex(0);
  w->mnuEdit[EditUndo]->trigger();
  EXPECT_FALSE(IsSaved());
  w->mnuEdit[EditRedo]->trigger();
  w->mnuFile_Click(FileSave);
  ASSERT_TRUE(IsSaved());
  w->ucIconList->SetListIndex(1);
  w->mnuEdit[EditUndo]->trigger();
  EXPECT_FALSE(IsSaved());
}

// ---- Clipboard commands and the popup ----

TEST_F(Edit, CopyAndPasteFloatTheSelectionWithTheSelectionTool) {
  Open({{32, 32, 8}});
  SetPixel(3, 3, 9);
  Tool(ToolSelectionFrame);
  Drag(2, 2, 5, 5);
  QApplication::clipboard()->clear();
  w->ucToolbarMain->EnableButton(MainPaste, false);
  w->mnuFrameSelection[FrameSelectionCopy]->trigger();  // the popup's Copy
  EXPECT_TRUE(platform::IsClipboardDibAvailable());
  EXPECT_TRUE(w->ucToolbarMain->IsButtonEnabled(MainPaste));

  Tool(ToolBrush);
  w->ucToolbarMain_ButtonClick(MainPaste);
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolSelectionFrame);
  EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonChecked(ToolSelectionFrame));
  EXPECT_TRUE(w->fraDrawTools[ToolSelectionFrame]->isVisibleTo(w.get()));
  EXPECT_EQ(g_lLastTool, ToolBrush) << "Paste is not a choice of tool";
  int x = 0, y = 0, sw = 0, sh = 0;
  w->ucIconCanvas->GetSelectionInfo(x, y, sw, sh);
  EXPECT_EQ(sw, 4);
  EXPECT_EQ(sh, 4);
  EXPECT_FALSE(UndoEnabled()) << "a paste changes the format only when merged";
  w->mnuFrameSelection[FrameSelectionMerge]->trigger();
  EXPECT_TRUE(UndoEnabled());
}

TEST_F(Edit, PasteWithoutABitmapOnTheClipboardDoesNothing) {
  Open({{32, 32, 8}});
  QApplication::clipboard()->setText("not a picture");
  QCoreApplication::processEvents();
  Tool(ToolBrush);
  w->mnuEdit[EditPaste]->trigger();
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolBrush);
  EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonChecked(ToolBrush));
  EXPECT_FALSE(HasSelection());
}

TEST_F(Edit, CutAndClearEraseTheSelectionAndTakeASnapshot) {
  Open({{32, 32, 8}});
  SetPixel(3, 3, 9);
  SetPixel(20, 20, 9);
  Tool(ToolSelectionFrame);
  w->mnuEdit[EditClear]->trigger();
  EXPECT_FALSE(UndoEnabled()) << "Clear without a selection is disabled";

  Drag(2, 2, 5, 5);
  w->mnuEdit[EditCut]->trigger();
  EXPECT_EQ(Mask().hDIB()->Value(3, 3), 1u);
  EXPECT_TRUE(platform::IsClipboardDibAvailable());
  EXPECT_FALSE(HasSelection());
  EXPECT_EQ(UndoPosition(0), 2);

  Drag(19, 19, 21, 21);
  w->mnuEdit[EditClear]->trigger();
  EXPECT_EQ(Mask().hDIB()->Value(20, 20), 1u);
  EXPECT_EQ(UndoPosition(0), 3);
}

TEST_F(Edit, SelectAllFloatsTheWholeFormatWithTheSelectionTool) {
  Open({{24, 24, 8}});
  Tool(ToolPencil);
  w->mnuEdit[EditSelectAll]->trigger();
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolSelectionFrame);
  EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonChecked(ToolSelectionFrame));
  EXPECT_TRUE(w->fraDrawTools[ToolSelectionFrame]->isVisibleTo(w.get()));
  EXPECT_EQ(SelectionText(), "0,0 24x24");
}

// ---- Canvas switches ----

TEST_F(Edit, TheGridAndAntialiasingSwitchesFollowTheirCheckMarks) {
  Open({{32, 32, 32}});
  w->mnuCanvas[CanvasPixelGrid]->trigger();
  EXPECT_TRUE(w->ucIconCanvas->ShowGrid());
  w->mnuCanvas[CanvasPixelGrid]->trigger();
  EXPECT_FALSE(w->ucIconCanvas->ShowGrid());

  cIconCanvasEx& e = w->ucIconCanvas->CanvasEx;
  w->mnuCanvas[CanvasAntialias]->trigger();
  EXPECT_TRUE(e.Antialias());
  ShiftKey('A');
  EXPECT_FALSE(e.Antialias());
  EXPECT_FALSE(w->mnuCanvas[CanvasAntialias]->isChecked());

  // Typing a capital A into the text box switches it too, and the letter
  // still reaches the box.
  Tool(ToolText);
  ASSERT_EQ(w->focusWidget(), w->txtText);
  w->txtText->clear();
  ShiftKey('A');
  EXPECT_TRUE(e.Antialias());
  EXPECT_TRUE(w->mnuCanvas[CanvasAntialias]->isChecked());
  EXPECT_EQ(w->txtText->text(), "A");
}

TEST_F(Edit, AntialiasingIsForThirtyTwoBitFormatsOnly) {
  Open({{32, 32, 8}});
  EXPECT_FALSE(w->mnuCanvas[CanvasAntialias]->isEnabled());
  ShiftKey('A');
  EXPECT_FALSE(w->ucIconCanvas->CanvasEx.Antialias());
  EXPECT_FALSE(w->mnuCanvas[CanvasAntialias]->isChecked());
}

// ---- Effects ----

// Each effect from its menu item and from its Shift key changes the whole
// 32-bit format as its filter's rules say, leaves the mask and takes one snapshot.
TEST_F(Edit, EveryEffectRunsFromItsItemAndItsShiftKey) {
  OpenPicture32();
  // The spectrum's red as colour A, kept in the format's record through Undo.
  w->ucPalettePicker_ColorASelected(255, 0, 0, 24);
  Reopened();
  ASSERT_EQ(w->ucColorA->Color(), platform::RGB(255, 0, 0));
  const std::vector<uint8_t> original = ColorBytes(), mask = MaskBytes();
  // The keys go to the window whatever has the focus, once each.
  w->ucIconList->setFocus();
  OpenEffectsMenu(*w);
  for (const EffectCase& c : Effects()) {
    SCOPED_TRACE(c.name);
    QAction* item = c.item(*w);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    ExpectPixels(Color(), c.pixels);
    const std::vector<uint8_t> changed = ColorBytes();
    cDIB effected;
    Color().CloneTo(effected);
    EXPECT_EQ(MaskBytes(), mask);
    EXPECT_TRUE(UndoEnabled());
    w->mnuEdit[EditUndo]->trigger();
    EXPECT_EQ(ColorBytes(), original);

    ShiftKey(c.key);
    EXPECT_EQ(ColorBytes(), changed) << "the key runs the same effect once";
    // The canvas took the change up: a stroke along the top row afterwards
    // keeps it everywhere else.
    Stroke(0, 0, 2, 0);
    for (int y = 1; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(Color().hDIB()->Value(x, y), effected.hDIB()->Value(x, y)) << x << "," << y;
    w->mnuEdit[EditUndo]->trigger();
    w->mnuEdit[EditUndo]->trigger();
    EXPECT_EQ(ColorBytes(), original);
  }
}

TEST_F(Edit, EffectsAreRefusedBelowThirtyTwoBits) {
  for (int bpp : {1, 4, 8, 24}) {
    SCOPED_TRACE(bpp);
    TearDown();
    SetUp();
    Open({{16, 16, bpp}});
    SetPixel(2, 2, bpp == 24 ? 0x336699 : 1);
    const std::vector<uint8_t> before = ColorBytes();
    OpenEffectsMenu(*w);
    for (int i : {EffectOpacity, EffectColor, EffectEnhance, EffectMask})
      EXPECT_FALSE(w->mnuEffect[size_t(i)]->isEnabled()) << i;
    for (int i : {EffectFlipHorizontal, EffectFlipVertical, EffectRotateLeft, EffectRotateRight})
      EXPECT_TRUE(w->mnuEffect[size_t(i)]->isEnabled()) << i;
    for (const EffectCase& c : Effects()) ShiftKey(c.key);
    // The effects' own commands refuse too, reached past the menu's enabling.
    for (auto rows : {std::span<const MenuRow>(fMainMenus::Alpha()), std::span<const MenuRow>(fMainMenus::Color()),
                      std::span<const MenuRow>(fMainMenus::Enhance())})
      for (const MenuRow& row : rows) row.run(*w);
    EXPECT_EQ(ColorBytes(), before);
    EXPECT_FALSE(UndoEnabled());
  }
}

// With a floating selection only the selection changes, and the snapshot
// waits for the merge; without one the selection tool changes the format.
TEST_F(Edit, AnEffectActsOnTheFloatingSelectionWhileOneExists) {
  OpenPicture32();
  const std::vector<uint8_t> original = ColorBytes();
  Tool(ToolSelectionFrame);
  Drag(4, 4, 11, 11);
  cDIB* floating = w->ucIconCanvas->oFrameSelectionXOR();
  ASSERT_NE(floating, nullptr);
  ShiftKey('N');
  // The speckle at (5, 5) is the selection's (1, 1).
  ExpectPixels(*floating, {{1, 1, Argb(255, 55, 105, 255)}, {0, 0, Argb(255, 155, 205, 55)}});
  EXPECT_EQ(ColorBytes(), original);
  EXPECT_FALSE(UndoEnabled());
  w->mnuFrameSelection[FrameSelectionMerge]->trigger();
  EXPECT_NE(ColorBytes(), original);
  EXPECT_TRUE(UndoEnabled());

  Key(Qt::Key_Escape);
  ASSERT_FALSE(HasSelection());
  const std::vector<uint8_t> merged = ColorBytes();
  w->mnuAlpha[AlphaShadow]->trigger();
  EXPECT_NE(ColorBytes(), merged) << "no selection: the whole format";
  EXPECT_EQ(UndoPosition(0), 3);
}

// The text tool takes the letters and the Effects menu offers nothing that
// would act on its text box; colourising needs a colour A.
TEST_F(Edit, TheEffectsMenuFollowsTheToolAndColourA) {
  OpenPicture32();
  const std::vector<uint8_t> original = ColorBytes();
  Tool(ToolText);
  OpenEffectsMenu(*w);
  for (int i : {EffectFlipHorizontal, EffectFlipVertical, EffectRotateLeft, EffectRotateRight, EffectOpacity,
                EffectColor, EffectEnhance, EffectMask})
    EXPECT_FALSE(w->mnuEffect[size_t(i)]->isEnabled()) << i;
  ShiftKey('G');
  EXPECT_EQ(ColorBytes(), original);
  EXPECT_EQ(w->txtText->text(), "G");

  Tool(ToolPencil);
  w->ucColorA->SetIsColorScreen(true);
  w->ucColorA->SetColor(g_lColorScreen);
  OpenEffectsMenu(*w);
  EXPECT_FALSE(w->mnuColor[ColorColorize]->isEnabled());
  EXPECT_TRUE(w->mnuColor[ColorGreyScale]->isEnabled());
  // The key colourises all the same, with the screen colour (150, 200, 250):
  // hue 210, saturation 40. The speckle's luma 57 gives the value 145, the
  // least channel 60 % of it, 87, and green 87 + 58 / 60 x 30 = 116.
  ASSERT_EQ(g_lColorScreen, platform::RGB(150, 200, 250));
  ShiftKey('C');
  ExpectPixels(Color(), {{5, 5, Argb(255, 87, 116, 145)}});
}

// ---- Flips and rotations ----

TEST_F(Edit, FlipsAndRotationsMoveThePixelsAndTakeASnapshot) {
  struct Case {
    int item;
    int x, y;  // where the pixel at (1, 0) of a 32 x 32 format goes
  } cases[] = {{EffectFlipHorizontal, 30, 0}, {EffectFlipVertical, 1, 31}, {EffectRotateLeft, 0, 30},
                 {EffectRotateRight, 31, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    TearDown();
    SetUp();
    Open({{32, 32, 4}});
    SetPixel(1, 0, 12);
    w->mnuEffect[size_t(c.item)]->trigger();
    EXPECT_EQ(Color().hDIB()->Value(c.x, c.y), 12u);
    EXPECT_EQ(Mask().hDIB()->Value(c.x, c.y), 0u);
    EXPECT_EQ(Mask().hDIB()->Value(1, 0), 1u);
    EXPECT_TRUE(UndoEnabled());
    w->mnuEdit[EditUndo]->trigger();
    EXPECT_EQ(Color().hDIB()->Value(1, 0), 12u);
  }
}

// A non-square format takes its new place in the sorted list with its
// palette record and a history of its own; the other formats keep theirs.
TEST_F(Edit, RotatingANonSquareFormatMovesItToItsNewPlace) {
  Open({{16, 32, 8}, {24, 24, 8}, {32, 16, 4}});
  SetPixel(0, 0, 9);
  w->ucIconList->SetListIndex(1);
  Stroke(1, 1, 6, 1);
  ASSERT_EQ(UndoPosition(1), 2);
  w->ucIconList->SetListIndex(0);
  g_aImagePalette[0].IdxA = 5;
  const std::vector<uint8_t> palette = g_aImagePalette[0].Palette;

  w->mnuEffect[EffectRotateRight]->trigger();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"24x24 256 colors", "32x16 16 colors", "32x16 256 colors"}));
  EXPECT_EQ(g_nImageIdx, 2);
  EXPECT_EQ(w->ucIconList->ListIndex(), 2);
  EXPECT_EQ(w->ucIconCanvas->IconImageIndex(), 2);
  EXPECT_EQ(Color().hDIB()->Value(31, 0), 9u);
  EXPECT_EQ(g_aImagePalette[2].IdxA, 5);
  EXPECT_EQ(g_aImagePalette[2].Palette, palette);
  EXPECT_EQ(UndoPosition(0), 2) << "the 24 x 24 format keeps its history";
  EXPECT_EQ(UndoPosition(2), 1);
  EXPECT_FALSE(UndoEnabled()) << "the states of the old size cannot come back";
  EXPECT_FALSE(IsSaved());
  // Its history works from here on.
  Stroke(2, 2, 8, 2);
  w->mnuEdit[EditUndo]->trigger();
  EXPECT_EQ(Color().hDIB()->Value(31, 0), 9u);
  EXPECT_EQ(Mask().hDIB()->Value(5, 2), 1u);
}

// A cursor's hot spot turns with its format: 32 x 16 with the hot spot at
// (30, 5) becomes 16 x 32 with it at (5, 1), shown, saved and undone with it.
TEST_F(Edit, TurningACursorFormatTurnsItsHotSpotWithIt) {
  Open({{32, 16, 1}}, rtCursor);
  Tool(ToolSetHotSpot);
  Click(30, 5);
  ASSERT_EQ(w->lblHotSpotV->text(), "30,5");

  w->mnuEffect[EffectRotateLeft]->trigger();  // left: (x, y) goes to (y, 32 - 1 - x)
  ASSERT_EQ(Rows(), std::vector<std::string>{"16x32 Monochrome"});
  EXPECT_EQ(g_oIcon.HotSpotX(g_nImageIdx), 5);
  EXPECT_EQ(g_oIcon.HotSpotY(g_nImageIdx), 1);
  EXPECT_EQ(w->lblHotSpotV->text(), "5,1");

  w->mnuFile_Click(FileSave);
  cIcon saved;
  ASSERT_TRUE(saved.LoadFromFile(Path("doc.cur")));
  EXPECT_EQ(saved.Width(0), 16);
  EXPECT_EQ(saved.HotSpotX(0), 5);
  EXPECT_EQ(saved.HotSpotY(0), 1);

  w->mnuEffect[EffectFlipHorizontal]->trigger();  // left-right over 16 columns
  EXPECT_EQ(w->lblHotSpotV->text(), "10,1");
  w->mnuEdit[EditUndo]->trigger();
  EXPECT_EQ(w->lblHotSpotV->text(), "5,1");
  EXPECT_EQ(g_oIcon.HotSpotX(g_nImageIdx), 5);
}

// A selection over the whole cursor turns like the format itself: its hot
// spot keeps marking the same pixel once merged. 16 x 16 with the hot spot
// at (12, 2), on a pixel of its own colour.
TEST_F(Edit, TurningTheWholeFormatAsASelectionTurnsTheHotSpotWithIt) {
  const struct {
    const char* name;
    int item;
    int x, y;  // where the hot spot and its pixel go
  } cases[] = {
      {"flip horizontal", EffectFlipHorizontal, 3, 2},  // 16 - 1 - 12
      {"flip vertical", EffectFlipVertical, 12, 13},    // 16 - 1 - 2
      {"rotate left", EffectRotateLeft, 2, 3},          // (y, 16 - 1 - x)
      {"rotate right", EffectRotateRight, 13, 12},      // (16 - 1 - y, x)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open({{16, 16, 8}}, rtCursor);
    SetPixel(12, 2, 9);
    Tool(ToolSetHotSpot);
    Click(12, 2);
    ASSERT_EQ(w->lblHotSpotV->text(), "12,2");

    w->mnuEdit[EditSelectAll]->trigger();
    w->mnuEffect[c.item]->trigger();
    w->mnuFrameSelection[FrameSelectionMerge]->trigger();
    EXPECT_EQ(Color().hDIB()->Value(c.x, c.y), 9u);
    EXPECT_EQ(g_oIcon.HotSpotX(g_nImageIdx), c.x);
    EXPECT_EQ(g_oIcon.HotSpotY(g_nImageIdx), c.y);
    EXPECT_EQ(w->lblHotSpotV->text(), QString("%1,%2").arg(c.x).arg(c.y));

    // The turned hot spot is what is saved, and Undo brings the old one back.
    w->mnuFile_Click(FileSave);
    cIcon saved;
    ASSERT_TRUE(saved.LoadFromFile(Path("doc.cur")));
    EXPECT_EQ(saved.HotSpotX(0), c.x);
    EXPECT_EQ(saved.HotSpotY(0), c.y);
    w->mnuEdit[EditUndo]->trigger();
    EXPECT_EQ(g_oIcon.HotSpotX(g_nImageIdx), 12);
    EXPECT_EQ(g_oIcon.HotSpotY(g_nImageIdx), 2);
  }
}

// Turns that are never merged leave the hot spot where the pixels stay;
// a part of the format that turns takes no hot spot with it.
TEST_F(Edit, TurnsOfASelectionThatAreNotMergedLeaveTheHotSpot) {
  enum Ending { Escape, OtherTool, PartMerged };
  const struct {
    const char* name;
    Ending ending;
  } cases[] = {
      {"whole format, Escape", Escape},
      {"whole format, another tool", OtherTool},
      {"the right half of the top, merged", PartMerged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open({{16, 16, 8}}, rtCursor);
    Tool(ToolSetHotSpot);
    Click(12, 2);
    if (c.ending == PartMerged) {
      Tool(ToolSelectionFrame);
      Drag(8, 0, 15, 7);
    } else {
      w->mnuEdit[EditSelectAll]->trigger();
    }
    w->mnuEffect[EffectFlipHorizontal]->trigger();
    switch (c.ending) {
      case Escape: Key(Qt::Key_Escape); break;
      case OtherTool: Tool(ToolPencil); break;
      case PartMerged: w->mnuFrameSelection[FrameSelectionMerge]->trigger(); break;
    }
    EXPECT_EQ(g_oIcon.HotSpotX(g_nImageIdx), 12);
    EXPECT_EQ(g_oIcon.HotSpotY(g_nImageIdx), 2);
  }
}

TEST_F(Edit, ARotationThatWouldDuplicateAFormatChangesNothing) {
  Open({{16, 32, 8}, {32, 16, 8}});
  SetPixel(0, 0, 9);
  const std::vector<uint8_t> before = ColorBytes();
  w->mnuEffect[EffectRotateLeft]->trigger();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"16x32 256 colors", "32x16 256 colors"}));
  EXPECT_EQ(ColorBytes(), before);
  EXPECT_FALSE(UndoEnabled());
}

TEST_F(Edit, ARotationOfTheFloatingSelectionTurnsOnlyIt) {
  Open({{32, 32, 8}});
  const std::vector<uint8_t> before = ColorBytes();
  Tool(ToolSelectionFrame);
  Drag(2, 3, 8, 4);
  ASSERT_EQ(SelectionText(), "2,3 7x2");
  w->mnuEffect[EffectRotateLeft]->trigger();
  EXPECT_EQ(SelectionText(), "2,3 2x7");
  EXPECT_EQ(ColorBytes(), before);
  EXPECT_FALSE(UndoEnabled());
}

// ---- Escape ----

TEST_F(Edit, EscapeDropsAFloatingSelectionOnly) {
  Open({{32, 32, 8}});
  SetPixel(3, 3, 9);
  Tool(ToolSelectionFrame);
  Drag(2, 2, 5, 5);
  Drag(3, 3, 13, 13);  // moved, not merged
  Key(Qt::Key_Escape);
  EXPECT_FALSE(HasSelection());
  EXPECT_EQ(Color().hDIB()->Value(3, 3), 9u);
  EXPECT_EQ(Color().hDIB()->Value(13, 13), 15u);
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolSelectionFrame);

  Tool(ToolPencil);
  Key(Qt::Key_Escape);
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolPencil);
  EXPECT_FALSE(UndoEnabled());
}

// ---- Mask repair ----

TEST_F(Edit, AConfirmedMaskRepairIsKeptByTheNextStrokeAndUndoneInOneStep) {
  OpenPicture32();
  const std::vector<uint8_t> mask = MaskBytes();
  dialogActions.push_back([](QDialog& d) { static_cast<fMaskFix&>(d).cmdOk()->click(); });
  OpenEffectsMenu(*w);
  ASSERT_TRUE(w->mnuEffect[EffectMask]->isEnabled());
  w->mnuEffect[EffectMask]->trigger();
  ASSERT_EQ(dialogs, std::vector<std::string>{"fMaskFix"});
  const std::vector<uint8_t> repaired = MaskBytes();
  ASSERT_NE(repaired, mask);
  EXPECT_EQ(Mask().hDIB()->Value(6, 6), 0u) << "an opaque pixel";
  EXPECT_TRUE(UndoEnabled());

  Stroke(0, 15, 3, 15);
  EXPECT_EQ(MaskBytes(), repaired);
  w->mnuEdit[EditUndo]->trigger();
  w->mnuEdit[EditUndo]->trigger();
  EXPECT_EQ(MaskBytes(), mask);
}

// Ctrl+Z and Ctrl+Y that a focused text box kept for itself still undo and
// redo the document; a text box that takes them gets nothing of them.
TEST_F(Edit, UndoAndRedoKeysActWhileATextBoxHasTheFocus) {
  Open({{32, 32, 32}});
  Tool(ToolFloodFill);
  QLineEdit* box = w->ucARGBTolerance[0]->txtValue();
  ASSERT_TRUE(HoldsFocus(w->ucARGBTolerance[0].get()));
  w->ucARGBTolerance[0]->SetValue(12);
  const std::vector<uint8_t> before = ColorBytes();
  Click(4, 4);
  ASSERT_NE(ColorBytes(), before);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ColorBytes(), before);
  EXPECT_EQ(box->text(), "12");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_NE(ColorBytes(), before);
}

// Choosing the fill tool puts the focus in its first tolerance box, which
// would keep Ctrl+A, Ctrl+C and Ctrl+V for its own few digits: they act on
// the document there. The text tool's box keeps them for the text typed in
// it, and a key whose command is disabled stays with the box.
TEST_F(Edit, EditKeysActOnTheDocumentWhileANumberBoxHasTheFocus) {
  Open({{32, 32, 32}});
  SetPixel(3, 3, 0xFF102030);
  Tool(ToolFloodFill);
  QLineEdit* box = w->ucARGBTolerance[0]->txtValue();
  ASSERT_TRUE(HoldsFocus(w->ucARGBTolerance[0].get()));
  QApplication::clipboard()->clear();

  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(platform::IsClipboardDibAvailable()) << "the format was copied";
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolSelectionFrame);
  EXPECT_EQ(SelectionText(), "0,0 32x32");

  Tool(ToolFloodFill);
  ASSERT_TRUE(HoldsFocus(w->ucARGBTolerance[0].get()));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolSelectionFrame) << "the copy floats as pasted";
  EXPECT_TRUE(HasSelection());

  // No selection to clear: Delete edits the number.
  Tool(ToolFloodFill);
  w->ucARGBTolerance[0]->SetValue(12);
  box->setCursorPosition(0);
  Key(Qt::Key_Delete);
  EXPECT_EQ(box->text(), "2");

  Tool(ToolText);
  ASSERT_EQ(w->focusWidget(), w->txtText);
  w->txtText->setText("Hi");
  w->txtText->deselect();
  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolText);
  EXPECT_EQ(w->txtText->selectedText(), "Hi");
}

// While the text tool's box has the focus it keeps its editing keys: Select
// all, Copy, Cut, Paste and Delete edit the text typed in it (the box claims
// them before the menu's shortcuts), and the document, the tool and the text
// box on the canvas stay as they were.
TEST_F(Edit, TheTextBoxKeepsItsEditingKeys) {
  Open({{32, 32, 32}});
  Tool(ToolText);
  ASSERT_EQ(w->focusWidget(), w->txtText);
  QClipboard* clipboard = QApplication::clipboard();
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    int from, length;  // the selection in "Hello" before the key (length 0: the cursor)
    const char* text;  // the box afterwards
    const char* selected;
    const char* clip;  // the clipboard's text afterwards
  } cases[] = {
      {"select all", Qt::Key_A, Qt::ControlModifier, 5, 0, "Hello", "Hello", "before"},
      {"copy", Qt::Key_C, Qt::ControlModifier, 1, 3, "Hello", "ell", "ell"},
      {"cut", Qt::Key_X, Qt::ControlModifier, 1, 3, "Ho", "", "ell"},
      {"paste", Qt::Key_V, Qt::ControlModifier, 0, 0, "beforeHello", "", "before"},
      {"delete", Qt::Key_Delete, Qt::NoModifier, 0, 0, "ello", "", "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->txtText->setText("Hello");
    if (c.length) w->txtText->setSelection(c.from, c.length);
    else {
      w->txtText->deselect();
      w->txtText->setCursorPosition(c.from);
    }
    clipboard->setText("before");
    QCoreApplication::processEvents();
    ASSERT_TRUE(HasSelection()) << "the text box";
    const std::vector<uint8_t> before = ColorBytes();

    QKeyEvent claim(QEvent::ShortcutOverride, c.key, c.mods);
    claim.ignore();
    QCoreApplication::sendEvent(w->txtText.get(), &claim);
    EXPECT_TRUE(claim.isAccepted()) << "the menu's shortcut does not take the key";
    Key(c.key, c.mods);

    EXPECT_EQ(w->txtText->text().toStdString(), c.text);
    EXPECT_EQ(w->txtText->selectedText().toStdString(), c.selected);
    EXPECT_EQ(clipboard->text().toStdString(), c.clip);
    EXPECT_FALSE(platform::IsClipboardDibAvailable()) << "no picture was copied";
    EXPECT_EQ(w->ucIconCanvas->Tool(), ToolText);
    EXPECT_EQ(ColorBytes(), before);
    EXPECT_TRUE(HasSelection()) << "the text box stays";
  }
  EXPECT_FALSE(UndoEnabled());
}

// The main window's tools: choosing a tool and its option strip, the option
// controls, the status texts while the pointer moves, the colour selector,
// the hot spot, the selection popup, the Cut and Clear enabling and the
// preview, all driven through the real window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "platform/Rounding.h"
#include "platform/Rounding.h"
#include "tests/app/fMainCanvasInput.h"
#include "tests/widgets/MouseKeyInput.h"

using namespace mainfx;

namespace {

using Tools = CanvasWindow;

bool Shown(const fMain& w, const QWidget* c) { return c->isVisibleTo(&w); }

// The first move puts the bar's tip over the button, the second reaches it.
void ClickButton(ucToolbar* bar, int Index) {
  const platform::RECT r = bar->ButtonRect(Index);
  const QPointF centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  test_input::Move(bar, centre, Qt::NoButton);
  test_input::Move(bar, centre, Qt::NoButton);
  test_input::Click(bar, centre);
}

}  // namespace

// Each tool shows its own strip, hides the pixel-mask bar where its strip
// says so, moves the focus to its first option and becomes the tool to
// return to, except the two one-shot tools.
TEST_F(Tools, ChoosingAToolShowsItsStripAndFocusesItsFirstOption) {
  Open({{32, 32, 32}}, rtCursor);
  struct Case {
    int tool;
    bool pixelMask;
    QWidget* focus;
    int lastTool;
  } cases[] = {
      {ToolSelectionFrame, false, nullptr, ToolSelectionFrame},
      {ToolPencil, true, nullptr, ToolPencil},
      {ToolStraightLine, true, w->cbStraightLineWidth.get(), ToolStraightLine},
      {ToolBrush, true, w->cbBrushLineWidth.get(), ToolBrush},
      {ToolEraser, true, w->cbEraserBrushLineWidth.get(), ToolEraser},
      {ToolShape, true, w->cbShape.get(), ToolShape},
      {ToolFloodFill, true, w->ucARGBTolerance[0].get(), ToolFloodFill},
      {ToolText, true, w->txtText.get(), ToolText},
      {ToolColorSelector, false, nullptr, ToolText},
      {ToolSetHotSpot, false, nullptr, ToolText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    w->ucIconList->setFocus();
    Tool(c.tool);
    EXPECT_EQ(w->ucIconCanvas->Tool(), c.tool);
    for (int i = 1; i <= fMain::kDrawToolStrips; ++i) EXPECT_EQ(Shown(*w, w->fraDrawTools[size_t(i)]), i == c.tool);
    EXPECT_EQ(Shown(*w, w->ucToolbarPixelMask), c.pixelMask);
    QWidget* focus = w->focusWidget();
    QWidget* want = c.focus ? c.focus : w->ucIconList;
    EXPECT_TRUE(focus == want || want->isAncestorOf(focus));
    EXPECT_EQ(g_lLastTool, c.lastTool);
  }
  // Below 32 bits the tolerances are disabled: the focus stays where it was.
  AnswerNewFormat(2, 0);
  w->ucToolbarFormat_ButtonClick(FormatAdd);
  ASSERT_EQ(g_oIcon.BPP(g_nImageIdx), 8);
  w->ucIconList->setFocus();
  Tool(ToolFloodFill);
  EXPECT_EQ(w->focusWidget(), w->ucIconList);
}

// Every option control reaches the drawing engine; width item k means 2k + 1.
TEST_F(Tools, EveryOptionControlSetsTheEngine) {
  Open({{32, 32, 32}});
  cIconCanvasEx& e = w->ucIconCanvas->CanvasEx;
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<int()> got;
    int want;
  } cases[] = {
      {"line width", [&] { w->cbStraightLineWidth->setCurrentIndex(2); }, [&] { return e.StraightLineWidth(); }, 5},
      {"brush width", [&] { w->cbBrushLineWidth->setCurrentIndex(4); }, [&] { return e.BrushLineWidth(); }, 9},
      {"eraser width", [&] { w->cbEraserBrushLineWidth->setCurrentIndex(1); },
       [&] { return e.EraserBrushLineWidth(); }, 3},
      {"shape width", [&] { w->cbShapeLineWidth->setCurrentIndex(3); }, [&] { return e.ShapeLineWidth(); }, 7},
      {"shape", [&] { w->cbShape->setCurrentIndex(3); }, [&] { return e.Shape(); }, 3},
      {"eraser tolerance", [&] { w->ucEraserTolerance->SetValue(40); }, [&] { return int(e.EraserTolerance()); }, 40},
      {"alpha tolerance", [&] { w->ucARGBTolerance[0]->SetValue(200); }, [&] { return int(e.FillToleranceA()); },
       200},
      {"hue tolerance", [&] { w->ucARGBTolerance[1]->SetValue(300); }, [&] { return e.FillToleranceH(); }, 300},
      {"saturation tolerance", [&] { w->ucARGBTolerance[2]->SetValue(60); }, [&] { return e.FillToleranceS(); }, 60},
      {"lightness tolerance", [&] { w->ucARGBTolerance[3]->SetValue(70); }, [&] { return e.FillToleranceL(); }, 70},
      {"import B as screen", [&] { w->chkImportColorBAsScreen->setChecked(true); }, [&] { return int(e.MaskImport()); },
       1},
      {"export screen as B", [&] { w->chkExportScreenAsColorB->setChecked(true); }, [&] { return int(e.MaskExport()); },
       1},
      {"opaque import", [&] { w->chkImport32bppOpaque->setChecked(true); },
       [&] { return int(e.Import32bppOpaque()); }, 1},
      {"pixel mask", [&] { ClickButton(w->ucToolbarPixelMask, PixelMaskPaintOdd); }, [&] { return e.PixelMask(); }, 2},
      {"text", [&] { w->txtText->setText("Hi"); }, [&] { return int(e.Text() == "Hi"); }, 1},
      {"font size", [&] { w->cbFontSize->setCurrentIndex(7); }, [&] { return int(e.Font()->Size); }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(c.got(), c.want);
  }
}

TEST_F(Tools, TheFontBarSetsBoldAndItalic) {
  Open({{32, 32, 8}});
  Tool(ToolText);
  ClickButton(w->ucToolbarFont.get(), FontItalic);
  EXPECT_FALSE(w->ucIconCanvas->CanvasEx.Font()->Bold);
  EXPECT_TRUE(w->ucIconCanvas->CanvasEx.Font()->Italic);
  ClickButton(w->ucToolbarFont.get(), FontBold);
  EXPECT_TRUE(w->ucIconCanvas->CanvasEx.Font()->Bold);
  ClickButton(w->ucToolbarFont.get(), FontItalic);
  EXPECT_FALSE(w->ucIconCanvas->CanvasEx.Font()->Italic);
}

TEST_F(Tools, TheTextBoxSelectsItsWholeTextWhenItTakesTheFocus) {
  Open({{32, 32, 8}});
  w->txtText->setText("Hello");
  w->txtText->setCursorPosition(2);
  w->ucIconList->setFocus();
  Tool(ToolText);
  EXPECT_EQ(w->focusWidget(), w->txtText);
  EXPECT_EQ(w->txtText->selectionStart(), 0);
  EXPECT_EQ(w->txtText->selectedText(), "Hello");
}

// The position panel while the pointer moves, tool by tool.
TEST_F(Tools, ThePositionPanelFollowsEachTool) {
  Open({{32, 32, 8}}, rtCursor);
  struct Case {
    int tool;
    std::function<void()> gesture;
    const char* text;
  } cases[] = {
      {ToolSelectionFrame, [&] { Hover(5, 6); }, "5,6"},
      {ToolSelectionFrame, [&] { Press(3, 4); Move(0, 10); }, "3,4 4x7"},
      {ToolStraightLine, [&] { Press(1, 2); Move(6, 7); }, "1,2 6,7"},
      {ToolStraightLine, [&] { Hover(6, 7); }, "6,7"},
      {ToolShape, [&] { Press(8, 2); Move(6, 7); }, "8,2 3x6"},
      {ToolShape, [&] { Hover(9, 1); }, "9,1"},
      {ToolText, [&] { Hover(20, 20); }, ""},
      {ToolPencil, [&] { Press(4, 9); Move(12, 13); }, "12,13"},
      {ToolBrush, [&] { Hover(31, 0); }, "31,0"},
      {ToolFloodFill, [&] { Hover(2, 3); }, "2,3"},
      {ToolSetHotSpot, [&] { Hover(7, 8); }, "7,8"},
      {ToolPencil, [&] { Hover(-1, 4); }, ""},
      {ToolPencil, [&] { Hover(3, 32); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tool) + " " + c.text);
    Tool(c.tool);
    w->ucIconInfo->SetTextInfo2("old");
    c.gesture();
    EXPECT_EQ(Info2(), c.text);
    Release(0, 0);
  }
  // The eraser leaves the text another tool wrote.
  Tool(ToolEraser);
  w->ucIconInfo->SetTextInfo2("old");
  Hover(3, 3);
  Drag(3, 3, 6, 6);
  EXPECT_EQ(Info2(), "old");
}

// Over a selection or text box the panel shows its place and size.
TEST_F(Tools, ThePositionPanelShowsTheSelectionUnderThePointer) {
  Open({{32, 32, 8}});
  Tool(ToolSelectionFrame);
  Drag(4, 6, 9, 8);
  Hover(5, 7);
  EXPECT_EQ(Info2(), "4,6 6x3");
  Hover(20, 20);
  EXPECT_EQ(Info2(), "20,20");

  Tool(ToolText);
  w->txtText->setText("W");
  int x = 0, y = 0, bw = 0, bh = 0;
  w->ucIconCanvas->GetSelectionInfo(x, y, bw, bh);
  ASSERT_GT(bw, 0);
  Hover(0, 0);
  EXPECT_EQ(Info2(), "0,0 " + std::to_string(bw) + "x" + std::to_string(bh));
}

// The colour selector's texts at every depth, and its pick into A or B.
TEST_F(Tools, TheColourSelectorReadsAndPicksAtEveryDepth) {
  struct Case {
    int bpp;
    uint32_t value;  // index, or 0xAARRGGBB
    int maskBit;
    int button;
    const char* text;
    bool screen;
    uint32_t color;  // COLORREF picked
  } cases[] = {
      {1, 1, 0, 1, "RGB: 255,255,255 Entry: 1", false, 0xFFFFFF},
      {4, 12, 0, 2, "RGB: 0,0,255 Entry: 12", false, 0xFF0000},
      {8, 15, 1, 1, "Screen", true, kDefaultColorScreen},
      {24, 0x123456, 0, 2, "RGB: 18,52,86", false, 0x563412},
      {32, 0x80102030, 1, 1, "RGB: 16,32,48 Alpha: 128", false, 0x302010},
      {32, 0x00102030, 0, 2, "RGB: 16,32,48 Alpha: 0", true, kDefaultColorScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    Open({{16, 16, c.bpp}});
    SetPixel(3, 5, c.value, c.maskBit);
    Tool(ToolBrush);
    Tool(ToolColorSelector);
    // An entry shows the grid's cursor there, a screen pixel hides it, and
    // the other depths leave it as it was.
    w->ucPalettePicker->SetCursor(7, true);
    Hover(3, 5);
    EXPECT_EQ(Info2(), "3,5");
    EXPECT_EQ(Info3(), c.text);
    EXPECT_EQ(w->ucPalettePicker->CursorShown(), std::string(c.text) != "Screen");

    Press(3, 5, c.button);
    Release(3, 5, c.button);
    cIconCanvasEx& e = w->ucIconCanvas->CanvasEx;
    const ucColor* swatch = c.button == 1 ? w->ucColorA : w->ucColorB;
    EXPECT_EQ(swatch->Color(), c.color);
    EXPECT_EQ(swatch->IsColorScreen(), c.screen);
    EXPECT_EQ(c.button == 1 ? e.IsAScreen() : e.IsBScreen(), c.screen);
    if (!c.screen) {
      EXPECT_EQ(c.button == 1 ? e.ColorLngA() : e.ColorLngB(), c.color);
    }
    if (!c.screen && c.bpp <= 8) {
      EXPECT_EQ(c.button == 1 ? e.ColorIdxA() : e.ColorIdxB(), c.value);
    }
    EXPECT_EQ(e.SwapColors(), c.button == 2);
    EXPECT_FALSE(w->ucPalettePicker->CursorShown());
    EXPECT_EQ(Info3(), "");
    // Back to the brush, checked again; the palette record keeps its entries.
    EXPECT_EQ(w->ucIconCanvas->Tool(), ToolBrush);
    EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonChecked(ToolBrush));
    EXPECT_TRUE(Shown(*w, w->fraDrawTools[ToolBrush]));
    EXPECT_EQ(g_aImagePalette[0].IdxA, -1);
    EXPECT_EQ(g_aImagePalette[0].IdxB, -1);
  }
}

// A screen pick keeps the engine's colour, so that leaving screen later
// paints with the colour it had.
TEST_F(Tools, AScreenPickKeepsTheEnginesColour) {
  Open({{16, 16, 8}});
  cIconCanvasEx& e = w->ucIconCanvas->CanvasEx;
  const uint32_t before = e.ColorLngA();
  const uint8_t index = e.ColorIdxA();
  SetPixel(2, 2, 15, 1);
  Tool(ToolColorSelector);
  Click(2, 2);
  EXPECT_TRUE(e.IsAScreen());
  EXPECT_EQ(e.ColorLngA(), before);
  EXPECT_EQ(e.ColorIdxA(), index);
}

TEST_F(Tools, PickingAlphaMovesTheSliderOnlyWhenAsked) {
  Open({{16, 16, 32}});
  SetPixel(1, 1, 0x80FF0000);
  for (bool pickAlpha : {false, true}) {
    SCOPED_TRACE(pickAlpha);
    w->ucAlphaPicker->SetValue(255);
    w->chkPickAlpha->setChecked(pickAlpha);
    Tool(ToolColorSelector);
    Click(1, 1);
    EXPECT_EQ(w->ucAlphaPicker->Value(), pickAlpha ? 128 : 255);
    EXPECT_EQ(w->ucIconCanvas->CanvasEx.Alpha(), pickAlpha ? 128 : 255);
  }
}

// A release outside the format picks nothing; the tool still gives way.
TEST_F(Tools, AColourPickReleasedOutsideTheFormatChangesNoColour) {
  Open({{16, 16, 32}});
  SetPixel(4, 4, 0xFF00FF00);
  w->chkPickAlpha->setChecked(true);
  w->ucAlphaPicker->SetValue(200);
  cIconCanvasEx& e = w->ucIconCanvas->CanvasEx;
  const uint32_t a = w->ucColorA->Color(), lngA = e.ColorLngA();
  Tool(ToolColorSelector);
  Hover(4, 4);
  Press(4, 4);
  Move(-3, 4);
  Release(-3, 4);
  EXPECT_EQ(w->ucColorA->Color(), a);
  EXPECT_EQ(e.ColorLngA(), lngA);
  EXPECT_FALSE(e.IsAScreen());
  EXPECT_EQ(w->ucAlphaPicker->Value(), 200);
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolPencil);
  EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonChecked(ToolPencil));
}

// The hot spot is a state of the history: Undo and Redo bring back the one
// that belongs to each state, and the document is changed while it differs
// from its file.
TEST_F(Tools, TheHotSpotOfACursorIsSetShownAndUndone) {
  Open({{32, 32, 1}}, rtCursor);
  ASSERT_TRUE(IsSaved());
  Tool(ToolShape);
  Tool(ToolSetHotSpot);
  Click(5, 7);
  EXPECT_EQ(g_oIcon.HotSpotX(0), 5);
  EXPECT_EQ(g_oIcon.HotSpotY(0), 7);
  EXPECT_EQ(w->lblHotSpotV->text(), "5,7");
  EXPECT_EQ(w->ucIconCanvas->Tool(), ToolShape);
  EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonChecked(ToolShape));
  EXPECT_FALSE(IsSaved());
  EXPECT_TRUE(UndoEnabled());

  Stroke(0, 0, 4, 0);
  w->mnuEdit[EditUndo]->trigger();
  EXPECT_EQ(g_oIcon.HotSpotX(0), 5) << "undoing the stroke keeps the new hot spot";
  w->mnuEdit[EditUndo]->trigger();
  EXPECT_EQ(g_oIcon.HotSpotX(0), 0);
  EXPECT_EQ(g_oIcon.HotSpotY(0), 0);
  EXPECT_EQ(w->lblHotSpotV->text(), "0,0");
  w->mnuEdit[EditRedo]->trigger();
  EXPECT_EQ(w->lblHotSpotV->text(), "5,7");

  // The same spot again is no change.
  const int16_t position = UndoPosition(0);
  Tool(ToolSetHotSpot);
  Click(5, 7);
  EXPECT_EQ(UndoPosition(0), position);
}

// The colour selector and the hot-spot tool paint nothing: a floating
// selection not yet merged waits under them and goes on with the tool that
// holds it, also after a paste from another tool. Choosing any other tool
// drops it.
TEST_F(Tools, TheOneShotToolsKeepAFloatingSelection) {
  struct Case {
    const char* name;
    int oneShot;
    bool paste;    // floated by a paste from the pencil rather than lifted with the selection tool
    int leaveBy;   // 0 a press on the canvas, else the tool button clicked
    bool kept;
  } cases[] = {
      {"colour picked", ToolColorSelector, false, 0, true},
      {"hot spot set", ToolSetHotSpot, false, 0, true},
      {"colour picked after a paste", ToolColorSelector, true, 0, true},
      {"back to the selection tool", ToolColorSelector, false, ToolSelectionFrame, true},
      {"on to the pencil", ToolSetHotSpot, false, ToolPencil, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Open({{32, 32, 8}}, rtCursor);
    SetPixel(3, 3, 9);
    SetPixel(20, 20, 12);
    if (c.paste) {
      Tool(ToolSelectionFrame);
      Drag(2, 2, 5, 5);
      w->mnuEdit[EditCopy]->trigger();
      Tool(ToolPencil);
      w->mnuEdit[EditPaste]->trigger();  // floats centred: 14,14 4x4
    } else {
      Tool(ToolSelectionFrame);
      Drag(2, 2, 5, 5);
      Drag(3, 3, 13, 13);  // lifted and moved: 12,12 4x4
    }
    ASSERT_EQ(w->ucIconCanvas->Tool(), ToolSelectionFrame);
    const std::string where = SelectionText();
    ClickButton(w->ucToolbarDrawTools, c.oneShot);
    ASSERT_EQ(w->ucIconCanvas->Tool(), c.oneShot);
    EXPECT_TRUE(HasSelection()) << "choosing the tool keeps it";
    if (c.leaveBy == 0) Click(20, 20);
    else ClickButton(w->ucToolbarDrawTools, c.leaveBy);
    const int back = c.leaveBy ? c.leaveBy : ToolSelectionFrame;
    EXPECT_EQ(w->ucIconCanvas->Tool(), back);
    EXPECT_TRUE(w->ucToolbarDrawTools->IsButtonChecked(back));
    EXPECT_EQ(HasSelection(), c.kept);
    if (!c.kept) {
      EXPECT_EQ(Color().hDIB()->Value(3, 3), 9u) << "dropped: the format keeps its own pixels";
      continue;
    }
    EXPECT_EQ(SelectionText(), where);
    if (c.oneShot == ToolColorSelector && c.leaveBy == 0) {
      EXPECT_EQ(w->ucIconCanvas->CanvasEx.ColorIdxA(), 12) << "the pick";
    }
    if (c.oneShot == ToolSetHotSpot) {
      EXPECT_EQ(g_oIcon.HotSpotX(0), 20) << "the hot spot";
    }
    // The waiting pixels merge where they float.
    w->mnuFrameSelection[FrameSelectionMerge]->trigger();
    int x = 0, y = 0, sw = 0, sh = 0;
    w->ucIconCanvas->GetSelectionInfo(x, y, sw, sh);
    EXPECT_EQ(Color().hDIB()->Value(x + 1, y + 1), 9u);
  }
}

// The position panel names the selection as it is after a command: Undo
// puts the text box back at the origin, Escape drops the selection.
TEST_F(Tools, ThePositionPanelFollowsTheSelectionAfterUndoAndEscape) {
  Open({{32, 32, 8}});
  Tool(ToolText);
  w->txtText->setText("W");
  int x = 0, y = 0, bw = 0, bh = 0;
  w->ucIconCanvas->GetSelectionInfo(x, y, bw, bh);
  ASSERT_GT(bw, 0);
  const std::string size = std::to_string(bw) + "x" + std::to_string(bh);
  Drag(0, 0, 0, 16);
  Hover(1, 17);
  ASSERT_EQ(Info2(), "0,16 " + size);
  w->mnuFrameSelection[FrameSelectionMerge]->trigger();  // merged: a state to undo
  w->mnuEdit[EditUndo]->trigger();
  EXPECT_EQ(SelectionText(), "0,0 " + size);
  EXPECT_EQ(Info2(), "0,0 " + size);

  Tool(ToolSelectionFrame);
  Drag(12, 14, 22, 24);
  Hover(15, 15);
  ASSERT_EQ(Info2(), "12,14 11x11");
  Key(Qt::Key_Escape);
  EXPECT_FALSE(HasSelection());
  EXPECT_EQ(Info2(), "");
}

// The popup of Merge, Cut, Copy and Paste opens on a right press inside the
// selection; the text tool's holds Merge and Cancel only.
TEST_F(Tools, ARightPressInsideTheSelectionOpensThePopup) {
  Open({{32, 32, 8}});
  QMenu* popup = w->mnuFrameSelectionTop;
  Tool(ToolSelectionFrame);
  Drag(2, 2, 10, 10);
  Click(20, 20, 2);
  EXPECT_FALSE(popup->isVisible()) << "outside the selection";
  Click(5, 5, 2);
  ASSERT_TRUE(popup->isVisible());
  EXPECT_EQ(popup->defaultAction(), w->mnuFrameSelection[FrameSelectionMerge]);
  for (size_t i = 0; i < w->mnuFrameSelection.size(); ++i) EXPECT_TRUE(w->mnuFrameSelection[i]->isVisible()) << i;
  popup->hide();

  Tool(ToolText);
  w->txtText->setText("Ab");
  Click(0, 0, 2);
  ASSERT_TRUE(popup->isVisible());
  std::vector<std::string> visible;
  for (QAction* a : popup->actions())
    if (a->isVisible()) visible.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  EXPECT_EQ(visible, (std::vector<std::string>{"合并", "-", "取消"}));
  popup->hide();
}

TEST_F(Tools, CutAndClearAreEnabledExactlyWhileASelectionExists) {
  Open({{32, 32, 8}});
  auto enabled = [&] {
    const bool cut = w->mnuEdit[EditCut]->isEnabled();
    EXPECT_EQ(w->mnuEdit[EditClear]->isEnabled(), cut);
    EXPECT_EQ(w->ucToolbarMain->IsButtonEnabled(MainCut), cut);
    return cut;
  };
  EXPECT_FALSE(enabled());
  Tool(ToolSelectionFrame);
  Drag(1, 1, 4, 4);
  EXPECT_TRUE(enabled());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(enabled());
  w->mnuEdit[EditSelectAll]->trigger();
  EXPECT_TRUE(enabled());
  Tool(ToolPencil);
  EXPECT_FALSE(enabled());
}

TEST_F(Tools, LeavingTheCanvasEmptiesBothPanels) {
  Open({{16, 16, 8}});
  SetPixel(2, 2, 15);
  Tool(ToolColorSelector);
  Hover(2, 2);
  ASSERT_EQ(Info3(), "RGB: 0,0,0 Entry: 15");
  ASSERT_TRUE(w->ucPalettePicker->CursorShown());
  Send(QEvent::MouseMove, QPointF(-5, -5), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(Info2(), "");
  EXPECT_EQ(Info3(), "");
  EXPECT_FALSE(w->ucPalettePicker->CursorShown());
}

// The preview shows the format at 1:1, centred, on the screen colour.
TEST_F(Tools, ThePreviewShowsTheFormatCentred) {
  Open({{16, 16, 32}});
  SetPixel(0, 0, 0xFFFF0000);
  SetPixel(15, 15, 0xFF0000FF);
  w->picPreview_Paint();
  const QImage& s = w->picPreview->Surface();
  const int x0 = platform::RoundEven((w->picPreview->ScaleWidth() - 16) * 0.5);
  const int y0 = platform::RoundEven((w->picPreview->ScaleHeight() - 16) * 0.5);
  EXPECT_EQ(s.pixel(x0, y0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(s.pixel(x0 + 15, y0 + 15) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(s.pixel(x0 + 5, y0 + 5), qRgb(150, 200, 250)) << "a transparent pixel shows the screen colour";
  EXPECT_EQ(s.pixel(x0 - 1, y0), qRgb(150, 200, 250));
}

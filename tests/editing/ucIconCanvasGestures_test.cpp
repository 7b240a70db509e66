#include <gtest/gtest.h>

#include <QEvent>

#include "editing/ucIconCanvas.h"
#include "tests/editing/CanvasFixtures.h"

namespace {

using namespace canvasfx;
using Strings = std::vector<std::string>;

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;  // COLORREF
constexpr uint32_t kScreen = 0x96C8FA;

struct Gestures : Canvas {
  // An 8 x 8 24-bit format at zoom 30; colour A red, colour B green.
  void SetUp() override {
    Load(8, 8, 24);
    canvas.CanvasEx.ColorLngA(kRed);
    canvas.CanvasEx.ColorLngB(kGreen);
  }
  uint32_t Pixel(int x, int y) { return XOR().hDIB()->Value(x, y); }
  uint32_t Mask(int x, int y) { return AND().hDIB()->Value(x, y); }
  void Paint(int x, int y, uint32_t rgb) {
    XOR().hDIB()->SetValue(x, y, rgb);
    AND().hDIB()->SetValue(x, y, 0);
  }
  void UseTool(int tool) {
    canvas.SetTool(tool);
    canvas.Initialize();
    events.clear();
  }
};

TEST_F(Gestures, PencilStrokePaintsWhileDraggedAndReportsOneChangeAtRelease) {
  UseTool(ToolPencil);
  Press(At(1, 1));
  EXPECT_EQ(events, (Strings{"CanvasChange", "MouseMove", "MouseDown"}));
  EXPECT_EQ(Pixel(1, 1), 0xFF0000u);  // a click already leaves a dot
  events.clear();
  Move(At(4, 1));
  EXPECT_EQ(events, (Strings{"CanvasChange", "MouseMove"}));
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(Pixel(x, 1), 0xFF0000u) << x;
  EXPECT_EQ(Mask(4, 1), 0u);
  events.clear();
  Release(At(4, 1));
  EXPECT_EQ(events, (Strings{"CanvasChange", "IconChange", "MouseUp"}));
  EXPECT_EQ(Pixel(0, 1), 0u);
  EXPECT_EQ(Pixel(5, 1), 0u);
  EXPECT_EQ(Mask(5, 1), 1u);
  // The frame shows the stroke.
  EXPECT_EQ(BufferAt(canvas, 2, 1), 0xFF0000u);
  EXPECT_EQ(BufferAt(canvas, 5, 1), kScreen);
}

TEST_F(Gestures, RightButtonPaintsInColourBAndTheHoverFootprintKeepsIt) {
  UseTool(ToolPencil);
  Drag(2, 2, 2, 2, 2);
  EXPECT_EQ(Pixel(2, 2), 0x00FF00u);
  EXPECT_TRUE(canvas.CanvasEx.SwapColors());
  // Hover: the first move only takes the capture, the second shows the footprint in colour B.
  Hover(At(5, 5));
  EXPECT_EQ(BufferAt(canvas, 5, 5), kScreen);
  Hover(At(5, 5));
  EXPECT_EQ(BufferAt(canvas, 5, 5), 0x00FF00u);
  EXPECT_EQ(Pixel(5, 5), 0u);  // the format is untouched
  // Leaving the box: MouseMove outside, a redraw without the pointer, MouseOut.
  events.clear();
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(canvas.picCanvas(), &leave);
  EXPECT_EQ(events, (Strings{"CanvasChange", "MouseMove", "CanvasChange", "MouseOut"}));
  EXPECT_EQ(BufferAt(canvas, 5, 5), kScreen);
  int xd, yd, xc, yc;
  canvas.GetMouseInfo(xd, yd, xc, yc);
  EXPECT_LT(xc, 0);
}

TEST_F(Gestures, LineIsRedrawnFromThePressPointAtEveryMove) {
  UseTool(ToolStraightLine);
  Press(At(1, 1));
  Move(At(6, 1));
  Move(At(1, 6));
  Release(At(1, 6));
  for (int y = 1; y <= 6; ++y) EXPECT_EQ(Pixel(1, y), 0xFF0000u) << y;
  for (int x = 2; x <= 6; ++x) EXPECT_EQ(Pixel(x, 1), 0u) << x;  // the earlier line is gone
  EXPECT_EQ(Count("IconChange"), 1);
}

TEST_F(Gestures, EraserChangesOnlyPixelsOfThePrimaryColourAtThePress) {
  Paint(1, 3, 0xFF0000);  // red: matches colour A
  Paint(2, 3, 0x00FF00);  // green: does not
  UseTool(ToolEraser);
  canvas.CanvasEx.ColorLngB(kWhite);
  Press(At(0, 3));
  Move(At(4, 3));
  Release(At(4, 3));
  EXPECT_EQ(Pixel(1, 3), 0xFFFFFFu);
  EXPECT_EQ(Pixel(2, 3), 0x00FF00u);
  EXPECT_EQ(Pixel(0, 3), 0u);
  EXPECT_EQ(Mask(0, 3), 1u);
}

TEST_F(Gestures, FloodFillChangesTheFormatAtThePress) {
  UseTool(ToolFloodFill);
  Press(At(3, 3));
  EXPECT_EQ(events, (Strings{"CanvasChange", "IconChange", "MouseDown"}));
  EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(7, 7), 0xFF0000u);
  EXPECT_EQ(Mask(7, 7), 0u);
  events.clear();
  Release(At(3, 3));
  EXPECT_EQ(events, (Strings{"MouseUp"}));
}

TEST_F(Gestures, ReleaseOutsideTheBoxEndsTheStrokeThenReportsMouseOut) {
  UseTool(ToolBrush);
  Press(At(7, 7));
  events.clear();
  Release(QPointF(-3, 400));
  EXPECT_EQ(events, (Strings{"CanvasChange", "IconChange", "MouseUp", "CanvasChange", "MouseOut"}));
  EXPECT_EQ(Pixel(7, 7), 0xFF0000u);
}

TEST_F(Gestures, RubberBandInvertsEachPixelOfItsOutlineOnce) {
  struct Case {
    int x0, y0, x1, y1;
    std::vector<std::pair<int, int>> inverted, kept;
  } cases[] = {
      {2, 1, 2, 4, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}, {{1, 2}, {3, 2}, {2, 5}, {2, 0}}},
      {3, 3, 3, 3, {{3, 3}}, {{2, 3}, {4, 3}, {3, 4}}},
      {1, 1, 4, 3, {{1, 1}, {4, 1}, {1, 3}, {4, 3}, {2, 1}, {1, 2}, {4, 2}, {3, 3}}, {{2, 2}, {3, 2}, {5, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x0 * 1000 + c.y0 * 100 + c.x1 * 10 + c.y1);
    UseTool(ToolSelectionFrame);
    Press(At(c.x0, c.y0));
    Move(At(c.x1, c.y1));
    for (auto [x, y] : c.inverted) EXPECT_EQ(BufferAt(canvas, x, y), kScreen ^ 0xFFFFFFu) << x << "," << y;
    for (auto [x, y] : c.kept) EXPECT_EQ(BufferAt(canvas, x, y), kScreen) << x << "," << y;
    Release(At(c.x1, c.y1));
  }
}

TEST_F(Gestures, FloatingThirtyTwoBitSelectionPreviewsTheMergeAtTheToolsAlpha) {
  Load(4, 4, 32);
  canvas.CanvasEx.ColorScreen(0x000000);
  XOR().hDIB()->SetValue(0, 0, 0xFFFFFFFF);
  canvas.CanvasEx.Alpha(128);
  UseTool(ToolSelectionFrame);
  Drag(0, 0, 0, 0);
  Drag(0, 0, 2, 2);
  const uint32_t v = BufferAt(canvas, 2, 2);
  EXPECT_NEAR(int(v & 0xFF), 128, 1);  // half white over the black screen
  EXPECT_EQ(BufferAt(canvas, 0, 0), 0u);  // the hole
}

TEST_F(Gestures, PressOnTheBorderStartsNothing) {
  UseTool(ToolPencil);
  Press(QPointF(1, 1));
  Release(QPointF(-5, 1));
  EXPECT_EQ(Count("MouseDown"), 0);
  EXPECT_EQ(Count("MouseUp"), 0);
  EXPECT_EQ(Count("IconChange"), 0);
  EXPECT_EQ(Count("MouseOut"), 1);
  EXPECT_EQ(Pixel(0, 0), 0u);
}

TEST_F(Gestures, ScreenColourStrokeOnThirtyTwoBitsLowersAlphaAtRelease) {
  Load(4, 4, 32);
  XOR().hDIB()->SetValue(1, 1, 0xFF112233);
  XOR().hDIB()->SetValue(2, 1, 0xFF112233);
  canvas.CanvasEx.IsAScreen(true);
  canvas.CanvasEx.Alpha(128);
  UseTool(ToolPencil);
  Press(At(1, 1));
  Move(At(2, 1));
  EXPECT_EQ(BufferAt(canvas, 1, 1) == 0x112233u, false);  // shown in the screen colour while dragged
  Release(At(2, 1));
  EXPECT_EQ(Pixel(1, 1), 0x7F112233u);  // the colour stays, the alpha drops by the tool's alpha
  EXPECT_EQ(Pixel(2, 1), 0x7F112233u);
  EXPECT_EQ(Count("IconChange"), 1);
}

TEST_F(Gestures, DragMakesASelectionCoveringBothEndPixels) {
  struct Case {
    int x0, y0, x1, y1;
    int sx1, sy1, sx2, sy2;
  } cases[] = {
      {5, 5, 2, 3, 2, 3, 6, 6},
      {2, 3, 5, 5, 2, 3, 6, 6},
      {4, 6, 4, 6, 4, 6, 5, 7},  // a click selects one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x0 * 10 + c.y0);
    UseTool(ToolSelectionFrame);
    Drag(c.x0, c.y0, c.x1, c.y1);
    int x, y, w, h;
    canvas.GetSelectionInfo(x, y, w, h);
    EXPECT_EQ(x, c.sx1);
    EXPECT_EQ(y, c.sy1);
    EXPECT_EQ(w, c.sx2 - c.sx1);
    EXPECT_EQ(h, c.sy2 - c.sy1);
    EXPECT_EQ(canvas.oFrameSelectionXOR()->Width(), c.sx2 - c.sx1);
    EXPECT_EQ(canvas.CursorName(), "CURSOR_MOVE");
  }
}

TEST_F(Gestures, SelectionIsLiftedMovedAndItsFrameMarches) {
  Paint(1, 1, 0xFF0000);
  UseTool(ToolSelectionFrame);
  Press(At(1, 1));
  EXPECT_EQ(events, (Strings{"SelectionChange", "CanvasChange", "MouseMove", "MouseDown"}));
  events.clear();
  Move(At(2, 2));
  Release(At(2, 2));
  EXPECT_EQ(events, (Strings{"CanvasChange", "MouseMove", "CanvasChange", "SelectionChange", "MouseUp"}));
  ASSERT_NE(canvas.oFrameSelectionXOR(), nullptr);
  EXPECT_EQ(canvas.oFrameSelectionXOR()->hDIB()->Value(0, 0), 0xFF0000u);
  EXPECT_EQ(canvas.oFrameSelectionAND()->hDIB()->Value(1, 1), 1u);

  // A drag inside moves it by whole pixels; the source shows the hole, the format is unchanged.
  events.clear();
  Drag(1, 1, 4, 5);
  EXPECT_EQ(Count("SelectionChange"), 0);
  EXPECT_EQ(Count("IconChange"), 0);
  int x, y, w, h;
  canvas.GetSelectionInfo(x, y, w, h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({4, 5, 2, 2}));
  EXPECT_EQ(BufferAt(canvas, 1, 1), kScreen);
  EXPECT_EQ(BufferAt(canvas, 4, 5), 0xFF0000u);
  EXPECT_EQ(BufferAt(canvas, 5, 6), kScreen);  // transparent floating pixel
  EXPECT_EQ(Pixel(1, 1), 0xFF0000u);

  // The marching ants: each tick repaints the frame with the next brush.
  const int z = canvas.Zoom();
  std::vector<uint32_t> before;
  for (int k = 0; k < 8; ++k) before.push_back(SurfaceAt(canvas, 2 + 4 * z + k, 2 + 5 * z));
  events.clear();
  canvas.tmrSelection_Timer();
  EXPECT_EQ(canvas.SelectionRect().Phase(), 1);
  EXPECT_TRUE(events.empty());
  std::vector<uint32_t> after;
  for (int k = 0; k < 8; ++k) after.push_back(SurfaceAt(canvas, 2 + 4 * z + k, 2 + 5 * z));
  EXPECT_NE(before, after);
  for (uint32_t v : after) EXPECT_TRUE(v == 0 || v == 0xFFFFFF);

  // A left press outside drops it; the format keeps its pixels.
  events.clear();
  Drag(0, 7, 0, 7, 2);  // the right button neither drops nor makes one
  EXPECT_EQ(Count("SelectionChange"), 0);
  events.clear();
  Press(At(0, 7));
  EXPECT_EQ(events.front(), "SelectionChange");
  Release(At(0, 7));
  canvas.GetSelectionInfo(x, y, w, h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 7, 1, 1}));
  EXPECT_EQ(Pixel(1, 1), 0xFF0000u);
}

TEST_F(Gestures, SelectionDragHoldsThePointerInsideTheBox) {
  UseTool(ToolSelectionFrame);
  Press(At(3, 3));
  Move(QPointF(-50, -50));
  Release(QPointF(-50, -50));
  int x, y, w, h;
  canvas.GetSelectionInfo(x, y, w, h);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 4, 4}));
  EXPECT_EQ(Count("MouseOut"), 0);  // a held pointer never left the box
}

TEST_F(Gestures, TimerBlinksTheHotSpotOnlyWithTheHotSpotTool) {
  UseTool(ToolPencil);
  canvas.tmrSelection_Timer();
  EXPECT_TRUE(events.empty());
  UseTool(ToolSetHotSpot);
  icon.HotSpotX(0, 1);
  icon.HotSpotY(0, 1);
  canvas.tmrSelection_Timer();
  EXPECT_EQ(events, (Strings{"CanvasChange"}));
  EXPECT_EQ(BufferAt(canvas, 1, 1), kScreen);  // no capture: nothing drawn
  Hover(At(5, 5));
  canvas.tmrSelection_Timer();
  const uint32_t first = BufferAt(canvas, 1, 1);
  EXPECT_TRUE(first == 0 || first == 0xFFFFFF);
  EXPECT_EQ(BufferAt(canvas, 5, 5), first ^ 0xFFFFFFu);
  canvas.tmrSelection_Timer();
  EXPECT_EQ(BufferAt(canvas, 1, 1), first ^ 0xFFFFFFu);
  EXPECT_EQ(BufferAt(canvas, 5, 5), first);
}

TEST_F(Gestures, TextBoxMovesWithTheLeftButtonOnly) {
  canvas.CanvasEx.Text("A");
  UseTool(ToolText);
  canvas.Refresh();
  int x, y, w, h;
  canvas.GetSelectionInfo(x, y, w, h);
  if (w <= 0 || h <= 0) GTEST_SKIP() << "no font to measure text with";
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  Drag(0, 0, 2, 1, 2);
  int x2, y2, w2, h2;
  canvas.GetSelectionInfo(x2, y2, w2, h2);
  EXPECT_EQ(x2, 0);
  Drag(0, 0, 2, 1);
  canvas.GetSelectionInfo(x2, y2, w2, h2);
  EXPECT_EQ(x2, 2);
  EXPECT_EQ(y2, 1);
  // The format keeps its pixels until the text is merged.
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Pixel(i, j), 0u);
  EXPECT_EQ(Count("IconChange"), 0);
}

}  // namespace

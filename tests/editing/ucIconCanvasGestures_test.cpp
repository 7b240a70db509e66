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
    canvas.CanvasEx.SetColorLngA(kRed);
    canvas.CanvasEx.SetColorLngB(kGreen);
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
  canvas.CanvasEx.SetColorLngB(kWhite);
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
  canvas.CanvasEx.SetColorScreen(0x000000);
  XOR().hDIB()->SetValue(0, 0, 0xFFFFFFFF);
  canvas.CanvasEx.SetAlpha(128);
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
  canvas.CanvasEx.SetIsAScreen(true);
  canvas.CanvasEx.SetAlpha(128);
  UseTool(ToolPencil);
  Press(At(1, 1));
  Move(At(2, 1));
  // While dragged the stroke shows the screen colour laid on at the tool's alpha.
  auto Mix = [](uint32_t over, uint32_t under, int shift) {
    const int a = int((over >> shift) & 0xFF), b = int((under >> shift) & 0xFF);
    return (a * 128 + b * 127 + 127) / 255;
  };
  for (int x : {1, 2})
    for (int shift : {0, 8, 16}) {
      const int shown = int((BufferAt(canvas, x, 1) >> shift) & 0xFF);
      EXPECT_NEAR(shown, Mix(kScreen, 0x112233u, shift), 1) << x << " " << shift;
    }
  EXPECT_EQ(BufferAt(canvas, 3, 1), kScreen);  // untouched: the screen colour shows through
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
  icon.SetHotSpotX(0, 1);
  icon.SetHotSpotY(0, 1);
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
  canvas.CanvasEx.SetText("A");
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

// The host's path back from a one-shot tool: Select all or a lift, then the
// colour selector, then another tool, with no Initialize between.
TEST_F(Gestures, LeavingTheSelectionToolDropsTheFloatingStateForTheNextTool) {
  auto Lift1x1 = [this] {
    UseTool(ToolSelectionFrame);
    Drag(6, 6, 6, 6);  // the backup becomes a 1 x 1 floating pair
    events.clear();
  };
  auto Away = [this](int tool) {
    canvas.SetTool(ToolColorSelector);
    canvas.SetTool(tool);
    events.clear();
  };
  {
    SCOPED_TRACE("a line drawn in three moves leaves only its last position");
    Lift1x1();
    Away(ToolStraightLine);
    Press(At(0, 0));
    Move(At(5, 0));
    Move(At(5, 5));
    Move(At(0, 5));
    Release(At(0, 5));
    int red = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) red += Pixel(x, y) == 0xFF0000u;
    EXPECT_EQ(red, 6);
    for (int y = 0; y <= 5; ++y) EXPECT_EQ(Pixel(0, y), 0xFF0000u) << y;
  }
  {
    SCOPED_TRACE("an unmerged flip of Select all never reaches the format");
    Load(8, 8, 24);
    canvas.CanvasEx.SetColorLngA(kRed);
    Paint(0, 0, 0x123456);
    canvas.SelectAll();
    canvas.FlipHorizontaly();
    Away(ToolPencil);
    Drag(4, 4, 4, 4);
    EXPECT_EQ(Pixel(0, 0), 0x123456u);
    EXPECT_EQ(Pixel(7, 0), 0u);
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
  }
  {
    SCOPED_TRACE("the eraser's region comes from the whole format");
    Load(8, 8, 24);
    canvas.CanvasEx.SetColorLngA(kRed);
    canvas.CanvasEx.SetColorLngB(kGreen);
    Paint(2, 2, 0xFF0000);
    Paint(3, 2, 0xFF0000);
    Lift1x1();
    Away(ToolEraser);
    Drag(2, 2, 3, 2);
    EXPECT_EQ(Pixel(2, 2), 0x00FF00u);
    EXPECT_EQ(Pixel(3, 2), 0x00FF00u);
  }
  {
    SCOPED_TRACE("the dropped selection is reported; changing tools with none raises nothing");
    Lift1x1();
    canvas.SetTool(ToolPencil);
    EXPECT_EQ(events, (Strings{"SelectionChange"}));
    int x, y, w, h;
    canvas.GetSelectionInfo(x, y, w, h);
    EXPECT_EQ(w, 0);
    events.clear();
    canvas.SetTool(ToolSelectionFrame);
    canvas.SetTool(ToolBrush);
    EXPECT_TRUE(events.empty());
  }
}

// A popup menu opened from MouseDown takes the release, which then never
// reaches the picture box.
TEST_F(Gestures, AGestureWhoseReleaseNeverArrivesEndsOnLeaveOrAtTheNextPress) {
  UseTool(ToolPencil);
  Press(At(3, 3), 2);
  ASSERT_EQ(Pixel(3, 3), 0x00FF00u);
  events.clear();
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(canvas.picCanvas(), &leave);
  EXPECT_EQ(events, (Strings{"CanvasChange", "IconChange", "MouseUp", "CanvasChange", "MouseOut"}));
  // Hovering again shows the footprint, and leaving again says so.
  Hover(At(5, 5));
  Hover(At(5, 5));
  EXPECT_EQ(BufferAt(canvas, 5, 5), 0x00FF00u);  // colour B, as the last press left it
  events.clear();
  QCoreApplication::sendEvent(canvas.picCanvas(), &leave);
  EXPECT_EQ(events, (Strings{"CanvasChange", "MouseMove", "CanvasChange", "MouseOut"}));
  EXPECT_EQ(BufferAt(canvas, 5, 5), kScreen);  // the footprint is gone

  // The next press ends a lost one first, and its stroke starts from the committed dot.
  Press(At(6, 6), 2);
  events.clear();
  Press(At(1, 1), 1);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(Strings(events.begin(), events.begin() + 3), (Strings{"CanvasChange", "IconChange", "MouseUp"}));
  EXPECT_EQ(events.back(), "MouseDown");
  Release(At(1, 1), 1);
  EXPECT_EQ(Pixel(6, 6), 0x00FF00u);
  EXPECT_EQ(Pixel(3, 3), 0x00FF00u);
  EXPECT_EQ(Pixel(1, 1), 0xFF0000u);
}

TEST_F(Gestures, OnlyALeftPressHoldsThePointerInside) {
  UseTool(ToolSelectionFrame);
  Drag(2, 2, 4, 4);
  Press(At(3, 3), 2);  // where the host opens its menu
  Move(QPointF(-50, -50), 2);
  int xd, yd, xc, yc;
  canvas.GetMouseInfo(xd, yd, xc, yc);
  EXPECT_LT(xc, 0);
  EXPECT_LT(yc, 0);
  Release(QPointF(-50, -50), 2);
}

TEST_F(Gestures, AtZoomOneAClickOnTheCornerPixelSelectsThatPixel) {
  Load(8, 8, 24, 13, 13);
  ASSERT_EQ(canvas.Zoom(), 1);
  UseTool(ToolSelectionFrame);
  for (QPointF p : {QPointF(2, 2), QPointF(9, 9)}) {
    SCOPED_TRACE(p.x());
    Press(p);
    Release(p);
    int x, y, w, h;
    canvas.GetSelectionInfo(x, y, w, h);
    const int k = int(p.x()) - 2;
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({k, k, 1, 1}));
  }
}

// The fill starts at the pressed pixel, even when the last move reported another one.
TEST_F(Gestures, FloodFillSeedsAtThePressedPixel) {
  for (int y = 0; y < 8; ++y)
    for (int x = 4; x < 8; ++x) Paint(x, y, 0x0000FF);
  UseTool(ToolFloodFill);
  int reported = -1;
  QObject::connect(&canvas, &ucIconCanvas::MouseDown, [&](int, int, int X, int, bool) { reported = X; });
  Hover(At(1, 1));
  Press(At(6, 6));
  EXPECT_EQ(reported, 6);
  EXPECT_EQ(Pixel(6, 6), 0xFF0000u);
  EXPECT_EQ(Pixel(7, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(1, 1), 0u);
  EXPECT_EQ(Pixel(3, 7), 0u);
}

}  // namespace


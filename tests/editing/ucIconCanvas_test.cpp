/*
 * Tests for ucIconCanvas layout, rendering, tool cursors and behaviour without a document. The
 * Canvas fixture's Load takes a format's width, height and bit depth, and optionally the control's
 * client size; it then loads a blank format into the control. Each test reads pixels back through
 * BufferAt, which gives the 1:1 frame, or SurfaceAt, which gives the zoomed picture box. Signals
 * are recorded in events and tallied with Count. Table-driven tests loop over cases under
 * SCOPED_TRACE so that a failure names its case.
 */
#include "editing/ucIconCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Edge.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/SysColor.h"
#include "tests/editing/CanvasFixtures.h"

namespace {

using namespace canvasfx;
using Canvas = canvasfx::Canvas;

constexpr uint32_t kSilver = 0xC0C0C0, kGrey = 0x808080;
constexpr uint32_t kScreen = 0x96C8FA;  // screen colour 16435350 as R, G, B

TEST_F(Canvas, ZoomAndPictureBoxFollowTheControlAndTheFormat) {
  // cw, ch give the control's client size and w, h the format's. The expected box is w * zoom + 5
  // wide and centred. For example, a 250 x 250 control with a 32 x 32 format gives zoom 7, so the
  // box is 32 * 7 + 5 = 229 wide and starts at (250 - 229) / 2 = 10.
  struct Case {
    int cw, ch, w, h, zoom, left, top, pw, ph;
  } cases[] = {
      {250, 250, 32, 32, 7, 10, 10, 229, 229},
      {100, 203, 16, 32, 5, 7, 19, 85, 165},
      {60, 60, 48, 48, 1, 3, 3, 53, 53},  // too small for the format: shown at 1:1, never at zoom 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cw);
    Load(c.w, c.h, 8, c.cw, c.ch);
    EXPECT_EQ(canvas.Zoom(), c.zoom);
    EXPECT_EQ(canvas.picCanvas()->geometry(), QRect(c.left, c.top, c.pw, c.ph));
    EXPECT_EQ(canvas.SelectionRect().ScaleFactor(), float(c.zoom));
    // The zoomed surface is the picture box's own size, so its width equals pw.
    EXPECT_EQ(canvas.CanvasSurface().Width(), c.pw);
  }
}

// With no format the box stays 5 x 5 and is centred: (101 - 5) / 2 = 48 and (61 - 5) / 2 = 28.
TEST_F(Canvas, BeforeAnyFormatTheBoxIsFiveByFiveAndNothingIsRaised) {
  canvas.resize(101, 61);
  canvas.show();  // a shown control lays itself out on every resize
  canvas.Initialize();
  canvas.Refresh();
  EXPECT_EQ(canvas.picCanvas()->geometry(), QRect(48, 28, 5, 5));
  EXPECT_TRUE(events.empty());
  // A document without formats behaves the same.
  canvas.SetIconSource(icon);
  canvas.Initialize();
  EXPECT_EQ(Count("SelectionChange"), 0);
}

TEST_F(Canvas, PictureBoxPixelsMapToImagePixelsByZoom) {
  Load(32, 32, 8);
  ASSERT_EQ(canvas.Zoom(), 7);
  // Box x = 2 is image x = 0: the 2-pixel border is subtracted first, then the result is divided
  // by the zoom.
  EXPECT_EQ(canvas.pvCanvasToImage(2), 0.0f);
  EXPECT_EQ(int(std::floor(canvas.pvCanvasToImage(8))), 0);
  EXPECT_EQ(int(std::floor(canvas.pvCanvasToImage(9))), 1);
  // Box x = 1 lies in the border, so it maps to (1 - 2) / 7, just below zero, which floors to
  // column -1.
  EXPECT_FLOAT_EQ(canvas.pvCanvasToImage(1), -1.0f / 7);
  EXPECT_EQ(int(std::floor(canvas.pvCanvasToImage(1))), -1);
  // Presses on the picture box: the image area runs from 2 to 32 * 7 + 1.
  struct Case {
    float x;
    int column;  // -1: outside the image area, nothing is raised
  } cases[] = {{1, -1}, {2, 0}, {8, 0}, {9, 1}, {224, 31}, {225, 31}, {226, -1}};
  canvas.SetTool(ToolColorSelector);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // -2 is never a column, so a value left unchanged shows that MouseDown did not fire.
    int reported = -2;
    auto link = QObject::connect(&canvas, &ucIconCanvas::MouseDown, [&](int, int, int X, int, bool) { reported = X; });
    Press(QPointF(c.x, 100));
    Release(QPointF(c.x, 100));
    // The lambda captures the loop-local reported by reference, so it is disconnected before that
    // variable goes out of scope.
    QObject::disconnect(link);
    EXPECT_EQ(reported, c.column == -1 ? -2 : c.column);
  }
}

TEST_F(Canvas, FrameShowsTheFormatOverTheScreenColourWithBorderAndEdge) {
  // A client size of w * 4 + 5 by h * 4 + 5 is exactly large enough for zoom 4.
  Load(3, 2, 24, 3 * 4 + 5, 2 * 4 + 5);  // zoom 4
  ASSERT_EQ(canvas.Zoom(), 4);
  XOR().hDIB()->SetValue(0, 0, 0xFF0000);  // red, opaque
  AND().hDIB()->SetValue(0, 0, 0);
  XOR().hDIB()->SetValue(2, 1, 0x00FF00);  // green, opaque
  AND().hDIB()->SetValue(2, 1, 0);
  canvas.Refresh();
  EXPECT_EQ(Count("CanvasChange"), 1);

  // The 1:1 buffer.
  EXPECT_EQ(BufferAt(canvas, 0, 0), 0xFF0000u);
  EXPECT_EQ(BufferAt(canvas, 1, 0), kScreen);
  EXPECT_EQ(BufferAt(canvas, 2, 1), 0x00FF00u);
  // Enlarged: image pixel (k, j) covers picture pixels 2 + 4k .. 5 + 4k.
  EXPECT_EQ(SurfaceAt(canvas, 2, 2), 0xFF0000u);
  EXPECT_EQ(SurfaceAt(canvas, 5, 5), 0xFF0000u);
  EXPECT_EQ(SurfaceAt(canvas, 6, 2), kScreen);
  EXPECT_EQ(SurfaceAt(canvas, 10, 6), 0x00FF00u);
  EXPECT_EQ(SurfaceAt(canvas, 13, 9), 0x00FF00u);
  // The last grid line's place (grid hidden), the silver ring and the raised edge.
  const int pw = 3 * 4 + 5, ph = 2 * 4 + 5;
  // pw - 3 = 2 + 3 * 4 is the place of the right-hand grid line. With the grid hidden it is drawn
  // silver, like the ring at pw - 2 and at 1.
  EXPECT_EQ(SurfaceAt(canvas, pw - 3, 4), kSilver);
  EXPECT_EQ(SurfaceAt(canvas, 4, ph - 3), kSilver);
  EXPECT_EQ(SurfaceAt(canvas, pw - 3, ph - 3), kSilver);
  EXPECT_EQ(SurfaceAt(canvas, 1, 4), kSilver);
  EXPECT_EQ(SurfaceAt(canvas, pw - 2, 4), kSilver);
  // The outermost ring is a raised edge: the highlight colour on the left and top, the shadow
  // colour on the right and bottom.
  EXPECT_EQ(SurfaceAt(canvas, 0, 4), Rgb(platform::GetSysColor(platform::COLOR_BTNHIGHLIGHT)));
  EXPECT_EQ(SurfaceAt(canvas, pw - 1, 4), Rgb(platform::GetSysColor(platform::COLOR_BTNSHADOW)));
  EXPECT_EQ(SurfaceAt(canvas, 4, ph - 1), Rgb(platform::GetSysColor(platform::COLOR_BTNSHADOW)));

  // PaintCanvas hands over the same 1:1 frame.
  cDIB host;
  host.Create(5, 4, 24);
  canvas.PaintCanvas(host.hdc(), 1, 1);
  EXPECT_EQ(host.hDIB()->Value(1, 1), 0xFF0000u);
  EXPECT_EQ(host.hDIB()->Value(2, 1), kScreen);
  EXPECT_EQ(host.hDIB()->Value(3, 2), 0x00FF00u);
}

TEST_F(Canvas, ThirtyTwoBitPixelsBlendWithTheScreenColour) {
  Load(2, 1, 32);
  canvas.CanvasEx.SetColorScreen(0x000000);
  // An alpha of 0x80 over a black screen should give about 128 in every channel, and equal blue
  // and green show the mix is grey.
  XOR().hDIB()->SetValue(0, 0, 0x80FFFFFF);  // white at half alpha
  XOR().hDIB()->SetValue(1, 0, 0xFF0000FF);  // opaque blue
  canvas.Refresh();
  const uint32_t half = BufferAt(canvas, 0, 0);
  EXPECT_NEAR(int(half & 0xFF), 128, 1);
  EXPECT_EQ(half & 0xFF, (half >> 8) & 0xFF);
  EXPECT_EQ(BufferAt(canvas, 1, 0), 0x0000FFu);
}

TEST_F(Canvas, GridIsDottedOnEveryPixelEdgeAndLeavesNoTraceWhenHidden) {
  Load(2, 2, 8, 2 * 3 + 5, 2 * 3 + 5);  // zoom 3
  ASSERT_EQ(canvas.Zoom(), 3);
  canvas.SetShowGrid(true);
  EXPECT_EQ(Count("CanvasChange"), 0);  // no redraw until Refresh
  canvas.Refresh();
  // Lines at 2, 5 and 8; the brush's 1 bits are silver, its 0 bits grey, aligned to the box.
  auto expected = [](int x, int y) {
    // The brush alternates rows 0x55 and 0xAA, and bit 7 - (x & 7) picks the colour. At (2, 2) the
    // row is 0x55 and bit 5 is 0, so that pixel is grey.
    const uint8_t row = (y & 1) ? 0xAA : 0x55;
    return ((row >> (7 - (x & 7))) & 1) ? kSilver : kGrey;
  };
  for (int k : {2, 5, 8})
    for (int t = 2; t <= 8; ++t) {
      SCOPED_TRACE(k * 100 + t);
      EXPECT_EQ(SurfaceAt(canvas, k, t), expected(k, t));
      EXPECT_EQ(SurfaceAt(canvas, t, k), expected(t, k));
    }
  EXPECT_EQ(SurfaceAt(canvas, 3, 3), kScreen);  // inside a pixel: the blank format shows the screen
  canvas.SetShowGrid(false);
  canvas.Refresh();
  // Hiding the grid leaves only the last line's place silver; the inner line at 2 shows the screen
  // colour again.
  for (int t = 1; t <= 9; ++t) {
    EXPECT_EQ(SurfaceAt(canvas, 8, t), kSilver);
    EXPECT_EQ(SurfaceAt(canvas, t, 8), kSilver);
  }
  EXPECT_EQ(SurfaceAt(canvas, 2, 2), kScreen);
}

TEST_F(Canvas, ToolSetsTheCursorAndNothingElse) {
  Load(4, 4, 8);
  struct Case {
    int tool;
    const char* cursor;
  } cases[] = {{1, "CURSOR_FRAMESELECTION"}, {2, "CURSOR_PENCIL"}, {3, "CURSOR_POINTER"}, {7, "CURSOR_FLOODFILL"},
               {8, "CURSOR_POINTER"}, {9, "CURSOR_COLORSELECTOR"}, {10, "CURSOR_POINTER"}};
  for (const Case& c : cases) {
    canvas.SetTool(c.tool);
    EXPECT_EQ(canvas.Tool(), c.tool);
    EXPECT_EQ(canvas.CursorName(), c.cursor);
  }
  // Switching tools changes only the cursor, so no signal is raised.
  EXPECT_TRUE(events.empty());
}

TEST(CanvasCursors, EveryCursorHasItsHotSpot) {
  struct Case {
    const char* name;
    int x, y;
  } cases[] = {{"CURSOR_FRAMESELECTION", 0, 0}, {"CURSOR_MOVE", 8, 8},        {"CURSOR_NODROP", 8, 8},
               {"CURSOR_PENCIL", 0, 16},        {"CURSOR_FLOODFILL", 1, 14}, {"CURSOR_COLORSELECTOR", 0, 17},
               {"CURSOR_POINTER", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ResourceArt art;
    ASSERT_TRUE(platform::LoadResourceArt(c.name, art));
    // Every cursor image is 32 x 32, and its hot spot must fall inside that image.
    EXPECT_EQ(art.image.size(), QSize(32, 32));
    EXPECT_EQ(art.hotX, c.x);
    EXPECT_EQ(art.hotY, c.y);
    // The hot spot is on the drawing, not in empty space.
    EXPECT_NE(qAlpha(art.image.pixel(c.x, c.y)), 0);
  }
}

TEST_F(Canvas, FloatingSelectionGettersAreNullOutsideTheSelectionTool) {
  Load(4, 4, 8);
  EXPECT_EQ(canvas.oFrameSelectionXOR(), nullptr);
  EXPECT_EQ(canvas.oFrameSelectionAND(), nullptr);
  // No floating pair exists under the default tool, so this reports false.
  EXPECT_FALSE(canvas.IsPrivateClipboardAvailable());
}

TEST(CanvasWithoutDocument, MembersDoNothing) {
  // A default-constructed canvas has no icon source, so Initialize and Refresh(true) must return
  // without drawing or raising CanvasChange.
  ucIconCanvas canvas;
  int n = 0;
  QObject::connect(&canvas, &ucIconCanvas::CanvasChange, [&] { ++n; });
  canvas.Initialize();
  canvas.Refresh(true);
  EXPECT_FALSE(canvas.IsPaletteBlackEntryAvailable(0));
  EXPECT_EQ(n, 0);
}

}  // namespace

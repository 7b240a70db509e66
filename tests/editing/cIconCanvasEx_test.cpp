/*
 * Unit tests for the canvas engine cIconCanvasEx, each on a fresh engine with no canvas widget.
 * They cover its default settings and how the colour for a paint target is chosen from colours A,
 * B and the screen colour. They also cover conversion between its red-in-the-low-byte colours and
 * ARGB, the rounding of RGB to HSV, the byte view over a 4-bit DIB, and a pencil stroke on a
 * 32-bit bitmap.
 */
#include "editing/cIconCanvasEx.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

// A new engine starts with A black at palette index 0 and B white at index 1, and with no screen
// colour on either side. Line, brush and eraser widths are 1, shape width is 0, alpha is 255 and
// every tolerance is zero. Font must already return a non-null object.
TEST(cIconCanvasEx, NewEngineHoldsTheDefaultSettings) {
  cIconCanvasEx e;
  EXPECT_EQ(e.ColorScreen(), 0u);
  EXPECT_FALSE(e.IsAScreen());
  EXPECT_FALSE(e.IsBScreen());
  EXPECT_EQ(e.ColorLngA(), 0u);
  EXPECT_EQ(e.ColorLngB(), 0xFFFFFFu);
  EXPECT_EQ(e.ColorIdxA(), 0);
  EXPECT_EQ(e.ColorIdxB(), 1);
  EXPECT_FALSE(e.SwapColors());
  EXPECT_EQ(e.StraightLineWidth(), 1);
  EXPECT_EQ(e.PixelMask(), PixelMaskAll);
  EXPECT_EQ(e.BrushLineWidth(), 1);
  EXPECT_EQ(e.EraserBrushLineWidth(), 1);
  EXPECT_EQ(e.ShapeLineWidth(), 0);
  EXPECT_EQ(e.Shape(), ShapeRectangle);
  EXPECT_EQ(e.Alpha(), 255);
  EXPECT_EQ(e.EraserTolerance(), 0);
  EXPECT_EQ(e.FillToleranceA(), 0);
  EXPECT_EQ(e.FillToleranceH(), 0);
  EXPECT_EQ(e.FillToleranceS(), 0);
  EXPECT_EQ(e.FillToleranceL(), 0);
  EXPECT_FALSE(e.Antialias());
  ASSERT_TRUE(e.Font());
  EXPECT_TRUE(e.Text().empty());
  EXPECT_FALSE(e.MaskImport());
  EXPECT_FALSE(e.MaskExport());
  EXPECT_FALSE(e.Import32bppOpaque());
  e.SetImport32bppOpaque(true);
  EXPECT_TRUE(e.Import32bppOpaque());
  // The font setter keeps the caller's object, so later changes through it count.
  auto f = std::make_shared<StdFont>();
  e.SetFont(f);
  f->Name = "DejaVu Sans";
  EXPECT_EQ(e.Font()->Name, "DejaVu Sans");
}

// which 0 asks for the primary colour and 1 for the secondary; swapping exchanges A and B first. A
// side flagged as screen gives black on the colour target, ColorScreen with the given alpha on
// ARGB, and white on the mask; a plain colour gives black on the mask. For example, A = 0x0000FF
// on the colour target comes back as 0xFFFF0000: red moves up to bits 16-23 and alpha is forced to
// 0xFF, whereas ARGB with alpha 200 gives 0xC8FF0000.
TEST(cIconCanvasEx, ToolColourFollowsTargetSwapAndScreenFlags) {
  struct Case {
    const char* what;
    bool aScreen, bScreen, swap;
    int target, which;
    uint8_t alpha;
    uint32_t expected;
  };
  // Colour A red (0x0000FF), B green (0x00FF00), screen blue-ish (0x123456).
  const Case cases[] = {
      {"primary A on colour", false, false, false, PaintTargetColor, 0, 77, 0xFFFF0000u},
      {"primary B when swapped", false, false, true, PaintTargetColor, 0, 77, 0xFF00FF00u},
      {"secondary B", false, false, false, PaintTargetColor, 1, 77, 0xFF00FF00u},
      {"ARGB keeps the given alpha, unsigned", false, false, false, PaintTargetARGB, 0, 200, 0xC8FF0000u},
      {"screen primary on colour is black", true, false, false, PaintTargetColor, 0, 77, 0xFF000000u},
      {"screen primary on ARGB is ColorScreen", true, false, false, PaintTargetARGB, 0, 128, 0x80563412u},
      {"screen primary on mask is white", true, false, false, PaintTargetMask, 0, 77, 0xFFFFFFFFu},
      {"colour on mask is black", false, false, false, PaintTargetMask, 0, 77, 0xFF000000u},
      {"B screen and swapped: primary is screen", false, true, true, PaintTargetMask, 0, 77, 0xFFFFFFFFu},
      {"B screen, not swapped: secondary is screen", false, true, false, PaintTargetMask, 1, 77, 0xFFFFFFFFu},
      {"A screen, swapped: secondary is screen", true, false, true, PaintTargetMask, 1, 77, 0xFFFFFFFFu},
      {"other which-value is non-screen black", true, true, false, PaintTargetARGB, 2, 9, 0x09000000u},
      {"other target gives 0", false, false, false, 7, 0, 255, 0u},
  };
  // Every case sets the same three colours on its own engine, so only the flags and arguments
  // differ between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cIconCanvasEx e;
    e.SetColorLngA(0x0000FF);
    e.SetColorLngB(0x00FF00);
    e.SetColorScreen(0x123456);
    e.SetIsAScreen(c.aScreen);
    e.SetIsBScreen(c.bScreen);
    e.SetSwapColors(c.swap);
    EXPECT_EQ(e.pvGetToolColor(c.target, c.which, c.alpha), c.expected);
  }
}

TEST(cIconCanvasEx, ColourConversionsSwapRedAndBlue) {
  // 0x00332211 with alpha 0xF0 becomes 0xF0112233: the low byte 0x11 moves to bits 16-23 and 0x33
  // to bits 0-7. The way back drops the alpha byte.
  EXPECT_EQ(cIconCanvasEx::pvColorToARGB(0x00332211, 0xF0), 0xF0112233u);
  EXPECT_EQ(cIconCanvasEx::pvARGBToColor(0xF0112233u), 0x00332211u);
}

// Hue comes out in degrees, saturation and value in percent. The largest channel picks the hue
// formula, red first on a tie, and results are rounded halves-to-even from double-precision
// values. For (128, 64, 64), value is 128 / 255 = 50.196% -> 50 and saturation is 64 / 128 = 50%.
TEST(cIconCanvasEx, RgbToHsvRoundsHalvesToEvenAndBreaksTiesTowardRed) {
  struct Case {
    uint8_t r, g, b;
    int h, s, v;
  };
  const Case cases[] = {
      {255, 0, 1, 360, 100, 100},  // hue wraps up to 360, not 0
      {10, 10, 10, 0, 0, 4},
      {0, 0, 255, 240, 100, 100},
      {1, 1, 0, 60, 100, 0},       // red and green tie: red's formula
      {0, 255, 0, 120, 100, 100},
      {128, 64, 64, 0, 50, 50},    // 50.196 -> 50
      {0, 0, 0, 0, 0, 0},
      // The 32-bit factor 60 / 56 times -7 is 232.50000024 in doubles; a
      // single-precision product would round to exactly 232.5 and then to 232.
      {0, 7, 56, 233, 100, 22},
      {0, 7, 168, 237, 100, 66},  // 237.49999994: down, not to the even 238
  };
  cIconCanvasEx e;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    // Outputs start at -1, so a call that leaves one unwritten fails its check.
    int h = -1, s = -1, v = -1;
    e.pvRGBToHSV(c.r, c.g, c.b, h, s, v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(v, c.v);
  }
}

// On a 3 x 2 DIB at 4 bits per pixel, Set keeps only the low nibble of 0x1A. Pixel 1 lives in the
// low half of the byte, and pixel 0, in the high half, stays 0. The byte lies one scanline into
// the bits because image row 0 is stored last.
TEST(cIconCanvasEx, ByteViewAddressesRowsBottomUpAndMasksNibbles) {
  cDIB d;
  ASSERT_TRUE(d.Create(3, 2, 4));
  tByteView v = cIconCanvasEx::pvMapDIBBytes(d);
  ASSERT_TRUE(v);
  v.Set(1, 0, 0x1A);  // only the low four bits belong to the pixel
  EXPECT_EQ(v.Get(1, 0), 0xAu);
  EXPECT_EQ(v.Get(0, 0), 0u);
  // Image row 0 is the last stored row.
  EXPECT_EQ(d.lpBits()[d.BytesPerScanline()], 0x0A);
  // Unmapping empties the view but leaves the DIB's own bits allocated.
  cIconCanvasEx::pvUnmapArray(v);
  EXPECT_FALSE(v);
  EXPECT_NE(d.lpBits(), nullptr);
}

// With the default black A, white B and alpha 255, the primary (A, or B once swapped) lands fully
// opaque on the ARGB target. The points repeat (1, 2) and then reach (3, 2), so a one-pixel line
// covers x 1 to 3 in row 2. Every other pixel keeps its half-transparent fill.
TEST(cIconCanvasEx, NewEnginePaintsOpaqueBlackLeftAndWhiteRightOnePixelWide) {
  struct Case {
    bool right;
    uint32_t expected;
  };
  for (const Case& c : {Case{false, 0xFF000000u}, Case{true, 0xFFFFFFFFu}}) {
    SCOPED_TRACE(c.right ? "right" : "left");
    cIconCanvasEx e;
    e.SetSwapColors(c.right);
    cDIB d;
    d.Create(4, 4, 32);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) d.hDIB()->SetValue(x, y, 0x80123456u);
    e.DrawPencil(d, {{1, 2}, {1, 2}, {3, 2}}, PaintTargetARGB);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(d.hDIB()->Value(x, y), (y == 2 && x >= 1) ? c.expected : 0x80123456u) << x << "," << y;
  }
}

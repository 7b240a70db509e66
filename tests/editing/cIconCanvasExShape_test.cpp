/*
 * Tests cIconCanvasEx::DrawShape on rectangles and ellipses, together with its text methods
 * MeasureText and RenderText. Each test sets shape, line width, alpha, antialias or pixel mask on
 * a fresh canvas, draws on a small indexed or 32-bit bitmap, and compares the changed pixels with
 * sets built from Box and the two local helpers. The target argument chooses between drawing
 * colour indices and ARGB values. Text tests skip when DejaVu Sans is not installed.
 */
#include <gtest/gtest.h>

#include "EngineFixtures.h"
#include "platform/Text.h"

using namespace fixtures;

namespace {
// The border of an inclusive box; the interior is only removed when it is at least three pixels
// each way. For example, Border(2, 2, 5, 4) is 4 x 3 = 12 pixels minus the 2 x 1 interior, leaving
// 10.
Pixels Border(int x0, int y0, int x1, int y1) {
  Pixels p = Box(x0, y0, x1, y1);
  if (x1 - x0 >= 2 && y1 - y0 >= 2)
    for (const auto& q : Box(x0 + 1, y0 + 1, x1 - 1, y1 - 1)) p.erase(q);
  return p;
}
// The box (2, 2)-(7, 7) outlined at width 3: one pixel out, one pixel in.
Pixels Ring3() {
  // At width 3 the outline covers 1..3 and 6..8 on each axis, leaving the hollow 4..5.
  Pixels p = Box(1, 1, 8, 8);
  for (const auto& q : Box(4, 4, 5, 5)) p.erase(q);
  return p;
}
}  // namespace

// Fraction case: 5.9, 4.5, 2.2, 2.7 truncate to 5, 4, 2, 2, the same box as the integer case, with
// its corners swapped.
TEST(DrawShape, RectanglesCoverTheirBorderOrTheirWholeBox) {
  struct Case {
    const char* what;
    int shape, width;
    float x1, y1, x2, y2;
    Pixels expected;
  };
  const Case cases[] = {
      {"outline", ShapeRectangle, 1, 2, 2, 5, 4, Border(2, 2, 5, 4)},
      {"outline from the other corner, fractions dropped", ShapeRectangle, 1, 5.9f, 4.5f, 2.2f, 2.7f,
       Border(2, 2, 5, 4)},
      {"solid", ShapeRectangleSolid, 1, 2, 2, 5, 4, Box(2, 2, 5, 4)},
      {"outline at width 3 grows both ways", ShapeRectangle, 3, 2, 2, 7, 7, Ring3()},
      {"dot at width 1", ShapeRectangle, 1, 4, 4, 4, 4, Box(4, 4, 4, 4)},
      {"dot at width 3 is a square", ShapeRectangleSolid, 3, 4, 4, 4, 4, Box(3, 3, 5, 5)},
      {"points on one row", ShapeRectangle, 1, 1, 3, 6, 3, Box(1, 3, 6, 3)},
      {"ellipse dot at width 1", ShapeEllipse, 1, 4, 4, 4, 4, Box(4, 4, 4, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cIconCanvasEx e;
    e.SetShape(c.shape);
    e.SetShapeLineWidth(c.width);
    cDIB d;
    // A 10 x 10 4-bit bitmap of index 3; Changed lists every pixel that no longer holds 3.
    MakeIndexed(d, 10, 10, 4, 3);
    e.DrawShape(d, c.x1, c.y1, c.x2, c.y2, PaintTargetColor);
    EXPECT_EQ(Show(Changed(d, 3)), Show(c.expected));
  }
}

// The box (1, 1)-(9, 7) has its centre at (5, 4), so mirroring maps x to 10 - x and y to 8 - y;
// the centre is painted only by the solid ellipse.
TEST(DrawShape, EllipsesRunThroughTheBoxEdgesAndFillInside) {
  cIconCanvasEx e;
  e.SetShapeLineWidth(1);
  for (int shape : {ShapeEllipse, ShapeEllipseSolid}) {
    SCOPED_TRACE(shape);
    e.SetShape(shape);
    cDIB d;
    MakeIndexed(d, 12, 10, 8, 3);
    e.DrawShape(d, 1, 1, 9, 7, PaintTargetColor);
    const Pixels p = Changed(d, 3);
    // The four extreme points of the box's inscribed ellipse.
    for (auto q : {std::pair{1, 4}, {9, 4}, {5, 1}, {5, 7}}) EXPECT_TRUE(p.count(q)) << q.first << "," << q.second;
    for (auto q : {std::pair{1, 1}, {9, 1}, {1, 7}, {9, 7}, {0, 4}, {10, 4}}) EXPECT_FALSE(p.count(q));
    EXPECT_EQ(p.count({5, 4}) == 1, shape == ShapeEllipseSolid);
    // Mirror symmetry about the box's centre lines.
    for (const auto& [x, y] : p) {
      EXPECT_TRUE(p.count({10 - x, y}));
      EXPECT_TRUE(p.count({x, 8 - y}));
    }
  }
}

// Width 3 grows the solid box to 1..8; even where fill and outline overlap, each pixel must be
// blended with half-alpha black exactly once.
TEST(DrawShape, HalfAlphaSolidRectangleBlendsFillAndOutlineOnce) {
  cIconCanvasEx e;
  e.SetShape(ShapeRectangleSolid);
  e.SetShapeLineWidth(3);
  e.SetAlpha(128);
  e.SetAntialias(true);  // rectangles keep hard edges regardless
  cDIB d;
  Make32(d, 10, 10, 0xFFFFFFFFu);
  e.DrawShape(d, 2, 2, 7, 7, PaintTargetARGB);
  const uint32_t once = platform::SourceOver(0xFFFFFFFFu, 0x80000000u);
  const Pixels p = Changed(d, 0xFFFFFFFFu);
  EXPECT_EQ(Show(p), Show(Box(1, 1, 8, 8)));
  for (const auto& [x, y] : p) EXPECT_EQ(At(d, x, y), once) << x << "," << y;
}

// At 32 bits the antialiased ellipse needs more than 8 partly transparent pixels and more than 40
// opaque ones; at 8 bits every changed pixel takes the single index 0.
TEST(DrawShape, AntialiasedEllipseHasSoftEdgesOnlyAt32Bits) {
  cIconCanvasEx e;
  e.SetShape(ShapeEllipseSolid);
  e.SetShapeLineWidth(1);
  e.SetAntialias(true);
  cDIB d;
  Make32(d, 16, 16, 0);
  e.DrawShape(d, 1.3f, 2.6f, 13.2f, 12.7f, PaintTargetARGB);
  int soft = 0, hard = 0;
  for (const auto& [x, y] : Changed(d, 0)) ((At(d, x, y) >> 24) == 255 ? hard : soft)++;
  EXPECT_GT(soft, 8);
  EXPECT_GT(hard, 40);

  cDIB d8;
  MakeIndexed(d8, 16, 16, 8, 3);
  e.DrawShape(d8, 1.3f, 2.6f, 13.2f, 12.7f, PaintTargetColor);
  for (const auto& [x, y] : Changed(d8, 3)) EXPECT_EQ(At(d8, x, y), 0u);
}

// PixelMaskEven changes only pixels with odd x + y, in the outline and in the fill alike.
TEST(DrawShape, PixelMaskHatchesOutlineAndFill) {
  cIconCanvasEx e;
  e.SetShape(ShapeRectangleSolid);
  e.SetShapeLineWidth(1);
  e.SetPixelMask(PixelMaskEven);
  cDIB d;
  MakeIndexed(d, 8, 8, 8, 3);
  e.DrawShape(d, 1, 1, 6, 6, PaintTargetColor);
  Pixels expected;
  for (const auto& q : Box(1, 1, 6, 6))
    if ((q.first + q.second) % 2 == 1) expected.insert(q);
  EXPECT_EQ(Show(Changed(d, 3)), Show(expected));
}

// An unknown face measures as width 1 and height 0 and draws nothing; empty text also draws
// nothing.
TEST(Text, MeasuresAndDrawsOnlyInAnInstalledFace) {
  if (!platform::IsFontFaceInstalled("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  cIconCanvasEx e;
  e.SetText("Hi");
  e.Font()->Name = "DejaVu Sans";
  e.Font()->Size = 12;
  cDIB d;
  Make32(d, 40, 30, 0);
  float w = 0, h = 0;
  e.MeasureText(d, w, h);
  EXPECT_GT(w, 5.0f);
  EXPECT_GT(h, 10.0f);  // 12 points at 96 dpi is 16 pixels of em

  e.Font()->Name = "No Such Face Anywhere";
  e.MeasureText(d, w, h);
  EXPECT_EQ(w, 1.0f);
  EXPECT_EQ(h, 0.0f);
  e.RenderText(d, 0, 0, 40, 30, PaintTargetARGB);
  EXPECT_TRUE(Changed(d, 0).empty());

  e.Font()->Name = "DejaVu Sans";
  e.SetText("");
  e.RenderText(d, 0, 0, 40, 30, PaintTargetARGB);
  EXPECT_TRUE(Changed(d, 0).empty());
}

// On the 24-bit target every changed pixel is exactly red, without blending; on the 32-bit target
// at least one glyph pixel is partly transparent, and none lands left of x = 2 or above y = 2.
TEST(Text, OnlyThe32BitTargetAntialiases) {
  if (!platform::IsFontFaceInstalled("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  cIconCanvasEx e;
  e.SetText("Ag");
  e.Font()->Name = "DejaVu Sans";
  e.Font()->Size = 14;
  e.SetAntialias(true);
  e.SetColorLngA(kRed);

  cDIB d24;
  d24.Create(40, 30, 24);
  e.RenderText(d24, 2, 2, 38, 28, PaintTargetColor);
  const Pixels p24 = Changed(d24, 0);
  EXPECT_GT(p24.size(), 20u);
  for (const auto& [x, y] : p24) EXPECT_EQ(At(d24, x, y), 0xFF0000u);

  cDIB d32;
  Make32(d32, 40, 30, 0);
  e.RenderText(d32, 2, 2, 38, 28, PaintTargetARGB);
  int soft = 0;
  for (const auto& [x, y] : Changed(d32, 0)) soft += (At(d32, x, y) >> 24) < 255;
  EXPECT_GT(soft, 0);
  // Nothing lands outside the box.
  for (const auto& [x, y] : Changed(d32, 0)) {
    EXPECT_GE(x, 2);
    EXPECT_GE(y, 2);
  }
}

// Parity 1 for PixelMaskEven and 0 for PixelMaskOdd; the value 3 hatches like parity 0.
TEST(Text, EveryMaskButAllPixelsHatchesTheGlyphs) {
  if (!platform::IsFontFaceInstalled("DejaVu Sans")) GTEST_SKIP() << "DejaVu Sans is not installed";
  struct Case {
    int mask;
    int parity;  // of x + y for the pixels that may change; -1 any
  };
  // A mask value outside the three modes still hatches text, at the unshifted origin.
  const Case cases[] = {{PixelMaskAll, -1}, {PixelMaskEven, 1}, {PixelMaskOdd, 0}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask);
    cIconCanvasEx e;
    e.SetText("WM");
    e.Font()->Name = "DejaVu Sans";
    e.Font()->Size = 16;
    e.Font()->Bold = true;
    e.SetPixelMask(c.mask);
    cDIB d;
    MakeIndexed(d, 48, 32, 8, 3);
    e.RenderText(d, 0, 0, 48, 32, PaintTargetColor);
    const Pixels p = Changed(d, 3);
    EXPECT_GT(p.size(), 20u);
    bool both = false;
    for (const auto& [x, y] : p) {
      if (c.parity >= 0) {
        EXPECT_EQ((x + y) % 2, c.parity) << x << "," << y;
      }
      // A hatched pixel never has a changed right neighbour, because that neighbour's x + y has
      // the other parity.
      both |= p.count({x + 1, y}) > 0;
    }
    EXPECT_EQ(both, c.parity < 0);  // solid glyphs have horizontal neighbours, hatched ones none
    // The canvas keeps the mask value as set, 3 included.
    EXPECT_EQ(e.PixelMask(), c.mask);
  }
}

#include <gtest/gtest.h>

#include <limits>

#include "EngineFixtures.h"

using namespace fixtures;

namespace {

// A press at (0, 2), then moves along row 2 to (7, 2), as the canvas passes them.
const std::vector<PointF> kRowStroke = Stroke({{0, 2}, {0, 2}, {3, 2}, {7.9f, 2.6f}});

Pixels RowPixels(int parity) {  // parity -1: every pixel of the row
  Pixels p;
  for (int x = 0; x <= 7; ++x)
    if (parity < 0 || ((x + 2) & 1) == parity) p.insert({x, 2});
  return p;
}

}  // namespace

TEST(DrawPencil, PixelMaskChoosesWhichPixelsOfTheStrokeChange) {
  struct Case {
    int mask;
    int parity;
  };
  const Case cases[] = {{PixelMaskAll, -1}, {PixelMaskEven, 1}, {PixelMaskOdd, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask);
    cIconCanvasEx e;
    e.SetPixelMask(c.mask);
    e.SetColorLngA(kRed);

    // 4 bits: colour bitmap and mask, as the canvas draws below 32 bits.
    cDIB xor4, and4;
    MakeIndexed(xor4, 10, 5, 4, 3);
    MakeMask(and4, 10, 5, 1);
    e.DrawPencil(xor4, kRowStroke, PaintTargetColor);
    e.DrawPencil(and4, kRowStroke, PaintTargetMask);
    EXPECT_EQ(Show(Changed(xor4, 3)), Show(RowPixels(c.parity)));
    EXPECT_EQ(Show(Changed(and4, 1)), Show(RowPixels(c.parity)));
    for (const auto& [x, y] : RowPixels(c.parity)) {
      EXPECT_EQ(At(xor4, x, y), 2u);  // red's table index
      EXPECT_EQ(At(and4, x, y), 0u);  // opaque
    }

    // 32 bits: one drawing on the colour bitmap; a pencil never antialiases.
    cDIB x32;
    Make32(x32, 10, 5, 0xFF102030u);
    e.SetAntialias(true);
    e.DrawPencil(x32, kRowStroke, PaintTargetARGB);
    EXPECT_EQ(Show(Changed(x32, 0xFF102030u)), Show(RowPixels(c.parity)));
    for (const auto& [x, y] : RowPixels(c.parity)) EXPECT_EQ(At(x32, x, y), 0xFFFF0000u);
    EXPECT_TRUE(e.Antialias());
    EXPECT_EQ(e.BrushLineWidth(), 1);
  }
}

TEST(DrawPencil, MaskValueOrTargetOutsideTheirRangesDrawsNothing) {
  // An unknown target paints the colour 0, fully transparent, so it must not
  // turn into opaque black on an indexed bitmap.
  struct Case {
    int mask, target;
  };
  for (const Case& c : {Case{3, PaintTargetColor}, Case{PixelMaskAll, 7}, Case{PixelMaskAll, -1}}) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << ", target " << c.target);
    cIconCanvasEx e;
    e.SetPixelMask(c.mask);
    e.SetShape(ShapeRectangleSolid);
    e.SetText("Hi");
    cDIB d;
    MakeIndexed(d, 10, 5, 8, 3);
    const PaintTarget t = PaintTarget(c.target);
    e.DrawPencil(d, kRowStroke, t);
    e.DrawStraightLine(d, 0, 0, 9, 4, t);
    e.DrawShape(d, 1, 1, 8, 3, t);
    if (c.mask == PixelMaskAll) e.RenderText(d, 0, 0, 10, 5, t);  // text hatches other masks
    EXPECT_TRUE(Changed(d, 3).empty());
  }
}

TEST(DrawPencil, LeavesTheCallersPointsAsTheyWere) {
  cIconCanvasEx e;
  cDIB d;
  MakeIndexed(d, 10, 5, 8, 3);
  std::vector<PointF> pts = Stroke({{1.7f, 2.2f}, {4.5f, 3.9f}});
  const std::vector<PointF> before = pts;
  e.DrawPencil(d, pts, PaintTargetColor);
  ASSERT_EQ(pts.size(), before.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(pts[i].x, before[i].x);
    EXPECT_EQ(pts[i].y, before[i].y);
  }
}

TEST(DrawBrush, WidthSetsTheDotOfAPressWithoutAMove) {
  // The press point passed twice: width 1 the pixel itself, wider pens a round
  // dot just up and left of the pixel's centre.
  struct Case {
    int width;
    Pixels expected;
  };
  Pixels five = Box(1, 1, 5, 5);
  for (auto corner : {std::pair{1, 1}, {5, 1}, {1, 5}, {5, 5}}) five.erase(corner);
  const Case cases[] = {{1, Box(3, 3, 3, 3)}, {3, Box(2, 2, 4, 4)}, {5, five}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width);
    cIconCanvasEx e;
    e.SetBrushLineWidth(c.width);
    cDIB d;
    MakeIndexed(d, 8, 8, 8, 3);
    e.DrawBrush(d, Stroke({{3.6f, 3.2f}, {3.6f, 3.2f}}), PaintTargetColor);
    EXPECT_EQ(Show(Changed(d, 3)), Show(c.expected));
  }
}

TEST(DrawStraightLine, WidthsDotsAndEnds) {
  struct Case {
    const char* what;
    int width;
    float x1, y1, x2, y2;
    Pixels expected;
  };
  const Case cases[] = {
      {"row at width 1 runs between the end pixels", 1, 0, 5, 9.7f, 5.2f, Box(0, 5, 9, 5)},
      {"row at width 3 with round ends", 3, 1, 5, 8, 5, Box(0, 4, 9, 6)},
      {"diagonal at width 1", 1, 0, 0, 3, 3, Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"dot at width 1", 1, 4.5f, 4.5f, 4.9f, 4.1f, Box(4, 4, 4, 4)},
      {"dot at width 3", 3, 4, 4, 4, 4, Box(3, 3, 5, 5)},
      {"column at width 1", 1, 2, 1, 2, 4, Box(2, 1, 2, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cIconCanvasEx e;
    e.SetStraightLineWidth(c.width);
    cDIB d;
    MakeIndexed(d, 10, 10, 8, 3);
    e.DrawStraightLine(d, c.x1, c.y1, c.x2, c.y2, PaintTargetColor);
    EXPECT_EQ(Show(Changed(d, 3)), Show(c.expected));
  }
}

TEST(DrawStraightLine, AntialiasedDotSitsOnThePixelCorner) {
  // Antialiased, a dot is a segment of a thousandth of a pixel at the corner
  // (x, y): its disc shares itself among the four pixels around that corner.
  cIconCanvasEx e;
  e.SetAntialias(true);
  e.SetColorLngA(kBlack);
  cDIB d;
  Make32(d, 8, 8, 0);
  e.DrawStraightLine(d, 4, 4, 4, 4, PaintTargetARGB);
  const Pixels four = Box(3, 3, 4, 4);
  EXPECT_EQ(Show(Changed(d, 0)), Show(four));
  for (const auto& [x, y] : four) {
    const uint32_t a = At(d, x, y) >> 24;
    EXPECT_GT(a, 30u);
    EXPECT_LT(a, 80u);
  }
}

TEST(DrawBrush, AlphaBlendsAt32BitsOnlyAndAntialiasOnlyThere) {
  cIconCanvasEx e;
  e.SetAlpha(128);
  e.SetColorLngA(kBlack);
  e.SetBrushLineWidth(3);
  const auto stroke = Stroke({{1, 3}, {1, 3}, {6, 3}});

  cDIB d32;
  Make32(d32, 8, 8, 0xFFFFFFFFu);
  e.DrawBrush(d32, stroke, PaintTargetARGB);
  EXPECT_EQ(At(d32, 3, 3), platform::SourceOver(0xFFFFFFFFu, 0x80000000u));

  // Below 32 bits the stroke is opaque and hard, whatever Alpha and Antialias say.
  e.SetAntialias(true);
  cDIB d8;
  MakeIndexed(d8, 8, 8, 8, 1);
  e.DrawBrush(d8, stroke, PaintTargetColor);
  for (const auto& [x, y] : Changed(d8, 1)) EXPECT_EQ(At(d8, x, y), 0u);
  EXPECT_FALSE(Changed(d8, 1).empty());

  // Antialiased at 32 bits: soft edges appear.
  cDIB aa;
  Make32(aa, 8, 8, 0);
  e.SetAlpha(255);
  e.DrawBrush(aa, stroke, PaintTargetARGB);
  bool partial = false;
  for (const auto& [x, y] : Changed(aa, 0)) partial |= (At(aa, x, y) >> 24) < 255;
  EXPECT_TRUE(partial);
}

TEST(DrawPencil, ScreenPrimaryBelow32BitsLeavesBlackAndMaskOne) {
  // A 1-bit table read from a file may put white at index 0: the screen pixel
  // takes the index nearest black, as at 4 and 8 bits.
  cIconCanvasEx e;
  e.SetIsBScreen(true);
  e.SetSwapColors(true);
  cDIB x1, m;
  x1.Create(6, 3, 1);
  SetEntry(x1, 0, kWhite);
  SetEntry(x1, 1, kBlack);
  MakeMask(m, 6, 3, 0);
  const auto stroke = Stroke({{0, 1}, {0, 1}, {5, 1}});
  e.DrawPencil(x1, stroke, PaintTargetColor);
  e.DrawPencil(m, stroke, PaintTargetMask);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(At(x1, x, 1), 1u);
    EXPECT_EQ(At(m, x, 1), 1u);
  }
  EXPECT_EQ(At(x1, 0, 0), 0u);
}

TEST(DrawBrush, PointsFarOutsideOrNotFiniteChangeNothing) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<PointF> strokes[] = {
      Stroke({{1e30f, 1e30f}, {1e30f, -1e30f}}),
      Stroke({{-5e9f, 3}, {-4e9f, 3}}),
      Stroke({{nan, 2}, {nan, nan}}),
      Stroke({{inf, inf}, {-inf, inf}}),
  };
  for (int width : {1, 9}) {
    cIconCanvasEx e;
    e.SetBrushLineWidth(width);
    e.SetAntialias(true);
    e.SetStraightLineWidth(width);
    e.SetShapeLineWidth(width);
    e.SetShape(ShapeEllipseSolid);
    cDIB d8, d32;
    MakeIndexed(d8, 8, 8, 8, 3);
    Make32(d32, 8, 8, 0);
    for (const auto& s : strokes) {
      e.DrawBrush(d8, s, PaintTargetColor);
      e.DrawBrush(d32, s, PaintTargetARGB);
      e.DrawStraightLine(d32, s[0].x, s[0].y, s[1].x, s[1].y, PaintTargetARGB);
      e.DrawShape(d32, s[0].x, s[0].y, s[1].x, s[1].y, PaintTargetARGB);
    }
    EXPECT_TRUE(Changed(d8, 3).empty());
  }
}

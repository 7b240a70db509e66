/*
 * Tests flood filling with cIconCanvasEx on indexed, 24-bit and 32-bit bitmaps, each paired with a
 * 1-bit mask, plus one check of the default font face. Each test sets up a fresh canvas (pixel
 * mask, colour, screen flags, tolerances), builds bitmaps with the fixture helpers, calls
 * FloodFill from a seed, and compares the pixels read back through At and Changed with an expected
 * set printed by Show. Below 32 bits the tests expect the fill to reach the seed's 4-connected
 * pixels of equal colour and mask value. At 32 bits they expect alpha and HSV tolerances to decide
 * the reach, and the fill to blend with SourceOver while the mask stays as it was.
 */
#include <gtest/gtest.h>

#include "EngineFixtures.h"
#include "platform/Rounding.h"
#include "platform/Text.h"

using namespace fixtures;

// Each case starts from a 5 x 4 bitmap of value 0 with mask 0, adds walls and screen pixels, fills
// from the seed and collects every pixel holding the painted value.
TEST(FloodFillBelow32Bits, FillsTheFourConnectedAreaOfTheSeedsColourAndMask) {
  struct Case {
    const char* what;
    int bpp, mask;
    bool screenPrimary;
    std::vector<std::pair<int, int>> walls;  // pixels of another colour (index 4)
    std::vector<std::pair<int, int>> screens;  // screen pixels: XOR black, mask 1
    int seedX, seedY;
    Pixels expected;
  };
  std::vector<std::pair<int, int>> diagonal = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  Pixels even;
  // Box corners are inclusive, so Box(0, 0, 4, 3) is the whole 5 x 4 bitmap; the set named even
  // keeps the pixels with odd x + y, those PixelMaskEven lets the fill paint.
  for (const auto& q : Box(0, 0, 4, 3))
    if ((q.first + q.second) % 2 == 1) even.insert(q);
  // Wall case: the wall column x = 2 cuts off columns 0 and 1 from the seed (0, 0). Screen case:
  // column 3 has the same colour index as the rest but mask 1, so the seed (4, 0) only reaches
  // column 4.
  const Case cases[] = {
      {"uniform 8 bits", 8, PixelMaskAll, false, {}, {}, 2, 1, Box(0, 0, 4, 3)},
      {"uniform 1 bit", 1, PixelMaskAll, false, {}, {}, 0, 0, Box(0, 0, 4, 3)},
      {"uniform 24 bits", 24, PixelMaskAll, false, {}, {}, 4, 3, Box(0, 0, 4, 3)},
      {"wall column stops the fill", 4, PixelMaskAll, false, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}, {}, 0, 0,
       Box(0, 0, 1, 3)},
      {"even pixels only, search passes through the rest", 8, PixelMaskEven, false, {}, {}, 0, 0, even},
      {"screen and opaque black differ", 8, PixelMaskAll, false, {}, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}, 4, 0,
       Box(4, 0, 4, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cIconCanvasEx e;
    e.SetPixelMask(c.mask);
    // At 1 bit the fill colour is white, read back as index 1; at 4 and 8 bits red is read back as
    // index 2.
    e.SetColorLngA(c.bpp == 1 ? kWhite : kRed);
    cDIB x, m;
    if (c.bpp == 24) {
      x.Create(5, 4, 24);
    } else {
      MakeIndexed(x, 5, 4, c.bpp, 0);
    }
    MakeMask(m, 5, 4, 0);
    // The wall value must differ from the background value 0 the bitmaps start with, so that it
    // stops the fill.
    const uint32_t wall = c.bpp == 24 ? 0x0000FFu : 4u;
    for (const auto& [px, py] : c.walls) x.hDIB()->SetValue(px, py, wall);
    for (const auto& [px, py] : c.screens) m.hDIB()->SetValue(px, py, 1);
    e.FloodFill(x, m, c.seedX, c.seedY);
    const uint32_t painted = c.bpp == 24 ? 0xFF0000u : (c.bpp == 1 ? 1u : 2u);
    Pixels got;
    for (int py = 0; py < 4; ++py)
      for (int px = 0; px < 5; ++px)
        if (At(x, px, py) == painted) got.insert({px, py});
    EXPECT_EQ(Show(got), Show(c.expected));
    // Painted pixels must end with mask 0, opaque.
    for (const auto& q : c.expected) EXPECT_EQ(At(m, q.first, q.second), 0u);
  }
}

// The diagonal of index 0 lies on index 3, so the seed (1, 1) touches its diagonal neighbours only
// by corners; it alone turns to index 2, and (0, 0) keeps 0.
TEST(FloodFillBelow32Bits, DiagonalNeighboursDoNotCount) {
  cIconCanvasEx e;
  e.SetColorLngA(kRed);
  cDIB x, m;
  MakeIndexed(x, 4, 4, 8, 3);
  for (int i = 0; i < 4; ++i) x.hDIB()->SetValue(i, i, 0);
  MakeMask(m, 4, 4, 0);
  e.FloodFill(x, m, 1, 1);
  EXPECT_EQ(Show(Changed(x, 3)), Show(Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(At(x, 1, 1), 2u);
  EXPECT_EQ(At(x, 0, 0), 0u);
}

TEST(FloodFillBelow32Bits, ScreenPrimaryLeavesBlackAndMaskOneEvenAtOneBit) {
  // This 1-bit table has white at index 0, as a file may have it: screen must
  // take the black entry, not index 0.
  cIconCanvasEx e;
  // A screen fill must write the table's black entry (index 1 here) and set the mask to 1 over the
  // whole 3 x 2 area.
  e.SetIsAScreen(true);
  cDIB x, m;
  x.Create(3, 2, 1);
  SetEntry(x, 0, kWhite);
  SetEntry(x, 1, kBlack);
  MakeMask(m, 3, 2, 0);
  e.FloodFill(x, m, 1, 1);
  for (const auto& [px, py] : Box(0, 0, 2, 1)) {
    EXPECT_EQ(At(x, px, py), 1u);
    EXPECT_EQ(At(m, px, py), 1u);
  }
}

// The seeds lie one pixel off each edge, plus one far outside; neither the 8-bit nor the 32-bit
// bitmap may change.
TEST(FloodFill, SeedOutsideTheImageDoesNothing) {
  cIconCanvasEx e;
  cDIB x, m, x32;
  MakeIndexed(x, 3, 3, 8, 3);
  MakeMask(m, 3, 3, 0);
  Make32(x32, 3, 3, 0xFF00FF00u);
  for (auto [sx, sy] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {1 << 30, 1 << 30}}) {
    e.FloodFill(x, m, sx, sy);
    e.FloodFill(x32, m, sx, sy);
  }
  EXPECT_TRUE(Changed(x, 3).empty());
  EXPECT_TRUE(Changed(x32, 0xFF00FF00u).empty());
}

// The seed (0, 0) is always reached; whether (1, 0) is reached depends on the tolerances. Alpha
// case: 0xFF - 0xF5 = 10 is within a tolerance of 10, while 0xFF - 0xF4 = 11 is beyond it.
TEST(FloodFill32, TolerancesOfAlphaHueSaturationAndValue) {
  struct Case {
    const char* what;
    uint8_t tolA;
    int tolH, tolS, tolL;
    uint32_t seed, other;
    bool reached;
    uint8_t layerAlpha;  // alpha the reached pixel is painted with
  };
  const Case cases[] = {
      {"different colours with equal HSV integers", 0, 0, 0, 0, 0xFFFF0000u, 0xFFFE0000u, true, 255},
      {"one value step apart", 0, 0, 0, 0, 0xFFFF0000u, 0xFFFD0000u, false, 0},
      {"alpha within tolerance", 10, 0, 0, 0, 0xFFFF0000u, 0xF5FF0000u, true, 255},
      {"alpha beyond tolerance", 10, 0, 0, 0, 0xFFFF0000u, 0xF4FF0000u, false, 0},
      // seed H0 S100 V100; other H180 S50 V50: 1 - 180 * 50 * 50 / 3.6e6 = 0.875
      {"falloff with the product of differences", 0, 180, 50, 50, 0xFFFF0000u, 0xFF408080u, true,
       uint8_t(platform::RoundEven(0.875 * 255))},
      {"hue 360 from 0 is the whole range: alpha 0", 255, 360, 100, 100, 0xFFFF0001u, 0xFF000000u, true, 0},
      {"hue just outside", 0, 179, 50, 50, 0xFFFF0000u, 0xFF408080u, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cIconCanvasEx e;
    e.SetColorLngA(kBlue);
    e.SetFillToleranceA(c.tolA);
    e.SetFillToleranceH(c.tolH);
    e.SetFillToleranceS(c.tolS);
    e.SetFillToleranceL(c.tolL);
    cDIB x, m;
    Make32(x, 2, 1, c.seed);
    x.hDIB()->SetValue(1, 0, c.other);
    MakeMask(m, 2, 1, 1);
    e.FloodFill(x, m, 0, 0);
    // The seed pixel is blended with fully opaque blue.
    EXPECT_EQ(At(x, 0, 0), platform::SourceOver(c.seed, 0xFF0000FFu));
    // A reached pixel is blended with blue at the alpha the falloff gives; a pixel that is not
    // reached keeps its value.
    const uint32_t expected = c.reached ? platform::SourceOver(c.other, (uint32_t(c.layerAlpha) << 24) | 0xFFu) : c.other;
    EXPECT_EQ(At(x, 1, 0), expected);
    EXPECT_EQ(At(m, 0, 0), 1u);  // the mask of a 32-bit format stays
  }
}

// The seed and (0, 0), (3, 0) have alpha 0 but different colours; the opaque (2, 0) cuts (3, 0)
// off from the seed.
TEST(FloodFill32, TransparentSeedFillsTheConnectedTransparentPixelsOfAnyColour) {
  cIconCanvasEx e;
  e.SetColorLngA(kGreen);
  e.SetPixelMask(PixelMaskOdd);
  cDIB x, m;
  Make32(x, 4, 1, 0x00123456u);
  x.hDIB()->SetValue(1, 0, 0x00FFFFFFu);
  x.hDIB()->SetValue(2, 0, 0xFF000000u);  // opaque: a wall
  x.hDIB()->SetValue(3, 0, 0x00ABCDEFu);
  MakeMask(m, 4, 1, 0);
  e.FloodFill(x, m, 1, 0);
  EXPECT_EQ(At(x, 0, 0), 0xFF00FF00u);  // x + y even: painted
  EXPECT_EQ(At(x, 1, 0), 0u);           // odd: reached but skipped, colour cleared
  EXPECT_EQ(At(x, 2, 0), 0xFF000000u);
  EXPECT_EQ(At(x, 3, 0), 0u);           // beyond the wall: only its colour cleared
}

// Erasing lowers each pixel's alpha by the tool alpha: 255 - 100 = 155 = 0x9B, so the 3 x 3 area
// becomes 0x9B112233, while alpha 255 leaves 0.
TEST(FloodFill32, ScreenPrimaryErasesTheAreaAndKeepsTheMask) {
  struct Case {
    uint8_t alpha;
    uint32_t expected;
  };
  const Case cases[] = {{255, 0u}, {100, 0x9B112233u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.alpha));
    cIconCanvasEx e;
    e.SetIsAScreen(true);
    e.SetColorScreen(0xFAC896);
    e.SetAlpha(c.alpha);
    cDIB x, m;
    Make32(x, 3, 3, 0xFF112233u);
    MakeMask(m, 3, 3, 0);
    e.FloodFill(x, m, 1, 1);
    EXPECT_EQ(Show(Changed(x, c.expected)), "");
    EXPECT_TRUE(Changed(m, 0).empty());
  }
}

TEST(FloodFill, FillingWithTheAreasOwnColourChangesNothingAndEnds) {
  // The seed matches again when its neighbours reach it; the search must still end.
  cIconCanvasEx e;
  e.SetColorLngA(kRed);
  cDIB x, m;
  MakeIndexed(x, 6, 5, 8, 2);
  MakeMask(m, 6, 5, 0);
  // The fill colour red is index 2, the colour of the whole area, so the search meets already
  // painted pixels at every step.
  e.FloodFill(x, m, 2, 2);
  EXPECT_TRUE(Changed(x, 2).empty());
  EXPECT_TRUE(Changed(m, 0).empty());

  cDIB x32;
  Make32(x32, 6, 5, 0xFFFF0000u);
  e.FloodFill(x32, m, 2, 2);
  EXPECT_TRUE(Changed(x32, 0xFFFF0000u).empty());
}

// The test passes by skipping when the canvas holds an empty face name.
TEST(cIconCanvasEx, DefaultFontFaceIsInstalled) {
  cIconCanvasEx e;
  ASSERT_TRUE(e.Font());
  if (e.Font()->Name.empty()) GTEST_SKIP() << "no default face on this system";
  EXPECT_TRUE(platform::IsFontFaceInstalled(e.Font()->Name)) << e.Font()->Name;
}

#include <gtest/gtest.h>

#include "EngineFixtures.h"

using namespace fixtures;

TEST(BuildEraserRegion, ThresholdIsToleranceTimes765HundredthsHalvesToEven) {
  struct Case {
    int tolerance;
    int threshold;  // distance still accepted; one more is refused
  };
  // 10 -> 76.5 -> 76, 30 -> 229.5 -> 230, 50 -> 382.5 -> 382, 70 -> 535.5 -> 536.
  const Case cases[] = {{0, 0}, {10, 76}, {30, 230}, {50, 382}, {70, 536}, {100, 765}};
  auto colourAt = [](int distance) {  // a colour that far from black, channel by channel
    const int r = std::min(distance, 255), g = std::min(std::max(distance - 255, 0), 255),
              b = std::max(distance - 510, 0);
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance);
    cIconCanvasEx e;
    e.SetEraserTolerance(uint8_t(c.tolerance));
    cDIB x, m;
    Make32(x, 3, 1, 0);
    x.hDIB()->SetValue(0, 0, colourAt(c.threshold));
    x.hDIB()->SetValue(1, 0, colourAt(std::min(c.threshold + 1, 765)));
    x.hDIB()->SetValue(2, 0, 0x00000000u);  // transparent black never matches a colour
    MakeMask(m, 3, 1, 0);
    std::unique_ptr<platform::Region> rgn;
    e.BuildEraserRegion(x, m, rgn);
    ASSERT_TRUE(rgn);
    EXPECT_TRUE(rgn->Contains(-1, -1));
    EXPECT_TRUE(rgn->Contains(0, 0));
    EXPECT_EQ(rgn->Contains(1, 0), c.threshold == 765);
    EXPECT_FALSE(rgn->Contains(2, 0));
  }
}

TEST(DrawEraser, ReplacesOnlyPixelsLikeThePrimaryColour) {
  // A row of red and green, colour A red, colour B blue, left button.
  cIconCanvasEx e;
  e.SetColorLngA(kRed);
  e.SetColorLngB(kBlue);
  e.SetEraserBrushLineWidth(3);
  const auto stroke = Stroke({{0, 1}, {0, 1}, {7, 1}});

  // 32 bits.
  cDIB x, m;
  Make32(x, 8, 3, 0xFF00FF00u);
  for (int px = 0; px < 8; px += 2) x.hDIB()->SetValue(px, 1, 0xFFFF0000u);
  x.hDIB()->SetValue(1, 0, 0x00FF0000u);  // red but transparent: not matched
  MakeMask(m, 8, 3, 0);
  std::unique_ptr<platform::Region> rgn;
  e.BuildEraserRegion(x, m, rgn);
  e.DrawEraser(x, stroke, PaintTargetARGB, rgn.get());
  for (int px = 0; px < 8; ++px) EXPECT_EQ(At(x, px, 1), (px % 2 == 0) ? 0xFF0000FFu : 0xFF00FF00u) << px;
  EXPECT_EQ(At(x, 1, 0), 0x00FF0000u);

  // 8 bits, colour bitmap and mask; a screen pixel (mask 1) is not matched.
  cDIB x8, m8;
  MakeIndexed(x8, 8, 3, 8, 3);
  for (int px = 0; px < 8; px += 2) x8.hDIB()->SetValue(px, 1, 2);
  MakeMask(m8, 8, 3, 0);
  m8.hDIB()->SetValue(4, 1, 1);
  e.BuildEraserRegion(x8, m8, rgn);
  e.DrawEraser(x8, stroke, PaintTargetColor, rgn.get());
  e.DrawEraser(m8, stroke, PaintTargetMask, rgn.get());
  for (int px = 0; px < 8; ++px) {
    const bool erased = px % 2 == 0 && px != 4;
    EXPECT_EQ(At(x8, px, 1), erased ? 4u : (px == 4 ? 2u : 3u)) << px;
    EXPECT_EQ(At(m8, px, 1), px == 4 ? 1u : 0u) << px;
  }
}

TEST(DrawEraser, ScreenAsPrimaryTurnsOnlyTransparentPixelsIntoColourB) {
  cIconCanvasEx e;
  e.SetIsAScreen(true);
  e.SetColorLngB(kGreen);
  const auto stroke = Stroke({{0, 0}, {0, 0}, {5, 0}});
  cDIB x, m;
  MakeIndexed(x, 6, 1, 4, 2);  // red
  MakeMask(m, 6, 1, 0);
  x.hDIB()->SetValue(1, 0, 0);  // screen: black with mask 1
  m.hDIB()->SetValue(1, 0, 1);
  x.hDIB()->SetValue(3, 0, 0);  // opaque black stays
  std::unique_ptr<platform::Region> rgn;
  e.BuildEraserRegion(x, m, rgn);
  e.DrawEraser(x, stroke, PaintTargetColor, rgn.get());
  e.DrawEraser(m, stroke, PaintTargetMask, rgn.get());
  EXPECT_EQ(At(x, 1, 0), 3u);
  EXPECT_EQ(At(m, 1, 0), 0u);
  EXPECT_EQ(At(x, 3, 0), 0u);
  EXPECT_EQ(At(x, 0, 0), 2u);
}

TEST(DrawEraser, ScreenAsSecondaryAt32BitsLowersAlphaThroughTheScreenLayer) {
  // The canvas's sequence: the stroke shows in ColorScreen, then the same
  // stroke on a blank layer turns the painted area into lost alpha.
  struct Case {
    uint8_t toolAlpha;
    uint32_t before, expected;
  };
  const Case cases[] = {
      {255, 0xFFFF0000u, 0x00000000u},
      {128, 0xFFFF0000u, 0x7FFF0000u},  // 255 - 128: colour kept
      {128, 0x64FF0000u, 0x32FF0000u},  // about 100 x 127 / 255
      {40, 0xC8FF0000u, 0xA9FF0000u},   // about 200 x 215 / 255
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << int(c.toolAlpha) << " over " << std::hex << c.before);
    cIconCanvasEx e;
    e.SetColorLngA(kRed);
    e.SetIsBScreen(true);
    e.SetColorScreen(0xFAC896);
    e.SetAlpha(c.toolAlpha);
    e.SetEraserTolerance(100);
    const auto stroke = Stroke({{0, 0}, {0, 0}, {3, 0}});
    cDIB x, m, copy, layer;
    Make32(x, 4, 2, c.before);
    MakeMask(m, 4, 2, 0);
    x.CloneTo(copy);
    std::unique_ptr<platform::Region> rgn;
    e.BuildEraserRegion(x, m, rgn);
    e.DrawEraser(x, stroke, PaintTargetARGB, rgn.get());
    Make32(layer, 4, 2, 0);
    e.DrawEraser(layer, stroke, PaintTargetARGB, rgn.get());
    e.ApplyScreenLayer(x, copy, layer);
    for (int px = 0; px < 4; ++px) EXPECT_EQ(At(x, px, 0), c.expected) << px;
    EXPECT_EQ(At(x, 0, 1), c.before);
  }
}

TEST(ApplyScreenLayer, KeepsOrErasesByLayerAlphaAndSkipsOtherDepths) {
  cIconCanvasEx e;
  cDIB img, copy, layer;
  Make32(img, 3, 1, 0xFF112233u);
  Make32(copy, 3, 1, 0xFF445566u);
  Make32(layer, 3, 1, 0);
  layer.hDIB()->SetValue(0, 0, 0xFF000000u);
  layer.hDIB()->SetValue(1, 0, 0x10000000u);
  e.ApplyScreenLayer(img, copy, layer);
  EXPECT_EQ(At(img, 0, 0), 0u);           // layer alpha 255: all four bytes 0
  EXPECT_EQ(At(img, 1, 0), 0xEF445566u);  // earlier colour, alpha lowered
  EXPECT_EQ(At(img, 2, 0), 0xFF112233u);  // layer alpha 0: unchanged

  cDIB img24;
  img24.Create(3, 1, 24);
  img24.hDIB()->SetValue(0, 0, 0x123456);
  e.ApplyScreenLayer(img24, copy, layer);
  EXPECT_EQ(At(img24, 0, 0), 0x123456u);
}

TEST(ApplyScreenLayer, WorksOverTheCommonSizeOfImageAndLayer) {
  cIconCanvasEx e;
  cDIB img, copy, small, big;
  Make32(img, 4, 4, 0xFF112233u);
  img.CloneTo(copy);
  Make32(small, 2, 2, 0xFF000000u);
  e.ApplyScreenLayer(img, copy, small);
  EXPECT_EQ(Changed(img, 0xFF112233u).size(), 4u);
  Make32(img, 4, 4, 0xFF112233u);
  Make32(big, 9, 7, 0xFF000000u);
  e.ApplyScreenLayer(img, copy, big);  // a larger layer must not run past the image
  EXPECT_EQ(Changed(img, 0xFF112233u).size(), 16u);
}

TEST(ApplyScreenLayer, ScreenPencilAt32BitsKeepsTheColourAndScalesAlphaDown) {
  // Painting screen at tool alpha la leaves about alpha x (255 - la) / 255,
  // nothing at all at la 255, and the earlier colour wherever alpha remains.
  for (int before : {255, 200, 128, 60, 1}) {
    for (int la : {255, 200, 128, 50, 1}) {
      SCOPED_TRACE(testing::Message() << "alpha " << before << ", tool alpha " << la);
      cIconCanvasEx e;
      e.SetIsBScreen(true);
      e.SetSwapColors(true);  // right button: colour B, the screen, is primary
      e.SetColorScreen(0xFAC896);
      e.SetAlpha(uint8_t(la));
      const uint32_t start = (uint32_t(before) << 24) | 0x336699u;
      cDIB x, m, copy, layer;
      Make32(x, 5, 3, start);
      MakeMask(m, 5, 3, 0);
      x.CloneTo(copy);
      const auto stroke = Stroke({{0, 1}, {0, 1}, {4, 1}});
      e.DrawPencil(x, stroke, PaintTargetARGB);
      Make32(layer, 5, 3, 0);
      e.DrawPencil(layer, stroke, PaintTargetARGB);
      e.ApplyScreenLayer(x, copy, layer);
      const double ideal = before * (255.0 - la) / 255.0;
      for (int px = 0; px < 5; ++px) {
        const uint32_t v = At(x, px, 1);
        const int a = int(v >> 24);
        EXPECT_NEAR(a, ideal, 1.0);
        EXPECT_EQ(v & 0xFFFFFFu, a ? 0x336699u : 0u);
      }
      EXPECT_EQ(At(x, 0, 0), start);
      EXPECT_TRUE(Changed(m, 0).empty());
    }
  }
}

/*
 * Tests for cRect. They check how SetCoords orders corners and crops to the bounds given to Init,
 * emptiness, the half-open hit test, Offset, the scaled device rectangle derived from the scale
 * factor, and CloneTo. They also check the marching-ants frame that Draw paints with pattern
 * brushes, pixel by pixel on a 24-bit DIB section selected into a device context. The expected
 * black and white of each frame pixel comes from IsWhiteAnt, which reads the eight-row pattern in
 * kBase at the current phase.
 */
#include "editing/cRect.h"

#include <gtest/gtest.h>

#include <memory>

using platform::RECT;

namespace {

// Coords lets a cRect and a platform RECT be compared field by field through ExpectCoords.
struct Coords {
  int x1, y1, x2, y2;
};

Coords Of(const cRect& r) { return {r.x1(), r.y1(), r.x2(), r.y2()}; }
Coords Of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

void ExpectCoords(const Coords& got, const Coords& want) {
  EXPECT_EQ(got.x1, want.x1);
  EXPECT_EQ(got.y1, want.y1);
  EXPECT_EQ(got.x2, want.x2);
  EXPECT_EQ(got.y2, want.y2);
}

// Eight one-byte rows of the ants pattern; each bit is one device pixel, with the most significant
// bit leftmost.
constexpr uint8_t kBase[8] = {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1};

// A 24-bit device filled with a colour the frame never uses.
struct Device {
  std::unique_ptr<platform::DibSection> bmp = platform::DibSection::Create(40, 30, 24);
  platform::Dc dc;
  // The grey fill is never black or white, so any pixel Draw touches stands out from the rest.
  Device() {
    dc.SelectObject(bmp.get());
    for (int y = 0; y < bmp->Height(); ++y)
      for (int x = 0; x < bmp->Width(); ++x) bmp->SetValue(x, y, 0x808080);
  }
  uint32_t At(int x, int y) const { return bmp->Value(x, y); }
};

// The phase shifts which pattern row a device row uses, and columns repeat every eight pixels.
bool IsWhiteAnt(int x, int y, int phase) { return (kBase[(y + phase) % 8] >> (7 - x % 8)) & 1; }

}  // namespace

// Corners are sorted so that x1 <= x2 and y1 <= y2 before any cropping. A rectangle that misses
// the bounds crops to all zeros, and with crop false the bounds are ignored. For (20, 12, -4, 2)
// the sort gives (-4, 2, 20, 12), which crops to (0, 2, 16, 12).
TEST(cRect, SetCoordsNormalisesAndCropsToTheBounds) {
  struct Case {
    const char* name;
    Coords bounds;
    Coords in;
    bool crop;
    Coords want;
  } cases[] = {
      {"swapped corners", {0, 0, 16, 16}, {5, 7, 2, 3}, false, {2, 3, 5, 7}},
      {"cropped", {0, 0, 16, 16}, {10, 10, 20, 20}, true, {10, 10, 16, 16}},
      {"no overlap", {0, 0, 8, 8}, {10, 10, 20, 20}, true, {0, 0, 0, 0}},
      {"outside kept without crop", {0, 0, 8, 8}, {10, 10, 20, 20}, false, {10, 10, 20, 20}},
      {"swapped and cropped", {0, 0, 16, 16}, {20, 12, -4, 2}, true, {0, 2, 16, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cRect r;
    r.Init(c.bounds.x1, c.bounds.y1, c.bounds.x2, c.bounds.y2);
    r.SetCoords(c.in.x1, c.in.y1, c.in.x2, c.in.y2, c.crop);
    ExpectCoords(Of(r), c.want);
  }
}

// Init leaves the rectangle empty. While it is empty, GetCoords returns false and writes none of
// its arguments; zero height alone also counts as empty.
TEST(cRect, EmptyRectangleLeavesGetCoordsArgumentsAlone) {
  cRect r;
  r.Init(0, 0, 16, 16);
  EXPECT_TRUE(r.IsEmpty());
  int a = 11, b = 12, c = 13, d = 14;
  EXPECT_FALSE(r.GetCoords(a, b, c, d));
  EXPECT_EQ(a, 11);
  EXPECT_EQ(d, 14);
  ExpectCoords(Of(r), {0, 0, 0, 0});

  r.SetCoords(1, 2, 3, 2);  // no height
  EXPECT_TRUE(r.IsEmpty());
  r.SetCoords(1, 2, 3, 4);
  ASSERT_TRUE(r.GetCoords(a, b, c, d));
  ExpectCoords({a, b, c, d}, {1, 2, 3, 4});
  r.Clear();
  EXPECT_TRUE(r.IsEmpty());
  // After Clear, the scaled rectangle is all zeros as well.
  ExpectCoords(Of(r.ScaledRect()), {0, 0, 0, 0});
}

// Right and bottom edges are excluded, so (3, 4, 4, 5) holds only the pixel (3, 4).
TEST(cRect, PointInIsHalfOpen) {
  cRect r;
  r.SetCoords(3, 4, 4, 5);
  EXPECT_TRUE(r.IsPointIn(3, 4));
  EXPECT_FALSE(r.IsPointIn(4, 4));
  EXPECT_FALSE(r.IsPointIn(3, 5));
  EXPECT_FALSE(r.IsPointIn(2, 4));
}

// Offset may carry the rectangle past the bounds; only a cropping SetCoords or Crop clips it.
TEST(cRect, OffsetMovesWithoutCropping) {
  cRect r;
  r.Init(0, 0, 16, 16);
  r.SetCoords(2, 2, 4, 4);
  r.Offset(-5, 0);
  ExpectCoords(Of(r), {-3, 2, -1, 4});
  EXPECT_FALSE(r.IsEmpty());
}

TEST(cRect, ScaledRectangleRoundsHalvesToEven) {
  struct Case {
    const char* name;
    float scale;
    Coords rect;
    Coords want;
  } cases[] = {
      {"zoom 3", 3.0f, {1, 1, 3, 2}, {3, 3, 10, 7}},
      {"half, 1 -> 0", 0.5f, {1, 1, 5, 5}, {0, 0, 4, 4}},    // 0.5 -> 0; 5*0.5+1 = 3.5 -> 4
      {"half, 3 -> 2", 0.5f, {3, 3, 7, 7}, {2, 2, 4, 4}},    // 1.5 -> 2; 7*0.5+1 = 4.5 -> 4
      {"zoom 1", 1.0f, {0, 0, 16, 16}, {0, 0, 17, 17}},
      {"zero clamps", 0.0f, {1000, 0, 3000, 1}, {1, 0, 4, 1}},  // 0.001: 1, 0, 4, 1.001
      {"negative clamps", -2.0f, {1000, 0, 3000, 1}, {1, 0, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cRect r;
    r.SetCoords(c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2);
    r.SetScaleFactor(c.scale);
    EXPECT_GE(r.ScaleFactor(), 0.001f);
    ExpectCoords(Of(r.ScaledRect()), c.want);
  }
  // The scaled rectangle follows later changes of the rectangle as well.
  cRect r;
  r.SetScaleFactor(2.0f);
  r.SetCoords(1, 1, 2, 2);
  ExpectCoords(Of(r.ScaledRect()), {2, 2, 5, 5});
  r.Offset(1, 0);
  ExpectCoords(Of(r.ScaledRect()), {4, 2, 7, 5});
}

// CloneTo copies coordinates, bounds and scale but resets the phase to 0. The clone is left
// without brushes that draw, even though it created its own before. A rectangle with no brushes
// draws nothing at all.
TEST(cRect, CloneKeepsGeometryButNeverDraws) {
  cRect r;
  r.Init(0, 0, 16, 16);
  r.SetCoords(2, 3, 20, 9);
  r.SetScaleFactor(4.0f);
  r.CreatePatternBrushes();
  r.RotatePatternBrushes();
  cRect clone;
  clone.SetCoords(7, 7, 8, 8);
  clone.CreatePatternBrushes();
  r.CloneTo(clone);
  ExpectCoords(Of(clone), {2, 3, 20, 9});
  EXPECT_EQ(clone.ScaleFactor(), 4.0f);
  ExpectCoords(Of(clone.ScaledRect()), Of(r.ScaledRect()));
  EXPECT_EQ(clone.Phase(), 0);
  clone.Crop();  // the bounds came along
  ExpectCoords(Of(clone), {2, 3, 16, 9});

  Device dev;
  clone.Draw(&dev.dc);
  cRect noBrushes;
  noBrushes.SetCoords(1, 1, 5, 5);
  noBrushes.Draw(&dev.dc);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(dev.At(x, y), 0x808080u) << x << "," << y;
}

// Scale 5 turns (1, 2, 5, 4) into (5, 10, 26, 21), and the one-pixel frame runs along columns 5
// and 25 and rows 10 and 20. Draw's offsets shift the frame, and the device's background and text
// colours are restored afterwards. Each RotatePatternBrushes advances the phase by one, modulo 8.
TEST(cRect, MarchingAntsFollowTheDeviceGridAndPhase) {
  cRect r;
  r.SetCoords(1, 2, 5, 4);
  r.SetScaleFactor(5.0f);  // scaled (5, 10, 26, 21): columns 5..25, rows 10..20
  r.CreatePatternBrushes();
  for (int phase = 0; phase < 8; ++phase) {
    SCOPED_TRACE(phase);
    EXPECT_EQ(r.Phase(), phase);
    for (int offset = 0; offset < 2; ++offset) {
      Device dev;
      dev.dc.SetBkColor(0x123456);
      dev.dc.SetTextColor(0x654321);
      const int ox = 2 * offset, oy = 3 * offset;
      r.Draw(&dev.dc, ox, oy);
      EXPECT_EQ(dev.dc.GetBkColor(), 0x123456u);
      EXPECT_EQ(dev.dc.GetTextColor(), 0x654321u);
      const int left = 5 + ox, top = 10 + oy, right = 25 + ox, bottom = 20 + oy;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          // A pixel is on the frame when it lies inside the inclusive box and on one of its four
          // edges.
          const bool onFrame = x >= left && x <= right && y >= top && y <= bottom &&
                               (x == left || x == right || y == top || y == bottom);
          const uint32_t want = !onFrame ? 0x808080u : IsWhiteAnt(x, y, phase) ? 0xFFFFFFu : 0u;
          ASSERT_EQ(dev.At(x, y), want) << x << "," << y;
        }
    }
    r.RotatePatternBrushes();
  }
  EXPECT_EQ(r.Phase(), 0);  // eight steps come round
}

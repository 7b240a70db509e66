/*
 * Checks cTile's brushes by filling a 16 × 12, 24-bit DIB selected into a Dc and comparing every
 * pixel with what the brush should put there. Patterns come from a 3 × 2 picture, a solid colour
 * or a hatch style. Tile fills a rectangle; when asked to reset, it moves the brush origin to the
 * rectangle's corner so the pattern starts there rather than at the target's origin. Failed
 * creations are expected to keep any earlier brush.
 */
#include "imaging/cTile.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/SysColor.h"

using namespace platform;

namespace {

// A 3 x 2 picture whose pixels all differ.
Picture Pattern3x2() {
  Picture pic;
  pic.objectType = OBJ_BITMAP;
  pic.bitmap = DibSection::Create(3, 2, 32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pic.bitmap->SetValue(x, y, 0xFF000000u | uint32_t(0x101010 * (1 + x + 3 * y)));
  return pic;
}

uint32_t PatternAt(const Picture& pic, int x, int y) {
  // A modulo that stays non-negative, e.g. mod(-1, 3) is 2, wraps any offset into the pattern.
  auto mod = [](int a, int m) { return ((a % m) + m) % m; };
  return pic.bitmap->Value(mod(x, 3), mod(y, 2)) & 0xFFFFFF;
}

struct Target {
  // Tests expect 0 in every pixel a fill does not reach.
  std::unique_ptr<DibSection> bmp = DibSection::Create(16, 12, 24);
  Dc dc;
  Target() { dc.SelectObject(bmp.get()); }
  uint32_t At(int x, int y) const { return bmp->Value(x, y); }
};

}  // namespace

TEST(cTile, PictureTilesFromTheChosenOrigin) {
  const Picture pic = Pattern3x2();
  cTile tile;
  ASSERT_TRUE(tile.CreatePatternFromStdPicture(&pic));
  // The pattern is the picture as 24-bit rows: 12 bytes each, 40 + 24 bytes with its header.
  ASSERT_TRUE(tile.hBrush() && tile.hBrush()->pattern);
  // Three pixels of three bytes make 9 bytes, padded to a row of 12; two rows give 24.
  EXPECT_EQ(tile.hBrush()->pattern->Stride(), 12);
  EXPECT_EQ(40 + tile.hBrush()->pattern->SizeBytes(), 64u);

  struct Case { const char* name; int x, y, w, h; bool reset; };
  const Case cases[] = {
      {"reset at (5, 3)", 5, 3, 7, 5, true},
      {"reset at (1, 1)", 1, 1, 4, 4, true},
      {"context origin at (5, 3)", 5, 3, 7, 5, false},
      {"partly outside the target", -2, 9, 6, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target t;
    tile.Tile(&t.dc, c.x, c.y, c.w, c.h, c.reset);
    // With the reset, the origin is the rectangle's corner and the pattern is sampled relative to
    // it. Without it, the origin stays 0 and the pattern is sampled at target coordinates. The
    // rectangle at (-2, 9) is clipped to the target.
    EXPECT_EQ(t.dc.BrushOrgX(), c.reset ? c.x : 0);
    EXPECT_EQ(t.dc.BrushOrgY(), c.reset ? c.y : 0);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        const uint32_t expect = !inside ? 0u : c.reset ? PatternAt(pic, x - c.x, y - c.y) : PatternAt(pic, x, y);
        ASSERT_EQ(t.At(x, y), expect) << x << "," << y;
      }
  }
}

TEST(cTile, AdjacentFillsJoinOnlyWithoutTheReset) {
  const Picture pic = Pattern3x2();
  cTile tile;
  ASSERT_TRUE(tile.CreatePatternFromStdPicture(&pic));
  Target whole, halves, reset;
  tile.Tile(&whole.dc, 0, 0, 16, 12, false);
  tile.Tile(&halves.dc, 0, 0, 7, 12, false);
  // Without the reset the halves line up with a single fill. With it, the second half restarts the
  // pattern at x = 7, and 7 mod 3 is 1, so its columns shift.
  tile.Tile(&halves.dc, 7, 0, 9, 12, false);
  tile.Tile(&reset.dc, 0, 0, 7, 12, true);
  tile.Tile(&reset.dc, 7, 0, 9, 12, true);
  bool differs = false;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(halves.At(x, y), whole.At(x, y));
      differs |= reset.At(x, y) != whole.At(x, y);
    }
  EXPECT_TRUE(differs);  // 7 is no multiple of 3: the reset seam shows
}

TEST(cTile, EmptyRectanglesAndMissingBrushesFillNothing) {
  const Picture pic = Pattern3x2();
  struct Case { const char* name; int w, h; };
  for (const Case& c : {Case{"zero width", 0, 5}, Case{"negative height", 5, -1}}) {
    SCOPED_TRACE(c.name);
    cTile tile;
    ASSERT_TRUE(tile.CreatePatternFromSolidColor(0x0000FF));
    Target t;
    // A zero or negative size fills nothing.
    tile.Tile(&t.dc, 2, 2, c.w, c.h);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(t.At(x, y), 0u);
  }
  cTile none;
  Target t;
  // With no brush, and even with a null context, Tile must return without drawing.
  none.Tile(&t.dc, 0, 0, 4, 4);
  EXPECT_EQ(t.At(1, 1), 0u);
  none.Tile(nullptr, 0, 0, 4, 4);

  cTile tile;
  ASSERT_TRUE(tile.CreatePatternFromStdPicture(&pic));
  // DestroyPattern drops the brush, after which Tile draws nothing.
  tile.DestroyPattern();
  EXPECT_EQ(tile.hBrush(), nullptr);
  tile.Tile(&t.dc, 0, 0, 4, 4);
  EXPECT_EQ(t.At(1, 1), 0u);
}

TEST(cTile, PicturesThatAreNotBitmapsKeepTheEarlierBrush) {
  Picture icon = Pattern3x2();
  // objectType 3 is not OBJ_BITMAP. With no brush yet, this picture and a null picture both fail.
  icon.objectType = 3;
  cTile tile;
  EXPECT_FALSE(tile.CreatePatternFromStdPicture(&icon));
  EXPECT_FALSE(tile.CreatePatternFromStdPicture(nullptr));
  ASSERT_TRUE(tile.CreatePatternFromSolidColor(0x00FF00));
  const Brush* before = tile.hBrush();
  // Once a brush exists, the same picture reports success but keeps the earlier solid brush.
  EXPECT_TRUE(tile.CreatePatternFromStdPicture(&icon));
  EXPECT_EQ(tile.hBrush(), before);
  Target t;
  tile.Tile(&t.dc, 0, 0, 2, 2);
  EXPECT_EQ(t.At(0, 0), 0x00FF00u);  // 24-bit value: B,G,R = 0, 255, 0
}

TEST(cTile, SolidAndHatchColours) {
  struct Case { const char* name; uint32_t color; COLORREF expect; };
  // A colour with the high bit set is read as a system colour index and resolved with GetSysColor.
  const Case cases[] = {
      {"ordinary colour", RGB(10, 20, 30), RGB(10, 20, 30)},
      {"button face system colour", 0x80000000u | COLOR_BTNFACE, GetSysColor(COLOR_BTNFACE)},
      {"window text system colour", 0x80000000u | COLOR_WINDOWTEXT, GetSysColor(COLOR_WINDOWTEXT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cTile tile;
    ASSERT_TRUE(tile.CreatePatternFromSolidColor(c.color));
    Target t;
    tile.Tile(&t.dc, 0, 0, 16, 12);
    EXPECT_EQ(GetPixel(t.dc, 7, 5), c.expect);

    ASSERT_TRUE(tile.CreatePatternFromHatchBrush(HS_CROSS, c.color));
    t.dc.SetBkColor(RGB(1, 2, 3));
    // The hatch lines fall at x 3 and at y 10, 8 below y 2, so with the default argument the cross
    // lines up with the rectangle's corner. Pixel (4, 3) lies between lines and shows the
    // background colour.
    tile.Tile(&t.dc, 3, 2, 10, 9);
    EXPECT_EQ(GetPixel(t.dc, 3, 5), c.expect);   // the cross's column at the origin
    EXPECT_EQ(GetPixel(t.dc, 7, 10), c.expect);  // its row, 8 below
    EXPECT_EQ(GetPixel(t.dc, 4, 3), RGB(1, 2, 3));
  }
  cTile tile;
  // Style 6 is refused, and no brush is created.
  EXPECT_FALSE(tile.CreatePatternFromHatchBrush(6, 0));
  EXPECT_EQ(tile.hBrush(), nullptr);
}

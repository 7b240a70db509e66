// The style-14 skins: band profiles, corner pieces and how they stretch.
#include "ButtonFixtures.h"
#include "pushbutton/kavobuttonSkinData.h"

namespace {

using namespace button_test;

struct PixelCase {
  int x, y;
  uint32_t color;
};

class Skin : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    Look(StylePixelSkin, 100, 30);
  }
};

TEST_F(Skin, BandsAndFaceOfTheThreeSkins) {
  const struct {
    const char* name;
    int state;
    std::vector<std::pair<QPoint, uint32_t>> pixels;
  } cases[] = {
      {"normal", StateNormal,
       {{{0, 15}, 0xF7F7F7}, {{2, 15}, 0x999999}, {{50, 0}, 0x67696A}, {{50, 28}, 0x545454},
        {{50, 29}, 0xC5C5C5}, {{50, 15}, 0xEAE7E8}, {{0, 0}, kHostColor}, {{98, 15}, 0x9C9C9C}}},
      {"hot", StateHot, {{{2, 15}, 0x712E13}, {{50, 15}, 0xE2A66A}, {{50, 0}, 0x450608}, {{97, 15}, 0x7C3514}}},
      {"pressed", StatePressed, {{{2, 15}, 0x632D17}, {{50, 15}, 0xCC9B6A}, {{50, 28}, 0x5A563E}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.state >= StateHot) Hover();
    if (c.state == StatePressed) Press(*b, Inside());
    for (const auto& [p, color] : c.pixels) EXPECT_EQ(Px(*b, p.x(), p.y()), color) << p.x() << "," << p.y();
    Release(*b, Outside());
    Send(*b, QEvent::Leave);
  }
}

TEST_F(Skin, CornerPiecesKeepTheirMasksAndHandDrawnRows) {
  // Row 0 of the top-left piece fades the outline in from white.
  EXPECT_EQ(Px(*b, 6, 0), 0xFEFEFEu);
  EXPECT_EQ(Px(*b, 9, 0), 0x7A7A7Au);
  EXPECT_EQ(Px(*b, 16, 0), 0x6C6D6Bu);
  EXPECT_EQ(Px(*b, 5, 0), kHostColor);
  // The bottom outline fades out towards the corner.
  EXPECT_EQ(Px(*b, 3, 28), 0xFEFEFEu);
  EXPECT_EQ(Px(*b, 16, 28), 0x555555u);
  // A hole of the normal skin shows the face fill, one below it the surface.
  EXPECT_EQ(Px(*b, 11, 24), 0xEAE7E8u);
  EXPECT_EQ(Px(*b, 83 + 4, 26), kHostColor);
  Hover();
  EXPECT_EQ(Px(*b, 10, 0), 0x482729u);
  EXPECT_EQ(Px(*b, 11, 24), kavo::SkinCorners(1).bottomLeft[4][11].color);

  // Painted corner pixels: 625 in the normal skin, 637 in the others.
  const int expected[] = {625, 637, 637};
  for (int skin = 0; skin < 3; ++skin) {
    const auto& p = kavo::SkinCorners(skin);
    int painted = 0;
    auto count = [&](const auto& piece) {
      for (const auto& row : piece)
        for (const auto& px : row) painted += px.painted;
    };
    count(p.topLeft);
    count(p.topRight);
    count(p.bottomLeft);
    count(p.bottomRight);
    EXPECT_EQ(painted, expected[skin]) << "skin " << skin;
  }
}

TEST_F(Skin, PiecesJoinTheBands) {
  for (int skin = 0; skin < 3; ++skin) {
    SCOPED_TRACE(skin);
    const auto& p = kavo::SkinCorners(skin);
    Look(StylePixelSkin, 100, 30);
    if (skin >= 1) Hover();
    if (skin == 2) Press(*b, Inside());
    // Row 10 of the top pieces is the side profile painted below it in row 11.
    for (int o = 0; o < kavo::kPieceColumns; ++o) {
      EXPECT_EQ(p.topLeft[10][size_t(o)].color, Px(*b, o, 11)) << o;
      EXPECT_EQ(p.topRight[10][size_t(o)].color, Px(*b, 83 + o, 11)) << o;
    }
    // The first column of the top-right piece is the top band beside it.
    for (int r = 0; r < kavo::kTopPieceRows; ++r) EXPECT_EQ(Px(*b, 83, r), Px(*b, 82, r)) << r;
    if (skin >= 1) {
      for (int r = 0; r < kavo::kBottomPieceRows; ++r) EXPECT_EQ(Px(*b, 83, 20 + r), Px(*b, 82, 20 + r)) << r;
    }
    Release(*b, Outside());
    Send(*b, QEvent::Leave);
  }
}

TEST_F(Skin, StretchingOnlyLengthensTheBands) {
  const QImage small = b->Surface().copy();
  Look(StylePixelSkin, 160, 45);
  const QImage large = b->Surface();
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 17; ++x) {
      EXPECT_EQ(large.pixel(x, y), small.pixel(x, y));                        // top-left
      EXPECT_EQ(large.pixel(160 - 17 + x, y), small.pixel(100 - 17 + x, y));  // top-right
    }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 17; ++x) EXPECT_EQ(large.pixel(160 - 17 + x, 35 + y), small.pixel(83 + x, 20 + y));
  EXPECT_EQ(Px(*b, 130, 0), 0x67696Au);
  EXPECT_EQ(Px(*b, 2, 30), 0x999999u);
}

TEST_F(Skin, BackColourPlaysNoPart) {
  const QImage before = b->Surface().copy();
  b->SetBackColor(0x0000FF);
  EXPECT_EQ(b->Surface(), before);
}

TEST_F(Skin, FocusOrDefaultShowsTheHotSkinAndCheckedThePressedOne) {
  Activate();
  Focus(*b, true);
  EXPECT_EQ(Px(*b, 50, 15), 0xE2A66Au);
  Focus(*b, false);
  b->SetDisplayAsDefault(true);
  EXPECT_EQ(Px(*b, 50, 15), 0xE2A66Au);
  b->SetDisplayAsDefault(false);
  EXPECT_EQ(Px(*b, 50, 15), 0xEAE7E8u);
  b->SetCheckBoxMode(true);
  b->SetValue(true);
  EXPECT_EQ(Px(*b, 50, 15), 0xCC9B6Au);
}

// The window region is the outline the skin paints: every painted pixel shows
// and nothing outside it does, at the usual sizes and where the pieces overlap.
TEST_F(Skin, RegionIsThePaintedOutline) {
  const QSize sizes[] = {{100, 30}, {35, 22}, {34, 21}, {20, 30}, {40, 16}, {15, 15}};
  for (QSize size : sizes) {
    for (int skin = 0; skin < 3; ++skin) {
      SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()) + " skin " +
                   std::to_string(skin));
      Look(StylePixelSkin, size.width(), size.height());
      if (skin >= 1) Hover();
      if (skin == 2) Press(*b, Inside());
      const QRegion region = b->mask();
      const int W = size.width(), H = size.height();
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const bool painted = Px(*b, x, y) != kHostColor;
          // The one pixel the normal skin leaves out inside its bottom-right
          // piece (row H-4, offset 4) shows the surface, within the outline.
          const bool hole = skin == 0 && x == W - 17 + 4 && y == H - 4;
          EXPECT_EQ(region.contains(QPoint(x, y)), painted || hole) << x << "," << y;
        }
      if (skin == 2) Release(*b, Outside());
      Send(*b, QEvent::Leave);
    }
  }
  // Among them the row-0 outline fading in from white at offsets 6 to 8.
  Look(StylePixelSkin, 100, 30);
  for (int x = 6; x <= 8; ++x) EXPECT_TRUE(b->mask().contains(QPoint(x, 0))) << x;
}

// Below 34 pixels wide the right pieces overlap the left ones, and below 21
// high the bottom pieces the top ones; the pieces are painted top-left,
// top-right, bottom-left, bottom-right, so the later one shows.
TEST_F(Skin, OverlappingPiecesPaintInTheirOrder) {
  const struct {
    int w, h;
    std::vector<PixelCase> pixels;
  } cases[] = {
      // 20 wide: the right pieces start at column 3, where the left ones paint
      // offset 3 from row 2 down (top) and to row H-2 (bottom). Column 3 is the
      // right pieces' first column, which repeats the hot top band profile
      // (rows 2 to 10) and the bottom band profile (rows H-10 to H-1); the band
      // lines, running backwards from column 17, reach only column 4.
      {20, 30, {{3, 2, 0xE5C8BD}, {3, 3, 0xE8C0A1}, {3, 4, 0xE0B898}, {3, 5, 0xE3B48E}, {3, 6, 0xE0B18B},
                {3, 7, 0xE9B47F}, {3, 8, 0xCE9963}, {3, 9, 0xDDA064}, {3, 10, 0xE2A66A},
                {3, 20, 0xF1B681}, {3, 21, 0xF3BD8A}, {3, 22, 0xFCC592}, {3, 23, 0xF8CE97}, {3, 24, 0xFED59E},
                {3, 25, 0xF7DDA3}, {3, 26, 0xFFE6AD}, {3, 27, 0xE9E2C5}, {3, 28, 0x635D40}, {3, 29, 0xC5C5C5}}},
      // 16 high: the bottom pieces start at row 6, the top ones reach row 10.
      // At column 23 (W-17) row 6 the bottom-right piece's first column shows
      // the bottom profile's row H-10, not the top profile's row 6 (0xE0B18B);
      // the side bands, running backwards from row 11, reach only row 7.
      {40, 16, {{23, 6, 0xF1B681}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    Look(StylePixelSkin, c.w, c.h);
    Hover();
    for (const auto& p : c.pixels) EXPECT_EQ(Px(*b, p.x, p.y), p.color) << p.x << "," << p.y;
    Send(*b, QEvent::Leave);
  }
}

TEST_F(Skin, SmallButtonsPaintInOrder) {
  // Below 35 x 22 the pieces overlap and the band lines run backwards.
  Look(StylePixelSkin, 20, 16);
  EXPECT_EQ(b->Surface().size(), QSize(20, 16));
  // Row 0: the top band runs from column 17 back to column 4 over the
  // top-right piece (columns 3 to 12); the corners outside stay unpainted.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(Px(*b, x, 0), x >= 3 && x <= 17 ? 0x67696Au : kHostColor) << x;
}

}  // namespace

// The style-14 skins: band profiles, corner pieces and how they stretch.
#include "ButtonFixtures.h"
#include "pushbutton/kavobuttonSkinData.h"

namespace {

using namespace button_test;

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
  b->BackColor(0x0000FF);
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
  b->CheckBoxMode(true);
  b->Value(true);
  EXPECT_EQ(Px(*b, 50, 15), 0xCC9B6Au);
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

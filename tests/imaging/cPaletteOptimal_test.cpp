#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "imaging/cDIB.h"
#include "imaging/cPalette.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb Slot(const cPalette& p, int i) { return {p.rgbR(uint8_t(i)), p.rgbG(uint8_t(i)), p.rgbB(uint8_t(i))}; }

// A one-row 32-bit image, pixels left to right, alpha as given.
void Row(cDIB& d, const std::vector<Rgb>& px, uint8_t alpha = 255) {
  ASSERT_TRUE(d.Create(int(px.size()), 1, 32));
  for (size_t j = 0; j < px.size(); ++j)
    d.hDIB()->SetValue(int(j), 0,
                       (uint32_t(alpha) << 24) | (uint32_t(px[j].r) << 16) | (uint32_t(px[j].g) << 8) |
                           uint32_t(px[j].b));
}

}  // namespace

TEST(CreateOptimal, SmallImages) {
  struct Case {
    const char* name;
    std::vector<Rgb> pixels;
    int nColors, nLevels;
    uint8_t alpha;
    std::vector<Rgb> expect;  // the first slots
  };
  const Case cases[] = {
      {"one colour", {{12, 200, 99}, {12, 200, 99}, {12, 200, 99}}, 255, 8, 255, {{12, 200, 99}, {0, 0, 0}}},
      {"transparent pixels count with their colour", {{1, 2, 3}}, 255, 8, 0, {{1, 2, 3}}},
      {"colours come in the order their leaves were made", {{9, 9, 9}, {200, 10, 10}, {9, 9, 9}}, 255, 8, 255,
       {{9, 9, 9}, {200, 10, 10}, {0, 0, 0}}},
      // Red 128 goes to the lower half of the first split, 129 to the upper.
      {"first split at 128", {{0, 0, 0}, {128, 0, 0}, {129, 0, 0}, {255, 0, 0}}, 8, 1, 255,
       {{64, 0, 0}, {192, 0, 0}}},
      // Merged leaves give the rounded average weighted by count; halves go to even.
      {"weighted average", {{0, 0, 0}, {3, 3, 3}, {3, 3, 3}}, 1, 8, 255, {{2, 2, 2}, {0, 0, 0}}},
      {"half rounds down to even", {{0, 0, 0}, {1, 1, 1}}, 1, 8, 255, {{0, 0, 0}}},
      {"half rounds up to even", {{3, 3, 3}, {4, 4, 4}}, 1, 8, 255, {{4, 4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB img;
    Row(img, c.pixels, c.alpha);
    cPalette pal;
    pal.CreateOptimal(img, c.nColors, c.nLevels);
    EXPECT_EQ(pal.Entries(), c.nColors);
    ASSERT_NE(pal.hPal(), nullptr);
    for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(Slot(pal, int(i)), c.expect[i]) << "slot " << i;
  }
}

TEST(CreateOptimal, OneColourFillsSlotZeroAndLeavesTheRestBlack) {
  cDIB img;
  ASSERT_TRUE(img.Create(9, 7, 32));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) img.hDIB()->SetValue(x, y, 0xFF4080C0u);
  cPalette pal;
  pal.CreateOptimal(img, 255, 8);
  EXPECT_EQ(pal.Entries(), 255);
  EXPECT_EQ(Slot(pal, 0), (Rgb{0x40, 0x80, 0xC0}));
  for (int i = 1; i < 256; ++i) ASSERT_EQ(Slot(pal, i), (Rgb{0, 0, 0})) << i;
}

// The bottom-left pixel is inserted first, so black comes before white; the
// sort then puts white first and the black slots behind it.
TEST(CreateOptimal, BlackCornerThenSort) {
  cDIB img;
  ASSERT_TRUE(img.Create(4, 3, 32));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) img.hDIB()->SetValue(x, y, 0xFFFFFFFFu);
  img.hDIB()->SetValue(0, 2, 0xFF000000u);
  cPalette pal;
  pal.CreateOptimal(img, 255, 8);
  EXPECT_EQ(Slot(pal, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(Slot(pal, 1), (Rgb{255, 255, 255}));
  pal.Entries(256);
  pal.SortPalette();
  EXPECT_EQ(Slot(pal, 0), (Rgb{255, 255, 255}));
  for (int i = 1; i < 256; ++i) ASSERT_EQ(Slot(pal, i), (Rgb{0, 0, 0})) << i;
}

TEST(CreateOptimal, ManyColoursReduceToAtMostTheLimit) {
  cDIB img;
  ASSERT_TRUE(img.Create(64, 64, 32));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      img.hDIB()->SetValue(x, y, 0xFF000000u | (uint32_t(x * 4) << 16) | (uint32_t(y * 4) << 8) | uint32_t((x ^ y) * 4));
  struct Case { int nColors; };
  for (Case c : {Case{255}, Case{16}, Case{2}}) {
    SCOPED_TRACE(c.nColors);
    cPalette pal;
    pal.CreateOptimal(img, c.nColors, 8);
    std::set<uint32_t> distinct;
    for (int i = 0; i < 256; ++i) {
      const Rgb s = Slot(pal, i);
      distinct.insert(uint32_t(s.r << 16 | s.g << 8 | s.b));
    }
    // The slots behind the leaves are black, which may add one entry; the
    // root's eight children are never merged.
    EXPECT_LE(int(distinct.size()), std::max(c.nColors, 8) + 1);
    EXPECT_GE(int(distinct.size()), std::min(c.nColors, 8));
  }
}

TEST(CreateOptimal, IgnoresImagesOfOtherDepths) {
  cDIB img;
  ASSERT_TRUE(img.Create(4, 4, 24));
  cDIB none;
  cPalette pal;
  pal.CreateEGA();
  pal.CreateOptimal(img, 255, 8);
  pal.CreateOptimal(none, 255, 8);
  EXPECT_EQ(pal.Entries(), 16);
  EXPECT_EQ(Slot(pal, 9), (Rgb{255, 0, 0}));
}

TEST(SortPalette, DescendingLumaWithoutSwappingEquals) {
  // Red 255 and grey 76 share the luma 76.
  struct Case {
    const char* name;
    std::vector<Rgb> slots;
    int entries;
    std::vector<Rgb> expect;
  };
  const Rgb red{255, 0, 0}, g76{76, 76, 76}, g50{50, 50, 50}, white{255, 255, 255};
  const Case cases[] = {
      {"no entries", {white, g50, red}, 0, {white, g50, red}},
      {"one entry", {g50, white}, 1, {g50, white}},
      {"brightest first", {g50, white, g76}, 3, {white, g76, g50}},
      {"equals keep their order here", {g50, red, g76}, 3, {red, g76, g50}},
      {"an exchange can reorder equals", {g76, g50, red}, 3, {g76, red, g50}},
      {"slots past Entries stay", {g50, g76, white}, 2, {g76, g50, white}},
      {"Entries above 256 sort the 256 slots", {g50, g76, white}, 300, {white, g76, g50}},
      {"negative Entries sort nothing", {g50, white}, -4, {g50, white}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cPalette pal;
    pal.Initialize(0);
    for (size_t i = 0; i < c.slots.size(); ++i) {
      pal.rgbR(uint8_t(i), uint8_t(c.slots[i].r));
      pal.rgbG(uint8_t(i), uint8_t(c.slots[i].g));
      pal.rgbB(uint8_t(i), uint8_t(c.slots[i].b));
    }
    pal.Entries(int16_t(c.entries));
    pal.SortPalette();
    for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(Slot(pal, int(i)), c.expect[i]) << "slot " << i;
  }
}

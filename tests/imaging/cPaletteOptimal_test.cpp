/*
 * Checks the octree quantiser behind CreateOptimal and the luma sort behind SortPalette on 32-bit
 * images built pixel by pixel. Small hand-made images pin down the split points, the order slots
 * are filled in, the round-half-to-even averages and the black slots behind the leaves. Larger
 * images bound the number of distinct colours. ReferenceOptimal rebuilds the same tree with plain
 * index links, and its output is compared slot for slot with CreateOptimal over random and
 * structured images at several depths and colour limits. Images of other depths must leave the
 * palette untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "imaging/cDIB.h"
#include "imaging/cPalette.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Reads one slot through the channel getters; the index is cut to a byte, so callers pass 0..255.
Rgb Slot(const cPalette& p, int i) { return {p.rgbR(uint8_t(i)), p.rgbG(uint8_t(i)), p.rgbB(uint8_t(i))}; }

// A one-row 32-bit image, pixels left to right, alpha as given.
void Row(cDIB& d, const std::vector<Rgb>& px, uint8_t alpha = 255) {
  // Packs each pixel with alpha in the top byte, then red, green, and blue in the bottom byte.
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
  // With nLevels 1, the middle of 0..255 is 127.5, which rounds to even 128. Red 0 and 128
  // therefore average 64, while 129 and 255 average 192. With nColors 1, the pixels 0, 3 and 3
  // merge to 6 / 3 = 2.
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
    // Entries is expected to equal nColors even when the image yields fewer leaves.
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
  // Sixty-three identical pixels make one leaf, so only slot 0 takes the colour although 255
  // entries are declared.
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
  // SetEntries(256) brings the trailing black slots into the sort. White has the highest luma, so
  // it moves to slot 0 and the 255 blacks follow.
  pal.SetEntries(256);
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
    // For nColors 2, for example, up to 9 distinct slots are allowed and at least 2 are required.
    EXPECT_GE(int(distinct.size()), std::min(c.nColors, 8));
  }
}

TEST(CreateOptimal, IgnoresImagesOfOtherDepths) {
  cDIB img;
  ASSERT_TRUE(img.Create(4, 4, 24));
  cDIB none;
  cPalette pal;
  pal.CreateEGA();
  // A 24-bit image and a DIB never created are both ignored, so EGA's 16 entries and bright red in
  // slot 9 survive.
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
    // Initialize(0) leaves slots that no case names black; the channel setters then write the
    // case's colours.
    pal.Initialize(0);
    for (size_t i = 0; i < c.slots.size(); ++i) {
      pal.rgbR(uint8_t(i), uint8_t(c.slots[i].r));
      pal.rgbG(uint8_t(i), uint8_t(c.slots[i].g));
      pal.rgbB(uint8_t(i), uint8_t(c.slots[i].b));
    }
    // SetEntries takes int16_t, so 300 and -4 reach SortPalette as given.
    pal.SetEntries(int16_t(c.entries));
    pal.SortPalette();
    for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(Slot(pal, int(i)), c.expect[i]) << "slot " << i;
  }
}

namespace {

// The quantiser written the plain way, to hold the fast one to: each level
// halves the three ranges at their rounded middles, nodes come from the free
// list or the end of the pool, the deepest list is reduced first.
std::vector<Rgb> ReferenceOptimal(const cDIB& img, int nColors, int nLevels) {
  // Nodes live in a pool addressed by index. Index 0 is never used, so a zero child or freeHead
  // means none, and index 1 is the root. listed marks an inner node already on its level's list;
  // next links both those lists and the free list.
  struct Node {
    bool leaf = false, listed = false;
    int64_t r = 0, g = 0, b = 0, count = 0;
    int child[8] = {};
    int next = 0;
  };
  std::vector<Node> pool(2);
  // inUse counts allocated nodes including the root, leaves counts leaves holding pixels, and
  // lists[level] heads the stack of inner nodes at that depth (entry 0 unused).
  int inUse = 1, freeHead = 0, leaves = 0, lists[9] = {};
  // Reuses the most recently freed node after clearing its children, or else takes index inUse.
  // While the free list is empty, nodes 1..inUse-1 are all in use, so that index is the first
  // unused one, and the pool grows to hold it.
  auto alloc = [&] {
    ++inUse;
    if (freeHead) {
      const int c = freeHead;
      freeHead = pool[size_t(c)].next;
      std::fill(std::begin(pool[size_t(c)].child), std::end(pool[size_t(c)].child), 0);
      return c;
    }
    if (int(pool.size()) <= inUse) pool.resize(size_t(inUse) + 1);
    return inUse;
  };
  auto insert = [&](int R, int G, int B) {
    int lo[3] = {0, 0, 0}, hi[3] = {255, 255, 255}, n = 1;
    const int v[3] = {R, G, B};
    for (int level = 1;; ++level) {
      int s = 0;
      for (int c = 0; c < 3; ++c) {
        // Each channel's range is halved at lo/2 + hi/2 rounded half to even. Level 1 splits
        // 0..255 at 127.5 → 128; red 200 then narrows to 128..255, whose next split is 191.5 →
        // 192. Upper halves set bit 0 for red, 1 for green and 2 for blue.
        const int mid = int(std::nearbyint(lo[c] / 2.0 + hi[c] / 2.0));
        if (v[c] > mid) { s += 1 << c; lo[c] = mid; } else { hi[c] = mid; }
      }
      int c = pool[size_t(n)].child[s];
      if (!c) {
        c = alloc();
        pool[size_t(n)].child[s] = c;
        ++pool[size_t(n)].count;
        Node& k = pool[size_t(c)];
        // A node is created as a leaf only at depth nLevels; shallower nodes become leaves only
        // through reduce.
        k.leaf = level == nLevels;
        k.next = 0;
        k.count = k.r = k.g = k.b = 0;
      }
      Node& k = pool[size_t(c)];
      if (k.leaf) {
        // A leaf is counted on its first pixel, which every new leaf receives at once.
        if (k.count == 0) ++leaves;
        ++k.count;
        k.r += R; k.g += G; k.b += B;
        return;
      }
      // Each inner node is pushed once, so the most recently created node at a depth is merged
      // first. The root is never pushed, so the level-1 nodes are never folded into it and at
      // least their count of leaves remains.
      if (!k.listed) { k.next = lists[level]; lists[level] = c; k.listed = true; }
      n = c;
    }
  };
  auto reduce = [&] {
    // Takes the deepest level with a waiting inner node. There every child is a leaf, since an
    // inner child would sit on a deeper list.
    int level = nLevels;
    while (level >= 1 && !lists[level]) --level;
    // Returns false when nothing is left to merge, which ends the caller's loop even above the
    // limit.
    if (level < 1) return false;
    const int n = lists[level];
    lists[level] = pool[size_t(n)].next;
    int64_t r = 0, g = 0, b = 0, count = 0;
    // The children's sums and counts fold into the parent and each child returns to the free list.
    // leaves drops by the number of children and then rises by one for the parent.
    for (int& c : pool[size_t(n)].child) {
      if (!c) continue;
      Node& k = pool[size_t(c)];
      r += k.r; g += k.g; b += k.b; count += k.count;
      k.next = freeHead; freeHead = c; k.leaf = k.listed = false; --inUse;
      --leaves;
      c = 0;
    }
    Node& m = pool[size_t(n)];
    m.r = r; m.g = g; m.b = b; m.count = count; m.leaf = true;
    ++leaves;
    return true;
  };
  for (int i = 0; i < img.Height(); ++i)
    for (int j = 0; j < img.Width(); ++j) {
      // Rows are walked in memory order, and each pixel is read as blue, green, red, alpha bytes;
      // alpha is ignored.
      const uint8_t* p = img.lpBits() + size_t(i) * size_t(img.BytesPerScanline()) + size_t(j) * 4;
      insert(p[2], p[1], p[0]);
      // Merging runs after every insert, so the limit is exceeded by at most the leaf just made,
      // unless nothing can merge.
      while (leaves > nColors && reduce()) {}
    }
  std::vector<Rgb> slots(256, Rgb{0, 0, 0});
  size_t slot = 0;
  // Slots follow pool index order, so a leaf in a reused low index comes before older leaves at
  // higher ones. Freed nodes are skipped because reduce clears their leaf flag, and slots past the
  // last leaf stay black.
  for (size_t n = 1; n < pool.size() && slot < 256; ++n) {
    const Node& k = pool[n];
    if (!k.leaf || k.count <= 0) continue;
    // Averages round half to even, so sums over two pixels of 0 and 1 give 0, while 3 and 4 give
    // 4.
    auto avg = [&](int64_t sum) { return int(std::nearbyint(double(sum) / double(k.count))); };
    slots[slot++] = {avg(k.r), avg(k.g), avg(k.b)};
  }
  return slots;
}

}  // namespace

// Random, lattice and noisy images at every depth of the tree and several
// limits give exactly the slots of the plain walk.
TEST(CreateOptimal, MatchesThePlainOctreeWalk) {
  // A fixed seed makes the images repeatable. The generator is shared, so each image depends on
  // the pixels drawn before it in this order.
  std::mt19937 rng(5);
  struct Image { const char* name; int w, h; std::function<uint32_t(int, int)> pixel; };
  const Image images[] = {
      {"random", 61, 47, [&](int, int) { return uint32_t(rng()); }},
      {"values around the splits", 40, 40,
       [&](int, int) {
         // Values at and next to 64, 128 and 192 fall on either side of the first two levels of
         // splits. These pixels have alpha 0.
         static const int v[] = {0, 1, 63, 64, 65, 127, 128, 129, 191, 192, 193, 254, 255};
         auto pick = [&] { return uint32_t(v[rng() % 13]); };
         return pick() << 16 | pick() << 8 | pick();
       }},
      {"smooth with noise", 128, 96,
       [&](int x, int y) {
         // Adds one noise value in -8..7 to all three ramps of a pixel, each clamped to 0..255.
         const int n = int(rng() % 16) - 8;
         auto ch = [&](int f) { return uint32_t(std::clamp(f + n, 0, 255)); };
         return ch(2 * x) << 16 | ch(40 + y * 2) << 8 | ch(200 - x - y);
       }},
  };
  for (const Image& im : images) {
    cDIB img;
    ASSERT_TRUE(img.Create(im.w, im.h, 32));
    for (int y = 0; y < im.h; ++y)
      for (int x = 0; x < im.w; ++x) img.hDIB()->SetValue(x, y, im.pixel(x, y));
    for (int nLevels : {1, 3, 6, 8})
      for (int nColors : {1, 7, 16, 255, 256}) {
        SCOPED_TRACE(std::string(im.name) + ", " + std::to_string(nColors) + " colours, " + std::to_string(nLevels) +
                     " levels");
        cPalette pal;
        pal.CreateOptimal(img, nColors, nLevels);
        const std::vector<Rgb> want = ReferenceOptimal(img, nColors, nLevels);
        // All 256 slots are compared, so the leaf colours, their order and the black tail must all
        // match.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(Slot(pal, i), want[size_t(i)]) << "slot " << i;
      }
  }
}

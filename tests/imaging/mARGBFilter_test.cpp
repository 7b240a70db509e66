#include "imaging/mARGBFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imaging/cDIB.h"

namespace {

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
constexpr uint32_t Grey(uint32_t v, uint32_t a = 255) { return Argb(a, v, v, v); }

// Pixel (x, y) of the image, y = 0 being the top row.
uint32_t& Px(cDIB& d, int x, int y) {
  auto* row = reinterpret_cast<uint32_t*>(d.lpBits() + size_t(d.Height() - 1 - y) * d.BytesPerScanline());
  return row[x];
}

// A 32-bit image from its pixels, top row first.
void Fill(cDIB& d, int w, int h, const std::vector<uint32_t>& px) {
  ASSERT_TRUE(d.Create(w, h, 32));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Px(d, x, y) = px[size_t(y * w + x)];
}

std::vector<uint32_t> Pixels(cDIB& d) {
  std::vector<uint32_t> out;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) out.push_back(Px(d, x, y));
  return out;
}

void ExpectPixels(cDIB& d, const std::vector<uint32_t>& want) {
  const std::vector<uint32_t> got = Pixels(d);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], want[i]) << std::hex << "pixel (" << std::dec << i % size_t(d.Width()) << ", "
                               << i / size_t(d.Width()) << ")";
}

struct FilterCase {
  const char* name;
  int w, h;
  int amount;
  std::vector<uint32_t> in, out;
};

void RunCases(const std::vector<FilterCase>& cases, const std::function<void(cDIB&, int)>& filter) {
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB d;
    Fill(d, c.w, c.h, c.in);
    filter(d, c.amount);
    ExpectPixels(d, c.out);
  }
}

const uint32_t T0 = Argb(0, 0, 0, 0);
const uint32_t B0 = Grey(0);

TEST(mARGBFilterTest, SoftenTable) {
  const uint32_t W = Grey(255);
  RunCases(
      {
          // The lower-left and the upper-right neighbour are not used, so
          // the white spreads unevenly; 255 / 30 = 8.5 rounds to even.
          {"white centre in black", 3, 3, 75,
           {B0, B0, B0, B0, W, B0, B0, B0, B0},
           {Grey(9), Grey(8), B0, Grey(8), Grey(207), Grey(8), B0, Grey(8), Grey(9)}},
          {"uniform opaque", 3, 3, 75, std::vector<uint32_t>(9, Grey(77)), std::vector<uint32_t>(9, Grey(77))},
          // Transparent neighbours do not count, even though their own colour
          // is softened by the opaque centre: 200 / 27 = 7.4.
          {"transparent surroundings", 3, 3, 75,
           {T0, T0, T0, T0, Grey(200), T0, T0, T0, T0},
           {Grey(7, 0), Grey(7, 0), T0, Grey(7, 0), Grey(200), Grey(7, 0), T0, Grey(7, 0), Grey(7, 0)}},
          // Channels are separate and alpha stays.
          {"channels and alpha", 2, 1, 99,
           {Argb(9, 200, 0, 30), Argb(255, 0, 100, 30)},
           {Argb(9, 133, 33, 30), Argb(255, 67, 67, 30)}},
          {"amount that leaves no weight", 3, 1, 101,
           {B0, Grey(255), B0}, {B0, Grey(255), B0}},
          // A weight beyond 32-bit totals: each pixel all but keeps its value.
          {"huge own weight", 3, 1, -2000000000, {B0, Grey(255), B0}, {B0, Grey(255), B0}},
      },
      [](cDIB& d, int a) { mARGBFilter::Soften(d, a); });
}

TEST(mARGBFilterTest, SharpenTable) {
  RunCases(
      {
          // Interior: (34 x 100 - 500) / 25; a corner: (34 x 50 - 250) / 30.
          {"peak among 50", 3, 3, 75,
           {Grey(50), Grey(50), Grey(50), Grey(50), Grey(100), Grey(50), Grey(50), Grey(50), Grey(50)},
           {Grey(48), Grey(48), Grey(48), Grey(48), Grey(116), Grey(48), Grey(48), Grey(48), Grey(48)}},
          {"uniform opaque", 3, 3, 75, std::vector<uint32_t>(9, Grey(77)), std::vector<uint32_t>(9, Grey(77))},
          {"clamped both ways", 3, 3, 75,
           {B0, B0, B0, B0, Grey(255), B0, B0, B0, B0},
           {B0, B0, B0, B0, Grey(255), B0, B0, B0, B0}},
          // Nothing counts, so total w x v over weight w keeps every value.
          {"all transparent", 3, 3, 75,
           {Grey(50, 0), Grey(50, 0), Grey(50, 0), Grey(50, 0), Grey(100, 0), Grey(50, 0), Grey(50, 0), Grey(50, 0),
            Grey(50, 0)},
           {Grey(50, 0), Grey(50, 0), Grey(50, 0), Grey(50, 0), Grey(100, 0), Grey(50, 0), Grey(50, 0), Grey(50, 0),
            Grey(50, 0)}},
          // Only opaque pixels count: (34 x 100 - 40) / 33 = 101.8 on the left.
          {"one opaque neighbour", 2, 1, 75, {Grey(100, 0), Grey(40)}, {Grey(102, 0), Grey(40)}},
          {"amount that leaves no weight", 3, 1, 100, {B0, Grey(255), B0}, {B0, Grey(255), B0}},
          {"huge own weight", 3, 1, -2000000000, {Grey(40), Grey(255), B0}, {Grey(40), Grey(255), B0}},
      },
      [](cDIB& d, int a) { mARGBFilter::Sharpen(d, a); });
}

namespace {

// The neighbourhood rule written tap by tap, to hold the fast filters to:
// own weight w, each neighbour in the image with alpha above 0 adds sign x
// its value and sign to the weight; the quotient rounds half to even.
std::vector<uint32_t> ReferenceNeighbourFilter(cDIB& d, int64_t w, int sign, bool soften) {
  const int W = d.Width(), H = d.Height();
  std::vector<uint32_t> out;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint32_t p = Px(d, x, y);
      int64_t total[3] = {w * int64_t(p & 0xFF), w * int64_t((p >> 8) & 0xFF), w * int64_t((p >> 16) & 0xFF)};
      int64_t weight = w;
      for (int k = -1; k <= 1; ++k)      // memory rows: +1 is the row above
        for (int l = -1; l <= 1; ++l) {
          if (soften && k == l) continue;
          const int xx = x + l, yy = y - k;
          if (xx < 0 || yy < 0 || xx >= W || yy >= H || (Px(d, xx, yy) >> 24) == 0) continue;
          const uint32_t q = Px(d, xx, yy);
          for (int c = 0; c < 3; ++c) total[c] += sign * int64_t((q >> (8 * c)) & 0xFF);
          weight += sign;
        }
      uint32_t v = p & 0xFF000000u;
      for (int c = 0; c < 3; ++c) {
        const long double exact = static_cast<long double>(total[c]) / static_cast<long double>(weight);
        const long long rounded = std::llrint(exact);  // halves to even
        v |= uint32_t(std::clamp<long long>(rounded, 0, 255)) << (8 * c);
      }
      out.push_back(v);
    }
  return out;
}

}  // namespace

// Random images with every mix of alpha, at the menu's amount and at the
// weights where the fast filters hand over to the general ones.
TEST(mARGBFilterTest, SoftenAndSharpenMatchTheTapByTapRule) {
  struct Size { int w, h; };
  const Size sizes[] = {{1, 1}, {1, 7}, {9, 1}, {2, 2}, {17, 13}, {64, 3}};
  std::mt19937 rng(31);
  for (const Size& sz : sizes)
    for (int amount : {75, 0, 99, 100, 101 - 2000, 101 - 2001, 109 - 2000, 109 - 2001, -100000}) {
      cDIB src;
      std::vector<uint32_t> px(size_t(sz.w * sz.h));
      for (uint32_t& p : px) {
        p = uint32_t(rng());
        if (rng() % 3 == 0) p &= 0x00FFFFFFu;  // a third fully transparent
        else if (rng() % 2) p |= 0xFF000000u;  // a third opaque
      }
      Fill(src, sz.w, sz.h, px);
      for (bool soften : {true, false}) {
        const int64_t w = soften ? 101 - int64_t(amount) : 109 - int64_t(amount);
        if (soften ? w < 1 : w <= 9) continue;
        SCOPED_TRACE(std::string(soften ? "Soften" : "Sharpen") + " " + std::to_string(sz.w) + " x " +
                     std::to_string(sz.h) + ", amount " + std::to_string(amount));
        cDIB d;
        Fill(d, sz.w, sz.h, px);
        if (soften) mARGBFilter::Soften(d, amount);
        else mARGBFilter::Sharpen(d, amount);
        ExpectPixels(d, ReferenceNeighbourFilter(src, w, soften ? 1 : -1, soften));
      }
    }
}

TEST(mARGBFilterTest, DespeckleTable) {
  const uint32_t F = Grey(100);
  RunCases(
      {
          // Each of the four passes takes 4 off an isolated bright pixel.
          {"bright speckle", 3, 3, 0, {F, F, F, F, Grey(200), F, F, F, F}, {F, F, F, F, Grey(184), F, F, F, F}},
          // Channels are treated apart; a dark channel climbs by 4 a pass; alpha stays.
          {"per channel", 3, 3, 0,
           {F, F, F, F, Argb(7, 0, 100, 200), F, F, F, F},
           {F, F, F, F, Argb(7, 16, 100, 184), F, F, F, F}},
          {"uniform", 3, 3, 0, std::vector<uint32_t>(9, F), std::vector<uint32_t>(9, F)},
          // The right pixel of the pair sees its left neighbour's new value in
          // the left/right pass (194 there, 195 with the old value).
          {"in place", 4, 3, 0,
           {F, F, F, F, F, Grey(200), Grey(200), F, F, F, F, F},
           {F, F, F, F, F, Grey(187), Grey(186), F, F, F, F, F}},
          {"two wide", 2, 3, 0, {F, F, Grey(200), F, F, F}, {F, F, Grey(200), F, F, F}},
          {"two high", 3, 2, 0, {F, Grey(200), F, F, F, F}, {F, Grey(200), F, F, F, F}},
      },
      [](cDIB& d, int) { mARGBFilter::Despeckle(d); });
}

TEST(mARGBFilterTest, RGBToHSVTable) {
  struct Case {
    int r, g, b;
    int h, s, v;
  } cases[] = {
      {255, 0, 128, 330, 100, 100},  // B > G adds 360 to -30
      {255, 232, 217, 24, 15, 100},
      {0, 255, 102, 144, 100, 100},
      {100, 200, 50, 100, 75, 78},
      {0, 0, 255, 240, 100, 100},
      {8, 7, 7, 0, 12, 3},           // S = 12.5 rounds to even
      {0, 0, 0, -7, -9, 0},          // grey: H and S untouched
      {128, 128, 128, -7, -9, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    int h = -7, s = -9, v = -1;
    mARGBFilter::pvRGBToHSV(c.r, c.g, c.b, h, s, v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(v, c.v);
  }
}

TEST(mARGBFilterTest, ColourTables) {
  struct Case {
    const char* name;
    std::function<void(cDIB&)> effect;
    uint32_t in, out;
  };
  using namespace mARGBFilter;
  const uint32_t red = 0x0000FF, green = 0x00FF00, grey = 0x808080;  // COLORREF
  const Case cases[] = {
      {"colorize white red", [&](cDIB& d) { Colorize(d, red); }, Grey(255), Argb(255, 255, 0, 0)},
      {"colorize grey 128 red", [&](cDIB& d) { Colorize(d, red); }, Grey(128), Argb(255, 128, 0, 0)},
      {"colorize transparent too", [&](cDIB& d) { Colorize(d, red); }, Grey(255, 0), Argb(0, 255, 0, 0)},
      {"colorize green", [&](cDIB& d) { Colorize(d, green); }, Grey(255, 9), Argb(9, 0, 255, 0)},
      // Luma 29 gives 29 x 255 / 100 = 73.95.
      {"colorize grey colour", [&](cDIB& d) { Colorize(d, grey); }, Argb(255, 255, 0, 0), Grey(74)},
      {"greyscale red", [](cDIB& d) { GreyScale(d); }, Argb(255, 255, 0, 0), Grey(76)},
      {"greyscale green", [](cDIB& d) { GreyScale(d); }, Argb(255, 0, 255, 0), Grey(149)},
      {"greyscale blue transparent", [](cDIB& d) { GreyScale(d); }, Argb(0, 0, 0, 255), Grey(29, 0)},
      {"greyscale white", [](cDIB& d) { GreyScale(d); }, Grey(255, 3), Grey(255, 3)},
      {"negative opaque", [](cDIB& d) { Negative(d); }, Argb(255, 10, 20, 30), Argb(255, 245, 235, 225)},
      {"negative nearly transparent", [](cDIB& d) { Negative(d); }, Argb(1, 10, 20, 30), Argb(1, 245, 235, 225)},
      {"negative transparent", [](cDIB& d) { Negative(d); }, Argb(0, 10, 20, 30), Argb(0, 10, 20, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB d;
    Fill(d, 1, 1, {c.in});
    c.effect(d);
    EXPECT_EQ(Px(d, 0, 0), c.out) << std::hex << Px(d, 0, 0);
  }
}

TEST(mARGBFilterTest, DropShadowTable) {
  // A transparent 3 x 3 image with one opaque red centre. The shadow layer's
  // alpha is 51 at the centre and the corners and 36 at the edge middles.
  const uint32_t R = Argb(255, 255, 0, 0);
  const std::vector<uint32_t> in{T0, T0, T0, T0, R, T0, T0, T0, T0};
  auto S = [](uint32_t a) { return Argb(a, 0, 0, 0); };
  struct Case {
    const char* name;
    int x, y, opacity;
    std::vector<uint32_t> out;
  } cases[] = {
      {"blurred in place", 0, 0, 100, {S(51), S(36), S(51), S(36), R, S(36), S(51), S(36), S(51)}},
      // The offsets run right and down; the layer's centre lands bottom right.
      {"offset", 1, 1, 100, {T0, T0, T0, T0, R, S(36), T0, S(36), S(51)}},
      {"offset and opacity", 1, 1, 75, {T0, T0, T0, T0, R, S(27), T0, S(27), S(38)}},
      {"up and left", -1, -1, 100, {S(51), S(36), T0, S(36), R, T0, T0, T0, T0}},
      {"no opacity", 0, 0, 0, in},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB d;
    Fill(d, 3, 3, in);
    mARGBFilter::DropShadow(d, c.x, c.y, c.opacity);
    ExpectPixels(d, c.out);
  }
}

TEST(mARGBFilterTest, DropShadowKeepsOpaqueImage) {
  cDIB d;
  Fill(d, 2, 2, {Grey(10), Grey(20), Grey(30), Grey(40)});
  mARGBFilter::DropShadow(d, 1, 1, 75);
  ExpectPixels(d, {Grey(10), Grey(20), Grey(30), Grey(40)});
}

// Alpha per image row, top row first, for a column of pixels that start at
// the given alpha; colours never change.
TEST(mARGBFilterTest, FadeAndScanlinesTable) {
  struct Case {
    const char* name;
    void (*effect)(cDIB&);
    uint32_t alpha;
    std::vector<uint32_t> rows;
  } cases[] = {
      {"fade one row", mARGBFilter::Fade, 255, {255}},
      {"fade two rows", mARGBFilter::Fade, 255, {255, 0}},
      {"fade three rows", mARGBFilter::Fade, 255, {255, 127, 0}},
      {"fade four rows", mARGBFilter::Fade, 255, {255, 170, 85, 0}},
      {"fade three rows of 101", mARGBFilter::Fade, 101, {101, 50, 0}},
      {"scanlines one row", mARGBFilter::Scanlines, 255, {127}},
      {"scanlines three rows", mARGBFilter::Scanlines, 255, {127, 255, 127}},
      {"scanlines four rows", mARGBFilter::Scanlines, 255, {255, 127, 255, 127}},
      {"scanlines of 101", mARGBFilter::Scanlines, 101, {101, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int h = int(c.rows.size());
    cDIB d;
    Fill(d, 2, h, std::vector<uint32_t>(size_t(2 * h), Argb(c.alpha, 1, 2, 3)));
    c.effect(d);
    std::vector<uint32_t> want;
    for (uint32_t a : c.rows) want.insert(want.end(), 2, Argb(a, 1, 2, 3));
    ExpectPixels(d, want);
  }
}

// At another depth the 32-bit pixel view would run past the rows, so every
// effect leaves such a bitmap, and a bitmap without image, alone.
TEST(mARGBFilterTest, OnlyThirtyTwoBitImagesAreTouched) {
  using namespace mARGBFilter;
  const std::pair<const char*, std::function<void(cDIB&)>> effects[] = {
      {"Soften", [](cDIB& d) { Soften(d, 75); }},
      {"Sharpen", [](cDIB& d) { Sharpen(d, 75); }},
      {"Despeckle", [](cDIB& d) { Despeckle(d); }},
      {"Colorize", [](cDIB& d) { Colorize(d, 0x0000FF); }},
      {"GreyScale", [](cDIB& d) { GreyScale(d); }},
      {"Negative", [](cDIB& d) { Negative(d); }},
      {"DropShadow", [](cDIB& d) { DropShadow(d, 1, 1, 75); }},
      {"Fade", [](cDIB& d) { Fade(d); }},
      {"Scanlines", [](cDIB& d) { Scanlines(d); }},
  };
  for (const auto& [name, effect] : effects) {
    SCOPED_TRACE(name);
    cDIB none;
    effect(none);
    EXPECT_EQ(none.hDIB(), nullptr);
    for (int bpp : {1, 4, 8, 24}) {
      SCOPED_TRACE(bpp);
      cDIB d;
      ASSERT_TRUE(d.Create(5, 4, bpp));
      for (int i = 0; i < d.Size(); ++i) d.lpBits()[i] = uint8_t(i * 37 + 11);
      const std::vector<uint8_t> before(d.lpBits(), d.lpBits() + d.Size());
      effect(d);
      EXPECT_EQ(std::memcmp(before.data(), d.lpBits(), before.size()), 0);
    }
  }
}

}  // namespace

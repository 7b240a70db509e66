/*
 * Checks the drawing layer against one rule: a colour written into an indexed bitmap becomes the
 * entry that `NearestIndex` picks by squared RGB distance. Each test creates `DibSection` bitmaps
 * and selects them into a `Dc`. It then draws through `BitBlt`, `StretchDIBits`, `FillRect` or
 * `SetPixelV` and reads the stored values back with `Value`. Palettes are checked the same way:
 * `CreatePalette`, `GetNearestPaletteIndex` and `PaletteCells` must each agree with a plain scan
 * of the entries.
 */
#include "platform/Gdi.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace platform;

// Builds a w x h bitmap of the given depth and copies `table` into the start of its colour table,
// so the table must hold no more entries than that depth has (2 at 1 bit, 256 at 8).
std::unique_ptr<DibSection> Indexed(int bpp, const std::vector<RGBQUAD>& table, int w = 4, int h = 2) {
  auto d = DibSection::Create(w, h, bpp);
  std::copy(table.begin(), table.end(), d->Table());
  return d;
}

TEST(NearestIndex, SquaredDistanceLowestIndexWinsTies) {
  // RGBQUAD is blue, green, red, reserved, so these entries are red 10, red 20 twice, and grey
  // 100. Asking for red 15 is 25 from both red 10 and red 20, and the lower index wins.
  const std::vector<RGBQUAD> t = {{0, 0, 10, 0}, {0, 0, 20, 0}, {0, 0, 20, 0}, {100, 100, 100, 0}};
  EXPECT_EQ(NearestIndex(t.data(), 4, 15, 0, 0), 0) << "equal distance to 10 and 20: the lower index";
  EXPECT_EQ(NearestIndex(t.data(), 4, 20, 0, 0), 1);
  EXPECT_EQ(NearestIndex(t.data(), 4, 90, 90, 90), 3);
  // Squared, not city-block: from black, grey 20 (1200) is nearer than red 40 (1600).
  const std::vector<RGBQUAD> u = {{0, 0, 40, 0}, {20, 20, 20, 0}};
  // By city-block distance the grey would be 60 away and the red 40, so the answer would be index
  // 0 instead.
  EXPECT_EQ(NearestIndex(u.data(), 2, 0, 0, 0), 1);
}

// A fill, a copy, a stretch, SetPixelV and the logical palette all pick the same entry.
TEST(NearestIndex, EveryPathAgrees) {
  // A fixed seed makes every failing colour reproducible.
  std::mt19937 rng(7);
  std::vector<RGBQUAD> table(256);
  for (auto& q : table) q = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
  std::vector<PALETTEENTRY> entries;
  // PALETTEENTRY holds red, green, blue, so the logical palette carries the same colours as
  // `table`.
  for (auto& q : table) entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
  auto pal = CreatePalette(entries.data(), 256);
  for (int i = 0; i < 200; ++i) {
    const uint8_t r = uint8_t(rng()), g = uint8_t(rng()), b = uint8_t(rng());
    const int want = NearestIndex(table.data(), 256, r, g, b);
    SCOPED_TRACE(i);
    EXPECT_EQ(int(GetNearestPaletteIndex(pal.get(), RGB(r, g, b))), want);

    // A fresh 1 x 1 bitmap each round, with the same table, so no value carries over from the last
    // round.
    auto dst = Indexed(8, table, 1, 1);
    Dc dc;
    dc.SelectObject(dst.get());
    FillRect(dc, RECT{0, 0, 1, 1}, *Brush::CreateSolidBrush(RGB(r, g, b)));
    EXPECT_EQ(int(dst->Value(0, 0)), want) << "fill";
    // Writing black first means the second call must store the answer itself, unless black maps to
    // the same entry.
    SetPixelV(dc, 0, 0, RGB(0, 0, 0));
    SetPixelV(dc, 0, 0, RGB(r, g, b));
    EXPECT_EQ(int(dst->Value(0, 0)), want) << "SetPixelV";

    auto src = DibSection::Create(1, 1, 24);
    // A 24-bit value keeps blue in the low byte and red in bits 16 to 23.
    src->SetValue(0, 0, uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16);
    Dc sdc;
    sdc.SelectObject(src.get());
    // Cleared to index 0 so the copy has to write the pixel.
    dst->SetValue(0, 0, 0);
    BitBlt(dc, 0, 0, 1, 1, sdc, 0, 0, SRCCOPY);
    EXPECT_EQ(int(dst->Value(0, 0)), want) << "copy";
    BITMAPINFOHEADER h;
    h.biWidth = 1;
    h.biHeight = 1;
    h.biBitCount = 24;
    dst->SetValue(0, 0, 0);
    // The source is 24-bit, so no colour table is passed.
    StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, src->Bits(), h, nullptr, SRCCOPY);
    EXPECT_EQ(int(dst->Value(0, 0)), want) << "stretch";
  }
}

// The logical palette's own look-up and its cells of RGB space must give
// exactly what a plain scan of every entry gives, ties to the lowest index
// included.
TEST(NearestIndex, LogicalPaletteMatchesAPlainScan) {
  // Reference answer. The strict `<` keeps the first minimum, so ties go to the lowest index. The
  // starting distance 2^30 is above the largest possible one, 3 x 255^2 = 195,075.
  auto plainScan = [](const std::vector<PALETTEENTRY>& e, int r, int g, int b) {
    int best = 0, bestDist = 1 << 30;
    for (size_t i = 0; i < e.size(); ++i) {
      const int dr = e[i].peRed - r, dg = e[i].peGreen - g, db = e[i].peBlue - b;
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDist) { bestDist = d; best = int(i); }
    }
    return best;
  };
  // `step` puts channels on a lattice: with step 32 they are 0, 32, ..., 224, which gives many
  // duplicate entries and equal distances.
  struct Case { const char* name; int count; int step; };  // channel values are multiples of step
  const Case cases[] = {
      {"256 scattered entries", 256, 1},
      {"256 entries on a coarse lattice: many ties and duplicates", 256, 32},
      {"300 entries, some repeated", 300, 17},
      {"17 entries, the fewest that use the cells", 17, 1},
      {"16 entries", 16, 8},
      {"40 greys", 40, 51},
      {"one entry", 1, 1},
  };
  std::mt19937 rng(2024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 4; ++round) {
      std::vector<PALETTEENTRY> e(size_t(c.count));
      // Picks one of `255 / step + 1` lattice values. With step 51 that is 6 values, 0 to 255.
      auto channel = [&] { return uint8_t(std::min(255, int(rng() % (255 / c.step + 1)) * c.step)); };
      for (auto& p : e) {
        p.peRed = channel();
        // In the greys case, green and blue copy red, so every entry lies on the grey axis.
        p.peGreen = std::string(c.name).find("greys") != std::string::npos ? p.peRed : channel();
        p.peBlue = std::string(c.name).find("greys") != std::string::npos ? p.peRed : channel();
      }
      auto pal = CreatePalette(e.data(), c.count);
      ASSERT_TRUE(pal);
      PaletteCells cells(*pal);
      // Random colours, lattice points and their midpoints (where ties fall), and the corners.
      std::vector<std::array<int, 3>> asks;
      for (int i = 0; i < 3000; ++i) asks.push_back({int(rng() & 255), int(rng() & 255), int(rng() & 255)});
      for (int i = 0; i < 1000; ++i) {
        // Multiples of 16; 16 x 16 = 256 is capped to 255, so the top value is the cube's corner.
        auto onGrid = [&] { return std::min(255, int(rng() % 17) * 16); };
        asks.push_back({onGrid(), onGrid(), onGrid()});
      }
      for (int r : {0, 255})
        for (int g : {0, 255})
          for (int b : {0, 255}) asks.push_back({r, g, b});
      std::vector<RGBQUAD> table;
      // The same entries in RGBQUAD order, for `NearestIndex`.
      for (const auto& p : e) table.push_back({p.peBlue, p.peGreen, p.peRed, 0});
      for (const auto& a : asks) {
        SCOPED_TRACE(std::to_string(a[0]) + "," + std::to_string(a[1]) + "," + std::to_string(a[2]));
        const uint8_t r = uint8_t(a[0]), g = uint8_t(a[1]), b = uint8_t(a[2]);
        const int want = plainScan(e, r, g, b);
        ASSERT_EQ(int(GetNearestPaletteIndex(pal.get(), RGB(r, g, b))), want) << "logical palette";
        ASSERT_EQ(cells.Nearest(r, g, b), want) << "cells";
        // A value no call should produce, so an output left unwritten fails the check.
        uint32_t rgb = 0xDEADBEEF;
        // The overload that also returns the colour is only checked up to 256 entries, so the
        // 300-entry case skips it.
        if (c.count <= 256) {
          ASSERT_EQ(cells.Nearest(r, g, b, rgb), want) << "cells with colour";
          // The colour comes back with red in the low byte, green next and blue at bits 16 to 23,
          // the layout `RGB` builds.
          ASSERT_EQ(rgb, uint32_t(e[size_t(want)].peRed) | uint32_t(e[size_t(want)].peGreen) << 8 |
                             uint32_t(e[size_t(want)].peBlue) << 16);
        }
        ASSERT_EQ(NearestIndex(table.data(), c.count, r, g, b), want) << "table";
      }
      // The same asks as a row of pixels (red, green, blue, a fourth byte),
      // eight at a time where the processor can: to a look-up that has built
      // no cells yet, and to the one that answered them one by one.
      std::vector<uint8_t> pixels;
      // Four bytes per pixel; the fourth byte, 0xA5, must not change the answer.
      for (const auto& a : asks) pixels.insert(pixels.end(), {uint8_t(a[0]), uint8_t(a[1]), uint8_t(a[2]), 0xA5});
      const int n = int(asks.size());
      // `fresh` answers a whole row before any single look-up, while `cells` has already answered
      // thousands of them.
      PaletteCells fresh(*pal);
      for (PaletteCells* lookup : {&fresh, &cells}) {
        // One byte more than the row, still 0xEE afterwards, shows that nothing was written past
        // the `n` answers.
        std::vector<uint8_t> got(size_t(n) + 1, 0xEE);
        lookup->NearestOfPixels(pixels.data(), n, got.data());
        // Outputs are bytes, so in the 300-entry case an index of 280 compares as 24.
        for (int k = 0; k < n; ++k)
          ASSERT_EQ(int(got[size_t(k)]), plainScan(e, pixels[4 * size_t(k)], pixels[4 * size_t(k) + 1],
                                                   pixels[4 * size_t(k) + 2]) & 0xFF)
              << (lookup == &fresh ? "fresh look-up" : "look-up in use") << ", pixel " << k;
        ASSERT_EQ(got[size_t(n)], 0xEE) << "written past the row";
      }
    }
  }
  // A null palette gives index 0.
  EXPECT_EQ(GetNearestPaletteIndex(nullptr, RGB(1, 2, 3)), 0u);
}

TEST(BitBlt, DepthConversionsAndRasterOps) {
  const std::vector<RGBQUAD> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // Pixel 0 stays index 0 (black) and pixel 1 is set to white.
  auto mask = Indexed(1, mono, 2, 1);
  mask->SetValue(1, 0, 1);
  auto argb = DibSection::Create(2, 1, 32);
  // The top byte of a 32-bit value is alpha.
  argb->SetValue(0, 0, 0xFF112233);
  argb->SetValue(1, 0, 0x80445566);
  Dc mdc, adc;
  mdc.SelectObject(mask.get());
  adc.SelectObject(argb.get());

  // A non-32-bit source writes alpha 0 into a 32-bit destination.
  BitBlt(adc, 0, 0, 2, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(argb->Value(0, 0), 0x00000000u);
  EXPECT_EQ(argb->Value(1, 0), 0x00FFFFFFu);

  // 32 to 32 keeps all four bytes.
  auto other = DibSection::Create(2, 1, 32);
  other->SetValue(0, 0, 0x7F010203);
  Dc odc;
  odc.SelectObject(other.get());
  BitBlt(adc, 0, 0, 1, 1, odc, 0, 0, SRCCOPY);
  EXPECT_EQ(argb->Value(0, 0), 0x7F010203u);

  // AND and OR act on the destination's values.
  auto rgb = DibSection::Create(2, 1, 24);
  rgb->SetValue(0, 0, 0x123456);
  rgb->SetValue(1, 0, 0x123456);
  Dc rdc;
  rdc.SelectObject(rgb.get());
  // SRCAND: black turns 0x123456 into 0, and white 0xFFFFFF leaves it as it was.
  BitBlt(rdc, 0, 0, 2, 1, mdc, 0, 0, SRCAND);
  EXPECT_EQ(rgb->Value(0, 0), 0u);
  EXPECT_EQ(rgb->Value(1, 0), 0x123456u);
  // SRCPAINT ORs the source in: 0 | 0 stays 0, and 0x123456 | 0xFFFFFF gives white.
  BitBlt(rdc, 0, 0, 2, 1, mdc, 0, 0, SRCPAINT);
  EXPECT_EQ(rgb->Value(0, 0), 0u);
  EXPECT_EQ(rgb->Value(1, 0), 0xFFFFFFu);
}

TEST(BitBlt, ClipsToBothBitmaps) {
  auto a = DibSection::Create(3, 3, 8);
  auto b = DibSection::Create(2, 2, 8);
  // A grey table where index i is grey i, so copies between the two 8-bit bitmaps keep the raw
  // values.
  for (int i = 0; i < 256; ++i) a->Table()[i] = b->Table()[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) b->SetValue(x, y, uint32_t(10 + y * 2 + x));
  Dc ad, bd;
  ad.SelectObject(a.get());
  bd.SelectObject(b.get());
  // The 5 x 5 block at (2, -1) is clipped to column 2 of `a`, and destination row -1 consumes
  // source row 0. Column 2 therefore gets source column 0, so row 0 takes 12 and row 1, past b's
  // last row, stays 0.
  EXPECT_NE(BitBlt(ad, 2, -1, 5, 5, bd, 0, 0, SRCCOPY), 0);
  EXPECT_EQ(a->Value(2, 0), 12u);  // source row 1 lands on row 0
  EXPECT_EQ(a->Value(1, 0), 0u);
  EXPECT_EQ(a->Value(2, 1), 0u);
  // Source x -1 is outside b, so destination column 0 is skipped. Columns 1 and 2 get source (0,
  // 1) = 12 and (1, 1) = 13.
  EXPECT_NE(BitBlt(ad, 0, 0, 3, 3, bd, -1, 1, SRCCOPY), 0);
  EXPECT_EQ(a->Value(1, 0), 12u);
  EXPECT_EQ(a->Value(2, 0), 13u);
}

// A copy within one bitmap reads every source pixel before it is overwritten,
// whichever way the block moves.
TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
  struct Case {
    const char* what;
    int x, y, sx, sy;
  } cases[] = {
      {"down", 0, 1, 0, 0}, {"up", 0, 0, 0, 1}, {"right", 1, 0, 0, 0},
      {"left", 0, 0, 1, 0}, {"down right", 1, 2, 0, 0}, {"up left", 0, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bmp = DibSection::Create(4, 5, 8);
    auto want = DibSection::Create(4, 5, 8);
    for (int i = 0; i < 256; ++i) bmp->Table()[i] = want->Table()[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 4; ++x) {
        // `10 * y + x` gives each of the 20 pixels its own value, from 0 to 43.
        bmp->SetValue(x, y, uint32_t(10 * y + x));
        want->SetValue(x, y, uint32_t(10 * y + x));
      }
    // The largest block that fits both corners; "down right" copies 3 x 3.
    const int w = 4 - std::max(c.x, c.sx), h = 5 - std::max(c.y, c.sy);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) want->SetValue(c.x + x, c.y + y, uint32_t(10 * (c.sy + y) + c.sx + x));
    Dc dc;
    dc.SelectObject(bmp.get());
    ASSERT_NE(BitBlt(dc, c.x, c.y, w, h, dc, c.sx, c.sy, SRCCOPY), 0);
    EXPECT_EQ(std::memcmp(bmp->Bits(), want->Bits(), bmp->SizeBytes()), 0);
  }
}

TEST(StretchDIBits, NearestSamplingMirrorsAndCounts) {
  auto src = DibSection::Create(3, 1, 8);
  for (int x = 0; x < 3; ++x) src->SetValue(x, 0, uint32_t(x + 1));
  for (int i = 0; i < 256; ++i) src->Table()[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  auto dst = DibSection::Create(6, 1, 8);
  std::copy(src->Table(), src->Table() + 256, dst->Table());
  Dc dc;
  dc.SelectObject(dst.get());
  BITMAPINFOHEADER h;
  h.biWidth = 3;
  h.biHeight = 1;
  h.biBitCount = 8;
  // Doubling the width samples each source column twice; the call returns 1 here, the source's one
  // row.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 6, 1, 0, 0, 3, 1, src->Bits(), h, src->Table(), SRCCOPY), 1);
  const uint32_t doubled[6] = {1, 1, 2, 2, 3, 3};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(dst->Value(x, 0), doubled[x]);
  // A width of -3 at x 2 covers columns 0 to 2 mirrored: column 2 takes source 0 (value 1) and
  // column 0 takes source 2 (value 3).
  EXPECT_EQ(StretchDIBits(dc, 2, 0, -3, 1, 0, 0, 3, 1, src->Bits(), h, src->Table(), SRCCOPY), 1);
  EXPECT_EQ(dst->Value(0, 0), 3u);
  EXPECT_EQ(dst->Value(2, 0), 1u);
  // A source width of 0 draws nothing and returns 0.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 6, 1, 0, 0, 0, 1, src->Bits(), h, src->Table(), SRCCOPY), 0);
}

// An enlarged block comes out as if each destination row were stretched on
// its own from the source row it samples: the same pixels whether rows are
// repeated (a plain copy onto whole-byte pixels) or sampled again (packed
// pixels, a raster operation that reads the destination, clipped columns).
TEST(StretchDIBits, EnlargedRowsMatchRowByRowStretching) {
  auto src = DibSection::Create(3, 4, 8);
  // The channels differ per entry, so any difference in colour conversion between the two paths
  // shows.
  for (int i = 0; i < 256; ++i) src->Table()[i] = {uint8_t(i * 5), uint8_t(255 - i), uint8_t(i * 11), 0};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) src->SetValue(x, y, uint32_t(1 + x + 3 * y));
  BITMAPINFOHEADER header;
  header.biWidth = 3;
  header.biHeight = 4;
  header.biBitCount = 8;
  struct Case {
    const char* name;
    int bpp, x, y, w, h;
    uint32_t rop;
  };
  const Case cases[] = {{"32-bit copy", 32, 1, 2, 9, 12, SRCCOPY},   {"24-bit copy", 24, 0, 0, 14, 13, SRCCOPY},
                        {"8-bit copy", 8, 2, 1, 7, 10, SRCCOPY},     {"4-bit copy", 4, 0, 0, 12, 12, SRCCOPY},
                        {"clipped left and below", 32, -4, 3, 12, 16, SRCCOPY},
                        {"mirrored both ways", 24, 13, 12, -12, -11, SRCCOPY},
                        {"columns beyond the source", 32, 0, 0, 12, 12, SRCCOPY},
                        {"masking", 32, 0, 0, 12, 12, SRCAND}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One case samples a column range wider than the source.
    const int sw = std::string(c.name) == "columns beyond the source" ? 4 : 3;
    auto whole = DibSection::Create(14, 14, c.bpp), rows = DibSection::Create(14, 14, c.bpp);
    for (DibSection* d : {whole.get(), rows.get()})
      if (d->Table()) std::copy(src->Table(), src->Table() + d->TableSize(), d->Table());
    // Distinct rows beforehand, for the operations that read them.
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) {
        // Values are masked to the depth (`min` keeps 32-bit alpha at 0). At 4 bits, pixel (13,
        // 13) is 130 & 15 = 2.
        whole->SetValue(x, y, uint32_t(x * 7 + y * 3) & ((1u << std::min(c.bpp, 24)) - 1));
        rows->SetValue(x, y, whole->Value(x, y));
      }
    Dc dcWhole, dcRows;
    dcWhole.SelectObject(whole.get());
    dcRows.SelectObject(rows.get());
    ASSERT_NE(StretchDIBits(dcWhole, c.x, c.y, c.w, c.h, 0, 0, sw, 4, src->Bits(), header, src->Table(), c.rop), 0);
    // A negative height reaches upwards from `c.y`. Mirrored both ways, y 12 and h -11 give top 2,
    // rows 2 to 12.
    const int h = std::abs(c.h), top = c.h < 0 ? c.y + c.h + 1 : c.y;
    for (int j = 0; j < h; ++j) {
      const int row = c.h < 0 ? h - 1 - j : j;  // the row of the block it shows
      // Centre sampling of the 4 source rows: with h = 12, block row 0 gives 4 / 24 = 0 and row 11
      // gives 92 / 24 = 3.
      const int sourceTopDown = (row * 2 + 1) * 4 / (h * 2);
      // `3 - sourceTopDown` turns the row counted from the top into the number counted from the
      // bottom that the call's source y takes here, since the height 4 is positive.
      StretchDIBits(dcRows, c.x, top + j, c.w, 1, 0, 3 - sourceTopDown, sw, 1, src->Bits(), header, src->Table(), c.rop);
    }
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) ASSERT_EQ(whole->Value(x, y), rows->Value(x, y)) << x << "," << y;
  }
}

TEST(FillRect, PatternFollowsTheBrushOrigin) {
  // Pattern column 0 is bit 0 and column 1 is bit 1.
  auto pat = DibSection::Create(2, 1, 1);
  pat->SetValue(1, 0, 1);  // bit 0 then bit 1
  auto dst = DibSection::Create(4, 1, 24);
  Dc dc;
  dc.SelectObject(dst.get());
  dc.SetTextColor(RGB(255, 0, 0));
  dc.SetBkColor(RGB(0, 0, 255));
  auto brush = Brush::CreatePatternBrush(*pat);
  pat.reset();  // the brush keeps its own copy
  FillRect(dc, RECT{0, 0, 4, 1}, *brush);
  // Bit-0 pixels take the text colour (red, bits 16 to 23) and bit-1 pixels the background colour
  // (blue).
  EXPECT_EQ(dst->Value(0, 0), 0xFF0000u);
  EXPECT_EQ(dst->Value(1, 0), 0x0000FFu);
  // Shifting the origin by one of the pattern's two columns swaps which column lands on x 0.
  dc.SetBrushOrgEx(1, 0);
  FillRect(dc, RECT{0, 0, 4, 1}, *brush);
  EXPECT_EQ(dst->Value(0, 0), 0x0000FFu);
  EXPECT_EQ(dst->Value(1, 0), 0xFF0000u);
}

}  // namespace

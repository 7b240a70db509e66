/*
 * Checks cDIBDither's grey and palette conversions of a 32-bit input into 1-, 4-, 8-, 24- and
 * 32-bit output. It does so through hand-traced table cases, refusals of unfit bitmaps, an exact
 * comparison with ReferenceDither on generated images, and one palette shared by several threads.
 * MakeInput builds the input in memory row order and OutValue reads each output pixel back per
 * depth. The conversions also write into their input, leaving greyed or quantised pixels and the
 * diffused errors there, so the tests compare that working memory as well as the output.
 */
#include "imaging/cDIBDither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "imaging/cDIB.h"
#include "imaging/cPalette.h"

namespace {

// Opaque grey with three equal channels, e.g. Grey(128) is 0xFF808080.
constexpr uint32_t Grey(int v) { return 0xFF000000u | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v); }

// Rows are given in memory order: row 0 is the image's bottom row.
using Rows = std::vector<std::vector<uint32_t>>;
using Values = std::vector<std::vector<int>>;

// Stores each colour as the bytes blue, green, red, alpha, with row i at i times the padded row
// width. The first row's length sets the width, so rows must be non-empty and all of that length.
void MakeInput(cDIB& d, const Rows& rows) {
  const int h = int(rows.size()), w = int(rows[0].size());
  ASSERT_TRUE(d.Create(w, h, 32));
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      uint8_t* p = d.lpBits() + size_t(i) * size_t(d.BytesPerScanline()) + size_t(j) * 4;
      const uint32_t c = rows[size_t(i)][size_t(j)];
      p[0] = uint8_t(c);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c >> 16);
      p[3] = uint8_t(c >> 24);
    }
}

// The output pixel at memory row i, column j: index, grey, or blue at 24 and 32 bits.
int OutValue(const cDIB& d, int i, int j) {
  // At 1 bit the leftmost pixel is the byte's high bit, and at 4 bits an even column is the high
  // nibble. At 24 and 32 bits only the first byte, blue, is read, which equals the level for grey
  // output.
  const uint8_t* row = d.lpBits() + size_t(i) * size_t(d.BytesPerScanline());
  switch (d.BPP()) {
    case 1: return (row[j / 8] >> (7 - j % 8)) & 1;
    case 4: return j % 2 ? row[j / 2] & 0x0F : row[j / 2] >> 4;
    case 8: return row[j];
    case 24: return row[3 * j];
    default: return row[4 * j];
  }
}

// Only the cells listed in expect are compared, so a case may leave other pixels unchecked.
void ExpectOutput(const cDIB& out, const Values& expect) {
  for (size_t i = 0; i < expect.size(); ++i)
    for (size_t j = 0; j < expect[i].size(); ++j)
      EXPECT_EQ(OutValue(out, int(i), int(j)), expect[i][j]) << "row " << i << " column " << j;
}

// 256 greys with the slots from..to made black: a grey inside that gap has an error.
std::function<void(cPalette&)> GreysWithout(int from, int to) {
  // CreateGreyScale(2) serves as the 256-grey palette. The gap slots are made black and the
  // look-up palette is rebuilt so that nearest-colour searches see them; with GreysWithout(90,
  // 110), grey 100 lies 11 from both 89 and 111.
  return [=](cPalette& p) {
    p.CreateGreyScale(2);
    for (int s = from; s <= to; ++s) {
      p.rgbR(uint8_t(s), 0);
      p.rgbG(uint8_t(s), 0);
      p.rgbB(uint8_t(s), 0);
    }
    p.BuildLogicalPalette();
  };
}

}  // namespace

TEST(DitherToGreyScale, Table) {
  struct Case {
    const char* name;
    Rows in;
    int bpp;
    bool diffuse;
    Values out;
  };
  // Red's grey is (299 x 255) / 1000 = 76 after truncation. In the uniform case 128 becomes 255
  // with error -127, so the second pixel gets 128 - 55.56 = 72.44 -> 72 and is cleared. Its error
  // of 72 x 7/16 = 31.5 brings the third to 159.5 -> 160, which sets the bit. At 4 bits the level
  // is (grey + 8) / 17, so 9 -> 1 and 26 -> 2 while 25 -> 1.
  const Case cases[] = {
      {"red has grey 76: a cleared bit", {{0xFFFF0000u}}, 1, false, {{0}}},
      // 95 + 76 x 7/16 = 128.25: the spread error sets the neighbour's bit.
      {"red spreads 76", {{0xFFFF0000u, Grey(95)}}, 1, true, {{0, 1}}},
      {"red spreads nothing without diffusion", {{0xFFFF0000u, Grey(95)}}, 1, false, {{0, 0}}},
      {"grey 128 sets every bit", {{Grey(128), Grey(128), Grey(128)}}, 1, false, {{1, 1, 1}}},
      // The neighbour receives 183 - 55.5625 = 127.44 (cleared) or 184 - 55.5625 = 128.44 (set).
      {"grey 128 spreads -127", {{Grey(128), Grey(183)}, {Grey(0), Grey(0)}}, 1, true, {{1, 0}}},
      {"grey 128 spreads -127, other side", {{Grey(128), Grey(184)}}, 1, true, {{1, 1}}},
      {"uniform 128: 72 after the first", {{Grey(128), Grey(128), Grey(128)}}, 1, true, {{1, 0, 1}}},
      {"8 bits take grey and spread nothing", {{Grey(3), Grey(200)}, {Grey(77), Grey(255)}}, 8, true,
       {{3, 200}, {77, 255}}},
      {"24 bits", {{Grey(3), 0xFFFF0000u}}, 24, true, {{3, 76}}},
      {"32 bits", {{Grey(3), 0x10FF0000u}}, 32, true, {{3, 76}}},
      {"4 bits: nearest of 16 levels", {{Grey(8), Grey(9), Grey(25), Grey(26), Grey(255), Grey(0)}}, 4, false,
       {{0, 1, 1, 2, 15, 0}}},
      // 8 is quantised to 0 with error 8, of which the neighbour gets 3.5:
      // 6 + 3.5 = 9.5 -> 10, level 1; 5 + 3.5 = 8.5 -> 8 (halves to even), level 0.
      {"4 bits spread their error", {{Grey(8), Grey(6)}}, 4, true, {{0, 1}}},
      {"4 bits, half rounds to even", {{Grey(8), Grey(5)}}, 4, true, {{0, 0}}},
  };
  cDIBDither dither;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB in, out;
    MakeInput(in, c.in);
    ASSERT_TRUE(out.Create(in.Width(), in.Height(), c.bpp));
    // The 32-bit output is prefilled with 0xEE so the loop below can check that the conversion
    // leaves each alpha byte as it was.
    std::memset(out.lpBits(), c.bpp == 32 ? 0xEE : 0, size_t(out.Size()));
    dither.DitherToGreyScale(in, out, c.diffuse);
    ExpectOutput(out, c.out);
    // Even without diffusion the grey conversion writes the grey back into all three colour bytes
    // of its input and keeps the input's alpha.
    for (int i = 0; i < in.Height(); ++i)
      for (int j = 0; j < in.Width(); ++j) {
        const uint8_t* p = in.lpBits() + size_t(i) * size_t(in.BytesPerScanline()) + size_t(j) * 4;
        EXPECT_EQ(p[3], uint8_t(c.in[size_t(i)][size_t(j)] >> 24)) << "input alpha untouched";
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "input holds grey";
        if (c.bpp == 32) {
          EXPECT_EQ(out.lpBits()[size_t(i) * size_t(out.BytesPerScanline()) + size_t(j) * 4 + 3], 0xEE);
        }
      }
  }
}

// Three pixels at 4 bits fill one byte and the high nibble of the next, so 255, 0, 255 give 0xF0
// and then 0xF plus the padding nibble 0xA kept as it was.
TEST(DitherToGreyScale, NibblesKeepTheirNeighbour) {
  cDIB in, out;
  MakeInput(in, {{Grey(255), Grey(0), Grey(255)}});
  ASSERT_TRUE(out.Create(3, 1, 4));
  out.lpBits()[1] = 0x0A;  // the unused low nibble of the second byte stays
  cDIBDither().DitherToGreyScale(in, out);
  EXPECT_EQ(out.lpBits()[0], 0xF0);
  EXPECT_EQ(out.lpBits()[1], 0xFA);
}

// Traced from the gap case: at the leftmost column the pixel down and to the left falls outside,
// so 100 gives 45, 43 and 41 only. At 24 bits grey 3 receives 11 x 7/16 = 4.81, reaches 7.81, and
// takes slot 8. In black and white, 128 is 127 from white and 128 from black, so it picks 1. A
// palette without entries answers index 0 and the colour black.
TEST(DitherToColorPalette, Table) {
  struct Case {
    const char* name;
    std::function<void(cPalette&)> palette;
    Rows in;
    int bpp;
    bool diffuse;
    Values out;
  };
  // 100 falls in a gap of 90 to 110: quantised to 89 (lowest index of a tie), error 11.
  // Its receivers get 40 + 11 x 7/16 = 44.81, x 5/16 = 43.44, x 1/16 = 40.69, x 3/16 = 42.06.
  const auto gap = GreysWithout(90, 110);
  const Case cases[] = {
      {"error spread to all four", gap, {{Grey(40), Grey(100), Grey(40)}, {Grey(40), Grey(40), Grey(40)}}, 8, true,
       {{40, 89, 45}, {42, 43, 41}}},
      {"no diffusion", gap, {{Grey(40), Grey(100), Grey(40)}, {Grey(40), Grey(40), Grey(40)}}, 8, false,
       {{40, 89, 40}, {40, 40, 40}}},
      {"top row: only the right neighbour", gap, {{Grey(40), Grey(40), Grey(40)}, {Grey(40), Grey(100), Grey(40)}},
       8, true, {{40, 40, 40}, {40, 89, 45}}},
      {"rightmost column: the row above only", gap,
       {{Grey(40), Grey(40), Grey(100)}, {Grey(40), Grey(40), Grey(40)}}, 8, true, {{40, 40, 89}, {40, 42, 43}}},
      {"leftmost column", gap, {{Grey(100), Grey(40)}, {Grey(40), Grey(40)}}, 8, true, {{89, 45}, {43, 41}}},
      // 100 without slot 100 goes to 99: an error of 1 in each channel, 3 in all, is not spread.
      {"an error sum of 3 is not spread", GreysWithout(100, 100), {{Grey(100), Grey(40)}}, 8, true, {{99, 40}}},
      // Blue 102, green and red 100 go to 102: errors 0, -2, -2, a sum of 4; the
      // neighbour becomes blue 40, green and red 39, nearest 39.
      {"an error sum of 4 is spread", GreysWithout(100, 101), {{0xFF646466u, Grey(40)}}, 8, true, {{102, 39}}},
      {"24 bits take the slot colour", gap, {{Grey(100), Grey(3)}}, 24, true, {{89, 8}}},
      {"32 bits take the slot colour", gap, {{Grey(100), Grey(3)}}, 32, false, {{89, 3}}},
      {"black and white at 1 bit", [](cPalette& p) { p.CreateGreyScale(0); },
       {{Grey(200), Grey(20), Grey(128), Grey(127)}}, 1, false, {{1, 0, 1, 0}}},
      {"16 colours at 4 bits", [](cPalette& p) { p.CreateEGA(); }, {{0xFFFF0000u, 0xFFFFFFFFu, 0xFF000080u}}, 4,
       false, {{9, 15, 4}}},
      // Entries lowered after the look-up palette was built: the look-up still
      // answers 200, and slot 200 is read from the full copy.
      {"indices past Entries read their slot", [](cPalette& p) { p.CreateGreyScale(2); p.SetEntries(16); },
       {{Grey(200)}}, 24, true, {{200}}},
      {"no palette: index 0, black", [](cPalette&) {}, {{Grey(200), Grey(30)}}, 24, false, {{0, 0}}},
      {"no palette, indexed", [](cPalette&) {}, {{Grey(200), Grey(30)}}, 8, true, {{0, 0}}},
  };
  cDIBDither dither;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cPalette pal;
    c.palette(pal);
    cDIB in, out;
    MakeInput(in, c.in);
    ASSERT_TRUE(out.Create(in.Width(), in.Height(), c.bpp));
    dither.DitherToColorPalette(pal, in, out, c.diffuse);
    ExpectOutput(out, c.out);
  }
}

// The input must be 32-bit and the output must exist at the same size. Otherwise both conversions,
// with and without diffusion, leave every byte of both bitmaps as it was. With no output image
// out.Size() is 0, so only the input is checked.
TEST(Dither, RefusesUnfitBitmaps) {
  struct Case { const char* name; int inBpp, outW, outH; bool outExists; };
  const Case cases[] = {
      {"24-bit input", 24, 2, 2, true},
      {"output of another size", 32, 3, 2, true},
      {"output without image", 32, 2, 2, false},
  };
  cPalette pal;
  pal.CreateGreyScale(0);
  cDIBDither dither;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB in, out;
    ASSERT_TRUE(in.Create(2, 2, c.inBpp));
    std::memset(in.lpBits(), 0x77, size_t(in.Size()));
    if (c.outExists) {
      ASSERT_TRUE(out.Create(c.outW, c.outH, 8));
      std::memset(out.lpBits(), 0x33, size_t(out.Size()));
    }
    for (bool diffuse : {false, true}) {
      dither.DitherToGreyScale(in, out, diffuse);
      dither.DitherToColorPalette(pal, in, out, diffuse);
    }
    for (int k = 0; k < in.Size(); ++k) ASSERT_EQ(in.lpBits()[k], 0x77);
    for (int k = 0; k < out.Size(); ++k) ASSERT_EQ(out.lpBits()[k], 0x33);
  }
}

namespace {

// The conversion written the plain way, to hold the fast one to: the spread in
// doubles rounded half to even, the nearest entry by a scan of every entry of
// the look-up palette. Greys when pal is null.
void ReferenceDither(const cPalette* pal, cDIB& in, cDIB& out, bool diffuse) {
  // Visits pixels row by row in memory order, left to right. It quantises each pixel in place and,
  // when diffusing, passes the error on with the Floyd–Steinberg weights: 7/16 to the right, 5/16
  // straight down a memory row, 1/16 down-right and 3/16 down-left.
  const int W = in.Width(), H = in.Height(), bpp = out.BPP();
  auto px = [&](int i, int j) { return in.lpBits() + size_t(i) * size_t(in.BytesPerScanline()) + size_t(j) * 4; };
  // Squared RGB distance to every look-up entry. The strict comparison keeps the lowest index on a
  // tie, which is why grey 100 in the 90 to 110 gap goes to 89 and not 111.
  auto nearest = [&](int r, int g, int b) {
    const platform::LogicalPalette* lp = pal->hPal();
    int best = 0, bestDist = 1 << 30;
    for (int k = 0; lp && k < lp->Count(); ++k) {
      // The look-up palette holds the slots' bytes as they are: red fields hold blue.
      const platform::PALETTEENTRY& e = lp->Entry(k);
      const int d = (e.peRed - b) * (e.peRed - b) + (e.peGreen - g) * (e.peGreen - g) + (e.peBlue - r) * (e.peBlue - r);
      if (d < bestDist) { bestDist = d; best = k; }
    }
    return best;
  };
  // Only receivers past the last row or the row's ends are dropped, since i only grows. nearbyint
  // in the default rounding mode rounds halves to even, e.g. 8.5 -> 8, and the result is clamped
  // to 0..255.
  auto spread = [&](int i, int j, const int e[3], int sixteenths) {
    if (i >= H || j < 0 || j >= W) return;
    uint8_t* p = px(i, j);
    for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(int(std::nearbyint(p[c] + e[c] * sixteenths / 16.0)), 0, 255));
  };
  for (int i = 0; i < H; ++i)
    for (int j = 0; j < W; ++j) {
      uint8_t* p = px(i, j);
      int q[3], value;
      if (pal) {
        value = nearest(p[2], p[1], p[0]);
        // The colour is read from the palette's full slot copy by index, not from the look-up
        // palette, so an index past Entries still gives its slot. Without a slot copy the colour
        // is black.
        const uint8_t* slot = pal->lpPalette() ? pal->lpPalette() + 4 * value : nullptr;
        for (int c = 0; c < 3; ++c) q[c] = slot ? slot[c] : 0;
      } else {
        // Integer weights over 1000, truncated, e.g. pure red 255 gives 76. The grey is written
        // back into the input pixel.
        const int grey = (587 * p[1] + 299 * p[2] + 114 * p[0]) / 1000;
        p[0] = p[1] = p[2] = uint8_t(grey);
        // At 1 bit the level is set from 128, at 4 bits it is the nearest of 16 levels 17 apart,
        // and at 8 bits it is the grey itself. q holds the grey actually written, so the error is
        // measured against the output.
        value = bpp == 1 ? (grey >= 128) : bpp == 4 ? (grey + 8) / 17 : grey;
        q[0] = q[1] = q[2] = bpp == 1 ? value * 255 : bpp == 4 ? value * 17 : grey;
      }
      // At 24 and 32 bits the pixel gets the colour itself, blue in the low byte, then green, then
      // red. Greys repeat the level in all three bytes.
      if (bpp == 24 || bpp == 32) value = pal ? q[0] | q[1] << 8 | q[2] << 16 : value * 0x010101;
      uint8_t* orow = out.lpBits() + size_t(i) * size_t(out.BytesPerScanline());
      if (bpp == 32) std::memcpy(orow + 4 * j, &value, 3);  // the alpha byte stays
      else platform::WriteRowValue(orow, j, bpp, uint32_t(bpp == 1 && pal ? value != 0 : value));
      if (!diffuse) continue;
      // The error is taken per channel, and the pixel is then overwritten with the chosen colour.
      // That is how the input ends up holding the quantised image that the tests compare as
      // working memory.
      const int e[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(q[c]);
      // A total absolute error of 3 or less is not spread, e.g. grey 100 mapped to 99 gives 1 + 1
      // + 1 = 3.
      if (std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]) <= 3) continue;
      spread(i, j + 1, e, 7);
      spread(i + 1, j, e, 5);
      spread(i + 1, j + 1, e, 1);
      spread(i + 1, j - 1, e, 3);
    }
}

}  // namespace

// Both conversions at every depth, with and without diffusion, give exactly
// what the plain rules give: output pixels and the input's working memory.
TEST(Dither, MatchesThePlainRulesOnRandomAndPhotoImages) {
  // Kind 0 fills every byte at random, kind 1 mostly uses 0, 255 or values below 8, and kind 2 is
  // a gradient with a per-channel offset and noise of up to 8 either way.
  struct Image { const char* name; int w, h; int kind; };  // kind 0 random, 1 extremes, 2 smooth with noise
  const Image images[] = {{"random 37 x 23", 37, 23, 0}, {"extremes 16 x 16", 16, 16, 1},
                          {"smooth 64 x 48", 64, 48, 2},  {"one pixel", 1, 1, 0},
                          {"one row", 29, 1, 2},          {"one column", 1, 29, 0},
                          {"three columns", 3, 9, 0},     {"smooth 203 x 61", 203, 61, 2}};
  struct Pal { const char* name; std::function<void(cPalette&, cDIB&)> make; int minBpp; };  // the least depth its entries fit
  const Pal palettes[] = {
      {"optimal 255 + 1", [](cPalette& p, cDIB& img) { p.CreateOptimal(img, 255, 8); p.SetEntries(256); p.SortPalette(); p.BuildLogicalPalette(); }, 8},
      {"optimal 16", [](cPalette& p, cDIB& img) { p.CreateOptimal(img, 16, 8); }, 4},
      {"black and white", [](cPalette& p, cDIB&) { p.CreateGreyScale(0); }, 1},
      {"spectrum", [](cPalette& p, cDIB&) { p.CreateSpectrum(); }, 8},
      {"coarse cube with repeats", [](cPalette& p, cDIB&) { p.CreateHalftone(1); p.SetEntries(40); p.BuildLogicalPalette(); }, 8},
  };
  std::mt19937 rng(99);
  for (const Image& im : images) {
    cDIB src;
    ASSERT_TRUE(src.Create(im.w, im.h, 32));
    for (int k = 0; k < src.Size(); ++k) {
      // k / 4 is the pixel number. Splitting it by width into x and y holds because 32-bit rows of
      // 4-byte pixels need no padding.
      const int x = (k / 4) % im.w, y = (k / 4) / im.w;
      const int v = im.kind == 0 ? int(rng() & 255)
                    : im.kind == 1 ? (rng() % 3 == 0 ? 255 : rng() % 2 ? 0 : int(rng() % 8))
                                   : std::clamp(40 + 3 * x + 2 * y + (k % 4) * 30 + int(rng() % 17) - 8, 0, 255);
      src.lpBits()[k] = uint8_t(v);
    }
    // A null entry stands for the grey conversion, which needs no palette.
    for (const Pal* pal : {&palettes[0], &palettes[1], &palettes[2], &palettes[3], &palettes[4], (const Pal*)nullptr})
      for (int bpp : {1, 4, 8, 24, 32})
        for (bool diffuse : {false, true}) {
            // Below 24 bits, a palette whose entries need more bits than the output holds is
            // skipped. At 24 and 32 bits every palette is tried.
            if (pal && bpp < 24 && bpp < pal->minBpp) continue;
            SCOPED_TRACE(std::string(im.name) + ", " + (pal ? pal->name : "greys") + ", " + std::to_string(bpp) +
                         " bits" + (diffuse ? ", diffused" : ""));
            cPalette p;
            if (pal) pal->make(p, src);
            cDIB in, want, out, wantOut;
            // in and want are separate copies of the same pixels because each conversion
            // overwrites its input.
            src.CloneTo(in);
            src.CloneTo(want);
            ASSERT_TRUE(out.Create(im.w, im.h, bpp));
            ASSERT_TRUE(wantOut.Create(im.w, im.h, bpp));
            cDIBDither dither;
            if (pal) dither.DitherToColorPalette(p, in, out, diffuse);
            else dither.DitherToGreyScale(in, out, diffuse);
            ReferenceDither(pal ? &p : nullptr, want, wantOut, diffuse);
            ASSERT_EQ(std::memcmp(out.lpBits(), wantOut.lpBits(), size_t(out.Size())), 0) << "output";
            ASSERT_EQ(std::memcmp(in.lpBits(), want.lpBits(), size_t(in.Size())), 0) << "working memory";
          }
  }
}

// The thumbnail worker converts beside the interface thread: conversions of
// one palette on several threads at once, into 8 bits with and without
// diffusion, each give what the same conversion gives alone, and the
// palette's own look-up answers as before.
TEST(Dither, OnePaletteServesConversionsOnSeveralThreadsAtOnce) {
  constexpr int kSide = 96, kThreads = 4, kRounds = 8;
  cDIB src;
  ASSERT_TRUE(src.Create(kSide, kSide, 32));
  std::mt19937 rng(7);
  for (int k = 0; k < src.Size(); ++k) {
    const int x = (k / 4) % kSide, y = (k / 4) / kSide, c = k % 4;
    src.lpBits()[k] = uint8_t(std::clamp(int(128 + 100 * std::sin(x * 0.07 + c) * std::cos(y * 0.05 - c)) +
                                             int(rng() % 31) - 15, 0, 255));
  }
  cPalette pal;
  pal.CreateOptimal(src, 255, 8);
  pal.SetEntries(256);
  pal.SortPalette();
  pal.BuildLogicalPalette();
  // Built once on this thread, one result per diffusion setting, indexed by the bool.
  cDIB want[2];
  for (bool diffuse : {false, true}) {
    cDIB in;
    src.CloneTo(in);
    ASSERT_TRUE(want[diffuse].Create(kSide, kSide, 8));
    ReferenceDither(&pal, in, want[diffuse], diffuse);
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Diffusion alternates across threads and rounds so that both kinds run at the same time.
        const bool diffuse = (t + round) % 2 == 1;
        cDIB in, out;
        src.CloneTo(in);
        // Failures are counted in an atomic and checked after every thread has joined, rather than
        // asserted inside the worker.
        if (!out.Create(kSide, kSide, 8)) {
          ++wrong;
          continue;
        }
        cDIBDither().DitherToColorPalette(pal, in, out, diffuse);
        if (std::memcmp(out.lpBits(), want[diffuse].lpBits(), size_t(out.Size())) != 0) ++wrong;
        // The same colour asked twice of the shared palette while other threads convert must give
        // the same index.
        uint8_t index = 0;
        pal.ClosestIndex(uint8_t(round * 30), uint8_t(t * 60), 200, index);
        uint8_t again = 0;
        pal.ClosestIndex(uint8_t(round * 30), uint8_t(t * 60), 200, again);
        if (index != again) ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

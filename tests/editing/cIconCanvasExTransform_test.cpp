/*
 * Tests the bitmap transforms of cIconCanvasEx: horizontal and vertical flips, left and right
 * rotations, cropping to a selection, merging a selection rectangle and clearing a rectangle, at
 * 1, 4, 8, 24 and 32 bits. The tests build bitmaps directly with cDIB and cPalette through local
 * helpers. MakeBitmap fills the row padding with noise and gives each pixel a distinct value
 * masked to its depth, so both stray writes and misplaced pixels show. Most tests clone the input
 * first and compare every pixel of the result with the clone, and they compare colour tables with
 * ExpectTablesEqual. Crop, merge and clear work on a format made of a colour bitmap plus a 1-bit
 * mask in which 1 marks a screen pixel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "editing/cIconCanvasEx.h"
#include "editing/cRect.h"
#include "imaging/cDIB.h"
#include "imaging/cPalette.h"

namespace {

// The bits a pixel of the depth can hold, for example 0xF at 4 bits; 32 is handled on its own
// because shifting 1u by 32 is undefined.
uint32_t ValueMask(int bpp) { return bpp == 32 ? 0xFFFFFFFFu : bpp == 24 ? 0xFFFFFFu : (1u << bpp) - 1u; }

// A distinct-looking value for every pixel of any depth.
uint32_t Pattern(int x, int y, int bpp) { return uint32_t(x * 7 + y * 13 + 3) * 0x01030507u & ValueMask(bpp); }

uint32_t At(const cDIB& d, int x, int y) { return d.hDIB()->Value(x, y); }

// Visits every pixel in row order.
void Fill(cDIB& d, const std::function<uint32_t(int, int)>& value) {
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) d.hDIB()->SetValue(x, y, value(x, y));
}

// A bitmap whose padding bits hold noise, so that writes into them show.
void MakeBitmap(cDIB& d, int w, int h, int bpp) {
  ASSERT_TRUE(d.Create(w, h, bpp));
  // Noise goes into every byte of the buffer first; the Fill below then overwrites the pixel bits,
  // so only the padding keeps the noise.
  for (int i = 0; i < d.Size(); ++i) d.lpBits()[i] = uint8_t(i * 37 + 11);
  // Distinct table entries, so a transform that disturbs the table shows up in ExpectTablesEqual.
  for (int i = 0; i < d.hDIB()->TableSize(); ++i) d.hDIB()->Table()[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
  Fill(d, [&](int x, int y) { return Pattern(x, y, bpp); });
}

// Bit b of stored row r (the padding lies from W x bpp to the end of the row).
bool RawBit(const cDIB& d, int r, int b) {
  // Bits are read most significant first: b = 10 reads byte 1 under the mask 0x20.
  return (d.lpBits()[size_t(r) * d.BytesPerScanline() + size_t(b / 8)] >> (7 - b % 8)) & 1;
}

void ExpectTablesEqual(const cDIB& a, const cDIB& b) {
  ASSERT_EQ(a.hDIB()->TableSize(), b.hDIB()->TableSize());
  if (a.hDIB()->TableSize() > 0) {
    // Each table entry takes 4 bytes, so TableSize * 4 bytes are compared.
    EXPECT_EQ(0, std::memcmp(a.hDIB()->Table(), b.hDIB()->Table(), size_t(a.hDIB()->TableSize()) * 4));
  }
}

struct Shape {
  int w, h, bpp;
};
// Widths that end rows partway through a byte, such as 3 pixels at 1 bit or 3 nibbles at 4 bits,
// and shapes that are not square.
const Shape kShapes[] = {
    {3, 2, 1}, {9, 1, 1}, {5, 3, 1}, {3, 1, 4}, {5, 2, 4}, {3, 2, 8}, {5, 3, 8},
    {3, 2, 24}, {2, 3, 24}, {3, 2, 32}, {4, 3, 32},
};

}  // namespace

// Pixel x must come from w - 1 - x, while every padding bit past w x bpp stays as it was.
TEST(cIconCanvasExTransform, HorizontalFlipMirrorsRowsAndKeepsPadding) {
  cIconCanvasEx ex;
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " at " << s.bpp);
    cDIB d, orig;
    MakeBitmap(d, s.w, s.h, s.bpp);
    d.CloneTo(orig);
    ex.FlipDIBHorizontal(d);
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) ASSERT_EQ(At(d, x, y), At(orig, s.w - 1 - x, y)) << x << "," << y;
    for (int r = 0; r < s.h; ++r)
      for (int b = s.w * s.bpp; b < d.BytesPerScanline() * 8; ++b) ASSERT_EQ(RawBit(d, r, b), RawBit(orig, r, b)) << b;
    ExpectTablesEqual(d, orig);
  }
}

// The nibbles 1, 2, 3 reverse to 3, 2, 1, and the padding nibble C stays in the low half of the
// second byte.
TEST(cIconCanvasExTransform, HorizontalFlipOfThreeNibbles) {
  cIconCanvasEx ex;
  cDIB d;
  ASSERT_TRUE(d.Create(3, 1, 4));
  d.lpBits()[0] = 0x12;
  d.lpBits()[1] = 0x3C;  // pixel 2 is 3, the padding nibble is C
  ex.FlipDIBHorizontal(d);
  EXPECT_EQ(d.lpBits()[0], 0x32);
  EXPECT_EQ(d.lpBits()[1], 0x1C);
}

// With an odd height the middle row maps onto itself.
TEST(cIconCanvasExTransform, VerticalFlipSwapsRowsAndKeepsTheMiddle) {
  cIconCanvasEx ex;
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " at " << s.bpp);
    cDIB d, orig;
    MakeBitmap(d, s.w, s.h, s.bpp);
    d.CloneTo(orig);
    ex.FlipDIBVertical(d);
    // Whole stored rows move, padding included.
    for (int y = 0; y < s.h; ++y)
      EXPECT_EQ(0, std::memcmp(d.hDIB()->ImageRow(y), orig.hDIB()->ImageRow(s.h - 1 - y), size_t(d.BytesPerScanline())));
  }
}

// A left turn sends (x, y) to (y, w - 1 - x) and a right turn to (h - 1 - y, x); width and height
// swap and the depth stays.
TEST(cIconCanvasExTransform, RotationsTurnNonSquareBitmapsAtEveryDepth) {
  cIconCanvasEx ex;
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " at " << s.bpp);
    cDIB left, right, orig;
    MakeBitmap(left, s.w, s.h, s.bpp);
    left.CloneTo(orig);
    left.CloneTo(right);
    ex.RotateDIBLeft(left);
    ex.RotateDIBRight(right);
    ASSERT_EQ(left.Width(), s.h);
    ASSERT_EQ(left.Height(), s.w);
    ASSERT_EQ(right.Width(), s.h);
    ASSERT_EQ(right.Height(), s.w);
    EXPECT_EQ(left.BPP(), s.bpp);
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        ASSERT_EQ(At(left, y, s.w - 1 - x), At(orig, x, y)) << x << "," << y;
        ASSERT_EQ(At(right, s.h - 1 - y, x), At(orig, x, y)) << x << "," << y;
      }
    // The top-left pixel is the old top-right one to the left, the old bottom-left one to the right.
    EXPECT_EQ(At(left, 0, 0), At(orig, s.w - 1, 0));
    EXPECT_EQ(At(right, 0, 0), At(orig, 0, s.h - 1));
    ExpectTablesEqual(left, orig);
    ExpectTablesEqual(right, orig);

    // Four turns either way restore every pixel and the table.
    for (int i = 0; i < 3; ++i) ex.RotateDIBLeft(left);
    for (int i = 0; i < 3; ++i) ex.RotateDIBRight(right);
    for (const cDIB* d : {&left, &right}) {
      ASSERT_EQ(d->Width(), s.w);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) ASSERT_EQ(At(*d, x, y), At(orig, x, y));
      ExpectTablesEqual(*d, orig);
    }
  }
}

TEST(cIconCanvasExTransform, RotationThatCannotBeMadeKeepsTheBitmap) {
  // A one-row 1-bit strip is small; standing up, each pixel takes a padded
  // 4-byte row and the result would pass the bitmap memory cap.
  cIconCanvasEx ex;
  // At 1 bit one row of 2^28 + 32 pixels is about 32 MiB, but standing up it needs (2^28 + 32)
  // rows of 4 bytes, 2^30 + 128 bytes; both turns must leave size and the first and last bytes as
  // they were.
  const int w = (1 << 28) + 32;
  cDIB d;
  ASSERT_TRUE(d.Create(w, 1, 1));
  d.lpBits()[0] = 0x81;
  d.lpBits()[d.Size() - 1] = 0x7E;
  ex.RotateDIBLeft(d);
  ex.RotateDIBRight(d);
  ASSERT_TRUE(d.hDIB());
  EXPECT_EQ(d.Width(), w);
  EXPECT_EQ(d.Height(), 1);
  EXPECT_EQ(d.lpBits()[0], 0x81);
  EXPECT_EQ(d.lpBits()[d.Size() - 1], 0x7E);
}

namespace {

// An 8-bit 6 x 5 format on the spectrum table: black is entry 15, entry 0 white.
// Pixels with x == y are screen.
void MakeFormat8(cDIB& x, cDIB& a) {
  ASSERT_TRUE(x.Create(6, 5, 8));
  ASSERT_TRUE(a.Create(6, 5, 1));
  cPalette pal;
  pal.CreateSpectrum();
  // 1024 bytes is 256 entries of 4 bytes.
  x.SetPalette(pal.lpPalette(), 1024);
  a.hDIB()->Table()[1] = {255, 255, 255, 0};
  // Diagonal pixels take the black entry 15 with mask 1, the rest 40 + i + 10j, so (1, 0) holds
  // 41.
  Fill(x, [](int i, int j) { return i == j ? 15u : uint32_t(40 + i + 10 * j); });
  Fill(a, [](int i, int j) { return i == j ? 1u : 0u; });
}

}  // namespace

// The result is always x2 - x1 by y2 - y1, even past the format; pixels outside the source or on
// screen become mask 1 and index 15, and opaque pixels are copied.
TEST(cIconCanvasExTransform, CropLiftsTheRectangleAndKeepsScreenPixels) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
  } cases[] = {
      {"inside", 1, 0, 4, 3},
      {"one pixel", 2, 2, 3, 3},
      {"past the right and bottom", 4, 3, 8, 7},
      {"whole", 0, 0, 6, 5},
  };
  cIconCanvasEx ex;
  ex.SetAlpha(90);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB x, a, ox, oa;
    MakeFormat8(x, a);
    x.CloneTo(ox);
    a.CloneTo(oa);
    cRect r;
    r.SetCoords(c.x1, c.y1, c.x2, c.y2);
    ex.CropSelection(r, x, a);
    ASSERT_EQ(x.Width(), c.x2 - c.x1);
    ASSERT_EQ(x.Height(), c.y2 - c.y1);
    ASSERT_EQ(a.Width(), c.x2 - c.x1);
    EXPECT_EQ(a.BPP(), 1);
    ExpectTablesEqual(x, ox);
    ExpectTablesEqual(a, oa);
    for (int j = 0; j < x.Height(); ++j)
      for (int i = 0; i < x.Width(); ++i) {
        const int sx = i + c.x1, sy = j + c.y1;
        // In the case past the right and bottom, (4, 3)-(8, 7) gives a 4 x 4 result whose source
        // pixels with sx >= 6 or sy >= 5 lie outside.
        const bool inside = sx < 6 && sy < 5;
        const bool opaque = inside && At(oa, sx, sy) == 0;
        ASSERT_EQ(At(a, i, j), opaque ? 0u : 1u) << i << "," << j;
        ASSERT_EQ(At(x, i, j), opaque ? At(ox, sx, sy) : 15u) << i << "," << j;
      }
  }
  EXPECT_EQ(ex.Alpha(), 90);  // the opacity is back after the lift
}

// The column with alpha 0 loses its colour and becomes 0, while alpha 1 keeps its exact value;
// every mask pixel ends at 1.
TEST(cIconCanvasExTransform, CropOf32BitDropsTheColourOfClearPixelsAndMasksAll) {
  cIconCanvasEx ex;
  ex.SetAlpha(60);  // the lift ignores the tool's opacity
  cDIB x, a;
  ASSERT_TRUE(x.Create(4, 3, 32));
  ASSERT_TRUE(a.Create(4, 3, 1));
  a.hDIB()->Table()[1] = {255, 255, 255, 0};
  Fill(x, [](int i, int j) {
    static const uint32_t alpha[4] = {0, 1, 128, 255};
    return (alpha[i] << 24) | uint32_t(0x102030 + i * 0x10101 + j);
  });
  cDIB ox;
  x.CloneTo(ox);
  cRect r;
  r.SetCoords(0, 1, 4, 3);
  ex.CropSelection(r, x, a);
  ASSERT_EQ(x.Width(), 4);
  ASSERT_EQ(x.Height(), 2);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) {
      const uint32_t src = At(ox, i, j + 1);
      EXPECT_EQ(At(x, i, j), i == 0 ? 0u : src) << i << "," << j;
      EXPECT_EQ(At(a, i, j), 1u);
    }
}

// The format stays whole, and (1, 0) still holds 41.
TEST(cIconCanvasExTransform, CropToAnEmptyRectangleKeepsTheFormat) {
  cIconCanvasEx ex;
  cDIB x, a;
  MakeFormat8(x, a);
  cRect r;  // empty
  ex.CropSelection(r, x, a);
  ASSERT_TRUE(x.hDIB());
  EXPECT_EQ(x.Width(), 6);
  EXPECT_EQ(a.Width(), 6);
  EXPECT_EQ(At(x, 1, 0), 41u);
}

// A pixel is copied only where the destination rectangle, the format and the mapped source point
// inside the selection meet, and where the selection mask is 0. In the case past the selection,
// destination (2, 1) reads (2, 0) and is copied, (1, 1) reads the transparent (1, 0), and (3, 1)
// reads past the width of 3.
TEST(cIconCanvasExTransform, MergeCopiesOpaquePixelsAndClipsToBothBitmaps) {
  struct Case {
    const char* name;
    int bpp;
    int dx1, dy1, dx2, dy2;  // destination rectangle on the 6 x 5 format
    int sx1, sy1, sx2, sy2;  // source rectangle on the 3 x 2 selection
  } cases[] = {
      {"inside, 8 bits", 8, 2, 2, 5, 4, 0, 0, 3, 2},
      {"inside, 1 bit", 1, 1, 3, 4, 5, 0, 0, 3, 2},
      {"inside, 4 bits", 4, 3, 0, 6, 2, 0, 0, 3, 2},
      {"inside, 24 bits", 24, 0, 0, 3, 2, 0, 0, 3, 2},
      {"past the format", 8, 4, 4, 7, 6, 0, 0, 3, 2},
      {"left of and above the format", 4, -2, -1, 1, 1, 0, 0, 3, 2},
      {"past the selection", 8, 1, 1, 4, 3, 1, 0, 4, 2},
      {"before the selection", 24, 1, 1, 4, 4, -1, -1, 2, 2},
  };
  cIconCanvasEx ex;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t vm = ValueMask(c.bpp);
    cDIB dx, da, sx, sa;
    ASSERT_TRUE(dx.Create(6, 5, c.bpp));
    ASSERT_TRUE(da.Create(6, 5, 1));
    ASSERT_TRUE(sx.Create(3, 2, c.bpp));
    ASSERT_TRUE(sa.Create(3, 2, 1));
    auto formatValue = [&](int i, int j) { return uint32_t(0x5A5A5A + i + 7 * j) & vm; };
    auto selValue = [&](int i, int j) { return uint32_t(0xA3C3E3 + 3 * i + j) & vm; };
    auto formatMask = [](int i, int j) { return uint32_t((i + j) % 3 == 0); };
    auto selMask = [](int i, int j) { return uint32_t(i == 1 && j == 0); };  // one transparent pixel
    Fill(dx, formatValue);
    Fill(da, formatMask);
    Fill(sx, selValue);
    Fill(sa, selMask);
    cRect d, s;
    d.SetCoords(c.dx1, c.dy1, c.dx2, c.dy2);
    s.SetCoords(c.sx1, c.sy1, c.sx2, c.sy2);
    ex.MergeRect(d, s, dx, da, sx, sa);
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 6; ++i) {
        // Destination (i, j) maps to source (i - dx1 + sx1, j - dy1 + sy1).
        const int si = i - c.dx1 + c.sx1, sj = j - c.dy1 + c.sy1;
        const bool inRect = i >= c.dx1 && i < c.dx2 && j >= c.dy1 && j < c.dy2;
        const bool inSel = si >= 0 && si < 3 && sj >= 0 && sj < 2;
        const bool copied = inRect && inSel && selMask(si, sj) == 0;
        ASSERT_EQ(At(dx, i, j), copied ? selValue(si, sj) : formatValue(i, j)) << i << "," << j;
        ASSERT_EQ(At(da, i, j), copied ? 0u : formatMask(i, j)) << i << "," << j;
      }
  }
}

// At 32 bits the selection mask is all 1, yet pixels blend at the tool opacity and the format mask
// stays. At alpha 128, red over blue gives R 0x80 and B 0x7F, within the rounding of one that the
// test allows.
TEST(cIconCanvasExTransform, Merge32BlendsAtTheToolOpacityAndLeavesTheMask) {
  struct Case {
    uint8_t alpha;
    uint32_t src, dst, want;
  } cases[] = {
      {255, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u},  // opaque replaces
      {255, 0x00FF0000u, 0xFF0000FFu, 0xFF0000FFu},  // clear leaves the format
      {255, 0x80FF0000u, 0x000000FFu, 0x80FF0000u},  // over transparent: the selection itself
      {128, 0xFFFF0000u, 0xFF0000FFu, 0xFF80007Fu},  // half opacity
      {0, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu},
  };
  cIconCanvasEx ex;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.alpha));
    cDIB dx, da, sx, sa;
    ASSERT_TRUE(dx.Create(4, 4, 32));
    ASSERT_TRUE(da.Create(4, 4, 1));
    ASSERT_TRUE(sx.Create(2, 2, 32));
    ASSERT_TRUE(sa.Create(2, 2, 1));
    Fill(dx, [&](int, int) { return c.dst; });
    Fill(da, [](int i, int) { return uint32_t(i & 1); });
    Fill(sx, [&](int, int) { return c.src; });
    Fill(sa, [](int, int) { return 1u; });
    ex.SetAlpha(c.alpha);
    cRect d, s;
    d.SetCoords(1, 2, 3, 4);
    s.SetCoords(0, 0, 2, 2);
    ex.MergeRect(d, s, dx, da, sx, sa);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        // The destination rectangle (1, 2)-(3, 4) covers i = 1..2 and j = 2..3.
        const bool in = i >= 1 && i < 3 && j >= 2;
        const uint32_t got = At(dx, i, j), want = in ? c.want : c.dst;
        for (int sh = 0; sh < 32; sh += 8)  // blend rounding may differ by one
          EXPECT_NEAR(int((got >> sh) & 255), int((want >> sh) & 255), 1) << i << "," << j << " byte " << sh / 8;
        EXPECT_EQ(At(da, i, j), uint32_t(i & 1));
      }
  }
}

// Inside (1, 1)-(3, 4) pixels take the value nearest black and mask 1. At 1 bit entry 1 is white,
// so black is 0; on the spectrum table it is 15; at 24 and 32 bits it is 0.
TEST(cIconCanvasExTransform, ClearMakesScreenWithTheNearestBlackAtEveryDepth) {
  struct Case {
    const char* name;
    int bpp;
    uint32_t blackValue;
  } cases[] = {
      {"1 bit", 1, 0}, {"4 bits, EGA", 4, 0}, {"8 bits, spectrum", 8, 15}, {"24 bits", 24, 0}, {"32 bits", 32, 0},
  };
  cIconCanvasEx ex;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB x, a;
    ASSERT_TRUE(x.Create(5, 4, c.bpp));
    ASSERT_TRUE(a.Create(5, 4, 1));
    a.hDIB()->Table()[1] = {255, 255, 255, 0};
    cPalette pal;
    if (c.bpp == 1) x.hDIB()->Table()[1] = {255, 255, 255, 0};
    if (c.bpp == 4) pal.CreateEGA();
    if (c.bpp == 8) pal.CreateSpectrum();
    // Table sizes in bytes: 4 << 4 = 64 and 4 << 8 = 1024.
    if (c.bpp == 4 || c.bpp == 8) x.SetPalette(pal.lpPalette(), size_t(4) << c.bpp);
    const uint32_t paint = c.bpp == 32 ? 0xFF336699u : 1u;
    Fill(x, [&](int, int) { return paint; });
    Fill(a, [](int, int) { return 0u; });
    cRect r;
    r.SetCoords(1, 1, 3, 4);
    ex.ClearRect(r, x, a);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 5; ++i) {
        const bool in = i >= 1 && i < 3 && j >= 1;
        ASSERT_EQ(At(x, i, j), in ? c.blackValue : paint) << i << "," << j;
        ASSERT_EQ(At(a, i, j), in ? 1u : 0u) << i << "," << j;
      }
  }
}

TEST(cIconCanvasExTransform, Merge32ReadsOnlyInsideTheSelection) {
  cIconCanvasEx ex;
  cDIB dx, da, sx, sa;
  ASSERT_TRUE(dx.Create(4, 4, 32));
  ASSERT_TRUE(da.Create(4, 4, 1));
  ASSERT_TRUE(sx.Create(2, 2, 32));
  ASSERT_TRUE(sa.Create(2, 2, 1));
  Fill(dx, [](int, int) { return 0xFF0000FFu; });
  // Every source pixel gets its own red level: (1, 1) has 0x10 * 4 = 0x40.
  Fill(sx, [](int i, int j) { return 0xFF000000u | uint32_t(0x10 * (1 + i + 2 * j)) << 16; });
  cRect d, s;
  d.SetCoords(1, 1, 3, 3);
  s.SetCoords(1, 1, 3, 3);  // only its top-left pixel lies on the selection
  // Only destination (1, 1) maps onto the 2 x 2 selection, at source (1, 1); the other three
  // points fall past it, so those pixels stay blue.
  ex.MergeRect(d, s, dx, da, sx, sa);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(dx, i, j), i == 1 && j == 1 ? At(sx, 1, 1) : 0xFF0000FFu) << i << "," << j;
}

TEST(cIconCanvasExTransform, CropBeyondTheBitmapMemoryKeepsTheFormat) {
  cIconCanvasEx ex;
  cDIB x, a;
  MakeFormat8(x, a);
  cRect r;
  // At 8 bits this crop would need about 10^10 bytes; the format must come back unchanged.
  r.SetCoords(0, 0, 100000, 100000);
  ex.CropSelection(r, x, a);
  ASSERT_TRUE(x.hDIB());
  ASSERT_TRUE(a.hDIB());
  EXPECT_EQ(x.Width(), 6);
  EXPECT_EQ(a.Height(), 5);
  EXPECT_EQ(At(x, 1, 0), 41u);
}

/*
 * Unit tests for the in-memory icon document, without files. AddFormat builds a colour bitmap and
 * a one-bit mask of the requested size and depth with a standard colour table. It keeps formats
 * sorted by a size-and-depth key and recomputes every directory offset after each addition or
 * removal. The tests also cover cursor hot spots, Destroy, and the two drawing calls, whose output
 * is read back from a 24-bit board to check placement, scaling and transparency.
 */
#include "imaging/cIcon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/cPalette.h"

namespace {

// bytes is header plus table plus padded colour rows plus padded mask rows; for 32 x 32 at 8 bits
// that is 40 + 1024 + 32 * 32 + 32 * 4 = 2216.
struct NewFormatCase {
  int w, h, bpp;
  int bytes;
  int pixelByte;  // every stored pixel byte of the colour bitmap
};

// In the 3 x 5 at 4 bits case, 12 bits of pixels pad to a 4-byte row, so the colour rows take 5 *
// 4 = 20 bytes and the mask rows also 20.
TEST(cIcon, NewFormatBytesAtEveryDepth) {
  const NewFormatCase cases[] = {
      {32, 32, 1, 40 + 8 + 128 + 128, 0},      {32, 32, 4, 40 + 64 + 512 + 128, 0},
      {32, 32, 8, 2216, 15},                   {16, 16, 24, 40 + 768 + 64, 0},
      {16, 16, 32, 1128, 0},                   {48, 48, 8, 40 + 1024 + 2304 + 384, 15},
      {3, 5, 4, 40 + 64 + 20 + 20, 0},
  };
  for (const NewFormatCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.bpp));
    cIcon icon;
    ASSERT_EQ(icon.AddFormat(int16_t(c.w), int16_t(c.h), c.bpp), 0);
    EXPECT_EQ(icon.ImageSize(0), c.bytes);
    // With one format the image follows the 6-byte header and one 16-byte directory entry, so it
    // starts at 22.
    EXPECT_EQ(icon.DirEntry(0).dwImageOffset, 22u);
    const cDIB& x = icon.oXORDIB(0);
    const cDIB& a = icon.oANDDIB(0);
    EXPECT_EQ(x.BPP(), c.bpp);
    // Only bytes that hold pixels are checked, not row padding; 3 pixels at 4 bits use 2 bytes of
    // a 4-byte scanline.
    const int rowBytes = (c.w * c.bpp + 7) / 8;
    for (int y = 0; y < x.Height(); ++y)
      for (int i = 0; i < rowBytes; ++i)
        ASSERT_EQ(x.lpBits()[y * x.BytesPerScanline() + i], c.pixelByte) << "row " << y << " byte " << i;
    ASSERT_EQ(a.BPP(), 1);
    // A new format's mask has every bit inside the width set, tested from the high bit of each
    // byte down.
    for (int y = 0; y < a.Height(); ++y)
      for (int px = 0; px < c.w; ++px) ASSERT_TRUE(a.lpBits()[y * a.BytesPerScanline() + px / 8] & (0x80 >> (px % 8)));
    // The mask's two-entry table must be black first, then white.
    uint8_t mono[8];
    a.GetPalette(mono);
    EXPECT_EQ(mono[0] | mono[1] | mono[2], 0);
    EXPECT_EQ(mono[4] & mono[5] & mono[6], 255);
    // For an icon the hot spot getters return the entry's planes and bit count fields, so Y equals
    // the depth.
    EXPECT_EQ(icon.HotSpotX(0), 1) << "an icon keeps planes there";
    EXPECT_EQ(icon.HotSpotY(0), c.bpp);
  }
}

TEST(cIcon, NewFormatTablesAreTheStandardSets) {
  struct Case {
    int bpp;
    void (cPalette::*make)();
  };
  cIcon icon;
  icon.AddFormat(8, 8, 1);
  icon.AddFormat(8, 8, 4);
  icon.AddFormat(8, 8, 8);
  cPalette grey, ega, spectrum;
  grey.CreateGreyScale(0);
  ega.CreateEGA();
  spectrum.CreateSpectrum();
  const cPalette* expect[] = {&grey, &ega, &spectrum};
  for (int i = 0; i < 3; ++i) {
    const cDIB& x = icon.oXORDIB(i);
    // Tables of 8, 64 and 1024 bytes for depths 1, 4 and 8: grey scale, EGA and spectrum in that
    // order.
    std::vector<uint8_t> table(size_t(4) << x.BPP());
    x.GetPalette(table.data());
    EXPECT_EQ(std::vector<uint8_t>(expect[i]->lpPalette(), expect[i]->lpPalette() + table.size()), table) << x.BPP();
  }
}

// AddFormat returns the sorted index of the new format, or -1 for a duplicate. The key is width
// and height in three digits each plus depth in two; 1000, 2, 1 gives "100000201", cut to
// "10000020".
TEST(cIcon, KeysSortAndOffsets) {
  cIcon icon;
  EXPECT_EQ(icon.AddFormat(32, 32, 8), 0);
  EXPECT_EQ(icon.AddFormat(16, 16, 32), 0) << "the 16 x 16 format sorts first";
  EXPECT_EQ(icon.Count(), 2);
  EXPECT_EQ(icon.Width(1), 32);
  // Two entries put the first image at 6 + 2 * 16 = 38, the second after the 1128 bytes of the 16
  // x 16 format at 32 bits.
  EXPECT_EQ(icon.DirEntry(0).dwImageOffset, 38u);
  EXPECT_EQ(icon.DirEntry(1).dwImageOffset, 38u + 1128u);
  EXPECT_EQ(icon.AddFormat(32, 32, 8), -1);
  EXPECT_EQ(icon.Count(), 2);
  EXPECT_EQ(icon.AddFormat(32, 32, 4), 1) << "depth orders formats of one size";
  EXPECT_EQ(icon.AddFormat(256, 256, 32), 3);
  EXPECT_EQ(icon.DirEntry(3).bWidth, 0) << "256 is stored as 0";
  EXPECT_EQ(icon.GetFormatIndex(32, 32, 8), 2);
  EXPECT_EQ(icon.GetFormatIndex(48, 48, 32), -1);
  EXPECT_EQ(icon.ImagesSize(), icon.ImageSize(0) + icon.ImageSize(1) + icon.ImageSize(2) + icon.ImageSize(3));
  EXPECT_EQ(cIcon::MakeFormatKey(48, 48, 32), "04804832");
  EXPECT_EQ(cIcon::MakeFormatKey(32, 32, 8), "03203208");
  EXPECT_EQ(cIcon::MakeFormatKey(1000, 2, 1), "10000020") << "a longer key is cut to eight characters";
}

TEST(cIcon, AddFormatRefusesUnsupportedRequests) {
  cIcon icon;
  EXPECT_EQ(icon.AddFormat(16, 16, 16), -1);
  EXPECT_EQ(icon.AddFormat(0, 16, 8), -1);
  EXPECT_EQ(icon.Count(), 0);
}

// Removal shifts the later formats down and recomputes their offsets from 38.
TEST(cIcon, RemoveFormat) {
  cIcon icon;
  icon.AddFormat(16, 16, 8);
  EXPECT_FALSE(icon.RemoveFormat(0)) << "a document keeps one format";
  icon.AddFormat(32, 32, 8);
  icon.AddFormat(48, 48, 8);
  EXPECT_TRUE(icon.RemoveFormat(0));
  EXPECT_EQ(icon.Count(), 2);
  EXPECT_EQ(icon.Width(0), 32);
  EXPECT_EQ(icon.Width(1), 48);
  EXPECT_EQ(icon.DirEntry(0).dwImageOffset, 38u);
  EXPECT_EQ(icon.DirEntry(1).dwImageOffset, 38u + uint32_t(icon.ImageSize(0)));
  EXPECT_FALSE(icon.RemoveFormat(5));
}

TEST(cIcon, CursorFormatsStartWithHotSpotZero) {
  cIcon icon;
  icon.SetResourceType(rtCursor);
  icon.AddFormat(32, 32, 4);
  EXPECT_EQ(icon.HotSpotX(0), 0);
  EXPECT_EQ(icon.HotSpotY(0), 0);
  icon.SetHotSpotX(0, 7);
  icon.SetHotSpotY(0, 9);
  EXPECT_EQ(icon.HotSpotX(0), 7);
  EXPECT_EQ(icon.HotSpotY(0), 9);
}

TEST(cIcon, DestroyKeepsTheResourceType) {
  cIcon icon;
  icon.SetResourceType(rtCursor);
  icon.AddFormat(32, 32, 8);
  icon.Destroy();
  EXPECT_EQ(icon.Count(), 0);
  // After Destroy the per-format getters return 0 for index 0 instead of failing.
  EXPECT_EQ(icon.Width(0), 0);
  EXPECT_EQ(icon.ImagesSize(), 0);
  EXPECT_EQ(icon.HotSpotX(0), 0);
  EXPECT_EQ(icon.ResourceType(), rtCursor);
}

// Draws onto a white 24-bit board and reports the bounding box of non-white pixels.
struct Box {
  // Half-open bounds; if nothing is drawn the box stays inverted, with x1 and y1 at -1.
  int x0, y0, x1, y1;
};
// The image is drawn with its corner at (2, 3); fitW and fitH matter only for the fit path.
Box Drawn(cIcon& icon, int idx, bool stretch, float scale, int boardSize = 40, int fitW = 32, int fitH = 32) {
  cDIB board;
  board.Create(boardSize, boardSize, 24);
  board.Cls(0xFFFFFF);
  if (stretch) icon.DrawIconStretch(int16_t(idx), board.hdc(), 2, 3, scale);
  else icon.DrawIconFit(int16_t(idx), board.hdc(), 2, 3, true, fitW, fitH);
  Box b{1 << 20, 1 << 20, -1, -1};
  for (int y = 0; y < boardSize; ++y)
    for (int x = 0; x < boardSize; ++x)
      if (platform::GetPixel(*board.hdc(), x, y) != 0xFFFFFF) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1);
        b.y1 = std::max(b.y1, y + 1);
      }
  return b;
}

// Without this, the all-set mask of a new format would leave the white board unchanged and the box
// empty.
void MakeOpaque(cIcon& icon, int idx) { icon.oANDDIB(idx).Cls(0); }  // black, opaque

// Fit scales the longer side to 32 and centres the other, e.g. 64 x 32 becomes 32 x 16 at offset
// (32 - 16) / 2 = 8; 16 x 16 is centred at its own size. Stretch turns 7.5 and 12.5 pixels into 8
// and 12.
TEST(cIcon, DrawFitAndStretchGeometry) {
  struct Case {
    int w, h;
    bool stretch;
    float scale;
    Box box;
  } cases[] = {
      {64, 32, false, 1, {2, 3 + 8, 2 + 32, 3 + 8 + 16}},
      {32, 64, false, 1, {2 + 8, 3, 2 + 8 + 16, 3 + 32}},
      {16, 16, false, 1, {2 + 8, 3 + 8, 2 + 8 + 16, 3 + 8 + 16}},
      // 20 x 32 / 48 = 13.3 rows, centred with (32 - 13) \ 2 = 9.
      {48, 20, false, 1, {2, 3 + 9, 2 + 32, 3 + 9 + 13}},
      {5, 5, true, 1.5f, {2, 3, 2 + 8, 3 + 8}},
      {5, 5, true, 2.5f, {2, 3, 2 + 12, 3 + 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    cIcon icon;
    icon.AddFormat(int16_t(c.w), int16_t(c.h), 8);
    MakeOpaque(icon, 0);
    const Box b = Drawn(icon, 0, c.stretch, c.scale, 72);
    EXPECT_EQ(b.x0, c.box.x0);
    EXPECT_EQ(b.y0, c.box.y0);
    EXPECT_EQ(b.x1, c.box.x1);
    EXPECT_EQ(b.y1, c.box.y1);
  }
}

TEST(cIcon, DrawingRuleUsesMaskBelow32AndAlphaAt32) {
  cIcon icon;
  icon.AddFormat(2, 1, 4);
  icon.AddFormat(2, 1, 32);
  // 4-bit: left pixel opaque red (index 9), right pixel transparent.
  cDIB& x4 = icon.oXORDIB(0);
  // The left pixel sits in the high nibble; mask byte 0x40 sets the second bit, marking the right
  // pixel transparent.
  x4.lpBits()[0] = 0x90;
  icon.oANDDIB(0).lpBits()[0] = 0x40;
  // 32-bit: left pixel opaque green, right pixel alpha 0 with a colour that must not show.
  cDIB& x32 = icon.oXORDIB(1);
  // Bytes are blue, green, red, alpha per pixel: opaque green, then red with alpha 0.
  const uint8_t px[8] = {0, 255, 0, 255, 0, 0, 255, 0};
  std::memcpy(x32.lpBits(), px, 8);
  for (int i = 0; i < 2; ++i) {
    cDIB board;
    board.Create(2, 1, 24);
    board.Cls(0x808080);
    ASSERT_TRUE(icon.DrawIconFit(int16_t(i), board.hdc()));
    // GetPixel reports red in the low byte, so red reads 0x0000FF.
    EXPECT_EQ(platform::GetPixel(*board.hdc(), 0, 0), i == 0 ? 0x0000FFu : 0x00FF00u);
    EXPECT_EQ(platform::GetPixel(*board.hdc(), 1, 0), 0x808080u) << "transparent pixels keep the board";
  }
  cDIB board;
  board.Create(2, 1, 24);
  // Indexes past the last format or negative make the draw return false.
  EXPECT_FALSE(icon.DrawIconFit(2, board.hdc()));
  EXPECT_FALSE(icon.DrawIconFit(-1, board.hdc()));
}

}  // namespace

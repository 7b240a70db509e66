/*
 * Checks cDIB across its image lifecycle: creation and refusal by size and depth, padded row
 * widths, clearing to a colour, colour tables, cloning, best-fit placement, stretching with colour
 * mapping and alpha blending, the clipboard, picture import and bitmap files. Several tests check
 * what a refused call leaves behind, which is either no image or the previous one, depending on
 * the call. Pixel rows are stored bottom-up and padded to four bytes, and the worked sizes
 * throughout follow from that.
 */
#include "imaging/cDIB.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "imaging/cPalette.h"
#include "platform/Clipboard.h"
#include "platform/DibBlock.h"
#include "platform/FileIO.h"

namespace {

// 1024 bytes are the spectrum's 256 four-byte entries.
void SetSpectrum(cDIB& d) {
  cPalette p;
  p.CreateSpectrum();
  d.SetPalette(p.lpPalette(), 1024);
}

// Without an image every call is harmless: the draws and the clipboard copy return 0, Save fails,
// and GetPalette leaves the caller's buffer as it was (pal[0] stays 1).
TEST(cDIB, NewObjectHasNoImage) {
  cDIB d, other;
  EXPECT_EQ(d.hDIB(), nullptr);
  EXPECT_EQ(d.hdc(), nullptr);
  EXPECT_EQ(d.Width(), 0);
  EXPECT_EQ(d.Size(), 0);
  d.Cls(0xFFFFFF);
  d.Reset();
  uint8_t pal[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  d.SetPalette(pal, 8);
  d.GetPalette(pal);
  EXPECT_EQ(pal[0], 1);
  d.CloneTo(other);
  EXPECT_EQ(other.hDIB(), nullptr);
  platform::Dc dc;
  EXPECT_EQ(d.Stretch(&dc, 0, 0, 1, 1), 0);
  EXPECT_EQ(d.LoadBlt(&dc), 0);
  EXPECT_EQ(d.CopyToClipboard(), 0u);
  EXPECT_FALSE(d.Save("unused.bmp"));
}

// Rows pad to a multiple of four bytes. Three pixels at 1 bit take one byte padded to 4, 33 pixels
// take 5 bytes padded to 8, and 5 pixels at 24 bits take 15 bytes padded to 16. The size is the
// row width times the height.
TEST(cDIB, ScanlineAndSizePerDepth) {
  struct Case {
    int w, h, bpp, scanline, size;
  } cases[] = {
      {3, 2, 1, 4, 8},     {5, 1, 24, 16, 16},  {2, 2, 32, 8, 16},    {32, 32, 1, 4, 128},
      {33, 1, 1, 8, 8},    {9, 3, 4, 8, 24},    {32, 32, 8, 32, 1024}, {7, 2, 8, 8, 16},
      {1, 1, 24, 4, 4},    {256, 256, 32, 1024, 262144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.bpp));
    cDIB d;
    ASSERT_TRUE(d.Create(c.w, c.h, c.bpp));
    EXPECT_EQ(d.BytesPerScanline(), c.scanline);
    EXPECT_EQ(d.Size(), c.size);
    EXPECT_EQ(d.Header().biSizeImage, uint32_t(c.size));
    EXPECT_EQ(d.Header().biSize, 40u);
    EXPECT_EQ(d.Header().biPlanes, 1);
    for (int i = 0; i < c.size; ++i) ASSERT_EQ(d.lpBits()[i], 0) << "fresh pixels are zero";
    if (c.bpp <= 8) {
      std::vector<uint8_t> pal(size_t(4) << c.bpp, 0xAA);
      d.GetPalette(pal.data());
      for (uint8_t b : pal) ASSERT_EQ(b, 0) << "a new colour table is black";
    }
  }
}

// Refused requests are depths other than 1, 4, 8, 24 and 32, sizes of zero or less, and sizes
// whose byte count overflows. For example 65536 x 65536 x 4 is 2^34 bytes, and 2000000000 bytes
// per row times 2 rows exceeds the int range.
TEST(cDIB, CreateRefusesBadRequests) {
  struct Case {
    int w, h, bpp;
  } cases[] = {{16, 16, 2}, {16, 16, 16}, {16, 16, 0}, {16, 16, -8}, {0, 16, 8},
               {16, 0, 8},  {-1, 5, 8},   {5, -1, 32}, {65536, 65536, 32}, {2000000000, 2, 8}, {2, 2000000000, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.bpp));
    cDIB d;
    ASSERT_TRUE(d.Create(4, 4, 8));
    EXPECT_FALSE(d.Create(c.w, c.h, c.bpp));
    EXPECT_EQ(d.hDIB(), nullptr) << "a refused Create leaves no image";
    EXPECT_EQ(d.Width(), 0);
    EXPECT_EQ(d.Size(), 0);
  }
}

// The colour is taken as 0xBBGGRR: at 32 bits, 0x336699 writes blue 0x33, green 0x66 and red 0x99.
// At 8 bits only the first three bytes of each row are pixels, and the fourth is padding. The
// 9-pixel mask maps white to index 1, setting all of byte 0 and the high bit of byte 1.
TEST(cDIB, ClsMapsToTheNearestEntry) {
  cDIB d;
  ASSERT_TRUE(d.Create(3, 2, 8));
  SetSpectrum(d);
  d.Cls(0);
  for (int i = 0; i < d.Size(); i += 1) {
    if (i % d.BytesPerScanline() < 3) {
      EXPECT_EQ(d.lpBits()[i], 15) << "the spectrum's only black";
    }
  }

  cDIB argb;
  ASSERT_TRUE(argb.Create(2, 2, 32));
  argb.Cls(0x336699);
  for (int i = 0; i < 4; ++i) {
    const uint8_t* p = argb.lpBits() + i * 4;
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[1], 0x66);
    EXPECT_EQ(p[2], 0x99);
    EXPECT_EQ(p[3], 0) << "alpha stays 0";
  }

  cDIB mask;
  ASSERT_TRUE(mask.Create(9, 1, 1));
  cPalette mono;
  mono.CreateGreyScale(0);
  mask.SetPalette(mono.lpPalette(), 8);
  mask.Cls(0xFFFFFF);
  EXPECT_EQ(mask.lpBits()[0], 0xFF);
  EXPECT_EQ(mask.lpBits()[1] & 0x80, 0x80);
}

// The copy is bounded by the table, which is 8 bytes for 1 bit, so the 1024 offered are cut to two
// entries. Fewer than 4 bytes form no entry and change nothing.
TEST(cDIB, SetPaletteTakesAtMostTheTable) {
  cDIB d;
  ASSERT_TRUE(d.Create(1, 1, 1));
  std::vector<uint8_t> big(1024, 0x7F);
  d.SetPalette(big.data(), big.size());  // 256 entries offered to a 2-entry table
  uint8_t pal[8];
  d.GetPalette(pal);
  for (uint8_t b : pal) EXPECT_EQ(b, 0x7F);
  uint8_t three[3] = {9, 9, 9};
  d.SetPalette(three, 3);  // fewer than 4 bytes: no entry
  d.GetPalette(pal);
  EXPECT_EQ(pal[0], 0x7F);
}

// 64 bytes are the 16 four-byte entries of a 4-bit table.
TEST(cDIB, CloneCopiesTableAndPixels) {
  cDIB a, b;
  ASSERT_TRUE(a.Create(5, 3, 4));
  cPalette ega;
  ega.CreateEGA();
  a.SetPalette(ega.lpPalette(), 64);
  for (int i = 0; i < a.Size(); ++i) a.lpBits()[i] = uint8_t(i * 37);
  a.CloneTo(b);
  ASSERT_NE(b.hDIB(), nullptr);
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.BPP(), 4);
  EXPECT_EQ(std::memcmp(a.lpBits(), b.lpBits(), size_t(a.Size())), 0);
  uint8_t pa[64], pb[64];
  a.GetPalette(pa);
  b.GetPalette(pb);
  EXPECT_EQ(std::memcmp(pa, pb, 64), 0);
}

// Worked from the cases, the image shrinks by the smaller of the two ratios and grows only with
// stretch, then is centred. For example, 64 x 32 in 32 x 32 scales by 0.5 to 32 x 16 at y = (32 -
// 16) / 2 = 8. A source of zero width or height gives a zero size at the centre.
TEST(cDIB, BestFit) {
  struct Case {
    int sw, sh, dw, dh;
    bool stretch;
    int x, y, w, h;
  } cases[] = {
      {64, 32, 32, 32, false, 0, 8, 32, 16},  {16, 16, 32, 32, false, 8, 8, 16, 16},
      {16, 16, 32, 32, true, 0, 0, 32, 32},   {48, 48, 32, 32, false, 0, 0, 32, 32},
      {32, 64, 32, 32, false, 8, 0, 16, 32},  {0, 16, 32, 32, false, 16, 16, 0, 0},
      {16, 0, 32, 32, true, 16, 16, 0, 0},    {3, 8, 2, 2, false, 0, 0, 1, 2},  // 0.75 rounds to 1
      {5, 2, 2, 2, false, 0, 0, 2, 1},        // 2 * 0.4 = 0.8 rounds to 1
      {10, 4, 5, 5, false, 0, 1, 5, 2},       // 4 * 0.5 = 2 exactly
      {4, 10, 5, 5, false, 1, 0, 2, 5},
      {8, 3, 4, 4, false, 0, 1, 4, 2},        // 3 * 0.5 = 1.5 rounds to even 2
      {8, 5, 4, 4, false, 0, 1, 4, 2},        // 5 * 0.5 = 2.5 rounds to even 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " in " + std::to_string(c.dw) + "x" +
                 std::to_string(c.dh));
    int x = -1, y = -1, w = -1, h = -1;
    cDIB::GetBestFitInfo(c.sw, c.sh, c.dw, c.dh, x, y, w, h, c.stretch);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

// Doubling maps each source pixel to a 2 x 2 block of the 4-bit target, holding the EGA index
// nearest its colour.
TEST(cDIB, StretchDoublesAndMapsColours) {
  cDIB src, dst;
  ASSERT_TRUE(src.Create(2, 2, 24));
  // Image rows are stored bottom-up: top row is the second stored row.
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = src.lpBits() + (src.Height() - 1 - y) * src.BytesPerScanline() + x * 3;
    p[0] = b;
    p[1] = g;
    p[2] = r;
  };
  put(0, 0, 255, 0, 0);
  put(1, 0, 0, 255, 0);
  put(0, 1, 0, 0, 255);
  put(1, 1, 255, 255, 255);
  ASSERT_TRUE(dst.Create(4, 4, 4));
  cPalette ega;
  ega.CreateEGA();
  dst.SetPalette(ega.lpPalette(), 64);
  EXPECT_NE(src.Stretch(dst.hdc(), 0, 0, 4, 4), 0);
  auto at = [&](int x, int y) {
    const uint8_t b = dst.lpBits()[(dst.Height() - 1 - y) * dst.BytesPerScanline() + x / 2];
    return (x & 1) ? (b & 15) : (b >> 4);
  };
  const int expect[4][4] = {{9, 9, 10, 10}, {9, 9, 10, 10}, {12, 12, 15, 15}, {12, 12, 15, 15}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(x, y), expect[y][x]) << x << "," << y;
}

// Stretch32 refuses a source that is not 32-bit and leaves the target unchanged. Red at alpha 128
// over opaque blue gives red 255 x 128 / 255 = 128, blue 255 x 127 / 255 = 127 and alpha 255.
TEST(cDIB, Stretch32BlendsAndRefusesOtherDepths) {
  cDIB src, dst, idx;
  ASSERT_TRUE(src.Create(1, 1, 32));
  ASSERT_TRUE(dst.Create(1, 1, 32));
  ASSERT_TRUE(idx.Create(1, 1, 8));
  const uint8_t half[4] = {0, 0, 255, 128};  // red at alpha 128
  std::memcpy(src.lpBits(), half, 4);
  const uint8_t under[4] = {255, 0, 0, 255};  // opaque blue
  std::memcpy(dst.lpBits(), under, 4);
  EXPECT_EQ(idx.Stretch32(dst.hdc(), 0, 0, 1, 1), 0);
  EXPECT_EQ(std::memcmp(dst.lpBits(), under, 4), 0);
  EXPECT_NE(src.Stretch32(dst.hdc(), 0, 0, 1, 1, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(std::memcmp(dst.lpBits(), under, 4), 0) << "Alpha 0 leaves the target";
  EXPECT_NE(src.Stretch32(dst.hdc(), 0, 0, 1, 1), 0);
  EXPECT_EQ(dst.lpBits()[3], 255);
  EXPECT_EQ(dst.lpBits()[2], 128);
  EXPECT_EQ(dst.lpBits()[0], 127);
}

// A filled 32-bit bitmap has alpha 0 everywhere, yet as a drawing surface it
// is opaque colour: a half-transparent pixel blends with the fill.
TEST(cDIB, Stretch32OntoAFilledBitmapBlendsWithTheFill) {
  // Over the white fill, half red keeps red 255 and takes green and blue to 127. The fully
  // transparent second pixel leaves the fill's bytes, white colour with alpha 0.
  cDIB src, dst;
  ASSERT_TRUE(src.Create(2, 1, 32));
  ASSERT_TRUE(dst.Create(2, 1, 32));
  const uint8_t px[8] = {0, 0, 255, 128, 9, 9, 9, 0};  // half red, then fully transparent
  std::memcpy(src.lpBits(), px, 8);
  dst.Cls(0xFFFFFF);
  ASSERT_NE(src.Stretch32(dst.hdc(), 0, 0, 2, 1), 0);
  const uint8_t* d = dst.lpBits();
  EXPECT_EQ(d[2], 255);
  EXPECT_EQ(d[1], 127);
  EXPECT_EQ(d[0], 127);
  EXPECT_EQ(d[3], 255) << "drawn pixels are opaque";
  EXPECT_EQ(d[4], 255);
  EXPECT_EQ(d[7], 0) << "untouched pixels keep the fill";
}

// The block holds the 40-byte header, the table and the pixels. At 1 bit that is 40 + 8 (two
// entries) + 2 rows of 4 = 56, and at 24 bits 9 bytes pad to 12, so 40 + 24. CreateFromClipboard
// returns the depth it read.
TEST(cDIB, ClipboardBlockAndRoundTrip) {
  struct Case {
    int w, h, bpp;
    size_t bytes;
  } cases[] = {{3, 2, 1, 56}, {3, 2, 4, 40 + 64 + 8}, {3, 2, 8, 40 + 1024 + 8}, {3, 2, 24, 40 + 24}, {3, 2, 32, 40 + 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    cDIB d;
    ASSERT_TRUE(d.Create(c.w, c.h, c.bpp));
    for (int i = 0; i < d.Size(); ++i) d.lpBits()[i] = uint8_t(0x5A + i);
    if (c.bpp <= 8) {
      std::vector<uint8_t> pal(size_t(4) << c.bpp);
      for (size_t i = 0; i < pal.size(); ++i) pal[i] = uint8_t(i * 7);
      d.SetPalette(pal.data(), pal.size());
    }
    ASSERT_NE(d.CopyToClipboard(), 0u);
    std::vector<uint8_t> block;
    ASSERT_TRUE(platform::GetClipboardDib(block));
    EXPECT_EQ(block.size(), c.bytes);
    EXPECT_EQ(std::memcmp(block.data(), &d.Header(), 40), 0);
    cDIB back;
    EXPECT_EQ(back.CreateFromClipboard(), c.bpp);
    ASSERT_EQ(back.Size(), d.Size());
    EXPECT_EQ(std::memcmp(back.lpBits(), d.lpBits(), size_t(d.Size())), 0);
  }
}

// An opened clipboard without a readable bitmap leaves no image behind, not
// the old one that a caller could take for the clipboard's.
TEST(cDIB, ClipboardWithoutBitmapLeavesNoImage) {
  cDIB d;
  ASSERT_TRUE(d.Create(2, 2, 24));
  QGuiApplication::clipboard()->setText("not a bitmap");
  EXPECT_EQ(d.CreateFromClipboard(), 0);
  EXPECT_EQ(d.hDIB(), nullptr);
  EXPECT_EQ(d.Width(), 0);
}

TEST(cDIB, PictureCopyForced32HasNoAlpha) {
  cDIB src;
  ASSERT_TRUE(src.Create(2, 1, 32));
  std::memset(src.lpBits(), 0xC8, 8);
  // Image() gives a bitmap picture. The forced 32-bit copy keeps the colour bytes but sets alpha
  // to 0, and a picture without a bitmap returns 0 and keeps the old image.
  platform::Picture pic = src.Image();
  ASSERT_EQ(platform::GetObjectType(&pic), platform::OBJ_BITMAP);
  cDIB d;
  EXPECT_EQ(d.CreateFromStdPicture(&pic, true), 32);
  EXPECT_EQ(d.lpBits()[0], 0xC8);
  EXPECT_EQ(d.lpBits()[3], 0);
  platform::Picture none;
  EXPECT_EQ(d.CreateFromStdPicture(&none, true), 0);
  EXPECT_NE(d.hDIB(), nullptr) << "a refused picture changes nothing";
}

TEST(cDIB, SaveWritesABitmapFileThatLoadsBack) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("x.bmp").toStdString();
  cDIB d;
  ASSERT_TRUE(d.Create(3, 2, 8));
  SetSpectrum(d);
  for (int i = 0; i < d.Size(); ++i) d.lpBits()[i] = uint8_t(i);
  ASSERT_TRUE(d.Save(path));
  std::vector<uint8_t> file;
  ASSERT_TRUE(platform::ReadWholeFile(path, file));
  // 14-byte file header + 40-byte info header + 1024-byte table + two rows of 3 pixels padded to
  // 4. Bytes 0 and 1 are the BMP signature, and bytes 10 and 11 give 1078, where the pixels start.
  ASSERT_EQ(file.size(), size_t(14 + 40 + 1024 + 8));
  EXPECT_EQ(file[0], 0x42);
  EXPECT_EQ(file[1], 0x4D);
  EXPECT_EQ(file[10] | file[11] << 8, 54 + 1024);
  cDIB back;
  EXPECT_EQ(back.CreateFromBitmapFile(path), 8);
  EXPECT_EQ(std::memcmp(back.lpBits(), d.lpBits(), 8), 0);
  EXPECT_EQ(back.CreateFromBitmapFile(dir.filePath("missing.bmp").toStdString()), 0);
}

}  // namespace

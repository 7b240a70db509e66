/*
 * Exercises cIconCanvasEx's clipboard paths: copying a colour bitmap to the system clipboard as
 * BMP and PNG, pasting from the system clipboard or from a private bitmap pair, and converting
 * between a 1-bit mask and 32-bit alpha. The helpers build a colour bitmap with a known table plus
 * its 1-bit mask, fill either one pixel by pixel, and offer PNG or BMP data the way other programs
 * do. Each test sets options such as mask export or import, antialias, opaque import and colour B
 * on the canvas before calling it. The system clipboard is shared global state, so every test that
 * reads it first puts its own data there.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "editing/cIconCanvasEx.h"
#include "editing/cRect.h"
#include "imaging/cDIB.h"
#include "imaging/cPalette.h"
#include "platform/DibBlock.h"

namespace {

// Returns the raw stored value: a table index below 24 bits, and packed 0xRRGGBB or 0xAARRGGBB at
// 24 and 32 bits, which is how every expectation here compares pixels.
uint32_t At(const cDIB& d, int x, int y) { return d.hDIB()->Value(x, y); }

// Visits every pixel row by row and stores value(x, y) as a raw value, so indexed bitmaps receive
// table indices, not colours.
void Fill(cDIB& d, const std::function<uint32_t(int, int)>& value) {
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) d.hDIB()->SetValue(x, y, value(x, y));
}

// RGBQUAD stores blue, green, red, reserved, so entry 0 is black and entry 1 is white; the tests
// treat mask 1 as screen and mask 0 as opaque.
void SetMaskTable(cDIB& a) {
  a.hDIB()->Table()[0] = {0, 0, 0, 0};
  a.hDIB()->Table()[1] = {255, 255, 255, 0};
}

// A colour bitmap on a known table and its black-and-white mask.
void MakePair(cDIB& x, cDIB& a, int w, int h, int bpp) {
  // A fatal assertion in a void helper returns only from the helper, so a failed Create still lets
  // the calling test run on.
  ASSERT_TRUE(x.Create(w, h, bpp));
  ASSERT_TRUE(a.Create(w, h, 1));
  SetMaskTable(a);
  cPalette pal;
  // 1-bit colour bitmaps share the mask's black-and-white table, 4 bits get the 16-entry EGA table
  // and 8 bits the spectrum table.
  if (bpp == 1) SetMaskTable(x);
  if (bpp == 4) pal.CreateEGA();
  if (bpp == 8) pal.CreateSpectrum();
  // The byte count is 4 << bpp: 64 bytes for 16 entries at 4 bits and 1024 bytes for 256 entries
  // at 8 bits; 24 and 32 bits get no table.
  if (bpp == 4 || bpp == 8) x.SetPalette(pal.lpPalette(), size_t(4) << bpp);
}

// Black is entry 0 at 1 and 4 bits (EGA), entry 15 in the spectrum table.
uint32_t BlackOf(int bpp) { return bpp == 8 ? 15u : 0u; }

// Encodes the image as PNG in memory and offers only "image/png"; setMimeData hands ownership of
// the new QMimeData to the clipboard.
void PutClipboardPng(const QImage& img) {
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(img.save(&buf, "PNG"));
  auto* mime = new QMimeData;
  mime->setData("image/png", png);
  QGuiApplication::clipboard()->setMimeData(mime);
}

// A bitmap file of the block, as programs that offer only BMP put it there.
void PutClipboardBmp(const std::vector<uint8_t>& block) {
  // The copy test shows the packed file is a 14-byte file header followed by the block.
  const std::vector<uint8_t> file = platform::PackBitmapFile(block, 0);
  auto* mime = new QMimeData;
  mime->setData("image/bmp", QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
}

// Writes little-endian, low byte first; Put32 writes the low 16 bits and then the high 16 bits,
// matching the byte order of bitmap headers.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

// Copying must put a BMP file on the clipboard whose block is exactly header, table and colour
// bits, plus a PNG, and never the mask.
TEST(cIconCanvasExClipboard, CopyPutsTheColourBitmapBlockOnTheClipboard) {
  struct Case {
    int bpp;
    // For a 3 x 2 bitmap, rows are padded to 4 bytes: 1, 4 and 8 bits give 4 bytes per row, 8 in
    // all; 24 bits gives 9 bytes padded to 12, and 32 bits gives 12, so 24 each. Tables are 2, 16
    // or 256 entries of 4 bytes.
    size_t blockSize;  // 40 + table + rows of a 3 x 2 bitmap
  } cases[] = {{1, 40 + 8 + 8}, {4, 40 + 64 + 8}, {8, 40 + 1024 + 8}, {24, 40 + 0 + 24}, {32, 40 + 0 + 24}};
  cIconCanvasEx ex;
  // With mask export off, the colour bits travel unchanged and can be compared byte for byte.
  ex.SetMaskExport(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    cDIB x, a;
    MakePair(x, a, 3, 2, c.bpp);
    // Distinct bytes 0x11, 0x22 and so on, padding included, make any reordering or dropped byte
    // visible.
    for (int i = 0; i < x.Size(); ++i) x.lpBits()[i] = uint8_t(0x11 * (i + 1));
    Fill(a, [](int, int) { return 1u; });  // the mask never travels
    // Clearing first ensures a PNG left over from an earlier case cannot satisfy the "image/png"
    // check below.
    QGuiApplication::clipboard()->clear();
    ex.CopySelectionToClipboard(x, a);

    // Builds the expected 40-byte header: width 3, positive height 2, one plane, the depth,
    // compression 0, the image size, then four zero fields.
    std::vector<uint8_t> want;
    Put32(want, 40);
    Put32(want, 3);
    Put32(want, 2);
    Put16(want, 1);
    Put16(want, uint32_t(c.bpp));
    Put32(want, 0);
    Put32(want, uint32_t(x.Size()));
    for (int i = 0; i < 4; ++i) Put32(want, 0);
    const auto* table = reinterpret_cast<const uint8_t*>(x.hDIB()->Table());
    want.insert(want.end(), table, table + x.hDIB()->TableSize() * 4);
    want.insert(want.end(), x.lpBits(), x.lpBits() + x.Size());
    ASSERT_EQ(want.size(), c.blockSize);

    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasFormat("image/bmp"));
    const QByteArray file = mime->data("image/bmp");
    // The 14-byte file header comes before the block, so the comparison starts at offset 14.
    ASSERT_EQ(size_t(file.size()), 14 + c.blockSize);
    EXPECT_EQ(0, std::memcmp(file.constData() + 14, want.data(), want.size()));
    EXPECT_TRUE(mime->hasFormat("image/png"));  // for programs that read PNG only
  }
}

// With mask export on, pixels whose mask is 1 reach the clipboard in colour B (index idxB below 24
// bits, lngB at 24), while the source bitmap is left alone.
TEST(cIconCanvasExClipboard, MaskExportPaintsScreenPixelsInColourBOnTheCopyOnly) {
  struct Case {
    int bpp;
    uint8_t idxB;
    uint32_t lngB;   // COLORREF
    uint32_t want;   // value of a screen pixel on the clipboard
  } cases[] = {
      {1, 1, 0xFFFFFF, 1}, {1, 0, 0xFFFFFF, 0}, {4, 12, 0, 12}, {8, 200, 0, 200}, {24, 0, 0x0000FF, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    cIconCanvasEx ex;
    ex.SetMaskExport(true);
    ex.SetColorIdxB(c.idxB);
    ex.SetColorLngB(c.lngB);
    cDIB x, a;
    MakePair(x, a, 4, 3, c.bpp);
    // The paint differs from c.want in every case, so a match at column 2 proves that pixel was
    // repainted; at 1 bit the paint is the opposite of idxB.
    const uint32_t paint = c.bpp == 24 ? 0x00FF00u : c.bpp == 1 ? (c.idxB ? 0u : 1u) : 3u;
    // Column 2 is black in colour and 1 in the mask, which makes it a screen pixel.
    Fill(x, [&](int i, int) { return i == 2 ? BlackOf(c.bpp) : paint; });
    Fill(a, [](int i, int) { return uint32_t(i == 2); });
    cDIB before;
    x.CloneTo(before);
    ex.CopySelectionToClipboard(x, a);
    // Compares the raw bits with the clone taken before the copy: export paints only the clipboard
    // copy.
    EXPECT_EQ(0, std::memcmp(x.lpBits(), before.lpBits(), size_t(x.Size())));  // the format is unchanged
    cDIB got;
    // CreateFromClipboard returns the depth it read, so this also checks that export keeps the
    // source depth.
    ASSERT_EQ(got.CreateFromClipboard(), c.bpp);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i) ASSERT_EQ(At(got, i, j), i == 2 ? c.want : paint) << i << "," << j;
  }
}

// Each source depth is copied once and then pasted back into all five destination depths with
// every combination of the two options.
TEST(cIconCanvasExClipboard, RoundTripThroughTheSystemClipboard) {
  // Copies of every depth pasted back into each depth at their own size,
  // plain and smooth. A 32-bit format gets the alpha of a 32-bit copy, and
  // alpha 255 from a copy without alpha or when asked for opaque.
  const uint32_t colours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x808080};
  const struct {
    int bpp;
    std::function<uint32_t(int, int)> value;
  } sources[] = {
      {24, [&](int i, int j) { return colours[j * 3 + i]; }},
      {32, [&](int i, int j) { return 0x80000000u | colours[j * 3 + i]; }},
      {8, [](int i, int j) { return uint32_t(100 + i + 3 * j); }},
      {1, [](int i, int j) { return uint32_t((i + j) & 1); }},
  };
  for (const auto& source : sources) {
    // The canvas is reused across the inner loops, but both options are set on every pass, so no
    // setting carries over.
    cIconCanvasEx ex;
    cDIB src, srcMask;
    MakePair(src, srcMask, 3, 2, source.bpp);
    Fill(src, source.value);
    ex.CopySelectionToClipboard(src, srcMask);
    for (int bpp : {1, 4, 8, 24, 32})
      for (bool smooth : {false, true})
        for (bool opaque : {false, true}) {
          SCOPED_TRACE(::testing::Message() << source.bpp << " into " << bpp << (smooth ? " smooth" : "")
                                            << (opaque ? " opaque" : ""));
          ex.SetAntialias(smooth);
          ex.SetImport32bppOpaque(opaque);
          cDIB x, a;
          // The destination starts at 8 x 8, yet the paste replaces the pair with bitmaps of the
          // selection's size, as the width checks show.
          MakePair(x, a, 8, 8, bpp);
          cRect r;
          // The rectangle is 3 x 2, the copy's own size, so no scaling takes place.
          r.SetCoords(2, 3, 5, 5);
          ASSERT_TRUE(ex.PasteFromClipboard(x, a, r));
          ASSERT_EQ(x.Width(), 3);
          ASSERT_EQ(x.Height(), 2);
          ASSERT_EQ(a.Width(), 3);
          EXPECT_EQ(r.x1(), 2);  // a rectangle that has a size keeps it
          for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
              // The source colour is reduced to RGB, so a 32-bit source's alpha of 0x80 plays no
              // part in the colour comparison.
              const uint32_t c = src.hDIB()->ColorOfValue(src.hDIB()->Value(i, j)) & 0xFFFFFF;
              EXPECT_EQ(At(a, i, j), 0u);
              const uint32_t got = At(x, i, j);
              if (bpp == 32) {
                // A 32-bit source pixel 0x80FF0000 comes back as 0x80FF0000, or as 0xFFFF0000 when
                // opaque is asked for; sources without alpha always get 0xFF.
                EXPECT_EQ(got, c | (opaque || source.bpp != 32 ? 0xFF000000u : 0x80000000u));
              } else if (bpp == 24) {
                EXPECT_EQ(got, c);
              } else {
                // Indexed destinations are checked by the RGB of the table entry rather than by
                // index, so any entry holding the nearest colour passes.
                const platform::RGBQUAD want =
                    x.hDIB()->Table()[platform::NearestIndex(x.hDIB()->Table(), 1 << bpp, uint8_t(c >> 16),
                                                             uint8_t(c >> 8), uint8_t(c))];
                const platform::RGBQUAD q = x.hDIB()->Table()[got];
                EXPECT_EQ(q.rgbRed, want.rgbRed);
                EXPECT_EQ(q.rgbGreen, want.rgbGreen);
                EXPECT_EQ(q.rgbBlue, want.rgbBlue);
              }
            }
        }
  }
}

// A PNG offered by another program and pasted with an empty rectangle lands centred at its own
// size.
TEST(cIconCanvasExClipboard, PasteReadsPngFromOtherPrograms) {
  QImage img(2, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, 0xFF112233u);
  img.setPixel(1, 0, 0xFF445566u);
  PutClipboardPng(img);
  cIconCanvasEx ex;
  cDIB x, a;
  MakePair(x, a, 16, 16, 24);
  cRect r;
  ASSERT_TRUE(ex.PasteFromClipboard(x, a, r));
  // Centring 2 x 1 in 16 x 16 gives x1 = (16 - 2) / 2 = 7 and y1 = (16 - 1) / 2 = 7 with integer
  // division, so x2 = 9 and y2 = 8.
  EXPECT_EQ(r.x1(), 7);  // centred, unscaled
  EXPECT_EQ(r.y1(), 7);
  EXPECT_EQ(r.x2(), 9);
  EXPECT_EQ(r.y2(), 8);
  EXPECT_EQ(At(x, 0, 0), 0x112233u);
  EXPECT_EQ(At(x, 1, 0), 0x445566u);
}

// With no bitmap on the clipboard, paste returns false and leaves the destination and the
// rectangle as they were.
TEST(cIconCanvasExClipboard, PasteWithoutABitmapChangesNothing) {
  cIconCanvasEx ex;
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "text on the clipboard" : "empty clipboard");
    if (text) QGuiApplication::clipboard()->setText("not a bitmap");
    else QGuiApplication::clipboard()->clear();
    for (bool emptyRect : {true, false}) {
      cDIB x, a;
      MakePair(x, a, 5, 4, 8);
      Fill(x, [](int i, int j) { return uint32_t(i + j); });
      cRect r;
      if (!emptyRect) r.SetCoords(1, 1, 3, 3);
      EXPECT_FALSE(ex.PasteFromClipboard(x, a, r));
      EXPECT_EQ(x.Width(), 5);
      EXPECT_EQ(a.Width(), 5);
      // Fill stored i + j, so (4, 3) still holding 7 shows no pixel was written.
      EXPECT_EQ(At(x, 4, 3), 7u);
      EXPECT_EQ(r.IsEmpty(), emptyRect);
    }
  }
  // A destination without an image has no size to fit into.
  QImage img(2, 2, QImage::Format_ARGB32);
  img.fill(0xFF000000u);
  PutClipboardPng(img);
  cDIB none, noneMask;
  cRect r;
  // The pair was never created, so even with a PNG on the clipboard there is nothing to fit into
  // and paste fails.
  EXPECT_FALSE(ex.PasteFromClipboard(none, noneMask, r));
  EXPECT_TRUE(r.IsEmpty());
}

// With mask import on, pixels matching colour B turn into screen below 32 bits (black, mask 1) and
// into alpha 0 at 32 bits.
TEST(cIconCanvasExClipboard, MaskImportTurnsColourBIntoScreen) {
  QImage img(2, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, 0xFFFF0000u);  // red
  img.setPixel(1, 0, 0xFF0000FFu);  // blue
  PutClipboardPng(img);
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    cIconCanvasEx ex;
    ex.SetMaskImport(true);
    ex.SetColorLngB(0x0000FF);  // pure red as a COLORREF
    // Opaque import gives the blue pixel, which does not match, alpha 255 at 32 bits.
    ex.SetImport32bppOpaque(true);
    cDIB x, a;
    MakePair(x, a, 4, 4, bpp);
    cRect r;
    r.SetCoords(0, 0, 2, 1);
    ASSERT_TRUE(ex.PasteFromClipboard(x, a, r));
    if (bpp == 32) {
      EXPECT_EQ(At(x, 0, 0), 0x00FF0000u);  // colour kept, alpha 0
      EXPECT_EQ(At(x, 1, 0), 0xFF0000FFu);
      EXPECT_EQ(At(a, 0, 0), 0u);  // the mask of a 32-bit format stays
    } else {
      // The red pixel becomes black in the colour bitmap and 1 in the mask, while the blue pixel
      // stays opaque with mask 0.
      EXPECT_EQ(At(x, 0, 0), BlackOf(bpp));
      EXPECT_EQ(At(a, 0, 0), 1u);
      EXPECT_EQ(At(a, 1, 0), 0u);
    }
  }
}

// With an empty rectangle, a source larger than the 32 x 32 destination is scaled down to fit, and
// a smaller one is centred at its own size.
TEST(cIconCanvasExClipboard, PasteIntoAnEmptyRectangleFitsTheSource) {
  struct Case {
    int srcW, srcH;
    int x1, y1, x2, y2;
  } cases[] = {
      {40, 20, 0, 8, 32, 24},   // shrunk to fit
      {16, 16, 8, 8, 24, 24},   // fits: centred, not enlarged
      {32, 32, 0, 0, 32, 32},
      {1, 64, 15, 0, 16, 32},   // half a pixel wide rounds to 0; a line of it stays
  };
  cIconCanvasEx ex;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.srcW << "x" << c.srcH);
    cDIB sx, sa, x, a;
    MakePair(sx, sa, c.srcW, c.srcH, 8);
    MakePair(x, a, 32, 32, 8);
    cRect r;
    // The private paste takes the source pair directly, without the system clipboard.
    ex.PasteFromPrivateClipboard(x, a, sx, sa, r);
    // The rectangle's size is also the size the destination pair is given.
    const int bfW = c.x2 - c.x1, bfH = c.y2 - c.y1;
    EXPECT_EQ(r.x1(), c.x1);
    EXPECT_EQ(r.y1(), c.y1);
    EXPECT_EQ(r.x2(), c.x2);
    EXPECT_EQ(r.y2(), c.y2);
    EXPECT_EQ(x.Width(), bfW);
    EXPECT_EQ(x.Height(), bfH);
  }
}

// A 32-bit selection pasted below 32 bits becomes opaque in the colour bitmap where alpha is at
// least 128, and screen where it is lower.
TEST(cIconCanvasExClipboard, PrivatePasteConvertsBetweenMaskAndAlpha) {
  // A 4 x 1 selection: opaque red, a soft edge at 128 and 127, a clear pixel.
  cIconCanvasEx ex;
  cDIB s32, s32Mask;
  MakePair(s32, s32Mask, 4, 1, 32);
  const uint32_t px[4] = {0xFFFF0000u, 0x80FF0000u, 0x7FFF0000u, 0x00FF0000u};
  Fill(s32, [&](int i, int) { return px[i]; });
  for (int bpp : {1, 4, 8, 24}) {
    SCOPED_TRACE(bpp);
    cDIB x, a;
    MakePair(x, a, 8, 8, bpp);
    cRect r;
    r.SetCoords(0, 0, 4, 1);
    ex.PasteFromPrivateClipboard(x, a, s32, s32Mask, r);
    ASSERT_EQ(x.Width(), 4);
    // ValueForColor gives pure red's stored value at this depth, an index or packed RGB.
    const uint32_t red = x.hDIB()->ValueForColor(255, 0, 0);
    for (int i = 0; i < 4; ++i) {
      const bool screen = i >= 2;  // alpha below 128
      EXPECT_EQ(At(a, i, 0), screen ? 1u : 0u) << i;
      EXPECT_EQ(At(x, i, 0), screen ? BlackOf(bpp) : red) << i;
    }
  }

  // An 8-bit selection with screen pixels pasted into a 32-bit format, plain and smooth.
  cDIB s8, s8Mask;
  MakePair(s8, s8Mask, 3, 2, 8);
  // Mask 1 on the diagonal makes (0, 0) and (1, 1) screen pixels of the 3 x 2 selection.
  Fill(s8, [](int i, int j) { return uint32_t(100 + i + j); });
  Fill(s8Mask, [](int i, int j) { return uint32_t(i == j); });
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "antialias" : "plain");
    ex.SetAntialias(smooth);
    cDIB x, a;
    MakePair(x, a, 8, 8, 32);
    // Setting the destination mask to 1 first shows that a 32-bit paste clears it.
    Fill(a, [](int, int) { return 1u; });
    cRect r;
    r.SetCoords(1, 1, 4, 3);
    ex.PasteFromPrivateClipboard(x, a, s8, s8Mask, r);
    ASSERT_EQ(x.Width(), 3);
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) {
        const uint32_t got = At(x, i, j);
        // Screen pixels become alpha 0 and all others alpha 255, carrying their table colour.
        EXPECT_EQ(got >> 24, i == j ? 0u : 255u) << i << "," << j;
        if (i != j) {
          EXPECT_EQ(got & 0xFFFFFF, s8.hDIB()->ColorOfValue(100u + i + j) & 0xFFFFFF);
        }
        EXPECT_EQ(At(a, i, j), 0u);  // a 32-bit paste leaves its mask opaque
      }
  }
  // The canvas is shared with the block below, which expects nearest sampling.
  ex.SetAntialias(false);

  // Below 32 bits both bitmaps of the selection are scaled, colour and mask alike.
  cDIB x, a;
  MakePair(x, a, 8, 8, 8);
  cRect r;
  r.SetCoords(0, 0, 6, 4);
  ex.PasteFromPrivateClipboard(x, a, s8, s8Mask, r);
  ASSERT_EQ(x.Width(), 6);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) {
      // A 3 x 2 selection pasted into 6 x 4 doubles every pixel, so i / 2 and j / 2 pick the
      // source pixel for both colour and mask.
      EXPECT_EQ(At(x, i, j), At(s8, i / 2, j / 2));
      EXPECT_EQ(At(a, i, j), At(s8Mask, i / 2, j / 2));
    }
}

// ApplyAlphaToMask stretches a 2 x 2 alpha source over a 4 x 4 destination; alpha below 128 sets
// mask 1, and below 32 bits also blackens the colour.
TEST(cIconCanvasExClipboard, AlphaToMaskSwitchesAt128AndSetsOnlyTheMaskAt32Bits) {
  cIconCanvasEx ex;
  cDIB src, srcMask;
  MakePair(src, srcMask, 2, 2, 32);
  const uint32_t alpha[4] = {0, 127, 128, 255};
  Fill(src, [&](int i, int j) { return (alpha[j * 2 + i] << 24) | 0x123456u; });
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    cDIB x, a;
    MakePair(x, a, 4, 4, bpp);  // the source is stretched to the destination's size
    // Gives 0x00FF00 at 24 bits, 0xFF00FF00 at 32 bits and index 1 below 24 bits.
    const uint32_t paint = bpp >= 24 ? 0xFF00FF00u & (bpp == 24 ? 0xFFFFFFu : 0xFFFFFFFFu) : 1u;
    Fill(x, [&](int, int) { return paint; });
    ex.ApplyAlphaToMask(x, a, src);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        // Maps each destination pixel to its source cell: (3, 1) reads alpha[1] = 127, which is
        // screen.
        const bool screen = alpha[(j / 2) * 2 + i / 2] < 128;
        EXPECT_EQ(At(a, i, j), screen ? 1u : 0u) << i << "," << j;
        EXPECT_EQ(At(x, i, j), screen && bpp != 32 ? BlackOf(bpp) : paint) << i << "," << j;
      }
  }
}

// ApplyMaskToAlpha stretches a 2 x 1 mask of values 0 and 1 across 4 x 2: mask 1 gives alpha 0,
// mask 0 gives alpha 255, and the colour bits stay.
TEST(cIconCanvasExClipboard, MaskToAlphaAndOpaque) {
  cIconCanvasEx ex;
  cDIB x, xMask, mask, maskMask;
  MakePair(x, xMask, 4, 2, 32);
  MakePair(mask, maskMask, 2, 1, 1);
  SetMaskTable(mask);
  Fill(mask, [](int i, int) { return uint32_t(i); });
  // Alpha starts at 0x80 and every pixel has its own low bits, so any change to colour is caught.
  Fill(x, [](int i, int j) { return 0x80102030u + uint32_t(i + 4 * j); });
  ex.ApplyMaskToAlpha(x, mask);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(x, i, j), (i >= 2 ? 0u : 0xFF000000u) | (0x102030u + i + 4 * j));
  ex.MakeOpaque(x);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(x, i, j) >> 24, 255u);
  // Neither touches a bitmap that has no alpha.
  cDIB y, yMask;
  MakePair(y, yMask, 2, 1, 24);
  ex.ApplyMaskToAlpha(y, mask);
  ex.MakeOpaque(y);
  // The 24-bit pixel is expected to stay 0 after both calls.
  EXPECT_EQ(At(y, 0, 0), 0u);
}

// Rebuilding gives mask 1 to black pixels with alpha below 128 and to every pixel with alpha 0,
// clearing the colour of the latter; other pixels keep their values.
TEST(cIconCanvasExClipboard, RebuildMaskFromAlpha) {
  struct Case {
    uint32_t pixel;  // 0xAARRGGBB
    uint32_t want;
    uint32_t mask;
  } cases[] = {
      {0x64000000u, 0x64000000u, 1},  // faint black
      {0xC8000000u, 0xC8000000u, 0},
      {0x05000010u, 0x05000010u, 0},  // faint but not black (blue 10)
      {0x00465032u, 0x00000000u, 1},  // fully transparent loses its colour
      {0x7F000000u, 0x7F000000u, 1},
      {0x80000000u, 0x80000000u, 0},
  };
  cIconCanvasEx ex;
  cDIB x, a;
  MakePair(x, a, 6, 1, 32);
  Fill(x, [&](int i, int) { return cases[i].pixel; });
  // Each mask pixel starts at the opposite of its expected value, so each one must actually be
  // written.
  Fill(a, [&](int i, int) { return 1u - cases[i].mask; });
  ex.RebuildMaskFromAlpha(x, a);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(At(x, i, 0), cases[i].want);
    EXPECT_EQ(At(a, i, 0), cases[i].mask);
  }
  // Below 32 bits there is no alpha to rebuild from.
  cDIB y, b;
  MakePair(y, b, 2, 1, 8);
  ex.RebuildMaskFromAlpha(y, b);
  // At 8 bits the mask is expected to stay at 0.
  EXPECT_EQ(At(b, 0, 0), 0u);
}

// ReadPixelInfo always fills depth and RGB, fills the index only below 24 bits and alpha only at
// 32 bits, and takes screen from the mask.
TEST(cIconCanvasExClipboard, ReadPixelInfoAtEveryDepth) {
  cIconCanvasEx ex;
  struct Case {
    int bpp;
    uint32_t value;
    int index;  // -1: untouched
    uint8_t r, g, b;
    int alpha;  // -1: untouched
    bool screen;
  } cases[] = {
      {1, 1, 1, 255, 255, 255, -1, true},
      {4, 12, 12, 0, 0, 255, -1, true},   // blue in the 16-colour table
      {8, 15, 15, 0, 0, 0, -1, true},
      {24, 0x102030, -1, 0x10, 0x20, 0x30, -1, true},
      {32, 0x40102030, -1, 0x10, 0x20, 0x30, 0x40, false},  // a 32-bit pixel is never screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    cDIB x, a;
    MakePair(x, a, 3, 2, c.bpp);
    x.hDIB()->SetValue(2, 1, c.value);
    a.hDIB()->SetValue(2, 1, 1);
    // Sentinel values show which outputs the call writes.
    int bpp = -7;
    uint8_t r = 1, g = 2, b = 3, al = 4, idx = 5;
    bool screen = false;
    ex.ReadPixelInfo(2, 1, x, a, bpp, r, g, b, al, idx, screen);
    EXPECT_EQ(bpp, c.bpp);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(int(idx), c.index < 0 ? 5 : c.index);
    EXPECT_EQ(int(al), c.alpha < 0 ? 4 : c.alpha);
    EXPECT_EQ(screen, c.screen);

    // Coordinates one past the right or bottom edge, or negative, must leave every output
    // untouched.
    for (auto [px, py] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
      int bpp2 = -7;
      uint8_t r2 = 1, g2 = 2, b2 = 3, a2 = 4, i2 = 5;
      bool s2 = true;
      ex.ReadPixelInfo(px, py, x, a, bpp2, r2, g2, b2, a2, i2, s2);
      EXPECT_EQ(bpp2, -7);
      // The untouched sentinels 1 to 5 add up to 15.
      EXPECT_EQ(r2 + g2 + b2 + a2 + i2, 15);
      EXPECT_TRUE(s2);
    }
  }
}

// For 8 bits, the entry asked about is unavailable when it is the only black entry, or when a
// screen pixel uses it, even if another black entry exists.
TEST(cIconCanvasExClipboard, PaletteBlackEntryAvailability) {
  cIconCanvasEx ex;
  cDIB x, a;
  MakePair(x, a, 3, 1, 8);  // spectrum: black only at 15
  Fill(x, [](int i, int) { return uint32_t(15 * i); });  // 0, 15, 30
  EXPECT_FALSE(ex.IsPaletteBlackEntryAvailable(x, a, 15));  // the only black
  EXPECT_TRUE(ex.IsPaletteBlackEntryAvailable(x, a, 3));    // 15 stays black
  // Entry 200 counts as black whatever its fourth byte holds.
  x.hDIB()->Table()[200] = {0, 0, 0, 99};                    // a second black; the fourth byte is ignored
  EXPECT_TRUE(ex.IsPaletteBlackEntryAvailable(x, a, 15));
  a.hDIB()->SetValue(1, 0, 1);                               // a screen pixel uses entry 15
  EXPECT_FALSE(ex.IsPaletteBlackEntryAvailable(x, a, 15));
  EXPECT_TRUE(ex.IsPaletteBlackEntryAvailable(x, a, 30));
  for (int bpp : {1, 4, 24, 32}) {
    SCOPED_TRACE(bpp);
    cDIB y, b;
    MakePair(y, b, 2, 2, bpp);
    // Freshly made 1- and 4-bit pairs answer false for entry 0, while depths without a table
    // answer true.
    EXPECT_EQ(ex.IsPaletteBlackEntryAvailable(y, b, 0), bpp > 8);
  }
}

// A paste into 32 bits keeps alpha only when the picture has alpha that is not 0 throughout, and
// the opaque option forces 255.
TEST(cIconCanvasExClipboard, PasteInto32BitsKeepsRealAlphaAndMakesPicturesWithoutItOpaque) {
  // Three pixels of another program's picture: alpha 0x40, 0xFF and 0 where it has alpha.
  const uint32_t colours[3] = {0x336699, 0xCC8844, 0x102030};
  const uint8_t alphas[3] = {0x40, 0xFF, 0x00};
  QImage rgba(3, 1, QImage::Format_ARGB32);
  for (int i = 0; i < 3; ++i) rgba.setPixel(i, 0, uint32_t(alphas[i]) << 24 | colours[i]);
  // An alpha of 0 throughout must count as having no alpha, not as a fully clear picture.
  QImage clear = rgba;
  for (int i = 0; i < 3; ++i) clear.setPixel(i, 0, colours[i]);  // alpha 0 throughout
  QImage rgb = rgba.convertToFormat(QImage::Format_RGB32);
  // Builds a bottom-up DIB block of one row; on a little-endian host memcpy of a QRgb writes blue,
  // green, red and then alpha, and the 24-bit case drops the alpha byte.
  const auto bmp = [](const QImage& img) {
    // 24 bits, or 32 bits with the fourth byte as the image has it.
    platform::BITMAPINFOHEADER h;
    h.biWidth = img.width();
    h.biHeight = img.height();
    h.biBitCount = img.format() == QImage::Format_RGB32 ? 24 : 32;
    // ScanlineBytes gives the padded length of one row.
    std::vector<uint8_t> bits(size_t(platform::ScanlineBytes(img.width(), h.biBitCount)), 0);
    for (int i = 0; i < img.width(); ++i) {
      const uint32_t p = img.pixel(i, 0);
      std::memcpy(&bits[size_t(i) * size_t(h.biBitCount / 8)], &p, size_t(h.biBitCount / 8));
    }
    return platform::PackDibBlock(h, nullptr, 0, bits.data(), bits.size());
  };
  const struct {
    const char* name;
    std::function<void()> offer;
    bool hasAlpha;
  } cases[] = {
      {"PNG with alpha", [&] { PutClipboardPng(rgba); }, true},
      {"PNG without alpha", [&] { PutClipboardPng(rgb); }, false},
      {"PNG whose alpha is 0 throughout", [&] { PutClipboardPng(clear); }, false},
      {"24-bit BMP", [&] { PutClipboardBmp(bmp(rgb)); }, false},
      {"32-bit BMP whose alpha is 0 throughout", [&] { PutClipboardBmp(bmp(clear)); }, false},
      {"32-bit BMP with alpha", [&] { PutClipboardBmp(bmp(rgba)); }, true},
  };
  for (const auto& c : cases) {
    c.offer();
    for (bool smooth : {false, true})
      for (bool opaque : {false, true}) {
        SCOPED_TRACE(::testing::Message() << c.name << (smooth ? ", smooth" : "") << (opaque ? ", opaque" : ""));
        cIconCanvasEx ex;
        ex.SetAntialias(smooth);
        ex.SetImport32bppOpaque(opaque);
        cDIB x, a;
        MakePair(x, a, 4, 4, 32);
        cRect r;
        r.SetCoords(0, 0, 3, 1);
        ASSERT_TRUE(ex.PasteFromClipboard(x, a, r));
        // Paste must not leave an override cursor set.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the hourglass is gone again
        for (int i = 0; i < 3; ++i) {
          // Real alpha is kept only when the case has it and opaque is off; otherwise 0xFF is
          // expected.
          const uint32_t alpha = c.hasAlpha && !opaque ? alphas[i] : 0xFF;
          const uint32_t got = At(x, i, 0);
          EXPECT_EQ(got >> 24, alpha) << i;
          // The colour of a clear pixel is the resampler's when smoothing.
          if (alpha != 0 || !smooth) {
            EXPECT_EQ(got & 0xFFFFFF, colours[i]) << i;
          }
        }
      }
  }
}

// A 2 x 2 selection is pasted four times larger into 32 bits: plain sampling keeps hard 4 x 4
// blocks, smooth sampling blends only at the edge between the columns.
TEST(cIconCanvasExClipboard, EnlargedPasteInto32BitsHasSoftAlphaEdgesOnlyWhenSmooth) {
  // A 2 x 2 selection: the left column is clear (screen below 32 bits, alpha 0
  // at 32), the right column opaque red. Pasted four times larger.
  struct Case {
    const char* name;
    int srcBpp;
    bool smooth;
  } cases[] = {
      {"8-bit, plain", 8, false},
      {"8-bit, smooth", 8, true},
      {"32-bit, plain", 32, false},
      {"32-bit, smooth", 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDIB sx, sa;
    MakePair(sx, sa, 2, 2, c.srcBpp);
    if (c.srcBpp == 32) {
      Fill(sx, [](int i, int) { return i == 0 ? 0x00FF0000u : 0xFFFF0000u; });
    } else {
      // The left column is black with mask 1, a screen pixel, matching the 32-bit source's alpha-0
      // column.
      const uint32_t red = sx.hDIB()->ValueForColor(255, 0, 0);
      Fill(sx, [&](int i, int) { return i == 0 ? BlackOf(8) : red; });
      Fill(sa, [](int i, int) { return uint32_t(i == 0); });
    }
    cIconCanvasEx ex;
    ex.SetAntialias(c.smooth);
    cDIB x, a;
    MakePair(x, a, 16, 16, 32);
    cRect r;
    r.SetCoords(0, 0, 8, 8);
    ex.PasteFromPrivateClipboard(x, a, sx, sa, r);
    ASSERT_EQ(x.Width(), 8);
    ASSERT_EQ(x.Height(), 8);
    // Counts pixels that are partly transparent, which only smoothing may produce.
    int soft = 0;
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) {
        const uint32_t alpha = At(x, i, j) >> 24;
        if (alpha > 0 && alpha < 255) {
          ++soft;
          // Clear pixels weigh by their alpha, so their black leaves no dark fringe.
          EXPECT_EQ(At(x, i, j) & 0xFFFFFFu, 0xFF0000u) << i << "," << j;
        }
        if (!c.smooth) {
          // Nearest samples: each source pixel becomes a 4 x 4 block with all four bytes.
          ASSERT_EQ(alpha, i < 4 ? 0u : 255u) << i << "," << j;
          if (i >= 4) {
            ASSERT_EQ(At(x, i, j), 0xFFFF0000u) << i << "," << j;
          } else if (c.srcBpp == 32) {
            ASSERT_EQ(At(x, i, j), 0x00FF0000u) << i << "," << j;
          }
        }
        EXPECT_EQ(At(a, i, j), 0u);
      }
    if (c.smooth) {
      // The edge between the columns blends; the far sides keep their own alpha.
      EXPECT_GT(soft, 0);
      for (int j = 0; j < 8; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(At(x, 0, j) >> 24, 0u);
        EXPECT_EQ(At(x, 7, j), 0xFFFF0000u);
        // Alpha never drops from left to right along a row.
        for (int i = 1; i < 8; ++i) EXPECT_GE(At(x, i, j) >> 24, At(x, i - 1, j) >> 24) << i;
      }
    }
  }
}

// Builds bitmap files by hand: 'BM', file size, reserved, pixel offset, then a 40-byte header with
// width 2, height plus or minus 1, one plane, depth, compression, image size and four zeros.
TEST(cIconCanvasExClipboard, PasteReadsBmpLayoutsOfOtherPrograms) {
  // Two pixels, 0x112233 then 0x445566, in bitmap files as other programs
  // write them: rows top-down, or 32-bit pixels with channel masks.
  struct Case {
    const char* name;
    int32_t height;
    uint16_t bpp;
    uint32_t compression;
  } cases[] = {
      {"top-down 24-bit", -1, 24, 0},
      {"32-bit with channel masks", 1, 32, 3},
      {"bottom-up 24-bit", 1, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compression 3 puts red, green and blue channel masks after the header, which moves the pixel
    // offset from 54 to 66.
    const bool masks = c.compression == 3;
    std::vector<uint8_t> file = {'B', 'M'};
    const uint32_t pixelsAt = 14 + 40 + (masks ? 12 : 0);
    // At 24 bits a row of 6 bytes is padded to 8; at 32 bits it is 2 x 4 = 8.
    const uint32_t rowBytes = 8;  // 2 x 3 bytes padded to 8, or 2 x 4
    Put32(file, pixelsAt + rowBytes);
    Put32(file, 0);
    Put32(file, pixelsAt);
    Put32(file, 40);
    Put32(file, 2);
    Put32(file, uint32_t(c.height));
    Put16(file, 1);
    Put16(file, c.bpp);
    Put32(file, c.compression);
    Put32(file, rowBytes);
    for (int i = 0; i < 4; ++i) Put32(file, 0);
    if (masks) {
      Put32(file, 0x00FF0000u);
      Put32(file, 0x0000FF00u);
      Put32(file, 0x000000FFu);
    }
    // Each pixel is stored as blue, green, red, with a zero fourth byte at 32 bits.
    for (uint32_t px : {0x112233u, 0x445566u}) {
      file.push_back(uint8_t(px));
      file.push_back(uint8_t(px >> 8));
      file.push_back(uint8_t(px >> 16));
      if (c.bpp == 32) file.push_back(0);
    }
    while (file.size() < pixelsAt + rowBytes) file.push_back(0);
    auto* mime = new QMimeData;
    mime->setData("image/bmp", QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    QGuiApplication::clipboard()->setMimeData(mime);

    cIconCanvasEx ex;
    cDIB x, a;
    MakePair(x, a, 8, 8, 24);
    cRect r;
    ASSERT_TRUE(ex.PasteFromClipboard(x, a, r));
    ASSERT_EQ(x.Width(), 2);
    ASSERT_EQ(x.Height(), 1);
    EXPECT_EQ(At(x, 0, 0), 0x112233u);
    EXPECT_EQ(At(x, 1, 0), 0x445566u);
  }
}

TEST(cIconCanvasExClipboard, HostileClipboardBitmapsPasteNothing) {
  // A bitmap file whose 32-bit rows of 0x7FFFFFFF pixels, 0x7FFFFFFF times over, pass 64 bits.
  std::vector<uint8_t> bmp = {'B', 'M'};
  // The header declares a 74-byte file with pixels at offset 54, while width and height are both
  // the largest positive 32-bit value.
  Put32(bmp, 74);
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, 0x7FFFFFFF);
  Put32(bmp, 0x7FFFFFFF);
  Put16(bmp, 1);
  Put16(bmp, 32);
  for (int i = 0; i < 6; ++i) Put32(bmp, 0);
  // After the 54 header bytes, the file is padded with filler up to the declared 74 bytes.
  bmp.resize(74, 0x42);
  // A few kilobytes of PNG declaring 5792 x 5792 pixels.
  QImage huge(5792, 5792, QImage::Format_Mono);
  huge.fill(0);
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(huge.save(&buf, "PNG"));
  ASSERT_LT(png.size(), 8 * 1024);

  const struct {
    const char* name;
    const char* type;
    QByteArray bytes;
  } cases[] = {
      {"BMP whose size passes 64 bits", "image/bmp",
       QByteArray(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size()))},
      {"PNG declaring 5792 x 5792", "image/png", png},
  };
  cIconCanvasEx ex;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* mime = new QMimeData;
    mime->setData(c.type, c.bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
    cDIB x, a;
    MakePair(x, a, 5, 4, 8);
    Fill(x, [](int i, int j) { return uint32_t(i + j); });
    cRect r;
    bool pasted = true;
    // pasted starts as true, so if the call throws, the next expectation fails as well.
    EXPECT_NO_THROW(pasted = ex.PasteFromClipboard(x, a, r));
    EXPECT_FALSE(pasted);
    EXPECT_EQ(x.Width(), 5);
    EXPECT_EQ(At(x, 4, 3), 7u);
    // A refused paste must also leave the empty rectangle empty.
    EXPECT_TRUE(r.IsEmpty());
  }
}

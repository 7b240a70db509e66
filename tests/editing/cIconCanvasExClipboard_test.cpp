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

namespace {

uint32_t At(const cDIB& d, int x, int y) { return d.hDIB()->Value(x, y); }

void Fill(cDIB& d, const std::function<uint32_t(int, int)>& value) {
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) d.hDIB()->SetValue(x, y, value(x, y));
}

void SetMaskTable(cDIB& a) {
  a.hDIB()->Table()[0] = {0, 0, 0, 0};
  a.hDIB()->Table()[1] = {255, 255, 255, 0};
}

// A colour bitmap on a known table and its black-and-white mask.
void MakePair(cDIB& x, cDIB& a, int w, int h, int bpp) {
  ASSERT_TRUE(x.Create(w, h, bpp));
  ASSERT_TRUE(a.Create(w, h, 1));
  SetMaskTable(a);
  cPalette pal;
  if (bpp == 1) SetMaskTable(x);
  if (bpp == 4) pal.CreateEGA();
  if (bpp == 8) pal.CreateSpectrum();
  if (bpp == 4 || bpp == 8) x.SetPalette(pal.lpPalette(), size_t(4) << bpp);
}

// Black is entry 0 at 1 and 4 bits (EGA), entry 15 in the spectrum table.
uint32_t BlackOf(int bpp) { return bpp == 8 ? 15u : 0u; }

void PutClipboardPng(const QImage& img) {
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(img.save(&buf, "PNG"));
  auto* mime = new QMimeData;
  mime->setData("image/png", png);
  QGuiApplication::clipboard()->setMimeData(mime);
}

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

TEST(cIconCanvasExClipboard, CopyPutsTheColourBitmapBlockOnTheClipboard) {
  struct Case {
    int bpp;
    size_t blockSize;  // 40 + table + rows of a 3 x 2 bitmap
  } cases[] = {{1, 40 + 8 + 8}, {4, 40 + 64 + 8}, {8, 40 + 1024 + 8}, {24, 40 + 0 + 24}, {32, 40 + 0 + 24}};
  cIconCanvasEx ex;
  ex.MaskExport(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    cDIB x, a;
    MakePair(x, a, 3, 2, c.bpp);
    for (int i = 0; i < x.Size(); ++i) x.lpBits()[i] = uint8_t(0x11 * (i + 1));
    Fill(a, [](int, int) { return 1u; });  // the mask never travels
    QGuiApplication::clipboard()->clear();
    ex.CopySelectionToClipboard(x, a);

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
    ASSERT_EQ(size_t(file.size()), 14 + c.blockSize);
    EXPECT_EQ(0, std::memcmp(file.constData() + 14, want.data(), want.size()));
    EXPECT_TRUE(mime->hasFormat("image/png"));  // for programs that read PNG only
  }
}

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
    ex.MaskExport(true);
    ex.ColorIdxB(c.idxB);
    ex.ColorLngB(c.lngB);
    cDIB x, a;
    MakePair(x, a, 4, 3, c.bpp);
    const uint32_t paint = c.bpp == 24 ? 0x00FF00u : c.bpp == 1 ? (c.idxB ? 0u : 1u) : 3u;
    Fill(x, [&](int i, int) { return i == 2 ? BlackOf(c.bpp) : paint; });
    Fill(a, [](int i, int) { return uint32_t(i == 2); });
    cDIB before;
    x.CloneTo(before);
    ex.CopySelectionToClipboard(x, a);
    EXPECT_EQ(0, std::memcmp(x.lpBits(), before.lpBits(), size_t(x.Size())));  // the format is unchanged
    cDIB got;
    ASSERT_EQ(got.CreateFromClipboard(), c.bpp);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i) ASSERT_EQ(At(got, i, j), i == 2 ? c.want : paint) << i << "," << j;
  }
}

TEST(cIconCanvasExClipboard, RoundTripThroughTheSystemClipboard) {
  // A 24-bit copy pasted back into each depth at its own size.
  cIconCanvasEx ex;
  cDIB src, srcMask;
  MakePair(src, srcMask, 3, 2, 24);
  const uint32_t colours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000, 0xFFFFFF, 0x808080};
  Fill(src, [&](int i, int j) { return colours[j * 3 + i]; });
  ex.CopySelectionToClipboard(src, srcMask);

  for (int bpp : {1, 4, 8, 24, 32}) {
    for (bool opaque : {false, true}) {
      SCOPED_TRACE(::testing::Message() << bpp << (opaque ? " opaque" : ""));
      ex.Import32bppOpaque(opaque);
      cDIB x, a;
      MakePair(x, a, 8, 8, bpp);
      cRect r;
      r.SetCoords(2, 3, 5, 5);
      ASSERT_TRUE(ex.PasteFromClipboard(x, a, r));
      ASSERT_EQ(x.Width(), 3);
      ASSERT_EQ(x.Height(), 2);
      ASSERT_EQ(a.Width(), 3);
      EXPECT_EQ(r.x1(), 2);  // a rectangle that has a size keeps it
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
          const uint32_t c = colours[j * 3 + i];
          EXPECT_EQ(At(a, i, j), 0u);
          const uint32_t got = At(x, i, j);
          if (bpp == 32) {
            // A bitmap from the clipboard carries no alpha.
            EXPECT_EQ(got, c | (opaque ? 0xFF000000u : 0u));
          } else if (bpp == 24) {
            EXPECT_EQ(got, c);
          } else {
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
  EXPECT_EQ(r.x1(), 7);  // centred, unscaled
  EXPECT_EQ(r.y1(), 7);
  EXPECT_EQ(r.x2(), 9);
  EXPECT_EQ(r.y2(), 8);
  EXPECT_EQ(At(x, 0, 0), 0x112233u);
  EXPECT_EQ(At(x, 1, 0), 0x445566u);
}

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
  EXPECT_FALSE(ex.PasteFromClipboard(none, noneMask, r));
  EXPECT_TRUE(r.IsEmpty());
}

TEST(cIconCanvasExClipboard, MaskImportTurnsColourBIntoScreen) {
  QImage img(2, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, 0xFFFF0000u);  // red
  img.setPixel(1, 0, 0xFF0000FFu);  // blue
  PutClipboardPng(img);
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    cIconCanvasEx ex;
    ex.MaskImport(true);
    ex.ColorLngB(0x0000FF);  // pure red as a COLORREF
    ex.Import32bppOpaque(true);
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
      EXPECT_EQ(At(x, 0, 0), BlackOf(bpp));
      EXPECT_EQ(At(a, 0, 0), 1u);
      EXPECT_EQ(At(a, 1, 0), 0u);
    }
  }
}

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
    ex.PasteFromPrivateClipboard(x, a, sx, sa, r);
    const int bfW = c.x2 - c.x1, bfH = c.y2 - c.y1;
    EXPECT_EQ(r.x1(), c.x1);
    EXPECT_EQ(r.y1(), c.y1);
    EXPECT_EQ(r.x2(), c.x2);
    EXPECT_EQ(r.y2(), c.y2);
    EXPECT_EQ(x.Width(), bfW);
    EXPECT_EQ(x.Height(), bfH);
  }
}

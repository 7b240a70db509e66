// The clipboard as other programs fill it: their bytes are untrusted, read
// only as the kind they are offered as, within a size limit, and never throw.
#include "platform/Clipboard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <utility>

#include "DibBlockFixtures.h"
#include "platform/DibBlock.h"

namespace {

using namespace platform;

using fixtures::Patch32;
using fixtures::ValidBlock;

QByteArray Bytes(const std::vector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())); }

QByteArray BitmapFile(const std::vector<uint8_t>& block) {
  ParsedDib d;
  const int entries = ParseDibBlock(block.data(), block.size(), d) ? int(d.table.size()) : 0;
  return Bytes(PackBitmapFile(block, entries));
}

QByteArray Encoded(const QImage& img, const char* format) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buf, format)) << format;
  return bytes;
}

void Offer(const char* type, const QByteArray& bytes) {
  auto* mime = new QMimeData;
  mime->setData(type, bytes);
  QGuiApplication::clipboard()->setMimeData(mime);
}

std::unique_ptr<DibSection> Decode(ClipboardBytes kind, const QByteArray& bytes) {
  return DecodeClipboardBitmap(kind, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// A bitmap file that only Qt's decoder takes (32-bit pixels with channel masks),
// declaring w x h with top-down rows and holding a few bytes of pixels.
QByteArray MaskedBitmapFile(int32_t w, int32_t h) {
  std::vector<uint8_t> b(14 + 40 + 12 + 16, 0);
  b[0] = 'B';
  b[1] = 'M';
  Patch32(b, 2, uint32_t(b.size()));
  Patch32(b, 10, 14 + 40 + 12);
  Patch32(b, 14, 40);
  Patch32(b, 18, uint32_t(w));
  Patch32(b, 22, uint32_t(-h));
  b[26] = 1;
  b[28] = 32;
  Patch32(b, 30, 3);  // channel masks
  Patch32(b, 54, 0x00FF0000u);
  Patch32(b, 58, 0x0000FF00u);
  Patch32(b, 62, 0x000000FFu);
  return Bytes(b);
}

}  // namespace

TEST(Clipboard, OffersPngAndReadsForeignBitmaps) {
  auto b = ValidBlock(2, 2, 24);
  ASSERT_NE(SetClipboardDib(b), 0u);
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime->hasFormat("image/png"));
  QImage png;
  ASSERT_TRUE(png.loadFromData(mime->data("image/png"), "PNG"));
  EXPECT_EQ(png.size(), QSize(2, 2));
  EXPECT_EQ(png.pixel(0, 0), 0xFF424242u);

  // Another program's PNG, with alpha.
  QImage foreign(3, 1, QImage::Format_ARGB32);
  foreign.fill(qRgba(10, 20, 30, 200));
  Offer("image/png", Encoded(foreign, "PNG"));
  std::vector<uint8_t> block;
  ASSERT_TRUE(GetClipboardDib(block));
  ParsedDib d;
  ASSERT_TRUE(ParseDibBlock(block.data(), block.size(), d));
  EXPECT_EQ(d.header.biBitCount, 32);
  EXPECT_EQ(d.header.biWidth, 3);
  EXPECT_EQ(d.bits[0], 30);
  EXPECT_EQ(d.bits[3], 200);

  // Text only: no bitmap.
  QGuiApplication::clipboard()->setText("not a bitmap");
  EXPECT_FALSE(IsClipboardDibAvailable());
  EXPECT_FALSE(GetClipboardDib(block));
  EXPECT_EQ(GetObjectType(&*std::make_unique<Picture>(GetClipboardPicture())), 0);
}

TEST(Clipboard, BrokenBmpFallsBackOrFails) {
  Offer("image/bmp", QByteArray("BM\x10\x00", 4));
  std::vector<uint8_t> block;
  EXPECT_FALSE(GetClipboardDib(block));
}

TEST(Clipboard, HostileBitmapsReadAsNoBitmapWithoutThrowing) {
  auto overflowing = ValidBlock(5, 1, 32);  // 60 bytes
  Patch32(overflowing, 4, 0x7FFFFFFF);
  Patch32(overflowing, 8, 0x7FFFFFFF);
  QImage huge(5792, 5792, QImage::Format_Mono);
  huge.fill(0);
  const QByteArray bigPng = Encoded(huge, "PNG");
  ASSERT_LT(bigPng.size(), 8 * 1024);

  const struct {
    const char* name;
    const char* type;
    QByteArray bytes;
  } cases[] = {
      {"BMP whose pixel size passes 64 bits", "image/bmp", BitmapFile(overflowing)},
      {"PNG of a few kilobytes declaring 5792 x 5792", "image/png", bigPng},
      {"BMP for Qt's decoder declaring 5792 x 5792", "image/bmp", MaskedBitmapFile(5792, 5792)},
      {"BMP for Qt's decoder declaring a negative width", "image/bmp", MaskedBitmapFile(-2, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Offer(c.type, c.bytes);
    std::vector<uint8_t> block;
    bool ok = true;
    EXPECT_NO_THROW(ok = GetClipboardDib(block));
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetClipboardBitmap(), nullptr);
  }
}

TEST(Clipboard, BytesAreDecodedOnlyAsTheKindTheyAreOfferedAs) {
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(0xFF336699u);
  const struct {
    const char* name;
    const char* type;
    QByteArray bytes;
    bool readable;
  } cases[] = {
      {"PNG as PNG", "image/png", Encoded(img, "PNG"), true},
      {"BMP as BMP", "image/bmp", Encoded(img, "BMP"), true},
      {"PNG offered as BMP", "image/bmp", Encoded(img, "PNG"), false},
      {"BMP offered as PNG", "image/png", Encoded(img, "BMP"), false},
      {"JPEG offered as PNG", "image/png", Encoded(img, "JPEG"), false},
      {"TIFF offered as BMP", "image/bmp", Encoded(img, "TIFF"), false},
      {"JPEG under its own type", "image/jpeg", Encoded(img, "JPEG"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Offer(c.type, c.bytes);
    const std::unique_ptr<DibSection> bmp = GetClipboardBitmap();
    ASSERT_EQ(bmp != nullptr, c.readable);
    if (bmp) {
      EXPECT_EQ(bmp->Width(), 3);
      EXPECT_EQ(bmp->Height(), 2);
      EXPECT_EQ(bmp->ColorOfValue(bmp->Value(2, 1)) & 0xFFFFFF, 0x336699u);
    }
  }
  // An image object that Qt decoded with whatever plug-in matched is not taken either.
  auto* mime = new QMimeData;
  mime->setImageData(img);
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_FALSE(IsClipboardDibAvailable());
  EXPECT_EQ(GetClipboardBitmap(), nullptr);
}

TEST(Clipboard, SizeLimitHoldsForEveryKind) {
  // 4096 x 4096 is the largest bitmap read; one row more is refused before any pixel is decoded.
  for (int rows : {4096, 4097}) {
    SCOPED_TRACE(rows);
    const bool within = rows == 4096;
    const std::vector<uint8_t> block = ValidBlock(4096, rows, 1);
    QImage mono(4096, rows, QImage::Format_Mono);
    mono.fill(1);
    const struct {
      ClipboardBytes kind;
      QByteArray bytes;
    } kinds[] = {{ClipboardBytes::Dib, Bytes(block)},
                 {ClipboardBytes::Bmp, BitmapFile(block)},
                 {ClipboardBytes::Png, Encoded(mono, "PNG")}};
    for (const auto& k : kinds) {
      SCOPED_TRACE(int(k.kind));
      const std::unique_ptr<DibSection> bmp = Decode(k.kind, k.bytes);
      ASSERT_EQ(bmp != nullptr, within);
      if (bmp) {
        EXPECT_EQ(bmp->Height(), 4096);
      }
    }
  }
}

TEST(Clipboard, DecodedBitmapsKeepDepthTableAndAlpha) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    const std::vector<uint8_t> block = ValidBlock(3, 2, bpp);
    for (ClipboardBytes kind : {ClipboardBytes::Dib, ClipboardBytes::Bmp}) {
      const std::unique_ptr<DibSection> bmp = Decode(kind, kind == ClipboardBytes::Dib ? Bytes(block) : BitmapFile(block));
      ASSERT_NE(bmp, nullptr);
      EXPECT_EQ(bmp->BPP(), bpp);
      EXPECT_EQ(bmp->Bits()[0], 0x42);
      if (bpp <= 8) {
        EXPECT_EQ(bmp->TableSize(), 1 << bpp);
        EXPECT_EQ(bmp->Table()[0].rgbGreen, 2);
      }
    }
  }
  // Qt's decoders give 32 bits with straight alpha, top row first in the image.
  QImage img(1, 2, QImage::Format_ARGB32);
  img.setPixel(0, 0, 0x80FF0000u);
  img.setPixel(0, 1, 0xFF0000FFu);
  const std::unique_ptr<DibSection> bmp = Decode(ClipboardBytes::Png, Encoded(img, "PNG"));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->BPP(), 32);
  EXPECT_EQ(bmp->Value(0, 0), 0x80FF0000u);
  EXPECT_EQ(bmp->Value(0, 1), 0xFF0000FFu);
  EXPECT_EQ(DecodeClipboardBitmap(ClipboardBytes::Png, nullptr, 0), nullptr);
}

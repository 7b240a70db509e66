#include "platform/DibBlock.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>

#include "platform/Clipboard.h"

namespace {

using namespace platform;

std::vector<uint8_t> ValidBlock(int w, int h, int bpp) {
  BITMAPINFOHEADER hd;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biBitCount = uint16_t(bpp);
  const size_t bits = size_t(ScanlineBytes(w, bpp) * h);
  hd.biSizeImage = uint32_t(bits);
  const int entries = bpp <= 8 ? 1 << bpp : 0;
  std::vector<RGBQUAD> table(size_t(entries), RGBQUAD{1, 2, 3, 0});
  std::vector<uint8_t> px(bits, 0x42);
  return PackDibBlock(hd, table.data(), entries, px.data(), px.size());
}

void Patch32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

TEST(DibBlock, ParsesValidBlocks) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    auto b = ValidBlock(3, 2, bpp);
    ParsedDib d;
    ASSERT_TRUE(ParseDibBlock(b.data(), b.size(), d));
    EXPECT_EQ(d.header.biWidth, 3);
    EXPECT_EQ(d.bitsSize, size_t(ScanlineBytes(3, bpp) * 2));
    EXPECT_EQ(d.bits[0], 0x42);
  }
}

TEST(DibBlock, RefusesBadBlocks) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
  } cases[] = {
      {"shorter than a header", [](std::vector<uint8_t>& b) { b.resize(39); }},
      {"truncated pixels", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"header size 12", [](std::vector<uint8_t>& b) { Patch32(b, 0, 12); }},
      {"header size past the block", [](std::vector<uint8_t>& b) { Patch32(b, 0, 100000); }},
      {"compressed", [](std::vector<uint8_t>& b) { Patch32(b, 16, 1); }},
      {"zero width", [](std::vector<uint8_t>& b) { Patch32(b, 4, 0); }},
      {"negative height", [](std::vector<uint8_t>& b) { Patch32(b, 8, uint32_t(-2)); }},
      {"16 bits", [](std::vector<uint8_t>& b) { b[14] = 16; }},
      {"colours used past the table", [](std::vector<uint8_t>& b) { Patch32(b, 32, 300); }},
      {"huge size", [](std::vector<uint8_t>& b) { Patch32(b, 4, 0x7FFFFFFF); Patch32(b, 8, 0x7FFFFFFF); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = ValidBlock(3, 2, 8);
    c.spoil(b);
    ParsedDib d;
    EXPECT_FALSE(ParseDibBlock(b.data(), b.size(), d));
  }
}

TEST(DibBlock, ColoursUsedShortensTheTable) {
  auto b = ValidBlock(2, 1, 8);
  // Keep 2 of 256 entries: drop 254 * 4 bytes of table.
  std::vector<uint8_t> shortB(b.begin(), b.begin() + 40 + 8);
  shortB.insert(shortB.end(), b.end() - 4, b.end());
  Patch32(shortB, 32, 2);
  ParsedDib d;
  ASSERT_TRUE(ParseDibBlock(shortB.data(), shortB.size(), d));
  EXPECT_EQ(d.table.size(), 256u);
  EXPECT_EQ(d.table[1].rgbGreen, 2);
  EXPECT_EQ(d.table[2].rgbGreen, 0);
  EXPECT_EQ(d.bits[0], 0x42);
}

// Above 8 bits a colours-used count means a table sits in front of the pixels.
TEST(DibBlock, ColoursUsedAboveEightBitsSkipsTheirTable) {
  for (int bpp : {24, 32}) {
    SCOPED_TRACE(bpp);
    auto b = ValidBlock(1, 1, bpp);
    const std::vector<uint8_t> table(8, 0x99);
    b.insert(b.begin() + 40, table.begin(), table.end());
    Patch32(b, 32, 2);
    ParsedDib d;
    ASSERT_TRUE(ParseDibBlock(b.data(), b.size(), d));
    EXPECT_TRUE(d.table.empty());
    EXPECT_EQ(d.bits, b.data() + 48);
    EXPECT_EQ(d.bits[0], 0x42);
    b.pop_back();
    EXPECT_FALSE(ParseDibBlock(b.data(), b.size(), d)) << "the table leaves too few pixel bytes";
    Patch32(b, 32, 257);
    EXPECT_FALSE(ParseDibBlock(b.data(), b.size(), d));
  }
}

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
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  foreign.save(&buf, "PNG");
  auto* m = new QMimeData;
  m->setData("image/png", bytes);
  QGuiApplication::clipboard()->setMimeData(m);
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
  auto* m = new QMimeData;
  m->setData("image/bmp", QByteArray("BM\x10\x00", 4));
  QGuiApplication::clipboard()->setMimeData(m);
  std::vector<uint8_t> block;
  EXPECT_FALSE(GetClipboardDib(block));
}

}  // namespace

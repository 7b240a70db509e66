#include "platform/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>

#include "platform/DibBlock.h"

namespace platform {

namespace {

uint64_t g_ownSerial = 0;

QClipboard* Board() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

// The image a block shows, for programs that read PNG. 32-bit blocks keep their alpha.
QImage ImageFromBlock(const ParsedDib& d) {
  const int w = d.header.biWidth, h = d.header.biHeight, bpp = d.header.biBitCount;
  QImage img(w, h, QImage::Format_ARGB32);
  if (img.isNull()) return img;
  const int64_t stride = ScanlineBytes(w, bpp);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = d.bits + size_t(h - 1 - y) * size_t(stride);
    auto* out = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      if (bpp <= 8) {
        int idx = bpp == 8 ? row[x] : bpp == 4 ? ((x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4) : (row[x >> 3] >> (7 - (x & 7))) & 1;
        const RGBQUAD& q = d.table[size_t(idx)];
        v = 0xFF000000u | uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
      } else if (bpp == 24) {
        const uint8_t* p = row + x * 3;
        v = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      } else {
        std::memcpy(&v, row + x * 4, 4);
      }
      out[x] = v;
    }
  }
  return img;
}

std::vector<uint8_t> BlockFromImage(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  if (img.isNull() || img.width() < 1 || img.height() < 1) return {};
  BITMAPINFOHEADER h;
  h.biWidth = img.width();
  h.biHeight = img.height();
  h.biBitCount = 32;
  const int64_t stride = ScanlineBytes(h.biWidth, 32);
  const int64_t size = stride * h.biHeight;
  if (size > kMaxBitmapBytes) return {};
  h.biSizeImage = uint32_t(size);
  std::vector<uint8_t> bits(static_cast<size_t>(size));
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(bits.data() + size_t(img.height() - 1 - y) * size_t(stride), img.constScanLine(y), size_t(stride));
  return PackDibBlock(h, nullptr, 0, bits.data(), bits.size());
}

}  // namespace

bool OpenClipboard() { return Board() != nullptr; }
void CloseClipboard() {}
bool EmptyClipboard() {
  QClipboard* cb = Board();
  if (!cb) return false;
  cb->clear();
  return true;
}

uintptr_t SetClipboardDib(const std::vector<uint8_t>& block) {
  QClipboard* cb = Board();
  ParsedDib d;
  if (!cb || !ParseDibBlock(block.data(), block.size(), d)) return 0;
  auto* mime = new QMimeData;
  const int tableEntries = int(d.table.size());
  const std::vector<uint8_t> file = PackBitmapFile(block, tableEntries);
  mime->setData("image/bmp", QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
  QByteArray png;
  QBuffer buf(&png);
  buf.open(QIODevice::WriteOnly);
  if (ImageFromBlock(d).save(&buf, "PNG")) mime->setData("image/png", png);
  cb->setMimeData(mime);
  return uintptr_t(++g_ownSerial);
}

bool GetClipboardDib(std::vector<uint8_t>& block) {
  QClipboard* cb = Board();
  if (!cb) return false;
  const QMimeData* mime = cb->mimeData();
  if (!mime) return false;
  if (mime->hasFormat("image/bmp")) {
    const QByteArray file = mime->data("image/bmp");
    ParsedDib d;
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData());
    if (ParseBitmapFile(p, size_t(file.size()), d)) {
      // Our readers take the table right behind a 40-byte header with no colours-used count.
      BITMAPINFOHEADER h = d.header;
      h.biSize = 40;
      h.biClrUsed = 0;
      h.biSizeImage = uint32_t(d.bitsSize);
      block = PackDibBlock(h, d.table.data(), int(d.table.size()), d.bits, d.bitsSize);
      return true;
    }
  }
  // Any other bitmap (PNG from another program, or a BMP our reader refuses) goes through Qt's decoders.
  QImage img;
  if (mime->hasFormat("image/png")) img.loadFromData(mime->data("image/png"), "PNG");
  // Top-down rows, channel masks and the like.
  if (img.isNull() && mime->hasFormat("image/bmp")) img.loadFromData(mime->data("image/bmp"), "BMP");
  if (img.isNull() && mime->hasImage()) img = qvariant_cast<QImage>(mime->imageData());
  if (img.isNull()) return false;
  block = BlockFromImage(img);
  return !block.empty();
}

bool IsClipboardDibAvailable() {
  QClipboard* cb = Board();
  if (!cb) return false;
  const QMimeData* mime = cb->mimeData();
  return mime && (mime->hasFormat("image/bmp") || mime->hasFormat("image/png") || mime->hasImage());
}

Picture GetClipboardPicture() {
  Picture pic;
  std::vector<uint8_t> block;
  ParsedDib d;
  if (!GetClipboardDib(block) || !ParseDibBlock(block.data(), block.size(), d)) return pic;
  std::shared_ptr<DibSection> bmp = DibSection::Create(d.header.biWidth, d.header.biHeight, d.header.biBitCount);
  if (!bmp) return pic;
  std::copy(d.table.begin(), d.table.end(), bmp->Table());
  std::memcpy(bmp->Bits(), d.bits, d.bitsSize);
  pic.objectType = OBJ_BITMAP;
  pic.bitmap = std::move(bmp);
  return pic;
}

uint64_t LastOwnClipboardSerial() { return g_ownSerial; }

}  // namespace platform

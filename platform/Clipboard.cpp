#include "platform/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "platform/DibBlock.h"
#include "platform/QtBridge.h"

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

bool WithinClipboardLimit(int64_t w, int64_t h) { return w >= 1 && h >= 1 && w <= kMaxClipboardPixels / h; }

std::unique_ptr<DibSection> BitmapFromParsed(const ParsedDib& d) {
  return WithinClipboardLimit(d.header.biWidth, d.header.biHeight) ? BitmapFromDib(d) : nullptr;
}

// A 32-bit bitmap of a decoded image, straight alpha.
std::unique_ptr<DibSection> BitmapFromImage(QImage img) {
  if (img.format() != QImage::Format_ARGB32) img.convertTo(QImage::Format_ARGB32);
  if (img.isNull()) return nullptr;
  std::unique_ptr<DibSection> bmp = DibSection::Create(img.width(), img.height(), 32);
  if (!bmp || !CopyArgbInto(img, *bmp)) return nullptr;
  return bmp;
}

// Qt's decoder of exactly one format, with no plug-in picked by the content;
// the declared size is checked before any pixel is decoded.
std::unique_ptr<DibSection> DecodeWithQt(const char* format, const uint8_t* data, size_t size) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buf(&bytes);
  if (!buf.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&buf, format);
  reader.setAutoDetectImageFormat(false);
  // A bitmap file declares top-down rows by a negative height.
  const QSize declared = reader.size();
  if (!WithinClipboardLimit(declared.width(), std::abs(int64_t(declared.height())))) return nullptr;
  QImage img;
  if (!reader.read(&img) || !WithinClipboardLimit(img.width(), img.height())) return nullptr;
  return BitmapFromImage(std::move(img));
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

std::unique_ptr<DibSection> DecodeClipboardBitmap(ClipboardBytes kind, const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  try {
    ParsedDib d;
    switch (kind) {
      case ClipboardBytes::Dib:
        return ParseDibBlock(data, size, d) ? BitmapFromParsed(d) : nullptr;
      case ClipboardBytes::Bmp:
        // Our reader takes the plain layouts; top-down rows, channel masks and the like go to Qt's BMP decoder.
        if (ParseBitmapFile(data, size, d)) return BitmapFromParsed(d);
        return DecodeWithQt("bmp", data, size);
      case ClipboardBytes::Png:
        return DecodeWithQt("png", data, size);
    }
  } catch (const std::exception&) {
    // Allocation and length failures on hostile sizes mean no readable bitmap.
  }
  return nullptr;
}

std::unique_ptr<DibSection> GetClipboardBitmap() {
  QClipboard* cb = Board();
  const QMimeData* mime = cb ? cb->mimeData() : nullptr;
  if (!mime) return nullptr;
  const struct {
    const char* type;
    ClipboardBytes kind;
  } offers[] = {{"image/bmp", ClipboardBytes::Bmp}, {"image/png", ClipboardBytes::Png}};
  try {
    for (const auto& offer : offers) {
      if (!mime->hasFormat(offer.type)) continue;
      const QByteArray bytes = mime->data(offer.type);
      std::unique_ptr<DibSection> bmp =
          DecodeClipboardBitmap(offer.kind, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
      if (bmp) return bmp;
    }
  } catch (const std::exception&) {
    // Bytes that cannot even be fetched are no readable bitmap either.
  }
  return nullptr;
}

bool GetClipboardDib(std::vector<uint8_t>& block) {
  const std::unique_ptr<DibSection> bmp = GetClipboardBitmap();
  if (!bmp) return false;
  try {
    block = PackDibBlock(*bmp);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool IsClipboardDibAvailable() {
  QClipboard* cb = Board();
  if (!cb) return false;
  const QMimeData* mime = cb->mimeData();
  return mime && (mime->hasFormat("image/bmp") || mime->hasFormat("image/png"));
}

Picture GetClipboardPicture() {
  Picture pic;
  pic.bitmap = GetClipboardBitmap();
  if (pic.bitmap) pic.objectType = OBJ_BITMAP;
  return pic;
}

uint64_t LastOwnClipboardSerial() { return g_ownSerial; }

}  // namespace platform

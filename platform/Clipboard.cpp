#include "platform/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "platform/DibBlock.h"
#include "platform/QtBridge.h"

namespace platform {

namespace {

uint64_t g_ownSerial = 0;
// What SetClipboardDib put there last; the clipboard deletes it when replaced.
QPointer<const QMimeData> g_ownMime;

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

const char* MimeTypeOf(ClipboardBytes kind) {
  switch (kind) {
    case ClipboardBytes::Png: return "image/png";
    case ClipboardBytes::Bmp: return "image/bmp";
    case ClipboardBytes::Dib: break;
  }
  return nullptr;
}

// Bytes offered as one kind are read as that kind only, whatever a reader
// that looks at the content would make of them.
bool BeginsAsFileOf(ClipboardBytes kind, const QByteArray& bytes) {
  switch (kind) {
    case ClipboardBytes::Png: return bytes.startsWith("\x89PNG\r\n\x1a\n");
    case ClipboardBytes::Bmp: return bytes.startsWith("BM");
    case ClipboardBytes::Dib: break;
  }
  return false;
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
  g_ownMime = mime;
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
  // The editor's own block reads back exactly from its BMP, depth and table
  // included; another program's picture from its PNG first.
  static constexpr ClipboardBytes kOwnOrder[] = {ClipboardBytes::Bmp, ClipboardBytes::Png};
  try {
    for (const ClipboardBytes kind : mime == g_ownMime ? kOwnOrder : kClipboardFileOrder) {
      const char* type = MimeTypeOf(kind);
      if (!mime->hasFormat(type)) continue;
      const QByteArray bytes = mime->data(type);
      std::unique_ptr<DibSection> bmp =
          DecodeClipboardBitmap(kind, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
      if (bmp) return bmp;
    }
  } catch (const std::exception&) {
    // Bytes that cannot even be fetched are no readable bitmap either.
  }
  return nullptr;
}

bool GetClipboardFile(ClipboardBytes kind, std::vector<uint8_t>& bytes) {
  bytes.clear();
  QClipboard* cb = Board();
  const QMimeData* mime = cb ? cb->mimeData() : nullptr;
  const char* type = MimeTypeOf(kind);
  if (!mime || !type || !mime->hasFormat(type)) return false;
  try {
    const QByteArray offered = mime->data(type);
    if (!BeginsAsFileOf(kind, offered)) return false;
    bytes.assign(offered.constBegin(), offered.constEnd());
  } catch (const std::exception&) {
    bytes.clear();
    return false;
  }
  return true;
}

bool CarriesAlpha(const DibSection& bitmap) {
  if (bitmap.BPP() != 32) return false;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ImageRow(y);
    for (int x = 0; x < bitmap.Width(); ++x)
      if (row[size_t(x) * 4 + 3] != 0) return true;
  }
  return false;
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

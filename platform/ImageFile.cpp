#include "platform/ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Composite.h"
#include "platform/FileIO.h"
#include "platform/ImageFileScan.h"
#include "platform/Metafile.h"
#include "platform/QtBridge.h"

namespace platform {

namespace {

// A JPEG is decoded straight at a reduced size that is still larger than any
// drawing the editor makes of it (the import's preview, file previews), so a
// camera photo costs a fraction of its full decode.
constexpr int kJpegWorkingSide = 1024;
// Each scan of a progressive JPEG passes over the whole picture again.
constexpr int kMaxJpegScans = 64;

class RasterImage final : public GpImage {
 public:
  // image holds the picture at w x h or, decoded at a reduced size, smaller.
  RasterImage(QImage image, int w, int h) : GpImage(w, h), m_image(std::move(image)) {}
  explicit RasterImage(QImage image) : RasterImage(image, image.width(), image.height()) {}

  std::unique_ptr<GpBitmap> Thumbnail(int w, int h) const override {
    auto out = GpBitmap::Create(w, h);
    if (!out) return nullptr;
    if (w == m_image.width() && h == m_image.height()) {
      // At its own size the picture is copied as it is, colours under alpha 0 included.
      for (int y = 0; y < h; ++y) std::memcpy(out->Row(y), m_image.constScanLine(y), size_t(w) * 4);
      return out;
    }
    const ConstArgbRows all{m_image.constBits(), ptrdiff_t(m_image.bytesPerLine()), m_image.width(), m_image.height()};
    CompositeArgb(out->Rows(), 0, 0, w, h, all, 0, 0, m_image.width(), m_image.height(), nullptr,
                  Interpolation::HighQualityBicubic);
    return out;
  }

 private:
  QImage m_image;  // straight-alpha ARGB32
};

// Qt refuses images above its allocation limit; for the length of one read
// that limit is the import's own.
class AllocationLimitScope {
 public:
  explicit AllocationLimitScope(int megabytes) : m_old(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(megabytes);
  }
  ~AllocationLimitScope() { QImageReader::setAllocationLimit(m_old); }
  AllocationLimitScope(const AllocationLimitScope&) = delete;
  AllocationLimitScope& operator=(const AllocationLimitScope&) = delete;

 private:
  int m_old;
};

void Report(ImageStatus* status, ImageStatus value) {
  if (status) *status = value;
}

// Formats that become 32-bit ARGB in their own memory: 32-bit ones by Qt,
// 64-bit ones by NarrowInPlace.
bool BecomesArgbInPlace(QImage::Format format) {
  const int bits = QImage::toPixelFormat(format).bitsPerPixel();
  return bits == 32 || bits == 64;
}

// The memory a decoder producing format takes for w x h, and the 32-bit copy
// made of it; an unknown format counts as the widest.
int64_t DecodedBytes(QImage::Format format, int w, int h) {
  if (w > kMaxImageSide || h > kMaxImageSide) return INT64_MAX;  // refused; the sum could overflow
  const int bits = format == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(format).bitsPerPixel();
  int64_t bytes = (int64_t(w) * bits + 31) / 32 * 4 * h;
  if (format == QImage::Format_Invalid || !BecomesArgbInPlace(format)) bytes += int64_t(w) * h * 4;
  return bytes;
}

// 16 bits per channel down to 8 in the image's own rows, which keep their
// stride: Qt's conversion would hold both copies at once.
QImage NarrowInPlace(QImage wide) {
  const bool premultiplied = wide.format() == QImage::Format_RGBA64_Premultiplied;
  const bool opaque = wide.format() == QImage::Format_RGBX64;
  const int w = wide.width(), h = wide.height();
  const qsizetype stride = wide.bytesPerLine();
  uchar* bits = wide.bits();
  if (!bits) return QImage();
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const uint16_t*>(bits + y * stride);
    auto* out = reinterpret_cast<uint32_t*>(bits + y * stride);
    for (int x = 0; x < w; ++x) {
      // Pixel x is read whole before it is written over its own first half.
      const uint32_t r = in[4 * x], g = in[4 * x + 1], b = in[4 * x + 2], a = opaque ? 0xFFFFu : in[4 * x + 3];
      const auto channel = [&](uint32_t c) {
        if (!premultiplied) return (c + 128) / 257;
        return a == 0 ? 0u : std::min<uint32_t>(255, (c * 255 + a / 2) / a);
      };
      out[x] = (a + 128) / 257 << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
  }
  auto* keep = new QImage(std::move(wide));
  return QImage(keep->bits(), w, h, stride, QImage::Format_ARGB32, [](void* image) { delete static_cast<QImage*>(image); },
                keep);
}

QImage ToStraightArgb(QImage image) {
  switch (image.format()) {
    case QImage::Format_RGBA64:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
      return NarrowInPlace(std::move(image));
    default:
      image.convertTo(QImage::Format_ARGB32);
      return image.format() == QImage::Format_ARGB32 ? image : QImage();
  }
}

bool WithinSideAndPixels(int w, int h) {
  return w <= kMaxImageSide && h <= kMaxImageSide && int64_t(w) * h <= kMaxImagePixels;
}

// w x h fitted within side x side with its aspect ratio, never enlarged.
QSize FitWithin(int w, int h, int side) {
  if (w <= side && h <= side) return QSize(w, h);
  const double scale = std::min(double(side) / w, double(side) / h);
  return QSize(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
}

// What one read will be: the bytes the decoder gets, the picture's size, and
// what decoding it costs.
struct DecodePlan {
  QByteArray bytes;
  const char* format = nullptr;
  int width = 0, height = 0;
  int64_t cost = -1;    // -1: the decoder's own header read tells
  QSize scaled;         // a JPEG's reduced size
  int imageIndex = 0;   // the image of an icon file
  std::vector<uint8_t> cleaned;
};

// Works out the plan from the file's own headers; false for a file that is
// not one of the kinds or whose headers are malformed.
bool PlanDecode(const uint8_t* data, size_t size, int fitSide, DecodePlan& plan) {
  // The file as it is, for the decoder of format.
  const auto raw = [&](const char* format) {
    plan.bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    plan.format = format;
  };
  switch (SniffRaster(data, size)) {
    case RasterKind::Png:
      if (!CleanPng(data, size, plan.cleaned, plan.width, plan.height)) return false;
      plan.bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(plan.cleaned.data()), qsizetype(plan.cleaned.size()));
      plan.format = "png";
      return true;
    case RasterKind::Gif:
      raw("gif");
      if (!ScanGif(data, size, plan.width, plan.height)) return false;
      // The screen at 32 bits, and as much again for a frame that restores what it covered.
      plan.cost = int64_t(plan.width) * plan.height * 8;
      return true;
    case RasterKind::Jpeg: {
      JpegFrame frame;
      if (!ScanJpeg(data, size, frame)) return false;
      raw("jpeg");
      plan.width = frame.width;
      plan.height = frame.height;
      plan.scaled = FitWithin(frame.width, frame.height, fitSide);
      // The decoder scales by eighths to at least that size, an eighth of the picture more at most.
      const int64_t decodedW = plan.scaled.width() + frame.width / 8 + 1, decodedH = plan.scaled.height() + frame.height / 8 + 1;
      plan.cost = frame.coefficientBytes + decodedW * decodedH * 4 + int64_t(plan.scaled.width()) * plan.scaled.height() * 4;
      if (frame.scans > kMaxJpegScans) plan.cost = INT64_MAX;
      return true;
    }
    case RasterKind::Bmp:
      raw("bmp");
      return true;
    case RasterKind::Tiff:
      raw("tiff");
      return true;
    case RasterKind::Ico: {
      IcoEntry entry;
      if (!ChooseIcoEntry(data, size, entry)) return false;
      raw("ico");
      plan.width = entry.width;
      plan.height = entry.height;
      plan.imageIndex = entry.index;
      // The reader keeps the image as stored, its 32-bit form and the mask; a
      // side past the limit is refused before its product could overflow.
      plan.cost = entry.width > kMaxImageSide || entry.height > kMaxImageSide
                      ? INT64_MAX
                      : int64_t(entry.width) * entry.height * 12;
      return true;
    }
    case RasterKind::None:
      break;
  }
  return false;
}

std::unique_ptr<GpImage> LoadRasterAt(const uint8_t* data, size_t size, ImageStatus* status, int fitSide) {
  Report(status, ImageStatus::Unreadable);
  if (!data || size == 0) return nullptr;
  // An icon's image stored as PNG is read as the PNG it is, under its limits.
  IcoEntry entry;
  if (SniffRaster(data, size) == RasterKind::Ico && ChooseIcoEntry(data, size, entry) && entry.png)
    return LoadRasterAt(data + entry.offset, entry.bytes, status, fitSide);
  DecodePlan plan;
  if (!PlanDecode(data, size, fitSide, plan)) return nullptr;
  QBuffer device(&plan.bytes);
  if (!device.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&device, plan.format);
  if (!reader.canRead()) return nullptr;
  if (plan.cost < 0) {
    // Only headers the scan has vetted reach the decoder's own header read.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()) return nullptr;
    plan.width = declared.width();
    plan.height = declared.height();
    plan.cost = DecodedBytes(reader.imageFormat(), plan.width, plan.height);
  }
  if (plan.width < 1 || plan.height < 1) return nullptr;
  if (!WithinSideAndPixels(plan.width, plan.height) || plan.cost > kMaxDecodeBytes) {
    Report(status, ImageStatus::TooLarge);
    return nullptr;
  }
  if (plan.imageIndex > 0 && !reader.jumpToImage(plan.imageIndex)) return nullptr;
  if (plan.scaled.isValid()) {
    reader.setScaledSize(plan.scaled);
    reader.setQuality(100);  // below that Qt's JPEG reader trades quality for speed
  }
  QImage image;
  {
    const AllocationLimitScope limit(int(kMaxDecodeBytes >> 20));
    if (!reader.read(&image) || image.isNull()) return nullptr;
  }
  // Whatever the reader made of the file, what is kept stays within the limits.
  if (!WithinSideAndPixels(image.width(), image.height())) {
    Report(status, ImageStatus::TooLarge);
    return nullptr;
  }
  image = ToStraightArgb(std::move(image));
  if (image.isNull()) return nullptr;
  const int w = plan.scaled.isValid() ? plan.width : image.width(), h = plan.scaled.isValid() ? plan.height : image.height();
  Report(status, ImageStatus::Ok);
  return std::make_unique<RasterImage>(std::move(image), w, h);
}

std::unique_ptr<GpImage> LoadAt(const uint8_t* data, size_t size, ImageStatus* status, int fitSide) {
  Report(status, ImageStatus::Unreadable);
  if (!data || size == 0) return nullptr;
  if (DetectMetafile(data, size) != MetafileKind::None) {
    bool tooLarge = false;
    auto image = LoadMetafile(data, size, kMaxImageSide, &tooLarge);
    Report(status, image ? ImageStatus::Ok : tooLarge ? ImageStatus::TooLarge : ImageStatus::Unreadable);
    return image;
  }
  return LoadRasterAt(data, size, status, fitSide);
}

}  // namespace

std::unique_ptr<GpImage> LoadRasterFromMemory(const uint8_t* data, size_t size, ImageStatus* status) {
  return LoadRasterAt(data, size, status, kJpegWorkingSide);
}

std::unique_ptr<GpImage> LoadImageFromMemory(const uint8_t* data, size_t size, ImageStatus* status) {
  return LoadAt(data, size, status, kJpegWorkingSide);
}

std::unique_ptr<GpImage> LoadImageFromFile(const std::string& path, ImageStatus* status) {
  Report(status, ImageStatus::Unreadable);
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return nullptr;
  return LoadImageFromMemory(bytes.data(), bytes.size(), status);
}

std::unique_ptr<GpBitmap> LoadImageThumbnail(const std::string& path, int maxSide) {
  std::vector<uint8_t> bytes;
  if (maxSide < 1 || !ReadWholeFile(path, bytes)) return nullptr;
  const auto image = LoadAt(bytes.data(), bytes.size(), nullptr, maxSide);
  if (!image) return nullptr;
  const QSize fit = FitWithin(image->Width(), image->Height(), maxSide);
  return image->Thumbnail(fit.width(), fit.height());
}

std::unique_ptr<GpImage> CreateImageFromBitmap(const DibSection& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height(), bpp = bitmap.BPP();
  if (w > kMaxImageSide || h > kMaxImageSide) return nullptr;
  if (bpp == 32) {
    QImage image = ArgbCopyOf(bitmap);
    if (image.isNull()) return nullptr;
    bool anyAlpha = false;
    for (int y = 0; y < h && !anyAlpha; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < w && !anyAlpha; ++x) anyAlpha = (row[x] >> 24) != 0;
    }
    // A bitmap whose alpha is 0 throughout carries no alpha at all: it is opaque.
    if (!anyAlpha) {
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
      }
    }
    return std::make_unique<RasterImage>(std::move(image));
  }
  QImage image(w, h, QImage::Format_ARGB32);
  if (image.isNull()) return nullptr;
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = bitmap.ImageRow(y);
    auto* out = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) out[x] = bitmap.ColorOfValue(ReadRowValue(in, x, bpp)) | 0xFF000000u;
  }
  return std::make_unique<RasterImage>(std::move(image));
}

}  // namespace platform

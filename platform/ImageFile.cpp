#include "platform/ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <vector>

#include "platform/Composite.h"
#include "platform/FileIO.h"
#include "platform/Metafile.h"
#include "platform/QtBridge.h"

namespace platform {

namespace {

class RasterImage final : public GpImage {
 public:
  explicit RasterImage(QImage image) : GpImage(image.width(), image.height()), m_image(std::move(image)) {}

  std::unique_ptr<GpBitmap> Thumbnail(int w, int h) const override {
    auto out = GpBitmap::Create(w, h);
    if (!out) return nullptr;
    if (w == Width() && h == Height()) {
      // At its own size the picture is copied as it is, colours under alpha 0 included.
      for (int y = 0; y < h; ++y) std::memcpy(out->Row(y), m_image.constScanLine(y), size_t(w) * 4);
      return out;
    }
    const ConstArgbRows all{m_image.constBits(), ptrdiff_t(m_image.bytesPerLine()), Width(), Height()};
    CompositeArgb(out->Rows(), 0, 0, w, h, all, 0, 0, Width(), Height(), nullptr,
                  Interpolation::HighQualityBicubic);
    return out;
  }

 private:
  QImage m_image;  // straight-alpha ARGB32
};

// The formats the original platform's imaging library read, besides metafiles.
bool IsImportedFormat(const QByteArray& format) {
  static const char* const kFormats[] = {"png", "gif", "bmp", "jpeg", "jpg", "tiff", "tif", "ico"};
  for (const char* f : kFormats)
    if (format == f) return true;
  return false;
}

// Qt refuses images above its allocation limit; for the length of one read
// that limit is the one an image of the largest accepted size needs.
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

std::unique_ptr<GpImage> LoadRaster(const uint8_t* data, size_t size, ImageStatus* status) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer device(&bytes);
  if (!device.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&device);
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead() || !IsImportedFormat(reader.format())) return nullptr;
  // The declared size decides before a single pixel is decoded.
  const QSize declared = reader.size();
  if (!declared.isValid() || declared.isEmpty()) return nullptr;
  if (declared.width() > kMaxImageSide || declared.height() > kMaxImageSide) {
    Report(status, ImageStatus::TooLarge);
    return nullptr;
  }
  QImage image;
  {
    const AllocationLimitScope limit(int(int64_t(kMaxImageSide) * kMaxImageSide * 4 >> 20));
    if (!reader.read(&image) || image.isNull()) return nullptr;
  }
  // Whatever the reader made of the file, what is kept stays within the limit.
  if (image.width() > kMaxImageSide || image.height() > kMaxImageSide) {
    Report(status, ImageStatus::TooLarge);
    return nullptr;
  }
  image.convertTo(QImage::Format_ARGB32);
  if (image.isNull() || image.format() != QImage::Format_ARGB32) return nullptr;
  Report(status, ImageStatus::Ok);
  return std::make_unique<RasterImage>(std::move(image));
}

}  // namespace

std::unique_ptr<GpImage> LoadImageFromMemory(const uint8_t* data, size_t size, ImageStatus* status) {
  Report(status, ImageStatus::Unreadable);
  if (!data || size == 0) return nullptr;
  if (DetectMetafile(data, size) != MetafileKind::None) {
    bool tooLarge = false;
    auto image = LoadMetafile(data, size, kMaxImageSide, &tooLarge);
    Report(status, image ? ImageStatus::Ok : tooLarge ? ImageStatus::TooLarge : ImageStatus::Unreadable);
    return image;
  }
  return LoadRaster(data, size, status);
}

std::unique_ptr<GpImage> LoadImageFromFile(const std::string& path, ImageStatus* status) {
  Report(status, ImageStatus::Unreadable);
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return nullptr;
  return LoadImageFromMemory(bytes.data(), bytes.size(), status);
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

#include "platform/ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/Composite.h"
#include "platform/FileIO.h"
#include "platform/ImageDecode.h"
#include "platform/ImageFileScan.h"
#include "platform/Metafile.h"
#include "platform/QtBridge.h"
#include "platform/TiffRows.h"

namespace platform {

namespace {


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

  const QImage& Pixels() const { return m_image; }

 private:
  QImage m_image;  // straight-alpha ARGB32
};

// Qt refuses images above its allocation limit, which is the import's own.
// The limit is process-wide and reads run on several threads (the import,
// file previews), so it is set once, before the first read, and never put back.
void SetAllocationLimitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(int(kMaxDecodeBytes >> 20)); });
}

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

// Parts of another device read one after the other as one stream, so that a
// decoder sees only the parts of a file it may have without a copy of them.
// The source is read a window at a time: parts may be a few bytes each (a
// PNG of tiny image chunks, each behind one left out), and a seek and read
// of the source for every one of them would cost more than the decode.
class PartsDevice final : public QIODevice {
 public:
  PartsDevice(QIODevice& source, const std::vector<ByteRange>& parts) : m_source(source), m_parts(parts) {
    for (const ByteRange& part : m_parts) {
      m_starts.push_back(m_total);
      m_total += qint64(part.size);
    }
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return m_total; }

 protected:
  qint64 readData(char* out, qint64 most) override {
    qint64 done = 0;
    for (qint64 at = pos(); done < most && at < m_total;) {
      // The part holding position at, and where in it at lies.
      const size_t part = size_t(std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin()) - 1;
      const qint64 within = at - m_starts[part];
      const qint64 from = qint64(m_parts[part].offset) + within;
      if (!Holds(from) && !Fill(from)) return done > 0 ? done : -1;
      const qint64 n = std::min({most - done, qint64(m_parts[part].size) - within, m_windowAt + m_windowSize - from});
      std::memcpy(out + done, m_window.data() + (from - m_windowAt), size_t(n));
      done += n;
      at += n;
    }
    return done;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  static constexpr qint64 kWindowBytes = 256 << 10;

  bool Holds(qint64 from) const { return from >= m_windowAt && from < m_windowAt + m_windowSize; }

  // The window filled from the source at from: false when nothing can be read there.
  bool Fill(qint64 from) {
    m_window.resize(size_t(kWindowBytes));
    m_windowSize = 0;
    if ((m_source.pos() != from && !m_source.seek(from))) return false;
    const qint64 got = m_source.read(m_window.data(), kWindowBytes);
    if (got <= 0) return false;
    m_windowAt = from;
    m_windowSize = got;
    return true;
  }

  QIODevice& m_source;
  const std::vector<ByteRange> m_parts;
  std::vector<qint64> m_starts;
  qint64 m_total = 0;
  std::vector<char> m_window;
  qint64 m_windowAt = 0, m_windowSize = 0;
};

// A TIFF strip that decodes to more than this is read a row at a time.
constexpr int64_t kTiffRowsAbove = 16 << 20;

// What one read will be: the bytes the decoder gets, the picture's size, and
// what decoding it costs.
struct DecodePlan {
  QByteArray bytes;
  std::vector<ByteRange> parts;  // of the bytes, when the decoder gets those alone
  const char* format = nullptr;
  int width = 0, height = 0;
  int64_t cost = -1;    // -1: the decoder's own header read tells
  int64_t scanBlocks = 0;  // of a JPEG's scans, or the JPEG data of a TIFF
  bool tooManyScans = false;
  QSize scaled;         // a JPEG's reduced size
  int imageIndex = 0;   // the image of an icon file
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
      raw("png");
      return PngPixelChunks(data, size, plan.parts, plan.width, plan.height);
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
      plan.scanBlocks = frame.scanBlocks;
      plan.tooManyScans = frame.scans > kMaxJpegScans;
      return true;
    }
    case RasterKind::Bmp:
      raw("bmp");
      return true;
    case RasterKind::Tiff: {
      raw("tiff");
      // A directory the scan cannot read is refused: what it cannot weigh may cost anything.
      TiffImage tiff;
      if (!ScanTiff(data, size, tiff)) return false;
      plan.scanBlocks = tiff.jpegScanBlocks;
      plan.tooManyScans = tiff.jpegScans > kMaxJpegScans;
      return true;
    }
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

// One raster read, planned and weighed from the headers before anything is
// decoded.
class RasterRead {
 public:
  // False, with the reason in status, for a picture that cannot be read or
  // costs more than the limits allow. With decodeFrom, the decoder reads
  // that device, which holds the same bytes, so that the caller may let go
  // of its copy before decoding.
  bool Prepare(const uint8_t* data, size_t size, int fitSide, ImageStatus* status, QIODevice* decodeFrom = nullptr) {
    SetAllocationLimitOnce();
    Report(status, ImageStatus::Unreadable);
    if (!data || size == 0) return false;
    // An icon's image stored as PNG is read as the PNG it is, under its limits.
    IcoEntry entry;
    if (SniffRaster(data, size) == RasterKind::Ico && ChooseIcoEntry(data, size, entry) && entry.png) {
      data += entry.offset;
      size = entry.bytes;
    }
    if (!PlanDecode(data, size, fitSide, m_plan)) return false;
    QIODevice* source = decodeFrom;
    if (decodeFrom) {
      m_plan.bytes.clear();
    } else {
      m_buffer.setBuffer(&m_plan.bytes);
      if (!m_buffer.open(QIODevice::ReadOnly)) return false;
      source = &m_buffer;
    }
    m_source = source;
    if (!m_plan.parts.empty()) {
      m_parts.emplace(*source, m_plan.parts);
      if (!m_parts->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
      source = &*m_parts;
    }
    m_reader.setDevice(source);
    m_reader.setFormat(m_plan.format);
    if (!m_reader.canRead()) return false;
    if (m_plan.cost < 0) {
      // Only headers the scan has vetted reach the decoder's own header read.
      QSize declared = m_reader.size();
      // A BMP stored top row first declares a negative height.
      if (std::strcmp(m_plan.format, "bmp") == 0 && declared.height() < 0 && declared.height() > INT32_MIN)
        declared.setHeight(-declared.height());
      if (!declared.isValid() || declared.isEmpty()) return false;
      m_plan.width = declared.width();
      m_plan.height = declared.height();
      m_plan.cost = DecodedBytes(m_reader.imageFormat(), m_plan.width, m_plan.height);
    }
    if (m_plan.width < 1 || m_plan.height < 1) return false;
    if (!WithinSideAndPixels(m_plan.width, m_plan.height) || m_plan.cost > kMaxDecodeBytes || m_plan.tooManyScans ||
        m_plan.scanBlocks > kMaxJpegScanBlocks) {
      Report(status, ImageStatus::TooLarge);
      return false;
    }
    return true;
  }

  const DecodePlan& Plan() const { return m_plan; }

  std::unique_ptr<GpImage> Decode(ImageStatus* status) {
    if (m_plan.imageIndex > 0 && !m_reader.jumpToImage(m_plan.imageIndex)) return nullptr;
    if (m_plan.scaled.isValid()) {
      m_reader.setScaledSize(m_plan.scaled);
      m_reader.setQuality(100);  // below that Qt's JPEG reader trades quality for speed
    }
    QImage image;
    // A TIFF of large strips is read by rows; Qt would decode each strip whole beside the picture.
    const TiffRowsRead rows = std::strcmp(m_plan.format, "tiff") == 0 ? ReadTiffRows(*m_source, kTiffRowsAbove, image)
                                                                       : TiffRowsRead::NotThisKind;
    if (rows == TiffRowsRead::Failed) return nullptr;
    if (rows == TiffRowsRead::NotThisKind && (!m_reader.read(&image) || image.isNull())) return nullptr;
    // Some decoders keep a share of the image; without it the conversion below
    // works in the image's own memory instead of copying it.
    m_reader.setDevice(nullptr);
    // Whatever the reader made of the file, what is kept stays within the limits.
    if (!WithinSideAndPixels(image.width(), image.height())) {
      Report(status, ImageStatus::TooLarge);
      return nullptr;
    }
    image = ToStraightArgb(std::move(image));
    if (image.isNull()) return nullptr;
    const bool scaled = m_plan.scaled.isValid();
    const int w = scaled ? m_plan.width : image.width(), h = scaled ? m_plan.height : image.height();
    Report(status, ImageStatus::Ok);
    return std::make_unique<RasterImage>(std::move(image), w, h);
  }

 private:
  DecodePlan m_plan;
  QBuffer m_buffer;
  QIODevice* m_source = nullptr;  // the file's bytes, m_buffer or the caller's device
  std::optional<PartsDevice> m_parts;
  QImageReader m_reader;  // last: it reads the devices above until it goes
};

std::unique_ptr<GpImage> LoadRasterAt(const uint8_t* data, size_t size, ImageStatus* status, int fitSide) {
  RasterRead read;
  if (!read.Prepare(data, size, fitSide, status)) return nullptr;
  return read.Decode(status);
}

// The start of a file, from which its kind and what it can need are told.
constexpr size_t kHeadBytes = 64 << 10;
// Beyond what its pixels need, room for the chunks and segments a file may carry besides.
constexpr size_t kFileSlack = 16 << 20;

// The most bytes of a file, of which the first headSize are read, that a
// read under the limits can use: a sparse or padded file of a gigabyte is
// never read whole.
size_t BytesNeeded(const uint8_t* head, size_t headSize) {
  const auto clampSide = [](int64_t side) { return std::clamp<int64_t>(side, 0, kMaxImageSide); };
  // The largest picture the caps let through, at the given bytes per pixel.
  const int64_t capped = kMaxImagePixels;
  if (DetectMetafile(head, headSize) != MetafileKind::None) return kMaxMetafileBytes;
  switch (SniffRaster(head, headSize)) {
    case RasterKind::Png: {
      if (headSize < 33) return headSize;
      // The rows with their filter bytes, stored without compression, and an
      // interlaced picture's rows of every pass.
      const auto be32 = [&](size_t at) {
        return int64_t(head[at]) << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
      };
      const int64_t w = clampSide(be32(16)), h = clampSide(be32(20));
      const int64_t rows = std::min<int64_t>((w * head[24] * 4 + 7) / 8 * h + 16 * h, kMaxDecodeBytes);
      return PngBytesWanted(head, headSize, size_t(rows + rows / 64) + kFileSlack);
    }
    case RasterKind::Bmp: {
      if (headSize < 30) return headSize;
      const bool core = ReadLe32(head + 14) == 12;
      const int64_t w = clampSide(core ? ReadLe16(head + 18) : std::abs(int64_t(ReadSignedLe32(head + 18))));
      const int64_t h = clampSide(core ? ReadLe16(head + 20) : std::abs(int64_t(ReadSignedLe32(head + 22))));
      // Uncompressed rows of 32 bits at most, or run-length data of two bytes a pixel.
      const int64_t rows = std::min<int64_t>((w * 4 + 4) * h, kMaxDecodeBytes);
      return size_t(std::min<int64_t>(ReadLe32(head + 10), kFileSlack) + rows) + kFileSlack;
    }
    case RasterKind::Gif:
      return size_t(capped * 2) + kFileSlack;  // LZW codes of 12 bits at most, a pixel each
    case RasterKind::Jpeg:
      return size_t(capped * 4) + kFileSlack;
    case RasterKind::Tiff:
      return size_t(kMaxDecodeBytes) + kFileSlack;  // raw samples of the largest decode
    case RasterKind::Ico:
      return size_t(capped * 4) + kFileSlack;
    case RasterKind::None:
      break;
  }
  return headSize;
}

// The file, read no further than its kind can need, and left open.
bool ReadImageFile(const std::string& path, std::vector<uint8_t>& bytes, int& fd) {
  return ReadFileAsNeeded(
      path, bytes, kHeadBytes, [](const uint8_t* head, size_t size, int64_t) { return BytesNeeded(head, size); }, &fd);
}

std::unique_ptr<GpImage> LoadAt(const uint8_t* data, size_t size, ImageStatus* status, int fitSide,
                                MetafileDrawing* drawing) {
  Report(status, ImageStatus::Unreadable);
  if (!data || size == 0) return nullptr;
  if (DetectMetafile(data, size) != MetafileKind::None) {
    bool tooLarge = false;
    std::unique_ptr<GpImage> image;
    bool ok = false;
    if (drawing) {
      drawing->present = true;
      ok = ConvertMetafile(data, size, kMaxImageSide, drawing->width, drawing->height, &tooLarge, drawing->svg);
    } else {
      image = LoadMetafile(data, size, kMaxImageSide, &tooLarge);
      ok = bool(image);
    }
    Report(status, ok ? ImageStatus::Ok : tooLarge ? ImageStatus::TooLarge : ImageStatus::Unreadable);
    return image;
  }
  return LoadRasterAt(data, size, status, fitSide);
}

// A descriptor closed with its scope.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Decoders of these kinds read their file as they go (a PNG's pixel chunks
// through its parts): a large file of them
// is weighed from its bytes, which are then let go, and decoded from the
// open file itself, so that it costs no more than its decode.
constexpr size_t kDecodeFromFileAbove = 16 << 20;

std::unique_ptr<GpImage> LoadFileAt(const std::string& path, ImageStatus* status, int fitSide, MetafileDrawing* drawing) {
  Report(status, ImageStatus::Unreadable);
  std::vector<uint8_t> bytes;
  OpenFile file;
  if (!ReadImageFile(path, bytes, file.fd)) return nullptr;
  const RasterKind kind = SniffRaster(bytes.data(), bytes.size());
  struct stat st;
  // Only a file read whole is decoded from the file: the decoder never sees more than was weighed.
  const bool readAsItGoes = kind == RasterKind::Png || kind == RasterKind::Tiff || kind == RasterKind::Bmp;
  if (bytes.size() <= kDecodeFromFileAbove || !readAsItGoes || ::fstat(file.fd, &st) != 0 ||
      st.st_size != off_t(bytes.size()))
    return LoadAt(bytes.data(), bytes.size(), status, fitSide, drawing);
  QFile device;
  if (::lseek(file.fd, 0, SEEK_SET) != 0 || !device.open(file.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
    return nullptr;
  RasterRead read;
  if (!read.Prepare(bytes.data(), bytes.size(), fitSide, status, &device)) return nullptr;
  std::vector<uint8_t>().swap(bytes);
  return read.Decode(status);
}

}  // namespace

std::unique_ptr<GpImage> DecodeRasterHere(const uint8_t* data, size_t size, ImageStatus* status) {
  return LoadRasterAt(data, size, status, kJpegWorkingSide);
}

bool WeighRasterFromMemory(const uint8_t* data, size_t size, RasterWeight& weight) {
  RasterRead read;
  if (!read.Prepare(data, size, kJpegWorkingSide, nullptr)) return false;
  weight = RasterWeight{read.Plan().width, read.Plan().height, read.Plan().scanBlocks};
  return true;
}

std::unique_ptr<GpImage> DecodeImageHere(const uint8_t* data, size_t size, ImageStatus* status) {
  return LoadAt(data, size, status, kJpegWorkingSide, nullptr);
}

std::unique_ptr<GpImage> DecodeFileHere(const std::string& path, ImageStatus* status, int fitSide,
                                        MetafileDrawing* drawing) {
  return LoadFileAt(path, status, fitSide, drawing);
}

std::unique_ptr<GpBitmap> DecodeThumbnailHere(const std::string& path, int maxSide) {
  if (maxSide < 1) return nullptr;
  const auto image = LoadFileAt(path, nullptr, maxSide, nullptr);
  if (!image) return nullptr;
  const QSize fit = FitWithin(image->Width(), image->Height(), maxSide);
  return image->Thumbnail(fit.width(), fit.height());
}

std::unique_ptr<GpImage> MakeRasterImage(QImage argb, int w, int h) {
  if (argb.format() != QImage::Format_ARGB32 || argb.isNull() || w < 1 || h < 1) return nullptr;
  return std::make_unique<RasterImage>(std::move(argb), w, h);
}

const QImage* KeptPixels(const GpImage& image) {
  const auto* raster = dynamic_cast<const RasterImage*>(&image);
  return raster ? &raster->Pixels() : nullptr;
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

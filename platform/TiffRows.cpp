/*
 * Reads an 8-bit RGB or RGBA TIFF in strips into a QImage one scanline at a time. It opens the
 * file through libtiff's client interface, whose callbacks read and seek the caller's QIODevice.
 * ReadRows checks every tag the row loop relies on and answers NotThisKind for any other file.
 * ReadTiffRows wraps it and moves the device back to where it was when the file is left to another
 * reader.
 */
#include "platform/TiffRows.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// libtiff's callbacks over a Qt device that holds the file.
tmsize_t ReadProc(thandle_t handle, void* out, tmsize_t size) {
  // QIODevice::read gives -1 on an error, which libtiff takes as a failed read.
  return tmsize_t(static_cast<QIODevice*>(handle)->read(static_cast<char*>(out), qint64(size)));
}
// The file is opened for reading only; any write is refused.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* device = static_cast<QIODevice*>(handle);
  // SEEK_CUR counts from the current position, SEEK_END from the size, and anything else from the
  // start; a negative target or a refused seek gives libtiff (toff_t)-1.
  const qint64 base = whence == SEEK_CUR ? device->pos() : whence == SEEK_END ? device->size() : 0;
  const qint64 at = base + qint64(offset);
  return at >= 0 && device->seek(at) ? toff_t(at) : toff_t(-1);
}
// Nothing to close: the device belongs to the caller and outlives the TIFF handle.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return toff_t(static_cast<QIODevice*>(handle)->size()); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Lets unique_ptr close the TIFF on every return path.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

TiffRowsRead ReadRows(QIODevice& device, int64_t stripBytesAbove, QImage& out) {
  if (!device.seek(0)) return TiffRowsRead::NotThisKind;
  // "m": read through the callbacks, never a map of the file.
  const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpen("picture", "rm", &device, ReadProc, WriteProc, SeekProc,
                                                              CloseProc, SizeProc, MapProc, UnmapProc));
  if (!tiff) return TiffRowsRead::NotThisKind;
  TIFF* t = tiff.get();
  uint32_t w = 0, h = 0;
  uint16_t bits = 0, samples = 0, photometric = 0, planar = 0, orientation = 0, format = 0;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  // Tiled files are left to Qt; width, length and photometric must be present, while the other
  // tags fall back to libtiff's defaults.
  if (TIFFIsTiled(t) || !TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) ||
      !TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits) ||
      !TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
      !TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric) || !TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar) ||
      !TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation) ||
      !TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format) ||
      !TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extra))
    return TiffRowsRead::NotThisKind;
  // Alpha is taken only when there are exactly four samples and the single extra one is marked as
  // alpha.
  const bool alpha = samples == 4 && extraCount == 1 && extra &&
                     (extra[0] == EXTRASAMPLE_UNASSALPHA || extra[0] == EXTRASAMPLE_ASSOCALPHA);
  // The width bound keeps a 4-byte-a-pixel row within int. Only strips larger than stripBytesAbove
  // are read here: 8192 x 8192 RGBA in one strip decodes to 268,435,456 bytes.
  if (bits != 8 || photometric != PHOTOMETRIC_RGB || planar != PLANARCONFIG_CONTIG ||
      orientation != ORIENTATION_TOPLEFT || format != SAMPLEFORMAT_UINT || !(samples == 3 || alpha) || w == 0 ||
      h == 0 || w > uint32_t(INT32_MAX / 4) || h > uint32_t(INT32_MAX) || int64_t(TIFFStripSize(t)) <= stripBytesAbove)
    return TiffRowsRead::NotThisKind;
  const bool associated = alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;
  const tmsize_t rowBytes = TIFFScanlineSize(t);
  // Once the file is claimed, a row buffer too small for w x samples bytes is Failed, not
  // NotThisKind.
  if (rowBytes < tmsize_t(w) * samples) return TiffRowsRead::Failed;
  QImage image(int(w), int(h), QImage::Format_ARGB32);
  // A null image means its pixels could not be allocated.
  if (image.isNull()) return TiffRowsRead::Failed;
  std::vector<uint8_t> row;
  try {
    row.resize(size_t(rowBytes));
  } catch (const std::bad_alloc&) {
    return TiffRowsRead::Failed;
  }
  for (uint32_t y = 0; y < h; ++y) {
    // Rows are asked for in rising order, one by one, as libtiff's scanline reading of compressed
    // strips needs.
    if (TIFFReadScanline(t, row.data(), y, 0) < 0) return TiffRowsRead::Failed;
    auto* to = reinterpret_cast<uint32_t*>(image.scanLine(int(y)));
    const uint8_t* p = row.data();
    for (uint32_t x = 0; x < w; ++x, p += samples) {
      const uint32_t a = alpha ? p[3] : 255;
      uint32_t r = p[0], g = p[1], b = p[2];
      if (associated) {
        // Back to straight alpha, rounded, as Qt's conversion does.
        const QRgb straight = qUnpremultiply(qRgba(int(std::min(r, a)), int(std::min(g, a)), int(std::min(b, a)), int(a)));
        r = uint32_t(qRed(straight));
        g = uint32_t(qGreen(straight));
        b = uint32_t(qBlue(straight));
      }
      to[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  // out is written only after every row has been read.
  out = std::move(image);
  return TiffRowsRead::Read;
}

}  // namespace

TiffRowsRead ReadTiffRows(QIODevice& device, int64_t stripBytesAbove, QImage& out) {
  const qint64 start = device.pos();
  const TiffRowsRead read = ReadRows(device, stripBytesAbove, out);
  // Another reader goes on from where it was.
  if (read == TiffRowsRead::NotThisKind && !device.seek(start)) return TiffRowsRead::Failed;
  return read;
}

}  // namespace platform

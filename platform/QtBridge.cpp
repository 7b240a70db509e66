/*
 * Converts colours to and from Qt colours, and bitmaps to and from QImages, either as images laid
 * over the bitmap's own memory or as row-by-row copies. Copies read rows through ImageRow, so they
 * come out top-down. Images over memory keep the stored order and are drawn on through
 * ImageToMemoryTransform.
 */
#include "platform/QtBridge.h"

#include <cstring>

namespace platform {

QColor QColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF ColorRefOf(const QColor& c) { return RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

QImage ArgbImageOver(DibSection& bitmap) {
  if (bitmap.BPP() != 32) return QImage();
  return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_ARGB32);
}

// Maps (x, y) to (x, height - y): with height 10, y = 0 lands at 10 and y = 10 at 0.
QTransform ImageToMemoryTransform(int height) { return QTransform(1, 0, 0, -1, 0, height); }

QImage ArgbCopyOf(const DibSection& bitmap) {
  QImage img;
  ArgbCopyOf(bitmap, img);
  return img;
}

bool ArgbCopyOf(const DibSection& bitmap, QImage& image, QImage::Format format) {
  if (bitmap.BPP() != 32) return false;
  // The image is rebuilt only on a size or format change, so repeated copies into one image reuse
  // its memory.
  if (image.width() != bitmap.Width() || image.height() != bitmap.Height() || image.format() != format)
    image = QImage(bitmap.Width(), bitmap.Height(), format);
  if (image.isNull()) return false;
  // Only Width() * 4 bytes move per row, because the two sides may pad their rows differently.
  for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(image.scanLine(y), bitmap.ImageRow(y), size_t(bitmap.Width()) * 4);
  return true;
}

bool CopyArgbInto(const QImage& image, DibSection& bitmap) {
  if (bitmap.BPP() != 32 || image.width() != bitmap.Width() || image.height() != bitmap.Height()) return false;
  // Any other format is converted first, so each source row holds the four bytes per pixel that
  // memcpy expects.
  const QImage src = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(bitmap.ImageRow(y), src.constScanLine(y), size_t(bitmap.Width()) * 4);
  return true;
}

QImage RgbImageOver(DibSection& bitmap) {
  if (bitmap.BPP() != 24) return QImage();
  return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_BGR888);
}

QImage RgbCopyOf(const DibSection& bitmap) {
  if (bitmap.BPP() != 24) return QImage();
  // Widened to the screen's 32-bit pixels here: Qt converts a 3-byte image on
  // every paint, and for a tall one starts a pool of threads to do it, which
  // costs the first paint more than the conversion itself.
  QImage img(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  if (img.isNull()) return img;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* bgr = bitmap.ImageRow(y);
    auto* out = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x, bgr += 3)
      out[x] = 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
  }
  return img;
}

}  // namespace platform

// GDI+-style 32-bit bitmaps for the antialiased and scaled drawing paths. A
// bitmap owns top-down straight-alpha pixels (0xAARRGGBB, the byte order of
// the editor's 32-bit bitmaps); handing a bitmap's pixels over is a copy, top
// image row first, so both agree on image coordinates.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>

#include "platform/Composite.h"
#include "platform/Gdi.h"

namespace platform {

class GpBitmap {
 public:
  // Transparent black; null for a side below 1 or beyond the bitmap memory cap.
  static std::unique_ptr<GpBitmap> Create(int width, int height);
  // A copy of a 32-bit bitmap's pixels; null for another depth.
  static std::unique_ptr<GpBitmap> FromDib(const DibSection& dib);

  int Width() const { return m_image.width(); }
  int Height() const { return m_image.height(); }
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(m_image.scanLine(y)); }
  const uint32_t* Row(int y) const { return reinterpret_cast<const uint32_t*>(m_image.constScanLine(y)); }
  ArgbRows Rows();
  ConstArgbRows Rows() const;

  // The pixels as a straight-alpha QImage::Format_ARGB32 over the same memory,
  // for QPainter. Keep its size and format.
  QImage& Image() { return m_image; }
  const QImage& Image() const { return m_image; }

 private:
  GpBitmap() = default;
  QImage m_image;
};

// Copies the block (0, 0, dib width, dib height) of the bitmap into a 32-bit
// dib. False, with nothing written, when the dib is not 32 bits per pixel or
// the bitmap is smaller than the dib.
bool CopyBitmapToDib(const GpBitmap& bitmap, DibSection& dib);

// Draws the source rectangle of src (image coordinates) into the destination
// rectangle, each source pixel recoloured by matrix (null: unchanged) and
// composited source-over on the destination's pixels; the same as CompositeArgb.
void DrawImage(GpBitmap& dst, int x, int y, int w, int h, const GpBitmap& src, int sx, int sy, int sw, int sh,
               Interpolation mode, const ColorMatrix* matrix = nullptr);
// Onto the bitmap of a drawing context of any depth; false without a bitmap.
bool DrawImage(Dc& dst, int x, int y, int w, int h, const GpBitmap& src, int sx, int sy, int sw, int sh,
               Interpolation mode, const ColorMatrix* matrix = nullptr);

}  // namespace platform

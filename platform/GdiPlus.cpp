/*
 * Wraps a 32-bit ARGB QImage as a bitmap that is size-checked on creation, copied to and from
 * 32-bit dibs one row at a time, and handed as row views to the shared compositing routines.
 */
#include "platform/GdiPlus.h"

#include <cstring>

namespace platform {

std::unique_ptr<GpBitmap> GpBitmap::Create(int width, int height) {
  // The product is taken in 64 bits so large sides cannot overflow int; 50000 x 50000 x 4 is
  // 10^10.
  if (width < 1 || height < 1 || int64_t(width) * height * 4 > kMaxBitmapBytes) return nullptr;
  std::unique_ptr<GpBitmap> b(new GpBitmap());
  b->m_image = QImage(width, height, QImage::Format_ARGB32);
  // Failed allocation inside QImage yields a null image, reported here as null.
  if (b->m_image.isNull()) return nullptr;
  b->m_image.fill(0u);
  return b;
}

std::unique_ptr<GpBitmap> GpBitmap::FromDib(const DibSection& dib) {
  if (dib.BPP() != 32) return nullptr;
  auto b = Create(dib.Width(), dib.Height());
  if (!b) return nullptr;
  // Copied row by row, so row padding on either side is never copied.
  for (int y = 0; y < dib.Height(); ++y) std::memcpy(b->Row(y), dib.ImageRow(y), size_t(dib.Width()) * 4);
  return b;
}

ArgbRows GpBitmap::Rows() {
  return ArgbRows{m_image.bits(), ptrdiff_t(m_image.bytesPerLine()), Width(), Height()};
}

ConstArgbRows GpBitmap::Rows() const {
  return ConstArgbRows{m_image.constBits(), ptrdiff_t(m_image.bytesPerLine()), Width(), Height()};
}

bool CopyBitmapToDib(const GpBitmap& bitmap, DibSection& dib) {
  // Only the dib-sized block is read, so the bitmap may be larger.
  if (dib.BPP() != 32 || bitmap.Width() < dib.Width() || bitmap.Height() < dib.Height()) return false;
  for (int y = 0; y < dib.Height(); ++y) std::memcpy(dib.ImageRow(y), bitmap.Row(y), size_t(dib.Width()) * 4);
  return true;
}

void DrawImage(GpBitmap& dst, int x, int y, int w, int h, const GpBitmap& src, int sx, int sy, int sw, int sh,
               Interpolation mode, const ColorMatrix* matrix) {
  CompositeArgb(dst.Rows(), x, y, w, h, src.Rows(), sx, sy, sw, sh, matrix, mode);
}

bool DrawImage(Dc& dst, int x, int y, int w, int h, const GpBitmap& src, int sx, int sy, int sw, int sh,
               Interpolation mode, const ColorMatrix* matrix) {
  return DrawArgbImage(dst, x, y, w, h, src.Rows(), sx, sy, sw, sh, matrix, mode);
}

}  // namespace platform

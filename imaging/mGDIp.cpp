/*
 * Bridges cDIB bitmaps to the platform drawing services: each function first checks with Holds32
 * that the bitmap holds a 32-bit image, then hands its rows to the platform compositor or bitmap
 * copier. Nothing is kept between calls.
 */
#include "imaging/mGDIp.h"

#include "imaging/cDIB.h"
#include "platform/Composite.h"

using platform::Interpolation;

namespace mGDIp {

namespace {

// Every entry point refuses a bitmap without an image or with another depth.
bool Holds32(const cDIB& d) { return d.hDIB() && d.BPP() == 32; }

}  // namespace

int DrawDIB32(const cDIB& oDIB, platform::Dc* hdc, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc,
              int nSrcWidth, int nSrcHeight, uint8_t Alpha, bool Blend, bool Interpolate) {
  (void)Blend;
  if (!Holds32(oDIB) || !hdc) return 0;
  if (nSrcWidth == 0) nSrcWidth = oDIB.Width();
  if (nSrcHeight == 0) nSrcHeight = oDIB.Height();
  // Alpha 255 gives scale 1.0, an identity matrix, so the compositor leaves pixels unrecoloured;
  // 128 scales each pixel's alpha by about 0.502.
  const platform::ColorMatrix m = platform::ColorMatrix::AlphaScale(Alpha / 255.0f);
  const bool ok = platform::DrawArgbImage(*hdc, X, Y, nWidth, nHeight, platform::ArgbRowsOf(*oDIB.hDIB()), xSrc,
                                          ySrc, nSrcWidth, nSrcHeight, &m,
                                          Interpolate ? Interpolation::HighQualityBicubic
                                                      : Interpolation::NearestNeighbor);
  return ok ? 1 : 0;
}

bool CreateBitmapFromDIB32(const cDIB& oDIB, std::unique_ptr<platform::GpBitmap>& hImage) {
  // Emptied first so that every failing path leaves hImage null.
  hImage.reset();
  if (!Holds32(oDIB)) return false;
  hImage = platform::GpBitmap::FromDib(*oDIB.hDIB());
  return hImage != nullptr;
}

// hImage is checked before the bitmap, so a null bitmap never reaches CopyBitmapToDib.
bool CopyBitmapToDIB32(cDIB& oDIB, const platform::GpBitmap* hImage) {
  if (!hImage || !Holds32(oDIB)) return false;
  return platform::CopyBitmapToDib(*hImage, *oDIB.hDIB());
}

bool ResampleDIB32(const cDIB& oDIBIn, cDIB& oDIBOut, bool HighQuality) {
  if (!Holds32(oDIBIn) || !Holds32(oDIBOut)) return false;
  // Drawing straight onto the target's rows gives what a copy, a draw and a
  // copy back would; the compositor reads a shared source as it was.
  platform::CompositeArgb(platform::ArgbRowsOf(*oDIBOut.hDIB()), 0, 0, oDIBOut.Width(), oDIBOut.Height(),
                          platform::ArgbRowsOf(static_cast<const platform::DibSection&>(*oDIBIn.hDIB())), 0, 0,
                          oDIBIn.Width(), oDIBIn.Height(), nullptr,
                          HighQuality ? Interpolation::HighQualityBicubic : Interpolation::NearestNeighbor);
  return true;
}

}  // namespace mGDIp

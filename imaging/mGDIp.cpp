#include "imaging/mGDIp.h"

#include "imaging/cDIB.h"
#include "platform/Composite.h"

namespace mGDIp {

int DrawDIB32(const cDIB& oDIB, platform::Dc* hdc, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc,
              int nSrcWidth, int nSrcHeight, uint8_t Alpha, bool Blend, bool Interpolate) {
  (void)Blend;
  if (oDIB.BPP() != 32 || !oDIB.hDIB() || !hdc) return 0;
  if (nSrcWidth == 0) nSrcWidth = oDIB.Width();
  if (nSrcHeight == 0) nSrcHeight = oDIB.Height();
  const bool ok = platform::DrawArgbImage(*hdc, X, Y, nWidth, nHeight, *oDIB.hDIB(), xSrc, ySrc, nSrcWidth,
                                          nSrcHeight, Alpha / 255.0f,
                                          Interpolate ? platform::Interpolation::HighQualityBicubic
                                                      : platform::Interpolation::NearestNeighbor);
  return ok ? 1 : 0;
}

}  // namespace mGDIp

// The bridge between 32-bit bitmaps and the antialiased imaging services.
#pragma once

#include <cstdint>

#include "platform/Gdi.h"

class cDIB;

namespace mGDIp {

// Alpha-blended drawing of a 32-bit bitmap: the source rectangle (top-down,
// 0 meaning the bitmap's own size) into the target rectangle, each pixel's
// alpha scaled by Alpha / 255. Blend is accepted and has no effect: the
// drawing always blends. 0 for a bitmap that is not 32 bits per pixel.
int DrawDIB32(const cDIB& oDIB, platform::Dc* hdc, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc,
              int nSrcWidth, int nSrcHeight, uint8_t Alpha, bool Blend, bool Interpolate);

}  // namespace mGDIp

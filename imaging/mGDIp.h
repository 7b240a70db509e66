// The bridge between 32-bit bitmaps and the antialiased imaging services:
// handing pixels to and from GDI+-style bitmaps, scaled copies and
// alpha-blended drawing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Gdi.h"
#include "platform/GdiPlus.h"

class cDIB;

namespace mGDIp {

// Alpha-blended drawing of a 32-bit bitmap: the source rectangle (top-down,
// 0 meaning the bitmap's own size) into the target rectangle, each pixel's
// alpha scaled by Alpha / 255, high-quality bicubic when Interpolate, else
// nearest. Blend is accepted and has no effect: the drawing always blends.
// 0 for a bitmap that is not 32 bits per pixel.
int DrawDIB32(const cDIB& oDIB, platform::Dc* hdc, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc,
              int nSrcWidth, int nSrcHeight, uint8_t Alpha, bool Blend, bool Interpolate);

// A new bitmap of the same size holding a copy of the pixels, the top-left
// pixel at (0, 0); it belongs to the caller. False, with hImage empty, when
// oDIB holds no 32-bit image.
bool CreateBitmapFromDIB32(const cDIB& oDIB, std::unique_ptr<platform::GpBitmap>& hImage);

// Copies the block (0, 0, oDIB width, oDIB height) of the bitmap into oDIB.
// False, with nothing written, when there is no bitmap, oDIB holds no 32-bit
// image or the bitmap is smaller than oDIB.
bool CopyBitmapToDIB32(cDIB& oDIB, const platform::GpBitmap* hImage);

// Draws oDIBIn scaled onto the whole of oDIBOut, composited over oDIBOut's
// pixels (clear it first for a plain scaled copy): high-quality bicubic when
// HighQuality, else nearest. False, with oDIBOut unchanged, when either holds
// no 32-bit image.
bool ResampleDIB32(const cDIB& oDIBIn, cDIB& oDIBOut, bool HighQuality);

}  // namespace mGDIp

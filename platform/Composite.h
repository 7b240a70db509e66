// Straight-alpha compositing of 32-bit B,G,R,A pixels, our own so that it is
// exact where it matters: a source of alpha 255 replaces the destination, a
// source of alpha 0 leaves it, and over a destination of alpha 0 the source
// colour passes unchanged.
#pragma once

#include <cstdint>

#include "platform/Gdi.h"

namespace platform {

// Source-over of straight-alpha 0xAARRGGBB pixels.
uint32_t SourceOver(uint32_t dst, uint32_t src);

// Source alpha scaled by a factor from 0 to 1, rounded.
inline uint32_t ScaleAlpha(uint32_t argb, float scale) {
  if (scale >= 1.0f) return argb;
  const uint32_t a = argb >> 24;
  const uint32_t s = scale <= 0.0f ? 0u : uint32_t(a * scale + 0.5f);
  return (argb & 0x00FFFFFFu) | ((s > 255 ? 255 : s) << 24);
}

enum class Interpolation { NearestNeighbor, HighQualityBicubic };

// Draws the source rectangle (top-down image coordinates) of a 32-bit bitmap
// into the destination rectangle of dst, each source pixel composited over the
// destination with its alpha times alphaScale. Indexed and 24-bit destinations
// count as opaque; their result maps back by the nearest-colour rule.
// Returns false when the source is not 32 bits per pixel.
bool DrawArgbImage(Dc& dst, int x, int y, int w, int h, const DibSection& src, int sx, int sy, int sw, int sh,
                   float alphaScale, Interpolation mode);

}  // namespace platform

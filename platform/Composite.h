// Straight-alpha compositing of 32-bit B,G,R,A pixels, our own so that it is
// exact where it matters: a source of alpha 255 replaces the destination, a
// source of alpha 0 leaves it, and over a destination of alpha 0 the source
// colour passes unchanged. Also the resampler behind every scaled 32-bit
// drawing (nearest, bilinear, high-quality bicubic), since Qt has no bicubic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// NearestNeighbor and Bilinear sample as GDI+ does (bilinear is not
// prefiltered); HighQualityBicubic widens its kernel when it shrinks, so every
// source pixel counts. Pixel centres map onto pixel centres throughout.
enum class Interpolation { NearestNeighbor, Bilinear, HighQualityBicubic };

// A 5 x 5 colour matrix applied as GDI+ applies one: the row vector
// (r, g, b, a, 1) with channels from 0 to 1, times the matrix.
struct ColorMatrix {
  float m[5][5] = {};
  static ColorMatrix Identity();
  // The identity with element [3][3] = scale: every alpha times scale.
  static ColorMatrix AlphaScale(float scale);
  bool IsIdentity() const;
};

// Rows of 32-bit straight-alpha pixels (0xAARRGGBB) in image order: row y
// starts at first + y * stride, so a negative stride walks bottom-up memory
// from the top image row down.
template <class Byte>
struct BasicArgbRows {
  Byte* first = nullptr;
  ptrdiff_t stride = 0;
  int width = 0, height = 0;
  using Pixel = std::conditional_t<std::is_const_v<Byte>, const uint32_t, uint32_t>;
  Pixel* Row(int y) const { return reinterpret_cast<Pixel*>(first + ptrdiff_t(y) * stride); }
  // Writable rows read as read-only ones.
  operator BasicArgbRows<const Byte>() const
    requires(!std::is_const_v<Byte>)
  {
    return {first, stride, width, height};
  }
};
using ArgbRows = BasicArgbRows<uint8_t>;
using ConstArgbRows = BasicArgbRows<const uint8_t>;

// The rows of a 32-bit bitmap, top image row first; empty for another depth.
ArgbRows ArgbRowsOf(DibSection& bitmap);
ConstArgbRows ArgbRowsOf(const DibSection& bitmap);

// Draws the source rectangle of src into the destination rectangle of dst
// (both top-down, clipped to the destination), each source pixel recoloured
// by matrix (null: unchanged) and composited source-over. Source samples
// whose centre falls outside src are skipped. The source may share memory
// with the destination: it is read as it was before the call. Runs in time
// linear in the pixels read and written; nothing is allocated per pixel.
void CompositeArgb(const ArgbRows& dst, int x, int y, int w, int h, const ConstArgbRows& src, int sx, int sy,
                   int sw, int sh, const ColorMatrix* matrix, Interpolation mode);

// The same onto the bitmap of a drawing context of any depth. A context's
// pixels count as opaque colour at every depth (at 32 bits whatever the alpha
// byte holds, since GDI fills leave it 0), so drawn pixels come out opaque;
// indexed results map back by the nearest-colour rule. Bitmap-to-bitmap
// drawing with straight alpha is CompositeArgb. False without a bitmap.
bool DrawArgbImage(Dc& dst, int x, int y, int w, int h, const ConstArgbRows& src, int sx, int sy, int sw, int sh,
                   const ColorMatrix* matrix, Interpolation mode);

// A 32-bit bitmap drawn with its alpha times alphaScale. Returns false when the
// source is not 32 bits per pixel.
bool DrawArgbImage(Dc& dst, int x, int y, int w, int h, const DibSection& src, int sx, int sy, int sw, int sh,
                   float alphaScale, Interpolation mode);

}  // namespace platform

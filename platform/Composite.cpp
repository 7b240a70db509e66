#include "platform/Composite.h"

#include <algorithm>
#include <vector>

namespace platform {

uint32_t SourceOver(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const uint32_t da = dst >> 24;
  if (da == 0) return src;
  // Work in units of 255 * 255 so that both colours weigh exactly.
  const uint32_t dw = da * (255 - sa);        // destination weight, scaled by 255
  const uint32_t outA255 = sa * 255 + dw;     // out alpha * 255
  auto channel = [&](int shift) {
    const uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
    return (sc * sa * 255 + dc * dw + outA255 / 2) / outA255;
  };
  const uint32_t outA = (outA255 + 127) / 255;
  return (outA << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

bool DrawArgbImage(Dc& dst, int x, int y, int w, int h, const DibSection& src, int sx, int sy, int sw, int sh,
                   float alphaScale, Interpolation mode) {
  (void)mode;
  DibSection* d = dst.Bitmap();
  if (src.BPP() != 32) return false;
  if (!d || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return true;
  const int dx0 = std::max(x, 0), dx1 = std::min(x + w, d->Width());
  const int dy0 = std::max(y, 0), dy1 = std::min(y + h, d->Height());
  if (dx0 >= dx1 || dy0 >= dy1) return true;
  // Pixel centres sample the source at (i + 0.5) * sw / w, so integer upscales give exact blocks.
  std::vector<int> cols(static_cast<size_t>(dx1 - dx0));
  for (int i = dx0; i < dx1; ++i) cols[size_t(i - dx0)] = sx + int((int64_t(i - x) * 2 + 1) * sw / (int64_t(w) * 2));
  const bool dst32 = d->BPP() == 32;
  for (int j = dy0; j < dy1; ++j) {
    const int sj = sy + int((int64_t(j - y) * 2 + 1) * sh / (int64_t(h) * 2));
    if (sj < 0 || sj >= src.Height()) continue;
    const auto* srow = reinterpret_cast<const uint32_t*>(src.ImageRow(sj));
    for (int i = dx0; i < dx1; ++i) {
      const int si = cols[size_t(i - dx0)];
      if (si < 0 || si >= src.Width()) continue;
      const uint32_t s = ScaleAlpha(srow[si], alphaScale);
      if ((s >> 24) == 0) continue;
      if (dst32) {
        d->SetValue(i, j, SourceOver(d->Value(i, j), s));
      } else {
        const uint32_t under = d->ColorOfValue(d->Value(i, j)) | 0xFF000000u;
        const uint32_t c = SourceOver(under, s);
        d->SetValue(i, j, d->ValueForColor(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
      }
    }
  }
  return true;
}

}  // namespace platform

/*
 * Copies a block between 32-bit images pixel by pixel. Source pixels whose RGB equals the key are
 * skipped; every other pixel is written fully opaque.
 */
#include "platform/TransparentBlt.h"

#include <algorithm>

namespace platform {

bool TransparentBlt(QImage& dst, int x, int y, int w, int h, const QImage& src, int sx, int sy, COLORREF key) {
  if (dst.depth() != 32 || src.depth() != 32) return false;
  // Clip the block to both images, moving source and target together.
  const int left = std::max({0, -x, -sx}), top = std::max({0, -y, -sy});
  const int right = std::min({w, dst.width() - x, src.width() - sx});
  const int bottom = std::min({h, dst.height() - y, src.height() - sy});
  const uint32_t keyRgb = ArgbOf(key);
  for (int j = top; j < bottom; ++j) {
    const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(sy + j));
    auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(y + j));
    for (int i = left; i < right; ++i) {
      const uint32_t p = in[sx + i];
      // Alpha plays no part in the key match, and every copied pixel is made opaque.
      if ((p & 0x00FFFFFFu) != keyRgb) out[x + i] = p | 0xFF000000u;
    }
  }
  return true;
}

}  // namespace platform

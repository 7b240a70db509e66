#include "platform/FocusRect.h"

#include <algorithm>

namespace platform {

namespace {

void Invert(QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height() || ((x + y) & 1)) return;
  auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
  row[x] ^= 0x00FFFFFFu;
}

}  // namespace

void DrawFocusRect(QImage& image, const RECT& rc) {
  if (rc.right <= rc.left || rc.bottom <= rc.top || image.depth() != 32) return;
  const int right = rc.right - 1, bottom = rc.bottom - 1;
  // Each outline pixel is inverted once, also where the sides meet or coincide.
  for (int x = rc.left; x <= right; ++x) {
    Invert(image, x, rc.top);
    if (bottom != rc.top) Invert(image, x, bottom);
  }
  for (int y = rc.top + 1; y < bottom; ++y) {
    Invert(image, rc.left, y);
    if (right != rc.left) Invert(image, right, y);
  }
}

}  // namespace platform

#include "platform/FocusRect.h"

#include <algorithm>

namespace platform {

namespace {

void Invert(QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
  row[x] ^= 0x00FFFFFFu;
}

// One walk for both outlines, so that dotted and solid agree on which pixels
// the outline has.
void InvertOutlinePixels(QImage& image, int left, int top, int right, int bottom, bool dotted) {
  if (right <= left || bottom <= top || image.depth() != 32) return;
  const auto invert = [&](int x, int y) {
    if (!dotted || !((x + y) & 1)) Invert(image, x, y);
  };
  const int last = right - 1, lowest = bottom - 1;
  // Each outline pixel is inverted once, also where the sides meet or coincide.
  for (int x = left; x <= last; ++x) {
    invert(x, top);
    if (lowest != top) invert(x, lowest);
  }
  for (int y = top + 1; y < lowest; ++y) {
    invert(left, y);
    if (last != left) invert(last, y);
  }
}

}  // namespace

void DrawFocusRect(QImage& image, const RECT& rc) {
  InvertOutlinePixels(image, rc.left, rc.top, rc.right, rc.bottom, true);
}

void InvertOutline(QImage& image, int left, int top, int right, int bottom) {
  InvertOutlinePixels(image, left, top, right, bottom, false);
}

void InvertPixel(QImage& image, int x, int y) {
  if (image.depth() == 32) Invert(image, x, y);
}

}  // namespace platform

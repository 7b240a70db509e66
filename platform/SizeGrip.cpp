#include "platform/SizeGrip.h"

#include <algorithm>

#include "platform/Edge.h"
#include "platform/SysColor.h"

namespace platform {

void DrawSizeGrip(QPainter& p, const RECT& rc) {
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  const QColor light = SysQColor(COLOR_BTNHIGHLIGHT), dark = SysQColor(COLOR_BTNSHADOW);
  // Three ridges, each a highlight line above two shadow lines, counted by the
  // distance d of a pixel from the corner along the anti-diagonal.
  const int size = std::min({w, h, 13});
  for (int dy = 0; dy < size; ++dy)
    for (int dx = 0; dx < size; ++dx) {
      const int d = dx + dy;
      if (d < 1 || d > 12) continue;
      const int m = d % 4;
      if (m == 0) continue;
      p.fillRect(rc.right - 1 - dx, rc.bottom - 1 - dy, 1, 1, m == 1 ? light : dark);
    }
}

}  // namespace platform

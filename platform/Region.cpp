/*
 * Builds plain and rounded-rectangle regions as QRegions and applies one as a widget's mask.
 * Rounded corners are built one row at a time: the cut for each row is measured once for the top
 * corners, then mirrored onto the bottom rows.
 */
#include "platform/Region.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

QRegion CreateRectRgn(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return QRegion();
  return QRegion(left, top, right - left, bottom - top);
}

QRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  const int w = right - 1 - left, h = bottom - 1 - top;
  if (w <= 0 || h <= 0) return QRegion();
  const int ew = std::clamp(ellipseWidth, 0, w), eh = std::clamp(ellipseHeight, 0, h);
  // An ellipse of 0 or 1 pixel rounds nothing, so the plain w x h rectangle is returned.
  if (ew <= 1 || eh <= 1) return CreateRectRgn(left, top, left + w, top + h);

  // Pixels cut from each end of the rows of the top corners, by row.
  const double cx = ew / 2.0, cy = eh / 2.0, rx = (ew - 1) / 2.0, ry = (eh - 1) / 2.0;
  std::vector<int> inset;
  // With ew = eh = 3, cx = cy = 1.5 and rx = ry = 1. In row 0, dy = -1, and cut 0 gives dx = -1,
  // which lies outside the ellipse. Cut 1 then ends the loop, so inset is {1}.
  for (int y = 0; y + 0.5 < cy; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    int cut = 0;
    while (cut + 0.5 < cx) {
      const double dx = (cut + 0.5 - cx) / rx;
      if (dx * dx + dy * dy <= 1.0) break;
      ++cut;
    }
    inset.push_back(cut);
  }
  QRegion region;
  for (int y = 0; y < h; ++y) {
    const int fromTop = y, fromBottom = h - 1 - y;
    // Bottom rows reuse the top's cuts, taken by distance from the nearer edge.
    const int k = std::min(fromTop, fromBottom);
    const int cut = k < int(inset.size()) ? inset[size_t(k)] : 0;
    if (w - 2 * cut > 0) region += QRect(left + cut, top + y, w - 2 * cut, 1);
  }
  return region;
}

void SetWindowRgn(QWidget& window, const QRegion& region) {
  if (region.isEmpty()) window.clearMask();
  else window.setMask(region);
}

}  // namespace platform

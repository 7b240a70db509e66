/*
 * Draws classic three-dimensional borders as one-pixel rings filled through QPainter in system
 * colours. The outer border takes the outermost ring and the inner border the ring one pixel
 * inside it.
 */
#include "platform/Edge.h"

#include "platform/SysColor.h"

namespace platform {

namespace {

// One ring: top and left in one colour, bottom and right in the other.
void Ring(QPainter& p, const RECT& rc, int topLeft, int bottomRight) {
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  const QColor tl = SysQColor(topLeft), br = SysQColor(bottomRight);
  p.fillRect(rc.left, rc.top, w, 1, tl);
  p.fillRect(rc.left, rc.top, 1, h, tl);
  // Right and bottom are exclusive, so the last row and column are at bottom - 1 and right - 1.
  p.fillRect(rc.left, rc.bottom - 1, w, 1, br);
  p.fillRect(rc.right - 1, rc.top, 1, h, br);
}

}  // namespace

void DrawEdge(QPainter& p, const RECT& rc, unsigned edge, unsigned flags) {
  // Nothing is drawn unless all four sides are asked for.
  if ((flags & BF_RECT) != BF_RECT) return;
  RECT r = rc;
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    if (edge & BDR_RAISEDOUTER) Ring(p, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    else Ring(p, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  // If both inner flags are set, raised wins.
  if (edge & BDR_RAISEDINNER) Ring(p, r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
  else if (edge & BDR_SUNKENINNER) Ring(p, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

}  // namespace platform

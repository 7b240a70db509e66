// Classic three-dimensional edges drawn on a control's outermost pixels, in
// the system colours: one-pixel borders (BDR_*) or two-pixel edges (EDGE_*).
#pragma once

#include <QPainter>

#include "platform/Gdi.h"
#include "platform/SysColor.h"

namespace platform {

constexpr unsigned BDR_RAISEDOUTER = 0x1;
constexpr unsigned BDR_SUNKENOUTER = 0x2;
constexpr unsigned BDR_RAISEDINNER = 0x4;
constexpr unsigned BDR_SUNKENINNER = 0x8;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_RECT = 0xF;

// Only whole rectangles (BF_RECT) are drawn. The rectangle's right and bottom
// edges are exclusive; it is not adjusted.
// The outer border takes the outermost ring, the inner one the ring inside it.
void DrawEdge(QPainter& p, const RECT& rc, unsigned edge, unsigned flags = BF_RECT);

}  // namespace platform

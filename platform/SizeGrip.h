// The classic size grip of a window's bottom-right corner: diagonal ridges in
// the system highlight and shadow colours.
#pragma once

#include <QPainter>

#include "platform/Gdi.h"

namespace platform {

// Draws the grip into the rectangle (right and bottom exclusive), anchored at
// its bottom-right corner; the rest of the rectangle is left as it is. Nothing
// for an empty rectangle.
void DrawSizeGrip(QPainter& p, const RECT& rc);

}  // namespace platform

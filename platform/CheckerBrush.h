// The one-pixel checkerboard brush of checked buttons and grid cursors: an
// 8 x 8 monochrome pattern whose rows alternate the bits 0xAA and 0x55.
#pragma once

#include <QBrush>

#include "platform/Gdi.h"

namespace platform {

// Row y of the pattern; bit 7 is the leftmost pixel.
constexpr uint8_t CheckerRow(int y) { return (y & 1) ? 0x55 : 0xAA; }

// The pattern as a brush: set bits (pixels with x + y even) take the
// background colour, clear bits the foreground colour, as a monochrome pattern
// brush paints with a context's text and background colours. Its (0, 0) lies
// at the painter's origin, so fills line up across the whole image.
QBrush CreateCheckerBrush(COLORREF foreground, COLORREF background);

}  // namespace platform

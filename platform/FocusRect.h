// The dotted focus outline of a control, drawn by inverting every other pixel
// of a rectangle's outline, so that drawing it twice leaves the image as it was.
#pragma once

#include <QImage>

#include "platform/Gdi.h"

namespace platform {

// Inverts the colour of the outline pixels of rc (its first and last rows and
// columns, right and bottom exclusive) whose x + y is even, clipped to the
// image. An empty rectangle draws nothing. The image must be 32 bits a pixel.
void DrawFocusRect(QImage& image, const RECT& rc);

}  // namespace platform

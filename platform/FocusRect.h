// The dotted focus outline of a control, drawn by inverting every other pixel
// of a rectangle's outline, so that drawing it twice leaves the image as it was.
// The same inversion, solid, draws marks over a picture that erase themselves.
#pragma once

#include <QImage>

#include "platform/Gdi.h"

namespace platform {

// Inverts the colour of the outline pixels of rc (its first and last rows and
// columns, right and bottom exclusive) whose x + y is even, clipped to the
// image. An empty rectangle draws nothing. The image must be 32 bits a pixel.
void DrawFocusRect(QImage& image, const RECT& rc);

// Inverts the colour of every outline pixel of the rectangle from (left, top)
// to (right, bottom), right and bottom exclusive, each once and clipped to the
// image. An empty rectangle draws nothing. The image must be 32 bits a pixel.
void InvertOutline(QImage& image, int left, int top, int right, int bottom);

// Inverts the colour of one pixel; nothing outside the image. The image must
// be 32 bits a pixel.
void InvertPixel(QImage& image, int x, int y);

}  // namespace platform

// Colour-keyed copies between 32-bit images: every pixel but those of the key
// colour is copied, so the key colour's pixels leave the target as it was.
#pragma once

#include <QImage>

#include "platform/Gdi.h"

namespace platform {

// Copies the w x h block at (sx, sy) of src to (x, y) of dst unscaled,
// clipped to both images, leaving out source pixels whose red, green and blue
// equal the key. Both images must be 32 bits a pixel; false otherwise.
bool TransparentBlt(QImage& dst, int x, int y, int w, int h, const QImage& src, int sx, int sy, COLORREF key);

}  // namespace platform

// Bridges between our 32-bit bitmaps and Qt's ARGB32 images, which share the
// byte order (B, G, R, A) and straight alpha but run top-down.
#pragma once

#include <QImage>
#include <QTransform>

#include "platform/Gdi.h"

namespace platform {

// An image laid over a 32-bit bitmap's own memory: its rows are the stored
// rows, bottom row first. Draw on it through ImageToMemoryTransform. Null for
// another depth.
QImage ArgbImageOver(DibSection& bitmap);
// Maps top-down image coordinates onto the stored rows.
QTransform ImageToMemoryTransform(int height);

// A top-down copy of a 32-bit bitmap (the image's top-left pixel is (0, 0)).
QImage ArgbCopyOf(const DibSection& bitmap);
// Copies a top-down image of the bitmap's size back into it; false on a size mismatch.
bool CopyArgbInto(const QImage& image, DibSection& bitmap);

}  // namespace platform

// Bridges between our 32-bit bitmaps and Qt's ARGB32 images, which share the
// byte order (B, G, R, A) and straight alpha but run top-down.
#pragma once

#include <QColor>
#include <QImage>
#include <QTransform>

#include "platform/Gdi.h"

namespace platform {

// A colour as an opaque Qt colour, and a Qt colour's red, green and blue as a colour.
QColor QColorOf(COLORREF c);
COLORREF ColorRefOf(const QColor& c);

// An image laid over a 32-bit bitmap's own memory: its rows are the stored
// rows, bottom row first. Draw on it through ImageToMemoryTransform. Null for
// another depth.
QImage ArgbImageOver(DibSection& bitmap);
// Maps top-down image coordinates onto the stored rows.
QTransform ImageToMemoryTransform(int height);

// A top-down copy of a 32-bit bitmap (the image's top-left pixel is (0, 0)).
QImage ArgbCopyOf(const DibSection& bitmap);
// The same copy into image, which keeps its memory when it already has the
// bitmap's size and the format asked (ARGB32, or RGB32 where the alpha bytes
// mean nothing); false for another depth or when no image can be made.
bool ArgbCopyOf(const DibSection& bitmap, QImage& image, QImage::Format format = QImage::Format_ARGB32);
// Copies a top-down image of the bitmap's size back into it; false on a size mismatch.
bool CopyArgbInto(const QImage& image, DibSection& bitmap);

// An image laid over a 24-bit bitmap's own memory (B, G, R bytes, bottom row
// first), for glyphs and edges drawn through ImageToMemoryTransform. Null for
// another depth.
QImage RgbImageOver(DibSection& bitmap);
// A top-down copy of a 24-bit bitmap, ready to be put on screen. Null for
// another depth.
QImage RgbCopyOf(const DibSection& bitmap);

}  // namespace platform

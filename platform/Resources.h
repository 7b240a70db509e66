// The program's own resources, drawn as pixel art in resources/*.art and
// compiled in: bitmaps and toolbar strips, cursors and icons, found by name.
#pragma once

#include <memory>
#include <string>

#include <QCursor>
#include <QImage>

#include "platform/Gdi.h"
#include "platform/Picture.h"

namespace platform {

struct ResourceArt {
  QImage image;        // ARGB32, transparent where the art says "none"
  QImage invertMask;   // cursors: pixels that invert the screen (null when none)
  int hotX = 0, hotY = 0;
};

// False when there is no resource of that name or its text is malformed.
bool LoadResourceArt(const std::string& name, ResourceArt& out);
// A bitmap resource as a 24-bit bitmap (null when missing).
std::unique_ptr<DibSection> LoadResourceBitmap(const std::string& name);
// A bitmap resource as a picture, as toolbars are built from (type 0 when missing).
Picture LoadResourcePicture(const std::string& name);
// A cursor resource with its hot spot (the arrow when missing).
QCursor LoadResourceCursor(const std::string& name);
// An icon resource with transparency (null when missing).
QImage LoadResourceIcon(const std::string& name);

}  // namespace platform

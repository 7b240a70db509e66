// The screen as the user sees it, grabbed once for a screen capture: the
// capture shows it frozen on a window of its own and copies areas out of it.
// Programs may not draw on or read each other's windows directly here, and
// some display servers (Wayland compositors) refuse the grab altogether.
#pragma once

#include <QImage>
#include <QRect>
#include <functional>

namespace platform {

struct ScreenShot {
  QImage image;    // opaque ARGB32 at the screen's own pixels; null when the grab was refused
  QRect geometry;  // the screen in the desktop's coordinates (logical pixels)
};

// The primary screen, whole.
ScreenShot GrabScreen();
// The primary screen's size in its own pixels.
QSize ScreenSize();

// Tests stand in for the display server: while a handler is set, GrabScreen
// returns its answer.
using ScreenGrabHandler = std::function<ScreenShot()>;
void SetScreenGrabHandler(ScreenGrabHandler handler);

}  // namespace platform

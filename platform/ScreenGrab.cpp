/*
 * Grabs the primary screen as an opaque ARGB32 image together with its geometry. When a handler
 * has been set through SetScreenGrabHandler, that handler answers instead. The handler lives in
 * one function-local static, which both calls share.
 */
#include "platform/ScreenGrab.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace platform {

namespace {
ScreenGrabHandler& Handler() {
  static ScreenGrabHandler handler;
  return handler;
}

QScreen* Primary() {
  // Null unless the running application is a QGuiApplication, so a console-only or absent
  // application yields an empty shot and an empty size.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}
}  // namespace

void SetScreenGrabHandler(ScreenGrabHandler handler) { Handler() = std::move(handler); }

ScreenShot GrabScreen() {
  if (Handler()) return Handler()();
  ScreenShot shot;
  QScreen* screen = Primary();
  if (!screen) return shot;
  shot.geometry = screen->geometry();
  const QPixmap pixels = screen->grabWindow(0);
  if (pixels.isNull()) return shot;
  shot.image = pixels.toImage().convertToFormat(QImage::Format_ARGB32);
  // A grab of a screen has no transparency, whatever the pixel format said.
  for (int y = 0; y < shot.image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(shot.image.scanLine(y));
    for (int x = 0; x < shot.image.width(); ++x) row[x] |= 0xFF000000u;
  }
  return shot;
}

QSize ScreenSize() {
  QScreen* screen = Primary();
  // The logical size times the device pixel ratio gives the size in device pixels.
  return screen ? screen->size() * screen->devicePixelRatio() : QSize();
}

}  // namespace platform

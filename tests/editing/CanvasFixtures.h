// A canvas control over a document built in code, with synthetic mouse input
// on its picture box and counters of its events.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "editing/ucIconCanvas.h"
#include "imaging/cIcon.h"

namespace canvasfx {

// The 0x00RRGGBB value a 32-bit pixel of a COLORREF holds, alpha ignored.
inline uint32_t Rgb(uint32_t colorref) {
  return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}
inline uint32_t SurfaceAt(const ucIconCanvas& c, int x, int y) { return c.CanvasSurface().hDIB()->Value(x, y) & 0xFFFFFF; }
inline uint32_t BufferAt(const ucIconCanvas& c, int x, int y) { return c.RenderBuffer().hDIB()->Value(x, y) & 0xFFFFFF; }

struct Canvas : ::testing::Test {
  cIcon icon;
  ucIconCanvas canvas;
  std::vector<std::string> events;

  Canvas() {
    QObject::connect(&canvas, &ucIconCanvas::MouseDown, [this](int, int, int, int, bool) { events.push_back("MouseDown"); });
    QObject::connect(&canvas, &ucIconCanvas::MouseMove, [this](int, int, int, int, bool) { events.push_back("MouseMove"); });
    QObject::connect(&canvas, &ucIconCanvas::MouseUp, [this](int, int, int, int, bool) { events.push_back("MouseUp"); });
    QObject::connect(&canvas, &ucIconCanvas::MouseOut, [this] { events.push_back("MouseOut"); });
    QObject::connect(&canvas, &ucIconCanvas::IconChange, [this] { events.push_back("IconChange"); });
    QObject::connect(&canvas, &ucIconCanvas::CanvasChange, [this] { events.push_back("CanvasChange"); });
    QObject::connect(&canvas, &ucIconCanvas::SelectionChange, [this] { events.push_back("SelectionChange"); });
    canvas.CanvasEx.SetColorScreen(16435350);
  }

  // One format of w x h at bpp in a fresh document, shown in a control of cw x ch.
  void Load(int w, int h, int bpp, int cw = 250, int ch = 250) {
    icon.Destroy();
    icon.AddFormat(int16_t(w), int16_t(h), bpp);
    canvas.resize(cw, ch);
    canvas.SetIconSource(icon);
    canvas.SetIconImageIndex(0);
    canvas.Initialize();
    events.clear();
  }
  cDIB& XOR() { return icon.oXORDIB(0); }
  cDIB& AND() { return icon.oANDDIB(0); }

  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& e : events) n += e == name;
    return n;
  }

  // Picture-box position of the centre of image pixel (x, y).
  QPointF At(int x, int y) const {
    const int z = canvas.Zoom();
    return QPointF(2 + x * z + z / 2, 2 + y * z + z / 2);
  }
  static Qt::MouseButton QtButton(int b) {
    return b == 2 ? Qt::RightButton : b == 4 ? Qt::MiddleButton : b == 1 ? Qt::LeftButton : Qt::NoButton;
  }
  void Send(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* pic = canvas.picCanvas();
    QMouseEvent e(type, pos, pic->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(pic, &e);
  }
  void Press(QPointF p, int b = 1) { Send(QEvent::MouseButtonPress, p, QtButton(b), QtButton(b)); }
  void Move(QPointF p, int b = 1) { Send(QEvent::MouseMove, p, Qt::NoButton, QtButton(b)); }
  void Hover(QPointF p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  void Release(QPointF p, int b = 1) { Send(QEvent::MouseButtonRelease, p, QtButton(b), Qt::NoButton); }
  // A drag from one image pixel to another, through the pixels between.
  void Drag(int x0, int y0, int x1, int y1, int b = 1) {
    Press(At(x0, y0), b);
    Move(At(x1, y1), b);
    Release(At(x1, y1), b);
  }
};

}  // namespace canvasfx

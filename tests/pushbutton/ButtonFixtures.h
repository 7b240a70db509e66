// A push button on a shown host window, with its events logged and its
// surface read back as COLORREF values.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/SysColor.h"
#include "pushbutton/kavobutton.h"
#include "tests/widgets/MouseKeyInput.h"

namespace button_test {

// The surface pixel as a COLORREF (0x00BBGGRR).
inline uint32_t Px(const kavobutton& b, int x, int y) {
  const QRgb c = b.Surface().pixel(x, y);
  return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16);
}

inline uint32_t Sys(int index) { return platform::GetSysColor(index); }

// An image of one colour (transparent unless given), for pictures whose
// pixels do not matter.
inline QImage Filled(int w, int h, QColor color = Qt::transparent) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(color);
  return img;
}

// Every event the button raises, in order: "Click", "Down 1", "KeyUp 32"...
struct EventLog {
  std::vector<std::string> events;
  explicit EventLog(kavobutton& b) {
    auto add = [this](const std::string& s) { events.push_back(s); };
    QObject::connect(&b, &kavobutton::Click, [add] { add("Click"); });
    QObject::connect(&b, &kavobutton::DblClick, [add] { add("DblClick"); });
    QObject::connect(&b, &kavobutton::MouseEnter, [add] { add("Enter"); });
    QObject::connect(&b, &kavobutton::MouseLeave, [add] { add("Leave"); });
    QObject::connect(&b, &kavobutton::MouseMove, [add](int, int, float, float) { add("Move"); });
    QObject::connect(&b, &kavobutton::MouseDown,
                     [add](int button, int, float, float) { add("Down " + std::to_string(button)); });
    QObject::connect(&b, &kavobutton::MouseUp,
                     [add](int button, int, float, float) { add("Up " + std::to_string(button)); });
    QObject::connect(&b, &kavobutton::KeyDown, [add](int key, int) { add("KeyDown " + std::to_string(key)); });
    QObject::connect(&b, &kavobutton::KeyUp, [add](int key, int) { add("KeyUp " + std::to_string(key)); });
  }
  std::string Text() const {
    std::string s;
    for (const auto& e : events) s += (s.empty() ? "" : ", ") + e;
    return s;
  }
  int Count(const std::string& name) const { return int(std::count(events.begin(), events.end(), name)); }
  void Clear() { events.clear(); }
};

// The shared synthetic input, with a plain move holding no button: the button
// tests hover far more than they drag.
inline void Move(QWidget& w, QPointF pos, Qt::MouseButtons held = Qt::NoButton) { test_input::Move(&w, pos, held); }
inline void Press(QWidget& w, QPointF pos, Qt::MouseButton b = Qt::LeftButton) { test_input::Press(&w, pos, b); }
inline void Release(QWidget& w, QPointF pos, Qt::MouseButton b = Qt::LeftButton) { test_input::Release(&w, pos, b); }
inline void DoubleClick(QWidget& w, QPointF pos, Qt::MouseButton b = Qt::LeftButton) {
  test_input::DoubleClick(&w, pos, b);
}
// Key events carry a timestamp as the window system gives them; unless a test
// names one, each event is 10 ms after the one before.
inline quint64 NextKeyTime() {
  static quint64 time = 1000;
  return time += 10;
}
inline void SendKey(QWidget& w, QEvent::Type type, int key, Qt::KeyboardModifiers mods, bool autoRepeat,
                    quint64 time) {
  QKeyEvent e(type, key, mods, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
  e.setTimestamp(time);
  QCoreApplication::sendEvent(&w, &e);
}
inline void KeyPress(QWidget& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
  SendKey(w, QEvent::KeyPress, key, mods, autoRepeat, NextKeyTime());
}
// Lets the button's waiting Space release run out, as it does when no
// repeated press follows.
inline void AwaitSpaceRelease(QWidget& w) {
  QPointer<kavobutton> b(qobject_cast<kavobutton*>(&w));
  QElapsedTimer waited;
  waited.start();
  while (b && b->SpaceReleaseWaiting() && waited.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}
// A release with nothing behind it: the control has handled it on return.
inline void KeyRelease(QWidget& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
  QPointer<QWidget> alive(&w);
  SendKey(w, QEvent::KeyRelease, key, mods, autoRepeat, NextKeyTime());
  if (alive) AwaitSpaceRelease(*alive);
}
// Sends a plain event, and delivers what the widget queued for itself while
// handling it (a button raises MouseLeave so).
inline void Send(QWidget& w, QEvent::Type type) {
  QPointer<QWidget> alive(&w);
  QEvent e(type);
  QCoreApplication::sendEvent(&w, &e);
  if (alive) QCoreApplication::sendPostedEvents(alive);
}
inline void Focus(QWidget& w, bool in) {
  QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(&w, &e);
}

// A host window of a known background colour with one button on it, shown;
// the window counts as active once Activate() has run.
class ButtonTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kHostColor = 0x1E140A;  // red 10, green 20, blue 30

  void SetUp() override {
    QPalette pal = host.palette();
    pal.setColor(host.backgroundRole(), QColor(10, 20, 30));
    host.setPalette(pal);
    host.resize(300, 120);
    b = new kavobutton(&host);
    b->resize(75, 25);
    host.show();
  }
  void Activate() { Send(host, QEvent::WindowActivate); }
  void Deactivate() { Send(host, QEvent::WindowDeactivate); }
  QPointF Inside() const { return QPointF(b->width() / 2.0, b->height() / 2.0); }
  QPointF Outside() const { return QPointF(b->width() + 20.0, b->height() / 2.0); }
  void Hover() { Move(*b, Inside()); }
  // A look with no caption, so that fixed pixels are the style's own.
  void Look(int style, int w, int h) {
    b->resize(w, h);
    b->SetButtonStyle(style);
    b->SetCaption("");
  }

  QWidget host;
  kavobutton* b = nullptr;
};

}  // namespace button_test

// Synthetic mouse and key input sent straight to a widget, for headless tests.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace test_input {

// sendEvent delivers the event at once, without the event queue, so the widget has handled it when
// the call returns. The global position comes from the widget's own mapping.
inline void Mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
  QCoreApplication::sendEvent(w, &e);
}
// The pressed button is both the button that changed and the only one held.
inline void Press(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Mouse(w, QEvent::MouseButtonPress, pos, b, b, mods);
}
// No button changes on a move. held defaults to the left button, so a plain Move continues a left
// drag.
inline void Move(QWidget* w, QPointF pos, Qt::MouseButtons held = Qt::LeftButton) {
  Mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
// After the release no button is held.
inline void Release(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}
inline void DoubleClick(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonDblClick, pos, b, b);
}
// A full click as the platform delivers it.
inline void Click(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton) {
  Press(w, pos, b);
  Release(w, pos, b);
}

// Only the press's acceptance is returned; the release's is dropped.
inline bool Key(QWidget* w, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(w, &release);
  return press.isAccepted();
}
// Types each character of the text as one key.
inline void Type(QWidget* w, const QString& text) {
  // A digit maps to Qt::Key_0 plus its value, so '7' gives Key_7. Other characters use their
  // upper-case code, so 'a' gives 0x41, Qt::Key_A, while the event text keeps the original 'a'.
  for (QChar c : text) Key(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode()), QString(c));
}

}  // namespace test_input

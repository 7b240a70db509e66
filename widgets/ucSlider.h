// A horizontal slider for a byte value: a white-to-black track in a sunken
// frame with a raised thumb that the left button drags; a right click asks
// for an exact value.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Gdi.h"

class ucSlider : public QWidget {
  Q_OBJECT

 public:
  // Shows a prompt with a default text; returns the answer, "" when cancelled.
  using InputBoxFunction = std::function<std::string(QWidget* parent, const std::string& prompt, const std::string& defaultText)>;

  explicit ucSlider(QWidget* parent = nullptr, bool Enabled = true);

  void Refresh();

  uint8_t Value() const { return m_value; }
  void SetValue(uint8_t New_Value);
  int Max() const { return m_max; }
  void SetMax(int New_Max) { m_max = New_Max; }
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool New_Enabled);

  // Replaces the modal input box (tests answer it without a dialog).
  void SetInputBox(InputBoxFunction f) { m_inputBox = std::move(f); }

  // Where the thumb is now, in client pixels (right and bottom exclusive).
  platform::RECT ThumbRect() const { return m_thumb; }

 signals:
  void Change(uint8_t Value);
  void MouseDown();
  void MouseUp();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

 private:
  int pvTravel() const { return width() - 9; }
  int pvThumbLeftFor(double value, double divisor) const;
  void pvDragTo(double x);
  void pvAskValue();

  uint8_t m_value = 0;
  int m_lastSet = 0;  // the last value given to SetValue
  int m_max = 100;
  platform::RECT m_thumb{1, 1, 8, 0};
  int m_grab = 0;
  bool m_dragging = false;
  QImage m_image;
  InputBoxFunction m_inputBox;
};

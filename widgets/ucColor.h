// A small colour swatch: one colour blended by an alpha value over a 4-pixel
// grey-and-white checkerboard inside a sunken one-pixel frame, optionally with
// the screen-colour icon on top. A release inside raises Click; the host
// decides what a click means.
#pragma once

#include <QCursor>
#include <QWidget>
#include <cstdint>

#include "imaging/cDIB.h"

class QLabel;

class ucColor : public QWidget {
  Q_OBJECT

 public:
  // The designed values: Color 0, Enabled, PickColorCursor and IsColorScreen off.
  explicit ucColor(QWidget* parent = nullptr, uint32_t Color = 0, bool Enabled = true, bool PickColorCursor = false,
                   bool IsColorScreen = false);
  ~ucColor() override;

  void Refresh();

  // COLORREF 0x00BBGGRR; a value with the high bit set (a system colour) is ignored.
  uint32_t Color() const { return m_color; }
  void SetColor(uint32_t New_BackColor);
  // Takes effect on the next Refresh.
  uint8_t Alpha() const { return m_alpha; }
  void SetAlpha(uint8_t New_Alpha);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool New_Enabled) { setEnabled(New_Enabled); }
  bool PickColorCursor() const { return m_pickColorCursor; }
  void SetPickColorCursor(bool New_PickColorCursor);
  bool IsColorScreen() const { return m_isColorScreen; }
  void SetIsColorScreen(bool New_IsColorScreen);

  // The swatch as drawn (client size), for hosts and tests.
  QImage RenderedImage() const;
  // The child showing the screen-colour icon.
  QWidget* ScreenIcon() const;

 signals:
  // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt.
  void Click(int Button, int Shift);
  void ColorChange();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void pvBuildPalette();
  void pvResize();

  uint32_t m_color = 0;
  uint8_t m_alpha = 255;
  bool m_pickColorCursor = false;
  bool m_isColorScreen = false;
  cDIB m_swatch;  // 1 bit per pixel, the two blended colours as its table
  cDIB m_buffer;  // the client area as drawn
  int m_clientW = 0, m_clientH = 0;
  int m_iconW = 0, m_iconH = 0;
  bool m_pressOnIcon = false;
  QCursor m_pickCursor;
  QLabel* iScreen = nullptr;
};

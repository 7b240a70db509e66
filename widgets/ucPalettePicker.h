// The palette grid: up to 256 colours in 8 columns and 32 rows of sunken
// cells, entry i in row i / 8 and column i % 8; cells past the last entry show
// a checkerboard. Clicks pick colour A (left) or B (right), hovering reports
// the colour under the pointer, and a blinking frame can mark one cell.
#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "platform/Gdi.h"

class ucPalettePicker : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCellWidth = 11;

  explicit ucPalettePicker(QWidget* parent = nullptr);

  // The size the grid gives itself at a height: eight cells across, the
  // height cut to 32 whole rows of at least 5 pixels.
  static QSize FittedSize(int Height);

  // Keeps a copy of the RGBQUAD bytes (blue, green, red, reserved); does not draw.
  void SetPalette(const std::vector<uint8_t>& Palette);
  void GetPalette(std::vector<uint8_t>& Palette) const;
  // Shows or hides the cursor frame inside the top-left corner of cell Index, white at first.
  void SetCursor(uint8_t Index, bool Show);
  void Refresh();

  int Entries() const { return int(m_palette.size() / 4); }
  int CellHeight() const { return m_ch; }
  platform::RECT CellRect(int i) const;
  // The cursor frame as it stands: shown, colour and top-left corner.
  bool CursorShown() const { return m_cursorShown; }
  QColor CursorColor() const { return QColor::fromRgb(m_cursorColor); }
  QPoint CursorPos() const { return m_cursorPos; }
  QTimer& tmrCursor() { return m_timer; }

 public slots:
  // One blink: the frame's colour turns from white to black or back.
  void CursorTick();

 signals:
  void ColorASelected(uint8_t r, uint8_t g, uint8_t B, uint8_t Index);
  void ColorBSelected(uint8_t r, uint8_t g, uint8_t B, uint8_t Index);
  void ColorOver(uint8_t r, uint8_t g, uint8_t B, uint8_t Index);
  void ColorDblClick(int& Button, uint8_t r, uint8_t g, uint8_t B, uint8_t Index);
  void MouseOut();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;
  void enterEvent(QEnterEvent*) override;

 private:
  // The cell under a client point, or -1 outside the grid.
  int pvIndexAt(int x, int y) const;
  bool pvRemember(int index);
  void pvMouseOut();

  std::vector<uint8_t> m_palette;
  int m_ch = 5;
  QImage m_image;
  bool m_cursorShown = false;
  uint32_t m_cursorColor = 0xFF000000u;  // border black until SetCursor
  QPoint m_cursorPos{0, 0};
  QTimer m_timer;
  int m_lastIndex = 0;
  uint8_t m_lastR = 0, m_lastG = 0, m_lastB = 0;
  int m_lastButton = 0;
  bool m_outside = true;  // MouseOut already reported for the current absence
};

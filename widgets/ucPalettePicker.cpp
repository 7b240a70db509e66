/*
 * Draws the palette into an off-screen image of 8 by 32 cells: entries in their colours from the
 * stored blue, green, red, reserved bytes, and a checker pattern past them. paintEvent copies that
 * image and then outlines the cursor frame. resizeEvent forces the widget to FittedSize, derives
 * the cell height, recreates the image and redraws; SetPalette only stores, so Refresh must follow
 * it. Pointer handlers map positions to cells through pvIndexAt and cache the cell's colour in
 * pvRemember, whose values the signals report. A half-second timer flips the frame between white
 * and black.
 */
#include "widgets/ucPalettePicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/Rounding.h"
#include "platform/CheckerBrush.h"
#include "platform/Edge.h"
#include "platform/KeyCodes.h"
#include "platform/Resources.h"
#include "platform/SysColor.h"

using namespace platform;

ucPalettePicker::ucPalettePicker(QWidget* parent) : QWidget(parent) {
  QWidget::setCursor(LoadResourceCursor("CURSOR_COLORSELECTOR"));
  // Tracking lets moves with no button held report ColorOver.
  setMouseTracking(true);
  m_timer.setInterval(500);
  connect(&m_timer, &QTimer::timeout, this, &ucPalettePicker::CursorTick);
}

void ucPalettePicker::SetPalette(const std::vector<uint8_t>& Palette) { m_palette = Palette; }

void ucPalettePicker::GetPalette(std::vector<uint8_t>& Palette) const { Palette = m_palette; }

RECT ucPalettePicker::CellRect(int i) const {
  // Example: entry 19 is row 2, column 3, spanning x 33 to 44.
  const int row = i / 8, col = i % 8;
  return RECT{kCellWidth * col, m_ch * row, kCellWidth * (col + 1), m_ch * (row + 1)};
}

void ucPalettePicker::SetCursor(uint8_t Index, bool Show) {
  m_cursorShown = Show;
  m_cursorColor = 0xFFFFFFFFu;
  m_cursorPos = QPoint(kCellWidth * (Index % 8), m_ch * (Index / 8));
  // A fresh frame shows white for a whole period.
  if (m_timer.isActive()) m_timer.start();
  update();
}

void ucPalettePicker::CursorTick() {
  // XOR on the low 24 bits turns opaque white into opaque black and back.
  m_cursorColor ^= 0x00FFFFFFu;
  update();
}

void ucPalettePicker::showEvent(QShowEvent*) {
  if (!m_timer.isActive()) m_timer.start();
}

// Example: height 200 gives 200 / 32 = 6, so 88 by 192; any height under 160 gives 160.
QSize ucPalettePicker::FittedSize(int Height) { return QSize(8 * kCellWidth, 32 * std::max(5, Height / 32)); }

void ucPalettePicker::resizeEvent(QResizeEvent*) {
  const QSize wanted = FittedSize(height());
  m_ch = wanted.height() / 32;
  if (size() != wanted) {
    // For a hidden widget the resize is only recorded as pending, so this call goes on to build
    // the image itself.
    resize(wanted);
    // A control on the screen has just been through here at its new size.
    if (size() == wanted && !testAttribute(Qt::WA_PendingResizeEvent)) return;
  }
  if (m_image.size() != wanted) {
    m_image = QImage(wanted, QImage::Format_RGB32);
    m_image.fill(SysQColor(COLOR_BTNFACE));
  }
  // The cell height may have changed, so the frame returns to the top-left cell.
  m_cursorPos = QPoint(0, 0);
  Refresh();
}

void ucPalettePicker::Refresh() {
  // Needs at least one entry (four bytes) and an image, which exists only after a resize.
  if (m_palette.size() < 4 || m_image.isNull()) return;
  // Entries past 256 are never shown.
  const int entries = std::min(Entries(), 256);
  QPainter p(&m_image);
  p.setBrushOrigin(0, 0);
  const QBrush checker = CreateCheckerBrush(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE));
  for (int i = 0; i < 256; ++i) {
    const RECT rc = CellRect(i);
    const QRect cell(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    if (i < entries) {
      const uint8_t* q = m_palette.data() + 4 * size_t(i);
      p.fillRect(cell, QColor(q[2], q[1], q[0]));
    } else {
      p.fillRect(cell, checker);
    }
    DrawEdge(p, rc, BDR_SUNKENOUTER, BF_RECT);
  }
  p.end();
  repaint();
}

void ucPalettePicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!m_image.isNull()) p.drawImage(0, 0, m_image);
  if (m_cursorShown) {
    // A one-pixel outline of (cw - 1) x (ch - 1) pixels, no fill.
    const int w = kCellWidth - 1, h = m_ch - 1;
    const QColor c = QColor::fromRgb(m_cursorColor);
    const int x = m_cursorPos.x(), y = m_cursorPos.y();
    p.fillRect(x, y, w, 1, c);
    p.fillRect(x, y + h - 1, w, 1, c);
    p.fillRect(x, y, 1, h, c);
    p.fillRect(x + w - 1, y, 1, h, c);
  }
}

int ucPalettePicker::pvIndexAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return -1;
  // Example with m_ch = 6: the point (40, 13) is row 2, column 3, so index 19.
  const int index = (y / m_ch) * 8 + x / kCellWidth;
  // A grid stretched past its 32 rows or 8 columns holds no further cells.
  if (index > 255 || x / kCellWidth >= 8) return -1;
  return index;
}

// Remembers the cell with its colour; true when it is a palette entry.
bool ucPalettePicker::pvRemember(int index) {
  if (index < 0) return false;
  m_lastIndex = index;
  // The index is kept even past the last entry, so a double click there finds it out of range; the
  // colour fields stay as they were.
  if (index >= std::min(Entries(), 256)) return false;
  const uint8_t* q = m_palette.data() + 4 * size_t(index);
  m_lastR = q[2];
  m_lastG = q[1];
  m_lastB = q[0];
  return true;
}

void ucPalettePicker::pvMouseOut() { emit MouseOut(); }

void ucPalettePicker::mouseMoveEvent(QMouseEvent* e) {
  const int x = platform::RoundEven(e->position().x()), y = platform::RoundEven(e->position().y());
  const int index = pvIndexAt(x, y);
  if (index >= 0) {
    m_outside = false;
    if (pvRemember(index)) emit ColorOver(m_lastR, m_lastG, m_lastB, uint8_t(index));
    else pvMouseOut();  // every move over cells past the last entry
  } else if (!m_outside) {
    // Held buttons keep the moves coming once outside; report leaving once.
    m_outside = true;
    pvMouseOut();
  }
}

void ucPalettePicker::leaveEvent(QEvent*) {
  if (!m_outside) {
    m_outside = true;
    pvMouseOut();
  }
}

void ucPalettePicker::enterEvent(QEnterEvent*) { m_outside = false; }

void ucPalettePicker::mouseReleaseEvent(QMouseEvent* e) {
  const int x = platform::RoundEven(e->position().x()), y = platform::RoundEven(e->position().y());
  // 1 means left and 2 means right; other buttons select nothing.
  const int button = MouseButtonCode(int(e->button()));
  const int index = pvIndexAt(x, y);
  if (pvRemember(index)) {
    if (button == 1) emit ColorASelected(m_lastR, m_lastG, m_lastB, uint8_t(index));
    else if (button == 2) emit ColorBSelected(m_lastR, m_lastG, m_lastB, uint8_t(index));
  }
  // Qt sends the double click after the first release, so this button and the cell above are what
  // mouseDoubleClickEvent reports.
  m_lastButton = button;
}

void ucPalettePicker::mouseDoubleClickEvent(QMouseEvent*) {
  if (m_lastIndex >= std::min(Entries(), 256)) return;
  if (m_lastButton != 1 && m_lastButton != 2) return;
  int button = m_lastButton;
  emit ColorDblClick(button, m_lastR, m_lastG, m_lastB, uint8_t(m_lastIndex));
}

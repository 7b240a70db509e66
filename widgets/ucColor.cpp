/*
 * Draws a colour swatch into an off-screen 24-bit buffer. A 1-bit checker DIB, whose two palette
 * entries hold the colour blended over two greys, is stretched inside a one-pixel sunken edge, and
 * the buffer is copied to the screen on paint. Each resize goes through pvResize, which rebuilds
 * the buffer and the checker, then the palette, then calls Refresh. SetColor and SetAlpha both
 * rebuild the palette, but only SetColor redraws. A child label shows the screen icon without
 * taking mouse input, so this widget decides hits and the icon's tooltip itself. A press records
 * which part it began on, and the matching release raises Click only when it ends inside that
 * part.
 */
#include "widgets/ucColor.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <cmath>
#include <cstring>

#include "platform/Edge.h"
#include "platform/KeyCodes.h"
#include "platform/QtBridge.h"
#include "platform/Resources.h"
#include "platform/Rounding.h"
#include "platform/SysColor.h"

namespace {

// A colour value with this bit set is refused by SetColor.
constexpr uint32_t kSystemColourBit = 0x80000000u;

bool Inside(int x, int y, int w, int h) { return x >= 0 && y >= 0 && x < w && y < h; }

}  // namespace

ucColor::ucColor(QWidget* parent, uint32_t Color, bool Enabled, bool PickColorCursor, bool IsColorScreen)
    : QWidget(parent) {
  // paintEvent covers every pixel, either with the buffer or with a fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_pickCursor = platform::LoadResourceCursor("CURSOR_COLORSELECTOR");

  iScreen = new QLabel(this);
  const QImage icon = platform::LoadResourceIcon("ICON_COLOR_SCREEN");
  iScreen->setPixmap(QPixmap::fromImage(icon));
  // If the icon fails to load, the label still gets a 32 by 32 size, the same size pvResize
  // centres it by.
  iScreen->resize(icon.isNull() ? QSize(32, 32) : icon.size());
  iScreen->setAttribute(Qt::WA_TranslucentBackground);
  // The swatch tracks presses and releases itself, so the icon only shows.
  iScreen->setAttribute(Qt::WA_TransparentForMouseEvents);
  iScreen->setToolTip("Color Screen");
  iScreen->hide();

  // The constructor arguments go through the public setters. The swatch has no DIB yet, so the
  // palette step returns early, and ColorChange is emitted before any host could connect to it.
  this->SetColor(Color);
  this->SetEnabled(Enabled);
  this->SetPickColorCursor(PickColorCursor);
  this->SetIsColorScreen(IsColorScreen);
}

ucColor::~ucColor() = default;

void ucColor::SetColor(uint32_t New_BackColor) {
  // A refused value changes nothing: there is no redraw and no ColorChange.
  if (New_BackColor & kSystemColourBit) return;
  m_color = New_BackColor;
  pvBuildPalette();
  Refresh();
  emit ColorChange();
}

void ucColor::SetAlpha(uint8_t New_Alpha) {
  m_alpha = New_Alpha;
  // No Refresh happens here, so the new alpha shows at the next Refresh.
  pvBuildPalette();
}

void ucColor::SetPickColorCursor(bool New_PickColorCursor) {
  m_pickColorCursor = New_PickColorCursor;
  if (m_pickColorCursor) setCursor(m_pickCursor);
  else setCursor(Qt::ArrowCursor);
}

void ucColor::SetIsColorScreen(bool New_IsColorScreen) {
  m_isColorScreen = New_IsColorScreen;
  iScreen->setVisible(m_isColorScreen);
}

QWidget* ucColor::ScreenIcon() const { return iScreen; }

void ucColor::pvBuildPalette() {
  // The swatch exists only after the first resize with a client larger than 2 by 2.
  if (!m_swatch.hDIB()) return;
  const uint32_t a = m_alpha;
  // Each 4-byte palette entry is stored as blue, green, red, then a spare byte. Entry 0 blends
  // over grey 192 and entry 1 over 255. With alpha 128 and a channel of 255, entry 0 gets 128 +
  // 127*192/255 = 128 + 95 = 223.
  const uint32_t channel[3] = {platform::GetBValue(m_color), platform::GetGValue(m_color),
                               platform::GetRValue(m_color)};
  uint8_t table[8] = {};
  const uint32_t grey[2] = {192, 255};
  for (int n = 0; n < 2; ++n)
    for (int c = 0; c < 3; ++c)
      table[n * 4 + c] = uint8_t((a * channel[c]) / 255 + ((255 - a) * grey[n]) / 255);
  m_swatch.SetPalette(table, sizeof table);
}

void ucColor::pvResize() {
  m_clientW = width();
  m_clientH = height();
  if (m_clientW > 0 && m_clientH > 0 && m_buffer.Create(m_clientW, m_clientH, 24)) {
    m_buffer.Cls(platform::OleTranslateColor(0x80000000u | platform::COLOR_BTNFACE));
  } else {
    m_buffer.Destroy();
  }
  // The swatch is 2 pixels smaller each way, leaving the one-pixel border for the edge.
  if (m_clientW > 2 && m_clientH > 2 && m_swatch.Create(m_clientW - 2, m_clientH - 2, 1)) {
    // 4 x 4 squares: each group of four memory rows takes the other half of the byte.
    const int stride = m_swatch.BytesPerScanline();
    uint8_t fill = 0xF0;
    for (int i = 0; i < m_swatch.Height(); ++i) {
      // The fill flips before row 0, so rows 0 to 3 get 0x0F and rows 4 to 7 get 0xF0. In each
      // byte's 8 pixels, that makes runs of four pixels of one palette index and four of the
      // other.
      if (i % 4 == 0) fill = uint8_t(~fill);
      std::memset(m_swatch.lpBits() + size_t(i) * size_t(stride), fill, size_t(stride));
    }
  } else {
    m_swatch.Destroy();
  }
  pvBuildPalette();
  m_iconW = iScreen->width();
  m_iconH = iScreen->height();
  // Centred by 32 rather than by the label's real size.
  iScreen->move((m_clientW - 32) / 2, (m_clientH - 32) / 2);
  Refresh();
}

void ucColor::Refresh() {
  if (m_buffer.hDIB()) {
    // The destination is the swatch's own size, so the bits are copied without scaling.
    if (m_swatch.hDIB()) m_swatch.Stretch(m_buffer.hdc(), 1, 1, m_clientW - 2, m_clientH - 2);
    QImage over = platform::RgbImageOver(*m_buffer.hDIB());
    QPainter p(&over);
    p.setTransform(platform::ImageToMemoryTransform(m_clientH));
    platform::DrawEdge(p, platform::RECT{0, 0, m_clientW, m_clientH}, platform::BDR_SUNKENOUTER, platform::BF_RECT);
  }
  update();
}

QImage ucColor::RenderedImage() const {
  return m_buffer.hDIB() ? platform::RgbCopyOf(*m_buffer.hDIB()) : QImage();
}

void ucColor::resizeEvent(QResizeEvent*) { pvResize(); }

void ucColor::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_buffer.hDIB()) p.drawImage(0, 0, platform::RgbCopyOf(*m_buffer.hDIB()));
  else p.fillRect(rect(), platform::SysQColor(platform::COLOR_BTNFACE));
}

void ucColor::mousePressEvent(QMouseEvent* event) {
  // A release belongs to the part the press started on, as a capture would.
  const QPoint p = event->position().toPoint();
  // A hidden icon never counts as the part pressed.
  m_pressOnIcon = !iScreen->isHidden() && iScreen->geometry().contains(p);
}

void ucColor::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  bool hit;
  if (m_pressOnIcon) {
    const QPointF rel = pos - QPointF(iScreen->pos());
    // The icon test truncates the point and uses the icon size saved at the last resize. The
    // swatch test rounds halves to even, so 0.5 gives 0 and 1.5 gives 2.
    hit = Inside(int(std::trunc(rel.x())), int(std::trunc(rel.y())), m_iconW, m_iconH);
  } else {
    hit = Inside(platform::RoundEven(pos.x()), platform::RoundEven(pos.y()), m_clientW, m_clientH);
  }
  // Cleared so that a later release does not reuse this press's part.
  m_pressOnIcon = false;
  if (hit)
    emit Click(platform::MouseButtonCode(event->button()), platform::ShiftStateCode(int(event->modifiers())));
}

bool ucColor::event(QEvent* event) {
  // The icon takes no mouse input, so its tooltip is shown from here.
  if (event->type() == QEvent::ToolTip && !iScreen->isHidden()) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (iScreen->geometry().contains(help->pos())) {
      QToolTip::showText(help->globalPos(), iScreen->toolTip(), this);
      // Returning true consumes the event. A tooltip outside the icon falls through to the default
      // handling.
      return true;
    }
  }
  return QWidget::event(event);
}

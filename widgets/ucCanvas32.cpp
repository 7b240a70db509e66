#include "widgets/ucCanvas32.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/Rounding.h"
#include "platform/KeyCodes.h"
#include "platform/NumericText.h"
#include "platform/Picture.h"
#include "platform/QtBridge.h"
#include "platform/Resources.h"
#include "platform/SysColor.h"

using namespace platform;

namespace {

// Scroll range of one axis: how far the zoomed picture exceeds the client.
void AxisLayout(int client, int64_t zoomed, int& view, int& max) {
  if (client >= zoomed) {
    max = 0;
    view = int(zoomed);
  } else {
    max = int(std::min<int64_t>(zoomed - client, INT_MAX));
    view = client;
  }
}

// The same fraction of the new range as before; centred when there was no range.
int KeepFraction(float prevPos, float prevMax, int max) {
  const int64_t prevRange = std::llrint(double(prevMax));
  if (prevRange == 0) return max / 2;
  const int64_t pos = std::llrint(double(prevPos) * max) / prevRange;
  return int(std::clamp<int64_t>(pos, 0, max));
}

int FloorToInt(double v) { return RoundEven(std::floor(v)); }

}  // namespace

ucCanvas32::ucCanvas32(QWidget* parent, uint32_t BackColor, bool Enabled) : QFrame(parent), m_backColor(BackColor) {
  const Picture pattern = LoadResourcePicture("PATTERN_8X8");
  if (GetObjectType(&pattern) == OBJ_BITMAP) m_checker.CreatePatternFromStdPicture(&pattern);
  setEnabled(Enabled);
  // A border the host gives is drawn in the editor's scheme.
  setPalette(SchemePalette());
  setFocusPolicy(Qt::StrongFocus);
  // The host follows the pointer without a button too (the colour selector hovers).
  setMouseTracking(true);
}

void ucCanvas32::SetBackColor(uint32_t New_BackColor) {
  m_backColor = New_BackColor;
  Repaint();
}

void ucCanvas32::SetUserIcon(const QCursor& New_UserIcon) {
  m_userIcon = New_UserIcon;
  pvUpdateCursor();
}

void ucCanvas32::SetWorkMode(int New_WorkMode) {
  m_workMode = New_WorkMode;
  pvUpdateCursor();
}

void ucCanvas32::Resize() {
  LayoutValues& L = m_layout;
  const int cw = CanvasWidth(), ch = CanvasHeight();
  if (pvHasPicture()) {
    const int W = DIB.Width(), H = DIB.Height();
    if (m_fitMode) {
      cDIB::GetBestFitInfo(W, H, cw, ch, L.ox, L.oy, L.vw, L.vh);
    } else {
      AxisLayout(cw, int64_t(W) * m_zoom, L.vw, L.mx);
      AxisLayout(ch, int64_t(H) * m_zoom, L.vh, L.my);
      L.ox = (cw - L.vw) / 2;
      L.oy = (ch - L.vh) / 2;
    }
    L.sx = KeepFraction(m_prevSx, m_prevMx, L.mx);
    L.sy = KeepFraction(m_prevSy, m_prevMy, L.my);
    m_prevSx = float(L.sx);
    m_prevSy = float(L.sy);
    m_prevMx = float(L.mx);
    m_prevMy = float(L.my);
  } else {
    L.vw = L.vh = 0;
  }
  if (cw > 0 && ch > 0) m_buffer.Create(cw, ch, 32);
  else m_buffer.Destroy();
  pvUpdateCursor();
}

void ucCanvas32::pvUpdateCursor() {
  if (m_workMode == WorkModeScroll) {
    const bool scrollable = (m_layout.mx != 0 || m_layout.my != 0) && !m_fitMode;
    setCursor(scrollable ? Qt::SizeAllCursor : Qt::ArrowCursor);
  } else if (m_userIcon) {
    setCursor(*m_userIcon);
  }
}

void ucCanvas32::pvRender() {
  if (!pvHasPicture() || !m_buffer.hDIB()) return;
  const LayoutValues& L = m_layout;
  const int W = DIB.Width(), H = DIB.Height();
  int srcX = 0, srcW = W, dstX = L.ox, dstW = L.vw;
  if (!m_fitMode && L.mx != 0) {
    // The first zoomed pixel may be partly hidden at the left.
    srcX = L.sx / m_zoom;
    srcW = L.vw / m_zoom + 2;
    dstX = -(L.sx % m_zoom);
    dstW = srcW * m_zoom;
  }
  int srcY = 0, srcH = H, dstY = L.oy, dstH = L.vh;
  if (!m_fitMode && L.my != 0) {
    srcY = L.sy / m_zoom;
    srcH = L.vh / m_zoom + 2;
    dstY = -(L.sy % m_zoom);
    dstH = srcH * m_zoom;
  }
  m_checker.Tile(m_buffer.hdc(), 0, 0, m_buffer.Width(), m_buffer.Height());
  // The tile leaves the buffer's alpha at 0; the buffer is a screen surface, so
  // make it opaque for the picture to blend over the squares rather than replace them.
  for (int y = 0; y < m_buffer.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(m_buffer.hDIB()->ImageRow(y));
    for (int x = 0; x < m_buffer.Width(); ++x) row[x] |= 0xFF000000u;
  }
  DIB.Stretch32(m_buffer.hdc(), dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH, 255, true, false);
}

void ucCanvas32::Repaint() { repaint(); }

void ucCanvas32::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPoint origin = contentsRect().topLeft();
  if (pvHasPicture() && m_buffer.hDIB()) {
    pvRender();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(origin, ArgbCopyOf(*m_buffer.hDIB()));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  } else {
    // Without a picture the control shows its own background, as any empty control does.
    p.fillRect(contentsRect(), SysQColorOf(m_backColor));
  }
  drawFrame(&p);
}

bool ucCanvas32::event(QEvent* e) {
  // A border given or taken away changes the client area the picture is laid out in.
  const bool result = QFrame::event(e);
  if (e->type() == QEvent::ContentsRectChange) {
    Resize();
    update();
  }
  return result;
}

QPoint ucCanvas32::pvClientPoint(QPointF pos) const {
  const QPointF at = pos - QPointF(contentsRect().topLeft());
  return QPoint(platform::RoundEven(at.x()), platform::RoundEven(at.y()));
}

void ucCanvas32::resizeEvent(QResizeEvent*) {
  Resize();
  update();
  emit Resized();
}

QPoint ucCanvas32::ImagePoint(int x, int y) const {
  if (!pvHasPicture()) return QPoint(0, 0);
  const LayoutValues& L = m_layout;
  if (m_fitMode) {
    // A picture shown at no size maps every point to its origin.
    if (L.vw <= 0 || L.vh <= 0) return QPoint(0, 0);
    return QPoint(FloorToInt((x - L.ox) / (double(L.vw) / DIB.Width())),
                  FloorToInt((y - L.oy) / (double(L.vh) / DIB.Height())));
  }
  return QPoint(FloorToInt(double(int64_t(L.sx) + x - L.ox) / m_zoom),
                FloorToInt(double(int64_t(L.sy) + y - L.oy) / m_zoom));
}

void ucCanvas32::mousePressEvent(QMouseEvent* e) {
  int button = MouseButtonCode(int(e->button())), shift = ShiftStateCode(int(e->modifiers()));
  m_dragging = button == 1;
  const QPoint pt = pvClientPoint(e->position());
  m_lastX = pt.x();
  m_lastY = pt.y();
  const QPoint at = ImagePoint(m_lastX, m_lastY);
  int X = at.x(), Y = at.y();
  emit MouseDown(button, shift, X, Y);
}

void ucCanvas32::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = pvClientPoint(e->position());
  const int x = pt.x(), y = pt.y();
  // A picture shrunk to fit has nothing to pan.
  if (m_dragging && m_workMode == WorkModeScroll && !m_fitMode) {
    LayoutValues& L = m_layout;
    // The picture follows the pointer.
    L.sx = int(std::clamp<int64_t>(int64_t(m_lastX) - x + L.sx, 0, L.mx));
    L.sy = int(std::clamp<int64_t>(int64_t(m_lastY) - y + L.sy, 0, L.my));
    m_lastX = x;
    m_lastY = y;
    const bool moved = float(L.sx) != m_prevSx || float(L.sy) != m_prevSy;
    m_prevSx = float(L.sx);
    m_prevSy = float(L.sy);
    if (moved) {
      Repaint();
      emit Scroll();
    }
  }
  int button = MouseButtonCode(int(e->buttons())), shift = ShiftStateCode(int(e->modifiers()));
  const QPoint at = ImagePoint(x, y);
  int X = at.x(), Y = at.y();
  emit MouseMove(button, shift, X, Y);
}

void ucCanvas32::mouseReleaseEvent(QMouseEvent* e) {
  m_dragging = false;
  int button = MouseButtonCode(int(e->button())), shift = ShiftStateCode(int(e->modifiers()));
  const QPoint pt = pvClientPoint(e->position());
  const QPoint at = ImagePoint(pt.x(), pt.y());
  int X = at.x(), Y = at.y();
  emit MouseUp(button, shift, X, Y);
}

// The host sees every key; a key it leaves alone (KeyCode unchanged, not set
// to 0) goes on to the dialog, so that Esc and Enter still reach its buttons.
void ucCanvas32::keyPressEvent(QKeyEvent* e) {
  int key = VirtualKeyOf(*e), shift = ShiftStateCode(int(e->modifiers()));
  const int before = key;
  emit KeyDown(key, shift);
  if (key == before) e->ignore();
}

void ucCanvas32::keyReleaseEvent(QKeyEvent* e) {
  int key = VirtualKeyOf(*e), shift = ShiftStateCode(int(e->modifiers()));
  const int before = key;
  emit KeyUp(key, shift);
  if (key == before) e->ignore();
}

#include "widgets/ucIconInfo.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/Edge.h"
#include "platform/PathCompact.h"
#include "platform/SizeGrip.h"
#include "platform/SysColor.h"

using platform::RECT;

namespace {

constexpr int kBarHeight = 18;
constexpr int kGripWidth = 18;

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

ucIconInfo::ucIconInfo(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kBarHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  pvLayout();
}

QSize ucIconInfo::sizeHint() const { return QSize(600, kBarHeight); }

void ucIconInfo::pvLayout() {
  // The grip has no width while the window is maximized, or when there is no
  // parent window whose state could be read.
  QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  if (host != m_watched) {
    if (m_watched) m_watched->removeEventFilter(this);
    m_watched = host;
    if (host) host->installEventFilter(this);
  }
  const int g = host && !host->isMaximized() ? kGripWidth : 0;
  const int W = width(), L = W - g;
  m_bar = RECT{0, 0, W, kBarHeight};
  m_grip = RECT{L, 0, W, kBarHeight};
  m_panel[0] = RECT{0, 0, L - 411, kBarHeight};
  m_panel[1] = RECT{L - 409, 0, L - 259, kBarHeight};
  m_panel[2] = RECT{L - 257, 0, L - 157, kBarHeight};
  m_panel[3] = RECT{L - 155, 0, L, kBarHeight};
  for (int k = 0; k < 4; ++k)
    m_text[k] = RECT{m_panel[k].left + 4, m_panel[k].top + 2, m_panel[k].right - 4, m_panel[k].bottom};
}

void ucIconInfo::Refresh() {
  // A hidden bar gets its resize events only when shown; draw with the size it has now.
  pvLayout();
  if (m_buffer.size() != size() || m_buffer.isNull())
    m_buffer = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  {
    QPainter p(&m_buffer);
    p.fillRect(ToQRect(m_bar), platform::SysQColor(platform::COLOR_BTNFACE));
    for (const RECT& r : m_panel) platform::DrawEdge(p, r, platform::BDR_SUNKENOUTER, platform::BF_RECT);
    platform::DrawSizeGrip(p, m_grip);

    m_drawnFile = platform::PathCompactPath(m_textFile, pvTextFileWidth(), font());
    p.setFont(font());
    p.setPen(platform::SysQColor(platform::COLOR_BTNTEXT));
    const std::string* texts[4] = {&m_drawnFile, &m_textInfo1, &m_textInfo2, &m_textInfo3};
    for (int k = 0; k < 4; ++k) {
      const QRect r = ToQRect(m_text[k]);
      if (r.isEmpty()) continue;
      // Drawn as it stands: an "&" in a folder name is no access key here.
      p.drawText(r, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(*texts[k]));
    }
  }
  update();
}

void ucIconInfo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_buffer.isNull()) p.fillRect(rect(), platform::SysQColor(platform::COLOR_BTNFACE));
  else p.drawImage(0, 0, m_buffer);
}

void ucIconInfo::resizeEvent(QResizeEvent*) {
  pvLayout();
  Refresh();
}

bool ucIconInfo::eventFilter(QObject* watched, QEvent* e) {
  // Maximizing may leave the bar's width unchanged; the grip must still go.
  if (watched == m_watched && e->type() == QEvent::WindowStateChange) {
    pvLayout();
    Refresh();
  }
  return QWidget::eventFilter(watched, e);
}

bool ucIconInfo::pvOnGrip(QPointF pos) const {
  return m_grip.right > m_grip.left && pos.x() > m_grip.left;
}

void ucIconInfo::mouseMoveEvent(QMouseEvent* e) {
  pvLayout();
  if (m_dragging) {
    if (QWidget* host = window(); host && host != this) {
      const QPoint d = e->globalPosition().toPoint() - m_dragStart;
      host->resize(m_dragSize.width() + d.x(), m_dragSize.height() + d.y());
    }
    return;
  }
  if (pvOnGrip(e->position())) setCursor(Qt::SizeFDiagCursor);
  else unsetCursor();
}

void ucIconInfo::mousePressEvent(QMouseEvent* e) {
  pvLayout();
  if (e->button() != Qt::LeftButton || !pvOnGrip(e->position())) return;
  QWidget* host = window();
  if (!host || host == this) return;
  // The window system resizes from the corner where it can; elsewhere the
  // bar follows the pointer itself until the button is released.
  if (QWindow* w = host->windowHandle(); w && w->startSystemResize(Qt::RightEdge | Qt::BottomEdge)) return;
  m_dragging = true;
  m_dragStart = e->globalPosition().toPoint();
  m_dragSize = host->size();
}

void ucIconInfo::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_dragging = false;
}

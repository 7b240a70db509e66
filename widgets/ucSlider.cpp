#include "widgets/ucSlider.h"

#include <QEvent>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/Rounding.h"
#include "platform/Edge.h"
#include "platform/NumericText.h"
#include "platform/Resources.h"
#include "platform/SysColor.h"

using namespace platform;

namespace {

std::string DefaultInputBox(QWidget* parent, const std::string& prompt, const std::string& defaultText) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, QString(), QString::fromStdString(prompt), QLineEdit::Normal,
                                                     QString::fromStdString(defaultText), &ok);
  return ok ? answer.toStdString() : std::string();
}

// Columns from white at the left edge to black at the right edge.
void FillGradient(QImage& img, const QColor& left, const QColor& right) {
  const int w = img.width(), h = img.height();
  if (w <= 0 || h <= 0) return;
  auto* first = reinterpret_cast<QRgb*>(img.scanLine(0));
  for (int x = 0; x < w; ++x) {
    const double t = w > 1 ? double(x) / (w - 1) : 0.0;
    auto mix = [t](int a, int b) { return platform::RoundEven(a + (b - a) * t); };
    first[x] = qRgb(mix(left.red(), right.red()), mix(left.green(), right.green()), mix(left.blue(), right.blue()));
  }
  for (int y = 1; y < h; ++y) std::copy(first, first + w, reinterpret_cast<QRgb*>(img.scanLine(y)));
}


}  // namespace

ucSlider::ucSlider(QWidget* parent, bool Enabled) : QWidget(parent), m_inputBox(DefaultInputBox) {
  setCursor(LoadResourceCursor("CURSOR_HAND"));
  setEnabled(Enabled);
}

int ucSlider::pvThumbLeftFor(double value, double divisor) const {
  const int T = pvTravel();
  if (T <= 0) return 1;
  // A divisor of 0 or less would put the thumb nowhere; measure against the byte range then.
  if (divisor <= 0) divisor = 255;
  const double left = std::clamp(T * value / divisor + 1, 1.0, double(T + 1));
  return platform::RoundEven(left);
}

void ucSlider::SetValue(uint8_t New_Value) {
  m_lastSet = New_Value;
  if (New_Value == m_value) return;
  m_value = New_Value;
  if (!m_dragging) {
    m_thumb.left = pvThumbLeftFor(m_value, m_max);
    m_thumb.right = m_thumb.left + 7;
  }
  Refresh();
  emit Change(m_value);
}

void ucSlider::SetEnabled(bool New_Enabled) {
  setEnabled(New_Enabled);
  Refresh();
}

void ucSlider::resizeEvent(QResizeEvent*) {
  m_thumb.left = pvThumbLeftFor(m_lastSet, 255);
  m_thumb.right = m_thumb.left + 7;
  m_thumb.top = 1;
  m_thumb.bottom = height() - 1;
  Refresh();
}

void ucSlider::changeEvent(QEvent* e) {
  // However the enabled state changes (also through a parent), the track follows it.
  if (e->type() == QEvent::EnabledChange) Refresh();
  QWidget::changeEvent(e);
}

void ucSlider::Refresh() {
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return;
  if (m_image.size() != size()) m_image = QImage(w, h, QImage::Format_RGB32);
  const RECT bar{0, 0, w, h};
  if (isEnabled()) {
    FillGradient(m_image, SysQColorOf(0xFFFFFF), SysQColorOf(0));
    QPainter p(&m_image);
    const QRect thumb(m_thumb.left, m_thumb.top, m_thumb.right - m_thumb.left, m_thumb.bottom - m_thumb.top);
    p.fillRect(thumb, SysQColor(COLOR_BTNFACE));
    DrawEdge(p, m_thumb, BDR_RAISEDINNER, BF_RECT);
    DrawEdge(p, bar, BDR_SUNKENOUTER, BF_RECT);
  } else {
    QPainter p(&m_image);
    p.fillRect(0, 0, w, h, SysQColor(COLOR_BTNFACE));
    DrawEdge(p, bar, BDR_SUNKENOUTER, BF_RECT);
  }
  repaint();
}

void ucSlider::paintEvent(QPaintEvent*) {
  if (m_image.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, m_image);
}

void ucSlider::pvDragTo(double x) {
  const int T = pvTravel();
  // The thumb's left edge goes where the pointer less the grab offset is, so
  // a grabbed thumb does not move until the pointer does and a track click
  // leaves the pointer the offset right of the edge.
  const float p = float(x - m_grab);
  const int left = (p < 1 || T <= 0) ? 1 : platform::RoundEven(std::min(double(p), double(T + 1)));
  m_thumb.left = left;
  m_thumb.right = left + 7;
  // The thumb keeps the dragged position; the value follows from it.
  SetValue(T > 0 ? uint8_t(platform::RoundEven(double(left - 1) / T * 255)) : 0);
  Refresh();
}

void ucSlider::mousePressEvent(QMouseEvent* e) {
  if (!isEnabled()) return;
  if (e->button() == Qt::LeftButton) {
    m_dragging = true;
    const int px = platform::RoundEven(e->position().x()), py = platform::RoundEven(e->position().y());
    const bool inThumb = px >= m_thumb.left && px < m_thumb.right && py >= m_thumb.top && py < m_thumb.bottom;
    if (inThumb) {
      m_grab = platform::RoundEven(e->position().x() - m_thumb.left);
    } else {
      m_grab = 4;
      pvDragTo(e->position().x());
    }
    emit MouseDown();
  } else if (e->button() == Qt::RightButton) {
    pvAskValue();
  }
}

void ucSlider::mouseMoveEvent(QMouseEvent* e) {
  if (!isEnabled() || !m_dragging) return;
  pvDragTo(e->position().x());
}

void ucSlider::mouseReleaseEvent(QMouseEvent* e) {
  if (!isEnabled()) return;
  if (e->button() == Qt::LeftButton) emit MouseUp();
  m_dragging = false;
}

void ucSlider::pvAskValue() {
  if (!m_inputBox) return;
  const std::string prompt = "Enter new value [0-" + std::to_string(m_max) + "]";
  const std::string answer = m_inputBox(this, prompt, std::to_string(m_lastSet));
  double v = 0;
  if (!ParseNumber(answer, v)) return;
  if (v < 0 || v > m_max) return;
  // A Max above 255 still cannot hold more than a byte: larger answers stop at 255.
  SetValue(uint8_t(std::min(RoundEven(v), 255)));
}

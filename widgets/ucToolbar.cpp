/*
 * Builds a toolbar at run time and runs its buttons. BuildToolbar cuts the picture into an image
 * list and lays out one cell per button from the format string. It fills m_buttons, m_rects and
 * m_inner in parallel, and every public call indexes them from 1. All drawing goes into the
 * off-screen m_buffer, which paintEvent copies to the screen. Mouse input counts only inside
 * m_tip, the cell of the hot button; the pvTip* calls feed it to pvUpdateButton, which changes the
 * button's state and raises ButtonClick and ButtonCheck. A 50 ms timer cools the hot button once
 * the pointer has left the bar.
 */
#include "widgets/ucToolbar.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cctype>

#include "platform/CheckerBrush.h"
#include "platform/Edge.h"
#include "platform/SysColor.h"

using platform::RECT;

namespace {

constexpr uint32_t kForeColor = 0x80000014u;  // button highlight
constexpr uint32_t kBackColor = 0x8000000Fu;  // button face

// A zero or negative width or height is empty, so a default RECT{} marks both "no separator" and
// "no tip".
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// Right and bottom are exclusive: RECT{1,1,26,25} holds x from 1 to 25.
bool PtInRect(const RECT& r, QPoint pt) {
  return pt.x() >= r.left && pt.x() < r.right && pt.y() >= r.top && pt.y() < r.bottom;
}
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// Mouse button values as the events report them: 1 left, 2 right, 4 middle.
int ButtonValue(Qt::MouseButtons b) { return int(b) & 7; }

}  // namespace

ucToolbar::ucToolbar(QWidget* parent, bool Enabled, int BarOrientation, int BarStyle, bool BarEdge)
    : QWidget(parent), m_barStyle(BarStyle), m_barOrientation(BarOrientation), m_barEdge(BarEdge) {
  // The checker brush fills the inner area of a checked, sunken button that is not hot.
  m_checker = platform::CreateCheckerBrush(platform::OleTranslateColor(kForeColor),
                                           platform::OleTranslateColor(kBackColor));
  m_timer.setInterval(50);
  connect(&m_timer, &QTimer::timeout, this, &ucToolbar::HoverTick);
  // Tracking delivers moves with no button held, which is how a button becomes hot.
  setMouseTracking(true);
  // paintEvent covers the whole control from the buffer, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The designed value sets the control only, not the buttons' flags.
  QWidget::setEnabled(Enabled);
}

ucToolbar::~ucToolbar() { m_timer.stop(); }

bool ucToolbar::BuildToolbar(const platform::Picture& Image, uint32_t MaskColor, int ImageWidth, int ImageHeight,
                             const std::string& FormatMask) {
  // A size of zero or less becomes 1, so the list and the cells always have positive sizes.
  const int w = ImageWidth > 0 ? ImageWidth : 1;
  const int h = ImageHeight > 0 ? ImageHeight : 1;
  if (platform::GetObjectType(&Image) != platform::OBJ_BITMAP) return false;
  // A strip that cannot be used leaves the bar as it was, pictures included.
  auto list = platform::ImageList::Create(w, h);
  // A mask colour that names no colour keys nothing, rather than black.
  platform::COLORREF mask = platform::CLR_NONE;
  if (!platform::TryOleTranslateColor(MaskColor, mask)) mask = platform::CLR_NONE;
  if (!list || list->AddMasked(*Image.bitmap, mask) < 0) return false;

  // An empty format gives one plain button per image, for example "BBBB" for four images.
  const std::string format = FormatMask.empty() ? std::string(size_t(list->Count()), 'B') : FormatMask;
  // A cell is the picture plus 9 pixels. With w=16, m_bw is 25; the first horizontal button is
  // {1,1,26,25} and its inner rect is {3,3,24,23}.
  m_bw = w + 9;
  m_bh = h + 9;
  const bool horizontal = m_barOrientation == BarHorizontal;
  std::vector<ToolbarButton> buttons;
  std::vector<RECT> rects, inner;
  int p = 0;
  // Case is ignored, and characters other than B, C, O and "|" add nothing.
  for (char ch : format) {
    const char c = char(std::toupper(static_cast<unsigned char>(ch)));
    if (c == 'B' || c == 'C' || c == 'O') {
      ToolbarButton b;
      b.Kind = c == 'B' ? ButtonKindPlain : c == 'C' ? ButtonKindCheck : ButtonKindOption;
      RECT r;
      if (horizontal) {
        p += m_bw;
        r = RECT{p - m_bw + 1, 1, p + 1, m_bh};
      } else {
        p += m_bh;
        r = RECT{1, p - m_bh + 1, m_bw, p + 1};
      }
      buttons.push_back(b);
      rects.push_back(r);
      inner.push_back(RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
    } else if (c == '|') {
      // A separator widens the gap by 8. After the cell above, the separator is {29,3,31,23} and
      // the next button starts at 34. A leading "|" only shifts the buttons.
      p += 8;
      if (!buttons.empty()) {
        const RECT& in = inner.back();
        buttons.back().Separator = horizontal ? RECT{in.right + 5, in.top, in.right + 7, in.bottom}
                                              : RECT{in.left, in.bottom + 5, in.right, in.bottom + 7};
      }
    }
  }
  // Nothing has been stored yet, so a format with no buttons leaves the old bar untouched.
  if (buttons.empty()) return false;
  m_images = std::move(list);
  m_imageWidth = w;
  m_imageHeight = h;

  // The count goes in last, so the resize below draws no buttons yet.
  m_count = 0;
  // The hot index and the tip are cleared so that neither refers into the old vectors.
  m_hot = 0;
  m_tip = RECT{};
  m_tipText.clear();
  m_buttons = std::move(buttons);
  m_rects = std::move(rects);
  m_inner = std::move(inner);
  // The size reaches one pixel past the last cell: one button {1,1,26,25} gives 27x26.
  m_builtSize = QSize(m_rects.back().right + 1, m_rects.back().bottom + 1);
  resize(m_builtSize);
  updateGeometry();
  m_bar = RECT{0, 0, width(), height()};
  m_count = int(m_buttons.size());
  return true;
}

void ucToolbar::SetTooltips(const std::string& TooltipsList) {
  m_tooltips.clear();
  size_t start = 0;
  for (;;) {
    const size_t bar = TooltipsList.find('|', start);
    // Empty entries are kept: "a||b" gives "a", "" and "b", and an empty list gives one empty
    // entry.
    m_tooltips.push_back(TooltipsList.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
}

void ucToolbar::SetTooltip(int Index, const std::string& Tooltip) {
  if (Index < 0) return;
  // Missing entries below Index are filled with empty strings.
  if (size_t(Index) >= m_tooltips.size()) m_tooltips.resize(size_t(Index) + 1);
  m_tooltips[size_t(Index)] = Tooltip;
}

std::string ucToolbar::GetTooltip(int Index) const {
  if (Index < 0 || size_t(Index) >= m_tooltips.size()) return std::string();
  return m_tooltips[size_t(Index)];
}

void ucToolbar::EnableButton(int Index, bool Enable) {
  if (m_count == 0 || Index < 1 || Index > m_count) return;
  ToolbarButton& b = m_buttons[size_t(Index - 1)];
  if (b.Enabled == Enable) return;
  // A disabled plain button drops back to flat. Check and option buttons keep their state so their
  // checked look stays.
  if (!Enable && b.Kind == ButtonKindPlain) b.State = ButtonStateFlat;
  b.Enabled = Enable;
  pvRedrawButton(Index);
}

bool ucToolbar::IsButtonEnabled(int Index) const {
  return Index >= 1 && Index <= m_count && m_buttons[size_t(Index - 1)].Enabled;
}

bool ucToolbar::IsButtonChecked(int Index) const {
  return Index >= 1 && Index <= m_count && m_buttons[size_t(Index - 1)].Checked;
}

void ucToolbar::CheckButton(int Index, bool Check) {
  if (m_count == 0 || Index < 1 || Index > m_count) return;
  ToolbarButton& b = m_buttons[size_t(Index - 1)];
  // Plain buttons have no checked state; when nothing changes, no signal is raised.
  if (b.Kind == ButtonKindPlain || b.Checked == Check) return;
  b.Checked = Check;
  b.State = Check ? ButtonStateSunken : ButtonStateFlat;
  pvRedrawButton(Index);
  pvReleaseGroup(Index);
  // The checked button also becomes the hot button and takes the tip.
  pvPlaceTip(Index);
  pvRaise(&ucToolbar::ButtonCheck, Index);
}

void ucToolbar::SetEnabled(bool New_Enabled) {
  QWidget::setEnabled(New_Enabled);
  // Unlike the constructor, this overwrites every button's own enabled flag.
  for (ToolbarButton& b : m_buttons) b.Enabled = New_Enabled;
  pvRedrawAll();
}

void ucToolbar::SetBarEdge(bool New_BarEdge) {
  m_barEdge = New_BarEdge;
  pvRedrawAll();
}

void ucToolbar::Refresh() { pvRedrawAll(); }

std::string ucToolbar::TooltipAt(QPoint pos) const {
  return !IsEmpty(m_tip) && PtInRect(m_tip, pos) ? m_tipText : std::string();
}

void ucToolbar::HoverTick() {
  // When a probe is set, it replaces asking the application for the widget under the pointer.
  const bool over = m_probe ? m_probe() : QApplication::widgetAt(QCursor::pos()) == this;
  if (over) return;
  m_timer.stop();
  // A move with the pointer outside and no button flattens the hot button unless it is checked;
  // m_hot itself stays.
  if (m_hot >= 1 && m_hot <= m_count) pvUpdateButton(m_hot, false, 0, Action::Move);
}

// ---- State machine ----

void ucToolbar::pvUpdateButton(int i, bool inside, int button, Action action) {
  ToolbarButton& b = m_buttons[size_t(i - 1)];
  // The snapshot decides whether a redraw is needed and whether the check state changed.
  const ToolbarButton was = b;
  b.Hot = inside;
  switch (action) {
    case Action::Press:
      // Only the left button sinks a button; other buttons only mark it hot.
      if (button == 1) b.State = ButtonStateSunken;
      break;
    case Action::Move:
      // A left-button drag back inside sinks the button again. Hovering raises it unless it is
      // checked, since a checked button stays sunken.
      if (inside && button == 1) {
        b.State = ButtonStateSunken;
      } else if (inside) {
        if (!b.Checked) b.State = ButtonStateRaised;
        m_timer.start();
      } else if (!b.Checked) {
        b.State = ButtonStateFlat;
      }
      break;
    case Action::Release:
      if (inside && button == 1) {
        // A plain button pops back to raised because the pointer is still over it.
        if (b.Kind == ButtonKindPlain) {
          b.State = ButtonStateRaised;
        } else if (b.Kind == ButtonKindCheck) {
          b.Checked = !b.Checked;
          b.State = b.Checked ? ButtonStateSunken : ButtonStateFlat;
        } else {
          // An option button only becomes checked here; the other checked options of its group are
          // released.
          b.Checked = true;
          b.State = ButtonStateSunken;
          pvReleaseGroup(i);
        }
      } else if (inside && button == 0 && !b.Checked) {
        b.State = ButtonStateFlat;
      }
      break;
  }
  // Whatever made the button hot, the timer returns it once the pointer is
  // off the bar, also when no hover move came before a press.
  if (inside && !m_timer.isActive()) m_timer.start();
  // Redraws only when something visible changed.
  if (b.State != was.State || b.Checked != was.Checked || b.Hot != was.Hot) pvRedrawButton(i);
  if (action == Action::Release && inside && button == 1) {
    const bool checkedChanged = m_buttons[size_t(i - 1)].Checked != was.Checked;
    const int kind = m_buttons[size_t(i - 1)].Kind;
    pvRaise(&ucToolbar::ButtonClick, i);
    // A handler may have rebuilt or checked the bar; the change was decided above.
    if (kind != ButtonKindPlain && checkedChanged) pvRaise(&ucToolbar::ButtonCheck, i);
  }
}

void ucToolbar::pvReleaseGroup(int i) {
  auto release = [this](int k) {
    ToolbarButton& b = m_buttons[size_t(k - 1)];
    if (b.Kind == ButtonKindOption && b.Checked) {
      b.Checked = false;
      b.State = ButtonStateFlat;
      pvRedrawButton(k);
    }
  };
  // Right: up to the button that ends the group with its separator.
  if (IsEmpty(m_buttons[size_t(i - 1)].Separator))
    for (int k = i + 1; k <= m_count; ++k) {
      release(k);
      if (!IsEmpty(m_buttons[size_t(k - 1)].Separator)) break;
    }
  // Left: down to the first button after a separator.
  for (int k = i - 1; k >= 1; --k) {
    // For "OO|OOO", checking button 4 releases 3 and 5; the separator on button 2 stops the left
    // scan.
    if (!IsEmpty(m_buttons[size_t(k - 1)].Separator)) break;
    release(k);
  }
}

// ---- Drawing ----

void ucToolbar::pvEnsureBuffer() {
  // The buffer is rebuilt only when the size changes, and the old drawing is lost then, which is
  // why resizeEvent redraws everything.
  if (m_buffer.size() == size()) return;
  // The size is at least 1x1, so a control of size zero still gets a real image.
  m_buffer = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  m_buffer.fill(platform::SysQColor(platform::COLOR_BTNFACE));
}

void ucToolbar::pvDrawButton(QPainter& p, int i) {
  const ToolbarButton& b = m_buttons[size_t(i - 1)];
  const RECT& rc = m_rects[size_t(i - 1)];
  // A checked button that is not hot shows the checker inside its edge; every other case fills the
  // whole cell with face colour.
  if (b.Checked && b.State == ButtonStateSunken && !b.Hot) {
    p.fillRect(ToQRect(m_inner[size_t(i - 1)]), m_checker);
  } else {
    p.fillRect(ToQRect(rc), platform::SysQColor(platform::COLOR_BTNFACE));
  }
  unsigned edge = 0;
  if (b.State == ButtonStateSunken) {
    edge = m_barStyle == BarStyle3D ? platform::EDGE_SUNKEN : platform::BDR_SUNKENOUTER;
  } else if (b.State == ButtonStateRaised || m_barStyle != BarStyleFlat) {
    edge = m_barStyle == BarStyle3D ? platform::EDGE_RAISED : platform::BDR_RAISEDINNER;
  }
  if (edge) platform::DrawEdge(p, rc, edge, platform::BF_RECT);
  if (!m_images) return;
  // The picture sits 4 pixels into the cell, 5 when sunken, so it moves as if pressed: a cell left
  // of 1 draws at x 5 or 6.
  const int off = b.State == ButtonStateSunken ? 5 : 4;
  if (b.Enabled) m_images->Draw(p, i - 1, rc.left + off, rc.top + off);
  else m_images->DrawDisabled(p, i - 1, rc.left + off, rc.top + off);
}

void ucToolbar::pvRedrawButton(int i) {
  // While the bar is being built m_count is 0, so this draws nothing.
  if (i < 1 || i > m_count) return;
  pvEnsureBuffer();
  {
    QPainter p(&m_buffer);
    pvDrawButton(p, i);
  }
  update();
}

void ucToolbar::pvRedrawAll() {
  if (m_count == 0) return;
  pvEnsureBuffer();
  {
    QPainter p(&m_buffer);
    for (int i = 1; i <= m_count; ++i) {
      pvDrawButton(p, i);
      const RECT& sep = m_buttons[size_t(i - 1)].Separator;
      // Separators are drawn only in the flat style; the other styles show just the gap.
      if (m_barStyle == BarStyleFlat && !IsEmpty(sep))
        platform::DrawEdge(p, sep, platform::BDR_SUNKENOUTER, platform::BF_RECT);
    }
    // The bar edge is drawn last so that no button covers it.
    if (m_barEdge) platform::DrawEdge(p, m_bar, platform::BDR_RAISEDINNER, platform::BF_RECT);
  }
  update();
}

void ucToolbar::paintEvent(QPaintEvent*) {
  pvEnsureBuffer();
  QPainter p(this);
  p.drawImage(0, 0, m_buffer);
}

void ucToolbar::resizeEvent(QResizeEvent*) {
  // The bar stretches only along its orientation; the other dimension keeps its built size.
  if (m_barOrientation == BarHorizontal) m_bar.right = width();
  else m_bar.bottom = height();
  pvEnsureBuffer();
  {
    QPainter p(&m_buffer);
    // Clears the stretched area before the buttons are drawn again.
    p.fillRect(ToQRect(m_bar), platform::SysQColor(platform::COLOR_BTNFACE));
  }
  pvRedrawAll();
}

void ucToolbar::showEvent(QShowEvent*) { pvRedrawAll(); }

QSize ucToolbar::sizeHint() const { return m_builtSize.isValid() ? m_builtSize : QWidget::sizeHint(); }

// ---- Mouse routing ----

void ucToolbar::pvPlaceTip(int i) {
  const RECT& rc = m_rects[size_t(i - 1)];
  // The tip spans a whole cell from the button's start, edge rows included: rc {26,1,51,25} with
  // m_bw=m_bh=25 gives {26,0,51,25}.
  m_tip = m_barOrientation == BarHorizontal ? RECT{rc.left, 0, rc.left + m_bw, m_bh}
                                            : RECT{0, rc.top, m_bw, rc.top + m_bh};
  // The tooltip list starts at 0 while buttons start at 1.
  m_tipText = GetTooltip(i - 1);
  m_hot = i;
}

bool ucToolbar::pvOnTip(QPointF pos) const {
  // While a press holds the grab, every point counts, so a drag off the button still reaches it.
  return m_tipGrab || (!IsEmpty(m_tip) && PtInRect(m_tip, pvTipToControl(pos)));
}

// The label reports whole pixels relative to itself; truncating there and
// adding its position gives the control pixel.
QPoint ucToolbar::pvTipToControl(QPointF pos) const {
  // With tip left 26, x 30.7 gives 26+4=30, and x 25.5 gives 26+int(-0.5)=26.
  return QPoint(m_tip.left + int(pos.x() - m_tip.left), m_tip.top + int(pos.y() - m_tip.top));
}

void ucToolbar::pvRaise(void (ucToolbar::*signal)(int, int, int, int, int), int i) {
  const RECT rc = m_rects[size_t(i - 1)];
  emit(this->*signal)(i, rc.left, rc.top, rc.right, rc.bottom);
}

void ucToolbar::pvTipPress(QPoint pt, int button) {
  // Without a hot button, presses are ignored.
  if (m_hot < 1 || m_hot > m_count) return;
  const int i = m_hot;
  // The tip is slightly larger than the cell, so only a press inside the cell of an enabled button
  // sinks it. MouseDown is raised either way.
  if (m_buttons[size_t(i - 1)].Enabled && PtInRect(m_rects[size_t(i - 1)], pt))
    pvUpdateButton(i, true, button, Action::Press);
  const RECT rc = m_rects[size_t(i - 1)];
  emit MouseDown(i, button, rc.left, rc.top, rc.right, rc.bottom);
}

void ucToolbar::pvTipMove(QPoint pt, int button) {
  if (m_hot < 1 || m_hot > m_count) return;
  const int i = m_hot;
  if (m_buttons[size_t(i - 1)].Enabled)
    pvUpdateButton(i, PtInRect(m_rects[size_t(i - 1)], pt), button, Action::Move);
  // Holding the left button keeps the hover timer running.
  if (button == 1) m_timer.start();
}

void ucToolbar::pvTipRelease(QPoint pt, int button) {
  if (m_hot < 1 || m_hot > m_count) return;
  const int i = m_hot;
  if (m_buttons[size_t(i - 1)].Enabled)
    pvUpdateButton(i, PtInRect(m_rects[size_t(i - 1)], pt), button, Action::Release);
  // A click handler may have rebuilt the bar.
  if (i > m_count) return;
  const RECT rc = m_rects[size_t(i - 1)];
  // MouseUp is raised even for a disabled button.
  emit MouseUp(i, button, rc.left, rc.top, rc.right, rc.bottom);
}

void ucToolbar::mousePressEvent(QMouseEvent* e) {
  if (!pvOnTip(e->position())) return;
  // The grab keeps later moves and the release on this button.
  m_tipGrab = true;
  pvTipPress(pvTipToControl(e->position()), ButtonValue(e->button()));
}

void ucToolbar::mouseMoveEvent(QMouseEvent* e) {
  if (pvOnTip(e->position())) {
    pvTipMove(pvTipToControl(e->position()), ButtonValue(e->buttons()));
    return;
  }
  // Off the tip, the old hot button cools first. Then the enabled button under the pointer, if
  // any, takes the tip; disabled buttons never become hot.
  if (m_hot >= 1 && m_hot <= m_count) pvUpdateButton(m_hot, false, 0, Action::Move);
  const QPoint pt = e->position().toPoint();
  for (int i = 1; i <= m_count; ++i)
    if (m_buttons[size_t(i - 1)].Enabled && PtInRect(m_rects[size_t(i - 1)], pt)) pvPlaceTip(i);
}

void ucToolbar::mouseReleaseEvent(QMouseEvent* e) {
  const bool onTip = pvOnTip(e->position());
  // The grab ends only when no button is held. onTip was read before, so the last release still
  // reaches the button.
  if (e->buttons() == Qt::NoButton) m_tipGrab = false;
  if (onTip) pvTipRelease(pvTipToControl(e->position()), ButtonValue(e->button()));
}

void ucToolbar::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second click of a double click presses the button again.
  if (e->button() != Qt::LeftButton || (e->buttons() & (Qt::RightButton | Qt::MiddleButton))) return;
  if (!pvOnTip(e->position())) return;
  m_tipGrab = true;
  pvTipPress(pvTipToControl(e->position()), 1);
}

bool ucToolbar::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const std::string text = TooltipAt(help->pos());
    if (text.empty()) {
      QToolTip::hideText();
      e->ignore();
    } else {
      // Passing the tip's rect makes Qt hide the tooltip when the pointer leaves that cell.
      QToolTip::showText(help->globalPos(), QString::fromStdString(text), this, ToQRect(m_tip));
    }
    // The event is consumed in both cases, so the base class never shows a tooltip of its own.
    return true;
  }
  return QWidget::event(e);
}

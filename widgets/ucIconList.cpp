/*
 * Keeps the items in a vector with one spare slot past the last item, lays out fixed-height rows
 * over the client area, and draws each visible row into an off-screen DIB that paintEvent copies
 * to the screen. The scroll bar's value is the index of the top row. pvUpdateScrollBar shows the
 * bar only when there are more items than rows that fit wholly, and then narrows the row
 * rectangles to make room for it. Changes of size, font or border go through pvResize, which
 * recounts rows, rebuilds the buffer and the layout, then redraws. A changed bar value redraws
 * through pvBarChanged.
 */
#include "widgets/ucIconList.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "imaging/cIcon.h"
#include "platform/KeyCodes.h"
#include "platform/QtBridge.h"
#include "platform/Rounding.h"
#include "platform/SysColor.h"

using platform::RECT;

namespace {

constexpr uint32_t kButtonFace = 0x8000000Fu;
constexpr uint32_t kDarkShadow = 0x80000015u;
constexpr int kWheelNotch = 120;

bool PtInRect(const RECT& rc, int x, int y) { return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom; }

}  // namespace

// The order matters. The bar must exist before SetEnabled. SetThumbnailHeight runs last because
// its pvResize lays out the rows, sizes the buffer and places the bar using the font height, bar
// width and colours set above.
ucIconList::ucIconList(QWidget* parent, int ThumbnailHeight, uint32_t ColorScreen, bool Enabled) : QFrame(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Qt's scroll bar draws in the editor's scheme, whatever the desktop's theme.
  setPalette(platform::SchemePalette());
  setFocusPolicy(Qt::StrongFocus);
  // The caption size is the list's own; the face follows the host's font.
  QFont f;
  f.setPixelSize(11);
  setFont(f);
  // The caption height sets the text strip and pushes the selection and thumbnail boxes down in
  // pvLayoutRows.
  m_textH = QFontMetrics(font()).height();

  m_faceColor = platform::OleTranslateColor(kButtonFace);
  m_frameColor = platform::OleTranslateColor(kDarkShadow);
  // The width taken off the rows' right edge while the bar is shown.
  m_barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);

  ucBar = new QScrollBar(Qt::Vertical, this);
  ucBar->setFocusPolicy(Qt::NoFocus);
  // The range is empty until items overflow the rows that fit.
  ucBar->setRange(0, 0);
  ucBar->setSingleStep(1);
  ucBar->hide();
  // The wheel steps formats over the bar too, instead of scrolling it.
  ucBar->installEventFilter(this);
  connect(ucBar, &QScrollBar::valueChanged, this, &ucIconList::pvBarChanged);

  this->SetEnabled(Enabled);
  this->SetColorScreen(ColorScreen);
  this->SetThumbnailHeight(ThumbnailHeight);
}

ucIconList::~ucIconList() {
  m_icon = nullptr;
  m_items.clear();
}

// ---- items -------------------------------------------------------------

void ucIconList::AddItem(const std::string& Text, int32_t ItemData) {
  // The new item goes into the spare slot and a fresh spare is appended, so ListCount (size minus
  // one) grows by one and the vector never becomes empty.
  m_items.back() = Item{Text, ItemData};
  m_items.emplace_back();
  // Adding can push the count past the rows that fit wholly, which shows the bar and raises its
  // maximum; nothing is redrawn here.
  pvUpdateScrollBar();
}

void ucIconList::Clear() {
  // Back to the top without drawing; the next change of the bar redraws.
  m_lastTop = 0;
  ucBar->setValue(0);
  // -1 matches no bar value, so the first value change after Clear passes pvBarChanged's equality
  // test.
  m_lastTop = -1;
  ucBar->hide();
  m_barShown = false;
  // Only the buffer is painted; no update() is requested.
  pvFill(m_client, m_faceColor, m_faceColor);
  // A single empty spare slot leaves ListCount at 0.
  m_items.assign(1, Item{});
  m_listIndex = -1;
}

std::string ucIconList::ItemText(int nIndex) const {
  // Valid indices run from 0 to ListCount - 1, so the spare slot is never read or written.
  return nIndex >= 0 && nIndex < ListCount() ? m_items[size_t(nIndex)].text : std::string();
}

void ucIconList::SetItemText(int nIndex, const std::string& New_ItemText) {
  if (nIndex >= 0 && nIndex < ListCount()) m_items[size_t(nIndex)].text = New_ItemText;
}

int32_t ucIconList::ItemData(int nIndex) const {
  return nIndex >= 0 && nIndex < ListCount() ? m_items[size_t(nIndex)].data : 0;
}

void ucIconList::SetItemData(int nIndex, int32_t New_ItemData) {
  if (nIndex >= 0 && nIndex < ListCount()) m_items[size_t(nIndex)].data = New_ItemData;
}

// ---- properties --------------------------------------------------------

void ucIconList::SetEnabled(bool New_Enabled) {
  setEnabled(New_Enabled);
  ucBar->setEnabled(New_Enabled);
}

void ucIconList::SetListIndex(int New_ListIndex) {
  m_listIndex = (ListCount() == 0 || New_ListIndex < 0) ? -1 : New_ListIndex;
  const int top = ucBar->value();
  const int F = pvFullRows();
  // Scrolls as little as needed: a row above the top becomes the top row, and a row below the last
  // full row becomes the last full row. Example: top 0 and F = 3 with index 5 gives top 5 - 3 + 1
  // = 3, which puts rows 3 to 5 in view.
  if (m_listIndex != -1 && m_listIndex < top) {
    pvSetBarValue(m_listIndex);
  } else if (m_listIndex > top + F - 1) {
    pvSetBarValue(m_listIndex - F + 1);
  } else {
    // The row is already in view, so only the new highlight needs drawing.
    Refresh();
  }
  // During a mouse press the Click is left to the release, so one click raises Click once.
  if (!m_clickInProgress) emit Click();
}

int ucIconList::TopIndex() const { return ucBar->value(); }

void ucIconList::SetTopIndex(int New_TopIndex) {
  // The value is clamped to 0..maximum. m_lastTop is set first so pvBarChanged skips its redraw
  // and the single Refresh below does the drawing.
  const int v = std::max(std::min(New_TopIndex, ucBar->maximum()), 0);
  m_lastTop = v;
  ucBar->setValue(v);
  Refresh();
}

void ucIconList::SetThumbnailHeight(int New_ThumbnailHeight) {
  // A row must keep some height: rows are counted by dividing by it.
  m_thumbnailHeight = std::clamp(New_ThumbnailHeight, 0, 32767 - 20);
  // Clears the old rows from the buffer before they are laid out at the new height.
  pvFill(m_client, m_faceColor, m_faceColor);
  pvResize();
}

void ucIconList::SetColorScreen(uint32_t New_ColorScreen) {
  m_colorScreen = platform::OleTranslateColor(New_ColorScreen);
  Refresh();
}

RECT ucIconList::ThumbnailRect(int r) const {
  return r >= 0 && r < int(m_rows.size()) ? m_rows[size_t(r)].thumbnail : RECT{};
}

QImage ucIconList::RenderedImage() const {
  // A copy of the drawn buffer, or a null image when there is no buffer.
  return m_buffer.hDIB() ? platform::RgbCopyOf(*m_buffer.hDIB()) : QImage();
}

// ---- layout ------------------------------------------------------------

void ucIconList::pvResize() {
  const int rowH = RowHeight();
  // Rows are counted in the client area inside the host's border.
  const int borderH = height() - contentsRect().height();
  if (contentsRect().height() < rowH) {
    // The widget grows to exactly one row plus its border. m_resizing keeps resizeEvent from
    // re-entering pvResize.
    m_resizing = true;
    resize(width(), rowH + borderH);
    m_resizing = false;
  }
  const int clientW = std::max(contentsRect().width(), 0), clientH = std::max(contentsRect().height(), rowH);
  m_client = RECT{0, 0, clientW, clientH};
  // Example with 92-pixel rows: a client 200 high gives 2.17, so 3 visible rows, the last one
  // partial, with a pad. A client 184 high gives exactly 2 rows and no pad.
  const float rows = float(clientH) / float(rowH);
  if (rows == std::floor(rows)) {
    m_visibleRows = int(rows);
    m_perfectRowPad = true;
  } else {
    m_visibleRows = int(std::floor(rows)) + 1;
    m_perfectRowPad = false;
  }
  // The buffer is rebuilt only when the size changes. A failed Create destroys it, which stops
  // pvCanDraw and all drawing.
  if (m_buffer.Width() != clientW || m_buffer.Height() != clientH) {
    if (!m_buffer.Create(clientW, clientH, 24)) m_buffer.Destroy();
  }

  pvLayoutRows();
  ucBar->hide();
  // Clearing m_barShown makes pvUpdateScrollBar set the right edges afresh for the current item
  // count, whatever width pvLayoutRows used.
  m_barShown = false;
  const QPoint origin = contentsRect().topLeft();
  // The bar runs along the right of the client area, offset by the border.
  ucBar->setGeometry(origin.x() + clientW - m_barWidth, origin.y(), m_barWidth, clientH);
  pvUpdateScrollBar();
  pvFill(m_client, m_faceColor, m_faceColor);
  Refresh();
}

void ucIconList::pvLayoutRows() {
  const int rowH = RowHeight();
  const int R = m_barShown ? m_client.right - m_barWidth : m_client.right;
  m_rows.assign(size_t(m_visibleRows), RowRects{});
  for (int r = 0; r < m_visibleRows; ++r) {
    // Row r spans rowH * r to rowH * (r + 1). Inside it are a caption strip m_textH + 1 high, the
    // selection box below it, and the thumbnail box inset 2 pixels inside the selection.
    const int top = rowH * r, bottom = rowH * (r + 1);
    RowRects& rr = m_rows[size_t(r)];
    rr.row = RECT{0, top, R, bottom};
    rr.text = RECT{1, top + 1, R - 1, top + m_textH + 2};
    rr.selection = RECT{1, top + m_textH + 2, R - 1, bottom - 1};
    rr.thumbnail = RECT{3, top + m_textH + 4, R - 3, bottom - 3};
  }
  // The pad covers the last, partial row down to the client bottom; it is empty when the rows fit
  // exactly.
  m_pad = m_perfectRowPad ? RECT{} : RECT{0, rowH * (m_visibleRows - 1), R, m_client.bottom};
}

// Only the right edges move when the bar appears or goes.
void ucIconList::pvSetRightEdges(int w) {
  for (RowRects& rr : m_rows) {
    rr.row.right = w;
    rr.text.right = w - 1;
    rr.selection.right = w - 1;
    rr.thumbnail.right = w - 3;
  }
  if (!m_perfectRowPad) m_pad.right = w;
}

void ucIconList::pvUpdateScrollBar() {
  const int F = pvFullRows();
  // Example: 3 visible rows with the last one partial give F = 2, so a third item shows the bar.
  if (F >= ListCount()) {
    ucBar->hide();
    m_barShown = false;
    pvSetRightEdges(m_client.right);
  } else if (!m_barShown) {
    ucBar->show();
    m_barShown = true;
    pvSetRightEdges(m_client.right - m_barWidth);
  }
  ucBar->setPageStep(m_visibleRows);
  // With everything in view the range is empty; the value stays 0.
  ucBar->setMaximum(std::max(ListCount() - F, 0));
}

// ---- drawing -----------------------------------------------------------

bool ucIconList::pvCanDraw() const { return isVisible() && m_buffer.hDIB(); }

void ucIconList::pvFill(const RECT& rc, uint32_t pen, uint32_t brush) {
  if (!m_buffer.hDIB() || rc.right <= rc.left || rc.bottom <= rc.top) return;
  platform::FillRect(*m_buffer.hdc(), rc, *platform::Brush::CreateSolidBrush(brush));
  // The frame is drawn only when the pen colour differs, so equal colours give a plain fill.
  if (pen != brush) platform::FrameRect(*m_buffer.hdc(), rc, *platform::Brush::CreateSolidBrush(pen));
}

void ucIconList::pvDrawRow(int k) {
  if (!m_buffer.hDIB() || k < 0 || k >= ListCount()) return;
  const int top = ucBar->value();
  // Only items in the visible window are drawn, the partial row included; the row position is k
  // minus the top.
  if (k < top || k > top + m_visibleRows - 1) return;
  const RowRects& rr = m_rows[size_t(k - top)];

  pvFill(rr.row, m_faceColor, m_faceColor);
  if (k == m_listIndex) pvFill(rr.selection, m_frameColor, m_colorScreen);

  const RECT& t = rr.text;
  if (t.right > t.left && t.bottom > t.top) {
    QImage over = platform::RgbImageOver(*m_buffer.hDIB());
    QPainter p(&over);
    p.setTransform(platform::ImageToMemoryTransform(m_buffer.Height()));
    const QRect box(t.left, t.top, t.right - t.left, t.bottom - t.top);
    p.setClipRect(box);
    p.setFont(font());
    p.setPen(platform::SysQColor(platform::COLOR_WINDOWTEXT));
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(m_items[size_t(k)].text));
  }

  const RECT& b = rr.thumbnail;
  // Thumbnail k draws format k from the icon source, fitted into the box; nothing is drawn without
  // a source.
  if (m_icon && b.right > b.left && b.bottom > b.top)
    m_icon->DrawIconFit(int16_t(k), m_buffer.hdc(), b.left, b.top, true, b.right - b.left, b.bottom - b.top);
}

void ucIconList::pvDrawAll() {
  const int top = ucBar->value();
  for (int k = top; k < top + m_visibleRows; ++k) pvDrawRow(k);
  // At the end of the list the partial row below the last item is cleared.
  if (top == ucBar->maximum() && !m_perfectRowPad) pvFill(m_pad, m_faceColor, m_faceColor);
}

void ucIconList::Refresh() {
  // Draws into the buffer only while the list is shown; update() then schedules paintEvent to copy
  // it.
  if (!pvCanDraw()) return;
  pvDrawAll();
  update();
}

void ucIconList::RefreshItem(int nIndex) {
  if (!pvCanDraw()) return;
  pvDrawRow(nIndex);
  update();
}

void ucIconList::pvBarChanged(int value) {
  // Skips a value the caller has already drawn or is about to draw.
  if (value == m_lastTop) return;
  m_lastTop = value;
  Refresh();
}

void ucIconList::pvSetBarValue(int value) {
  const int before = ucBar->value();
  ucBar->setValue(value);
  // A value the range refuses changes nothing, so the new selection is drawn here.
  if (ucBar->value() == before) Refresh();
}

// ---- events ------------------------------------------------------------

void ucIconList::resizeEvent(QResizeEvent*) {
  // Skips the resize that pvResize itself makes.
  if (!m_resizing) pvResize();
}

// While hidden, Refresh returned early, so the buffer may be stale.
void ucIconList::showEvent(QShowEvent*) { Refresh(); }

void ucIconList::changeEvent(QEvent* event) {
  // The setFont in the constructor runs before the bar exists, so that change is skipped and
  // SetThumbnailHeight lays out instead.
  if (event->type() == QEvent::FontChange && ucBar) {
    m_textH = QFontMetrics(font()).height();
    pvResize();
  }
  QFrame::changeEvent(event);
}

bool ucIconList::event(QEvent* event) {
  // A border given or taken away changes the client area the rows fill.
  const bool result = QFrame::event(event);
  if (event->type() == QEvent::ContentsRectChange && ucBar && !m_resizing) pvResize();
  return result;
}

bool ucIconList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ucBar && event->type() == QEvent::Wheel) {
    // The wheel over the bar steps the selection, the same as over the rows.
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

void ucIconList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPoint origin = contentsRect().topLeft();
  // The buffer is placed at the contents origin, and drawFrame then draws the border around it.
  if (m_buffer.hDIB()) p.drawImage(origin, platform::RgbCopyOf(*m_buffer.hDIB()));
  else p.fillRect(rect(), platform::QColorOf(m_faceColor));
  drawFrame(&p);
}

void ucIconList::keyPressEvent(QKeyEvent* event) {
  const int key = platform::VirtualKeyOf(*event);
  const int count = ListCount(), i = m_listIndex, F = pvFullRows();
  bool handled = true;
  // An empty list has nothing to select, so no key selects "none" either.
  if (count > 0) {
    switch (key) {
      case platform::VK_UP: if (i > 0) SetListIndex(i - 1); break;
      case platform::VK_DOWN: if (i < count - 1) SetListIndex(i + 1); break;
      case platform::VK_HOME: SetListIndex(0); break;
      case platform::VK_END: SetListIndex(count - 1); break;
      // Page up moves back F rows, or to the first row near the top. Example: i = 7 with 4 visible
      // rows and F = 3 gives 4.
      case platform::VK_PRIOR: SetListIndex(i > m_visibleRows ? i - F : 0); break;
      // Page down moves forward F rows, or to the last row near the end. Example: 10 items with 4
      // visible rows take i = 2 to 5, but i = 5 to 9.
      case platform::VK_NEXT: SetListIndex(i < count - m_visibleRows - 1 ? i + F : count - 1); break;
      default: handled = false;
    }
  } else {
    handled = false;
  }
  event->setAccepted(handled);
  // KeyDown is raised for every key, even on an empty list.
  emit KeyDown(key);
}

void ucIconList::mousePressEvent(QMouseEvent* event) {
  if (ListCount() == 0) return;
  const QPointF at = event->position() - QPointF(contentsRect().topLeft());
  // The position is taken relative to the client area and rounded to whole pixels.
  const int x = platform::RoundEven(at.x()), y = platform::RoundEven(at.y());
  // A press on the pad leaves m_clickInProgress false, so SetListIndex raises Click itself and the
  // release raises none.
  m_clickInProgress = !PtInRect(m_pad, x, y);
  // The top index plus y divided by the row height; it can name a row past the items, which is
  // reported but not selected.
  const int index = ucBar->value() + y / RowHeight();
  if (event->button() == Qt::LeftButton && index >= 0 && index < ListCount()) SetListIndex(index);
  emit MouseDown(platform::MouseButtonCode(event->button()), index);
}

void ucIconList::mouseReleaseEvent(QMouseEvent* event) {
  if (ListCount() == 0) return;
  const bool click = event->button() == Qt::LeftButton && m_clickInProgress;
  m_clickInProgress = false;
  if (click) emit Click();
}

void ucIconList::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click selects nothing new: the first one did.
  event->accept();
}

void ucIconList::wheelEvent(QWheelEvent* event) {
  event->accept();
  const int count = ListCount();
  if (count == 0) return;
  // One row per notch: a touchpad's small steps add up to a notch first, and
  // a fast turn of several notches steps as many rows.
  m_wheelDelta += event->angleDelta().y();
  // Example: touchpad steps of 40 reach one notch on the third event, and a single 360 gives three
  // notches. Division truncates toward zero, so a negative remainder stays for the next event.
  const int notches = m_wheelDelta / kWheelNotch;
  m_wheelDelta -= notches * kWheelNotch;
  // A positive delta (turning away) moves the selection up. The target stays within 0..count - 1,
  // so from -1 a downward notch selects 0.
  const int target = std::clamp(m_listIndex - notches, 0, count - 1);
  if (target != m_listIndex) SetListIndex(target);
}

// The canvas's state, layout and rendering: each frame is composed at 1:1 in
// the render buffer, enlarged onto the picture box's surface, and finished
// there with the grid, the border and the selection frame.
#include "editing/ucIconCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

#include "platform/Rounding.h"
#include "platform/Edge.h"
#include "platform/QtBridge.h"
#include "platform/Resources.h"

using namespace platform;

namespace {

constexpr COLORREF kSilver = 0xC0C0C0;
constexpr COLORREF kGrey = 0x808080;
constexpr int kSelectionInterval = 250;

int Floor(float v) { return int(std::floor(v)); }

// Paints a rectangle of a 32-bit bitmap opaque in one colour (clipped). The
// render buffer stays opaque so that 32-bit pixels blend with the screen
// colour beneath them instead of replacing it.
void FillOpaque(cDIB& oDIB, int x1, int y1, int x2, int y2, COLORREF color) {
  DibSection* d = oDIB.hDIB();
  if (!d || d->BPP() != 32) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, d->Width());
  y2 = std::min(y2, d->Height());
  const uint32_t v = OpaqueArgbOf(color);
  for (int y = y1; y < y2; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(d->ImageRow(y));
    std::fill(row + x1, row + std::max(x1, x2), v);
  }
}

// Inverts the colour of the pixels of a rectangle's outline from corner to
// corner, both included, each pixel exactly once (a one-pixel-thick
// rectangle is a single line).
void InvertOutline(cDIB& oDIB, int x1, int y1, int x2, int y2) {
  DibSection* d = oDIB.hDIB();
  if (!d || d->BPP() != 32) return;
  const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  // Loops run over the part on the buffer, so a band dragged far outside costs nothing.
  const int cl = std::max(l, 0), cr = std::min(r, d->Width() - 1), ct = std::max(t, 0),
            cb = std::min(b, d->Height() - 1);
  auto flip = [d](int x, int y) { reinterpret_cast<uint32_t*>(d->ImageRow(y))[x] ^= 0x00FFFFFFu; };
  for (int y = ct; y <= cb; ++y) {
    const bool edgeRow = y == t || y == b || l == r;
    for (int x = cl; x <= cr; ++x)
      if (edgeRow || x == l || x == r) flip(x, y);
  }
}

}  // namespace

// The picture box: shows the persistent surface and hands its mouse input to the canvas.
class ucIconCanvasPicture : public QWidget {
 public:
  explicit ucIconCanvasPicture(ucIconCanvas* owner) : QWidget(owner), m_owner(owner) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const DibSection* s = m_owner->m_oSurface.hDIB();
    // Into a frame kept between paints: a new one each time would cost an
    // allocation and its page faults. The surface's alpha bytes mean nothing.
    if (!s || !ArgbCopyOf(*s, m_frame, QImage::Format_RGB32)) return;
    QPainter p(this);
    p.drawImage(0, 0, m_frame);
  }
  // Qt's button values are those of the canvas's events: 1 left, 2 right, 4 middle.
  static int ButtonsOf(Qt::MouseButtons b) { return int(b & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)); }
  static int ShiftOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
  }
  void mousePressEvent(QMouseEvent* e) override {
    m_owner->picCanvas_MouseDown(ButtonsOf(e->button()), ShiftOf(e->modifiers()), float(e->position().x()),
                                 float(e->position().y()), ButtonsOf(e->buttons()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    m_owner->picCanvas_MouseMove(ButtonsOf(e->buttons()), ShiftOf(e->modifiers()), float(e->position().x()),
                                 float(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    m_owner->picCanvas_MouseUp(ButtonsOf(e->button()), ShiftOf(e->modifiers()), float(e->position().x()),
                               float(e->position().y()));
  }
  void leaveEvent(QEvent* e) override {
    QWidget::leaveEvent(e);
    m_owner->picCanvas_Leave(ButtonsOf(QGuiApplication::mouseButtons()));
  }

 private:
  ucIconCanvas* m_owner;
  QImage m_frame;
};

ucIconCanvas::ucIconCanvas(QWidget* parent, bool Enabled, bool ShowGrid) : QWidget(parent) {
  m_ShowGrid = ShowGrid;
  setEnabled(Enabled);
  m_lZoom = 1;
  // The grid's checkerboard: 1 bits take the background colour, 0 bits the text colour.
  if (std::unique_ptr<DibSection> bmp = DibSection::Create(8, 8, 1)) {
    for (int r = 0; r < 8; ++r) bmp->ImageRow(r)[0] = (r & 1) ? 0xAA : 0x55;
    m_hGridBrush = Brush::CreatePatternBrush(*bmp);
  }
  m_aPoints.assign(1, PointF{});
  m_oSelectionRect.CreatePatternBrushes();

  m_picCanvas = new ucIconCanvasPicture(this);
  m_picCanvas->setGeometry(0, 0, 5, 5);
  pvSetCursor("CURSOR_PENCIL");

  m_tmrSelection.setInterval(kSelectionInterval);
  connect(&m_tmrSelection, &QTimer::timeout, this, [this] { tmrSelection_Timer(); });
}

ucIconCanvas::~ucIconCanvas() { m_tmrSelection.stop(); }

QWidget* ucIconCanvas::picCanvas() const { return m_picCanvas; }

bool ucIconCanvas::pvHasFormat() const {
  return m_oIcon && m_nImageIdx >= 0 && m_nImageIdx < m_oIcon->Count() && pvXOR().hDIB() && pvAND().hDIB();
}

void ucIconCanvas::SetIconSource(cIcon& oIcon) { m_oIcon = &oIcon; }

void ucIconCanvas::SetIconImageIndex(int16_t nImageIdx) {
  // What floats, and how it turned, belongs to the format it was lifted from.
  if (nImageIdx != m_nImageIdx) pvDropFloatingTurns();
  m_nImageIdx = nImageIdx;
}

void ucIconCanvas::Initialize() {
  if (!pvHasFormat()) return;
  m_oCanvasDIB.Create(pvXOR().Width(), pvXOR().Height(), 32);
  pvBackupImage();
  pvResetSelection();
  pvLayout();
}

void ucIconCanvas::Refresh(bool DrawToolPointer) { pvRefreshCanvas(DrawToolPointer); }

void ucIconCanvas::PaintCanvas(Dc* hdc, int X, int Y) const {
  if (!m_oCanvasDIB.hDIB() || !hdc) return;
  m_oCanvasDIB.Stretch(hdc, X, Y, m_oCanvasDIB.Width(), m_oCanvasDIB.Height());
}

void ucIconCanvas::PaintCanvas(QPainter& painter, int X, int Y) const {
  if (!m_oCanvasDIB.hDIB()) return;
  QImage img;
  if (ArgbCopyOf(*m_oCanvasDIB.hDIB(), img, QImage::Format_RGB32)) painter.drawImage(X, Y, img);
}

int ucIconCanvas::SelectionTool() const { return IsOneShotTool(m_Tool) ? m_nWaitingTool : m_Tool; }

void ucIconCanvas::SetTool(int New_Tool) {
  // Leaving the selection or text tool drops the floating selection or text
  // box and retakes the backup, as Initialize does: the other tools restore
  // the format from that backup and need it to be a full copy. The one-shot
  // tools touch neither, so what floats waits under them for its own tool.
  const int holder = SelectionTool();
  const bool oneShot = IsOneShotTool(New_Tool);
  const bool leavesFloating =
      (holder == ToolSelectionFrame || holder == ToolText) && New_Tool != holder && !oneShot;
  m_nWaitingTool = oneShot ? holder : 0;
  m_Tool = New_Tool;
  if (leavesFloating && pvHasFormat()) {
    pvBackupImage();
    // Only a selection or text box that exists is reported as dropped.
    if (!m_oSelectionRect.IsEmpty()) pvResetSelection();
  }
  switch (New_Tool) {
    case ToolSelectionFrame: pvSetCursor("CURSOR_FRAMESELECTION"); break;
    case ToolPencil: pvSetCursor("CURSOR_PENCIL"); break;
    case ToolFloodFill: pvSetCursor("CURSOR_FLOODFILL"); break;
    case ToolColorSelector: pvSetCursor("CURSOR_COLORSELECTOR"); break;
    default: pvSetCursor("CURSOR_POINTER"); break;
  }
}

cDIB* ucIconCanvas::oFrameSelectionXOR() {
  return m_Tool == ToolSelectionFrame && !m_oSelectionRect.IsEmpty() ? &m_oFrameSelectionXOR : nullptr;
}

cDIB* ucIconCanvas::oFrameSelectionAND() {
  return m_Tool == ToolSelectionFrame && !m_oSelectionRect.IsEmpty() ? &m_oFrameSelectionAND : nullptr;
}

bool ucIconCanvas::IsPaletteBlackEntryAvailable(uint8_t Index) {
  if (!pvHasFormat()) return false;
  return CanvasEx.IsPaletteBlackEntryAvailable(pvXOR(), pvAND(), Index);
}

void ucIconCanvas::pvSetCursor(const char* Name) {
  m_sCursor = Name;
  auto it = m_cursors.find(m_sCursor);
  if (it == m_cursors.end()) it = m_cursors.emplace(m_sCursor, LoadResourceCursor(m_sCursor)).first;
  m_picCanvas->setCursor(it->second);
}

void ucIconCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  pvLayout();
}

void ucIconCanvas::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window that loses the focus gets no release for a press it holds.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) pvEndLostGesture(0, -1.0f, -1.0f);
}

void ucIconCanvas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_tmrSelection.isActive()) m_tmrSelection.start();
}

void ucIconCanvas::pvLayout() {
  const int SW = width(), SH = height();
  const int W = m_oCanvasDIB.Width(), H = m_oCanvasDIB.Height();
  // A control smaller than the format still shows it at 1:1 (clipped)
  // rather than at a zoom of 0, which would break the pointer mapping.
  if (W > 0 && H > 0) m_lZoom = std::max(1, std::min((SW - 5) / W, (SH - 5) / H));
  m_oSelectionRect.SetScaleFactor(float(m_lZoom));
  m_oSourceRect.SetScaleFactor(float(m_lZoom));
  const int pw = W * m_lZoom + 5, ph = H * m_lZoom + 5;
  m_picCanvas->setGeometry((SW - pw) / 2, (SH - ph) / 2, pw, ph);
  if (m_oSurface.Width() != pw || m_oSurface.Height() != ph) {
    if (m_oSurface.Create(pw, ph, 32)) {
      FillOpaque(m_oSurface, 0, 0, pw, ph, kSilver);
      m_oSurface.hdc()->SetTextColor(kGrey);
    }
  }
  pvRefreshCanvas(false);
}

void ucIconCanvas::pvRefreshCanvas(bool DrawToolPointer) {
  // No format to show (no document, or an index outside it): no redraw to report.
  if (!pvHasFormat()) return;
  // Drawn unless the control itself has been hidden; a control not yet on
  // screen still composes its frame so the host's preview stays in step.
  const bool shown = !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
  if (shown && m_oCanvasDIB.hDIB() && m_oSurface.hDIB()) {
    const int W = m_oCanvasDIB.Width(), H = m_oCanvasDIB.Height();
    FillOpaque(m_oCanvasDIB, 0, 0, W, H, CanvasEx.ColorScreen());
    if (m_Tool == ToolSelectionFrame) {
      pvDrawFormat();
      pvDrawFloatingSelection();
    } else if (m_Tool == ToolText) {
      // The preview is written into the format only when the backup can take it out again.
      const bool restorable = pvRestoreImageFromBackup();
      if (restorable) pvRenderText(false);
      pvDrawFormat();
      if (restorable) pvRestoreImageFromBackup();
    } else {
      pvDrawFormat();
    }
    if (DrawToolPointer) pvDrawToolPointer();
    m_oCanvasDIB.Stretch(m_oSurface.hdc(), 2, 2, W * m_lZoom, H * m_lZoom);
    pvDrawGridAndFrame();
    m_oSelectionRect.Draw(m_oSurface.hdc(), 2, 2);
    m_picCanvas->update();
  }
  emit CanvasChange();
}

void ucIconCanvas::pvDrawFormat() {
  float one = 1.0f;
  m_oIcon->DrawIconStretch(m_nImageIdx, m_oCanvasDIB.hdc(), 0, 0, one);
}

void ucIconCanvas::pvDrawFloatingSelection() {
  if (m_oSelectionRect.IsEmpty() || !m_oFrameSelectionXOR.hDIB()) return;
  // The hole a move leaves behind.
  if (!m_oSourceRect.IsEmpty())
    FillOpaque(m_oCanvasDIB, m_oSourceRect.x1(), m_oSourceRect.y1(), m_oSourceRect.x2(), m_oSourceRect.y2(),
               CanvasEx.ColorScreen());
  const int x = m_oSelectionRect.x1(), y = m_oSelectionRect.y1();
  const int w = m_oSelectionRect.x2() - x, h = m_oSelectionRect.y2() - y;
  Dc* dc = m_oCanvasDIB.hdc();
  if (m_oFrameSelectionXOR.BPP() == 32) {
    // The same blend the merge applies, so the preview shows its result.
    m_oFrameSelectionXOR.Stretch32(dc, x, y, w, h, 0, 0, 0, 0, CanvasEx.Alpha(), true, false);
  } else {
    m_oFrameSelectionAND.Stretch(dc, x, y, w, h, 0, 0, 0, 0, SRCAND);
    m_oFrameSelectionXOR.Stretch(dc, x, y, w, h, 0, 0, 0, 0, SRCPAINT);
  }
}

void ucIconCanvas::pvRenderText(bool ApplyScreen) {
  if (!pvHasFormat()) return;
  cDIB& xorDIB = pvXOR();
  float Wt = 0, Ht = 0;
  CanvasEx.MeasureText(xorDIB, Wt, Ht);
  const bool empty = m_oSelectionRect.IsEmpty();
  int x1 = empty ? 0 : m_oSelectionRect.x1(), y1 = empty ? 0 : m_oSelectionRect.y1();
  int x2 = platform::RoundEven(double(x1) + Wt), y2 = platform::RoundEven(double(y1) + Ht);
  // At least one column and one row of the box stay on the format.
  if (x2 <= 0 && x1 < 0) {
    const int d = 1 - x2;
    x1 += d;
    x2 += d;
  }
  if (y2 <= 0 && y1 < 0) {
    const int d = 1 - y2;
    y1 += d;
    y2 += d;
  }
  m_oSelectionRect.SetCoords(x1, y1, x2, y2);
  CanvasEx.SetSwapColors(false);
  const bool is32 = xorDIB.BPP() == 32;
  CanvasEx.RenderText(xorDIB, float(x1), float(y1), Wt, Ht, is32 ? PaintTargetARGB : PaintTargetColor);
  if (!is32) CanvasEx.RenderText(pvAND(), float(x1), float(y1), Wt, Ht, PaintTargetMask);
  if (is32 && ApplyScreen) {
    cDIB layer;
    if (!layer.Create(xorDIB.Width(), xorDIB.Height(), 32)) return;
    layer.Reset();
    CanvasEx.RenderText(layer, float(x1), float(y1), Wt, Ht, PaintTargetARGB);
    CanvasEx.ApplyScreenLayer(xorDIB, m_oFrameSelectionXOR, layer);
  }
}

void ucIconCanvas::pvDrawToolPointer() {
  if (!pvHasCapture()) return;
  const PointF p = m_ptCurrent;
  const int W = m_oCanvasDIB.Width(), H = m_oCanvasDIB.Height();
  switch (m_Tool) {
    case ToolSelectionFrame:
      InvertOutline(m_oCanvasDIB, Floor(m_ptDown.x), Floor(m_ptDown.y), Floor(p.x), Floor(p.y));
      return;
    case ToolSetHotSpot: {
      m_lBlinkColor ^= 0xFFFFFFu;
      Dc* dc = m_oCanvasDIB.hdc();
      SetPixelV(*dc, m_oIcon->HotSpotX(m_nImageIdx), m_oIcon->HotSpotY(m_nImageIdx), m_lBlinkColor);
      SetPixelV(*dc, Floor(p.x), Floor(p.y), m_lBlinkColor ^ 0xFFFFFFu);
      return;
    }
    case ToolPencil:
    case ToolStraightLine:
    case ToolBrush:
    case ToolEraser:
    case ToolShape: break;
    default: return;
  }
  const bool antialias = CanvasEx.Antialias();
  const uint8_t alpha = CanvasEx.Alpha();
  const bool is32 = pvXOR().BPP() == 32;
  if (!is32) {
    CanvasEx.SetAntialias(false);
    CanvasEx.SetAlpha(255);
  }
  cDIB layer;
  if (layer.Create(W, H, 32)) {
    layer.Reset();
    const std::vector<PointF> pts{p, p};
    switch (m_Tool) {
      case ToolPencil: CanvasEx.DrawPencil(layer, pts, PaintTargetARGB); break;
      case ToolBrush: CanvasEx.DrawBrush(layer, pts, PaintTargetARGB); break;
      case ToolEraser: CanvasEx.DrawEraser(layer, pts, PaintTargetARGB, nullptr); break;
      case ToolStraightLine: CanvasEx.DrawStraightLine(layer, p.x, p.y, p.x, p.y, PaintTargetARGB); break;
      case ToolShape: CanvasEx.DrawShape(layer, p.x, p.y, p.x, p.y, PaintTargetARGB); break;
      default: break;
    }
    layer.Stretch32(m_oCanvasDIB.hdc(), 0, 0, W, H, 0, 0, 0, 0, 255, true, false);
  }
  if (!is32) {
    CanvasEx.SetAntialias(antialias);
    CanvasEx.SetAlpha(alpha);
  }
}

void ucIconCanvas::pvDrawGridAndFrame() {
  Dc* dc = m_oSurface.hdc();
  if (!dc) return;
  const int pw = m_oSurface.Width(), ph = m_oSurface.Height();
  const int right = pw - 3, bottom = ph - 3, z = std::max(1, m_lZoom);
  if (m_ShowGrid && m_hGridBrush) {
    const COLORREF oldBk = dc->SetBkColor(kSilver);
    for (int y = 2; y <= bottom; y += z) FillRect(*dc, RECT{2, y, right + 1, y + 1}, *m_hGridBrush);
    for (int x = 2; x <= right; x += z) FillRect(*dc, RECT{x, 2, x + 1, bottom + 1}, *m_hGridBrush);
    dc->SetBkColor(oldBk);
  }
  // The silver ring, and with the grid hidden the places of the last grid
  // lines, the corner pixel included so no dot of an earlier grid stays.
  FillOpaque(m_oSurface, 1, 1, right + 2, 2, kSilver);
  FillOpaque(m_oSurface, 1, bottom + 1, right + 2, bottom + 2, kSilver);
  FillOpaque(m_oSurface, 1, 1, 2, bottom + 2, kSilver);
  FillOpaque(m_oSurface, right + 1, 1, right + 2, bottom + 2, kSilver);
  if (!m_ShowGrid) {
    FillOpaque(m_oSurface, right, 1, right + 1, bottom + 1, kSilver);
    FillOpaque(m_oSurface, 1, bottom, right + 1, bottom + 1, kSilver);
  }
  QImage img = ArgbImageOver(*m_oSurface.hDIB());
  QPainter painter(&img);
  painter.setTransform(ImageToMemoryTransform(ph));
  DrawEdge(painter, RECT{0, 0, pw, ph}, BDR_RAISEDINNER, BF_RECT);
}

void ucIconCanvas::pvBackupImage() {
  if (!pvHasFormat()) return;
  pvXOR().CloneTo(m_oFrameSelectionXOR);
  pvAND().CloneTo(m_oFrameSelectionAND);
}

bool ucIconCanvas::pvRestoreImageFromBackup() {
  if (!pvHasFormat()) return false;
  cDIB& x = pvXOR();
  cDIB& a = pvAND();
  // Only a full copy of the format can be restored; a floating selection or a
  // stale copy of another size is left alone.
  auto same = [](const cDIB& p, const cDIB& q) {
    return p.hDIB() && q.hDIB() && p.Width() == q.Width() && p.Height() == q.Height() && p.BPP() == q.BPP() &&
           p.hDIB()->SizeBytes() == q.hDIB()->SizeBytes();
  };
  if (!same(m_oFrameSelectionXOR, x) || !same(m_oFrameSelectionAND, a)) return false;
  std::memcpy(x.lpBits(), m_oFrameSelectionXOR.lpBits(), x.hDIB()->SizeBytes());
  std::memcpy(a.lpBits(), m_oFrameSelectionAND.lpBits(), a.hDIB()->SizeBytes());
  return true;
}

void ucIconCanvas::pvResetSelection() {
  if (!pvHasFormat()) return;
  pvDropFloatingTurns();
  const int W = pvXOR().Width(), H = pvXOR().Height();
  m_oSourceRect.Init(0, 0, W, H);
  m_oSelectionRect.Init(0, 0, W, H);
  emit SelectionChange();
}

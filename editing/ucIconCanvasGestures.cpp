// The canvas's mouse gestures for the ten drawing tools and the selection
// timer. A stroke is redrawn whole from the backup at every move, so the
// format always shows exactly one stroke over its state at the press.
#include <algorithm>
#include <cmath>

#include "editing/ucIconCanvas.h"

using namespace platform;

namespace {

int Floor(float v) {
  // Positions far outside the box stay in range.
  const double f = std::floor(double(v));
  return f < -1e9 ? -1000000000 : f > 1e9 ? 1000000000 : int(f);
}

}  // namespace

void ucIconCanvas::pvConfine(float& X, float& Y) const {
  // The pointer is held 3 pixels inside the picture box while a selection or text box is dragged.
  X = std::clamp(X, 3.0f, float(std::max(3, picCanvas()->width() - 4)));
  Y = std::clamp(Y, 3.0f, float(std::max(3, picCanvas()->height() - 4)));
}

bool ucIconCanvas::pvStrokeUsedScreen() const {
  return m_Tool == ToolEraser ? CanvasEx.pvIsSecondaryScreen() : CanvasEx.pvIsPrimaryScreen();
}

void ucIconCanvas::pvDrawStroke(cDIB& oDIB, PaintTarget Target, const Region* Rgn) {
  switch (m_Tool) {
    case ToolPencil: CanvasEx.DrawPencil(oDIB, m_aPoints, Target); break;
    case ToolStraightLine:
      CanvasEx.DrawStraightLine(oDIB, m_ptDown.x, m_ptDown.y, m_ptCurrent.x, m_ptCurrent.y, Target);
      break;
    case ToolBrush: CanvasEx.DrawBrush(oDIB, m_aPoints, Target); break;
    case ToolEraser: CanvasEx.DrawEraser(oDIB, m_aPoints, Target, Rgn); break;
    case ToolShape: CanvasEx.DrawShape(oDIB, m_ptDown.x, m_ptDown.y, m_ptCurrent.x, m_ptCurrent.y, Target); break;
    default: break;
  }
}

void ucIconCanvas::pvDrawStrokeOnFormat() {
  cDIB& x = pvXOR();
  const bool is32 = x.BPP() == 32;
  pvDrawStroke(x, is32 ? PaintTargetARGB : PaintTargetColor, m_hEraserRgn.get());
  if (!is32) pvDrawStroke(pvAND(), PaintTargetMask, m_hEraserRgn.get());
}

void ucIconCanvas::picCanvas_MouseDown(int Button, int Shift, float X, float Y, int Held) {
  // A press whose release never came (a popup menu opened from MouseDown
  // took it) ends here, before the new gesture starts.
  pvEndLostGesture(Held & ~Button, m_fLastX, m_fLastY);
  m_nButtons |= Button;
  m_fLastX = X;
  m_fLastY = Y;
  if (!pvHasFormat()) return;
  m_ptDown = PointF{pvCanvasToImage(X), pvCanvasToImage(Y)};
  // The press point itself, so that a press that arrives without a move
  // onto its pixel does not shift a grabbed selection.
  m_ptPrevious = m_ptDown;
  m_bPressInside = 2 <= X && X < float(picCanvas()->width() - 3) && 2 <= Y && Y < float(picCanvas()->height() - 3);
  if (!m_bPressInside) return;
  CanvasEx.SetSwapColors(Button == 2);
  switch (m_Tool) {
    case ToolSelectionFrame:
      m_bInSelection = m_oSelectionRect.IsPointIn(Floor(m_ptDown.x), Floor(m_ptDown.y));
      if (Button == 1 && !m_bInSelection) {
        // The floating pixels are dropped; the format keeps its own.
        pvDropFloatingTurns();
        m_oSelectionRect.Clear();
        m_oSourceRect.Clear();
        emit SelectionChange();
      }
      picCanvas_MouseMove(Button, Shift, X, Y);
      // Held inside only after the press's own move: the pressed pixel is where the band starts.
      m_bConfined = Button == 1;
      break;
    case ToolPencil:
    case ToolBrush:
      m_aPoints.assign(1, m_ptDown);
      picCanvas_MouseMove(Button, Shift, X, Y);
      break;
    case ToolStraightLine:
    case ToolShape: picCanvas_MouseMove(Button, Shift, X, Y); break;
    case ToolEraser:
      m_aPoints.assign(1, m_ptDown);
      m_hEraserRgn.reset();
      CanvasEx.BuildEraserRegion(m_oFrameSelectionXOR, m_oFrameSelectionAND, m_hEraserRgn);
      picCanvas_MouseMove(Button, Shift, X, Y);
      break;
    case ToolFloodFill:
      // A press that arrives without a move over the pixel still fills the pressed pixel.
      m_ptCurrent = m_ptDown;
      CanvasEx.FloodFill(pvXOR(), pvAND(), Floor(m_ptCurrent.x), Floor(m_ptCurrent.y));
      pvRefreshCanvas(false);
      pvBackupImage();
      emit IconChange();
      break;
    case ToolText:
      m_ptCurrent = m_ptDown;
      m_bInSelection = m_oSelectionRect.IsPointIn(Floor(m_ptDown.x), Floor(m_ptDown.y));
      m_bConfined = Button == 1;
      break;
    default: m_ptCurrent = m_ptDown; break;
  }
  const int cx = Floor(m_ptCurrent.x), cy = Floor(m_ptCurrent.y);
  emit MouseDown(Button, Shift, cx, cy, m_oSelectionRect.IsPointIn(cx, cy));
}

void ucIconCanvas::picCanvas_MouseMove(int Button, int Shift, float X, float Y) {
  m_fLastX = X;
  m_fLastY = Y;
  if (!pvHasFormat()) return;
  if (m_bConfined) pvConfine(X, Y);
  m_ptCurrent = PointF{pvCanvasToImage(X), pvCanvasToImage(Y)};
  const bool painting = m_bPressInside && Button != 0;
  switch (m_Tool) {
    case ToolSelectionFrame:
    case ToolText:
      if (Button == 1 && m_bPressInside) {
        if (m_bInSelection)
          m_oSelectionRect.Offset(Floor(m_ptCurrent.x) - Floor(m_ptPrevious.x),
                                  Floor(m_ptCurrent.y) - Floor(m_ptPrevious.y));
        if (m_Tool == ToolSelectionFrame) pvRefreshCanvas(!m_bInSelection);
        else if (m_bInSelection) pvRefreshCanvas(false);
      } else {
        const bool over = m_oSelectionRect.IsPointIn(Floor(m_ptCurrent.x), Floor(m_ptCurrent.y));
        pvSetCursor(over ? "CURSOR_MOVE" : m_Tool == ToolSelectionFrame ? "CURSOR_FRAMESELECTION" : "CURSOR_NODROP");
      }
      break;
    case ToolPencil:
    case ToolBrush:
    case ToolEraser:
      if (painting) {
        m_aPoints.push_back(m_ptCurrent);
        pvRestoreImageFromBackup();
        pvDrawStrokeOnFormat();
      }
      pvRefreshCanvas(Button == 0);
      break;
    case ToolStraightLine:
    case ToolShape:
      if (painting) {
        m_aPoints = {m_ptDown, m_ptCurrent};
        pvRestoreImageFromBackup();
        pvDrawStrokeOnFormat();
      }
      pvRefreshCanvas(Button == 0);
      break;
    default: break;
  }
  m_ptPrevious = m_ptCurrent;
  const int cx = Floor(m_ptCurrent.x), cy = Floor(m_ptCurrent.y);
  emit MouseMove(Button, Shift, cx, cy, m_oSelectionRect.IsPointIn(cx, cy));
  if (Button == 0) {
    // Hover capture: held while the pointer is over the box, given up at the first move outside.
    m_bCapture = true;
    if (X < 0 || Y < 0 || X >= float(picCanvas()->width()) || Y >= float(picCanvas()->height())) {
      pvRefreshCanvas(false);
      m_bCapture = false;
      emit MouseOut();
    }
  }
}

void ucIconCanvas::picCanvas_MouseUp(int Button, int Shift, float X, float Y) {
  if (!pvHasFormat()) {
    m_nButtons &= ~Button;
    m_bCapture = false;
    m_bPressInside = m_bConfined = false;
    return;
  }
  if (m_bConfined) pvConfine(X, Y);
  m_bConfined = false;
  if (m_bPressInside) {
    m_bPressInside = false;
    const int cx = Floor(m_ptCurrent.x), cy = Floor(m_ptCurrent.y);
    switch (m_Tool) {
      case ToolSelectionFrame:
        if (Button == 1 && m_oSelectionRect.IsEmpty()) {
          const PointF d = m_ptDown, c = m_ptCurrent;
          // Both the pressed and the released pixel belong to the selection.
          const int x1 = Floor(d.x) + (c.x < d.x ? 1 : 0), x2 = Floor(c.x) + (c.x >= d.x ? 1 : 0);
          const int y1 = Floor(d.y) + (c.y < d.y ? 1 : 0), y2 = Floor(c.y) + (c.y >= d.y ? 1 : 0);
          m_oSelectionRect.SetCoords(x1, y1, x2, y2);
          m_oSelectionRect.Crop();
          m_oSelectionRect.CloneTo(m_oSourceRect);
          if (!m_oSelectionRect.IsEmpty()) {
            pvBackupImage();
            CanvasEx.CropSelection(m_oSelectionRect, m_oFrameSelectionXOR, m_oFrameSelectionAND);
            pvRefreshCanvas(false);
            pvSetCursor("CURSOR_MOVE");
          }
          emit SelectionChange();
        }
        emit MouseUp(Button, Shift, cx, cy, m_oSelectionRect.IsPointIn(cx, cy));
        break;
      case ToolPencil:
      case ToolStraightLine:
      case ToolBrush:
      case ToolEraser:
      case ToolShape:
        if (pvStrokeUsedScreen()) {
          // At 32 bits the stroke in the screen colour becomes lowered alpha.
          cDIB layer;
          if (layer.Create(pvXOR().Width(), pvXOR().Height(), 32)) {
            layer.Reset();
            pvDrawStroke(layer, PaintTargetARGB, m_hEraserRgn.get());
            CanvasEx.ApplyScreenLayer(pvXOR(), m_oFrameSelectionXOR, layer);
          }
        }
        pvRefreshCanvas(m_oFrameSelectionXOR.BPP() == 32);
        pvBackupImage();
        emit IconChange();
        emit MouseUp(Button, Shift, cx, cy, m_oSelectionRect.IsPointIn(cx, cy));
        break;
      case ToolText:
        emit MouseUp(Button, Shift, cx, cy, m_oSelectionRect.IsPointIn(cx, cy));
        break;
      default: emit MouseUp(Button, Shift, cx, cy, m_oSelectionRect.IsPointIn(cx, cy)); break;
    }
  }
  // The press's own capture ends with its release.
  m_nButtons &= ~Button;
  m_bCapture = false;
  if (X < 0 || Y < 0 || X >= float(picCanvas()->width()) || Y >= float(picCanvas()->height())) {
    pvRefreshCanvas(false);
    emit MouseOut();
  }
}

void ucIconCanvas::picCanvas_Leave(int Held) {
  // While a button is held the press's grab keeps the pointer, so a leave
  // then means the release went elsewhere: the gesture ends outside.
  pvEndLostGesture(Held, -1.0f, -1.0f);
  // The pointer left while hovering: the move outside that a held capture would have delivered.
  if (m_bCapture && m_nButtons == 0) picCanvas_MouseMove(0, 0, -1.0f, -1.0f);
}

void ucIconCanvas::pvEndLostGesture(int StillHeld, float X, float Y) {
  const int lost = m_nButtons & ~StillHeld;
  if (lost == 0) return;
  // Released one button at a time, lowest first, as the platform would have.
  for (int b = 1; b <= 4; b <<= 1)
    if (lost & b) picCanvas_MouseUp(b, 0, X, Y);
}

void ucIconCanvas::tmrSelection_Timer() {
  if (!m_oSelectionRect.IsEmpty() && m_oSurface.hdc()) {
    // Only the frame is repainted, with the next brush.
    m_oSelectionRect.RotatePatternBrushes();
    m_oSelectionRect.Draw(m_oSurface.hdc(), 2, 2);
    picCanvas()->update();
  }
  if (m_Tool == ToolSetHotSpot) pvRefreshCanvas(true);
}

// The canvas's edit commands: flips and rotations of the format or of the
// floating selection, the selection and clipboard commands with the private
// clipboard, and the information queries. A command acts on the floating
// selection while one exists and on the whole format otherwise; only the
// commands that change the format raise IconChange.
#include <cmath>

#include "editing/ucIconCanvas.h"
#include "platform/Clipboard.h"

namespace {

int Floor(float v) { return int(std::floor(v)); }

enum class Turn { FlipHorizontal, FlipVertical, Left, Right };

// Where the pixels of a W x H bitmap go in the turn.
PixelMap TurnMap(Turn turn, int W, int H) {
  switch (turn) {
    case Turn::FlipHorizontal: return {-1, 0, W - 1, 0, 1, 0};
    case Turn::FlipVertical: return {1, 0, 0, 0, -1, H - 1};
    case Turn::Left: return {0, 1, 0, -1, 0, W - 1};   // (y, W - 1 - x)
    case Turn::Right: return {0, -1, H - 1, 1, 0, 0};  // (H - 1 - y, x)
  }
  return {};
}

// A cursor's hot spot stays on the pixel it marks when the whole W x H
// format turns. An icon keeps its planes and bit count in those fields, and
// a hot spot outside the format has no pixel to follow.
void TurnHotSpot(cIcon& doc, int16_t index, const PixelMap& map, int W, int H) {
  if (doc.ResourceType() != rtCursor) return;
  int x = doc.HotSpotX(index), y = doc.HotSpotY(index);
  if (x < 0 || y < 0 || x >= W || y >= H) return;
  map.Apply(x, y);
  doc.SetHotSpotX(index, int16_t(x));
  doc.SetHotSpotY(index, int16_t(y));
}

}  // namespace

void ucIconCanvas::pvFlip(bool Horizontal) {
  if (!pvHasFormat()) return;
  auto flip = [&](cDIB& d) { Horizontal ? CanvasEx.FlipDIBHorizontal(d) : CanvasEx.FlipDIBVertical(d); };
  // At 32 bits per pixel transparency is alpha alone, so the masks stay as they are.
  const bool is32 = pvXOR().BPP() == 32;
  if (!pvHasFloating()) {
    TurnHotSpot(*m_oIcon, m_nImageIdx,
                TurnMap(Horizontal ? Turn::FlipHorizontal : Turn::FlipVertical, pvXOR().Width(), pvXOR().Height()),
                pvXOR().Width(), pvXOR().Height());
    flip(pvXOR());
    if (!is32) flip(pvAND());
    pvBackupImage();
    pvRefreshCanvas(false);
    emit IconChange();
    return;
  }
  // A selection over the whole format flips the format once merged, and
  // the hot spot goes with it then as with a plain flip.
  if (pvFloatingCoversFormat())
    pvNoteFloatingTurn(TurnMap(Horizontal ? Turn::FlipHorizontal : Turn::FlipVertical, m_oFrameSelectionXOR.Width(),
                               m_oFrameSelectionXOR.Height()));
  flip(m_oFrameSelectionXOR);
  if (!is32) flip(m_oFrameSelectionAND);
  pvRefreshCanvas(false);
}

void ucIconCanvas::pvRotate(bool Left) {
  if (!pvHasFormat()) return;
  auto rotate = [&](cDIB& d) { Left ? CanvasEx.RotateDIBLeft(d) : CanvasEx.RotateDIBRight(d); };
  const bool is32 = pvXOR().BPP() == 32;
  if (!pvHasFloating()) {
    // The rotated format must not take the key of another format of the document.
    const int oldW = pvXOR().Width(), oldH = pvXOR().Height();
    if (oldW != oldH && m_oIcon->GetFormatIndex(int16_t(oldH), int16_t(oldW), pvXOR().BPP()) >= 0) return;
    rotate(pvXOR());
    // A 32-bit format keeps its mask, unless the mask would no longer have
    // the colour bitmap's size, which the icon file cannot hold.
    if (!is32 || pvAND().Width() != pvXOR().Width() || pvAND().Height() != pvXOR().Height()) rotate(pvAND());
    // Its key, directory entry and place in the sorted list follow the new size.
    const int16_t moved = m_oIcon->UpdateFormatSize(m_nImageIdx);
    if (moved >= 0) m_nImageIdx = moved;
    TurnHotSpot(*m_oIcon, m_nImageIdx, TurnMap(Left ? Turn::Left : Turn::Right, oldW, oldH), oldW, oldH);
    pvBackupImage();
    const int W = pvXOR().Width(), H = pvXOR().Height();
    m_oCanvasDIB.Create(W, H, 32);
    m_oSelectionRect.Init(0, 0, W, H);
    m_oSourceRect.Init(0, 0, W, H);
    pvLayout();
    emit IconChange();
    return;
  }
  // Square, the turned selection still covers the whole format.
  if (pvFloatingCoversFormat() && m_oFrameSelectionXOR.Width() == m_oFrameSelectionXOR.Height())
    pvNoteFloatingTurn(
        TurnMap(Left ? Turn::Left : Turn::Right, m_oFrameSelectionXOR.Width(), m_oFrameSelectionXOR.Height()));
  rotate(m_oFrameSelectionXOR);
  if (!is32) rotate(m_oFrameSelectionAND);
  const int x1 = m_oSelectionRect.x1(), y1 = m_oSelectionRect.y1();
  const int w = m_oSelectionRect.x2() - x1, h = m_oSelectionRect.y2() - y1;
  m_oSelectionRect.SetCoords(x1, y1, x1 + h, y1 + w);
  // At least one column and one row stay on the format.
  if (m_oSelectionRect.x2() <= 0) m_oSelectionRect.Offset(1 - m_oSelectionRect.x2(), 0);
  if (m_oSelectionRect.y2() <= 0) m_oSelectionRect.Offset(0, 1 - m_oSelectionRect.y2());
  pvRefreshCanvas(false);
}

bool ucIconCanvas::pvFloatingCoversFormat() const {
  const int W = pvXOR().Width(), H = pvXOR().Height();
  return m_oFrameSelectionXOR.Width() == W && m_oFrameSelectionXOR.Height() == H && m_oSelectionRect.x1() == 0 &&
         m_oSelectionRect.y1() == 0 && m_oSelectionRect.x2() == W && m_oSelectionRect.y2() == H;
}

void ucIconCanvas::pvNoteFloatingTurn(const PixelMap& Turn) {
  m_oFloatingTurns = m_oFloatingTurns ? m_oFloatingTurns->Then(Turn) : Turn;
}

void ucIconCanvas::FlipHorizontaly() { pvFlip(true); }
void ucIconCanvas::FlipVerticaly() { pvFlip(false); }
void ucIconCanvas::RotateLeft() { pvRotate(true); }
void ucIconCanvas::RotateRight() { pvRotate(false); }

void ucIconCanvas::SelectAll() {
  if (!pvHasFormat()) return;
  // The format is lifted afresh: what floated is dropped.
  pvDropFloatingTurns();
  m_Tool = ToolSelectionFrame;
  pvSetCursor("CURSOR_MOVE");
  const int W = pvXOR().Width(), H = pvXOR().Height();
  m_oSelectionRect.Init(0, 0, W, H);
  m_oSelectionRect.SetCoords(0, 0, W, H);
  m_oSelectionRect.CloneTo(m_oSourceRect);
  pvBackupImage();
  pvRefreshCanvas(false);
  emit SelectionChange();
}

void ucIconCanvas::ClearSelection() {
  if (!pvHasFormat() || m_Tool != ToolSelectionFrame || !pvHasFloating()) return;
  // The pixels under the frame where it is now; the floating pixels are discarded.
  CanvasEx.ClearRect(m_oSelectionRect, pvXOR(), pvAND());
  Initialize();
  pvSetCursor("CURSOR_FRAMESELECTION");
  pvRefreshCanvas(false);
  emit IconChange();
  emit SelectionChange();
}

void ucIconCanvas::Cut() {
  if (!pvHasFormat() || m_Tool != ToolSelectionFrame || !pvHasFloating()) return;
  Copy();
  CanvasEx.ClearRect(m_oSourceRect, pvXOR(), pvAND());
  Initialize();
  pvSetCursor("CURSOR_FRAMESELECTION");
  pvRefreshCanvas(false);
  emit IconChange();
  emit SelectionChange();
}

void ucIconCanvas::Copy() {
  if (!pvHasFormat() || !m_oFrameSelectionXOR.hDIB()) return;
  // Without a floating selection the backup is the whole format, and that is what goes.
  m_oFrameSelectionXOR.CloneTo(m_oClipboardXOR);
  m_oFrameSelectionAND.CloneTo(m_oClipboardAND);
  // Set before the write, whose notification may arrive while it runs; a
  // write that put nothing there brings no notification, so the flag would
  // later take another program's copy for ours.
  m_bSelfCopy = true;
  const uint64_t serial = platform::LastOwnClipboardSerial();
  CanvasEx.CopySelectionToClipboard(m_oFrameSelectionXOR, m_oFrameSelectionAND);
  if (platform::LastOwnClipboardSerial() == serial) m_bSelfCopy = false;
}

void ucIconCanvas::DestroyPrivateClipboard() {
  if (m_bSelfCopy) {
    // The notification of our own Copy: the exact copy stays.
    m_bSelfCopy = false;
    return;
  }
  m_oClipboardXOR.Destroy();
  m_oClipboardAND.Destroy();
}

void ucIconCanvas::Paste() {
  if (!pvHasFormat()) return;
  if (!m_oClipboardXOR.hDIB() && !platform::IsClipboardDibAvailable()) return;
  // The text box is no selection: the paste comes at its own size, centred.
  if (SelectionTool() == ToolText) {
    m_oSelectionRect.Clear();
    m_oSourceRect.Clear();
  }
  if (m_oClipboardXOR.hDIB()) {
    CanvasEx.PasteFromPrivateClipboard(m_oFrameSelectionXOR, m_oFrameSelectionAND, m_oClipboardXOR, m_oClipboardAND,
                                       m_oSelectionRect);
  } else if (!CanvasEx.PasteFromClipboard(m_oFrameSelectionXOR, m_oFrameSelectionAND, m_oSelectionRect)) {
    return;
  }
  // The pasted pixels replace what floated, and its turns with it.
  pvDropFloatingTurns();
  m_Tool = ToolSelectionFrame;
  pvSetCursor("CURSOR_MOVE");
  // Pasted over a lifted selection that was not moved: the pasted pixels
  // replace the lifted ones in place, so no hole is erased at the merge.
  if (m_oSourceRect.x1() == m_oSelectionRect.x1() && m_oSourceRect.y1() == m_oSelectionRect.y1() &&
      m_oSourceRect.x2() == m_oSelectionRect.x2() && m_oSourceRect.y2() == m_oSelectionRect.y2())
    m_oSourceRect.Clear();
  pvRefreshCanvas(false);
  emit SelectionChange();
}

void ucIconCanvas::MergeSelection() {
  if (!pvHasFormat()) return;
  if (m_Tool == ToolSelectionFrame) {
    // Nothing floats: the format is left alone and no change is reported.
    if (m_oSelectionRect.IsEmpty() || !m_oFrameSelectionXOR.hDIB()) return;
    cRect whole;
    whole.SetCoords(0, 0, m_oFrameSelectionXOR.Width(), m_oFrameSelectionXOR.Height());
    CanvasEx.ClearRect(m_oSourceRect, pvXOR(), pvAND());
    CanvasEx.MergeRect(m_oSelectionRect, whole, pvXOR(), pvAND(), m_oFrameSelectionXOR, m_oFrameSelectionAND);
    // The merged pixels are the format's, turned wherever they were dragged
    // since, and the hot spot turns with them: the snapshot of this change
    // holds both.
    if (m_oFloatingTurns)
      TurnHotSpot(*m_oIcon, m_nImageIdx, *m_oFloatingTurns, pvXOR().Width(), pvXOR().Height());
    pvDropFloatingTurns();
    // The selection keeps floating with its pixels and can be merged again elsewhere.
    m_oSourceRect.Clear();
  } else if (m_Tool == ToolText) {
    pvRenderText(CanvasEx.IsAScreen());
    pvBackupImage();
  } else {
    return;
  }
  pvRefreshCanvas(false);
  emit IconChange();
}

void ucIconCanvas::GetMouseInfo(int& xDwn, int& yDwn, int& xCur, int& yCur) const {
  xDwn = Floor(m_ptDown.x);
  yDwn = Floor(m_ptDown.y);
  xCur = Floor(m_ptCurrent.x);
  yCur = Floor(m_ptCurrent.y);
}

void ucIconCanvas::GetPixelInfo(int X, int Y, int& BPP, uint8_t& r, uint8_t& g, uint8_t& B, uint8_t& A,
                                uint8_t& Index, bool& IsScreen) {
  if (!pvHasFormat()) return;
  CanvasEx.ReadPixelInfo(X, Y, pvXOR(), pvAND(), BPP, r, g, B, A, Index, IsScreen);
}

void ucIconCanvas::GetSelectionInfo(int& X, int& Y, int& W, int& H) const {
  if (m_oSelectionRect.IsEmpty()) {
    X = Y = W = H = 0;
    return;
  }
  X = m_oSelectionRect.x1();
  Y = m_oSelectionRect.y1();
  W = m_oSelectionRect.x2() - X;
  H = m_oSelectionRect.y2() - Y;
}

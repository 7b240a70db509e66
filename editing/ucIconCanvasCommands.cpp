// The canvas's edit commands: flips and rotations of the format or of the
// floating selection, the selection and clipboard commands with the private
// clipboard, and the information queries.
#include <cmath>

#include "editing/ucIconCanvas.h"

namespace {

int Floor(float v) { return int(std::floor(v)); }

}  // namespace

void ucIconCanvas::GetMouseInfo(int& xDwn, int& yDwn, int& xCur, int& yCur) const {
  xDwn = Floor(m_ptDown.x);
  yDwn = Floor(m_ptDown.y);
  xCur = Floor(m_ptCurrent.x);
  yCur = Floor(m_ptCurrent.y);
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

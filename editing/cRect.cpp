/*
 * Keeps a selection rectangle in image pixels, normalised so that left is at most right and top at
 * most bottom, together with a copy scaled by the zoom factor. Each change to the selection or to
 * the factor recomputes the scaled copy. Crop clamps the selection to the bounds that Init sets.
 * Draw frames the scaled copy with one of eight pattern brushes, chosen by a phase that
 * RotatePatternBrushes advances.
 */
#include "editing/cRect.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <utility>

#include "platform/Rounding.h"

using namespace platform;

namespace {

// Zero or negative width or height counts as empty.
bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Halves to even, held within the integer range so that an extreme zoom
// cannot overflow the conversion.
int ScaledCoord(double v) {
  // The negated tests also send NaN to INT_MIN.
  if (!(v > double(INT_MIN))) return INT_MIN;
  if (!(v < double(INT_MAX))) return INT_MAX;
  return platform::RoundEven(v);
}

// Diagonal stripes four pixels wide; each row is the one above turned right by one pixel.
constexpr uint8_t kAntsPattern[8] = {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1};

}  // namespace

void cRect::Init(int x1, int y1, int x2, int y2) {
  m_rcBounds = RECT{x1, y1, x2, y2};
  m_rcSelection = RECT{};
  m_rcScaled = RECT{};
}

void cRect::Clear() {
  m_rcSelection = RECT{};
  m_rcScaled = RECT{};
}

void cRect::SetCoords(int x1, int y1, int x2, int y2, bool CropMain) {
  m_rcSelection = RECT{x1, y1, x2, y2};
  pvNormalizeRect();
  if (CropMain) Crop();
  else pvUpdateScaledRect();
}

bool cRect::GetCoords(int& x1, int& y1, int& x2, int& y2) const {
  if (IsEmpty()) return false;
  x1 = m_rcSelection.left;
  y1 = m_rcSelection.top;
  x2 = m_rcSelection.right;
  y2 = m_rcSelection.bottom;
  return true;
}

bool cRect::IsEmpty() const { return RectEmpty(m_rcSelection); }

bool cRect::IsPointIn(int X, int Y) const {
  return X >= m_rcSelection.left && X < m_rcSelection.right && Y >= m_rcSelection.top && Y < m_rcSelection.bottom;
}

void cRect::Crop() {
  RECT r{std::max(m_rcSelection.left, m_rcBounds.left), std::max(m_rcSelection.top, m_rcBounds.top),
         std::min(m_rcSelection.right, m_rcBounds.right), std::min(m_rcSelection.bottom, m_rcBounds.bottom)};
  // For example, selection (-2, 3, 5, 9) within bounds (0, 0, 4, 4) becomes (0, 3, 4, 4); no
  // overlap at all gives the all-zero rectangle.
  m_rcSelection = RectEmpty(r) ? RECT{} : r;
  pvUpdateScaledRect();
}

// Offset does not crop, so the moved selection may lie partly outside the bounds until Crop is
// called.
void cRect::Offset(int dx, int dy) {
  m_rcSelection.left += dx;
  m_rcSelection.right += dx;
  m_rcSelection.top += dy;
  m_rcSelection.bottom += dy;
  pvUpdateScaledRect();
}

void cRect::Draw(Dc* hdc, int xOffset, int yOffset) const {
  // The phase stays within 0 to 7 because RotatePatternBrushes wraps it.
  const Brush* brush = m_hBrush[size_t(m_lPhase)].get();
  if (!hdc || IsEmpty() || !brush) return;
  // The pattern's 1 bits take the background colour and its 0 bits the text colour.
  const COLORREF oldBk = hdc->SetBkColor(0xFFFFFF);
  const COLORREF oldText = hdc->SetTextColor(0);
  const RECT r{m_rcScaled.left + xOffset, m_rcScaled.top + yOffset, m_rcScaled.right + xOffset,
               m_rcScaled.bottom + yOffset};
  FrameRect(*hdc, r, *brush);
  hdc->SetTextColor(oldText);
  hdc->SetBkColor(oldBk);
}

void cRect::CloneTo(cRect& oRect) const {
  if (&oRect == this) return;
  oRect.DestroyPatternBrushes();
  oRect.m_lPhase = 0;
  oRect.m_sngScaleFactor = 1.0f;
  // Init clears the selection; SetCoords then copies it without cropping, and the scale is set
  // last so the scaled copy uses the source's factor.
  oRect.Init(m_rcBounds.left, m_rcBounds.top, m_rcBounds.right, m_rcBounds.bottom);
  oRect.SetCoords(m_rcSelection.left, m_rcSelection.top, m_rcSelection.right, m_rcSelection.bottom, false);
  oRect.SetScaleFactor(m_sngScaleFactor);
}

void cRect::CreatePatternBrushes() {
  for (int k = 0; k < 8; ++k) {
    // Brush k is the base pattern moved up by k rows; the bitmap may go once the brush holds its copy.
    std::unique_ptr<DibSection> bmp = DibSection::Create(8, 8, 1);
    if (!bmp) continue;
    // Each row is one byte holding the eight pixels of the 8-wide bitmap; for k = 1, row 0 takes
    // 0x78 and row 7 wraps to 0xF0.
    for (int r = 0; r < 8; ++r) bmp->ImageRow(r)[0] = kAntsPattern[(r + k) % 8];
    m_hBrush[size_t(k)] = Brush::CreatePatternBrush(*bmp);
  }
}

void cRect::DestroyPatternBrushes() {
  for (auto& b : m_hBrush) b.reset();
}

void cRect::RotatePatternBrushes() { m_lPhase = (m_lPhase + 1) % 8; }

void cRect::SetScaleFactor(float Factor) {
  // NaN counts as below the floor too.
  if (!(Factor >= 0.001f)) Factor = 0.001f;
  m_sngScaleFactor = Factor;
  pvUpdateScaledRect();
}

// For example, (5, 5, 1, 1) becomes (1, 1, 5, 5).
void cRect::pvNormalizeRect() {
  if (m_rcSelection.bottom < m_rcSelection.top) std::swap(m_rcSelection.top, m_rcSelection.bottom);
  if (m_rcSelection.right < m_rcSelection.left) std::swap(m_rcSelection.left, m_rcSelection.right);
}

void cRect::pvUpdateScaledRect() {
  const double s = m_sngScaleFactor;
  m_rcScaled.left = ScaledCoord(m_rcSelection.left * s);
  m_rcScaled.top = ScaledCoord(m_rcSelection.top * s);
  // Right and bottom lie one screen pixel past the zoomed edge; at a factor of 4, columns 1 to 3
  // give left 4 and right 13.
  m_rcScaled.right = ScaledCoord(m_rcSelection.right * s + 1);
  m_rcScaled.bottom = ScaledCoord(m_rcSelection.bottom * s + 1);
}

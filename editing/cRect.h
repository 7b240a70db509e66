// A selection rectangle in image pixels (right and bottom exclusive), the
// bounds it may be cropped to, the same rectangle in zoomed screen pixels, and
// eight pattern brushes that draw its outline as marching ants.
#pragma once

#include <array>
#include <memory>

#include "platform/Gdi.h"

class cRect {
 public:
  cRect() = default;
  ~cRect() { DestroyPatternBrushes(); }
  cRect(const cRect&) = delete;
  cRect& operator=(const cRect&) = delete;

  void Init(int x1, int y1, int x2, int y2);
  void Clear();
  void SetCoords(int x1, int y1, int x2, int y2, bool CropMain = false);
  // False for an empty rectangle, leaving the arguments as they were.
  bool GetCoords(int& x1, int& y1, int& x2, int& y2) const;
  bool IsEmpty() const;
  bool IsPointIn(int X, int Y) const;
  void Crop();
  void Offset(int dx, int dy);
  // Paints the outline with the current phase's brush; nothing when the
  // rectangle is empty or there are no brushes.
  void Draw(platform::Dc* hdc, int xOffset = 0, int yOffset = 0) const;
  // The clone has no brushes and phase 0, so it never draws.
  void CloneTo(cRect& oRect) const;
  void CreatePatternBrushes();
  void DestroyPatternBrushes();
  void RotatePatternBrushes();

  float ScaleFactor() const { return m_sngScaleFactor; }
  void SetScaleFactor(float Factor);

  int x1() const { return m_rcSelection.left; }
  int y1() const { return m_rcSelection.top; }
  int x2() const { return m_rcSelection.right; }
  int y2() const { return m_rcSelection.bottom; }

  // The zoomed rectangle and the brush phase, for the canvas and for tests.
  const platform::RECT& ScaledRect() const { return m_rcScaled; }
  int Phase() const { return m_lPhase; }

 private:
  void pvNormalizeRect();
  void pvUpdateScaledRect();

  platform::RECT m_rcBounds;
  platform::RECT m_rcSelection;
  platform::RECT m_rcScaled;
  float m_sngScaleFactor = 1.0f;
  std::array<std::shared_ptr<platform::Brush>, 8> m_hBrush;
  int m_lPhase = 0;
};

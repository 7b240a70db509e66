// Pencil, straight line and brush: whole strokes in the primary colour.
#include <cmath>

#include "editing/cIconCanvasEx.h"

// Builds one coverage mask for the whole polyline and paints it once, so segments that overlap at
// a joint are not blended twice; Which picks the tool colour, and DrawBrush and DrawPencil pass 0.
void cIconCanvasEx::pvStroke(cDIB& oDIB, const std::vector<PointF>& Points, PaintTarget Target, int Which, int Width,
                             const platform::Region* Region) {
  if (!oDIB.hDIB() || Points.size() < 2) return;
  const bool aa = Target == PaintTargetARGB && m_Antialias;
  // These offsets are members, so they stay set for later shape or line calls; without
  // antialiasing each floored point is pushed just under half a pixel into its pixel.
  m_o1 = aa ? 0.001f : 0.448f;
  m_o2 = aa ? 0.002f : 0.449f;
  const uint32_t color = pvGetToolColor(Target, Which, m_Alpha);
  const float w = pvPenWidth(Width);

  // A copy: the caller's list stays as it was.
  std::vector<platform::Vec2> pts(Points.size());
  for (size_t i = 0; i < Points.size(); ++i) {
    float x = Points[i].x, y = Points[i].y;
    if (!aa) {
      x = std::floor(x);
      y = std::floor(y);
    }
    // The first point moves only for wide pens; every later point always moves.
    const float d = i == 0 ? (w > 1 ? m_o1 : 0.0f) : m_o2;
    pts[i] = {x + d, y + d};
  }
  platform::Coverage cov(oDIB.Width(), oDIB.Height(), aa, platform::PixelOffset::Half);
  cov.StrokePolyline(pts.data(), int(pts.size()), w, platform::PenCap::Round);
  // Clipping comes after stroking, so the region limits only what is painted, not the shape of the
  // pen.
  if (Region) cov.ClipTo(*Region);
  pvPaint(oDIB, cov, color, Target);
}

void cIconCanvasEx::DrawBrush(cDIB& oDIB, const std::vector<PointF>& Points, PaintTarget Target) {
  pvStroke(oDIB, Points, Target, 0, m_BrushLineWidth, nullptr);
}

void cIconCanvasEx::DrawPencil(cDIB& oDIB, const std::vector<PointF>& Points, PaintTarget Target) {
  // DrawBrush reads the width and antialiasing from these members through pvStroke, so the pencil
  // forces 1 and off for one call and then restores the user's brush settings.
  const int width = m_BrushLineWidth;
  const bool antialias = m_Antialias;
  m_BrushLineWidth = 1;
  m_Antialias = false;
  DrawBrush(oDIB, Points, Target);
  m_BrushLineWidth = width;
  m_Antialias = antialias;
}

void cIconCanvasEx::DrawStraightLine(cDIB& oDIB, float x1, float y1, float x2, float y2, PaintTarget Target) {
  if (!oDIB.hDIB()) return;
  const bool aa = Target == PaintTargetARGB && m_Antialias;
  m_o1 = aa ? 0.001f : 0.448f;
  m_o2 = aa ? 0.002f : 0.449f;
  const float w = pvPenWidth(m_StraightLineWidth);
  if (!aa) {
    x1 = std::floor(x1);
    y1 = std::floor(y1);
    x2 = std::floor(x2);
    y2 = std::floor(y2);
  }
  platform::PixelOffset offset = aa ? platform::PixelOffset::Half : platform::PixelOffset::None;
  platform::Vec2 a{x1, y1}, b{x2, y2};
  if (x1 == x2 && y1 == y2) {
    // A dot: a short segment inside the pixel, so that its round caps draw.
    const float g = w > 1 ? 1.0f : 0.0f;
    a = {x1 + m_o1, y1 + m_o1};
    b = {x2 + g * m_o2, y2 + g * m_o2};
    // A dot always uses the half-pixel offset, even without antialiasing, so it lands inside its
    // pixel.
    offset = platform::PixelOffset::Half;
  }
  platform::Coverage cov(oDIB.Width(), oDIB.Height(), aa, offset);
  cov.StrokeLine(a, b, w, platform::PenCap::Round);
  pvPaint(oDIB, cov, pvGetToolColor(Target, 0, m_Alpha), Target);
}

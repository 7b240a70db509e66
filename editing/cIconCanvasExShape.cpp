// Rectangles and ellipses between two corners, and the text tool.
#include <cmath>
#include <utility>

#include "editing/cIconCanvasEx.h"
#include "platform/Text.h"

void cIconCanvasEx::DrawShape(cDIB& oDIB, float x1, float y1, float x2, float y2, PaintTarget Target) {
  if (!oDIB.hDIB()) return;
  const bool ellipse = m_Shape == ShapeEllipse || m_Shape == ShapeEllipseSolid;
  const bool rectangle = m_Shape == ShapeRectangle || m_Shape == ShapeRectangleSolid;
  if (!ellipse && !rectangle) return;
  // Opaque here; the tool's alpha applies once to the whole shape below, so
  // where fill and outline overlap the shape is not blended twice.
  const uint32_t color = pvGetToolColor(Target, 0, 255);
  const bool aa = ellipse && Target == PaintTargetARGB && m_Antialias;
  m_o1 = aa ? 0.001f : 0.498f;
  m_o2 = aa ? 0.002f : 0.499f;
  const float w = pvPenWidth(m_ShapeLineWidth);
  const platform::PenCap cap = ellipse ? platform::PenCap::Round : platform::PenCap::Square;
  if (!aa) {
    x1 = std::floor(x1);
    y1 = std::floor(y1);
    x2 = std::floor(x2);
    y2 = std::floor(y2);
  }

  const int W = oDIB.Width(), H = oDIB.Height();
  auto paint = [&](platform::Coverage& cov) {
    pvPaint(oDIB, cov, color, Target, Target == PaintTargetARGB ? float(m_Alpha) / 255.0f : 1.0f);
  };

  if (x1 == x2 && y1 == y2) {
    // A dot; a wide rectangle dot's tiny segment runs horizontally so its square stays upright.
    const float g = w > 1 ? 1.0f : 0.0f;
    platform::Coverage cov(W, H, aa, ellipse ? platform::PixelOffset::Half : platform::PixelOffset::None);
    cov.StrokeLine({x1 + m_o1, y1 + m_o1}, {x2 + g * m_o2, y2 + g * m_o1}, w, cap);
    paint(cov);
    return;
  }
  platform::Coverage cov(W, H, aa, aa ? platform::PixelOffset::Half : platform::PixelOffset::None);
  if (x1 == x2 || y1 == y2) {
    cov.StrokeLine({x1, y1}, {x2, y2}, w, cap);
    paint(cov);
    return;
  }
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const float bw = x2 - x1, bh = y2 - y1;
  if (rectangle) {
    if (m_Shape == ShapeRectangleSolid) cov.FillRectangle(x1, y1, bw, bh);
    cov.StrokeLine({x1, y1}, {x2, y1}, w, cap);
    cov.StrokeLine({x1, y1}, {x1, y2}, w, cap);
    cov.StrokeLine({x2, y1}, {x2, y2}, w, cap);
    cov.StrokeLine({x1, y2}, {x2, y2}, w, cap);
  } else {
    if (m_Shape == ShapeEllipseSolid) cov.FillEllipse(x1, y1, bw, bh);
    cov.StrokeEllipse(x1, y1, bw, bh, w);
  }
  paint(cov);
}

namespace {
platform::TextFont TextFontOf(const std::shared_ptr<StdFont>& f) {
  platform::TextFont t;
  if (f) {
    t.face = f->Name;
    t.sizePoints = f->Size;
    t.bold = f->Bold;
    t.italic = f->Italic;
  }
  return t;
}
}  // namespace

void cIconCanvasEx::MeasureText(cDIB& oDIB, float& Width, float& Height) {
  float w = 0, h = 0;
  // A face that is not installed leaves the box at zero.
  platform::MeasureTextBox(TextFontOf(m_Font), m_Text, oDIB.BPP() == 32 && m_Antialias, w, h);
  Width = w + 1;
  Height = h;
}

void cIconCanvasEx::RenderText(cDIB& oDIB, float X, float Y, float W, float H, PaintTarget Target) {
  if (!oDIB.hDIB() || m_Text.empty()) return;
  const bool aa = Target == PaintTargetARGB && m_Antialias;
  platform::Coverage cov(0, 0, false, platform::PixelOffset::Half);
  if (!platform::TextCoverage(TextFontOf(m_Font), m_Text, X, Y, W, H, aa, oDIB.Width(), oDIB.Height(), cov)) return;
  // Text knows no "draw nothing" mask: every value but "all pixels" gives it
  // the hatch, which only "even" shifts.
  const int mask = m_PixelMask;
  if (mask != PixelMaskAll && mask != PixelMaskEven) m_PixelMask = PixelMaskOdd;
  pvPaint(oDIB, cov, pvGetToolColor(Target, 0, m_Alpha), Target);
  m_PixelMask = mask;
}

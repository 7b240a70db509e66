#include "platform/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Composite.h"

namespace platform {

namespace {
// Sub-samples per pixel side for antialiased coverage (64 levels per pixel).
constexpr int kAaScale = 8;
constexpr double kPi = 3.14159265358979323846;

struct P {
  double x, y;
};

// Sample index of a coordinate, kept far inside the integer range so that
// hostile or NaN coordinates cannot overflow the conversion.
long long ToIndex(double v) {
  if (!(v > -1e9)) return -1000000000LL;
  if (!(v < 1e9)) return 1000000000LL;
  return (long long)v;
}

// The sub-sample factor, lowered for very large bitmaps so that the sample
// grid never grows past a fixed budget.
int AaScaleFor(int w, int h) {
  int s = kAaScale;
  while (s > 1 && double(w) * h * s * s > double(1 << 24)) s /= 2;
  return s;
}
}  // namespace

void Region::AddRun(int y, int xs, int xe) {
  if (xe <= xs) return;
  auto& runs = m_rows[y];
  // Insert, then merge anything the new run touches.
  auto it = std::lower_bound(runs.begin(), runs.end(), std::make_pair(xs, xe));
  runs.insert(it, {xs, xe});
  std::vector<std::pair<int, int>> merged;
  merged.reserve(runs.size());
  for (const auto& r : runs) {
    if (!merged.empty() && r.first <= merged.back().second) merged.back().second = std::max(merged.back().second, r.second);
    else merged.push_back(r);
  }
  runs.swap(merged);
}

bool Region::Contains(int x, int y) const {
  auto it = m_rows.find(y);
  if (it == m_rows.end()) return false;
  for (const auto& r : it->second)
    if (x >= r.first && x < r.second) return true;
  return false;
}

const std::vector<std::pair<int, int>>& Region::Row(int y) const {
  static const std::vector<std::pair<int, int>> kNone;
  auto it = m_rows.find(y);
  return it == m_rows.end() ? kNone : it->second;
}

Coverage::Coverage(int width, int height, bool antialias, PixelOffset offset)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_scale(antialias ? AaScaleFor(width, height) : 1) {
  // Samples sit at the centres of equal sub-cells of each pixel's square; the
  // square of pixel i spans [i, i + 1] with Half and [i - 0.5, i + 0.5] with None.
  m_offset = float(0.5 / m_scale - (offset == PixelOffset::None ? 0.5 : 0.0));
  m_sw = m_width * m_scale;
  m_sh = m_height * m_scale;
  m_samples.assign(size_t(m_sw) * size_t(m_sh), 0);
  m_levels.assign(size_t(m_width) * size_t(m_height), 0);
}

Coverage Coverage::FromAlpha(int width, int height, const uint8_t* alpha, int stride) {
  Coverage c(0, 0, false, PixelOffset::Half);
  c.m_width = std::max(width, 0);
  c.m_height = std::max(height, 0);
  c.m_levels.assign(size_t(c.m_width) * size_t(c.m_height), 0);
  if (alpha)
    for (int y = 0; y < c.m_height; ++y)
      std::memcpy(c.m_levels.data() + size_t(y) * size_t(c.m_width), alpha + size_t(y) * size_t(stride), size_t(c.m_width));
  c.m_resolved = true;
  return c;
}

void Coverage::pvSpan(int row, double xl, double xr) {
  if (row < 0 || row >= m_sh) return;
  // Sample n lies at n / scale + offset; take those with xl <= position < xr.
  const double s = m_scale;
  long long n0 = ToIndex(std::ceil((xl - m_offset) * s));
  long long n1 = ToIndex(std::ceil((xr - m_offset) * s));
  n0 = std::max<long long>(n0, 0);
  n1 = std::min<long long>(n1, m_sw);
  if (n1 <= n0) return;
  std::memset(m_samples.data() + size_t(row) * size_t(m_sw) + size_t(n0), 1, size_t(n1 - n0));
  m_resolved = false;
}

void Coverage::pvDisc(float cxf, float cyf, float rf) {
  const double cx = cxf, cy = cyf, r = rf;
  if (!(r > 0)) return;
  const double s = m_scale;
  const long long m0 = std::max<long long>(ToIndex(std::floor((cy - r - m_offset) * s)), 0);
  const long long m1 = std::min<long long>(ToIndex(std::ceil((cy + r - m_offset) * s)), m_sh - 1);
  for (long long m = m0; m <= m1; ++m) {
    const double py = double(m) / s + m_offset;
    const double dy = py - cy;
    const double q = r * r - dy * dy;
    if (q <= 0) continue;
    const double h = std::sqrt(q);
    pvSpan(int(m), cx - h, cx + h);
  }
}

void Coverage::pvConvex(const Vec2* poly, int n) {
  double ymin = poly[0].y, ymax = poly[0].y;
  for (int i = 1; i < n; ++i) {
    ymin = std::min<double>(ymin, poly[i].y);
    ymax = std::max<double>(ymax, poly[i].y);
  }
  const double s = m_scale;
  const long long m0 = std::max<long long>(ToIndex(std::ceil((ymin - m_offset) * s)), 0);
  const long long m1 = std::min<long long>(ToIndex(std::ceil((ymax - m_offset) * s)) - 1, m_sh - 1);
  for (long long m = m0; m <= m1; ++m) {
    const double py = double(m) / s + m_offset;
    double xl = 1e300, xr = -1e300;
    for (int i = 0; i < n; ++i) {
      const P a{poly[i].x, poly[i].y};
      const P b{poly[(i + 1) % n].x, poly[(i + 1) % n].y};
      if (a.y == b.y) continue;
      const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      if (py < lo || py > hi) continue;
      const double x = a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y);
      xl = std::min(xl, x);
      xr = std::max(xr, x);
    }
    if (xl < xr) pvSpan(int(m), xl, xr);
  }
}

void Coverage::StrokeLine(Vec2 a, Vec2 b, float width, PenCap cap) {
  const double hw = double(width) / 2;
  if (!(hw > 0)) return;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) {
    if (cap == PenCap::Round) {
      pvDisc(a.x, a.y, float(hw));
    } else {
      const Vec2 sq[4] = {{float(a.x - hw), float(a.y - hw)}, {float(a.x + hw), float(a.y - hw)},
                          {float(a.x + hw), float(a.y + hw)}, {float(a.x - hw), float(a.y + hw)}};
      pvConvex(sq, 4);
    }
    return;
  }
  const double ux = dx / len, uy = dy / len;
  const double nx = -uy * hw, ny = ux * hw;
  const double ex = cap == PenCap::Square ? ux * hw : 0, ey = cap == PenCap::Square ? uy * hw : 0;
  const Vec2 quad[4] = {{float(a.x - ex + nx), float(a.y - ey + ny)}, {float(b.x + ex + nx), float(b.y + ey + ny)},
                        {float(b.x + ex - nx), float(b.y + ey - ny)}, {float(a.x - ex - nx), float(a.y - ey - ny)}};
  pvConvex(quad, 4);
  if (cap == PenCap::Round) {
    pvDisc(a.x, a.y, float(hw));
    pvDisc(b.x, b.y, float(hw));
  }
}

void Coverage::StrokePolyline(const Vec2* points, int count, float width, PenCap cap) {
  if (!points || count <= 0) return;
  if (count == 1) {
    StrokeLine(points[0], points[0], width, cap);
    return;
  }
  for (int i = 0; i + 1 < count; ++i) {
    const bool same = points[i].x == points[i + 1].x && points[i].y == points[i + 1].y;
    // A repeated point inside a longer polyline adds nothing of its own.
    if (same && count > 2 && cap == PenCap::Round) continue;
    StrokeLine(points[i], points[i + 1], width, cap);
  }
  if (cap == PenCap::Round) pvDisc(points[count - 1].x, points[count - 1].y, width / 2);
}

void Coverage::FillRectangle(float x, float y, float w, float h) {
  if (!(w > 0) || !(h > 0)) return;
  const Vec2 quad[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  pvConvex(quad, 4);
}

void Coverage::FillEllipse(float xf, float yf, float wf, float hf) {
  if (!(wf > 0) || !(hf > 0)) return;
  const double a = double(wf) / 2, b = double(hf) / 2, cx = double(xf) + a, cy = double(yf) + b;
  const double s = m_scale;
  const long long m0 = std::max<long long>(ToIndex(std::floor((cy - b - m_offset) * s)), 0);
  const long long m1 = std::min<long long>(ToIndex(std::ceil((cy + b - m_offset) * s)), m_sh - 1);
  for (long long m = m0; m <= m1; ++m) {
    const double dy = (double(m) / s + m_offset - cy) / b;
    const double q = 1 - dy * dy;
    if (q <= 0) continue;
    const double h = a * std::sqrt(q);
    pvSpan(int(m), cx - h, cx + h);
  }
}

void Coverage::StrokeEllipse(float xf, float yf, float wf, float hf, float width) {
  if (!(wf > 0) || !(hf > 0)) return;
  const double a = double(wf) / 2, b = double(hf) / 2, cx = double(xf) + a, cy = double(yf) + b;
  if (!(a + b < 1e9) || !std::isfinite(cx) || !std::isfinite(cy)) return;
  // Enough chords that each one strays from the curve by well under a hundredth of a pixel.
  const int n = int(std::clamp(std::ceil(kPi * (a + b) * 4), 32.0, 4096.0));
  std::vector<Vec2> pts(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = 2 * kPi * i / n;
    pts[size_t(i)] = {float(cx + a * std::cos(t)), float(cy + b * std::sin(t))};
  }
  StrokePolyline(pts.data(), int(pts.size()), width, PenCap::Round);
}

void Coverage::pvResolve() {
  if (m_resolved) return;
  m_resolved = true;
  if (m_scale == 1) {
    for (size_t i = 0; i < m_levels.size(); ++i) m_levels[i] = m_samples[i] ? 255 : 0;
    return;
  }
  const int s = m_scale, n = s * s;
  std::vector<int> sums(static_cast<size_t>(m_width));
  for (int y = 0; y < m_height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int k = 0; k < s; ++k) {
      const uint8_t* row = m_samples.data() + size_t(y * s + k) * size_t(m_sw);
      for (int x = 0; x < m_width; ++x) {
        int c = 0;
        for (int j = 0; j < s; ++j) c += row[x * s + j];
        sums[size_t(x)] += c;
      }
    }
    uint8_t* out = m_levels.data() + size_t(y) * size_t(m_width);
    for (int x = 0; x < m_width; ++x) out[x] = uint8_t((sums[size_t(x)] * 255 + n / 2) / n);
  }
}

void Coverage::KeepParity(int parity) {
  pvResolve();
  for (int y = 0; y < m_height; ++y) {
    uint8_t* row = m_levels.data() + size_t(y) * size_t(m_width);
    for (int x = (y + parity + 1) & 1; x < m_width; x += 2) row[x] = 0;
  }
}

void Coverage::ClipTo(const Region& region) {
  pvResolve();
  for (int y = 0; y < m_height; ++y) {
    uint8_t* row = m_levels.data() + size_t(y) * size_t(m_width);
    int x = 0;
    for (const auto& r : region.Row(y)) {
      const int xs = std::clamp(r.first, 0, m_width), xe = std::clamp(r.second, 0, m_width);
      if (xs > x) std::memset(row + x, 0, size_t(xs - x));
      x = std::max(x, xe);
    }
    if (x < m_width) std::memset(row + x, 0, size_t(m_width - x));
  }
}

uint8_t Coverage::At(int x, int y) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  pvResolve();
  return m_levels[size_t(y) * size_t(m_width) + size_t(x)];
}

const uint8_t* Coverage::Row(int y) {
  pvResolve();
  return m_levels.data() + size_t(y) * size_t(m_width);
}

bool Coverage::Empty() {
  pvResolve();
  return std::all_of(m_levels.begin(), m_levels.end(), [](uint8_t v) { return v == 0; });
}

void PaintCoverage(DibSection& bitmap, Coverage& coverage, uint32_t argb, bool blend, float alphaScale) {
  const int w = std::min(bitmap.Width(), coverage.Width());
  const int h = std::min(bitmap.Height(), coverage.Height());
  if (bitmap.BPP() == 32 && blend) {
    const uint32_t rgb = argb & 0x00FFFFFFu, a = argb >> 24;
    for (int y = 0; y < h; ++y) {
      const uint8_t* cov = coverage.Row(y);
      uint32_t* px = reinterpret_cast<uint32_t*>(bitmap.ImageRow(y));
      for (int x = 0; x < w; ++x) {
        if (!cov[x]) continue;
        const uint32_t sa = cov[x] == 255 ? a : (a * cov[x] + 127) / 255;
        px[x] = SourceOver(px[x], ScaleAlpha(rgb | (sa << 24), alphaScale));
      }
    }
    return;
  }
  const uint32_t v = bitmap.ValueForColor(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
  for (int y = 0; y < h; ++y) {
    const uint8_t* cov = coverage.Row(y);
    for (int x = 0; x < w; ++x)
      if (cov[x] >= 128) bitmap.SetValue(x, y, v);
  }
}

}  // namespace platform

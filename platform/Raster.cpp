#include "platform/Raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/Composite.h"

namespace platform {

namespace {
// Sub-samples per pixel side for antialiased coverage (64 levels per pixel).
constexpr int kAaScale = 8;
// The fewest sample rows of a polygon worth finding its edges' bands for,
// and of a disc worth testing its rows against what is already covered.
constexpr long long kBandedRows = 16;
constexpr long long kBoxedRows = 3;
constexpr double kPi = 3.14159265358979323846;

struct P {
  double x, y;
};

// Sample indices of a coordinate: its ceiling or floor, kept far inside the
// integer range so that hostile or NaN coordinates cannot overflow the
// conversion. Without the library's rounding: values
// beyond the kept range (NaN below it) are held at its ends, within it the
// truncation is exact, and one comparison moves it to the side asked for.
inline double HoldInRange(double v) {
  v = v > -1e9 ? v : -1e9;
  return v < 1e9 ? v : 1e9;
}
inline long long CeilIndex(double v) {
  v = HoldInRange(v);
  const long long t = (long long)v;
  return t + (double(t) < v);
}
inline long long FloorIndex(double v) {
  v = HoldInRange(v);
  const long long t = (long long)v;
  return t - (double(t) > v);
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
  m_words = (m_sw + 63) / 64;
  // Two spare words after the last row take the empty tail of a span's write.
  m_samples.assign(size_t(m_words) * size_t(m_sh) + 2, 0);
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

// Two sample positions, and their indices.
using Double2 = double __attribute__((vector_size(16)));
using Int2 = int32_t __attribute__((vector_size(8)));

// Whether every span of a shape whose coordinates lie within these bounds
// has sample positions far inside the 32-bit range, so that they convert
// without the range checks of CeilIndex (which also catch NaN).
inline bool SafeExtent(double lo, double hi) { return lo > -1e6 && hi < 1e6; }

// The bits below bit b of a word: none for b <= 0, all for b >= 64.
constexpr uint64_t BitsBelow(long long b) {
  return b <= 0 ? 0 : b >= 64 ? ~uint64_t(0) : ~(~uint64_t(0) << b);
}

// For a span that ends at bit e of three words (0 < e <= 192), what it
// covers of each word before the end: looked up rather than worked out in
// every row.
struct SpanEnds {
  uint64_t words[193][3];
};
constexpr SpanEnds MakeSpanEnds() {
  SpanEnds t{};
  for (int e = 0; e <= 192; ++e)
    for (int k = 0; k < 3; ++k) t.words[e][k] = BitsBelow(e - 64 * k);
  return t;
}
constexpr SpanEnds kSpanEnds = MakeSpanEnds();

template <bool kChecked>
[[gnu::always_inline]] inline void Coverage::pvSamples(const Grid& g, double xl, double xr, long long& n0,
                                                       long long& n1) {
  // Sample n lies at n / scale + offset; take those with xl <= position < xr.
  if constexpr (kChecked) {
    n0 = CeilIndex((xl - g.offset) * g.scale);
    n1 = CeilIndex((xr - g.offset) * g.scale);
  } else {
    // Both ends at once: truncate, and step up where the truncation fell
    // below the value.
    const Double2 u = {(xl - g.offset) * g.scale, (xr - g.offset) * g.scale};
    const Int2 t = __builtin_convertvector(u, Int2);
    const Int2 up = __builtin_convertvector(__builtin_convertvector(t, Double2) < u, Int2);
    n0 = t[0] - up[0];
    n1 = t[1] - up[1];
  }
  n0 = std::max<long long>(n0, 0);
  n1 = std::min<long long>(n1, g.width);
}

template <bool kChecked>
[[gnu::always_inline]] inline void Coverage::pvFill(const Grid& g, uint64_t* words, double xl, double xr) {
  long long n0, n1;
  pvSamples<kChecked>(g, xl, xr, n0, n1);
  if (n1 <= n0) return;
  uint64_t* w = words + (n0 >> 6);
  // The span's end counted from the start of its first word. Spans of up to
  // three words (pens up to 16 pixels wide) are written whole, without a
  // branch on where they end: the words past the end get nothing, and may lie
  // in the next row or the spare words after the last.
  const long long end = n1 - (n0 & ~63LL);
  // A row of one word takes the span there alone: writing the words after it
  // would touch the next rows, which the next spans then wait for.
  if (g.oneWord) {
    *w |= (~uint64_t(0) << (n0 & 63)) & BitsBelow(end);
    return;
  }
  if (end <= 192) {
    const uint64_t* ends = kSpanEnds.words[end];
    w[0] |= (~uint64_t(0) << (n0 & 63)) & ends[0];
    w[1] |= ends[1];
    w[2] |= ends[2];
    return;
  }
  w[0] |= ~uint64_t(0) << (n0 & 63);
  const long long whole = (end >> 6) - 1;  // full words after the first
  std::memset(w + 1, 0xFF, size_t(whole) * sizeof(uint64_t));
  w[whole + 1] |= BitsBelow(end & 63);
}

void Coverage::pvRows(long long m0, long long m1) {
  if (m1 < m0) return;
  m_rowLo = std::min(m_rowLo, int(m0));
  m_rowHi = std::max(m_rowHi, int(m1));
  m_resolved = false;
}

template <class Span>
void Coverage::pvRowSpans(long long m0, long long m1, bool safe, Span span) {
  if (m1 < m0) return;
  // Copies of the grid's figures stay in registers across the row loop.
  const Grid g{double(m_scale), double(m_offset), m_sw, m_words == 1};
  const double step = 1.0 / g.scale;  // a power of two: m x step is m / s exactly
  const size_t stride = size_t(m_words);
  uint64_t* words = m_samples.data() + size_t(m0) * stride;
  auto rows = [&](auto fill) {
    double dm = double(m0);  // m as a double, counted without converting
    for (long long m = m0; m <= m1; ++m, words += stride, dm += 1) {
      double xl, xr;
      if (span(m, dm * step + g.offset, xl, xr)) fill(words, xl, xr);
    }
  };
  // One choice per shape keeps the range checks out of the row loop.
  if (safe) rows([&g](uint64_t* w, double l, double h) { pvFill<false>(g, w, l, h); });
  else rows([&g](uint64_t* w, double l, double h) { pvFill<true>(g, w, l, h); });
}

void Coverage::pvDisc(float cxf, float cyf, float rf) {
  const double cx = cxf, cy = cyf, r = rf;
  if (!(r > 0)) return;
  const double s = m_scale;
  const long long m0 = std::max<long long>(FloorIndex((cy - r - m_offset) * s), 0);
  const long long m1 = std::min<long long>(CeilIndex((cy + r - m_offset) * s), m_sh - 1);
  pvRows(m0, m1);
  // A row whose samples across the disc's whole width are all set (by the
  // segments of a stroke, drawn before its discs) gains nothing from the disc.
  // The width is taken a hair wider than the radius, so that it holds every
  // span however the square roots round. A disc of a few rows is drawn as it is.
  const double reach = r + r * 1e-9;
  long long b0 = 0, b1 = 0;
  if (m1 - m0 >= kBoxedRows) pvSamples<true>(Grid{s, double(m_offset), m_sw, m_words == 1}, cx - reach, cx + reach, b0, b1);
  const long long end = b1 - (b0 & ~63LL);
  const bool boxed = b1 > b0 && end <= 192;
  const uint64_t* ends = kSpanEnds.words[boxed ? end : 0];
  const uint64_t full0 = (~uint64_t(0) << (b0 & 63)) & ends[0], full1 = ends[1], full2 = ends[2];
  const uint64_t* box = m_samples.data() + (boxed ? b0 >> 6 : 0);
  const size_t stride = size_t(m_words);
  // Within the bitmap's rows every span lies within the radius of the centre.
  pvRowSpans(m0, m1, SafeExtent(cx - r, cx + r), [&](long long m, double py, double& xl, double& xr) {
    if (boxed) {
      const uint64_t* w = box + size_t(m) * stride;
      if ((((w[0] & full0) ^ full0) | ((w[1] & full1) ^ full1) | ((w[2] & full2) ^ full2)) == 0) return false;
    }
    const double dy = py - cy;
    const double q = r * r - dy * dy;
    if (q <= 0) return false;
    const double h = std::sqrt(q);
    xl = cx - h;
    xr = cx + h;
    return true;
  });
}

namespace {

// An edge of a polygon that is not level: its start, its extent, and the
// lowest and highest y it reaches.
struct Edge {
  double ax, ay, dx, dy, lo, hi;
};

// The span of a row between the lowest and the highest crossing of the
// edges listed (those that reach the row), false when it meets none.
inline bool EdgeSpan(const Edge* e, const uint8_t* meets, int count, double py, double& xl, double& xr) {
  xl = 1e300;
  xr = -1e300;
  for (int j = 0; j < count; ++j) {
    const Edge& d = e[meets[j]];
    const double x = d.ax + (py - d.ay) * d.dx / d.dy;
    xl = std::min(xl, x);
    xr = std::max(xr, x);
  }
  return xl < xr;
}

// The heights at which a polygon's edges start or end, in order. Every row
// strictly between two neighbouring heights reaches the same edges, so its
// rows need not test each edge in turn.
class EdgeBands {
 public:
  static constexpr int kMaxEdges = 8;

  explicit EdgeBands(const Edge* e, int count) {
    for (int i = 0; i < count; ++i) {
      m_at[m_heights++] = e[i].lo;
      m_at[m_heights++] = e[i].hi;
    }
    std::sort(m_at, m_at + m_heights);
    m_heights = int(std::unique(m_at, m_at + m_heights) - m_at);
    for (int b = 0; b + 1 < m_heights; ++b) {
      m_count[b] = 0;
      for (int i = 0; i < count; ++i)
        if (e[i].lo <= m_at[b] && e[i].hi >= m_at[b + 1]) m_meets[b][m_count[b]++] = uint8_t(i);
    }
  }

  int Heights() const { return m_heights; }
  double At(int k) const { return m_at[k]; }
  // The edges, in their order, that reach the rows between heights b and b + 1.
  const uint8_t* Meets(int b) const { return m_meets[b]; }
  int Count(int b) const { return m_count[b]; }

 private:
  double m_at[2 * kMaxEdges];
  int m_heights = 0;
  uint8_t m_meets[2 * kMaxEdges][kMaxEdges];
  uint8_t m_count[2 * kMaxEdges];
};

}  // namespace

void Coverage::pvConvex(const Vec2* poly, int n) {
  double ymin = poly[0].y, ymax = poly[0].y;
  for (int i = 1; i < n; ++i) {
    ymin = std::min<double>(ymin, poly[i].y);
    ymax = std::max<double>(ymax, poly[i].y);
  }
  const double s = m_scale;
  const long long m0 = std::max<long long>(CeilIndex((ymin - m_offset) * s), 0);
  const long long m1 = std::min<long long>(CeilIndex((ymax - m_offset) * s) - 1, m_sh - 1);
  if (m1 < m0) return;
  // The edges that are not level, worked out once; each row meets those whose
  // ends lie on either side of it.
  Edge edges[EdgeBands::kMaxEdges];
  std::vector<Edge> many;
  Edge* e = n <= EdgeBands::kMaxEdges ? edges : (many.resize(size_t(n)), many.data());
  int count = 0;
  double xmin = poly[0].x, xmax = poly[0].x;
  for (int i = 0; i < n; ++i) {
    const P a{poly[i].x, poly[i].y};
    const P b{poly[(i + 1) % n].x, poly[(i + 1) % n].y};
    xmin = std::min(xmin, a.x);
    xmax = std::max(xmax, a.x);
    if (a.y == b.y) continue;
    e[count++] = {a.x, a.y, b.x - a.x, b.y - a.y, std::min(a.y, b.y), std::max(a.y, b.y)};
  }
  pvRows(m0, m1);
  // Every edge tested against the row.
  auto full = [e, count](long long, double py, double& xl, double& xr) {
    xl = 1e300;
    xr = -1e300;
    for (int i = 0; i < count; ++i) {
      if (py < e[i].lo || py > e[i].hi) continue;
      const double x = e[i].ax + (py - e[i].ay) * e[i].dx / e[i].dy;
      xl = std::min(xl, x);
      xr = std::max(xr, x);
    }
    return xl < xr;
  };
  // A crossing lies between the x of its edge's ends, give or take rounding.
  const bool safe = SafeExtent(xmin - 1, xmax + 1);
  // Heights far out are held to the full test, so that finding their rows
  // stays exact and short; so are shapes of a few rows, which the bands would
  // cost more than they save.
  if (!safe || !SafeExtent(ymin, ymax) || count > EdgeBands::kMaxEdges || m1 - m0 < kBandedRows) {
    pvRowSpans(m0, m1, safe, full);
    return;
  }
  // The rows between two heights as one run each, the row at a height (if
  // any) tested in full; rows above the first height or below the last meet
  // no edge.
  const EdgeBands bands(e, count);
  const double step = 1.0 / s;
  auto rowAt = [&](long long m) { return double(m) * step + m_offset; };  // as the row loop places it
  long long m = m0;
  for (int k = 0; k < bands.Heights() && m <= m1; ++k) {
    // The first row at or below height k, found from its index and then
    // checked against the rows' own positions.
    const double h = bands.At(k);
    long long c = std::max(CeilIndex((h - m_offset) * s), m);
    while (c > m && rowAt(c - 1) >= h) --c;
    while (c <= m1 && rowAt(c) < h) ++c;
    if (k > 0 && c > m) {
      const int b = k - 1;
      const long long last = std::min(c - 1, m1);
      if (bands.Count(b) == 2) {
        const Edge& p = e[bands.Meets(b)[0]];
        const Edge& q = e[bands.Meets(b)[1]];
        pvRowSpans(m, last, true, [&p, &q](long long, double py, double& xl, double& xr) {
          const double x0 = p.ax + (py - p.ay) * p.dx / p.dy;
          const double x1 = q.ax + (py - q.ay) * q.dx / q.dy;
          xl = std::min(std::min(1e300, x0), x1);
          xr = std::max(std::max(-1e300, x0), x1);
          return xl < xr;
        });
      } else {
        pvRowSpans(m, last, true, [&](long long, double py, double& xl, double& xr) {
          return EdgeSpan(e, bands.Meets(b), bands.Count(b), py, xl, xr);
        });
      }
    }
    m = std::max(m, c);
    if (m <= m1 && rowAt(m) == h) {
      pvRowSpans(m, m, true, full);
      ++m;
    }
  }
}

void Coverage::StrokeLine(Vec2 a, Vec2 b, float width, PenCap cap) {
  const double hw = double(width) / 2;
  if (!(hw > 0)) return;
  pvSegment(a, b, hw, cap);
  if (cap == PenCap::Round) {
    pvDisc(a.x, a.y, float(hw));
    if (a.x != b.x || a.y != b.y) pvDisc(b.x, b.y, float(hw));
  }
}

void Coverage::pvSegment(Vec2 a, Vec2 b, double hw, PenCap cap) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) {
    if (cap == PenCap::Square) {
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
}

void Coverage::StrokePolyline(const Vec2* points, int count, float width, PenCap cap) {
  if (!points || count <= 0) return;
  if (count == 1) {
    StrokeLine(points[0], points[0], width, cap);
    return;
  }
  if (cap == PenCap::Round) {
    // The segments' bodies, then one disc per point: every point is an end
    // of a drawn segment or repeats one that is, and the same disc twice
    // adds nothing, so this is the union of each segment with its two caps.
    const double hw = double(width) / 2;
    if (!(hw > 0)) return;
    for (int i = 0; i + 1 < count; ++i) pvSegment(points[i], points[i + 1], hw, cap);
    for (int i = 0; i < count; ++i)
      if (i == 0 || points[i].x != points[i - 1].x || points[i].y != points[i - 1].y)
        pvDisc(points[i].x, points[i].y, float(hw));
    return;
  }
  for (int i = 0; i + 1 < count; ++i) StrokeLine(points[i], points[i + 1], width, cap);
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
  const long long m0 = std::max<long long>(FloorIndex((cy - b - m_offset) * s), 0);
  const long long m1 = std::min<long long>(CeilIndex((cy + b - m_offset) * s), m_sh - 1);
  // Only the rows that meet the ellipse count as touched; they run unbroken.
  // None yet: an ellipse wholly above or below the bitmap touches no row.
  long long lo = -1, hi = -2;
  // Every span lies within the half width of the centre.
  pvRowSpans(m0, m1, SafeExtent(cx - a, cx + a), [&](long long m, double py, double& xl, double& xr) {
    const double dy = (py - cy) / b;
    const double q = 1 - dy * dy;
    if (q <= 0) return false;
    const double h = a * std::sqrt(q);
    xl = cx - h;
    xr = cx + h;
    if (lo < 0) lo = m;
    hi = m;
    return true;
  });
  pvRows(lo, hi);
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
  if (m_rowHi < m_rowLo) return;
  const int s = m_scale, n = s * s;
  auto level = [n](int sum) { return uint8_t((sum * 255 + n / 2) / n); };
  if (s == 8) {
    // A word holds eight pixels of one sample row, a byte each: its bytes'
    // counts of set bits, added over the pixel's eight rows, stay within a byte.
    std::vector<uint64_t> counts(static_cast<size_t>(m_words));
    for (int y = m_rowLo / s; y <= m_rowHi / s; ++y) {
      std::fill(counts.begin(), counts.end(), 0);
      for (int k = 0; k < s; ++k) {
        const uint64_t* row = m_samples.data() + size_t(y * s + k) * size_t(m_words);
        for (int w = 0; w < m_words; ++w) {
          uint64_t v = row[w];
          v -= (v >> 1) & 0x5555555555555555ull;
          v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
          counts[size_t(w)] += (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        }
      }
      uint8_t* out = m_levels.data() + size_t(y) * size_t(m_width);
      for (int x = 0; x < m_width; ++x) out[x] = level(int((counts[size_t(x / 8)] >> (8 * (x % 8))) & 0xFF));
    }
    return;
  }
  // Each pixel's samples of one row are s bits of one word (s divides 64).
  const int perWord = 64 / s;
  const uint64_t mask = (uint64_t(1) << s) - 1;
  std::vector<int> sums(static_cast<size_t>(m_width));
  for (int y = m_rowLo / s; y <= m_rowHi / s; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int k = 0; k < s; ++k) {
      const uint64_t* row = m_samples.data() + size_t(y * s + k) * size_t(m_words);
      for (int x = 0; x < m_width; ++x) sums[size_t(x)] += std::popcount((row[x / perWord] >> ((x % perWord) * s)) & mask);
    }
    uint8_t* out = m_levels.data() + size_t(y) * size_t(m_width);
    for (int x = 0; x < m_width; ++x) out[x] = level(sums[size_t(x)]);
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

#include "platform/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using platform::Coverage;
using platform::PixelOffset;
using platform::Region;

TEST(Region, RunsOfARowMergeIntoDisjointSortedRuns) {
  Region r;
  r.AddRun(2, 5, 7);
  r.AddRun(2, 0, 2);
  r.AddRun(2, 2, 3);  // touches the first run
  r.AddRun(2, 6, 9);  // overlaps the second
  r.AddRun(3, 4, 4);  // empty: ignored
  const auto& row = r.Row(2);
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0], std::make_pair(0, 3));
  EXPECT_EQ(row[1], std::make_pair(5, 9));
  EXPECT_TRUE(r.Contains(8, 2));
  EXPECT_FALSE(r.Contains(9, 2));
  EXPECT_FALSE(r.Contains(4, 2));
  EXPECT_TRUE(r.Row(3).empty());
}

TEST(Coverage, PixelCentresFollowTheOffsetMode) {
  // A 1 x 1 square from (2, 2) to (3, 3): with Half it holds the centre of
  // pixel (2, 2); with None (centres on integers) it holds pixel (2, 2)'s centre
  // only on its top-left edge, which counts as inside.
  struct Case {
    PixelOffset offset;
    float x, y;
    int px, py;
  };
  const Case cases[] = {{PixelOffset::Half, 2, 2, 2, 2}, {PixelOffset::None, 2, 2, 2, 2},
                        {PixelOffset::None, 2.5f, 2.5f, 3, 3}};
  for (const Case& c : cases) {
    Coverage cov(6, 6, false, c.offset);
    cov.FillRectangle(c.x, c.y, 1, 1);
    int count = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) count += cov.At(x, y) != 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(cov.At(c.px, c.py), 255);
  }
}

TEST(Coverage, ParityAndRegionLimitTheCoverage) {
  Coverage cov(4, 2, false, PixelOffset::Half);
  cov.FillRectangle(0, 0, 4, 2);
  cov.KeepParity(0);
  Region r;
  r.AddRun(0, 0, 3);
  r.AddRun(1, 1, 2);
  cov.ClipTo(r);
  const int expected[2][4] = {{255, 0, 255, 0}, {0, 255, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(cov.At(x, y), expected[y][x]) << x << "," << y;
}

TEST(Coverage, AntialiasedCoverageIsTheCoveredShareOfThePixel) {
  Coverage cov(4, 1, true, PixelOffset::Half);
  cov.FillRectangle(0.5f, 0, 2.25f, 1);  // half of pixel 0, all of 1, three quarters of 2
  EXPECT_EQ(cov.At(0, 0), 128);
  EXPECT_EQ(cov.At(1, 0), 255);
  EXPECT_EQ(cov.At(2, 0), 191);
  EXPECT_EQ(cov.At(3, 0), 0);
}

// A filled ellipse wholly above or below the bitmap (a shape dragged off the
// image) adds nothing, and the pixels counted stay within the bitmap: before,
// its empty run of rows was taken for rows beyond either end, which wrote past
// the levels (the sanitizer build sees it).
TEST(Coverage, EllipsesBeyondTheTopOrBottomAddNothing) {
  struct Case {
    const char* name;
    float y, h;
  };
  const Case cases[] = {{"just below", 6.5f, 3}, {"far below", 40, 9}, {"just above", -4, 3}, {"far above", -60, 9}};
  for (const Case& c : cases)
    for (bool aa : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (aa ? ", antialiased" : ""));
      Coverage cov(5, 6, aa, PixelOffset::Half);
      cov.FillEllipse(1, c.y, 3, c.h);
      cov.FillRectangle(1, 1, 1, 1);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(cov.At(x, y), x == 1 && y == 1 ? 255 : 0) << x << "," << y;
    }
}

TEST(PaintCoverage, IndexedTargetsTakeTheNearestEntryAndKeepNeighbouringNibbles) {
  auto bmp = platform::DibSection::Create(3, 1, 4);
  ASSERT_TRUE(bmp);
  bmp->Table()[0] = {0, 0, 0, 0};
  bmp->Table()[7] = {0, 0, 250, 0};  // nearly red
  for (int i = 1; i < 16; ++i)
    if (i != 7) bmp->Table()[i] = {255, 255, 255, 0};
  bmp->SetValue(0, 0, 5);
  bmp->SetValue(2, 0, 9);
  Coverage cov(3, 1, false, PixelOffset::Half);
  cov.FillRectangle(1, 0, 1, 1);
  platform::PaintCoverage(*bmp, cov, 0xFFFF0000u, false);
  EXPECT_EQ(bmp->Value(0, 0), 5u);
  EXPECT_EQ(bmp->Value(1, 0), 7u);
  EXPECT_EQ(bmp->Value(2, 0), 9u);
}

namespace {

// A round-capped polyline rasterised the plain way, to hold the fast path to:
// each segment's rectangle and a disc at both of its ends go span by span into
// a grid of samples (scale x scale per pixel, the first at offset within it),
// and each pixel's level is the covered share of its samples.
class ReferenceStroke {
 public:
  ReferenceStroke(int w, int h, int scale, PixelOffset offset)
      : m_w(w), m_h(h), m_s(scale), m_off(0.5 / scale - (offset == PixelOffset::None ? 0.5 : 0.0)),
        m_samples(size_t(w * scale) * size_t(h * scale), 0) {}

  void Polyline(const std::vector<platform::Vec2>& p, float width) {
    if (p.size() == 1) Line(p[0], p[0], width);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      if (p[i].x == p[i + 1].x && p[i].y == p[i + 1].y && p.size() > 2) continue;
      Line(p[i], p[i + 1], width);
    }
    Disc(p.back().x, p.back().y, width / 2);
  }

  int Level(int x, int y) const {
    int sum = 0;
    for (int k = 0; k < m_s; ++k)
      for (int j = 0; j < m_s; ++j) sum += m_samples[size_t(y * m_s + k) * size_t(m_w * m_s) + size_t(x * m_s + j)];
    return (sum * 255 + m_s * m_s / 2) / (m_s * m_s);
  }

 private:
  static long long Index(double v) { return !(v > -1e9) ? -1000000000LL : !(v < 1e9) ? 1000000000LL : (long long)v; }

  void Span(long long row, double xl, double xr) {
    if (row < 0 || row >= m_h * m_s) return;
    const long long n0 = std::max<long long>(Index(std::ceil((xl - m_off) * m_s)), 0);
    const long long n1 = std::min<long long>(Index(std::ceil((xr - m_off) * m_s)), m_w * m_s);
    for (long long n = n0; n < n1; ++n) m_samples[size_t(row) * size_t(m_w * m_s) + size_t(n)] = 1;
  }

  void Disc(float cxf, float cyf, float rf) {
    const double cx = cxf, cy = cyf, r = rf;
    if (!(r > 0)) return;
    const long long m0 = std::max<long long>(Index(std::floor((cy - r - m_off) * m_s)), 0);
    const long long m1 = std::min<long long>(Index(std::ceil((cy + r - m_off) * m_s)), m_h * m_s - 1);
    for (long long m = m0; m <= m1; ++m) {
      const double dy = double(m) / m_s + m_off - cy, q = r * r - dy * dy;
      if (q > 0) Span(m, cx - std::sqrt(q), cx + std::sqrt(q));
    }
  }

  void Quad(const platform::Vec2 (&poly)[4]) {
    double ymin = poly[0].y, ymax = poly[0].y;
    for (const auto& v : poly) ymin = std::min<double>(ymin, v.y), ymax = std::max<double>(ymax, v.y);
    const long long m0 = std::max<long long>(Index(std::ceil((ymin - m_off) * m_s)), 0);
    const long long m1 = std::min<long long>(Index(std::ceil((ymax - m_off) * m_s)) - 1, m_h * m_s - 1);
    for (long long m = m0; m <= m1; ++m) {
      const double py = double(m) / m_s + m_off;
      double xl = 1e300, xr = -1e300;
      for (int i = 0; i < 4; ++i) {
        const double ax = poly[i].x, ay = poly[i].y, bx = poly[(i + 1) % 4].x, by = poly[(i + 1) % 4].y;
        if (ay == by || py < std::min(ay, by) || py > std::max(ay, by)) continue;
        const double x = ax + (py - ay) * (bx - ax) / (by - ay);
        xl = std::min(xl, x);
        xr = std::max(xr, x);
      }
      if (xl < xr) Span(m, xl, xr);
    }
  }

  void Line(platform::Vec2 a, platform::Vec2 b, float width) {
    const double hw = double(width) / 2;
    if (!(hw > 0)) return;
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) {
      Disc(a.x, a.y, float(hw));
      return;
    }
    const double nx = -dy / len * hw, ny = dx / len * hw;
    const platform::Vec2 quad[4] = {{float(a.x + nx), float(a.y + ny)}, {float(b.x + nx), float(b.y + ny)},
                                    {float(b.x - nx), float(b.y - ny)}, {float(a.x - nx), float(a.y - ny)}};
    Quad(quad);
    Disc(a.x, a.y, float(hw));
    Disc(b.x, b.y, float(hw));
  }

  int m_w, m_h, m_s;
  double m_off;
  std::vector<uint8_t> m_samples;
};

}  // namespace

// Random strokes with repeated points, points outside the image (some far
// beyond it) and long wandering ones, hard and antialiased, at both pixel offsets: every pixel has
// exactly the level of the plain rasterisation.
TEST(Coverage, RoundStrokesMatchThePlainRasterisation) {
  std::mt19937 rng(8);
  auto coord = [&](int size) { return float(int(rng() % unsigned((size + 10) * 64)) - 5 * 64) / 64.0f; };
  for (int round = 0; round < 60; ++round) {
    const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 40);
    std::vector<platform::Vec2> pts;
    const int count = round < 4 ? 1 + round : round % 10 == 0 ? 1000 : 2 + int(rng() % 40);
    for (int i = 0; i < count; ++i) {
      if (!pts.empty() && rng() % 4 == 0) pts.push_back(pts.back());  // a repeated point
      else if (rng() % 16 == 0) pts.push_back({rng() % 2 ? 3e6f : -3e6f, coord(h)});  // far outside
      else if (count == 1000) pts.push_back({float(w / 2.0 + w / 2.5 * std::sin(i * 0.05)), float(h / 2.0 + h / 2.5 * std::cos(i * 0.085))});
      else pts.push_back({coord(w), coord(h)});
    }
    const float width = std::vector<float>{1, 2, 3, 4.5f, 9, 12}[rng() % 6];
    for (bool aa : {false, true})
      for (PixelOffset offset : {PixelOffset::Half, PixelOffset::None}) {
        SCOPED_TRACE("round " + std::to_string(round) + (aa ? ", antialiased" : "") +
                     (offset == PixelOffset::None ? ", centres on integers" : ""));
        Coverage cov(w, h, aa, offset);
        cov.StrokePolyline(pts.data(), int(pts.size()), width, platform::PenCap::Round);
        ReferenceStroke ref(w, h, aa ? 8 : 1, offset);
        ref.Polyline(pts, width);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) ASSERT_EQ(int(cov.At(x, y)), ref.Level(x, y)) << x << "," << y;
      }
  }
}

// Our own rasteriser for the drawing tools. Strokes, rectangles and ellipses
// become per-pixel coverage by sampling pixel centres (or, when antialiased, a
// grid of sub-pixel samples), so that hard-edged drawing on indexed bitmaps and
// masks is exact and repeatable. Coverage can be limited to one pixel parity
// (the 50 % hatch) and to a region, and is then painted into a bitmap.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/Gdi.h"

namespace platform {

struct Vec2 {
  float x = 0, y = 0;
};

enum class PenCap { Round, Square };
// Where pixel (i, j) is sampled: Half at (i + 0.5, j + 0.5), None at (i, j).
enum class PixelOffset { Half, None };

// A set of pixels in image coordinates (x right, y down), kept as sorted,
// disjoint horizontal runs per row.
class Region {
 public:
  // Adds the pixels xs to xe - 1 of row y.
  void AddRun(int y, int xs, int xe);
  bool Contains(int x, int y) const;
  // The runs of row y (empty when the row holds none).
  const std::vector<std::pair<int, int>>& Row(int y) const;

 private:
  std::map<int, std::vector<std::pair<int, int>>> m_rows;
};

// Coverage (0 to 255) of the pixels of a W x H image by the shapes added to it.
// Shapes add up as a union.
class Coverage {
 public:
  Coverage(int width, int height, bool antialias, PixelOffset offset);
  // A coverage given directly per pixel (top-down rows of alpha bytes).
  static Coverage FromAlpha(int width, int height, const uint8_t* alpha, int stride);

  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // A polyline of the given pen width. Round: every vertex carries a disc of
  // the pen's diameter (round caps and round joins). Square: each segment is
  // extended by half the width at both ends (square caps on a single line);
  // a segment of zero length becomes an axis-aligned square.
  void StrokePolyline(const Vec2* points, int count, float width, PenCap cap);
  void StrokeLine(Vec2 a, Vec2 b, float width, PenCap cap);
  void FillRectangle(float x, float y, float w, float h);
  void FillEllipse(float x, float y, float w, float h);
  // The outline of the ellipse inscribed in the box, round caps and joins.
  void StrokeEllipse(float x, float y, float w, float h, float width);

  // Keeps only pixels with (x + y) mod 2 == parity.
  void KeepParity(int parity);
  // Keeps only pixels inside the region.
  void ClipTo(const Region& region);

  uint8_t At(int x, int y);
  const uint8_t* Row(int y);
  bool Empty();

 private:
  // The sample grid's figures that place a span's samples.
  struct Grid {
    double scale, offset;
    long long width;
    bool oneWord;  // a whole row lies in one word
  };

  void pvResolve();
  // The samples n0 to before n1 of a row, within the grid, from xl to before xr.
  template <bool kChecked>
  static void pvSamples(const Grid& g, double xl, double xr, long long& n0, long long& n1);
  // Marks the samples of one row (its words) from xl to before xr.
  // kChecked holds hostile coordinates (huge or NaN) within range.
  template <bool kChecked>
  static void pvFill(const Grid& g, uint64_t* words, double xl, double xr);
  // Notes that sample rows m0 to m1 may hold covered samples.
  void pvRows(long long m0, long long m1);
  // Fills sample rows m0 to m1: span(m, row position, xl, xr) gives each
  // row's span, false for none. safe: every span meets SafeExtent.
  template <class Span>
  void pvRowSpans(long long m0, long long m1, bool safe, Span span);
  void pvDisc(float cx, float cy, float r);
  void pvConvex(const Vec2* poly, int n);
  // The body of a segment of half width hw (with its square caps); nothing
  // but the square cap when a and b coincide.
  void pvSegment(Vec2 a, Vec2 b, double hw, PenCap cap);

  int m_width = 0, m_height = 0;
  int m_scale = 1;         // samples per pixel along each axis
  float m_offset = 0.5f;   // position of the first sample within a pixel
  int m_sw = 0, m_sh = 0;  // sample grid size
  // One bit per sample, sample n of a row in bit n % 64 of its word n / 64:
  // small enough to stay in the nearest cache while a stroke is drawn.
  int m_words = 0;  // words per sample row
  std::vector<uint64_t> m_samples;
  std::vector<uint8_t> m_levels;
  bool m_resolved = true;
  // The sample rows that hold covered samples; only their pixels need counting.
  int m_rowLo = INT32_MAX, m_rowHi = -1;
};

// Paints the colour (0xAARRGGBB) through the coverage. A 32-bit bitmap gets
// the colour composited source-over with its alpha times the coverage (and
// times alphaScale) when blend is true; otherwise, and at every other depth,
// covered pixels take the colour's pixel value (nearest table entry below 24
// bits, B,G,R with alpha 0 at 32 bits when not blending).
void PaintCoverage(DibSection& bitmap, Coverage& coverage, uint32_t argb, bool blend, float alphaScale = 1.0f);

}  // namespace platform

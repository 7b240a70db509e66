#include "imaging/mARGBFilter.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "platform/Rounding.h"
#include "imaging/cDIB.h"
#include "imaging/cPalette.h"
#include "platform/Composite.h"

namespace mARGBFilter {

namespace {

// A view of a 32-bit bitmap's pixels in place: memory row 0 is the image's
// bottom row. It owns nothing, so nothing needs detaching when it goes.
struct PixelView {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  size_t stride = 0;

  explicit operator bool() const { return bits != nullptr; }
  uint32_t* Row(int i) const { return reinterpret_cast<uint32_t*>(bits + size_t(i) * stride); }
  uint8_t* ByteRow(int i) const { return bits + size_t(i) * stride; }
};

// An empty view unless the bitmap holds a 32-bit image: at another depth the
// rows are shorter than width 32-bit pixels.
PixelView pvMapPixels(const cDIB& oDIB) {
  PixelView v;
  if (!oDIB.hDIB() || oDIB.BPP() != 32 || !oDIB.lpBits()) return v;
  v.bits = oDIB.lpBits();
  v.width = oDIB.Width();
  v.height = oDIB.Height();
  v.stride = size_t(oDIB.BytesPerScanline());
  return v;
}

inline int Blue(uint32_t p) { return int(p & 0xFF); }
inline int Green(uint32_t p) { return int((p >> 8) & 0xFF); }
inline int Red(uint32_t p) { return int((p >> 16) & 0xFF); }
inline uint32_t Alpha(uint32_t p) { return p >> 24; }
inline uint32_t WithAlpha(uint32_t p, uint32_t a) { return (p & 0x00FFFFFFu) | (a << 24); }

// num / den (den > 0) rounded to nearest with halves to even, in integers so
// that halves are found exactly.
template <typename Int>
Int DivRoundEven(Int num, Int den) {
  using U = std::make_unsigned_t<Int>;
  const bool neg = num < 0;
  const U n = neg ? U(0) - U(num) : U(num);
  const U d = U(den);
  U q = n / d;
  const U r2 = U(n - q * d) * 2;
  // Without branches: which way a pixel rounds follows the picture.
  q += U(int(r2 > d) | (int(r2 == d) & int(q & 1)));
  return neg ? Int(U(0) - q) : Int(q);
}

template <typename Int>
inline uint32_t Clamp255(Int v) { return v < 0 ? 0u : v > 255 ? 255u : uint32_t(v); }

struct Offset {
  int k;  // memory rows: +1 is the row above in the image
  int l;  // columns
};

// Weighted neighbourhood filter shared by Soften (sign +1) and Sharpen (sign
// -1): the pixel weighs w, each neighbour of the source that is not fully
// transparent adds or subtracts its value and one unit of weight. Reads come
// from src, writes go to img, alpha is kept.
//
// Each neighbourhood is a sum of 3 x 3 boxes built from column sums shared by
// neighbouring pixels. The rows are held channel by channel (blue, green,
// red, and a count of 1 for each pixel that counts, zeros for a transparent
// one and beyond the edges), so that every step is one plain loop over a row
// the compiler can turn into vector code.
struct Planes {
  std::vector<int32_t> c[4];  // blue, green, red, count; one zero column on either side
  explicit Planes(size_t cols = 0) {
    for (auto& v : c) v.assign(cols, 0);
  }
};

// total / weight rounded to nearest with halves to even, clamped to 0 to 255,
// through single-precision division, for totals below 2^23 in magnitude and
// weights from 1 to kBoxMaxWeight. A quotient that is not a half lies at
// least 1 / (2 weight) from one, more than the division's error of
// |total| / (weight 2^24), so it rounds the same way; a half is exact. Adding
// and taking away 1.5 x 2^23 rounds to an integer, halves to even.
struct FloatDivide {
  using Int = int32_t;
  static void Row(const Int* const t[3], const int32_t* weight, const uint32_t* srow, uint32_t* drow, int W) {
    constexpr float kRound = 12582912.0f;
    for (int j = 0; j < W; ++j) {
      const float wf = float(weight[j]);
      uint32_t out = srow[j] & 0xFF000000u;
      for (int ch = 0; ch < 3; ++ch) {
        float q = float(t[ch][j]) / wf;
        q = q < 0.0f ? 0.0f : q;
        q = q > 255.0f ? 255.0f : q;
        out |= uint32_t(int32_t((q + kRound) - kRound)) << (8 * ch);
      }
      drow[j] = out;
    }
  }
};

// The same rounding and clamp by a plain 64-bit division, for the weights no
// menu passes.
struct ExactDivide {
  using Int = int64_t;
  static void Row(const Int* const t[3], const int32_t* weight, const uint32_t* srow, uint32_t* drow, int W) {
    for (int j = 0; j < W; ++j) {
      uint32_t out = srow[j] & 0xFF000000u;
      for (int ch = 0; ch < 3; ++ch) out |= Clamp255(DivRoundEven(t[ch][j], int64_t(weight[j]))) << (8 * ch);
      drow[j] = out;
    }
  }
};

// Largest own weight for the single-precision division: totals stay below 2^23.
constexpr int64_t kBoxMaxWeight = 2000;

// sign +1 is Soften (six neighbours: the box without the pixel and the lower-left
// and upper-right neighbours), -1 Sharpen (the whole box). The caller keeps
// every weight above 0 and below 2^31; Divider's Int holds w x 255 plus the
// neighbours.
template <class Divider, int sign>
void pvBoxFilter(const PixelView& img, const PixelView& src, int64_t w64) {
  using Int = typename Divider::Int;
  const Int w = Int(w64), sg = Int(sign);
  const int W = src.width, H = src.height;
  const size_t cols = size_t(W) + 2;
  Planes ring[3] = {Planes(cols), Planes(cols), Planes(cols)};
  const Planes zero(cols);
  Planes column(cols);
  std::vector<Int> total[3] = {std::vector<Int>(size_t(W)), std::vector<Int>(size_t(W)), std::vector<Int>(size_t(W))};
  std::vector<int32_t> weight(size_t(W), 0);
  auto planesOf = [&](int i) -> const Planes& { return i < 0 || i >= H ? zero : ring[i % 3]; };
  auto fill = [&](int i) {
    if (i < 0 || i >= H) return;
    Planes& out = ring[i % 3];
    const uint32_t* row = src.Row(i);
    for (int ch = 0; ch < 4; ++ch) {
      int32_t* __restrict o = out.c[ch].data() + 1;
      const int shift = 8 * ch;
      for (int j = 0; j < W; ++j) {
        const uint32_t p = row[j];
        const int32_t counts = -int32_t((p >> 24) != 0);
        o[j] = (ch < 3 ? int32_t((p >> shift) & 0xFF) : 1) & counts;
      }
    }
  };
  fill(0);
  for (int i = 0; i < H; ++i) {
    fill(i + 1);
    const Planes &below = planesOf(i - 1), &own = planesOf(i), &above = planesOf(i + 1);
    for (int ch = 0; ch < 4; ++ch) {
      const int32_t *__restrict b = below.c[ch].data(), *__restrict o = own.c[ch].data(),
                    *__restrict a = above.c[ch].data();
      int32_t* __restrict col = column.c[ch].data();
      for (size_t c = 0; c < cols; ++c) col[c] = b[c] + o[c] + a[c];
    }
    const uint32_t* srow = src.Row(i);
    // Boxes of the three colour channels against the pixel's own value.
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t* __restrict col = column.c[ch].data() + 1;
      const int32_t *__restrict o = own.c[ch].data() + 1, *__restrict b = below.c[ch].data() + 1,
                    *__restrict a = above.c[ch].data() + 1;
      Int* __restrict t = total[ch].data();
      const int shift = 8 * ch;
      for (int j = 0; j < W; ++j) {
        int32_t box = col[j - 1] + col[j] + col[j + 1];
        if constexpr (sign > 0) box -= o[j] + b[j - 1] + a[j + 1];
        t[j] = w * Int((srow[j] >> shift) & 0xFF) + sg * Int(box);
      }
    }
    {
      const int32_t* __restrict col = column.c[3].data() + 1;
      const int32_t *__restrict o = own.c[3].data() + 1, *__restrict b = below.c[3].data() + 1,
                    *__restrict a = above.c[3].data() + 1;
      int32_t* __restrict wt = weight.data();
      const int32_t w32 = int32_t(w64);
      for (int j = 0; j < W; ++j) {
        int32_t n = col[j - 1] + col[j] + col[j + 1];
        if constexpr (sign > 0) n -= o[j] + b[j - 1] + a[j + 1];
        wt[j] = w32 + sign * n;
      }
    }
    const Int* const totals[3] = {total[0].data(), total[1].data(), total[2].data()};
    Divider::Row(totals, weight.data(), srow, img.Row(i), W);
  }
}

// The Crimmins steps for one channel value against its neighbour pair, in
// order, each on the current value; written without branches since whether a
// step applies follows the picture.
inline int pvCrimmins(int v, int a, int c) {
  v -= int(a <= v - 2);
  v -= int(a < v) & int(v >= c);
  v -= int(c < v) & int(v >= a);
  v -= int(c <= v - 2);
  v += int(a >= v + 2);
  v += int(a > v) & int(v <= c);
  v += int(c > v) & int(v <= a);
  v += int(c >= v + 2);
  return v;
}

// Composites the shadow layer (alpha scaled by opacity) at (x, y), then the
// original at (0, 0), onto the cleared image with plain straight-alpha
// source-over draws, bitmap onto bitmap.
void pvComposeShadow(cDIB& target, const cDIB& shadow, int x, int y, float opacity, const cDIB& original) {
  if (!target.hDIB() || !shadow.hDIB() || !original.hDIB()) return;
  const int w = target.Width(), h = target.Height();
  const platform::ArgbRows rows = platform::ArgbRowsOf(*target.hDIB());
  const platform::ColorMatrix faded = platform::ColorMatrix::AlphaScale(std::clamp(opacity, 0.0f, 1.0f));
  const auto& shadowBits = static_cast<const platform::DibSection&>(*shadow.hDIB());
  const auto& originalBits = static_cast<const platform::DibSection&>(*original.hDIB());
  platform::CompositeArgb(rows, x, y, w, h, platform::ArgbRowsOf(shadowBits), 0, 0, w, h, &faded,
                          platform::Interpolation::NearestNeighbor);
  platform::CompositeArgb(rows, 0, 0, w, h, platform::ArgbRowsOf(originalBits), 0, 0, w, h, nullptr,
                          platform::Interpolation::NearestNeighbor);
}

// Percent of 0..255 and 60 / d, looked up rather than divided per pixel.
struct HsvTables {
  int percent[256];
  float slope[256];
  HsvTables() {
    for (int i = 0; i < 256; ++i) percent[i] = platform::RoundEven(i * 100.0 / 255.0);
    slope[0] = 0.0f;
    for (int i = 1; i < 256; ++i) slope[i] = 60.0f / float(i);
  }
};

const HsvTables& pvTables() {
  static const HsvTables tables;
  return tables;
}

}  // namespace

void Soften(cDIB& oDIB, int Amount) {
  const PixelView img = pvMapPixels(oDIB);
  if (!img) return;
  const int64_t w = 101 - int64_t(Amount);
  if (w < 1) return;
  cDIB source;
  oDIB.CloneTo(source);
  const PixelView src = pvMapPixels(source);
  if (!src) return;
  // Left, right, above, below, upper-left and lower-right: the two diagonal
  // neighbours lower-left and upper-right are left out.
  if (w <= kBoxMaxWeight) pvBoxFilter<FloatDivide, +1>(img, src, w);
  else pvBoxFilter<ExactDivide, +1>(img, src, w);
}

void Sharpen(cDIB& oDIB, int Amount) {
  const PixelView img = pvMapPixels(oDIB);
  if (!img) return;
  const int64_t w = 109 - int64_t(Amount);
  if (w <= 9) return;
  cDIB source;
  oDIB.CloneTo(source);
  const PixelView src = pvMapPixels(source);
  if (!src) return;
  if (w <= kBoxMaxWeight) pvBoxFilter<FloatDivide, -1>(img, src, w);
  else pvBoxFilter<ExactDivide, -1>(img, src, w);
}

void Despeckle(cDIB& oDIB) {
  const PixelView img = pvMapPixels(oDIB);
  if (!img) return;
  // Neighbour pairs (a, c): below/above, left/right, lower-left/upper-right,
  // upper-left/lower-right. Each pass works in place, so a pixel sees the
  // values its neighbours already got in the same pass.
  static constexpr Offset kPairs[4][2] = {
      {{-1, 0}, {1, 0}}, {{0, -1}, {0, 1}}, {{-1, -1}, {1, 1}}, {{1, -1}, {-1, 1}}};
  for (const auto& pair : kPairs) {
    for (int i = 1; i < img.height - 1; ++i) {
      uint8_t* row = img.ByteRow(i);
      const uint8_t* rowA = img.ByteRow(i + pair[0].k);
      const uint8_t* rowC = img.ByteRow(i + pair[1].k);
      for (int j = 1; j < img.width - 1; ++j) {
        uint8_t* px = row + size_t(j) * 4;
        const uint8_t* pa = rowA + size_t(j + pair[0].l) * 4;
        const uint8_t* pc = rowC + size_t(j + pair[1].l) * 4;
        for (int ch = 0; ch < 3; ++ch) px[ch] = uint8_t(pvCrimmins(px[ch], pa[ch], pc[ch]));
      }
    }
  }
}

void pvRGBToHSV(int R, int G, int B, int& H, int& S, int& V) {
  const HsvTables& t = pvTables();
  R &= 0xFF;
  G &= 0xFF;
  B &= 0xFF;
  const int mx = R > G ? (R > B ? R : B) : (G > B ? G : B);
  const int mn = R < G ? (R < B ? R : B) : (G < B ? G : B);
  V = t.percent[mx];
  if (mx == mn) return;
  S = DivRoundEven((mx - mn) * 100, mx);
  // The product of a small integer and a float is exact in double, so the
  // rounding sees the value as computed with the stored slope.
  const double k = t.slope[mx - mn];
  double h;
  if (mx == R) {
    h = (G - B) * k;
    if (B > G) h += 360.0;
  } else if (mx == G) {
    h = (B - R) * k + 120.0;
  } else {
    h = (R - G) * k + 240.0;
  }
  H = platform::RoundEven(h);
}

void Colorize(cDIB& oDIB, uint32_t Color) {
  const PixelView img = pvMapPixels(oDIB);
  if (!img) return;
  int H = 0, S = 0, V = 0;
  pvRGBToHSV(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF), H, S, V);
  // The luma runs from 0 to 100, so every pixel takes one of 101 colours. The
  // hue from pvRGBToHSV is always within 0 to 360, so each entry is written.
  uint32_t colours[101];
  for (int v = 0; v <= 100; ++v) {
    uint8_t r = 0, g = 0, b = 0;
    cPalette::pvHSVToRGB(H, S, v, r, g, b);
    colours[v] = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
  }
  for (int i = 0; i < img.height; ++i) {
    uint32_t* row = img.Row(i);
    for (int j = 0; j < img.width; ++j) {
      const uint32_t p = row[j];
      const int luma = (299 * Red(p) + 587 * Green(p) + 114 * Blue(p)) / 2550;
      row[j] = (p & 0xFF000000u) | colours[luma];
    }
  }
}

void GreyScale(cDIB& oDIB) {
  const PixelView img = pvMapPixels(oDIB);
  if (!img) return;
  for (int i = 0; i < img.height; ++i) {
    uint32_t* row = img.Row(i);
    for (int j = 0; j < img.width; ++j) {
      const uint32_t p = row[j];
      const uint32_t grey = uint32_t(299 * Red(p) + 587 * Green(p) + 114 * Blue(p)) / 1000;
      row[j] = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
  }
}

void Negative(cDIB& oDIB) {
  const PixelView img = pvMapPixels(oDIB);
  if (!img) return;
  for (int i = 0; i < img.height; ++i) {
    uint32_t* row = img.Row(i);
    for (int j = 0; j < img.width; ++j)
      if (Alpha(row[j]) != 0) row[j] ^= 0x00FFFFFFu;
  }
}

void DropShadow(cDIB& oDIB, int OffsetX, int OffsetY, int Opacity) {
  const PixelView img = pvMapPixels(oDIB);
  if (!img) return;
  cDIB copy;
  oDIB.CloneTo(copy);
  cDIB shadow;  // a new bitmap is all zeros: transparent black
  if (!copy.hDIB() || !shadow.Create(img.width, img.height, 32)) return;
  const PixelView sh = pvMapPixels(shadow);
  // The shadow's alpha is the mean over the 3 x 3 neighbourhood within the
  // image with the pixel's own alpha counted twice. Column sums over the
  // three rows make each pixel three additions.
  std::vector<uint32_t> columns(size_t(img.width));
  for (int i = 0; i < img.height; ++i) {
    const int i0 = i > 0 ? i - 1 : 0, i1 = i + 1 < img.height ? i + 1 : i;
    std::fill(columns.begin(), columns.end(), 0u);
    for (int ii = i0; ii <= i1; ++ii) {
      const uint32_t* srow = img.Row(ii);
      for (int j = 0; j < img.width; ++j) columns[size_t(j)] += Alpha(srow[j]);
    }
    const uint32_t rows = uint32_t(i1 - i0 + 1);
    const uint32_t* own = img.Row(i);
    uint32_t* drow = sh.Row(i);
    for (int j = 0; j < img.width; ++j) {
      uint32_t total = Alpha(own[j]) + columns[size_t(j)];
      uint32_t n = 1 + rows;
      if (j > 0) total += columns[size_t(j - 1)], n += rows;
      if (j + 1 < img.width) total += columns[size_t(j + 1)], n += rows;
      drow[j] = WithAlpha(0, total / n);
    }
  }
  oDIB.Reset();
  pvComposeShadow(oDIB, shadow, OffsetX, OffsetY, float(Opacity / 100.0), copy);
}

void Fade(cDIB& oDIB) {
  const PixelView img = pvMapPixels(oDIB);
  if (!img || img.height < 2) return;
  const uint32_t last = uint32_t(img.height - 1);
  for (int i = 0; i < img.height; ++i) {
    uint32_t* row = img.Row(i);
    for (int j = 0; j < img.width; ++j) row[j] = WithAlpha(row[j], Alpha(row[j]) * uint32_t(i) / last);
  }
}

void Scanlines(cDIB& oDIB) {
  const PixelView img = pvMapPixels(oDIB);
  if (!img) return;
  for (int i = 0; i < img.height; i += 2) {
    uint32_t* row = img.Row(i);
    for (int j = 0; j < img.width; ++j) row[j] = WithAlpha(row[j], Alpha(row[j]) / 2);
  }
}

}  // namespace mARGBFilter

#include "platform/Composite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

uint32_t SourceOver(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const uint32_t da = dst >> 24;
  if (da == 0) return src;
  // Work in units of 255 * 255 so that both colours weigh exactly.
  const uint32_t dw = da * (255 - sa);        // destination weight, scaled by 255
  const uint32_t outA255 = sa * 255 + dw;     // out alpha * 255
  auto channel = [&](int shift) {
    const uint32_t sc = (src >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
    return (sc * sa * 255 + dc * dw + outA255 / 2) / outA255;
  };
  const uint32_t outA = (outA255 + 127) / 255;
  return (outA << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

ColorMatrix ColorMatrix::Identity() {
  ColorMatrix c;
  for (int i = 0; i < 5; ++i) c.m[i][i] = 1.0f;
  return c;
}

ColorMatrix ColorMatrix::AlphaScale(float scale) {
  ColorMatrix c = Identity();
  c.m[3][3] = scale;
  return c;
}

bool ColorMatrix::IsIdentity() const {
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
  return true;
}

ArgbRows ArgbRowsOf(DibSection& bitmap) {
  if (bitmap.BPP() != 32) return {};
  return ArgbRows{bitmap.ImageRow(0), -ptrdiff_t(bitmap.Stride()), bitmap.Width(), bitmap.Height()};
}

ConstArgbRows ArgbRowsOf(const DibSection& bitmap) {
  if (bitmap.BPP() != 32) return {};
  return ConstArgbRows{bitmap.ImageRow(0), -ptrdiff_t(bitmap.Stride()), bitmap.Width(), bitmap.Height()};
}

namespace {

inline uint8_t ClampByte(float v) {
  if (!(v > 0.0f)) return 0;  // also catches NaN
  if (v >= 255.0f) return 255;
  return uint8_t(v + 0.5f);
}

// The matrix as it applies to pixels: nothing, alpha only, or everything.
class Recolour {
 public:
  explicit Recolour(const ColorMatrix* m) {
    if (!m || m->IsIdentity()) return;
    m_m = *m;
    ColorMatrix alphaOnly = ColorMatrix::Identity();
    alphaOnly.m[3][3] = m->m[3][3];
    bool onlyAlpha = true;
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j)
        if (m->m[i][j] != alphaOnly.m[i][j]) onlyAlpha = false;
    m_kind = onlyAlpha ? Kind::Alpha : Kind::Full;
  }
  bool IsNone() const { return m_kind == Kind::None; }

  // Straight channels as floats from 0 to 255, red, green, blue, alpha.
  void Apply(uint32_t argb, float out[4]) const {
    const float in[4] = {float((argb >> 16) & 0xFF), float((argb >> 8) & 0xFF), float(argb & 0xFF),
                         float(argb >> 24)};
    if (m_kind != Kind::Full) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = m_kind == Kind::Alpha ? in[3] * m_m.m[3][3] : in[3];
      return;
    }
    for (int c = 0; c < 4; ++c)
      out[c] = in[0] * m_m.m[0][c] + in[1] * m_m.m[1][c] + in[2] * m_m.m[2][c] + in[3] * m_m.m[3][c] +
               255.0f * m_m.m[4][c];
  }

  uint32_t Pixel(uint32_t argb) const {
    if (m_kind == Kind::None) return argb;
    if (m_kind == Kind::Alpha) {
      const uint32_t a = ClampByte(float(argb >> 24) * m_m.m[3][3]);
      return (argb & 0x00FFFFFFu) | (a << 24);
    }
    float c[4];
    Apply(argb, c);
    return (uint32_t(ClampByte(c[3])) << 24) | (uint32_t(ClampByte(c[0])) << 16) |
           (uint32_t(ClampByte(c[1])) << 8) | ClampByte(c[2]);
  }

 private:
  enum class Kind { None, Alpha, Full };
  Kind m_kind = Kind::None;
  ColorMatrix m_m;
};

// Four channels of one pixel, filtered together.
using Float4 = float __attribute__((vector_size(16)));

// Source rows filtered at once by the smoothing resampler.
constexpr int kRowBatch = 4;

// Premultiplying by table: lane scale of alpha a is a / 255 for the colour
// lanes and 0 for alpha, whose own lane takes (a / 255) x 255, as computed
// pixel by pixel.
struct PremultiplyTable {
  Float4 scale[256];
  Float4 alpha[256];
  PremultiplyTable() {
    for (int a = 0; a < 256; ++a) {
      const float f = float(a) / 255.0f;
      scale[a] = Float4{f, f, f, 0.0f};
      alpha[a] = Float4{0.0f, 0.0f, 0.0f, f * 255.0f};
    }
  }
};

const PremultiplyTable& Premultiplied() {
  static const PremultiplyTable table;
  return table;
}

// Filter taps along one axis for every destination position of a clipped range.
struct AxisTaps {
  std::vector<int> begin;   // taps of output k are [begin[k], begin[k + 1]); none means no sample
  std::vector<int> index;   // source pixel
  std::vector<float> weight;
  std::vector<int> lo, hi;  // the source pixels a sample may reach, for the row window
  int minIndex = 0, maxIndex = -1;
};

float Kernel(Interpolation mode, float t) {
  t = std::fabs(t);
  if (mode == Interpolation::Bilinear) return t < 1.0f ? 1.0f - t : 0.0f;
  // Catmull-Rom (a = -0.5): passes through the samples, so a 1:1 draw is exact.
  constexpr float a = -0.5f;
  if (t < 1.0f) return ((a + 2.0f) * t - (a + 3.0f)) * t * t + 1.0f;
  if (t < 2.0f) return ((a * t - 5.0f * a) * t + 8.0f * a) * t - 4.0f * a;
  return 0.0f;
}

// Destination positions [d0, d1) of an extent `extent` from origin `origin`
// sample the source extent `sextent` from `sorigin` in a source of `size` pixels.
AxisTaps BuildTaps(Interpolation mode, int d0, int d1, int origin, int extent, int sorigin, int sextent, int size) {
  AxisTaps t;
  const int n = d1 - d0;
  t.begin.assign(size_t(n) + 1, 0);
  t.lo.assign(size_t(n), 0);
  t.hi.assign(size_t(n), -1);
  const int clampLo = std::max(sorigin, 0);
  const int clampHi = int(std::min<int64_t>(int64_t(sorigin) + sextent, size)) - 1;
  const double scale = double(sextent) / extent;
  const double widen = (mode == Interpolation::HighQualityBicubic && scale > 1.0) ? scale : 1.0;
  const double radius = (mode == Interpolation::Bilinear ? 1.0 : 2.0) * widen;
  bool any = false;
  for (int k = 0; k < n; ++k) {
    t.begin[size_t(k)] = int(t.index.size());
    const double u = sorigin + (double(d0 + k - origin) + 0.5) * scale;  // sample centre, continuous
    const double nearest = std::floor(u);
    if (clampLo > clampHi || nearest < 0 || nearest >= size) continue;
    const double c = u - 0.5;  // in pixel-index space
    const int first = int(std::ceil(c - radius)), last = int(std::floor(c + radius));
    const size_t mark = t.index.size();
    float sum = 0.0f;
    for (int s = first; s <= last; ++s) {
      const float w = Kernel(mode, float((s - c) / widen));
      if (w == 0.0f) continue;
      t.index.push_back(std::clamp(s, clampLo, clampHi));
      t.weight.push_back(w);
      sum += w;
    }
    if (std::fabs(sum) < 1e-6f) {
      t.index.resize(mark);
      t.weight.resize(mark);
      t.index.push_back(std::clamp(int(nearest), clampLo, clampHi));
      t.weight.push_back(1.0f);
      sum = 1.0f;
    }
    for (size_t i = mark; i < t.weight.size(); ++i) t.weight[i] /= sum;
    // The reach ignores zero weights so that it only ever moves forward.
    t.lo[size_t(k)] = std::clamp(first, clampLo, clampHi);
    t.hi[size_t(k)] = std::clamp(last, clampLo, clampHi);
    if (!any) t.minIndex = t.lo[size_t(k)];
    t.maxIndex = t.hi[size_t(k)];
    any = true;
  }
  t.begin[size_t(n)] = int(t.index.size());
  return t;
}

// Produces the straight-alpha samples of destination rows [dy0, dy1) and
// columns [dx0, dx1) (0 where nothing is drawn) and hands each row to sink.
template <class Sink>
void Resample(const ConstArgbRows& src, int sx, int sy, int sw, int sh, int x, int y, int w, int h, int dx0, int dx1,
              int dy0, int dy1, const Recolour& recolour, Interpolation mode, Sink&& sink) {
  const int cols = dx1 - dx0;
  std::vector<uint32_t> out(static_cast<size_t>(cols), 0u);
  if (mode == Interpolation::NearestNeighbor) {
    // Pixel centres sample the source at (i + 0.5) * sw / w, so integer upscales give exact blocks.
    std::vector<int> map(static_cast<size_t>(cols));
    for (int i = dx0; i < dx1; ++i) {
      const int64_t si = sx + (int64_t(i - x) * 2 + 1) * sw / (int64_t(w) * 2);
      map[size_t(i - dx0)] = (si < 0 || si >= src.width) ? -1 : int(si);
    }
    for (int j = dy0; j < dy1; ++j) {
      const int64_t sj = sy + (int64_t(j - y) * 2 + 1) * sh / (int64_t(h) * 2);
      if (sj < 0 || sj >= src.height) {
        std::fill(out.begin(), out.end(), 0u);
      } else {
        const uint32_t* srow = src.Row(int(sj));
        for (int k = 0; k < cols; ++k) out[size_t(k)] = map[size_t(k)] < 0 ? 0u : recolour.Pixel(srow[map[size_t(k)]]);
      }
      sink(j, out.data());
    }
    return;
  }

  const AxisTaps xt = BuildTaps(mode, dx0, dx1, x, w, sx, sw, src.width);
  const AxisTaps yt = BuildTaps(mode, dy0, dy1, y, h, sy, sh, src.height);
  if (xt.maxIndex < xt.minIndex || yt.maxIndex < yt.minIndex) {
    return;  // no sample lands inside the source
  }
  // Horizontally filtered source rows live in a ring as wide as the tallest
  // vertical reach, plus the rows filtered ahead in a batch; rows come in
  // ascending order, each filtered once.
  int reach = 1;
  for (int k = 0; k < dy1 - dy0; ++k) reach = std::max(reach, yt.hi[size_t(k)] - yt.lo[size_t(k)] + 1);
  const int ringRows = reach + kRowBatch - 1;
  const int span = xt.maxIndex - xt.minIndex + 1;
  std::vector<Float4> lines(size_t(span) * kRowBatch);
  std::vector<Float4> ring(size_t(ringRows) * size_t(cols), Float4{});
  std::vector<Float4> acc(static_cast<size_t>(cols));
  const PremultiplyTable& premultiplied = Premultiplied();
  int filteredUpTo = INT32_MIN;

  // Premultiplied, so that transparent pixels lend no colour to their
  // neighbours. Lanes are red, green, blue, alpha.
  auto premultiply = [&](int r, Float4* line) {
    const uint32_t* srow = src.Row(r) + xt.minIndex;
    if (recolour.IsNone()) {
      for (int s = 0; s < span; ++s) {
        const uint32_t p = srow[s];
        const uint32_t a = p >> 24;
        const Float4 c = {float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF), 0.0f};
        line[s] = c * premultiplied.scale[a] + premultiplied.alpha[a];
      }
      return;
    }
    for (int s = 0; s < span; ++s) {
      float c[4];
      recolour.Apply(srow[s], c);
      const float a = std::clamp(c[3], 0.0f, 255.0f) / 255.0f;
      line[s] = Float4{std::clamp(c[0], 0.0f, 255.0f) * a, std::clamp(c[1], 0.0f, 255.0f) * a,
                       std::clamp(c[2], 0.0f, 255.0f) * a, a * 255.0f};
    }
  };
  // Four rows from r0 on together: the same taps serve each, and their sums
  // do not wait on one another. Lone rows at the end of the source go singly.
  auto filterRows = [&](int r0, int n) {
    for (int b = 0; b < n; ++b) premultiply(r0 + b, &lines[size_t(b) * size_t(span)]);
    auto ringRow = [&](int b) { return &ring[size_t((r0 + b) % ringRows) * size_t(cols)]; };
    const Float4 *l0 = lines.data(), *l1 = l0 + span, *l2 = l1 + span, *l3 = l2 + span;
    if (n == kRowBatch) {
      Float4 *o0 = ringRow(0), *o1 = ringRow(1), *o2 = ringRow(2), *o3 = ringRow(3);
      for (int k = 0; k < cols; ++k) {
        Float4 s0 = {}, s1 = {}, s2 = {}, s3 = {};
        for (int t = xt.begin[size_t(k)]; t < xt.begin[size_t(k) + 1]; ++t) {
          const float wt = xt.weight[size_t(t)];
          const int at = xt.index[size_t(t)] - xt.minIndex;
          s0 += wt * l0[at];
          s1 += wt * l1[at];
          s2 += wt * l2[at];
          s3 += wt * l3[at];
        }
        o0[k] = s0;
        o1[k] = s1;
        o2[k] = s2;
        o3[k] = s3;
      }
      return;
    }
    Float4* o0 = ringRow(0);
    for (int k = 0; k < cols; ++k) {
      Float4 s0 = {};
      for (int t = xt.begin[size_t(k)]; t < xt.begin[size_t(k) + 1]; ++t)
        s0 += xt.weight[size_t(t)] * l0[xt.index[size_t(t)] - xt.minIndex];
      o0[k] = s0;
    }
  };

  for (int j = dy0; j < dy1; ++j) {
    const size_t jk = size_t(j - dy0);
    const int t0 = yt.begin[jk], t1 = yt.begin[jk + 1];
    if (t0 == t1) {
      std::fill(out.begin(), out.end(), 0u);
      sink(j, out.data());
      continue;
    }
    int r = std::max(filteredUpTo + 1, yt.lo[jk]);
    // A batch may run up to kRowBatch - 1 rows past this reach; the ring has room for them.
    for (; r <= yt.hi[jk] && r + kRowBatch - 1 <= yt.maxIndex; r += kRowBatch) filterRows(r, kRowBatch);
    for (; r <= yt.hi[jk]; ++r) filterRows(r, 1);
    filteredUpTo = std::max(filteredUpTo, r - 1);
    std::fill(acc.begin(), acc.end(), Float4{});
    for (int t = t0; t < t1; ++t) {
      const float wt = yt.weight[size_t(t)];
      const Float4* row = &ring[size_t(yt.index[size_t(t)] % ringRows) * size_t(cols)];
      for (int k = 0; k < cols; ++k) acc[size_t(k)] += wt * row[k];
    }
    for (int k = 0; k < cols; ++k) {
      if (xt.begin[size_t(k)] == xt.begin[size_t(k) + 1]) {
        out[size_t(k)] = 0;
        continue;
      }
      const Float4 p = acc[size_t(k)];
      const uint8_t a = ClampByte(p[3]);
      if (a == 0) {
        out[size_t(k)] = 0;
        continue;
      }
      const float inv = 255.0f / std::min(p[3], 255.0f);
      out[size_t(k)] = (uint32_t(a) << 24) | (uint32_t(ClampByte(p[0] * inv)) << 16) |
                       (uint32_t(ClampByte(p[1] * inv)) << 8) | ClampByte(p[2] * inv);
    }
    sink(j, out.data());
  }
}

// A private copy of the source rectangle's rows when the source shares memory with the destination.
struct SourceCopy {
  std::vector<uint32_t> pixels;
  ConstArgbRows rows;
};

bool Overlaps(const uint8_t* a, ptrdiff_t aStride, int aRows, int aBytes, const uint8_t* b, ptrdiff_t bStride,
              int bRows, int bBytes) {
  auto extent = [](const uint8_t* p, ptrdiff_t stride, int rows, int bytes, const uint8_t*& lo, const uint8_t*& hi) {
    const uint8_t* last = p + ptrdiff_t(rows - 1) * stride;
    lo = std::min(p, last);
    hi = std::max(p, last) + bytes;
  };
  const uint8_t *alo, *ahi, *blo, *bhi;
  extent(a, aStride, aRows, aBytes, alo, ahi);
  extent(b, bStride, bRows, bBytes, blo, bhi);
  return alo < bhi && blo < ahi;
}

template <class Sink>
void Draw(int dstW, int dstH, const uint8_t* dstFirst, ptrdiff_t dstStride, int x, int y, int w, int h,
          const ConstArgbRows& srcIn, int sx, int sy, int sw, int sh, const ColorMatrix* matrix, Interpolation mode,
          Sink&& sink) {
  if (!srcIn.first || srcIn.width < 1 || srcIn.height < 1 || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  const int dx0 = std::max(x, 0), dx1 = int(std::min<int64_t>(int64_t(x) + w, dstW));
  const int dy0 = std::max(y, 0), dy1 = int(std::min<int64_t>(int64_t(y) + h, dstH));
  if (dx0 >= dx1 || dy0 >= dy1) return;
  const Recolour recolour(matrix);
  ConstArgbRows src = srcIn;
  SourceCopy copy;
  if (dstFirst &&
      Overlaps(dstFirst, dstStride, dstH, dstW * 4, src.first, src.stride, src.height, src.width * 4)) {
    copy.pixels.resize(size_t(src.width) * size_t(src.height));
    for (int r = 0; r < src.height; ++r)
      std::memcpy(&copy.pixels[size_t(r) * size_t(src.width)], src.Row(r), size_t(src.width) * 4);
    src = ConstArgbRows{reinterpret_cast<const uint8_t*>(copy.pixels.data()), ptrdiff_t(src.width) * 4, src.width,
                        src.height};
  }
  Resample(src, sx, sy, sw, sh, x, y, w, h, dx0, dx1, dy0, dy1, recolour, mode,
           [&](int j, const uint32_t* samples) { sink(j, dx0, dx1, samples); });
}

}  // namespace

void CompositeArgb(const ArgbRows& dst, int x, int y, int w, int h, const ConstArgbRows& src, int sx, int sy,
                   int sw, int sh, const ColorMatrix* matrix, Interpolation mode) {
  if (!dst.first) return;
  Draw(dst.width, dst.height, dst.first, dst.stride, x, y, w, h, src, sx, sy, sw, sh, matrix, mode,
       [&](int j, int dx0, int dx1, const uint32_t* samples) {
         uint32_t* row = dst.Row(j);
         for (int i = dx0; i < dx1; ++i) {
           const uint32_t s = samples[i - dx0];
           if (s >> 24) row[i] = SourceOver(row[i], s);
         }
       });
}

bool DrawArgbImage(Dc& dst, int x, int y, int w, int h, const ConstArgbRows& src, int sx, int sy, int sw, int sh,
                   const ColorMatrix* matrix, Interpolation mode) {
  DibSection* d = dst.Bitmap();
  if (!d) return false;
  if (d->BPP() == 32) {
    // A drawing context's pixels are opaque colour whatever their fourth byte
    // holds (GDI fills leave it 0), so the drawn pixels come out opaque.
    const ArgbRows rows = ArgbRowsOf(*d);
    Draw(rows.width, rows.height, rows.first, rows.stride, x, y, w, h, src, sx, sy, sw, sh, matrix, mode,
         [&](int j, int dx0, int dx1, const uint32_t* samples) {
           uint32_t* row = rows.Row(j);
           for (int i = dx0; i < dx1; ++i) {
             const uint32_t s = samples[i - dx0];
             if ((s >> 24) != 0) row[i] = SourceOver(row[i] | 0xFF000000u, s);
           }
         });
    return true;
  }
  Draw(d->Width(), d->Height(), nullptr, 0, x, y, w, h, src, sx, sy, sw, sh, matrix, mode,
       [&](int j, int dx0, int dx1, const uint32_t* samples) {
         for (int i = dx0; i < dx1; ++i) {
           const uint32_t s = samples[i - dx0];
           if ((s >> 24) == 0) continue;
           const uint32_t under = d->ColorOfValue(d->Value(i, j)) | 0xFF000000u;
           const uint32_t c = SourceOver(under, s);
           d->SetValue(i, j, d->ValueForColor(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
         }
       });
  return true;
}

bool DrawArgbImage(Dc& dst, int x, int y, int w, int h, const DibSection& src, int sx, int sy, int sw, int sh,
                   float alphaScale, Interpolation mode) {
  if (src.BPP() != 32) return false;
  const ColorMatrix m = ColorMatrix::AlphaScale(std::clamp(alphaScale, 0.0f, 1.0f));
  DrawArgbImage(dst, x, y, w, h, ArgbRowsOf(src), sx, sy, sw, sh, &m, mode);
  return true;
}

}  // namespace platform

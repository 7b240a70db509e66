// Flood fill of the 4-connected area around a seed, level by level.
#include <cstdlib>
#include <utility>
#include <vector>

#include "editing/cIconCanvasEx.h"
#include "platform/Rounding.h"
#include "platform/Composite.h"

namespace {
constexpr uint32_t kNoColor = 0xFFFFFFFFu;

// The colour a pixel shows, or kNoColor outside the bitmap.
struct ColorReader {
  tByteView view;
  tValueColors colors;
  uint32_t operator()(int x, int y) const {
    if (!view || x < 0 || y < 0 || x >= view.Width || y >= view.Height) return kNoColor;
    return colors(view.Get(x, y));
  }
};

// The stored value for a tool colour (0xAARRGGBB), by the bitmap's nearest-colour rule.
uint32_t ValueForTool(const cDIB& oDIB, uint32_t argb) {
  return oDIB.hDIB()->ValueForColor(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
}

// Visits the area level by level: each pass looks at the neighbours (left,
// right, up, down) of the pixels the previous pass appended. Test returns
// whether a pixel belongs to the area; Paint is called for the pixels that do.
template <class Test, class Paint>
void SearchArea(int W, int H, int X, int Y, Test test, Paint paint) {
  std::vector<uint8_t> visited(size_t(W) * size_t(H), 0);
  std::vector<std::pair<int, int>> queue;
  queue.reserve(size_t(W) * size_t(H) + 1);
  queue.emplace_back(X, Y);
  paint(X, Y, true);
  size_t begin = 0;
  while (begin < queue.size()) {
    const size_t end = queue.size();
    for (size_t i = begin; i < end; ++i) {
      const auto [px, py] = queue[i];
      const int nx[4] = {px - 1, px + 1, px, px};
      const int ny[4] = {py, py, py - 1, py + 1};
      for (int k = 0; k < 4; ++k) {
        const int x = nx[k], y = ny[k];
        if (x < 0 || y < 0 || x >= W || y >= H) continue;
        uint8_t& v = visited[size_t(y) * size_t(W) + size_t(x)];
        if (v) continue;
        v = 1;
        if (!test(x, y)) continue;
        paint(x, y, false);
        queue.emplace_back(x, y);
      }
    }
    begin = end;
  }
}
}  // namespace

void cIconCanvasEx::FloodFill(cDIB& oXORDIB, cDIB& oANDDIB, int X, int Y) {
  if (!oXORDIB.hDIB()) return;
  // A seed outside the image has no area to fill.
  if (X < 0 || Y < 0 || X >= oXORDIB.Width() || Y >= oXORDIB.Height()) return;
  switch (oXORDIB.BPP()) {
    case 1: case 4: case 8: case 24: pvFloodFillIndexed(oXORDIB, oANDDIB, X, Y); break;
    case 32: pvFloodFill32(oXORDIB, X, Y); break;
    default: break;
  }
}

void cIconCanvasEx::pvFloodFillIndexed(cDIB& oXORDIB, cDIB& oANDDIB, int X, int Y) {
  const ColorReader xorColor{pvMapDIBBytes(oXORDIB), tValueColors(oXORDIB)};
  const tByteView mv = pvMapDIBBytes(oANDDIB);
  const ColorReader maskColor{mv, tValueColors(oANDDIB)};
  const uint32_t seedXor = xorColor(X, Y), seedMask = maskColor(X, Y);

  // Colours become pixel values once, by the nearest-entry rule of the bitmaps.
  const uint32_t xorValue = ValueForTool(oXORDIB, pvGetToolColor(PaintTargetColor, 0, 0));
  const uint32_t maskValue = mv ? ValueForTool(oANDDIB, pvGetToolColor(PaintTargetMask, 0, 0)) : 0;
  const tByteView& xv = xorColor.view;

  auto paint = [&](int x, int y, bool) {
    if (!pvMayPaint(x, y)) return;
    xv.Set(x, y, xorValue);
    if (mv && x < mv.Width && y < mv.Height) mv.Set(x, y, maskValue);
  };
  auto test = [&](int x, int y) { return xorColor(x, y) == seedXor && maskColor(x, y) == seedMask; };
  SearchArea(xv.Width, xv.Height, X, Y, test, paint);
}

void cIconCanvasEx::pvFloodFill32(cDIB& oXORDIB, int X, int Y) {
  const bool screen = pvIsPrimaryScreen();
  const tByteView xv = pvMapDIBBytes(oXORDIB);
  const int W = xv.Width, H = xv.Height;
  // Fully transparent pixels carry no colour of their own.
  for (int y = 0; y < H; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(xv.ImageRow(y));
    for (int x = 0; x < W; ++x)
      if ((row[x] >> 24) == 0) row[x] = 0;
  }

  cDIB layer;
  if (!layer.Create(W, H, 32)) return;
  const tByteView lv = pvMapDIBBytes(layer);
  const uint32_t rgb = pvGetToolColor(PaintTargetARGB, 0, m_Alpha) & 0x00FFFFFFu;

  const uint32_t seed = xv.Get(X, Y);
  const int a0 = int(seed >> 24);
  int h0, s0, v0;
  pvRGBToHSV(uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed), h0, s0, v0);

  // Layer alpha per pixel, decided when the pixel is tested.
  std::vector<uint8_t> alpha(size_t(W) * size_t(H), 0);
  auto test = [&](int x, int y) {
    const uint32_t p = xv.Get(x, y);
    int h, s, v;
    pvRGBToHSV(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), h, s, v);
    const int dA = std::abs(int(p >> 24) - a0), dH = std::abs(h - h0), dS = std::abs(s - s0), dV = std::abs(v - v0);
    if (dA > m_FillToleranceA || dH > m_FillToleranceH || dS > m_FillToleranceS || dV > m_FillToleranceL) return false;
    const int64_t product = int64_t(dH) * dS * dV;
    alpha[size_t(y) * size_t(W) + size_t(x)] = uint8_t(platform::RoundEven((1.0 - double(product) / 3.6e6) * m_Alpha));
    return true;
  };
  auto paint = [&](int x, int y, bool isSeed) {
    if (!pvMayPaint(x, y)) return;
    const uint32_t a = isSeed ? m_Alpha : alpha[size_t(y) * size_t(W) + size_t(x)];
    lv.Set(x, y, rgb | (a << 24));
  };
  SearchArea(W, H, X, Y, test, paint);

  cDIB before;
  if (screen) oXORDIB.CloneTo(before);
  platform::CompositeArgb(platform::ArgbRowsOf(*oXORDIB.hDIB()), 0, 0, W, H, platform::ArgbRowsOf(*layer.hDIB()), 0, 0,
                          W, H, nullptr, platform::Interpolation::NearestNeighbor);
  if (screen) ApplyScreenLayer(oXORDIB, before, layer);
}

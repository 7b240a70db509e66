// Small bitmaps built in code for the drawing-engine tests.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editing/cIconCanvasEx.h"
#include "platform/Composite.h"

namespace fixtures {

using Pixels = std::set<std::pair<int, int>>;

// Colour table entries used by the indexed fixtures.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

inline void SetEntry(cDIB& d, int i, uint32_t colorref) {
  platform::RGBQUAD& q = d.hDIB()->Table()[i];
  q.rgbRed = uint8_t(colorref);
  q.rgbGreen = uint8_t(colorref >> 8);
  q.rgbBlue = uint8_t(colorref >> 16);
}

// An indexed bitmap whose table starts black, white, red, green, blue and
// whose pixels all hold index fill.
inline void MakeIndexed(cDIB& d, int w, int h, int bpp, int fill) {
  d.Create(w, h, bpp);
  const uint32_t colours[] = {kBlack, kWhite, kRed, kGreen, kBlue};
  for (int i = 0; i < d.hDIB()->TableSize() && i < 5; ++i) SetEntry(d, i, colours[i]);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.hDIB()->SetValue(x, y, uint32_t(fill));
}

// A mask with every bit set to bit (black then white table).
inline void MakeMask(cDIB& d, int w, int h, int bit) {
  d.Create(w, h, 1);
  SetEntry(d, 0, kBlack);
  SetEntry(d, 1, kWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.hDIB()->SetValue(x, y, uint32_t(bit));
}

// A 32-bit bitmap of one 0xAARRGGBB value.
inline void Make32(cDIB& d, int w, int h, uint32_t argb) {
  d.Create(w, h, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d.hDIB()->SetValue(x, y, argb);
}

inline uint32_t At(const cDIB& d, int x, int y) { return d.hDIB()->Value(x, y); }

// The pixels whose value is no longer background.
inline Pixels Changed(const cDIB& d, uint32_t background) {
  Pixels out;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x)
      if (At(d, x, y) != background) out.insert({x, y});
  return out;
}

inline Pixels Box(int x0, int y0, int x1, int y1) {
  Pixels out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
  return out;
}

inline std::string Show(const Pixels& p) {
  std::string s;
  for (const auto& [x, y] : p) s += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
  return s;
}

inline std::vector<PointF> Stroke(std::initializer_list<std::pair<float, float>> pts) {
  std::vector<PointF> v;
  for (const auto& [x, y] : pts) v.push_back({x, y});
  return v;
}

}  // namespace fixtures

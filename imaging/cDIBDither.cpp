#include "imaging/cDIBDither.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "imaging/cDIB.h"
#include "imaging/cPalette.h"

namespace {

// Adds share x e to a channel, rounded half to even and clamped: with
// n = 16 v + e x share the exact value is n / 16, so integers find the halves
// (a remainder of 8) without floating point.
inline uint8_t Spread(uint8_t v, int e16) {
  const int n = 16 * int(v) + e16;
  const int q = (n + 7 + ((n >> 4) & 1)) >> 4;
  return uint8_t(std::clamp(q, 0, 255));
}

inline void SpreadTo(uint8_t* p, const int e[3], int sixteenths) {
  p[0] = Spread(p[0], e[0] * sixteenths);
  p[1] = Spread(p[1], e[1] * sixteenths);
  p[2] = Spread(p[2], e[2] * sixteenths);
}

}  // namespace

cDIBDither::cDIBDither() {
  for (int n = 0; n < 31; ++n) m_bit[size_t(n)] = 1u << n;
  m_bit[31] = 0x80000000u;
}

namespace {

// Walks the pixels in memory order (row 0 is the image's bottom row); quantise
// takes the pixel (and may change its colour, as the grey levels do), writes
// the output pixel and gives the quantised blue, green and red.
template <class Quantise>
void QuantiseRows(cDIB& in, cDIB& out, Quantise&& quantise) {
  const int W = in.Width(), H = in.Height();
  for (int i = 0; i < H; ++i) {
    uint8_t* row = in.lpBits() + size_t(i) * size_t(in.BytesPerScanline());
    uint8_t* orow = out.lpBits() + size_t(i) * size_t(out.BytesPerScanline());
    for (int j = 0; j < W; ++j) {
      uint8_t q[3];
      quantise(row + size_t(j) * 4, orow, j, q);
    }
  }
}

// The same, spreading each pixel's error to the pixel on its right and the
// three below it (the row above in image terms).
template <class Quantise>
void DiffuseRows(cDIB& in, cDIB& out, Quantise&& quantise) {
  const int W = in.Width(), H = in.Height();
  for (int i = 0; i < H; ++i) {
    uint8_t* row = in.lpBits() + size_t(i) * size_t(in.BytesPerScanline());
    uint8_t* next = i < H - 1 ? row + in.BytesPerScanline() : nullptr;
    uint8_t* orow = out.lpBits() + size_t(i) * size_t(out.BytesPerScanline());
    for (int j = 0; j < W; ++j) {
      uint8_t* p = row + size_t(j) * 4;
      uint8_t q[3];
      quantise(p, orow, j, q);
      const int e[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
      std::memcpy(p, q, 3);
      if (std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]) <= 3) continue;
      if (j < W - 1) SpreadTo(p + 4, e, 7);
      if (next) {
        uint8_t* below = next + size_t(j) * 4;
        SpreadTo(below, e, 5);
        if (j < W - 1) SpreadTo(below + 4, e, 1);
        if (j > 0) SpreadTo(below - 4, e, 3);
      }
    }
  }
}

template <class Quantise>
void DitherRows(cDIB& in, cDIB& out, bool diffuse, Quantise&& quantise) {
  if (diffuse) DiffuseRows(in, out, quantise);
  else QuantiseRows(in, out, quantise);
}

bool Fits(const cDIB& in, const cDIB& out) {
  return in.hDIB() && in.BPP() == 32 && out.hDIB() && out.Width() == in.Width() && out.Height() == in.Height();
}

inline void SetBit(uint8_t* orow, int j, bool on, uint32_t mask) {
  if (on) orow[j / 8] = uint8_t(orow[j / 8] | mask);
  else orow[j / 8] = uint8_t(orow[j / 8] & ~mask);
}

inline void SetNibble(uint8_t* orow, int j, int v) {
  uint8_t& b = orow[j / 2];
  if (j % 2 == 0) b = uint8_t((b & 0x0F) | ((v & 0x0F) << 4));
  else b = uint8_t((b & 0xF0) | (v & 0x0F));
}

}  // namespace

void cDIBDither::DitherToGreyScale(cDIB& oDIB32In, cDIB& oDIBOut, bool Diffuse) {
  if (!Fits(oDIB32In, oDIBOut)) return;
  const int bpp = oDIBOut.BPP();
  DitherRows(oDIB32In, oDIBOut, Diffuse, [&](uint8_t* p, uint8_t* orow, int j, uint8_t q[3]) __attribute__((always_inline)) {
    const uint8_t grey = uint8_t((587 * p[1] + 299 * p[2] + 114 * p[0]) / 1000);
    p[0] = p[1] = p[2] = grey;
    int level = grey;
    switch (bpp) {
      case 1:
        level = grey >= 128 ? 255 : 0;
        SetBit(orow, j, level != 0, m_bit[size_t(7 - j % 8)]);
        break;
      case 4: {
        // The nearest of the 16 levels 0, 17, ..., 255; no grey lies halfway.
        const int index = (grey + 8) / 17;
        SetNibble(orow, j, index);
        level = index * 17;
        break;
      }
      case 8: orow[j] = grey; break;
      case 24: orow[3 * j] = orow[3 * j + 1] = orow[3 * j + 2] = grey; break;
      case 32: orow[4 * j] = orow[4 * j + 1] = orow[4 * j + 2] = grey; break;
      default: break;
    }
    q[0] = q[1] = q[2] = uint8_t(level);
  });
}

void cDIBDither::DitherToColorPalette(const cPalette& oPalIn, cDIB& oDIB32In, cDIB& oDIBOut, bool Diffuse) {
  if (!Fits(oDIB32In, oDIBOut)) return;
  // All 256 slots: an index of a logical palette built before Entries was
  // lowered still names a slot. Without slots the copy is black.
  platform::RGBQUAD slots[256] = {};
  if (const uint8_t* src = oPalIn.lpPalette()) std::memcpy(slots, src, sizeof slots);
  // Where the look-up's entries are the slots (as after BuildLogicalPalette),
  // it gives the colour with the index, a load less on the path from one
  // pixel's error to the next pixel's.
  const platform::LogicalPalette* lookup = oPalIn.hPal();
  bool sameColours = lookup && lookup->Count() >= 1 && lookup->Count() <= 256;
  for (int k = 0; sameColours && k < lookup->Count(); ++k) {
    const platform::PALETTEENTRY& e = lookup->Entry(k);
    const platform::RGBQUAD& s = slots[k];
    sameColours = e.peRed == s.rgbBlue && e.peGreen == s.rgbGreen && e.peBlue == s.rgbRed;
  }
  // One loop per depth, so that the step per pixel holds no switch.
  auto convert = [&](auto depth) {
    constexpr int bpp = decltype(depth)::value;
    auto store = [&](uint8_t* orow, int j, uint8_t index, const uint8_t q[3]) __attribute__((always_inline)) {
      if constexpr (bpp == 1) SetBit(orow, j, index != 0, m_bit[size_t(7 - j % 8)]);
      else if constexpr (bpp == 4) SetNibble(orow, j, index);
      else if constexpr (bpp == 8) orow[j] = index;
      else if constexpr (bpp == 24) orow[3 * j] = q[0], orow[3 * j + 1] = q[1], orow[3 * j + 2] = q[2];
      else if constexpr (bpp == 32) orow[4 * j] = q[0], orow[4 * j + 1] = q[1], orow[4 * j + 2] = q[2];
    };
    if (sameColours) {
      DitherRows(oDIB32In, oDIBOut, Diffuse, [&](uint8_t* p, uint8_t* orow, int j, uint8_t q[3]) __attribute__((always_inline)) {
        uint32_t rgb = 0;
        const uint8_t index = uint8_t(lookup->Nearest(p[0], p[1], p[2], rgb));
        q[0] = uint8_t(rgb);
        q[1] = uint8_t(rgb >> 8);
        q[2] = uint8_t(rgb >> 16);
        store(orow, j, index, q);
      });
      return;
    }
    DitherRows(oDIB32In, oDIBOut, Diffuse, [&](uint8_t* p, uint8_t* orow, int j, uint8_t q[3]) __attribute__((always_inline)) {
      uint8_t index = 0;
      oPalIn.ClosestIndex(p[2], p[1], p[0], index);
      const platform::RGBQUAD& c = slots[index];
      q[0] = c.rgbBlue;
      q[1] = c.rgbGreen;
      q[2] = c.rgbRed;
      store(orow, j, index, q);
    });
  };
  switch (oDIBOut.BPP()) {
    case 1: convert(std::integral_constant<int, 1>{}); break;
    case 4: convert(std::integral_constant<int, 4>{}); break;
    case 8: convert(std::integral_constant<int, 8>{}); break;
    case 24: convert(std::integral_constant<int, 24>{}); break;
    case 32: convert(std::integral_constant<int, 32>{}); break;
    default: convert(std::integral_constant<int, 0>{}); break;
  }
}

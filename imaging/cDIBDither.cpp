#include "imaging/cDIBDither.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/cDIB.h"
#include "imaging/cPalette.h"
#include "platform/Gdi.h"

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

#if defined(__SSE2__)
// Spread for eight channels at once, n = 16 v + e x share in 16 bits (at
// most 16 x 255 + 7 x 255 either way); packing the lanes back to bytes
// clamps them as Spread does.
inline __m128i Spread8(__m128i v16, __m128i e16) {
  const __m128i n = _mm_add_epi16(_mm_slli_epi16(v16, 4), e16);
  const __m128i odd = _mm_and_si128(_mm_srai_epi16(n, 4), _mm_set1_epi16(1));
  return _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(n, _mm_set1_epi16(7)), odd), 4);
}
#endif

}  // namespace

cDIBDither::cDIBDither() {
  for (int n = 0; n < 31; ++n) m_bit[size_t(n)] = 1u << n;
  m_bit[31] = 0x80000000u;
}

namespace {

// One row of pixels (row 0 is the image's bottom row); quantise takes the
// pixel (and may change its colour, as the grey levels do), writes the output
// pixel and gives the quantised blue, green and red, a byte each, blue lowest.
template <class Quantise>
void QuantiseRow(cDIB& in, cDIB& out, int i, Quantise& quantise) {
  uint8_t* row = in.lpBits() + size_t(i) * size_t(in.BytesPerScanline());
  uint8_t* orow = out.lpBits() + size_t(i) * size_t(out.BytesPerScanline());
  for (int j = 0; j < in.Width(); ++j) quantise(row + size_t(j) * 4, orow, j);
}

// A row being diffused: its pixels, the row its error spreads into (the row
// above in image terms; none for the last) and its output.
struct DiffusedRow {
  uint8_t* row;
  uint8_t* next;
  uint8_t* orow;
};

DiffusedRow RowOf(cDIB& in, cDIB& out, int i) {
  uint8_t* row = in.lpBits() + size_t(i) * size_t(in.BytesPerScanline());
  return {row, i < in.Height() - 1 ? row + in.BytesPerScanline() : nullptr,
          out.lpBits() + size_t(i) * size_t(out.BytesPerScanline())};
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Quantises pixel j of a row and spreads its error to the pixel on its right
// and the three below it.
template <class Quantise>
__attribute__((always_inline)) inline void DiffusePixel(const DiffusedRow& r, int W, int j, Quantise& quantise) {
  uint8_t* p = r.row + size_t(j) * 4;
  const uint32_t q = quantise(p, r.orow, j) & 0xFFFFFFu;
  const uint32_t pixel = Load32(p);
  const uint32_t quantised = q | (pixel & 0xFF000000u);  // alpha as it was
  Store32(p, quantised);
#if defined(__SSE2__)
  // The error of each channel, alpha's 0, and the sum of their sizes at once.
  const __m128i zero = _mm_setzero_si128();
  const __m128i was = _mm_cvtsi32_si128(int(pixel)), now = _mm_cvtsi32_si128(int(quantised));
  if (_mm_cvtsi128_si32(_mm_sad_epu8(was, now)) <= 3) return;
  if (r.next && j > 0 && j + 2 < W) {
    const __m128i e = _mm_sub_epi16(_mm_unpacklo_epi8(was, zero), _mm_unpacklo_epi8(now, zero));
    // The pixel on the right, 7 sixteenths.
    const __m128i right = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(Load32(p + 4))), zero);
    const __m128i right7 = Spread8(right, _mm_mullo_epi16(e, _mm_set1_epi16(7)));
    Store32(p + 4, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(right7, zero))));
    // Below, from left to right, 3, 5 and 1 sixteenths; the fourth pixel read
    // is written back as it was.
    uint8_t* below = r.next + size_t(j - 1) * 4;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below));
    const __m128i e2 = _mm_unpacklo_epi64(e, e);
    const __m128i lo = Spread8(_mm_unpacklo_epi8(v, zero), _mm_mullo_epi16(e2, _mm_setr_epi16(3, 3, 3, 3, 5, 5, 5, 5)));
    const __m128i hi = Spread8(_mm_unpackhi_epi8(v, zero), _mm_mullo_epi16(e2, _mm_setr_epi16(1, 1, 1, 1, 0, 0, 0, 0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(below), _mm_packus_epi16(lo, hi));
    return;
  }
#endif
  const int e[3] = {int(pixel & 0xFF) - int(q & 0xFF), int((pixel >> 8) & 0xFF) - int((q >> 8) & 0xFF),
                    int((pixel >> 16) & 0xFF) - int(q >> 16)};
  if (std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]) <= 3) return;
  if (j < W - 1) SpreadTo(p + 4, e, 7);
  if (r.next) {
    uint8_t* below = r.next + size_t(j) * 4;
    SpreadTo(below, e, 5);
    if (j < W - 1) SpreadTo(below + 4, e, 1);
    if (j > 0) SpreadTo(below - 4, e, 3);
  }
}

// Rows are diffused kBand at a time, each kLag pixels behind the one before,
// the rows taking their turns in order. A row's pixel j takes the error of
// the row before's pixels j - 1 to j + 1 and spreads into pixel j + 1, which
// the row before's pixel j + 2 spreads into first, so the lag must be 2 or
// more. Each pixel's step waits on the step before it in its own row; the
// rows of a band give the processor that many chains of steps to overlap.
constexpr int kBand = 4;
constexpr int kLag = 4;

// Diffuses rows first to first + kBand - 1 (those there are) as one band.
template <class Quantise>
void DiffuseBand(cDIB& in, cDIB& out, int first, Quantise& quantise) {
  const int W = in.Width();
  const int rows = std::min(kBand, in.Height() - first);
  DiffusedRow band[kBand];
  for (int r = 0; r < rows; ++r) band[r] = RowOf(in, out, first + r);
  if (rows < kBand) {
    for (int r = 0; r < rows; ++r)
      for (int j = 0; j < W; ++j) DiffusePixel(band[r], W, j, quantise);
    return;
  }
  const int last = (kBand - 1) * kLag;
  for (int t = 0; t < W + last; ++t)
    for (int r = 0; r < kBand; ++r) {
      const int j = t - r * kLag;
      if (j >= 0 && j < W) DiffusePixel(band[r], W, j, quantise);
    }
}

// Walks every row in order, quantise taking each pixel; with diffusion, a
// band of rows at a time.
template <class Quantise>
void DitherRows(cDIB& in, cDIB& out, bool diffuse, Quantise& quantise) {
  if (diffuse)
    for (int i = 0; i < in.Height(); i += kBand) DiffuseBand(in, out, i, quantise);
  else
    for (int i = 0; i < in.Height(); ++i) QuantiseRow(in, out, i, quantise);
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
  auto quantise = [&](uint8_t* p, uint8_t* orow, int j) __attribute__((always_inline)) {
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
    return uint32_t(level) * 0x010101u;
  };
  DitherRows(oDIB32In, oDIBOut, Diffuse, quantise);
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
  // The cells fill as the colours come, for this conversion alone: the
  // palette itself is only read, and may be read by another thread meanwhile.
  std::optional<platform::PaletteCells> cells;
  if (lookup) cells.emplace(*lookup);
  if (!Diffuse && oDIBOut.BPP() == 8 && cells) {
    // Indices alone, the look-up taking the pixels of a row at a time.
    for (int i = 0; i < oDIB32In.Height(); ++i)
      cells->NearestOfPixels(oDIB32In.lpBits() + size_t(i) * size_t(oDIB32In.BytesPerScanline()), oDIB32In.Width(),
                             oDIBOut.lpBits() + size_t(i) * size_t(oDIBOut.BytesPerScanline()));
    return;
  }
  // One loop per depth, so that the step per pixel holds no switch.
  auto convert = [&](auto depth) {
    constexpr int bpp = decltype(depth)::value;
    auto store = [&](uint8_t* orow, int j, uint8_t index, uint32_t q) __attribute__((always_inline)) {
      if constexpr (bpp == 1) SetBit(orow, j, index != 0, m_bit[size_t(7 - j % 8)]);
      else if constexpr (bpp == 4) SetNibble(orow, j, index);
      else if constexpr (bpp == 8) orow[j] = index;
      else if constexpr (bpp == 24 || bpp == 32) {
        uint8_t* o = orow + size_t(j) * (bpp / 8);
        o[0] = uint8_t(q), o[1] = uint8_t(q >> 8), o[2] = uint8_t(q >> 16);
      }
      return q;
    };
    platform::PaletteCells* own = cells ? &*cells : nullptr;
    if (sameColours) {
      auto quantise = [&store, own](uint8_t* p, uint8_t* orow, int j) __attribute__((always_inline)) {
        uint32_t rgb = 0;
        const uint8_t index = uint8_t(own->Nearest(p[0], p[1], p[2], rgb));
        return store(orow, j, index, rgb);
      };
      DitherRows(oDIB32In, oDIBOut, Diffuse, quantise);
      return;
    }
    auto quantise = [&store, &slots, own](uint8_t* p, uint8_t* orow, int j) __attribute__((always_inline)) {
      // The look-up's red field holds the slot's blue (BuildLogicalPalette).
      const uint8_t index = own ? uint8_t(own->Nearest(p[0], p[1], p[2])) : 0;
      const platform::RGBQUAD& c = slots[index];
      return store(orow, j, index, uint32_t(c.rgbBlue) | (uint32_t(c.rgbGreen) << 8) | (uint32_t(c.rgbRed) << 16));
    };
    DitherRows(oDIB32In, oDIBOut, Diffuse, quantise);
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

// What the push button's sources share: the system colour values it keeps in
// its properties and the editor's one rounding rule (RoundEven) for its arithmetic.
#pragma once

#include <cstdint>

#include "platform/Rounding.h"
#include "platform/Gdi.h"

namespace kavo {

// System colour values: the high bit set and the system colour's index below.
constexpr uint32_t kSysAppWorkspace = 0x8000000Cu;
constexpr uint32_t kSysButtonFace = 0x8000000Fu;
constexpr uint32_t kSysGrayText = 0x80000011u;
constexpr uint32_t kSysButtonText = 0x80000012u;

// A COLORREF made channel by channel (red, green, blue) from the same channel
// of two colours; each caller keeps its own rounding.
template <class F>
uint32_t MapChannels(uint32_t a, uint32_t b, F f) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= uint32_t(f(int((a >> shift) & 0xFFu), int((b >> shift) & 0xFFu))) << shift;
  return out;
}

// The pixels a one-pixel line from (X1, Y1) towards (X2, Y2) covers: it does
// not reach the second point, and running backwards it covers its start and
// stops just short. The looks draw only lines straight across or down.
platform::RECT LineBox(int X1, int Y1, int X2, int Y2);

// The smallest side of the control in pixels (220 twips).
constexpr int kMinSide = 15;

}  // namespace kavo

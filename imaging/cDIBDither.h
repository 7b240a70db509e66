// Converts a 32-bit bitmap into a bitmap of 1, 4, 8, 24 or 32 bits per pixel,
// to grey levels or to the nearest entries of a palette, optionally spreading
// the quantisation error Floyd-Steinberg fashion. The input is working memory:
// its colour bytes are overwritten (callers pass a scratch copy); alpha bytes
// keep their values.
#pragma once

#include <array>
#include <cstdint>

class cDIB;
class cPalette;

class cDIBDither {
 public:
  cDIBDither();

  // Nothing happens when the input is not a 32-bit image, or the output holds
  // no image of the input's width and height.
  void DitherToGreyScale(cDIB& oDIB32In, cDIB& oDIBOut, bool Diffuse = false);
  // The palette's logical palette answers the look-ups; their colours come
  // from the 256 slots, so any index it gives reads a slot.
  void DitherToColorPalette(const cPalette& oPalIn, cDIB& oDIB32In, cDIB& oDIBOut, bool Diffuse = false);

 private:
  std::array<uint32_t, 32> m_bit{};  // single-bit masks, entry n = 2^n
};

// Small device-independent bitmap blocks built in code for the block and
// clipboard tests.
#pragma once

#include <cstring>
#include <vector>

#include "platform/DibBlock.h"

namespace fixtures {

// A w x h block of depth bpp: every table entry (1, 2, 3), every pixel byte 0x42.
inline std::vector<uint8_t> ValidBlock(int w, int h, int bpp) {
  platform::BITMAPINFOHEADER hd;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biBitCount = uint16_t(bpp);
  const size_t bits = size_t(platform::ScanlineBytes(w, bpp) * h);
  hd.biSizeImage = uint32_t(bits);
  const int entries = bpp <= 8 ? 1 << bpp : 0;
  std::vector<platform::RGBQUAD> table(size_t(entries), platform::RGBQUAD{1, 2, 3, 0});
  std::vector<uint8_t> px(bits, 0x42);
  return platform::PackDibBlock(hd, table.data(), entries, px.data(), px.size());
}

inline void Patch32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

}  // namespace fixtures

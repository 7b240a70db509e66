// A deterministic photo-like 32-bit test image: smooth colour fields with fine
// detail and sensor-like noise, so quantisers and filters see many colours.
#pragma once

#include <cmath>
#include <cstdint>

#include "imaging/cDIB.h"

inline bool MakePhotoLike(cDIB& d, int w, int h) {
  if (!d.Create(w, h, 32)) return false;
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    uint8_t* p = d.lpBits() + size_t(d.Height() - 1 - y) * size_t(d.BytesPerScanline());
    for (int x = 0; x < w; ++x, p += 4) {
      seed = seed * 1664525u + 1013904223u;
      const double u = double(x) / w, v = double(y) / h;
      const int noise = int(seed >> 28) - 8;
      auto ch = [&](double f) { return uint8_t(std::fmin(255.0, std::fmax(0.0, f + noise))); };
      p[2] = ch(128 + 100 * std::sin(6.0 * u + 2.0 * v) + 20 * std::sin(40.0 * u * v));
      p[1] = ch(128 + 90 * std::cos(5.0 * v - 3.0 * u) + 15 * std::sin(31.0 * v));
      p[0] = ch(110 + 80 * std::sin(4.0 * (u + v)) + 25 * std::cos(23.0 * u));
      p[3] = 255;
    }
  }
  return true;
}

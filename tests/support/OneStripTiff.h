// A large TIFF whose pixels lie in one Deflate strip, as some scanners and
// converters write them; built by the tests and the import benchmark alike.
#pragma once

#include <QByteArray>

#include "tests/support/ImageFixtures.h"

namespace fixtures {

// An RGBA TIFF of side x side (straight alpha) whose pixels are all in one
// Deflate strip: A is x / 32, R is y / 32, G and B fixed.
inline QByteArray OneStripRgbaTiff(uint32_t side) {
  QByteArray raw(qsizetype(side) * side * 4, Qt::Uninitialized);
  for (uint32_t y = 0; y < side; ++y) {
    auto* p = reinterpret_cast<uint8_t*>(raw.data()) + size_t(y) * side * 4;
    for (uint32_t x = 0; x < side; ++x, p += 4) {
      p[0] = uint8_t(y / 32);
      p[1] = 0x80;
      p[2] = 0x40;
      p[3] = uint8_t(x / 32);
    }
  }
  const QByteArray strip = qCompress(raw, 1).mid(4);  // a zlib stream, its length put first
  raw.clear();
  QByteArray b("II*\0", 4);
  Put32(b, 8);
  const uint16_t entries = 11;
  Put16(b, entries);
  const uint32_t bitsAt = 8 + 2 + entries * 12 + 4, stripAt = bitsAt + 8;
  const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    Put16(b, tag);
    Put16(b, type);
    Put32(b, count);
    Put32(b, value);
  };
  entry(256, 4, 1, side);  // ImageWidth
  entry(257, 4, 1, side);  // ImageLength
  entry(258, 3, 4, bitsAt);  // BitsPerSample 8, 8, 8, 8
  entry(259, 3, 1, 8);     // Deflate
  entry(262, 3, 1, 2);     // RGB
  entry(273, 4, 1, stripAt);
  entry(277, 3, 1, 4);     // SamplesPerPixel
  entry(278, 4, 1, side);  // RowsPerStrip: all of them
  entry(279, 4, 1, uint32_t(strip.size()));
  entry(284, 3, 1, 1);     // PlanarConfiguration: contiguous
  entry(338, 3, 1, 2);     // ExtraSamples: straight alpha
  Put32(b, 0);
  for (int i = 0; i < 4; ++i) Put16(b, 8);
  return b + strip;
}

}  // namespace fixtures

/*
 * Builds the 8 x 8 checker tile pixel by pixel and wraps it as a repeating brush.
 */
#include "platform/CheckerBrush.h"

#include <QImage>

namespace platform {

QBrush CreateCheckerBrush(COLORREF foreground, COLORREF background) {
  QImage tile(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(tile.scanLine(y));
    const uint8_t bits = CheckerRow(y);
    // 0x80 >> x tests bit 7 first, so row 0 (0xAA) starts with background.
    for (int x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? OpaqueArgbOf(background) : OpaqueArgbOf(foreground);
  }
  return QBrush(tile);
}

}  // namespace platform

#include "platform/CheckerBrush.h"

#include <QImage>

namespace platform {

QBrush CheckerBrush(const QColor& foreground, const QColor& background) {
  QImage cell(8, 8, QImage::Format_RGB32);
  const QRgb fg = foreground.rgb(), bg = background.rgb();
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<QRgb*>(cell.scanLine(y));
    for (int x = 0; x < 8; ++x) row[x] = ((x + y) & 1) ? fg : bg;
  }
  return QBrush(cell);
}

}  // namespace platform

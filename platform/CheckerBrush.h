// The classic one-pixel checkerboard brush (8 x 8 rows 0xAA / 0x55 coloured
// by a foreground and a background colour), aligned to the painted image's
// origin.
#pragma once

#include <QBrush>
#include <QColor>

namespace platform {

// Pixels with x + y even take the background colour, the others the
// foreground colour. Paint with the painter's brush origin at (0, 0).
QBrush CheckerBrush(const QColor& foreground, const QColor& background);

}  // namespace platform

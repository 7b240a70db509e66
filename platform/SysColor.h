// System colours: the desktop's current colours by their classic index
// (COLOR_BTNFACE = 15 ...), taken from the application's palette.
#pragma once

#include <cstdint>

#include "platform/Gdi.h"

namespace platform {

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// The current colour of a system colour index; black for an unknown index.
COLORREF GetSysColor(int index);

// A system colour value (high bit set, the low byte naming a system colour)
// becomes that colour's current COLORREF; any other value passes unchanged.
// An unknown system colour gives black.
COLORREF OleTranslateColor(uint32_t color);

}  // namespace platform

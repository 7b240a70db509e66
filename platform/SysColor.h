// System colours by their classic index (COLOR_BTNFACE = 15 ...), from one
// fixed light scheme of the editor's own rather than the desktop's theme.
#pragma once

#include <QPalette>
#include <cstdint>

#include "platform/Gdi.h"

namespace platform {

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;

// The colour of a system colour index; black for an unknown index.
COLORREF GetSysColor(int index);

// A system colour value (high bit set, the low byte naming a system colour)
// becomes that colour's COLORREF; any other value passes unchanged. A value
// that names no system colour fails.
bool TryOleTranslateColor(uint32_t color, COLORREF& out);
// The same, with black for a value that cannot be translated.
COLORREF OleTranslateColor(uint32_t color);

// A system colour as a Qt colour.
QColor SysQColor(int index);
// A colour value as OleTranslateColor reads it, as a Qt colour.
QColor SysQColorOf(uint32_t color);

// The scheme as a palette, so that Qt's own controls match the editor's faces.
QPalette SchemePalette();

}  // namespace platform

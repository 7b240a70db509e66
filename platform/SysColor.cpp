#include "platform/SysColor.h"

#include "platform/QtBridge.h"

namespace platform {

namespace {

// The editor draws its faces, edges and art in one fixed light scheme of its
// own, so that the black-outlined toolbar pictures, the status bar and the
// swatches stay legible on dark desktop themes too.
constexpr COLORREF kScheme[] = {
    RGB(212, 208, 200),  // 0 scroll bar
    RGB(58, 110, 165),   // 1 desktop
    RGB(10, 36, 106),    // 2 active caption
    RGB(128, 128, 128),  // 3 inactive caption
    RGB(212, 208, 200),  // 4 menu
    RGB(255, 255, 255),  // 5 window
    RGB(0, 0, 0),        // 6 window frame
    RGB(0, 0, 0),        // 7 menu text
    RGB(0, 0, 0),        // 8 window text
    RGB(255, 255, 255),  // 9 caption text
    RGB(212, 208, 200),  // 10 active border
    RGB(212, 208, 200),  // 11 inactive border
    RGB(128, 128, 128),  // 12 application workspace
    RGB(10, 36, 106),    // 13 highlight
    RGB(255, 255, 255),  // 14 highlighted text
    RGB(212, 208, 200),  // 15 button face
    RGB(128, 128, 128),  // 16 button shadow
    RGB(128, 128, 128),  // 17 grey text
    RGB(0, 0, 0),        // 18 button text
    RGB(212, 208, 200),  // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(64, 64, 64),     // 21 dark shadow
    RGB(212, 208, 200),  // 22 light
    RGB(0, 0, 0),        // 23 tooltip text
    RGB(255, 255, 225),  // 24 tooltip background
    RGB(181, 181, 181),  // 25 (unused index)
    RGB(0, 0, 128),      // 26 hot-tracked item
    RGB(166, 202, 240),  // 27 gradient of the active caption
    RGB(192, 192, 192),  // 28 gradient of the inactive caption
    RGB(10, 36, 106),    // 29 menu highlight
    RGB(212, 208, 200),  // 30 menu bar
};
constexpr int kSchemeSize = int(sizeof(kScheme) / sizeof(kScheme[0]));

}  // namespace

QColor SysQColor(int index) { return QColorOf(GetSysColor(index)); }

QColor SysQColorOf(uint32_t color) { return QColorOf(OleTranslateColor(color)); }

COLORREF GetSysColor(int index) { return index >= 0 && index < kSchemeSize ? kScheme[index] : 0; }

bool TryOleTranslateColor(uint32_t color, COLORREF& out) {
  if (!(color & 0x80000000u)) {
    out = color;
    return true;
  }
  const int index = int(color & 0xFF);
  if ((color & 0x7FFFFF00u) || index >= kSchemeSize) return false;
  out = kScheme[index];
  return true;
}

COLORREF OleTranslateColor(uint32_t color) {
  COLORREF out = 0;
  return TryOleTranslateColor(color, out) ? out : 0;
}

QPalette SchemePalette() {
  QPalette pal(SysQColor(COLOR_BTNTEXT), SysQColor(COLOR_BTNFACE), SysQColor(COLOR_BTNHIGHLIGHT), SysQColor(COLOR_3DDKSHADOW),
               SysQColor(COLOR_BTNSHADOW), SysQColor(COLOR_WINDOWTEXT), SysQColor(COLOR_BTNHIGHLIGHT),
               SysQColor(COLOR_WINDOW), SysQColor(COLOR_BTNFACE));
  pal.setColor(QPalette::Midlight, SysQColor(COLOR_3DLIGHT));
  pal.setColor(QPalette::Highlight, SysQColor(COLOR_HIGHLIGHT));
  pal.setColor(QPalette::HighlightedText, SysQColor(COLOR_HIGHLIGHTTEXT));
  pal.setColor(QPalette::ToolTipBase, SysQColor(COLOR_INFOBK));
  pal.setColor(QPalette::ToolTipText, SysQColor(COLOR_INFOTEXT));
  pal.setColor(QPalette::ButtonText, SysQColor(COLOR_BTNTEXT));
  pal.setColor(QPalette::Link, SysQColor(COLOR_HOTLIGHT));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, SysQColor(COLOR_GRAYTEXT));
  return pal;
}

}  // namespace platform

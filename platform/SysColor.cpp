#include "platform/SysColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace platform {

namespace {

bool RoleOf(int index, QPalette::ColorGroup& group, QPalette::ColorRole& role) {
  group = QPalette::Active;
  switch (index) {
    case 0: role = QPalette::Button; return true;            // scroll bar
    case 1: role = QPalette::Dark; return true;              // desktop
    case 2: case 27: case 29: role = QPalette::Highlight; return true;  // active caption, menu highlight
    case 3: case 28: case 12: role = QPalette::Mid; return true;        // inactive caption, workspace
    case 4: case 10: case 11: case 30: role = QPalette::Window; return true;  // menu, borders, menu bar
    case 5: role = QPalette::Base; return true;
    case 6: case 21: role = QPalette::Shadow; return true;   // frame, dark shadow
    case 7: case 19: role = QPalette::WindowText; return true;
    case 8: role = QPalette::Text; return true;
    case 9: case 14: role = QPalette::HighlightedText; return true;
    case 13: role = QPalette::Highlight; return true;
    case 15: role = QPalette::Button; return true;
    case 16: role = QPalette::Dark; return true;
    case 17: group = QPalette::Disabled; role = QPalette::Text; return true;
    case 18: role = QPalette::ButtonText; return true;
    case 20: role = QPalette::Light; return true;
    case 22: role = QPalette::Midlight; return true;
    case 23: role = QPalette::ToolTipText; return true;
    case 24: role = QPalette::ToolTipBase; return true;
    case 26: role = QPalette::Link; return true;
    default: return false;
  }
}

}  // namespace

COLORREF GetSysColor(int index) {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
  if (!RoleOf(index, group, role)) return 0;
  // Without an application the classic light-grey scheme stands in.
  const QPalette pal = qGuiApp ? QGuiApplication::palette() : QPalette(QColor(240, 240, 240));
  const QColor c = pal.color(group, role);
  return RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

COLORREF OleTranslateColor(uint32_t color) {
  if (!(color & 0x80000000u)) return color;
  if (color & 0x7FFFFF00u) return 0;
  return GetSysColor(int(color & 0xFF));
}

}  // namespace platform

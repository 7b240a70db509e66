/*
 * Checks that only system colour values, with the high bit set and an index the fixed scheme
 * holds, are translated, and that the scheme's colours stay the same under a dark desktop palette.
 */
#include "platform/SysColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace platform;

TEST(SysColor, TranslatesSystemColourValuesOnly) {
  struct Case { const char* name; uint32_t in; bool ok; COLORREF out; };
  const Case cases[] = {
      {"ordinary colour unchanged", 0x00123456u, true, 0x00123456u},
      {"button face", 0x8000000Fu, true, RGB(212, 208, 200)},
      {"dark shadow", 0x80000015u, true, RGB(64, 64, 64)},
      {"beyond the scheme", 0x80000099u, false, 0u},
      {"stray bits", 0x8000010Fu, false, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COLORREF out = 0xDEADBEEF;
    EXPECT_EQ(TryOleTranslateColor(c.in, out), c.ok);
    if (c.ok) { EXPECT_EQ(out, c.out); }
    // For an index beyond the scheme, or bits set above the index byte, the plain form returns 0.
    EXPECT_EQ(OleTranslateColor(c.in), c.out);
  }
}

TEST(SysColor, SchemeIgnoresTheDesktopTheme) {
  const QPalette saved = QGuiApplication::palette();
  QGuiApplication::setPalette(QPalette(Qt::black));  // a dark desktop
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
  // Restored before the end so that later tests see the desktop palette again.
  QGuiApplication::setPalette(saved);
  const QPalette scheme = SchemePalette();
  EXPECT_EQ(scheme.color(QPalette::Button), QColor(212, 208, 200));
  EXPECT_EQ(scheme.color(QPalette::Disabled, QPalette::WindowText), QColor(128, 128, 128));
}

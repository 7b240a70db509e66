#include "platform/SysColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace platform;

TEST(SysColor, TranslatesSystemColourValuesOnly) {
  const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(uint8_t(face.red()), uint8_t(face.green()), uint8_t(face.blue())));
  struct Case { const char* name; uint32_t in; COLORREF out; };
  const Case cases[] = {
      {"ordinary colour unchanged", 0x00123456u, 0x00123456u},
      {"button face", 0x8000000Fu, GetSysColor(COLOR_BTNFACE)},
      {"unknown index", 0x80000019u, 0u},
      {"stray bits", 0x8000010Fu, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OleTranslateColor(c.in), c.out);
  }
}

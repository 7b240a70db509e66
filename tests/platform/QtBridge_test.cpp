#include "platform/QtBridge.h"

#include <gtest/gtest.h>

#include <string>

using platform::DibSection;

// The screen copy of a 24-bit bitmap runs top-down with every pixel's colour
// as it stands, in the screen's 32-bit layout, so that painting it needs no
// conversion; other depths have no such copy.
TEST(RgbCopyOf, CopiesEachPixelTopDownInTheScreensLayout) {
  auto bmp = DibSection::Create(3, 2, 24);
  ASSERT_TRUE(bmp);
  struct Pixel {
    int x, y;
    uint8_t b, g, r;
  };
  const Pixel pixels[] = {{0, 0, 0x10, 0x20, 0x30}, {1, 0, 0xFF, 0x00, 0x00}, {2, 0, 0x00, 0x00, 0xFF},
                          {0, 1, 0x00, 0xFF, 0x00}, {1, 1, 0xFF, 0xFF, 0xFF}, {2, 1, 0x01, 0x02, 0x03}};
  for (const Pixel& p : pixels) {
    uint8_t* at = bmp->ImageRow(p.y) + 3 * p.x;
    at[0] = p.b;
    at[1] = p.g;
    at[2] = p.r;
  }
  const QImage img = platform::RgbCopyOf(*bmp);
  ASSERT_EQ(img.size(), QSize(3, 2));
  EXPECT_EQ(img.format(), QImage::Format_RGB32);
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(img.pixel(p.x, p.y), qRgb(p.r, p.g, p.b));
  }
  for (int bpp : {1, 8, 32}) EXPECT_TRUE(platform::RgbCopyOf(*DibSection::Create(2, 2, bpp)).isNull()) << bpp;
}

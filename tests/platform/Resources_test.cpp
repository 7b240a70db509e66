/*
 * Checks that a named bitmap resource loads with its size, depth and pixels, and that unknown
 * names give null or default results.
 */
#include "platform/Resources.h"

#include <gtest/gtest.h>

namespace {

TEST(Resources, PatternBitmapLoadsByName) {
  auto bmp = platform::LoadResourceBitmap("PATTERN_8X8");
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->Width(), 16);
  EXPECT_EQ(bmp->BPP(), 24);
  // The pattern's 8 x 8 squares alternate, so diagonal corners share one value and their
  // neighbours are white.
  EXPECT_EQ(bmp->Value(0, 0), 0xC0C0C0u);
  EXPECT_EQ(bmp->Value(8, 0), 0xFFFFFFu);
  EXPECT_EQ(bmp->Value(0, 8), 0xFFFFFFu);
  EXPECT_EQ(bmp->Value(15, 15), 0xC0C0C0u);
}

TEST(Resources, MissingNamesGiveNothing) {
  EXPECT_EQ(platform::LoadResourceBitmap("NO_SUCH_BITMAP"), nullptr);
  EXPECT_TRUE(platform::LoadResourceIcon("NO_SUCH_ICON").isNull());
  EXPECT_EQ(platform::LoadResourceCursor("NO_SUCH_CURSOR").shape(), Qt::ArrowCursor);
}

}  // namespace

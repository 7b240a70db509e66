/*
 * Tests that the image list cuts a strip into whole images, keys only the mask colour and draws
 * nothing for indices outside the list, and that the checker brush aligns its pattern to the image
 * origin.
 */
#include "platform/ImageList.h"

#include <gtest/gtest.h>

#include "platform/CheckerBrush.h"

namespace {

using namespace platform;

TEST(ImageList, CutsWholeImagesAndKeysOnlyTheMaskColour) {
  // Pixels alternate by x+y parity, magenta on odd; the seven columns give two whole 3-wide
  // images, and column 6 is left over.
  auto strip = DibSection::Create(7, 2, 24);  // two 3 x 3 images and a spare column; two rows only
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) strip->SetValue(x, y, (x + y) % 2 ? 0xFF00FF : 0x102030);
  struct Case {
    COLORREF mask;
    bool keyed;
  } cases[] = {{RGB(255, 0, 255), true}, {CLR_NONE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    auto list = ImageList::Create(3, 3);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->AddMasked(*strip, c.mask), 0);
    ASSERT_EQ(list->Count(), 2);
    const QImage second = list->Image(1);
    // Image 1 starts at strip column 3, and (3,0) has an odd sum, so it is magenta, which keying
    // turns into transparent zero.
    EXPECT_EQ(second.pixel(0, 0), c.keyed ? 0u : 0xFFFF00FFu);  // strip (3, 0)
    EXPECT_EQ(second.pixel(1, 0), 0xFF102030u);
    EXPECT_EQ(second.pixel(1, 2), 0u) << "rows the strip lacks stay transparent";
    EXPECT_TRUE(list->Image(2).isNull());
  }
  auto wide = ImageList::Create(8, 2);
  EXPECT_EQ(wide->AddMasked(*strip, CLR_NONE), -1);
  EXPECT_FALSE(ImageList::Create(0, 3));
}

TEST(ImageList, DrawingPastTheListDrawsNothing) {
  auto list = ImageList::Create(2, 2);
  QImage target(4, 4, QImage::Format_RGB32);
  target.fill(Qt::white);
  const QImage before = target;
  QPainter p(&target);
  EXPECT_FALSE(list->Draw(p, 0, 0, 0));
  EXPECT_FALSE(list->DrawDisabled(p, -1, 0, 0));
  p.end();
  EXPECT_EQ(target, before);
}

TEST(CheckerBrush, EvenPixelsTakeTheBackgroundFromTheImageOrigin) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(bool(CheckerRow(y) & (0x80 >> x)), (x + y) % 2 == 0);
  QImage img(13, 11, QImage::Format_RGB32);
  img.fill(0);
  {
    QPainter p(&img);
    // The rect starts at (3,2), whose odd sum still gives red, so the pattern follows the image
    // origin rather than the rect's corner.
    p.fillRect(QRect(3, 2, 9, 8), CreateCheckerBrush(RGB(255, 0, 0), RGB(0, 0, 255)));
  }
  for (int y = 2; y < 10; ++y)
    for (int x = 3; x < 12; ++x)
      EXPECT_EQ(img.pixel(x, y), (x + y) % 2 == 0 ? 0xFF0000FFu : 0xFFFF0000u) << x << "," << y;
}

}  // namespace

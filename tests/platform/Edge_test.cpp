/*
 * Paints each edge style into a transparent 6 x 5 image and checks which system colour lands on
 * each side's outermost pixel and on the ring just inside.
 */
#include "platform/Edge.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/SysColor.h"

namespace {

using namespace platform;

TEST(DrawEdge, RingsSitOnTheOutermostPixels) {
  struct Case {
    unsigned edge;
    int outerTopLeft, outerBottomRight, innerTopLeft;  // -1: untouched
  } cases[] = {
      {BDR_SUNKENOUTER, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, -1},
      {BDR_RAISEDINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, -1},
      {EDGE_RAISED, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT},
      {EDGE_SUNKEN, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    QImage img(6, 5, QImage::Format_ARGB32);
    img.fill(0);
    {
      // The painter ends with this scope, so painting is finished before any pixel is read.
      QPainter p(&img);
      DrawEdge(p, RECT{0, 0, 6, 5}, c.edge, BF_RECT);
    }
    EXPECT_EQ(img.pixel(2, 0), SysQColor(c.outerTopLeft).rgb());
    EXPECT_EQ(img.pixel(0, 2), SysQColor(c.outerTopLeft).rgb());
    // The rectangle's right and bottom are exclusive, so the bottom ring is row 4 and the right
    // one column 5.
    EXPECT_EQ(img.pixel(2, 4), SysQColor(c.outerBottomRight).rgb());
    EXPECT_EQ(img.pixel(5, 2), SysQColor(c.outerBottomRight).rgb());
    if (c.innerTopLeft < 0) EXPECT_EQ(img.pixel(2, 1), 0u);
    else EXPECT_EQ(img.pixel(2, 1), SysQColor(c.innerTopLeft).rgb());
    EXPECT_EQ(img.pixel(2, 2), 0u) << "the inside is left alone";
  }
}

}  // namespace

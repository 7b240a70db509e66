#include "platform/Raster.h"

#include <gtest/gtest.h>

using platform::Coverage;
using platform::PixelOffset;
using platform::Region;

TEST(Region, RunsOfARowMergeIntoDisjointSortedRuns) {
  Region r;
  r.AddRun(2, 5, 7);
  r.AddRun(2, 0, 2);
  r.AddRun(2, 2, 3);  // touches the first run
  r.AddRun(2, 6, 9);  // overlaps the second
  r.AddRun(3, 4, 4);  // empty: ignored
  const auto& row = r.Row(2);
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0], std::make_pair(0, 3));
  EXPECT_EQ(row[1], std::make_pair(5, 9));
  EXPECT_TRUE(r.Contains(8, 2));
  EXPECT_FALSE(r.Contains(9, 2));
  EXPECT_FALSE(r.Contains(4, 2));
  EXPECT_TRUE(r.Row(3).empty());
}

TEST(Coverage, PixelCentresFollowTheOffsetMode) {
  // A 1 x 1 square from (2, 2) to (3, 3): with Half it holds the centre of
  // pixel (2, 2); with None (centres on integers) it holds pixel (2, 2)'s centre
  // only on its top-left edge, which counts as inside.
  struct Case {
    PixelOffset offset;
    float x, y;
    int px, py;
  };
  const Case cases[] = {{PixelOffset::Half, 2, 2, 2, 2}, {PixelOffset::None, 2, 2, 2, 2},
                        {PixelOffset::None, 2.5f, 2.5f, 3, 3}};
  for (const Case& c : cases) {
    Coverage cov(6, 6, false, c.offset);
    cov.FillRectangle(c.x, c.y, 1, 1);
    int count = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) count += cov.At(x, y) != 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(cov.At(c.px, c.py), 255);
  }
}

TEST(Coverage, ParityAndRegionLimitTheCoverage) {
  Coverage cov(4, 2, false, PixelOffset::Half);
  cov.FillRectangle(0, 0, 4, 2);
  cov.KeepParity(0);
  Region r;
  r.AddRun(0, 0, 3);
  r.AddRun(1, 1, 2);
  cov.ClipTo(r);
  const int expected[2][4] = {{255, 0, 255, 0}, {0, 255, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(cov.At(x, y), expected[y][x]) << x << "," << y;
}

TEST(Coverage, AntialiasedCoverageIsTheCoveredShareOfThePixel) {
  Coverage cov(4, 1, true, PixelOffset::Half);
  cov.FillRectangle(0.5f, 0, 2.25f, 1);  // half of pixel 0, all of 1, three quarters of 2
  EXPECT_EQ(cov.At(0, 0), 128);
  EXPECT_EQ(cov.At(1, 0), 255);
  EXPECT_EQ(cov.At(2, 0), 191);
  EXPECT_EQ(cov.At(3, 0), 0);
}

TEST(PaintCoverage, IndexedTargetsTakeTheNearestEntryAndKeepNeighbouringNibbles) {
  auto bmp = platform::DibSection::Create(3, 1, 4);
  ASSERT_TRUE(bmp);
  bmp->Table()[0] = {0, 0, 0, 0};
  bmp->Table()[7] = {0, 0, 250, 0};  // nearly red
  for (int i = 1; i < 16; ++i)
    if (i != 7) bmp->Table()[i] = {255, 255, 255, 0};
  bmp->SetValue(0, 0, 5);
  bmp->SetValue(2, 0, 9);
  Coverage cov(3, 1, false, PixelOffset::Half);
  cov.FillRectangle(1, 0, 1, 1);
  platform::PaintCoverage(*bmp, cov, 0xFFFF0000u, false);
  EXPECT_EQ(bmp->Value(0, 0), 5u);
  EXPECT_EQ(bmp->Value(1, 0), 7u);
  EXPECT_EQ(bmp->Value(2, 0), 9u);
}

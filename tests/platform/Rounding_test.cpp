/*
 * Checks that RoundEven rounds halves to the even neighbour, saturates beyond the int range and
 * maps NaN to zero.
 */
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using platform::RoundEven;

TEST(Rounding, RoundsHalvesToEvenAndSaturates) {
  EXPECT_EQ(RoundEven(12.5), 12);
  EXPECT_EQ(RoundEven(13.5), 14);
  EXPECT_EQ(RoundEven(-2.5), -2);
  EXPECT_EQ(RoundEven(2.6), 3);
  EXPECT_EQ(RoundEven(1e12), INT_MAX);
  EXPECT_EQ(RoundEven(-1e12), INT_MIN);
  EXPECT_EQ(RoundEven(std::nan("")), 0);
}

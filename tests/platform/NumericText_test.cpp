/*
 * Checks that ParseNumber accepts only plain decimal text, with an optional sign, surrounding
 * whitespace, fraction and exponent. It rejects separators, hex forms, words, stray characters and
 * values past double range, and leaves the output untouched when it fails.
 */
#include "platform/NumericText.h"

#include <gtest/gtest.h>

using platform::ParseNumber;

TEST(NumericText, AcceptsPlainDecimalsOnly) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"0", true, 0},       {"-12", true, -12},   {"+7", true, 7},       {" 42\t", true, 42},
               {"12.5", true, 12.5}, {".5", true, 0.5},    {"5.", true, 5},       {"1e3", true, 1000},
               {"-2.5E-1", true, -0.25},
               {"", false, 0},       {" ", false, 0},      {"-", false, 0},       {"+", false, 0},
               {".", false, 0},      {"1,5", false, 0},    {"1,000", false, 0},   {"0x10", false, 0},
               {"&H10", false, 0},   {"1e", false, 0},     {"e5", false, 0},      {"--1", false, 0},
               {"1-2", false, 0},    {"inf", false, 0},    {"nan", false, 0},     {"1e999", false, 0},
               {"$5", false, 0},     {"1 2", false, 0},    {"12a", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Seeded with -99 so that a failed parse that wrote anything would show.
    double v = -99;
    EXPECT_EQ(ParseNumber(c.text, v), c.ok);
    EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -99);  // untouched on failure
  }
}

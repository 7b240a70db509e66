/*
 * Feeds ParseDibBlock blocks that the fixtures build and then spoil or reshape: valid ones at each
 * depth, ones with a single header field or length made bad, and ones whose colours-used count
 * shortens an 8-bit table or puts a table before 24- and 32-bit pixels.
 */
#include "platform/DibBlock.h"

#include <gtest/gtest.h>

#include <cstring>

#include "DibBlockFixtures.h"

namespace {

using namespace platform;

using fixtures::Patch32;
using fixtures::ValidBlock;

TEST(DibBlock, ParsesValidBlocks) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    auto b = ValidBlock(3, 2, bpp);
    ParsedDib d;
    ASSERT_TRUE(ParseDibBlock(b.data(), b.size(), d));
    EXPECT_EQ(d.header.biWidth, 3);
    // bitsSize counts whole rows as ScanlineBytes gives them, times the 2 rows.
    EXPECT_EQ(d.bitsSize, size_t(ScanlineBytes(3, bpp) * 2));
    EXPECT_EQ(d.bits[0], 0x42);
  }
}

// Patch32 writes into the standard BITMAPINFOHEADER layout: offset 0 is the header size, 4 the
// width, 8 the height, 16 the compression and 32 the colours used; byte 14 is the low byte of the
// bit count.
TEST(DibBlock, RefusesBadBlocks) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
    // Without these, the block is 3 x 2 at 8 bits, so it carries a 256-entry table that a
    // colours-used count of 300 overruns.
    int w = 3, h = 2, bpp = 8;  // the valid block that is spoilt
  } cases[] = {
      {"shorter than a header", [](std::vector<uint8_t>& b) { b.resize(39); }},
      {"truncated pixels", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"header size 12", [](std::vector<uint8_t>& b) { Patch32(b, 0, 12); }},
      {"header size past the block", [](std::vector<uint8_t>& b) { Patch32(b, 0, 100000); }},
      {"compressed", [](std::vector<uint8_t>& b) { Patch32(b, 16, 1); }},
      {"zero width", [](std::vector<uint8_t>& b) { Patch32(b, 4, 0); }},
      {"negative height", [](std::vector<uint8_t>& b) { Patch32(b, 8, uint32_t(-2)); }},
      {"16 bits", [](std::vector<uint8_t>& b) { b[14] = 16; }},
      {"colours used past the table", [](std::vector<uint8_t>& b) { Patch32(b, 32, 300); }},
      {"huge size", [](std::vector<uint8_t>& b) { Patch32(b, 4, 0x7FFFFFFF); Patch32(b, 8, 0x7FFFFFFF); }},
      // 60 bytes whose row size times row count passes 64 bits.
      {"size past 64 bits", [](std::vector<uint8_t>& b) { Patch32(b, 4, 0x7FFFFFFF); Patch32(b, 8, 0x7FFFFFFF); },
       5, 1, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = ValidBlock(c.w, c.h, c.bpp);
    c.spoil(b);
    ParsedDib d;
    EXPECT_FALSE(ParseDibBlock(b.data(), b.size(), d));
  }
}

TEST(DibBlock, ColoursUsedShortensTheTable) {
  auto b = ValidBlock(2, 1, 8);
  // Keep 2 of 256 entries: drop 254 * 4 bytes of table.
  std::vector<uint8_t> shortB(b.begin(), b.begin() + 40 + 8);
  // The block's last 4 bytes are its single pixel row, which now sits right after the two kept
  // entries.
  shortB.insert(shortB.end(), b.end() - 4, b.end());
  Patch32(shortB, 32, 2);
  ParsedDib d;
  ASSERT_TRUE(ParseDibBlock(shortB.data(), shortB.size(), d));
  // The parsed table is still 256 entries long; entries past the count come back zeroed, as entry
  // 2's green shows.
  EXPECT_EQ(d.table.size(), 256u);
  EXPECT_EQ(d.table[1].rgbGreen, 2);
  EXPECT_EQ(d.table[2].rgbGreen, 0);
  EXPECT_EQ(d.bits[0], 0x42);
}

// Above 8 bits a colours-used count means a table sits in front of the pixels.
TEST(DibBlock, ColoursUsedAboveEightBitsSkipsTheirTable) {
  for (int bpp : {24, 32}) {
    SCOPED_TRACE(bpp);
    auto b = ValidBlock(1, 1, bpp);
    const std::vector<uint8_t> table(8, 0x99);
    b.insert(b.begin() + 40, table.begin(), table.end());
    Patch32(b, 32, 2);
    ParsedDib d;
    ASSERT_TRUE(ParseDibBlock(b.data(), b.size(), d));
    EXPECT_TRUE(d.table.empty());
    EXPECT_EQ(d.bits, b.data() + 48);
    EXPECT_EQ(d.bits[0], 0x42);
    b.pop_back();
    EXPECT_FALSE(ParseDibBlock(b.data(), b.size(), d)) << "the table leaves too few pixel bytes";
    // 257 entries need 1028 bytes, more than the block holds.
    Patch32(b, 32, 257);
    EXPECT_FALSE(ParseDibBlock(b.data(), b.size(), d));
  }
}

}  // namespace

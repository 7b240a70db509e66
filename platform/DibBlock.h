// The device-independent bitmap block that the clipboard carries and that
// bitmap files hold behind their 14-byte file header: a 40-byte header, the
// colour table at 8 bits per pixel or fewer, then the rows bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Gdi.h"

namespace platform {

constexpr uint32_t CF_DIB = 8;

// Packs a block; tableEntries is 2^bpp at 8 bits or fewer, else 0.
std::vector<uint8_t> PackDibBlock(const BITMAPINFOHEADER& header, const RGBQUAD* table, int tableEntries,
                                  const uint8_t* bits, size_t bitsSize);

struct ParsedDib {
  BITMAPINFOHEADER header;         // as read, height positive
  std::vector<RGBQUAD> table;      // 2^bpp entries at 8 bits or fewer (missing ones black)
  const uint8_t* bits = nullptr;   // into the parsed data
  size_t bitsSize = 0;             // height x scanline bytes
};

// Reads a block that came from outside. Checks the block and header sizes,
// compression (uncompressed only), the colours-used field, positive sizes, a
// supported depth, pixels within kMaxBitmapBytes and that every row lies
// inside the block, all in checked 64-bit arithmetic; false otherwise.
bool ParseDibBlock(const uint8_t* data, size_t size, ParsedDib& out);
// A bitmap holding a copy of a parsed block's table and rows; null when it cannot be had.
std::unique_ptr<DibSection> BitmapFromDib(const ParsedDib& d);
// The 40-byte header that describes a bitmap's own rows: its size, depth and
// row bytes, uncompressed.
BITMAPINFOHEADER HeaderOf(const DibSection& bmp);
// A block holding a copy of the bitmap: its header, table and rows.
std::vector<uint8_t> PackDibBlock(const DibSection& bmp);

// A bitmap file is the block behind "BM", the file size, 0 and the pixel offset.
std::vector<uint8_t> PackBitmapFile(const std::vector<uint8_t>& block, int tableEntries);
bool ParseBitmapFile(const uint8_t* data, size_t size, ParsedDib& out);

}  // namespace platform

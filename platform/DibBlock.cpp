/*
 * Packs bitmaps into device-independent blocks and bitmap files, and reads such data back after
 * checking every size before using it. Parsing copies the header and colour table but points the
 * rows into the caller's buffer, so ParsedDib's bits stay valid only while that buffer lives.
 * BitmapFromDib then copies a parsed block into a new bitmap. ParseBitmapFile runs the block
 * parser on what follows the 14-byte file header.
 */
#include "platform/DibBlock.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"

namespace platform {

std::vector<uint8_t> PackDibBlock(const BITMAPINFOHEADER& header, const RGBQUAD* table, int tableEntries,
                                  const uint8_t* bits, size_t bitsSize) {
  // A negative table count packs no table.
  const size_t tableBytes = size_t(std::max(tableEntries, 0)) * 4;
  std::vector<uint8_t> block(40 + tableBytes + bitsSize);
  std::memcpy(block.data(), &header, 40);
  if (tableBytes) std::memcpy(block.data() + 40, table, tableBytes);
  if (bitsSize) std::memcpy(block.data() + 40 + tableBytes, bits, bitsSize);
  return block;
}

bool ParseDibBlock(const uint8_t* data, size_t size, ParsedDib& out) {
  if (!data || size < 40) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, 40);
  // Later header versions only append fields; their first 40 bytes read the same.
  if (h.biSize < 40 || h.biSize > 124 || h.biSize > size) return false;
  if (h.biCompression != 0) return false;
  if (h.biWidth < 1 || h.biHeight < 1 || !IsSupportedDepth(h.biBitCount)) return false;
  // Width times depth fits 64 bits; the row count is checked before it multiplies.
  const int64_t stride = ScanlineBytes(h.biWidth, h.biBitCount);
  // Dividing instead of multiplying keeps stride times height from overflowing before the limit is
  // checked; the height is already at least 1.
  if (stride > kMaxBitmapBytes / h.biHeight) return false;
  const int64_t bitsSize = stride * int64_t(h.biHeight);
  int64_t tableEntries = 0;
  if (h.biBitCount <= 8) {
    const int64_t full = int64_t(1) << h.biBitCount;
    if (h.biClrUsed > uint32_t(full)) return false;
    // A colours-used count of zero means the full table: at 8 bits, 256 entries.
    tableEntries = h.biClrUsed ? int64_t(h.biClrUsed) : full;
  } else if (h.biClrUsed > 256) {
    return false;
  }
  // Above 8 bits a colours-used count announces an optional table in front of
  // the pixels; it is skipped, not used.
  const int64_t skipped = h.biBitCount > 8 ? int64_t(h.biClrUsed) : 0;
  // The table starts after biSize bytes, not 40, so longer headers are skipped. For 8 bits with
  // biSize 40 and a full table, the rows start at 40 + 1024 = 1064.
  const int64_t bitsAt = int64_t(h.biSize) + (tableEntries + skipped) * 4;
  if (bitsAt + bitsSize > int64_t(size)) return false;
  out.header = h;
  // The table always has 2^bpp zeroed entries. At 4 bits with three colours used, 16 entries are
  // made and only three are filled.
  out.table.assign(h.biBitCount <= 8 ? size_t(1) << h.biBitCount : 0, RGBQUAD{});
  if (tableEntries) std::memcpy(out.table.data(), data + h.biSize, size_t(tableEntries) * 4);
  out.bits = data + bitsAt;
  out.bitsSize = size_t(bitsSize);
  return true;
}

std::unique_ptr<DibSection> BitmapFromDib(const ParsedDib& d) {
  std::unique_ptr<DibSection> bmp = DibSection::Create(d.header.biWidth, d.header.biHeight, d.header.biBitCount);
  // Fails when the new bitmap's row bytes or table length differ from the parsed block.
  if (!bmp || bmp->SizeBytes() != d.bitsSize || size_t(bmp->TableSize()) != d.table.size()) return nullptr;
  std::copy(d.table.begin(), d.table.end(), bmp->Table());
  std::memcpy(bmp->Bits(), d.bits, d.bitsSize);
  return bmp;
}

BITMAPINFOHEADER HeaderOf(const DibSection& bmp) {
  BITMAPINFOHEADER h;
  h.biWidth = bmp.Width();
  h.biHeight = bmp.Height();
  h.biBitCount = uint16_t(bmp.BPP());
  h.biSizeImage = uint32_t(bmp.SizeBytes());
  return h;
}

std::vector<uint8_t> PackDibBlock(const DibSection& bmp) {
  return PackDibBlock(HeaderOf(bmp), bmp.Table(), bmp.TableSize(), bmp.Bits(), bmp.SizeBytes());
}

std::vector<uint8_t> PackBitmapFile(const std::vector<uint8_t>& block, int tableEntries) {
  std::vector<uint8_t> file(14 + block.size());
  file[0] = 0x42;
  file[1] = 0x4D;
  WriteLe32(file.data() + 2, uint32_t(file.size()));
  WriteLe32(file.data() + 6, 0);
  // The offset assumes a 40-byte header: 14 + 40 plus the table. At 8 bits that is 54 + 1024 =
  // 1078.
  WriteLe32(file.data() + 10, uint32_t(54 + std::max(tableEntries, 0) * 4));
  std::memcpy(file.data() + 14, block.data(), block.size());
  return file;
}

bool ParseBitmapFile(const uint8_t* data, size_t size, ParsedDib& out) {
  if (!data || size < 14 + 40 || data[0] != 0x42 || data[1] != 0x4D) return false;
  const uint32_t offBits = ReadLe32(data + 10);
  if (!ParseDibBlock(data + 14, size - 14, out)) return false;
  // Honour the file's own pixel offset when it points elsewhere than right behind the table.
  if (offBits >= 14 + out.header.biSize && offBits != size_t(out.bits - data)) {
    if (uint64_t(offBits) + out.bitsSize > size) return false;
    out.bits = data + offBits;
  }
  return true;
}

}  // namespace platform

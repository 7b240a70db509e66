#include "platform/ImageFileScan.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteOrder.h"

namespace platform {

namespace {

uint32_t ReadBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t ReadBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kPngChunkOverhead = 12;  // length, type, CRC
constexpr uint32_t kPngMaxLength = 0x7FFFFFFFu;

bool IsPng(const uint8_t* d, size_t n) { return n >= 8 && std::memcmp(d, kPngSignature, 8) == 0; }

bool IsIco(const uint8_t* d, size_t n) {
  if (n < 6 || ReadLe16(d) != 0) return false;
  const uint16_t type = ReadLe16(d + 2), count = ReadLe16(d + 4);
  return (type == 1 || type == 2) && count >= 1 && n >= 6 + size_t(16) * count;
}

// The chunks the decoder needs for the pixels; everything else is left out.
bool KeepPngChunk(const uint8_t* type) {
  for (const char* kept : {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"})
    if (std::memcmp(type, kept, 4) == 0) return true;
  return false;
}

// Channels per pixel of a PNG colour type, 0 for an invalid one.
int PngChannels(uint8_t colourType) {
  switch (colourType) {
    case 0: case 3: return 1;
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

bool IsJpegFrameHeader(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Past the entropy-coded data that follows a scan header: up to the next
// marker that is neither a stuffed byte nor a restart.
size_t SkipEntropyData(const uint8_t* d, size_t n, size_t at) {
  while (at + 1 < n) {
    if (d[at] == 0xFF && d[at + 1] != 0 && !(d[at + 1] >= 0xD0 && d[at + 1] <= 0xD7)) return at;
    ++at;
  }
  return n;
}

}  // namespace

RasterKind SniffRaster(const uint8_t* d, size_t n) {
  if (!d) return RasterKind::None;
  if (IsPng(d, n)) return RasterKind::Png;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return RasterKind::Gif;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return RasterKind::Jpeg;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return RasterKind::Bmp;
  if (n >= 4 && (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0)) return RasterKind::Tiff;
  if (IsIco(d, n)) return RasterKind::Ico;
  return RasterKind::None;
}

bool CleanPng(const uint8_t* d, size_t n, std::vector<uint8_t>& out, int& width, int& height) {
  out.clear();
  if (!IsPng(d, n) || n < 8 + kPngChunkOverhead + 13) return false;
  if (ReadBe32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = ReadBe32(d + 16), h = ReadBe32(d + 20);
  if (w == 0 || h == 0 || w > kPngMaxLength || h > kPngMaxLength) return false;
  width = int(std::min<uint32_t>(w, INT32_MAX));
  height = int(std::min<uint32_t>(h, INT32_MAX));
  out.assign(d, d + 8);
  size_t at = 8;
  while (n - at >= kPngChunkOverhead) {
    const uint32_t length = ReadBe32(d + at);
    if (length > kPngMaxLength || length > n - at - kPngChunkOverhead) break;
    const size_t whole = kPngChunkOverhead + length;
    const uint8_t* type = d + at + 4;
    if (KeepPngChunk(type)) out.insert(out.end(), d + at, d + at + whole);
    at += whole;
    if (std::memcmp(type, "IEND", 4) == 0) break;
  }
  return true;
}

bool ScanGif(const uint8_t* d, size_t n, int& width, int& height) {
  if (SniffRaster(d, n) != RasterKind::Gif || n < 13) return false;
  width = ReadLe16(d + 6);
  height = ReadLe16(d + 8);
  size_t at = 13;
  if (d[10] & 0x80) at += size_t(3) << ((d[10] & 7) + 1);
  while (at < n) {
    const uint8_t block = d[at++];
    if (block == 0x2C) {  // the first frame, placed on the screen
      if (n - at < 8) return false;
      width = std::max(width, int(ReadLe16(d + at)) + ReadLe16(d + at + 4));
      height = std::max(height, int(ReadLe16(d + at + 2)) + ReadLe16(d + at + 6));
      return width > 0 && height > 0;
    }
    if (block != 0x21 || at >= n) break;
    ++at;  // the extension's label, then its sub-blocks
    while (at < n && d[at] != 0) at += size_t(d[at]) + 1;
    ++at;
  }
  return width > 0 && height > 0;
}

bool ScanJpeg(const uint8_t* d, size_t n, JpegFrame& frame) {
  frame = JpegFrame{};
  if (SniffRaster(d, n) != RasterKind::Jpeg) return false;
  bool progressive = false;
  int64_t blocks = 0;
  size_t at = 2;
  while (at + 4 <= n) {
    if (d[at] != 0xFF) {
      at = SkipEntropyData(d, n, at);  // stray bytes between markers, which decoders pass over
      continue;
    }
    while (at + 1 < n && d[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 4 > n) break;
    const uint8_t marker = d[at + 1];
    at += 2;
    if (marker == 0xD9) break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    const size_t length = ReadBe16(d + at);
    if (length < 2 || length > n - at) break;
    if (IsJpegFrameHeader(marker) && frame.width == 0) {
      if (length < 8) return false;
      frame.height = ReadBe16(d + at + 3);
      frame.width = ReadBe16(d + at + 5);
      const int components = d[at + 7];
      if (components < 1 || length < size_t(8 + 3 * components)) return false;
      int hMax = 1, vMax = 1;
      for (int c = 0; c < components; ++c) {
        const uint8_t hv = d[at + 9 + 3 * c];
        if ((hv >> 4) < 1 || (hv & 15) < 1) return false;
        hMax = std::max(hMax, hv >> 4);
        vMax = std::max(vMax, hv & 15);
      }
      // Blocks of every component over whole units of the largest sampling.
      const int64_t unitsW = (int64_t(frame.width) + 8 * hMax - 1) / (8 * hMax);
      const int64_t unitsH = (int64_t(frame.height) + 8 * vMax - 1) / (8 * vMax);
      for (int c = 0; c < components; ++c) {
        const uint8_t hv = d[at + 9 + 3 * c];
        blocks += unitsW * (hv >> 4) * unitsH * (hv & 15);
      }
      progressive = (marker & 3) == 2;
    }
    if (marker == 0xDA) {
      ++frame.scans;
      at = SkipEntropyData(d, n, at + length);
      continue;
    }
    at += length;
  }
  // A sequential file split into scans is buffered whole like a progressive one.
  frame.coefficientBytes = progressive || frame.scans > 1 ? blocks * 64 * 2 : 0;
  return frame.width > 0 && frame.height > 0;
}

bool ChooseIcoEntry(const uint8_t* d, size_t n, IcoEntry& best) {
  best = IcoEntry{};
  if (!IsIco(d, n)) return false;
  const int count = ReadLe16(d + 4);
  for (int i = 0; i < count; ++i) {
    const uint8_t* dir = d + 6 + 16 * i;
    IcoEntry e;
    e.index = i;
    e.bytes = ReadLe32(dir + 8);
    e.offset = ReadLe32(dir + 12);
    if (e.offset > n || e.bytes > n - e.offset || e.bytes < 40) continue;
    const uint8_t* image = d + e.offset;
    if (IsPng(image, e.bytes)) {
      if (e.bytes < 8 + kPngChunkOverhead + 13 || std::memcmp(image + 12, "IHDR", 4) != 0) continue;
      e.png = true;
      e.width = int(std::min<uint32_t>(ReadBe32(image + 16), INT32_MAX));
      e.height = int(std::min<uint32_t>(ReadBe32(image + 20), INT32_MAX));
      e.bpp = image[24] * PngChannels(image[25]);
    } else {
      if (ReadLe32(image) < 40) continue;
      // The height counts the colour rows and the mask rows.
      e.width = ReadSignedLe32(image + 4);
      e.height = ReadSignedLe32(image + 8) / 2;
      e.bpp = ReadLe16(image + 14);
    }
    if (e.width <= 0 || e.height <= 0 || e.bpp <= 0) continue;
    const int64_t area = int64_t(e.width) * e.height, bestArea = int64_t(best.width) * best.height;
    if (best.index < 0 || area > bestArea || (area == bestArea && e.bpp > best.bpp)) best = e;
  }
  return best.index >= 0;
}

}  // namespace platform

#include "platform/ImageFileScan.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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

bool IsRestartMarker(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// The code of the next marker at or after at, found as the decoder finds it
// between segments: bytes that are not a marker are passed over as garbage,
// an FF 00 among them too, and fill bytes of FF before a code are dropped.
// n when no marker follows.
size_t NextMarker(const uint8_t* d, size_t n, size_t at) {
  while (at < n) {
    if (d[at] != 0xFF) {
      ++at;
      continue;
    }
    while (at < n && d[at] == 0xFF) ++at;
    if (at < n && d[at] != 0) return at;
    if (at < n) ++at;
  }
  return n;
}

// Past the entropy-coded data that follows a scan header: an FF there is
// either stuffing (FF 00) or a restart marker, until a marker of another kind.
size_t SkipEntropyData(const uint8_t* d, size_t n, size_t at) {
  while (at < n) {
    if (d[at] != 0xFF) {
      ++at;
      continue;
    }
    size_t code = at;
    while (code < n && d[code] == 0xFF) ++code;
    if (code >= n) return n;
    if (d[code] != 0 && !IsRestartMarker(d[code])) return at;
    at = code + 1;
  }
  return n;
}

struct JpegComponent {
  uint8_t id = 0;
  int64_t blocks = 0;  // over whole units of the largest sampling
};

// One JPEG stream as the decoder walks it.
struct JpegStream {
  JpegFrame frame;
  std::vector<JpegComponent> components;
  bool progressive = false;
  int64_t blocks = 0;  // of every component
};

// The frame header's size and the blocks of each component; false when it is malformed.
bool ReadFrameHeader(const uint8_t* seg, size_t length, uint8_t marker, JpegStream& s) {
  if (length < 6) return false;
  s.frame.height = ReadBe16(seg + 1);
  s.frame.width = ReadBe16(seg + 3);
  const int count = seg[5];
  if (count < 1 || length < size_t(6 + 3 * count)) return false;
  int hMax = 1, vMax = 1;
  for (int c = 0; c < count; ++c) {
    const uint8_t hv = seg[7 + 3 * c];
    if ((hv >> 4) < 1 || (hv & 15) < 1) return false;
    hMax = std::max(hMax, hv >> 4);
    vMax = std::max(vMax, hv & 15);
  }
  const int64_t unitsW = (int64_t(s.frame.width) + 8 * hMax - 1) / (8 * hMax);
  const int64_t unitsH = (int64_t(s.frame.height) + 8 * vMax - 1) / (8 * vMax);
  for (int c = 0; c < count; ++c) {
    const uint8_t hv = seg[7 + 3 * c];
    const JpegComponent component{seg[6 + 3 * c], unitsW * (hv >> 4) * unitsH * (hv & 15)};
    s.components.push_back(component);
    s.blocks += component.blocks;
  }
  s.progressive = (marker & 3) == 2;
  return true;
}

// The blocks one scan passes over: those of the components it names, or
// unframed for a stream whose frame another part of the file describes.
int64_t ScanBlocks(const uint8_t* seg, size_t length, const JpegStream& s, int64_t unframed) {
  if (length < 1) return 0;
  const int count = seg[0];
  if (length < size_t(1 + 2 * count)) return 0;
  if (s.components.empty()) return unframed;
  int64_t blocks = 0;
  for (int i = 0; i < count; ++i) {
    const auto found = std::find_if(s.components.begin(), s.components.end(),
                                    [&](const JpegComponent& c) { return c.id == seg[1 + 2 * i]; });
    if (found != s.components.end()) blocks += found->blocks;
  }
  return blocks;
}

// Walks the markers of a JPEG stream from its start as the decoder does, so
// that no scan hides from the count; false for a malformed frame header and
// for a segment whose length the walk cannot follow (under 2, past the end):
// the decoder reads on right behind such a length, and whatever it finds
// there would go uncounted.
bool WalkJpeg(const uint8_t* d, size_t n, JpegStream& s, int64_t unframed) {
  size_t at = 0;
  for (;;) {
    at = NextMarker(d, n, at);
    if (at >= n) return true;
    const uint8_t marker = d[at++];
    if (marker == 0xD9) return true;
    if (marker == 0xD8 || marker == 0x01 || IsRestartMarker(marker)) continue;
    if (n - at < 2) return false;
    const size_t length = ReadBe16(d + at);
    if (length < 2 || length > n - at) return false;
    if (IsJpegFrameHeader(marker) && s.components.empty()) {
      if (!ReadFrameHeader(d + at + 2, length - 2, marker, s)) return false;
    } else if (marker == 0xDA) {
      ++s.frame.scans;
      s.frame.scanBlocks += ScanBlocks(d + at + 2, length - 2, s, unframed);
      at = SkipEntropyData(d, n, at + length);
      continue;
    }
    at += length;
  }
}

// Fields of a TIFF directory, in the file's byte order. A field is read in
// any of the integer types libtiff accepts for it (BYTE, SHORT, LONG and
// LONG8, their signed kinds, IFD and IFD8), so that no way of storing a
// value hides it from the weighing.
class TiffDirectory {
 public:
  struct Entry {
    uint16_t type = 0;
    uint32_t count = 0;
    size_t at = 0;  // of the values
  };

  // False without a header and a first directory that lie in the data.
  bool Open(const uint8_t* d, size_t n) {
    m_d = d;
    m_n = n;
    if (n < 8) return false;
    m_little = d[0] == 'I';
    const uint32_t first = U32(4);
    if (first > n || n - first < 2) return false;
    m_entries = first + 2;
    m_count = U16(first);
    return m_count <= (n - m_entries) / 12;
  }

  // Whether the tag is there at all.
  bool Has(uint16_t tag) const {
    for (size_t i = 0; i < m_count; ++i)
      if (U16(m_entries + 12 * i) == tag) return true;
    return false;
  }

  // The tag's first entry (libtiff ignores later ones) when its values lie in the data.
  bool Find(uint16_t tag, Entry& e) const {
    for (size_t i = 0; i < m_count; ++i) {
      const size_t at = m_entries + 12 * i;
      if (U16(at) != tag) continue;
      e.type = U16(at + 2);
      e.count = U32(at + 4);
      const uint64_t bytes = uint64_t(Unit(e.type)) * e.count;
      e.at = bytes <= 4 ? at + 8 : U32(at + 8);
      return Unit(e.type) > 0 && e.at <= m_n && bytes <= m_n - e.at;
    }
    return false;
  }

  // Value i of an entry of an integer type; false for another type or a
  // negative value, which libtiff refuses for the fields weighed here.
  bool Value(const Entry& e, uint32_t i, uint64_t& value) const {
    const size_t at = e.at + size_t(Unit(e.type)) * i;
    if (i >= e.count) return false;
    int64_t signedValue = 0;
    switch (e.type) {
      case 1: value = m_d[at]; return true;
      case 3: value = U16(at); return true;
      case 4: case 13: value = U32(at); return true;
      case 16: case 18: value = U64(at); return true;
      case 6: signedValue = int8_t(m_d[at]); break;
      case 8: signedValue = int16_t(U16(at)); break;
      case 9: signedValue = int32_t(U32(at)); break;
      case 17: signedValue = int64_t(U64(at)); break;
      default: return false;
    }
    value = uint64_t(signedValue);
    return signedValue >= 0;
  }

  // The tag's first value: otherwise when the tag is absent; false when it is
  // there and cannot be read (another type, no value, past the data) or
  // exceeds most, as libtiff then fails the directory or its strip.
  bool Number(uint16_t tag, uint64_t otherwise, uint64_t most, uint64_t& value) const {
    value = otherwise;
    if (!Has(tag)) return true;
    Entry e;
    return Find(tag, e) && Value(e, 0, value) && value <= most;
  }

  // Bytes of one value of a type; 0 for a type libtiff does not know.
  static int Unit(uint16_t type) {
    static constexpr int kUnits[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < std::size(kUnits) ? kUnits[type] : 0;
  }

 private:
  uint16_t U16(size_t at) const { return m_little ? ReadLe16(m_d + at) : ReadBe16(m_d + at); }
  uint32_t U32(size_t at) const { return m_little ? ReadLe32(m_d + at) : ReadBe32(m_d + at); }
  uint64_t U64(size_t at) const {
    const uint64_t first = U32(at), second = U32(at + 4);
    return m_little ? second << 32 | first : first << 32 | second;
  }

  const uint8_t* m_d = nullptr;
  size_t m_n = 0;
  bool m_little = true;
  size_t m_entries = 0, m_count = 0;
};

constexpr uint16_t kTiffWidth = 256, kTiffLength = 257, kTiffCompression = 259, kTiffSamples = 277;
constexpr uint16_t kTiffStripOffsets = 273, kTiffStripBytes = 279, kTiffTileOffsets = 324, kTiffTileBytes = 325;
constexpr uint16_t kTiffJpegTables = 347, kTiffJpegInterchange = 513, kTiffJpegInterchangeBytes = 514;
constexpr uint32_t kTiffOldJpeg = 6, kTiffJpeg = 7;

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

bool PngPixelChunks(const uint8_t* d, size_t n, std::vector<ByteRange>& out, int& width, int& height) {
  out.clear();
  if (!IsPng(d, n) || n < 8 + kPngChunkOverhead + 13) return false;
  if (ReadBe32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = ReadBe32(d + 16), h = ReadBe32(d + 20);
  if (w == 0 || h == 0 || w > kPngMaxLength || h > kPngMaxLength) return false;
  width = int(std::min<uint32_t>(w, INT32_MAX));
  height = int(std::min<uint32_t>(h, INT32_MAX));
  out.push_back(ByteRange{0, 8});
  size_t at = 8;
  while (n - at >= kPngChunkOverhead) {
    const uint32_t length = ReadBe32(d + at);
    if (length > kPngMaxLength || length > n - at - kPngChunkOverhead) break;
    const size_t whole = kPngChunkOverhead + length;
    const uint8_t* type = d + at + 4;
    if (KeepPngChunk(type)) {
      // Chunks that follow each other, as image data does, make one part.
      if (out.back().offset + out.back().size == at)
        out.back().size += whole;
      else
        out.push_back(ByteRange{at, whole});
    }
    at += whole;
    if (std::memcmp(type, "IEND", 4) == 0) break;
  }
  return true;
}

size_t PngBytesWanted(const uint8_t* d, size_t have, size_t most) {
  if (!IsPng(d, have)) return have;
  const auto isLetter = [](uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // While the chunks run on, all the decoder may need is asked for at once:
  // a buffer grown step by step would hold two copies of itself as it grows.
  const size_t more = std::max(have, most);
  size_t at = 8;
  while (have - at >= 8) {
    const uint32_t length = ReadBe32(d + at);
    const uint8_t* type = d + at + 4;
    if (length > kPngMaxLength || !std::all_of(type, type + 4, isLetter)) return at;
    const uint64_t end = uint64_t(at) + kPngChunkOverhead + length;
    if (std::memcmp(type, "IEND", 4) == 0) return size_t(std::min<uint64_t>(end, most));
    if (end > have) return more;
    at = size_t(end);
  }
  return more;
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
  JpegStream s;
  if (!WalkJpeg(d, n, s, 0)) return false;
  frame = s.frame;
  // A sequential file split into scans is buffered whole like a progressive one.
  frame.coefficientBytes = s.progressive || frame.scans > 1 ? s.blocks * 64 * 2 : 0;
  return frame.width > 0 && frame.height > 0;
}

bool ScanTiff(const uint8_t* d, size_t n, TiffImage& image) {
  image = TiffImage{};
  TiffDirectory dir;
  if (SniffRaster(d, n) != RasterKind::Tiff || !dir.Open(d, n)) return false;
  uint64_t width = 0, height = 0, compression = 1, samples = 1;
  if (!dir.Number(kTiffWidth, 0, UINT32_MAX, width) || !dir.Number(kTiffLength, 0, UINT32_MAX, height) ||
      !dir.Number(kTiffCompression, 1, UINT16_MAX, compression) || !dir.Number(kTiffSamples, 1, UINT16_MAX, samples))
    return false;
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.compression = uint32_t(compression);
  if (image.compression != kTiffOldJpeg && image.compression != kTiffJpeg) return true;
  // A stream without a frame header of its own (old-style JPEG builds it from
  // the tags) is weighed as the whole picture at full sampling.
  const int64_t side = 1 << 20;
  const int64_t blocksW = (std::min<int64_t>(image.width, side) + 7) / 8;
  const int64_t blocksH = (std::min<int64_t>(image.height, side) + 7) / 8;
  const int64_t unframed = blocksW * blocksH * std::clamp<int64_t>(int64_t(samples), 1, 16);
  // Strips of a sound file do not overlap: a walk longer than the file twice over is a hostile one.
  uint64_t walked = 0;
  bool followed = true;
  const auto weigh = [&](uint64_t at, uint64_t bytes) {
    if (at >= n || walked > 2 * uint64_t(n)) return;
    const size_t length = size_t(std::min<uint64_t>(bytes, n - at));
    walked += length;
    JpegStream s;
    // A stream the walk cannot follow could hide scans from it, so it refuses the file.
    if (!WalkJpeg(d + at, length, s, unframed)) followed = false;
    image.jpegScans = std::max(image.jpegScans, s.frame.scans);
    image.jpegScanBlocks += s.frame.scanBlocks;
  };
  TiffDirectory::Entry tables, offsets, counts;
  if (dir.Has(kTiffJpegTables)) {
    if (!dir.Find(kTiffJpegTables, tables)) return false;
    weigh(tables.at, uint64_t(tables.count) * TiffDirectory::Unit(tables.type));
  }
  uint64_t interchangeAt = 0, interchangeBytes = 0;
  if (dir.Has(kTiffJpegInterchange)) {
    if (!dir.Number(kTiffJpegInterchange, 0, UINT64_MAX, interchangeAt) ||
        !dir.Number(kTiffJpegInterchangeBytes, n, UINT64_MAX, interchangeBytes))
      return false;
    weigh(interchangeAt, interchangeBytes);
  }
  const bool tiled = dir.Has(kTiffTileOffsets);
  const uint16_t offsetsTag = tiled ? kTiffTileOffsets : kTiffStripOffsets, countsTag = tiled ? kTiffTileBytes : kTiffStripBytes;
  if (dir.Has(offsetsTag)) {
    if (!dir.Find(offsetsTag, offsets)) return false;
    // Without counts libtiff reckons each strip to run on to the end of the file.
    const bool counted = dir.Has(countsTag);
    if (counted && !dir.Find(countsTag, counts)) return false;
    for (uint32_t i = 0; i < offsets.count && walked <= 2 * uint64_t(n); ++i) {
      uint64_t at = 0, bytes = n;
      if (!dir.Value(offsets, i, at) || (counted && i < counts.count && !dir.Value(counts, i, bytes))) return false;
      weigh(at, bytes);
    }
  }
  if (!followed) return false;
  if (walked > 2 * uint64_t(n)) image.jpegScanBlocks = INT64_MAX;
  return true;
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

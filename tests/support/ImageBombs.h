// Small image files that promise huge pictures: each is a few dozen bytes
// whose headers would have a decoder allocate gigabytes or spend seconds.
// Built by the tests, the fuzzer's seeds and the import benchmark alike.
#pragma once

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <vector>

#include "tests/support/ImageFixtures.h"

namespace fixtures {

// A 1 x 1 PNG whose text chunk declares 0x7FFFFFFF bytes and ends at once.
inline QByteArray PngTextChunkBomb() {
  QByteArray b("\x89PNG\r\n\x1A\n", 8);
  QByteArray header;
  PutBE32(header, 1);
  PutBE32(header, 1);
  header.append("\x08\x06\x00\x00\x00", 5);
  PutPngChunk(b, "IHDR", header);
  PutBE32(b, 0x7FFFFFFFu);
  b.append("tEXtComment", 11);
  return b;
}

// A 1-bit grey PNG declaring side x side with a few bytes of pixel data.
inline QByteArray PngMonoBomb(uint32_t side = 16384) {
  QByteArray b("\x89PNG\r\n\x1A\n", 8);
  QByteArray header;
  PutBE32(header, side);
  PutBE32(header, side);
  header.append("\x01\x00\x00\x00\x00", 5);
  PutPngChunk(b, "IHDR", header);
  PutPngChunk(b, "IDAT", QByteArray("\x78\x9C\x03\x00", 4));
  PutPngChunk(b, "IEND", QByteArray());
  return b;
}

// A GIF of one 1 x 1 frame whose logical screen is w x h, and one whose frame
// is w x h on a screen of screenW x screenH.
inline QByteArray GifOnScreen(uint16_t screenW, uint16_t screenH, uint16_t frameW, uint16_t frameH) {
  QByteArray b("GIF89a");
  Put16(b, screenW);
  Put16(b, screenH);
  b.append("\x80\x00\x00", 3);
  b.append("\x00\x00\x00\xFF\xFF\xFF", 6);
  b.append(',');
  for (uint32_t v : {0u, 0u, uint32_t(frameW), uint32_t(frameH)}) Put16(b, v);
  b.append('\0');
  b.append("\x02\x02\x44\x01\x00;", 6);
  return b;
}

// An 8-bit RLE bitmap of side x side whose pixel data ends at once.
inline QByteArray BmpRle8Bomb(int side = 16384) {
  QByteArray b("BM");
  const uint32_t dataAt = 14 + 40 + 8;
  Put32(b, dataAt + 2);
  Put32(b, 0);
  Put32(b, dataAt);
  for (uint32_t v : {40u, uint32_t(side), uint32_t(side)}) Put32(b, v);
  Put16(b, 1);
  Put16(b, 8);
  for (uint32_t v : {1u, 2u, 2835u, 2835u, 2u, 0u}) Put32(b, v);
  b.append("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
  b.append("\x00\x01", 2);  // end of bitmap
  return b;
}

inline QByteArray EncodeJpeg(const QImage& picture, bool progressive) {
  QByteArray b;
  QBuffer buffer(&b);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(progressive);
  writer.write(picture);
  return b;
}

// A grey JPEG whose frame header says w x h, with its scan data cut off.
inline QByteArray JpegBomb(bool progressive, uint16_t w = 16384, uint16_t h = 16384) {
  QImage grey(8, 8, QImage::Format_Grayscale8);
  grey.fill(128);
  QByteArray b = EncodeJpeg(grey, progressive);
  const qsizetype sof = b.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
  const qsizetype sos = b.indexOf("\xFF\xDA");
  if (sof < 0 || sos < 0) return b;
  b[sof + 5] = char(h >> 8);
  b[sof + 6] = char(h & 0xFF);
  b[sof + 7] = char(w >> 8);
  b[sof + 8] = char(w & 0xFF);
  const int sosLength = uint8_t(b[sos + 2]) << 8 | uint8_t(b[sos + 3]);
  return b.left(sos + 2 + sosLength) + QByteArray("\xFF\xD9", 2);
}

// A progressive JPEG taken apart: what comes before its first scan (the
// frame header among it) and each scan with the tables written before it.
struct JpegScans {
  QByteArray head;
  std::vector<QByteArray> scans;
};

inline JpegScans SplitProgressiveJpeg(const QImage& picture) {
  const QByteArray b = EncodeJpeg(picture, true);
  JpegScans parts;
  const auto length = [&](qsizetype at) { return uint8_t(b[at + 2]) << 8 | uint8_t(b[at + 3]); };
  const qsizetype sof = b.indexOf("\xFF\xC2");
  if (sof < 0) return parts;
  qsizetype at = sof + 2 + length(sof);
  parts.head = b.left(at);
  while (at + 4 <= b.size() && uint8_t(b[at + 1]) != 0xD9) {
    const qsizetype start = at;
    while (at + 4 <= b.size() && uint8_t(b[at + 1]) != 0xDA) at += 2 + length(at);
    at += 2 + length(at);
    // The entropy-coded data runs to the next marker that is not stuffing.
    while (at + 1 < b.size() && !(uint8_t(b[at]) == 0xFF && uint8_t(b[at + 1]) != 0)) ++at;
    parts.scans.push_back(b.mid(start, at - start));
  }
  return parts;
}

// A progressive JPEG of the picture with `scans` scans: the encoder's own,
// then its last (a refinement) over and over. Hidden, the added scans sit
// behind an empty comment and an FF 00 whose next two bytes, read as a
// marker's length, would span them: between segments decoders pass over
// FF 00 as garbage and decode every one.
inline QByteArray JpegOfScans(const QImage& picture, int scans, bool hidden) {
  const JpegScans parts = SplitProgressiveJpeg(picture);
  if (parts.scans.empty()) return QByteArray();
  QByteArray b = parts.head;
  for (const QByteArray& scan : parts.scans) b += scan;
  QByteArray more;
  for (int i = int(parts.scans.size()); i < scans; ++i) more += parts.scans.back();
  // A span can reach 65533 bytes: longer runs are hidden in turn.
  for (qsizetype at = 0; at < more.size(); at += 65000) {
    const QByteArray piece = more.mid(at, 65000);
    if (hidden) {
      b.append("\xFF\xFE\x00\x02\xFF\x00", 6);
      PutBE16(b, uint32_t(2 + piece.size()));
    }
    b += piece;
  }
  return b + QByteArray("\xFF\xD9", 2);
}

// A grey progressive JPEG of 16 x 16 pixels declaring side x side, of `scans` scans.
inline QByteArray GreyJpegOfScans(int scans, bool hidden, uint16_t side) {
  QImage grey(16, 16, QImage::Format_Grayscale8);
  grey.fill(128);
  return JpegDeclaring(JpegOfScans(grey, scans, hidden), side, side);
}

// A grey side x side TIFF whose one strip is the JPEG stream (compression
// 7), its offset and length given strips times over.
inline QByteArray JpegInTiff(const QByteArray& stream, uint32_t side, uint32_t strips = 1) {
  QByteArray b("II*\0", 4);
  Put32(b, 8);
  const uint16_t entries = 9;
  Put16(b, entries);
  const uint32_t arraysAt = 8 + 2 + entries * 12 + 4, streamAt = arraysAt + (strips > 1 ? 8 * strips : 0);
  const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    Put16(b, tag);
    Put16(b, type);
    Put32(b, count);
    Put32(b, value);
  };
  entry(256, 4, 1, side);  // ImageWidth
  entry(257, 4, 1, side);  // ImageLength
  entry(258, 3, 1, 8);     // BitsPerSample
  entry(259, 3, 1, 7);     // JPEG
  entry(262, 3, 1, 1);     // black is zero
  entry(273, 4, strips, strips == 1 ? streamAt : arraysAt);  // StripOffsets
  entry(277, 3, 1, 1);     // SamplesPerPixel
  entry(278, 4, 1, side);  // RowsPerStrip
  entry(279, 4, strips, strips == 1 ? uint32_t(stream.size()) : arraysAt + 4 * strips);  // StripByteCounts
  Put32(b, 0);
  if (strips > 1) {
    for (uint32_t i = 0; i < strips; ++i) Put32(b, streamAt);
    for (uint32_t i = 0; i < strips; ++i) Put32(b, uint32_t(stream.size()));
  }
  return b + stream;
}

// A deflate TIFF declaring side x side.
inline QByteArray TiffDeflateBomb(uint32_t side = 16384) {
  QByteArray b = TiffDeclaring(side, side);
  b[8 + 2 + 3 * 12 + 8] = 8;  // the compression entry's value: deflate
  return b;
}

// A placeable WMF that draws one bitmap of side x side from a few bytes of
// RLE data: a converter spends seconds expanding and re-encoding it.
inline QByteArray WmfBitmapBomb(int side = 12000) {
  Wmf wmf;
  wmf.Window(0, 0, 100, 100);
  QByteArray dib;
  for (uint32_t v : {40u, uint32_t(side), uint32_t(side)}) Put32(dib, v);
  Put16(dib, 1);
  Put16(dib, 8);
  for (uint32_t v : {1u, 2u, 0u, 0u, 2u, 0u}) Put32(dib, v);
  dib.append("\x00\x00\x00\x00\xFF\xFF\xFF\x00\x00\x01", 10);
  std::vector<int16_t> params{0x0020, 0x00CC, int16_t(side), int16_t(side), 0, 0, 100, 100, 0, 0};
  for (qsizetype i = 0; i < dib.size(); i += 2) params.push_back(int16_t(uint8_t(dib[i]) | uint8_t(dib[i + 1]) << 8));
  wmf.Record(0x0B41, params);  // DIBStretchBlt
  return wmf.File(0, 0, 100, 100, 96);
}

struct Bomb {
  const char* name;
  QByteArray file;
};

// Every bomb, as the import meets them.
inline constexpr int kImageBombs = 9;
inline std::vector<Bomb> ImageBombs() {
  return {
      {"PNG with a text chunk of 0x7FFFFFFF bytes", PngTextChunkBomb()},
      {"GIF whose logical screen is 16384 x 16383", GifOnScreen(16384, 16383, 1, 1)},
      {"GIF of a 1 x 4000 frame on a screen 65535 wide", GifOnScreen(65535, 4000, 1, 4000)},
      {"BMP 16384 x 16384 RLE8 that ends at once", BmpRle8Bomb()},
      {"JPEG 16384 x 16384", JpegBomb(false)},
      {"progressive JPEG 16384 x 16384", JpegBomb(true)},
      {"TIFF 16384 x 16384 deflate", TiffDeflateBomb()},
      {"PNG 16384 x 16384 at 1 bit", PngMonoBomb()},
      {"WMF of a 12000 x 12000 bitmap", WmfBitmapBomb()},
  };
}

}  // namespace fixtures

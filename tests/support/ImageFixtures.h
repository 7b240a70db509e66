// Small image files built by the tests themselves, one per kind the import
// reads, and the pieces to make hostile ones: each writer follows the file
// format's own layout, so a test can change one field and see what a reader
// does with it.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

inline void Put16(QByteArray& b, uint32_t v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Set32(QByteArray& b, qsizetype at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void PutBE16(QByteArray& b, uint32_t v) {
  b.append(char((v >> 8) & 0xFF));
  b.append(char(v & 0xFF));
}
inline void PutBE32(QByteArray& b, uint32_t v) {
  PutBE16(b, v >> 16);
  PutBE16(b, v & 0xFFFF);
}

// An image written by one of Qt's writers ("PNG", "BMP", "JPG", "TIFF").
inline QByteArray Encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

// A straight-alpha image filled with one colour.
inline QImage Solid(int w, int h, uint32_t argb) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(argb);
  return image;
}

// A GIF89a of up to four colours whose pixel transparentIndex (or none when
// -1) is transparent. The LZW stream holds only literal codes, with a clear
// code after every two, so the code size stays at 3 bits.
inline QByteArray Gif(int w, int h, const std::vector<uint32_t>& rgb, const std::vector<uint8_t>& pixels,
                      int transparentIndex) {
  QByteArray b("GIF89a");
  Put16(b, uint32_t(w));
  Put16(b, uint32_t(h));
  b.append(char(0x80 | 0x01));  // global table of 4 entries
  b.append('\0');
  b.append('\0');
  for (int i = 0; i < 4; ++i) {
    const uint32_t c = i < int(rgb.size()) ? rgb[size_t(i)] : 0;
    b.append(char((c >> 16) & 0xFF));
    b.append(char((c >> 8) & 0xFF));
    b.append(char(c & 0xFF));
  }
  if (transparentIndex >= 0) {
    b.append("\x21\xF9\x04\x01\x00\x00", 6);
    b.append(char(transparentIndex));
    b.append('\0');
  }
  b.append(',');
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, uint32_t(w));
  Put16(b, uint32_t(h));
  b.append('\0');
  b.append(char(2));  // minimum code size
  std::vector<int> codes{4};
  for (size_t i = 0; i < pixels.size(); ++i) {
    codes.push_back(pixels[i]);
    if (i % 2 == 1) codes.push_back(4);
  }
  codes.push_back(5);
  QByteArray packed;
  uint32_t acc = 0;
  int bits = 0;
  for (int c : codes) {
    acc |= uint32_t(c) << bits;
    bits += 3;
    while (bits >= 8) {
      packed.append(char(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) packed.append(char(acc & 0xFF));
  for (qsizetype at = 0; at < packed.size(); at += 255) {
    const QByteArray block = packed.mid(at, 255);
    b.append(char(block.size()));
    b.append(block);
  }
  b.append('\0');
  b.append(';');
  return b;
}

inline uint32_t Crc32(const QByteArray& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : data) {
    crc ^= uint8_t(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void PutPngChunk(QByteArray& b, const char* type, const QByteArray& data) {
  QByteArray chunk(type);
  chunk.append(data);
  PutBE32(b, uint32_t(data.size()));
  b.append(chunk);
  PutBE32(b, Crc32(chunk));
}

// A PNG declaring w x h whose pixel data is a few bytes of nothing: readers
// learn the size from it, and decoding it fails.
inline QByteArray PngDeclaring(uint32_t w, uint32_t h) {
  QByteArray b("\x89PNG\r\n\x1A\n", 8);
  QByteArray header;
  PutBE32(header, w);
  PutBE32(header, h);
  header.append("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  PutPngChunk(b, "IHDR", header);
  PutPngChunk(b, "IDAT", QByteArray("\x78\x9C\x03\x00", 4));
  PutPngChunk(b, "IEND", QByteArray());
  return b;
}

// A JPEG, sequential or progressive, whose frame header says w x h instead of its own size.
inline QByteArray JpegDeclaring(QByteArray jpeg, uint16_t w, uint16_t h) {
  qsizetype sof = jpeg.indexOf("\xFF\xC0");
  if (sof < 0) sof = jpeg.indexOf("\xFF\xC2");
  if (sof < 0) return jpeg;
  jpeg[sof + 5] = char(h >> 8);
  jpeg[sof + 6] = char(h & 0xFF);
  jpeg[sof + 7] = char(w >> 8);
  jpeg[sof + 8] = char(w & 0xFF);
  return jpeg;
}

// The JPEG with a second, different picture stored as its Exif thumbnail.
inline QByteArray WithExifThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail) {
  QByteArray tiff("II*\0", 4);
  Put32(tiff, 8);
  Put16(tiff, 0);   // IFD0: no entries
  Put32(tiff, 14);  // next IFD: IFD1 right behind
  Put16(tiff, 2);
  const uint32_t dataAt = 14 + 2 + 2 * 12 + 4;
  Put16(tiff, 0x0201);  // JPEGInterchangeFormat
  Put16(tiff, 4);
  Put32(tiff, 1);
  Put32(tiff, dataAt);
  Put16(tiff, 0x0202);  // JPEGInterchangeFormatLength
  Put16(tiff, 4);
  Put32(tiff, 1);
  Put32(tiff, uint32_t(thumbnail.size()));
  Put32(tiff, 0);
  tiff.append(thumbnail);
  QByteArray app1("\xFF\xE1", 2);
  PutBE16(app1, uint32_t(2 + 6 + tiff.size()));
  app1.append(QByteArray("Exif\0\0", 6));
  app1.append(tiff);
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A little-endian TIFF header with one 8-bit grey strip declaring w x h.
inline QByteArray TiffDeclaring(uint32_t w, uint32_t h) {
  QByteArray b("II*\0", 4);
  Put32(b, 8);
  const uint16_t entries = 8;
  Put16(b, entries);
  const uint32_t dataAt = 8 + 2 + entries * 12 + 4;
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    Put16(b, tag);
    Put16(b, type);
    Put32(b, 1);
    Put32(b, value);
  };
  entry(256, 4, w);       // ImageWidth
  entry(257, 4, h);       // ImageLength
  entry(258, 3, 8);       // BitsPerSample
  entry(259, 3, 1);       // no compression
  entry(262, 3, 1);       // black is zero
  entry(273, 4, dataAt);  // StripOffsets
  entry(278, 4, h);       // RowsPerStrip
  entry(279, 4, 16);      // StripByteCounts
  Put32(b, 0);
  b.append(QByteArray(16, '\x80'));
  return b;
}

// Windows metafile records: a builder that lays them out with their sizes.
struct Wmf {
  QByteArray records;
  uint32_t maxRecordWords = 0;
  uint16_t objects = 0;
  void Record(uint16_t function, const std::vector<int16_t>& params) {
    const uint32_t words = uint32_t(3 + params.size());
    Put32(records, words);
    Put16(records, function);
    for (int16_t p : params) Put16(records, uint16_t(p));
    maxRecordWords = std::max(maxRecordWords, words);
  }
  void Window(int x, int y, int w, int h) {
    Record(0x020B, {int16_t(y), int16_t(x)});  // SetWindowOrg
    Record(0x020C, {int16_t(h), int16_t(w)});  // SetWindowExt
  }
  // A solid rectangle without an outline: a null pen and a solid brush.
  void FilledRect(uint32_t colorRef, int left, int top, int right, int bottom) {
    Record(0x02FA, {5, 0, 0, 0, 0});  // CreatePenIndirect, null pen
    Record(0x012D, {int16_t(objects++)});
    Record(0x02FC, {0, int16_t(colorRef & 0xFFFF), int16_t(colorRef >> 16), 0});  // CreateBrushIndirect
    Record(0x012D, {int16_t(objects++)});
    Record(0x041B, {int16_t(bottom), int16_t(right), int16_t(top), int16_t(left)});
  }
  // The metafile, with the placeable header giving its frame when inch > 0.
  QByteArray File(int left, int top, int right, int bottom, int inch) const {
    QByteArray body = records;
    Put32(body, 3);  // end record
    Put16(body, 0);
    QByteArray head;
    Put16(head, 1);
    Put16(head, 9);
    Put16(head, 0x300);
    Put32(head, uint32_t((18 + body.size()) / 2));
    Put16(head, objects);
    Put32(head, std::max<uint32_t>(maxRecordWords, 3));
    Put16(head, 0);
    if (inch <= 0) return head + body;
    QByteArray placeable;
    Put32(placeable, 0x9AC6CDD7u);
    Put16(placeable, 0);
    for (int v : {left, top, right, bottom}) Put16(placeable, uint16_t(int16_t(v)));
    Put16(placeable, uint16_t(inch));
    Put32(placeable, 0);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(placeable[i]) | uint8_t(placeable[i + 1]) << 8);
    Put16(placeable, sum);
    return placeable + head + body;
  }
};

// Enhanced metafile records after an 88-byte header.
struct Emf {
  QByteArray records;
  int count = 1;
  void Record(uint32_t type, const std::vector<uint32_t>& params) {
    Put32(records, type);
    Put32(records, uint32_t(8 + 4 * params.size()));
    for (uint32_t p : params) Put32(records, p);
    ++count;
  }
  void FilledRect(uint32_t colorRef, int left, int top, int right, int bottom) {
    Record(39, {1, 0, colorRef, 0});  // CreateBrushIndirect into handle 1
    Record(37, {1});                  // SelectObject
    Record(37, {0x80000008u});        // SelectObject: the stock null pen
    Record(43, {uint32_t(left), uint32_t(top), uint32_t(right), uint32_t(bottom)});  // Rectangle
  }
  // The file, whose inclusive device bounds are (0, 0) to (w - 1, h - 1).
  QByteArray File(int w, int h) const {
    QByteArray body = records;
    Put32(body, 14);  // end record
    Put32(body, 20);
    Put32(body, 0);
    Put32(body, 16);
    Put32(body, 20);
    QByteArray head;
    Put32(head, 1);
    Put32(head, 88);
    for (int v : {0, 0, w - 1, h - 1}) Put32(head, uint32_t(v));
    // The frame in hundredths of a millimetre at 96 pixels per inch.
    for (int v : {0, 0, (w - 1) * 2540 / 96, (h - 1) * 2540 / 96}) Put32(head, uint32_t(v));
    Put32(head, 0x464D4520u);
    Put32(head, 0x10000);
    Put32(head, uint32_t(88 + body.size()));
    Put32(head, uint32_t(count + 1));
    Put16(head, 2);
    Put16(head, 0);
    Put32(head, 0);
    Put32(head, 0);
    Put32(head, 0);
    Put32(head, 1024);  // reference device: 1024 x 768 pixels on 271 x 203 mm
    Put32(head, 768);
    Put32(head, 271);
    Put32(head, 203);
    return head + body;
  }
};

inline const uint8_t* Bytes(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

}  // namespace fixtures

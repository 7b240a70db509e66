// Writes small valid icon, cursor and palette files, clipboard bitmaps and
// image files of every kind the import reads into the corpus folders given on
// the command line, so each fuzzer starts from real input.
#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/cIcon.h"
#include "imaging/cPalette.h"
#include "platform/Clipboard.h"
#include "platform/DibBlock.h"
#include "tests/support/ImageBombs.h"
#include "tests/support/ImageFixtures.h"

namespace {

// Opens in binary mode so bytes go out unchanged. A failed open, a short write or a failed close
// each count as failure, and the file is closed even after a short write.
bool Write(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// Adds one format per listed depth, each one pixel wider than the last at the same height. For
// example, mixed.ico with side 3 gets 3x3 at 1 bit, 4x3 at 4, 5x3 at 24 and 6x3 at 32. A negative
// AddFormat result is a refusal.
bool WriteIcon(const std::string& dir, const char* name, int type, std::initializer_list<int> depths, int side) {
  cIcon doc;
  doc.SetResourceType(type);
  int w = side;
  for (int bpp : depths) {
    if (doc.AddFormat(int16_t(w), int16_t(side), bpp) < 0) return false;
    w += 1;
  }
  // Only cursors get a hot spot, set to (3, 2) on the first format.
  if (type == rtCursor) {
    doc.SetHotSpotX(0, 3);
    doc.SetHotSpotY(0, 2);
  }
  std::vector<uint8_t> bytes;
  return doc.SaveToMemory(bytes) && Write(dir + "/" + name, bytes.data(), bytes.size());
}

// A 32-bit icon whose image ends with its colour rows, as some writers leave the mask out.
bool WriteMasklessIcon(const std::string& dir) {
  cIcon doc;
  if (doc.AddFormat(6, 5, 32) < 0) return false;
  // Fills the colour pixels with i * 29 wrapped to a byte, so the seed is not all zero.
  for (int i = 0; i < doc.oXORDIB(0).Size(); ++i) doc.oXORDIB(0).lpBits()[i] = uint8_t(i * 29);
  std::vector<uint8_t> bytes;
  if (!doc.SaveToMemory(bytes)) return false;
  // The colour-only image is the 40-byte header plus 6 x 5 pixels of 4 bytes, 160 bytes in all.
  const uint32_t colourOnly = 40 + 6 * 5 * 4;
  // Offset 14 is 8 bytes into the first directory entry after the 6-byte file header, the entry's
  // image byte count in the icon file layout. It is rewritten little-endian to the colour-only
  // size.
  for (int i = 0; i < 4; ++i) bytes[6 + 8 + size_t(i)] = uint8_t(colourOnly >> (8 * i));
  // Keeps the 6-byte header, the 16-byte entry and the colour rows, 182 bytes, and drops the mask.
  // This relies on the image starting right after the single entry.
  bytes.resize(22 + colourOnly);
  return Write(dir + "/nomask.ico", bytes.data(), bytes.size());
}

bool WritePalette(const std::string& dir, const char* name, cPalette& pal) {
  std::string text;
  return pal.SaveToJASCText(text) && Write(dir + "/" + name, text.data(), text.size());
}

// Clipboard seeds start with the byte that tells the fuzzer their kind.
bool WriteClipboardSeed(const std::string& dir, const std::string& name, platform::ClipboardBytes kind,
                        const uint8_t* data, size_t size) {
  // The fuzzer takes its first byte modulo 3 as the kind and passes the rest to the reader.
  std::vector<uint8_t> seed(1, uint8_t(kind));
  seed.insert(seed.end(), data, data + size);
  return Write(dir + "/" + name, seed.data(), seed.size());
}

// A packed block and a bitmap file of a small patterned bitmap of each depth.
bool WriteBlockSeeds(const std::string& dir) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    platform::BITMAPINFOHEADER h;
    h.biWidth = 5;
    h.biHeight = 3;
    h.biBitCount = uint16_t(bpp);
    // Sized as ScanlineBytes times three rows, the same product the clipboard fuzzer requires of
    // what the reader gives back.
    std::vector<uint8_t> bits(size_t(platform::ScanlineBytes(5, bpp) * 3));
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(i * 37);
    h.biSizeImage = uint32_t(bits.size());
    // Indexed depths carry a full table of 2, 16 or 256 entries, while 24 and 32 bits carry none.
    const int entries = bpp <= 8 ? 1 << bpp : 0;
    std::vector<platform::RGBQUAD> table(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) table[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
    const std::vector<uint8_t> block = platform::PackDibBlock(h, table.data(), entries, bits.data(), bits.size());
    // The bitmap file wraps the same block, so each depth gives a .dib and a .bmp seed with the
    // same pixels.
    const std::vector<uint8_t> file = platform::PackBitmapFile(block, entries);
    const std::string depth = std::to_string(bpp);
    if (!WriteClipboardSeed(dir, depth + "bit.dib", platform::ClipboardBytes::Dib, block.data(), block.size()) ||
        !WriteClipboardSeed(dir, depth + "bit.bmp", platform::ClipboardBytes::Bmp, file.data(), file.size()))
      return false;
  }
  return true;
}

// Files that Qt's decoders read: PNG with alpha, 1-bit PNG, and a BMP of its own layout.
bool WriteImageSeeds(const std::string& dir) {
  // Alpha runs from 50 to 170 across the columns, so the PNG keeps an alpha channel.
  QImage argb(4, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) argb.setPixel(x, y, qRgba(x * 60, y * 90, 200, 50 + x * 40));
  QImage mono(9, 2, QImage::Format_Mono);
  // Sets every pixel of the 1-bit image to index 1.
  mono.fill(1);
  // The entries hold references to argb and mono, which live until this function returns.
  const struct {
    const char* name;
    const QImage& image;
    const char* format;
    platform::ClipboardBytes kind;
  } seeds[] = {{"argb.png", argb, "PNG", platform::ClipboardBytes::Png},
               {"mono.png", mono, "PNG", platform::ClipboardBytes::Png},
               {"qt.bmp", argb, "BMP", platform::ClipboardBytes::Bmp}};
  for (const auto& s : seeds) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    // Encodes into the byte array through a QBuffer, so nothing touches the disk before Write.
    buf.open(QIODevice::WriteOnly);
    if (!s.image.save(&buf, s.format) ||
        !WriteClipboardSeed(dir, s.name, s.kind, reinterpret_cast<const uint8_t*>(bytes.constData()),
                            size_t(bytes.size())))
      return false;
  }
  return true;
}

// One small file of each kind the import reads, with what makes that kind
// (transparency, a palette, a placeable frame) in use.
bool WriteImportSeeds(const std::string& dir) {
  QImage argb(5, 4, QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) argb.setPixel(x, y, qRgba(x * 50, y * 60, 120, 40 + x * 50));
  // The same pixels without alpha, for the JPEG and BMP seeds.
  const QImage rgb = argb.convertToFormat(QImage::Format_RGB32);
  fixtures::Wmf wmf;
  wmf.Window(0, 0, 40, 20);
  wmf.FilledRect(0xFFE0C0, 0, 0, 20, 20);
  fixtures::Emf emf;
  emf.FilledRect(0x00A000, 0, 0, 10, 5);
  cIcon icon;
  // Two formats of different size and depth, 16x16 at 8 bits and 32x32 at 32.
  icon.AddFormat(16, 16, 8);
  icon.AddFormat(32, 32, 32);
  std::vector<uint8_t> ico;
  if (!icon.SaveToMemory(ico)) return false;
  const struct {
    const char* name;
    QByteArray bytes;
  } seeds[] = {
      {"argb.png", fixtures::Encode(argb, "PNG")},
      {"photo.jpg", fixtures::Encode(rgb, "JPG")},
      {"rgb.bmp", fixtures::Encode(rgb, "BMP")},
      {"argb.tif", fixtures::Encode(argb, "TIFF")},
      {"progressive.jpg", fixtures::GreyJpegOfScans(8, true, 16)},
      {"jpeg.tif", fixtures::JpegInTiff(fixtures::GreyJpegOfScans(6, false, 16), 16)},
      {"transparent.gif", fixtures::Gif(4, 3, {0xFF0000, 0x00FF00}, {0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0}, 1)},
      {"two.ico", QByteArray(reinterpret_cast<const char*>(ico.data()), qsizetype(ico.size()))},
      {"placeable.wmf", wmf.File(0, 0, 40, 20, 96)},
      {"drawing.emf", emf.File(20, 10)},
  };
  // An empty encoding counts as failure, so a fixture that produced nothing stops the run instead
  // of leaving an empty seed.
  for (const auto& s : seeds)
    if (s.bytes.isEmpty() || !Write(dir + "/" + s.name, s.bytes.constData(), size_t(s.bytes.size()))) return false;
  return true;
}

}  // namespace

// Takes the four corpus folders in a fixed order. It returns 2 on a wrong argument count, 1 if any
// seed failed and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s ICON_CORPUS PALETTE_CORPUS CLIPBOARD_CORPUS IMPORT_CORPUS\n", argv[0]);
    return 2;
  }
  const std::string icons = argv[1], palettes = argv[2], clipboard = argv[3], imports = argv[4];
  // Each && chain stops at the first failed write, so no later seed is written after one fails.
  bool ok = WriteIcon(icons, "1bit.ico", rtIcon, {1}, 8) && WriteIcon(icons, "4bit.ico", rtIcon, {4}, 8) &&
            WriteIcon(icons, "8bit.ico", rtIcon, {8}, 4) && WriteIcon(icons, "24bit.ico", rtIcon, {24}, 5) &&
            WriteIcon(icons, "32bit.ico", rtIcon, {32}, 6) && WriteIcon(icons, "mixed.ico", rtIcon, {1, 4, 24, 32}, 3) &&
            WriteIcon(icons, "hotspot.cur", rtCursor, {4, 32}, 7) && WriteMasklessIcon(icons);
  cPalette grey, ega, xp;
  grey.CreateGreyScale(0);
  ega.CreateEGA();
  xp.CreateWindowXPBasic();
  cPalette empty;
  empty.Initialize(0);
  ok = ok && WritePalette(palettes, "grey.pal", grey) && WritePalette(palettes, "ega.pal", ega) &&
       WritePalette(palettes, "xp.pal", xp) && WritePalette(palettes, "empty.pal", empty);
  // Block and image seeds share one folder, because the clipboard fuzzer reads each seed's kind
  // from its first byte.
  ok = ok && WriteBlockSeeds(clipboard) && WriteImageSeeds(clipboard);
  ok = ok && WriteImportSeeds(imports);
  return ok ? 0 : 1;
}

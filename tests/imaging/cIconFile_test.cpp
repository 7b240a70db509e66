// Icon and cursor files: files built byte by byte from the file layout must
// read and save back unchanged, hostile files must fail with the document
// cleared, and Qt's own ICO codec must agree with ours on pixels and
// transparency.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/cIcon.h"
#include "imaging/cPalette.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

struct Img {
  int w, h, bpp;
  uint16_t planes = 1;     // hot spot X of a cursor
  int bitCount = -1;       // hot spot Y of a cursor; -1: the depth
  uint32_t clrUsed = 0;    // must not shorten the table
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  bool mask = true;        // false: the image ends with its colour rows
};

// An image that leaves its mask out, as some writers do.
Img WithoutMask(int w, int h, int bpp) {
  Img i{w, h, bpp};
  i.mask = false;
  return i;
}

int64_t Stride(int w, int bpp) { return ((int64_t(w) * bpp + 31) / 32) * 4; }
int64_t TableBytes(int bpp) { return bpp <= 8 ? 4 * (int64_t(1) << bpp) : 0; }
int64_t ImageBytes(const Img& i) {
  return 40 + TableBytes(i.bpp) + i.h * Stride(i.w, i.bpp) + (i.mask ? i.h * Stride(i.w, 1) : 0);
}

// A file laid out from the documented layout alone, independent of the writer;
// table, pixels and mask are filled with a byte pattern (padding included).
Bytes BuildFile(uint16_t type, const std::vector<Img>& images, uint16_t reserved = 0) {
  const size_t n = images.size();
  size_t total = 6 + 16 * n;
  for (const Img& i : images) total += size_t(ImageBytes(i));
  Bytes b(total, 0);
  Put16(b, 0, reserved);
  Put16(b, 2, type);
  Put16(b, 4, uint16_t(n));
  size_t offset = 6 + 16 * n;
  uint32_t seed = 12345;
  for (size_t k = 0; k < n; ++k) {
    const Img& i = images[k];
    const size_t e = 6 + 16 * k;
    b[e] = uint8_t(i.w);
    b[e + 1] = uint8_t(i.h);
    Put16(b, e + 4, i.planes);
    Put16(b, e + 6, uint16_t(i.bitCount < 0 ? i.bpp : i.bitCount));
    Put32(b, e + 8, uint32_t(ImageBytes(i)));
    Put32(b, e + 12, uint32_t(offset));
    Put32(b, offset, 40);
    Put32(b, offset + 4, uint32_t(i.w));
    Put32(b, offset + 8, uint32_t(2 * i.h));
    Put16(b, offset + 12, 1);
    Put16(b, offset + 14, uint16_t(i.bpp));
    Put32(b, offset + 16, i.compression);
    Put32(b, offset + 20, i.sizeImage);
    Put32(b, offset + 32, i.clrUsed);
    for (size_t p = offset + 40; p < offset + size_t(ImageBytes(i)); ++p) {
      seed = seed * 1103515245u + 12345u;
      b[p] = uint8_t(seed >> 16);
    }
    offset += size_t(ImageBytes(i));
  }
  return b;
}

Bytes Save(const cIcon& doc) {
  Bytes out;
  EXPECT_TRUE(doc.SaveToMemory(out));
  return out;
}

bool Load(cIcon& doc, const Bytes& b) { return doc.LoadFromMemory(b.data(), b.size()); }

void ExpectCleared(const cIcon& doc, int type) {
  EXPECT_EQ(doc.Count(), 0);
  EXPECT_EQ(doc.ImagesSize(), 0);
  EXPECT_EQ(doc.ResourceType(), type);
  Bytes out;
  EXPECT_FALSE(doc.SaveToMemory(out));  // not loaded
}

// The colour a viewer shows for a pixel: 0xAARRGGBB with alpha 0 for transparent.
uint32_t ShownColour(const cIcon& doc, int n, int x, int y) {
  const platform::DibSection& c = *doc.oXORDIB(n).hDIB();
  if (c.BPP() == 32) return c.Value(x, y);
  if (doc.oANDDIB(n).hDIB()->Value(x, y) != 0) return 0;
  return 0xFF000000u | c.ColorOfValue(c.Value(x, y));
}

std::string TempPath(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdString(); }

}  // namespace

TEST(cIconFile, CreatedFormatSavesTheDocumentedBytes) {
  cIcon doc;
  ASSERT_EQ(doc.AddFormat(32, 32, 8), 0);
  const Bytes b = Save(doc);
  ASSERT_EQ(b.size(), 2238u);
  EXPECT_EQ(Get16(b, 0), 0);
  EXPECT_EQ(Get16(b, 2), 1);
  EXPECT_EQ(Get16(b, 4), 1);
  const uint8_t entry[16] = {32, 32, 0, 0, 1, 0, 8, 0, 0xA8, 0x08, 0, 0, 22, 0, 0, 0};  // 2216 at 22
  EXPECT_EQ(0, std::memcmp(b.data() + 6, entry, 16));
  EXPECT_EQ(Get32(b, 22), 40u);
  EXPECT_EQ(Get32(b, 26), 32u);
  EXPECT_EQ(Get32(b, 30), 64u);
  EXPECT_EQ(Get16(b, 34), 1);
  EXPECT_EQ(Get16(b, 36), 8);
  for (size_t i = 38; i < 62; ++i) EXPECT_EQ(b[i], 0) << i;
  cPalette spectrum;
  spectrum.CreateSpectrum();
  EXPECT_EQ(0, std::memcmp(b.data() + 62, spectrum.lpPalette(), 1024));
  for (size_t i = 62 + 1024; i < 62 + 2048; ++i) ASSERT_EQ(b[i], 15) << i;
  for (size_t i = 62 + 2048; i < b.size(); ++i) ASSERT_EQ(b[i], 0xFF) << i;
}

TEST(cIconFile, CursorSavesTypeAndHotSpot) {
  cIcon doc;
  doc.SetResourceType(rtCursor);
  ASSERT_EQ(doc.AddFormat(32, 32, 1), 0);
  EXPECT_EQ(Get16(Save(doc), 10), 0);
  doc.SetHotSpotX(0, 5);
  doc.SetHotSpotY(0, 31);
  const Bytes b = Save(doc);
  EXPECT_EQ(Get16(b, 2), 2);
  EXPECT_EQ(Get16(b, 10), 5);
  EXPECT_EQ(Get16(b, 12), 31);
  cIcon back;
  ASSERT_TRUE(Load(back, b));
  EXPECT_EQ(back.ResourceType(), rtCursor);
  EXPECT_EQ(back.HotSpotX(0), 5);
  EXPECT_EQ(back.HotSpotY(0), 31);
}

TEST(cIconFile, ValidFilesReadAndSaveBackUnchanged) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"every depth", BuildFile(1, {{16, 16, 1}, {16, 16, 4}, {16, 16, 8}, {16, 16, 24}, {16, 16, 32}})},
      {"odd sizes", BuildFile(1, {{1, 1, 1}, {3, 7, 4}, {33, 2, 24}, {64, 5, 32}})},
      {"256 pixels, size bytes 0", BuildFile(1, {{256, 256, 1}})},
      {"cursor with hot spot", BuildFile(2, {{32, 32, 4, 7, 9}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cIcon doc;
    ASSERT_TRUE(Load(doc, c.file));
    EXPECT_EQ(Save(doc), c.file);
  }

  // The pixels, table and mask land where the layout puts them.
  const Bytes f = BuildFile(1, {{3, 2, 4}});
  cIcon doc;
  ASSERT_TRUE(Load(doc, f));
  ASSERT_EQ(doc.Count(), 1);
  EXPECT_EQ(doc.Width(0), 3);
  EXPECT_EQ(doc.Height(0), 2);
  EXPECT_EQ(doc.BPP(0), 4);
  EXPECT_EQ(doc.FormatKey(0), "00300204");
  uint8_t table[64];
  doc.oXORDIB(0).GetPalette(table);
  EXPECT_EQ(0, std::memcmp(table, f.data() + 22 + 40, 64));
  EXPECT_EQ(0, std::memcmp(doc.oXORDIB(0).lpBits(), f.data() + 22 + 40 + 64, 8));
  EXPECT_EQ(0, std::memcmp(doc.oANDDIB(0).lpBits(), f.data() + 22 + 40 + 64 + 8, 8));
  uint8_t mono[8];
  doc.oANDDIB(0).GetPalette(mono);
  const uint8_t blackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_EQ(0, std::memcmp(mono, blackWhite, 8));
}

TEST(cIconFile, LoadSortsByFormatAndSaveFollowsTheSort) {
  const Bytes f = BuildFile(1, {{32, 32, 8}, {16, 16, 8}});
  cIcon doc;
  ASSERT_TRUE(Load(doc, f));
  EXPECT_EQ(doc.Width(0), 16);
  EXPECT_EQ(doc.Width(1), 32);
  const Bytes b = Save(doc);
  ASSERT_EQ(b.size(), f.size());
  EXPECT_EQ(Get32(b, 6 + 12), 38u);  // the 16 x 16 image right after the directory
  EXPECT_EQ(b[6], 16);
  EXPECT_EQ(b[22], 32);
  const size_t small = size_t(ImageBytes({16, 16, 8}));
  EXPECT_EQ(0, std::memcmp(b.data() + 38, f.data() + 38 + ImageBytes({32, 32, 8}), small));

  cIcon unsorted;
  ASSERT_TRUE(unsorted.LoadFromMemory(f.data(), f.size(), false));
  EXPECT_EQ(unsorted.Width(0), 32);
  EXPECT_EQ(Save(unsorted), f);
}

TEST(cIconFile, HeaderFieldsBeyondSizeAndDepthAreIgnored) {
  // Colours used 16 at 8 bits still means a 256-entry table; compression and
  // image size are ignored and written back as 0.
  const Bytes f = BuildFile(1, {{8, 8, 8, 1, -1, 16, 3, 999}});
  cIcon doc;
  ASSERT_TRUE(Load(doc, f));
  uint8_t table[1024];
  doc.oXORDIB(0).GetPalette(table);
  EXPECT_EQ(0, std::memcmp(table, f.data() + 22 + 40, 1024));
  Bytes expected = f;
  Put32(expected, 22 + 16, 0);
  Put32(expected, 22 + 20, 0);
  Put32(expected, 22 + 32, 0);
  EXPECT_EQ(Save(doc), expected);
}

TEST(cIconFile, SaveWritesTheSizesActuallyWritten) {
  // Another program's directory with byte counts that do not match the images:
  // the saved directory must describe the images it precedes.
  Bytes f = BuildFile(1, {{16, 16, 4}, {32, 32, 4}});
  Put32(f, 6 + 8, 10);
  Put32(f, 22 + 8, 5000);
  f.resize(f.size() + 5000, 0);  // keeps the overstated count inside the file
  cIcon doc;
  ASSERT_TRUE(Load(doc, f));
  const Bytes b = Save(doc);
  const uint32_t size0 = uint32_t(ImageBytes({16, 16, 4})), size1 = uint32_t(ImageBytes({32, 32, 4}));
  EXPECT_EQ(Get32(b, 6 + 8), size0);
  EXPECT_EQ(Get32(b, 6 + 12), 38u);
  EXPECT_EQ(Get32(b, 22 + 8), size1);
  EXPECT_EQ(Get32(b, 22 + 12), 38u + size0);
  EXPECT_EQ(b.size(), 38u + size0 + size1);
  EXPECT_EQ(0, std::memcmp(b.data() + 38, f.data() + 38, b.size() - 38));
  cIcon back;
  ASSERT_TRUE(Load(back, b));
  EXPECT_EQ(Save(back), b);
}

TEST(cIconFile, FormatsWithEqualKeysKeepTheirDirectoryOrder) {
  // Only a malformed file holds two formats of one size and depth; the sort
  // must neither lose nor reorder them, whatever other keys lie between.
  const Bytes f = BuildFile(1, {{16, 16, 8}, {16, 16, 8}, {8, 8, 8}, {16, 16, 8}});
  const size_t pixels = 40 + 1024, size16 = size_t(ImageBytes({16, 16, 8}));
  const size_t first = 6 + 16 * 4;
  const size_t images[3] = {first, first + size16, first + 2 * size16 + size_t(ImageBytes({8, 8, 8}))};
  cIcon doc;
  ASSERT_TRUE(Load(doc, f));
  ASSERT_EQ(doc.Count(), 4);
  EXPECT_EQ(doc.Width(0), 8);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(doc.Width(k + 1), 16);
    EXPECT_EQ(0, std::memcmp(doc.oXORDIB(k + 1).lpBits(), f.data() + images[k] + pixels, 256));
  }
  cIcon back;
  ASSERT_TRUE(Load(back, Save(doc)));
  EXPECT_EQ(Save(back), Save(doc));
}

TEST(cIconFile, ImagesWithoutAMaskAt32BitsLoadWithTheMaskRebuiltFromAlpha) {
  // As the Python imaging library writes them: the byte count and the file end with the colour rows.
  Bytes f = BuildFile(1, {WithoutMask(4, 2, 32)});
  ASSERT_EQ(f.size(), 22u + 40 + 32);
  const uint32_t px[8] = {0x64000000u, 0xC8000000u, 0x0500000Au, 0x00465032u,
                          0x7F000000u, 0x80000000u, 0xFF123456u, 0x00000000u};
  const uint32_t colour[8] = {0x64000000u, 0xC8000000u, 0x0500000Au, 0x00000000u,
                              0x7F000000u, 0x80000000u, 0xFF123456u, 0x00000000u};
  const uint32_t mask[8] = {1, 0, 0, 1, 1, 0, 0, 1};
  for (int i = 0; i < 8; ++i) Put32(f, 22 + 40 + 4 * size_t(i), px[i]);  // bottom row first
  cIcon doc;
  ASSERT_TRUE(Load(doc, f));
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const int x = i % 4, y = 1 - i / 4;
    EXPECT_EQ(doc.oXORDIB(0).hDIB()->Value(x, y), colour[i]);
    EXPECT_EQ(doc.oANDDIB(0).hDIB()->Value(x, y), mask[i]);
  }
  // Saved with the full layout: the rebuilt mask follows the colour rows.
  const Bytes b = Save(doc);
  ASSERT_EQ(b.size(), 22 + size_t(cIcon::FormatByteCount(4, 2, 32)));
  EXPECT_EQ(Get32(b, 6 + 8), uint32_t(cIcon::FormatByteCount(4, 2, 32)));
  EXPECT_EQ(Get32(b, 22 + 40 + 32), 0x90u);      // bottom row: bits 1 0 0 1, padded to 4 bytes
  EXPECT_EQ(Get32(b, 22 + 40 + 32 + 4), 0x90u);  // top row
  cIcon back;
  ASSERT_TRUE(Load(back, b));
  EXPECT_EQ(Save(back), b);

  // Several such images in a row, all opaque: each mask comes from its own
  // alpha, not from the bytes of the image behind it.
  Bytes pair = BuildFile(1, {WithoutMask(16, 16, 32), WithoutMask(8, 8, 32)});
  const size_t at[2] = {6 + 32 + 40, 6 + 32 + size_t(ImageBytes(WithoutMask(16, 16, 32))) + 40};
  const size_t count[2] = {256, 64};
  for (int k = 0; k < 2; ++k)
    for (size_t i = 0; i < count[k]; ++i) pair[at[k] + 4 * i + 3] = 255;
  ASSERT_TRUE(Load(doc, pair));
  ASSERT_EQ(doc.Count(), 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const cDIB& m = doc.oANDDIB(k);
    for (int i = 0; i < m.Size(); ++i) ASSERT_EQ(m.lpBits()[i], 0) << i;
  }
}

TEST(cIconFile, OtherImagesThatEndEarlyAreRefused) {
  const int64_t colourOnly32 = 40 + 4 * Stride(4, 32);
  auto cut = [](Bytes b, int64_t bytesInRes, int64_t fileEnd) {
    Put32(b, 6 + 8, uint32_t(bytesInRes));
    b.resize(size_t(fileEnd));
    return b;
  };
  const Bytes full32 = BuildFile(1, {{4, 4, 32}});
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"32 bits, one colour byte short", cut(full32, colourOnly32 - 1, 22 + colourOnly32 - 1)},
      {"32 bits, part of a mask", cut(full32, colourOnly32 + 4, 22 + colourOnly32 + 4)},
      {"32 bits, file cut inside the colour rows", cut(full32, colourOnly32, 22 + colourOnly32 - 1)},
      {"24 bits without a mask", BuildFile(1, {WithoutMask(4, 4, 24)})},
      {"8 bits without a mask", BuildFile(1, {WithoutMask(4, 4, 8)})},
      {"1 bit without a mask", BuildFile(1, {WithoutMask(4, 4, 1)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cIcon doc;
    EXPECT_FALSE(Load(doc, c.file));
    ExpectCleared(doc, rtIcon);
  }
}

TEST(cIconFile, HostileFilesFailWithTheDocumentCleared) {
  const Bytes good = BuildFile(1, {{16, 16, 8}});
  const size_t img = 22;  // first image header
  auto with = [&](auto edit) {
    Bytes b = good;
    edit(b);
    return b;
  };
  Bytes png = good;
  const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::memcpy(png.data() + img, sig, 8);
  // Many entries sharing one image would turn a small file into a large allocation.
  Bytes shared(6 + 16 * 200, 0);
  Put16(shared, 2, 1);
  Put16(shared, 4, 200);
  const Bytes big = BuildFile(1, {{256, 256, 32}});
  for (int k = 0; k < 200; ++k) std::memcpy(shared.data() + 6 + 16 * k, big.data() + 6, 16);
  for (int k = 0; k < 200; ++k) Put32(shared, 6 + 16 * size_t(k) + 12, uint32_t(shared.size()));
  shared.insert(shared.end(), big.begin() + 22, big.end());

  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"header cut short", {0, 0, 1, 0, 1}},
      {"type 0", with([](Bytes& b) { Put16(b, 2, 0); })},
      {"type 3", with([](Bytes& b) { Put16(b, 2, 3); })},
      {"type 0xFFFF", with([](Bytes& b) { Put16(b, 2, 0xFFFF); })},
      {"zero count", with([](Bytes& b) { Put16(b, 4, 0); })},
      {"negative count", with([](Bytes& b) { Put16(b, 4, 0x8000); })},
      {"count larger than the file", with([](Bytes& b) { Put16(b, 4, 500); })},
      {"truncated directory", Bytes(good.begin(), good.begin() + 15)},
      {"offset past the end", with([&](Bytes& b) { Put32(b, 18, uint32_t(good.size())); })},
      {"offset far past the end", with([](Bytes& b) { Put32(b, 18, 0xFFFFFFF0u); })},
      {"header runs past the end", with([&](Bytes& b) { Put32(b, 18, uint32_t(good.size() - 39)); })},
      {"byte count past the end", with([](Bytes& b) { Put32(b, 14, 0x7FFFFFFFu); })},
      {"data overlaps the end", with([](Bytes& b) { Put32(b, 18, 23); })},
      {"header of 108 bytes", with([&](Bytes& b) { Put32(b, img, 108); })},
      {"PNG entry", png},
      {"width 0", with([&](Bytes& b) { Put32(b, img + 4, 0); })},
      {"width 257", with([&](Bytes& b) { Put32(b, img + 4, 257); })},
      {"huge width", with([&](Bytes& b) { Put32(b, img + 4, 0x7FFFFFFFu); })},
      {"negative width", with([&](Bytes& b) { Put32(b, img + 4, 0xFFFFFFF0u); })},
      {"height 1 gives no rows", with([&](Bytes& b) { Put32(b, img + 8, 1); })},
      {"negative height", with([&](Bytes& b) { Put32(b, img + 8, uint32_t(-32)); })},
      {"huge height", with([&](Bytes& b) { Put32(b, img + 8, 0x7FFFFFFEu); })},
      {"16-bit entry", with([&](Bytes& b) { Put16(b, img + 14, 16); })},
      {"0-bit entry", with([&](Bytes& b) { Put16(b, img + 14, 0); })},
      {"odd bit count", with([&](Bytes& b) { Put16(b, img + 14, 3); })},
      {"negative bit count", with([&](Bytes& b) { Put16(b, img + 14, 0xFFF8); })},
      {"mask one byte short", Bytes(good.begin(), good.end() - 1)},
      {"one image shared by 200 entries", shared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cIcon doc;
    doc.SetResourceType(rtCursor);
    ASSERT_EQ(doc.AddFormat(32, 32, 4), 0);
    EXPECT_FALSE(Load(doc, c.file));
    ExpectCleared(doc, rtCursor);
    // The document is usable again after the failure.
    EXPECT_EQ(doc.AddFormat(16, 16, 8), 0);
    EXPECT_EQ(Save(doc).size(), size_t(cIcon::FormatByteCount(16, 16, 8)) + 22);
  }
}

// Other readers refuse a reserved field other than 0: it is read past and
// always written as 0, also after a file that failed to load had set it.
TEST(cIconFile, TheReservedFieldIsAlwaysWrittenAsZero) {
  const Bytes odd = BuildFile(1, {{8, 8, 8}}, 0xBEEF);
  cIcon doc;
  ASSERT_TRUE(Load(doc, odd));
  EXPECT_EQ(Save(doc), BuildFile(1, {{8, 8, 8}}));

  // A PNG file named .ico: its signature lands where the reserved and type fields lie.
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R'};
  for (int type : {rtIcon, rtCursor}) {
    SCOPED_TRACE(type);
    cIcon failed;
    failed.SetResourceType(type);
    EXPECT_FALSE(Load(failed, png));
    ASSERT_EQ(failed.AddFormat(16, 16, 4), 0);
    const Bytes b = Save(failed);
    EXPECT_EQ(Get16(b, 0), 0);
    EXPECT_EQ(Get16(b, 2), type);
    cIcon back;
    ASSERT_TRUE(Load(back, b));
    EXPECT_EQ(back.ResourceType(), type);
    EXPECT_EQ(Save(back), b);
  }
}

TEST(cIconFile, EveryTruncationOfAValidFileFailsCleanly) {
  const Bytes f = BuildFile(2, {{5, 3, 1}, {4, 4, 4}, {3, 2, 24}, {2, 2, 32}});
  for (size_t n = 0; n < f.size(); ++n) {
    cIcon doc;
    doc.SetResourceType(rtIcon);
    ASSERT_FALSE(doc.LoadFromMemory(f.data(), n)) << n;
    ASSERT_EQ(doc.Count(), 0) << n;
    ASSERT_EQ(doc.ResourceType(), rtIcon) << n;
  }
  cIcon doc;
  EXPECT_TRUE(Load(doc, f));
}

TEST(cIconFile, FilesOnDisk) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = TempPath(dir, "a.ico");
  cIcon doc;
  doc.SetResourceType(rtCursor);
  EXPECT_FALSE(doc.LoadFromFile(TempPath(dir, "missing.ico")));
  ExpectCleared(doc, rtCursor);

  // Not loaded: the existing file is left untouched.
  {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
  }
  cIcon empty;
  EXPECT_FALSE(empty.SaveToFile(path));
  QFile check(QString::fromStdString(path));
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("keep me"));
  check.close();

  ASSERT_EQ(doc.AddFormat(24, 24, 24), 0);
  ASSERT_TRUE(doc.SaveToFile(path));
  cIcon back;
  ASSERT_TRUE(back.LoadFromFile(path));
  EXPECT_EQ(back.ResourceType(), rtCursor);
  EXPECT_EQ(Save(back), Save(doc));

  // A save that fails midway keeps the old file and leaves nothing behind.
  const Bytes before = Save(doc);
  ASSERT_TRUE(doc.oANDDIB(0).Create(8, 8, 1));  // a mask that no longer fits its format
  EXPECT_FALSE(doc.SaveToFile(path));
  cIcon again;
  ASSERT_TRUE(again.LoadFromFile(path));
  EXPECT_EQ(Save(again), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ico"});
}

// Qt's own ICO codec is an independent reader and writer of the same format.
TEST(cIconFile, QtReadsWhatWeWriteForEveryDepth) {
  ASSERT_TRUE(QImageReader::supportedImageFormats().contains("ico")) << "Qt's ico plugin is missing";
  QTemporaryDir dir;
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    cIcon doc;
    ASSERT_EQ(doc.AddFormat(20, 13, bpp), 0);
    cDIB& colour = doc.oXORDIB(0);
    platform::DibSection& c = *colour.hDIB();
    platform::DibSection& m = *doc.oANDDIB(0).hDIB();
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 20; ++x) {
        const uint32_t v = uint32_t(x * 7 + y * 13);
        if (bpp == 32) {
          // Opaque, clear and half-covered pixels; Qt keeps the alpha channel.
          const uint32_t a = (x + y) % 3 == 0 ? 0u : (x + y) % 3 == 1 ? 255u : 128u;
          c.SetValue(x, y, (a << 24) | (v * 0x010305u & 0xFFFFFF));
        } else {
          c.SetValue(x, y, bpp <= 8 ? v % (1u << bpp) : (v * 0x030507u) & 0xFFFFFF);
        }
        m.SetValue(x, y, (x * y) % 5 == 0 ? 1 : 0);
        if (bpp < 32 && m.Value(x, y) == 1) c.SetValue(x, y, 0);
      }
    const std::string path = TempPath(dir, ("d" + std::to_string(bpp) + ".ico").c_str());
    ASSERT_TRUE(doc.SaveToFile(path));
    QImageReader reader(QString::fromStdString(path), "ico");
    QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    img = img.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(img.width(), 20);
    ASSERT_EQ(img.height(), 13);
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 20; ++x) {
        const uint32_t ours = ShownColour(doc, 0, x, y);
        const uint32_t theirs = img.pixel(x, y);
        if (bpp == 24) {
          // Qt's reader shows 24-bit images opaque and drops their mask, so
          // only the colours can be compared (transparent pixels are black).
          ASSERT_EQ(theirs & 0xFFFFFF, c.Value(x, y)) << x << "," << y;
        } else if (bpp == 32 && (ours >> 24) != 255) {
          // Qt may premultiply on the way, so colours under partial alpha can differ slightly.
          ASSERT_EQ(theirs >> 24, ours >> 24) << x << "," << y;
        } else if ((ours >> 24) == 0) {
          ASSERT_EQ(theirs >> 24, 0u) << x << "," << y;
        } else {
          ASSERT_EQ(theirs, ours) << x << "," << y;
        }
      }
  }
}

TEST(cIconFile, WeReadWhatQtWrites) {
  QImage src(17, 9, QImage::Format_ARGB32);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x)
      src.setPixel(x, y, (x + y) % 2 ? qRgba(x * 15, y * 28, 200, 255) : qRgba(0, 0, 0, 0));
  QByteArray data;
  QBuffer buffer(&data);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  QImageWriter writer(&buffer, "ico");
  ASSERT_TRUE(writer.write(src)) << writer.errorString().toStdString();
  cIcon doc;
  ASSERT_TRUE(doc.LoadFromMemory(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())));
  ASSERT_EQ(doc.Count(), 1);
  ASSERT_EQ(doc.Width(0), 17);
  ASSERT_EQ(doc.Height(0), 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) {
      const uint32_t theirs = src.pixel(x, y), ours = ShownColour(doc, 0, x, y);
      if ((theirs >> 24) == 0) {
        ASSERT_EQ(ours >> 24, 0u) << x << "," << y;
      } else {
        ASSERT_EQ(ours, theirs) << x << "," << y;
      }
    }
}

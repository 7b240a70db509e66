#include "platform/ImageFile.h"

#include <gtest/gtest.h>
#include <link.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/ByteOrder.h"
#include "platform/FileIO.h"
#include "platform/ImageDecode.h"
#include "platform/ImageFileScan.h"
#include "platform/Metafile.h"
#include "support/ImageBombs.h"
#include "support/ImageFixtures.h"
#include "support/OneStripTiff.h"
#include "support/ProcessMemory.h"
#include "support/Sanitized.h"

using namespace platform;
using fixtures::Bytes;

namespace {

std::unique_ptr<GpImage> Load(const QByteArray& b, ImageStatus* status = nullptr) {
  return LoadImageFromMemory(Bytes(b), size_t(b.size()), status);
}

uint32_t At(const GpBitmap& b, int x, int y) { return b.Row(y)[x]; }

// A picture whose quarters differ, so a scaled copy shows where its pixels came from.
QImage Quarters(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, x < w / 2 ? (y < h / 2 ? 0xFFFF0000u : 0xFF00FF00u) : (y < h / 2 ? 0xFF0000FFu : 0x80FFFF00u));
  return img;
}

QByteArray RedLeftHalfWmf(int inch) {
  fixtures::Wmf wmf;
  wmf.Window(0, 0, 100, 50);
  wmf.FilledRect(0x0000FF, 0, 0, 50, 50);
  return wmf.File(0, 0, 100, 50, inch);
}

QByteArray GreenTopLeftEmf() {
  fixtures::Emf emf;
  emf.FilledRect(0x00FF00, 0, 0, 50, 25);
  return emf.File(100, 50);
}

}  // namespace

// One small file per kind the import reads, each showing what its kind carries.
TEST(ImageFile, ReadsEveryImportedKindWithItsTransparency) {
  const QImage quarters = Quarters(16, 12);
  struct Case {
    const char* name;
    QByteArray file;
    int w, h;
    // Pixels (2, 2) and (13, 9), inside two quarters, as read; JPEG is lossy, so its colours are compared loosely.
    uint32_t topLeft, bottomRight;
    bool lossy;
  } cases[] = {
      {"PNG with alpha", fixtures::Encode(quarters, "PNG"), 16, 12, 0xFFFF0000u, 0x80FFFF00u, false},
      {"TIFF with alpha", fixtures::Encode(quarters, "TIFF"), 16, 12, 0xFFFF0000u, 0x80FFFF00u, false},
      {"BMP", fixtures::Encode(quarters.convertToFormat(QImage::Format_RGB32), "BMP"), 16, 12, 0xFFFF0000u,
       0xFFFFFF00u, false},
      {"JPEG", fixtures::Encode(quarters.convertToFormat(QImage::Format_RGB32), "JPG", 100), 16, 12, 0xFFFF0000u,
       0xFFFFFF00u, true},
      {"GIF",
       fixtures::Gif(16, 12, {0xFF0000, 0x00FF00}, std::vector<uint8_t>(192, 0), -1), 16, 12, 0xFFFF0000u, 0xFFFF0000u,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageStatus status = ImageStatus::Unreadable;
    auto image = Load(c.file, &status);
    ASSERT_TRUE(image);
    EXPECT_EQ(status, ImageStatus::Ok);
    EXPECT_EQ(image->Width(), c.w);
    EXPECT_EQ(image->Height(), c.h);
    auto pixels = image->Thumbnail(c.w, c.h);
    ASSERT_TRUE(pixels);
    for (auto [x, y, expected] : {std::tuple{2, 2, c.topLeft}, std::tuple{13, 9, c.bottomRight}}) {
      const uint32_t got = At(*pixels, x, y);
      if (!c.lossy) {
        EXPECT_EQ(got, expected) << x << "," << y;
      } else {
        for (int shift : {0, 8, 16, 24}) EXPECT_NEAR(int(got >> shift & 0xFF), int(expected >> shift & 0xFF), 40);
      }
    }
  }
  // GIF transparency: pixels of the transparent index come out at alpha 0.
  std::vector<uint8_t> indices(12, 0);
  indices[1] = 1;
  auto gif = Load(fixtures::Gif(4, 3, {0xFF0000, 0x00FF00}, indices, 1));
  ASSERT_TRUE(gif);
  auto pixels = gif->Thumbnail(4, 3);
  EXPECT_EQ(At(*pixels, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(At(*pixels, 1, 0) >> 24, 0u);
}

TEST(ImageFile, FindsTheKindFromTheContentAndRefusesKindsOutsideTheImport) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string misnamed = dir.filePath("picture.jpg").toStdString();
  ASSERT_TRUE(WriteFileAtomic(misnamed, [] {
    const QByteArray png = fixtures::Encode(fixtures::Solid(3, 2, 0xFF112233u), "PNG");
    return std::vector<uint8_t>(png.begin(), png.end());
  }()));
  auto image = LoadImageFromFile(misnamed);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 3);
  EXPECT_FALSE(LoadImageFromFile(dir.filePath("missing.png").toStdString()));
  // Qt reads these too, but the import takes only what the editor always took.
  EXPECT_FALSE(Load(fixtures::Encode(fixtures::Solid(3, 2, 0xFF112233u), "PPM")));
  EXPECT_FALSE(Load(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>")));
}

TEST(ImageFile, ScalesFromEveryPixelOfTheImage) {
  // A JPEG that carries a blue preview of a red picture: the scaled image is red.
  const QByteArray red = fixtures::Encode(fixtures::Solid(64, 64, 0xFFFF0000u).convertToFormat(QImage::Format_RGB32), "JPG", 95);
  const QByteArray blue = fixtures::Encode(fixtures::Solid(8, 8, 0xFF0000FFu).convertToFormat(QImage::Format_RGB32), "JPG", 95);
  auto image = Load(fixtures::WithExifThumbnail(red, blue));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 64);
  auto small = image->Thumbnail(8, 8);
  ASSERT_TRUE(small);
  const uint32_t c = At(*small, 4, 4);
  EXPECT_GT(int(c >> 16 & 0xFF), 200);
  EXPECT_LT(int(c & 0xFF), 60);

  // Shrinking averages whole quarters; an enlargement keeps the corners' colours.
  auto quarters = Load(fixtures::Encode(Quarters(40, 40), "PNG"));
  ASSERT_TRUE(quarters);
  auto shrunk = quarters->Thumbnail(4, 4);
  EXPECT_EQ(At(*shrunk, 0, 0), 0xFFFF0000u);
  for (int shift : {0, 8, 16, 24}) EXPECT_NEAR(int(At(*shrunk, 3, 3) >> shift & 0xFF), int(0x80FFFF00u >> shift & 0xFF), 4);
  auto grown = quarters->Thumbnail(80, 80);
  EXPECT_EQ(At(*grown, 0, 79), 0xFF00FF00u);
  EXPECT_FALSE(quarters->Thumbnail(0, 5));
}

TEST(ImageFile, RefusesDeclaredSizesAboveTheLimitBeforeDecoding) {
  const QByteArray smallJpeg = fixtures::Encode(fixtures::Solid(16, 16, 0xFF808080u).convertToFormat(QImage::Format_RGB32), "JPG");
  QByteArray bigBmp = fixtures::Encode(fixtures::Solid(2, 2, 0xFF808080u).convertToFormat(QImage::Format_RGB32), "BMP");
  fixtures::Set32(bigBmp, 18, 20000);
  struct Case {
    const char* name;
    QByteArray file;
    ImageStatus expected;
  } cases[] = {
      {"PNG one pixel too wide", fixtures::PngDeclaring(kMaxImageSide + 1, 1), ImageStatus::TooLarge},
      {"PNG one pixel too high", fixtures::PngDeclaring(1, kMaxImageSide + 1), ImageStatus::TooLarge},
      {"PNG of a million columns", fixtures::PngDeclaring(1000000, 1), ImageStatus::TooLarge},
      {"JPEG of 65000 x 65000", fixtures::JpegDeclaring(smallJpeg, 65000, 65000), ImageStatus::TooLarge},
      {"BMP 20000 wide", bigBmp, ImageStatus::TooLarge},
      {"GIF of 65535 x 65535", fixtures::Gif(65535, 65535, {0}, {0}, -1), ImageStatus::TooLarge},
      {"TIFF of 100000 x 1", fixtures::TiffDeclaring(100000, 1), ImageStatus::TooLarge},
      // At the limit the size passes; the missing pixels then fail the read.
      {"PNG without pixels at the limit", fixtures::PngDeclaring(kMaxImageSide, 1), ImageStatus::Unreadable},
      {"EMF 20000 wide", [] {
         fixtures::Emf emf;
         return emf.File(20000, 10);
       }(), ImageStatus::TooLarge},
      {"WMF 20000 wide", [] {
         fixtures::Wmf wmf;
         return wmf.File(0, 0, 20000, 10, 96);
       }(), ImageStatus::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageStatus status = ImageStatus::Ok;
    EXPECT_FALSE(Load(c.file, &status));
    EXPECT_EQ(status, c.expected);
  }
}

// Each of these costs the reader gigabytes or seconds if it believes the file;
// the headers are weighed first, by what the decoder would really allocate.
TEST(ImageFile, RefusesSmallFilesThatPromiseHugePictures) {
  for (const fixtures::Bomb& bomb : fixtures::ImageBombs()) {
    SCOPED_TRACE(bomb.name);
    ImageStatus status = ImageStatus::Ok;
    EXPECT_FALSE(Load(bomb.file, &status));
    EXPECT_NE(status, ImageStatus::Ok);
  }
  // Beyond the side limits, the pixel and memory limits hold on their own.
  struct Case {
    const char* name;
    QByteArray file;
    ImageStatus expected;
  } cases[] = {
      {"GIF screen of 8193 x 8193", fixtures::GifOnScreen(8193, 8193, 1, 1), ImageStatus::TooLarge},
      {"GIF frame reaching past its screen", fixtures::GifOnScreen(10, 10, 9000, 9000), ImageStatus::TooLarge},
      // 1-bit rows are small, but the 32-bit copy of 16384 x 4100 is 256 MB more.
      {"BMP 16384 x 4100 RLE8", fixtures::BmpRle8Bomb(9000), ImageStatus::TooLarge},
      {"PNG 9000 x 9000 at 1 bit", fixtures::PngMonoBomb(9000), ImageStatus::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageStatus status = ImageStatus::Ok;
    EXPECT_FALSE(Load(c.file, &status));
    EXPECT_EQ(status, c.expected);
  }
  // A progressive JPEG of more scans than any encoder writes, each a pass over the whole picture.
  QByteArray manyScans = fixtures::JpegBomb(true, 64, 64);
  const qsizetype sos = manyScans.indexOf("\xFF\xDA");
  const int sosLength = uint8_t(manyScans[sos + 2]) << 8 | uint8_t(manyScans[sos + 3]);
  const QByteArray scan = manyScans.mid(sos, 2 + sosLength);
  manyScans.chop(2);
  for (int i = 0; i < 100; ++i) manyScans += scan;
  manyScans += QByteArray("\xFF\xD9", 2);
  ImageStatus status = ImageStatus::Ok;
  EXPECT_FALSE(Load(manyScans, &status));
  EXPECT_EQ(status, ImageStatus::TooLarge);
}

// The decoder allocates a buffer for whatever length a chunk declares, and text
// chunks may inflate without bound: only the chunks of the pixels reach it.
TEST(ImageFile, PassesOnlyThePixelChunksOfAPngToTheDecoder) {
  // A 3 x 2 RGBA picture of one colour in the chunks of its pixels alone.
  QByteArray plain("\x89PNG\r\n\x1A\n", 8);
  QByteArray header;
  fixtures::PutBE32(header, 3);
  fixtures::PutBE32(header, 2);
  header.append("\x08\x06\x00\x00\x00", 5);
  fixtures::PutPngChunk(plain, "IHDR", header);
  const QByteArray row = QByteArray(1, '\0') + QByteArray("\x11\x22\x33\x80", 4).repeated(3);
  QByteArray pixels;
  fixtures::PutPngChunk(pixels, "IDAT", qCompress(row + row).mid(4));
  fixtures::PutPngChunk(pixels, "IEND", QByteArray());
  plain += pixels;
  QByteArray png = plain.left(8 + 25);
  fixtures::PutPngChunk(png, "tEXt", QByteArray("Comment\0hello", 13));
  fixtures::PutPngChunk(png, "zTXt", QByteArray("Comment\0\0\x78\x9C\x03\x00", 13));
  png += pixels;
  // What the decoder reads: the parts one after the other.
  const auto seen = [](const QByteArray& file) {
    std::vector<ByteRange> parts;
    int w = 0, h = 0;
    EXPECT_TRUE(PngPixelChunks(Bytes(file), size_t(file.size()), parts, w, h));
    QByteArray out;
    for (const ByteRange& part : parts) out += file.mid(qsizetype(part.offset), qsizetype(part.size));
    return out;
  };
  EXPECT_EQ(seen(png), plain);
  auto image = Load(png);
  ASSERT_TRUE(image);
  EXPECT_EQ(At(*image->Thumbnail(3, 2), 1, 1), 0x80112233u);
  // A file of more than 16 MB is decoded from the file itself, through the same parts.
  QImage noise(2100, 2100, QImage::Format_ARGB32);
  uint32_t seed = 7;
  for (int y = 0; y < noise.height(); ++y) {
    auto* line = reinterpret_cast<uint32_t*>(noise.scanLine(y));
    for (int x = 0; x < noise.width(); ++x) line[x] = seed = seed * 1664525u + 1013904223u;
  }
  QByteArray large = fixtures::Encode(noise, "PNG");
  ASSERT_GT(large.size(), 16 << 20);
  QByteArray withText = large.left(8 + 25);
  fixtures::PutPngChunk(withText, "zTXt", QByteArray("Comment\0\0\x78\x9C\x03\x00", 13));
  withText += large.mid(8 + 25);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("large.png").toStdString();
  ASSERT_TRUE(WriteFileAtomic(path, std::vector<uint8_t>(withText.begin(), withText.end())));
  const auto fromFile = LoadImageFromFile(path);
  ASSERT_TRUE(fromFile);
  const auto drawn = fromFile->Thumbnail(2100, 2100);
  ASSERT_TRUE(drawn);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{2099, 0}, std::pair{1050, 1050}, std::pair{2099, 2099}})
    EXPECT_EQ(At(*drawn, x, y), noise.pixel(x, y)) << x << "," << y;
  // A chunk that declares more than the file holds ends what the decoder sees.
  EXPECT_EQ(seen(fixtures::PngTextChunkBomb()).size(), 8 + 25);
}

// Camera photos are JPEGs of tens of megapixels: they are decoded straight at
// a reduced size, keep their own size for the fit, and are still drawn from
// the whole picture.
TEST(ImageFile, ReadsLargePhotosAtAReducedSize) {
  const QByteArray grey = fixtures::Encode(fixtures::Solid(16, 16, 0xFF808080u).convertToFormat(QImage::Format_RGB32), "JPG");
  ImageStatus status = ImageStatus::Unreadable;
  auto declared = Load(fixtures::JpegDeclaring(grey, 8000, 6000), &status);
  ASSERT_TRUE(declared);
  EXPECT_EQ(status, ImageStatus::Ok);
  EXPECT_EQ(declared->Width(), 8000);
  EXPECT_EQ(declared->Height(), 6000);
  EXPECT_TRUE(declared->Thumbnail(248, 186));

  QImage photo = Quarters(2400, 1800).convertToFormat(QImage::Format_RGB32);
  auto image = Load(fixtures::Encode(photo, "JPG", 95));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 2400);
  EXPECT_EQ(image->Height(), 1800);
  auto fitted = image->Thumbnail(240, 180);
  ASSERT_TRUE(fitted);
  for (auto [x, y, expected] : {std::tuple{30, 30, 0xFFFF0000u}, std::tuple{30, 150, 0xFF00FF00u},
                                std::tuple{210, 30, 0xFF0000FFu}, std::tuple{210, 150, 0xFFFFFF00u}}) {
    const uint32_t got = At(*fitted, x, y);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(int(got >> shift & 0xFF), int(expected >> shift & 0xFF), 12) << x << "," << y;
  }
}

// 16 bits per channel come down to 8 within the decoder's own memory, straight alpha kept.
TEST(ImageFile, ReadsSixteenBitImagesWithTheirAlpha) {
  QImage wide(3, 1, QImage::Format_RGBA64);
  wide.setPixelColor(0, 0, QColor::fromRgba64(0xFFFF, 0x0000, 0x8080, 0xFFFF));
  wide.setPixelColor(1, 0, QColor::fromRgba64(0x2020, 0x4040, 0x6060, 0x8080));
  wide.setPixelColor(2, 0, QColor::fromRgba64(0x1234, 0x5678, 0x9ABC, 0x0000));
  for (const char* format : {"PNG", "TIFF"}) {
    SCOPED_TRACE(format);
    auto image = Load(fixtures::Encode(wide, format));
    ASSERT_TRUE(image);
    auto pixels = image->Thumbnail(3, 1);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(At(*pixels, 0, 0), 0xFFFF0080u);
    EXPECT_EQ(At(*pixels, 1, 0), 0x80204060u);
    EXPECT_EQ(At(*pixels, 2, 0) >> 24, 0u);
  }
}

// One image of an icon stored as a bitmap: colour rows of one value, then an all-opaque mask.
QByteArray IconImage(int side, int bpp, uint32_t value, uint32_t tableColour) {
  QByteArray b;
  for (uint32_t v : {40u, uint32_t(side), uint32_t(side * 2)}) fixtures::Put32(b, v);
  fixtures::Put16(b, 1);
  fixtures::Put16(b, uint32_t(bpp));
  for (int i = 0; i < 6; ++i) fixtures::Put32(b, 0);
  const int entries = bpp <= 8 ? 1 << bpp : 0;
  for (int i = 0; i < entries; ++i) fixtures::Put32(b, i == 1 ? tableColour : 0);
  const int rowBytes = (side * bpp + 31) / 32 * 4;
  for (int y = 0; y < side; ++y) {
    QByteArray row(rowBytes, '\0');
    for (int x = 0; x < side; ++x) {
      if (bpp == 32) {
        fixtures::Set32(row, x * 4, value);
      } else {
        const int bit = x * bpp;
        row[bit / 8] = char(uint8_t(row[bit / 8]) | value << (8 - bpp - bit % 8));
      }
    }
    b += row;
  }
  b += QByteArray((side + 31) / 32 * 4 * side, '\0');
  return b;
}

QByteArray IconFile(const std::vector<std::tuple<int, int, QByteArray>>& images) {
  QByteArray b;
  fixtures::Put16(b, 0);
  fixtures::Put16(b, 1);
  fixtures::Put16(b, uint32_t(images.size()));
  uint32_t at = uint32_t(6 + 16 * images.size());
  for (const auto& [side, bpp, data] : images) {
    b.append(char(side & 0xFF));
    b.append(char(side & 0xFF));
    b.append("\0\0", 2);
    fixtures::Put16(b, 1);
    fixtures::Put16(b, 0);  // depth left 0, as many writers do
    fixtures::Put32(b, uint32_t(data.size()));
    fixtures::Put32(b, at);
    at += uint32_t(data.size());
  }
  for (const auto& image : images) b += std::get<2>(image);
  return b;
}

// An icon stands for its largest image, and of those the deepest, wherever it is in the file.
TEST(ImageFile, ReadsTheLargestDeepestImageOfAnIcon) {
  const QByteArray small8 = IconImage(16, 8, 1, 0x0000FF), big4 = IconImage(48, 4, 1, 0x00FF00),
                   big32 = IconImage(48, 32, 0xFFFF0000u, 0), mid32 = IconImage(32, 32, 0xFF0000FFu, 0);
  struct Case {
    const char* name;
    QByteArray file;
    int side;
    uint32_t colour;
  } cases[] = {
      {"first image small", IconFile({{16, 8, small8}, {48, 4, big4}, {48, 32, big32}, {32, 32, mid32}}), 48, 0xFFFF0000u},
      {"deepest first", IconFile({{48, 32, big32}, {48, 4, big4}, {16, 8, small8}}), 48, 0xFFFF0000u},
      {"one depth, sizes differ", IconFile({{16, 8, small8}, {48, 4, big4}}), 48, 0xFF00FF00u},
      {"PNG image largest", IconFile({{32, 32, mid32}, {64, 32, fixtures::Encode(fixtures::Solid(64, 64, 0xFF123456u), "PNG")}}),
       64, 0xFF123456u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Load(c.file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), c.side);
    EXPECT_EQ(image->Height(), c.side);
    auto pixels = image->Thumbnail(c.side, c.side);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(At(*pixels, c.side / 2, c.side / 2), c.colour);
  }
}

// An icon image whose header declares sides near the int range is refused,
// never weighed by a product that overflows.
TEST(ImageFile, RefusesAnIconImageOfHugeSides) {
  QByteArray huge = IconImage(16, 8, 1, 0x0000FF);
  fixtures::Set32(huge, 4, 0x7FFFFFFFu);  // width 2,147,483,647
  fixtures::Set32(huge, 8, 0x7FFFFFFEu);  // twice a height of 1,073,741,823, as icons store it
  EXPECT_FALSE(Load(IconFile({{16, 8, huge}})));
}

// Previews of files, as a file dialog shows them: fitted, never enlarged, under the same limits.
TEST(ImageFile, DrawsFilePreviewsWithinTheirBox) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const char* name, const QByteArray& bytes) {
    const std::string path = dir.filePath(name).toStdString();
    EXPECT_TRUE(WriteFileAtomic(path, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return path;
  };
  struct Case {
    const char* name;
    QByteArray file;
    int w, h;  // 0: no preview
  } cases[] = {
      {"wide.png", fixtures::Encode(Quarters(400, 100), "PNG"), 96, 24},
      {"small.png", fixtures::Encode(Quarters(20, 30), "PNG"), 20, 30},
      {"photo.jpg", fixtures::Encode(Quarters(1600, 1200).convertToFormat(QImage::Format_RGB32), "JPG"), 96, 72},
      {"drawing.emf", GreenTopLeftEmf(), 96, 48},
      {"bomb.gif", fixtures::GifOnScreen(16384, 16383, 1, 1), 0, 0},
      {"text.txt", QByteArray("not a picture"), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto preview = LoadImageThumbnail(write(c.name, c.file), 96);
    if (c.w == 0) {
      EXPECT_FALSE(preview);
      continue;
    }
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Width(), c.w);
    EXPECT_EQ(preview->Height(), c.h);
  }
  EXPECT_FALSE(LoadImageThumbnail(dir.filePath("missing.png").toStdString(), 96));
}

// Every prefix of every valid file, and files with hostile fields: a clean
// refusal or a picture of the declared size, never a crash or a hang.
TEST(ImageFile, TruncatedAndHostileFilesFailCleanly) {
  const QImage quarters = Quarters(12, 10);
  const QByteArray valid[] = {
      fixtures::Encode(quarters, "PNG"),
      fixtures::Encode(quarters, "TIFF"),
      fixtures::Encode(quarters.convertToFormat(QImage::Format_RGB32), "BMP"),
      fixtures::Encode(quarters.convertToFormat(QImage::Format_RGB32), "JPG"),
      fixtures::Gif(4, 3, {0xFF0000, 0x00FF00}, std::vector<uint8_t>(12, 1), 0),
      RedLeftHalfWmf(96),
      GreenTopLeftEmf(),
  };
  // Every cut is read here as the decoder program reads it, and sixteen
  // cuts of each file spread over its length also through the program
  // itself, its reply included: a run of the program for each of thousands
  // of cuts would cost the suite minutes.
  for (const QByteArray& file : valid) {
    ASSERT_TRUE(Load(file));
    const qsizetype stride = std::max<qsizetype>(1, file.size() / 16);
    for (qsizetype n = 0; n < file.size(); ++n) {
      const QByteArray cut = file.left(n);
      for (bool throughProgram : {false, true}) {
        if (throughProgram && n % stride != 0) continue;
        auto image = throughProgram ? Load(cut) : DecodeImageHere(Bytes(cut), size_t(cut.size()));
        if (image) {
          EXPECT_GE(image->Width(), 1);
          auto pixels = image->Thumbnail(image->Width(), image->Height());
          EXPECT_TRUE(pixels);
        }
      }
    }
  }

  QByteArray emfRecordPastEnd = GreenTopLeftEmf();
  fixtures::Set32(emfRecordPastEnd, 88 + 4, 0x7FFFFFF0u);
  QByteArray emfZeroRecord = GreenTopLeftEmf();
  fixtures::Set32(emfZeroRecord, 88 + 4, 0);
  QByteArray wmfHugeMaxRecord = RedLeftHalfWmf(96);
  fixtures::Set32(wmfHugeMaxRecord, 22 + 12, 0x7FFF0008u);
  QByteArray wmfZeroRecord = RedLeftHalfWmf(96);
  fixtures::Set32(wmfZeroRecord, 22 + 18, 0);
  QByteArray wmfNoUnits = RedLeftHalfWmf(96);
  wmfNoUnits[14] = wmfNoUnits[15] = 0;
  const QByteArray hostile[] = {
      QByteArray(), QByteArray(1, '\0'), QByteArray(4096, '\xFF'),
      QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(64, 'A'),
      fixtures::PngDeclaring(0, 0),
      emfRecordPastEnd, emfZeroRecord, wmfHugeMaxRecord, wmfZeroRecord, wmfNoUnits,
  };
  for (const QByteArray& file : hostile) {
    SCOPED_TRACE(file.left(16).toHex().toStdString());
    EXPECT_FALSE(Load(file));
  }
}

TEST(ImageFile, RendersMetafilesOverTheirWholeFrame) {
  struct Case {
    const char* name;
    QByteArray file;
    int w, h;
    uint32_t inside;
    QPoint drawn, empty;
  } cases[] = {
      // 100 x 50 units at 96 per inch are 100 x 50 pixels; at 192 per inch half that.
      {"placeable WMF", RedLeftHalfWmf(96), 100, 50, 0xFFFF0000u, {25, 25}, {75, 25}},
      {"placeable WMF at 192 units per inch", RedLeftHalfWmf(192), 50, 25, 0xFFFF0000u, {12, 12}, {37, 12}},
      {"EMF", GreenTopLeftEmf(), 100, 50, 0xFF00FF00u, {20, 10}, {75, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(DetectMetafile(Bytes(c.file), size_t(c.file.size())), MetafileKind::None);
    auto image = Load(c.file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), c.w);
    EXPECT_EQ(image->Height(), c.h);
    // Drawn at twice its size the picture scales with the frame.
    auto pixels = image->Thumbnail(c.w * 2, c.h * 2);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(At(*pixels, c.drawn.x() * 2, c.drawn.y() * 2), c.inside);
    EXPECT_EQ(At(*pixels, c.empty.x() * 2, c.empty.y() * 2) >> 24, 0u);
  }
  // Without a placeable header the picture is what the records draw.
  auto plain = Load([] {
    fixtures::Wmf wmf;
    wmf.Window(0, 0, 100, 50);
    wmf.FilledRect(0x0000FF, 0, 0, 50, 50);
    return wmf.File(0, 0, 0, 0, 0);
  }());
  ASSERT_TRUE(plain);
  auto pixels = plain->Thumbnail(plain->Width(), plain->Height());
  EXPECT_EQ(At(*pixels, plain->Width() / 2, plain->Height() / 2), 0xFFFF0000u);
}

// Whether a shared library whose file name holds part is in this process.
bool LibraryLoaded(const char* part) {
  return dl_iterate_phdr(
             [](dl_phdr_info* info, size_t, void* wanted) {
               return info->dlpi_name && std::strstr(info->dlpi_name, static_cast<const char*>(wanted)) ? 1 : 0;
             },
             const_cast<char*>(part)) != 0;
}

// Every start of the program would pay for the converters; only a metafile
// needs them, and the editor reads metafiles in the decoder, so it never maps
// them at all; the decoder maps each with its first metafile. An earlier
// test of this process may have read a metafile here, so then the check runs
// again in a fresh process of this program.
TEST(ImageFile, LoadsEachMetafileConverterWithItsFirstMetafile) {
  constexpr char kFresh[] = "VEXA_TEST_FRESH_PROCESS";
  if (LibraryLoaded("libwmf") || LibraryLoaded("libemf2svg")) {
    ASSERT_FALSE(qEnvironmentVariableIsSet(kFresh)) << "the converters are loaded with the program";
    QProcess fresh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFresh, "1");
    fresh.setProcessEnvironment(env);
    fresh.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ImageFile.LoadsEachMetafileConverterWithItsFirstMetafile"});
    ASSERT_TRUE(fresh.waitForFinished(60000));
    EXPECT_EQ(fresh.exitCode(), 0) << fresh.readAllStandardOutput().toStdString();
    return;
  }
  ASSERT_TRUE(Load(fixtures::Encode(Quarters(4, 4), "PNG")));
  const QByteArray wmf = RedLeftHalfWmf(96), emf = GreenTopLeftEmf();
  ASSERT_TRUE(Load(wmf));
  ASSERT_TRUE(Load(emf));
  EXPECT_FALSE(LibraryLoaded("libwmf"));
  EXPECT_FALSE(LibraryLoaded("libemf2svg"));
  ASSERT_TRUE(LoadMetafile(Bytes(wmf), size_t(wmf.size()), 4096));
  EXPECT_TRUE(LibraryLoaded("libwmf"));
  EXPECT_FALSE(LibraryLoaded("libemf2svg"));
  ASSERT_TRUE(LoadMetafile(Bytes(emf), size_t(emf.size()), 4096));
  EXPECT_TRUE(LibraryLoaded("libemf2svg"));
}

// An EMF that draws one line of text (ExtTextOutW).
QByteArray TextEmf(const std::u16string& text) {
  fixtures::Emf emf;
  const uint32_t chars = uint32_t(text.size());
  const uint32_t stringAt = 76, dxAt = stringAt + ((chars * 2 + 3) & ~3u);
  std::vector<uint32_t> p{0, 0, 100, 20, 1, 0x3F800000u, 0x3F800000u, 5, 15, chars, stringAt, 0, 0, 0, 100, 20, dxAt};
  for (uint32_t i = 0; i < (dxAt - stringAt) / 4; ++i) {
    const uint32_t lo = 2 * i < chars ? text[2 * i] : 0, hi = 2 * i + 1 < chars ? text[2 * i + 1] : 0;
    p.push_back(lo | hi << 16);
  }
  for (uint32_t i = 0; i < chars; ++i) p.push_back(8);
  emf.Record(84, p);
  return emf.File(100, 50);
}

// A placeable WMF that draws one line of Latin-1 text (TextOut).
QByteArray TextWmf(const QByteArray& latin1) {
  fixtures::Wmf wmf;
  wmf.Window(0, 0, 100, 50);
  QByteArray padded = latin1;
  if (padded.size() % 2) padded += ' ';
  std::vector<int16_t> p{int16_t(latin1.size())};
  for (qsizetype i = 0; i < padded.size(); i += 2) p.push_back(int16_t(uint8_t(padded[i]) | uint8_t(padded[i + 1]) << 8));
  p.push_back(20);
  p.push_back(5);
  wmf.Record(0x0521, p);
  return wmf.File(0, 0, 100, 50, 96);
}

// Markup written as the text of a record, closing the converter's CDATA section first.
std::u16string Injected(const QString& markup) {
  return (QStringLiteral("]]></text>") + markup + QStringLiteral("<text><![CDATA[")).toStdU16String();
}

// A text record carrying markup stays text, in an EMF and in a WMF: the drawing neither opens the
// picture it names (a planted file, a nested SVG that names one, a FIFO that
// would block the editor in open()) nor draws it.
TEST(ImageFile, KeepsTheTextOfAMetafileText) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString planted = dir.filePath("planted.png");
  ASSERT_TRUE(fixtures::Solid(100, 50, 0xFFFF00FFu).save(planted, "PNG"));
  const QString fifo = dir.filePath("fifo.png");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString nested = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                        "width='100' height='50'><image width='100' height='50' xlink:href='%1'/></svg>")
                             .arg(planted);
  const QString image = QStringLiteral("<image x='0' y='0' width='100' height='50' xlink:href='%1'/>");
  const auto emf = [](const std::u16string& text) { return std::pair{TextEmf(text), QString::fromStdU16String(text)}; };
  struct Case {
    const char* name;
    std::pair<QByteArray, QString> file;  // and the text it draws
  } cases[] = {
      {"a planted file", emf(Injected(image.arg(planted)))},
      {"a nested SVG naming it", emf(Injected(image.arg("data:image/svg+xml;base64," + nested.toUtf8().toBase64())))},
      {"a FIFO", emf(Injected(image.arg(fifo)))},
      {"brackets and characters XML cannot hold", {TextEmf(u"a]]>b]]]c\u0001d"), QStringLiteral("a]]>b]]]c\uFFFDd")}},
      {"WMF text with markup", {TextWmf("a<b&\xE9</text>" + image.arg(planted).toLatin1()),
                                QStringLiteral("a<b&\u00E9</text>") + image.arg(planted)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray& file = c.file.first;
    auto pending = std::async(std::launch::async, [&] {
      QByteArray svg;
      const bool converted = MetafileToSvg(Bytes(file), size_t(file.size()), svg);
      auto loaded = Load(file);
      return std::tuple{converted, svg, loaded ? loaded->Thumbnail(100, 50) : nullptr};
    });
    if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Let a reader blocked on the FIFO go before failing.
      const int writer = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      FAIL() << "the import blocked";
    }
    const auto [converted, svg, pixels] = pending.get();
    ASSERT_TRUE(converted);
    EXPECT_FALSE(svg.contains("<image")) << svg.toStdString();
    // The markup is there as characters, the text as it was written.
    EXPECT_TRUE(QString::fromUtf8(svg).contains(c.file.second.toHtmlEscaped().replace("&quot;", "\"")))
        << svg.toStdString();
    ASSERT_TRUE(pixels);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) ASSERT_NE(At(*pixels, x, y), 0xFFFF00FFu) << x << "," << y;
  }
}

// A placeable metafile whose records work in units of their own (a window ten
// times the frame) fills its frame, and its colours come through exactly.
TEST(ImageFile, DrawsAPlaceableWmfOverItsFrameInItsOwnColours) {
  fixtures::Wmf wmf;
  wmf.Window(0, 0, 1000, 500);
  wmf.FilledRect(0xFFE0C0, 0, 0, 500, 250);      // (192, 224, 255), no named colour
  wmf.FilledRect(0x00A000, 500, 250, 1000, 500);  // (0, 160, 0)
  wmf.FilledRect(0x030201, 0, 250, 500, 500);     // (1, 2, 3)
  auto image = Load(wmf.File(0, 0, 100, 50, 96));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 100);
  EXPECT_EQ(image->Height(), 50);
  auto pixels = image->Thumbnail(100, 50);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(At(*pixels, 25, 12), 0xFFC0E0FFu);
  EXPECT_EQ(At(*pixels, 75, 37), 0xFF00A000u);
  EXPECT_EQ(At(*pixels, 25, 37), 0xFF010203u);
  EXPECT_EQ(At(*pixels, 75, 12) >> 24, 0u);
}

// A converter's output beyond what the editor reads in time, and a bitmap
// beyond what it expands in time, fail at once.
TEST(ImageFile, RefusesMetafilesThatExpandPastTheirBounds) {
  fixtures::Emf many;
  for (int i = 0; i < 100000; ++i) many.Record(43, {uint32_t(i % 90), 0, uint32_t(i % 90 + 5), 5});  // Rectangle
  ImageStatus status = ImageStatus::Ok;
  EXPECT_FALSE(Load(many.File(100, 50), &status));
  EXPECT_EQ(status, ImageStatus::Unreadable);
  EXPECT_FALSE(Load(fixtures::WmfBitmapBomb(), &status));
  EXPECT_EQ(status, ImageStatus::TooLarge);
}

// Bitmaps from the clipboard: programs without transparency leave every alpha
// byte of a 32-bit bitmap at 0, which means opaque; any alpha at all is kept.
TEST(ImageFile, BitmapsKeepTheirAlphaOnlyWhenTheyHaveAny) {
  struct Case {
    const char* name;
    int bpp;
    std::vector<uint32_t> values;  // pixel values of a 2 x 1 bitmap
    std::vector<uint32_t> expected;
  } cases[] = {
      {"32-bit without alpha", 32, {0x00102030u, 0x00405060u}, {0xFF102030u, 0xFF405060u}},
      {"32-bit with alpha", 32, {0x00102030u, 0x80405060u}, {0x00102030u, 0x80405060u}},
      {"24-bit", 24, {0x102030u, 0x405060u}, {0xFF102030u, 0xFF405060u}},
      {"8-bit through its table", 8, {1, 0}, {0xFFAABBCCu, 0xFF000000u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap = DibSection::Create(2, 1, c.bpp);
    ASSERT_TRUE(bitmap);
    if (c.bpp == 8) bitmap->Table()[1] = RGBQUAD{0xCC, 0xBB, 0xAA, 0};
    for (int x = 0; x < 2; ++x) WriteRowValue(bitmap->ImageRow(0), x, c.bpp, c.values[size_t(x)]);
    auto image = CreateImageFromBitmap(*bitmap);
    ASSERT_TRUE(image);
    auto pixels = image->Thumbnail(2, 1);
    EXPECT_EQ(At(*pixels, 0, 0), c.expected[0]);
    EXPECT_EQ(At(*pixels, 1, 0), c.expected[1]);
  }
}

namespace {

QByteArray GreyScans(int scans, bool hidden, uint16_t side = 8192) { return fixtures::GreyJpegOfScans(scans, hidden, side); }

}  // namespace

// A JPEG is weighed by the blocks its scans pass over, every scan the
// decoder would find counted, so what cannot be decoded in about a second is
// refused before the decoder starts; a camera photo's usual scans still read.
TEST(ImageFile, RefusesJpegsWhoseScansCostMoreThanTheirTime) {
  struct Case {
    const char* name;
    QByteArray file;
    ImageStatus expected;
  } cases[] = {
      {"1000 scans hidden behind FF 00", GreyScans(1000, true), ImageStatus::TooLarge},
      {"64 scans of 8192 x 8192", GreyScans(64, false), ImageStatus::TooLarge},
      {"20 scans of 8192 x 8192", GreyScans(20, false), ImageStatus::TooLarge},
      {"JPEG in a TIFF, 99 scans", fixtures::JpegInTiff(GreyScans(99, false, 4096), 4096), ImageStatus::TooLarge},
      {"JPEG in a TIFF, 60 scans hidden", fixtures::JpegInTiff(GreyScans(60, true), 8192), ImageStatus::TooLarge},
      {"the encoder's own 6 scans of 4096 x 4096", GreyScans(6, false, 4096), ImageStatus::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageStatus status = ImageStatus::Unreadable;
    const auto image = Load(c.file, &status);
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(bool(image), c.expected == ImageStatus::Ok);
  }
  // A progressive camera photo: 10 scans, as the encoder's default script writes them.
  QImage colour(32, 32, QImage::Format_RGB32);
  colour.fill(0xFF336699u);
  const QByteArray photo = fixtures::JpegDeclaring(fixtures::JpegOfScans(colour, 0, false), 8000, 6000);
  ImageStatus status = ImageStatus::Unreadable;
  const auto image = Load(photo, &status);
  ASSERT_TRUE(image);
  EXPECT_EQ(status, ImageStatus::Ok);
  EXPECT_EQ(image->Width(), 8000);
}

namespace {

// The BMP stored top row first, as its negative height says.
QByteArray TopDown(const QByteArray& bmp) {
  const auto le32 = [&](qsizetype at) { return int32_t(platform::ReadLe32(Bytes(bmp) + at)); };
  const int w = le32(18), h = le32(22), bpp = uint8_t(bmp[28]) | uint8_t(bmp[29]) << 8, at = le32(10);
  const int rowBytes = (w * bpp + 31) / 32 * 4;
  QByteArray out = bmp.left(at);
  fixtures::Set32(out, 22, uint32_t(-h));
  for (int y = h - 1; y >= 0; --y) out += bmp.mid(at + qsizetype(y) * rowBytes, rowBytes);
  return out;
}

}  // namespace

// Many programs write BMPs top row first; they read as they look.
TEST(ImageFile, ReadsTopDownBmpsPixelForPixel) {
  const QImage quarters = Quarters(13, 7).convertToFormat(QImage::Format_RGB32);
  struct Case {
    const char* name;
    QImage picture;
  } cases[] = {
      {"24-bit", quarters},
      {"8-bit", quarters.convertToFormat(QImage::Format_Indexed8)},
      {"1-bit", quarters.convertToFormat(QImage::Format_Mono)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bottomUp = fixtures::Encode(c.picture, "BMP");
    ImageStatus status = ImageStatus::Unreadable;
    const auto image = Load(TopDown(bottomUp), &status);
    ASSERT_TRUE(image);
    EXPECT_EQ(status, ImageStatus::Ok);
    ASSERT_EQ(image->Width(), 13);
    ASSERT_EQ(image->Height(), 7);
    const auto pixels = image->Thumbnail(13, 7);
    const QImage expected = c.picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) ASSERT_EQ(At(*pixels, x, y), expected.pixel(x, y)) << x << "," << y;
  }
  // Heights whose magnitude is past the limit, or past the int range, are refused.
  for (const uint32_t height : {uint32_t(-20000), 0x80000000u}) {
    SCOPED_TRACE(height);
    QByteArray tall = TopDown(fixtures::Encode(quarters, "BMP"));
    fixtures::Set32(tall, 22, height);
    EXPECT_FALSE(Load(tall));
  }
}

namespace {

// What this process has read through read() and its kin, sparse holes included.
int64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string field;
  int64_t value = -1;
  while (io >> field >> value)
    if (field == "rchar:") return value;
  return -1;
}

}  // namespace

// A file of a gigabyte, mostly a hole, is read no further than its kind can
// need under the limits: a small picture at its start still reads, and no
// more than a few megabytes of the rest are touched.
TEST(ImageFile, ReadsNoMoreOfAHugeFileThanItsKindCanNeed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray small = fixtures::Encode(Quarters(16, 16), "PNG");
  struct Case {
    const char* name;
    QByteArray start;
    bool reads;
  } cases[] = {
      {"nothing but the hole", QByteArray(), false},
      {"a 16 x 16 PNG, then the hole", small, true},
      {"a PNG header of 8192 x 8192, then the hole", fixtures::PngDeclaring(8192, 8192).left(33), false},
  };
  constexpr off_t kGigabyte = off_t(1000) << 20;
  // What the two reads of a small file take, the decoder program's own start
  // included (its runtime reads files of its own; the reads of a child that
  // has ended count as this process's): the hole may add no more than 1 MB.
  const std::string plain = dir.filePath("small.png").toStdString();
  {
    std::ofstream out(plain, std::ios::binary);
    out.write(small.constData(), small.size());
    ASSERT_TRUE(out.good());
  }
  const int64_t startBefore = BytesReadSoFar();
  ASSERT_TRUE(LoadImageFromFile(plain));
  ASSERT_TRUE(LoadImageThumbnail(plain, 32));
  const int64_t startCost = BytesReadSoFar() - startBefore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.filePath("huge.png").toStdString();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, c.start.constData(), size_t(c.start.size())), c.start.size());
    ASSERT_EQ(::ftruncate(fd, kGigabyte), 0);
    ::close(fd);
    const int64_t before = BytesReadSoFar();
    ASSERT_GE(before, 0);
    EXPECT_EQ(bool(LoadImageFromFile(path)), c.reads);
    EXPECT_EQ(bool(LoadImageThumbnail(path, 32)), c.reads);
    EXPECT_LT(BytesReadSoFar() - before, startCost + (int64_t(1) << 20));
  }
}

// Qt's allocation limit is the process's, and a process may decode on
// several threads: it is set once to the import's own and left so, never put
// back by a read (here, decoding as the decoder program does).
TEST(ImageFile, KeepsQtsAllocationLimitAtTheImportsOwn) {
  const QByteArray png = fixtures::Encode(Quarters(4, 4), "PNG"), bmp = fixtures::Encode(Quarters(4, 4), "BMP");
  ASSERT_TRUE(DecodeRasterHere(Bytes(png), size_t(png.size())));
  EXPECT_EQ(QImageReader::allocationLimit(), int(kMaxDecodeBytes >> 20));
  ASSERT_TRUE(DecodeRasterHere(Bytes(bmp), size_t(bmp.size())));
  EXPECT_EQ(QImageReader::allocationLimit(), int(kMaxDecodeBytes >> 20));
}

// The largest uncompressed RGBA TIFF the caps let through (256 MB of file,
// 256 MB decoded) costs its decode and the fit, not a copy of the file
// besides: its peak is measured in a fresh process of this program, whose
// memory is its own.
TEST(ImageFile, ReadsTheLargestRgbaTiffWithinItsDecode) {
  constexpr char kPeakOf[] = "VEXA_TEST_PEAK_OF";
  if (qEnvironmentVariableIsSet(kPeakOf)) {
    if (!test_support::ResetPeak()) GTEST_SKIP() << "the peak cannot be reset";
    const int64_t before = test_support::MemoryField("VmRSS:");
    // It is decoded in the decoder, within the decode's time on a fast
    // machine; a slower one stops it there. Either way the editor holds at
    // most the picture handed back.
    const auto image = LoadImageFromFile(qEnvironmentVariable(kPeakOf).toStdString());
    if (image) {
      EXPECT_EQ(image->Width(), 8192);
      ASSERT_TRUE(image->Thumbnail(240, 240));
    }
    EXPECT_LT(test_support::MemoryField("VmHWM:") - before, int64_t(512) << 20);
    return;
  }
  if (test_support::Sanitized()) GTEST_SKIP() << "the sanitizer's own memory would be counted";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("large.tif");
  {
    QImage rgba(8192, 8192, QImage::Format_ARGB32);
    ASSERT_FALSE(rgba.isNull());
    for (int y = 0; y < rgba.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(rgba.scanLine(y));
      for (int x = 0; x < rgba.width(); ++x) row[x] = uint32_t(x / 32) << 24 | uint32_t(y / 32) << 16 | 0x8040u;
    }
    ASSERT_TRUE(rgba.save(path, "TIFF"));
  }
  QProcess fresh;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kPeakOf, path);
  fresh.setProcessEnvironment(env);
  fresh.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ImageFile.ReadsTheLargestRgbaTiffWithinItsDecode"});
  ASSERT_TRUE(fresh.waitForFinished(120000));
  EXPECT_EQ(fresh.exitCode(), 0) << fresh.readAllStandardOutput().toStdString();
}

namespace {

// A photo-like picture: smooth fields of colour, fine detail and sensor-like
// noise, the same every run.
QImage CameraLike(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const double u = double(x) / w, v = double(y) / h;
      const int noise = int(seed >> 28) - 8;
      const auto ch = [&](double f) { return uint32_t(std::clamp(int(f) + noise, 0, 255)); };
      row[x] = 0xFF000000u | ch(128 + 100 * std::sin(6.0 * u + 2.0 * v) + 20 * std::sin(40.0 * u * v)) << 16 |
               ch(128 + 90 * std::cos(5.0 * v - 3.0 * u) + 15 * std::sin(31.0 * v)) << 8 |
               ch(110 + 80 * std::sin(4.0 * (u + v)) + 25 * std::cos(23.0 * u));
    }
  }
  return image;
}

uint64_t Fnv1a(const GpBitmap& b) {
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < b.Height(); ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(b.Row(y));
    for (size_t i = 0; i < size_t(b.Width()) * 4; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

namespace {

// The JPEG with a segment put before its first scan, where a forecast
// reading the markers from the front meets it.
QByteArray WithSegmentBeforeScans(const QByteArray& jpeg, const QByteArray& segment) {
  for (qsizetype at = 2; at + 4 <= jpeg.size();) {
    if (uint8_t(jpeg[at]) != 0xFF) break;
    if (uint8_t(jpeg[at + 1]) == 0xDA) return jpeg.left(at) + segment + jpeg.mid(at);
    at += 2 + (uint8_t(jpeg[at + 2]) << 8 | uint8_t(jpeg[at + 3]));
  }
  return QByteArray();
}

// An EMF that draws a picture (a PNG or a JPEG, as a device-independent
// bitmap compressed so) times times at 0, 0 with EMR_STRETCHDIBITS.
QByteArray EmfDrawing(const QByteArray& picture, bool png, int side, int times) {
  QByteArray record;
  fixtures::Put32(record, 81);  // EMR_STRETCHDIBITS
  const uint32_t bytes = 80 + 40 + uint32_t((picture.size() + 3) / 4 * 4);
  fixtures::Put32(record, bytes);
  for (uint32_t v : {0u, 0u, 39u, 39u}) fixtures::Put32(record, v);  // bounds
  for (uint32_t v : {0u, 0u, 0u, 0u, uint32_t(side), uint32_t(side)}) fixtures::Put32(record, v);
  for (uint32_t v : {80u, 40u, 120u, uint32_t(picture.size()), 0u, 0x00CC0020u, 40u, 40u}) fixtures::Put32(record, v);
  for (uint32_t v : {40u, uint32_t(side), uint32_t(side)}) fixtures::Put32(record, v);
  fixtures::Put16(record, 1);
  fixtures::Put16(record, 0);
  for (uint32_t v : {png ? 5u : 4u, uint32_t(picture.size()), 0u, 0u, 0u, 0u}) fixtures::Put32(record, v);
  record += picture;
  record.append(QByteArray(qsizetype(bytes) - record.size(), '\0'));
  fixtures::Emf emf;
  emf.records = record.repeated(times);
  return emf.File(40, 40);
}

// The processor time a hostile read's decoder may take: its deadline with
// the room an import gives a loaded machine, three times that in a sanitized
// build.
int DecoderMs(int deadlineMs) { return deadlineMs * kDecodeSlackPercent / 100 * (test_support::Sanitized() ? 3 : 1); }

// What a hostile read may take, however loaded the machine: its decoders'
// processor time, and the wall time at which a decoder that waits or is held
// off the processor is stopped (three times its processor time); a second
// more for the checks and the start.
std::chrono::milliseconds ProcessorAllowed(int deadlineMs) { return std::chrono::milliseconds(DecoderMs(deadlineMs) + 1000); }
std::chrono::milliseconds WallAllowed(int deadlineMs) { return std::chrono::milliseconds(3 * DecoderMs(deadlineMs) + 1000); }

// The processor time of the children this program has waited for: the
// decoders of the reads it made.
std::chrono::milliseconds ChildrenTime() {
  rusage use{};
  ::getrusage(RUSAGE_CHILDREN, &use);
  const auto ms = [](const timeval& t) { return int64_t(t.tv_sec) * 1000 + t.tv_usec / 1000; };
  return std::chrono::milliseconds(ms(use.ru_utime) + ms(use.ru_stime));
}

}  // namespace

// A progressive camera photo (the encoder's usual script at quality 90, as
// cameras and Pillow write it) imports with the very pixels it always has:
// the reduced decode and its fit are pinned by a hash of the result.
TEST(ImageFileForecast, ImportsAProgressivePhotoWithTheSamePixels) {
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(90);
    ASSERT_TRUE(writer.write(CameraLike(2400, 1800)));
  }
  ImageStatus status = ImageStatus::Unreadable;
  const auto image = Load(jpeg, &status);
  ASSERT_TRUE(image);
  EXPECT_EQ(status, ImageStatus::Ok);
  EXPECT_EQ(image->Width(), 2400);
  const auto fitted = image->Thumbnail(1024, 768);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(Fnv1a(*fitted), 0x568acf6de3a99a97ull) << std::hex << Fnv1a(*fitted);
}

namespace {

// Seeks on any descriptor while counting is on, the calls passed on to the system.
std::atomic<bool> g_countSeeks{false};
std::atomic<int64_t> g_seeks{0};

}  // namespace

extern "C" off_t lseek(int fd, off_t offset, int whence) noexcept {
  if (g_countSeeks.load(std::memory_order_relaxed)) g_seeks.fetch_add(1, std::memory_order_relaxed);
  return off_t(syscall(SYS_lseek, fd, offset, whence));
}
extern "C" off64_t lseek64(int fd, off64_t offset, int whence) noexcept { return lseek(fd, offset, whence); }

namespace {

// A grey PNG of w x h stored without compression, its image data cut into
// IDAT chunks of `piece` bytes, each followed by an empty private chunk the
// decoder is never given.
QByteArray PngOfTinyChunks(uint32_t w, uint32_t h, int piece) {
  QByteArray rows;
  rows.reserve(qsizetype(w + 1) * h);
  for (uint32_t y = 0; y < h; ++y) {
    rows.append('\0');
    for (uint32_t x = 0; x < w; ++x) rows.append(char((x ^ y) & 0xFF));
  }
  const QByteArray zlib = qCompress(rows, 0).mid(4);  // qCompress puts the length first
  QByteArray b("\x89PNG\r\n\x1A\n", 8);
  QByteArray header;
  fixtures::PutBE32(header, w);
  fixtures::PutBE32(header, h);
  header.append("\x08\x00\x00\x00\x00", 5);
  fixtures::PutPngChunk(b, "IHDR", header);
  for (qsizetype at = 0; at < zlib.size(); at += piece) {
    fixtures::PutPngChunk(b, "IDAT", zlib.mid(at, piece));
    fixtures::PutPngChunk(b, "prIv", QByteArray());
  }
  fixtures::PutPngChunk(b, "IEND", QByteArray());
  return b;
}

}  // namespace

// A PNG's pixel chunks reach the decoder without a seek of the file per
// read: a file of 16-byte image chunks, each behind one left out, read
// from the file itself (it is large enough to be decoded from the open file)
// costs a seek per window of the file, not three per chunk.
TEST(ImageFileForecast, ReadsAPngsChunksWithoutASeekPerRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("tiny-chunks.png");
  const QByteArray png = PngOfTinyChunks(3000, 3000, 16);
  ASSERT_GT(png.size(), 20 << 20);
  {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(png), png.size());
  }
  // Read here as the decoder program reads it, where the seeks can be counted.
  g_seeks = 0;
  g_countSeeks = true;
  ImageStatus status = ImageStatus::Unreadable;
  const auto image = DecodeFileHere(path.toStdString(), &status, platform::kJpegWorkingSide);
  g_countSeeks = false;
  ASSERT_TRUE(image);
  EXPECT_EQ(status, ImageStatus::Ok);
  const auto pixels = image->Thumbnail(3000, 3000);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(At(*pixels, 5, 3), 0xFF060606u);
  EXPECT_EQ(At(*pixels, 2999, 2999), 0xFF000000u | 0x010101u * ((2999 ^ 2999) & 0xFF));
  // 563,000 image chunks; a seek per 256 KB window is about a hundred.
  EXPECT_LT(g_seeks.load(), 1000);
}

// Each file that once passed the forecast and cost the decoder many seconds
// is refused before the decoder starts, within a small part of its deadline.
TEST(ImageFileForecast, RefusesWhatTheForecastOnceLetThroughAtOnce) {
  const auto behind = [](const char* segment, int scans, uint16_t side = 8192) {
    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    const fixtures::JpegScans parts = fixtures::SplitProgressiveJpeg(grey);
    QByteArray b = parts.head;
    for (const QByteArray& scan : parts.scans) b += scan;
    b += QByteArray(segment, 4);
    for (int i = int(parts.scans.size()); i < scans; ++i) b += parts.scans.back();
    return fixtures::JpegDeclaring(b + QByteArray("\xFF\xD9", 2), side, side);
  };
  // The JPEG-in-TIFF fixture with an entry's type rewritten (Compression is
  // entry 3, StripOffsets entry 5), a LONG8 value stored outside the entry.
  const auto retyped = [](QByteArray b, int entryIndex, uint16_t type) {
    const qsizetype entry = 8 + 2 + 12 * entryIndex;
    b[entry + 2] = char(type);
    if (type == 16) {
      const uint32_t value = platform::ReadLe32(Bytes(b) + entry + 8);
      fixtures::Set32(b, entry + 8, uint32_t(b.size()));
      fixtures::Put32(b, value);
      fixtures::Put32(b, 0);
    }
    return b;
  };
  const QByteArray tiffScans = fixtures::JpegInTiff(GreyScans(99, false, 4096), 4096);
  const struct Case {
    const char* name;
    QByteArray file;
  } cases[] = {
      {"200 scans behind APP0 of length 0", behind("\xFF\xE0\x00\x00", 200)},
      {"6 scans, COM of length 0 (FF FE 00 00), then 994 scans", behind("\xFF\xFE\x00\x00", 1000)},
      {"1000 scans behind APP1 of length 1", behind("\xFF\xE1\x00\x01", 1000)},
      {"JPEG in TIFF, 99 scans behind COM of length 0",
       fixtures::JpegInTiff(behind("\xFF\xFE\x00\x00", 99, 4096), 4096)},
      {"JPEG in TIFF, Compression as BYTE", retyped(tiffScans, 3, 1)},
      {"JPEG in TIFF, Compression as SSHORT", retyped(tiffScans, 3, 8)},
      {"JPEG in TIFF, StripOffsets as LONG8", retyped(tiffScans, 5, 16)},
      {"16 visible refinement scans on 8192 x 8192", GreyScans(16, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Refused by the decoder program, and there from the headers alone: read
    // here as the program reads it, the start of a program aside.
    ImageStatus status = ImageStatus::Ok;
    EXPECT_FALSE(Load(c.file, &status));
    EXPECT_NE(status, ImageStatus::Ok);
    status = ImageStatus::Ok;
    const auto start = std::chrono::steady_clock::now();
    const auto image = DecodeImageHere(Bytes(c.file), size_t(c.file.size()), &status);
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(image);
    EXPECT_NE(status, ImageStatus::Ok);
    EXPECT_LT(spent, std::chrono::milliseconds(250));
  }
}

// An RGBA TIFF of 8192 x 8192 in one Deflate strip costs its decode, not
// the strip decoded whole beside it (Qt's way took 530 MB): its peak is
// measured in a fresh process of this program, and its alpha kept straight.
TEST(ImageFileForecast, ReadsAOneStripRgbaTiffWithinItsDecode) {
  constexpr char kPeakOf[] = "VEXA_TEST_ONE_STRIP_PEAK_OF";
  if (qEnvironmentVariableIsSet(kPeakOf)) {
    if (!test_support::ResetPeak()) GTEST_SKIP() << "the peak cannot be reset";
    const int64_t before = test_support::MemoryField("VmRSS:");
    ImageStatus status = ImageStatus::Unreadable;
    const auto image = LoadImageFromFile(qEnvironmentVariable(kPeakOf).toStdString(), &status);
    ASSERT_TRUE(image);
    EXPECT_EQ(status, ImageStatus::Ok);
    const int64_t peak = test_support::MemoryField("VmHWM:") - before;
    EXPECT_LT(peak, int64_t(512) << 20);
    std::printf("peak %lld MB\n", static_cast<long long>(peak >> 20));
    // A copy at its own size, beyond what was measured.
    const auto pixels = image->Thumbnail(8192, 8192);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(At(*pixels, 40, 100), 0x01038040u);
    EXPECT_EQ(At(*pixels, 8191, 8191), 0xFFFF8040u);
    EXPECT_EQ(At(*pixels, 0, 4095), 0x007F8040u);  // colour under alpha 0 kept as stored
    return;
  }
  // A strip of 17 MB is read by rows too, from memory; cut short, it fails cleanly.
  const QByteArray smaller = fixtures::OneStripRgbaTiff(2100);
  ImageStatus status = ImageStatus::Unreadable;
  const auto image = Load(smaller, &status);
  ASSERT_TRUE(image);
  EXPECT_EQ(status, ImageStatus::Ok);
  const auto pixels = image->Thumbnail(2100, 2100);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(At(*pixels, 40, 100), 0x01038040u);
  EXPECT_EQ(At(*pixels, 2099, 2099), 0x41418040u);
  EXPECT_FALSE(Load(smaller.left(smaller.size() / 2)));
  if (test_support::Sanitized()) GTEST_SKIP() << "the sanitizer's own memory would be counted";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("one-strip.tif");
  {
    const QByteArray tiff = fixtures::OneStripRgbaTiff(8192);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(tiff), tiff.size());
  }
  QProcess fresh;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kPeakOf, path);
  fresh.setProcessEnvironment(env);
  fresh.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ImageFileForecast.ReadsAOneStripRgbaTiffWithinItsDecode"});
  ASSERT_TRUE(fresh.waitForFinished(120000));
  const QByteArray output = fresh.readAllStandardOutput();
  EXPECT_EQ(fresh.exitCode(), 0) << output.toStdString();
  std::printf("%s", output.mid(output.indexOf("peak "), 16).constData());
}

// Small files that cost the decoder tens of seconds past every forecast of
// their headers: the decoder is stopped at its deadline and the import fails
// (or, on a machine fast enough, reads) within it, never longer: within its
// processor time, and within the wall time that stops it on a loaded machine.
TEST(ImageFile, StopsPicturesThatOutrunTheirDeadline) {
  const QByteArray scans200 = GreyScans(200, false), scans1000 = GreyScans(1000, false);
  const QByteArray hiddenPicture =
      WithSegmentBeforeScans(GreyScans(1000, false, 4096), QByteArray("\xFF\xFE\x00\x00", 4));
  QImage tile(40, 40, QImage::Format_ARGB32);
  tile.fill(0xFF2080C0u);
  struct Case {
    const char* name;
    QByteArray file;
    int deadlineMs;
  } cases[] = {
      {"200 scans behind an APP0 of length 0", WithSegmentBeforeScans(scans200, QByteArray("\xFF\xE0\x00\x00", 4)),
       kImageDecodeMs},
      {"1000 scans behind a COM of length 0", WithSegmentBeforeScans(scans1000, QByteArray("\xFF\xFE\x00\x00", 4)),
       kImageDecodeMs},
      {"1000 scans behind an APP1 of length 1",
       WithSegmentBeforeScans(scans1000, QByteArray("\xFF\xE1\x00\x01", 4)), kImageDecodeMs},
      {"16 visible refinement scans of 8192 x 8192", GreyScans(16, false), kImageDecodeMs},
      {"JPEG in a TIFF, 99 scans behind a COM of length 0",
       fixtures::JpegInTiff(WithSegmentBeforeScans(GreyScans(99, false), QByteArray("\xFF\xFE\x00\x00", 4)), 8192),
       kImageDecodeMs},
      {"an EMF whose JPEG hides its scans", EmfDrawing(hiddenPicture, false, 4096, 1), kMetafileImportMs},
      {"an EMF drawing a 40 x 40 PNG 10,000 times", EmfDrawing(fixtures::Encode(tile, "PNG"), true, 40, 10000),
       kMetafileImportMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.isEmpty());
    const auto start = std::chrono::steady_clock::now();
    const auto decodedBefore = ChildrenTime();
    ImageStatus status = ImageStatus::Ok;
    const auto image = Load(c.file, &status);
    // A metafile is drawn in what is left of its time (a drawing that does
    // not finish fails the import as its read would).
    const bool drawn = image && image->Thumbnail(40, 40);
    const auto took = std::chrono::steady_clock::now() - start;
    const auto decoded = ChildrenTime() - decodedBefore;
    EXPECT_LT(decoded, ProcessorAllowed(c.deadlineMs)) << decoded.count();
    EXPECT_LT(took, WallAllowed(c.deadlineMs)) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    if (!image) EXPECT_NE(status, ImageStatus::Ok);
    (void)drawn;
  }
}

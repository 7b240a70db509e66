// The clipboard as other programs fill it: their bytes are untrusted, read
// only as the kind they are offered as, within a size limit, and never throw.
#include "platform/Clipboard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>
#include <utility>

#include "DibBlockFixtures.h"
#include "platform/DibBlock.h"
#include "support/XvfbServer.h"

namespace {

using namespace platform;

using fixtures::Patch32;
using fixtures::ValidBlock;

// Copies the vector's bytes into a QByteArray.
QByteArray Bytes(const std::vector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())); }

// Packs a DIB block into a BMP file. The colour-table length comes from parsing the block and
// falls back to 0 when the block does not parse, so deliberately broken blocks can still be
// wrapped.
QByteArray BitmapFile(const std::vector<uint8_t>& block) {
  ParsedDib d;
  const int entries = ParseDibBlock(block.data(), block.size(), d) ? int(d.table.size()) : 0;
  return Bytes(PackBitmapFile(block, entries));
}

// Encodes into memory with Qt's writer for the named format; a failed save is recorded as a test
// failure, and whatever bytes exist are still returned.
QByteArray Encoded(const QImage& img, const char* format) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buf, format)) << format;
  return bytes;
}

// Puts the bytes on the clipboard under exactly one MIME type; the clipboard takes ownership of
// the QMimeData.
void Offer(const char* type, const QByteArray& bytes) {
  auto* mime = new QMimeData;
  mime->setData(type, bytes);
  QGuiApplication::clipboard()->setMimeData(mime);
}

// Decodes the bytes directly as the given kind, without going through the clipboard.
std::unique_ptr<DibSection> Decode(ClipboardBytes kind, const QByteArray& bytes) {
  return DecodeClipboardBitmap(kind, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// A bitmap file that only Qt's decoder takes (32-bit pixels with channel masks),
// declaring w x h with top-down rows and holding a few bytes of pixels.
QByteArray MaskedBitmapFile(int32_t w, int32_t h) {
  // 14 bytes of file header, 40 of info header, 12 for the three masks and 16 pixel bytes, so the
  // file holds only four pixels whatever size it declares.
  std::vector<uint8_t> b(14 + 40 + 12 + 16, 0);
  b[0] = 'B';
  b[1] = 'M';
  // Total file size at offset 2; the pixel data begins at offset 10's value, right after the
  // masks.
  Patch32(b, 2, uint32_t(b.size()));
  Patch32(b, 10, 14 + 40 + 12);
  Patch32(b, 14, 40);
  Patch32(b, 18, uint32_t(w));
  // A negative height is the BMP convention for top-down rows.
  Patch32(b, 22, uint32_t(-h));
  // One plane, 32 bits per pixel.
  b[26] = 1;
  b[28] = 32;
  Patch32(b, 30, 3);  // channel masks
  // Red, green and blue masks in that order; there is no alpha mask.
  Patch32(b, 54, 0x00FF0000u);
  Patch32(b, 58, 0x0000FF00u);
  Patch32(b, 62, 0x000000FFu);
  return Bytes(b);
}

// These variables tell a child run of this same executable which role to play; the parent sets one
// of them for each child it starts.
constexpr const char* kOwnerVariable = "VEXA_CLIPBOARD_OWNER";
constexpr const char* kReaderVariable = "VEXA_CLIPBOARD_READER";

// The picture the other program copies: half-transparent red beside opaque blue.
QImage OtherProgramsPicture() {
  // Values are Qt ARGB words: the first pixel has alpha 0x80.
  QImage img(2, 1, QImage::Format_ARGB32);
  img.setPixel(0, 0, 0x80FF0000u);
  img.setPixel(1, 0, 0xFF0000FFu);
  return img;
}

}  // namespace

// A 24-bit block put on the clipboard must be offered as PNG; a nonzero return means it was
// placed.
TEST(Clipboard, OffersPngAndReadsForeignBitmaps) {
  auto b = ValidBlock(2, 2, 24);
  ASSERT_NE(SetClipboardDib(b), 0u);
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime->hasFormat("image/png"));
  QImage png;
  ASSERT_TRUE(png.loadFromData(mime->data("image/png"), "PNG"));
  EXPECT_EQ(png.size(), QSize(2, 2));
  EXPECT_EQ(png.pixel(0, 0), 0xFF424242u);

  // Another program's PNG, with alpha.
  QImage foreign(3, 1, QImage::Format_ARGB32);
  foreign.fill(qRgba(10, 20, 30, 200));
  Offer("image/png", Encoded(foreign, "PNG"));
  std::vector<uint8_t> block;
  ASSERT_TRUE(GetClipboardDib(block));
  ParsedDib d;
  ASSERT_TRUE(ParseDibBlock(block.data(), block.size(), d));
  EXPECT_EQ(d.header.biBitCount, 32);
  EXPECT_EQ(d.header.biWidth, 3);
  EXPECT_EQ(d.bits[0], 30);
  EXPECT_EQ(d.bits[3], 200);

  // Text only: no bitmap.
  QGuiApplication::clipboard()->setText("not a bitmap");
  EXPECT_FALSE(IsClipboardDibAvailable());
  EXPECT_FALSE(GetClipboardDib(block));
  EXPECT_EQ(GetObjectType(&*std::make_unique<Picture>(GetClipboardPicture())), 0);
}

TEST(Clipboard, BrokenBmpFallsBackOrFails) {
  // Only "BM" and two more bytes, far too short for a BMP header, and no other type is offered.
  Offer("image/bmp", QByteArray("BM\x10\x00", 4));
  std::vector<uint8_t> block;
  EXPECT_FALSE(GetClipboardDib(block));
}

TEST(Clipboard, HostileBitmapsReadAsNoBitmapWithoutThrowing) {
  // Offsets 4 and 8 of the block's header hold width and height; both become the largest positive
  // 32-bit value.
  auto overflowing = ValidBlock(5, 1, 32);  // 60 bytes
  Patch32(overflowing, 4, 0x7FFFFFFF);
  Patch32(overflowing, 8, 0x7FFFFFFF);
  // 5792 x 5792 is 33,547,264 pixels, above the 4096 x 4096 = 16,777,216 limit, yet all-zero rows
  // compress to a few kilobytes.
  QImage huge(5792, 5792, QImage::Format_Mono);
  huge.fill(0);
  const QByteArray bigPng = Encoded(huge, "PNG");
  // Keeps the case about the declared size rather than the size of the bytes.
  ASSERT_LT(bigPng.size(), 8 * 1024);

  const struct {
    const char* name;
    const char* type;
    QByteArray bytes;
  } cases[] = {
      {"BMP whose pixel size passes 64 bits", "image/bmp", BitmapFile(overflowing)},
      {"PNG of a few kilobytes declaring 5792 x 5792", "image/png", bigPng},
      {"BMP for Qt's decoder declaring 5792 x 5792", "image/bmp", MaskedBitmapFile(5792, 5792)},
      {"BMP for Qt's decoder declaring a negative width", "image/bmp", MaskedBitmapFile(-2, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Offer(c.type, c.bytes);
    std::vector<uint8_t> block;
    bool ok = true;
    // 'ok' starts true, so if the call threw and never assigned, EXPECT_FALSE still fails.
    EXPECT_NO_THROW(ok = GetClipboardDib(block));
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetClipboardBitmap(), nullptr);
  }
}

TEST(Clipboard, BytesAreDecodedOnlyAsTheKindTheyAreOfferedAs) {
  QImage img(3, 2, QImage::Format_RGB32);
  img.fill(0xFF336699u);
  const struct {
    const char* name;
    const char* type;
    QByteArray bytes;
    bool readable;
  } cases[] = {
      {"PNG as PNG", "image/png", Encoded(img, "PNG"), true},
      {"BMP as BMP", "image/bmp", Encoded(img, "BMP"), true},
      {"PNG offered as BMP", "image/bmp", Encoded(img, "PNG"), false},
      {"BMP offered as PNG", "image/png", Encoded(img, "BMP"), false},
      {"JPEG offered as PNG", "image/png", Encoded(img, "JPEG"), false},
      {"TIFF offered as BMP", "image/bmp", Encoded(img, "TIFF"), false},
      {"JPEG under its own type", "image/jpeg", Encoded(img, "JPEG"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Offer(c.type, c.bytes);
    const std::unique_ptr<DibSection> bmp = GetClipboardBitmap();
    ASSERT_EQ(bmp != nullptr, c.readable);
    if (bmp) {
      EXPECT_EQ(bmp->Width(), 3);
      EXPECT_EQ(bmp->Height(), 2);
      // The mask drops the alpha byte and leaves 0x336699.
      EXPECT_EQ(bmp->ColorOfValue(bmp->Value(2, 1)) & 0xFFFFFF, 0x336699u);
    }
    // A reader of picture files is handed the bytes on the same terms.
    std::vector<uint8_t> file{1, 2, 3};
    // || stops at the first success, so the BMP kind is only asked for when the PNG kind gave
    // nothing.
    const bool handed = GetClipboardFile(ClipboardBytes::Png, file) || GetClipboardFile(ClipboardBytes::Bmp, file);
    EXPECT_EQ(handed, c.readable);
    EXPECT_EQ(Bytes(file), handed ? c.bytes : QByteArray());
  }
  std::vector<uint8_t> file;
  Offer("image/bmp", Encoded(img, "BMP"));
  // The Dib kind never yields a file, even with a BMP on offer.
  EXPECT_FALSE(GetClipboardFile(ClipboardBytes::Dib, file)) << "a block is no file";
  // An empty PNG is refused.
  Offer("image/png", QByteArray());
  EXPECT_FALSE(GetClipboardFile(ClipboardBytes::Png, file));
  // An image object that Qt decoded with whatever plug-in matched is not taken either.
  auto* mime = new QMimeData;
  mime->setImageData(img);
  QGuiApplication::clipboard()->setMimeData(mime);
  // Neither the availability check nor the reader accepts it.
  EXPECT_FALSE(IsClipboardDibAvailable());
  EXPECT_EQ(GetClipboardBitmap(), nullptr);
}

TEST(Clipboard, SizeLimitHoldsForEveryKind) {
  // 4096 x 4096 is the largest bitmap read; one row more is refused before any pixel is decoded.
  for (int rows : {4096, 4097}) {
    SCOPED_TRACE(rows);
    const bool within = rows == 4096;
    // At 1 bit per pixel a 4096-pixel row is 512 bytes, so the 4096-row block is 2 MiB; 4097 rows
    // is 4096 pixels over the limit.
    const std::vector<uint8_t> block = ValidBlock(4096, rows, 1);
    QImage mono(4096, rows, QImage::Format_Mono);
    mono.fill(1);
    const struct {
      ClipboardBytes kind;
      QByteArray bytes;
    } kinds[] = {{ClipboardBytes::Dib, Bytes(block)},
                 {ClipboardBytes::Bmp, BitmapFile(block)},
                 {ClipboardBytes::Png, Encoded(mono, "PNG")}};
    for (const auto& k : kinds) {
      // The enum is cast to int so the trace can print it.
      SCOPED_TRACE(int(k.kind));
      const std::unique_ptr<DibSection> bmp = Decode(k.kind, k.bytes);
      ASSERT_EQ(bmp != nullptr, within);
      if (bmp) {
        EXPECT_EQ(bmp->Height(), 4096);
      }
    }
  }
}

TEST(Clipboard, DecodedBitmapsKeepDepthTableAndAlpha) {
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    const std::vector<uint8_t> block = ValidBlock(3, 2, bpp);
    for (ClipboardBytes kind : {ClipboardBytes::Dib, ClipboardBytes::Bmp}) {
      // The same block is read both as a bare block and wrapped in a BMP file.
      const std::unique_ptr<DibSection> bmp = Decode(kind, kind == ClipboardBytes::Dib ? Bytes(block) : BitmapFile(block));
      ASSERT_NE(bmp, nullptr);
      EXPECT_EQ(bmp->BPP(), bpp);
      // 0x42 and a green of 2 in the first table entry are the fixture's values; a table has 1 <<
      // bpp entries, for example 256 at 8 bits.
      EXPECT_EQ(bmp->Bits()[0], 0x42);
      if (bpp <= 8) {
        EXPECT_EQ(bmp->TableSize(), 1 << bpp);
        EXPECT_EQ(bmp->Table()[0].rgbGreen, 2);
      }
    }
  }
  // Qt's decoders give 32 bits with straight alpha, top row first in the image.
  QImage img(1, 2, QImage::Format_ARGB32);
  img.setPixel(0, 0, 0x80FF0000u);
  img.setPixel(0, 1, 0xFF0000FFu);
  const std::unique_ptr<DibSection> bmp = Decode(ClipboardBytes::Png, Encoded(img, "PNG"));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->BPP(), 32);
  // Straight alpha: a premultiplied read would give 0x80800000 instead.
  EXPECT_EQ(bmp->Value(0, 0), 0x80FF0000u);
  EXPECT_EQ(bmp->Value(0, 1), 0xFF0000FFu);
  // A null pointer with zero length gives no bitmap.
  EXPECT_EQ(DecodeClipboardBitmap(ClipboardBytes::Png, nullptr, 0), nullptr);
}

TEST(Clipboard, PngIsReadBeforeTheBmpBesideIt) {
  // As a Qt or GTK program offers a picture: a 24-bit BMP beside an RGBA PNG.
  QImage rgba(2, 1, QImage::Format_ARGB32);
  rgba.setPixel(0, 0, 0x40112233u);
  rgba.setPixel(1, 0, 0xFF445566u);
  const QByteArray bmp = Encoded(rgba.convertToFormat(QImage::Format_RGB32), "BMP");
  const struct {
    const char* name;
    QByteArray png;
    int bpp;
    uint32_t first;  // the first pixel as read
  } cases[] = {
      {"both readable: the PNG, with its alpha", Encoded(rgba, "PNG"), 32, 0x40112233u},
      {"an unreadable PNG: the BMP", QByteArray("\x89PNG\r\n\x1a\n broken", 16), 24, 0x112233u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* mime = new QMimeData;
    mime->setData("image/bmp", bmp);
    mime->setData("image/png", c.png);
    QGuiApplication::clipboard()->setMimeData(mime);
    const std::unique_ptr<DibSection> got = GetClipboardBitmap();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->BPP(), c.bpp);
    // Read from the 24-bit BMP, the pixel has no alpha byte, leaving 0x112233.
    EXPECT_EQ(got->Value(0, 0), c.first);
    EXPECT_EQ(CarriesAlpha(*got), c.bpp == 32);
  }
}

// Every byte starts at zero; only the last byte is set, which at 32 bits is the alpha of the last
// pixel.
TEST(Clipboard, OnlyThirtyTwoBitBitmapsWithSomeAlphaCarryAlpha) {
  const struct {
    int bpp;
    uint8_t alpha;  // the fourth byte of the last pixel; the others have 0
    bool carries;
  } cases[] = {{32, 0, false}, {32, 1, true}, {32, 255, true}, {24, 255, false}, {8, 255, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bpp << " bits, alpha " << int(c.alpha));
    const std::unique_ptr<DibSection> bmp = DibSection::Create(3, 2, c.bpp);
    ASSERT_NE(bmp, nullptr);
    std::memset(bmp->Bits(), 0, bmp->SizeBytes());
    bmp->Bits()[bmp->SizeBytes() - 1] = c.alpha;
    EXPECT_EQ(CarriesAlpha(*bmp), c.carries);
  }
}

TEST(ClipboardOnX, AnotherQtProgramsPictureKeepsItsTransparency) {
  // The parent test skips inside its own children so it does not start itself again.
  if (std::getenv(kOwnerVariable) || std::getenv(kReaderVariable)) GTEST_SKIP() << "a copy on the X server";
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  // One copy of this program copies a picture as any Qt program does, a
  // second one reads it over the X server's selection.
  const test_x::XvfbServer server;
  // Display() is negative when Xvfb did not come up.
  ASSERT_GE(server.Display(), 0) << "Xvfb did not start";
  QProcess owner, reader;
  owner.setProcessEnvironment(test_x::EnvironmentOn(server, kOwnerVariable));
  owner.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ClipboardOwnerChild.*"});
  QElapsedTimer t;
  t.start();
  QByteArray said;
  // Waits up to 20 s for the owner to print "offering", stopping early if it exits.
  while (!said.contains("offering") && t.elapsed() < 20000 && owner.state() != QProcess::NotRunning)
    if (owner.waitForReadyRead(100)) said += owner.readAllStandardOutput();
  ASSERT_TRUE(said.contains("offering")) << said.toStdString() << owner.readAllStandardError().toStdString();

  reader.setProcessEnvironment(test_x::EnvironmentOn(server, kReaderVariable));
  reader.setProcessChannelMode(QProcess::MergedChannels);
  reader.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ClipboardReaderChild.*"});
  const bool read = reader.waitForFinished(60000);
  // Done only after the reader finishes, so the selection is held for the whole read; end of input
  // makes the owner's read return 0 and its loop quit.
  owner.closeWriteChannel();  // the owner stops offering
  if (!owner.waitForFinished(10000)) owner.kill();
  ASSERT_TRUE(read);
  const std::string output = reader.readAll().toStdString();
  EXPECT_EQ(reader.exitCode(), 0) << output;
  // A skipped test also exits with 0, so the reader's own report must show one passed test.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(ClipboardOwnerChild, OffersAPictureUntilItsInputCloses) {
  if (!std::getenv(kOwnerVariable)) GTEST_SKIP() << "runs on the X server that ClipboardOnX starts";
  QGuiApplication::clipboard()->setImage(OtherProgramsPicture());
  // endl flushes, so the parent sees the line while this process keeps running.
  std::cout << "offering" << std::endl;
  QEventLoop loop;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
    char c;
    // End of input or a read error ends the loop; any other byte is ignored.
    if (::read(STDIN_FILENO, &c, 1) <= 0) loop.quit();
  });
  // Caps the offer at 60 s in case the parent never closes the input.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(ClipboardReaderChild, ReadsThePngNotTheBmp) {
  if (!std::getenv(kReaderVariable)) GTEST_SKIP() << "runs on the X server that ClipboardOnX starts";
  QClipboard* cb = QGuiApplication::clipboard();
  QElapsedTimer t;
  t.start();
  // The selection arrives through the event loop, so events are processed for up to 10 s until the
  // PNG appears.
  while (!(cb->mimeData() && cb->mimeData()->hasFormat("image/png")) && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const QMimeData* mime = cb->mimeData();
  ASSERT_TRUE(mime && mime->hasFormat("image/png"));
  ASSERT_TRUE(mime->hasFormat("image/bmp")) << "the other program offers both";
  // Its BMP has lost the transparency.
  const QByteArray bmp = mime->data("image/bmp");
  const std::unique_ptr<DibSection> fromBmp = Decode(ClipboardBytes::Bmp, bmp);
  ASSERT_NE(fromBmp, nullptr);
  EXPECT_FALSE(CarriesAlpha(*fromBmp));

  // The PNG is read ahead of the BMP, so the half-transparent red keeps its alpha of 0x80.
  const std::unique_ptr<DibSection> got = GetClipboardBitmap();
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->BPP(), 32);
  EXPECT_EQ(got->Value(0, 0), 0x80FF0000u);
  EXPECT_EQ(got->Value(1, 0), 0xFF0000FFu);
  std::vector<uint8_t> file;
  // The PNG bytes themselves are handed out and decode to the same pixel.
  ASSERT_TRUE(GetClipboardFile(ClipboardBytes::Png, file));
  QImage png;
  ASSERT_TRUE(png.loadFromData(file.data(), int(file.size()), "PNG"));
  EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32).pixel(0, 0), 0x80FF0000u);
}

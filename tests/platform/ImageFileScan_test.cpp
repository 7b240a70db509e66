#include "platform/ImageFileScan.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/ByteOrder.h"
#include "support/ImageBombs.h"
#include "support/ImageFixtures.h"

using namespace platform;
using fixtures::Bytes;

namespace {

QByteArray GreyScans(int scans, bool hidden, uint16_t side = 8192) { return fixtures::GreyJpegOfScans(scans, hidden, side); }

JpegFrame Scan(const QByteArray& jpeg) {
  JpegFrame frame;
  EXPECT_TRUE(ScanJpeg(Bytes(jpeg), size_t(jpeg.size()), frame));
  return frame;
}

}  // namespace

// The scans are counted as the decoder finds them, and each is weighed by
// the blocks it passes over: a grey 8192 x 8192 frame has 1024 x 1024 of them.
TEST(ImageFileScan, CountsEveryScanTheDecoderDecodes) {
  constexpr int64_t kBlocks = 1024 * 1024;
  const QByteArray six = GreyScans(6, false);
  // Inside entropy-coded data, stuffing and restart markers belong to the scan;
  // the fill bytes before the next marker are no marker of their own.
  QByteArray stuffed = GreyScans(6, false);
  stuffed.insert(stuffed.indexOf("\xFF\xDA") + 12, QByteArray("\xFF\x00\x12\xFF\xD3\x34\xFF\xFF", 8));
  // What follows the end of the picture is never decoded.
  QByteArray afterEnd = six + fixtures::SplitProgressiveJpeg(fixtures::Solid(16, 16, 0xFF808080u).convertToFormat(QImage::Format_Grayscale8)).scans.back();
  struct Case {
    const char* name;
    QByteArray file;
    int scans;
  } cases[] = {
      {"the encoder's own scans", six, 6},
      {"64 scans in sight", GreyScans(64, false), 64},
      // FF 00 between segments is garbage to the decoder, not a marker with a length.
      {"1000 scans behind FF 00", GreyScans(1000, true), 1000},
      {"stuffing and restarts in a scan", stuffed, 6},
      {"a scan after the end", afterEnd, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JpegFrame frame = Scan(c.file);
    EXPECT_EQ(frame.width, 8192);
    EXPECT_EQ(frame.scans, c.scans);
    EXPECT_EQ(frame.scanBlocks, c.scans * kBlocks);
  }
}

// A scan of some components passes over their blocks alone: in a camera
// photo's usual script of 10 scans (4:2:0, Y of 1000 x 750 blocks, Cb and
// Cr of 500 x 375 each) the three-component DC scans cover all 1,125,000
// blocks, the luma scans 750,000 and the chroma scans 187,500.
TEST(ImageFileScan, WeighsEachScanByTheComponentsItCovers) {
  QImage colour(32, 32, QImage::Format_RGB32);
  colour.fill(0xFF336699u);
  const QByteArray photo = fixtures::JpegDeclaring(fixtures::JpegOfScans(colour, 0, false), 8000, 6000);
  const JpegFrame frame = Scan(photo);
  ASSERT_EQ(frame.scans, 10);
  // DC first and refined (2 x 1,125,000), Y in 4 scans, Cb and Cr in 2 each.
  EXPECT_EQ(frame.scanBlocks, 2 * 1125000 + 4 * 750000 + 4 * 187500);
}

// JPEG data inside a TIFF is weighed stream by stream; strips that overlap
// over and over cost the decoder each time and are weighed past any limit.
TEST(ImageFileScan, WeighsTheJpegDataOfATiff) {
  struct Case {
    const char* name;
    QByteArray file;
    int scans;
    int64_t blocks;
  } cases[] = {
      {"99 scans in one strip", fixtures::JpegInTiff(GreyScans(99, false, 2048), 2048), 99, 99 * 256 * 256},
      {"hidden scans", fixtures::JpegInTiff(GreyScans(40, true, 2048), 2048), 40, 40 * 256 * 256},
      {"one strip given 1000 times", fixtures::JpegInTiff(GreyScans(6, false, 2048), 2048, 1000), 6, INT64_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffImage tiff;
    ASSERT_TRUE(ScanTiff(Bytes(c.file), size_t(c.file.size()), tiff));
    EXPECT_EQ(tiff.compression, 7u);
    EXPECT_EQ(tiff.width, 2048u);
    EXPECT_EQ(tiff.jpegScans, c.scans);
    EXPECT_EQ(tiff.jpegScanBlocks, c.blocks);
  }
  // Other compressions carry no JPEG work.
  const QByteArray plain = fixtures::TiffDeclaring(16, 16);
  TiffImage tiff;
  ASSERT_TRUE(ScanTiff(Bytes(plain), size_t(plain.size()), tiff));
  EXPECT_EQ(tiff.compression, 1u);
  EXPECT_EQ(tiff.jpegScanBlocks, 0);
}

namespace {

// A grey progressive JPEG of 16 x 16 pixels declaring side x side: the
// encoder's 6 scans, then `segment` and, right behind it, its last scan
// (a refinement) until there are `scans`. A decoder reads on right behind
// a length it cannot follow, so those scans are decoded all the same.
QByteArray ScansBehind(const QByteArray& segment, int scans, uint16_t side = 8192) {
  QImage grey(16, 16, QImage::Format_Grayscale8);
  grey.fill(128);
  const fixtures::JpegScans parts = fixtures::SplitProgressiveJpeg(grey);
  QByteArray b = parts.head;
  for (const QByteArray& scan : parts.scans) b += scan;
  b += segment;
  for (int i = int(parts.scans.size()); i < scans; ++i) b += parts.scans.back();
  return fixtures::JpegDeclaring(b + QByteArray("\xFF\xD9", 2), side, side);
}

QByteArray Segment(const char* bytes) { return QByteArray(bytes, 4); }

// The JPEG-in-TIFF fixture with one directory entry's type (and value) rewritten.
enum class TiffField { Compression, StripOffsets };
QByteArray TiffWithType(const QByteArray& stream, uint32_t side, TiffField field, uint16_t type) {
  QByteArray b = fixtures::JpegInTiff(stream, side);
  const qsizetype entry = 8 + 2 + 12 * (field == TiffField::Compression ? 3 : 5);
  b[entry + 2] = char(type);
  b[entry + 3] = 0;
  if (type == 16 || type == 17 || type == 18) {
    // Eight bytes stand outside the entry, which points at them.
    const uint32_t value = platform::ReadLe32(Bytes(b) + entry + 8);
    fixtures::Set32(b, entry + 8, uint32_t(b.size()));
    fixtures::Put32(b, value);
    fixtures::Put32(b, 0);
  }
  return b;
}

}  // namespace

// A segment length the walk cannot follow (under 2, past the end) refuses
// the file: the decoder reads on behind it, and a count that stopped there
// would miss every scan that follows.
TEST(ImageFileScan, RefusesJpegsWhoseSegmentsItCannotFollow) {
  const struct Case {
    const char* name;
    QByteArray file;
  } cases[] = {
      {"200 scans behind APP0 of length 0", ScansBehind(Segment("\xFF\xE0\x00\x00"), 200)},
      {"1000 scans behind COM of length 0", ScansBehind(Segment("\xFF\xFE\x00\x00"), 1000)},
      {"1000 scans behind APP1 of length 1", ScansBehind(Segment("\xFF\xE1\x00\x01"), 1000)},
      {"a segment running past the end", ScansBehind(Segment("\xFF\xE2\xFF\xF0"), 10)},
      {"a file ending inside a segment's length", GreyScans(6, false).left(GreyScans(6, false).indexOf("\xFF\xDB") + 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JpegFrame frame;
    EXPECT_FALSE(ScanJpeg(Bytes(c.file), size_t(c.file.size()), frame));
  }
  // A file cut inside its entropy-coded data has no length left to follow.
  const QByteArray six = GreyScans(6, false);
  EXPECT_EQ(Scan(six.left(six.size() - 3)).scans, 6);
}

// TIFF fields are read in every integer type libtiff accepts, so a JPEG
// compression stored as a BYTE, or strip offsets as LONG8, are weighed as
// the decoder will read them; JPEG data the walk cannot follow refuses the file.
TEST(ImageFileScan, ReadsTiffFieldsInEveryIntegerType) {
  constexpr int64_t kBlocks = 512 * 512;  // of a grey 4096 x 4096 frame
  const QByteArray stream = GreyScans(99, false, 4096);
  const struct Case {
    const char* name;
    TiffField field;
    uint16_t type;
  } cases[] = {
      {"Compression as BYTE", TiffField::Compression, 1},
      {"Compression as SSHORT", TiffField::Compression, 8},
      {"Compression as SBYTE", TiffField::Compression, 6},
      {"StripOffsets as SHORT", TiffField::StripOffsets, 3},
      {"StripOffsets as SLONG", TiffField::StripOffsets, 9},
      {"StripOffsets as LONG8", TiffField::StripOffsets, 16},
      {"StripOffsets as SLONG8", TiffField::StripOffsets, 17},
      {"StripOffsets as IFD8", TiffField::StripOffsets, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = TiffWithType(stream, 4096, c.field, c.type);
    TiffImage tiff;
    ASSERT_TRUE(ScanTiff(Bytes(file), size_t(file.size()), tiff));
    EXPECT_EQ(tiff.compression, 7u);
    EXPECT_EQ(tiff.jpegScans, 99);
    EXPECT_EQ(tiff.jpegScanBlocks, 99 * kBlocks);
  }
  const struct Refused {
    const char* name;
    QByteArray file;
  } refused[] = {
      {"99 scans behind COM of length 0", fixtures::JpegInTiff(ScansBehind(Segment("\xFF\xFE\x00\x00"), 99, 2048), 2048)},
      // libtiff fails a directory whose compression it cannot read; so does the scan.
      {"Compression as ASCII", TiffWithType(stream, 4096, TiffField::Compression, 2)},
      {"StripOffsets as FLOAT", TiffWithType(stream, 4096, TiffField::StripOffsets, 11)},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    TiffImage tiff;
    EXPECT_FALSE(ScanTiff(Bytes(c.file), size_t(c.file.size()), tiff));
  }
}

#include "platform/ImageFileScan.h"

#include <gtest/gtest.h>

#include <QImage>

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

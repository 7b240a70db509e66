// What an image file's headers promise, read before any decoder sees the
// file, so that the import can bound what a decoder will allocate and refuse
// a file that would cost too much. Each scan checks that what it reads lies
// in the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// The raster kinds the import reads, told from the first bytes.
enum class RasterKind { None, Png, Gif, Jpeg, Bmp, Tiff, Ico };
RasterKind SniffRaster(const uint8_t* data, size_t size);

// A run of bytes of a file.
struct ByteRange {
  size_t offset = 0, size = 0;
};

// The parts of a PNG that make its pixels: the signature and the chunks of
// the header, palette, transparency, image data and end, each checked to lie
// in the data. The decoder is given these alone: it allocates a buffer of
// whatever length a chunk declares, and text or profile chunks may inflate
// to any size. False for a file without a valid header; a chunk that runs
// past the data ends the parts there.
bool PngPixelChunks(const uint8_t* data, size_t size, std::vector<ByteRange>& parts, int& width, int& height);

// How much of a PNG file, of which the first have bytes are read, a decoder
// can use, at most most: up to its end chunk, or to a chunk no decoder
// accepts (a length past the limit, a type not of letters); most while the
// chunks run on past what is read.
size_t PngBytesWanted(const uint8_t* data, size_t have, size_t most);

// The area a GIF decoder allocates: its logical screen, or the first frame
// where that is larger. False for a malformed header.
bool ScanGif(const uint8_t* data, size_t size, int& width, int& height);

struct JpegFrame {
  int width = 0, height = 0;
  int scans = 0;
  // The whole-image coefficient buffer the decoder keeps for a file of
  // several scans (progressive ones among them); 0 for a single scan.
  int64_t coefficientBytes = 0;
  // What the scans cost the decoder: each passes over every 8 x 8 block of
  // the components it covers, whatever size the picture is then drawn at.
  int64_t scanBlocks = 0;
};
// The markers are walked as the decoder walks them, so scans behind bytes it
// passes over as garbage are counted too. False for a file without SOI and a
// frame header of nonzero size, and for one with a segment whose length the
// walk cannot follow (0, 1, past the end): the decoder reads on behind it.
bool ScanJpeg(const uint8_t* data, size_t size, JpegFrame& frame);

// A TIFF's first image as its directory declares it and, for JPEG data
// (compression 6 or 7), what the JPEG streams of its tables, strips and
// tiles cost, weighed as ScanJpeg weighs a file.
struct TiffImage {
  uint32_t width = 0, height = 0;
  uint32_t compression = 1;
  int jpegScans = 0;           // the most of any one stream
  int64_t jpegScanBlocks = 0;  // over every stream; INT64_MAX for strips that overlap over and over
};
// False for a file without a TIFF header and a first directory in the data,
// one whose size or compression fields cannot be read as libtiff reads them,
// and JPEG data whose strips, tiles or tables cannot be weighed: a file the
// scan cannot follow is refused, not passed.
bool ScanTiff(const uint8_t* data, size_t size, TiffImage& image);

// The image of an icon or cursor file that stands for the whole: the largest,
// and of those the deepest. Its size and depth come from the image's own
// header, as directory fields are often left 0 or wrong.
struct IcoEntry {
  int index = -1;
  size_t offset = 0, bytes = 0;
  bool png = false;
  int width = 0, height = 0, bpp = 0;
};
bool ChooseIcoEntry(const uint8_t* data, size_t size, IcoEntry& entry);

}  // namespace platform

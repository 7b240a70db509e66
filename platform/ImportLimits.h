// The limits under which pictures from outside are read, in one place with
// their reasons, and the arithmetic between them checked as the program is
// built. A file the limits refuse fails within a second (a metafile within
// two) and the import never holds more than 512 MB; a camera photo of 8000 x
// 6000, also 16 bits a channel, and progressive, passes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// --- Raster pictures

// A raster picture's whole read in the decoder program (a metafile gets
// kMetafileImportMs instead), whatever the headers let through: the program
// is stopped once it has taken this much processor time, counted with the
// slack below, or three times it of wall time.
constexpr int kImageDecodeMs = 1000;
// Processor time counts up to twice as much for the same work on a loaded
// machine (caches and cores shared), where an ordinary photo must still read;
// a sanitized build runs its code about three times slower.
constexpr int kDecodeSlackPercent = 200;

// The largest side of an image that is decoded at all.
constexpr int kMaxImageSide = 16384;
// The most pixels an image may have, a square of 8192.
constexpr int64_t kMaxImagePixels = int64_t(8192) * 8192;
// The most memory a decoder may take for one image, the 32-bit copy made of
// it included; also Qt's process-wide allocation limit for image reads.
constexpr int64_t kMaxDecodeBytes = int64_t(384) << 20;
// The peak an import may reach.
constexpr int64_t kMaxImportBytes = int64_t(512) << 20;

// A JPEG is decoded straight at a reduced size that is still larger than any
// drawing the editor makes of it (the import's preview, file previews), so a
// camera photo costs a fraction of its full decode.
constexpr int kJpegWorkingSide = 1024;
// Each scan of a progressive JPEG passes over the whole picture again; no
// encoder writes more than a few dozen.
constexpr int kMaxJpegScans = 64;
// What a decode of scans that carry little data (refinement bits, runs of
// empty blocks) takes for each 8 x 8 block of each scan, the frame's own
// work (its coefficient buffer, the pass that draws it) shared out over
// them, whatever size it then draws at; scans heavy with data cost their
// bytes, which the size of the file bounds. Measured by
// bench/JpegScanCost_bench.cpp: 16 scans of any one kind on a grey 8192 x
// 8192 frame took 70-110 ns a block pass of processor time and up to 125 ns
// of wall time on a machine loaded one to four times over (most of it the
// frame's own work: one scan more adds 4-32 ns); the figure keeps a margin
// above the worst of these.
constexpr int64_t kJpegNanosecondsPerBlockScan = 150;
// The 8 x 8 blocks a JPEG's scans may pass over in all, what a second
// allows: a progressive camera photo of 8000 x 6000 (10 scans, 6 million
// block passes) fits.
constexpr int64_t kMaxJpegScanBlocks = 1000000000 / kJpegNanosecondsPerBlockScan;

// --- Metafiles

// A metafile's whole import: conversion, sealing, reading and drawing, all in
// the decoder program, whose runs together are stopped by then.
constexpr int kMetafileImportMs = 2000;
// A conversion that takes longer, or writes an SVG larger than this, fails...
constexpr int kMetafileConverterMs = 1500;
constexpr size_t kMetafileConverterOutputBytes = size_t(4) << 20;
// ...and the sealing after it decodes no picture once this much more has
// passed; the drawing gets what is left of the import's time.
constexpr int kMetafileSealMs = kMetafileImportMs - kMetafileConverterMs;
// A metafile's converter could not turn more than this into a drawing in its time.
constexpr size_t kMaxMetafileBytes = size_t(64) << 20;
// The most pixels the pictures carried inside one metafile may have together;
// bitmaps beyond this also cost the converter more than its time to expand.
constexpr int64_t kMaxMetafilePicturePixels = int64_t(4096) * 4096;
// The 8 x 8 blocks the scans of its JPEG pictures may pass over together, in
// half the time left after the converter: a progressive photo of 3600 x 3600
// (1.6 million block passes) fits.
constexpr int64_t kMaxMetafilePictureScanBlocks = int64_t(kMetafileSealMs) * 1000000 / 2 / kJpegNanosecondsPerBlockScan;
// Pictures inside a drawing are kept at no more than this on a side: the
// drawing is only ever shown reduced to the import's preview.
constexpr int kMaxMetafilePictureSide = 1024;

// --- Pastes and bitmaps

// The largest bitmap read from the clipboard, in pixels (4096 x 4096, a whole
// screen at 4K and more). A paste lands in a format of at most 256 x 256, so
// nothing larger is ever needed, and a few kilobytes of PNG cannot make the
// editor decode hundreds of megabytes.
constexpr int64_t kMaxClipboardPixels = int64_t(1) << 24;
// Largest pixel block a bitmap may own; keeps hostile sizes from exhausting memory.
constexpr int64_t kMaxBitmapBytes = int64_t(1) << 30;

// --- The arithmetic

constexpr int64_t kMillisecond = 1000000;  // in nanoseconds
// A photo of 8000 x 6000 passes, at 16 bits a channel too (narrowed in its own memory).
static_assert(int64_t(8000) * 6000 <= kMaxImagePixels && 8000 <= kMaxImageSide);
static_assert(int64_t(8000) * 6000 * 8 <= kMaxDecodeBytes);
// Every picture within the pixel cap fits at 32 bits within the decode cap,
// and the decode with the bytes of its file within the import's peak.
static_assert(kMaxImagePixels * 4 <= kMaxDecodeBytes && kMaxDecodeBytes < kMaxImportBytes);
// A JPEG within its scan work decodes within a second; the scans of the
// pictures in a metafile within half the time left after its converter.
static_assert(kMaxJpegScanBlocks * kJpegNanosecondsPerBlockScan <= 1000 * kMillisecond);
static_assert(kMaxMetafilePictureScanBlocks * kJpegNanosecondsPerBlockScan <= kMetafileSealMs * kMillisecond / 2);
// The usual progressive script on a 4:2:0 photo of 8000 x 6000: two scans
// of all 1,125,000 blocks, four of the 750,000 luma blocks, four of the
// 187,500 of one chroma component.
static_assert(2 * 1125000 + 4 * 750000 + 4 * 187500 <= kMaxJpegScanBlocks);
// 16 scans in sight on a grey 8192 x 8192 frame (1024 x 1024 blocks) take
// about two seconds on a loaded machine: they are refused.
static_assert(16 * 1024 * 1024 > kMaxJpegScanBlocks);
// The same script on a 4:2:0 photo of 3600 x 3600 (a luma of 450 x 450
// blocks, chroma of 225 x 225) fits among a metafile's pictures.
static_assert(2 * 303750 + 4 * 202500 + 4 * 50625 <= kMaxMetafilePictureScanBlocks);
// The converter and the editor's own work stay within the metafile's time.
static_assert(kMetafileConverterMs + kMetafileSealMs <= kMetafileImportMs && kMetafileSealMs > 0);
// A metafile's pictures are within an image's caps and the preview is no
// larger than the side they are kept at.
static_assert(kMaxMetafilePicturePixels <= kMaxImagePixels && kMaxMetafilePictureSide <= kJpegWorkingSide);
// A bitmap's block holds the largest decode.
static_assert(kMaxDecodeBytes <= kMaxBitmapBytes && kMaxClipboardPixels * 4 <= kMaxBitmapBytes);

}  // namespace platform

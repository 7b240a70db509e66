// Ordinary images that a user imports, read the way the original platform's
// imaging library read them: PNG, GIF, BMP, JPEG, TIFF and ICO through Qt's
// readers (the first frame; of an icon, its largest and deepest image), WMF and EMF through the metafile renderers. The
// kind is found from the content, not the name. Every picture is decoded in
// the decoder program (ImageDecoder.h), started fresh for the read, which the
// system stops at its deadline (kImageDecodeMs, a metafile's whole import
// kMetafileImportMs) and its memory (kMaxImportBytes): a small hostile file
// costs neither seconds nor gigabytes, and a file the headers already show
// to cost more than the limits is refused before any pixel is decoded.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/ImportLimits.h"

namespace platform {

enum class ImageStatus { Ok, Unreadable, TooLarge };

// A loaded picture of known size that can be drawn at any size.
class GpImage {
 public:
  virtual ~GpImage() = default;
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // The whole picture drawn at w x h as straight-alpha pixels: raster images
  // resampled (high-quality bicubic) from every one of their pixels, never
  // from a preview the file may carry, metafiles rendered at that size. Null
  // for a side below 1 or when memory runs out.
  virtual std::unique_ptr<GpBitmap> Thumbnail(int w, int h) const = 0;

 protected:
  GpImage(int w, int h) : m_width(w), m_height(h) {}

 private:
  int m_width, m_height;
};

// Null, with the reason in status, for a file that cannot be read; one the
// decoder did not read within its limits is Unreadable. Only a regular file
// is opened (not a pipe, a device or a link to one).
std::unique_ptr<GpImage> LoadImageFromFile(const std::string& path, ImageStatus* status = nullptr);
std::unique_ptr<GpImage> LoadImageFromMemory(const uint8_t* data, size_t size, ImageStatus* status = nullptr);

// What reading a raster picture will cost, worked out from its headers alone.
struct RasterWeight {
  int width = 0, height = 0;
  int64_t scanBlocks = 0;  // the 8 x 8 blocks a JPEG's scans pass over, in all
};
// False for a picture that a read refuses from its headers; no pixel is
// decoded, in this process or another.
bool WeighRasterFromMemory(const uint8_t* data, size_t size, RasterWeight& weight);

// The picture in the file drawn to fit within maxSide x maxSide (never
// enlarged), read and drawn in the decoder under the same limits as an
// import, for previews of files; null when the file cannot be read, maxSide
// is below 1, or cancel became true meanwhile (the decoder is then stopped
// at once).
std::unique_ptr<GpBitmap> LoadImageThumbnail(const std::string& path, int maxSide,
                                             const std::atomic<bool>* cancel = nullptr);

// A bitmap of any depth as an image. Below 32 bits every pixel is opaque; a
// 32-bit bitmap keeps its alpha unless every alpha byte is 0, as in bitmaps
// that programs without transparency write, which are taken as opaque.
std::unique_ptr<GpImage> CreateImageFromBitmap(const DibSection& bitmap);

}  // namespace platform

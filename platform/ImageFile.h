// Ordinary images that a user imports, read the way the original platform's
// imaging library read them: PNG, GIF, BMP, JPEG, TIFF and ICO through Qt's
// readers (the first frame), WMF and EMF through the metafile renderers. The
// kind is found from the content, not the name. Decoding is bounded: the
// declared size is checked before anything is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Gdi.h"
#include "platform/GdiPlus.h"

namespace platform {

// The largest side of an image that is decoded at all.
constexpr int kMaxImageSide = 16384;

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

// Null, with the reason in status, for a file that cannot be read.
std::unique_ptr<GpImage> LoadImageFromFile(const std::string& path, ImageStatus* status = nullptr);
std::unique_ptr<GpImage> LoadImageFromMemory(const uint8_t* data, size_t size, ImageStatus* status = nullptr);

// A bitmap of any depth as an image. Below 32 bits every pixel is opaque; a
// 32-bit bitmap keeps its alpha unless every alpha byte is 0, as in bitmaps
// that programs without transparency write, which are taken as opaque.
std::unique_ptr<GpImage> CreateImageFromBitmap(const DibSection& bitmap);

}  // namespace platform

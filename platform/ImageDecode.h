// The decoding itself, run in the calling process: the decoder program
// (ImageDecoder.h) runs these for the editor, which never calls them on a
// picture from outside itself. Each keeps the limits of ImportLimits.h that
// can be told from headers; the time and memory the program then takes are
// bounded by the system around it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ImageFile.h"

namespace platform {

// A metafile as its sealed drawing and its size, for a read that draws it elsewhere.
struct MetafileDrawing {
  bool present = false;  // the file was a metafile
  QByteArray svg;
  int width = 0, height = 0;
};

// The file at path read as LoadImageFromFile reads it, fitSide the side a
// JPEG is decoded down to (never below). With drawing, a metafile is
// converted and sealed into it instead (present set, null returned).
std::unique_ptr<GpImage> DecodeFileHere(const std::string& path, ImageStatus* status, int fitSide,
                                        MetafileDrawing* drawing = nullptr);
// Bytes read as LoadImageFromMemory reads them.
std::unique_ptr<GpImage> DecodeImageHere(const uint8_t* data, size_t size, ImageStatus* status = nullptr);
// The picture of a file fitted within maxSide x maxSide, as LoadImageThumbnail reads it.
std::unique_ptr<GpBitmap> DecodeThumbnailHere(const std::string& path, int maxSide);
// The raster kinds alone (no metafile), as pictures carried inside others are read.
std::unique_ptr<GpImage> DecodeRasterHere(const uint8_t* data, size_t size, ImageStatus* status = nullptr);

// A raster image over these straight-alpha ARGB32 pixels, of w x h when it
// was decoded at a reduced size; and the pixels a raster image keeps, null
// for an image of another kind.
std::unique_ptr<GpImage> MakeRasterImage(QImage argb, int w, int h);
const QImage* KeptPixels(const GpImage& image);

}  // namespace platform

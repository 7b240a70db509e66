/*
 * Builds shared picture objects and fixes each kind's pixel format: bitmaps opaque RGB32, icons
 * straight ARGB32, metafiles with no pixels.
 */
#include "pushbutton/PictureObject.h"

namespace {

PictureRef MakePicture(int type, QImage image) {
  auto p = std::make_shared<PictureObject>();
  p->Type = type;
  p->Image = std::move(image);
  return p;
}

}  // namespace

PictureRef MakeBitmapPicture(const QImage& image) {
  return MakePicture(PicTypeBitmap, image.convertToFormat(QImage::Format_RGB32));
}

PictureRef MakeIconPicture(const QImage& image) {
  return MakePicture(PicTypeIcon, image.convertToFormat(QImage::Format_ARGB32));
}

PictureRef MakeMetafilePicture() { return MakePicture(PicTypeMetafile, QImage()); }

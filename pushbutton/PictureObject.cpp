#include "pushbutton/PictureObject.h"

PictureRef MakeBitmapPicture(const QImage& image) {
  auto p = std::make_shared<PictureObject>();
  p->Type = PicTypeBitmap;
  p->Image = image.convertToFormat(QImage::Format_RGB32);
  return p;
}

PictureRef MakeIconPicture(const QImage& image) {
  auto p = std::make_shared<PictureObject>();
  p->Type = PicTypeIcon;
  p->Image = image.convertToFormat(QImage::Format_ARGB32);
  return p;
}

PictureRef MakeMetafilePicture() {
  auto p = std::make_shared<PictureObject>();
  p->Type = PicTypeMetafile;
  return p;
}

// Picture objects as forms hand them to controls: a bitmap, an icon (with
// transparency) or a kind the push button cannot draw, such as a metafile.
// A picture that is not there is a null reference.
#pragma once

#include <QImage>
#include <memory>

enum PictureType { PicTypeNone = 0, PicTypeBitmap = 1, PicTypeMetafile = 2, PicTypeIcon = 3 };

struct PictureObject {
  int Type = PicTypeNone;
  QImage Image;  // the bitmap's pixels opaque, or the icon's with alpha; null for other kinds

  int Width() const { return Image.width(); }
  int Height() const { return Image.height(); }
};

using PictureRef = std::shared_ptr<const PictureObject>;

// Bitmaps are kept opaque in 32 bits, icons in straight ARGB.
PictureRef MakeBitmapPicture(const QImage& image);
PictureRef MakeIconPicture(const QImage& image);
PictureRef MakeMetafilePicture();

// The picture's type, PicTypeNone for none.
inline int PictureTypeOf(const PictureRef& p) { return p ? p->Type : PicTypeNone; }

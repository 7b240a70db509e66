// A TIFF of 8-bit RGB or RGBA samples in a few large strips, read a row at
// a time. Qt reads such a file through libtiff's whole-picture call, which
// decodes each strip whole into a buffer of its own: a picture of 8192 x
// 8192 in one strip would cost twice its 256 MB. Reading rows, it costs the
// picture alone.
#pragma once

#include <QImage>
#include <QIODevice>

namespace platform {

enum class TiffRowsRead { NotThisKind, Read, Failed };

// Reads the first image of the TIFF on device (from its start) into out as
// straight-alpha ARGB32 when its samples are of that kind and a strip holds
// more than stripBytesAbove once decoded; NotThisKind, out left alone, for
// any other file, which Qt's reader then reads as ever.
TiffRowsRead ReadTiffRows(QIODevice& device, int64_t stripBytesAbove, QImage& out);

}  // namespace platform

// Windows metafiles (WMF, placeable or not, and EMF), which Qt cannot read:
// libwmf and libemf2svg turn them into SVG, which is sealed against
// references to anything outside it and drawn by Qt SVG at the size asked
// for. All of this runs in the calling process: the editor runs it only in
// the decoder program (ImageDecoder.h), under a metafile's time for the
// whole import (kMetafileImportMs) and the import's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class QByteArray;

namespace platform {

class GpBitmap;
class GpImage;

enum class MetafileKind { None, Wmf, Emf };

// What the first bytes say; no check beyond the signature.
MetafileKind DetectMetafile(const uint8_t* data, size_t size);

// The metafile converted, after checking its header and that every record
// lies in the data, and sealed (see MetafileSvg.h), with the size of its
// picture: the header's frame, else the size of what it draws. False for a
// metafile that is malformed, truncated or declares a picture larger than
// maxSide on a side (tooLarge then set), that the converter fails on or that
// takes the converter longer than kMetafileConverterMs, or whose sealing
// (its pictures decoded) takes longer than kMetafileSealMs after that.
bool ConvertMetafile(const uint8_t* data, size_t size, int maxSide, int& w, int& h, bool* tooLarge,
                     QByteArray& sealed);
// A sealed drawing drawn at w x h as straight-alpha pixels; null when it
// does not read or w or h is below 1.
std::unique_ptr<GpBitmap> DrawSvg(const QByteArray& sealed, int w, int h);

// The metafile as the SVG the editor draws, converted and sealed; false for
// one that ConvertMetafile refuses for other than its size.
bool MetafileToSvg(const uint8_t* data, size_t size, QByteArray& svg);

// ConvertMetafile's drawing as an image drawn at any size.
std::unique_ptr<GpImage> LoadMetafile(const uint8_t* data, size_t size, int maxSide, bool* tooLarge = nullptr);

}  // namespace platform

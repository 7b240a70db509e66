// Windows metafiles (WMF, placeable or not, and EMF), which Qt cannot read:
// libwmf and libemf2svg turn them into SVG inside an isolated child process
// and Qt SVG draws the result, sealed against references to anything outside
// it, at the size asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class QByteArray;

namespace platform {

class GpImage;

enum class MetafileKind { None, Wmf, Emf };

// What the first bytes say; no check beyond the signature.
MetafileKind DetectMetafile(const uint8_t* data, size_t size);

// Reads a metafile after checking its header and that every record lies in
// the data; null for a metafile that is malformed, truncated or declares a
// picture larger than maxSide on a side, or that the renderer fails on.
// tooLarge tells the last case from the others.
// The metafile as the SVG the editor draws, converted and sealed (see
// MetafileSvg.h); false for one that LoadMetafile refuses for other than its size.
bool MetafileToSvg(const uint8_t* data, size_t size, QByteArray& svg);

std::unique_ptr<GpImage> LoadMetafile(const uint8_t* data, size_t size, int maxSide, bool* tooLarge = nullptr);

}  // namespace platform

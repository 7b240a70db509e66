// The SVG a metafile converter made, rebuilt so that the drawing names
// nothing outside itself before Qt SVG sees it: Qt follows references to
// files and would decode nested pictures wherever it draws. The sealing
// decodes the pictures itself, so it runs where the drawing is read: in the
// decoder program (ImageDecoder.h), never in the editor.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/ImportLimits.h"

class QByteArray;

namespace platform {

// Keeps the drawing elements and their attributes; drops scripts, styles,
// foreign content, comments and the document type; keeps references within
// the drawing only, and a <use> only of an element defined before it that
// uses nothing itself, so references cannot multiply; re-encodes a picture
// carried as a data: URI as PNG after reading it under the import's limits
// (raster kinds only), the pictures of the whole drawing weighed from their
// headers against one budget before any is decoded, and drops every other
// reference. False for a document that is not well-formed XML, or when a
// picture would still be decoded after the deadline.
bool SealSvg(const QByteArray& svg, QByteArray& sealed,
             std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

}  // namespace platform

// One-line text measuring and glyph coverage for the text tool, at a fixed
// 96 dots per inch so that a point size gives the same pixels everywhere.
#pragma once

#include <string>

#include "platform/Raster.h"

namespace platform {

struct TextFont {
  std::string face;
  float sizePoints = 0;
  bool bold = false;
  bool italic = false;
};

// The face the platform uses by default ("" when none can be found).
std::string DefaultFontFace();
// Whether a face of that name is installed; other faces are never substituted.
bool IsFontFaceInstalled(const std::string& face);

// The bounding box of the text set on one line without limits. False, and
// nothing written, when the face is not installed.
bool MeasureTextBox(const TextFont& font, const std::string& text, bool antialias, float& width, float& height);

// The glyph coverage of the text laid out from the top-left of the box
// (x, y, w, h) and clipped to it, on an image of the coverage's size. Hard
// edges unless antialias. False when the face is not installed.
bool TextCoverage(const TextFont& font, const std::string& text, float x, float y, float w, float h, bool antialias,
                  int imageWidth, int imageHeight, Coverage& coverage);

}  // namespace platform

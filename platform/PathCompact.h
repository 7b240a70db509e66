// Shortening a file path with an ellipsis so that it fits a width in pixels,
// for labels that show a path in a fixed space.
#pragma once

#include <string>

#include <QFont>

namespace platform {

// The path (UTF-8, "/" separators, any length) as it fits width pixels in the
// font: unchanged when it fits; else the longest leading run of whole folders
// followed by ".../" and the last component ("/home/.../icon.ico"); else
// ".../" and the last component; else the start of the last component followed
// by "..."; else "". A width of 0 or less gives "" for any non-empty path.
// Characters are never split, whatever script they are in.
std::string PathCompactPath(const std::string& path, int width, const QFont& font);

}  // namespace platform

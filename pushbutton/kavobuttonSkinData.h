// The corner pieces of the style-14 skins (0 normal, 1 hot, 2 pressed), built
// once from the band profiles and kept as constant data.
#pragma once

#include <QRegion>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/Gdi.h"

namespace kavo {

constexpr int kSideColumns = 18;     // left band: columns 0 to 17
constexpr int kPieceColumns = 17;    // a corner piece and the right band
constexpr int kTopRows = 12;         // top band: rows 0 to 11
constexpr int kBottomRows = 11;      // bottom band: rows H-11 to H-1
constexpr int kTopPieceRows = 11;    // top pieces: rows 0 to 10
constexpr int kBottomPieceRows = 10; // bottom pieces: rows H-10 to H-1

struct CornerPixel {
  bool painted = false;
  uint32_t color = 0;  // COLORREF
};
template <int Rows>
using CornerPiece = std::array<std::array<CornerPixel, kPieceColumns>, Rows>;

struct SkinPieces {
  CornerPiece<kTopPieceRows> topLeft, topRight;
  CornerPiece<kBottomPieceRows> bottomLeft, bottomRight;
};

const SkinPieces& SkinCorners(int skin);

// Lays one skin out at W x H in painting order: every box (the face, each
// band line, each corner pixel) with its colour, for the surface or for the
// window region.
void LaySkin(int skin, int W, int H, const std::function<void(const platform::RECT&, uint32_t)>& put);

// The window region of style 14: the outline of the corner pieces' masks.
QRegion SkinRegion(int W, int H);

}  // namespace kavo

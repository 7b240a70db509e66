// The three pixel-art skins of style 14: a rounded glossy face built like a
// nine-part frame. Four corner pieces of 17 columns never scale; side bands,
// a top and a bottom band stretch with the button; a flat face fills the middle.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "pushbutton/kavobutton.h"
#include "pushbutton/kavobuttonDefs.h"
#include "pushbutton/kavobuttonSkinData.h"

namespace kavo {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Skin {
  uint32_t face;
  std::array<uint32_t, kSideColumns> left;    // columns 0 to 17
  std::array<uint32_t, kPieceColumns> right;  // columns W-17 to W-1
  std::array<uint32_t, kTopRows> top;         // rows 0 to 11
  std::array<uint32_t, kBottomRows> bottom;   // rows H-11 to H-1
};

// The band profiles read as a cross-section of the button: a light outer
// pixel, the dark outline, a highlight that fades into the face.
constexpr Skin kSkins[3] = {
    {0xEAE7E8,
     {0xF7F7F7, 0xA0A0A0, 0x999999, 0xC3C3C3, 0xC9C9C9, 0xD5D5D5, 0xD7D7D7, 0xDFDFDF, 0xE0E0E0, 0xE0E0E0, 0xE4E4E4,
      0xE6E8E6, 0xE8E7E7, 0xEAE7E8, 0xEAE7E8, 0xEAE7E8, 0xEAE7E8, 0xEAE7E8},
     {0xEAE7E8, 0xEAE7E8, 0xEAE7E8, 0xEAE7E8, 0xE7E7E7, 0xE6E6E6, 0xE4E4E4, 0xE0E0E0, 0xE0E0E0, 0xDEDEDE, 0xD9D9D9,
      0xD3D3D3, 0xCCCCCC, 0xC3C3C3, 0xA3A3A3, 0x9C9C9C, 0xF6F6F6},
     {0x67696A, 0xF5F4F6, 0xF3F2F4, 0xEEEEEE, 0xEBEBEB, 0xEBE8EA, 0xEBE8EA, 0xEAEAEA, 0xE1E1E1, 0xE5E2E3, 0xEAE7E8,
      0xE8EBE9},
     {0xE8EBE9, 0xEEF1EF, 0xF2F2F2, 0xF5F5F5, 0xFFFEFE, 0xFFFFFF, 0xFDFDFD, 0xFEFEFE, 0xFBFBFB, 0x545454, 0xC5C5C5}},
    {0xE2A66A,
     {0xF7F7F7, 0xB0A09E, 0x712E13, 0xBD5F14, 0xD17327, 0xD47F31, 0xD98C3D, 0xD9944B, 0xD7944F, 0xDC9C55, 0xDC9B57,
      0xE3A362, 0xE3A265, 0xE2A367, 0xE0A165, 0xE3A66A, 0xE3A66A, 0xE2A66A},
     {0xE2A66A, 0xE2A66A, 0xE1A464, 0xE0A363, 0xE0A363, 0xE1A161, 0xE09F5B, 0xDE9855, 0xDC9752, 0xDB934B, 0xD68D39,
      0xD17F2D, 0xD67426, 0xC05D13, 0x7C3514, 0xAB9B98, 0xF6F6F6},
     {0x450608, 0xF1D4C9, 0xE5C8BD, 0xE8C0A1, 0xE0B898, 0xE3B48E, 0xE0B18B, 0xE9B47F, 0xCE9963, 0xDDA064, 0xE2A66A,
      0xE6AC76},
     {0xE6AC76, 0xF1B681, 0xF3BD8A, 0xFCC592, 0xF8CE97, 0xFED59E, 0xF7DDA3, 0xFFE6AD, 0xE9E2C5, 0x635D40, 0xC5C5C5}},
    {0xCC9B6A,
     {0xF7F7F7, 0xA99D9B, 0x632D17, 0xA65A1D, 0xB96C2E, 0xBC7738, 0xC18242, 0xC2894E, 0xC18A52, 0xC59157, 0xC59159,
      0xCC9863, 0xCC9665, 0xCB9767, 0xC99565, 0xCC9A6A, 0xCC9A6A, 0xCC9B6A},
     {0xCC9B6A, 0xCC9B6A, 0xCA9864, 0xC99763, 0xC99763, 0xCA9562, 0xC9945D, 0xC68E57, 0xC48C55, 0xC3884E, 0xBE823E,
      0xB97634, 0xBD6D2D, 0xA8581C, 0x6D3319, 0xA49794, 0xF6F6F6},
     {0x3C090A, 0xDEC7BE, 0xD3BCB2, 0xD4B39A, 0xCCAC92, 0xCFA88A, 0xCCA587, 0xD2A77D, 0xB98E62, 0xC69464, 0xCC9B6A,
      0xD0A175},
     {0xD0A175, 0xDAAA7F, 0xDCB087, 0xE4B88E, 0xE1BF93, 0xE7C699, 0xE2CC9D, 0xE9D5A6, 0xD7D2BA, 0x5A563E, 0xC5C5C5}},
};

// Painted columns of each corner piece, by row of the piece (top pieces rows
// 0 to 10, bottom pieces rows H-10 to H-1): the rounded outline of the button.
struct Span {
  int from, to;
};
constexpr Span kMaskTopLeft[kTopPieceRows] = {{6, 16}, {5, 16}, {3, 16}, {3, 16}, {2, 16}, {1, 16},
                                              {1, 16}, {1, 16}, {0, 16}, {0, 16}, {0, 16}};
constexpr Span kMaskTopRight[kTopPieceRows] = {{0, 9},  {0, 11}, {0, 12}, {0, 13}, {0, 14}, {0, 15},
                                               {0, 15}, {0, 15}, {0, 16}, {0, 16}, {0, 16}};
constexpr Span kMaskBottomLeft[kBottomPieceRows] = {{0, 16}, {0, 16}, {0, 16}, {0, 16}, {1, 16},
                                                    {1, 16}, {2, 16}, {2, 16}, {3, 16}, {5, 16}};
constexpr Span kMaskBottomRight[kBottomPieceRows] = {{0, 16}, {0, 16}, {0, 16}, {0, 15}, {0, 15},
                                                     {0, 15}, {0, 14}, {0, 13}, {0, 12}, {0, 11}};

// Pixels the normal skin leaves out inside its bottom pieces: (piece row, offset).
struct Hole {
  int row, offset;
};
constexpr Hole kHolesBottomLeft[] = {{4, 11}, {4, 13}, {4, 15}, {5, 9}};
constexpr Hole kHolesBottomRight[] = {{4, 0}, {4, 2}, {4, 3}, {4, 4}, {4, 7}, {5, 5}, {5, 7}, {6, 4}};

// Rows of the corner pieces drawn by hand: the outline fading in from white.
constexpr uint32_t kNormalTopLeftRow0[] = {0xFEFEFE, 0xE6E6E6, 0xACACAC, 0x7A7A7A, 0x6C6C6C, 0x6B6B6B,
                                           0x6F6F6F, 0x716F6F, 0x727070, 0x676866, 0x6C6D6B};
constexpr uint32_t kHotTopLeftRow0[] = {0xFEFEFE, 0xE6E5E5, 0xA9A5A5, 0x6C5E5E, 0x482729, 0x370D0C,
                                        0x370706, 0x360605, 0x3A0606, 0x410807, 0x450707};
constexpr uint32_t kNormalBottomLeftRowH2[] = {0xFEFEFE, 0xF9F9F9, 0xECECEC, 0xDADADA, 0xC1C1C1,
                                               0x9D9D9D, 0x7B7B7B, 0x5E5E5E, 0x535353, 0x4D4D4D,
                                               0x4B4B4B, 0x505050, 0x525252, 0x555555};

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  return MapChannels(a, b, [t](int ca, int cb) {
    return std::clamp(int(std::lround(double(ca) + (double(cb) - double(ca)) * t)), 0, 255);
  });
}

// A profile read at a fractional depth from the outer edge; outside the
// outline the edge fades to white.
template <size_t N>
uint32_t Sample(const std::array<uint32_t, N>& profile, bool fromEnd, double depth) {
  auto at = [&](int i) -> uint32_t {
    if (i < 0) return 0xFFFFFF;
    const size_t k = size_t(std::min(i, int(N) - 1));
    return fromEnd ? profile[N - 1 - k] : profile[k];
  };
  const int i = int(std::floor(depth));
  return Mix(at(i), at(i + 1), depth - i);
}

// Where each profile's dark outline lies, counted from the outer edge.
constexpr double kOutlineSide = 1.5, kOutlineTop = 0.0, kOutlineBottom = 1.0;
// The centre of each corner's rounding, in pixels from both outer edges.
constexpr double kTopRound = 9.0, kBottomRound = 8.0;

// The colour of a corner pixel at depth h from the outer column and v from
// the outer row: a band profile where the piece runs straight, and along the
// rounding a blend of the side and the top or bottom profile whose outlines
// meet on the arc.
uint32_t CornerColour(const Skin& s, bool right, bool bottom, int h, int v) {
  const double round = bottom ? kBottomRound : kTopRound;
  const double oSide = kOutlineSide, oEnd = bottom ? kOutlineBottom : kOutlineTop;
  auto side = [&](double d) { return right ? Sample(s.right, true, d) : Sample(s.left, false, d); };
  auto end = [&](double d) { return bottom ? Sample(s.bottom, true, d) : Sample(s.top, false, d); };
  if (v >= round) return side(h);
  if (h >= round) return end(v);
  const double dx = round - (h + 0.5), dy = round - (v + 0.5);
  const double depth = round - std::hypot(dx, dy) - 0.5;
  const double w = std::atan2(dy, dx) / (kPi / 2);
  const double outline = oSide + (oEnd - oSide) * w;
  return Mix(side(depth - outline + oSide), end(depth - outline + oEnd), w);
}

// Fills one corner piece: its outline mask and the colour of each pixel, the
// depths counted from the piece's outer column and row.
template <size_t Rows>
void BuildPiece(std::array<std::array<CornerPixel, kPieceColumns>, Rows>& piece, const Span (&mask)[Rows],
                const Skin& s, bool right, bool bottom) {
  for (int r = 0; r < int(Rows); ++r)
    for (int o = 0; o < kPieceColumns; ++o) {
      CornerPixel& px = piece[size_t(r)][size_t(o)];
      px.painted = o >= mask[r].from && o <= mask[r].to;
      px.color = CornerColour(s, right, bottom, right ? kPieceColumns - 1 - o : o, bottom ? int(Rows) - 1 - r : r);
    }
}

}  // namespace

const SkinPieces& SkinCorners(int skin) {
  static const std::array<SkinPieces, 3> pieces = [] {
    std::array<SkinPieces, 3> all{};
    for (int k = 0; k < 3; ++k) {
      const Skin& s = kSkins[k];
      SkinPieces& p = all[size_t(k)];
      BuildPiece(p.topLeft, kMaskTopLeft, s, false, false);
      BuildPiece(p.topRight, kMaskTopRight, s, true, false);
      BuildPiece(p.bottomLeft, kMaskBottomLeft, s, false, true);
      BuildPiece(p.bottomRight, kMaskBottomRight, s, true, true);
      // The pieces join the bands: row 10 of the top pieces is the side
      // profile, the first column of the right pieces the top and bottom profiles.
      for (int o = 0; o < kPieceColumns; ++o) {
        p.topLeft[kTopPieceRows - 1][size_t(o)].color = s.left[size_t(o)];
        p.topRight[kTopPieceRows - 1][size_t(o)].color = s.right[size_t(o)];
      }
      for (int r = 0; r < kTopPieceRows; ++r) p.topRight[size_t(r)][0].color = s.top[size_t(r)];
      for (int r = 0; r < kBottomPieceRows; ++r) p.bottomRight[size_t(r)][0].color = s.bottom[size_t(r) + 1];
    }
    // The rows drawn by hand.
    for (int o = 6; o < kPieceColumns; ++o) {
      all[0].topLeft[0][size_t(o)].color = kNormalTopLeftRow0[o - 6];
      all[1].topLeft[0][size_t(o)].color = kHotTopLeftRow0[o - 6];
    }
    for (int o = 3; o < kPieceColumns; ++o) all[0].bottomLeft[8][size_t(o)].color = kNormalBottomLeftRowH2[o - 3];
    for (const Hole& h : kHolesBottomLeft) all[0].bottomLeft[size_t(h.row)][size_t(h.offset)].painted = false;
    for (const Hole& h : kHolesBottomRight) all[0].bottomRight[size_t(h.row)][size_t(h.offset)].painted = false;
    return all;
  }();
  return pieces[size_t(std::clamp(skin, 0, 2))];
}

void LaySkin(int skin, int W, int H, const std::function<void(const platform::RECT&, uint32_t)>& put) {
  const Skin& s = kSkins[std::clamp(skin, 0, 2)];
  const SkinPieces& pieces = SkinCorners(skin);
  put(platform::RECT{4, 4, W - 4, H - 4}, s.face);
  // The corner pieces one after another: on a button narrower than two
  // pieces the right ones paint over the left ones, on a low one the bottom
  // ones over the top ones.
  const int right = W - kPieceColumns, bottom = H - kBottomPieceRows;
  auto piece = [&](const auto& rows, int left, int top) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (int o = 0; o < kPieceColumns; ++o) {
        const CornerPixel& px = rows[r][size_t(o)];
        const int x = left + o, y = top + int(r);
        if (px.painted) put(platform::RECT{x, y, x + 1, y + 1}, px.color);
      }
  };
  piece(pieces.topLeft, 0, 0);
  piece(pieces.topRight, right, 0);
  piece(pieces.bottomLeft, 0, bottom);
  piece(pieces.bottomRight, right, bottom);
  for (int x = 0; x < kSideColumns; ++x) put(LineBox(x, 11, x, H - 10), s.left[size_t(x)]);
  for (int x = 0; x < kPieceColumns; ++x) put(LineBox(right + x, 11, right + x, H - 10), s.right[size_t(x)]);
  for (int y = 0; y < kTopRows; ++y) put(LineBox(17, y, W - 17, y), s.top[size_t(y)]);
  for (int y = 0; y < kBottomRows; ++y) put(LineBox(17, H - 11 + y, W - 17, H - 11 + y), s.bottom[size_t(y)]);
}

QRegion SkinRegion(int W, int H) {
  if (W <= 0 || H <= 0) return QRegion();
  // Each row from the first to the last pixel that the skin paints in it, so
  // that the corner masks give the outline and the few pixels left out inside
  // the normal skin stay part of the button.
  std::vector<std::pair<int, int>> rows(size_t(H), {W, -1});
  LaySkin(0, W, H, [&](const platform::RECT& box, uint32_t) {
    const int left = std::max(box.left, 0), last = std::min(box.right, W) - 1;
    if (left > last) return;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, H); ++y) {
      auto& [from, to] = rows[size_t(y)];
      from = std::min(from, left);
      to = std::max(to, last);
    }
  });
  std::vector<QRect> rects;
  for (int y = 0; y < H; ++y)
    if (rows[size_t(y)].first <= rows[size_t(y)].second)
      rects.emplace_back(rows[size_t(y)].first, y, rows[size_t(y)].second - rows[size_t(y)].first + 1, 1);
  QRegion region;
  region.setRects(rects.data(), int(rects.size()));
  return region;
}

}  // namespace kavo

void kavobutton::pvDrawSkin(int SkinIndex) {
  kavo::LaySkin(SkinIndex, m_lWidth, m_lHeight, [this](const platform::RECT& box, uint32_t color) {
    pvFillBox(color, box);
  });
}

// Flips, rotations and the selection bitmaps: whole-bitmap transforms of any
// depth, lifting a rectangle out of a format, putting a selection back, and
// turning a rectangle into screen.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "editing/cIconCanvasEx.h"
#include "editing/cRect.h"
#include "imaging/cDIB.h"
#include "platform/Composite.h"

using namespace platform;

namespace {

// Copies as many colour-table entries as both bitmaps hold.
void CopyTable(const cDIB& from, cDIB& to) {
  const DibSection* a = from.hDIB();
  DibSection* b = to.hDIB();
  if (a && b) std::copy(a->Table(), a->Table() + std::min(a->TableSize(), b->TableSize()), b->Table());
}

// Rotates into a new bitmap first, so that a size the bitmap cannot take
// leaves the original as it was.
void Rotate(cDIB& oDIB, bool left) {
  const tByteView src = cIconCanvasEx::pvMapDIBBytes(oDIB);
  if (!src) return;
  const int w = src.Width, h = src.Height;
  cDIB out;
  if (!out.Create(h, w, src.BPP)) return;
  CopyTable(oDIB, out);
  const tByteView dst = cIconCanvasEx::pvMapDIBBytes(out);
  // New pixel (nx, ny) comes from (W - 1 - ny, nx) to the left, from (ny, H - 1 - nx) to the right.
  for (int ny = 0; ny < w; ++ny)
    for (int nx = 0; nx < h; ++nx) dst.Set(nx, ny, left ? src.Get(w - 1 - ny, nx) : src.Get(ny, h - 1 - nx));
  out.CloneTo(oDIB);
}

// Width and height of a rectangle when both are at least 1 and fit an int.
bool RectSize(const cRect& r, int& w, int& h) {
  const int64_t w64 = int64_t(r.x2()) - r.x1(), h64 = int64_t(r.y2()) - r.y1();
  if (w64 < 1 || h64 < 1 || w64 > INT32_MAX || h64 > INT32_MAX) return false;
  w = int(w64);
  h = int(h64);
  return true;
}

}  // namespace

void cIconCanvasEx::FlipDIBHorizontal(cDIB& oDIB) {
  const tByteView v = pvMapDIBBytes(oDIB);
  if (!v) return;
  const int w = v.Width;
  cDIB copy;
  oDIB.CloneTo(copy);
  const tByteView c = pvMapDIBBytes(copy);
  if (!c) return;
  // Pixel by pixel, so that the padding bits of the last byte stay.
  for (int y = 0; y < v.Height; ++y)
    for (int k = 0; k < w; ++k) v.Set(k, y, c.Get(w - 1 - k, y));
}

void cIconCanvasEx::FlipDIBVertical(cDIB& oDIB) {
  const tByteView v = pvMapDIBBytes(oDIB);
  if (!v) return;
  const size_t stride = size_t(v.Stride);
  std::vector<uint8_t> temp(stride);
  for (int i = 0; i < v.Height / 2; ++i) {
    uint8_t* a = v.Row(i);
    uint8_t* b = v.Row(v.Height - 1 - i);
    std::memcpy(temp.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, temp.data(), stride);
  }
}

void cIconCanvasEx::RotateDIBLeft(cDIB& oDIB) { Rotate(oDIB, true); }

void cIconCanvasEx::RotateDIBRight(cDIB& oDIB) { Rotate(oDIB, false); }

void cIconCanvasEx::CropSelection(cRect& oRect, cDIB& oXORDIB, cDIB& oANDDIB) {
  if (!oXORDIB.hDIB() || !oANDDIB.hDIB()) return;
  int w = 0, h = 0;
  if (!RectSize(oRect, w, h)) return;
  // The lifted pair is built beside the format and handed over only when both exist.
  cDIB xorNew, andNew;
  if (!xorNew.Create(w, h, oXORDIB.BPP()) || !andNew.Create(w, h, 1)) return;
  CopyTable(oXORDIB, xorNew);
  CopyTable(oANDDIB, andNew);
  xorNew.Cls(0);
  andNew.Cls(0xFFFFFF);
  cRect whole;
  whole.SetCoords(0, 0, w, h);
  const uint8_t oldAlpha = Alpha();
  SetAlpha(255);
  MergeRect(whole, oRect, xorNew, andNew, oXORDIB, oANDDIB);
  SetAlpha(oldAlpha);
  xorNew.CloneTo(oXORDIB);
  andNew.CloneTo(oANDDIB);
}

void cIconCanvasEx::MergeRect(cRect& oDstRect, cRect& oSrcRect, cDIB& oDstXOR, cDIB& oDstAND, cDIB& oSrcXOR,
                              cDIB& oSrcAND) {
  if (!oDstXOR.hDIB() || !oSrcXOR.hDIB() || oDstRect.IsEmpty() || oSrcRect.IsEmpty()) return;
  if (oDstXOR.BPP() == 32) {
    // The selection is blended over the format at the tool's opacity; the masks stay.
    int dw = 0, dh = 0, sw = 0, sh = 0;
    if (!RectSize(oDstRect, dw, dh) || !RectSize(oSrcRect, sw, sh)) return;
    // Bitmap onto bitmap with straight alpha: over transparent pixels the selection shows as it is.
    const platform::ColorMatrix m = platform::ColorMatrix::AlphaScale(Alpha() / 255.0f);
    const auto& src = static_cast<const platform::DibSection&>(*oSrcXOR.hDIB());
    platform::CompositeArgb(platform::ArgbRowsOf(*oDstXOR.hDIB()), oDstRect.x1(), oDstRect.y1(), dw, dh,
                            platform::ArgbRowsOf(src), oSrcRect.x1(), oSrcRect.y1(), sw, sh, &m,
                            platform::Interpolation::NearestNeighbor);
    return;
  }
  const tByteView dc = pvMapDIBBytes(oDstXOR), dm = pvMapDIBBytes(oDstAND);
  const tByteView sc = pvMapDIBBytes(oSrcXOR), sm = pvMapDIBBytes(oSrcAND);
  // Values are copied as indices, so both colour bitmaps must share the depth.
  if (!dm || !sm || sc.BPP != dc.BPP || dm.BPP != 1 || sm.BPP != 1) return;
  // Pixels are copied where the destination and the source both exist.
  const int64_t shiftX = int64_t(oSrcRect.x1()) - oDstRect.x1(), shiftY = int64_t(oSrcRect.y1()) - oDstRect.y1();
  const int64_t x0 = std::max<int64_t>({oDstRect.x1(), 0, -shiftX});
  const int64_t x1 = std::min<int64_t>({oDstRect.x2(), dc.Width, dm.Width, sc.Width - shiftX, sm.Width - shiftX});
  const int64_t y0 = std::max<int64_t>({oDstRect.y1(), 0, -shiftY});
  const int64_t y1 = std::min<int64_t>({oDstRect.y2(), dc.Height, dm.Height, sc.Height - shiftY, sm.Height - shiftY});
  for (int64_t y = y0; y < y1; ++y) {
    const int ys = int(y + shiftY);
    for (int64_t x = x0; x < x1; ++x) {
      const int xs = int(x + shiftX);
      if (sm.Get(xs, ys)) continue;  // transparent: the format shows through
      dm.Set(int(x), int(y), 0);
      dc.Set(int(x), int(y), sc.Get(xs, ys));
    }
  }
}

void cIconCanvasEx::ClearRect(cRect& oRect, cDIB& oXORDIB, cDIB& oANDDIB) {
  // Filled by colour, so an indexed format gets its nearest-black entry and a
  // 32-bit one transparent black; the mask turns transparent at every depth.
  const RECT r{oRect.x1(), oRect.y1(), oRect.x2(), oRect.y2()};
  if (Dc* dc = oXORDIB.hdc()) FillRect(*dc, r, *Brush::CreateSolidBrush(0));
  if (Dc* dc = oANDDIB.hdc()) FillRect(*dc, r, *Brush::CreateSolidBrush(0xFFFFFF));
}

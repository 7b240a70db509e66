// Pastes from the private and the system clipboard, copies to the system
// clipboard, and the conversions between the 1-bit mask and the alpha channel.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "editing/cIconCanvasEx.h"
#include "editing/cRect.h"
#include "imaging/cDIB.h"
#include "imaging/cIcon.h"
#include "imaging/cPalette.h"
#include "imaging/mGDIp.h"
#include "platform/BusyCursor.h"
#include "platform/Clipboard.h"

using namespace platform;

namespace {

constexpr RGBQUAD kMaskTable[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};

// The value a screen pixel holds in the colour bitmap: the table entry nearest
// to black at 4 and 8 bits, index 0 at 1 bit (black in a new 1-bit table), black at 24.
uint32_t ScreenValue(const cDIB& oXOR) {
  const DibSection* d = oXOR.hDIB();
  if (!d || d->BPP() == 1 || d->BPP() > 8) return 0;
  cPalette pal;
  pal.Initialize(int16_t(d->TableSize()));
  std::memcpy(pal.lpPalette(), d->Table(), size_t(d->TableSize()) * 4);
  pal.BuildLogicalPalette();
  uint8_t index = 0;
  pal.ClosestIndex(0, 0, 0, index);
  return index;
}

// The size a paste takes: the rectangle's, or for an empty rectangle the
// source fitted into the destination (never enlarged, centred).
bool PasteSize(const cRect& oRect, int srcW, int srcH, int dstW, int dstH, bool& fitted, int& x, int& y, int& w,
               int& h) {
  fitted = oRect.IsEmpty();
  if (fitted) {
    if (srcW < 1 || srcH < 1 || dstW < 1 || dstH < 1) return false;
    cDIB::GetBestFitInfo(srcW, srcH, dstW, dstH, x, y, w, h, false);
    // A very thin source may shrink to no width at all; keep a line of it.
    if (w < 1 || h < 1) {
      w = std::max(w, 1);
      h = std::max(h, 1);
      x = (dstW - w) / 2;
      y = (dstH - h) / 2;
    }
  } else {
    const int64_t w64 = int64_t(oRect.x2()) - oRect.x1(), h64 = int64_t(oRect.y2()) - oRect.y1();
    if (w64 > INT32_MAX || h64 > INT32_MAX) return false;
    w = int(w64);
    h = int(h64);
  }
  return w >= 1 && h >= 1;
}

// A blank pair of w x h: the colour bitmap with the depth and table of likeXOR, a black and white mask.
bool NewPair(const cDIB& likeXOR, int w, int h, cDIB& oXOR, cDIB& oAND) {
  const DibSection* like = likeXOR.hDIB();
  if (!like || !oXOR.Create(w, h, like->BPP()) || !oAND.Create(w, h, 1)) return false;
  std::copy(like->Table(), like->Table() + like->TableSize(), oXOR.hDIB()->Table());
  std::copy(std::begin(kMaskTable), std::end(kMaskTable), oAND.hDIB()->Table());
  return true;
}

// The whole source onto the whole destination, nearest pixel, colours mapped to the destination.
void StretchWhole(const cDIB& oSrc, cDIB& oDst) {
  if (oSrc.hDIB() && oDst.hdc()) oSrc.Stretch(oDst.hdc(), 0, 0, oDst.Width(), oDst.Height());
}

}  // namespace

void cIconCanvasEx::PasteFromPrivateClipboard(cDIB& oDstXOR, cDIB& oDstAND, cDIB& oSrcXOR, cDIB& oSrcAND,
                                              cRect& oRect) {
  if (!oSrcXOR.hDIB() || !oDstXOR.hDIB()) return;
  bool fitted = false;
  int x = 0, y = 0, w = 0, h = 0;
  if (!PasteSize(oRect, oSrcXOR.Width(), oSrcXOR.Height(), oDstXOR.Width(), oDstXOR.Height(), fitted, x, y, w, h))
    return;
  // The new pair is built beside the destination and handed over when complete.
  cDIB xorNew, andNew;
  if (!NewPair(oDstXOR, w, h, xorNew, andNew)) return;
  if (xorNew.BPP() < 32) {
    xorNew.Cls(0);
    andNew.Cls(0);
    StretchWhole(oSrcXOR, xorNew);
    if (oSrcXOR.BPP() == 32) ApplyAlphaToMask(xorNew, andNew, oSrcXOR);
    else StretchWhole(oSrcAND, andNew);
  } else {
    xorNew.Reset();
    if (oSrcXOR.BPP() < 32) {
      if (!Antialias()) {
        StretchWhole(oSrcXOR, xorNew);
        ApplyMaskToAlpha(xorNew, oSrcAND);
      } else {
        cDIB layer;
        if (!layer.Create(oSrcXOR.Width(), oSrcXOR.Height(), 32)) return;
        StretchWhole(oSrcXOR, layer);
        ApplyMaskToAlpha(layer, oSrcAND);
        mGDIp::ResampleDIB32(layer, xorNew, true);
      }
    } else if (!Antialias()) {
      StretchWhole(oSrcXOR, xorNew);
    } else {
      mGDIp::ResampleDIB32(oSrcXOR, xorNew, true);
    }
  }
  if (fitted) oRect.SetCoords(x, y, x + w, y + h);
  xorNew.CloneTo(oDstXOR);
  andNew.CloneTo(oDstAND);
}

bool cIconCanvasEx::PasteFromClipboard(cDIB& oDstXOR, cDIB& oDstAND, cRect& oRect) {
  if (!oDstXOR.hDIB()) return false;
  // The clipboard is shared with other programs and may have changed since it
  // was last looked at: without a readable bitmap nothing changes. The bitmap
  // is read once, at its own depth; each step stretches it straight to the
  // size that step needs.
  cDIB clip;
  if (!clip.CreateFromClipboard()) return false;
  const uint32_t screen = ScreenValue(oDstXOR);
  bool fitted = false;
  int x = 0, y = 0, w = 0, h = 0;
  if (!PasteSize(oRect, clip.Width(), clip.Height(), oDstXOR.Width(), oDstXOR.Height(), fitted, x, y, w, h))
    return false;
  cDIB xorNew, andNew;
  if (!NewPair(oDstXOR, w, h, xorNew, andNew)) return false;
  const int bpp = xorNew.BPP();
  // A picture without transparency of its own (fewer than 32 bits, or alpha 0
  // throughout) pastes opaque into a 32-bit format; one with alpha keeps it,
  // unless every paste is to be opaque.
  const bool opaque = Import32bppOpaque() || !CarriesAlpha(*clip.hDIB());
  if (bpp == 32 && Antialias()) {
    // Smoothing reads every source pixel, so only this path needs the whole bitmap at 32 bits.
    cDIB clip32;
    cDIB* source = &clip;
    if (clip.BPP() != 32) {
      if (!clip32.Create(clip.Width(), clip.Height(), 32) || !clip32.LoadBlt(clip.hdc())) return false;
      source = &clip32;
    }
    if (opaque) {
      const BusyCursor busy;  // the one slow step of a smooth opaque paste
      MakeOpaque(*source);
    }
    xorNew.Reset();
    mGDIp::ResampleDIB32(*source, xorNew, true);
  } else {
    if (bpp == 32) {
      xorNew.Reset();
    } else {
      xorNew.Cls(0);
      andNew.Cls(0);
    }
    StretchWhole(clip, xorNew);
    if (bpp == 32 && opaque) MakeOpaque(xorNew);
  }
  if (MaskImport()) {
    // Pixels in colour B stand for the screen.
    cDIB scaled;
    if (!scaled.Create(w, h, 32)) return false;
    StretchWhole(clip, scaled);
    const uint32_t key = ArgbOf(ColorLngB());
    const tByteView s = pvMapDIBBytes(scaled), c = pvMapDIBBytes(xorNew), m = pvMapDIBBytes(andNew);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        if ((s.Get(i, j) & 0xFFFFFF) != key) continue;
        if (bpp == 32) {
          c.Set(i, j, c.Get(i, j) & 0x00FFFFFF);  // the colour stays; a 32-bit format's mask is not touched
        } else {
          c.Set(i, j, screen);
          m.Set(i, j, 1);
        }
      }
  }
  if (fitted) oRect.SetCoords(x, y, x + w, y + h);
  xorNew.CloneTo(oDstXOR);
  andNew.CloneTo(oDstAND);
  return true;
}

void cIconCanvasEx::CopySelectionToClipboard(cDIB& oXORDIB, cDIB& oANDDIB) {
  const int bpp = oXORDIB.BPP();
  if (!oXORDIB.hDIB()) return;
  if (bpp == 32 || !MaskExport() || !oANDDIB.hDIB()) {
    oXORDIB.CopyToClipboard();
    return;
  }
  // Other programs know no mask, so the screen pixels go out in colour B; the format stays as it is.
  cDIB copy;
  oXORDIB.CloneTo(copy);
  const tByteView c = pvMapDIBBytes(copy), m = pvMapDIBBytes(oANDDIB);
  if (!c) return;
  const uint32_t value = bpp == 24 ? ArgbOf(ColorLngB()) : bpp == 1 ? (ColorIdxB() != 0 ? 1u : 0u) : ColorIdxB();
  const int w = std::min(c.Width, m.Width), h = std::min(c.Height, m.Height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (m.Get(x, y)) c.Set(x, y, value);
  copy.CopyToClipboard();
}

void cIconCanvasEx::ApplyAlphaToMask(cDIB& oDstXOR, cDIB& oDstAND, cDIB& oSrc32) {
  const tByteView c = pvMapDIBBytes(oDstXOR), m = pvMapDIBBytes(oDstAND);
  if (!c || !m || oSrc32.BPP() != 32) return;
  cDIB scaled;
  if (!scaled.Create(c.Width, c.Height, 32)) return;
  scaled.Reset();
  StretchWhole(oSrc32, scaled);
  const tByteView s = pvMapDIBBytes(scaled);
  const uint32_t screen = ScreenValue(oDstXOR);
  const int w = std::min(c.Width, m.Width), h = std::min(c.Height, m.Height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((s.Get(x, y) >> 24) >= 128) continue;
      // A 32-bit colour bitmap keeps its pixels; only its mask follows the alpha.
      if (c.BPP != 32) c.Set(x, y, screen);
      m.Set(x, y, 1);
    }
}

void cIconCanvasEx::ApplyMaskToAlpha(cDIB& oDst32, cDIB& oANDDIB) {
  const tByteView d = pvMapDIBBytes(oDst32);
  if (!d || d.BPP != 32 || !oANDDIB.hDIB()) return;
  cDIB scaled;
  if (!scaled.Create(d.Width, d.Height, 1)) return;
  std::copy(std::begin(kMaskTable), std::end(kMaskTable), scaled.hDIB()->Table());
  scaled.Reset();
  StretchWhole(oANDDIB, scaled);
  const tByteView m = pvMapDIBBytes(scaled);
  for (int y = 0; y < d.Height; ++y) {
    uint8_t* p = d.ImageRow(y);
    for (int x = 0; x < d.Width; ++x) p[x * 4 + 3] = m.Get(x, y) ? 0 : 255;
  }
}

void cIconCanvasEx::MakeOpaque(cDIB& oDIB32) { oDIB32.SetAlpha(255); }

void cIconCanvasEx::RebuildMaskFromAlpha(cDIB& oXORDIB, cDIB& oANDDIB) {
  cIcon::RebuildMaskFromAlpha(oXORDIB, oANDDIB);
}

void cIconCanvasEx::ReadPixelInfo(int X, int Y, cDIB& oXORDIB, cDIB& oANDDIB, int& BPP, uint8_t& R, uint8_t& G,
                                  uint8_t& B, uint8_t& A, uint8_t& Index, bool& IsScreen) {
  const tByteView c = pvMapDIBBytes(oXORDIB);
  if (!c || X < 0 || Y < 0 || X >= c.Width || Y >= c.Height) return;
  BPP = c.BPP;
  const uint32_t v = c.Get(X, Y);
  if (BPP <= 8) {
    Index = uint8_t(v);
    const RGBQUAD& q = oXORDIB.hDIB()->Table()[v];
    R = q.rgbRed;
    G = q.rgbGreen;
    B = q.rgbBlue;
  } else {
    R = uint8_t(v >> 16);
    G = uint8_t(v >> 8);
    B = uint8_t(v);
    if (BPP == 32) A = uint8_t(v >> 24);
  }
  const tByteView m = pvMapDIBBytes(oANDDIB);
  IsScreen = BPP != 32 && m && X < m.Width && Y < m.Height && m.Get(X, Y) != 0;
}

bool cIconCanvasEx::IsPaletteBlackEntryAvailable(cDIB& oXORDIB, cDIB& oANDDIB, uint8_t Index) {
  const int bpp = oXORDIB.BPP();
  if (bpp == 1 || bpp == 4) return false;
  if (bpp != 8 || !oXORDIB.hDIB()) return true;
  const DibSection& d = *oXORDIB.hDIB();
  bool otherBlack = false;
  for (int i = 0; i < d.TableSize() && !otherBlack; ++i) {
    const RGBQUAD& q = d.Table()[i];
    otherBlack = i != Index && q.rgbRed == 0 && q.rgbGreen == 0 && q.rgbBlue == 0;
  }
  if (!otherBlack) return false;
  // An entry that screen pixels use must stay black, or they would stop showing the screen.
  const tByteView c = pvMapDIBBytes(oXORDIB), m = pvMapDIBBytes(oANDDIB);
  if (!m) return true;
  const int w = std::min(c.Width, m.Width), h = std::min(c.Height, m.Height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (c.Get(x, y) == Index && m.Get(x, y)) return false;
  return true;
}

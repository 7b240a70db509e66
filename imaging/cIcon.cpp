/*
 * Keeps the open icon or cursor document's formats in memory, each pairing a colour bitmap with a
 * 1-bit mask and a directory entry, and identified by a key built from width, height and depth.
 * Adding, removing or resizing a format recomputes that format's key and byte count, sorts the
 * list by key, and lays the directory offsets out again so the images follow the header and
 * directory back to back. m_loaded gates counts, sizes and drawing. Drawing alpha-blends 32-bit
 * formats and uses mask-then-colour raster operations for the others.
 */
#include "imaging/cIcon.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/Rounding.h"
#include "imaging/cPalette.h"

using namespace platform;

// Zero-padded fields give every key the same length, so comparing strings orders formats by width,
// then height, then depth while each fits its digits. For example, 48x48 at 32 bits gives
// "04804832". substr cuts any longer result to 8 characters.
std::string cIcon::MakeFormatKey(int Width, int Height, int BPP) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%03d%03d%02d", Width, Height, BPP);
  return std::string(buf).substr(0, 8);
}

// The result is a 40-byte header, plus 2^BPP four-byte table entries for depths up to 8, plus the
// colour rows, plus mask rows padded to 32 bits. For example, at 32x32 and 4 bits the mask takes
// (32+31)/32 = 1 word, so 4 bytes per row and 128 bytes in all, and the table takes 64 bytes.
int64_t cIcon::FormatByteCount(int Width, int Height, int BPP) {
  const int64_t table = BPP <= 8 ? 4 * (int64_t(1) << BPP) : 0;
  return 40 + table + int64_t(Height) * ScanlineBytes(Width, BPP) + ((int64_t(Width) + 31) / 32) * Height * 4;
}

void cIcon::RebuildMaskFromAlpha(cDIB& oXORDIB, cDIB& oANDDIB) {
  DibSection* c = oXORDIB.hDIB();
  DibSection* m = oANDDIB.hDIB();
  if (!c || !m || c->BPP() != 32) return;
  // When the two bitmaps' sizes differ, only their common area is rebuilt.
  const int w = std::min(c->Width(), m->Width()), h = std::min(c->Height(), m->Height());
  for (int y = 0; y < h; ++y) {
    uint8_t* p = c->ImageRow(y);
    uint8_t* mask = m->ImageRow(y);
    for (int x = 0; x < w; ++x, p += 4) {
      const uint8_t a = p[3];
      const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
      // A fully transparent pixel loses its colour as well as being masked.
      if (a == 0) p[0] = p[1] = p[2] = 0;
      // Faint black shows the screen below 32 bits, where it would otherwise turn solid black.
      WriteRowValue(mask, x, m->BPP(), a == 0 || (black && a < 128) ? 1 : 0);
    }
  }
}

// idType is left as it is, and the loaders restore it themselves. With m_loaded false, Count and
// the size getters return 0.
void cIcon::pvClear() {
  m_header.idCount = 0;
  m_formats.clear();
  m_loaded = false;
}

// The default except of SIZE_MAX skips no index. UpdateFormatSize passes the format's own index so
// that it may keep its own key.
bool cIcon::pvFormatExists(const std::string& key, size_t except) const {
  for (size_t i = 0; i < m_formats.size(); ++i)
    if (i != except && m_formats[i].key == key) return true;
  return false;
}

void cIcon::pvSetSize(Format& f, int width, int height, int bpp) {
  f.key = MakeFormatKey(width, height, bpp);
  // The byte casts turn a side of 256 into 0.
  f.dir.bWidth = uint8_t(width);
  f.dir.bHeight = uint8_t(height);
  f.dir.dwBytesInRes = uint32_t(FormatByteCount(width, height, bpp));
}

void cIcon::pvLayOffsets() {
  // The first image starts after the 6-byte header and 16 bytes per entry. With two formats the
  // first sits at 38 and the second at 38 plus the first's byte count.
  uint32_t offset = 6 + 16 * uint32_t(m_formats.size());
  for (Format& f : m_formats) {
    f.dir.dwImageOffset = offset;
    offset += f.dir.dwBytesInRes;
  }
}

void cIcon::pvSortFormats() {
  // Ascending keys in n log n for any count a file can hold. Equal keys (only
  // a malformed file has them) keep the order they had, directory order after a load.
  std::stable_sort(m_formats.begin(), m_formats.end(), [](const Format& a, const Format& b) { return a.key < b.key; });
  // Sorting changes the order, so the offsets must follow it.
  pvLayOffsets();
}

int16_t cIcon::AddFormat(int16_t NewWidth, int16_t NewHeight, int NewBPP, bool SortByFormat) {
  if (!IsSupportedDepth(NewBPP) || NewWidth < 1 || NewHeight < 1) return -1;
  const std::string key = MakeFormatKey(NewWidth, NewHeight, NewBPP);
  if (pvFormatExists(key)) return -1;

  Format f;
  if (!f.xorDIB->Create(NewWidth, NewHeight, NewBPP) || !f.andDIB->Create(NewWidth, NewHeight, 1)) return -1;
  pvSetSize(f, NewWidth, NewHeight, NewBPP);
  f.dir.wPlanes = 1;
  f.dir.wBitCount = uint16_t(NewBPP);
  if (NewBPP <= 8) {
    cPalette pal;
    // The palettes are two entries (black and white) for 1 bit, 16 for 4 bits, and 256 for 8 bits.
    if (NewBPP == 1) pal.CreateGreyScale(0);
    else if (NewBPP == 4) pal.CreateEGA();
    else pal.CreateSpectrum();
    f.xorDIB->SetPalette(pal.lpPalette(), size_t(pal.UsedSlots()) * 4);
  }
  f.xorDIB->Cls(0);
  cPalette mono;
  mono.CreateGreyScale(0);
  f.andDIB->SetPalette(mono.lpPalette(), 8);
  // A white mask marks every pixel transparent, so a new format starts out empty.
  f.andDIB->Cls(0xFFFFFF);
  // For a cursor these two fields hold the hot spot, which starts at 0,0.
  if (m_header.idType == rtCursor) f.dir.wPlanes = f.dir.wBitCount = 0;

  m_formats.push_back(std::move(f));
  m_header.idCount = uint16_t(m_formats.size());
  if (SortByFormat) pvSortFormats();
  m_loaded = true;
  // The format is looked up by key because sorting may have moved it. Without sorting it is the
  // last entry.
  return GetFormatIndex(NewWidth, NewHeight, NewBPP);
}

bool cIcon::RemoveFormat(int16_t nIcon) {
  // The last remaining format can never be removed.
  if (m_header.idCount < 2 || nIcon < 0 || size_t(nIcon) >= m_formats.size()) return false;
  // No format narrower than 999 can have this key, so the stable sort moves the marked entry to
  // the back, where pop_back drops it.
  m_formats[size_t(nIcon)].key = "99999999";
  pvSortFormats();
  m_formats.pop_back();
  m_header.idCount = uint16_t(m_formats.size());
  // The sort laid offsets for one more entry than now remain.
  pvLayOffsets();
  return true;
}

int16_t cIcon::GetFormatIndex(int16_t Width, int16_t Height, int BPP) const {
  const std::string key = MakeFormatKey(Width, Height, BPP);
  for (size_t i = 0; i < m_formats.size(); ++i)
    if (m_formats[i].key == key) return int16_t(i);
  return -1;
}

// The sum covers image bytes only, not the header or directory.
int cIcon::ImagesSize() const {
  if (!m_loaded) return 0;
  int64_t sum = 0;
  for (const Format& f : m_formats) sum += f.dir.dwBytesInRes;
  return int(sum);
}

void cIcon::pvDrawFormat(int nIcon, Dc* hdc, int x, int y, int w, int h) const {
  const cDIB& colour = oXORDIB(nIcon);
  if (colour.BPP() == 32) {
    colour.Stretch32(hdc, x, y, w, h, 0, 0, 0, 0, 255, true, false);
  } else {
    // The mask blackens the opaque pixels and keeps the transparent ones; the colours are then ORed in.
    oANDDIB(nIcon).Stretch(hdc, x, y, w, h, 0, 0, 0, 0, SRCAND);
    colour.Stretch(hdc, x, y, w, h, 0, 0, 0, 0, SRCPAINT);
  }
}

bool cIcon::DrawIconFit(int16_t nIcon, Dc* hdc, int X, int Y, bool Fit, int WidthFit, int HeightFit) const {
  if (!m_loaded || nIcon < 0 || nIcon >= Count()) return false;
  const int W = oXORDIB(nIcon).Width(), H = oXORDIB(nIcon).Height();
  if (!Fit) {
    pvDrawFormat(nIcon, hdc, X, Y, W, H);
    return true;
  }
  // The same fit as thumbnails and previews: shrunk to the box, never enlarged, centred.
  int fx = 0, fy = 0, w = W, h = H;
  cDIB::GetBestFitInfo(W, H, WidthFit, HeightFit, fx, fy, w, h, false);
  pvDrawFormat(nIcon, hdc, X + fx, Y + fy, w, h);
  return true;
}

bool cIcon::DrawIconStretch(int16_t nIcon, Dc* hdc, int X, int Y, float& ScaleFactor) const {
  if (!m_loaded || nIcon < 0 || nIcon >= Count()) return false;
  const int W = oXORDIB(nIcon).Width(), H = oXORDIB(nIcon).Height();
  // ScaleFactor is only read here. For example, a 32-wide format drawn at 1.5 becomes 48 wide.
  pvDrawFormat(nIcon, hdc, X, Y, platform::RoundEven(double(ScaleFactor) * W), platform::RoundEven(double(ScaleFactor) * H));
  return true;
}

int16_t cIcon::UpdateFormatSize(int16_t nIcon) {
  if (nIcon < 0 || size_t(nIcon) >= m_formats.size()) return -1;
  Format& f = m_formats[size_t(nIcon)];
  // The new size is read from the colour bitmap itself, which the caller has already changed.
  const int W = f.xorDIB->Width(), H = f.xorDIB->Height(), bpp = f.xorDIB->BPP();
  if (pvFormatExists(MakeFormatKey(W, H, bpp), size_t(nIcon))) return -1;
  pvSetSize(f, W, H, bpp);
  pvSortFormats();
  return GetFormatIndex(int16_t(W), int16_t(H), bpp);
}

// Raster services for the editor's bitmaps: memory bitmaps with bottom-up rows,
// device contexts bound to one bitmap, fills, blits and stretches with raster
// operations, pixel access and logical palettes. Everything here works on our
// own memory; nothing is drawn through Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ImportLimits.h"

namespace platform {

using COLORREF = uint32_t;  // 0x00BBGGRR
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t(c >> 16); }
// A colour as a 32-bit pixel value 0xAARRGGBB, alpha 0.
constexpr uint32_t ArgbOf(COLORREF c) {
  return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}
// The same pixel value with alpha 255, for surfaces kept opaque.
constexpr uint32_t OpaqueArgbOf(COLORREF c) { return 0xFF000000u | ArgbOf(c); }

struct RGBQUAD {
  uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFOHEADER {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RECT {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Raster operations on destination pixel values.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCPAINT = 0x00EE0086;

constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;

// Bytes per row, padded to 4, computed in 64 bits.
constexpr int64_t ScanlineBytes(int64_t width, int64_t bpp) { return ((width * bpp + 31) / 32) * 4; }
constexpr bool IsSupportedDepth(int bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
}

// The one nearest-colour rule of the system: smallest squared RGB distance,
// the lowest index wins a tie. Fills, copies, stretches and palette look-ups
// all go through it so that they always agree.
int NearestIndex(const RGBQUAD* table, int count, uint8_t r, uint8_t g, uint8_t b);

// The raw value of pixel x in a row of the given depth (1, 4, 8, 24 or 32):
// index, 0x00RRGGBB or 0xAARRGGBB. Writing masks an index to the depth.
inline uint32_t ReadRowValue(const uint8_t* row, int x, int bpp) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 24: { const uint8_t* p = row + x * 3; return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
    default: { uint32_t v; std::memcpy(&v, row + x * 4, 4); return v; }
  }
}

inline void WriteRowValue(uint8_t* row, int x, int bpp, uint32_t v) {
  switch (bpp) {
    case 1: {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      if (v & 1) row[x >> 3] |= bit; else row[x >> 3] &= uint8_t(~bit);
      break;
    }
    case 4:
      if (x & 1) row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (v & 0x0F));
      else row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    case 8: row[x] = uint8_t(v); break;
    case 24: { uint8_t* p = row + x * 3; p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); break; }
    default: std::memcpy(row + x * 4, &v, 4); break;
  }
}

// A memory bitmap: header, colour table (2^bpp entries below 16 bits) and
// zero-filled pixel rows, bottom row first.
class DibSection {
 public:
  // Null when the depth is not 1, 4, 8, 24 or 32, a side is below 1, or the
  // memory would pass kMaxBitmapBytes or cannot be had.
  static std::unique_ptr<DibSection> Create(int width, int height, int bpp);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BPP() const { return m_bpp; }
  int Stride() const { return m_stride; }
  size_t SizeBytes() const { return m_size; }
  uint8_t* Bits() { return m_bits.get(); }
  const uint8_t* Bits() const { return m_bits.get(); }

  // Row y of the image (0 = top).
  uint8_t* ImageRow(int y) { return m_bits.get() + size_t(m_height - 1 - y) * m_stride; }
  const uint8_t* ImageRow(int y) const { return m_bits.get() + size_t(m_height - 1 - y) * m_stride; }

  int TableSize() const { return int(m_table.size()); }
  RGBQUAD* Table() { return m_table.data(); }
  const RGBQUAD* Table() const { return m_table.data(); }

  // Raw pixel value at image coordinates: index, 0x00RRGGBB at 24 bits, 0xAARRGGBB at 32.
  uint32_t Value(int x, int y) const;
  void SetValue(int x, int y, uint32_t v);
  // The pixel value the bitmap stores for a colour written by a GDI-style
  // operation: the nearest table entry, B,G,R, or B,G,R with alpha 0.
  uint32_t ValueForColor(uint8_t r, uint8_t g, uint8_t b) const;
  // The colour of a pixel value as 0xAARRGGBB; indexed and 24-bit values carry alpha 0.
  uint32_t ColorOfValue(uint32_t v) const;

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

 private:
  DibSection() = default;
  int m_width = 0, m_height = 0, m_bpp = 0, m_stride = 0;
  size_t m_size = 0;
  std::vector<RGBQUAD> m_table;
  std::unique_ptr<uint8_t[]> m_bits;
};

// Hatch styles: lines of an 8 x 8 cell.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;  // down to the right
constexpr int HS_BDIAGONAL = 3;  // up to the right
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;
// Whether pixel (x, y) of the 8 x 8 hatch cell (0 to 7 each) is a line pixel.
bool HatchPixel(int style, int x, int y);

// GDI-style brush: a solid colour, a pattern bitmap or a hatch (tiled from the brush origin).
struct Brush {
  enum class Kind { Solid, Pattern, Hatch };
  Kind kind = Kind::Solid;
  COLORREF color = 0;
  std::shared_ptr<const DibSection> pattern;  // copy owned by the brush
  int hatch = 0;                              // HS_ style of a hatch brush

  static std::shared_ptr<Brush> CreateSolidBrush(COLORREF c);
  // The brush keeps its own copy of the pattern, so the bitmap may go at once.
  static std::shared_ptr<Brush> CreatePatternBrush(const DibSection& pattern);
  // Lines in the colour; the other pixels take the context's background
  // colour. Null for a style outside HS_HORIZONTAL to HS_DIAGCROSS.
  static std::shared_ptr<Brush> CreateHatchBrush(int style, COLORREF c);
};

// A drawing context bound to one bitmap, with the state the drawing code uses.
class Dc {
 public:
  Dc() = default;
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;

  // Returns the bitmap held before.
  DibSection* SelectObject(DibSection* bitmap) {
    DibSection* old = m_bitmap;
    m_bitmap = bitmap;
    return old;
  }
  DibSection* Bitmap() const { return m_bitmap; }

  int SetStretchBltMode(int mode) { int o = m_stretchMode; m_stretchMode = mode; return o; }
  COLORREF SetTextColor(COLORREF c) { COLORREF o = m_textColor; m_textColor = c; return o; }
  COLORREF GetTextColor() const { return m_textColor; }
  COLORREF SetBkColor(COLORREF c) { COLORREF o = m_bkColor; m_bkColor = c; return o; }
  COLORREF GetBkColor() const { return m_bkColor; }
  // The origin persists in the context until it is set again.
  void SetBrushOrgEx(int x, int y, int* oldX = nullptr, int* oldY = nullptr) {
    if (oldX) *oldX = m_brushOrgX;
    if (oldY) *oldY = m_brushOrgY;
    m_brushOrgX = x;
    m_brushOrgY = y;
  }
  int BrushOrgX() const { return m_brushOrgX; }
  int BrushOrgY() const { return m_brushOrgY; }

 private:
  DibSection* m_bitmap = nullptr;
  int m_stretchMode = BLACKONWHITE;
  COLORREF m_textColor = 0;
  COLORREF m_bkColor = 0xFFFFFF;
  int m_brushOrgX = 0, m_brushOrgY = 0;
};

// Fills the rectangle (clipped to the bitmap) with the brush. Colours map to
// the bitmap's pixel values by ValueForColor; a pattern's or hatch's (0, 0)
// sits at the context's brush origin. Monochrome patterns paint bit 0 in the
// text colour and bit 1 in the background colour. Returns false without a
// bitmap or brush.
bool FillRect(Dc& dc, const RECT& rc, const Brush& brush);
// Paints the one-pixel outline just inside the rectangle (its first and last
// rows and columns) with the brush, as FillRect paints. Nothing for an empty
// rectangle; false without a bitmap.
bool FrameRect(Dc& dc, const RECT& rc, const Brush& brush);

// Copies a w x h block from (sx, sy) of src to (x, y) of dst (image coordinates,
// top-down), clipped to both bitmaps. The source colour is converted to the
// destination's pixel value (nearest entry, B,G,R, or B,G,R with alpha 0 unless
// both are 32-bit, when all four bytes pass) and then combined by the raster
// operation. Returns nonzero on success.
int BitBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int sx, int sy, uint32_t rop);

// Stretches a block of bottom-up rows described by header and table (sy counts
// from the bottom row) onto dst, sampling the nearest source pixel. A negative
// destination width or height mirrors. Returns the number of scanlines, 0 on failure.
int StretchDIBits(Dc& dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const uint8_t* bits, const BITMAPINFOHEADER& header, const RGBQUAD* table, uint32_t rop);

COLORREF GetPixel(const Dc& dc, int x, int y);
bool SetPixelV(Dc& dc, int x, int y, COLORREF c);

// A logical palette: a copy of colour entries with nearest-entry look-up.
struct PALETTEENTRY {
  uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
// Nothing in it changes after it is made, so any thread may ask it.
class LogicalPalette {
 public:
  explicit LogicalPalette(std::vector<PALETTEENTRY> entries) : m_entries(std::move(entries)) {}
  int Count() const { return int(m_entries.size()); }
  const PALETTEENTRY& Entry(int i) const { return m_entries[size_t(i)]; }
  // The nearest entry by the system's one rule (NearestIndex); 0 without
  // entries. A scan of every entry: for a single colour now and then. Many
  // colours, as in a conversion, are quicker through PaletteCells.
  int Nearest(uint8_t r, uint8_t g, uint8_t b) const;

 private:
  std::vector<PALETTEENTRY> m_entries;
};

// The nearest entries of a logical palette for many colours: cells of RGB
// space, each naming the entries that can be nearest to one of its colours,
// built as the colours come, so that most look-ups weigh two entries at
// most. Look-ups fill it and so are not const: one per conversion, asked by
// one thread at a time. The palette must outlive it.
//
// Its memory, most of a megabyte, is kept for the thread's next one: taking it
// fresh from the system costs more than converting an icon-sized image.
class PaletteCells {
 public:
  explicit PaletteCells(const LogicalPalette& palette);
  ~PaletteCells();
  PaletteCells(const PaletteCells&) = delete;
  PaletteCells& operator=(const PaletteCells&) = delete;
  int Count() const { return m_palette.Count(); }
  const PALETTEENTRY& Entry(int i) const { return m_palette.Entry(i); }
  // As LogicalPalette::Nearest gives it. Inline for the small cells already
  // built, which answer nearly every look-up, most of them without a distance.
  __attribute__((always_inline)) int Nearest(uint8_t r, uint8_t g, uint8_t b) {
    if (!m_small.empty()) {
      const uint32_t v = m_small[SmallCell(r, g, b)];
      if ((v & 0xFF) <= (v >> 8)) return pvNearerOfPair(v, r, g, b);
    }
    return pvNearest(r, g, b);
  }
  // Nearest(p[0], p[1], p[2]) of each of count pixels of four bytes, as a
  // byte each into indices: eight pixels at a time where the processor can.
  void NearestOfPixels(const uint8_t* pixels, int count, uint8_t* indices);
  // The same, also giving the entry's red, green and blue a byte each, red
  // lowest, for palettes of 1 to 256 entries: a caller that wants the colour
  // needs no second, dependent look-up.
  __attribute__((always_inline)) int Nearest(uint8_t r, uint8_t g, uint8_t b, uint32_t& rgb) {
    if (!m_small.empty()) {
      const uint32_t v = m_small[SmallCell(r, g, b)];
      if ((v & 0xFF) <= (v >> 8)) return pvNearerOfPair(v, r, g, b, rgb);
      // A built cell with a list of its own.
      if ((v & 0xFF) < (kMore & 0xFF)) {
        const int i = pvScan(m_lists[size_t((v >> 8) * 126 + (v & 0xFF) - 128)], r, g, b);
        rgb = m_rgb[size_t(i)];
        return i;
      }
    }
    const int i = pvNearest(r, g, b);
    rgb = size_t(i) < m_rgb.size() ? m_rgb[size_t(i)] : 0;
    return i;
  }

 private:
  // An entry that may answer for a cell: its colour and its index.
  struct Candidate {
    int16_t r, g, b;
    uint16_t index;
  };
  struct Cell {
    int32_t first = -1;  // offset into m_candidates, -1 until built
    int32_t count = 0;
  };
  // Fine cells span 1 << kFineShift levels per channel.
  static constexpr int kFineShift = 3;
  static constexpr int kFineBits = 8 - kFineShift;
  static size_t FineCell(int r, int g, int b) {
    return (size_t(r >> kFineShift) << (2 * kFineBits)) | (size_t(g >> kFineShift) << kFineBits) |
           size_t(b >> kFineShift);
  }
  // Small cells span 1 << kSmallShift levels per channel.
  static constexpr int kSmallShift = 2;
  static constexpr int kSmallBits = 8 - kSmallShift;
  // One more than there are, never built, so that the last can be read four bytes at a time.
  static constexpr size_t kSmallCells = (size_t(1) << (3 * kSmallBits)) + 1;
  // Stored in blocks of 4 x 4 x 2 cells, 64 bytes, so that the colours of
  // neighbouring pixels, which differ a little in every channel, mostly find
  // their cells in memory already read.
  static size_t SmallCell(int r, int g, int b) {
    return (size_t(r >> 4) << 14) | (size_t(g >> 4) << 10) | (size_t(b >> 3) << 5) | (size_t((r >> 2) & 3) << 3) |
           (size_t((g >> 2) & 3) << 1) | size_t((b >> 2) & 1);
  }
  // The memory of a thread's last cells, emptied.
  struct Store;
  static Store& Spare();
  const Cell& pvCoarseCell(int r, int g, int b);
  const Cell& pvFineCell(int r, int g, int b);
  uint16_t pvSmallCell(int r, int g, int b);
  int pvNearest(uint8_t r, uint8_t g, uint8_t b);
  int pvNearestOfPixels8(const uint8_t* pixels, int count, uint8_t* indices);
  // Distance above, index below: the smallest key is the nearest candidate
  // and, among equally near ones, the lowest index. Without branches, since
  // which candidate wins follows the picture.
  int pvScan(const Cell& cell, int r, int g, int b) const {
    const Candidate* c = m_candidates.data() + cell.first;
    uint64_t best = ~uint64_t(0);
    for (int k = 0; k < cell.count; ++k) {
      const int dr = c[k].r - r, dg = c[k].g - g, db = c[k].b - b;
      const uint64_t key = (uint64_t(dr * dr + dg * dg + db * db) << 16) | c[k].index;
      best = best < key ? best : key;
    }
    return int(best & 0xFFFF);
  }
  // The nearer of a small cell's two entries, the lower index (the low
  // byte) on a tie; without branches, since which one wins follows the
  // picture, and with no more steps than needed: it lies on the path from one
  // pixel's error to the next pixel's.
  __attribute__((always_inline)) int pvNearerOfPair(uint32_t v, int r, int g, int b) const {
    uint32_t rgb;
    return pvNearerOfPair(v, r, g, b, rgb);
  }
  __attribute__((always_inline)) int pvNearerOfPair(uint32_t v, int r, int g, int b, uint32_t& rgb) const {
    const uint32_t i = v & 0xFF, j = v >> 8;
    const uint32_t ci = m_rgb[i], cj = m_rgb[j];
    auto distance = [&](uint32_t c) {
      const int dr = int(c & 0xFF) - r, dg = int((c >> 8) & 0xFF) - g, db = int(c >> 16) - b;
      return dr * dr + dg * dg + db * db;
    };
    const bool first = distance(ci) <= distance(cj);
    rgb = first ? ci : cj;
    return int(first ? i : j);
  }

  const LogicalPalette& m_palette;
  // The entries' channels apart, in groups of four (the last group padded
  // with colours far outside RGB space), so that a cell's candidates are
  // found four entries at a time.
  std::vector<int32_t> m_red, m_green, m_blue;
  // Filled cell by cell of RGB space on first use: the
  // entries that can be nearest to some colour of a cell, in index order.
  // Coarse cells span 32 levels per channel and choose among all entries;
  // fine cells span 8 and choose among the candidates of the coarse cell that
  // holds them, which are few.
  std::vector<Cell> m_coarse, m_fine;
  std::vector<Candidate> m_candidates;
  // Small cells span 4 and name the one or two entries that can be nearest to
  // one of their colours, the lower index in the low byte (the same twice for
  // one); a low byte above the high one marks a cell where more can, or one
  // not yet built (kUnbuilt). Palettes of 17 to 256 entries. Most colours are
  // thus answered from two entries at most.
  //
  // A cell where more can names its list in m_lists by a low byte of 128 to
  // 253 and a high byte of 0 to 127, or is kMore once those run out, and
  // then asks its coarse cell.
  static constexpr uint16_t kMore = 0x00FE, kUnbuilt = 0x00FF;
  static constexpr int kListCodes = 126 * 128;
  std::vector<uint16_t> m_small;
  std::vector<Cell> m_lists;
  // The fine cells whose small cells are built, so that a few can be
  // unbuilt for the next conversion without going over all of them.
  std::vector<uint16_t> m_built;
  // The entries' red, green and blue a byte each, for the pairs.
  std::vector<uint32_t> m_rgb;
};

// Null when there are no entries.
std::unique_ptr<LogicalPalette> CreatePalette(const PALETTEENTRY* entries, int count);
// The nearest entry by the system's one rule; 0 without a palette.
__attribute__((always_inline)) inline unsigned GetNearestPaletteIndex(const LogicalPalette* pal, COLORREF c) {
  if (!pal) return 0;
  return unsigned(pal->Nearest(GetRValue(c), GetGValue(c), GetBValue(c)));
}

}  // namespace platform

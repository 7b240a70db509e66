#include "platform/Gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// The one rule's scan: entries in index order, a strictly smaller squared
// distance replaces the best, so the lowest index wins a tie. An entry is left
// as soon as its partial sum reaches the best distance, since it can no longer
// be strictly nearer. `at` maps a position of the scan to an entry index.
template <class Entry, class Get, class At>
int NearestOf(const Entry* entries, int count, uint8_t r, uint8_t g, uint8_t b, Get get, At at) {
  int best = at(0);
  int bestDist = 1 << 30;
  for (int k = 0; k < count; ++k) {
    const int i = at(k);
    int er, eg, eb;
    get(entries[i], er, eg, eb);
    const int dg = eg - g;
    int d = dg * dg;
    if (d >= bestDist) continue;
    const int dr = er - r;
    d += dr * dr;
    if (d >= bestDist) continue;
    const int db = eb - b;
    d += db * db;
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

template <class Entry, class Get>
int NearestOf(const Entry* entries, int count, uint8_t r, uint8_t g, uint8_t b, Get get) {
  return NearestOf(entries, count, r, g, b, get, [](int k) { return k; });
}

void GetPaletteEntry(const PALETTEENTRY& e, int& er, int& eg, int& eb) {
  er = e.peRed;
  eg = e.peGreen;
  eb = e.peBlue;
}

// Coarse cells span 32 levels per channel.
constexpr int kCoarseShift = 5;
constexpr size_t CoarseCell(int r, int g, int b) {
  constexpr int kSide = 256 >> kCoarseShift;
  return size_t(((r >> kCoarseShift) * kSide + (g >> kCoarseShift)) * kSide + (b >> kCoarseShift));
}
// Below this many entries a plain scan is as quick as the cells.
constexpr int kCellMinEntries = 17;

// Maps colours to the pixel values of one destination; remembers recent answers
// since nearest-entry searches dominate blits into indexed bitmaps.
class ValueEncoder {
 public:
  explicit ValueEncoder(const DibSection& dst) : m_dst(dst) {
    std::fill(std::begin(m_keys), std::end(m_keys), 0xFFFFFFFFu);
  }
  uint32_t operator()(uint32_t argb) {
    if (m_dst.BPP() > 8) return m_dst.ValueForColor(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
    const uint32_t rgb = argb & 0xFFFFFF;
    const uint32_t slot = (rgb ^ (rgb >> 11) ^ (rgb >> 19)) & 1023;
    if (m_keys[slot] != rgb) {
      m_keys[slot] = rgb;
      m_vals[slot] = m_dst.ValueForColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    }
    return m_vals[slot];
  }

 private:
  const DibSection& m_dst;
  uint32_t m_keys[1024];
  uint32_t m_vals[1024];
};

uint32_t ValueOfColorRef(const DibSection& bmp, COLORREF c) {
  return bmp.ValueForColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

uint32_t ApplyRop(uint32_t d, uint32_t s, uint32_t rop) {
  switch (rop) {
    case SRCAND: return d & s;
    case SRCPAINT: return d | s;
    default: return s;
  }
}

uint32_t ValueMask(int bpp) { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1u); }

// Colour (0xAARRGGBB) of a raw value of a row described by depth and table.
inline uint32_t ColorOf(uint32_t v, int bpp, const RGBQUAD* table, int tableSize) {
  if (bpp <= 8) {
    if (int(v) >= tableSize) return 0;
    const RGBQUAD& q = table[v];
    return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
  }
  if (bpp == 24) return v & 0xFFFFFF;
  return v;
}

}  // namespace

int NearestIndex(const RGBQUAD* table, int count, uint8_t r, uint8_t g, uint8_t b) {
  return NearestOf(table, count, r, g, b, [](const RGBQUAD& q, int& er, int& eg, int& eb) {
    er = q.rgbRed; eg = q.rgbGreen; eb = q.rgbBlue;
  });
}

std::unique_ptr<DibSection> DibSection::Create(int width, int height, int bpp) {
  if (!IsSupportedDepth(bpp) || width < 1 || height < 1) return nullptr;
  const int64_t stride = ScanlineBytes(width, bpp);
  const int64_t size = stride * int64_t(height);
  if (stride > INT32_MAX || size > kMaxBitmapBytes) return nullptr;
  std::unique_ptr<DibSection> d(new (std::nothrow) DibSection());
  if (!d) return nullptr;
  d->m_bits.reset(new (std::nothrow) uint8_t[size_t(size)]());
  if (!d->m_bits) return nullptr;
  d->m_width = width;
  d->m_height = height;
  d->m_bpp = bpp;
  d->m_stride = int(stride);
  d->m_size = size_t(size);
  if (bpp <= 8) d->m_table.assign(size_t(1) << bpp, RGBQUAD{});
  return d;
}

uint32_t DibSection::Value(int x, int y) const { return ReadRowValue(ImageRow(y), x, m_bpp); }

void DibSection::SetValue(int x, int y, uint32_t v) { WriteRowValue(ImageRow(y), x, m_bpp, v); }

uint32_t DibSection::ValueForColor(uint8_t r, uint8_t g, uint8_t b) const {
  if (m_bpp <= 8) return uint32_t(NearestIndex(m_table.data(), TableSize(), r, g, b));
  return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16);
}

uint32_t DibSection::ColorOfValue(uint32_t v) const { return ColorOf(v, m_bpp, m_table.data(), TableSize()); }

std::shared_ptr<Brush> Brush::CreateSolidBrush(COLORREF c) {
  auto b = std::make_shared<Brush>();
  b->color = c & 0xFFFFFF;
  return b;
}

std::shared_ptr<Brush> Brush::CreatePatternBrush(const DibSection& pattern) {
  auto copy = DibSection::Create(pattern.Width(), pattern.Height(), pattern.BPP());
  if (!copy) return nullptr;
  std::memcpy(copy->Bits(), pattern.Bits(), pattern.SizeBytes());
  std::copy(pattern.Table(), pattern.Table() + pattern.TableSize(), copy->Table());
  auto b = std::make_shared<Brush>();
  b->kind = Kind::Pattern;
  b->pattern = std::move(copy);
  return b;
}

bool HatchPixel(int style, int x, int y) {
  switch (style) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

std::shared_ptr<Brush> Brush::CreateHatchBrush(int style, COLORREF c) {
  if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) return nullptr;
  auto b = std::make_shared<Brush>();
  b->kind = Kind::Hatch;
  b->color = c & 0xFFFFFF;
  b->hatch = style;
  return b;
}

bool FillRect(Dc& dc, const RECT& rc, const Brush& brush) {
  DibSection* bmp = dc.Bitmap();
  if (!bmp) return false;
  const int x0 = std::max(rc.left, 0), y0 = std::max(rc.top, 0);
  const int x1 = std::min(rc.right, bmp->Width()), y1 = std::min(rc.bottom, bmp->Height());
  if (x0 >= x1 || y0 >= y1) return true;
  const int bpp = bmp->BPP();
  if (brush.kind == Brush::Kind::Solid) {
    const uint32_t v = ValueOfColorRef(*bmp, brush.color);
    for (int y = y0; y < y1; ++y) {
      uint8_t* row = bmp->ImageRow(y);
      if (bpp == 8) std::memset(row + x0, int(v), size_t(x1 - x0));
      else for (int x = x0; x < x1; ++x) WriteRowValue(row, x, bpp, v);
    }
    return true;
  }
  auto mod = [](int a, int m) { int r = a % m; return r < 0 ? r + m : r; };
  if (brush.kind == Brush::Kind::Hatch) {
    const uint32_t line = ValueOfColorRef(*bmp, brush.color);
    const uint32_t back = ValueOfColorRef(*bmp, dc.GetBkColor());
    for (int y = y0; y < y1; ++y) {
      uint8_t* row = bmp->ImageRow(y);
      const int hy = mod(y - dc.BrushOrgY(), 8);
      for (int x = x0; x < x1; ++x)
        WriteRowValue(row, x, bpp, HatchPixel(brush.hatch, mod(x - dc.BrushOrgX(), 8), hy) ? line : back);
    }
    return true;
  }
  const DibSection* pat = brush.pattern.get();
  if (!pat) return false;
  ValueEncoder encode(*bmp);
  const int pw = pat->Width(), ph = pat->Height();
  const uint32_t fore = encode(ArgbOf(dc.GetTextColor()));
  const uint32_t back = encode(ArgbOf(dc.GetBkColor()));
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = bmp->ImageRow(y);
    const uint8_t* prow = pat->ImageRow(mod(y - dc.BrushOrgY(), ph));
    for (int x = x0; x < x1; ++x) {
      const uint32_t pv = ReadRowValue(prow, mod(x - dc.BrushOrgX(), pw), pat->BPP());
      uint32_t v;
      if (pat->BPP() == 1) v = pv ? back : fore;
      else v = encode(ColorOf(pv, pat->BPP(), pat->Table(), pat->TableSize()));
      WriteRowValue(row, x, bpp, v);
    }
  }
  return true;
}

bool FrameRect(Dc& dc, const RECT& rc, const Brush& brush) {
  if (!dc.Bitmap()) return false;
  if (rc.right <= rc.left || rc.bottom <= rc.top) return true;
  bool ok = FillRect(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, brush);
  ok = FillRect(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, brush) && ok;
  ok = FillRect(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, brush) && ok;
  ok = FillRect(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, brush) && ok;
  return ok;
}

int BitBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int sx, int sy, uint32_t rop) {
  DibSection* d = dst.Bitmap();
  const DibSection* s = src.Bitmap();
  if (!d || !s || w < 0 || h < 0) return 0;
  // Clip against both bitmaps.
  if (x < 0) { sx -= x; w += x; x = 0; }
  if (y < 0) { sy -= y; h += y; y = 0; }
  if (sx < 0) { x -= sx; w += sx; sx = 0; }
  if (sy < 0) { y -= sy; h += sy; sy = 0; }
  w = std::min({w, d->Width() - x, s->Width() - sx});
  h = std::min({h, d->Height() - y, s->Height() - sy});
  if (w <= 0 || h <= 0) return 1;
  const bool raw32 = d->BPP() == 32 && s->BPP() == 32;
  const uint32_t mask = ValueMask(d->BPP());
  ValueEncoder encode(*d);
  // Rows are staged so that a blit of a bitmap onto itself reads the old
  // pixels; a copy within one bitmap that moves down runs from the bottom row
  // up so that no source row is overwritten before it is read.
  std::vector<uint32_t> stage(static_cast<size_t>(w));
  const bool upward = d == s && y > sy;
  for (int n = 0; n < h; ++n) {
    const int j = upward ? h - 1 - n : n;
    const uint8_t* srow = s->ImageRow(sy + j);
    for (int i = 0; i < w; ++i) {
      const uint32_t sv = ReadRowValue(srow, sx + i, s->BPP());
      stage[size_t(i)] = raw32 ? sv : encode(ColorOf(sv, s->BPP(), s->Table(), s->TableSize()) & 0xFFFFFF);
    }
    uint8_t* drow = d->ImageRow(y + j);
    for (int i = 0; i < w; ++i) {
      const uint32_t dv = rop == SRCCOPY ? 0 : ReadRowValue(drow, x + i, d->BPP());
      WriteRowValue(drow, x + i, d->BPP(), ApplyRop(dv, stage[size_t(i)], rop) & mask);
    }
  }
  return 1;
}

int StretchDIBits(Dc& dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const uint8_t* bits, const BITMAPINFOHEADER& header, const RGBQUAD* table, uint32_t rop) {
  DibSection* d = dst.Bitmap();
  const int bpp = header.biBitCount;
  const int srcW = header.biWidth, srcH = header.biHeight;
  if (!d || !bits || !IsSupportedDepth(bpp) || srcW < 1 || srcH < 1 || w == 0 || h == 0 || sw <= 0 || sh <= 0)
    return 0;
  if (bpp <= 8 && !table) return 0;
  const int64_t stride = ScanlineBytes(srcW, bpp);
  const int tableSize = bpp <= 8 ? (1 << bpp) : 0;
  // A negative destination extent mirrors the image along that axis.
  const bool flipX = w < 0, flipY = h < 0;
  if (flipX) { x += w + 1; w = -w; }
  if (flipY) { y += h + 1; h = -h; }
  // Source rectangle in top-down rows.
  const int srcTop = srcH - sy - sh;
  const bool raw32 = d->BPP() == 32 && bpp == 32;
  const uint32_t mask = ValueMask(d->BPP());
  ValueEncoder encode(*d);
  const int dx0 = std::max(x, 0), dx1 = std::min(x + w, d->Width());
  const int dy0 = std::max(y, 0), dy1 = std::min(y + h, d->Height());
  if (dx0 >= dx1 || dy0 >= dy1) return h;
  std::vector<int> colMap(static_cast<size_t>(dx1 - dx0));
  bool everyColumn = true;  // every destination pixel of a row takes a source pixel
  for (int dxp = dx0; dxp < dx1; ++dxp) {
    int i = dxp - x;
    if (flipX) i = w - 1 - i;
    const int si = sx + int((int64_t(i) * 2 + 1) * sw / (int64_t(w) * 2));
    colMap[size_t(dxp - dx0)] = si;
    everyColumn = everyColumn && si >= 0 && si < srcW;
  }
  // A copied row that takes the same source row as the one written before it
  // comes out the same, byte for byte where pixels fill whole bytes: an
  // enlarged picture repeats each row instead of sampling it again.
  const int pixelBytes = d->BPP() / 8;
  // Not from the destination's own pixels, which the rows written may change.
  const uintptr_t at = reinterpret_cast<uintptr_t>(bits), base = reinterpret_cast<uintptr_t>(d->Bits());
  const bool ownBits = at >= base && at < base + d->SizeBytes();
  const bool repeatRows = rop == SRCCOPY && everyColumn && d->BPP() >= 8 && !ownBits;
  const uint8_t* lastRow = nullptr;
  int lastSource = -1;
  for (int dyp = dy0; dyp < dy1; ++dyp) {
    int j = dyp - y;
    if (flipY) j = h - 1 - j;
    const int srcRowTopDown = srcTop + int((int64_t(j) * 2 + 1) * sh / (int64_t(h) * 2));
    if (srcRowTopDown < 0 || srcRowTopDown >= srcH) continue;
    const uint8_t* srow = bits + size_t(srcH - 1 - srcRowTopDown) * size_t(stride);
    uint8_t* drow = d->ImageRow(dyp);
    if (repeatRows && lastRow && srcRowTopDown == lastSource) {
      std::memcpy(drow + size_t(dx0) * size_t(pixelBytes), lastRow + size_t(dx0) * size_t(pixelBytes),
                  size_t(dx1 - dx0) * size_t(pixelBytes));
      continue;
    }
    lastRow = drow;
    lastSource = srcRowTopDown;
    for (int dxp = dx0; dxp < dx1; ++dxp) {
      const int si = colMap[size_t(dxp - dx0)];
      if (si < 0 || si >= srcW) continue;
      const uint32_t sv = ReadRowValue(srow, si, bpp);
      const uint32_t v = raw32 ? sv : encode(ColorOf(sv, bpp, table, tableSize) & 0xFFFFFF);
      const uint32_t dv = rop == SRCCOPY ? 0 : ReadRowValue(drow, dxp, d->BPP());
      WriteRowValue(drow, dxp, d->BPP(), ApplyRop(dv, v, rop) & mask);
    }
  }
  return h;
}

COLORREF GetPixel(const Dc& dc, int x, int y) {
  const DibSection* b = dc.Bitmap();
  if (!b || !b->Contains(x, y)) return CLR_INVALID;
  const uint32_t argb = b->ColorOfValue(b->Value(x, y));
  return RGB(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
}

bool SetPixelV(Dc& dc, int x, int y, COLORREF c) {
  DibSection* b = dc.Bitmap();
  if (!b || !b->Contains(x, y)) return false;
  b->SetValue(x, y, ValueOfColorRef(*b, c));
  return true;
}

std::unique_ptr<LogicalPalette> CreatePalette(const PALETTEENTRY* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  return std::make_unique<LogicalPalette>(std::vector<PALETTEENTRY>(entries, entries + count));
}

namespace {

// Four channel values or distances at a time; the compiler maps these onto
// the machine's vector registers.
using Int4 = int32_t __attribute__((vector_size(16)));
inline Int4 Max(Int4 a, Int4 b) {
  const Int4 m = a > b;
  return (a & m) | (b & ~m);
}
inline Int4 Min(Int4 a, Int4 b) {
  const Int4 m = a < b;
  return (a & m) | (b & ~m);
}
inline int Max(int a, int b) { return std::max(a, b); }
inline Int4 Load4(const int32_t* p) {
  Int4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

int LogicalPalette::Nearest(uint8_t r, uint8_t g, uint8_t b) const {
  if (m_entries.empty()) return 0;
  return NearestOf(m_entries.data(), Count(), r, g, b, GetPaletteEntry);
}

struct PaletteCells::Store {
  std::vector<Cell> coarse, fine, lists;
  std::vector<Candidate> candidates;
  std::vector<uint16_t> small, built;  // small empty, or every cell unbuilt
};

PaletteCells::Store& PaletteCells::Spare() {
  static thread_local Store spare;
  return spare;
}

PaletteCells::~PaletteCells() {
  if (m_built.size() > m_small.size() / 64) {
    std::fill(m_small.begin(), m_small.end(), kUnbuilt);
  } else {
    constexpr int kHalf = 1 << kSmallShift;
    for (const uint16_t f : m_built) {
      const int r = (f >> (2 * kFineBits)) << kFineShift, g = ((f >> kFineBits) & ((1 << kFineBits) - 1)) << kFineShift,
                b = (f & ((1 << kFineBits) - 1)) << kFineShift;
      for (int s = 0; s < 8; ++s)
        m_small[SmallCell(r + ((s >> 2) & 1) * kHalf, g + ((s >> 1) & 1) * kHalf, b + (s & 1) * kHalf)] = kUnbuilt;
    }
  }
  m_built.clear();
  Store& spare = Spare();
  spare.coarse = std::move(m_coarse);
  spare.fine = std::move(m_fine);
  spare.lists = std::move(m_lists);
  spare.candidates = std::move(m_candidates);
  if (!m_small.empty()) spare.small = std::move(m_small);  // else the spare's stays
  spare.built = std::move(m_built);
}

PaletteCells::PaletteCells(const LogicalPalette& palette) : m_palette(palette) {
  // Emptied, the tables are filled afresh on first use.
  Store& spare = Spare();
  m_coarse = std::move(spare.coarse);
  m_fine = std::move(spare.fine);
  m_lists = std::move(spare.lists);
  m_candidates = std::move(spare.candidates);
  m_built = std::move(spare.built);
  // Only palettes that use the small cells take them.
  if (palette.Count() >= kCellMinEntries && palette.Count() <= 256) m_small = std::move(spare.small);
  m_coarse.clear();
  m_fine.clear();
  m_lists.clear();
  m_candidates.clear();
  // Padding lies thousands of levels away: it is never within reach of a cell.
  const size_t count = size_t(palette.Count());
  const size_t padded = (count + 3) / 4 * 4;
  m_red.assign(padded, 1 << 12);
  m_green.assign(padded, 1 << 12);
  m_blue.assign(padded, 1 << 12);
  for (size_t i = 0; i < count; ++i) {
    const PALETTEENTRY& e = palette.Entry(int(i));
    m_red[i] = e.peRed;
    m_green[i] = e.peGreen;
    m_blue[i] = e.peBlue;
  }
  if (count <= 256)
    for (size_t i = 0; i < count; ++i) {
      const PALETTEENTRY& e = palette.Entry(int(i));
      m_rgb.push_back(uint32_t(e.peRed) | (uint32_t(e.peGreen) << 8) | (uint32_t(e.peBlue) << 16));
    }
}

// Whatever colour of a cell is asked, its nearest entry lies no further than
// the smallest worst-case distance over the entries, so only entries whose
// closest approach to the cell is within that can answer, ties included.
// Kept in index order, a scan over them gives the same answer as a scan over
// all entries. Per channel the far end of the cell [lo, lo + span] is the
// larger of the two signed offsets, since they add up to the span.
template <class Int>
inline Int FarSquare(Int v, Int lo, Int span) {
  const Int f = Max(v - lo, lo + span - v);
  return f * f;
}
template <class Int>
inline Int NearSquare(Int v, Int lo, Int span, Int zero) {
  const Int n = Max(Max(lo - v, v - lo - span), zero);
  return n * n;
}

namespace {

// Whether entry g is nearer than entry f to every colour of the cell from lo
// to lo + span (each channel), counting a tie as g's when its index is lower.
// The difference d(x, f) - d(x, g) of the squared distances is linear in x,
// so per channel its least value over the cell lies at one end of the cell.
template <class Entry>
bool WinsThroughout(const Entry& g, const Entry& f, const int lo[3], int span) {
  const int gc[3] = {g.r, g.g, g.b}, fc[3] = {f.r, f.g, f.b};
  int least = 0;
  for (int a = 0; a < 3; ++a) {
    const int step = fc[a] - gc[a];
    least += fc[a] * fc[a] - gc[a] * gc[a] - 2 * (lo[a] + (span & -int(step > 0))) * step;
  }
  // Without branches: which way it goes follows the palette.
  return (least > 0) | ((least == 0) & (g.index < f.index));
}

// Of the candidates of a cell that holds the cell from lo to lo + span, those
// that can still be nearest to one of its colours, in the same order: first
// the entry nearest the middle throws out those it beats throughout, then, if
// more than two are left and thorough is set, any that another beats
// throughout goes too. Whoever is nearest to a colour of the cell is beaten
// throughout by none, so it stays.
template <class Candidate>
int Prune(const Candidate* in, int n, Candidate* out, const int lo[3], int span, bool thorough) {
  const int mr = lo[0] + span / 2, mg = lo[1] + span / 2, mb = lo[2] + span / 2;
  int middle = 0;
  uint64_t best = ~uint64_t(0);
  for (int k = 0; k < n; ++k) {
    const int dr = in[k].r - mr, dg = in[k].g - mg, db = in[k].b - mb;
    const uint64_t key = (uint64_t(dr * dr + dg * dg + db * db) << 16) | in[k].index;
    const bool nearer = key < best;
    middle = nearer ? k : middle;
    best = nearer ? key : best;
  }
  const Candidate e = in[middle];  // out may be in, written behind the reading
  int kept = 0;
  // Without branches, since which ones go follows the palette.
  for (int k = 0; k < n; ++k) {
    const Candidate c = in[k];
    out[kept] = c;
    kept += int(k == middle) | int(!WinsThroughout(e, c, lo, span));
  }
  if (kept <= 2 || !thorough) return kept;
  int left = 0;
  for (int k = 0; k < kept; ++k) {
    bool beaten = false;
    for (int m = 0; m < kept && !beaten; ++m) beaten = m != k && WinsThroughout(out[m], out[k], lo, span);
    if (!beaten) out[left++] = out[k];
  }
  return left;
}

// Prune without the thorough pass, for candidates of palettes of at most 256
// entries, four at a time: the same candidates stay. Keys fit 32 bits, the
// index below the distance; padding lies far beyond any distance of RGB
// space, so it is neither the middle nor kept.
template <class Candidate>
int PruneOnce(const Candidate* in, int n, Candidate* out, const int lo[3], int span) {
  constexpr int kMost = 256;
  alignas(16) int32_t cr[kMost + 3], cg[kMost + 3], cb[kMost + 3], ci[kMost + 3];
  const int padded = (n + 3) & ~3;
  for (int k = 0; k < n; ++k) cr[k] = in[k].r, cg[k] = in[k].g, cb[k] = in[k].b, ci[k] = in[k].index;
  for (int k = n; k < padded; ++k) cr[k] = cg[k] = cb[k] = 1000, ci[k] = 255;
  const Int4 zero = {0, 0, 0, 0};
  const Int4 mr = zero + (lo[0] + span / 2), mg = zero + (lo[1] + span / 2), mb = zero + (lo[2] + span / 2);
  Int4 best4 = zero + 0x7FFFFFFF;
  for (int k = 0; k < padded; k += 4) {
    const Int4 dr = Load4(&cr[k]) - mr, dg = Load4(&cg[k]) - mg, db = Load4(&cb[k]) - mb;
    best4 = Min(best4, ((dr * dr + dg * dg + db * db) << 8) | Load4(&ci[k]));
  }
  const int best = std::min(std::min(best4[0], best4[1]), std::min(best4[2], best4[3]));
  int middle = 0;
  while (ci[middle] != (best & 0xFF)) ++middle;
  const Int4 er = zero + cr[middle], eg = zero + cg[middle], eb = zero + cb[middle], ei = zero + ci[middle];
  const Int4 e2 = er * er + eg * eg + eb * eb;
  const Int4 lr = zero + lo[0], lg = zero + lo[1], lb = zero + lo[2], sp = zero + span;
  // WinsThroughout of the middle over each candidate; the middle itself
  // ties with the same index, so it is never beaten.
  alignas(16) int32_t beaten[kMost + 3];
  for (int k = 0; k < padded; k += 4) {
    const Int4 fr = Load4(&cr[k]), fg = Load4(&cg[k]), fb = Load4(&cb[k]);
    const Int4 sr = fr - er, sg = fg - eg, sb = fb - eb;
    const Int4 corner = (lr + (sp & (sr > zero))) * sr + (lg + (sp & (sg > zero))) * sg + (lb + (sp & (sb > zero))) * sb;
    const Int4 least = fr * fr + fg * fg + fb * fb - e2 - 2 * corner;
    const Int4 lost = (least > zero) | ((least == zero) & (ei < Load4(&ci[k])));
    std::memcpy(&beaten[k], &lost, sizeof lost);
  }
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    out[kept] = in[k];
    kept += 1 + beaten[k];
  }
  return kept;
}

}  // namespace

const PaletteCells::Cell& PaletteCells::pvCoarseCell(int r, int g, int b) {
  if (m_coarse.empty()) m_coarse.resize(size_t(1) << (3 * (8 - kCoarseShift)));
  Cell& cell = m_coarse[CoarseCell(r, g, b)];
  if (cell.first >= 0) return cell;
  constexpr int kMask = ~((1 << kCoarseShift) - 1);
  const Int4 zero = {0, 0, 0, 0};
  const Int4 span = zero + ((1 << kCoarseShift) - 1);
  const Int4 lr = zero + (r & kMask), lg = zero + (g & kMask), lb = zero + (b & kMask);
  const size_t groups = m_red.size();
  Int4 bound4 = zero + (1 << 30);
  for (size_t i = 0; i < groups; i += 4)
    bound4 = Min(bound4, FarSquare(Load4(&m_red[i]), lr, span) + FarSquare(Load4(&m_green[i]), lg, span) +
                             FarSquare(Load4(&m_blue[i]), lb, span));
  const int bound = std::min(std::min(bound4[0], bound4[1]), std::min(bound4[2], bound4[3]));
  cell.first = int32_t(m_candidates.size());
  for (size_t i = 0; i < groups; i += 4) {
    const Int4 d = NearSquare(Load4(&m_red[i]), lr, span, zero) + NearSquare(Load4(&m_green[i]), lg, span, zero) +
                   NearSquare(Load4(&m_blue[i]), lb, span, zero);
    for (int k = 0; k < 4; ++k)
      if (d[k] <= bound)
        m_candidates.push_back(
            {int16_t(m_red[i + k]), int16_t(m_green[i + k]), int16_t(m_blue[i + k]), uint16_t(i + size_t(k))});
  }
  // Of those, the entry nearest the middle rules out the ones it beats
  // throughout, which in a dense part of the palette are most.
  const int lo[3] = {r & kMask, g & kMask, b & kMask};
  Candidate* list = m_candidates.data() + cell.first;
  const int count = int(m_candidates.size()) - cell.first;
  m_candidates.resize(size_t(cell.first + Prune(list, count, list, lo, (1 << kCoarseShift) - 1, true)));
  cell.count = int32_t(m_candidates.size()) - cell.first;
  return cell;
}

const PaletteCells::Cell& PaletteCells::pvFineCell(int r, int g, int b) {
  if (m_fine.empty()) m_fine.resize(size_t(1) << (3 * kFineBits));
  Cell& cell = m_fine[FineCell(r, g, b)];
  if (cell.first >= 0) return cell;
  // The fine cell lies inside the coarse one, so every entry that can answer
  // for it is among the coarse cell's candidates.
  const Cell coarse = pvCoarseCell(r, g, b);
  constexpr int kMask = ~((1 << kFineShift) - 1), kSpan = (1 << kFineShift) - 1;
  const int lr = r & kMask, lg = g & kMask, lb = b & kMask;
  int bound = 1 << 30;
  for (int k = 0; k < coarse.count; ++k) {
    const Candidate& c = m_candidates[size_t(coarse.first + k)];
    bound = std::min(bound, FarSquare(int(c.r), lr, kSpan) + FarSquare(int(c.g), lg, kSpan) +
                                FarSquare(int(c.b), lb, kSpan));
  }
  const int32_t first = int32_t(m_candidates.size());
  for (int k = 0; k < coarse.count; ++k) {
    const Candidate c = m_candidates[size_t(coarse.first + k)];  // a copy: the list may move as it grows
    if (NearSquare(int(c.r), lr, kSpan, 0) + NearSquare(int(c.g), lg, kSpan, 0) + NearSquare(int(c.b), lb, kSpan, 0) <=
        bound)
      m_candidates.push_back(c);
  }
  cell.first = first;
  cell.count = int32_t(m_candidates.size()) - first;
  return cell;
}

// Builds the eight small cells of a fine cell at once: what can answer for
// the fine cell answers for each of them, and where that is two entries or
// fewer, it is the answer of all eight.
uint16_t PaletteCells::pvSmallCell(int r, int g, int b) {
  const uint16_t built = m_small[SmallCell(r, g, b)];
  if (built != kUnbuilt) return built;
  m_built.push_back(uint16_t(FineCell(r, g, b)));
  const Cell coarse = pvCoarseCell(r, g, b);
  constexpr int kFineMask = ~((1 << kFineShift) - 1);
  const int lo[3] = {r & kFineMask, g & kFineMask, b & kFineMask};
  Candidate kept[256], sub[256];  // small cells are used for at most 256 entries
  const int n = PruneOnce(m_candidates.data() + coarse.first, coarse.count, kept, lo, (1 << kFineShift) - 1);
  auto value = [this](const Candidate* c, int count) {
    if (count <= 2) return uint16_t(c[0].index | (c[count - 1].index << 8));
    const int list = int(m_lists.size());
    if (list == kListCodes) return kMore;
    m_lists.push_back({int32_t(m_candidates.size()), count});
    m_candidates.insert(m_candidates.end(), c, c + count);
    return uint16_t((128 + list % 126) | ((list / 126) << 8));
  };
  constexpr int kHalf = 1 << kSmallShift;
  if (n > 2 && n <= 32) {
    // Which candidates another beats throughout each small cell, for all
    // eight at once. Per pair the test of WinsThroughout is a constant less
    // a term linear in the cell's corner, which moves by kHalf per channel.
    uint32_t beaten[8] = {};
    for (int gi = 0; gi < n; ++gi)
      for (int fi = 0; fi < n; ++fi) {
        if (gi == fi) continue;
        const Candidate& gc = kept[gi];
        const Candidate& fc = kept[fi];
        const int sr = fc.r - gc.r, sg = fc.g - gc.g, sb = fc.b - gc.b;
        auto term = [](int f, int g, int step, int lo) {
          return f * f - g * g - 2 * (step > 0 ? lo + kHalf - 1 : lo) * step;
        };
        const int base = term(fc.r, gc.r, sr, lo[0]) + term(fc.g, gc.g, sg, lo[1]) + term(fc.b, gc.b, sb, lo[2]);
        const bool lower = gc.index < fc.index;
        for (int s = 0; s < 8; ++s) {
          const int least = base - 2 * kHalf * (((s >> 2) & 1) * sr + ((s >> 1) & 1) * sg + (s & 1) * sb);
          beaten[s] |= uint32_t((least > 0) | ((least == 0) & lower)) << fi;
        }
      }
    for (int s = 0; s < 8; ++s) {
      int count = 0;
      for (int k = 0; k < n; ++k)
        if (!((beaten[s] >> k) & 1)) sub[count++] = kept[k];
      m_small[SmallCell(lo[0] + ((s >> 2) & 1) * kHalf, lo[1] + ((s >> 1) & 1) * kHalf, lo[2] + (s & 1) * kHalf)] =
          value(sub, count);
    }
    return m_small[SmallCell(r, g, b)];
  }
  for (int dr = 0; dr < 2 * kHalf; dr += kHalf)
    for (int dg = 0; dg < 2 * kHalf; dg += kHalf)
      for (int db = 0; db < 2 * kHalf; db += kHalf) {
        const int subLo[3] = {lo[0] + dr, lo[1] + dg, lo[2] + db};
        uint16_t& cell = m_small[SmallCell(subLo[0], subLo[1], subLo[2])];
        cell = n <= 2 ? value(kept, n) : value(sub, Prune(kept, n, sub, subLo, kHalf - 1, true));
      }
  return m_small[SmallCell(r, g, b)];
}

int PaletteCells::pvNearest(uint8_t r, uint8_t g, uint8_t b) {
  const int count = Count();
  if (count == 0) return 0;
  if (count < kCellMinEntries || count > 0xFFFF) return m_palette.Nearest(r, g, b);
  if (count > 256) return pvScan(pvFineCell(r, g, b), r, g, b);
  if (m_small.empty()) m_small.assign(kSmallCells, kUnbuilt);
  const uint32_t v = pvSmallCell(r, g, b);
  const int low = int(v & 0xFF), high = int(v >> 8);
  if (low <= high) return pvNearerOfPair(v, r, g, b);
  if (v == kMore) return pvScan(pvCoarseCell(r, g, b), r, g, b);
  return pvScan(m_lists[size_t(high * 126 + low - 128)], r, g, b);
}

void PaletteCells::NearestOfPixels(const uint8_t* pixels, int count, uint8_t* indices) {
  int done = 0;
  if (Count() >= kCellMinEntries && Count() <= 256) {
    if (m_small.empty()) m_small.assign(kSmallCells, kUnbuilt);
    done = pvNearestOfPixels8(pixels, count, indices);
  }
  for (int k = done; k < count; ++k) {
    const uint8_t* p = pixels + size_t(k) * 4;
    indices[k] = uint8_t(Nearest(p[0], p[1], p[2]));
  }
}

#if defined(__x86_64__)
namespace {

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Per lane, the squared distance of an entry's red, green and blue bytes (red lowest) from r, g and b.
__attribute__((target("avx2"), always_inline)) inline __m256i SquaredDistance(__m256i c, __m256i r, __m256i g,
                                                                              __m256i b) {
  const __m256i ff = _mm256_set1_epi32(0xFF);
  const __m256i dr = _mm256_sub_epi32(_mm256_and_si256(c, ff), r);
  const __m256i dg = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(c, 8), ff), g);
  const __m256i db = _mm256_sub_epi32(_mm256_srli_epi32(c, 16), b);
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(dr, dr), _mm256_mullo_epi32(dg, dg)),
                          _mm256_mullo_epi32(db, db));
}

}  // namespace

// Eight pixels at a time: their small cells, and where a cell names two
// entries (nearly always), the nearer of them, as Nearest finds it. Lanes
// whose cell holds more, or is not built yet, are asked one by one after.
// Gives how many pixels it answered: a whole number of eights.
__attribute__((target("avx2"))) int PaletteCells::pvNearestOfPixels8(const uint8_t* pixels, int count,
                                                                     uint8_t* indices) {
  if (!HasAvx2()) return 0;
  const int* small = reinterpret_cast<const int*>(m_small.data());
  const int* rgb = reinterpret_cast<const int*>(m_rgb.data());
  const __m256i ff = _mm256_set1_epi32(0xFF), three = _mm256_set1_epi32(3), one = _mm256_set1_epi32(1);
  // The low byte of each 32-bit lane, gathered into the first four bytes of each half.
  const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                            0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    const uint8_t* p = pixels + size_t(k) * 4;
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i r = _mm256_and_si256(px, ff);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(px, 8), ff);
    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(px, 16), ff);
    // SmallCell, lane by lane.
    __m256i cell = _mm256_slli_epi32(_mm256_srli_epi32(r, 4), 14);
    cell = _mm256_or_si256(cell, _mm256_slli_epi32(_mm256_srli_epi32(g, 4), 10));
    cell = _mm256_or_si256(cell, _mm256_slli_epi32(_mm256_srli_epi32(b, 3), 5));
    cell = _mm256_or_si256(cell, _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(r, 2), three), 3));
    cell = _mm256_or_si256(cell, _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(g, 2), three), 1));
    cell = _mm256_or_si256(cell, _mm256_and_si256(_mm256_srli_epi32(b, 2), one));
    // Two bytes each; the gather reads four, the cell and the one after it
    // (the table holds one cell more for the last).
    const __m256i v = _mm256_and_si256(_mm256_i32gather_epi32(small, cell, 2), _mm256_set1_epi32(0xFFFF));
    __m256i lo = _mm256_and_si256(v, ff);
    __m256i hi = _mm256_srli_epi32(v, 8);
    const __m256i other = _mm256_cmpgt_epi32(lo, hi);  // more than two, or not built
    lo = _mm256_andnot_si256(other, lo);
    hi = _mm256_andnot_si256(other, hi);
    const __m256i ci = _mm256_i32gather_epi32(rgb, lo, 4), cj = _mm256_i32gather_epi32(rgb, hi, 4);
    // The lower index, the low byte, wins a tie.
    const __m256i second = _mm256_cmpgt_epi32(SquaredDistance(ci, r, g, b), SquaredDistance(cj, r, g, b));
    const __m256i index = _mm256_shuffle_epi8(_mm256_blendv_epi8(lo, hi, second), lowBytes);
    const uint32_t first4 = uint32_t(_mm256_extract_epi32(index, 0)), last4 = uint32_t(_mm256_extract_epi32(index, 4));
    std::memcpy(indices + k, &first4, 4);
    std::memcpy(indices + k + 4, &last4, 4);
    for (unsigned ask = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(other))); ask != 0; ask &= ask - 1) {
      const int lane = __builtin_ctz(ask);
      const uint8_t* q = p + 4 * lane;
      indices[k + lane] = uint8_t(Nearest(q[0], q[1], q[2]));
    }
  }
  return k;
}
#else
int PaletteCells::pvNearestOfPixels8(const uint8_t*, int, uint8_t*) { return 0; }
#endif

}  // namespace platform

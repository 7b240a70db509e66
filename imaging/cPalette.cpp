/*
 * Fills and queries a table of 256 RGBQUAD slots plus a used-entry count. Each Create method
 * resets the slots through Initialize, writes one predefined set, and rebuilds the logical palette
 * from the used slots. ClosestIndex and ClosestColor search that logical palette, while the slot
 * accessors take an 8-bit index and do nothing or return 0 when there are no slots. Slots past the
 * used count keep the zeros Initialize gave them.
 */
#include "imaging/cPalette.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Rounding.h"

using platform::RGBQUAD;

namespace {

// RGBQUAD holds blue, green, red, then a reserved byte, which is set to 0 here.
RGBQUAD Rgb(int r, int g, int b) { return RGBQUAD{uint8_t(b), uint8_t(g), uint8_t(r), 0}; }

constexpr uint8_t kDark[8][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                 {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192}};
constexpr uint8_t kLight[8][3] = {{128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                  {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
constexpr uint8_t kXPBasic[33][3] = {
    {153, 102, 0},   {204, 153, 0},   {255, 204, 0},   {255, 255, 0},   {255, 255, 153}, {255, 219, 157},
    {255, 204, 102}, {255, 153, 51},  {255, 121, 75},  {255, 51, 0},    {153, 0, 0},     {51, 51, 102},
    {0, 51, 153},    {0, 102, 204},   {0, 131, 215},   {0, 153, 255},   {62, 154, 222},  {153, 204, 255},
    {180, 226, 255}, {222, 255, 255}, {255, 204, 255}, {204, 204, 255}, {153, 153, 255}, {153, 102, 204},
    {102, 153, 204}, {153, 102, 153}, {102, 102, 0},   {0, 153, 0},     {0, 204, 51},    {102, 255, 102},
    {153, 255, 204}, {255, 255, 255}, {0, 0, 0}};

}  // namespace

cPalette::cPalette() = default;
cPalette::~cPalette() { Destroy(); }

// Initialize always allocates all 256 slots, zeroed, whatever count is asked for. UsedSlots clamps
// any count outside 0 to 256.
void cPalette::Initialize(int16_t InitialEntries) {
  Destroy();
  m_slots.reset(new RGBQUAD[256]());
  m_entries = InitialEntries;
}

void cPalette::Destroy() {
  m_entries = 0;
  m_slots.reset();
  m_hPal.reset();
}

// For example, a count of 300 gives 256, -5 gives 0, and no slots gives 0.
int cPalette::UsedSlots() const { return m_slots ? std::clamp<int>(m_entries, 0, 256) : 0; }

void cPalette::BuildLogicalPalette() { pvBuildLogicalPalette(); }

void cPalette::pvBuildLogicalPalette() {
  m_hPal.reset();
  const int n = UsedSlots();
  // With no used slots the logical palette stays null.
  if (n == 0) return;
  // The slot bytes are copied unchanged, so the entries' red fields hold blue;
  // the look-ups swap red and blue the same way.
  std::vector<platform::PALETTEENTRY> entries(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& q = m_slots[size_t(i)];
    entries[size_t(i)] = {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved};
  }
  m_hPal = platform::CreatePalette(entries.data(), n);
}

void cPalette::ClosestColor(uint8_t r, uint8_t g, uint8_t B, uint8_t& cR, uint8_t& cG, uint8_t& cB) const {
  uint8_t i = 0;
  ClosestIndex(r, g, B, i);
  // With no slots, the outputs are left as they were.
  if (!m_slots) return;
  cR = m_slots[i].rgbRed;
  cG = m_slots[i].rgbGreen;
  cB = m_slots[i].rgbBlue;
}

bool cPalette::IsGreyScale() const {
  const int n = UsedSlots();
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& q = m_slots[size_t(i)];
    if (q.rgbRed != q.rgbGreen || q.rgbGreen != q.rgbBlue) return false;
  }
  // An empty palette is not grey even though the loop finds no coloured slot.
  return m_entries > 0;
}

void cPalette::CreateGreyScale(int GreyColors) {
  Initialize(0);
  // GreyColors 0 gives step 255 and two levels (black and white). GreyColors 1 gives step 17 and
  // 255/17+1 = 16 levels, from 0 to 255. Any other value gives all 256 levels.
  const int step = GreyColors == 0 ? 255 : GreyColors == 1 ? 17 : 1;
  const int count = 255 / step + 1;
  for (int i = 0; i < count; ++i) m_slots[size_t(i)] = Rgb(i * step, i * step, i * step);
  m_entries = int16_t(count);
  pvBuildLogicalPalette();
}

void cPalette::pvSetDarkSystemColors(int first) {
  // The caller must keep first+7 within the 256 slots.
  for (int i = 0; i < 8; ++i) m_slots[size_t(first + i)] = Rgb(kDark[i][0], kDark[i][1], kDark[i][2]);
}

void cPalette::pvSetLightSystemColors(int first) {
  for (int i = 0; i < 8; ++i) m_slots[size_t(first + i)] = Rgb(kLight[i][0], kLight[i][1], kLight[i][2]);
}

void cPalette::CreateEGA() {
  Initialize(0);
  m_entries = 16;
  pvSetDarkSystemColors(0);
  pvSetLightSystemColors(8);
  pvBuildLogicalPalette();
}

void cPalette::CreateHalftone(int HalftoneColors) {
  Initialize(0);
  static constexpr int kSteps[5] = {256, 128, 85, 64, 51};
  // The levels run from 0 in steps while at most 256, with the last capped at 255. Step 85 gives
  // 0, 85, 170 and 255, so n=4 and 64 colours; step 51 gives 6 levels and 216 colours. Red varies
  // fastest in the slot order.
  const int step = kSteps[std::clamp(HalftoneColors, 0, 4)];
  std::vector<int> levels;
  for (int v = 0; v <= 256; v += step) levels.push_back(std::min(v, 255));
  const int n = int(levels.size());
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) m_slots[size_t((b * n + g) * n + r)] = Rgb(levels[r], levels[g], levels[b]);
  m_entries = int16_t(n * n * n);
  pvBuildLogicalPalette();
}

void cPalette::CreateWebsafe() {
  Initialize(256);
  pvSetDarkSystemColors(0);
  pvSetLightSystemColors(248);
  int slot = 8;
  // The 6x6x6 cube minus its 8 corners (every channel 0 or 255) fills slots 8 to 215. Those
  // corners are already covered by the system colours.
  for (int b = 0; b <= 255; b += 51)
    for (int g = 0; g <= 255; g += 51)
      for (int r = 0; r <= 255; r += 51) {
        auto extreme = [](int v) { return v == 0 || v == 255; };
        if (extreme(r) && extreme(g) && extreme(b)) continue;
        m_slots[size_t(slot++)] = Rgb(r, g, b);
      }
  // The greys 8 to 248 fill slots 217 to 247. Slot 216 keeps Initialize's zero.
  for (int i = 0; i < 31; ++i) m_slots[size_t(217 + i)] = Rgb(8 * (i + 1), 8 * (i + 1), 8 * (i + 1));
  pvBuildLogicalPalette();
}

void cPalette::CreateSpectrum() {
  Initialize(256);
  // Sixteen greys run from 255 down to 0.
  for (int i = 0; i < 16; ++i) {
    const int v = 255 - 17 * i;
    m_slots[size_t(i)] = Rgb(v, v, v);
  }
  int slot = 16;
  // There are 15 hues, 0 to 336. Each hue gets 8 saturations at full value, then 8 values at full
  // saturation, so 16 greys plus 240 colours fill exactly 256 slots.
  for (int h = 0; h <= 336; h += 24) {
    for (int s = 15; s <= 85; s += 10) {
      RGBQUAD& q = m_slots[size_t(slot++)];
      pvHSVToRGB(h, s, 100, q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    for (int v = 100; v >= 30; v -= 10) {
      RGBQUAD& q = m_slots[size_t(slot++)];
      pvHSVToRGB(h, 100, v, q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
  }
  pvBuildLogicalPalette();
}

void cPalette::CreateWindowXPBasic() {
  Initialize(33);
  for (int i = 0; i < 33; ++i) m_slots[size_t(i)] = Rgb(kXPBasic[i][0], kXPBasic[i][1], kXPBasic[i][2]);
  pvBuildLogicalPalette();
}

// An 8-bit index can reach any of the 256 slots, including ones past the used count.
uint8_t cPalette::rgbR(uint8_t PalEntry) const { return m_slots ? m_slots[PalEntry].rgbRed : 0; }
uint8_t cPalette::rgbG(uint8_t PalEntry) const { return m_slots ? m_slots[PalEntry].rgbGreen : 0; }
uint8_t cPalette::rgbB(uint8_t PalEntry) const { return m_slots ? m_slots[PalEntry].rgbBlue : 0; }
void cPalette::rgbR(uint8_t PalEntry, uint8_t r) { if (m_slots) m_slots[PalEntry].rgbRed = r; }
void cPalette::rgbG(uint8_t PalEntry, uint8_t g) { if (m_slots) m_slots[PalEntry].rgbGreen = g; }
void cPalette::rgbB(uint8_t PalEntry, uint8_t B) { if (m_slots) m_slots[PalEntry].rgbBlue = B; }

void cPalette::pvHSVToRGB(int H, int S, int V, uint8_t& R, uint8_t& G, uint8_t& B) {
  const int vmax = platform::RoundEven(V * 255 / 100.0);
  // Zero or negative saturation gives grey at vmax, and this happens before the hue is checked.
  if (S <= 0) {
    R = G = B = uint8_t(vmax);
    return;
  }
  const int vmin = platform::RoundEven((100 - S) * vmax / 100.0);
  // k is the ramp per degree between vmin and vmax. For H=24, S=100 and V=100: vmax=255, vmin=0,
  // k=4.25, so the result is R=255, G=102, B=0.
  const float k = float((vmax - vmin) / 60.0);
  if (H < 0 || H > 360) return;
  auto rnd = [&](int t) { return uint8_t(platform::RoundEven(double(k) * t + vmin)); };
  const uint8_t hi = uint8_t(vmax), lo = uint8_t(vmin);
  // In each 60-degree sector one channel sits at vmax, one sits at vmin, and the third ramps with
  // the distance into the sector.
  if (H <= 60) { R = hi; G = rnd(H); B = lo; }
  else if (H <= 120) { R = rnd(120 - H); G = hi; B = lo; }
  else if (H <= 180) { R = lo; G = hi; B = rnd(H - 120); }
  else if (H <= 240) { R = lo; G = rnd(240 - H); B = hi; }
  else if (H <= 300) { R = rnd(H - 240); G = lo; B = hi; }
  else { R = hi; G = lo; B = rnd(360 - H); }
}

#include "editing/cIconCanvasEx.h"

#include <cmath>

#include "platform/Rounding.h"
#include "platform/Text.h"

cIconCanvasEx::cIconCanvasEx() : m_Font(std::make_shared<StdFont>()) {
  m_Font->Name = platform::DefaultFontFace();
  for (int i = 0; i < 32; ++i) m_Pow2[i] = uint32_t(1) << i;
}

cIconCanvasEx::~cIconCanvasEx() = default;

uint32_t cIconCanvasEx::pvColorToARGB(uint32_t Color, uint8_t Alpha) {
  // Built unsigned: an alpha of 128 or more must not turn the colour negative.
  const uint32_t r = Color & 0xFFu, g = (Color >> 8) & 0xFFu, b = (Color >> 16) & 0xFFu;
  return (uint32_t(Alpha) << 24) | (r << 16) | (g << 8) | b;
}

uint32_t cIconCanvasEx::pvARGBToColor(uint32_t ARGB) {
  const uint32_t r = (ARGB >> 16) & 0xFFu, g = (ARGB >> 8) & 0xFFu, b = ARGB & 0xFFu;
  return r | (g << 8) | (b << 16);
}

uint32_t cIconCanvasEx::pvGetToolColor(int Target, int Which, uint8_t Alpha) const {
  uint32_t color = 0;
  bool screen = false;
  if (Which == 0) {
    color = m_SwapColors ? m_ColorLngB : m_ColorLngA;
    screen = pvIsPrimaryScreen();
  } else if (Which == 1) {
    color = m_SwapColors ? m_ColorLngA : m_ColorLngB;
    screen = pvIsSecondaryScreen();
  }
  switch (Target) {
    case PaintTargetColor: return screen ? 0xFF000000u : pvColorToARGB(color, 255);
    case PaintTargetARGB: return pvColorToARGB(screen ? m_ColorScreen : color, Alpha);
    case PaintTargetMask: return screen ? 0xFFFFFFFFu : 0xFF000000u;
    default: return 0;
  }
}

void cIconCanvasEx::pvRGBToHSV(uint8_t R, uint8_t G, uint8_t B, int& H, int& S, int& V) {
  if (!m_HSVReady) {
    for (int i = 0; i < 256; ++i) m_HSV_V[i] = float(platform::RoundEven(i * 100.0 / 255.0));
    for (int i = 1; i < 256; ++i) m_HSV_D[i] = float(60.0 / i);
    m_HSVReady = true;
  }
  int mx, mn;
  if (R > G) { mx = R; mn = G; } else { mx = G; mn = R; }
  if (B > mx) mx = B; else if (B < mn) mn = B;
  V = int(m_HSV_V[mx]);
  if (mx == mn) {
    H = 0;
    S = 0;
    return;
  }
  S = platform::RoundEven(double(mx - mn) * 100.0 / mx);
  // The table keeps 32-bit factors, but the hue itself is worked out in
  // doubles: single-precision products land on exact halves that a double
  // product misses, and would round some hues the other way.
  const double k = m_HSV_D[mx - mn];
  double h;
  if (R == mx) {
    h = k * (int(G) - int(B));
    if (G < B) h += 360.0;
  } else if (G == mx) {
    h = k * (int(B) - int(R)) + 120.0;
  } else {
    h = k * (int(R) - int(G)) + 240.0;
  }
  H = platform::RoundEven(h);
}

bool cIconCanvasEx::pvMayPaint(int x, int y) const {
  switch (m_PixelMask) {
    case PixelMaskAll: return true;
    case PixelMaskEven: return ((x + y) & 1) == 1;
    case PixelMaskOdd: return ((x + y) & 1) == 0;
    default: return false;
  }
}

tByteView cIconCanvasEx::pvMapDIBBytes(cDIB& oDIB) {
  tByteView v;
  if (!oDIB.lpBits()) return v;
  v.Bits = oDIB.lpBits();
  v.Stride = oDIB.BytesPerScanline();
  v.Width = oDIB.Width();
  v.Height = oDIB.Height();
  v.BPP = oDIB.BPP();
  return v;
}

bool cIconCanvasEx::pvApplyPixelMask(platform::Coverage& Cov) const {
  switch (m_PixelMask) {
    case PixelMaskAll: return true;
    case PixelMaskEven: Cov.KeepParity(1); return true;  // the hatch shifted by one pixel
    case PixelMaskOdd: Cov.KeepParity(0); return true;
    default: return false;
  }
}

void cIconCanvasEx::pvPaint(cDIB& oDIB, platform::Coverage& Cov, uint32_t ARGB, PaintTarget Target, float AlphaScale) {
  platform::DibSection* dib = oDIB.hDIB();
  if (!dib) return;
  // Any other target has the colour 0, fully transparent: nothing shows.
  if (Target != PaintTargetColor && Target != PaintTargetARGB && Target != PaintTargetMask) return;
  // The ARGB target exists only over 32-bit pixels.
  if (Target == PaintTargetARGB && dib->BPP() != 32) return;
  if (!pvApplyPixelMask(Cov)) return;
  // Only the ARGB target blends; the others are drawn opaque in the nearest table colour.
  platform::PaintCoverage(*dib, Cov, ARGB, Target == PaintTargetARGB, AlphaScale);
}

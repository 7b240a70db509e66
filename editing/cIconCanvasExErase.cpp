// The eraser (the secondary colour over pixels like the primary) and the
// conversion of screen-colour painting at 32 bits into lowered alpha.
#include <algorithm>
#include <cstdlib>

#include "editing/cIconCanvasEx.h"
#include "platform/Rounding.h"

void cIconCanvasEx::DrawEraser(cDIB& oDIB, const std::vector<PointF>& Points, PaintTarget Target,
                               const platform::Region* Region) {
  pvStroke(oDIB, Points, Target, 1, m_EraserBrushLineWidth, Region);
}

void cIconCanvasEx::BuildEraserRegion(cDIB& oXORDIB, cDIB& oANDDIB, std::unique_ptr<platform::Region>& Region) {
  Region = std::make_unique<platform::Region>();
  // The region is never empty: it always holds one pixel outside every image.
  Region->AddRun(-1, -1, 0);
  const tByteView xv = pvMapDIBBytes(oXORDIB);
  if (!xv) return;
  const tByteView mv = pvMapDIBBytes(oANDDIB);
  const bool screen = pvIsPrimaryScreen();
  const bool is32 = xv.BPP == 32;
  const uint32_t ref = pvGetToolColor(PaintTargetARGB, 0, 0);
  const int rr = int((ref >> 16) & 0xFF), rg = int((ref >> 8) & 0xFF), rb = int(ref & 0xFF);
  const int threshold = platform::RoundEven(double(m_EraserTolerance) * 7.65);

  // Below 32 bits pixels are compared as the colours their table gives them,
  // and the mask as the black or white its own table gives each bit.
  const tValueColors xorColor(oXORDIB);
  const tValueColors maskColor(oANDDIB);
  auto maskRgb = [&](int x, int y) -> uint32_t {
    if (!mv || x >= mv.Width || y >= mv.Height) return 0;  // outside the mask the copy stays black
    return maskColor(mv.Get(x, y));
  };

  for (int y = xv.Height - 1; y >= 0; --y) {
    int runStart = -1;
    for (int x = 0; x <= xv.Width; ++x) {
      bool match = false;
      if (x < xv.Width) {
        const uint32_t v = xv.Get(x, y);
        if (is32) {
          const uint32_t a = v >> 24;
          if (screen) {
            match = a == 0;
          } else {
            const int d = std::abs(int((v >> 16) & 0xFF) - rr) + std::abs(int((v >> 8) & 0xFF) - rg) +
                          std::abs(int(v & 0xFF) - rb);
            match = d <= threshold && a != 0;
          }
        } else if (screen) {
          match = maskRgb(x, y) == 0xFFFFFFu;
        } else {
          const uint32_t c = xorColor(v);
          const int d = std::abs(int((c >> 16) & 0xFF) - rr) + std::abs(int((c >> 8) & 0xFF) - rg) +
                        std::abs(int(c & 0xFF) - rb);
          match = d <= threshold && maskRgb(x, y) == 0;
        }
      }
      if (match && runStart < 0) runStart = x;
      if (!match && runStart >= 0) {
        Region->AddRun(y, runStart, x);
        runStart = -1;
      }
    }
  }
}

void cIconCanvasEx::ApplyScreenLayer(cDIB& oImage, cDIB& oBefore, cDIB& oLayer) {
  const tByteView img = pvMapDIBBytes(oImage);
  const tByteView before = pvMapDIBBytes(oBefore);
  const tByteView layer = pvMapDIBBytes(oLayer);
  if (!img || !before || !layer || img.BPP != 32 || before.BPP != 32 || layer.BPP != 32) return;
  // Only the area the three have in common can be read and written.
  const int w = std::min({img.Width, before.Width, layer.Width});
  const int h = std::min({img.Height, before.Height, layer.Height});
  for (int y = 0; y < h; ++y) {
    uint8_t* ip = img.ImageRow(y);
    const uint8_t* bp = before.ImageRow(y);
    const uint8_t* lp = layer.ImageRow(y);
    for (int x = 0; x < w; ++x) {
      const int la = lp[4 * x + 3];
      if (la == 0) continue;
      const int a = std::max(int(ip[4 * x + 3]) - la, 0);
      uint8_t* p = ip + 4 * x;
      if (a > 0) {
        p[0] = bp[4 * x];
        p[1] = bp[4 * x + 1];
        p[2] = bp[4 * x + 2];
      } else {
        p[0] = p[1] = p[2] = 0;
      }
      p[3] = uint8_t(a);
    }
  }
}

/*
 * Keeps equal-sized ARGB32 images in the order they were added. AddMasked appends one image per
 * whole cell of a strip, turning the mask colour transparent. Image and Draw read an image by
 * index, and DrawDisabled builds two silhouettes of it on each call.
 */
#include "platform/ImageList.h"

#include "platform/Edge.h"
#include "platform/SysColor.h"

namespace platform {

namespace {

// Each side is capped at 4096, so one image holds at most 4096 x 4096 x 4 bytes, 64 MB.
constexpr int kMaxSide = 4096;

// The emboss shape: one colour wherever the image is opaque and dark enough
// to carry the picture's outline.
QImage Silhouette(const QImage& img, QColor colour) {
  QImage out(img.size(), QImage::Format_ARGB32);
  out.fill(0);
  const uint32_t ink = colour.rgb() | 0xFF000000u;
  for (int y = 0; y < img.height(); ++y) {
    const auto* src = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    auto* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const uint32_t c = src[x];
      if ((c >> 24) == 0) continue;
      // Integer weighted grey: pure red (255, 0, 0) gives 76245 / 1000 = 76, under 192, so it is
      // inked; white gives 255 and stays clear.
      const int grey = (int((c >> 16) & 0xFF) * 299 + int((c >> 8) & 0xFF) * 587 + int(c & 0xFF) * 114) / 1000;
      if (grey < 192) dst[x] = ink;
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<ImageList> ImageList::Create(int cx, int cy) {
  if (cx < 1 || cy < 1 || cx > kMaxSide || cy > kMaxSide) return nullptr;
  return std::unique_ptr<ImageList>(new ImageList(cx, cy));
}

QImage ImageList::Image(int i) const {
  if (i < 0 || i >= Count()) return QImage();
  return m_images[size_t(i)];
}

int ImageList::AddMasked(const DibSection& strip, COLORREF mask) {
  // A strip 50 wide with cells 16 wide gives 3 images; the 2 leftover columns are dropped.
  const int n = strip.Width() / m_cx;
  if (n < 1) return -1;
  const int first = Count();
  const int rows = std::min(m_cy, strip.Height());
  // A masked colour is at most 24 bits, so CLR_NONE's key of all ones never matches and nothing
  // turns transparent.
  const uint32_t key = mask == CLR_NONE ? 0xFFFFFFFFu : ArgbOf(mask);
  for (int k = 0; k < n; ++k) {
    QImage img(m_cx, m_cy, QImage::Format_ARGB32);
    img.fill(0);
    for (int y = 0; y < rows; ++y) {
      auto* dst = reinterpret_cast<uint32_t*>(img.scanLine(y));
      for (int x = 0; x < m_cx; ++x) {
        // Colour only: the strip's alpha byte plays no part in the keying.
        const uint32_t rgb = strip.ColorOfValue(strip.Value(k * m_cx + x, y)) & 0xFFFFFFu;
        dst[x] = rgb == key ? 0u : (0xFF000000u | rgb);
      }
    }
    m_images.push_back(std::move(img));
  }
  return first;
}

bool ImageList::Draw(QPainter& p, int i, int x, int y) const {
  if (i < 0 || i >= Count()) return false;
  p.drawImage(x, y, m_images[size_t(i)]);
  return true;
}

bool ImageList::DrawDisabled(QPainter& p, int i, int x, int y) const {
  if (i < 0 || i >= Count()) return false;
  const QImage& img = m_images[size_t(i)];
  // The highlight goes first so the shadow, drawn after, covers it wherever the two overlap.
  p.drawImage(x + 1, y + 1, Silhouette(img, SysQColor(COLOR_BTNHIGHLIGHT)));
  p.drawImage(x, y, Silhouette(img, SysQColor(COLOR_BTNSHADOW)));
  return true;
}

}  // namespace platform

// A list of equal-sized images with transparency, cut from one bitmap strip:
// the toolbar's button pictures.
#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>

#include "platform/Gdi.h"

namespace platform {

constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;

class ImageList {
 public:
  // Null when a side is below 1 or the images would be unreasonably large.
  static std::unique_ptr<ImageList> Create(int cx, int cy);

  int Width() const { return m_cx; }
  int Height() const { return m_cy; }
  int Count() const { return int(m_images.size()); }
  // Image i as ARGB32 (transparent pixels alpha 0); a null image past the list.
  QImage Image(int i) const;

  // Cuts the strip from the left into images of the list's width (whole
  // images only; a strip shorter than the list's height leaves the missing rows
  // transparent). Pixels of the mask colour become transparent; CLR_NONE keys
  // nothing. Returns the index of the first image added, -1 when the strip
  // holds no whole image.
  int AddMasked(const DibSection& strip, COLORREF mask);

  // Draws image i with (x, y) at its top-left; transparent pixels leave the
  // target untouched. False, drawing nothing, for an index outside the list.
  bool Draw(QPainter& p, int i, int x, int y) const;
  // Draws image i in the disabled, embossed look: the image's dark shape
  // (opaque pixels with grey level below 192) in button highlight one pixel
  // down and right, then in button shadow at (x, y).
  bool DrawDisabled(QPainter& p, int i, int x, int y) const;

 private:
  ImageList(int cx, int cy) : m_cx(cx), m_cy(cy) {}
  int m_cx = 0, m_cy = 0;
  std::vector<QImage> m_images;
};

}  // namespace platform

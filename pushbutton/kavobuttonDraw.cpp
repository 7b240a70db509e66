// The push button's drawing frame: the redraw, the colours each look gives
// the control, its window region, the caption and picture, and the small
// drawing routines the looks share. Everything draws into the surface image.
#include <QPainter>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Edge.h"
#include "platform/FocusRect.h"
#include "platform/QtBridge.h"
#include "platform/Region.h"
#include "platform/SysColor.h"
#include "platform/TransparentBlt.h"
#include "pushbutton/kavobutton.h"
#include "pushbutton/kavobuttonDefs.h"
#include "pushbutton/kavobuttonSkinData.h"

using platform::RECT;
using namespace kavo;

namespace {

// 96 dots per inch in dots per metre, so that point sizes give the pixels
// they give on a classic screen.
constexpr int kDotsPerMetre96 = 3780;

// Returns the 8-bit channel at the given bit shift (0, 8 or 16). The grey conversion only sums the
// three channels, so it does not matter which colour sits at which shift.
uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

}  // namespace

// ---- Colour arithmetic ----

uint32_t kavobutton::pvTranslateColor(uint32_t Color) {
  platform::COLORREF out = 0;
  // Colour values with the high bit set name a system colour and are resolved here. When the
  // translation fails, the result is CLR_INVALID rather than a colour.
  return platform::TryOleTranslateColor(Color, out) ? out : platform::CLR_INVALID;
}

uint32_t kavobutton::pvLightenColor(uint32_t Color, float Factor) {
  // The factor stays a 32-bit float: 0.3 adds 77, not 76.
  const double add = double(Factor) * 255.0;
  // Each channel gets Factor × 255 added, is rounded half to even and is clamped to 0..255. For
  // example, 0xD4D4D4 with 0.06f gives 212 + 15.3 → 227 per channel, so 0xE3E3E3. The second
  // colour passed to MapChannels is unused.
  return MapChannels(Color, 0, [add](int c, int) { return std::clamp(platform::RoundEven(double(c) + add), 0, 255); });
}

uint32_t kavobutton::pvAverageColor(uint32_t ColorA, uint32_t ColorB) {
  // Rounding is half to even, so odd sums split both ways: channels 1 and 2 average to 2, but 2
  // and 3 average to 2 as well.
  return MapChannels(ColorA, ColorB, [](int a, int b) { return platform::RoundEven((double(a) + double(b)) / 2.0); });
}

// ---- Redraw ----

void kavobutton::pvRefreshSize() {
  // The looks and the caption layout read these cached values, not width() and height(), so every
  // drawing step sees one size.
  m_lWidth = width();
  m_lHeight = height();
}

void kavobutton::pvRedraw() {
  // The surface is at least 1×1, so it is never a null image. It is reallocated only when the size
  // changes, and then given 96-dpi resolution so font metrics measured against it match.
  const int w = std::max(width(), 1), h = std::max(height(), 1);
  if (m_surface.size() != QSize(w, h)) {
    m_surface = QImage(w, h, QImage::Format_RGB32);
    m_surface.setDotsPerMeterX(kDotsPerMetre96);
    m_surface.setDotsPerMeterY(kDotsPerMetre96);
  }
  // Each redraw starts from a surface cleared to the last background colour a look set.
  m_surface.fill(platform::OpaqueArgbOf(m_surfaceBackColor));
  // The size is read once here; nothing the looks do resizes the control.
  pvRefreshSize();
  // A checked button in check-box mode is stored as pressed for every style except 0, 3 and 9. The
  // state persists in m_lState, so DrawState reports pressed afterwards too.
  if (m_CheckBoxMode && m_Value && m_ButtonStyle != StyleStandard3D && m_ButtonStyle != StyleTwoToneGradient &&
      m_ButtonStyle != StyleFlatHover)
    m_lState = StatePressed;

  // Styles 1, 11 and 12 share the standard drawing with style 0. An unknown style draws no look,
  // leaving only the cleared surface and the caption.
  switch (m_ButtonStyle) {
    case StyleStandard3D:
    case StyleThinRaised:
    case StyleSunken3D:
    case StyleThinEdge: pvDrawStyleStandard(m_lState); break;
    case StyleRoundedLight: pvDrawStyle2(m_lState); break;
    case StyleTwoToneGradient: pvDrawStyle3(m_lState); break;
    case StyleGlossyLight: pvDrawStyle4(m_lState); break;
    case StyleBlueFramed: pvDrawStyle5(m_lState); break;
    case StyleDoubleFrame: pvDrawStyle6(m_lState); break;
    case StyleGlossyOrange: pvDrawStyle7(m_lState); break;
    case StylePaleBlueGradient: pvDrawStyle8(m_lState); break;
    case StyleFlatHover: pvDrawStyle9(m_lState); break;
    case StyleLightBlue: pvDrawStyle10(m_lState); break;
    case StyleNavyFrame: pvDrawStyle13(m_lState); break;
    case StylePixelSkin: pvDrawStyle14(m_lState); break;
    case StyleGreyFrame: pvDrawStyle15(m_lState); break;
    default: break;
  }
  // The caption and picture go over the finished look. update() then schedules a paint that shows
  // the surface.
  pvDrawCaptionAndPicture();
  update();
}

void kavobutton::pvSetSurfaceBackColor(uint32_t Color) {
  // Setting the background clears the surface to it, so the container's
  // colour shows wherever the look paints nothing. The looks set it before
  // drawing anything, when the redraw has just cleared the surface to the old
  // colour, so an unchanged colour needs no second clearing.
  if (Color == m_surfaceBackColor) return;
  m_surfaceBackColor = Color;
  m_surface.fill(platform::OpaqueArgbOf(Color));
}

void kavobutton::pvApplyStyleColors() {
  // System colours are translated first, so the stored BackColor and ForeColor hold resolved
  // colours rather than system colour values.
  const uint32_t face = pvTranslateColor(kSysButtonFace);
  const uint32_t text = pvTranslateColor(kSysButtonText);
  uint32_t back = 0, fore = text;
  bool focusRect = false, keepBack = false;
  switch (m_ButtonStyle) {
    case 0: case 1: back = face; focusRect = true; break;
    case 2: back = 0xE7EBEC; break;
    case 3: case 9: case 8: case 11: case 12: back = face; break;
    case 4: back = pvLightenColor(0xD4D4D4, 0.06f); break;
    case 5: back = 0xAA6D00; fore = 0xFFFFFF; focusRect = true; break;
    case 6: back = 0xE1D6D5; focusRect = true; break;
    case 7: case 10: back = 0xFFD1AD; fore = 0x8B4215; break;
    case 13: back = 0xFCE1CA; break;
    case 14: back = 0xD0D0D0; break;
    case 15: back = 0xE6CAA7; focusRect = true; break;
    // An out-of-range style keeps its BackColor, but ForeColor still resets to the button text
    // colour and the focus rectangle is turned off.
    default: keepBack = true; break;
  }
  if (!keepBack) m_BackColor = pvTranslateColor(back);
  m_ForeColor = pvTranslateColor(fore);
  m_ShowFocusRect = focusRect;
}

void kavobutton::pvApplyRegion() {
  // Rounded regions take the size of the last redraw; the looks build them
  // again whenever they paint the normal state. The skin of style 14 brings
  // its own outline: a rounded rectangle of corner 18 would cut off the
  // outline that its corner pieces paint.
  if (m_ButtonStyle == StylePixelSkin) {
    platform::SetWindowRgn(*this, SkinRegion(m_lWidth, m_lHeight));
    return;
  }
  // The corner is 3 for styles 2, 4, 6 and 8, and 4 for styles 3 and 10. Every other style gets a
  // plain rectangle.
  int corner = 0;
  switch (m_ButtonStyle) {
    case 2: case 4: case 6: case 8: corner = 3; break;
    case 3: case 10: corner = 4; break;
    default: break;
  }
  // The rounded region uses the size cached by the last redraw, one pixel larger each way. The
  // rectangular region uses the current widget size instead.
  const QRegion region = corner ? platform::CreateRoundRectRgn(0, 0, m_lWidth + 1, m_lHeight + 1, corner, corner)
                                : platform::CreateRectRgn(0, 0, width(), height());
  platform::SetWindowRgn(*this, region);
}

// ---- Picture and caption ----

void kavobutton::pvDrawCaptionAndPicture() {
  const int W = m_lWidth, H = m_lHeight;
  const QString caption = QString::fromStdString(m_Caption);
  // Measuring against the surface ties the text metrics to its 96-dpi resolution.
  const QFontMetrics fm(m_font, &m_surface);
  const int tw = fm.horizontalAdvance(caption), th = fm.height();

  // With an out-of-range PictureSize, the size computed by the previous layout is reused.
  int pw = m_lPicWidth, ph = m_lPicHeight;
  switch (m_PictureSize) {
    case PicSizeOwn:
      pw = m_Picture ? m_Picture->Width() : 0;
      ph = m_Picture ? m_Picture->Height() : 0;
      break;
    case PicSize16: pw = ph = 16; break;
    case PicSize24: pw = ph = 24; break;
    case PicSize32: pw = ph = 32; break;
    default: break;
  }
  // A hover picture of another kind than the picture (or none) is not shown.
  const PictureRef hover = PictureTypeOf(m_PictureHover) != PictureTypeOf(m_Picture) ? m_Picture : m_PictureHover;

  int px = 0, py = 0, cx = 0, cy = 0;
  // The default vertical caption position centres the text; for example, H = 23 and th = 13 give
  // 11 − 6 = 5.
  const int midY = H / 2 - th / 2;
  switch (m_PictureAlign) {
    case PicLeftEdge:
      // With W = 100, pw = 16 and tw = 40, the caption goes at max(8 + 50 − 20, 24) = 38, which
      // keeps it clear of the picture at x = 4.
      px = 4; py = (H - ph) / 2; cx = std::max(pw / 2 + W / 2 - tw / 2, pw + 8); cy = midY;
      break;
    case PicLeftOfCaption:
      px = std::max((W - pw - tw) / 2, 4); py = (H - ph) / 2;
      cx = std::max(pw / 2 + W / 2 - tw / 2 + 3, pw + 8); cy = midY;
      break;
    case PicRightEdge:
      px = W - pw - 4; py = (H - ph) / 2; cx = W - pw - tw - 4; cy = midY;
      break;
    case PicRightOfCaption:
      px = std::min((W - pw + tw) / 2, W - pw - 4); py = (H - ph) / 2;
      cx = W / 2 - pw / 2 - tw / 2 - 3;
      if (cx < 0) cx = W - pw - tw - 4;
      cy = midY;
      break;
    case PicBehindCaption:
      px = (W - pw) / 2; py = (H - ph) / 2; cx = W / 2 - tw / 2; cy = midY;
      break;
    case PicTopEdge:
      px = (W - pw) / 2; py = 4; cx = W / 2 - tw / 2; cy = H / 2 + ph / 2 - th / 2 + 2;
      break;
    case PicAboveCaption:
      px = (W - pw) / 2; py = std::max((H - ph - th) / 2, 4); cx = W / 2 - tw / 2; cy = H / 2 + ph / 2 - th / 2 + 2;
      break;
    case PicBottomEdge:
      px = (W - pw) / 2; py = H - ph - 4; cx = W / 2 - tw / 2; cy = H / 2 - ph / 2 - th / 2 - 2;
      break;
    case PicBelowCaption:
      px = (W - pw) / 2; py = std::min((H - ph + th) / 2, H - ph - 4); cx = W / 2 - tw / 2;
      cy = H / 2 - ph / 2 - th / 2 - 2;
      break;
    default: break;
  }
  // The picture is kept at least one pixel in from the top-left corner.
  px = std::max(px, 1);
  py = std::max(py, 1);
  // A picture that would overflow is shrunk to the widget size less 8 (width) or 4 (height). For
  // example, a width of 20 with px = 4 and pw = 32 gives pw = 12.
  if (width() < px + pw) pw = platform::RoundEven(width() - 8.0);
  if (height() < py + ph) ph = platform::RoundEven(height() - 4.0);
  // The computed size is stored, and later layouts reuse it when PictureSize is out of range.
  m_lPicWidth = pw;
  m_lPicHeight = ph;

  // Without a picture, CaptionAlign alone places the caption and the picture position is zeroed.
  // An out-of-range CaptionAlign keeps the x from the picture switch.
  if (!m_Picture) {
    if (m_CaptionAlign == CaptionLeft) cx = 4;
    else if (m_CaptionAlign == CaptionCenter) cx = W / 2 - tw / 2;
    else if (m_CaptionAlign == CaptionRight) cx = W - tw - 4;
    px = py = 0;
    cy = midY;
  } else if (m_CaptionAlign == CaptionLeft) {
    switch (m_PictureAlign) {
      case PicLeftEdge: cx = pw + 8; break;
      case PicLeftOfCaption: px = 4; cx = pw + 8; break;
      // The right-edge x is kept only when it leaves 4 pixels on the left; otherwise the caption
      // goes just left of the picture.
      case PicRightEdge: cx = cx >= 4 ? 4 : W - pw - tw - 4; break;
      case PicRightOfCaption: cx = 4; px = tw + 4; break;
      default: cx = 4; break;
    }
  } else if (m_CaptionAlign == CaptionCenter) {
    if (m_PictureAlign == PicRightEdge) cx = cx >= 0 ? W / 2 - tw / 2 : W - pw - tw - 4;
  } else if (m_CaptionAlign == CaptionRight) {
    switch (m_PictureAlign) {
      case PicRightEdge: cx = W - pw - tw - 4; break;
      case PicRightOfCaption: px = W - pw - 4; cx = W - pw - tw - 4; break;
      case PicLeftEdge: cx = std::max(W - tw - 4, pw + 4); break;
      case PicLeftOfCaption: cx = W - tw - 4; px = cx - pw - 4; break;
      default: cx = W - tw - 4; break;
    }
  }
  // Three extra pixels are added whenever the caption has an access key.
  if (!m_accessKey.empty()) cx += 3;

  const bool pressed = m_lState == StatePressed;
  const int style = m_ButtonStyle;
  // Styles 0, 1, 3 and 8 shift the picture and caption down and right by one pixel when pressed.
  // Style 5 instead moves the picture +2 when pressed and −1 otherwise.
  const bool sinks = style == 0 || style == 1 || style == 3 || style == 8;
  if (sinks && pressed) {
    ++px;
    ++py;
  } else if (style == StyleBlueFramed) {
    px += pressed ? 2 : -1;
    py += pressed ? 2 : -1;
  }
  RECT text{cx, cy, cx + tw, cy + th};
  if (pressed) {
    if (sinks) text = RECT{cx + 1, cy + 1, cx + tw + 1, cy + th + 1};
    else if (style == StyleBlueFramed) text = RECT{cx + 1, cy + 2, cx + tw + 1, cy + th + 1};
    else if (style == StylePixelSkin) text = RECT{cx, cy - 1, cx + tw, cy + th - 1};
  } else if (style == StyleBlueFramed) {
    text = RECT{cx - 2, cy - 2, cx + tw - 2, cy + th - 2};
  } else if (style == StylePixelSkin) {
    text = RECT{cx, cy - 1, cx + tw, cy + th - 1};
  } else {
    // The caption focus rectangle is updated only in this branch, so pressed, style 5 and style 14
    // redraws keep the previous one.
    m_rcCaptionFocus = RECT{cx - 2, cy, cx + tw + 1, cy + th + 1};
  }
  // These record where this layout put the picture and caption, for the PicturePos and CaptionPos
  // read-outs.
  m_picPos = QPoint(px, py);
  m_captionPos = QPoint(text.left, text.top);

  const int type = PictureTypeOf(m_Picture);
  // Only icon and bitmap pictures are drawn; any other type is ignored.
  if (type == PicTypeIcon || type == PicTypeBitmap) {
    // The hover picture appears in the hot and pressed states.
    const PictureRef shown = m_lState != StateNormal ? hover : m_Picture;
    // A disabled button greys the main picture in every state.
    if (!m_Enabled) {
      pvDrawPictureGrey(*m_Picture, px, py, pw, ph);
    } else if (type == PicTypeIcon) {
      QPainter p(&m_surface);
      p.drawImage(QRect(px, py, pw, ph), shown->Image);
      // A checked icon draws the hover image over the normal one.
      if (pvChecked()) p.drawImage(QRect(px, py, pw, ph), hover->Image);
    } else {
      // A bitmap is never scaled: the picture size crops it.
      const QImage& bits = (pvChecked() ? hover : shown)->Image;
      if (m_UseMaskColor) {
        // Pixels matching the translated mask colour are left out, so the look shows through them.
        platform::TransparentBlt(m_surface, px, py, pw, ph, bits, 0, 0, pvTranslateColor(m_MaskColor));
      } else {
        QPainter p(&m_surface);
        // The source rectangle is cut to the smaller of the picture size and the bitmap's own
        // size.
        p.drawImage(QPoint(px, py), bits, QRect(0, 0, std::min(pw, bits.width()), std::min(ph, bits.height())));
      }
    }
  }

  // An empty caption has zero advance, so no text is drawn.
  if (text.right > text.left && text.bottom > text.top) {
    const uint32_t color = pvTranslateColor(m_Enabled ? m_ForeColor : kSysGrayText);
    const QRect box(text.left, text.top, text.right - text.left, text.bottom - text.top);
    QPainter p(&m_surface);
    p.setFont(m_font);
    p.setPen(platform::QColorOf(color));
    p.setClipRect(box);
    // TextShowMnemonic hides the ampersand and underlines the access key character. The clip keeps
    // the text inside its measured box.
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, caption);
  }
}

void kavobutton::pvDrawPictureGrey(const PictureObject& Pic, int X, int Y, int w, int h) {
  if (Pic.Image.isNull() || w <= 0 || h <= 0) return;
  // An icon shows grey where it is opaque and leaves its transparent pixels
  // alone; a bitmap becomes an opaque grey copy.
  const QImage src = Pic.Image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                         .convertToFormat(QImage::Format_ARGB32);
  const bool icon = Pic.Type == PicTypeIcon;
  // The loops start at max(0, −X) and max(0, −Y) and stop at the surface edge, so a picture placed
  // partly off the surface is cut rather than written out of bounds.
  for (int j = std::max(0, -Y); j < h && Y + j < m_surface.height(); ++j) {
    const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(j));
    auto* out = reinterpret_cast<uint32_t*>(m_surface.scanLine(Y + j));
    for (int i = std::max(0, -X); i < w && X + i < m_surface.width(); ++i) {
      const uint32_t px = in[i];
      if (icon && (px >> 24) == 0) continue;
      // Grey is the truncated mean of the three channels; for example, 30, 60 and 91 give 181 / 3
      // = 60.
      const uint32_t grey = (Channel(px, 0) + Channel(px, 8) + Channel(px, 16)) / 3;
      out[X + i] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    }
  }
}

// ---- Drawing helpers ----

void kavobutton::pvSetPixel(int X, int Y, uint32_t Color) {
  // Pixels off the surface are silently ignored.
  if (X < 0 || Y < 0 || X >= m_surface.width() || Y >= m_surface.height()) return;
  reinterpret_cast<uint32_t*>(m_surface.scanLine(Y))[X] = platform::OpaqueArgbOf(Color);
}

void kavobutton::pvFillBox(uint32_t Color, const RECT& Rect) {
  // The rectangle is clipped to the surface. Its right and bottom edges are exclusive, and when
  // top ≥ bottom the row loop does nothing.
  const int left = std::max(Rect.left, 0), right = std::min(Rect.right, m_surface.width());
  const int top = std::max(Rect.top, 0), bottom = std::min(Rect.bottom, m_surface.height());
  // Lines beside the surface come here too; they must not point before a row.
  if (left >= right) return;
  const uint32_t v = platform::OpaqueArgbOf(Color);
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(m_surface.scanLine(y));
    std::fill(row + left, row + right, v);
  }
}

void kavobutton::pvFrame(const RECT& Rect, uint32_t Color) {
  // An empty rectangle draws nothing. The four one-pixel strips overlap at the corners, which only
  // paints those pixels twice.
  if (Rect.right <= Rect.left || Rect.bottom <= Rect.top) return;
  pvFillBox(Color, RECT{Rect.left, Rect.top, Rect.right, Rect.top + 1});
  pvFillBox(Color, RECT{Rect.left, Rect.bottom - 1, Rect.right, Rect.bottom});
  pvFillBox(Color, RECT{Rect.left, Rect.top, Rect.left + 1, Rect.bottom});
  pvFillBox(Color, RECT{Rect.right - 1, Rect.top, Rect.right, Rect.bottom});
}

RECT kavo::LineBox(int X1, int Y1, int X2, int Y2) {
  // A backward run is shifted by one: from 5 to 1 it covers x = 2..5.
  auto span = [](int from, int to) { return from <= to ? std::pair{from, to} : std::pair{to + 1, from + 1}; };
  if (Y1 == Y2) {
    const auto [left, right] = span(X1, X2);
    return RECT{left, Y1, right, Y1 + 1};
  }
  // Only horizontal or vertical lines are accepted.
  Q_ASSERT(X1 == X2);
  const auto [top, bottom] = span(Y1, Y2);
  return RECT{X1, top, X1 + 1, bottom};
}

void kavobutton::pvDrawLine(int X1, int Y1, int X2, int Y2, uint32_t Color) {
  pvFillBox(Color, LineBox(X1, Y1, X2, Y2));
}

void kavobutton::pvPutCornerPixels(uint32_t Color) {
  const int W = m_lWidth, H = m_lHeight;
  // The corner pixels are inset by one from each corner of the size cached by the last redraw.
  pvSetPixel(1, 1, Color);
  pvSetPixel(1, H - 2, Color);
  pvSetPixel(W - 2, 1, Color);
  pvSetPixel(W - 2, H - 2, Color);
}

void kavobutton::pvFillGradient(int X, int Y, int Width, int Height, uint32_t Color1, uint32_t Color2, int Direction) {
  if (Width < 1 || Height < 1) return;
  // Direction 0 runs the ramp across the width, and any other value runs it down the height.
  const int n = Direction == 0 ? Width - 1 : Height - 1;
  const int steps = n + 1;
  std::vector<uint32_t> ramp(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    const uint32_t v =
        MapChannels(Color1, Color2, [n, i](int a, int b) { return n == 0 ? a / 2 + b / 2 : a + ((b - a) * i) / n; });
    ramp[size_t(i)] = platform::OpaqueArgbOf(v);
  }
  // The block is laid unscaled at (X, Y); what falls outside is not seen.
  const int left = std::max(X, 0), right = std::min(X + Width, m_surface.width());
  const int top = std::max(Y, 0), bottom = std::min(Y + Height, m_surface.height());
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(m_surface.scanLine(y));
    for (int x = left; x < right; ++x) row[x] = ramp[size_t(Direction == 0 ? x - X : y - Y)];
  }
}

void kavobutton::pvDrawEdge(const RECT& Rect, unsigned Edge) {
  QPainter p(&m_surface);
  // BF_RECT asks for all four sides, and Edge chooses the raised or sunken look.
  platform::DrawEdge(p, Rect, Edge, platform::BF_RECT);
}

// The focus rectangle goes straight into the surface, like every other drawing step.
void kavobutton::pvDrawFocusRect(const RECT& Rect) { platform::DrawFocusRect(m_surface, Rect); }

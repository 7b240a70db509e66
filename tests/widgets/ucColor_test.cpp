/*
 * Tests the colour swatch: it draws its colour, blended by alpha, over a checker of grey and white
 * 4 x 4 squares inside a one-pixel sunken frame. It can overlay a centred screen icon, shows a
 * pipette cursor on request, and raises Click when a press ends with a release inside it. At turns
 * grabbed pixels into COLORREF values, so they compare with platform::RGB and the system colours,
 * and EntryAt predicts which checker square a pixel lies on. Mouse and ClickAt send presses and
 * releases straight to the widget, and Clicks records the button and shift codes of each Click.
 */
#include "widgets/ucColor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/SysColor.h"

namespace {

using platform::RGB;

// Alpha is dropped: only the three colour channels are packed into the COLORREF.
uint32_t At(const QImage& img, int x, int y) {
  const QRgb c = img.pixel(x, y);
  return RGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
}

void Mouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // A release holds no buttons; a press or a double click holds only its own button.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(p), QPointF(w.mapToGlobal(p)), button, held, mods);
  QCoreApplication::sendEvent(&w, &e);
}

void ClickAt(QWidget& w, QPoint press, QPoint release, Qt::MouseButton b = Qt::LeftButton,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Mouse(w, QEvent::MouseButtonPress, press, b, mods);
  Mouse(w, QEvent::MouseButtonRelease, release, b, mods);
}

struct Clicks {
  std::vector<std::pair<int, int>> got;
  explicit Clicks(ucColor& c) {
    QObject::connect(&c, &ucColor::Click, [this](int b, int s) { got.emplace_back(b, s); });
  }
};

// The entry a swatch pixel (x, y) of the client area uses: 4 x 4 squares
// counted from the left and from the bottom row of the bitmap.
int EntryAt(int x, int y, int h) {
  // The bitmap is the client area less the one-pixel frame, h - 2 rows, and m counts up from its
  // bottom row. For h = 26, y = 24 gives m = 0 and y = 1 gives m = 23.
  const int m = (h - 2) - 1 - (y - 1);
  // Columns count from x = 1, and the squares alternate. Entry 0 is the square the blend test
  // expects to be grey, as at x = 1, y = 24 with h = 26.
  return ((x - 1) / 4 + m / 4) % 2;
}

TEST(ucColor, BlendsTheColourOverGreyAndWhiteSquares) {
  struct Case {
    uint32_t color;
    int alpha;
    uint32_t onGrey, onWhite;
  };
  // Each case blends the colour over grey 192 and white 255 with integer quotients. Red at alpha
  // 128 gives 255 x 128 / 255 + 127 x 192 / 255 = 128 + 95 = 223 on grey and 128 + 127 = 255 on
  // white, with green 0 + 95 and 0 + 127.
  const Case cases[] = {
      {RGB(10, 200, 30), 255, RGB(10, 200, 30), RGB(10, 200, 30)},
      {RGB(10, 200, 30), 0, RGB(192, 192, 192), RGB(255, 255, 255)},
      {RGB(255, 0, 0), 128, RGB(223, 95, 95), RGB(255, 127, 127)},
      // Both quotients truncate on their own: 1*255/255 + 254*192/255 = 1 + 191.
      {RGB(255, 255, 255), 1, RGB(192, 192, 192), RGB(255, 255, 255)},
      {RGB(0, 0, 0), 254, RGB(0, 0, 0), RGB(1, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.color) + " alpha " + std::to_string(c.alpha));
    ucColor sw;
    sw.resize(22, 26);
    sw.show();
    sw.SetAlpha(uint8_t(c.alpha));
    sw.SetColor(c.color);
    const QImage img = sw.grab().toImage();
    ASSERT_EQ(img.size(), QSize(22, 26));
    // Only the 20 x 24 interior is checked; rows 0 and 25 and columns 0 and 21 belong to the
    // frame.
    for (int y = 1; y < 25; ++y)
      for (int x = 1; x < 21; ++x)
        ASSERT_EQ(At(img, x, y), EntryAt(x, y, 26) == 0 ? c.onGrey : c.onWhite) << x << "," << y;
  }
}

// The top and left edges take the button shadow colour and the bottom and right edges the
// highlight, with the swatch colour starting one pixel in.
TEST(ucColor, DrawsASunkenOnePixelFrame) {
  ucColor sw(nullptr, RGB(0, 0, 255));
  sw.resize(22, 26);
  sw.show();
  const QImage img = sw.RenderedImage();
  const uint32_t shadow = platform::GetSysColor(platform::COLOR_BTNSHADOW);
  const uint32_t light = platform::GetSysColor(platform::COLOR_BTNHIGHLIGHT);
  EXPECT_EQ(At(img, 5, 0), shadow);
  EXPECT_EQ(At(img, 0, 5), shadow);
  EXPECT_EQ(At(img, 5, 25), light);
  EXPECT_EQ(At(img, 21, 5), light);
  EXPECT_EQ(At(img, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(At(img, 20, 24), RGB(0, 0, 255));
}

TEST(ucColor, ColorSetterIgnoresSystemColoursAndRaisesColorChange) {
  ucColor sw(nullptr, RGB(1, 2, 3));
  sw.resize(10, 10);
  sw.show();
  int changes = 0;
  QObject::connect(&sw, &ucColor::ColorChange, [&] { ++changes; });

  // 0x8000000F is refused: the colour, the change count and the drawing all stay as before.
  sw.SetColor(0x8000000Fu);
  EXPECT_EQ(sw.Color(), RGB(1, 2, 3));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(At(sw.RenderedImage(), 4, 4), RGB(1, 2, 3));

  // A new colour raises ColorChange exactly once.
  sw.SetColor(RGB(200, 100, 50));
  EXPECT_EQ(changes, 1);
  // Drawn at once, before the handler could call Refresh.
  EXPECT_EQ(At(sw.RenderedImage(), 4, 4), RGB(200, 100, 50));
}

// SetAlpha alone does not redraw: the pixel stays plain red until Refresh, then turns grey or
// white at alpha 0, depending on its square.
TEST(ucColor, AlphaWaitsForRefresh) {
  ucColor sw(nullptr, RGB(255, 0, 0));
  sw.resize(12, 12);
  sw.show();
  sw.SetAlpha(0);
  EXPECT_EQ(At(sw.RenderedImage(), 2, 2), RGB(255, 0, 0));
  sw.Refresh();
  const uint32_t px = At(sw.RenderedImage(), 2, 2);
  EXPECT_TRUE(px == RGB(192, 192, 192) || px == RGB(255, 255, 255));
}

TEST(ucColor, TinySwatchesShowOnlyTheirFrame) {
  // A width or height of 1 or 2 leaves no interior, so every pixel is frame.
  for (const QSize s : {QSize(2, 2), QSize(2, 30), QSize(30, 1), QSize(3, 3)}) {
    SCOPED_TRACE(std::to_string(s.width()) + "x" + std::to_string(s.height()));
    ucColor sw(nullptr, RGB(0, 255, 0));
    sw.resize(s);
    sw.show();
    sw.SetAlpha(100);
    sw.SetColor(RGB(0, 0, 255));
    const QImage img = sw.grab().toImage();
    ASSERT_EQ(img.size(), s);
    // Every pixel but the middle of the 3 x 3 one belongs to the sunken frame.
    const uint32_t shadow = platform::GetSysColor(platform::COLOR_BTNSHADOW);
    const uint32_t light = platform::GetSysColor(platform::COLOR_BTNHIGHLIGHT);
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) {
        if (s == QSize(3, 3) && x == 1 && y == 1) continue;
        const uint32_t px = At(img, x, y);
        EXPECT_TRUE(px == shadow || px == light) << x << "," << y << " " << std::hex << px;
      }
    // With a single row, the top-left pixel is not checked against the shadow colour.
    if (s.width() > 1 && s.height() > 1) { EXPECT_EQ(At(img, 0, 0), shadow); }
    if (s == QSize(3, 3)) {
      // The one interior pixel lies on a grey square. Blue at alpha 100 gives 155 x 192 / 255 =
      // 116 for red and green and 100 + 116 = 216 for blue.
      EXPECT_EQ(At(img, 1, 1), RGB(155 * 192 / 255, 155 * 192 / 255, 100 * 255 / 255 + 155 * 192 / 255));
      EXPECT_EQ(At(img, 2, 2), light);
    }
  }
}

// A 41 x 40 swatch centres the 32 x 32 icon at ((41 - 32) / 2, (40 - 32) / 2) = (4, 4).
TEST(ucColor, ScreenIconSitsCentredOverTheSwatch) {
  ucColor sw(nullptr, RGB(0, 128, 255), true, true, true);
  sw.resize(41, 40);
  sw.show();
  ASSERT_FALSE(sw.ScreenIcon()->isHidden());
  EXPECT_EQ(sw.ScreenIcon()->pos(), QPoint(4, 4));

  platform::ResourceArt art;
  ASSERT_TRUE(platform::LoadResourceArt("ICON_COLOR_SCREEN", art));
  ASSERT_EQ(art.image.size(), QSize(32, 32));
  const QImage img = sw.grab().toImage();
  int see = 0, opaque = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb a = art.image.pixel(x, y);
      // Where the icon art is fully transparent the swatch colour shows; elsewhere the art's own
      // colour is drawn exactly.
      if (qAlpha(a) == 0) {
        ASSERT_EQ(At(img, 4 + x, 4 + y), RGB(0, 128, 255)) << x << "," << y;
        ++see;
      } else {
        ASSERT_EQ(At(img, 4 + x, 4 + y), RGB(uint8_t(qRed(a)), uint8_t(qGreen(a)), uint8_t(qBlue(a))));
        ++opaque;
      }
    }
  EXPECT_GT(see, 100);  // the icon lets the screen colour show through
  EXPECT_GT(opaque, 100);

  // With the screen mode off, the icon is hidden and (4, 8), inside the icon's former area, shows
  // the swatch colour.
  sw.SetIsColorScreen(false);
  EXPECT_TRUE(sw.ScreenIcon()->isHidden());
  const QImage plain = sw.grab().toImage();
  EXPECT_EQ(At(plain, 4, 8), RGB(0, 128, 255));
}

TEST(ucColor, PickCursorIsThePipetteWithItsTipAsHotSpot) {
  ucColor sw;
  EXPECT_EQ(sw.cursor().shape(), Qt::ArrowCursor);
  sw.SetPickColorCursor(true);
  ASSERT_EQ(sw.cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(sw.cursor().hotSpot(), QPoint(0, 17));
  const QImage pipette = sw.cursor().pixmap().toImage();
  ASSERT_EQ(pipette.size(), QSize(32, 32));
  EXPECT_GT(qAlpha(pipette.pixel(0, 17)), 0);  // the tip is drawn on the hot spot
  EXPECT_EQ(qAlpha(pipette.pixel(31, 31)), 0);
  // Turning the pick cursor off returns the arrow.
  sw.SetPickColorCursor(false);
  EXPECT_EQ(sw.cursor().shape(), Qt::ArrowCursor);
}

// Button codes are 1 left, 2 right and 4 middle. Shift codes are 1 shift, 2 control and 4 alt,
// added together, so shift with control is 3. A release at (0, 0) still counts, being on the frame
// inside the widget, while x = 20 of a 20-wide swatch and y = -1 lie outside.
TEST(ucColor, ReleasesInsideRaiseClickWithButtonAndShift) {
  struct Case {
    const char* name;
    QPoint press, release;
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    std::vector<std::pair<int, int>> want;
  };
  const Case cases[] = {
      {"left", {5, 5}, {6, 6}, Qt::LeftButton, Qt::NoModifier, {{1, 0}}},
      {"right with shift and ctrl", {5, 5}, {5, 5}, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, {{2, 3}}},
      {"middle with alt", {1, 1}, {0, 0}, Qt::MiddleButton, Qt::AltModifier, {{4, 4}}},
      {"dragged out to the right", {5, 5}, {20, 5}, Qt::LeftButton, Qt::NoModifier, {}},
      {"dragged out above", {5, 5}, {5, -1}, Qt::LeftButton, Qt::NoModifier, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ucColor sw;
    sw.resize(20, 20);
    sw.show();
    Clicks clicks(sw);
    ClickAt(sw, c.press, c.release, c.button, c.mods);
    EXPECT_EQ(clicks.got, c.want);
  }
}

// A press and a release both on the icon give one click.
TEST(ucColor, ReleaseOnTheIconIsTestedAgainstTheIcon) {
  ucColor sw(nullptr, 0, true, true, true);
  sw.resize(40, 40);
  sw.show();  // icon at (4, 4) to (36, 36)
  Clicks clicks(sw);
  ClickAt(sw, {10, 10}, {30, 30});
  EXPECT_EQ(clicks.got.size(), 1u);
  // Out of the icon but still inside the swatch: the icon held the press.
  ClickAt(sw, {10, 10}, {37, 10});
  EXPECT_EQ(clicks.got.size(), 1u);
  // A press on the swatch's own border counts the whole client area.
  ClickAt(sw, {1, 1}, {38, 38});
  EXPECT_EQ(clicks.got.size(), 2u);
}

// The double-click event itself raises nothing; each of the two releases raises one Click.
TEST(ucColor, DoubleClickRaisesClickOnEachRelease) {
  ucColor sw;
  sw.resize(20, 20);
  sw.show();
  Clicks clicks(sw);
  Mouse(sw, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  Mouse(sw, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
  Mouse(sw, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton);
  Mouse(sw, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
  EXPECT_EQ(clicks.got, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));
}

// With false as the third constructor argument the swatch starts disabled; enabling it brings
// clicks back.
TEST(ucColor, DisabledSwatchRaisesNothing) {
  ucColor sw(nullptr, 0, false);
  sw.resize(20, 20);
  sw.show();
  EXPECT_FALSE(sw.Enabled());
  Clicks clicks(sw);
  ClickAt(sw, {5, 5}, {5, 5});
  EXPECT_TRUE(clicks.got.empty());
  sw.SetEnabled(true);
  ClickAt(sw, {5, 5}, {5, 5});
  EXPECT_EQ(clicks.got.size(), 1u);
}

}  // namespace

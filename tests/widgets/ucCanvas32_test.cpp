/*
 * Tests the zoomable picture canvas: its layout (view size, centring offset, scroll range and
 * scroll position) at a zoom or in fit mode, the mapping of client points to picture pixels,
 * painting over a checkerboard, panning by drag, and its mouse, key, scroll and resize signals.
 * Preview builds a shown canvas whose picture pixels each encode their own coordinates, so any
 * painted pixel can be checked against the picture pixel that ImagePoint names for it. Its
 * constructor fills the DIB, sets zoom and fit mode, then calls Resize and Repaint before any test
 * reads Layout or pixels. It connects the mouse and scroll signals last and logs them as strings.
 */
#include "widgets/ucCanvas32.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "MouseKeyInput.h"
#include "platform/SysColor.h"

using namespace test_input;

namespace {

constexpr QRgb kSilver = 0xFFC0C0C0u, kWhite = 0xFFFFFFFFu;

// The checkerboard colour under a client pixel: 8 x 8 squares, silver at the top left.
QRgb CheckerAt(int x, int y) { return (((x / 8) + (y / 8)) % 2) ? kWhite : kSilver; }

// Every pixel tells where it is: red = x, green = y (mod 256), opaque.
void FillCoded(cDIB& dib, int w, int h) {
  // A fatal ASSERT here returns from FillCoded only; the calling test goes on with whatever the
  // DIB holds.
  ASSERT_TRUE(dib.Create(w, h, 32));
  for (int y = 0; y < h; ++y) {
    // Rows are written in place as 32-bit ARGB words: alpha 0xFF, red x, green y, blue 0.
    // Coordinates wrap at 256, so (300, 5) codes as red 44, green 5.
    auto* row = reinterpret_cast<uint32_t*>(dib.hDIB()->ImageRow(y));
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8;
  }
}
// Uses the same code FillCoded writes; for example, Coded(5, 7) is 0xFF050700.
uint32_t Coded(int x, int y) { return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8; }

struct Preview {
  ucCanvas32 w;
  std::vector<std::string> events;
  Preview(int pictureW, int pictureH, int zoom, bool fit = false, int clientW = 250, int clientH = 250) {
    w.resize(clientW, clientH);
    w.show();
    // A width of 0 leaves the DIB uncreated, which gives a canvas with no picture.
    if (pictureW > 0) FillCoded(w.DIB, pictureW, pictureH);
    w.SetZoom(zoom);
    w.SetFitMode(fit);
    w.Resize();
    w.Repaint();
    // Builds one handler per signal. Each logs the name, the button code, the shift code and the
    // picture point, such as "Down 2 1 66,67" for a right press with shift.
    auto mouse = [this](const char* name) {
      return [this, name](int& b, int& s, int& x, int& y) {
        events.push_back(std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                         std::to_string(x) + "," + std::to_string(y));
      };
    };
    // These are connected after the first layout and paint, so nothing emitted during those is
    // logged.
    QObject::connect(&w, &ucCanvas32::MouseDown, mouse("Down"));
    QObject::connect(&w, &ucCanvas32::MouseMove, mouse("Move"));
    QObject::connect(&w, &ucCanvas32::MouseUp, mouse("Up"));
    QObject::connect(&w, &ucCanvas32::Scroll, [this] { events.push_back("Scroll"); });
  }
  // Converted to ARGB32 so that pixel() yields QRgb values comparable with Coded and CheckerAt.
  QImage Pixels() { return w.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

}  // namespace

// A 32-pixel picture at zoom 6 is 192 wide and centred at (250 - 192) / 2 = 29. A 256-pixel
// picture at zoom 2 is 512 wide, so the view fills 250, the range is 512 - 250 = 262 and the start
// is its middle, 131. At zoom 1, 250 fits exactly with no range, while 251 leaves a range of 1
// whose middle truncates to 0.
TEST(ucCanvas32, ZoomedLayoutCentresOrScrolls) {
  struct Case {
    int picture, zoom;
    ucCanvas32::LayoutValues expected;
  } cases[] = {
      {32, 6, {192, 192, 29, 29, 0, 0, 0, 0}},
      {256, 2, {250, 250, 0, 0, 262, 262, 131, 131}},
      {250, 1, {250, 250, 0, 0, 0, 0, 0, 0}},
      {251, 1, {250, 250, 0, 0, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " at zoom " << c.zoom);
    Preview p(c.picture, c.picture, c.zoom);
    const auto L = p.w.Layout();
    const auto& e = c.expected;
    EXPECT_EQ(L.vw, e.vw);
    EXPECT_EQ(L.vh, e.vh);
    EXPECT_EQ(L.ox, e.ox);
    EXPECT_EQ(L.oy, e.oy);
    EXPECT_EQ(L.mx, e.mx);
    EXPECT_EQ(L.my, e.my);
    EXPECT_EQ(L.sx, e.sx);
    EXPECT_EQ(L.sy, e.sy);
  }
}

// At zoom 6 the picture starts at client 29, so 29 maps to pixel 0 and 28 to -1: the mapping
// floors rather than truncating toward zero, and (220 - 29) / 6 = 31. When scrolled, the scroll
// position is added before dividing: (0 + 131) / 2 = 65.
TEST(ucCanvas32, ClientPointsMapToPicturePixels) {
  Preview small(32, 32, 6);
  EXPECT_EQ(small.w.ImagePoint(29, 29), QPoint(0, 0));
  EXPECT_EQ(small.w.ImagePoint(28, 28), QPoint(-1, -1));
  EXPECT_EQ(small.w.ImagePoint(220, 35), QPoint(31, 1));
  Preview big(256, 256, 2);
  EXPECT_EQ(big.w.ImagePoint(0, 0), QPoint(65, 65));
  // Events carry the picture coordinates with the button and shift codes.
  Press(&big.w, {1, 3}, Qt::RightButton, Qt::ShiftModifier);
  // The right button is code 2 and shift is code 1; the point is (1 + 131) / 2 = 66, (3 + 131) / 2
  // = 67.
  EXPECT_EQ(big.events, (std::vector<std::string>{"Down 2 1 66,67"}));
}

TEST(ucCanvas32, ZoomChangeKeepsTheRelativeScrollPosition) {
  Preview p(256, 256, 2);
  p.w.SetZoom(3);
  p.w.Resize();
  // At zoom 3 the range is 768 - 250 = 518.
  EXPECT_EQ(p.w.Layout().mx, 518);
  EXPECT_EQ(p.w.Layout().sx, 259);  // round(131 x 518) \ 262
  EXPECT_EQ(p.w.Layout().sy, 259);
  // Back to a zoom where it fits: no range, so the next growth centres again.
  p.w.SetZoom(0);
  // A zoom below 1 becomes 1, whatever zoom was set before.
  EXPECT_EQ(p.w.Zoom(), 1);
  p.w.SetZoom(-3);
  EXPECT_EQ(p.w.Zoom(), 1);
  p.w.Resize();
  // At zoom 1 the range is 256 - 250 = 6, and the position scales to 259 x 6 / 518 = 3.
  EXPECT_EQ(p.w.Layout().mx, 6);
  EXPECT_EQ(p.w.Layout().sx, 3);
}

// Every fifth column and seventh row is checked. The cases of 41 at zoom 7 and 100 at zoom 3 are
// wider than the client, so scrolled mappings are covered as well as centred ones.
TEST(ucCanvas32, PaintsZoomedPixelsWherePointsMap) {
  struct Case {
    int picture, zoom;
  } cases[] = {{32, 6}, {256, 2}, {100, 3}, {41, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " at zoom " << c.zoom);
    Preview p(c.picture, c.picture, c.zoom);
    const QImage img = p.Pixels();
    for (int y = 0; y < 250; y += 7)
      for (int x = 0; x < 250; x += 5) {
        const QPoint at = p.w.ImagePoint(x, y);
        const bool inside = at.x() >= 0 && at.y() >= 0 && at.x() < c.picture && at.y() < c.picture;
        // A failing ASSERT ends the whole test, not just this case.
        ASSERT_EQ(img.pixel(x, y), inside ? Coded(at.x(), at.y()) : CheckerAt(x, y)) << x << "," << y;
      }
  }
}

// A 500 x 100 picture in a 250 x 250 client halves to 250 x 50 whatever the zoom, centred
// vertically at (250 - 50) / 2 = 100. Points map back doubled: (125, 125) gives (250, (125 - 100)
// x 2) = (250, 50).
TEST(ucCanvas32, FitModeShrinksWithoutEnlarging) {
  Preview wide(500, 100, 4, true);
  auto L = wide.w.Layout();
  EXPECT_EQ(L.vw, 250);
  EXPECT_EQ(L.vh, 50);
  EXPECT_EQ(L.ox, 0);
  EXPECT_EQ(L.oy, 100);
  EXPECT_EQ(wide.w.ImagePoint(125, 125), QPoint(250, 50));
  EXPECT_EQ(wide.w.ImagePoint(0, 99), QPoint(0, -2));  // half-size pixels
  QImage img = wide.Pixels();
  // Row 99 is just above the picture and row 150, that is 100 + 50, is just below it.
  EXPECT_EQ(img.pixel(3, 99), CheckerAt(3, 99));
  EXPECT_EQ(img.pixel(3, 150), CheckerAt(3, 150));
  // The top-left shown pixel samples one of the picture's first two columns and rows.
  EXPECT_LE(qRed(img.pixel(0, 100)), 1);
  EXPECT_LE(qGreen(img.pixel(0, 100)), 1);
  EXPECT_EQ(qAlpha(img.pixel(0, 100)), 255);
  EXPECT_EQ(wide.w.cursor().shape(), Qt::ArrowCursor);  // nothing to scroll in fit mode

  // A 32-pixel picture already fits, so fit mode draws it 1:1 despite zoom 4, centred at (250 -
  // 32) / 2 = 109.
  Preview small(32, 32, 4, true);
  L = small.w.Layout();
  EXPECT_EQ(L.vw, 32);
  EXPECT_EQ(L.ox, 109);
  img = small.Pixels();
  EXPECT_EQ(img.pixel(109 + 5, 109 + 7), Coded(5, 7));
  EXPECT_EQ(img.pixel(108, 120), CheckerAt(108, 120));
}

// Alpha 0x80 is 128. Red over silver is (255 x 128 + 192 x 127) / 255, about 224, and each of the
// other channels is 192 x 127 / 255, about 96; the tolerance allows for rounding.
TEST(ucCanvas32, HalfTransparentPixelBlendsWithTheChecker) {
  Preview p(32, 32, 6);
  // The DIB is edited after the first paint, so Repaint must run before the grab.
  auto* row = reinterpret_cast<uint32_t*>(p.w.DIB.hDIB()->ImageRow(0));
  row[0] = 0x80FF0000u;  // half-transparent red, drawn at 29..34
  row[1] = 0x00123456u;  // fully transparent
  p.w.Repaint();
  const QImage img = p.Pixels();
  const QRgb under = CheckerAt(30, 30);
  ASSERT_EQ(under, kSilver);
  const QRgb blend = img.pixel(30, 30);
  EXPECT_NEAR(qRed(blend), (255 * 128 + 192 * 127) / 255.0, 1.0);
  EXPECT_NEAR(qGreen(blend), 192 * 127 / 255.0, 1.0);
  EXPECT_NEAR(qBlue(blend), 192 * 127 / 255.0, 1.0);
  // Picture pixel 1 covers client 35..40 and is fully transparent, so the checker shows through
  // unchanged.
  EXPECT_EQ(img.pixel(37, 30), CheckerAt(37, 30));
}

// The picture follows the mouse: moving right by 10 lowers sx from 131 to 121. The top-left client
// pixel then shows picture pixel (121 / 2, 131 / 2).
TEST(ucCanvas32, DraggingScrollsWithinTheRange) {
  Preview p(256, 256, 2);
  EXPECT_EQ(p.w.cursor().shape(), Qt::SizeAllCursor);
  Press(&p.w, {100, 100});
  Move(&p.w, {110, 100});
  EXPECT_EQ(p.w.Layout().sx, 121);
  EXPECT_EQ(p.w.Layout().sy, 131);
  // After the scroll the painted picture follows.
  EXPECT_EQ(p.Pixels().pixel(0, 0), Coded(121 / 2, 131 / 2));
  // Offsets are measured from the press. x + 800 would give sx 131 - 800, which is pinned at 0,
  // while y - 10 gives sy 141.
  Move(&p.w, {900, 90});  // far right and a little up: sx pinned at 0
  EXPECT_EQ(p.w.Layout().sx, 0);
  EXPECT_EQ(p.w.Layout().sy, 141);
  p.events.clear();
  Move(&p.w, {950, 90});  // at the limit: no Scroll, still MouseMove
  Release(&p.w, {950, 90});
  Move(&p.w, {800, 50}, Qt::NoButton);  // the drag has ended
  EXPECT_EQ(p.w.Layout().sx, 0);
  EXPECT_EQ(p.w.Layout().sy, 141);
  // The logged points are (950 + 0) / 2 = 475 and (90 + 141) / 2 = 115, and after the release (800
  // + 0) / 2 = 400 and (50 + 141) / 2 = 95, with button code 0 for the plain move.
  EXPECT_EQ(p.events, (std::vector<std::string>{"Move 1 0 475,115", "Up 1 0 475,115", "Move 0 0 400,95"}));
  // A right drag never pans.
  Press(&p.w, {100, 100}, Qt::RightButton);
  // sx is 0, so a left drag 50 to the left would have raised it to 50; it stays at 0 here.
  Move(&p.w, {50, 50}, Qt::RightButton);
  EXPECT_EQ(p.w.Layout().sx, 0);
}

// The repeated move to the same point changes nothing and raises no Scroll. The later move down 20
// changes sy, which gives the second Scroll.
TEST(ucCanvas32, ScrollEventsOncePerChange) {
  Preview p(256, 256, 2);
  int scrolls = 0;
  QObject::connect(&p.w, &ucCanvas32::Scroll, [&] { ++scrolls; });
  Press(&p.w, {100, 100});
  Move(&p.w, {110, 100});
  Move(&p.w, {110, 100});
  Move(&p.w, {110, 120});
  EXPECT_EQ(scrolls, 2);
}

// The reported points keep the centred scroll position: (10 + 131) / 2 = 70, (20 + 131) / 2 = 75,
// (60 + 131) / 2 = 95 and (80 + 131) / 2 = 105.
TEST(ucCanvas32, ColourSelectorModeReportsWithoutPanning) {
  Preview p(256, 256, 2);
  const QCursor before = p.w.cursor();
  p.w.SetWorkMode(WorkModeColorSelector);
  EXPECT_EQ(p.w.cursor().shape(), before.shape());  // no custom cursor yet: unchanged
  QPixmap pick(16, 16);
  pick.fill(Qt::red);
  // The user icon becomes the cursor and keeps its hot spot.
  p.w.SetUserIcon(QCursor(pick, 2, 14));
  EXPECT_EQ(p.w.cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(p.w.cursor().hotSpot(), QPoint(2, 14));
  Press(&p.w, {10, 20});
  Move(&p.w, {60, 80});
  Release(&p.w, {60, 80});
  EXPECT_EQ(p.w.Layout().sx, 131);
  EXPECT_EQ(p.w.Layout().sy, 131);
  EXPECT_EQ(p.events, (std::vector<std::string>{"Down 1 0 70,75", "Move 1 0 95,105", "Up 1 0 95,105"}));
  p.w.SetWorkMode(WorkModeScroll);
  // Leaving the mode brings back the panning cursor.
  EXPECT_EQ(p.w.cursor().shape(), Qt::SizeAllCursor);
}

// With no picture the view is empty, and every press reports the origin wherever it lands.
TEST(ucCanvas32, WithoutPictureReportsOrigin) {
  Preview p(0, 0, 3);
  EXPECT_EQ(p.w.Layout().vw, 0);
  // No checkerboard and no picture: the control's own background throughout.
  const QImage img = p.Pixels();
  // BackColor goes through OleTranslateColor to a COLORREF, whose channels form the expected
  // colour.
  const platform::COLORREF back = platform::OleTranslateColor(p.w.BackColor());
  const QRgb expected = qRgb(platform::GetRValue(back), platform::GetGValue(back), platform::GetBValue(back));
  for (QPoint at : {QPoint(0, 0), QPoint(100, 120), QPoint(img.width() - 1, img.height() - 1)})
    EXPECT_EQ(img.pixel(at), expected) << at.x() << "," << at.y();
  Press(&p.w, {100, 120});
  EXPECT_EQ(p.events, (std::vector<std::string>{"Down 1 0 0,0"}));
  EXPECT_EQ(p.w.cursor().shape(), Qt::ArrowCursor);
}

// A widget resize lays the canvas out again without an explicit Resize call and raises Resized
// once. A width of 300 holds 256 with no range and ox (300 - 256) / 2 = 22, while a height of 200
// leaves a range of 56.
TEST(ucCanvas32, ResizingLaysOutAndReports) {
  Preview p(256, 256, 1);
  int resized = 0;
  QObject::connect(&p.w, &ucCanvas32::Resized, [&] { ++resized; });
  EXPECT_EQ(p.w.Layout().mx, 6);
  p.w.resize(300, 200);
  EXPECT_EQ(resized, 1);
  EXPECT_EQ(p.w.CanvasWidth(), 300);
  EXPECT_EQ(p.w.CanvasHeight(), 200);
  EXPECT_EQ(p.w.Layout().mx, 0);
  EXPECT_EQ(p.w.Layout().ox, 22);
  EXPECT_EQ(p.w.Layout().my, 56);
  EXPECT_EQ(p.Pixels().size(), QSize(300, 200));
}

// The key signals carry the Qt key code, 65 for Key_A, and shift code 2 for Control; both the
// press and the release are reported.
TEST(ucCanvas32, KeysAndBackColorPassThrough) {
  ucCanvas32 w;
  EXPECT_EQ(w.BackColor(), 0x8000000Cu);
  w.SetBackColor(0x123456);
  EXPECT_EQ(w.BackColor(), 0x123456u);
  std::vector<std::string> keys;
  QObject::connect(&w, &ucCanvas32::KeyDown, [&](int& k, int& s) { keys.push_back("Down " + std::to_string(k) + " " + std::to_string(s)); });
  QObject::connect(&w, &ucCanvas32::KeyUp, [&](int& k, int& s) { keys.push_back("Up " + std::to_string(k) + " " + std::to_string(s)); });
  Key(&w, Qt::Key_A, "A", Qt::ControlModifier);
  EXPECT_EQ(keys, (std::vector<std::string>{"Down 65 2", "Up 65 2"}));
}

// In fit mode a left drag leaves the scroll position alone and emits no Scroll.
TEST(ucCanvas32, FitModeDragNeitherPansNorScrolls) {
  Preview p(256, 256, 2);
  p.w.SetFitMode(true);
  p.w.Resize();
  int scrolls = 0;
  QObject::connect(&p.w, &ucCanvas32::Scroll, [&] { ++scrolls; });
  const auto before = p.w.Layout();
  Press(&p.w, {100, 100});
  Move(&p.w, {140, 130});
  Release(&p.w, {140, 130});
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(p.w.Layout().sx, before.sx);
  EXPECT_EQ(p.w.Layout().sy, before.sy);
}

// Keys the host leaves alone go on to the dialog that holds the preview.
TEST(ucCanvas32, KeysTheHostDoesNotTakeGoOnToTheDialog) {
  // The test expects each key whose code is still nonzero after the KeyDown handlers to reach the
  // parent dialog. The filter returns false, so it only watches.
  QWidget dialog;
  ucCanvas32 w(&dialog);
  struct Watch : QObject {
    std::vector<int> keys;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(e)->key());
      return false;
    }
  } watch;
  dialog.installEventFilter(&watch);
  QObject::connect(&w, &ucCanvas32::KeyDown, [](int& k, int&) {
    if (k == 0x20) k = 0;  // the host takes the space bar
  });
  dialog.show();
  Key(&w, Qt::Key_Escape);
  Key(&w, Qt::Key_Return, "\r");
  Key(&w, Qt::Key_Space, " ");
  EXPECT_EQ(watch.keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_Return}));
}

// A one-pixel sunken panel frame takes a pixel from each side, leaving 250 - 2 = 248, and the
// 32-pixel picture is centred at (248 - 32) / 2 = 108 in client coordinates.
TEST(ucCanvas32, ABorderLeavesTheClientAreaInside) {
  Preview p(32, 32, 1);
  p.w.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  p.w.setLineWidth(1);
  EXPECT_EQ(p.w.CanvasWidth(), 248);
  EXPECT_EQ(p.w.CanvasHeight(), 248);
  EXPECT_EQ(p.w.Layout().ox, 108);  // centred in the 248 pixels inside the border
  // Widget pixel 109 is client pixel 108, the picture's first column.
  Press(&p.w, {109, 109});
  Press(&p.w, {108, 108});
  // Widget 108 is client 107, one pixel left of the picture, hence -1,-1.
  EXPECT_EQ(p.events, (std::vector<std::string>{"Down 1 0 0,0", "Down 1 0 -1,-1"}));
  const QImage img = p.Pixels();
  EXPECT_EQ(img.pixel(109, 109), Coded(0, 0));
  EXPECT_EQ(img.pixel(109 + 31, 109 + 31), Coded(31, 31));
}

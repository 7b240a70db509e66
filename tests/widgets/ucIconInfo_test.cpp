/*
 * Tests the status bar: a fixed 18-pixel height and four sunken panels laid out from the right
 * edge. A size grip appears unless the host window is maximized or absent. Texts appear only at
 * Refresh, long file paths are shortened for drawing only, and grip dragging resizes the host.
 * Inked counts non-face pixels in a rectangle whose right and bottom are exclusive, so ink inside
 * the text rectangles can be checked. Send gives each mouse event an explicit global position,
 * which the grip drag uses for its distances.
 */
#include "widgets/ucIconInfo.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QMouseEvent>

#include "platform/Edge.h"
#include "platform/SysColor.h"

#include <QCoreApplication>

namespace {

using platform::RECT;

QRgb Face() { return platform::SysQColor(platform::COLOR_BTNFACE).rgb(); }
bool Same(RECT a, RECT b) { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }

QImage Pixels(ucIconInfo& bar) { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }
// Pixels of the rectangle that are not the face colour.
int Inked(const QImage& img, RECT r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += img.pixel(x, y) != Face();
  return n;
}

void Send(QWidget& w, QEvent::Type type, QPoint pt, QPoint global, Qt::MouseButton b, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(pt), QPointF(global), b, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}

// L is where the grip begins: 800 - 18 = 782 normally, 800 when maximized. Panel 4 is 155 wide at
// the right, panel 3 is 100 and panel 2 is 150, with 2-pixel gaps, and panel 1 takes the rest.
// Unmaximized, panel 1 spans 0..371 and the file text is 371 - 8 = 363 wide.
TEST(ucIconInfo, PanelsFollowTheWidthAndTheWindowState) {
  struct Case {
    bool maximized;
    int g;
  } cases[] = {{false, 18}, {true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maximized);
    QWidget host;
    host.resize(900, 300);
    if (c.maximized) host.setWindowState(Qt::WindowMaximized);
    ucIconInfo bar(&host);
    bar.resize(800, 40);
    bar.Refresh();
    // The requested height of 40 is overridden: the bar keeps 18.
    EXPECT_EQ(bar.height(), 18);
    const int L = 800 - c.g;
    EXPECT_TRUE(Same(bar.PanelRect(1), RECT{0, 0, L - 411, 18}));
    EXPECT_TRUE(Same(bar.PanelRect(2), RECT{L - 409, 0, L - 259, 18}));
    EXPECT_TRUE(Same(bar.PanelRect(3), RECT{L - 257, 0, L - 157, 18}));
    EXPECT_TRUE(Same(bar.PanelRect(4), RECT{L - 155, 0, L, 18}));
    EXPECT_TRUE(Same(bar.GripRect(), RECT{L, 0, 800, 18}));
    // The text sits 4 pixels inside the panel's sides and 2 below its top.
    EXPECT_TRUE(Same(bar.TextRect(2), RECT{L - 405, 2, L - 263, 18}));
    EXPECT_EQ(bar.pvTextFileWidth(), L - 411 - 8);

    // L - 300 lies in panel 2, and L - 410 lies between panels 1 and 2.
    const QImage img = Pixels(bar);
    // Sunken panels: shadow on top, highlight at the bottom.
    EXPECT_EQ(img.pixel(L - 300, 0), platform::SysQColor(platform::COLOR_BTNSHADOW).rgb());
    EXPECT_EQ(img.pixel(L - 300, 17), platform::SysQColor(platform::COLOR_BTNHIGHLIGHT).rgb());
    EXPECT_EQ(img.pixel(L - 410, 8), Face()) << "the gap between panels";
    // Without a grip, column 799 is the last of panel 4, its highlighted right edge.
    if (c.g) EXPECT_GT(Inked(img, bar.GripRect()), 10) << "the grip shows";
    else EXPECT_EQ(img.pixel(799, 8), platform::SysQColor(platform::COLOR_BTNHIGHLIGHT).rgb()) << "panel 4 ends there";
  }
}

TEST(ucIconInfo, MaximizingTheWindowRemovesTheGrip) {
  QWidget host;
  ucIconInfo bar(&host);
  bar.resize(700, 18);
  bar.Refresh();
  // 700 - 18 = 682. The grip follows the host's window state as it changes, with no Refresh in
  // between.
  EXPECT_EQ(bar.GripRect().left, 682);
  host.setWindowState(Qt::WindowMaximized);
  EXPECT_EQ(bar.GripRect().left, 700);
  host.setWindowState(Qt::WindowNoState);
  EXPECT_EQ(bar.GripRect().left, 682);

  ucIconInfo orphan;
  orphan.resize(700, 18);
  orphan.Refresh();
  EXPECT_EQ(orphan.GripRect().left, 700) << "no window state to read: no grip";
}

TEST(ucIconInfo, TextsAppearOnlyAfterRefresh) {
  QWidget host;
  ucIconInfo bar(&host);
  bar.resize(800, 18);
  host.show();
  // A first grab paints the bar while its texts are still empty.
  Pixels(bar);
  bar.SetTextInfo1("32 x 32, 8 bpp");
  bar.SetTextInfo2("12, 7");
  bar.SetTextInfo3("Color A");
  bar.SetTextFile("/tmp/a.ico");
  // The getters return the new text at once; only the drawing waits.
  EXPECT_EQ(bar.TextInfo2(), "12, 7");
  // The text rectangles without the panels' bottom edge row.
  auto inside = [&](int k) { RECT r = bar.TextRect(k); r.bottom -= 1; return r; };
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(Inked(Pixels(bar), inside(k)), 0) << k;
  bar.Refresh();
  const QImage img = Pixels(bar);
  for (int k = 1; k <= 4; ++k) EXPECT_GT(Inked(img, inside(k)), 5) << k;
  // The text stays inside its rectangle.
  const RECT t = bar.TextRect(3);
  EXPECT_EQ(Inked(img, RECT{t.right, 2, t.right + 3, 16}), 0);
}

TEST(ucIconInfo, LongPathsAreCompactedForDrawingOnly) {
  QWidget host;
  ucIconInfo bar(&host);
  bar.resize(700, 18);
  bar.Refresh();
  std::string path;
  // Sixty folders make the path far wider than the file panel of a 700-pixel bar.
  for (int i = 0; i < 60; ++i) path += "/folder" + std::to_string(i);
  path += "/my icon.ico";
  bar.SetTextFile(path);
  bar.Refresh();
  EXPECT_EQ(bar.TextFile(), path);
  const std::string& drawn = bar.DrawnTextFile();
  // The stored path stays whole. The drawn one holds an ellipsis, ends with the 12-character file
  // name and fits the panel's text width.
  EXPECT_NE(drawn.find("..."), std::string::npos) << drawn;
  EXPECT_EQ(drawn.substr(drawn.size() - 12), "/my icon.ico") << drawn;
  EXPECT_LE(QFontMetrics(bar.font()).horizontalAdvance(QString::fromStdString(drawn)), bar.pvTextFileWidth());

  // This is UTF-8 with multi-byte characters, short enough to fit.
  const std::string chinese = "/home/用户/图标/文件.ico";
  bar.SetTextFile(chinese);
  bar.Refresh();
  EXPECT_EQ(bar.DrawnTextFile(), chinese) << "a path that fits is drawn to its last character";
}

TEST(ucIconInfo, GripSetsTheCursorAndDragsTheWindowCorner) {
  QWidget host;
  host.resize(800, 400);
  ucIconInfo bar(&host);
  bar.resize(800, 18);
  bar.Refresh();
  const int gripLeft = bar.GripRect().left;
  // The resize cursor shows only right of the grip's left edge: gripLeft + 1 gets it, while
  // gripLeft itself gets the arrow.
  Send(bar, QEvent::MouseMove, QPoint(gripLeft + 1, 9), QPoint(100, 100), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(bar.cursor().shape(), Qt::SizeFDiagCursor);
  Send(bar, QEvent::MouseMove, QPoint(gripLeft, 9), QPoint(100, 100), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);

  // The hidden host has no window the system could resize: the bar drags it.
  Send(bar, QEvent::MouseButtonPress, QPoint(gripLeft + 5, 9), QPoint(500, 500), Qt::LeftButton, Qt::LeftButton);
  Send(bar, QEvent::MouseMove, QPoint(gripLeft + 35, 29), QPoint(530, 520), Qt::NoButton, Qt::LeftButton);
  // The host grows by the global movement, (530, 520) - (500, 500) = (30, 20), from 800 x 400.
  EXPECT_EQ(host.size(), QSize(830, 420));
  Send(bar, QEvent::MouseButtonRelease, QPoint(gripLeft + 35, 29), QPoint(530, 520), Qt::LeftButton, Qt::NoButton);
  Send(bar, QEvent::MouseMove, QPoint(gripLeft + 50, 40), QPoint(545, 531), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(host.size(), QSize(830, 420)) << "released: no more dragging";

  // Left of the grip a press does nothing.
  Send(bar, QEvent::MouseButtonPress, QPoint(100, 9), QPoint(0, 0), Qt::LeftButton, Qt::LeftButton);
  Send(bar, QEvent::MouseMove, QPoint(150, 9), QPoint(50, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(host.size(), QSize(830, 420));
}

// When maximized, column 799 gets no resize cursor, and a press there drags nothing.
TEST(ucIconInfo, MaximizedWindowsHaveNoGripToUse) {
  QWidget host;
  host.resize(800, 400);
  host.setWindowState(Qt::WindowMaximized);
  ucIconInfo bar(&host);
  bar.resize(800, 18);
  Send(bar, QEvent::MouseMove, QPoint(799, 9), QPoint(100, 100), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);
  const QSize before = host.size();
  Send(bar, QEvent::MouseButtonPress, QPoint(799, 9), QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
  Send(bar, QEvent::MouseMove, QPoint(799, 9), QPoint(140, 140), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(host.size(), before);
}

}  // namespace

namespace {

// At 120 wide the grip starts at 102 and panel 1 would end at 102 - 411. Its text width is then
// negative and no file name is drawn, while the stored path and the bar's width stay.
TEST(ucIconInfo, ABarTooNarrowForItsPanelsDrawsNoFileName) {
  QWidget host;
  ucIconInfo bar(&host);
  bar.resize(120, 18);
  bar.SetTextFile("/home/someone/icon.ico");
  bar.SetTextInfo1("info");
  bar.Refresh();
  EXPECT_LT(bar.pvTextFileWidth(), 0);
  EXPECT_EQ(bar.DrawnTextFile(), "");
  EXPECT_EQ(bar.TextFile(), "/home/someone/icon.ico");
  EXPECT_EQ(Pixels(bar).width(), 120);
}

}  // namespace

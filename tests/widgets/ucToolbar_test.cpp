/*
 * Exercises ucToolbar: how a picture strip and a format string become buttons and a size, how
 * edges, images, checker faces and separators are painted by style and state, and how mouse input
 * drives states, option groups and the ButtonClick, ButtonCheck, MouseDown and MouseUp signals.
 * MakeStrip builds synthetic strips in which each image has a magenta border around a colour of
 * its own, so a sampled pixel shows which image and which offset were drawn. Mouse events are sent
 * straight to the widget, and Bar fixes the pointer-over-bar probe to true so the hover timer
 * never sees the pointer leave. A press usually needs Hover first, because a single move only
 * picks the hot button.
 */
#include "widgets/ucToolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <set>
#include <string>
#include <vector>

#include "platform/Edge.h"
#include "platform/Resources.h"
#include "platform/SysColor.h"

namespace {

using platform::RECT;

// 0xFF00FF reads as magenta in both RGB and BGR byte order.
constexpr uint32_t kMagenta = 0xFF00FF;  // COLORREF of magenta

QRgb Sys(int index) { return platform::SysQColor(index).rgb(); }
QRgb Face() { return Sys(platform::COLOR_BTNFACE); }
// The red channel differs by 30 from one image index to the next, so a sampled pixel shows which
// image was drawn.
QRgb ImageColour(int k) { return qRgb(20 + 30 * k, 0, 120); }

// A strip of n images of w x h: a magenta border one pixel wide around a
// block of the image's own dark colour.
platform::Picture MakeStrip(int n, int w, int h, int extraWidth = 0) {
  platform::Picture pic;
  pic.objectType = platform::OBJ_BITMAP;
  // extraWidth adds columns that do not fill a whole image, to test how leftover strip width is
  // counted.
  pic.bitmap = platform::DibSection::Create(n * w + extraWidth, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < n * w + extraWidth; ++x) {
      // Columns past n × w get k >= n, so they are never inside an image and stay magenta.
      const int k = x / w, ix = x % w;
      const bool inside = k < n && ix > 0 && ix < w - 1 && y > 0 && y < h - 1;
      // The mask drops the alpha byte of QRgb and leaves a 24-bit colour value.
      pic.bitmap->SetValue(x, y, inside ? (ImageColour(k) & 0xFFFFFF) : 0xFF00FF);
    }
  return pic;
}

struct Events {
  std::vector<std::string> log;  // "click 3", "check 3", "down 3 1", "up 3 1"
  std::vector<std::vector<int>> rects;
  explicit Events(ucToolbar& tb) {
    // The click also records the rectangle it reports, so tests can compare it with ButtonRect.
    QObject::connect(&tb, &ucToolbar::ButtonClick, [this](int i, int x1, int y1, int x2, int y2) {
      log.push_back("click " + std::to_string(i));
      rects.push_back({x1, y1, x2, y2});
    });
    QObject::connect(&tb, &ucToolbar::ButtonCheck, [this](int i, int, int, int, int) {
      log.push_back("check " + std::to_string(i));
    });
    // b is the mouse-button code; the tests see 1 for the left button and 2 for the right.
    QObject::connect(&tb, &ucToolbar::MouseDown, [this](int i, int b, int, int, int, int) {
      log.push_back("down " + std::to_string(i) + " " + std::to_string(b));
    });
    QObject::connect(&tb, &ucToolbar::MouseUp, [this](int i, int b, int, int, int, int) {
      log.push_back("up " + std::to_string(i) + " " + std::to_string(b));
    });
  }
};

void Send(QWidget& w, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // The local and global positions both come from pt, so hit-testing sees exactly the intended
  // point.
  QMouseEvent e(type, QPointF(pt), w.mapToGlobal(QPointF(pt)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&w, &e);
}
void Move(QWidget& w, QPoint pt, Qt::MouseButtons held = Qt::NoButton) {
  // A move changes no button; held lists the buttons kept down during a drag.
  Send(w, QEvent::MouseMove, pt, Qt::NoButton, held);
}
void Press(QWidget& w, QPoint pt, Qt::MouseButton b = Qt::LeftButton) { Send(w, QEvent::MouseButtonPress, pt, b, b); }
void Release(QWidget& w, QPoint pt, Qt::MouseButton b = Qt::LeftButton) {
  // After a release no button is held, as in real release events.
  Send(w, QEvent::MouseButtonRelease, pt, b, Qt::NoButton);
}

QPoint Centre(const ucToolbar& tb, int i) {
  const RECT r = tb.ButtonRect(i);
  // Integer centre of the button, well inside its edges.
  return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
// The first move puts the tip label over the button, the second reaches it.
void Hover(ucToolbar& tb, int i) {
  Move(tb, Centre(tb, i));
  Move(tb, Centre(tb, i));
}
void Click(ucToolbar& tb, int i) {
  Hover(tb, i);
  Press(tb, Centre(tb, i));
  Release(tb, Centre(tb, i));
}

QImage Pixels(ucToolbar& tb) {
  // Refreshes, then converts to RGB32 so pixel() compares directly with the Sys() colours.
  tb.Refresh();
  return tb.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct Bar {
  ucToolbar tb;
  Bar(const std::string& format, int n, int style = BarStyleFlat, int orientation = BarHorizontal, int w = 16,
      int h = 16)
      : tb(nullptr, true, orientation, style, false) {
    // Building must succeed here, or every later check in the test would be meaningless.
    EXPECT_TRUE(tb.BuildToolbar(MakeStrip(n, w, h), kMagenta, w, h, format));
    // Headless sessions cannot tell where the pointer is: say it stays on the bar.
    tb.SetPointerOverBarProbe([] { return true; });
  }
};

// ---- Building ----

TEST(ucToolbarBuild, LaysOutButtonsAndSeparatorsFromTheFormat) {
  // Buttons measure 25 along the bar and 24 across it, starting at (1, 1); a separator adds 8. In
  // "BBB|BB|BBB|B", button 9 starts at 1 + 8 × 25 + 3 × 8 = 225. The separator on button 3 is a
  // 2-pixel line at 79..81 inside the gap 76..84. B, C and O in either case give kinds 0, 1 and 2,
  // and other characters are skipped. The bar's size is the last button's right and bottom plus 1.
  struct Case {
    const char* format;
    int orientation;
    int count;
    std::vector<int> kinds;
    RECT first, last;
    int sepButton;  // 0: no separator expected
    RECT sep;
    QSize size;
  } cases[] = {
      // The main toolbar: 16 x 16 images, buttons 25 x 25.
      {"BBB|BB|BBB|B", BarHorizontal, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 26, 25}, {225, 1, 250, 25}, 3,
       {79, 3, 81, 23}, {251, 26}},
      {"bco", BarHorizontal, 3, {0, 1, 2}, {1, 1, 26, 25}, {51, 1, 76, 25}, 0, {}, {77, 26}},
      {"xB?-C z", BarHorizontal, 2, {0, 1}, {1, 1, 26, 25}, {26, 1, 51, 25}, 0, {}, {52, 26}},
      {"|B|", BarHorizontal, 1, {0}, {9, 1, 34, 25}, {9, 1, 34, 25}, 1, {37, 3, 39, 23}, {35, 26}},
      {"OO|O", BarVertical, 3, {2, 2, 2}, {1, 1, 25, 26}, {1, 59, 25, 84}, 2, {3, 54, 23, 56}, {26, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ucToolbar tb(nullptr, true, c.orientation, BarStyleFlat, false);
    // Nine images cover the longest format, so image supply never limits the count.
    ASSERT_TRUE(tb.BuildToolbar(MakeStrip(9, 16, 16), kMagenta, 16, 16, c.format));
    ASSERT_EQ(tb.ButtonsCount(), c.count);
    for (int i = 1; i <= c.count; ++i) {
      EXPECT_EQ(tb.Button(i).Kind, c.kinds[size_t(i - 1)]) << i;
      EXPECT_TRUE(tb.IsButtonEnabled(i));
      EXPECT_FALSE(tb.IsButtonChecked(i));
      EXPECT_EQ(tb.Button(i).State, ButtonStateFlat);
    }
    auto same = [](RECT a, RECT b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(same(tb.ButtonRect(1), c.first));
    EXPECT_TRUE(same(tb.ButtonRect(c.count), c.last));
    if (c.sepButton) {
      EXPECT_TRUE(same(tb.Button(c.sepButton).Separator, c.sep));
    }
    EXPECT_EQ(tb.size(), c.size);
  }
}

TEST(ucToolbarBuild, EmptyFormatGivesOnePlainButtonPerWholeImage) {
  ucToolbar tb;
  // Three whole images and a sliver that makes no fourth.
  ASSERT_TRUE(tb.BuildToolbar(MakeStrip(3, 11, 13, 5), kMagenta, 11, 13));
  EXPECT_EQ(tb.ButtonsCount(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(tb.Button(i).Kind, ButtonKindPlain);
  // An image 11 wide gives a button 20 wide (11 + 9), and 13 tall gives 21 tall, ending at 22. The
  // bar is 3 × 20 + 1 + 1 by 22 + 1.
  EXPECT_EQ(tb.size(), QSize(3 * 20 + 1 + 1, 22 + 1));
}

TEST(ucToolbarBuild, RefusesWhatCannotMakeAButtonAndKeepsTheBar) {
  ucToolbar tb;
  ASSERT_TRUE(tb.BuildToolbar(MakeStrip(2, 16, 16), kMagenta, 16, 16, "BC"));
  const QSize built = tb.size();
  const QImage before = Pixels(tb);

  platform::Picture empty;
  // Refused builds: an empty picture, an image wider than the strip, and a format with no buttons.
  EXPECT_FALSE(tb.BuildToolbar(empty, kMagenta, 16, 16, "BBB"));
  EXPECT_FALSE(tb.BuildToolbar(MakeStrip(1, 16, 16), kMagenta, 32, 16, "BBB")) << "strip narrower than one image";
  EXPECT_FALSE(tb.BuildToolbar(MakeStrip(2, 16, 16), kMagenta, 16, 16, "|x|"));

  EXPECT_EQ(tb.ButtonsCount(), 2);
  EXPECT_EQ(tb.Button(2).Kind, ButtonKindCheck);
  EXPECT_EQ(tb.size(), built);
  // After the refusals, the count, kinds, size and painted pixels must match the last good build.
  EXPECT_EQ(Pixels(tb), before) << "the pictures survive a refused build";
}

TEST(ucToolbarBuild, ZeroOrNegativeImageSizesBecomeOnePixel) {
  ucToolbar tb;
  // Both sizes become 1, so each button is 1 + 9 = 10 wide and 1 + 8 = 9 tall, and the bar is 22
  // by 11.
  ASSERT_TRUE(tb.BuildToolbar(MakeStrip(4, 1, 1), kMagenta, 0, -3, "BB"));
  EXPECT_EQ(tb.ButtonsCount(), 2);
  EXPECT_EQ(tb.size(), QSize(2 * 10 + 2, 11));
}

// A mask colour that names no system colour keys nothing: black stays black and magenta shows.
TEST(ucToolbarBuild, AnUntranslatableMaskColourKeysNothing) {
  platform::Picture pic = MakeStrip(2, 8, 8);
  // A black pixel inside image 0, to show that black is not keyed out either.
  pic.bitmap->SetValue(3, 3, 0x000000);
  for (uint32_t mask : {0x80000099u, 0x800000FFu}) {
    SCOPED_TRACE(mask);
    ucToolbar tb;
    ASSERT_TRUE(tb.BuildToolbar(pic, mask, 8, 8, "BB"));
    tb.show();
    tb.Refresh();
    const QImage img = tb.grab().toImage();
    const platform::RECT r = tb.ButtonRect(1);
    // The image is drawn 4 pixels in from the button's corner, so (+4, +4) is the strip's own
    // magenta border.
    EXPECT_EQ(img.pixel(r.left + 4, r.top + 4), qRgb(255, 0, 255)) << "the strip's border is drawn";
    EXPECT_EQ(img.pixel(r.left + 4 + 3, r.top + 4 + 3), qRgb(0, 0, 0));
  }
}

TEST(ucToolbarBuild, ResourcePicturesBuildTheToolbars) {
  ucToolbar tb;
  EXPECT_TRUE(tb.BuildToolbar(platform::LoadResourcePicture("TB_FORMAT"), kMagenta, 18, 18, "BB"));
  EXPECT_EQ(tb.ButtonsCount(), 2);
  const platform::Picture missing = platform::LoadResourcePicture("NO_SUCH_STRIP");
  // A missing resource yields a picture of object type 0, which BuildToolbar refuses.
  EXPECT_EQ(platform::GetObjectType(&missing), 0);
  ucToolbar none;
  EXPECT_FALSE(none.BuildToolbar(platform::LoadResourcePicture("NO_SUCH_STRIP"), kMagenta, 18, 18, "BB"));
  EXPECT_EQ(none.ButtonsCount(), 0);
}

TEST(ucToolbarBuild, TheProgramsStripsHoldAnImagePerButton) {
  struct Case {
    const char* name;
    int w, h;
    const char* format;
  } cases[] = {
      {"TB_MAIN", 16, 16, "BBB|BB|BBB|B"}, {"TB_FORMAT", 18, 18, "BB"},   {"TB_DRAWTOOLS", 22, 18, "OOOOOOOOOO"},
      {"TB_PIXELMASK", 13, 13, "OOO"},      {"TB_FONT", 11, 13, "CC"},    {"TB_PREVIEW", 16, 16, "BBB|OO|B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bmp = platform::LoadResourceBitmap(c.name);
    ASSERT_TRUE(bmp);
    // Images per strip = format length minus separators; for example, "BBB|BB|BBB|B" gives 12 − 3
    // = 9.
    const int n = int(std::string(c.format).size()) - int(std::count(c.format, c.format + strlen(c.format), '|'));
    EXPECT_EQ(bmp->Width(), n * c.w);
    EXPECT_EQ(bmp->Height(), c.h);
    const platform::Picture pic = platform::LoadResourcePicture(c.name);
    ucToolbar tb;
    ASSERT_TRUE(tb.BuildToolbar(pic, kMagenta, c.w, c.h, ""));
    EXPECT_EQ(tb.ButtonsCount(), n) << "the empty format counts the strip's images";
    // Every image shows a picture of its own, with no magenta left over.
    const QImage img = Pixels(tb);
    for (int i = 1; i <= n; ++i) {
      const RECT r = tb.ButtonRect(i);
      std::set<QRgb> colours;
      for (int y = r.top + 4; y < r.top + 4 + c.h; ++y)
        for (int x = r.left + 4; x < r.left + 4 + c.w; ++x) colours.insert(img.pixel(x, y));
      // A set holding only the face colour would mean nothing was drawn.
      EXPECT_NE(colours, std::set<QRgb>{Face()}) << i;
      EXPECT_FALSE(colours.count(qRgb(255, 0, 255))) << i;
    }
  }
}

// ---- Drawing ----

TEST(ucToolbarDraw, KeysTheMaskColourAndShiftsTheImageWhenSunken) {
  // The 16-pixel image sits at +4: its border at +4 is keyed to the face, its colour runs from +5
  // to +18, and +19 is past it.
  Bar bar("BB", 2);
  const RECT r = bar.tb.ButtonRect(2);
  QImage img = Pixels(bar.tb);
  EXPECT_EQ(img.pixel(r.left + 4, r.top + 4), Face()) << "magenta is transparent";
  EXPECT_EQ(img.pixel(r.left + 5, r.top + 5), ImageColour(1));
  EXPECT_EQ(img.pixel(r.left + 18, r.top + 18), ImageColour(1));
  EXPECT_EQ(img.pixel(r.left + 19, r.top + 19), Face());

  Hover(bar.tb, 2);
  // Pressing sinks the button, which must shift the image one pixel right and down.
  Press(bar.tb, Centre(bar.tb, 2));
  ASSERT_EQ(bar.tb.Button(2).State, ButtonStateSunken);
  img = bar.tb.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(img.pixel(r.left + 5, r.top + 5), Face());
  EXPECT_EQ(img.pixel(r.left + 6, r.top + 6), ImageColour(1));
  EXPECT_EQ(img.pixel(r.left + 19, r.top + 19), ImageColour(1));
}

TEST(ucToolbarDraw, EdgesFollowStyleAndState) {
  using namespace platform;
  struct Case {
    int style;
    int state;
    int outer, inner;  // colours at (left, top) and (left + 1, top + 1); -1 face
  } cases[] = {
      {BarStyle3D, ButtonStateFlat, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT},
      {BarStyle3D, ButtonStateRaised, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT},
      {BarStyle3D, ButtonStateSunken, COLOR_BTNSHADOW, COLOR_3DDKSHADOW},
      {BarStyleThin, ButtonStateFlat, COLOR_BTNHIGHLIGHT, -1},
      {BarStyleThin, ButtonStateRaised, COLOR_BTNHIGHLIGHT, -1},
      {BarStyleThin, ButtonStateSunken, COLOR_BTNSHADOW, -1},
      {BarStyleFlat, ButtonStateFlat, -1, -1},
      {BarStyleFlat, ButtonStateRaised, COLOR_BTNHIGHLIGHT, -1},
      {BarStyleFlat, ButtonStateSunken, COLOR_BTNSHADOW, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " state " << c.state);
    Bar bar("BB", 2, c.style);
    // A hover raises the button, and a press after the hover sinks it.
    if (c.state != ButtonStateFlat) Hover(bar.tb, 1);
    if (c.state == ButtonStateSunken) Press(bar.tb, Centre(bar.tb, 1));
    ASSERT_EQ(bar.tb.Button(1).State, c.state);
    const QImage img = bar.tb.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const RECT r = bar.tb.ButtonRect(1);
    // Samples the outer edge on the left side at its fourth row and the inner edge on the top at
    // its fourth column.
    EXPECT_EQ(img.pixel(r.left, r.top + 3), c.outer < 0 ? Face() : Sys(c.outer));
    EXPECT_EQ(img.pixel(r.left + 3, r.top + 1), c.inner < 0 ? Face() : Sys(c.inner));
  }
}

TEST(ucToolbarDraw, SeparatorLinesOnlyOnFlatBars) {
  for (int style : {BarStyle3D, BarStyleThin, BarStyleFlat}) {
    SCOPED_TRACE(style);
    Bar bar("B|B", 2, style);
    const RECT s = bar.tb.Button(1).Separator;
    const QImage img = Pixels(bar.tb);
    // The middle row of the separator avoids its ends; a flat bar draws shadow at the left column
    // and highlight at right − 1.
    const int mid = (s.top + s.bottom) / 2;
    if (style == BarStyleFlat) {
      EXPECT_EQ(img.pixel(s.left, mid), Sys(platform::COLOR_BTNSHADOW));
      EXPECT_EQ(img.pixel(s.right - 1, mid), Sys(platform::COLOR_BTNHIGHLIGHT));
    } else {
      EXPECT_EQ(img.pixel(s.left, mid), Face());
      EXPECT_EQ(img.pixel(s.right - 1, mid), Face());
    }
  }
}

TEST(ucToolbarDraw, CheckerFaceOnlyWhileCheckedAndNotHot) {
  Bar bar("OO", 2);
  bar.tb.CheckButton(2, true);
  const RECT r = bar.tb.ButtonRect(2);
  QImage img = Pixels(bar.tb);
  // A pixel of the inner rectangle outside the image: x + y even shows the face.
  for (QPoint pt : {QPoint(r.left + 2, r.top + 2), QPoint(r.left + 3, r.top + 2), QPoint(r.right - 3, r.bottom - 4)}) {
    const bool even = (pt.x() + pt.y()) % 2 == 0;
    EXPECT_EQ(img.pixel(pt), even ? Face() : Sys(platform::COLOR_BTNHIGHLIGHT)) << pt.x() << "," << pt.y();
  }
  // Hovering a checked option makes it hot and leaves it sunken.
  Hover(bar.tb, 2);
  ASSERT_TRUE(bar.tb.Button(2).Hot);
  EXPECT_EQ(bar.tb.Button(2).State, ButtonStateSunken);
  img = bar.tb.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(img.pixel(r.left + 3, r.top + 2), Face()) << "a hot checked button has the plain face";
  EXPECT_EQ(img.pixel(r.left, r.top + 3), Sys(platform::COLOR_BTNSHADOW)) << "and the sunken edge";
}

TEST(ucToolbarDraw, DisabledImagesAreEmbossedInHighlightAndShadow) {
  Bar bar("BB", 2);
  const RECT r = bar.tb.ButtonRect(1);
  // An 18 × 18 area from +4 covers the image plus the one-pixel shift of the embossed copy.
  auto imageArea = [&](const QImage& img) {
    std::vector<QRgb> px;
    for (int y = r.top + 4; y < r.top + 22; ++y)
      for (int x = r.left + 4; x < r.left + 22; ++x) px.push_back(img.pixel(x, y));
    return px;
  };
  const std::vector<QRgb> enabled = imageArea(Pixels(bar.tb));
  bar.tb.EnableButton(1, false);
  const QImage dis = bar.tb.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const std::vector<QRgb> disabled = imageArea(dis);
  EXPECT_NE(enabled, disabled);
  const std::set<QRgb> allowed = {Face(), Sys(platform::COLOR_BTNHIGHLIGHT), Sys(platform::COLOR_BTNSHADOW)};
  for (QRgb c : disabled) EXPECT_TRUE(allowed.count(c)) << std::hex << c;
  // The shadow copy starts at the image's first inner pixel (+5), and the highlight copy lies one
  // pixel down-right, ending at +19.
  EXPECT_EQ(dis.pixel(r.left + 5, r.top + 5), Sys(platform::COLOR_BTNSHADOW));
  EXPECT_EQ(dis.pixel(r.left + 19, r.top + 19), Sys(platform::COLOR_BTNHIGHLIGHT)) << "the highlight lies down-right";
}

TEST(ucToolbarDraw, BarEdgeIsDrawnRoundTheWholeBar) {
  Bar bar("BB", 2);
  QImage img = Pixels(bar.tb);
  // Without the bar edge, the top-left corner is plain face.
  EXPECT_EQ(img.pixel(0, 0), Face());
  bar.tb.SetBarEdge(true);
  img = bar.tb.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(img.pixel(10, 0), Sys(platform::COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(img.pixel(0, 10), Sys(platform::COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(img.pixel(10, img.height() - 1), Sys(platform::COLOR_BTNSHADOW));
  EXPECT_EQ(img.pixel(img.width() - 1, 10), Sys(platform::COLOR_BTNSHADOW));

  // A wider horizontal bar takes its new width as the edge's right side.
  bar.tb.resize(bar.tb.width() + 40, bar.tb.height());
  img = bar.tb.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(img.pixel(img.width() - 1, 10), Sys(platform::COLOR_BTNSHADOW));
  // Twenty pixels in from the new right side is face, so no stale edge is left at the old width.
  EXPECT_EQ(img.pixel(img.width() - 20, 10), Face());
}

// ---- Mouse and events ----

TEST(ucToolbarMouse, HoverPressAndReleaseRaiseEachEventOnce) {
  Bar bar("BBB", 3);
  Events ev(bar.tb);
  // One move makes button 2 hot, but its state only changes on the next event.
  Move(bar.tb, Centre(bar.tb, 2));
  EXPECT_EQ(bar.tb.HotButton(), 2);
  EXPECT_EQ(bar.tb.Button(2).State, ButtonStateFlat) << "the label reaches the button on the next event";
  Move(bar.tb, Centre(bar.tb, 2));
  EXPECT_EQ(bar.tb.Button(2).State, ButtonStateRaised);
  EXPECT_TRUE(bar.tb.Button(2).Hot);
  Press(bar.tb, Centre(bar.tb, 2));
  EXPECT_EQ(bar.tb.Button(2).State, ButtonStateSunken);
  Release(bar.tb, Centre(bar.tb, 2));
  EXPECT_EQ(bar.tb.Button(2).State, ButtonStateRaised);
  // Order: MouseDown, then ButtonClick, then MouseUp. The click rectangle is ButtonRect(2): 26, 1,
  // 51, 25.
  EXPECT_EQ(ev.log, (std::vector<std::string>{"down 2 1", "click 2", "up 2 1"}));
  ASSERT_EQ(ev.rects.size(), 1u);
  EXPECT_EQ(ev.rects[0], (std::vector<int>{26, 1, 51, 25}));

  // Moving on to the next button turns the first flat again.
  Hover(bar.tb, 3);
  EXPECT_EQ(bar.tb.Button(2).State, ButtonStateFlat);
  EXPECT_FALSE(bar.tb.Button(2).Hot);
  EXPECT_EQ(bar.tb.Button(3).State, ButtonStateRaised);
}

TEST(ucToolbarMouse, OnlyTheLeftButtonClicks) {
  Bar bar("B", 1);
  Events ev(bar.tb);
  Hover(bar.tb, 1);
  // A right press reports down and up with code 2, but never sinks the button or clicks.
  Press(bar.tb, Centre(bar.tb, 1), Qt::RightButton);
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateRaised);
  Release(bar.tb, Centre(bar.tb, 1), Qt::RightButton);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"down 1 2", "up 1 2"}));
}

TEST(ucToolbarMouse, DraggingOffAndReleasingOutsideDoesNotClick) {
  Bar bar("BB", 2);
  Events ev(bar.tb);
  Hover(bar.tb, 1);
  Press(bar.tb, Centre(bar.tb, 1));
  const QPoint away(Centre(bar.tb, 2));
  // Dragging off with the button held flattens the button and clears Hot; coming back sinks it
  // again.
  Move(bar.tb, away, Qt::LeftButton);
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateFlat);
  EXPECT_FALSE(bar.tb.Button(1).Hot);
  Move(bar.tb, Centre(bar.tb, 1), Qt::LeftButton);
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateSunken) << "back over it with the button held";
  Move(bar.tb, away, Qt::LeftButton);
  // Releasing away from the pressed button reports only down and up, with no click.
  Release(bar.tb, away);
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateFlat);
  EXPECT_EQ(bar.tb.Button(2).State, ButtonStateFlat);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"down 1 1", "up 1 1"}));
}

TEST(ucToolbarMouse, CheckButtonsToggleAndReportAfterTheClick) {
  Bar bar("CC", 2);
  Events ev(bar.tb);
  // ButtonCheck follows ButtonClick and comes before MouseUp; a second click unchecks, and the
  // button turns flat.
  Click(bar.tb, 1);
  EXPECT_TRUE(bar.tb.IsButtonChecked(1));
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateSunken);
  Click(bar.tb, 1);
  EXPECT_FALSE(bar.tb.IsButtonChecked(1));
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateFlat);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"down 1 1", "click 1", "check 1", "up 1 1", "down 1 1", "click 1",
                                              "check 1", "up 1 1"}));
  EXPECT_FALSE(bar.tb.IsButtonChecked(2));
}

TEST(ucToolbarMouse, OptionButtonsStayExclusiveWithinTheirGroup) {
  Bar bar("OO|OO", 4);
  Events ev(bar.tb);
  // A separator splits option groups here: buttons 1 and 2, then 3 and 4.
  bar.tb.CheckButton(1, true);
  bar.tb.CheckButton(4, true);
  EXPECT_TRUE(bar.tb.IsButtonChecked(1));
  // Checking 3 clears 4 in the same group, leaves 1 in the other group, and moves the hot label to
  // 3.
  bar.tb.CheckButton(3, true);
  EXPECT_TRUE(bar.tb.IsButtonChecked(3));
  EXPECT_FALSE(bar.tb.IsButtonChecked(4));
  EXPECT_EQ(bar.tb.Button(4).State, ButtonStateFlat);
  EXPECT_TRUE(bar.tb.IsButtonChecked(1)) << "another group";
  EXPECT_EQ(bar.tb.HotButton(), 3);

  ev.log.clear();
  // Clicking 2 clears 1 in its own group and leaves 3 in the other group alone.
  Click(bar.tb, 2);
  EXPECT_TRUE(bar.tb.IsButtonChecked(2));
  EXPECT_FALSE(bar.tb.IsButtonChecked(1));
  EXPECT_TRUE(bar.tb.IsButtonChecked(3));
  EXPECT_EQ(ev.log, (std::vector<std::string>{"down 2 1", "click 2", "check 2", "up 2 1"}));

  ev.log.clear();
  // Clicking an option that is already checked raises no ButtonCheck.
  Click(bar.tb, 2);
  EXPECT_TRUE(bar.tb.IsButtonChecked(2));
  EXPECT_EQ(ev.log, (std::vector<std::string>{"down 2 1", "click 2", "up 2 1"})) << "already checked: click only";
}

TEST(ucToolbarMouse, GroupsLeaveCheckButtonsAlone) {
  // The check button between two options does not split their group: checking 3 clears 1 and
  // leaves 2 checked.
  Bar bar("OCO", 3);
  Click(bar.tb, 2);
  bar.tb.CheckButton(1, true);
  Click(bar.tb, 3);
  EXPECT_FALSE(bar.tb.IsButtonChecked(1));
  EXPECT_TRUE(bar.tb.IsButtonChecked(2));
  EXPECT_TRUE(bar.tb.IsButtonChecked(3));
}

TEST(ucToolbarMouse, CheckButtonIgnoresWhatItCannotChange) {
  Bar bar("BO", 2);
  Events ev(bar.tb);
  struct Case {
    int index;
    bool check;
  } cases[] = {{1, true}, {0, true}, {3, true}, {-1, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    bar.tb.CheckButton(c.index, c.check);
    EXPECT_FALSE(bar.tb.IsButtonChecked(1));
    EXPECT_FALSE(bar.tb.IsButtonChecked(2));
    EXPECT_EQ(bar.tb.HotButton(), 0);
  }
  EXPECT_TRUE(ev.log.empty());
  // A repeated check of the same option raises ButtonCheck only once.
  bar.tb.CheckButton(2, true);
  bar.tb.CheckButton(2, true);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"check 2"}));
}

TEST(ucToolbarMouse, DisabledButtonsNeitherHoverNorClick) {
  Bar bar("BOB", 3);
  Events ev(bar.tb);
  Hover(bar.tb, 1);
  // Disabling the hovered plain button flattens it at once.
  bar.tb.EnableButton(1, false);
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateFlat) << "a disabled plain button turns flat";
  // On a disabled button, down and up are still reported, but no click.
  Press(bar.tb, Centre(bar.tb, 1));
  Release(bar.tb, Centre(bar.tb, 1));
  EXPECT_EQ(ev.log, (std::vector<std::string>{"down 1 1", "up 1 1"})) << "the label still reports";

  bar.tb.EnableButton(3, false);
  ev.log.clear();
  Click(bar.tb, 3);
  EXPECT_NE(bar.tb.HotButton(), 3) << "the label is never put over a disabled button";
  EXPECT_TRUE(std::find(ev.log.begin(), ev.log.end(), "click 3") == ev.log.end());

  bar.tb.CheckButton(2, true);
  bar.tb.EnableButton(2, false);
  EXPECT_EQ(bar.tb.Button(2).State, ButtonStateSunken) << "a checked option keeps its look";
  EXPECT_FALSE(bar.tb.IsButtonEnabled(2));

  for (int bad : {0, 4}) bar.tb.EnableButton(bad, false);  // ignored
  // SetEnabled(true) enables every button, including ones disabled one by one.
  bar.tb.SetEnabled(true);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(bar.tb.IsButtonEnabled(i)) << i;
  // Disabling the bar reports every button disabled but keeps checks.
  bar.tb.SetEnabled(false);
  EXPECT_FALSE(bar.tb.Enabled());
  EXPECT_FALSE(bar.tb.IsButtonEnabled(2));
  EXPECT_TRUE(bar.tb.IsButtonChecked(2));
}

TEST(ucToolbarMouse, DoubleClickPressesTheButtonAgain) {
  Bar bar("B", 1);
  Events ev(bar.tb);
  Hover(bar.tb, 1);
  const QPoint c = Centre(bar.tb, 1);
  Press(bar.tb, c);
  Release(bar.tb, c);
  // A double-click event counts as another press, so a second full down, click and up sequence
  // follows.
  Send(bar.tb, QEvent::MouseButtonDblClick, c, Qt::LeftButton, Qt::LeftButton);
  Release(bar.tb, c);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"down 1 1", "click 1", "up 1 1", "down 1 1", "click 1", "up 1 1"}));
}

TEST(ucToolbarMouse, VerticalBarsRouteByButtonTop) {
  Bar bar("BB", 2, BarStyleFlat, BarVertical);
  Events ev(bar.tb);
  // Buttons are stacked 25 apart, so button 2 reports 1, 26, 25, 51.
  Click(bar.tb, 2);
  EXPECT_EQ(ev.log, (std::vector<std::string>{"down 2 1", "click 2", "up 2 1"}));
  ASSERT_EQ(ev.rects.size(), 1u);
  EXPECT_EQ(ev.rects[0], (std::vector<int>{1, 26, 25, 51}));
}

TEST(ucToolbarTooltips, EachButtonShowsItsOwnPiece) {
  Bar bar("BB|BB", 4);
  // Pieces are split on '|' by zero-based position; button i shows piece i − 1, and GetTooltip and
  // SetTooltip take that position. "extra" is a fifth piece that no button shows, yet
  // GetTooltip(4) returns it.
  bar.tb.SetTooltips("New|Load||Undo|extra");
  EXPECT_EQ(bar.tb.GetTooltip(4), "extra");
  const char* expected[] = {"New", "Load", "", "Undo"};
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    // A single move is enough to make button i hot, which is all TooltipAt needs.
    Move(bar.tb, Centre(bar.tb, i));
    EXPECT_EQ(bar.tb.TooltipAt(Centre(bar.tb, i)), expected[i - 1]);
  }
  EXPECT_EQ(bar.tb.TooltipAt(Centre(bar.tb, 1)), "") << "only over the hot button";

  bar.tb.SetTooltips("One");
  Move(bar.tb, Centre(bar.tb, 2));
  EXPECT_EQ(bar.tb.TooltipAt(Centre(bar.tb, 2)), "") << "a missing position leaves no tooltip";
  // Position 1 is the piece that button 2 shows.
  bar.tb.SetTooltip(1, "Two");
  EXPECT_EQ(bar.tb.GetTooltip(1), "Two");
  bar.tb.CheckButton(2, true);  // a plain button: nothing moves
  Move(bar.tb, Centre(bar.tb, 1));
  Move(bar.tb, Centre(bar.tb, 2));
  EXPECT_EQ(bar.tb.TooltipAt(Centre(bar.tb, 2)), "Two");
}

TEST(ucToolbarTimer, TickReturnsTheHotButtonToNormalOncePointerLeaves) {
  Bar bar("BO", 2);
  bool over = true;
  // Tests flip over to simulate the pointer leaving the bar.
  bar.tb.SetPointerOverBarProbe([&] { return over; });
  EXPECT_FALSE(bar.tb.HoverTimerActive());
  Hover(bar.tb, 1);
  EXPECT_TRUE(bar.tb.HoverTimerActive());
  // Each HoverTick checks the probe; while over is true, nothing changes and the timer keeps
  // running.
  bar.tb.HoverTick();
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateRaised) << "still over the bar";
  EXPECT_TRUE(bar.tb.HoverTimerActive());
  over = false;
  // With the pointer off the bar, the tick flattens the hot button, clears Hot and stops the
  // timer.
  bar.tb.HoverTick();
  EXPECT_FALSE(bar.tb.HoverTimerActive());
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateFlat);
  EXPECT_FALSE(bar.tb.Button(1).Hot);
  const QImage img = Pixels(bar.tb);
  EXPECT_EQ(img.pixel(bar.tb.ButtonRect(1).left, 5), Face()) << "no hot edge left behind";

  over = true;
  Click(bar.tb, 2);
  over = false;
  bar.tb.HoverTick();
  // A checked option keeps its sunken look but is no longer hot.
  EXPECT_EQ(bar.tb.Button(2).State, ButtonStateSunken) << "a checked button stays down";
  EXPECT_FALSE(bar.tb.Button(2).Hot);
}

// A quick hand moves onto a button in one step and clicks it: the button it
// left raised still returns to normal once the pointer is off the bar.
TEST(ucToolbarTimer, AButtonClickedAfterOneMoveReturnsToNormalOncePointerLeaves) {
  Bar bar("BB", 2);
  bool over = true;
  bar.tb.SetPointerOverBarProbe([&] { return over; });
  // A single move sets the hot button without raising it; the press and release then leave it
  // raised with the timer running.
  Move(bar.tb, Centre(bar.tb, 1));
  Press(bar.tb, Centre(bar.tb, 1));
  Release(bar.tb, Centre(bar.tb, 1));
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateRaised);
  EXPECT_TRUE(bar.tb.HoverTimerActive());
  over = false;
  bar.tb.HoverTick();
  EXPECT_EQ(bar.tb.Button(1).State, ButtonStateFlat);
  EXPECT_FALSE(bar.tb.HoverTimerActive());
}

}  // namespace

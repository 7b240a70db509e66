/*
 * Tests a palette picker that lays out 256 cells in eight 11-pixel columns and 32 rows of
 * whole-pixel height. The Grid fixture sizes and shows the widget before giving it a palette and
 * refreshing, then records every signal as a string in arrival order. Entry builds the string Grid
 * records for entry i of a Ramp palette, so expected event lists can be written by index. The
 * tests cover sizing, drawing, palette round trips, hover and leave reports, button releases,
 * double clicks and the blinking cursor frame.
 */
#include "widgets/ucPalettePicker.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "MouseKeyInput.h"
#include "platform/Edge.h"
#include "platform/SysColor.h"

using namespace test_input;
using platform::SysQColor;

namespace {

// Entry i is (red i, green 255 - i, blue i / 2), so every entry differs.
std::vector<uint8_t> Ramp(int entries) {
  // Four bytes per entry, stored blue, green, red, then a reserved zero; entry 3, for example, is
  // bytes 1, 252, 3, 0.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < entries; ++i) {
    bytes.push_back(uint8_t(i / 2));
    bytes.push_back(uint8_t(255 - i));
    bytes.push_back(uint8_t(i));
    bytes.push_back(0);
  }
  return bytes;
}

// Owns the widget and the log of its signals; the connections are made after the first Refresh, so
// only input sent later is logged.
struct Grid {
  ucPalettePicker w;
  std::vector<std::string> events;
  // The default height of 320 gives 10-pixel cells, which the pixel tests below assume.
  Grid(int entries, int height = 320) {
    w.resize(88, height);
    w.show();
    w.SetPalette(Ramp(entries));
    w.Refresh();
    // Builds one handler per signal name; each logs "name r,g,b #index", matching the strings
    // Entry produces.
    auto record = [this](const char* name) {
      return [this, name](uint8_t r, uint8_t g, uint8_t b, uint8_t i) {
        events.push_back(std::string(name) + " " + std::to_string(r) + "," + std::to_string(g) + "," +
                         std::to_string(b) + " #" + std::to_string(i));
      };
    };
    QObject::connect(&w, &ucPalettePicker::ColorASelected, record("A"));
    QObject::connect(&w, &ucPalettePicker::ColorBSelected, record("B"));
    QObject::connect(&w, &ucPalettePicker::ColorOver, record("Over"));
    // The button arrives by reference; only it and the index are logged, as "Dbl <button>
    // #<index>".
    QObject::connect(&w, &ucPalettePicker::ColorDblClick, [this](int& button, uint8_t, uint8_t, uint8_t, uint8_t i) {
      events.push_back("Dbl " + std::to_string(button) + " #" + std::to_string(i));
    });
    QObject::connect(&w, &ucPalettePicker::MouseOut, [this] { events.push_back("Out"); });
  }
  // The middle of cell i.
  QPointF Centre(int i) const { return QPointF(11 * (i % 8) + 5, w.CellHeight() * (i / 8) + w.CellHeight() / 2); }
  // Converting to RGB32 gives every pixel full alpha, so it compares equal to a qRgb value.
  QImage Pixels() { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Mirrors Ramp's colours: Entry("A", 5) gives "A 5,250,2 #5".
std::string Entry(const char* name, int i) {
  return std::string(name) + " " + std::to_string(i) + "," + std::to_string(255 - i) + "," + std::to_string(i / 2) +
         " #" + std::to_string(i);
}

}  // namespace

TEST(ucPalettePicker, SizesItselfToWholeCells) {
  struct Case {
    int height, cell, finalHeight;
  } cases[] = {{320, 10, 320}, {100, 5, 160}, {335, 10, 320}, {0, 5, 160}};
  // Width always becomes 88; heights snap down to a multiple of 32, with 5 as the smallest cell:
  // 100 and 0 both end at 160, and 335 ends at 320.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ucPalettePicker w;
    w.resize(50, c.height);
    w.show();
    EXPECT_EQ(w.CellHeight(), c.cell);
    EXPECT_EQ(w.size(), QSize(88, c.finalHeight));
    // Entry 255 sits in column 7, row 31, so its cell spans x 77 to 88.
    const platform::RECT last = w.CellRect(255);
    EXPECT_EQ(last.left, 77);
    EXPECT_EQ(last.top, 31 * c.cell);
    EXPECT_EQ(last.right, 88);
    EXPECT_EQ(last.bottom, 32 * c.cell);
  }
}

TEST(ucPalettePicker, DrawsEntriesThenCheckerboardInSunkenCells) {
  Grid g(16);
  const QImage img = g.Pixels();
  const QRgb shadow = SysQColor(platform::COLOR_BTNSHADOW).rgb();
  const QRgb face = SysQColor(platform::COLOR_BTNFACE).rgb();
  const QRgb light = SysQColor(platform::COLOR_BTNHIGHLIGHT).rgb();
  for (int i : {0, 9, 15}) {
    SCOPED_TRACE(i);
    // The cell centre holds the entry's colour; with 10-pixel cells entry 9 is at (16, 15).
    EXPECT_EQ(img.pixel(11 * (i % 8) + 5, 10 * (i / 8) + 5), qRgb(i, 255 - i, i / 2));
    // Sunken edge: shadow at the top left, highlight at the bottom right.
    EXPECT_EQ(img.pixel(11 * (i % 8), 10 * (i / 8)), shadow);
    EXPECT_EQ(img.pixel(11 * (i % 8) + 10, 10 * (i / 8) + 9), light);
  }
  // Rows 2 to 31: a one-pixel checkerboard, background where x + y is even.
  for (int y = 21; y < 29; ++y)
    for (int x = 1; x < 10; ++x) EXPECT_EQ(img.pixel(x, y), ((x + y) % 2) ? shadow : face) << x << "," << y;
  // A pixel in the last row shows the checkerboard pattern too.
  EXPECT_EQ(img.pixel(82, 315), (82 + 315) % 2 ? shadow : face);
}

TEST(ucPalettePicker, EmptyPaletteKeepsTheLastImage) {
  Grid g(4);
  const QImage before = g.Pixels();
  // An empty palette followed by Refresh must leave the previous drawing in place.
  g.w.SetPalette({});
  g.w.Refresh();
  EXPECT_EQ(g.Pixels(), before);
}

TEST(ucPalettePicker, GetPaletteReturnsTheBytesSet) {
  ucPalettePicker w;
  std::vector<uint8_t> bytes = Ramp(300);
  // Entries counts only whole four-byte entries, yet GetPalette returns the stray byte as well.
  bytes.push_back(7);  // a stray byte beyond the last whole entry
  w.SetPalette(bytes);
  // Prefilled so the comparison shows GetPalette replaces the vector's contents.
  std::vector<uint8_t> out{1, 2, 3};
  w.GetPalette(out);
  EXPECT_EQ(out, bytes);
  EXPECT_EQ(w.Entries(), 300);
}

TEST(ucPalettePicker, LongPaletteShowsItsFirst256) {
  Grid g(300);
  // Entry 255 of the ramp is (255, 0, 127); entries 256 to 299 have no cell.
  EXPECT_EQ(g.Pixels().pixel(g.Centre(255).toPoint()), qRgb(255, 0, 127));
  Move(&g.w, g.Centre(255), Qt::NoButton);
  EXPECT_EQ(g.events, (std::vector<std::string>{Entry("Over", 255)}));
}

TEST(ucPalettePicker, HoverReportsEntriesAndMouseOut) {
  Grid full(256);
  Move(&full.w, full.Centre(17), Qt::NoButton);
  EXPECT_EQ(full.events, (std::vector<std::string>{Entry("Over", 17)}));

  Grid g(16);
  Move(&g.w, g.Centre(3), Qt::NoButton);
  Move(&g.w, g.Centre(20), Qt::NoButton);
  Move(&g.w, g.Centre(21), Qt::NoButton);  // every move past the entries reports it
  EXPECT_EQ(g.events, (std::vector<std::string>{Entry("Over", 3), "Out", "Out"}));
  g.events.clear();
  // Leaving the control reports it once, whether seen as moves (button held) or as leaving.
  Move(&g.w, g.Centre(4), Qt::NoButton);
  // Moves beyond the 88-pixel width with the button held.
  Move(&g.w, {200, 5}, Qt::LeftButton);
  Move(&g.w, {210, 5}, Qt::LeftButton);
  // This Leave follows the outside moves and must not add a second "Out".
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&g.w, &leave);
  EXPECT_EQ(g.events, (std::vector<std::string>{Entry("Over", 4), "Out"}));
}

TEST(ucPalettePicker, ReleasePicksColourAOrB) {
  Grid g(16);
  Click(&g.w, g.Centre(5), Qt::LeftButton);
  Click(&g.w, g.Centre(9), Qt::RightButton);
  // Middle releases, releases past the entries and releases outside the widget raise nothing.
  Click(&g.w, g.Centre(9), Qt::MiddleButton);
  Click(&g.w, g.Centre(30), Qt::LeftButton);  // past the entries
  Click(&g.w, {300, 5}, Qt::LeftButton);      // outside
  EXPECT_EQ(g.events, (std::vector<std::string>{Entry("A", 5), Entry("B", 9)}));
}

TEST(ucPalettePicker, DoubleClickUsesTheLastRelease) {
  struct Case {
    Qt::MouseButton button;
    std::vector<std::string> events;
  } cases[] = {{Qt::LeftButton, {Entry("A", 6), "Dbl 1 #6", Entry("A", 6)}},
               {Qt::RightButton, {Entry("B", 6), "Dbl 2 #6", Entry("B", 6)}},
               // A middle release is remembered, so no double click follows.
               {Qt::MiddleButton, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.button));
    Grid g(16);
    const QPointF at = g.Centre(6);
    // Press, release, double click, release: the double click reports the left button as 1 and the
    // right as 2.
    Press(&g.w, at, c.button);
    Release(&g.w, at, c.button);
    DoubleClick(&g.w, at, c.button);
    Release(&g.w, at, c.button);
    EXPECT_EQ(g.events, c.events);
  }
}

TEST(ucPalettePicker, DoubleClickAfterReleasePastEntriesRaisesNothing) {
  Grid g(16);
  Click(&g.w, g.Centre(2));
  // The last release falls past the 16 entries, so the double click that follows raises nothing.
  Click(&g.w, g.Centre(40));
  g.events.clear();
  DoubleClick(&g.w, g.Centre(40));
  EXPECT_TRUE(g.events.empty());
}

TEST(ucPalettePicker, CursorFrameBlinksInsideItsCell) {
  Grid g(256);
  EXPECT_TRUE(g.w.tmrCursor().isActive());
  EXPECT_EQ(g.w.tmrCursor().interval(), 500);
  g.w.SetCursor(255, true);
  // 31 rows of 10 pixels put cell 255's corner at y 310.
  EXPECT_EQ(g.w.CursorPos(), QPoint(77, 310));
  QImage img = g.Pixels();
  const QRgb entry = qRgb(255, 0, 127);
  // White outline of 10 x 9 pixels from the cell's corner; the cell's own
  // bottom and right edge stay visible.
  EXPECT_EQ(img.pixel(77, 310), qRgb(255, 255, 255));
  // (86, 318) is 9 and 8 pixels from the corner, the far end of the 10 x 9 outline.
  EXPECT_EQ(img.pixel(86, 318), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(81, 314), entry);
  EXPECT_EQ(img.pixel(87, 319), SysQColor(platform::COLOR_BTNHIGHLIGHT).rgb());

  // Each tick swaps the outline between white and black.
  g.w.CursorTick();
  EXPECT_EQ(g.Pixels().pixel(77, 310), qRgb(0, 0, 0));
  g.w.CursorTick();
  EXPECT_EQ(g.Pixels().pixel(77, 310), qRgb(255, 255, 255));
  g.w.CursorTick();
  // The third tick left the outline black; SetCursor resets it to white.
  g.w.SetCursor(0, true);  // restarts at white
  EXPECT_EQ(g.w.CursorColor(), QColor(255, 255, 255));

  g.w.SetCursor(0, false);
  g.w.CursorTick();  // the timer keeps running while hidden
  img = g.Pixels();
  // Entry 0 is (0, 255, 0); with the cursor hidden, even (1, 1) shows the entry instead of the
  // outline.
  EXPECT_EQ(img.pixel(5, 5), qRgb(0, 255, 0));
  EXPECT_EQ(img.pixel(1, 1), qRgb(0, 255, 0));
}
